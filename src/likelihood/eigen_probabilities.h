#pragma once
// Transition probabilities from the spectral decomposition of a rate matrix,
// for the models whose probabilities have no closed form (the general
// time-reversible nucleotide model and the amino-acid models):
// P = U diag(e) U^-1 with e_m the decay of eigenvalue m over the branch
// (exp(lambda t), or its mean over a continuous gamma), in extended precision.
//
// Re-entrant; no allocation. Sizes: Decay holds the system's order of values
// and P is at least that order.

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
// the general one otherwise (a zero frequency, say). Raises EZovaError as
// TEigenSystem does, leaving E unchanged.
void DecomposeRateMatrix(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi, TEigenSystem& E);

}  // namespace zova
