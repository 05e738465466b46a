#include <cfloat>
#include <cmath>

#include "common/number_format.h"
#include "data/otu_info.h"
#include "treedraw/tree_proc.h"
#include "treedraw/tree_walk.h"
#include "trees/simple_tree_node.h"

namespace zova {

namespace {

// The child slot of Parent that holds Child.
template <class NodeT>
NodeT*& SlotOf(NodeT* Parent, NodeT* Child) {
  return Parent->Des1 == Child ? Parent->Des1 : Parent->Des2;
}

TBranch WithSwappedMaxLens(TBranch B) {
  std::swap(B.MaxLen1, B.MaxLen2);
  return B;
}

// The root slides along its two branches: the share moved goes from X's
// branch to its sibling's, keeping their sum.
void SlideRoot(TpNode Root, TpNode X, bool Midpoint) {
  if (Midpoint) {
    TpNode other = X == Root->Des1 ? Root->Des2 : Root->Des1;
    if (other->Branch.MaxLen2 > X->Branch.MaxLen2) X = other;
  }
  TpNode S = X == Root->Des1 ? Root->Des2 : Root->Des1;
  const double L = X->Branch.Length;
  const double M1 = X->Branch.MaxLen1;
  const double M2 = X->Branch.MaxLen2;
  double moved = 0.0;
  double kept = L;
  if (Midpoint) {
    if (std::fabs(M1 - M2) <= L) {
      const double h = (M1 + M2 - L) * 0.5;
      moved = M2 - h;
      kept = M1 - h;
    }
  } else {
    moved = L * 1 / 10;
    kept = L * 9 / 10;
  }
  S->Branch.Length += moved;
  S->Branch.MaxLen2 += moved;
  X->Branch.Length = kept;
  X->Branch.MaxLen2 -= moved;
}

}  // namespace

void ChangeRoot(TpNode Root, TpNode Node, bool Midpoint, bool KeepRootChild) {
  if (!Root || !Node || Node == Root || !Root->Des1 || !Root->Des2) return;
  if (Node->Anc == Root) {
    if (!KeepRootChild) SlideRoot(Root, Node, Midpoint);
    return;
  }
  // The path from Node up to T, the child of the root above it.
  std::vector<TpNode> path;
  TpNode y = Node;
  while (y && y->Anc != Root) {
    path.push_back(y);
    y = y->Anc;
  }
  if (!y) return;  // Node is not below Root
  path.push_back(y);
  TpNode T = y;
  const bool side1 = Root->Des1 == T;
  TpNode S = side1 ? Root->Des2 : Root->Des1;
  TpNode X = Node;
  TpNode P = X->Anc;

  // 1. Orient the path: the path child becomes Des2 on side 1, Des1 on side 2.
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    TpNode y = path[i];
    TpNode a = y->Anc;
    if (side1 ? a->Des1 == y : a->Des2 == y) std::swap(a->Des1, a->Des2);
  }

  // 2. The branch that replaces the old root's two branches.
  TBranch merged = S->Branch;
  const TBranch& b1 = Root->Des1->Branch;
  const TBranch& b2 = Root->Des2->Branch;
  merged.Length = b1.Length + b2.Length;
  merged.SE = b1.SE + b2.SE;
  merged.MaxLen2 = T->Branch.MaxLen1;
  merged.Stats = std::max(b1.Stats, b2.Stats);
  merged.Stats2 = std::max(b1.Stats2, b2.Stats2);
  merged.MeanBcl = std::max(b1.MeanBcl, b2.MeanBcl);

  // 3. Reverse the path from P up to T.
  std::vector<TBranch> oldBranch(path.size());
  std::vector<TpNode> oldAnc(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    oldBranch[i] = path[i]->Branch;
    oldAnc[i] = path[i]->Anc;
  }
  for (size_t i = 1; i < path.size(); ++i) {
    TpNode y = path[i];
    TpNode below = path[i - 1];
    y->Branch = WithSwappedMaxLens(oldBranch[i - 1]);
    SlotOf(y, below) = oldAnc[i];
    y->Anc = below;
  }
  // 4. The old root leaves; S hangs where R was below T.
  S->Anc = T;
  S->Branch = merged;
  SlotOf(T, Root) = S;
  // 5. The root is put back between P and X.
  P->Anc = Root;
  X->Anc = Root;
  if (side1) {
    Root->Des1 = X;
    Root->Des2 = P;
  } else {
    Root->Des1 = P;
    Root->Des2 = X;
  }
  // 6. X's old branch is split between the two new root branches.
  const TBranch xb = oldBranch[0];
  const double L = xb.Length;
  const double M1 = xb.MaxLen1;
  const double M2 = xb.MaxLen2;
  double pLen;
  double xLen;
  if (std::fabs(M1 - M2) <= L) {
    const double h = (M1 + M2 - L) * 0.5;
    pLen = M2 - h;
    xLen = M1 - h;
  } else if (M1 + M2 != 0.0) {
    pLen = L * M2 / (M1 + M2);
    xLen = L * M1 / (M1 + M2);
  } else {  // only with negative lengths; halves keep the numbers finite
    pLen = L * 0.5;
    xLen = L * 0.5;
  }
  P->Branch = xb;
  P->Branch.Length = pLen;
  P->Branch.MaxLen1 = M2;
  P->Branch.MaxLen2 = M1 - xLen;
  X->Branch = xb;
  X->Branch.Length = xLen;
  X->Branch.MaxLen1 = M1;
  X->Branch.MaxLen2 = M2 - pLen;
}

void ChangeRootSimple(TSimpleTreeNode*& Root, TSimpleTreeNode*& Node) {
  TSimpleTreeNode* R = Root;
  TSimpleTreeNode* X = Node;
  if (!R || !X || X == R || X->Ancestor == R || !R->Des1 || !R->Des2) return;
  std::vector<TSimpleTreeNode*> path;
  TSimpleTreeNode* y = X;
  while (y && y->Ancestor != R) {
    path.push_back(y);
    y = y->Ancestor;
  }
  if (!y) return;
  path.push_back(y);  // T, the child of the root on the path
  TSimpleTreeNode* T = y;
  const bool side1 = R->Des1 == T;
  TSimpleTreeNode* S = side1 ? R->Des2 : R->Des1;
  TSimpleTreeNode* P = X->Ancestor;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    TSimpleTreeNode* c = path[i];
    TSimpleTreeNode* a = c->Ancestor;
    if (side1 ? a->Des1 == c : a->Des2 == c) std::swap(a->Des1, a->Des2);
  }
  std::vector<TSimpleTreeNode*> oldAnc(path.size());
  for (size_t i = 0; i < path.size(); ++i) oldAnc[i] = path[i]->Ancestor;
  for (size_t i = 1; i < path.size(); ++i) {
    TSimpleTreeNode* c = path[i];
    TSimpleTreeNode* below = path[i - 1];
    SlotOf(c, below) = oldAnc[i];
    c->Ancestor = below;
  }
  S->Ancestor = T;
  SlotOf(T, R) = S;
  P->Ancestor = R;
  X->Ancestor = R;
  R->Des1 = side1 ? X : P;
  R->Des2 = side1 ? P : X;
}

bool GetEarliestAndLatestDates(TpNode Node, TDateTime& Earliest, TDateTime& Latest) {
  if (!Node) return false;
  double earliest = DBL_MAX;
  double latest = -DBL_MAX;
  WalkPostOrder(Node, [&](TNode* n) {
    if (!n->IsOTU || !n->OtuInfo || !n->OtuInfo->GetHasDateInfo()) return;
    TDateTime d = 0;
    if (!TryEncodeDate(n->OtuInfo->GetYear(), n->OtuInfo->GetMonth(), n->OtuInfo->GetDay(), d)) return;
    if (std::floor(d) > std::floor(latest)) latest = d;
    if (std::floor(d) < std::floor(earliest)) earliest = d;
  });
  if (!(earliest < DBL_MAX && latest > -DBL_MAX)) return false;
  Earliest = earliest;
  Latest = latest;
  return true;
}

bool GetEarliestAndLatestDates(TpNode Node, std::string& Earliest, std::string& Latest) {
  TDateTime e = 0;
  TDateTime l = 0;
  if (!GetEarliestAndLatestDates(Node, e, l)) return false;
  Latest = DateToStr(l);
  Earliest = DateToStr(e);
  return true;
}

void GetTipDistancesFromAncestor(TpNode Ancestor, std::vector<TpNode>& List) {
  List.clear();
  if (!Ancestor) return;
  Ancestor->AncDistance = 0.0L;
  WalkPreOrder(Ancestor, [&](TNode* n) {
    if (n != Ancestor) n->AncDistance = n->Anc->AncDistance + static_cast<long double>(n->Branch.Length);
    if (n->IsOTU) List.push_back(n);
  });
}

std::string FormatScaleNumber(double Value, int32_t Decimals) {
  const int32_t d = std::clamp(Decimals, 2, 8);
  std::string s = FormatFixed(Value, 8);
  const size_t dot = s.find('.');
  if (dot == std::string::npos) return s + ".00";
  while (static_cast<int32_t>(s.size() - dot - 1) > d && s.back() == '0') s.pop_back();
  return s;
}

}  // namespace zova
