// TSeqDistBase: the composition distance, its allele-frequency variants and
// the Monte Carlo test of the disparity index.

#include <cmath>

#include "analysis/dist_pack.h"
#include "distance/seq_dist_base.h"

namespace zova {

// Tallies the residues of both sequences over the sites where both have a valid code, then turns
// the two tallies into the measure FDistComponent selects. The default is half the sum of squared
// count differences: counts 3,1,0,0 against 1,1,2,0 give (4 + 0 + 4) / 2 = 4. The value is not per
// site; ComputeCompDist and ComputeDisparityIndex divide by L themselves. FResCount1 and
// FResCount2 are overwritten as scratch space.
double TSeqDistBase::CompositionDistance(int32_t /*NoOfSites*/, int32_t NoOfStates, const uint8_t* Seq1,
                                         const uint8_t* Seq2, uint8_t MissingCode) {
  // The count arrays limit the number of states, and the lowered limit also governs which codes
  // the loop below accepts.
  NoOfStates = std::min<int32_t>(NoOfStates, static_cast<int32_t>(FResCount1.size()));
  std::fill_n(FResCount1.begin(), NoOfStates, 0);
  std::fill_n(FResCount2.begin(), NoOfStates, 0);
  int64_t nd = 0;
  for (int32_t k = 0; k < FIterateLen; ++k) {
    const uint8_t x = Seq1[k];
    const uint8_t y = Seq2[k];
    if (x == MissingCode || y == MissingCode) continue;
    // Codes outside the states would index past the counts.
    if (x >= NoOfStates || y >= NoOfStates) continue;
    const int32_t w = SiteWeight(k);
    FResCount1[x] += w;
    FResCount2[y] += w;
    // Only the gdKumarGadagkarDisparityDist result uses this weighted number of differences.
    if (x != y) nd += w;
  }
  long double n1Total = 0, n2Total = 0;
  for (int32_t s = 0; s < NoOfStates; ++s)
    if (FResCount1[s] + FResCount2[s] > 0) {
      n1Total += FResCount1[s];
      n2Total += FResCount2[s];
    }
  long double sum = 0;
  for (int32_t s = 0; s < NoOfStates; ++s) {
    const long double n1 = FResCount1[s], n2 = FResCount2[s];
    const long double f1 = n1Total > 0 ? n1 / n1Total : 0;
    const long double f2 = n2Total > 0 ? n2 / n2Total : 0;
    // Handled before the equal-count shortcut because here equal counts do contribute: identical
    // frequencies sum to 1 and give distance 0.
    if (FDistComponent == gdNei1983Dist) {
      if (n1 + n2 > 0) sum += std::sqrt(f1 * f2);
      continue;
    }
    // Each kept site adds the same weight to both tallies, so the totals agree and equal counts
    // mean equal frequencies. The skip also keeps a state absent from both sequences from dividing
    // 0 by 0 in the gdBhattacharyaDist case.
    if (n1 == n2) continue;
    switch (FDistComponent) {
      case gdBhattacharyaDist:
        sum += std::fabs(f1 - f2) / (f1 + f2);
        break;
      case gdManhattanDist:
      case gdProvostiDist:
        sum += std::fabs(f1 - f2);
        break;
      case gdRogersDist:
        sum += (f1 - f2) * (f1 - f2);
        break;
      default:
        sum += (n1 - n2) * (n1 - n2);
        break;
    }
  }
  switch (FDistComponent) {
    case gdRogersDist:
      // The half bounds the result by 1: frequencies 1,0 against 0,1 give sqrt(0.5 * 2) = 1.
      return static_cast<double>(std::sqrt(0.5L * sum));
    case gdNei1983Dist:
      return static_cast<double>(1.0L - sum);
    case gdKumarGadagkarDisparityDist: {
      const long double d = 0.5L * sum - nd;
      return d < 0 ? 0.0 : static_cast<double>(d);
    }
    default:
      return static_cast<double>(0.5L * sum);
  }
}

void TSeqDistBase::ComputeCompDist(int32_t nd, int32_t L, const uint8_t* Seq1, const uint8_t* Seq2, int32_t NoOfStates,
                                   uint8_t MissingCode) {
  FCurD = 0;
  FCurV = 0;
  if (nd != 0) FCurD = CompositionDistance(L, NoOfStates, Seq1, Seq2, MissingCode) / L;
}

void TSeqDistBase::ComputeDisparityIndex(int32_t nd, int32_t L, const uint8_t* Seq1, const uint8_t* Seq2,
                                         int32_t NoOfStates, uint8_t MissingCode) {
  FCurD = 0;
  FCurV = 0;
  if (nd == 0) return;
  // Composition difference beyond what nd substitutions account for, per site and cut off at 0. A
  // composition distance of 4 with nd = 2 and L = 10 gives 0.2.
  const double d = (CompositionDistance(L, NoOfStates, Seq1, Seq2, MissingCode) - nd) / L;
  FCurD = d < 0 ? 0 : d;
}

// Leaves the P-value in FCurD and, when the observed index is positive, the index per site in
// FCurV. A pair without differences gets P = 1 without any simulation.
void TSeqDistBase::ComputeDisparityIndexTest(int32_t nd, int32_t L, const uint8_t* Seq1, const uint8_t* Seq2,
                                             int32_t NoOfStates, uint8_t MissingCode) {
  FCurD = 0;
  FCurV = 0;
  // The simulation draws single positions from the pooled sites and takes no account of weights,
  // so a frequency table is refused.
  if (HasFreqTable()) {
    FErrorCode = HC_Unexpected_Error;
    FErrorMessage = "Disparity Index Test cannot have FreqTable non-nil.";
    FCurD = InvalidDistValue;
    return;
  }
  if (nd == 0) {
    FCurD = 1;
    return;
  }
  const double observed = CompositionDistance(L, NoOfStates, Seq1, Seq2, MissingCode) - nd;
  MonteCarloDisparityIndexTest(nd, L, NoOfStates, Seq1, Seq2, observed, MissingCode);
}

// Estimates how often two sequences of one shared composition reach the observed index. Each
// replicate draws a sequence from the pooled residues, duplicates it, substitutes residues until
// the copies differ at nd sites, and computes the index of the result.
void TSeqDistBase::MonteCarloDisparityIndexTest(int32_t nd, int32_t NoOfSites, int32_t NoOfStates,
                                                const uint8_t* Seq1, const uint8_t* Seq2, double ObservedID,
                                                uint8_t MissingCode) {
  const int32_t L = NoOfSites;
  if (ObservedID <= 0) {
    FCurD = 1;
    FCurV = 0;
    return;
  }
  // FCurV carries the index per site here, not a variance.
  FCurV = ObservedID / L;

  // The compared sites of the pair, pooled as A1 then A2.
  std::vector<uint8_t> pooled;
  pooled.reserve(2 * static_cast<size_t>(std::max(L, 0)));
  std::vector<uint8_t> second;
  second.reserve(static_cast<size_t>(std::max(L, 0)));
  for (int32_t k = 0; k < FIterateLen; ++k) {
    const uint8_t x = Seq1[k], y = Seq2[k];
    if (x == MissingCode || y == MissingCode || x >= NoOfStates || y >= NoOfStates) continue;
    // Stopping at the first surplus site leaves second longer than L, which the size check after
    // the loop reports as an error.
    if (static_cast<int32_t>(second.size()) >= L) {
      second.push_back(y);  // one too many: a mismatch
      break;
    }
    pooled.push_back(x);
    second.push_back(y);
  }
  if (static_cast<int32_t>(second.size()) != L) {
    FErrorCode = HC_Unexpected_Error;
    FErrorMessage = "Disparity Index Test has site number mismatch.";
    FCurD = InvalidDistValue;
    return;
  }
  pooled.insert(pooled.end(), second.begin(), second.end());

  const int32_t R = FDistPack ? FDistPack->BootReps : 0;
  if (R <= 0) {
    FCurD = InvalidDistValue;
    return;
  }
  // One generator per pair, from the stored seed: every run and every thread
  // count gives the same P-value.
  const uint64_t pairIndex = static_cast<uint64_t>(FCurPairI) * (FCurPairI - 1) / 2 + static_cast<uint64_t>(FCurPairJ);
  // The pair index numbers the lower triangle row by row: (1,0) is 0, (2,0) is 1, (2,1) is 2, so
  // pairs with I > J get distinct generators.
  TZovaRandom rng = DerivedGenerator(FDistPack->GetRandSeed(), (uint64_t{1} << 40) + pairIndex);
  std::vector<uint8_t> s1(static_cast<size_t>(L)), s2(static_cast<size_t>(L));
  int32_t below = 0;
  for (int32_t r = 0; r < R; ++r) {
    for (int32_t p = 0; p < L; ++p) s1[static_cast<size_t>(p)] = pooled[static_cast<size_t>(rng.URan(2 * L))];
    s2 = s1;
    int32_t d = 0;
    // A step changes d by at most one, so the loop ends with exactly nd differing sites. A
    // substitution may also make a differing site equal again, which takes one off d.
    while (d < nd) {
      const uint8_t t = pooled[static_cast<size_t>(rng.URan(2 * L))];
      const size_t site = static_cast<size_t>(rng.URan(L));
      const bool wasEqual = s1[site] == s2[site];
      if (rng.URan(2) == 0)
        s1[site] = t;
      else
        s2[site] = t;
      const bool isEqual = s1[site] == s2[site];
      if (wasEqual && !isEqual) ++d;
      if (!wasEqual && isEqual) --d;
    }
    std::fill_n(FResCount1.begin(), NoOfStates, 0);
    std::fill_n(FResCount2.begin(), NoOfStates, 0);
    for (int32_t p = 0; p < L; ++p) {
      ++FResCount1[s1[static_cast<size_t>(p)]];
      ++FResCount2[s2[static_cast<size_t>(p)]];
    }
    long double simulated = 0;
    for (int32_t s = 0; s < NoOfStates; ++s) {
      if (FResCount1[s] == FResCount2[s]) continue;
      const double diff = FResCount1[s] - FResCount2[s];
      // Same half squared count difference as the default case of CompositionDistance; nd is
      // subtracted below as it was for the observed value.
      simulated += static_cast<float>(0.5 * diff * diff);
    }
    simulated -= nd;
    // A tie does not count as below and so raises the P-value. With 950 of 1000 replicates below,
    // P is 0.05.
    if (ObservedID > simulated) ++below;
  }
  FCurD = 1.0 - static_cast<double>(below) / R;
}

}  // namespace zova
