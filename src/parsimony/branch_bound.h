#pragma once
// TBranchBoundSearch: the exact parsimony search. Taxa are added one at a
// time in every position (furthest-first order) and a partial tree is
// abandoned once its length plus the lower bound of the taxa still to come
// exceeds the shortest complete tree found; every most parsimonious tree
// (at most MaxNoOfTrees of them when that is set) ends in the tree list, each
// once, with Value = length + NoOfSingletons and Freq 1.

#include "parsimony/pars_search.h"

namespace zova {

class TBranchBoundSearch : public TParsimSearch {
 public:
  using TParsimSearch::TParsimSearch;
  // Raises "There are no parsimony informative sites" without counted sites.
  bool Search() override;

 private:
  void SearchBranchBound(int32_t Depth);
  int64_t FDepth5 = 0;  // partial trees of six taxa handled
};

}  // namespace zova
