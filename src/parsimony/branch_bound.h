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
// - at each partial tree one down pass (cached lengths) and one up pass give
//   the Fitch sets of every branch, so the cost of hanging a taxon on a branch
//   is one count of its sets against the branch's (a Fitch count rooted
//   anywhere gives the same length); complete trees are never built to be
//   counted, only to be stored;
// - before a partial tree is extended, each extension is bounded from the
//   parent's branch sets: its length, the single-column bound of the taxa
//   still to come (states they bring anew), and the cheapest placement of
//   each of those taxa over sites of its own among the others, leaving out
//   the sites where the new taxon costs a step. Length over a set of sites
//   never drops when a taxon is added, so the disjoint parts add up to a true
//   lower bound, with weights, missing and ambiguous data as well;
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
  // Appends to FOps the joins that give the sets above v's branch (Up) to
  // every branch below it, and each branch's own sets (FEdge, by branch
  // number in the tree of positions 0..d).
  void EmitUpPass(TParsNode* v, const uint64_t* Up, int32_t d);
  // Lower bound of the steps that positions d+2..n-1 add to the tree with
  // position d+1 on branch k, from this tree's branch sets; stops adding once
  // Limit is passed.
  int64_t ExtensionBound(int32_t d, int32_t k, int64_t Limit);
  uint64_t* UpSets(const TParsNode* v) { return FUp.data() + static_cast<size_t>(v->Index) * FWords; }

  int64_t FDepth5 = 0;          // partial trees of six taxa handled
  size_t FWords = 0;            // words per state set
  std::vector<uint64_t> FUp;    // per node: the sets of the tree above its branch
  std::vector<uint64_t> FEdge;  // per branch, in trial order: its Fitch sets
  std::vector<TFitchOp> FOps;   // the joins of the up pass
  int32_t FNoOfOps = 0;
  std::vector<int32_t> FPosOf;   // per taxon: its position
  std::vector<uint64_t> FNoNew;  // per position: sites where the taxa after it bring no new state
  std::vector<uint64_t> FMiss;   // per taxon to come and branch: sites where they share no state
  std::vector<uint64_t> FAvail, FHits;
  std::vector<int32_t> FCost;       // per depth: cost of the next taxon on each branch
  std::vector<int32_t> FBound;      // per depth: lower bound of each extended tree
  std::vector<uint64_t> FAllSites;  // every counted site
  std::vector<int32_t> FOrder;      // per depth: branches in trial order
};

}  // namespace zova
