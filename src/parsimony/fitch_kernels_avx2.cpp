// The Fitch kernels compiled for AVX2 and POPCNT (see CMakeLists.txt).
#include "parsimony/fitch_kernels.h"

namespace {
#include "parsimony/fitch_kernels_impl.h"
}  // namespace

namespace zova {

const TFitchKernels& GetAvx2FitchKernels(int32_t NoOfStatePlanes) {
  return NoOfStatePlanes == 4 ? KernelTable<4>() : KernelTable<20>();
}

}  // namespace zova
