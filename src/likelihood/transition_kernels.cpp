/*
 * Fills one transition matrix per branch length with plain scalar loops, spectral or Tamura-Nei,
 * and picks the function table that callers use: the AVX2 one when it is offered, else this one.
 */
#include "likelihood/transition_kernels.h"

#include <cmath>
#include <cstddef>

#include "likelihood/matrix_functions.h"

namespace zova::tk {

namespace {

void PortableEigen(int32_t n, const double* U, const double* L, const double* UInv, const double* t, int32_t Count,
                   double Floor, double* P) {
  // Scratch space reused for one matrix after another, sized for MaxStates, 20 * 20 + 20 = 420
  // doubles, so n must not exceed that limit.
  double Work[MaxStates * MaxStates + MaxStates];
  const size_t Block = static_cast<size_t>(n) * static_cast<size_t>(n);
  for (int32_t k = 0; k < Count; ++k) {
    double* Pk = P + Block * static_cast<size_t>(k);
    EigenTransitionMatrix(n, U, L, UInv, t[k], Work, Pk);
    for (int32_t i = 0; i < n; ++i) FloorRow(Pk + static_cast<size_t>(i) * static_cast<size_t>(n), n, i, Floor);
  }
}

void PortableTamuraNei(const double* t, int32_t Count, const std::array<double, 4>& Pi, double KR, double KY,
                       double* P) {
  const TTamuraNeiTerms T = TamuraNeiTerms(Pi, KR, KY);
  for (int32_t k = 0; k < Count; ++k) {
    const double e1 = std::exp(T.E1 * t[k]), eR = std::exp(T.ER * t[k]), eY = std::exp(T.EY * t[k]);
    FillTamuraNei(P + 16 * static_cast<size_t>(k), Pi, TamuraNeiFR(T, e1, eR), TamuraNeiFY(T, e1, eY), 1.0 - e1);
  }
}

const TTransitionKernels Portable{PortableEigen, PortableTamuraNei};

}  // namespace

const TTransitionKernels& PortableTransitionKernels() { return Portable; }

const TTransitionKernels& BestTransitionKernels() {
  // The static is initialised once, even with concurrent first callers, so the processor is tested
  // a single time.
  static const TTransitionKernels* const Best = [] {
    const TTransitionKernels* k = Avx2TransitionKernels();
    return k ? k : &Portable;
  }();
  return *Best;
}

}  // namespace zova::tk
