#pragma once
// The rearrangement search around one focal node of a likelihood tree, and
// the tree-editing routines that the search and its apply step share.
//
// TMLSubtreeSearcher is the private state of one search worker: a model copy
// and a mini-tree of at most 2 x SearchLevel + 4 slots around the focal node
// (slot 0 the mini-root, 1 the focal node's parent, 2 its sibling, the subtree
// that moves, 3 the focal node, 2k and 2k+1 the pair added by growth step k)
// plus one slot for the mini-root's child outside the mini-tree. It moves the
// sibling subtree onto each branch of the mini-tree within the search level,
// optimises the mini-tree's branch lengths and keeps every placement that
// raises the log likelihood of the whole tree as a TSwapData record.
//
// A slot refers to its node of the shared tree (Orig) and holds its own
// branch length and transition matrices. A marked slot (a boundary: the
// subtree below it is unchanged) takes its lower conditional likelihoods from
// the shared node; an unmarked slot computes its own lower and upper tables
// from its children and parent. The mini-root's upper tables are the shared
// node's, since every change lies below it. So a candidate costs work in
// proportion to the search level and the number of site configurations, not
// to the number of taxa.
//
// Threads: any number of searchers read one shared tree at once, without a
// lock, while nothing changes it; a searcher writes only its own state (and
// the settled mark of the focal node it was handed). Every kernel call goes
// through the searcher's own scratch. A cancelled tree makes the next
// candidate raise EAbort.
//
// Node numbering as in the likelihood tree: tips 0 .. n-1, internal nodes
// n .. 2n-2.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "likelihood/ml_tree_node.h"

namespace zova {

class TMLTree;
class TGammaRateVariationModel;

// One placement kept by the search: the sibling subtree (slot 2) with its
// former parent (slot 1) goes onto the branch above slot NoOfNodes - 1
// (SwapType 1) or NoOfNodes (SwapType 2).
class TSwapData {
 public:
  explicit TSwapData(int32_t NoOfNodes);
  // Resizes the three arrays to n + 1 elements.
  void SetNoOfNodes(int32_t n);

  int32_t SwapType = 0;
  long double Delta = 0.0L;            // gain over the tree's log likelihood, above 1e-9
  std::vector<int32_t> NodeIndex;      // shared node of slot i, i = 0 .. NoOfNodes
  std::vector<long double> BLen, ASE;  // of slot i after the move, i = 1 .. NoOfNodes; [0] is 0
  bool Applied = false;                // set by the apply step
  int32_t NoOfNodes = 0;               // 2k + 1
};
using TSwapList = std::vector<std::unique_ptr<TSwapData>>;

// Takes X's parent out of the tree together with X: the parent's other child
// takes its place. The parent keeps X and its own ancestor link.
template <class N>
void Prune(N* X) {
  N* P = X->anc;
  N* G = P->anc;
  N* S = P->des1 == X ? P->des2 : P->des1;
  (G->des1 == P ? G->des1 : G->des2) = S;
  S->anc = G;
}

// Puts P onto the branch above Y, with descendants X and Y.
template <class N>
void Regraft(N* P, N* X, N* Y) {
  X->anc = P;
  P->des1 = X;
  P->des2 = Y;
  P->anc = Y->anc;
  (Y->anc->des1 == Y ? Y->anc->des1 : Y->anc->des2) = P;
  Y->anc = P;
}

// Target takes Source's branch length and transition matrices.
void CopyBLenAndProb(const TMLTreeNode& Source, TMLTreeNode& Target);
// Sort order of kept placements: -1 when A comes first, 1 when B does: the
// larger gain first, equal gains by the later focal node (slot 3), then the
// lower SwapType; 0 only for the same placement.
int32_t CompareSwapData(const TSwapData& A, const TSwapData& B);
// After an apply step: recomputes the site configurations and lower tables of
// every node whose flag is clear (a node whose two children are flagged keeps
// its lower tables), then the upper tables of all internal nodes.
void RecomputeChangedLikelihoods(TMLTree& Tree);

// What the searchers of one sweep share: read-only settings and filter
// values, and the settled marks they write.
struct TMLSearchShared {
  int32_t SearchLevel = 1;                  // at least 1
  double SearchFilter = 1.000000000001;     // growth across a node needs SearchFilter > its filter value
  long double SearchThreshold = 0.01L;      // a candidate's optimisation stops below this gain per pass
  int32_t MaxIter = 5;                      // optimisation passes per candidate
  const std::vector<double>* FilterValues = nullptr;  // per node index; null: 0 everywhere
  std::atomic<uint8_t>* Settled = nullptr;  // per node index; may be null
};

class TMLSubtreeSearcher {
 public:
  // Copies Model (the tree's model, or one of the same parameters). With
  // Previous (the same worker's searcher of the last sweep, about to go) its
  // table storage is taken over, so that a sweep finds its tables allocated
  // and their pages mapped by the thread that uses them.
  TMLSubtreeSearcher(const TMLTree& Tree, const TGammaRateVariationModel& Model, const TMLSearchShared& Shared,
                     TMLSubtreeSearcher* Previous = nullptr);
  ~TMLSubtreeSearcher();
  TMLSubtreeSearcher(const TMLSubtreeSearcher&) = delete;
  TMLSubtreeSearcher& operator=(const TMLSubtreeSearcher&) = delete;

  // Searches the neighbourhood of Node (a node of the shared tree); true when
  // no placement was kept. The root and its children give no mini-tree: true,
  // and their settled marks are left alone.
  bool SearchEachNode(TMLTreeNode* Node);
  // Frees the kept records.
  void InitMem() { SwapList.clear(); }
  TSwapList SwapList;

  // The mini-tree steps, public for tests. False when the step is impossible
  // (root or child of the root; a tip; the mini-root is the root; no slot
  // left beyond level SearchLevel + 1).
  bool SetInitialSubtree(TMLTreeNode* Node);
  bool IncSubtreeDown(int32_t Index);
  bool IncSubtreeUp(int32_t Index);
  void DecSubtreeDown(int32_t Index);
  void ResetBLens();
  // Evaluates the two placements at the newest pair of slots; true when
  // neither was kept. The mini-tree is as before afterwards.
  bool TrySwaps();
  int32_t SubtreeLevel() const { return FLevel; }
  TMLTreeNode* OrigSubtree(int32_t Slot) const;
  // The log likelihood of the whole tree with the mini-tree as it stands.
  long double ComputeCurrentLnL();

 private:
  struct TSlot;
  struct TScratch;
  bool SearchDown();
  bool SearchUp();
  TSlot* UnmarkedChildOfRoot();
  long double ComputeSubtreeLnL(TSlot* Start);
  void OptimizeSubtreeBLens(TSlot* Start, long double& lnL);
  void AddSwapData(int32_t SwapType, int32_t n, long double Delta);
  void AssignSlot(int32_t Slot, TMLTreeNode* Orig, bool Marked);
  void SetOutside();
  double FilterValue(const TMLTreeNode* Node) const;
  // Likelihoods on the searcher's own scratch.
  const int32_t* UpperConf(const TSlot& v) const;
  void ResetConf1(TSlot& v);
  void ResetConf0(TSlot& v);
  bool ComputeL1(TSlot& v);
  bool ComputeL0(TSlot& v);
  long double LnLAt(const TSlot& v);
  void FixPartials(const TSlot* Sister);
  long double StepBLen(TSlot& v, long double lnL, long double delta);

  const TMLTree& FTree;
  std::unique_ptr<TGammaRateVariationModel> FModel;
  TMLSearchShared FShared;
  std::vector<TSlot> FSlots;  // 2 x SearchLevel + 4 slots, then the outside child
  int32_t FOutside = 0;
  int32_t FLevel = 0;
  double FCurrentFilterValue = 0.0;
  std::unique_ptr<TScratch> FScratch;
};

}  // namespace zova
