/*
 * Answers questions about the focused node and the branch above it by looking the node up again on
 * every call. TNodeInfo goes through Focused() and TBranchInfo through Below(), which also rejects
 * the root because no branch lies above it. Most read-outs then return a field of the node or a
 * neutral value when the lookup gives null. The branch lengths do more work, since they depend on
 * which kind of tree is drawn. SetName is the one method that changes the drawing.
 */
#include "treedraw/tree_node_info.h"

#include <cmath>

#include "treedraw/tree_drawing.h"

namespace zova {

// Node numbers start at 1, so an index of 0 or less means no focus and never reaches GetNode.
TNode* TNodeInfo::Focused() const { return FTree.FocusedIndex() > 0 ? FTree.GetNode(FTree.FocusedIndex()) : nullptr; }

int32_t TNodeInfo::Index() const { return FTree.FocusedIndex(); }

std::string TNodeInfo::Name() const {
  const TNode* n = Focused();
  return n ? n->Name : std::string();
}

// Internal-node labels count from 0 while inner nodes follow the tips: with 10 taxa, node 11 has
// label 0 and node 14 label 3. Node and label are set together so that they agree.
void TNodeInfo::SetName(const std::string& Value) {
  TNode* n = Focused();
  if (!n) return;
  n->Name = Value;
  // The view is handed a const drawing; renaming is the one change it makes.
  const_cast<TTreeDrawing&>(FTree).SetInternalNodeLabel(FTree.FocusedIndex() - FTree.NoOfOTUs() - 1, Value);
}

int32_t TNodeInfo::Des1Index() const {
  const TNode* n = Focused();
  return n && n->Des1 ? n->Des1->Index : 0;
}

int32_t TNodeInfo::Des2Index() const {
  const TNode* n = Focused();
  return n && n->Des2 ? n->Des2->Index : 0;
}

int32_t TNodeInfo::AncIndex() const {
  const TNode* n = Focused();
  return n && n->Anc ? n->Anc->Index : 0;
}

// Without a focus this describes the whole tree through its root, or gives 0 when there is no
// root.
int32_t TNodeInfo::Size() const {
  const TNode* n = Focused();
  if (n) return n->Size;
  return FTree.Root() ? FTree.Root()->Size : 0;
}

int32_t TNodeInfo::Depth() const {
  const TNode* n = Focused();
  return n ? n->Depth : 0;
}

double TNodeInfo::Height() const {
  const TNode* n = Focused();
  return n ? n->Height : 0.0;
}

double TNodeInfo::DivTime() const { return Focused() ? FTree.GetDivergenceTime(FTree.FocusedIndex()) : 0.0; }

double TNodeInfo::DataCoverage() const {
  const TNode* n = Focused();
  return n ? n->DataCoverage : 0.0;
}

// Inner nodes give an empty string even if their SpeciesName is set.
std::string TNodeInfo::SpeciesName() const {
  const TNode* n = Focused();
  return n && n->IsOTU ? n->SpeciesName : std::string();
}

bool TNodeInfo::IsOTU() const {
  const TNode* n = Focused();
  return n && n->IsOTU;
}

bool TNodeInfo::IsOutgroup() const {
  const TNode* n = Focused();
  return n && n->Outgroup;
}

bool TNodeInfo::IsGeneDup() const {
  const TNode* n = Focused();
  return n && n->IsGeneDup;
}

bool TNodeInfo::IsSpeciation() const {
  const TNode* n = Focused();
  return n && n->IsSpeciation;
}

// The order of the tests decides: a compressed root is still ntRoot, and a node both compressed
// and hidden is ntCompressed.
TNodeType TNodeInfo::NodeType() const {
  const TNode* n = Focused();
  if (!n) return ntNone;
  if (!n->Anc) return ntRoot;
  if (n->IsOTU) return ntOTU;
  if (n->Compressed) return ntCompressed;
  if (n->Hidden) return ntHidden;
  return ntInterior;
}

bool TNodeInfo::IsOrHasChildInOutgroup() const {
  TNode* n = Focused();
  if (!n) return false;
  if (n->Outgroup) return true;
  // Searches the subtree with an explicit stack, so a deep tree does not deepen the call stack.
  // Below the focused node only tips are tested; the mark of an inner node there is ignored.
  std::vector<TNode*> stack{n};
  while (!stack.empty()) {
    TNode* c = stack.back();
    stack.pop_back();
    if (c->IsOTU) {
      if (c->Outgroup) return true;
      continue;
    }
    if (c->Des2) stack.push_back(c->Des2);
    if (c->Des1) stack.push_back(c->Des1);
  }
  return false;
}

// A non-null result has a parent, which is why the callers read n->Anc without a test.
TNode* TBranchInfo::Below() const {
  TNode* n = FTree.FocusedIndex() > 0 ? FTree.GetNode(FTree.FocusedIndex()) : nullptr;
  return n && n->Anc ? n : nullptr;
}

int32_t TBranchInfo::NodeIndex() const { return FTree.FocusedIndex(); }

int32_t TBranchInfo::AncNodeIndex() const {
  const TNode* n = Below();
  return n ? n->Anc->Index : 0;
}

TBranchType TBranchInfo::BranchType() const {
  const TNode* n = Below();
  if (!n) return btNone;
  const TNode* a = n->Anc;
  // The two branches at the root count as one edge, so both are exterior as soon as either child
  // is a tip. Both children of the root must exist.
  if (!a->Anc) return (a->Des1->IsOTU || a->Des2->IsOTU) ? btRootedExterior : btRootedInterior;
  return n->IsOTU ? btExterior : btInterior;
}

double TBranchInfo::Length() const {
  const TNode* n = Below();
  if (!n) return 0.0;
  // Sampling times grow towards the tips, so the parent is subtracted: 30 at the node and 18 at
  // its parent give 12. Divergence times and heights grow towards the root, so the cases below
  // subtract the node from its parent.
  if (FTree.IsSamplingTimes) return FTree.GetDivergenceTime(n->Index) - FTree.GetDivergenceTime(n->Anc->Index);
  if (FTree.GetTreeboxType() == tttVelocronTree)
    return FTree.GetDivergenceTime(n->Anc->Index) - FTree.GetDivergenceTime(n->Index);
  if (FTree.IsLinearized || FTree.ForceLinearized) return n->Anc->Height - n->Height;
  return n->Branch.Length;
}

double TBranchInfo::TotalLength() const {
  const TNode* n = Below();
  if (!n) return 0.0;
  const TNode* a = n->Anc;
  // In an unrooted tree the root only splits one edge in two.
  const bool rootEdge = !a->Anc && !FTree.IsRooted;
  if (FTree.IsSamplingTimes) {
    if (!rootEdge) return Length();
    const double r = FTree.GetDivergenceTime(a->Index);
    // Adds both halves of the root edge, each measured from the root's time: a root at 10 with
    // children at 14 and 17 gives 4 + 7 = 11.
    return (FTree.GetDivergenceTime(a->Des1->Index) - r) + (FTree.GetDivergenceTime(a->Des2->Index) - r);
  }
  if (FTree.GetTreeboxType() == tttVelocronTree) {
    const TNode* root = FTree.Root();
    const double r = FTree.GetDivergenceTime(root->Index);
    return (r - FTree.GetDivergenceTime(root->Des1->Index)) + (r - FTree.GetDivergenceTime(root->Des2->Index));
  }
  // Either half gives the same sum: lengths of 0.03 and 0.05 read 0.08 whichever child has the
  // focus.
  if (rootEdge) return a->Des1->Branch.Length + a->Des2->Branch.Length;
  return n->Branch.Length;
}

double TBranchInfo::SE() const {
  const TNode* n = Below();
  return n ? n->Branch.SE : 0.0;
}

double TBranchInfo::Stats() const {
  const TNode* n = Below();
  return n ? n->Branch.Stats : 0.0;
}

int32_t TBranchInfo::Stats2() const {
  const TNode* n = Below();
  return n ? n->Branch.Stats2 : 0;
}

double TBranchInfo::StatsStdDev() const {
  const TNode* n = Below();
  return n ? n->Branch.StatsStdDev : 0.0;
}

double TBranchInfo::MeanBcl() const {
  const TNode* n = Below();
  return n ? n->Branch.MeanBcl : 0.0;
}

int32_t TBranchInfo::NetBootstrap() const {
  const TNode* n = Below();
  // std::nearbyint follows the current rounding mode; in the default one 72.5 gives 72 and 73.5
  // gives 74.
  return n ? static_cast<int32_t>(std::nearbyint(n->Branch.MeanBcl)) : 0;
}

double TBranchInfo::MaxLen1() const {
  const TNode* n = Below();
  return n ? n->Branch.MaxLen1 : 0.0;
}

double TBranchInfo::MaxLen2() const {
  const TNode* n = Below();
  return n ? n->Branch.MaxLen2 : 0.0;
}

}  // namespace zova
