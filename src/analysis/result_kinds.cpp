#include "analysis/result_kinds.h"

#include "analysis/analysis_info.h"

namespace zova {

bool TreePackHas(const TAnalysisInfo& Info, TTreeType Type) {
  return Info.MyTreePack && Type != ttNone && Info.MyTreePack->DoesContain(Type);
}

bool ShowsLikelihoodTree(const TAnalysisInfo& Info) {
  if (!TreePackHas(Info, ttML) || Info.IsSubsampling) return false;
  if (TreePackHas(Info, ttInferTree)) return true;
  // A clock on a user tree may end in the clock test's table.
  if (TreePackHas(Info, ttClock) && TreePackHas(Info, ttUserTree)) return false;
  return TreePackHas(Info, ttAncState) || TreePackHas(Info, ttBLens);
}

}  // namespace zova
