#pragma once
// What a run's tree options say about its result, for the threads that make
// it and the handlers that show it.

#include "analysis/tree_pack.h"

namespace zova {

class TAnalysisInfo;

// Whether the run's tree options hold Type (false without options and for
// ttNone).
bool TreePackHas(const TAnalysisInfo& Info, TTreeType Type);

// Whether the result goes to the Tree Explorer as a likelihood tree with its
// analyzer: a likelihood search (with or without bootstrap), or ancestral
// states or branch lengths on a user tree. Little bootstraps, pattern,
// rate and clock-test results do not.
bool ShowsLikelihoodTree(const TAnalysisInfo& Info);

}  // namespace zova
