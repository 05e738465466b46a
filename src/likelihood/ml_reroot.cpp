// TMLTree: moving the root. The two root branches act as one branch whose
// length one side carries; the other side has length 0 and is held fixed.

#include <cmath>

#include "likelihood/likelihood_tree.h"

namespace zova {

namespace {

// Gives the root branch to des1 (Des1Keeps) or to des2.
void GiveRootBranch(TMLTreeNode* R, bool Des1Keeps) {
  TMLTreeNode* Keep = Des1Keeps ? R->des1 : R->des2;
  TMLTreeNode* Zero = Des1Keeps ? R->des2 : R->des1;
  Keep->blen += Zero->blen;
  Zero->blen = 0.0L;
  Keep->SetASE(Keep->GetASE() + Zero->GetASE());
  Zero->SetASE(0.0L);
  Zero->FixBLen = true;
}

long double Reach(const TMLTreeNode* v) {
  if (v->OTU()) return v->blen;
  const long double a = Reach(v->des1), b = Reach(v->des2);
  return v->blen + (a > b ? a : b);
}

}  // namespace

void TMLTree::ChangeRoot(TMLTreeNode* X) {
  TMLTreeNode* R = Root;
  if (!X || X == R) return;
  if (X->anc == R) {
    if (R->des2 == X) std::swap(R->des1, R->des2);
    GiveRootBranch(R, X->flag);
    return;
  }
  const long double Total = R->des1->blen + R->des2->blen;
  const double St = R->des1->stats > R->des2->stats ? R->des1->stats : R->des2->stats;
  const bool Fixed = R->des1->FixBLen && R->des2->FixBLen;

  // Reverse the path from X's parent up to the root.
  TMLTreeNode* P = X->anc;
  long double CarryB = X->blen;
  double CarryS = X->stats;
  bool CarryF = X->FixBLen;
  TMLTreeNode* Below = X;
  TMLTreeNode* C = P;
  TMLTreeNode* NewParent = nullptr;  // C's parent after the reversal
  while (C != R) {
    TMLTreeNode* OldParent = C->anc;
    std::swap(C->blen, CarryB);
    std::swap(C->stats, CarryS);
    std::swap(C->FixBLen, CarryF);
    // The slot that held the node below now holds the old parent.
    if (C->des1 == Below)
      C->des1 = OldParent;
    else
      C->des2 = OldParent;
    NewParent = (Below == X) ? nullptr : Below;
    C->anc = NewParent;
    Below = C;
    C = OldParent;
  }
  // Below is the node just under R on the path (A); D is R's other child.
  TMLTreeNode* A = Below;
  TMLTreeNode* D = (R->des1 == A) ? R->des2 : R->des1;
  D->anc = A;
  D->blen = Total;
  D->stats = St;
  D->FixBLen = Fixed;
  if (A->des1 == R)
    A->des1 = D;
  else
    A->des2 = D;

  // R goes onto the branch between X and P.
  P->anc = R;
  P->blen = X->blen;
  P->stats = X->stats;
  P->FixBLen = X->FixBLen;
  X->anc = R;
  X->blen = 0.0L;
  R->des1 = X;
  R->des2 = P;
  R->anc = nullptr;
  GiveRootBranch(R, X->flag);
  SetSizeDepth();
  Initialized = false;
}

void TMLTree::ChangeRootWithBalancedBLens(TMLTreeNode* X) {
  if (X->anc != Root) ChangeRoot(X);
  TMLTreeNode* d1 = Root->des1;
  TMLTreeNode* d2 = Root->des2;
  const long double h1 = Reach(d1), h2 = Reach(d2);
  const long double d = std::fabs(h2 - h1);
  if (d1->blen > d) {
    d1->blen -= 0.5L * d;
    d2->blen = 0.5L * d;
  } else if (d2->blen > d) {
    d1->blen = 0.5L * d;
    d2->blen -= 0.5L * d;
  } else if (h1 < h2) {
    d1->blen += d2->blen;
    d2->blen = 0.0L;
  } else {
    d2->blen += d1->blen;
    d1->blen = 0.0L;
  }
}

int32_t TMLTree::FlagOutgroupNodes() {
  for (int32_t i = 0; i < 2 * NoOfSeqs - 1; ++i) Node[static_cast<size_t>(i)]->flag = false;
  int32_t Count = 0;
  for (int32_t i = 0; i < NoOfSeqs; ++i) {
    TMLTreeNode* v = Node[static_cast<size_t>(i)].get();
    if (!v->outgroup) continue;
    ++Count;
    v->flag = true;
    while (v->anc && !v->anc->flag) {
      v = v->anc;
      v->flag = true;
    }
  }
  return Count;
}

void TMLTree::ChangeRootByOutgroup() {
  FlagOutgroupNodes();
  TMLTreeNode* Target = nullptr;
  if (!Root->flag) {
    Target = Root;
  } else if (Root->des1->flag && Root->des2->flag) {
    int32_t Best = 0;
    auto Walk = [&](auto&& Self, TMLTreeNode* v) -> void {
      if (v->flag) {
        if (!v->OTU()) {
          Self(Self, v->des1);
          Self(Self, v->des2);
        }
      } else if (!v->OTU()) {
        if (v->size > Best) {
          Target = v;
          Best = v->size;
        }
      } else if (Best == 0) {
        Target = v;
        Best = 1;
      }
    };
    Walk(Walk, Root);
  } else {
    auto Walk = [&](auto&& Self, TMLTreeNode* v) -> void {
      if (v->OTU()) {
        if (v->flag) Target = v;
        return;
      }
      if (v->des1->flag) Self(Self, v->des1);
      if (v->des2->flag) Self(Self, v->des2);
      if (v->des1->flag && v->des2->flag) Target = v;
    };
    Walk(Walk, Root->des1->flag ? Root->des1 : Root->des2);
  }
  ChangeRoot(Target);
}

void TMLTree::ChangeRootOnMidPoint() {
  int32_t Best = Root->size;
  TMLTreeNode* Target = nullptr;
  for (int32_t i = NoOfSeqs; i < 2 * NoOfSeqs - 1; ++i) {
    TMLTreeNode* v = Node[static_cast<size_t>(i)].get();
    if (v == Root) continue;
    const int32_t Diff = std::abs(v->size - Root->size / 2);
    if (Diff < Best) {
      Target = v;
      Best = Diff;
    }
  }
  ChangeRoot(Target);
}

bool TMLTree::HasOutgroupInClade(const TMLTreeNode* X) const {
  if (X->outgroup) return true;
  if (X->OTU()) return false;
  return HasOutgroupInClade(X->des1) || HasOutgroupInClade(X->des2);
}

}  // namespace zova
