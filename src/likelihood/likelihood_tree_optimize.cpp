// TMLTree: the log likelihood, recomputation of the conditional likelihoods,
// branch-length steps and passes, the tree size, and the full fit.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <tuple>

#include "common/errors.h"
#include "likelihood/cond_likelihood_kernels.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/ml_worker_pool.h"

namespace zova {

namespace {

// Log likelihood of a configuration whose likelihood is not positive, per site.
constexpr long double ZeroSitePenalty = 706.0L;

// Clades per thread in a branch-length pass on several threads (at most).
constexpr double BLenCladesPerThread = 4.0;
// Items pay on several threads when they promise to take at most this
// share of one thread's time; a tree whose items form one long chain takes
// the node-by-node pass with its jobs shared instead.
constexpr double BLenItemsWorthIt = 0.8;
// From this many threads a pass in parts loses more at its meetings (one
// per step, where the slowest member sets the pace) than its clades on
// threads of their own lose to their larger working sets: 200 x 10,000
// HKY+G4 on four threads fitted in 1.15 s against 1.41 s; on two threads
// the parts were as fast, in 10 % less memory.
constexpr int32_t MinThreadsForCladesAndParts = 3;

// The rounding of a log likelihood near L: the site sums are taken in double
// and added up block by block.
long double BLenStepNoise(long double L) {
  return 64.0L * std::numeric_limits<double>::epsilon() * (std::fabs(L) + 1.0L);
}

// Where one branch step goes from the log likelihoods L0, L1 and L2 at b0,
// b0 + d and b0 + d/2 (m: the minimum length). TryZero: 0 may be better
// still; Newton: b is the peak of the parabola through the trials, whose
// second difference is s.
struct TBLenTarget {
  long double b;
  long double s;
  bool TryZero = false;
  bool Newton = false;
};

TBLenTarget BLenStepTarget(long double b0, long double d, long double m, long double L0, long double L1,
                           long double L2, bool OnCopy) {
  TBLenTarget R{b0, (L1 - L2) - (L2 - L0)};
  const long double s = R.s;
  // Differences within the rounding of the sums say nothing: near 0 the
  // trial offset is tiny and the second difference is all rounding, and a
  // step from it (or none, when it came out 0) left branches just above 0
  // pass after pass (a woodmouse replicate ended 0.03 units low).
  const long double Noise = BLenStepNoise(L0);
  const bool Flat = !(std::fabs(L1 - L0) > Noise) && !(std::fabs(L2 - L0) > Noise);
  const bool Uphill = L1 > L0 + Noise || L2 > L0 + Noise;
  if (std::isnan(static_cast<double>(s)) || Flat) return R;  // nothing to go by: the length stays
  if (!(s < -Noise)) {
    // Where the likelihood curves upwards (or its curvature is lost in the
    // rounding) a Newton step heads for a minimum or anywhere: it
    // lengthened branches whose likelihood falls with their length, and the
    // undo then left them where they were (woodmouse under +I+G4 ended 0.5
    // units short with branches held away from 0). Go uphill instead:
    // double the length (from 0: the minimum length), or shorten it.
    if (Uphill) {
      R.b = b0 + std::max(b0, m);
    } else if (b0 > 0.0L) {
      R.b = 0.5L * b0;
      R.TryZero = true;
    }
    return R;
  }
  // The peak of the parabola through the three trials lies t below b0.
  // The first difference over d is the slope at b0 + d/2, not at b0: a
  // Newton step from b0 with it fell d/2 short of the peak, so the passes
  // settled every branch 0.05 % short (or undid the step where the
  // likelihood rose: woodmouse lost about 1e-5 units a branch).
  const long double t = 0.25L * d * (L1 - L0) / s - 0.5L * d;
  if (b0 < t) {
    R.b = L1 > L0 ? b0 + d : (L2 > L0 ? b0 + d / 2 : 0.5L * b0);
    R.TryZero = R.b < b0 && b0 > 0.0L;
  } else if (!OnCopy && t > 0.5L * b0) {
    R.b = 0.5L * b0;  // a step never removes more than half the length
    R.TryZero = true;
  } else {
    R.b = b0 - t;
    R.Newton = true;
  }
  return R;
}

}  // namespace

clv::TLogLikelihoodInput TMLTree::LogLikelihoodInput(TStepArea& W, TGammaRateVariationModel& M) {
  clv::TLogLikelihoodInput In;
  In.R = M.NoOfRates();
  In.Stride = ClvStride(In.R, M.NoOfStates());
  In.C = GetNoOfConfs();
  In.RootSite = Root->site1.data();
  for (int32_t k = 0; k < M.NoOfStates(); ++k) W.FreqD[static_cast<size_t>(k)] = static_cast<double>(M.GetFreq(k));
  In.Freq = W.FreqD.data();
  In.Weight = M.BootTable() ? ConfWeight.data() : ConfCount.data();
  In.VarFactor = static_cast<double>((1.0L - M.Invar()) / In.R);
  In.ZeroPenalty = static_cast<double>(ZeroSitePenalty);
  // An invariant site shows one state at every tip that has data: any state
  // all tips allow.
  if (M.UseInvar() && M.Invar() > 0.0L) {
    // The terms change with the model only: kept between calls.
    std::array<long double, 21> Key{};
    Key[0] = M.Invar();
    for (int32_t k = 0; k < M.NoOfStates(); ++k) Key[static_cast<size_t>(k) + 1] = M.GetFreq(k);
    In.InvTerm = FInvTerm.data();
    if (FInvKeyValid && Key == FInvKey && FInvTerm.size() == static_cast<size_t>(In.C) + 1) return In;
    FInvKey = Key;
    FInvKeyValid = true;
    FInvTerm.resize(static_cast<size_t>(In.C) + 1);
    for (int32_t i = 1; i <= In.C; ++i) {
      long double f = 0.0L;
      for (uint32_t Mask = ConfInvMask[static_cast<size_t>(i)]; Mask; Mask &= Mask - 1)
        f += M.GetFreq(std::countr_zero(Mask));
      FInvTerm[static_cast<size_t>(i)] = static_cast<double>(f * M.Invar());
    }
    In.InvTerm = FInvTerm.data();
  }
  return In;
}

long double TMLTree::ComputeLogLikelihood() {
  clv::TLogLikelihoodInput In = LogLikelihoodInput(FMain, *FModel);
  In.Conf1 = Root->conf1.data();
  In.L1 = Root->L1.data();
  In.Scale1 = Root->Scale1.data();
  CheckAbort();
  const long double Sum = SumLogLikelihood(FMain, In, Root->NoOfStates);
  CheckAbort();
  return Sum;
}

long double TMLTree::ComputeLogLikelihoodOfNodeWithModel(TMLTreeNode* v, TGammaRateVariationModel& M) {
  if (!v->HasL0()) return 0.0L;
  clv::TLogLikelihoodInput In = LogLikelihoodInput(FMain, M);
  In.Conf1 = v->conf1.data();
  In.L1 = v->L1.data();
  In.Scale1 = v->OTU() ? nullptr : v->Scale1.data();
  if (v->anc && !v->OTU()) {
    In.Conf0 = v->conf0().data();
    In.L0 = v->L0.data();
    In.Scale0 = v->Scale0.data();
  }
  CheckAbort();
  const long double Sum = SumLogLikelihood(FMain, In, v->NoOfStates);
  CheckAbort();
  return Sum;
}

int64_t TMLTree::ImpossibleSiteWeight() {
  ResetL1();
  // The sums with a penalty of 0 and of 1 differ by the weights of the
  // configurations that take it: their logarithms are the same, in the same order.
  clv::TLogLikelihoodInput In = LogLikelihoodInput(FMain, *FModel);
  In.Conf1 = Root->conf1.data();
  In.L1 = Root->L1.data();
  In.Scale1 = Root->Scale1.data();
  In.ZeroPenalty = 0.0;
  const long double Free = SumLogLikelihood(FMain, In, Root->NoOfStates);
  In.ZeroPenalty = 1.0;
  const long double Counted = SumLogLikelihood(FMain, In, Root->NoOfStates);
  return static_cast<int64_t>(std::llround(static_cast<double>(Free - Counted)));
}

void TMLTree::RequireLikelySites() {
  const int64_t n = ImpossibleSiteWeight();
  if (n == 0) return;
  throw EZovaError(fmt::format(
      "{} site{} of the sequences {} no likelihood on this tree (branches of length 0 join different letters), so "
      "its log likelihood is not a fit",
      n, n == 1 ? "" : "s", n == 1 ? "has" : "have"));
}

long double TMLTree::ResetL1() {
  // One pass over the tree; node by node only when a table underflowed, for
  // the repair below (or while a child's partials are held for a branch step).
  long double Pass;
  CheckAbort();
  if (!FMain.FixedChild && RunL1Pass(Pass)) {
    CheckAbort();
    return Pass;
  }
  std::vector<TMLTreeNode*> Order;
  InternalNodesPostOrder(Order);
  for (TMLTreeNode* v : Order) {
    if (ComputeL1OfNode(v)) continue;
    if (v->des1->blen < 1e-12L && v->des2->blen < 1e-12L) {
      // Two branches of length 0 joining conflicting data: give them a
      // minimal length so that the data become possible.
      const long double b = 0.5 / static_cast<double>(OrigNoOfSites);
      v->des1->blen = b;
      v->des2->blen = b;
      ResetProbOfNode(v->des1);
      ResetProbOfNode(v->des2);
      ComputeL1OfNode(v);
    }
  }
  CheckAbort();
  const long double L = ComputeLogLikelihood();
  CheckAbort();
  return L;
}

void TMLTree::ResetL0() {
  std::vector<TMLTreeNode*> Stack;
  for (TMLTreeNode* c : {Root->des1, Root->des2}) Stack.push_back(c);
  while (!Stack.empty()) {
    TMLTreeNode* v = Stack.back();
    Stack.pop_back();
    if (v->OTU()) continue;
    ComputeL0OfNode(v);
    Stack.push_back(v->des2);
    Stack.push_back(v->des1);
  }
}

void TMLTree::ResetL0OfNode(TMLTreeNode* v) {
  if (v->anc && !v->anc->HasL0()) ResetL0OfNode(v->anc);
  if (!v->HasL0()) ComputeL0OfNode(v);
}

long double TMLTree::IterateBLenOfNode(TMLTreeNode* v, long double lnL, long double delta) {
  if (v->FixBLen) return lnL;
  return BLenStep(FMain, v, *FModel, lnL, false, delta);
}

long double TMLTree::IterateBLenOfNodeWithModel(TMLTreeNode* v, TGammaRateVariationModel& M, long double lnL,
                                                long double delta) {
  if (v->FixBLen) return lnL;
  return BLenStep(FMain, v, M, lnL, true, delta);
}

void TMLTree::SetStepLength(TStepArea& W, TMLTreeNode* v, TGammaRateVariationModel& M, long double b) {
  if (W.Part < 0) {
    v->blen = b;
    M.ComputeProbOfNode(v->Prob, b);
    return;
  }
  W.StepProb.resize(v->Prob.size());
  M.ComputeProbOfNode(W.StepProb, b);
  W.StepNode = v;
  if (W.Part == 0) {
    v->blen = b;
    std::copy(W.StepProb.begin(), W.StepProb.end(), v->Prob.begin());
  }
}

// One Newton step on v's branch from the log likelihoods at b0, b0 + d and
// b0 + d/2, evaluated at v's parent. The step on a private copy (OnCopy)
// trusts the given lnL, has no halving rule, and lifts a too-short branch of
// an underflowing parent to the minimum length.
long double TMLTree::BLenStep(TStepArea& W, TMLTreeNode* v, TGammaRateVariationModel& M, long double lnL, bool OnCopy,
                              long double delta, bool RebuildParent, TBLenCheck* Check) {
  TMLTreeNode* a = v->anc;
  bool NoUnderflow = true;
  struct TFixedScope {
    TMLTree& T;
    TStepArea& W;
    ~TFixedScope() { T.ClearFixedPartials(W); }
  } Fixed{*this, W};
  FixSisterPartials(W, a->des1 == v ? a->des2 : a->des1);
  // On the tree itself the trial lengths are scored from the branch terms,
  // and the parent's table is rebuilt once, for the length kept. A private
  // copy rebuilds the parent for every trial: its underflow report decides
  // the minimum-length rule.
  const bool Terms = !OnCopy && a->HasL0();
  // A member of a pass in parts sets lengths and matrices only on member 0
  // (every member reaches the same decisions from the same sums).
  const bool Leader = W.Part <= 0;
  if (!Terms && W.Part >= 0) throw EZovaError("A branch step in parts needs its parent's upper table");
  auto Evaluate = [&] {
    long double L;
    if (Terms) {
      L = BranchLogLikelihood(W, v);
    } else {
      NoUnderflow = ComputeL1OfNode(W, a);
      L = ComputeLogLikelihoodOfNodeWithModel(a, M);
    }
    CheckAbort();
    return L;
  };
  auto Set = [&](long double b) { SetStepLength(W, v, M, b); };
  const long double m = 1.0 / static_cast<double>(v->OrigNoOfSites) / (2.0 * v->NoOfSeqs - 3.0);
  const long double b0 = v->blen, V0 = v->vb;
  long double d = b0 >= m ? delta * b0 : delta * m;
  if (!(d > 1e-8L)) d = 1e-8L;
  long double L0, L1, L2;
  if (Terms) {
    // The three lengths in one sweep over the sites.
    W.TrialP1.resize(v->Prob.size());
    W.TrialP2.resize(v->Prob.size());
    M.ComputeProbOfNode(W.TrialP1, b0 + d);
    M.ComputeProbOfNode(W.TrialP2, b0 + d / 2);
    const double* Probs[StepTrials] = {v->Prob.data(), W.TrialP1.data(), W.TrialP2.data()};
    long double L[StepTrials];
    BranchTrials(W, v, M, Probs, StepTrials, L);
    CheckAbort();
    if (W.Reverted) {
      // The trials' meeting undid an earlier step, whose tables they may
      // have read.
      FixSisterPartials(W, a->des1 == v ? a->des2 : a->des1);
      BranchTrials(W, v, M, Probs, StepTrials, L);
      CheckAbort();
    }
    if (Check && Check->Node && !Check->Leave) {
      // The sister's step scored nothing of its own: its new length stays
      // unless the likelihood at this length, the tree's with it, fell.
      TMLTreeNode* u = Check->Node;
      Check->Node = nullptr;
      if (L[0] < Check->L0) {
        if (Leader) u->vb = Check->V0;
        SetStepLength(W, u, M, Check->b0);
        FixSisterPartials(W, u);
        BranchTrials(W, v, M, Probs, StepTrials, L);
        CheckAbort();
      }
    }
    L0 = L[0];
    L1 = L[1];
    L2 = L[2];
  } else {
    L0 = OnCopy ? lnL : Evaluate();
    Set(b0 + d);
    L1 = Evaluate();
    Set(b0 + d / 2);
    L2 = Evaluate();
  }
  const TBLenTarget Target = BLenStepTarget(b0, d, m, L0, L1, L2, OnCopy);
  // Within the bound: a likelihood that still rises at it keeps the branch there.
  long double b = std::min(Target.b, MaxBranchLength);
  const bool TryZero = Target.TryZero;
  if (Leader && Target.Newton && delta > 5e-5L) v->vb = -d * d / Target.s;
  // A fit that falls towards 0 may peak at 0: halving alone leaves
  // near-zero branches short of it for many passes (a woodmouse replicate
  // ended 0.14 units low). Keep the better of 0 and the half.
  long double L = L0;
  // The same matrices give the same sum: a length kept needs no new score.
  bool Known = Terms && b == b0;
  if (TryZero) {
    Set(0.0L);
    const long double LZero = Evaluate();
    Set(b);
    L = Evaluate();
    if (LZero > L) {
      b = 0.0L;
      L = LZero;
      Set(b);
      // On a copy the parent's table must be that of the length kept.
      Known = Terms;
    } else {
      Known = true;
    }
  }
  if (!Known) {
    Set(b);
    if (Terms && Check && Check->Leave) {
      *Check = {false, false, v, b0, V0, L0, nullptr, false};
      return L0;
    }
    if (Terms && Check && Check->Pend) {
      // The sum goes on while the next step starts; the parent's table is
      // built for the new length, as for any length kept.
      const double* Sums = BranchBlockSums(W, v, true);
      CheckAbort();
      if (RebuildParent) ComputeL1OfNode(W, a);
      W.Pending = {false, false, v, b0, V0, L0, Sums, RebuildParent};
      return L0;
    }
    L = Evaluate();
  }
  if (OnCopy && !NoUnderflow && b < m) {
    if (Leader) v->vb = 0.0L;
    Set(m);
    L = Evaluate();
  }
  if (L < L0) {
    if (Leader) v->vb = V0;
    Set(b0);
    // The same matrices give the same sum: no need to score b0 again.
    L = Terms ? L0 : Evaluate();
  }
  if (Terms && RebuildParent) ComputeL1OfNode(W, a);
  return L;
}

void TMLTree::BLenStepOf(TStepArea& W, TMLTreeNode* v, long double delta, bool RebuildParent, TBLenCheck* Check) {
  if (!v->FixBLen) BLenStep(W, v, *FModel, FLogLikelihood, false, delta, RebuildParent, Check);
}

void TMLTree::ResolvePending(TStepArea& W) {
  TBLenCheck& P = W.Pending;
  TMLTreeNode* v = P.Node;
  if (!v) return;
  P.Node = nullptr;
  if (!(AddBlockSums(P.Sums, GetNoOfConfs()) < P.L0)) return;
  // The job in progress (a meeting's) is kept for its caller.
  const TNodeJob Kept = W.Job;
  W.Job.Sum = nullptr;
  W.Job.Partials = false;
  W.Job.BranchY = nullptr;
  W.Job.Trials = 0;
  if (W.Part <= 0) v->vb = P.V0;
  SetStepLength(W, v, *FModel, P.b0);
  if (P.Rebuild) ComputeL1OfNode(W, v->anc);
  W.Job = Kept;
  // Member 0 set the length back after the meeting, and what follows any
  // meeting may read it (the way down starts with the root's children's):
  // the members meet once more (rare).
  if (W.Part >= 0) Meet(W);
  W.Reverted = true;
}

void TMLTree::BLenStepsOfChildren(TStepArea& W, TMLTreeNode* c1, TMLTreeNode* c2, long double delta) {
  // The second step scores from its own terms and the first child's
  // partials, never from the parent's lower table, and rebuilds that table
  // at its end from both lengths: a rebuild between the two steps would be
  // overwritten unread. Its trial at its own length also checks the first
  // step, and its own check waits for the next meeting: one sum and two
  // meetings fewer per pair.
  TBLenCheck Check;
  Check.Leave = !c2->FixBLen;
  Check.Pend = c2->FixBLen;
  BLenStepOf(W, c1, delta, c2->FixBLen, &Check);
  Check.Leave = false;
  Check.Pend = true;
  BLenStepOf(W, c2, delta, true, &Check);
}

TMLTreeNode* TMLTree::FirstItemChild(const TMLTreeNode* p) {
  const bool First1 = p->des1->blen > p->des2->blen;
  TMLTreeNode* c1 = First1 ? p->des1 : p->des2;
  TMLTreeNode* c2 = First1 ? p->des2 : p->des1;
  return !c1->OTU() ? c1 : (!c2->OTU() ? c2 : nullptr);
}

void TMLTree::BLenItemA(TStepArea& W, TMLTreeNode* p, bool Whole, long double delta, bool Chain) {
  const bool First1 = p->des1->blen > p->des2->blen;
  TMLTreeNode* c1 = First1 ? p->des1 : p->des2;
  TMLTreeNode* c2 = First1 ? p->des2 : p->des1;
  if (Whole) {
    // Both children's upper tables before either subtree changes: those of
    // the tree before the pass, as on several threads.
    TakeUpperTables(W, p, true, Chain);
    for (TMLTreeNode* c : {c1, c2}) ComputeL0OfNode(W, c);
    const TMLTreeNode* First = FirstItemChild(p);
    for (TMLTreeNode* c : {c1, c2})
      if (!c->OTU()) BLenItemA(W, c, true, delta, c == First);
  }
  BLenStepsOfChildren(W, c1, c2, delta);
  ReleaseUpperTables(W, p);
}

void TMLTree::BLenItemB(TStepArea& W, TMLTreeNode* p, bool Whole, long double delta) {
  const bool First1 = p->des1->blen > p->des2->blen;
  TMLTreeNode* c1 = First1 ? p->des1 : p->des2;
  TMLTreeNode* c2 = First1 ? p->des2 : p->des1;
  BLenStepsOfChildren(W, c1, c2, delta);
  // The children's upper tables from the lengths just found (the second
  // step's check is taken at the meeting); p's own is then no longer read.
  TakeUpperTables(W, p);
  for (TMLTreeNode* c : {c1, c2}) ComputeL0OfNode(W, c);
  if (p != Root) ReleaseL0(W, p);
  if (Whole)
    for (TMLTreeNode* c : {c1, c2})
      if (!c->OTU()) BLenItemB(W, c, true, delta);
}

int32_t TMLTree::TakeBLenItem(int32_t Worker) {
  // The nodes above the clades first (every clade waits for them), then a
  // clade whose tables this thread wrote in the last pass over all lower
  // tables (they are in its caches), then the largest.
  auto Key = [&](int32_t k) {
    const TBLenItem& It = FBLenItems[static_cast<size_t>(k)];
    const int32_t Owner = FNodeOwner.empty() ? -1 : FNodeOwner[static_cast<size_t>(It.Node->index)];
    return std::make_tuple(!It.Whole, Owner == Worker, It.Priority);
  };
  size_t Best = 0;
  for (size_t j = 1; j < FBLenReady.size(); ++j)
    if (Key(FBLenReady[Best]) < Key(FBLenReady[j])) Best = j;
  const int32_t k = FBLenReady[Best];
  FBLenReady[Best] = FBLenReady.back();
  FBLenReady.pop_back();
  return k;
}

bool TMLTree::RunBLenPassRange(int32_t /*First*/, int32_t /*Last*/, int32_t Worker) {
  // Every thread takes ready items, the most urgent first, until all are
  // done; an item's end may make others ready.
  TStepArea& W = *FPassAreas[static_cast<size_t>(Worker)];
  const bool Up = FMain.Job.BLenPass == 'A';
  const int32_t Total = static_cast<int32_t>(FBLenItems.size());
  auto Abandoned = [this] { return L0L1Thread && L0L1Thread->Abandoned(); };
  for (;;) {
    int32_t k = -1;
    TPassWait Wait(L0L1Thread.get());
    while (k < 0) {
      const uint32_t Seen = FBLenEvents.load(std::memory_order_acquire);
      {
        std::lock_guard<std::mutex> Guard(FBLenLock);
        if (FBLenFailed || FBLenDone == Total) return true;
        if (!FBLenReady.empty()) {
          k = TakeBLenItem(Worker);
          break;
        }
      }
      while (FBLenEvents.load(std::memory_order_acquire) == Seen) {
        if (Abandoned()) return true;
        Wait.Pause();
      }
    }
    const TBLenItem& It = FBLenItems[static_cast<size_t>(k)];
    try {
      if (Up)
        BLenItemA(W, It.Node, It.Whole, FBLenDelta);
      else
        BLenItemB(W, It.Node, It.Whole, FBLenDelta);
      // The item's last check, before the items that read its tables.
      ResolvePending(W);
    } catch (...) {
      {
        std::lock_guard<std::mutex> Guard(FBLenLock);
        FBLenFailed = true;
      }
      FBLenEvents.fetch_add(1, std::memory_order_release);
      throw;
    }
    {
      std::lock_guard<std::mutex> Guard(FBLenLock);
      ++FBLenDone;
      for (const int32_t d : It.Next)
        if (d >= 0 && --FBLenLeft[static_cast<size_t>(d)] == 0) FBLenReady.push_back(d);
    }
    FBLenEvents.fetch_add(1, std::memory_order_release);
  }
}

void TMLTree::PrepareBLenThreads(int32_t T, long double delta) {
  while (FPassAreas.size() < static_cast<size_t>(T)) FPassAreas.push_back(std::make_unique<TStepArea>());
  // Every thread reads the invariant-site terms: made before they start.
  LogLikelihoodInput(FMain, *FModel);
  FBLenDelta = delta;
}

bool TMLTree::CanRunBLenPassInParts() const {
  const int32_t T = FConfParts;
  if (T < 2 || T > TComputeL0L1Thread::MaxParts || NoOfThreads < T || !FModel->ReentrantProbOfNode() ||
      !Root->HasL0())
    return false;
  for (const auto& w : Node)
    if (w && !w->OTU() && !w->HasL1()) return false;
  return true;
}

bool TMLTree::RunBLenPassInParts(long double delta) {
  const int32_t T = FConfParts;
  if (!CanRunBLenPassInParts()) return false;
  StartL0L1Thread();
  if (!L0L1Thread || L0L1Thread->NoOfThreads() < T) return false;
  PrepareBLenThreads(T, delta);
  SizeSharedSums();
  FMeetings.Reset(T);
  FMain.Job.BLenTeam = true;
  struct TClear {
    TMLTree& Tree;
    ~TClear() {
      Tree.FMain.Job.BLenTeam = false;
      // Every member has left: what member 0 still held back goes now.
      Tree.GiveBackWaitingTables(*Tree.FPassAreas[0]);
    }
  } Clear{*this};
  // One item per part: part p's item goes to thread p.
  int32_t Bounds[TComputeL0L1Thread::MaxParts + 1];
  for (int32_t p = 0; p <= T; ++p) Bounds[p] = p;
  L0L1Thread->RunParts(Bounds, T);
  CheckAbort();
  return true;
}

bool TMLTree::RunBLenPassPart(int32_t Part) {
  TStepArea& W = *FPassAreas[static_cast<size_t>(Part)];
  W.Part = Part;
  W.Meetings = 0;
  W.SumNo = 0;
  W.PendingNo = 0;
  FindStraddleSites(W);
  struct TLeave {
    TStepArea& W;
    ~TLeave() {
      W.Part = -1;
      W.StepNode = nullptr;
    }
  } Leave{W};
  if (FBLenAboveOnly) {
    // The clades' items run on threads of their own: their roots' upper
    // tables are there before the way up, and the way down leaves them.
    for (TMLTreeNode* v : FBLenAboveOrder) BLenItemA(W, v, false, FBLenDelta);
    Meet(W);
    for (auto It = FBLenAboveOrder.rbegin(); It != FBLenAboveOrder.rend(); ++It)
      BLenItemB(W, *It, false, FBLenDelta);
    Meet(W);
    return true;
  }
  BLenItemA(W, Root, true, FBLenDelta);
  // The way up ends with the root's children's steps, whose lengths member
  // 0 may still set after their last meeting (and whose check is still
  // pending); the way down starts by reading them.
  Meet(W);
  BLenItemB(W, Root, true, FBLenDelta);
  Meet(W);  // the last check
  return true;
}

void TMLTree::BLenPass(long double delta) {
  // A pass that fails leaves no check pending in any area (one that ends
  // has taken them all); every thread of the pass has left when it ends.
  struct TDropChecks {
    TMLTree& Tree;
    ~TDropChecks() {
      Tree.FMain.Pending = TBLenCheck();
      for (const auto& A : Tree.FPassAreas) A->Pending = TBLenCheck();
    }
  } DropChecks{*this};
  if (RunBLenPassCladesAndParts(delta) || RunBLenPassInParts(delta)) return;
  const int32_t T = FModel->ReentrantProbOfNode() ? NoOfThreads : 1;
  std::vector<TMLTreeNode*>& Order = FPassOrder;
  std::vector<char>& Above = FPassAbove;
  double Estimate = 1.0;
  if (T > 1) {
    // A step costs about the same anywhere in the tree (a node's item: its
    // two children's steps): the splits whose items promise least time.
    InternalNodesPostOrder(Order);
    Above.assign(Node.size(), 0);
    Estimate = SplitIntoClades(
                   Order, [](const TMLTreeNode*) { return 1.0; },
                   static_cast<double>(Order.size()) / (BLenCladesPerThread * T), FPassClades, Above, T) /
               static_cast<double>(Order.size());
  }
  if (T <= 1 || Estimate > BLenItemsWorthIt) {
    // The whole tree as one clade, on this thread (the tree's own jobs may
    // still share the pool): one thread, or a tree whose items depend on
    // each other in one long chain.
    BLenItemA(FMain, Root, true, delta);
    ResolvePending(FMain);
    BLenItemB(FMain, Root, true, delta);
    ResolvePending(FMain);
    return;
  }
  PrepareBLenThreads(T, delta);
  // The items: the clades (the largest most urgent) and the nodes above
  // them (more urgent than any clade: the others wait for them).
  SetBLenCladeItems();
  for (TMLTreeNode* v : Order)
    if (Above[static_cast<size_t>(v->index)]) {
      FBLenItemOf[static_cast<size_t>(v->index)] = static_cast<int32_t>(FBLenItems.size());
      FBLenItems.push_back({v, false, 1e30, {-1, -1}});
    }
  // Up: the upper tables of the nodes above the clades' roots, from the
  // tree as it is, then the items.
  UpperTablesAboveClades();
  RunBLenItems('A', T);
  RunBLenItems('B', T);
}

void TMLTree::SetBLenCladeItems() {
  FBLenItemOf.assign(Node.size(), -1);
  FBLenItems.clear();
  for (TMLTreeNode* c : FPassClades) {
    std::vector<TMLTreeNode*>& In = FPassCladeNodes;
    In.clear();
    AppendPostOrder(c, In);
    FBLenItemOf[static_cast<size_t>(c->index)] = static_cast<int32_t>(FBLenItems.size());
    FBLenItems.push_back({c, true, static_cast<double>(In.size()), {-1, -1}});
  }
}

void TMLTree::UpperTablesAboveClades() {
  for (auto It = FPassOrder.rbegin(); It != FPassOrder.rend(); ++It)
    if (FPassAbove[static_cast<size_t>((*It)->index)])
      for (TMLTreeNode* c : {(*It)->des1, (*It)->des2}) ComputeL0OfNode(FMain, c);
}

void TMLTree::RunBLenItems(char Way, int32_t T) {
  // Up: an item waits for its children's; down: for its parent's (where
  // they are items).
  const bool Up = Way == 'A';
  auto ItemOf = [this](const TMLTreeNode* v) { return FBLenItemOf[static_cast<size_t>(v->index)]; };
  FBLenLeft.assign(FBLenItems.size(), 0);
  FBLenReady.clear();
  for (size_t k = 0; k < FBLenItems.size(); ++k) {
    TBLenItem& It = FBLenItems[k];
    It.Next = {-1, -1};
    const int32_t Parent = It.Node == Root ? -1 : ItemOf(It.Node->anc);
    if (Up) {
      It.Next[0] = Parent;
      if (!It.Whole)
        for (const TMLTreeNode* c : {It.Node->des1, It.Node->des2})
          if (!c->OTU() && ItemOf(c) >= 0) ++FBLenLeft[k];
    } else {
      if (!It.Whole) {
        int32_t j = 0;
        for (const TMLTreeNode* c : {It.Node->des1, It.Node->des2})
          if (!c->OTU() && ItemOf(c) >= 0) It.Next[static_cast<size_t>(j++)] = ItemOf(c);
      }
      if (Parent >= 0) FBLenLeft[k] = 1;
    }
  }
  for (size_t k = 0; k < FBLenItems.size(); ++k)
    if (FBLenLeft[k] == 0) FBLenReady.push_back(static_cast<int32_t>(k));
  FBLenDone = 0;
  FBLenFailed = false;
  FMain.Job.BLenPass = Way;
  struct TClear {
    TMLTree& Tree;
    ~TClear() { Tree.FMain.Job.BLenPass = 0; }
  } Clear{*this};
  StartL0L1Thread();
  if (L0L1Thread)
    L0L1Thread->Run(T, T, 1);
  else
    RunBLenPassRange(1, 1, 0);
  CheckAbort();
}

bool TMLTree::RunBLenPassCladesAndParts(long double delta) {
  const int32_t T = NoOfThreads;
  if (T < MinThreadsForCladesAndParts || !CanRunBLenPassInParts()) return false;
  std::vector<TMLTreeNode*>& Order = FPassOrder;
  std::vector<char>& Above = FPassAbove;
  InternalNodesPostOrder(Order);
  Above.assign(Node.size(), 0);
  // Clades of about the same number of steps, a few per thread, and all
  // the splits kept: the nodes above them run on every thread.
  SplitIntoClades(
      Order, [](const TMLTreeNode*) { return 1.0; }, static_cast<double>(Order.size()) / (BLenCladesPerThread * T),
      FPassClades, Above, 0);
  if (FPassClades.size() < static_cast<size_t>(T)) return false;
  FBLenAboveOrder.clear();
  for (TMLTreeNode* v : Order)
    if (Above[static_cast<size_t>(v->index)]) FBLenAboveOrder.push_back(v);
  StartL0L1Thread();
  if (!L0L1Thread || L0L1Thread->NoOfThreads() < FConfParts) return false;
  PrepareBLenThreads(T, delta);
  SetBLenCladeItems();
  // Up: the upper tables of the clades' roots and of the nodes above them,
  // from the tree as it is (in parts, on every thread), then the clades.
  UpperTablesAboveClades();
  RunBLenItems('A', T);
  {
    FBLenAboveOnly = true;
    struct TClear {
      bool& Flag;
      ~TClear() { Flag = false; }
    } Clear{FBLenAboveOnly};
    // Checked above: the pool has a thread for every part.
    if (!RunBLenPassInParts(delta)) throw EZovaError("Developer error: a branch-length pass could not run in parts");
  }
  RunBLenItems('B', T);
  return true;
}

bool TMLTree::FinalizeOptimizeAllBLens(const TCheckCancelFunc& CheckCancel, int32_t Progress,
                                       const std::string& Status) {
  const size_t N = static_cast<size_t>(2 * NoOfSeqs - 1);
  std::vector<long double> KeptB(N), KeptV(N);
  const long double delta = 0.001L;
  BoundBranchLengths();
  // Passes go on until one gains less than the tolerance: the full fit sets
  // deltaL; a call on its own (branch lengths alone) takes it from the
  // likelihood in the same way, so that the gain is measured there too.
  const long double Tolerance = deltaL > 0.0L ? deltaL : FitTolerance(FLogLikelihood, deltaLDigits);
  int32_t Pass = 0;
  bool Result = true;
  long double Gain = 0.0L;
  do {
    if (CheckCancel && CheckCancel(Progress, Status)) {
      Result = false;
      break;
    }
    SubTaskProgress(static_cast<int32_t>(std::lround(100.0 * std::min(Pass, MaxBLenPasses) / MaxBLenPasses)),
                    "Optimizing branch lengths");
    for (size_t i = 0; i < N; ++i) {
      KeptB[i] = Node[i]->blen;
      KeptV[i] = Node[i]->vb;
    }
    const long double Prev = FLogLikelihood;
    BLenPass(delta);
    CheckAbort();
    // The steps score each branch at its parent from tables that earlier
    // steps of the pass left behind; the pass is judged (and its result
    // stored) by the tree's own likelihood.
    SetLogLikelihood(ResetL1());
    if (FLogLikelihood < Prev) {
      for (size_t i = 0; i < N; ++i) {
        Node[i]->blen = KeptB[i];
        Node[i]->vb = KeptV[i];
      }
      ResetProb();
      SetLogLikelihood(ResetL1());
      Gain = 0.0L;
    } else {
      Gain = std::fabs(FLogLikelihood - Prev);
    }
    ++Pass;
    if (CheckCancel && CheckCancel(Progress, Status)) {
      Result = false;
      break;
    }
  } while (!(Gain < Tolerance || Pass >= (FBLenPassLimit > 0 ? FBLenPassLimit : MaxBLenPasses)));
  SubTaskProgress(100, "Optimizing branch lengths");
  return Result;
}

void TMLTree::OptimizeAllBLens(const TCheckCancelFunc& CheckCancel, int32_t Progress, const std::string& Status) {
  SubTaskProgress(0, "Optimizing branch lengths");
  if (!CheckCancel || !CheckCancel(Progress, Status)) FinalizeOptimizeAllBLens(CheckCancel, Progress, Status);
  SubTaskProgress(100, "Optimizing branch lengths");
}

bool TMLTree::BoundBranchLengths() {
  bool Cut = false;
  for (int32_t i = 0; i < 2 * NoOfSeqs - 1; ++i) {
    TMLTreeNode* v = Node[static_cast<size_t>(i)].get();
    if (v == Root || !(v->blen > MaxBranchLength)) continue;
    v->blen = MaxBranchLength;
    Cut = true;
  }
  if (!Cut) return false;
  ResetProb();
  SetLogLikelihood(ResetL1());
  return true;
}

void TMLTree::IterateAllBLens() {
  const size_t N = static_cast<size_t>(2 * NoOfSeqs - 1);
  std::vector<long double> Kept(N), Proposal(N);
  BoundBranchLengths();
  int32_t Iteration = 0;
  for (;;) {
    for (size_t i = 0; i < N; ++i) Kept[i] = Proposal[i] = Node[i]->blen;
    const long double Prev = FLogLikelihood;
    auto Propose = [&](TMLTreeNode* c) {
      TMLTreeNode* a = c->anc;
      if (a == Root && c->blen < c->GetSisterNode()->blen) return c->blen;
      TMLTreeNode Child(c->index, c->OTU(), NoOfSeqs, NoOfSites, c->NoOfRates, c->NoOfStates, OrigNoOfSites);
      TMLTreeNode Parent(a->index, false, NoOfSeqs, NoOfSites, a->NoOfRates, a->NoOfStates, OrigNoOfSites);
      Child.Assign(*c);
      Parent.Assign(*a);
      Child.anc = &Parent;
      (a->des1 == c ? Parent.des1 : Parent.des2) = &Child;
      // The trial offset is 0.001 of the branch (or of the minimum length):
      // IterateBLenOfNode scales delta by that length itself.
      const long double L = IterateBLenOfNode(&Child, FLogLikelihood, 0.001L);
      return L > FLogLikelihood ? Child.blen : c->blen;
    };
    auto Walk = [&](auto&& Self, TMLTreeNode* v) -> void {
      ResetL0OfNode(v);
      if (!v->des1->OTU()) Self(Self, v->des1);
      if (!v->des2->OTU()) Self(Self, v->des2);
      Proposal[static_cast<size_t>(v->des1->index)] = Propose(v->des1);
      Proposal[static_cast<size_t>(v->des2->index)] = Propose(v->des2);
      if (v != Root) ReleaseL0(FMain, v);
    };
    Walk(Walk, Root);
    for (size_t i = 0; i < N; ++i)
      if (Node[i].get() != Root) Node[i]->blen = Proposal[i];
    ResetProb();
    SetLogLikelihood(ResetL1());
    if (FLogLikelihood < Prev) {
      for (size_t i = 0; i < N; ++i)
        if (Node[i].get() != Root) Node[i]->blen = Kept[i];
      ResetProb();
      SetLogLikelihood(ResetL1());
    }
    ++Iteration;
    if (FLogLikelihood - Prev < deltaL || Iteration == MaxIter) break;
  }
}

long double TMLTree::IterateTreeSize() {
  const long double L0 = FLogLikelihood;
  // The relative trial step; capped so that a large tolerance cannot shrink
  // the tree to nothing.
  const long double e = std::min(deltaL, 0.01L);
  if (!(e > 0.0L)) return 1.0L;
  const size_t N = static_cast<size_t>(2 * NoOfSeqs - 1);
  FKeptBLen.resize(N);
  for (size_t i = 0; i < N; ++i) FKeptBLen[i] = Node[i]->blen;
  auto Scale = [&](long double x) {
    for (size_t i = 0; i < N; ++i) Node[i]->blen = FKeptBLen[i] * x;
    ResetProb();
  };
  Scale(1 + e);
  const long double L1 = ResetL1();
  Scale(1 - e);
  const long double L2 = ResetL1();
  const long double g = (L1 - L2) / e * 0.5L;
  const long double h = ((L1 - L0) - (L0 - L2)) / e / e;
  // A Newton step where the likelihood curves downwards, at most halving or
  // doubling the tree, and never taking a branch past the bound; none
  // elsewhere.
  long double Longest = 0.0L;
  for (size_t i = 0; i < N; ++i)
    if (Node[i].get() != Root) Longest = std::max(Longest, FKeptBLen[i]);
  const long double Grow = Longest > 0.0L ? std::clamp(MaxBranchLength / Longest, 1.0L, 2.0L) : 2.0L;
  long double f = h < 0.0L && std::isfinite(static_cast<double>(g / h)) ? std::clamp(1 - g / h, 0.5L, Grow) : 1.0L;
  Scale(f);
  SetLogLikelihood(ResetL1());
  if (!(FLogLikelihood >= L0)) {
    Scale(1.0L);
    SetLogLikelihood(ResetL1());
    f = 1.0L;
  }
  return f;
}

void TMLTree::OptimizeTreeSize() {
  long double Total = 1.0L;
  int32_t Iteration = 0;
  long double Prev;
  do {
    Prev = FLogLikelihood;
    Total *= IterateTreeSize();
    CheckAbort();
    ++Iteration;
  } while (!(deltaL > std::fabs(FLogLikelihood - Prev) || Iteration >= MaxIter));
  for (int32_t i = 0; i < 2 * NoOfSeqs - 1; ++i) Node[static_cast<size_t>(i)]->vb *= Total * Total;
}

void TMLTree::OptimizeParameters() {
  FModel->OptimizeParameters(*this, InWorkerThread ? TCheckCancelFunc() : SubTaskCheckCancel);
}

long double RemainingGain(long double PrevGain, long double Gain) {
  if (!(Gain > 0.0L)) return 0.0L;
  if (!(PrevGain > Gain)) return 1e30L;  // not shrinking yet
  const long double r = Gain / PrevGain;
  return Gain * r / (1.0L - r);
}

long double FitTolerance(long double lnL, int32_t Digits) {
  return std::clamp(-lnL / std::pow(10.0L, Digits), 1e-4L, 1.0L);
}

int32_t ExtrapolatedIterationLimit(int32_t j, long double Gain1, long double Gain) {
  const long double Drop = Gain1 - Gain;
  if (!(Drop > 0.0L)) return j;
  const long double More = Gain / Drop;
  if (!std::isfinite(static_cast<double>(More)) || More <= 0.0L) return j;
  return j + static_cast<int32_t>(std::ceil(std::min(More, 1e6L)));
}

bool TMLTree::Optimize(const TCheckCancelFunc& CheckCancel, const std::string& Status, bool RestoreRoot,
                       long double GainTolerance, bool Resume) {
  if (CheckCancel && CheckCancel(0, Status)) return false;
  for (int32_t i = 0; i < 2 * NoOfSeqs - 1; ++i) Node[static_cast<size_t>(i)]->FixBLen = false;
  (Root->des1->blen <= Root->des2->blen ? Root->des1 : Root->des2)->FixBLen = true;
  if (CheckCancel && CheckCancel(2, Status)) return false;
  bool Result = true;
  CheckAbort();
  deltaL = std::max(FitTolerance(FLogLikelihood, deltaLDigits), GainTolerance);
  struct TToleranceScope {
    TMLTree& T;
    ~TToleranceScope() { T.deltaL = FitTolerance(T.FLogLikelihood, T.deltaLDigits); }
  } Tolerance{*this};
  if (!Resume) {
    InitRateParams();
    FModel->ScanInvarOnNextFit();
  }
  // Branch lengths and parameters take short turns: each moves the other's
  // optimum, so running either to convergence in early turns is wasted.
  struct TPassLimitScope {
    int32_t& Limit;
    ~TPassLimitScope() { Limit = 0; }
  } PassLimit{FBLenPassLimit};
  FBLenPassLimit = BLenPassesPerTurn;

  int32_t j = 0, Limit = 2 * MaxIter, p = 2;
  long double Gain1 = 0.0L, PrevGain = 0.0L;
  for (;;) {
    const long double Prev = FLogLikelihood;
    SubTaskProgress(static_cast<int32_t>(std::lround(100.0 * j / Limit)), "Optimizing branch lengths");
    OptimizeAllBLens(CheckCancel, p, Status);
    // All lengths together: one branch at a time creeps along the tree's
    // total length over many turns (Laurasiatherian GTR+G4 took 13 turns,
    // 9 with this step, and ended 0.005 higher).
    OptimizeTreeSize();
    auto StopAsked = [&](double Fraction) {
      if (!CheckCancel) return false;
      // The scale grows when the gains call for more turns: the gauge then
      // waits for it rather than going back.
      p = std::max(p, static_cast<int32_t>(std::lround(Fraction * 100.0 / Limit)));
      if (!CheckCancel(p, Status)) return false;
      CheckCancel(p, "Canceling tree optimization");
      return true;
    };
    if (StopAsked(j + 0.5)) {
      Result = false;
      break;
    }
    SubTaskProgress(0, "Optimizing parameters");
    FModel->FitParametersRound(*this);
    if (StopAsked(j + 1.0)) {
      Result = false;
      break;
    }
    ++j;
    const long double Gain = FLogLikelihood - Prev;
    if (j == 2 * MaxIter - 1) Gain1 = Gain;
    if (j >= 2 * MaxIter) {
      Limit = ExtrapolatedIterationLimit(j, Gain1, Gain);
      Gain1 = Gain;
    }
    // A small gain ends the turns only when the gains also shrink fast: on a
    // ridge of parameters and branch lengths they shrink slowly, and the
    // rounds still to come add up to much more than the last one.
    const long double Remaining = RemainingGain(PrevGain, Gain);
    PrevGain = Gain;
    if ((2 * deltaL > std::fabs(Gain) && Remaining < 2 * deltaL) || j >= 2 * MaxIter + MaxExtraTurns) break;
    Limit = std::max(Limit, j + 1);  // the progress scale
  }

  for (int32_t i = 0; i < 2 * NoOfSeqs - 1; ++i) {
    TMLTreeNode* v = Node[static_cast<size_t>(i)].get();
    if (v == Root || v->anc == Root) continue;
    if (v->vb < 0.0L || v->blen < 2 * std::sqrt(v->vb)) v->vb = v->blen * v->blen * 0.25L;
  }
  CheckAbort();
  RequireLikelySites();
  if (RestoreRoot) {
    int32_t m = -1;
    const int32_t d1 = Root->des1->index;
    if (d1 == OrigRootDes1 || d1 == OrigRootDes2)
      m = d1;
    else if (Node[static_cast<size_t>(OrigRootDes1)]->anc == Node[static_cast<size_t>(OrigRootDes2)].get())
      m = OrigRootDes1;
    else if (Node[static_cast<size_t>(OrigRootDes2)]->anc == Node[static_cast<size_t>(OrigRootDes1)].get())
      m = OrigRootDes2;
    if (m >= 0) {
      ChangeRootWithBalancedBLens(Node[static_cast<size_t>(m)].get());
      if (!Initialized) Initialize(false, true);
    }
  } else if (0.5 * NoOfSeqs > static_cast<double>(Root->des1->size)) {
    std::swap(Root->des1, Root->des2);
  }
  SubTaskProgress(0, "Preparing tree display");
  return Result;
}

void TMLTree::SubTaskProgress(int32_t Progress, const std::string& Status) {
  if (SubTaskCheckCancel) {
    const bool Answer = InWorkerThread ? false : SubTaskCheckCancel(Progress, Status);
    if (Progress < 100) SetCancelled(Answer);
  }
  CheckAbort();
}

}  // namespace zova
