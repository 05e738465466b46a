// Clock trees of the likelihood tree: the first clock tree from the
// divergence-time engine, node heights optimised by likelihood, anchoring
// on calibration bounds and the way back to a tree without a clock.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/line_maximize.h"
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
    RequireLikelySites();
    TransferClockTimes(Tree);
    return Result;
  }
  FirstClockHeights();
  Initialize(true, true);
  Result = FitClockHeights(CheckCancel, 200);
  RequireLikelySites();
  if (CheckCancel) CheckCancel(100, "Optimizing ML tree");
  GetTreeData(Tree);
  return Result;
}

void TMLTree::FirstClockHeights() {
  // A tree that is a clock tree already keeps its heights exactly: the fit
  // starts where it was given (at an optimum, it stays there). Otherwise
  // each node sits at the larger of the two means of its children's tops,
  // at least 1 / sites above each child.
  std::vector<TMLTreeNode*> Order;
  AppendPostOrder(Root, Order);
  for (auto& p : Node)
    if (p && p->OTU()) p->height = 0;
  const bool Clocklike = IsClockTree(Order);
  const long double m = Clocklike ? 0.0L : 1.0 / static_cast<double>(NoOfSites);
  for (TMLTreeNode* v : Order) {
    const long double a = v->des1->blen + v->des1->height, b = v->des2->blen + v->des2->height;
    long double h = !Clocklike ? std::max((a + b) / 2, std::sqrt(a * b)) : v == Root ? (a + b) / 2 : std::max(a, b);
    if (h - v->des1->height < m) h = v->des1->height + m;
    if (h - v->des2->height < m) h = v->des2->height + m;
    v->height = h;
    v->des1->blen = h - v->des1->height;
    v->des2->blen = h - v->des2->height;
  }
}

bool TMLTree::IsClockTree(const std::vector<TMLTreeNode*>& PostOrder) const {
  // Both children of every node end at one height, to the precision of a
  // tree read from text; tips at 0. The root's place on its edge is not the
  // likelihood tree's to keep (it moves the root freely on that edge), so
  // there the edge need only span the two heights.
  std::vector<long double> Top(Node.size(), 0.0L);
  for (TMLTreeNode* v : PostOrder) {
    const long double h1 = Top[static_cast<size_t>(v->des1->index)], h2 = Top[static_cast<size_t>(v->des2->index)];
    const long double a = v->des1->blen + h1, b = v->des2->blen + h2;
    const long double Eps = 1e-9L * std::max(1.0L, std::max(a, b));
    if (v->des1->blen < 0 || v->des2->blen < 0) return false;
    if (v == Root ? std::fabs(h1 - h2) > v->des1->blen + v->des2->blen + Eps : std::fabs(a - b) > Eps) return false;
    Top[static_cast<size_t>(v->index)] = v == Root ? (a + b) / 2 : std::max(a, b);
  }
  return true;
}

int32_t TMLTree::FitClockHeights(const TCheckCancelFunc& CheckCancel, int32_t MaxRounds) {
  // Heights and parameters in rounds until a whole round gains almost
  // nothing: a fit that stops while the likelihood still climbs is a wrong
  // answer, not a cheaper one.
  int32_t Result = 0;
  const long double Tol = 1e-6L;
  // The start reported first: the first heights, before any round.
  if (CheckCancel && CheckCancel(0, "Optimizing ML tree")) return Result;
  for (int32_t Round = 0; Round < MaxRounds; ++Round) {
    const long double Prev = LogLikelihood();
    Result = IterateAllHeights(Round % 2 == 1, 1e-6L);
    OptimizeParameters();
    if (CheckCancel && CheckCancel(static_cast<int32_t>(std::lround(100.0 * (Round + 1) / MaxRounds)),
                                   "Optimizing ML tree"))
      break;
    if (LogLikelihood() - Prev < Tol) break;
  }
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

long double TMLTree::ClockLikelihoodAfterMoving(const std::vector<TMLTreeNode*>& Moved) {
  for (TMLTreeNode* v : Moved) {
    for (TMLTreeNode* c : {v->des1, v->des2}) {
      c->blen = v->height - c->height;
      SetClockLength(c, c->blen);
    }
    if (v->anc) {
      v->blen = v->anc->height - v->height;
      SetClockLength(v, v->blen);
    }
  }
  // Moved is a clade in post-order (its top last): only its partials and
  // those of the top's ancestors change, so only they are recomputed, not
  // the whole tree. A table that underflows takes the whole-tree pass,
  // which repairs it.
  if (Moved.empty()) return ClockLogLikelihood();
  for (TMLTreeNode* v : Moved)
    if (!ComputeL1OfNode(v)) return ClockLogLikelihood();
  for (TMLTreeNode* v = Moved.back()->anc; v; v = v->anc)
    if (!ComputeL1OfNode(v)) return ClockLogLikelihood();
  return ComputeLogLikelihood();
}

void TMLTree::IterateHeightOfNode(TMLTreeNode* N, long double& lnL, long double delta) {
  // The node alone, between its higher child and its parent (the root has
  // no upper bound: its range grows with its height), and no branch at it
  // longer than the fit's bound.
  const long double h = N->height;
  const long double Lo = std::max({N->des1->height, N->des2->height, N->anc ? N->anc->height - MaxBranchLength : 0.0L});
  const long double Hi = std::min(N->anc ? N->anc->height : Lo + 10 * (h - Lo) + 1e-3L,
                                  std::min(N->des1->height, N->des2->height) + MaxBranchLength);
  if (Hi - Lo < ClockEps) return;
  const std::vector<TMLTreeNode*> Moved{N};
  auto f = [&](long double x) {
    N->height = x;
    return ClockLikelihoodAfterMoving(Moved);
  };
  const long double Start = std::clamp(h, Lo, Hi);
  const TLineMaximum M = LineMaximize(f, Lo, Hi, Start, lnL, std::max((Hi - Lo) * 0.05L, ClockEps),
                                      std::max(delta * (Hi - Lo), ClockEps));
  lnL = f(M.X);
}

void TMLTree::ScaleSubtreeOfNode(TMLTreeNode* N, long double& lnL, long double delta) {
  // Every height below the node and its own by one factor: moves the
  // correlated heights of a clade together, which single nodes cannot.
  // At the root this is the common scaling of all heights.
  std::vector<TMLTreeNode*> Moved;
  AppendPostOrder(N, Moved);
  std::vector<long double> Orig(Moved.size());
  for (size_t i = 0; i < Moved.size(); ++i) Orig[i] = Moved[i]->height;
  const long double h = N->height;
  if (h < ClockEps) return;
  // No branch below the node, nor the one above it, past the fit's bound.
  long double Longest = 0.0L;  // of the branches the factor scales: those below the node
  for (const TMLTreeNode* v : Moved)
    for (const TMLTreeNode* c : {v->des1, v->des2}) Longest = std::max(Longest, v->height - c->height);
  long double Hi = N->anc ? N->anc->height / h : 10.0L;
  long double Lo = 0.01L;
  if (Longest > 0.0L) Hi = std::min(Hi, MaxBranchLength / Longest);
  if (N->anc) Lo = std::max(Lo, (N->anc->height - MaxBranchLength) / h);
  if (Hi - 1 < 0 || Hi - Lo < ClockEps) return;
  auto f = [&](long double x) {
    for (size_t i = 0; i < Moved.size(); ++i) Moved[i]->height = Orig[i] * x;
    return ClockLikelihoodAfterMoving(Moved);
  };
  const long double Start = std::min(1.0L, Hi);
  const TLineMaximum M = LineMaximize(f, Lo, Hi, Start, lnL, 0.05L, std::max(delta, ClockEps));
  lnL = f(M.X);
}

int32_t TMLTree::IterateAllHeights(bool Reverse, long double delta) {
  std::vector<TMLTreeNode*> Order;
  AppendPostOrder(Root, Order);
  if (Reverse) std::reverse(Order.begin(), Order.end());
  long double lnL = LogLikelihood();
  for (TMLTreeNode* v : Order) IterateHeightOfNode(v, lnL, delta);
  for (TMLTreeNode* v : Order) ScaleSubtreeOfNode(v, lnL, delta);
  SetLogLikelihood(lnL);
  int32_t Count = 0;
  for (const auto& p : Node)
    if (p && p->OTU()) ++Count;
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
