// Rooting commands: moving the root onto a branch, to the midpoint or onto
// an outgroup, outgroup marks, flips, sorts, and support values as integer
// percentages. They rearrange the node records in place and bring sizes,
// widths, heights and attribute indices up to date; the owner refreshes.

#include <cmath>

#include "common/numeric_utils.h"
#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_proc.h"
#include "treedraw/tree_walk.h"

namespace zova {

void TTreeDrawing::MoveRoot(TpNode Node, bool Midpoint) { ChangeRoot(FRoot, Node, Midpoint, false); }

void TTreeDrawing::SetStats() {
  for (int32_t i = 1; i < GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n == FRoot && !(IsRooted && ShowRoot)) continue;
    const double s = n->Branch.Stats;
    // Values down to -1e-13 count as rounding noise around 0; lower ones become -1. The 1e-12
    // added before truncation saves a unit that binary fractions would lose: 0.29 * 100 comes out
    // just under 29 and would otherwise give 28. A MaxStatsValue of 0 means no scaling, only
    // truncation.
    if (s < -1e-13)
      n->Branch.Stats2 = -1;
    else if (MaxStatsValue != 0)
      n->Branch.Stats2 = TruncToInt(s * 100 / MaxStatsValue + 1e-12);
    else
      n->Branch.Stats2 = TruncToInt(s + 1e-12);
  }
}

// A branch qualifies when its length is at least the gap between its two MaxLen values: length 4
// with 10 and 7 does, length 2 does not. If several qualify, the last one by position wins; if
// none does, the root's first child is the answer.
int32_t TTreeDrawing::SearchMidPoint() const {
  if (!FRoot || !FRoot->Des1) return FRoot ? FRoot->Index : 0;
  int32_t result = FRoot->Des1->Index;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    const TpNode n = FNode[static_cast<size_t>(i)];
    if (n == FRoot) continue;
    const TBranch& b = n->Branch;
    if (b.Length - std::fabs(b.MaxLen1 - b.MaxLen2) >= 0) result = n->Index;
  }
  return result;
}

// Covers only what follows from the new topology. Heights are left out because callers may still
// mirror the tree; each of them calls SetClusterHeight afterwards.
void TTreeDrawing::RecomputeAfterReroot() {
  SetClusterSize(FRoot);
  SetClusterWidth(FRoot);
}

// Swapping the children of all inner nodes, not just the root's, reverses the whole order of the
// tips. A second call restores it.
void TTreeDrawing::MirrorTree() {
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    std::swap(n->Des1, n->Des2);
  }
}

void TTreeDrawing::MakeRootOnBranch() {
  TpNode N = GetNode(FFocusedIndex);
  if (!N || !FRoot || N == FRoot || !FRoot->Des1) return;
  if (N->Anc == FRoot) {
    // The topology stays: the root slides along its two branches.
    TpNode S = SibNode(N);
    double v = 0;
    if (FTreeStyle == tsRadiation) {
      // Distance along the drawn branch is turned into branch length by proportion. The cap stops
      // the root at N when the focused point lies farther out than N.
      const double span = DistanceFormula(N->Position, FRoot->Position);
      if (span == 0) return;
      v = std::min(DistanceFormula(FocusedPoint, FRoot->Position) * N->Branch.Length / span, N->Branch.Length);
    } else {
      const int32_t span = N->Position.X - FRoot->Position.X;
      // A root child drawn with no horizontal extent gives nothing to slide along.
      if (span == 0) return;
      // With the root at X 100, N at 300, the focus at 150 and a length of 0.8, v is 50 * 0.8 /
      // 200 = 0.2.
      v = static_cast<double>(FocusedPoint.X - FRoot->Position.X) * N->Branch.Length / span;
    }
    // What one root branch gains the other loses, so the distance between the two root children
    // stays the same.
    S->Branch.Length += v;
    S->Branch.MaxLen2 += v;
    N->Branch.Length -= v;
    N->Branch.MaxLen2 -= v;
  } else {
    MoveRoot(N, false);
    RecomputeAfterReroot();
  }
  // Both paths change branch lengths near the root, so heights are recomputed for the slide as
  // well as for the full reroot.
  SetClusterHeight();
  SetAttrIndex();
  FocusOnNode(FRoot->Index);
  // The smaller side of the root becomes the temporary outgroup; on equal sizes Des2 counts as the
  // smaller.
  TpNode small = FRoot->Des1->Size < FRoot->Des2->Size ? FRoot->Des1 : FRoot->Des2;
  TpNode large = small == FRoot->Des1 ? FRoot->Des2 : FRoot->Des1;
  MarkTempOutgroup(small, large);
}

// Applies when one root child is drawn at the root's own X, so that the other child carries the
// visible branch. A focus is faked on that branch and MakeRootOnBranch slides the root along it.
void TTreeDrawing::MakeBranchFromRoot() {
  if (!FRoot || !FRoot->Des1) return;
  TpNode C = nullptr;
  if (FRoot->Position.X == FRoot->Des1->Position.X)
    C = FRoot->Des2;
  else if (FRoot->Position.X == FRoot->Des2->Position.X)
    C = FRoot->Des1;
  if (!C) return;
  ClearFocus();
  FFocusedIndex = C->Index;
  FBranchFocused = true;
  // A tenth of the way from the root to C: with X 100 and 300 this gives (900 + 300) / 10 = 120.
  FocusedPoint = {(9 * FRoot->Position.X + C->Position.X) / 10, (9 * FRoot->Position.Y + C->Position.Y) / 10};
  MakeRootOnBranch();
  // MakeRootOnBranch leaves the root focused, so the focus is cleared again.
  ClearFocus();
}

void TTreeDrawing::MakeRootOnMidPoint() {
  if (IsRooted || !GetIsBranchLength() || !FRoot || !FRoot->Des1) return;
  ClearFocus();
  MoveRoot(GetNode(SearchMidPoint()), true);
  RecomputeAfterReroot();
  SetClusterHeight();
  SetAttrIndex();
}

void TTreeDrawing::MakeRootByOutgroup(bool PutOnBottom) {
  if (IsRooted || !GetIsOutgroup() || !FRoot || !FRoot->Des1) return;
  // The ancestor search works from Flag, so the tips' outgroup marks are copied there first.
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    FNode[static_cast<size_t>(i)]->Flag = FNode[static_cast<size_t>(i)]->Outgroup;
  TpNode A = SearchCommonAncestor(FRoot);
  // If the common ancestor is the root itself, no branch sets the outgroup apart and the tree is
  // left as it is.
  if (!A || A == FRoot) return;
  MoveRoot(A, true);
  RecomputeAfterReroot();
  // Flags of inner nodes are not kept by the reroot; the outgroup side is
  // the one whose tips are flagged.
  SetNodeFlagFromOTU(FRoot);
  // Brings the outgroup to Des2, the side that GetCurrentOutgroup reports as the outgroup.
  if (FRoot->Des1->Flag) MirrorTree();
  if (PutOnBottom) PutOutgroupOnBottom();
  SetClusterHeight();
}

// Replaces the earlier marks. Flags of inner nodes are cleared too, so only tips named in the list
// start flagged. When no split is found the result is null and no node stays marked.
TpNode TTreeDrawing::MarkInternalOutgroupNodes(const TStringList& Names) {
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    n->Flag = n->IsOTU && Names.IndexOf(n->Name) >= 0;
    n->InternalOutgroup = false;
  }
  TpNode S = FindSplitForFlaggedTips(FRoot, GetNoOfNodes());
  if (S) WalkPreOrder(S, [](TNode* n) { n->InternalOutgroup = true; });
  return S;
}

void TTreeDrawing::MakeRootByInternalOutgroup(const TStringList& Names, bool PutOnBottom) {
  if (IsRooted || !GetIsInternalOutgroup() || !FRoot || !FRoot->Des1) return;
  TpNode S = MarkInternalOutgroupNodes(Names);
  // A return here leaves the topology alone, but the InternalOutgroup marks have already been
  // replaced.
  if (!S || S == FRoot) return;
  MoveRoot(S, false);
  RecomputeAfterReroot();
  if (FRoot->Des1->InternalOutgroup) MirrorTree();
  if (PutOnBottom) PutOutgroupOnBottom();
  SetClusterHeight();
}

void TTreeDrawing::GetInternalOutgroupNames(TStringList& Names) const {
  Names.Clear();
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (FNode[static_cast<size_t>(i)]->InternalOutgroup) Names.Add(FNode[static_cast<size_t>(i)]->Name);
}

// Mirrors when the first side of the root holds an outgroup mark of either kind; the walk stops
// descending once one is found.
void TTreeDrawing::PutOutgroupOnBottom() {
  if (!FRoot || !FRoot->Des1) return;
  bool found = false;
  WalkPreOrder(
      FRoot->Des1,
      [&](TNode* n) {
        if (n->InternalOutgroup || (n->IsOTU && n->Outgroup)) found = true;
      },
      [&](TNode*) { return !found; });
  if (found) MirrorTree();
}

void TTreeDrawing::AddOutgroup(int32_t Index) {
  if (Index >= 1 && Index <= FNoOfOTUs) FNode[static_cast<size_t>(Index)]->Outgroup = true;
}

void TTreeDrawing::RemoveOutgroup(int32_t Index) {
  if (Index >= 1 && Index <= FNoOfOTUs) FNode[static_cast<size_t>(Index)]->Outgroup = false;
}

void TTreeDrawing::SetOutgroup(int32_t Index, bool Value) {
  if (FTreeLoaded && Index >= 1 && Index <= FNoOfOTUs) FNode[static_cast<size_t>(Index)]->Outgroup = Value;
}

bool TTreeDrawing::GetOutgroup(int32_t Index) const {
  return Index >= 1 && Index <= FNoOfOTUs && FNode[static_cast<size_t>(Index)]->Outgroup;
}

bool TTreeDrawing::GetIsOutgroup() const {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (FNode[static_cast<size_t>(i)]->Outgroup) return true;
  return false;
}

// Without an outgroup it falls back to the first node, and to 0 for an empty tree.
int32_t TTreeDrawing::GetFirstOutgroupMemberIndex() const {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (FNode[static_cast<size_t>(i)]->Outgroup) return i;
  return GetNoOfNodes() > 0 ? FNode[1]->Index : 0;
}

// Climbs to the child of the root above the node and asks whether that is Des2. The root itself
// has no such child and gives false.
bool TTreeDrawing::GetCurrentOutgroup(int32_t Index) const {
  TpNode n = GetNode(Index);
  if (!n || !FRoot) return false;
  while (n->Anc && n->Anc != FRoot) n = n->Anc;
  return n->Anc == FRoot && FRoot->Des2 == n;
}

// Overwrites the Flag of the tips as a side effect, so flags set earlier for another search are
// lost.
int32_t TTreeDrawing::GetOutgroupAncestorIndex() {
  if (!FRoot) return 0;
  if (!GetIsOutgroup()) return FRoot->Index;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    FNode[static_cast<size_t>(i)]->Flag = FNode[static_cast<size_t>(i)]->Outgroup;
  TpNode a = SearchCommonAncestor(FRoot);
  return a ? a->Index : FRoot->Index;
}

// Widens the outgroup to the whole cluster: if tips 1 and 3 are marked and their common ancestor
// also holds tip 2, tip 2 becomes an outgroup tip as well.
void TTreeDrawing::MarkOutgroupNodes() {
  if (!FRoot) return;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    FNode[static_cast<size_t>(i)]->Flag = FNode[static_cast<size_t>(i)]->Outgroup;
  TpNode a = SearchCommonAncestor(FRoot);
  if (a) WalkPreOrder(a, [](TNode* n) { n->Outgroup = true; });
}

// Only tips are tested, since MarkOutgroupNodes can mark inner nodes too. With outgroup tips on
// both sides, this and OutgroupIsDes2 are both true.
bool TTreeDrawing::OutgroupIsDes1() const {
  if (!FRoot || !FRoot->Des1) return false;
  bool found = false;
  WalkPreOrder(FRoot->Des1, [&](TNode* n) { found = found || (n->IsOTU && n->Outgroup); });
  return found;
}

bool TTreeDrawing::OutgroupIsDes2() const {
  if (!FRoot || !FRoot->Des2) return false;
  bool found = false;
  WalkPreOrder(FRoot->Des2, [&](TNode* n) { found = found || (n->IsOTU && n->Outgroup); });
  return found;
}

// Turns just the focused node, while FlipAllCluster turns each inner node below it as well. Both
// do nothing on a tip and refresh the drawing themselves, which the sort commands do not.
void TTreeDrawing::FlipCluster() {
  if (!(FNodeFocused || FBranchFocused)) return;
  TpNode n = GetNode(FFocusedIndex);
  if (!n || n->IsOTU || !n->Des1) return;
  std::swap(n->Des1, n->Des2);
  Refresh();
}

void TTreeDrawing::FlipAllCluster() {
  if (!(FNodeFocused || FBranchFocused) || FFocusedIndex <= FNoOfOTUs) return;
  TpNode n = GetNode(FFocusedIndex);
  if (!n) return;
  WalkPreOrder(n, [](TNode* c) {
    if (!c->IsOTU) std::swap(c->Des1, c->Des2);
  });
  Refresh();
}

void TTreeDrawing::SortClusterInOrder() {
  if (FTreeLoaded) SortBranchByOrder(FRoot);
}

void TTreeDrawing::SortClusterForShape() {
  if (FTreeLoaded) SortBranchByFigure(FRoot);
}

void TTreeDrawing::SortTreeByYear() {
  if (FTreeLoaded) SortBranchByYear(FRoot);
}

void TTreeDrawing::SortTreeByContinent() {
  if (FTreeLoaded) SortBranchByContinent(FRoot);
}

void TTreeDrawing::SortTreeByGroup() {
  if (FTreeLoaded) SortBranchByGroup(FRoot);
}

}  // namespace zova
