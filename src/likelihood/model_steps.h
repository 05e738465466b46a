#pragma once
// The guarded one-dimensional Newton steps that the models take on their
// parameters: central differences of a likelihood in one parameter, and the
// limits that keep a rate ratio positive and its step moderate.

#include <cmath>

#include "likelihood/likelihood_tree_link.h"

namespace zova {

// The first and second derivative of a likelihood by central differences
// with step h around the value whose likelihood is L0.
struct TNewtonDerivatives {
  long double d1 = 0.0L;
  long double d2 = 0.0L;
  // d1 / d2, or 0 when the curvature is exactly 0.
  long double Step() const { return std::fabs(d2) > 0.0L ? d1 / d2 : 0.0L; }
};

inline TNewtonDerivatives NewtonDerivatives(long double Lp, long double L0, long double Lm, long double h) {
  return {(Lp - Lm) / (2.0L * h), (Lp - 2.0L * L0 + Lm) / (h * h)};
}

// The tree's likelihood derivatives in one parameter: Set(v) puts the trial
// value v into the model (and whatever depends on it); the parameter is back
// at x afterwards and the tree's stored likelihood, L0, is untouched.
template <class TSet>
TNewtonDerivatives ProbeNewton(ILikelihoodTree& Tree, long double L0, long double x, long double h, TSet&& Set) {
  const long double Lp = ProbeLikelihood(Tree, [&] { Set(x + h); });
  const long double Lm = ProbeLikelihood(Tree, [&] { Set(x - h); });
  Set(x);
  return NewtonDerivatives(Lp, L0, Lm, h);
}

// A rate ratio K after the Newton step s = d1 / d2: at most halved, at most
// doubled.
inline long double LimitedRatioStep(long double K, long double s) {
  if (s > K / 2.0L) return K / 2.0L;
  if (s < -K) return 2.0L * K;
  return K - s;
}

// One Newton step of the rate ratio K on a likelihood Sum() that reads it
// (summed composite likelihoods of pair tables), from the value whose
// likelihood is L: probes K +- K / 1000, a step that lowers the sum is
// undone. L becomes the likelihood of the kept ratio.
template <class TSum>
void RefineRatioOnSum(long double& K, long double& L, TSum&& Sum) {
  const long double L0 = L;
  const long double K0 = K;
  const long double h = K0 / 1000.0L;
  K = K0 + h;
  const long double Lp = Sum();
  K = K0 - h;
  const long double Lm = Sum();
  K = K0;
  const TNewtonDerivatives D = NewtonDerivatives(Lp, L0, Lm, h);
  if (std::fabs(D.d2) > 0.0L) K = LimitedRatioStep(K0, D.d1 / D.d2);
  L = Sum();
  if (L < L0) {
    K = K0;
    L = L0;
  }
}

}  // namespace zova
