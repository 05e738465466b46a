#pragma once
// TBranchBoundSearch: the exact parsimony search. Taxa are added one at a
// time in every position (furthest-first order) and a partial tree is
// abandoned once its length plus a lower bound of the taxa still to come
// exceeds the shortest complete tree found; every most parsimonious tree
// (at most MaxNoOfTrees of them when that is set) ends in the tree list, each
// once, with Value = length + NoOfSingletons and Freq 1.
//
// How it stays fast:
// - the first upper bound is the shorter of the stepwise-addition tree and
//   that tree improved by interchanges;
// - at each partial tree one down and one up pass give the Fitch set of every
//   branch, so the cost of hanging a taxon on any branch is one count of its
//   sets against that branch's sets (rooting a Fitch count anywhere gives the
//   same length), and complete trees are never built to be counted;
// - the bound of a partial tree adds to the single-column bound (states that
//   the taxa to come bring anew, SCD) the cheapest placement of each taxon to
//   come, each counted over its own sites among the sites SCD leaves out.
//   Parsimony length over a set of sites never drops when a taxon is added,
//   so these disjoint parts add up to a true lower bound, with missing and
//   ambiguous data as well;
// - all scratch is sized once per search; the recursion allocates nothing.

#include <memory>
#include <vector>

#include "parsimony/pars_search.h"

namespace zova {

class TBranchBoundSearch : public TParsimSearch {
 public:
  using TParsimSearch::TParsimSearch;
  // Raises "There are no parsimony informative sites" without counted sites.
  bool Search() override;

 private:
  // The length of the tree improved by interchanges from the current one (the
  // stepwise tree), or the current length when that is not shorter.
  int32_t ImprovedBound(int32_t StepwiseLength, std::unique_ptr<TTreeData>& BestTree);
  void PrepareScratch();
  // The tree of positions 0..d, of length L, extended by position d+1.
  void SearchBranchBound(int32_t d, int32_t L);
  void UpPass(TParsNode* v, const uint64_t* Up);
  // Lower bound of the steps that positions d+1..n-1 add at the sites SCD
  // leaves out; stops adding once Limit is passed.
  int64_t PlacementBound(int32_t d, int64_t Limit);
  uint64_t* EdgeSets(const TParsNode* v) { return FEdge.data() + static_cast<size_t>(v->Index) * FWords; }
  uint64_t* UpSets(const TParsNode* v) { return FUp.data() + static_cast<size_t>(v->Index) * FWords; }

  int64_t FDepth5 = 0;  // partial trees of six taxa handled
  size_t FWords = 0;    // words per state set
  std::vector<uint64_t> FUp;        // per node: the sets of the tree above its branch
  std::vector<uint64_t> FEdge;      // per node: the Fitch sets of its branch
  std::vector<uint64_t> FNoNew;     // per position: sites where the taxa after it bring no new state
  std::vector<uint64_t> FAvail, FHits, FBest;
  std::vector<int32_t> FCost;   // per depth: cost of the next taxon on each branch
  std::vector<int32_t> FOrder;  // per depth: branches in trial order
};

}  // namespace zova
