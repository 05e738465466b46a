#pragma once
// Transition probabilities from the spectral decomposition of a rate matrix,
// for the models whose probabilities have no closed form (the general
// time-reversible nucleotide model and the amino-acid models):
// P = U diag(e) U^-1 with e_m the decay of eigenvalue m over the branch
// (exp(lambda t), or its mean over a continuous gamma), in extended precision.
// TAbsentStates gives the same for a reversible rate matrix some of whose
// states have frequency 0, exactly, from the decomposition of the block of
// the states present.
//
// Re-entrant; no allocation in EigenProbabilities. Sizes: Decay holds the
// system's order of values and P is at least that order.

#include <cstdint>
#include <vector>

#include "likelihood/matrix_functions.h"
#include "likelihood/transition_kernels.h"

namespace zova {

inline constexpr int32_t MaxEigenProbabilityStates = tk::MaxStates;

// P := U diag(Decay) U^-1; entries below Floor (negative round-off, or tiny
// values) become 0 and every diagonal entry is then 1 minus the rest of its
// row, so rows sum to 1. At most MaxEigenProbabilityStates states.
void EigenProbabilities(const TEigenSystem& E, const long double* Decay, long double Floor, PMatrixOfExtended& P);

// True when Pi (all above 0) balances Q (Pi_i Q_ij = Pi_j Q_ji within
// rounding), so the symmetric decomposition applies.
bool IsReversibleWith(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi);

// Decomposes Q into E: the symmetric route when Q is reversible with Pi,
// the general one otherwise. Raises EZovaError as TEigenSystem does,
// leaving E unchanged.
void DecomposeRateMatrix(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi, TEigenSystem& E);

// True when some of the first n frequencies are exactly 0 and at least one
// is above 0: the states of TAbsentStates.
bool HasAbsentStates(const PArrayOfExtended& Pi, int32_t n);

// A rate matrix Q over n states (Q_ij = r_ij pi_j off the diagonal, rows
// summing to 0) whose frequencies Pi are 0 for the absent states and above 0
// for the present ones, Q reversible with Pi over the present states. Into
// an absent state nothing flows (its frequency is a factor of every rate
// into it), so the present states form a process of their own, and an
// absent state k is left at rate q_k = -Q_kk into the present states at
// rates Q_kj. Its transition matrix is therefore, exactly:
//   present to present: exp(Q_SS t) from the symmetric decomposition of the
//     present block, U diag(exp(lambda t)) V;
//   present to absent: 0; absent k to absent k: exp(-q_k t), to another 0;
//   absent k to present j: sum_m W_km V_mj phi_m, W = Q_kS U and
//     phi_m = the integral over s in [0, t] of exp(-q_k s) exp(lambda_m (t - s)).
// Under a continuous gamma of rates (shape a, mean 1) every exponential
// exp(y) becomes its mean (1 - y / a)^-a and phi_m the mean of
// (exp(lambda_m t) - exp(-q_k t)) / (lambda_m + q_k) alike.
//
// Every matrix is a probability matrix at any length: negative round-off
// and entries below the floor become 0, each diagonal entry is 1 minus the
// rest of its row, and a row whose rest exceeds 1 by round-off is scaled to
// sum to 1. Value type; re-entrant once decomposed.
class TAbsentStates {
 public:
  // Raises EZovaError, leaving the object as it was, when no state is
  // present or none is absent, when a frequency is not finite or below 0,
  // or when the present block is not reversible or cannot be decomposed.
  void Decompose(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi);
  // 0 before the first decomposition.
  int32_t Order() const { return FN; }
  const std::vector<int32_t>& Present() const { return FPresent; }

  // P(t) into P (of the system's order); Gamma > 0: the mean over a
  // continuous gamma of that shape. A length below 0 (round-off of heights
  // that meet) counts as 0; one that is not a number (a fault of the
  // caller) gives a matrix of NaN, which fails the likelihood that reads
  // it; an infinite one the limit, every row the frequencies of the
  // present states.
  void Probabilities(long double t, long double Gamma, long double Floor, PMatrixOfExtended& P) const;
  // The same without gamma as n x n row-major doubles.
  void Probabilities(long double t, long double Floor, double* P) const;

 private:
  int32_t FN = 0;
  std::vector<int32_t> FPresent, FAbsent;
  std::vector<long double> FPi;     // the present states' frequencies, summing to 1
  TEigenSystem FBlock;              // of the present block, its states in the order of FPresent
  std::vector<long double> FLeave;  // q_k per absent state, in the order of FAbsent
  std::vector<long double> FW;      // W_km, absent k by present eigenvalue m
};

}  // namespace zova
