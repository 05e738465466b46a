#pragma once
// TTreeNodeRecords: a tree as the tree control's node records, for code that
// walks a tree the way the drawing does (node k of the array tree is record
// k + 1: taxa 1 .. n, internal nodes n + 1 .. 2n - 1). Each record carries
// its links, size, name, the branch length, standard error, support value
// and data coverage of the branch above it, and the outgroup,
// gene-duplication and speciation flags. The records belong to this object.

#include <memory>
#include <vector>

#include "treedraw/tree_node.h"

namespace zova {

class TStringList;
class TTreeData;

class TTreeNodeRecords {
 public:
  // The records of Tree, taxon i named Names[i] when Names are given.
  // Raises EZovaError when the node array is not one binary tree over its
  // taxa, or Names do not name every taxon.
  explicit TTreeNodeRecords(const TTreeData& Tree, const TStringList* Names = nullptr);
  // The records in number order: position k - 1 holds record k.
  const std::vector<TpNode>& GetTreeBoxTreeReference() const { return FRefs; }
  TpNode Root() const { return FRoot; }

 private:
  std::vector<std::unique_ptr<TNode>> FNodes;
  std::vector<TpNode> FRefs;
  TpNode FRoot = nullptr;
};

}  // namespace zova
