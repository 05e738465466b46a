#pragma once
// TLbsPrecisionTest: whether the support values of a little-bootstraps
// result are precise enough. Given per internal branch its bootstrap
// confidence level (BCL, percent) and that level's standard error
// (percentage points), it answers either "is the mean precision of the
// well-supported branches (BCL at least MinBcl) within the target?" or "does
// every branch meet the fixed rule (at most 5 where BCL >= 95, at most 10
// where 50 <= BCL < 95)?". Values within 1e-12 of a threshold count as equal.

#include <cstdint>

#include "common/zova_consts.h"

namespace zova {

class TLbsPrecisionTest {
 public:
  // Keeps references to both arrays (Precisions at least as long as Bcls).
  TLbsPrecisionTest(const TArrayOfExt& Bcls, const TArrayOfExt& Precisions, long double TargetPrecision);

  long double MinBcl = 95.0L;

  // Mean and sample variance of the precisions of the branches whose BCL
  // reaches MinBcl; N of them (0 gives mean and variance 0). False when a
  // value is not finite.
  bool GetMeanAndVarianceOfPrecision(long double& Mean, long double& Variance, int32_t& N) const;
  // Mean <= target. Raises "failed to calculate mean and variance of precision".
  bool AvgPrecisionMeetsTarget(long double& MeanPrecision, long double& StdDev, int32_t& N) const;
  // No branch fails the fixed rule. StdDev is written only for a positive
  // variance. Raises "failed to calculate the mean and variance of precision".
  bool AllPrecisionMeetsFixedTargets(long double& MeanPrecision, long double& StdDev, int32_t& N,
                                     int32_t& NumFailed) const;

 private:
  const TArrayOfExt& FBcls;
  const TArrayOfExt& FPrecisions;
  long double FTargetPrecision;
};

}  // namespace zova
