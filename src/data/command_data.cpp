#include "data/command_data.h"

#include "data/input_dist_data.h"
#include "data/input_seq_data.h"

namespace zova {

TCommandData TCommandData::OfActiveData() {
  TCommandData data;
  data.FSeq = D_InputSeqData.Share();
  data.FDist = D_InputDistData;
  data.FDistChanges = ActiveDistDataChanges();
  return data;
}

bool TCommandData::StillActive() const {
  // Compared, not reached: the sequence share keeps its set at its address;
  // the distance set's changes tell a later one at the same address.
  if (D_InputSeqData.get() != FSeq.get()) return false;
  return D_InputDistData == FDist && (!FDist || ActiveDistDataChanges() == FDistChanges);
}

TD_InputDistdata* TCommandData::Dist() const { return FDist && StillActive() ? FDist : nullptr; }

}  // namespace zova
