/*
 * Computes ordinary least-squares branch lengths in closed form from the taxon lists and cut sums
 * of subtrees, and relinks subtrees in place. Link copies a tree into the records, Reroot puts one
 * taxon right below the root, SetSiblings and BuildAll fill what BranchLength reads, and WriteTree
 * copies the result back. Detach and Insert change pointers only, so after a move the caller
 * zeroes the counts of the changed records and calls RebuildBelow before asking for lengths.
 * FStack and FOrder are scratch shared by several methods.
 */
#include "distance/trees/me_nodes.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "common/errors.h"
#include "trees/tree_data.h"

namespace zova {

TMENodeSet::TMENodeSet(int32_t NoOfOTUs) : FN(std::max(2, NoOfOTUs)) {
  FNodes.resize(static_cast<size_t>(2 * FN - 1));
  // Taxa: two cells each; internal records: a count and room for every taxon.
  FMemberCells.assign(static_cast<size_t>(2 * FN) + static_cast<size_t>(FN - 1) * (FN + 1), 0);
  // Every record points into FMemberCells, so it must not be resized later. For 4 taxa it holds 4
  // * 2 + 3 * 5 = 23 cells.
  int32_t* cell = FMemberCells.data();
  for (int32_t i = 0; i < 2 * FN - 1; ++i) {
    FNodes[i].index = i;
    FNodes[i].members = cell;
    cell += i < FN ? 2 : FN + 1;
  }
}

void TMENodeSet::Link(const TTreeData& Tree, int32_t RootIndex) {
  if (Tree.NoOfOTUs() != FN)
    throw EZovaError(fmt::format("A tree of {} taxa was given to a node set of {} taxa", Tree.NoOfOTUs(), FN));
  const int32_t last = 2 * FN - 2;
  for (int32_t i = 0; i <= last; ++i) {
    TMENode& x = FNodes[i];
    x.anc = x.sib = x.des1 = x.des2 = nullptr;
    x.isOTU = i < FN;
    x.done = false;
    x.cutSum = 0.0L;
    x.delta[0] = x.delta[1] = std::numeric_limits<double>::infinity();
    x.blen = i < last ? Tree.GetBLen(i) : 0.0;
    x.members[0] = x.isOTU ? 1 : 0;
    if (x.isOTU) x.members[1] = i;
  }
  for (int32_t k = 0; k < FN - 1; ++k) {
    const TNodeData node = Tree.GetNode(k);
    TMENode& x = FNodes[FN + k];
    for (int32_t d : {node.des1, node.des2})
      if (d < 0 || d > last || d == FN + k || FNodes[d].anc)
        throw EZovaError(fmt::format("The tree's node {} does not have two distinct descendants", FN + k));
    x.des1 = &FNodes[node.des1];
    x.des2 = &FNodes[node.des2];
    x.des1->anc = x.des2->anc = &x;
  }
  FRoot = nullptr;
  if (RootIndex >= FN && RootIndex <= last && !FNodes[RootIndex].anc) FRoot = &FNodes[RootIndex];
  for (int32_t i = FN; i <= last && !FRoot && RootIndex < 0; ++i)
    if (!FNodes[i].anc) FRoot = &FNodes[i];
  if (!FRoot) throw EZovaError("The tree has no root");
  // Each record has at most one parent, so the walk from the root meets every
  // record once exactly when the tree has no detached part.
  int32_t reached = 0;
  FStack.assign(1, FRoot);
  while (!FStack.empty()) {
    TMENode* x = FStack.back();
    FStack.pop_back();
    ++reached;
    if (x->des1) {
      FStack.push_back(x->des1);
      FStack.push_back(x->des2);
    }
  }
  if (reached != 2 * FN - 1) throw EZovaError("The tree's node array does not connect every taxon to the root");
}

// Q must lie below the root. Say q, v1, v2 carry 0.1, 0.2, 0.3 and w, the old root's other child,
// 0.4: v1 takes over 0.1, v2 takes 0.2, w gets the merged 0.7 and q gets 0, so the total stays
// 1.0.
void TMENodeSet::Reroot(int32_t Q, std::vector<int32_t>* BranchMap) {
  TMENode* q = Node(Q);
  TMENode* v1 = q->anc;
  if (v1 == FRoot) {
    if (FRoot->des1 != q) std::swap(FRoot->des1, FRoot->des2);
    return;
  }
  // The path q, v1, ..., vk-1 below the old root.
  std::vector<TMENode*>& path = FOrder;
  path.clear();
  for (TMENode* x = q; x != FRoot; x = x->anc) path.push_back(x);
  if (BranchMap)
    for (TMENode* x : path) (*BranchMap)[x->index] = x->anc->index;
  TMENode* top = path.back();
  TMENode* w = FRoot->des1 == top ? FRoot->des2 : FRoot->des1;
  const double merged = w->blen + top->blen;
  double carried = q->blen;
  for (size_t i = 1; i < path.size(); ++i) {
    TMENode* v = path[i];
    TMENode* oldChild = path[i - 1];
    TMENode* newChild = i + 1 < path.size() ? path[i + 1] : w;
    (v->des1 == oldChild ? v->des1 : v->des2) = newChild;
    newChild->anc = v;
    v->anc = i == 1 ? FRoot : path[i - 1];
    std::swap(v->blen, carried);
  }
  w->blen = merged;
  FRoot->des1 = q;
  FRoot->des2 = v1;
  q->anc = v1->anc = FRoot;
  q->blen = 0.0;
}

// Link clears the sibling pointers and Reroot does not renew them, so this has to follow both
// before BranchLength is used.
void TMENodeSet::SetSiblings() {
  FRoot->sib = nullptr;
  for (int32_t i = FN; i < 2 * FN - 1; ++i) {
    TMENode& x = FNodes[i];
    if (!x.des1) continue;
    x.des1->sib = x.des2;
    x.des2->sib = x.des1;
  }
}

void TMENodeSet::ClearDone() {
  for (TMENode& x : FNodes) x.done = false;
}

long double TMENodeSet::CrossSum(const TMENode* A, const TMENode* B) const {
  const int32_t* la = A->members + 1;
  const int32_t* lb = B->members + 1;
  int32_t na = A->members[0], nb = B->members[0];
  // Either set may supply the rows, depending on the counts, so the matrix must be filled in both
  // triangles.
  if (na > nb) {
    std::swap(la, lb);
    std::swap(na, nb);
  }
  const PDistanceMatrix& D = *FD;
  long double total = 0.0L;
  for (int32_t s = 0; s < na; ++s) {
    const double* row = D[la[s]];
    long double s0 = 0.0L, s1 = 0.0L;
    int32_t t = 0;
    for (; t + 1 < nb; t += 2) {
      s0 += row[lb[t]];
      s1 += row[lb[t + 1]];
    }
    if (t < nb) s0 += row[lb[t]];
    total += s0 + s1;
  }
  return total;
}

// Distances between the two children are in both cut sums but are not cut by X, hence minus twice
// their sum. Taxa 3 apart with distances 5, 6 and 7, 8 to two others give 14 + 18 - 6 = 26 = 5 + 6
// + 7 + 8.
void TMENodeSet::UpdateNode(TMENode* X) {
  const TMENode* a = X->des1;
  const TMENode* b = X->des2;
  int32_t* out = X->members;
  std::copy(a->members + 1, a->members + 1 + a->members[0], out + 1);
  std::copy(b->members + 1, b->members + 1 + b->members[0], out + 1 + a->members[0]);
  out[0] = a->members[0] + b->members[0];
  X->cutSum = a->cutSum + b->cutSum - 2.0L * CrossSum(a, b);
}

void TMENodeSet::BuildAll(const PDistanceMatrix& D) {
  FD = &D;
  for (int32_t i = 0; i < FN; ++i) {
    const double* row = D[i];
    long double s = 0.0L;
    for (int32_t k = 0; k < FN; ++k) s += row[k];
    FNodes[i].cutSum = s;
  }
  // Post-order over the internal records below the root: a pre-order list
  // walked backwards.
  FOrder.clear();
  // The walk leaves out the root and its des1, so des1 must already be a taxon. With two taxa des2
  // is one too and FOrder stays empty.
  FStack.assign(1, FRoot->des2);
  while (!FStack.empty()) {
    TMENode* x = FStack.back();
    FStack.pop_back();
    if (x->isOTU) continue;
    FOrder.push_back(x);
    FStack.push_back(x->des1);
    FStack.push_back(x->des2);
  }
  for (auto it = FOrder.rbegin(); it != FOrder.rend(); ++it) UpdateNode(*it);
}

// The descent stops at a record with a non-zero count, so a cleared record is reached only when
// all records between it and Top are cleared as well.
void TMENodeSet::RebuildBelow(TMENode* Top) {
  for (TMENode* x : {Top->des1, Top->des2}) {
    if (x->isOTU || x->members[0] != 0) continue;
    RebuildBelow(x);
    UpdateNode(x);
  }
}

// A set of taxa and its complement have the same cut sum, so p->cutSum also stands for the subtree
// made of all taxa outside p.
double TMENodeSet::BranchLength(const TMENode* E) const {
  const TMENode* p = E->anc;
  if (!p) return 0.0;
  const long double N = FN;
  if (p == FRoot) {
    const TMENode* q = FRoot->des1;
    if (E == q) return 0.0;
    if (E->isOTU) return static_cast<double>(q->cutSum);  // two taxa: the one distance
    // E carries the whole edge of taxon q. With distances 3 and 4 from q and 5 between the two
    // other taxa, the cut sums are 7, 8 and 9 and the length is (3 * 7 - 8 - 9) / 4 = 1.
    const long double b = E->des1->members[0], c = E->des2->members[0];
    return static_cast<double>(((1 + b + c) * q->cutSum - (1 + b - c) * E->des1->cutSum -
                                (1 - b + c) * E->des2->cutSum) /
                               (4 * b * c));
  }
  const TMENode* S = E->sib;
  if (E->isOTU) {
    const long double c = S->members[0];
    const long double b = N - c - 1;
    return static_cast<double>(((1 + b + c) * E->cutSum - (1 + b - c) * p->cutSum - (1 - b + c) * S->cutSum) /
                               (4 * b * c));
  }
  const TMENode* A1 = E->des1;
  const TMENode* A2 = E->des2;
  const long double b = S->members[0], d = A1->members[0], e = A2->members[0];
  // f counts the taxa outside p and is at least 1, as q is among them. Four taxa on outer branches
  // of 1 with an inner branch of 2 have cut sums of 10 each and E->cutSum 16: above and below are
  // -80, own is 192, and 32 / 16 = 2.
  const long double f = N - d - e - b;
  const long double above = ((2 * b - N) * p->cutSum + (2 * f - N) * S->cutSum) * (b + f) / (b * f);
  const long double below = ((2 * d - N) * A2->cutSum + (2 * e - N) * A1->cutSum) * (d + e) / (d * e);
  const long double own = (N / f + N / b + N / e + N / d - 4) * E->cutSum;
  return static_cast<double>((above + below + own) / (4 * (d + e) * (b + f)));
}

double TMENodeSet::ComputeAllBranchLengths() {
  double total = 0.0;
  for (TMENode& x : FNodes) {
    x.blen = BranchLength(&x);
    total += x.blen;
  }
  return total;
}

void TMENodeSet::WriteTree(TTreeData& Tree, double Value) const {
  if (!Tree.isBLen()) Tree.SetIsBLen(true);
  for (int32_t k = 0; k < FN - 1; ++k) {
    const TMENode& x = FNodes[FN + k];
    Tree.SetNode(k, x.des1->index, x.des2->index);
  }
  double* blen = Tree.BLenArray();
  for (int32_t i = 0; i < 2 * FN - 2; ++i) blen[i] = FNodes[i].blen;
  Tree.Freq = 1.0;
  Tree.Value = Value;
}

// X needs a grandparent, so a child of the root cannot be detached. X->sib keeps its old value
// until Insert.
void TMENodeSet::Detach(TMENode* X) {
  TMENode* J = X->anc;
  TMENode*& slot = J->des1 == X ? J->des2 : J->des1;
  TMENode* S = slot;
  TMENode* G = J->anc;
  (G->des1 == J ? G->des1 : G->des2) = S;
  S->anc = G;
  TMENode* other = G->des1 == S ? G->des2 : G->des1;
  S->sib = other;
  other->sib = S;
  slot = nullptr;
  J->anc = J->sib = nullptr;
}

// T must have a parent. Both children of J are overwritten, so a free joint can carry any detached
// subtree, not just the one it left with.
void TMENodeSet::Insert(TMENode* J, TMENode* X, TMENode* T) {
  TMENode* G = T->anc;
  (G->des1 == T ? G->des1 : G->des2) = J;
  J->anc = G;
  J->des1 = X;
  J->des2 = T;
  X->anc = T->anc = J;
  X->sib = T;
  T->sib = X;
  TMENode* other = G->des1 == J ? G->des2 : G->des1;
  J->sib = other;
  other->sib = J;
}

}  // namespace zova
