#pragma once
// TMPTree: the maximum-parsimony engine of one search. It holds one binary
// tree over n taxa as linked TMPTreeNode records, keeps the parsimony-
// informative sites as bit-sliced state sets (fitch_kernels.h), counts
// weighted Fitch lengths, and keeps for every node the sets and lengths of
// the rest of the tree (outer values), so that the length of a tree with a
// subtree moved elsewhere costs one Fitch pass per changed node.
//
// Numbering: taxa are nodes 0..n-1 (input order), internal nodes n..2n-2;
// Nodes[2n-2] is always the root. During a search one descendant of the root
// is always taxon 0. Sites are numbered from 0 inside the engine; the weight
// table of SetFreqTable is indexed by site number from 1 (entry 0 unread).
//
// Definitions are grouped by topic: encoding and lengths (mp_tree.cpp), the
// search (mp_tree_search.cpp), the statistics of a given tree
// (mp_tree_stats.cpp).
//
// Ownership: the engine owns its nodes, its kept trees and its starting
// trees; it borrows nothing after construction (maps are packed at once).
// Threads: one thread at a time; the bootstrap gives each worker its own
// engine. Failures: bad input raises EZovaError with a message naming it; the
// only stop of a search is CheckCancelFunc answering true.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/random.h"
#include "parsimony/fitch_kernels.h"
#include "parsimony/parsim_data.h"
#include "platform/callbacks.h"

namespace zova {

class TMPTree;
class TPartitionList;
class TTreeData;
class TTreeList;

enum class TSearchMethod : uint8_t { SPR, TBR };

class TMPTreeNode {
 public:
  TMPTree* Tree = nullptr;
  int32_t Index = 0;
  TMPTreeNode* Anc = nullptr;
  TMPTreeNode* Des1 = nullptr;
  TMPTreeNode* Des2 = nullptr;
  bool Done = false;
  bool Settled = false;
  // Sets at this node of the tree without the subtree of Des2 / Des1.
  uint64_t* OuterStates2 = nullptr;
  uint64_t* OuterStates1 = nullptr;
  // Down-pass sets of the subtree; for a taxon its observed states.
  uint64_t* States = nullptr;
  int32_t OuterLen2 = 0;
  int32_t OuterLen1 = 0;
  int32_t SubtreeLen = 0;
  // Taxa: variable sites at which this taxon alone holds its state.
  int32_t SingletonCount = 0;

  bool GetOTU() const { return Des1 == nullptr || Des2 == nullptr; }
  // The outer sets and length this node's ancestor keeps for this node's side.
  const uint64_t* UpStates() const { return Anc->Des1 == this ? Anc->OuterStates1 : Anc->OuterStates2; }
  int32_t UpLen() const { return Anc->Des1 == this ? Anc->OuterLen1 : Anc->OuterLen2; }
};

class TMPTree {
 public:
  // One string per taxon, all of one length; NoOfBits above 8 selects amino
  // acids. At least three taxa.
  TMPTree(const std::vector<std::string>& Seqs, int32_t NoOfBits);
  // Parsimony maps; NoOfBits 8 selects nucleotide maps, 32 amino-acid maps
  // (it must agree with the rows).
  TMPTree(const TParsimMapRows& MappedSeqs, int32_t NoOfSites, int32_t NoOfBits);
  ~TMPTree();
  TMPTree(const TMPTree&) = delete;
  TMPTree& operator=(const TMPTree&) = delete;

  // ---- search fields set by callers ----
  TCheckCancelFunc CheckCancelFunc;
  std::string ProgressMessage = "Searching MP tree";
  // Preset swap partners of the random addition order (entry i for position i).
  std::vector<int32_t> RandomSwaps;
  int32_t SearchLevel = 3;
  TSearchMethod SearchMethod = TSearchMethod::SPR;
  bool RandomAddition = false;
  // The generator of random addition orders; null: the engine's own, seeded
  // by SetSeed (DefaultParsimonySeed until then), so that a seed repeats the search.
  TGeneralRandom* Random = nullptr;
  void SetSeed(uint64_t Seed) { FOwnRandom.seed(Seed); }

  // ---- sizes and counts ----
  int32_t NoOfSeqs() const { return FNoOfSeqs; }
  int32_t NoOfBits() const { return FNoOfBits; }
  int32_t NoOfTotalSites() const { return FNoOfTotalSites; }
  int32_t NoOfSingletons() const { return FNoOfSingletons; }
  int32_t NoOfInfoSites() const { return FNoOfInfoSites; }
  // Input site numbers (from 0) of the informative sites, in site order.
  const std::vector<int32_t>& InfoSiteList() const { return FInfoSiteList; }
  const std::vector<bool>& InfoSites() const { return FInfoSites; }
  int32_t NoOfTreesSearched() const { return FNoOfTreesSearched; }
  int32_t MaxNoOfTrees() const { return FMaxNoOfTrees; }
  int32_t NoOfInitTrees() const { return FNoOfInitTrees; }
  bool KeepMaxNoOfTrees() const { return FKeepMaxNoOfTrees; }
  TMPTreeNode* Node(int32_t i) { return &FNodes[static_cast<size_t>(i)]; }
  const TMPTreeNode* Node(int32_t i) const { return &FNodes[static_cast<size_t>(i)]; }
  TMPTreeNode* Root() { return Node(2 * FNoOfSeqs - 2); }
  const TPartitionList& KeptTrees() const { return *FKeptTrees; }
  const TTreeList& InitTreeList() const { return *FInitTreeList; }

  // ---- weights (mp_tree.cpp) ----
  // Weights[s] is the weight of site s counted from 1; entry 0 is not read.
  // Null removes the weights.
  void SetFreqTable(const int32_t* Weights);
  // One weight per informative site, in site order; empty removes the weights.
  void SetInfoSiteWeights(std::span<const int32_t> Weights);
  const std::vector<int32_t>& FreqTable() const { return FFreqTable; }
  // Without weights the number of informative sites, else their summed weight.
  int32_t GetNoOfInfoSites() const;

  // ---- lengths (mp_tree.cpp) ----
  // Down and up pass over the whole tree; the root's SubtreeLen (informative sites only).
  int32_t CountTreeLength();
  // Length of the whole tree when Node hangs below its ancestor, recounting
  // inside Node's subtree every internal node whose Done flag is false; relies
  // on the ancestor's outer values from the last CountTreeLength.
  int32_t CountTreeLengthOfSubtree(TMPTreeNode* Node);
  // Root length plus NoOfSingletons while no tree is kept; else the value of
  // kept topology 0.
  int32_t GetTreeLength() const;
  int32_t GetNoOfTrees() const;

  // ---- search (mp_tree_search.cpp) ----
  // 0 is ignored.
  void SetMaxNoOfTrees(int32_t N);
  void SetNoOfInitTrees(int32_t N);
  void SetKeepMaxNoOfTrees(bool Value) { FKeepMaxNoOfTrees = Value; }
  // Builds the distinct starting trees into InitTreeList, offering each to KeptTrees.
  void MakeInitialTree();
  // The whole search; false when the callback asked to stop (the kept trees
  // found so far stay).
  bool SearchMPTree();
  // Kept topology Index into Tree (approximate branch lengths first when Tree
  // has a branch-length array); an index out of range leaves Tree unchanged.
  void GetTreeData(TTreeData& Tree, int32_t Index);
  // The kept topologies into List; with Validate, trees of unequal length raise
  // "TTreeList contains parsimony trees with different tree lengths".
  void GetTreeList(TTreeList& List, bool Validate);

  // ---- statistics of a given tree (mp_tree_stats.cpp) ----
  // Trees over another number of taxa are left unchanged (result 0). The
  // tree's root must be its last node.
  // Branch lengths from the final sets (changes per site over all sites);
  // returns their sum and sets Tree's Value to the informative-site length.
  double ComputeApproxBLens(TTreeData& Tree);
  // Per internal node the share of informative sites compatible with its
  // split, into Tree's statistics; returns their sum over n - 3 (0 for three taxa).
  double ComputeConsistency(TTreeData& Tree);
  // Hist[s] counts the sites of s steps (the last entry also those of more);
  // returns the largest steps at an informative site.
  int32_t LengthHistogram(const TTreeData& Tree, std::vector<int32_t>& Hist);

  // The tree in Nodes as a node array (internal node n+i at entry i).
  void ExportTopology(TTreeData& Tree) const;
  // Sets the node links from Tree's node array (root last); nothing is counted.
  void LoadTopology(const TTreeData& Tree);

  // Node operations, on the tree in Nodes.
  // X leaves with its ancestor Q; X's sibling takes Q's place.
  void PruneSubtree(TMPTreeNode* X);
  // Q goes on the branch above T with X (Des1) and T (Des2) below it.
  void GraftSubtree(TMPTreeNode* Q, TMPTreeNode* X, TMPTreeNode* T);
  // Moves P, the root node of a subtree, onto the branch above X inside that
  // subtree; the values along the reversed path are stale afterwards.
  TMPTreeNode* RerootSubtree(TMPTreeNode* P, TMPTreeNode* X);

 private:
  TGeneralRandom FOwnRandom{DefaultParsimonySeed};
  friend class TMPTreeSearcher;
  void Init(const TParsimMapRows& Rows, int32_t NoOfBits);
  void EncodeSites(const TParsimMapRows& Rows);
  void RebuildWeightPlanes();
  int32_t Fitch(uint64_t* Out, const uint64_t* A, const uint64_t* B) const {
    return static_cast<int32_t>(FKernels->Fitch(Out, A, B, FNoOfBlocks, FW.Planes(), FW.NoOfPlanes()));
  }
  int32_t Count(const uint64_t* A, const uint64_t* B) const {
    return static_cast<int32_t>(FKernels->Count(A, B, FNoOfBlocks, FW.Planes(), FW.NoOfPlanes()));
  }
  int32_t Join(const uint64_t* A, const uint64_t* B, const uint64_t* C) const {
    return static_cast<int32_t>(FKernels->Join(A, B, C, FNoOfBlocks, FW.Planes(), FW.NoOfPlanes()));
  }
  void DownPass(TMPTreeNode* Node);
  void UpPass(TMPTreeNode* Node);
  // Search steps (mp_tree_search.cpp).
  // The tree's length; -1 when CheckCancelFunc stopped the addition (a
  // large alignment takes most of a second per tree).
  int32_t AddTaxaStepwise(int32_t Start, int32_t Stride);
  std::vector<int32_t> AdditionOrder(int32_t Start, int32_t Stride);
  void StoreStartTree(std::unique_ptr<TTreeData> Tree, TTreeList& Temp);
  void StoreCurrentTree();
  void LoadStartTree(int32_t i);
  int32_t BlockWords() const { return FNoOfBlocks * FP; }
  // Final set of a node into Out (stats).
  void FinalSet(const TMPTreeNode* Node, uint64_t* Out, uint64_t* Scratch) const;

  int32_t FNoOfSeqs = 0;
  int32_t FNoOfBits = 8;
  int32_t FP = 4;  // state planes
  int32_t FNoOfTotalSites = 0;
  int32_t FNoOfInfoSites = 0;
  int32_t FNoOfSingletons = 0;
  int32_t FNoOfBlocks = 0;
  int32_t FNoOfTreesSearched = 0;
  int32_t FNoOfInitTrees = 1;
  int32_t FMaxNoOfTrees = 1;
  bool FKeepMaxNoOfTrees = false;
  // CheckCancelFunc answered true while the starting trees were built; the
  // percent they report meanwhile.
  bool FInitStopped = false;
  int32_t FInitPercent = 0;
  std::vector<bool> FInfoSites;
  std::vector<int32_t> FInfoSiteList;
  std::vector<int32_t> FFreqTable;
  // Sites not counted on the tree, by the steps they add (entry s: sites of s steps).
  std::vector<int32_t> FFixedStepsHist;
  TWeightPlanes FW;
  const TFitchKernels* FKernels = nullptr;
  std::vector<TMPTreeNode> FNodes;
  TAlignedWords FArena;
  std::unique_ptr<TPartitionList> FKeptTrees;
  std::unique_ptr<TTreeList> FInitTreeList;
  std::vector<TMPTreeNode*> FPath;  // scratch of RerootSubtree
};

}  // namespace zova
