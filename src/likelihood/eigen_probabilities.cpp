#include "likelihood/eigen_probabilities.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

bool HasAbsentStates(const PArrayOfExtended& Pi, int32_t n) {
  if (Pi.size() < static_cast<size_t>(n)) return false;
  bool Absent = false, Present = false;
  for (int32_t i = 0; i < n; ++i) {
    Absent = Absent || Pi[static_cast<size_t>(i)] == 0.0L;
    Present = Present || Pi[static_cast<size_t>(i)] > 0.0L;
  }
  return Absent && Present;
}

namespace {

// The mean of exp(r y) over the rates r: exp(y) itself, or over a
// continuous gamma of shape a (mean 1) (1 - y / a)^-a.
long double MeanDecay(long double y, long double a) {
  return a > 0.0L ? std::exp(-a * std::log1p(-y / a)) : std::exp(y);
}

// (MeanDecay(y) - MeanDecay(z)) / (y - z), without the cancellation of the
// plain difference where y and z are close: exp(y) - exp(z) is
// exp(z) expm1(y - z), and the gamma form's ratio of the two means is
// ((a - z) / (a - y))^a, its logarithm a log1p((y - z) / (a - y)).
long double MeanDecaySlope(long double y, long double z, long double a) {
  if (y < z) std::swap(y, z);
  const long double d = y - z;
  if (a > 0.0L) {
    if (d == 0.0L) return std::exp(-(a + 1.0L) * std::log1p(-y / a));
    return MeanDecay(z, a) * std::expm1(a * std::log1p(d / (a - y))) / d;
  }
  if (d == 0.0L) return std::exp(y);
  return -std::exp(y) * std::expm1(-d) / d;
}

// Entries off the diagonal below Floor (and negative round-off) become 0,
// the diagonal the rest of its row; a row whose rest exceeds 1 by
// round-off is scaled to 1 with a diagonal of 0.
template <class TRow>
void ProbabilityRow(TRow p, int32_t n, int32_t i, long double Floor) {
  long double Off = 0.0L;
  for (int32_t j = 0; j < n; ++j) {
    if (j == i) continue;
    if (p[j] < Floor || p[j] < 0.0L) p[j] = 0.0L;
    Off += p[j];
  }
  if (Off > 1.0L) {
    for (int32_t j = 0; j < n; ++j)
      if (j != i) p[j] /= Off;
    p[i] = 0.0L;
  } else {
    p[i] = 1.0L - Off;
  }
}

}  // namespace

void TAbsentStates::Decompose(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi) {
  const int32_t n = Q.Order();
  if (n <= 0 || Pi.size() < static_cast<size_t>(n))
    throw EZovaError("Developer error: a rate matrix with absent states needs a frequency for every state");
  std::vector<int32_t> Present, Absent;
  long double Total = 0.0L;
  for (int32_t i = 0; i < n; ++i) {
    const long double p = Pi[static_cast<size_t>(i)];
    if (!std::isfinite(p) || p < 0.0L)
      throw EZovaError(
          fmt::format("Equilibrium frequency {} is {}; a frequency must be 0 or above", i + 1, static_cast<double>(p)));
    (p > 0.0L ? Present : Absent).push_back(i);
    Total += p;
  }
  if (Present.empty() || Absent.empty())
    throw EZovaError("Developer error: the states of a rate matrix with absent states must be some present, some not");
  const int32_t s = static_cast<int32_t>(Present.size());
  PMatrixOfExtended Block(s);
  PArrayOfExtended BlockPi(static_cast<size_t>(s));
  for (int32_t a = 0; a < s; ++a) {
    BlockPi[static_cast<size_t>(a)] = Pi[static_cast<size_t>(Present[static_cast<size_t>(a)])] / Total;
    long double Off = 0.0L;
    for (int32_t b = 0; b < s; ++b)
      if (b != a) {
        Block[a][b] = Q[Present[static_cast<size_t>(a)]][Present[static_cast<size_t>(b)]];
        Off += Block[a][b];
      }
    Block[a][a] = -Off;
  }
  TEigenSystem E;
  E.DecomposeReversible(Block, BlockPi);
  const PMatrixOfExtended& U = E.Vectors();
  std::vector<long double> Leave, W(Absent.size() * static_cast<size_t>(s), 0.0L);
  for (size_t k = 0; k < Absent.size(); ++k) {
    const long double* Row = Q[Absent[k]];
    long double q = 0.0L;
    for (int32_t a = 0; a < s; ++a) q += Row[Present[static_cast<size_t>(a)]];
    if (!std::isfinite(q) || q < 0.0L)
      throw EZovaError("The rate matrix's rates out of a state of frequency 0 are not finite rates");
    Leave.push_back(q);
    for (int32_t m = 0; m < s; ++m) {
      long double x = 0.0L;
      for (int32_t a = 0; a < s; ++a) x += Row[Present[static_cast<size_t>(a)]] * U[a][m];
      W[k * static_cast<size_t>(s) + static_cast<size_t>(m)] = x;
    }
  }
  FN = n;
  FPresent = std::move(Present);
  FAbsent = std::move(Absent);
  FPi.assign(BlockPi.begin(), BlockPi.end());
  FBlock = std::move(E);
  FLeave = std::move(Leave);
  FW = std::move(W);
}

void TAbsentStates::Probabilities(long double t, long double Gamma, long double Floor, PMatrixOfExtended& P) const {
  const int32_t n = FN, s = static_cast<int32_t>(FPresent.size());
  if (n == 0) throw EZovaError("Developer error: the absent states' system is used before it is made");
  if (P.Order() < n) P.Resize(n);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) P[i][j] = 0.0L;
  // A length below 0 is round-off of heights that meet (a clock tree's):
  // the length 0.
  if (t < 0.0L) t = 0.0L;
  if (std::isnan(t)) {
    // A fault of the caller, carried to the likelihood that reads it.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) P[i][j] = std::numeric_limits<long double>::quiet_NaN();
    return;
  }
  if (std::isinf(t)) {
    // The limit: every row the present states' frequencies.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t a = 0; a < s; ++a) P[i][FPresent[static_cast<size_t>(a)]] = FPi[static_cast<size_t>(a)];
    return;
  }
  const PArrayOfExtended& L = FBlock.Values();
  const PMatrixOfExtended& U = FBlock.Vectors();
  const PMatrixOfExtended& V = FBlock.InvVectors();
  std::array<long double, MaxEigenProbabilityStates> e{}, phi{};
  for (int32_t m = 0; m < s; ++m) e[static_cast<size_t>(m)] = MeanDecay(L[static_cast<size_t>(m)] * t, Gamma);
  for (int32_t a = 0; a < s; ++a)
    for (int32_t b = 0; b < s; ++b) {
      long double x = 0.0L;
      for (int32_t m = 0; m < s; ++m) x += U[a][m] * e[static_cast<size_t>(m)] * V[m][b];
      P[FPresent[static_cast<size_t>(a)]][FPresent[static_cast<size_t>(b)]] = x;
    }
  for (size_t k = 0; k < FAbsent.size(); ++k) {
    const int32_t K = FAbsent[k];
    const long double z = -FLeave[k] * t;
    for (int32_t m = 0; m < s; ++m)
      phi[static_cast<size_t>(m)] = t * MeanDecaySlope(L[static_cast<size_t>(m)] * t, z, Gamma) *
                                    FW[k * static_cast<size_t>(s) + static_cast<size_t>(m)];
    for (int32_t b = 0; b < s; ++b) {
      long double x = 0.0L;
      for (int32_t m = 0; m < s; ++m) x += phi[static_cast<size_t>(m)] * V[m][b];
      P[K][FPresent[static_cast<size_t>(b)]] = x;
    }
  }
  for (int32_t i = 0; i < n; ++i) ProbabilityRow(P[i], n, i, Floor);
}

void TAbsentStates::Probabilities(long double t, long double Floor, double* P) const {
  // Rare data (a state of the model absent from them): the extended route,
  // in a scratch of the thread, for every block.
  thread_local PMatrixOfExtended Scratch;
  if (Scratch.Order() != FN) Scratch.Resize(FN);
  Probabilities(t, 0.0L, Floor, Scratch);
  const size_t N = static_cast<size_t>(FN);
  const long double* x = Scratch.Data();
  for (size_t i = 0; i < N * N; ++i) P[i] = static_cast<double>(x[i]);
}

}  // namespace zova
