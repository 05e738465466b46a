#include "gamma/discrete_gamma.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/errors.h"
#include "gamma/gamma_rate_table.h"

namespace zova {

namespace {

void CheckCategoryCount(int32_t n, size_t Available) {
  if (n > MaxGammaCategories)
    throw EZovaError(fmt::format("The number of gamma categories ({}) must not exceed {}", n, MaxGammaCategories));
  if (n > 0 && Available < static_cast<size_t>(n))
    throw EZovaError(fmt::format("Room for {} gamma category rates is needed, but only {} were given", n, Available));
}

// Integrates the bin-mean step function over the n categories:
// Out[j] = integral of Bin(p) dp over [j/n, (j+1)/n) (the category rate over n).
// Edges are double quotients so that equal fractions (1/4, 25/100) compare equal.
template <class BinAt>
void IntegrateCategories(int32_t n, BinAt Bin, long double* Out) {
  int32_t k = 0;
  for (int32_t j = 0; j < n; ++j) {
    const double lo = static_cast<double>(j) / n;
    const double hi = static_cast<double>(j + 1) / n;
    long double r = 0.0L;
    while (lo >= static_cast<double>(k) / 100.0 && k < 99) ++k;
    r += (static_cast<double>(k) / 100.0 - lo) * Bin(k - 1);
    while (hi > static_cast<double>(k + 1) / 100.0 && k < 99) {
      r += Bin(k) / 100.0L;
      ++k;
    }
    r += (hi - static_cast<double>(k) / 100.0) * Bin(k);
    Out[j] = r;
  }
}

// The category shares of every grid shape and their natural cubic splines
// along ln(shape), in polynomial form per segment: for segment s and offset u,
// share = ((D u + C) u + B) u + A.
class TCategorySplines {
 public:
  explicit TCategorySplines(int32_t n) : FN(n), FA(Size()), FB(Size()), FC(Size()), FD(Size()) {
    const TGammaRateTable& T = GammaRateTable();
    std::vector<long double> Shares(static_cast<size_t>(n));
    for (int32_t i = 0; i < GammaGridSize; ++i) {
      IntegrateCategories(
          n, [&](int32_t k) { return T.GammaY[static_cast<size_t>(k)][static_cast<size_t>(i)]; }, Shares.data());
      for (int32_t j = 0; j < n; ++j) At(FA, j, i) = Shares[static_cast<size_t>(j)];
    }
    for (int32_t j = 0; j < n; ++j) BuildCategorySpline(j, T.GammaX);
  }

  long double A(int32_t j, int32_t s) const { return At(FA, j, s); }
  long double B(int32_t j, int32_t s) const { return At(FB, j, s); }
  long double C(int32_t j, int32_t s) const { return At(FC, j, s); }
  long double D(int32_t j, int32_t s) const { return At(FD, j, s); }

 private:
  size_t Size() const { return static_cast<size_t>(FN) * GammaGridSize; }
  static long double& At(std::vector<long double>& M, int32_t j, int32_t i) {
    return M[static_cast<size_t>(j) * GammaGridSize + static_cast<size_t>(i)];
  }
  static long double At(const std::vector<long double>& M, int32_t j, int32_t i) {
    return M[static_cast<size_t>(j) * GammaGridSize + static_cast<size_t>(i)];
  }

  void BuildCategorySpline(int32_t j, const std::array<long double, GammaGridSize>& x) {
    constexpr int32_t N = GammaGridSize;
    std::array<long double, N> h{}, beta{}, l{}, mu{}, z{};
    for (int32_t i = 0; i + 1 < N; ++i) h[i] = x[i + 1] - x[i];
    for (int32_t i = 1; i + 1 < N; ++i)
      beta[i] = (3.0L / h[i]) * (A(j, i + 1) - A(j, i)) - (3.0L / h[i - 1]) * (A(j, i) - A(j, i - 1));
    l[0] = 1.0L;
    for (int32_t i = 1; i + 1 < N; ++i) {
      l[i] = 2.0L * (x[i + 1] - x[i - 1]) - h[i - 1] * mu[i - 1];
      mu[i] = h[i] / l[i];
      z[i] = (beta[i] - h[i - 1] * z[i - 1]) / l[i];
    }
    At(FC, j, N - 1) = 0.0L;
    for (int32_t i = N - 2; i >= 0; --i) {
      At(FC, j, i) = z[i] - mu[i] * C(j, i + 1);
      At(FB, j, i) = (A(j, i + 1) - A(j, i)) / h[i] - h[i] * (C(j, i + 1) + 2.0L * C(j, i)) / 3.0L;
      At(FD, j, i) = (C(j, i + 1) - C(j, i)) / (3.0L * h[i]);
    }
  }

  int32_t FN;
  std::vector<long double> FA, FB, FC, FD;
};

// Least-squares error of the predicted rates in segment s at offset u, with
// half its first and second derivatives with respect to ln(shape).
struct TFitTerms {
  long double Error = 0.0L;
  long double Slope = 0.0L;
  long double Curvature = 0.0L;
};

TFitTerms FitTerms(const TCategorySplines& S, int32_t n, std::span<const long double> Rates, int32_t s, long double u) {
  TFitTerms F;
  for (int32_t j = 0; j < n; ++j) {
    const long double a = S.A(j, s), b = S.B(j, s), c = S.C(j, s), d = S.D(j, s);
    long double R = n * (((d * u + c) * u + b) * u + a);
    if (R < 0.0L) R = 0.0L;
    const long double R1 = n * ((3.0L * d * u + 2.0L * c) * u + b);
    const long double R2 = n * (6.0L * d * u + 2.0L * c);
    const long double e = R - Rates[static_cast<size_t>(j)];
    F.Error += e * e;
    F.Slope += e * R1;
    F.Curvature += e * R2 + R1 * R1;
  }
  return F;
}

}  // namespace

void GenerateDiscreteGammaRates(long double Shape, int32_t n, std::span<long double> Rates) {
  CheckCategoryCount(n, Rates.size());
  if (n <= 0) return;
  TGammaBinRates Bins;
  InterpolateBinRates(Shape, Bins);
  IntegrateCategories(
      n, [&](int32_t k) { return Bins[static_cast<size_t>(k)]; }, Rates.data());
  for (int32_t j = 0; j < n; ++j) Rates[static_cast<size_t>(j)] *= n;
}

long double FitGammaRates(int32_t n, std::span<const long double> Rates) {
  CheckCategoryCount(n, Rates.size());
  if (n <= 0) return MaxFittedGammaShape;
  for (int32_t j = 0; j < n; ++j)
    if (!std::isfinite(Rates[static_cast<size_t>(j)])) return MaxFittedGammaShape;

  const TGammaRateTable& T = GammaRateTable();
  const auto& X = T.GammaX;
  const TCategorySplines S(n);

  // Grid search over nodes 98 .. 2 (ties keep the higher node), starting from 99.
  auto GridError = [&](int32_t i) {
    long double E = 0.0L;
    for (int32_t j = 0; j < n; ++j) {
      const long double e = n * S.A(j, i) - Rates[static_cast<size_t>(j)];
      E += e * e;
    }
    return E;
  };
  int32_t s = GammaGridSize - 1;
  long double Best = GridError(s);
  for (int32_t i = GammaGridSize - 2; i >= 2; --i) {
    const long double E = GridError(i);
    if (E < Best) {
      Best = E;
      s = i;
    }
  }
  if (s == GammaGridSize - 1) return MaxFittedGammaShape;  // the last node: rates of the largest shapes

  // Newton steps on x = ln(shape) along the splines, each evaluated in the
  // segment that holds x, with the step halved while it does not lower the
  // error. The search stops on a step below 1e-12 in ln(shape): a tolerance
  // on the error itself would stop early where the rates hardly depend on
  // the shape (two categories, small shapes).
  const long double XMin = X[0], XMax = X[GammaGridSize - 1];
  auto SegmentOf = [&](long double x) {
    int32_t k = static_cast<int32_t>((x - XMin) / (X[1] - X[0]));
    k = std::clamp(k, 0, GammaGridSize - 2);
    while (k > 0 && x < X[static_cast<size_t>(k)]) --k;
    while (k < GammaGridSize - 2 && x > X[static_cast<size_t>(k + 1)]) ++k;
    return k;
  };
  auto TermsAt = [&](long double x) {
    const int32_t k = SegmentOf(x);
    return FitTerms(S, n, Rates, k, x - X[static_cast<size_t>(k)]);
  };
  long double x = X[static_cast<size_t>(s)];
  TFitTerms F = TermsAt(x);
  for (int32_t Iter = 0; Iter < 100; ++Iter) {
    long double Step;
    if (F.Curvature > 1e-30L)
      Step = -F.Slope / F.Curvature;
    else if (F.Slope != 0.0L)
      Step = F.Slope > 0.0L ? -(X[1] - X[0]) : (X[1] - X[0]);  // not convex here: one grid step downhill
    else
      break;
    long double xNew = std::clamp(x + Step, XMin, XMax);
    TFitTerms FNew = TermsAt(xNew);
    for (int32_t Halve = 0; Halve < 60 && FNew.Error > F.Error; ++Halve) {
      xNew = x + (xNew - x) / 2.0L;
      FNew = TermsAt(xNew);
    }
    if (FNew.Error > F.Error) break;
    const long double Moved = std::fabs(xNew - x);
    x = xNew;
    F = FNew;
    if (Moved < 1e-12L) break;
  }
  const long double Alpha = std::exp(x);
  if (Alpha < MinFittedGammaShape) return MinFittedGammaShape;
  if (Alpha > MaxFittedGammaShape) return MaxFittedGammaShape;
  return Alpha;
}

}  // namespace zova
