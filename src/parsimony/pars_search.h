#pragma once
// TParsimSearch: the engine shared by the packed-state parsimony searches
// (branch-and-bound, close-neighbour interchange from random-addition or
// min-mini starting trees) and their bootstraps. It keeps a light tree of
// TParsNode records over bit-sliced state sets (fitch_kernels.h) with cached
// subtree lengths, chooses the sites to count, builds the lower-bound table
// of the exact search, picks the three most different taxa, builds stepwise
// trees, loads a given tree and keeps equally parsimonious trees in a tree
// list. Subclasses implement Search.
//
// Numbering: node i (0..n-1) is taxon i of the input, n..2n-2 the internal
// nodes; Nodes[2n-2] is the root. Positions 0..n-1 of the taxon order are
// permuted by the order-choosing steps; stored trees use node numbers.
// Invariant: a node whose Length is -1 has -1 at every node above it.
//
// An engine is driven by one thread (the thread wrappers or a bootstrap
// worker); nothing is shared. Progress goes to CheckCancelFunc (its true
// answer stops the search at the next check); Terminated, when set, is polled
// at every branch of the exact searches. Failures raise EZovaError.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/random.h"
#include "parsimony/fitch_kernels.h"
#include "parsimony/parsim_data.h"
#include "platform/callbacks.h"

namespace zova {

class TTreeData;
class TTreeList;

struct TParsNode {
  int32_t Index = 0;
  TParsNode* Anc = nullptr;
  TParsNode* Sib = nullptr;
  TParsNode* Des1 = nullptr;
  TParsNode* Des2 = nullptr;
  uint64_t* States = nullptr;
  int32_t Length = -1;  // -1: count again
};
using TpParsNode = TParsNode*;

class TParsimSearch {
 public:
  // The rows must outlive the engine. TreeList receives the trees; null: the
  // engine makes and owns one. At least four taxa.
  TParsimSearch(const TParsimMapRows& SeqData, TTreeList* TreeList);
  virtual ~TParsimSearch();
  TParsimSearch(const TParsimSearch&) = delete;
  TParsimSearch& operator=(const TParsimSearch&) = delete;

  // The search; false when stopped.
  virtual bool Search() = 0;
  // Number of trees found.
  virtual int32_t GetNoOfTrees() const;

  // ---- settings ----
  // 0: no limit.
  int32_t MaxNoOfTrees = 0;
  TCheckCancelFunc CheckCancelFunc;
  TCheckAbortFunc Terminated;
  // Random-addition orders; null: the search's own generator, seeded by
  // SetSeed (DefaultParsimonySeed until then), so that a seed repeats the search.
  TGeneralRandom* Random = nullptr;
  void SetSeed(uint64_t Seed) { FOwnRandom.seed(Seed); }

  // ---- site encoding ----
  // Chooses the counted sites anew (done by the constructor).
  void SetInfoSites();
  int32_t NoOfInfoSites() const { return FNoOfInfoSites; }
  int32_t NoOfSingletons() const { return FNoOfSingletons; }
  int32_t NoOfSites() const { return FNoOfSites; }
  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  int32_t NoOfBits() const { return FNoOfBits; }

  // ---- weights ----
  // One weight per counted site; empty removes them.
  void SetSiteWeights(std::span<const int32_t> Weights);
  const std::vector<int32_t>& SiteWeights() const { return FSiteWeights; }
  // The bootstrap draw: NoOfInfoSites draws with replacement among the counted sites.
  void ResampleSiteWeights(TGeneralRandom& Rng);

  // ---- the tree ----
  TParsNode* Node(int32_t i) { return &FNodes[static_cast<size_t>(i)]; }
  // The taxon at order position i.
  TParsNode* Pos(int32_t i) { return FPos[static_cast<size_t>(i)]; }
  TParsNode* Root() { return &FNodes.back(); }
  // Fitch length over the counted sites, reusing every cached Length.
  int32_t CountTreeLength();
  void SelectFurthestSequence();
  // SCD[l]: a lower bound of the steps that the taxa after position l add.
  // NoNewStateSites, when given, receives per position l (NoOfBlocks words
  // from l * NoOfBlocks) the counted sites at which those taxa bring no state
  // that SCD counts.
  void SetSCD(std::vector<uint64_t>* NoNewStateSites = nullptr);
  const std::vector<int32_t>& SCD() const { return FSCD; }
  // The tree of positions 0, 1, 2.
  void InitTree();
  // What the stepwise addition answers when a stop left its tree part built.
  static constexpr int32_t NoTree = -1;
  // Stepwise addition of positions 3..n-1 after InitTree; its length, or
  // NoTree after a stop (see StepwiseAddition).
  int32_t MakeInitialTree();
  // Puts every taxon back at its own position and builds Tree's topology.
  void LoadTreeData(const TTreeData& Tree);
  // Stores the current tree unless MaxNoOfTrees trees are held.
  void SaveParsimonyTree();
  // MinTreeLength := the root's Length; the list is emptied; the tree stored.
  void RenewParsimonyTree();
  // The same with the length of the tree in the nodes given.
  void RenewParsimonyTree(int32_t Length);
  // MinTreeLength + NoOfSingletons; 0 while no tree was found.
  int32_t GetTreeLength() const { return FMinTreeLength != 0 ? FMinTreeLength + FNoOfSingletons : 0; }
  int32_t MinTreeLength() const { return FMinTreeLength; }
  TTreeList& TreeList() { return *FTreeList; }

  // Counters of the progress display. NoOfTreesExamined counts every tree,
  // partial or complete, whose length or bound the search computed: a
  // search that finds no complete tree for minutes (a hard exact search,
  // a stepwise addition over many taxa) still shows its work. It starts at
  // 0 with each whole search and only grows until the search ends.
  int64_t NoOfVisits = 0;
  int64_t NoOfTreesExamined = 0;
  int32_t Progress = 0;

  // Tree operations: X on the branch above T with the spare node Q; X out with its ancestor.
  void InsertNode(TParsNode* Q, TParsNode* X, TParsNode* T);
  void RemoveNode(TParsNode* X);

 protected:
  TGeneralRandom& OwnRandom() { return FOwnRandom; }
  // Reports progress; true (and stop) when the callback asks to stop.
  bool ReportProgress(int32_t Percent);
  bool IsTerminated() const { return FStopped || (Terminated && Terminated()); }
  // Tries taxon X on every branch of the tree of positions 0..i-1 (spare node
  // Nodes[n+i-2]); calls Visit(Length, Target) for each, in order. Each try
  // is a tree examined.
  template <class F>
  void ForEachBranch(int32_t i, TParsNode* X, F&& Visit);
  // The branches of the tree of positions 0..i-1, in trial order.
  TParsNode* Branch(int32_t i, int32_t k) { return k < i - 1 ? Pos(k + 1) : Node(FNoOfOTUs + k - (i - 1)); }
  int32_t NoOfBranches(int32_t i) const { return 2 * i - 3; }
  void SwapPositions(int32_t a, int32_t b) { std::swap(FPos[static_cast<size_t>(a)], FPos[static_cast<size_t>(b)]); }
  // Stepwise addition by the best (Mini) or worst (Maxi) candidate; Bounds,
  // when given, receives the best length of each step. A stop leaves the tree
  // part built and answers NoTree. A tree once complete is whole whatever the
  // stop question answers next, so the caller tells the two apart by this
  // answer, never by asking again.
  int32_t StepwiseAddition(bool MostExpensiveFirst, std::vector<int32_t>* StepBest);
  // Renew: MinTreeLength := Length and the list emptied first.
  void StoreTree(bool Renew, int32_t Length);
  // The tree in the nodes as a node array, Value Length + NoOfSingletons, Freq 1.
  std::unique_ptr<TTreeData> CurrentTreeData(int32_t Length) const;
  // Every taxon back at the position of its own number.
  void ResetPositions();
  const TParsimMapRows& Rows() const { return FRows; }
  const TFitchKernels& Kernels() const { return *FKernels; }
  // Blocks of 64 counted sites, and words per state set (blocks x planes).
  int32_t NoOfBlocks() const { return FNoOfBlocks; }
  int32_t SetWords() const { return FNoOfBlocks * FP; }
  const TWeightPlanes& WeightPlanes() const { return FW; }

  int32_t FMinTreeLength = 0;
  bool FStopped = false;
  int32_t FNoOfOTUs = 0;

 private:
  TGeneralRandom FOwnRandom{DefaultParsimonySeed};
  int32_t Count(TParsNode* Node);
  void ClearLengthsUpward(TParsNode* P);
  int32_t Fitch(uint64_t* Out, const uint64_t* A, const uint64_t* B) const {
    return static_cast<int32_t>(FKernels->Fitch(Out, A, B, FNoOfBlocks, FW.Planes(), FW.NoOfPlanes()));
  }

  const TParsimMapRows& FRows;
  int32_t FNoOfSites = 0;
  int32_t FNoOfBits = 8;
  int32_t FP = 4;
  int32_t FNoOfInfoSites = 0;
  int32_t FNoOfSingletons = 0;
  int32_t FNoOfBlocks = 0;
  std::vector<int32_t> FInfoSiteList;
  std::vector<int32_t> FSiteWeights;
  TWeightPlanes FW;
  const TFitchKernels* FKernels = nullptr;
  std::vector<TParsNode> FNodes;
  std::vector<TParsNode*> FPos;
  std::vector<int32_t> FSCD;
  TAlignedWords FArena;
  std::unique_ptr<TTreeList> FOwnTreeList;
  TTreeList* FTreeList = nullptr;
};

template <class F>
void TParsimSearch::ForEachBranch(int32_t i, TParsNode* X, F&& Visit) {
  TParsNode* Q = Node(FNoOfOTUs + i - 2);
  for (int32_t k = 0; k < NoOfBranches(i); ++k) {
    TParsNode* T = Branch(i, k);
    InsertNode(Q, X, T);
    const int32_t L = CountTreeLength();
    ++NoOfTreesExamined;
    RemoveNode(X);
    Visit(L, T);
  }
}

}  // namespace zova
