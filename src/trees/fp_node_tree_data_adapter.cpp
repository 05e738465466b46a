/*
 * Keeps a private copy of a tree in FTree and a node view of it in FLinked. Edits such as rooting
 * and mirroring change FTree and then rebuild FLinked through Relink, while the outgroup and
 * ingroup queries read FLinked alone. A change to FTree without a Relink would leave those queries
 * answering for the old topology.
 */
#include "trees/fp_node_tree_data_adapter.h"

#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"

namespace zova {

TFpNodeTreeDataAdapter::TFpNodeTreeDataAdapter() = default;
TFpNodeTreeDataAdapter::~TFpNodeTreeDataAdapter() = default;

void TFpNodeTreeDataAdapter::Relink() { FLinked.SetTreeData(*FTree, true, TStringList(), true); }

void TFpNodeTreeDataAdapter::SetTreeData(const TTreeData& Tree) {
  // Cloned before anything is replaced, so a failed copy leaves the held tree as it was.
  auto Copy = Tree.Clone();
  std::swap(FTree, Copy);
  try {
    Relink();
  } catch (...) {
    // Copy holds the previous tree here; it goes back and is linked again, unless this was the
    // first load.
    std::swap(FTree, Copy);
    if (FTree) Relink();
    throw;
  }
}

void TFpNodeTreeDataAdapter::GetTreeData(TTreeData& Tree) const {
  if (!FTree) throw EZovaError("No tree has been loaded");
  Tree.Assign(*FTree);
}

void TFpNodeTreeDataAdapter::RootOnOutgroup() {
  if (!FTree) return;
  if (RootTreeDataOnOutgroup(*FTree)) Relink();
}

// Swapping descendants at every internal node below reverses the whole leaf order: ((A,B),C)
// becomes (C,(B,A)).
void TFpNodeTreeDataAdapter::TurnNode(int32_t NodeIndex) {
  if (!FTree) return;
  const int32_t n = FTree->NoOfOTUs();
  std::vector<int32_t> Stack{NodeIndex};
  while (!Stack.empty()) {
    const int32_t v = Stack.back();
    Stack.pop_back();
    // Taxa and indexes outside the tree are skipped; with n = 4 the internal nodes are 4 to 6,
    // stored as entries 0 to 2.
    if (v < n || v >= 2 * n - 1) continue;
    const TNodeData d = FTree->GetNode(v - n);
    FTree->SetNode(v - n, d.des2, d.des1);
    Stack.push_back(d.des1);
    Stack.push_back(d.des2);
  }
  Relink();
}

void TFpNodeTreeDataAdapter::ExpandOutgroupFromOutgroupTaxa() { FLinked.ExpandOutgroupFromOutgroupTaxa(); }

bool TFpNodeTreeDataAdapter::IsOutgroupNode(int32_t NodeIndex) const {
  const TSimpleTreeNodeArray Nodes = FLinked.GetSimpleTreeReference();
  return NodeIndex >= 0 && NodeIndex < static_cast<int32_t>(Nodes.size()) &&
         Nodes[static_cast<size_t>(NodeIndex)]->IsOutgroup;
}

void TFpNodeTreeDataAdapter::CountIngroupAndOutgroupNodes(int32_t& Ingroup, int32_t& Outgroup) const {
  FLinked.CountIngroupAndOutgroupNodes(Ingroup, Outgroup);
}

int32_t TFpNodeTreeDataAdapter::IngroupRootIndex() const {
  const TSimpleTreeNode* Root = FLinked.Root();
  return Root && Root->Des1 ? Root->Des1->NodeIndex : -1;
}

int32_t TFpNodeTreeDataAdapter::NoOfOtus() const { return FTree ? FTree->NoOfOTUs() : 0; }

}  // namespace zova
