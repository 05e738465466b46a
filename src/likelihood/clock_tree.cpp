// Clock trees of the likelihood tree: the first clock tree from the
// divergence-time engine, node heights optimised by likelihood, anchoring
// on calibration bounds and the way back to a tree without a clock.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "likelihood/likelihood_tree.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

constexpr long double ClockEps = 1e-12L;

// The engine roots on the outgroup again whatever happened.
struct TRootingRestore {
  TVelocronComputer& E;
  ~TRootingRestore() { E.SetRootOnOutgroup(true); }
};

// The taxa on one side of the root (of its first child), as flags.
std::vector<char> RootSide(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<char> Side(static_cast<size_t>(n), 0);
  const int32_t Root = Tree.RootIndex();
  if (Root < n) return Side;
  std::vector<int32_t> Stack{Tree.GetNode(Root - n).des1};
  while (!Stack.empty()) {
    const int32_t v = Stack.back();
    Stack.pop_back();
    if (v < 0 || v >= 2 * n - 1) continue;
    if (v < n) {
      Side[static_cast<size_t>(v)] = 1;
      continue;
    }
    const TNodeData d = Tree.GetNode(v - n);
    Stack.push_back(d.des1);
    Stack.push_back(d.des2);
  }
  return Side;
}

// Same place of the root: the taxa below one side match, or their complement.
bool SameRoot(const TTreeData& a, const TTreeData& b) {
  const std::vector<char> A = RootSide(a), B = RootSide(b);
  if (A.size() != B.size()) return false;
  bool Same = true, Complement = true;
  for (size_t i = 0; i < A.size(); ++i) {
    Same = Same && A[i] == B[i];
    Complement = Complement && A[i] != B[i];
  }
  return Same || Complement;
}

}  // namespace

TVelocronComputer& TMLTree::Clock() {
  if (!VelocronComputer) VelocronComputer = std::make_unique<TVelocronComputer>();
  return *VelocronComputer;
}

long double TMLTree::NodeHeight(int32_t Index) const {
  return VelocronComputer ? VelocronComputer->NodeHeight(Index) : 0.0L;
}

void TMLTree::SetPropagateConstraints(bool Value) { Clock().SetPropagateConstraints(Value); }

std::unique_ptr<TTreeData> TMLTree::TakeTreeForClock(const TTreeData& Tree) {
  auto T = std::make_unique<TTreeData>(NoOfSeqs, true, true, false);
  GetTreeData(*T);
  // The same unrooted tree rooted elsewhere is another clock tree.
  if (!T->Identical(Tree) || !SameRoot(*T, Tree)) {
    T->Assign(Tree);
    InitNodeData(*T);
    RestoreOriginalRoot();
    Initialize(false, true);
  } else {
    for (int32_t i = 0; i < NoOfSeqs; ++i) T->SetIsOutgroupMember(i, Tree.IsOutgroupMember(i));
    T->AssignDataCoverage(Tree);
  }
  return T;
}

void TMLTree::TransferClockTimes(TTreeData& Tree) {
  const TVelocronComputer& E = *VelocronComputer;
  GetTreeData(Tree);
  Tree.SetIsBLen(true);
  Tree.SetIsSE(true);
  for (int32_t i = 0; i < E.NumNodes(); ++i) {
    const TVelocronTreeNode* v = E.GetNode(i);
    if (!v->anc) continue;
    Tree.SetBLen(i, static_cast<double>(v->anc->height - v->height));
    Tree.SetSE(i, static_cast<double>(std::sqrt(v->vh)));
  }
  for (int32_t i = 0; i < NoOfSeqs - 1 && i < static_cast<int32_t>(Tree.DataCoverage().size()); ++i)
    Tree.SetDataCoverage(i, E.GetNode(NoOfSeqs + i)->DataCoverage);
}

int32_t TMLTree::MakeClockTree(TTreeData& Tree, bool OptimizeHeights, const TCheckCancelFunc& CheckCancel,
                               const std::vector<long double>& SampleTimes, long double MaxRateRatio) {
  int32_t Result = 0;
  const int32_t Limit = 10 * MaxIter;
  TVelocronComputer& E = Clock();
  E.SetMaxRateRatio(MaxRateRatio);
  TRootingRestore Restore{E};
  std::unique_ptr<TTreeData> T = TakeTreeForClock(Tree);
  if (NeedsRootedOnOutgroup)
    ChangeRootByOutgroup();
  else
    E.SetRootOnOutgroup(false);
  long double SumOfTimes = 0;
  for (int32_t i = 0; i < NoOfSeqs && i < static_cast<int32_t>(SampleTimes.size()); ++i)
    SumOfTimes += SampleTimes[static_cast<size_t>(i)];
  std::unique_ptr<TTreeData> R = SumOfTimes > 1e-12L ? E.ComputeVelocronBLens(*T, SampleTimes, MaxRateRatio)
                                                      : E.ComputeVelocronBLens(*T, MaxRateRatio);
  if (!R) throw EZovaError("Velocron analysis failed: " + E.GetMessages().Text());
  if (!OptimizeHeights) {
    InitNodeData(*R);
    RestoreOriginalRoot();
    Initialize(true, true);
    TransferClockTimes(Tree);
    return Result;
  }
  // A first clock: each node at the larger of the two means of its
  // children's tops, at least 1 / sites above each child.
  std::vector<TMLTreeNode*> Order;
  AppendPostOrder(Root, Order);
  for (auto& p : Node)
    if (p && p->OTU()) p->height = 0;
  const long double m = 1.0 / static_cast<double>(NoOfSites);
  for (TMLTreeNode* v : Order) {
    const long double a = v->des1->blen + v->des1->height, b = v->des2->blen + v->des2->height;
    long double h = std::max((a + b) / 2, std::sqrt(a * b));
    if (h - v->des1->height < m) h = v->des1->height + m;
    if (h - v->des2->height < m) h = v->des2->height + m;
    v->height = h;
    v->des1->blen = h - v->des1->height;
    v->des2->blen = h - v->des2->height;
  }
  Initialize(true, true);
  const long double delta = 0.001L;
  int32_t Pass = 0;
  for (;;) {
    const long double Prev = LogLikelihood();
    Result = IterateAllHeights(Pass % 6 < 3, delta);
    if (Pass % 4 == 0) OptimizeParameters();
    ++Pass;
    if (CheckCancel && CheckCancel(static_cast<int32_t>(std::lround(100.0 * Pass / Limit)), "Optimizing ML tree"))
      Pass = Limit;
    if (deltaL > std::fabs(LogLikelihood() - Prev) || Pass >= Limit) break;
  }
  OptimizeParameters();
  if (CheckCancel) CheckCancel(100, "Optimizing ML tree");
  GetTreeData(Tree);
  return Result;
}

void TMLTree::RestoreOriginalRoot() {
  // The likelihood tree roots itself on its longest tip branch; a clock
  // needs the given root back.
  const int32_t d1 = Root->des1->index;
  if (d1 == OrigRootDes1 || d1 == OrigRootDes2) return;
  TMLTreeNode* a = Node[static_cast<size_t>(OrigRootDes1)].get();
  TMLTreeNode* b = Node[static_cast<size_t>(OrigRootDes2)].get();
  if (a->anc == b)
    ChangeRootWithBalancedBLens(a);
  else if (b->anc == a)
    ChangeRootWithBalancedBLens(b);
}

void TMLTree::SetClockLength(TMLTreeNode* v, long double b) { Model().ComputeProbOfNode(v->Prob, b); }

long double TMLTree::ClockLogLikelihood() { return ResetL1(); }

void TMLTree::IterateHeightOfNode(TMLTreeNode* N, long double& lnL, long double delta) {
  TMLTreeNode* D1 = N->des1;
  TMLTreeNode* D2 = N->des2;
  TMLTreeNode* A = N->anc;
  long double L0 = lnL;
  // The interval the node may take (from its higher child to its parent):
  // a node resting on a bound can still leave it (the base shift below).
  const long double Room = (A ? A->height : N->height) - std::max(D1->height, D2->height);
  if (Room < ClockEps) return;
  const long double d = delta * Room / 2;
  long double b0 = N->blen, b1 = D1->blen, b2 = D2->blen;
  auto Set = [&](long double x0, long double x1, long double x2) {
    if (A) SetClockLength(N, x0);
    SetClockLength(D1, x1);
    SetClockLength(D2, x2);
  };
  auto Store = [&] {
    if (A) N->blen = b0;
    D1->blen = b1;
    D2->blen = b2;
  };
  auto Height = [&] { N->height = ((D1->blen + D1->height) + (D2->blen + D2->height)) / 2; };
  // Room for steps of d both ways.
  bool Shifted = true;
  if (!A && (b1 < d || b2 < d)) {
    b1 += d;
    b2 += d;
  } else if (A && b0 < d) {
    b0 += d;
    b1 -= d;
    b2 -= d;
  } else if (A && (b1 < d || b2 < d)) {
    b0 -= d;
    b1 += d;
    b2 += d;
  } else {
    Shifted = false;
  }
  if (Shifted) {
    Set(b0, b1, b2);
    lnL = ClockLogLikelihood();
    if (lnL > L0) {
      Store();
      Height();
    }
    L0 = lnL;
  }
  Set(b0 - d, b1 + d, b2 + d);
  const long double Lup = ClockLogLikelihood();
  Set(b0 + d, b1 - d, b2 - d);
  const long double Ldown = ClockLogLikelihood();
  const long double h = (Lup - L0) - (L0 - Ldown);
  long double t = 0;
  if (h < 0) {
    t = (Lup - Ldown) * d * 0.5L / h;
    if (A && b0 < -t) t = -b0;
    if (b1 < t) t = b1;
    if (b2 < t) t = b2;
  }
  if (A) b0 += t;
  b1 -= t;
  b2 -= t;
  Set(b0, b1, b2);
  lnL = ClockLogLikelihood();
  if (lnL > L0) {
    Store();
  } else {
    Set(N->blen, D1->blen, D2->blen);
    lnL = ClockLogLikelihood();
  }
  Height();
}

void TMLTree::ScaleHeights(long double f) {
  std::vector<TMLTreeNode*> Order;
  AppendPostOrder(Root, Order);
  for (TMLTreeNode* v : Order) {
    v->height *= f;
    v->des1->blen = v->height - v->des1->height;
    v->des2->blen = v->height - v->des2->height;
  }
}

int32_t TMLTree::IterateAllHeights(bool Reverse, long double delta) {
  int32_t Count = 0;
  std::vector<std::pair<TMLTreeNode*, bool>> Stack{{Root, false}};
  long double lnL = LogLikelihood();
  while (!Stack.empty()) {
    auto [v, Expanded] = Stack.back();
    Stack.pop_back();
    if (v->OTU()) {
      ++Count;
      continue;
    }
    if (!Expanded) {
      Stack.push_back({v, true});
      TMLTreeNode* First = Reverse ? v->des2 : v->des1;
      TMLTreeNode* Second = Reverse ? v->des1 : v->des2;
      Stack.push_back({Second, false});
      Stack.push_back({First, false});
      continue;
    }
    IterateHeightOfNode(v, lnL, delta);
  }
  SetLogLikelihood(lnL);
  // One common factor on every height; kept only when it does not lower
  // the likelihood.
  const long double e = delta;
  const long double L0 = LogLikelihood();
  ScaleHeights(1 + e);
  ResetProb();
  const long double L1 = ResetL1();
  ScaleHeights((1 - e) / (1 + e));
  ResetProb();
  const long double L2 = ResetL1();
  const long double h = (L1 - L0) - (L0 - L2);
  long double s = h < 0 ? e * (L2 - L1) * 0.5L / h : 0;
  s = std::clamp(s, -0.1L, 0.1L);
  ScaleHeights((1 + s) / (1 - e));
  ResetProb();
  const long double L = ResetL1();
  if (L >= L0) {
    SetLogLikelihood(L);
  } else {
    ScaleHeights(1 / (1 + s));
    ResetProb();
    SetLogLikelihood(ResetL1());
  }
  return Count;
}

bool TMLTree::AnchorClockTree(TTreeData& Tree, TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes,
                              long double MaxRateRatio) {
  TVelocronComputer& E = Clock();
  std::unique_ptr<TTreeData> T = TakeTreeForClock(Tree);
  ChangeRootByOutgroup();
  std::unique_ptr<TTreeData> R = E.ComputeVelocronBLens(*T, MaxRateRatio);
  if (!R || !AnchorClockTree(MinTimes, MaxTimes)) return false;
  TransferClockTimes(Tree);
  return true;
}

bool TMLTree::AnchorClockTree(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes) {
  return Clock().AnchorClockTree(MinTimes, MaxTimes) != nullptr;
}

void TMLTree::MakeNonClockTree(const TTreeData& Tree) {
  InitNodeData(Tree);
  if (!Initialized) Initialize(true, true);
  OptimizeParameters();
  for (auto& p : Node)
    if (p && !p->OTU()) p->vb = std::fabs(p->vb);
}

}  // namespace zova
