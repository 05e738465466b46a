// Anchoring relative heights to calibration times: propagation of the
// bounds, the time factor, the re-estimation of heights when no single
// factor fits, and the anchored confidence bounds.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Turns the relative heights of a computed tree into times, from a lower and an upper calibration
// bound per node. The bounds are checked, the nodes that carry them marked, minima and maxima
// spread through the tree, and the range of usable factors is taken from bound over height. When
// that range is empty, AnchorClockTree lets TVelocronAnchor move the heights and derives the
// factor again, while AnchoredTimesByFactor returns false. Both write the spread bounds into the
// caller's arrays and the factor into the engine. A bound at or below AEps counts as absent.
constexpr long double AEps = 1e-12L;
constexpr char MsgInvalidConstraints[] = "Invalid divergence time constraints";

long double& At(TDivTimesArray& a, const TVelocronTreeNode* v) { return a[static_cast<size_t>(v->index)]; }

// Propagates minima up and maxima down in place; true when no internal
// node ends with a maximum below its minimum.
bool PropagateConstraints(TVelocronTreeNode* Root, TDivTimesArray& m, TDivTimesArray& M,
                          const std::vector<std::unique_ptr<TVelocronTreeNode>>& Nodes) {
  // The first visit to a node works downwards, the second, once both children are done, upwards.
  std::vector<std::pair<TVelocronTreeNode*, bool>> Stack{{Root, false}};
  while (!Stack.empty()) {
    auto [v, Expanded] = Stack.back();
    Stack.pop_back();
    if (v->OTU()) continue;
    if (!Expanded) {
      // Only a node without a maximum inherits its parent's. This happens before its children are
      // visited, so a bound can pass several levels: 100 above a child and grandchild that both
      // have 0 gives 100 to both.
      if (v->anc && At(M, v->anc) > AEps && At(M, v) < AEps) At(M, v) = At(M, v->anc);
      Stack.push_back({v, true});
      Stack.push_back({v->des2, false});
      Stack.push_back({v->des1, false});
      continue;
    }
    TVelocronTreeNode* c1 = v->des1;
    TVelocronTreeNode* c2 = v->des2;
    At(m, v) = std::max({At(m, v), At(m, c1), At(m, c2)});
    // A child on a zero-length branch sits at the same height as v, so its maximum replaces v's,
    // raised to v's minimum if that is higher: 40 at the child and a minimum of 25 at v give v 40.
    const bool Pin1 = c1->blen < AEps && At(M, c1) > AEps;
    const bool Pin2 = c2->blen < AEps && At(M, c2) > AEps;
    if (Pin1 && Pin2)
      At(M, v) = std::max({At(M, c1), At(M, c2), At(m, v)});
    else if (Pin1)
      At(M, v) = std::max(At(M, c1), At(m, v));
    else if (Pin2)
      At(M, v) = std::max(At(M, c2), At(m, v));
  }
  // The root's maximum has been handed down by now; cleared, it limits neither the check below nor
  // FactorRange, which reads the same array.
  At(M, Root) = 0;
  for (const auto& p : Nodes)
    if (!p->OTU() && At(M, p.get()) > AEps && At(M, p.get()) < At(m, p.get())) return false;
  return true;
}

}  // namespace

// The re-estimation of heights under the constraints, as a helper with
// access to the engine's nodes.
class TVelocronAnchor {
 public:
  explicit TVelocronAnchor(TVelocronComputer& E) : E(E) {}

  // Works through the subtree under FRoot->des1 from the tips up: each internal node gets a height
  // from its two children, is clamped to its bounds, and drags its subtrees along through Shift.
  // The anchored marks must be set, and minh and maxh must already be in height units.
  void Reestimate() {
    TVelocronTreeNode* R1 = E.FRoot->des1;
    std::vector<TVelocronTreeNode*> Order;
    E.PostOrderInternal(R1, Order);
    // Lowest possible heights given anchored descendants.
    for (auto& p : E.FNodes)
      if (p->OTU()) p->SetHa0(p->h0);
    // Children come first in Order, so their ha0 is ready: an anchored child with minh 0.4 and a
    // free one with ha0 0.1 give 0.4.
    for (TVelocronTreeNode* v : Order) v->SetHa0(std::max(Base(v->des1), Base(v->des2)));
    for (auto& p : E.FNodes)
      if (p->OTU()) p->SetRate(1);
    const long double R = E.FMaxRateRatio;
    for (TVelocronTreeNode* v : Order) {
      TVelocronTreeNode* c1 = v->des1;
      TVelocronTreeNode* c2 = v->des2;
      const long double b1 = Base(c1), b2 = Base(c2);
      const long double L1 = Len(c1), L2 = Len(c2);
      long double H;
      if (L1 > AEps && L2 > AEps && std::max(L1, L2) / std::min(L1, L2) < R) {
        const long double d = std::fabs(b1 - b2);
        // This H solves (H - b1) * (H - b2) = L1 * L2; with equal bases it is the base plus the
        // geometric mean of the lengths. For b1 = 0, b2 = 3, L1 = 2, L2 = 5: d = 3, the root is 7,
        // H = 3 + 2 = 5, and 5 * 2 = 10.
        H = std::max(b1, b2) + (std::sqrt(d * d + 4 * L1 * L2) - d) / 2;
      } else {
        // With a zero length or too large a ratio, the longer side is shortened by the full ratio,
        // but H never drops below the other base: R = 4, b1 = 0, L1 = 8, b2 = 1, L2 = 0 give
        // max(2, 1) = 2.
        if (L1 > L2)
          H = std::max(b1 + L1 / R, b2);
        else if (L1 < L2)
          H = std::max(b2 + L2 / R, b1);
        else
          H = std::max(b1 + L1 / R, b2 + L2 / R);
        c1->flag = true;
      }
      const long double Old = v->height;
      v->SetHeight(H);
      v->h1 = L1;
      v->h2 = L2;
      if (std::fabs(H - Old) > AEps) {
        // b1 + L1 is where the child's branch ended, so the difference closes the gap to H. The
        // height of v has to be set before, as Shift works out the old end from it.
        Shift(c1, H - (b1 + L1));
        Shift(c2, H - (b2 + L2));
      }
      v->SetRate(std::sqrt(c1->rate * c2->rate));
      if (v->maxh > AEps && H > v->maxh)
        v->SetHeight(v->maxh);
      else if (v->minh > AEps && H < v->minh)
        v->SetHeight(v->minh);
      const long double e = v->height - H;
      if (std::fabs(e) > AEps) {
        Shift(c1, e);
        Shift(c2, e);
        // The same change spread over a greater height means a lower rate: raised from 2 to 4,
        // rate 1 becomes 0.5.
        v->SetRate(v->rate * H / v->height);
      }
    }
    if (!R1->OTU()) {
      E.ComputeRates(R1->des1);
      E.ComputeRates(R1->des2);
      R1->SetRate(std::sqrt(R1->des1->rate * R1->des2->rate));
    }
    // Rates are divided by r, heights and their bounds multiplied by it and the factors divided,
    // so height times factor stays the same: height 0.5 at factor 100 becomes 1 at factor 50 for r
    // = 2. The value is copied because the loop overwrites R1's rate first.
    const long double r = R1->rate;
    if (std::fabs(r) > AEps) {
      E.FMinTimeFactor /= r;
      E.FMaxTimeFactor /= r;
      E.FTimeFactor /= r;
      std::vector<TVelocronTreeNode*> Stack{R1};
      while (!Stack.empty()) {
        TVelocronTreeNode* v = Stack.back();
        Stack.pop_back();
        v->SetRate(v->rate / r);
        v->SetHeight(v->height * r);
        v->SetMaxH(v->maxh * r);
        v->SetMinH(v->minh * r);
        v->SetH0(v->h0 * r);
        v->SetHa0(v->ha0 * r);
        if (v->OTU()) continue;
        Stack.push_back(v->des1);
        Stack.push_back(v->des2);
      }
    }
    if (E.FRoot->height < R1->height) E.FRoot->SetHeight(R1->height + R1->blen / R1->rate);
  }

 private:
  static long double Base(const TVelocronTreeNode* x) { return x->anchored ? x->minh : x->ha0; }
  // Distance from the lowest possible height to the top of the branch above x, in height units:
  // height 2, blen 1, rate 0.5 and base 1 give 3. A rate near 0 leaves the branch out rather than
  // divide by it.
  static long double Len(const TVelocronTreeNode* x) {
    if (x->rate >= AEps) return x->height + x->blen / x->rate - Base(x);
    return x->height - Base(x);
  }
  // A NaN fails every comparison, so the thresholds in Shift would let it through into the
  // heights.
  static void CheckNaN(long double e) {
    if (std::isnan(e)) throw EZovaError("Invalid value (NaN) for dh");
  }
  // Moves u's subtree so that the top of u's branch moves by e, each node in
  // proportion to its height above its lowest possible height.
  static void Shift(TVelocronTreeNode* u, long double e) {
    std::vector<std::pair<TVelocronTreeNode*, long double>> Stack{{u, e}};
    while (!Stack.empty()) {
      auto [x, dx] = Stack.back();
      Stack.pop_back();
      CheckNaN(dx);
      if (std::fabs(dx) < AEps) continue;
      // The parent already stands at its new height, so dx is taken off to get the old span. With
      // ha0 1, height 3, the parent moved from 5 to 7 and dx 2, the span is 4 and x moves by 2 * 2
      // / 4 = 1.
      const long double D = (x->anc->height - dx) - x->ha0;
      if (std::fabs(D) < AEps) continue;
      dx = dx * (x->height - x->ha0) / D;
      CheckNaN(dx);
      // A clamped move is also what the children receive, which keeps their reading of the
      // parent's old height right.
      if (x->maxh > AEps && x->height + dx > x->maxh)
        dx = x->maxh - x->height;
      else if (x->height > AEps && x->minh > x->height + dx)
        dx = x->minh - x->height;
      if (std::fabs(dx) < AEps) continue;
      const long double Old = x->height;
      x->SetHeight(Old + dx);
      x->SetRate(x->rate * Old / x->height);
      if (x->OTU()) continue;
      Stack.push_back({x->des2, dx});
      Stack.push_back({x->des1, dx});
    }
  }

  TVelocronComputer& E;
};

// Must run before the arrays are indexed by node, which is done without range checks; node numbers
// in the message start at 1.
void TVelocronComputer::CheckAnchorBounds(const TDivTimesArray& MinTimes, const TDivTimesArray& MaxTimes) const {
  if (!FRoot || FRoot->OTU()) throw EZovaError("Velocron analysis has not computed a tree to anchor");
  const int32_t N = NumNodes();
  if (static_cast<int32_t>(MinTimes.size()) != N || static_cast<int32_t>(MaxTimes.size()) != N)
    throw EZovaError(fmt::format("{} minimum and {} maximum times for {} nodes", MinTimes.size(), MaxTimes.size(), N));
  for (size_t i = 0; i < MinTimes.size(); ++i)
    if (!std::isfinite(MinTimes[i]) || !std::isfinite(MaxTimes[i]))
      throw EZovaError(fmt::format("The calibration time of node {} is not a number", i + 1));
}

// Marks are set before the spreading, so a node that merely inherits a bound stays unanchored and
// does not narrow the factor range.
void TVelocronComputer::MarkAnchoredAndPropagate(TDivTimesArray& m, TDivTimesArray& M) {
  for (auto& p : FNodes) p->anchored = !p->OTU() && (At(m, p.get()) > AEps || At(M, p.get()) > AEps);
  if (FPropagateConstraints && !PropagateConstraints(FRoot, m, M, FNodes)) throw EZovaError(MsgInvalidConstraints);
}

// Goes by index, not by place in the tree; the last node is returned when no earlier one is
// anchored, whether or not it is itself.
int32_t TVelocronComputer::FirstAnchoredNode() const {
  const int32_t N = NumNodes();
  for (int32_t i = FNoOfOtus; i < N - 1; ++i)
    if (FNodes[static_cast<size_t>(i)]->anchored) return i;
  return N - 1;
}

// Heights 0.2 and 0.5 with bounds 10 to 30 and 30 to 60 give quotients 50 to 150 and 60 to 120, so
// LO = 60 and HI = 120. An HI of 0 means no upper limit yet and is replaced by the next node's
// value.
void TVelocronComputer::FactorRange(const TDivTimesArray& m, const TDivTimesArray& M, int32_t k, long double& LO,
                                    long double& HI) const {
  // The time factors every anchored node allows: the largest lower and
  // the smallest upper quotient of bound over height, from node k on.
  auto Lo = [&](int32_t i) {
    const long double h = FNodes[static_cast<size_t>(i)]->height;
    return h > AEps ? m[static_cast<size_t>(i)] / h : 0;
  };
  auto Hi = [&](int32_t i) {
    const long double h = FNodes[static_cast<size_t>(i)]->height;
    return h > AEps ? M[static_cast<size_t>(i)] / h : 0;
  };
  LO = Lo(k);
  HI = Hi(k);
  for (int32_t j = k + 1; j < NumNodes(); ++j) {
    const TVelocronTreeNode& v = *FNodes[static_cast<size_t>(j)];
    if (!v.anchored || !(v.height > AEps)) continue;
    LO = std::max(LO, Lo(j));
    const long double h = Hi(j);
    if (HI >= AEps) {
      if (h > AEps && h < HI) HI = h;
    } else {
      HI = h;
    }
  }
}

// Returns false, with the engine's factors untouched, when no single factor fits; throws when no
// maximum limits the range. The arrays are changed in either case.
bool TVelocronComputer::AnchoredTimesByFactor(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes,
                                              const std::vector<int32_t>& Nodes, std::vector<long double>& Times) {
  CheckAnchorBounds(MinTimes, MaxTimes);
  MarkAnchoredAndPropagate(MinTimes, MaxTimes);
  long double LO = 0, HI = 0;
  FactorRange(MinTimes, MaxTimes, FirstAnchoredNode(), LO, HI);
  if (HI < AEps) throw EZovaError(MsgInvalidConstraints);
  if (HI < LO) return false;
  FTimeFactor = (LO + HI) / 2;
  FMinTimeFactor = LO;
  FMaxTimeFactor = HI;
  FIsSamplingTime = false;
  Times.resize(Nodes.size());
  for (size_t i = 0; i < Nodes.size(); ++i) Times[i] = DivTime(Nodes[i]);
  return true;
}

std::unique_ptr<TTreeData> TVelocronComputer::AnchorClockTree(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes) {
  CheckAnchorBounds(MinTimes, MaxTimes);
  const int32_t N = NumNodes();
  // Copied before the spreading below writes into the arrays, so the members keep the bounds as
  // given.
  FMinTimes = MinTimes;
  FMaxTimes = MaxTimes;
  FIsSamplingTime = false;
  TDivTimesArray& m = MinTimes;
  TDivTimesArray& M = MaxTimes;
  MarkAnchoredAndPropagate(m, M);
  auto Result = FTreeData->Clone();
  for (auto& p : FNodes) {
    p->SetMinH(0);
    p->SetMaxH(0);
  }
  const int32_t n = FNoOfOtus;
  const int32_t k = FirstAnchoredNode();
  auto Factors = [&](long double& LO, long double& HI) { FactorRange(m, M, k, LO, HI); };
  auto SetBoundsInHeights = [&] {
    for (int32_t i = n; i < N; ++i) {
      TVelocronTreeNode& v = *FNodes[static_cast<size_t>(i)];
      v.SetMinH(m[static_cast<size_t>(i)] / FTimeFactor);
      v.SetMaxH(M[static_cast<size_t>(i)] / FTimeFactor);
    }
  };
  long double LO = 0, HI = 0;
  Factors(LO, HI);
  if (HI < AEps) throw EZovaError(MsgInvalidConstraints);
  if (HI >= LO) {
    FTimeFactor = (LO + HI) / 2;
    FMinTimeFactor = LO;
    FMaxTimeFactor = HI;
  } else {
    // At HI the maxima in the range hold but some minimum does not: a node of height 0.2 with
    // minimum 30 asks for 150, and at HI = 120 its minh becomes 0.25, to which Reestimate has to
    // lift it.
    FTimeFactor = FMinTimeFactor = FMaxTimeFactor = HI;
  }
  SetBoundsInHeights();
  if (HI < LO) {
    TVelocronAnchor(*this).Reestimate();
    // The heights have changed, so the quotients and then the bounds in height units are taken
    // anew; the confidence step reads the latter.
    Factors(LO, HI);
    FMinTimeFactor = LO;
    FMaxTimeFactor = HI;
    FTimeFactor = (LO + HI) / 2;
    SetBoundsInHeights();
  }
  ComputeHeightVar();
  CorrectShallowHeightVar();

  // Confidence bounds, limited by the calibrations where they are narrower.
  const long double z = FZValue;
  for (auto& p : FNodes) {
    if (p->OTU()) {
      p->SetMaxH(p->height);
      p->SetMinH(p->height);
      continue;
    }
    const long double h = p->height - p->h0;
    const long double d = z * std::sqrt(p->vh);
    const long double Up = p->h0 + UpperBoundOffset(h, d);
    const long double Lo = p->h0 + LowerBoundOffset(h, d);
    if (!p->anchored) {
      p->SetMaxH(Up);
      p->SetMinH(Lo);
    } else {
      p->SetMinH(std::max(Lo, p->minh));
      // The narrower limit wins on both sides. A maxh of 0 means no maximum and must not enter the
      // min, or the upper bound would fall to 0.
      p->SetMaxH(p->maxh > AEps ? std::min(Up, p->maxh) : Up);
    }
  }
  EnforceNestedBounds(FRoot->des1);
  Result = MakeResultTree();
  return Result;
}

// Rebuilds the engine's nodes from Tree, replacing those it held, but works on copies of the
// bounds. Here a lower maximum of the parent cuts the child's: 50 above 80 gives 50, and a minimum
// of 60 at the child then fails.
bool TVelocronComputer::ValidateConstraints(const TTreeData& Tree, const TDivTimesArray& MinTimes,
                                            const TDivTimesArray& MaxTimes) {
  InitNodeData(Tree);
  const size_t N = static_cast<size_t>(NumNodes());
  if (MinTimes.size() != N || MaxTimes.size() != N) return false;
  TDivTimesArray m = MinTimes, M = MaxTimes;
  std::vector<std::pair<TVelocronTreeNode*, bool>> Stack{{FRoot, false}};
  while (!Stack.empty()) {
    auto [v, Expanded] = Stack.back();
    Stack.pop_back();
    if (v->OTU()) continue;
    if (!Expanded) {
      if (v->anc && At(M, v->anc) > AEps && At(M, v->anc) < At(M, v)) At(M, v) = At(M, v->anc);
      Stack.push_back({v, true});
      Stack.push_back({v->des2, false});
      Stack.push_back({v->des1, false});
    } else {
      At(m, v) = std::max({At(m, v), At(m, v->des1), At(m, v->des2)});
    }
  }
  for (const auto& p : FNodes)
    if (!p->OTU() && At(M, p.get()) > AEps && At(M, p.get()) < At(m, p.get())) return false;
  return true;
}

TVelocronTreeNode* TVelocronComputer::MRCA(const std::vector<TVelocronTreeNode*>& List) const {
  if (!FRoot) return nullptr;
  std::vector<int32_t> Count(FNodes.size(), 0);
  std::vector<char> Listed(FNodes.size(), 0);
  for (const TVelocronTreeNode* v : List)
    if (v) Listed[static_cast<size_t>(v->index)] = 1;
  // Null and repeated entries count here but mark no further node, so a list holding one finds no
  // ancestor and gives nullptr.
  const int32_t Wanted = static_cast<int32_t>(List.size());
  std::vector<std::pair<TVelocronTreeNode*, bool>> Stack{{FRoot, false}};
  while (!Stack.empty()) {
    auto [v, Expanded] = Stack.back();
    Stack.pop_back();
    const size_t i = static_cast<size_t>(v->index);
    if (!Expanded && !v->OTU()) {
      Stack.push_back({v, true});
      Stack.push_back({v->des2, false});
      Stack.push_back({v->des1, false});
      continue;
    }
    // Listed nodes in the subtree of v. For 0 and 2 in ((0,1),2) the inner node reaches 1 and the
    // root 2, so the root is returned.
    Count[i] = Listed[i] + (v->OTU() ? 0 : Count[static_cast<size_t>(v->des1->index)] +
                                              Count[static_cast<size_t>(v->des2->index)]);
    if (Count[i] == Wanted) return v;  // the first in post-order is the deepest
  }
  return nullptr;
}

// Gives -1 for an index out of range, where GetNode returns null, and for the same taxon twice.
int32_t TVelocronComputer::FindMRCA(int32_t TaxonA, int32_t TaxonB) const {
  const TVelocronTreeNode* v = MRCA({GetNode(TaxonA), GetNode(TaxonB)});
  return v ? v->index : -1;
}

}  // namespace zova
