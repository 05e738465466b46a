#include "mlanalysis/packed_pdistances.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "distance/pair_counts.h"
#include "likelihood/ml_worker_pool.h"
#include "likelihood/substitution_model.h"

namespace zova {

namespace {

// A code the packers leave out: above every nucleotide and residue state.
constexpr uint8_t PackedNotCompared = 0xFF;

// The model's codes of the sequences, one byte a site; a site beyond the end
// of a shorter string holds no residue.
std::vector<uint8_t> PackedPDistanceCodes(const TSubstitutionModel& Model, const TStringList& Seqs, int64_t L) {
  const int32_t n = Seqs.Count();
  std::vector<uint8_t> codes(static_cast<size_t>(n) * static_cast<size_t>(L), PackedNotCompared);
  const TSeqDataType type = Model.SeqDataType();
  uint8_t table[256];
  for (int c = 0; c < 256; ++c) {
    const int32_t code = SeqCharCode(type, static_cast<char>(c));
    table[c] = code >= 0 ? static_cast<uint8_t>(code) : PackedNotCompared;
  }
  for (int32_t i = 0; i < n; ++i) {
    const std::string& s = Seqs[i];
    uint8_t* row = codes.data() + static_cast<size_t>(i) * static_cast<size_t>(L);
    const size_t end = std::min(s.size(), static_cast<size_t>(L));
    for (size_t k = 0; k < end; ++k) row[k] = table[static_cast<unsigned char>(s[k])];
  }
  return codes;
}

// The weight each site is packed with (0-based): the model's weight, 0 for
// a site below the coverage threshold; empty when every site counts once.
std::vector<int32_t> PackedPDistanceWeights(const TSubstitutionModel& Model, int64_t L) {
  const std::vector<int32_t>& cover = Model.SiteCover();
  const PArrayOfInt* boot = Model.BootTable();
  std::vector<int32_t> weights(static_cast<size_t>(L));
  bool plain = true;
  for (int64_t k = 1; k <= L; ++k) {
    int32_t w = boot ? (*boot)[static_cast<size_t>(k)] : 1;
    if (cover[static_cast<size_t>(k)] < Model.SiteCoverage()) w = 0;
    weights[static_cast<size_t>(k - 1)] = std::max(w, 0);
    plain = plain && w == 1;
  }
  if (plain) weights.clear();
  return weights;
}

// Compared and differing sites of every pair of rows Row (interleaved over
// Team parts), written into D; false when a pair compares fewer than 10.
template <class TCount>
bool FillPackedPDistanceRows(int32_t n, int32_t t, int32_t Team, PDistanceMatrix& D, const TCount& Count) {
  bool allEnough = true;
  for (int32_t i = n - 1 - t; i >= 1; i -= Team) {
    for (int32_t j = 0; j < i; ++j) {
      int64_t compared = 0, differing = 0;
      Count(i, j, compared, differing);
      D[i][j] = compared > 0 ? static_cast<double>(differing) / static_cast<double>(compared) : -1.0;
      D[j][i] = D[i][j];
      allEnough = allEnough && compared >= 10;
    }
  }
  return allEnough;
}

}  // namespace

bool ComputePackedPDistanceMatrix(TSubstitutionModel& Model, const TStringList& Seqs, PDistanceMatrix& D,
                                  int32_t Threads) {
  const int32_t n = Seqs.Count();
  if (!D.Assigned() || D.NoOfTaxa() < n || !D.IsSquare())
    throw EZovaError("Developer error: the p-distance matrix must be square and hold every sequence");
  Model.SetSiteCover(Seqs);
  const int64_t L = n > 0 ? static_cast<int64_t>(Seqs[0].size()) : 0;
  Model.WeightedNoOfSites(L);  // raises for a weight table shorter than the sequences
  const std::vector<uint8_t> codes = PackedPDistanceCodes(Model, Seqs, L);
  const std::vector<int32_t> weights = PackedPDistanceWeights(Model, L);
  const std::vector<int32_t>* w = weights.empty() ? nullptr : &weights;
  std::vector<const uint8_t*> rows(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) rows[static_cast<size_t>(i)] = codes.data() + static_cast<size_t>(i) * L;

  const int64_t pairs = static_cast<int64_t>(n) * (n - 1) / 2;
  std::atomic<bool> allEnough{true};
  auto run = [&](int64_t WordsPerPair, const auto& Count) {
    // A word of a pair is about 16 counted residues' work: a thread for every
    // 4 million (200 x 10,000 sites, 3 million, take 9 ms on one thread).
    const int32_t team = ThreadsWorthStarting(pairs * std::max<int64_t>(WordsPerPair, 1) / 16, std::min(Threads, n));
    RunOnThreads(team, [&](int32_t t, int32_t Team) {
      if (!FillPackedPDistanceRows(n, t, Team, D, Count)) allEnough.store(false);
    });
  };
  if (Model.SeqDataType() == TSeqDataType::DNA) {
    TPackedNucSeqs packed;
    packed.Pack(rows.data(), n, static_cast<int32_t>(L), w);
    const TNucPairCountKernel kernel = NucPairCountKernel();
    run(packed.NoOfWords(), [&](int32_t i, int32_t j, int64_t& Compared, int64_t& Differing) {
      TNucPairCells cells;
      kernel(packed.Row(i), packed.Row(j), packed.NoOfWords(), cells);
      int64_t same = 0;
      for (int x = 0; x < 4; ++x) {
        same += cells[x][x];
        for (int y = 0; y < 4; ++y) Compared += cells[x][y];
      }
      Differing = Compared - same;
    });
  } else {
    TPackedAminoSeqs packed;
    packed.Pack(rows.data(), n, static_cast<int32_t>(L), w);
    const TAminoPairCountKernel kernel = AminoPairCountKernel();
    run(packed.NoOfWords(), [&](int32_t i, int32_t j, int64_t& Compared, int64_t& Differing) {
      TAminoPairCounts counts;
      kernel(packed.Row(i), packed.Row(j), packed.NoOfWords(), counts);
      Compared = counts.L;
      Differing = counts.nd;
    });
  }
  return allEnough.load();
}

}  // namespace zova
