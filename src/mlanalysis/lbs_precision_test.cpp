/*
 * Judges whether bootstrap supports are known precisely enough, either by the average precision
 * against one target or by each node against fixed limits. Both checks first take the mean and
 * variance over the nodes whose support reaches MinBcl, and raise if these cannot be computed.
 * Supports and precisions are matched by index, so there must be a precision for every support.
 */
#include "mlanalysis/lbs_precision_test.h"

#include <cmath>

#include "common/errors.h"
#include "common/extended_list.h"

namespace zova {

namespace {

constexpr long double LbsPrecEps = 1e-12L;

bool LbsPrecReaches(long double a, long double b) { return a >= b || std::fabs(a - b) <= LbsPrecEps; }

}  // namespace

TLbsPrecisionTest::TLbsPrecisionTest(const TArrayOfExt& Bcls, const TArrayOfExt& Precisions,
                                     long double TargetPrecision)
    : FBcls(Bcls), FPrecisions(Precisions), FTargetPrecision(TargetPrecision) {}

// On failure N is still set, while Mean and Variance keep the caller's values.
bool TLbsPrecisionTest::GetMeanAndVarianceOfPrecision(long double& Mean, long double& Variance, int32_t& N) const {
  TExtendedList Values;
  for (size_t i = 0; i < FBcls.size(); ++i)
    if (LbsPrecReaches(FBcls[i], MinBcl)) Values.Add(FPrecisions[i]);
  N = Values.Count();
  long double m = 0, v = 0;
  if (!Values.CalcMeanAndVariance(m, v)) return false;
  Mean = m;
  Variance = v;
  return true;
}

bool TLbsPrecisionTest::AvgPrecisionMeetsTarget(long double& MeanPrecision, long double& StdDev, int32_t& N) const {
  long double Mean = 0, Variance = 0;
  if (!GetMeanAndVarianceOfPrecision(Mean, Variance, N))
    throw EZovaError("failed to calculate mean and variance of precision");
  MeanPrecision = Mean;
  // Rounding can leave a tiny negative variance, whose root would be NaN.
  StdDev = std::sqrt(std::max(0.0L, Variance));
  return Mean <= FTargetPrecision || std::fabs(Mean - FTargetPrecision) <= LbsPrecEps;
}

bool TLbsPrecisionTest::AllPrecisionMeetsFixedTargets(long double& MeanPrecision, long double& StdDev, int32_t& N,
                                                      int32_t& NumFailed) const {
  long double Mean = 0, Variance = 0;
  if (!GetMeanAndVarianceOfPrecision(Mean, Variance, N))
    throw EZovaError("failed to calculate the mean and variance of precision");
  NumFailed = 0;
  MeanPrecision = Mean;
  if (Variance > LbsPrecEps) StdDev = std::sqrt(Variance);
  // Every node is tested here, also those below MinBcl that the mean and N leave out. A precision
  // of 6 fails at support 96 (limit 5) but passes at 80 (limit 10); below 50 any precision passes.
  for (size_t i = 0; i < FBcls.size(); ++i) {
    // The level and the strict bound are compared in single precision, as
    // the support values were once stored.
    const float Bcl = static_cast<float>(FBcls[i]);
    const long double Precision = FPrecisions[i];
    bool Met;
    // Rounding to float lets 5.0000001 pass as 5, whereas 10.0000001 fails the limit of 10 below,
    // which is compared in long double.
    if (LbsPrecReaches(Bcl, 95.0L))
      Met = static_cast<float>(Precision) <= 5.0f || std::fabs(static_cast<float>(Precision) - 5.0L) <= LbsPrecEps;
    else if (!LbsPrecReaches(Bcl, 50.0L))
      Met = true;
    else
      Met = Precision <= 10.0L || std::fabs(Precision - 10.0L) <= LbsPrecEps;
    if (!Met) ++NumFailed;
  }
  return NumFailed == 0;
}

}  // namespace zova
