#pragma once
// The rules of a little-bootstraps run that need no thread: the subsample
// size from the number of site patterns, the average support of a result,
// whether the average support has settled, and the size of the double-check
// pass. Each returns what it decided with the lines it logs.

#include <cstdint>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"

namespace zova {

struct TLbsSubsampleSize {
  // Percent of the site patterns per subsample (100: the whole alignment).
  double Percent = 100.0;
  // The whole alignment is analysed in one subsample.
  bool FullData = false;
  // Header of the coverage report (empty when no sequence is sparse).
  std::string CoverageHeader;
  TStringList Log;
};

// Twice the target pattern factor of the least covered sequence's coverage,
// or of all patterns when no sequence misses any, capped at 100 (the factor
// in single precision, as it was always computed). UserTreeKind: from 50 %
// on the run is one iteration over the full data.
TLbsSubsampleSize ChooseLbsSubsampleSize(int32_t NumSiteConfigs, int32_t SiteCount, bool IsAminoAcid,
                                         const TStringList& Names, const TIntArray& Coverages, bool UserTreeKind);

// Average BCL (percent) of the internal nodes n .. Values.size()-1 of a
// result of Reps replicates per subsample, and the percentage of those with
// a BCL of at least 95.
struct TLbsAvgBcl {
  double AvgBcl = 0.0;
  double PercentBcl95 = 0.0;
};
TLbsAvgBcl ComputeLbsAvgBcl(const TArrayOfExt& Values, int32_t n, int32_t Reps);

// The allowed change of the average BCL: 0.5 from 95 on, 1 from 90, 1.5 from 80, else 2.
double TargetSupportThreshold(double Bcl);
// The last value of History is within the threshold of both values before
// it; false with fewer than three values (LogLine then stays empty).
bool LbsBclStabilized(const std::vector<long double>& History, std::string& LogLine);

// The subsample size of the double-check pass: Multiplier x Initial, never
// more than the whole alignment.
double DoubleCheckPercentOfSites(int32_t Multiplier, double InitialPercent);

}  // namespace zova
