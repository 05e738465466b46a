#pragma once
// Turns a TTreeData into linked nodes (TSimpleTreeNode), one per node and
// indexed by node number, with the tree's branch values, lets callers change
// the linked tree (remove leaves, prune around a leaf) and writes it back.
// The adapter owns the nodes.
//
// Numbering: leaves 0 .. n-1 in the order of the tree's taxa, interior nodes
// n .. 2n-2 (node n+i is the TTreeData's interior record i). A removal keeps
// the other nodes in their order and numbers them again from 0, so leaves
// stay first and the tree written back is a TTreeData of fewer taxa.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "trees/simple_tree_node.h"

namespace zova {

class TTreeData;

class TSimpleTreeDataAdapter {
 public:
  // Builds the node array: NodeIndex, links, taxon names (Names[i] for taxon
  // i) and BLen, SE, Stats, StatsStdDev, MeanBcl of the branch above each
  // node. For a tree that is not rooted the two root branches become one:
  // the first root child carries their summed length and standard error,
  // the second none. Raises EZovaError for a tree whose descendants are out
  // of range or that has no single root.
  // Flag keeps negative branch lengths; without it they load as 0, and a
  // length that is not a number always does.
  // Leaves get InputOrder j+1 and the tree's outgroup flags, internal nodes
  // the tree's labels (Id) and coverage; a tree with supports (deviations)
  // sets IsStats (IsStatsStdDev), which a later load keeps.
  void SetTreeData(const TTreeData& Tree, bool IsRooted, const TStringList& Names, bool Flag = false);
  // The load with negative lengths cleared; internal node n+i takes Labels[i].
  void SetTreeData(const TTreeData& Tree, bool IsRooted, const TStringList& Names,
                   const std::vector<std::string>& Labels);
  bool IsStats() const { return FIsStats; }
  bool IsStatsStdDev() const { return FIsStatsStdDev; }
  // The node array (nodes stay owned by the adapter).
  TSimpleTreeNodeArray GetSimpleTreeReference() const;
  TSimpleTreeNode* Root() const { return FRoot; }
  int32_t NoOfOtus() const { return static_cast<int32_t>((FNodes.size() + 1) / 2); }
  int32_t NoOfNodes() const { return static_cast<int32_t>(FNodes.size()); }

  // Writes the linked tree into Tree, which has NoOfOtus() taxa (raises
  // EZovaError otherwise): the descendants of every interior node, the
  // branch lengths and standard errors of every node but the root where
  // Tree has them, the interior nodes' data coverage and the leaves'
  // outgroup flags. Support values are not written.
  void GetTreeData(TTreeData& Tree) const;

  // The first leaf whose name is Name exactly; null when none.
  TSimpleTreeNode* GetOtuNode(const std::string& Name) const;
  int32_t GetOtuIndex(const std::string& Name) const;
  // The names of leaves 0 .. n-1, replacing the list's lines.
  void GetOtuNames(TStringList& List) const;

  // Interior nodes become outgroup members when both their descendants are.
  void MarkOutgroupMembers();
  // Loads Tree rooted, flags the leaves of the root's smaller side (the
  // second on a tie) as outgroup and writes the tree back.
  void GuessOutgroup(TTreeData& Tree);
  void FindOutgroupMembers();
  void MarkOutgroupOtusAsFlagged();
  void MarkOutgroupClusterFromOutgroupRoot(TSimpleTreeNode* Node);
  // Flags the outgroup leaves and, when one node's clade holds exactly
  // them, that whole clade as outgroup; otherwise only the leaves stay
  // marked.
  void ExpandOutgroupFromOutgroupTaxa();
  // Nodes below the root without (with) the outgroup flag.
  void CountIngroupAndOutgroupNodes(int32_t& Ingroup, int32_t& Outgroup) const;
  int32_t NumIngroupNodes() const;
  int32_t NumOutgroupTaxa() const;
  bool HasUnmarkedNodes() const;
  // Path length from leaf 0 to the root.
  double GetTipToRootDistance() const;
  // A length below -1e-12 (in single precision) on a node but the root.
  bool HasNegativeBranchLengths() const;
  // Node heights into Stats, bottom-up along first children; with Check,
  // the two sides of every node but the root must agree within 1e-4.
  bool FindDivergenceTimes(bool Check);
  // False with the message of the first node whose links are wrong.
  bool ValidateAncestralRelationships(std::string& Msg) const;
  int32_t LengthOfLongestLabel() const;
  void SetNodeSizes(TSimpleTreeNode* Node);
  // Every node's Partition and Id ("1" for the leaves in its clade).
  void SetPartitions();
  // Partition strings of nodes n..2n-2.
  void GetPartitionIds(TStringList& List);
  // The node whose Id is Id (raises "Dev error - partition strings not
  // initialized" when a node has none); built again after every load.
  TSimpleTreeNode* GetNodeByPartitionId(const std::string& Id);
  // Per internal node the path lengths to its leaves; false (nothing done)
  // when the branch lengths do not sum above 0.
  bool FindPatristicDists();

  // ---- Matrices of leaf pairs (simple_tree_data_adapter_queries.cpp) ----
  // [a][b]: node index of the most recent common ancestor; -1 on the diagonal.
  T2DArrayOfInteger GetMrcaMatrix() const;
  // Path length from leaf a up to Mrca (and from b unless OneSided); -1 as
  // Mrca goes to the root. A negative length on the way gives -214748364.
  long double PairwiseDist(int32_t Mrca, int32_t a, int32_t b, bool OneSided) const;
  std::vector<std::vector<long double>> GetPairwiseDistances(bool OneSided) const;
  // Loads Tree (negative lengths kept): rows a of a + 1 cells, [a][b] for b < a.
  std::vector<std::vector<double>> GetPairwiseDistances(const TTreeData& Tree, bool IsRooted, bool OneSided);
  // The deepest node holding every listed node; -1 when none.
  int32_t GetGroupMRCA(const std::vector<int32_t>& Indexes) const;
  std::string TabularTreeHeader() const;
  // Raises for MaxSupport below 1.
  TStringList TabularTreeStrings(double MaxSupport) const;
  // Every leaf but those of the outgroup lies as far from the root as leaf 0
  // does, within 1e-4 (leaf 0 is the reference, outgroup member or not).
  bool IsUltrametric() const;
  // The branch lengths of all nodes, the root's included; 0 without nodes.
  double SumOfBlens() const;

  // Removes the named leaves, one after another. A leaf below the root
  // takes the root with it (its sibling becomes the root, with length 0);
  // elsewhere the leaf's sibling takes its parent's place with the parent's
  // length added. A name that is no leaf raises "Application error: tree
  // node not found for <name>", the removals before it kept. False when a
  // leaf had no parent to be removed from (that name is skipped).
  bool RemoveLeafNodes(const TStringList& Names);

  // The trees of the evolutionary-probability analysis, pruned step by step
  // around the leaf RefName (raises "ref seq name (<name>) not found"):
  // the whole tree, then, while neither the leaf's parent nor its
  // grandparent is the root, the tree without the leaf's sister clade (the
  // leaf hanging from its former grandparent, its parent's length added to
  // its own), and at the end the last tree once more. For each tree, its
  // Newick text with branch lengths goes to NewickList and its leaf names,
  // in leaf order, to NamesLists. Outgroup marks are spread to interior
  // nodes first. The adapter ends holding the last tree.
  std::vector<std::unique_ptr<TTreeData>> GetPrunedEpTreeList(const std::string& RefName, TStringList& NewickList,
                                                              std::vector<std::unique_ptr<TStringList>>& NamesLists);

 private:
  // Removes Node and everything below it (the caller has unlinked it);
  // returns the number of leaves removed.
  int32_t RemoveNode(TSimpleTreeNode* Node);
  // NewRoot, a child of the root, becomes the root; the old root and
  // NewRoot's sibling (a leaf) go.
  void MoveRoot(TSimpleTreeNode* NewRoot);
  // Drops the nodes in Gone and numbers the rest again.
  void DropNodes(const std::vector<TSimpleTreeNode*>& Gone);
  void AddSnapshot(std::vector<std::unique_ptr<TTreeData>>& Trees, TStringList& NewickList,
                   std::vector<std::unique_ptr<TStringList>>& NamesLists) const;

  std::vector<std::unique_ptr<TSimpleTreeNode>> FNodes;
  TSimpleTreeNode* FRoot = nullptr;
  bool FIsStats = false;
  bool FIsStatsStdDev = false;
  std::unordered_map<std::string, TSimpleTreeNode*> FPartitionMap;
};

}  // namespace zova
