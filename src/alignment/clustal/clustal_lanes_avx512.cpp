// The pairwise stage's vector passes with AVX-512 (this file is compiled with
// -mavx512f and used only where the processor has it): 16 lanes.

#include "alignment/clustal/clustal_lane_passes.h"

namespace zova {

TClustalLaneKernels ClustalLaneKernelsAvx512() { return clustal_lanes::KernelsOf<16>(); }

TClustalLanePrimitives ClustalLanePrimitivesAvx512() { return clustal_lanes::PrimitivesOf16(); }

}  // namespace zova
