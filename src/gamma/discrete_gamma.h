#pragma once
// Discrete-gamma category rates and the fit of a gamma shape to given rates,
// both read from the percentile table (gamma_rate_table.h).
//
// Category j of n (0 <= j < n) covers the probability range [j/n, (j+1)/n) of
// the mean-1 gamma distribution; its rate is the mean of the bin means over
// that range (a bin cut by a category edge contributes to each side in
// proportion). When n divides 100, a category is the plain average of
// 100/n whole bins, which equals the exact mean rate of the category.
// n lies in 1..100: a category may not be narrower than one bin.
//
// Both functions are re-entrant (they read the shared table and use their own
// storage) and may run on several threads at once.

#include <cstdint>
#include <span>

namespace zova {

inline constexpr int32_t MaxGammaCategories = 100;
// The range of shapes that FitGammaRates returns.
inline constexpr long double MinFittedGammaShape = 0.05L;
inline constexpr long double MaxFittedGammaShape = 200.0L;

// Writes Rates[0 .. n-1], rising with j and averaging 1 up to rounding; no
// clamping, no normalisation. n <= 0 writes nothing. Shapes beyond the grid
// take the rates of the nearest grid end. Raises EZovaError when n > 100 or
// Rates holds fewer than n values.
void GenerateDiscreteGammaRates(long double Shape, int32_t n, std::span<long double> Rates);

// The shape whose n category rates match Rates[0 .. n-1] best in least
// squares (a grid search, then Newton steps on ln(shape) along the category
// splines, at most 100), always within [0.05, 200]. n <= 0 gives 200; rates
// of a shape below 0.05 (or 0, 0, 0, 4) give 0.05; equal rates give 200.
// Raises EZovaError when n > 100 or Rates holds fewer than n values; a NaN
// among the rates gives 200.
long double FitGammaRates(int32_t n, std::span<const long double> Rates);

}  // namespace zova
