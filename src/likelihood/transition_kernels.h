#pragma once
// The likelihood tree's transition matrices of every rate category of a
// branch at once, in double: the spectral route (general time-reversible
// nucleotide and amino-acid models) and the Tamura-Nei closed form (HKY and
// the models below it). They are remade for every branch at every change of
// a model's parameters and at every trial length of a branch step, so the
// processor's vector exponential and fused multiply-adds are used where it
// has them (AVX2 and FMA, chosen at run time); the portable loops give the
// same matrices to double rounding.
//
// Re-entrant; no allocation. Every matrix is row-major, the categories one
// after another.

#include <array>
#include <cstdint>
#include <limits>

#include "likelihood/nucleotide_pairs.h"

namespace zova::tk {

// The most states of the spectral route.
inline constexpr int32_t MaxStates = 20;

struct TTransitionKernels {
  // Count matrices of n <= MaxStates states, U diag(exp(L t_k)) UInv for
  // k = 0 .. Count - 1, into P (n x n each). Entries off the diagonal below
  // Floor (negative round-off, or tiny values) become 0 and each diagonal
  // entry is then 1 minus the rest of its row, so rows sum to 1.
  using TEigen = void (*)(int32_t n, const double* U, const double* L, const double* UInv, const double* t,
                          int32_t Count, double Floor, double* P);
  // Count Tamura-Nei matrices (4 x 4) for branch lengths t_k, frequencies Pi
  // (A, T, C, G) and ratios KR, KY, into P.
  using TTamuraNei = void (*)(const double* t, int32_t Count, const std::array<double, 4>& Pi, double KR, double KY,
                              double* P);
  TEigen Eigen;
  TTamuraNei TamuraNei;
};

const TTransitionKernels& PortableTransitionKernels();
// Null where the processor lacks AVX2 or FMA.
const TTransitionKernels* Avx2TransitionKernels();
const TTransitionKernels& BestTransitionKernels();

// The Tamura-Nei rates' terms: the decays of branch length Len are
// exp(E1 Len), exp(ER Len) and exp(EY Len).
struct TTamuraNeiTerms {
  double PiR, PiY, E1, ER, EY;
};

// Without any substitution among the bases present (one base alone: the
// rate term exactly 0) the rates are unbounded: the largest double stands
// for them, so that a length of 0 still gives decays of 1 and any other
// length decays of 0. A term that is not a number or below 0 (a ratio or
// frequency not a number, a negative ratio) is a fault, never that limit:
// its decays are not numbers, and so is every likelihood they reach.
inline TTamuraNeiTerms TamuraNeiTerms(const std::array<double, 4>& Pi, double KR, double KY) {
  using namespace nuc;
  const double PiR = Pi[A] + Pi[G], PiY = Pi[T] + Pi[C];
  const double X4 = 4.0 * (Pi[A] * Pi[G] * KR + Pi[C] * Pi[T] * KY + PiR * PiY);
  if (X4 == 0.0) {
    const double Unbounded = -std::numeric_limits<double>::max();
    return {PiR, PiY, Unbounded, Unbounded, Unbounded};
  }
  if (!(X4 > 0.0)) {
    const double Fault = std::numeric_limits<double>::quiet_NaN();
    return {PiR, PiY, Fault, Fault, Fault};
  }
  return {PiR, PiY, -2.0 / X4, -2.0 * (KR * PiR + PiY) / X4, -2.0 * (KY * PiY + PiR) / X4};
}

// The factors of a Tamura-Nei matrix from the decays e1, eR, eY of its
// length: fR and fY of the purine and pyrimidine transitions, g of the
// transversions. A class of frequency exactly 0 has the factor 0: its terms
// are products with its zero frequencies and drop out (the closed form's
// limit); a frequency that is not a number stays one.
inline double TamuraNeiFR(const TTamuraNeiTerms& T, double e1, double eR) {
  return T.PiR == 0.0 ? 0.0 : (T.PiY * e1 + T.PiR - eR) / T.PiR;
}
inline double TamuraNeiFY(const TTamuraNeiTerms& T, double e1, double eY) {
  return T.PiY == 0.0 ? 0.0 : (T.PiR * e1 + T.PiY - eY) / T.PiY;
}

// One Tamura-Nei matrix into P from its factors.
inline void FillTamuraNei(double* P, const std::array<double, 4>& Pi, double fR, double fY, double g) {
  using namespace nuc;
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) P[i * 4 + j] = IsTransversion(i, j) ? g * Pi[static_cast<size_t>(j)] : 0.0;
  P[A * 4 + G] = fR * Pi[G];
  P[G * 4 + A] = fR * Pi[A];
  P[T * 4 + C] = fY * Pi[C];
  P[C * 4 + T] = fY * Pi[T];
  for (int32_t i = 0; i < 4; ++i) {
    double Off = 0.0;
    for (int32_t j = 0; j < 4; ++j)
      if (j != i) Off += P[i * 4 + j];
    P[i * 4 + i] = 1.0 - Off;
  }
}

// Entries of the row p (n states, diagonal i) off the diagonal below Floor
// become 0; the diagonal entry is 1 minus the rest.
inline void FloorRow(double* p, int32_t n, int32_t i, double Floor) {
  double Off = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    if (j == i) continue;
    if (p[j] < Floor) p[j] = 0.0;
    Off += p[j];
  }
  p[i] = 1.0 - Off;
}

}  // namespace zova::tk
