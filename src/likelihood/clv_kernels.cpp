// The portable build of the conditional-likelihood kernels, and the choice
// of a build for the processor.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "likelihood/cond_likelihood_kernels.h"

namespace zova::clv {

// The kernels pass four-double vectors between their own inline functions;
// without AVX these travel in pairs of registers, which is only a note here.
#pragma GCC diagnostic ignored "-Wpsabi"
namespace portable {
#define ZOVA_CLV_BUILD_NAME "portable"
#include "likelihood/cond_likelihood_kernels_impl.h"
#undef ZOVA_CLV_BUILD_NAME
}  // namespace portable

bool ScaleRow(double* Row, int32_t n, int32_t& Scale) { return portable::ScaleRow(Row, n, Scale); }

const TKernels& PortableKernels() { return portable::Table; }

const TKernels& BestKernels() {
  static const TKernels* const Best = [] {
    const TKernels* k = Avx2Kernels();
    return k ? k : &PortableKernels();
  }();
  return *Best;
}

}  // namespace zova::clv
