#include "likelihood/eigen_probabilities.h"

#include <array>
#include <cmath>

#include "common/errors.h"

namespace zova {

void EigenProbabilities(const TEigenSystem& E, const long double* Decay, long double Floor, PMatrixOfExtended& P) {
  const int32_t n = E.Order();
  if (n > MaxEigenProbabilityStates) throw EZovaError("Developer error: too many states for the transition matrix");
  const PMatrixOfExtended& U = E.Vectors();
  const PMatrixOfExtended& V = E.InvVectors();
  // Each entry is summed in a register: x87 values cost a slow store per
  // update when accumulated in memory.
  std::array<long double, MaxEigenProbabilityStates> w{};
  for (int32_t i = 0; i < n; ++i) {
    const long double* u = U[i];
    for (int32_t m = 0; m < n; ++m) w[static_cast<size_t>(m)] = u[m] * Decay[m];
    long double* p = P[i];
    long double Off = 0.0L;
    for (int32_t j = 0; j < n; ++j) {
      if (j == i) continue;
      long double s = 0.0L;
      for (int32_t m = 0; m < n; ++m) s += w[static_cast<size_t>(m)] * V[m][j];
      p[j] = s < Floor ? 0.0L : s;
      Off += p[j];
    }
    p[i] = 1.0L - Off;
  }
}

bool IsReversibleWith(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi) {
  // The same test as the symmetric decomposition makes of the balanced form.
  const int32_t n = Q.Order();
  if (Pi.size() < static_cast<size_t>(n)) return false;
  for (int32_t i = 0; i < n; ++i)
    if (!(Pi[static_cast<size_t>(i)] > 0.0L) || !std::isfinite(Pi[static_cast<size_t>(i)])) return false;
  auto S = [&](int32_t i, int32_t j) {
    return std::sqrt(Pi[static_cast<size_t>(i)]) * Q[i][j] / std::sqrt(Pi[static_cast<size_t>(j)]);
  };
  long double Largest = 0.0L, Asymmetry = 0.0L;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      Largest = std::max(Largest, std::fabs(S(i, j)));
      Asymmetry = std::max(Asymmetry, std::fabs(S(i, j) - S(j, i)));
    }
  return std::isfinite(Largest) && Asymmetry <= 1e-12L * std::max(1.0L, Largest);
}

void DecomposeRateMatrix(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi, TEigenSystem& E) {
  TEigenSystem New;
  if (IsReversibleWith(Q, Pi))
    New.DecomposeReversible(Q, Pi);
  else
    New.Decompose(Q);
  E = std::move(New);
}

}  // namespace zova
