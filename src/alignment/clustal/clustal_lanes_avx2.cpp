// The pairwise stage's vector passes with AVX2 (this file is compiled with
// -mavx2 and used only where the processor has it): 8 lanes, and 16 as two
// halves of 8, which runs the AVX-512 processors' passes on this one.

#include "alignment/clustal/clustal_lane_passes.h"

namespace zova {

TClustalLaneKernels ClustalLaneKernelsAvx2(int32_t Lanes) {
  return Lanes == 16 ? clustal_lanes::KernelsOf<16>() : clustal_lanes::KernelsOf<8>();
}

TClustalLanePrimitives ClustalLanePrimitivesAvx2() { return clustal_lanes::PrimitivesOf16(); }

}  // namespace zova
