// TSeqDistBase: working storage, the reduction of pair distances to group
// means and diversities, and the bootstrap sums and variances.

#include <cmath>
#include <unordered_map>

#include "common/unique_sequence_counter.h"
#include "distance/seq_dist_base.h"

namespace zova {

namespace {
// The invalid marker lies below the valid results, so one comparison tells them apart. A NaN
// compares false as well and therefore counts as invalid.
inline bool ValidValue(double v) { return v > InvalidDistValue; }

// Mean of Sum over Count values, invalid without any.
inline double MeanOrInvalid(long double Sum, int64_t Count) {
  return Count > 0 ? static_cast<double>(Sum / Count) : InvalidDistValue;
}
}  // namespace

// Sizes the working storage for the chosen statistic. Earlier matrices and vectors are dropped
// first, because InitializeDReps tells from Assigned() which replicate matrices are in use and
// must not find leftovers of another statistic. FCompType, FVarType, the group ids and the
// sequences have to be set beforehand, since CountUniqueSequences reads them here.
void TSeqDistBase::AllocateMatrices() {
  const int32_t n = FNoOfSeqs;
  const int32_t g = FNoOfGps;
  const bool boot = FVarType == gdBootstrapVar;
  FPairDistMat = NewDistMatrix(n, false);
  FBetweenGpMat = PDistanceMatrix();
  FWithinGpMean.clear();
  FPairValidReps = PDistanceMatrix();
  FBetweenGpValidReps = PDistanceMatrix();
  FWithinGpValidReps.clear();
  switch (FCompType) {
    case gdPairwise:
      // A cell can be invalid in some replicates and valid in others, so the bootstrap needs a
      // count per cell and not one number of replicates.
      if (boot) FPairValidReps = NewDistMatrix(n, false);
      break;
    case gdBetweenGroupMean:
    case gdNetGroupMean:
      FBetweenGpMat = NewDistMatrix(g, false);
      if (FCompType == gdNetGroupMean) FWithinGpMean.assign(static_cast<size_t>(g), 0.0);
      if (boot) FBetweenGpValidReps = NewDistMatrix(g, false);
      break;
    case gdWithinGroupMean:
    case gdAvgDiversityWithinSubPops:
    case gdInterPopDiversity:
    case gdPropOfInterPopDiversity:
      FWithinGpMean.assign(static_cast<size_t>(g), 0.0);
      // The two interpopulation statistics end in a single number, so their replicates are counted
      // in FOverallValidReps and this vector stays empty.
      if (boot && (FCompType == gdWithinGroupMean || FCompType == gdAvgDiversityWithinSubPops))
        FWithinGpValidReps.assign(static_cast<size_t>(g), 0.0);
      break;
    default:
      break;
  }
  FOverallValidReps = 0;
  CountUniqueSequences();
  FWithinGpPairCounts.assign(static_cast<size_t>(std::max(g, 0)), 0);
  // A flat g by g array with the larger group index as the row; the diagonal and the other half
  // stay 0.
  FBetweenGpPairCounts.assign(static_cast<size_t>(std::max(g, 0)) * static_cast<size_t>(std::max(g, 0)), 0);
}

// ---- Reductions ----

double TSeqDistBase::ComputeOverallMean() const {
  long double sum = 0;
  int64_t count = 0;
  // Row i holds the pairs with j < i, so starting at row 1 visits each pair once. Invalid pairs
  // are left out of both sum and count: 0.1, invalid and 0.3 give 0.2.
  for (int32_t i = 1; i < FNoOfSeqs; ++i) {
    const double* row = FPairDistMat[i];
    for (int32_t j = 0; j < i; ++j)
      if (ValidValue(row[j])) {
        sum += row[j];
        ++count;
      }
  }
  return MeanOrInvalid(sum, count);
}

// Averages the valid pairs whose two sequences share a group. Group ids index the sums directly,
// so they must lie in 0 to FNoOfGps - 1. A group of one sequence has no pairs and gets
// InvalidDistValue, as does a group whose pairs are all invalid.
void TSeqDistBase::ComputeWithinGroupMeans() {
  std::vector<long double> sum(static_cast<size_t>(FNoOfGps), 0);
  // The counts live in a member, so without this reset a second call would add to the first.
  std::fill(FWithinGpPairCounts.begin(), FWithinGpPairCounts.end(), 0);
  for (int32_t i = 1; i < FNoOfSeqs; ++i) {
    const int32_t gi = FGpId[static_cast<size_t>(i)];
    const double* row = FPairDistMat[i];
    for (int32_t j = 0; j < i; ++j) {
      if (FGpId[static_cast<size_t>(j)] != gi || !ValidValue(row[j])) continue;
      sum[static_cast<size_t>(gi)] += row[j];
      ++FWithinGpPairCounts[static_cast<size_t>(gi)];
    }
  }
  for (int32_t g = 0; g < FNoOfGps; ++g)
    FWithinGpMean[static_cast<size_t>(g)] = MeanOrInvalid(sum[static_cast<size_t>(g)], FWithinGpPairCounts[static_cast<size_t>(g)]);
}

// Averages the valid pairs from different groups into the lower triangle of FBetweenGpMat. With 4
// groups, a pair from groups 1 and 3 goes to cell 3 * 4 + 1 = 13 whichever sequence comes first,
// so both orders meet in one mean.
void TSeqDistBase::ComputeBetweenGroupMeans() {
  const size_t g = static_cast<size_t>(FNoOfGps);
  std::vector<long double> sum(g * g, 0);
  std::fill(FBetweenGpPairCounts.begin(), FBetweenGpPairCounts.end(), 0);
  for (int32_t i = 1; i < FNoOfSeqs; ++i) {
    const int32_t gi = FGpId[static_cast<size_t>(i)];
    const double* row = FPairDistMat[i];
    for (int32_t j = 0; j < i; ++j) {
      const int32_t gj = FGpId[static_cast<size_t>(j)];
      if (gi == gj || !ValidValue(row[j])) continue;
      // Filed under the larger group index first.
      const size_t cell = static_cast<size_t>(std::max(gi, gj)) * g + static_cast<size_t>(std::min(gi, gj));
      sum[cell] += row[j];
      ++FBetweenGpPairCounts[cell];
    }
  }
  for (size_t a = 1; a < g; ++a)
    for (size_t b = 0; b < a; ++b)
      FBetweenGpMat[static_cast<int32_t>(a)][b] = MeanOrInvalid(sum[a * g + b], FBetweenGpPairCounts[a * g + b]);
}

int32_t TSeqDistBase::NumUniqueSeqs(const std::vector<int32_t>& GroupIds, int32_t Group) const {
  // The counter answers groups by order of first appearance; number them so.
  std::vector<int32_t> order(GroupIds.size());
  // The map size is read before the insertion, so a new id gets the next free number and a
  // repeated id keeps its first one. Ids 5, 2, 5 become 0, 1, 0, and a request for group 2 is
  // passed on as group 1.
  std::unordered_map<int32_t, int32_t> position;
  for (size_t k = 0; k < GroupIds.size(); ++k)
    order[k] = position.try_emplace(GroupIds[k], static_cast<int32_t>(position.size())).first->second;
  const auto it = position.find(Group);
  if (it == position.end()) return 0;
  std::vector<const char*> seqs;
  for (int32_t i = 0; i < FNoOfSeqs; ++i) seqs.push_back(reinterpret_cast<const char*>(FSequences[static_cast<size_t>(i)]));
  TUniqueSequenceCounter counter(std::move(seqs), FNoOfSites);
  counter.Initialize(order);
  return counter.NumUniqueSeqsInGroup(it->second);
}

// These counts depend on sequences and groups, not on distances, so AllocateMatrices takes them
// once and FillDxMatrixFromPairD reuses them in the factor u / (u - 1).
void TSeqDistBase::CountUniqueSequences() {
  FUniqueSeqsInGp.clear();
  FUniqueSeqsInAll = 0;
  if (FCompType == gdAvgDiversityWithinSubPops)
    for (int32_t g = 0; g < FNoOfGps; ++g) FUniqueSeqsInGp.push_back(NumUniqueSeqs(FGpId, g));
  if (FCompType == gdAvgDiversityForEntirePop)
    FUniqueSeqsInAll = NumUniqueSeqs(std::vector<int32_t>(static_cast<size_t>(FNoOfSeqs), 0), 0);
}

// Reduces the current FPairDistMat to the requested statistic and leaves it in the member that
// CopyCurDToProxyD reads for the same FCompType. The two switches must agree on where a statistic
// is kept.
void TSeqDistBase::FillDxMatrixFromPairD() {
  switch (FCompType) {
    case gdPairwise:
      break;  // the pair matrix itself is the statistic
    case gdOverallMean:
      FOverallMean = ComputeOverallMean();
      break;
    case gdWithinGroupMean:
      ComputeWithinGroupMeans();
      break;
    case gdBetweenGroupMean:
      ComputeBetweenGroupMeans();
      break;
    case gdNetGroupMean: {
      // Both sets of means must be ready before the loop, which then edits FBetweenGpMat in place.
      ComputeBetweenGroupMeans();
      ComputeWithinGroupMeans();
      for (int32_t g = 1; g < FNoOfGps; ++g)
        for (int32_t h = 0; h < g; ++h) {
          double& d = FBetweenGpMat[g][h];
          if (!ValidValue(d)) continue;
          // A group of one sequence cannot have a within-group mean, so it contributes 0 and does
          // not spoil the cell; in a larger group a missing mean makes the cell invalid. A
          // between-group mean of 0.5 with within-group means 0.1 and 0.2 gives 0.5 - 0.15 = 0.35.
          const bool gMulti = FGpSize[static_cast<size_t>(g)] >= 2;
          const bool hMulti = FGpSize[static_cast<size_t>(h)] >= 2;
          const double wg = FWithinGpMean[static_cast<size_t>(g)];
          const double wh = FWithinGpMean[static_cast<size_t>(h)];
          if ((!gMulti || ValidValue(wg)) && (!hMulti || ValidValue(wh)))
            d -= ((gMulti ? wg : 0.0) + (hMulti ? wh : 0.0)) / 2.0;
          else
            d = InvalidDistValue;
        }
      break;
    }
    case gdAvgDiversityWithinSubPops: {
      ComputeWithinGroupMeans();
      for (int32_t g = 0; g < FNoOfGps; ++g) {
        double& m = FWithinGpMean[static_cast<size_t>(g)];
        const int32_t u = FUniqueSeqsInGp[static_cast<size_t>(g)];
        // This test comes before the validity test, so a group of one sequence gets 0 and not its
        // invalid mean; it also keeps u - 1 from being 0. With u = 4, a mean of 0.3 becomes 4 / 3
        // * 0.3 = 0.4.
        if (u < 2)
          m = 0;
        else if (ValidValue(m))
          m = u / (u - 1.0) * m;
      }
      break;
    }
    case gdAvgDiversityForEntirePop: {
      FOverallMean = ComputeOverallMean();
      const int32_t u = FUniqueSeqsInAll;
      if (u < 2)
        FOverallMean = 0;
      else if (ValidValue(FOverallMean))
        FOverallMean = u / (u - 1.0) * FOverallMean;
      break;
    }
    case gdInterPopDiversity:
    case gdPropOfInterPopDiversity: {
      ComputeWithinGroupMeans();
      long double w = 0;
      bool wValid = FNoOfGps > 0;
      for (double m : FWithinGpMean) {
        // One group without a valid mean makes the whole result invalid. Its marker is still added
        // to w, but wValid then keeps w from being used.
        if (!ValidValue(m)) wValid = false;
        w += m;
      }
      const double overall = ComputeOverallMean();
      if (!wValid || !ValidValue(overall)) {
        FOverallMean = InvalidDistValue;
        break;
      }
      // The group means are averaged without regard to group size. An overall mean of 0.4 and
      // group means of 0.2 and 0.4 give 0.4 - 0.3 = 0.1, or 0.1 / 0.4 = 0.25 as a proportion.
      const double inter = overall - static_cast<double>(w / FNoOfGps);
      if (FCompType == gdInterPopDiversity)
        FOverallMean = inter;
      else  // a proportion of nothing is undefined
        FOverallMean = overall > 0 ? inter / overall : InvalidDistValue;
      break;
    }
    default:
      break;
  }
}

// ---- Keeping results ----

void TSeqDistBase::InitializeUserD() {
  // Null result buffers are passed over. Row i has i cells, so row 0 has nothing to clear.
  if (FDistMat)
    for (int32_t i = 1; i < FNoOfSeqs; ++i) std::fill_n((*FDistMat)[i], i, 0.0);
  if (FBetweenGpDistMat)
    for (int32_t g = 1; g < FNoOfGps; ++g) std::fill_n((*FBetweenGpDistMat)[g], g, 0.0);
  if (FWithinGpDist) std::fill(FWithinGpDist->begin(), FWithinGpDist->end(), 0.0);
  if (FOverallMeanDist) *FOverallMeanDist = 0;
}

void TSeqDistBase::InitializeUserV() {
  // The variance buffers gather sums of squares during the bootstrap, so they have to start at 0
  // like the distances.
  if (FVarMat)
    for (int32_t i = 1; i < FNoOfSeqs; ++i) std::fill_n((*FVarMat)[i], i, 0.0);
  if (FBetweenGpVarMat)
    for (int32_t g = 1; g < FNoOfGps; ++g) std::fill_n((*FBetweenGpVarMat)[g], g, 0.0);
  if (FWithinGpVar) std::fill(FWithinGpVar->begin(), FWithinGpVar->end(), 0.0);
  if (FOverallMeanVar) *FOverallMeanVar = 0;
}

// Restarts the replicate counts. They must be cleared together with the sums, or the two would
// cover different replicates.
void TSeqDistBase::InitializeDReps() {
  if (FPairValidReps.Assigned()) FPairValidReps.Fill(0);
  if (FBetweenGpValidReps.Assigned()) FBetweenGpValidReps.Fill(0);
  std::fill(FWithinGpValidReps.begin(), FWithinGpValidReps.end(), 0.0);
  FOverallValidReps = 0;
}

namespace {
// One bootstrap value: sum, sum of squares and count of the valid ones.
inline void AccumulateReplicate(double v, double& Sum, double& SumSq, double& Count) {
  if (!ValidValue(v)) return;
  Sum += v;
  SumSq += v * v;
  Count += 1;
}

// Variance from the sums over n valid replicates; fewer than 25 give none.
inline double BootstrapVariance(double Sum, double SumSq, double n) {
  // The limit also keeps n - 1 above 0 below. For n = 25, sum 50 and sum of squares 124, m is 2, s
  // is 4.96 and the variance is 0.96 * 25 / 24 = 1.
  if (n < 25) return InvalidDistValue;
  const long double m = static_cast<long double>(Sum) / n;
  const long double s = static_cast<long double>(SumSq) / n;
  const long double v = (s - m * m) * n / (n - 1);
  // Equal replicates can leave a rounding residue below 0.
  return v > 0 ? static_cast<double>(v) : 0.0;
}
}  // namespace

// Writes the current statistic to the result buffers. With Accumulate, the distance buffer gathers
// the sum and the variance buffer the sum of squares, which needs the replicate counters that
// AllocateMatrices creates for gdBootstrapVar. The buffers belonging to FCompType must exist, as
// they are not tested for null here.
void TSeqDistBase::CopyCurDToProxyD(bool Accumulate) {
  switch (FCompType) {
    case gdPairwise:
      for (int32_t i = 1; i < FNoOfSeqs; ++i)
        for (int32_t j = 0; j < i; ++j) {
          if (Accumulate)
            AccumulateReplicate(FPairDistMat[i][j], (*FDistMat)[i][j], (*FVarMat)[i][j], FPairValidReps[i][j]);
          else
            (*FDistMat)[i][j] = FPairDistMat[i][j];
        }
      break;
    case gdOverallMean:
    case gdAvgDiversityForEntirePop:
    case gdInterPopDiversity:
    case gdPropOfInterPopDiversity:
      if (Accumulate)
        AccumulateReplicate(FOverallMean, *FOverallMeanDist, *FOverallMeanVar, FOverallValidReps);
      else
        *FOverallMeanDist = FOverallMean;
      break;
    case gdWithinGroupMean:
    case gdAvgDiversityWithinSubPops:
      for (int32_t g = 0; g < FNoOfGps; ++g) {
        const size_t k = static_cast<size_t>(g);
        if (Accumulate)
          AccumulateReplicate(FWithinGpMean[k], (*FWithinGpDist)[k], (*FWithinGpVar)[k], FWithinGpValidReps[k]);
        else
          (*FWithinGpDist)[k] = FWithinGpMean[k];
      }
      break;
    case gdBetweenGroupMean:
    case gdNetGroupMean:
      for (int32_t g = 1; g < FNoOfGps; ++g)
        for (int32_t h = 0; h < g; ++h) {
          if (Accumulate)
            AccumulateReplicate(FBetweenGpMat[g][h], (*FBetweenGpDistMat)[g][h], (*FBetweenGpVarMat)[g][h],
                                FBetweenGpValidReps[g][h]);
          else
            (*FBetweenGpDistMat)[g][h] = FBetweenGpMat[g][h];
        }
      break;
    default:
      break;
  }
}

// Turns the gathered sums into variances in place. The sums of squares are overwritten, so a
// second call would take variances for sums. The distance buffers still hold replicate sums on
// return; CopyCurDToProxyD(false) replaces them with the current statistic.
void TSeqDistBase::SummarizeBootstrapVar() {
  if (FVarType != gdBootstrapVar) return;
  // Sums and the n/(n - 1) factor both count only the valid replicates.
  switch (FCompType) {
    case gdPairwise:
      for (int32_t i = 1; i < FNoOfSeqs; ++i)
        for (int32_t j = 0; j < i; ++j)
          (*FVarMat)[i][j] = BootstrapVariance((*FDistMat)[i][j], (*FVarMat)[i][j], FPairValidReps[i][j]);
      break;
    case gdOverallMean:
    case gdAvgDiversityForEntirePop:
    case gdInterPopDiversity:
    case gdPropOfInterPopDiversity:
      *FOverallMeanVar = BootstrapVariance(*FOverallMeanDist, *FOverallMeanVar, FOverallValidReps);
      break;
    case gdWithinGroupMean:
    case gdAvgDiversityWithinSubPops:
      for (int32_t g = 0; g < FNoOfGps; ++g) {
        const size_t k = static_cast<size_t>(g);
        (*FWithinGpVar)[k] = BootstrapVariance((*FWithinGpDist)[k], (*FWithinGpVar)[k], FWithinGpValidReps[k]);
      }
      break;
    case gdBetweenGroupMean:
    case gdNetGroupMean:
      for (int32_t g = 1; g < FNoOfGps; ++g)
        for (int32_t h = 0; h < g; ++h)
          (*FBetweenGpVarMat)[g][h] =
              BootstrapVariance((*FBetweenGpDistMat)[g][h], (*FBetweenGpVarMat)[g][h], FBetweenGpValidReps[g][h]);
      break;
    default:
      break;
  }
}

}  // namespace zova
