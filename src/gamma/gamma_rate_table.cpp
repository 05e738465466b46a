#include "gamma/gamma_rate_table.h"

#include <cmath>

namespace zova {

namespace {

TGammaRateTable MakeTable() {
  TGammaRateTable T;
  InitGammaX(T);
  InitGammaY(T);
  BuildGammaSplines(T);
  return T;
}

}  // namespace

const TGammaRateTable& GammaRateTable() {
  static const TGammaRateTable Table = MakeTable();
  return Table;
}

void InitGammaX(TGammaRateTable& T) {
  // ln(0.04 * 2^(j/8)) at full precision; consecutive nodes differ by ln 2 / 8.
  const long double Ln004 = std::log(GammaMinGridShape);
  const long double Step = std::log(2.0L) / 8.0L;
  for (int32_t j = 0; j < GammaGridSize; ++j) T.GammaX[static_cast<size_t>(j)] = Ln004 + Step * j;
}

void InitGammaY(TGammaRateTable& T) {
  for (int32_t j = 0; j < GammaGridSize; ++j)
    for (int32_t k = 0; k < GammaNoOfBins; ++k)
      T.GammaY[static_cast<size_t>(k)][static_cast<size_t>(j)] = gamma_detail::GammaYColumns[j][k];
}

void BuildGammaSplines(TGammaRateTable& T) {
  constexpr int32_t N = GammaGridSize;
  std::array<long double, N> h{};
  std::array<long double, N> d{};
  std::array<long double, N> rhs{};
  const auto& x = T.GammaX;
  for (int32_t j = 0; j + 1 < N; ++j) h[j] = x[j + 1] - x[j];
  for (int32_t k = 0; k < GammaNoOfBins; ++k) {
    const auto& y = T.GammaY[static_cast<size_t>(k)];
    auto& s = T.GammaYSpline[static_cast<size_t>(k)];
    for (int32_t j = 1; j + 1 < N; ++j) {
      d[j] = 2.0L * (x[j + 1] - x[j - 1]);
      rhs[j] = (y[j + 1] - y[j]) / h[j] - (y[j] - y[j - 1]) / h[j - 1];
    }
    // Natural ends: s_0 = s_99 = 0. Forward elimination, then back substitution.
    for (int32_t j = 1; j + 2 < N; ++j) {
      const long double Ratio = h[j] / d[j];
      rhs[j + 1] -= Ratio * rhs[j];
      d[j + 1] -= Ratio * h[j];
    }
    s[0] = 0.0L;
    s[N - 1] = 0.0L;
    for (int32_t j = N - 2; j >= 1; --j) s[j] = (rhs[j] - h[j] * s[j + 1]) / d[j];
  }
}

void InterpolateBinRates(long double Shape, TGammaBinRates& Bins) {
  const TGammaRateTable& T = GammaRateTable();
  const auto& X = T.GammaX;
  // Outside the grid the nearest end holds (a reduction by the grid's span
  // would hand a shape of 250 the rates of a shape near 0.047).
  long double x = Shape > 0.0L ? std::log(Shape) : X[0];
  if (!(x <= X[GammaGridSize - 1])) x = X[GammaGridSize - 1];
  if (x < X[0]) x = X[0];

  // Smallest i with X[i] >= x; x lies in (X[s], X[s+1]], X[0] in segment 0.
  int32_t lo = 0;
  int32_t hi = GammaGridSize - 1;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (X[static_cast<size_t>(mid)] >= x)
      hi = mid;
    else
      lo = mid + 1;
  }
  const size_t s = lo > 0 ? static_cast<size_t>(lo - 1) : 0;
  const long double h = X[s + 1] - X[s];
  const long double t = (x - X[s]) / h;
  const long double u = 1.0L - t;
  const long double a = h * h * (t * t * t - t);
  const long double b = h * h * (u * u * u - u);
  for (size_t k = 0; k < static_cast<size_t>(GammaNoOfBins); ++k) {
    const auto& y = T.GammaY[k];
    const auto& c = T.GammaYSpline[k];
    Bins[k] = u * y[s] + t * y[s + 1] + a * c[s + 1] + b * c[s];
  }
}

}  // namespace zova
