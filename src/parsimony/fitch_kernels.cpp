/*
 * Builds the portable kernels from the shared bodies and chooses between them and the AVX2 build.
 * The plane count is checked before either table is fetched, because the AVX2 getter takes
 * anything but 4 as 20.
 */
#include "parsimony/fitch_kernels.h"

#include <string>

#include "common/errors.h"

namespace {
#include "parsimony/fitch_kernels_impl.h"
}  // namespace

namespace zova {

const TFitchKernels& GetAvx2FitchKernels(int32_t NoOfStatePlanes);

namespace {

void CheckPlanes(int32_t P) {
  if (P != 4 && P != 20) throw EZovaError("Unsupported number of parsimony states: " + std::to_string(P));
}

bool DetectAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

}  // namespace

bool FitchKernelsUseAvx2() {
  // The processor is asked on the first call only; later calls, from whatever thread, read the
  // stored answer.
  static const bool Has = DetectAvx2();
  return Has;
}

const TFitchKernels& GetPortableFitchKernels(int32_t NoOfStatePlanes) {
  CheckPlanes(NoOfStatePlanes);
  return NoOfStatePlanes == 4 ? KernelTable<4>() : KernelTable<20>();
}

const TFitchKernels& GetFitchKernels(int32_t NoOfStatePlanes) {
  CheckPlanes(NoOfStatePlanes);
  return FitchKernelsUseAvx2() ? GetAvx2FitchKernels(NoOfStatePlanes) : GetPortableFitchKernels(NoOfStatePlanes);
}

}  // namespace zova
