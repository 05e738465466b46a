#include "parsimony/site_classes.h"

namespace zova {

void TSiteClassifier::Add(uint32_t Set) {
  Set &= FAll;
  if (Set == 0 || Set == FAll) return;
  if ((Set & (Set - 1)) != 0) {
    FPartials.push_back(Set);
    return;
  }
  for (auto& c : FStates)
    if (c.State == Set) {
      ++c.Count;
      return;
    }
  FStates.push_back({Set, 1});
}

TSiteClass TSiteClassifier::Classify() const {
  TSiteClass R;
  int32_t Repeated = 0;
  uint32_t RepeatedState = 0;
  for (const auto& c : FStates)
    if (c.Count >= 2) {
      ++Repeated;
      RepeatedState = c.State;
    }
  const int32_t Distinct = static_cast<int32_t>(FStates.size());
  R.Variable = Distinct >= 2;
  if (Repeated >= 2) {
    R.Keep = true;
    return R;
  }
  if (FPartials.empty()) {
    R.FixedSteps = Distinct > 0 ? Distinct - 1 : 0;
    return R;
  }
  // The state every labelling can use at all internal nodes: the repeated
  // one, else the only single state, else any state common to all partial sets.
  uint32_t Centre = 0;
  if (Repeated == 1)
    Centre = RepeatedState;
  else if (Distinct == 1)
    Centre = FStates.front().State;
  else if (Distinct == 0) {
    Centre = FAll;
    for (uint32_t p : FPartials) Centre &= p;
    Centre &= ~(Centre - 1);  // lowest common state
  }
  if (Centre == 0) {
    R.Keep = true;
    return R;
  }
  for (uint32_t p : FPartials)
    if ((p & Centre) == 0) {
      R.Keep = true;
      return R;
    }
  R.FixedSteps = Distinct > 0 ? Distinct - 1 : 0;
  return R;
}

}  // namespace zova
