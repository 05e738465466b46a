// The conditional-likelihood kernels built for processors with AVX2 and FMA
// (this file alone gets those instructions; see CMakeLists.txt).

#include <cmath>
#include <cstdint>
#include <cstring>

#include "likelihood/cond_likelihood_kernels.h"

namespace zova::clv {

namespace avx2 {
#define ZOVA_CLV_BUILD_NAME "avx2"
#include "likelihood/cond_likelihood_kernels_impl.h"
#undef ZOVA_CLV_BUILD_NAME
}  // namespace avx2

const TKernels* Avx2Kernels() {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return nullptr;
  return &avx2::Table;
}

}  // namespace zova::clv
