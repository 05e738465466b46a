#pragma once
// Turns a TTreeData into linked nodes (TSimpleTreeNode), one per node and
// indexed by node number, with the tree's branch values. The adapter owns
// the nodes.

#include <cstdint>
#include <memory>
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
  void SetTreeData(const TTreeData& Tree, bool IsRooted, const TStringList& Names, bool Flag = false);
  // The node array (nodes stay owned by the adapter).
  TSimpleTreeNodeArray GetSimpleTreeReference() const;
  TSimpleTreeNode* Root() const { return FRoot; }

 private:
  std::vector<std::unique_ptr<TSimpleTreeNode>> FNodes;
  TSimpleTreeNode* FRoot = nullptr;
};

}  // namespace zova
