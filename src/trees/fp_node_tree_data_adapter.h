#pragma once
// TFpNodeTreeDataAdapter: a tree held for rooting on its outgroup before an
// analysis (divergence times, evolutionary probabilities, clone trees), and
// for the outgroup's clade and counts. The rooting itself is
// RootTreeDataOnOutgroup's; the clade and counts are the linked adapter's.
// Afterwards the outgroup is the root's second descendant and the ingroup
// its first.

#include <cstdint>
#include <memory>

#include "trees/simple_tree_data_adapter.h"

namespace zova {

class TTreeData;

class TFpNodeTreeDataAdapter {
 public:
  TFpNodeTreeDataAdapter();
  ~TFpNodeTreeDataAdapter();
  TFpNodeTreeDataAdapter(const TFpNodeTreeDataAdapter&) = delete;
  TFpNodeTreeDataAdapter& operator=(const TFpNodeTreeDataAdapter&) = delete;

  // A copy of Tree with its outgroup flags; raises EZovaError for a tree
  // whose links are broken.
  void SetTreeData(const TTreeData& Tree);
  // Writes the held tree into Tree (topology, lengths, flags, labels).
  void GetTreeData(TTreeData& Tree) const;
  // Re-roots on the outgroup; nothing without outgroup taxa.
  void RootOnOutgroup();
  // Mirrors the subtree below node NodeIndex (0-based, as in the tree).
  void TurnNode(int32_t NodeIndex);
  // The node whose clade holds exactly the outgroup taxa, and all below
  // it, become outgroup nodes.
  void ExpandOutgroupFromOutgroupTaxa();
  bool IsOutgroupNode(int32_t NodeIndex) const;
  // Nodes below the root with and without the outgroup mark.
  void CountIngroupAndOutgroupNodes(int32_t& Ingroup, int32_t& Outgroup) const;
  // The root's first descendant (the ingroup's root after rooting).
  int32_t IngroupRootIndex() const;
  int32_t NoOfOtus() const;

 private:
  void Relink();
  std::unique_ptr<TTreeData> FTree;
  TSimpleTreeDataAdapter FLinked;  // the held tree's nodes and outgroup marks
};

}  // namespace zova
