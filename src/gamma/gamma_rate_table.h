#pragma once
// The discrete-gamma percentile table: for 100 shapes on a logarithmic grid,
// the mean rate of each of the 100 equal-probability bins of the gamma
// distribution with mean 1, and per bin a natural cubic spline through its
// 100 means as a function of ln(shape), so that the bin means can be read off
// for any shape without evaluating an incomplete gamma function.
//
// Grid: shape j (0..99) is 0.04 * 2^(j/8) (0.04 .. about 212.474); GammaX[j]
// is its natural logarithm. GammaY[k][j] is the mean of bin k (0..99) at shape
// j; each column sums to 100 and rises strictly with k. GammaYSpline[k][j] is
// one sixth of the spline's second derivative (0 at both ends).
//
// The bin means were computed at build time from the rule (Boost.Math,
// long double, stored as doubles; the lowest bins of the smallest shapes are
// about 1e-50). The table and its splines are filled once, on first use, by a
// thread-safe static initialisation, and are read-only afterwards: any number
// of threads may interpolate at once. Nothing here reports errors.

#include <array>
#include <cstdint>

namespace zova {

inline constexpr int32_t GammaGridSize = 100;  // shapes on the grid
inline constexpr int32_t GammaNoOfBins = 100;  // percentile bins
inline constexpr long double GammaMinGridShape = 0.04L;

using TGammaBinRates = std::array<long double, GammaNoOfBins>;

struct TGammaRateTable {
  std::array<long double, GammaGridSize> GammaX{};                             // ln(shape j)
  std::array<std::array<long double, GammaGridSize>, GammaNoOfBins> GammaY{};  // [bin][shape]
  std::array<std::array<long double, GammaGridSize>, GammaNoOfBins> GammaYSpline{};
};

// The filled table (filled on the first call, from any thread).
const TGammaRateTable& GammaRateTable();

// The fill steps, exposed so that tests can rebuild a table.
void InitGammaX(TGammaRateTable& T);
void InitGammaY(TGammaRateTable& T);
void BuildGammaSplines(TGammaRateTable& T);

// Stores in Bins[k] the mean rate of bin k at Shape. Shapes beyond the grid
// take the bin means of the nearest grid end (0.04 or about 212.474); a shape
// that is zero, negative or NaN counts as the lowest end, +infinity as the
// highest. In the lowest bins of small shapes a value may dip below zero by
// far less than 1e-15; the 100 values average 1 up to rounding.
void InterpolateBinRates(long double Shape, TGammaBinRates& Bins);

namespace gamma_detail {
// The generated bin means, [shape j][bin k].
extern const double GammaYColumns[GammaGridSize][GammaNoOfBins];
}  // namespace gamma_detail

}  // namespace zova
