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
#include <vector>

#include "common/string_list.h"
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
  void SetTreeData(const TTreeData& Tree, bool IsRooted, const TStringList& Names, bool Flag = false);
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
};

}  // namespace zova
