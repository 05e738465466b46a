#pragma once
// The heuristic searches on the packed-state engine (pars_search.h).
//
// TCNISearch improves the trees of its tree list by close-neighbour
// interchange: around every internal node it tries the trees at topological
// distance 2, 4 and 6 made by moving one, two or three nearby subtrees, takes
// the first shorter tree it meets and starts the pass again, and ends with
// every distinct tree of the shortest length found (at most 1000).
// TRBA_CNISearch starts from the shortest of several random-addition trees;
// TMiniMini_CNISearch from the trees of a min-mini search (a branch-and-bound
// whose bound is tightened by the stepwise lengths plus a search factor).

#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "parsimony/pars_search.h"

namespace zova {

class TPartitionList;

class TCNISearch : public TParsimSearch {
 public:
  // SearchLevel: the interchange distance is 2 x SearchLevel (0 skips the interchanges).
  TCNISearch(const TParsimMapRows& SeqData, TTreeList* TreeList, int32_t SearchLevel);
  ~TCNISearch() override;
  // Interchanges from every tree of the tree list.
  bool Search() override;
  // True when a shorter tree was found (it is left in place).
  bool CompareDT2Trees(TParsNode* p);
  bool CompareDT4Trees(TParsNode* p);
  bool CompareDT6Trees(TParsNode* p);
  int32_t MaxDistance() const { return FMaxDistance; }

 protected:
  // The interchanges of Search, counting on from the trees already examined
  // (the starting trees' search is part of the same run).
  bool Interchange();
  // Number of distinct shortest trees while the interchanges run, else -1.
  int32_t CNITreeCount() const;
  bool FInterchanging = false;

 private:
  // One step of a rearrangement: the subtree Sub, with its spare ancestor Anc,
  // hung above each of Targets in turn.
  struct TMove {
    TParsNode* Sub;
    TParsNode* Anc;
    std::span<TParsNode* const> Targets;
  };
  bool Evaluate();
  // Every combination of the moves (the first outermost), each tree evaluated;
  // true at the first shorter tree, which is left in place. Otherwise the moved
  // subtrees are left detached.
  bool TryMoves(std::initializer_list<TMove> Moves);
  bool TryMoves(const TMove* First, const TMove* Last);
  std::unique_ptr<TPartitionList> FCNIPartitions;
  int32_t FMaxDistance = 0;
};

class TRBA_CNISearch : public TCNISearch {
 public:
  TRBA_CNISearch(const TParsimMapRows& SeqData, TTreeList* TreeList, int32_t SearchLevel, int32_t NoOfInitTrees);
  bool Search() override;
  int32_t GetNoOfTrees() const override;
  // One random-addition tree in the nodes; its length.
  int32_t MakeRandomAdditionTree();
  int32_t RepIndex = 0;
  int32_t NoOfInitTrees = 1;
};

class TMiniMini_CNISearch : public TCNISearch {
 public:
  TMiniMini_CNISearch(const TParsimMapRows& SeqData, TTreeList* TreeList, int32_t SearchLevel, int32_t SearchFactor);
  bool Search() override;
  int32_t GetNoOfTrees() const override;
  int32_t SearchFactor = 0;

 private:
  void SearchMiniMini(int32_t Depth);
  void TightenBounds();
  std::vector<int32_t> FMiniMiniBounds;
  int64_t FDepth5 = 0;
};

}  // namespace zova
