// The packed p-distance matrix against the model's own site loop: the same
// numbers, bit for bit, and the same answer, for nucleotides and residues,
// with gaps, ambiguities, shorter strings, bootstrap weights (zero and
// repeated sites), the coverage threshold, and on one or several threads;
// and a hand-counted case.

#include "mlanalysis/packed_pdistances.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/hky_model.h"

namespace zova {
namespace {

// Sequences of n x L characters drawn from Alphabet, with a run of gaps in
// some (so that the coverage threshold leaves sites out) and, with Ragged,
// some strings cut short.
TStringList RandomSeqs(int32_t n, int32_t L, const std::string& Alphabet, uint32_t Seed, bool Ragged) {
  std::mt19937 rng(Seed);
  std::uniform_int_distribution<size_t> pick(0, Alphabet.size() - 1);
  TStringList seqs;
  for (int32_t i = 0; i < n; ++i) {
    std::string s(static_cast<size_t>(L), 'A');
    for (char& c : s) c = Alphabet[pick(rng)];
    if (i % 3 == 1)
      for (int32_t k = L / 3; k < L / 2; ++k) s[static_cast<size_t>(k)] = '-';
    if (Ragged && i % 4 == 3) s.resize(static_cast<size_t>(L - 7 - i));
    seqs.Add(s);
  }
  return seqs;
}

struct TCase {
  const char* Name;
  bool Amino;
  int32_t n, L;
  bool Weighted, Estimated, Ragged;
};

TEST(PackedPDistances, EqualTheModelsOwnLoopBitForBit) {
  const TCase cases[] = {
      {"nucleotides", false, 9, 150, false, false, false},
      {"nucleotides, coverage threshold", false, 12, 130, false, true, false},
      {"nucleotides, bootstrap weights", false, 10, 201, true, true, false},
      {"nucleotides, shorter strings", false, 8, 70, true, false, true},
      {"residues", true, 9, 150, false, true, false},
      {"residues, bootstrap weights, shorter strings", true, 11, 190, true, true, true},
  };
  for (const TCase& c : cases) {
    const std::string alphabet = c.Amino ? "ARNDCQEGHILKMFPSTWYVXB-?arn" : "ACGTACGTacgtUNRY-?";
    const TStringList seqs = RandomSeqs(c.n, c.L, alphabet, 17u + static_cast<uint32_t>(c.n), c.Ragged);
    std::unique_ptr<TSubstitutionModel> model;
    if (c.Amino)
      model = std::make_unique<TJTTModel>(0.0L, false, false, 1);
    else
      model = std::make_unique<THKYModel>(0.0L, false, 1);
    PArrayOfInt weights(static_cast<size_t>(c.L) + 1, 1);
    if (c.Weighted) {
      std::mt19937 rng(5);
      for (int32_t k = 1; k <= c.L; ++k) weights[static_cast<size_t>(k)] = static_cast<int32_t>(rng() % 4);  // 0 to 3
      model->SetBootTable(&weights);
    }
    if (c.Estimated) model->SetParamsFromSeqs(seqs);
    if (c.Estimated && !c.Weighted && !c.Amino) EXPECT_GT(model->SiteCoverage(), 0) << c.Name;
    PDistanceMatrix want(c.n, true);
    const bool wantAll = model->ComputePDistanceMatrix(seqs, want);
    for (const int32_t threads : {1, 3}) {
      PDistanceMatrix got(c.n, true);
      EXPECT_EQ(ComputePackedPDistanceMatrix(*model, seqs, got, threads), wantAll) << c.Name;
      for (int32_t i = 0; i < c.n; ++i)
        for (int32_t j = 0; j < c.n; ++j)
          if (i != j)
            EXPECT_EQ(got[i][j], want[i][j]) << c.Name << " threads " << threads << " [" << i << "][" << j << "]";
    }
  }
}

TEST(PackedPDistances, AHandCountedAlignmentAndItsErrors) {
  THKYModel m(0.0L, false, 1);
  // 12 sites; U counts as T; "-" and N are not comparable.
  const TStringList seqs{"ACGTACGTACGT", "ACGUACGAACGA", "------------", "acgtacgtNNNN"};
  PDistanceMatrix D(4, true);
  EXPECT_FALSE(ComputePackedPDistanceMatrix(m, seqs, D, 2));  // sequence 2 compares nowhere, 3 at 8 sites only
  EXPECT_EQ(D[1][0], 2.0 / 12);
  EXPECT_EQ(D[0][1], D[1][0]);
  EXPECT_EQ(D[2][0], -1.0);
  EXPECT_EQ(D[3][0], 0.0);
  EXPECT_EQ(D[3][1], 1.0 / 8);
  EXPECT_TRUE(ComputePackedPDistanceMatrix(m, TStringList{"ACGTACGTACGT", "ACGTACGTACGA"}, D, 1));
  // Site 12 weighs 0 and site 1 three times: 0 of 13 compared sites differ.
  const PArrayOfInt w{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  m.SetBootTable(&w);
  EXPECT_TRUE(ComputePackedPDistanceMatrix(m, TStringList{"ACGTACGTACGT", "ACGTACGTACGA"}, D, 1));
  EXPECT_EQ(D[1][0], 0.0);
  const PArrayOfInt shortTable{0, 1, 1};
  m.SetBootTable(&shortTable);
  EXPECT_THROW(ComputePackedPDistanceMatrix(m, seqs, D, 1), EZovaError);
  m.SetBootTable(nullptr);
  PDistanceMatrix small(1, true);
  EXPECT_THROW(ComputePackedPDistanceMatrix(m, seqs, small, 1), EZovaError);
}

}  // namespace
}  // namespace zova
