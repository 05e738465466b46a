// Relative heights and rates of the ingroup, the placement of the root, the
// height variances and the confidence bounds.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/error_handling.h"
#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Heights, gaps and branch lengths under this absolute limit count as zero in the tests below,
// mostly to keep them out of divisors.
constexpr long double HEps = 1e-12L;

long double Sq(long double x) { return x * x; }

}  // namespace

// For h >= 0 the result is never negative, and the two offsets multiply to h squared. With h = 3
// and d = 4 the root is 5, so the lower offset is 1 and the upper 9, where h - d would give -1.
long double LowerBoundOffset(long double h, long double d) { return std::sqrt(h * h + d * d) - d; }
long double UpperBoundOffset(long double h, long double d) { return std::sqrt(h * h + d * d) + d; }

// Needs final heights and variances. Internal nodes are stored from index n up, so i - n is their
// place in the result. The SE put on a branch is that of the height of the node at its lower end,
// not of the branch length. The root has no branch and is skipped.
std::unique_ptr<TTreeData> TVelocronComputer::MakeResultTree() const {
  auto Result = FTreeData->Clone();
  Result->SetIsBLen(true);
  Result->SetIsSE(true);
  const int32_t n = FNoOfOtus;
  for (int32_t i = n; i < 2 * n - 1; ++i) {
    const TVelocronTreeNode& v = *FNodes[static_cast<size_t>(i)];
    Result->SetNode(i - n, v.des1->index, v.des2->index);
  }
  for (const auto& p : FNodes) {
    if (!p->anc) continue;
    Result->SetBLen(p->index, static_cast<double>(p->anc->height - p->height));
    Result->SetSE(p->index, static_cast<double>(std::sqrt(p->vh)));
  }
  return Result;
}

// Runs before PlaceRoot, which divides the two root branches afresh, so the copy keeps the lengths
// the run began with. With sampling times a length is the difference of the h0 values instead.
void TVelocronComputer::InitRatelinkTree() {
  FRatelinkTree = FTreeData->Clone();
  FRatelinkTree->SetIsBLen(true);
  const int32_t n = FNoOfOtus;
  for (int32_t i = n; i < 2 * n - 1; ++i) {
    const TVelocronTreeNode& v = *FNodes[static_cast<size_t>(i)];
    FRatelinkTree->SetNode(i - n, v.des1->index, v.des2->index);
  }
  for (const auto& p : FNodes) {
    if (!p->anc) continue;
    const long double b = FIsSamplingTime ? p->anc->h0 - p->h0 : p->blen;
    FRatelinkTree->SetBLen(p->index, static_cast<double>(b));
  }
}

// Here e is how far the parent of u moved from its old place, and u->anc->height must already hold
// the new height. The nodes below follow in proportion, so their relative rates stay the same.
void TVelocronComputer::AdjustSubtree(TVelocronTreeNode* u, long double e) {
  // A height change of zero moves nothing below, and the rates are set
  // afresh by the rate walk.
  if (e == 0) return;
  // HeightOfNode reads only the heights of the two children, so u must be right at once while
  // deeper nodes can wait. This saves a walk of the whole subtree at each internal node.
  if (FLazyScale) {
    // Lower bounds all 0: the subtree scales by one factor; the nodes below
    // u take it when the heights are done.
    const long double D = u->anc->height - e;
    if (D < HEps) return;
    // D is the old parent height. If the parent moved from 4 to 5, e is 1 and s is 1.25, so a
    // child at 2 goes to 2.5.
    const long double s = 1 + e / D;
    u->SetHeight(u->height * s);
    FPendingScale[static_cast<size_t>(u->index)] *= s;
    return;
  }
  std::vector<std::pair<TVelocronTreeNode*, long double>> Stack{{u, e}};
  while (!Stack.empty()) {
    auto [x, dx] = Stack.back();
    Stack.pop_back();
    if (dx == 0) continue;
    // With lower bounds above zero one factor no longer fits: x moves by the share of its parent's
    // move that its old height above h0 has of the parent's old height above the same h0. A node
    // at h0, such as a leaf, stays put.
    const long double D = (x->anc->height - dx) - x->h0;
    if (D < HEps) continue;
    dx = dx * (x->height - x->h0) / D;
    // From here dx is the move of x itself, which is what its children need as the move of their
    // parent.
    x->SetHeight(x->height + dx);
    const long double Gap = x->anc->height - x->height;
    if (x->blen < HEps)
      x->SetRate(x->anc->rate);
    else if (Gap < HEps)
      x->SetRate(0);
    else
      x->SetRate(x->blen / Gap);
    if (x->OTU()) continue;
    Stack.push_back({x->des2, dx});
    Stack.push_back({x->des1, dx});
  }
}

// Needs both children finished, hence the post-order in ComputeHeights. L1 and L2 are the path
// lengths through each child, measured from that child's own h0.
void TVelocronComputer::HeightOfNode(TVelocronTreeNode* v) {
  TVelocronTreeNode* c1 = v->des1;
  TVelocronTreeNode* c2 = v->des2;
  const long double L1 = c1->height + c1->blen - c1->h0;
  const long double L2 = c2->height + c2->blen - c2->h0;
  long double H;
  if (L1 > HEps && L2 > HEps) {
    const long double d = std::fabs(c1->h0 - c2->h0);
    // H solves (H - c1->h0) * (H - c2->h0) = L1 * L2, so the rates of the two sides multiply to 1.
    // With both h0 zero it is the geometric mean: L1 = 4 and L2 = 9 give H = 6 and rates 4/6 and
    // 9/6.
    H = std::max(c1->h0, c2->h0) + (std::sqrt(d * d + 4 * L1 * L2) - d) / 2;
    // The longer side may not run faster than this root. With FMaxRateRatio = 4, L1 = 9, L2 = 1
    // and h0 zero, H is first 3 and the rate 3; the limit is 2, so H rises to 4.5.
    const long double SqrtR = std::sqrt(FMaxRateRatio);
    if (L1 + c1->h0 > L2 + c2->h0 && L1 / (H - c1->h0) > SqrtR)
      H = c1->h0 + L1 / SqrtR;
    else if (L2 + c2->h0 > L1 + c1->h0 && L2 / (H - c2->h0) > SqrtR)
      H = c2->h0 + L2 / SqrtR;
  } else if (L1 > HEps) {
    // A side without length gives no geometric mean, so the other path is halved, but H may not
    // drop below the h0 of the empty side.
    H = std::max(c2->h0, c1->h0 + L1 / 2);
  } else if (L2 > HEps) {
    H = std::max(c1->h0, c2->h0 + L2 / 2);
  } else {
    H = std::max(c1->h0, c2->h0);
  }
  // Must come before the two AdjustSubtree calls, which read the new height through the child's
  // anc pointer.
  v->SetHeight(H);
  v->h1 = L1;
  v->h2 = L2;
  // L1 + c1->h0 equals the child's height plus its branch length, the parent height its subtree
  // was built for, so the argument is the shift from there to H.
  AdjustSubtree(c1, H - L1 - c1->h0);
  AdjustSubtree(c2, H - L2 - c2->h0);
}

// Walks parents before children, because a node with no branch length or no gap inherits its
// parent's rate. The parent of u must therefore have its rate set before the call. A flagged node
// inherits too.
void TVelocronComputer::ComputeRates(TVelocronTreeNode* u) {
  std::vector<TVelocronTreeNode*> Stack{u};
  while (!Stack.empty()) {
    TVelocronTreeNode* x = Stack.back();
    Stack.pop_back();
    const long double Gap = x->anc->height - x->height;
    if (x->blen < HEps || Gap < HEps || x->flag)
      x->SetRate(x->anc->rate);
    else
      x->SetRate(x->blen / Gap);
    if (x->OTU()) continue;
    Stack.push_back(x->des2);
    Stack.push_back(x->des1);
  }
}

void TVelocronComputer::PlaceRoot() {
  TVelocronTreeNode* R1 = FRoot->des1;
  TVelocronTreeNode* R2 = FRoot->des2;
  const long double h1 = R1->height, h2 = R2->height;
  const long double b = R1->blen + R2->blen;
  // When the joint branch covers the height difference, m is at least h1 and h2 and neither part
  // is negative. With h1 = 5, h2 = 1 and b = 6, m is 6 and the parts are 1 and 5, so both sides
  // end at the same root height.
  if (b >= std::fabs(h1 - h2)) {
    const long double m = (b + h1 + h2) / 2;
    R1->SetBlen(m - h1);
    R2->SetBlen(m - h2);
    FRoot->SetHeight(m);
  } else if (h1 > h2) {
    R1->SetBlen(0);
    R2->SetBlen(b);
    FRoot->SetHeight(h1);
  } else {
    R1->SetBlen(b);
    R2->SetBlen(0);
    FRoot->SetHeight(h1 + b);
  }
}

// The steps build on each other: heights, then rates, the root, the variances, and the bounds that
// read them. A standard exception thrown on the way becomes a message and a null result, so
// callers must test the pointer.
std::unique_ptr<TTreeData> TVelocronComputer::ComputeHeights() {
  try {
    if (!FRoot || FRoot->OTU()) throw EZovaError("the engine holds no tree");
    InitRatelinkTree();
    for (auto& p : FNodes) {
      p->flag = false;
      p->SetRate(1);
    }
    TVelocronTreeNode* R1 = FRoot->des1;
    // Leaves start at their lower bound, since HeightOfNode reads child heights from the first
    // internal node on.
    for (int32_t i = 0; i < FNoOfOtus; ++i) FNodes[static_cast<size_t>(i)]->SetHeight(FNodes[static_cast<size_t>(i)]->h0);
    std::vector<TVelocronTreeNode*> Order;
    PostOrderInternal(R1, Order);
    FLazyScale = true;
    // A single nonzero h0 turns the shortcut off, because scaling by one factor would move that
    // node off its bound.
    for (const auto& p : FNodes) FLazyScale = FLazyScale && p->h0 == 0;
    FPendingScale.assign(FNodes.size(), 1.0L);
    for (TVelocronTreeNode* v : Order) HeightOfNode(v);
    // Reversed post-order meets parents before their children, so the factors multiply on the way
    // down: 1.25 at a node and 0.8 from above give its children 1. A node's own factor already
    // went into its height in AdjustSubtree, so here it goes to the children alone.
    if (FLazyScale) {
      // Every node takes the factors its ancestors passed down.
      for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
        TVelocronTreeNode* v = *It;
        const long double f = FPendingScale[static_cast<size_t>(v->index)];
        for (TVelocronTreeNode* c : {v->des1, v->des2}) {
          if (f != 1) c->SetHeight(c->height * f);
          FPendingScale[static_cast<size_t>(c->index)] *= f;
        }
      }
      FLazyScale = false;
    }
    // ComputeRates may copy this rate to the children, so it has to be set first.
    R1->SetRate(1);
    if (!R1->OTU()) {
      ComputeRates(R1->des1);
      ComputeRates(R1->des2);
    }
    PlaceRoot();
    for (auto& p : FNodes) {
      // Clearing anchored makes the interval step of ComputeHeightVar idle in this run.
      p->anchored = false;
      p->flag = p->OTU();
    }
    ComputeHeightVar();
    CorrectShallowHeightVar();
    ConfidenceBounds();
    return MakeResultTree();
  } catch (const std::exception& E) {
    FMessages.Add(std::string("Error when computing node heights: ") + UserErrorText(E));
    return nullptr;
  }
}

void TVelocronComputer::VarianceBottomUp(TVelocronTreeNode* R1) {
  auto t = [](const TVelocronTreeNode* x) -> long double {
    // A branch without rate or length adds no variance, which also avoids a division by zero.
    if (x->rate < HEps || x->blen < HEps) return 0;
    return (x->vb + x->vr) / Sq(x->rate);
  };
  std::vector<TVelocronTreeNode*> Order;
  PostOrderInternal(R1, Order);
  for (TVelocronTreeNode* v : Order) {
    v->SetVh1(v->des1->vh + t(v->des1));
    v->SetVh2(v->des2->vh + t(v->des2));
    v->SetVh((v->vh1 + v->vh2) / 4);
  }
}

// Adds what the tree above a node tells about its height, as vh0, and rescales vh. It reads vh1
// and vh2 of the parent, so VarianceBottomUp goes first. Since vh is scaled in place, a second run
// without a fresh upward pass would scale it twice.
void TVelocronComputer::VarianceTopDown(TVelocronTreeNode* R1) {
  std::vector<TVelocronTreeNode*> Stack{R1};
  while (!Stack.empty()) {
    TVelocronTreeNode* v = Stack.back();
    Stack.pop_back();
    // Flagged nodes keep their values and shield everything below them. The height test keeps A
    // and B positive for a parent that is not lower than v.
    if (v->OTU() || v->flag || v->height - v->ha0 < HEps) continue;
    TVelocronTreeNode* p = v->anc;
    TVelocronTreeNode* s = GetSibling(v);
    const long double A = p->height - v->ha0;
    const long double B = v->height - v->ha0;
    const long double Dh = A - B;
    const long double T = (v->vb + v->vr) / Sq(v->rate);
    // The weight grows as v nears its parent. With ha0 = 0, v at 2 and the parent at 4, it is
    // 0.25.
    const long double w = std::min(1.0L, Sq(B / A));
    const long double q = s->rate / v->rate;
    // P is the variance through the other child, so the first child takes vh2 and the second vh1.
    const long double P = v == p->des1 ? p->vh2 : p->vh1;
    v->SetVh0(w * p->vh0 + w * (T * q + P) / 4);
    // With B = 2, Dh = 2, A = 4 and equal rates the factor is 36/64, or 0.5625; with v right under
    // its parent it nears 1/4.
    v->SetVh(Sq(B + 2 * Dh) * v->vh * q / (4 * Sq(A)));
    Stack.push_back(v->des2);
    Stack.push_back(v->des1);
  }
}

namespace {

// Interquartile mean and the spread of the middle half of sorted rates as a
// squared coefficient of variation (N >= 4).
long double RobustCV2(std::vector<long double>& x) {
  // Sorts the caller's vector in place, so the rates no longer line up with their variances
  // afterwards.
  std::sort(x.begin(), x.end());
  const int32_t N = static_cast<int32_t>(x.size());
  const int32_t q = N / 4, r = N % 4;
  const int32_t a = (N + 3) / 4, b = N - a - 1;
  static constexpr long double W[4] = {0, 0.75L, 0.5L, 0.25L};
  auto X = [&x](int32_t i) { return x[static_cast<size_t>(i)]; };
  long double Sum = 0;
  for (int32_t i = a; i <= b; ++i) Sum += X(i);
  // The edge values enter with part weight so that the weights add up to N / 2. With N = 6 the two
  // middle values count fully and their neighbours half, 3 in all.
  if (r != 0) Sum += W[r] * (X(a - 1) + X(b + 1));
  const long double Mean = Sum / (N / 2.0L);
  long double Q1 = 0, Q3 = 0;
  switch (r) {
    case 0:
      // With eight rates q is 2: Q1 is the mean of the second and third value, Q3 that of the
      // sixth and seventh.
      Q1 = (X(q - 1) + X(q)) / 2;
      Q3 = (X(N - q - 1) + X(N - q)) / 2;
      break;
    case 1:
      Q1 = (3 * X(q - 1) + X(q)) / 4;
      Q3 = (3 * X(N - q - 1) + X(N - q)) / 4;
      break;
    case 2:
      Q1 = X(q);
      Q3 = X(N - q - 1);
      break;
    default:
      Q1 = (3 * X(q) + X(q + 1)) / 4;
      Q3 = (3 * X(N - q - 1) + X(N - q - 2)) / 4;
      break;
  }
  const long double Sigma = (Q3 - Q1) / 2 / 0.6755L;
  return Sq(Sigma) / Sq(Mean);
}

}  // namespace

// Makes one pass with branch-length errors alone, estimates from it how much the rates vary beyond
// those errors, then repeats the pass with that extra variance in vr. Until the last step vh and
// vh0 are kept apart.
void TVelocronComputer::ComputeHeightVar() {
  TVelocronTreeNode* R1 = FRoot->des1;
  FExtraRateVariance = 0;
  for (auto& p : FNodes) {
    if (!p->OTU()) p->flag = false;
    p->SetVr(0);
  }
  std::vector<TVelocronTreeNode*> Order;
  PostOrderInternal(R1, Order);
  // Normalise the ingroup to a rate of 1 at its root.
  const long double x = R1->rate;
  {
    std::vector<TVelocronTreeNode*> Stack{R1};
    while (!Stack.empty()) {
      TVelocronTreeNode* v = Stack.back();
      Stack.pop_back();
      // The factor x was copied before the loop, as R1, the first node visited, changes its own
      // rate here. Rates are divided and heights multiplied by it, so rate times gap still gives
      // the branch length.
      v->SetRate(v->rate / x);
      v->SetHeight(v->height * x);
      if (v->OTU()) {
        // VarianceBottomUp starts from these zeros.
        v->SetVh(0);
        continue;
      }
      Stack.push_back(v->des1);
      Stack.push_back(v->des2);
    }
  }
  // VarianceTopDown begins at R1 and reads this from its parent.
  FRoot->SetVh0(0);
  VarianceBottomUp(R1);
  VarianceTopDown(R1);

  // Rate variances by the delta method.
  for (TVelocronTreeNode* v : Order) {
    // In post-order the parent comes later and overwrites this zero, unless it sits at its own h0.
    v->SetVr(0);
    if (v->height - v->h0 > HEps) {
      const long double H2 = Sq(v->height);
      v->des1->SetVr(v->vh1 / H2 + (v->vh0 + v->vh2) / (4 * H2));
      v->des2->SetVr(v->vh2 / H2 + (v->vh0 + v->vh1) / (4 * H2));
    }
  }
  R1->SetVr(0);

  // The spread of rates beyond what the branch-length errors explain.
  std::vector<long double> Rates, Vrs;
  for (TVelocronTreeNode* v : Order) {
    TVelocronTreeNode* c1 = v->des1;
    TVelocronTreeNode* c2 = v->des2;
    // Pairs enter whole or not at all; a zero branch or a rate of 10 or more drops both sisters.
    if (c1->blen > HEps && c2->blen > HEps && c1->rate < 10 && c2->rate < 10) {
      Rates.push_back(c1->rate);
      Rates.push_back(c2->rate);
      Vrs.push_back(c1->vr);
      Vrs.push_back(c2->vr);
    }
  }
  const size_t N = Rates.size();
  if (N > 0) {
    long double m = 0, m2 = 0, MeanVr = 0;
    for (size_t i = 0; i < N; ++i) {
      m += Rates[i];
      m2 += Sq(Rates[i]);
      MeanVr += Vrs[i];
    }
    m /= N;
    m2 /= N;
    MeanVr /= N;
    long double CV2 = (m2 - Sq(m)) / Sq(m);
    // The two rates of a single pair have no usable quartiles, so they keep the plain value: 0.5
    // and 1.5 give 0.25.
    if (N >= 4) CV2 = RobustCV2(Rates);
    if (CV2 <= MeanVr) {
      for (auto& p : FNodes) p->SetVr(0);
    } else {
      // Only the excess counts. With CV2 = 0.25 and MeanVr = 0.1 it is 0.15, and a branch of
      // length 2 gets vr = 0.6.
      FExtraRateVariance = CV2 - MeanVr;
      for (auto& p : FNodes) p->SetVr(FExtraRateVariance * Sq(p->blen));
    }
    // The upward pass comes again first, because it rebuilds the vh that the downward pass had
    // scaled.
    VarianceBottomUp(R1);
    VarianceTopDown(R1);
  }

  // Calibrated intervals narrower than the variance limit it.
  bool AnyScaled = false;
  const long double z = FZValue;
  for (TVelocronTreeNode* v : Order) {
    if (!v->anchored) continue;
    const long double V = v->vh + v->vh0;
    // Takes the interval as z standard deviations to each side. With bounds 4 and 8 and z = 2, W
    // is 1; if V is 4, all four variances are cut to a quarter.
    const long double W = Sq((v->maxh - v->minh) / (2 * z));
    if (W < V) {
      const long double f = W / V;
      v->SetVh(v->vh * f);
      v->SetVh0(v->vh0 * f);
      v->SetVh1(v->vh1 * f);
      v->SetVh2(v->vh2 * f);
      v->flag = true;
      AnyScaled = true;
    }
  }
  if (AnyScaled) {
    auto t = [](const TVelocronTreeNode* c) -> long double {
      if (c->rate < HEps || c->blen < HEps) return 0;
      return (c->vb + c->vr) / Sq(c->rate);
    };
    for (TVelocronTreeNode* v : Order) {
      // Post-order lets a narrowed variance below reach the unflagged nodes above it, while
      // flagged nodes keep theirs.
      if (!v->flag) {
        v->SetVh1(v->des1->vh + t(v->des1));
        v->SetVh2(v->des2->vh + t(v->des2));
        v->SetVh((v->vh1 + v->vh2) / 4);
        continue;
      }
      const long double Pv = v->height;
      std::vector<TVelocronTreeNode*> Stack{v->des2, v->des1};
      while (!Stack.empty()) {
        TVelocronTreeNode* u = Stack.back();
        Stack.pop_back();
        TVelocronTreeNode* a = u->anc;
        if (u->OTU() || u->flag || a->height - u->ha0 < HEps) continue;
        // Right below the narrowed node s1 is near 0 and s2 near 1, so its variance takes over
        // from the node's own. With Pv = 10, a child at 8 and ha0 = 0, s1 is 0.04 and s2 is 0.64.
        const long double s1 = Sq(std::min(1.0L, (Pv - u->height) / (Pv - u->ha0)));
        const long double s2 = Sq(std::min(1.0L, (u->height - u->ha0) / (a->height - u->ha0)));
        const long double P = u == a->des1 ? a->vh2 : a->vh1;
        u->SetVh0(s2 * a->vh0 + s2 * P / 4);
        u->SetVh(u->vh * s1);
        u->SetVh1(u->vh1 * s1);
        u->SetVh2(u->vh2 * s1);
        Stack.push_back(u->des2);
        Stack.push_back(u->des1);
      }
    }
    VarianceTopDown(R1);
  }

  // From here vh is the total variance. This has to wait until the last VarianceTopDown, which
  // needs the two parts separate.
  for (auto& p : FNodes)
    if (!p->OTU() && p.get() != R1) p->SetVh(p->vh + p->vh0);
  if (!R1->flag && !R1->OTU()) {
    TVelocronTreeNode* c1 = R1->des1;
    TVelocronTreeNode* c2 = R1->des2;
    // The two top branches add their standard deviations, not their variances: vb of 0.01 and 0.04
    // count as 0.09. The child vh values must already be totals.
    R1->SetVh((c1->vh + c2->vh + Sq(std::sqrt(c1->vb) + std::sqrt(c2->vb)) +
               Sq(c1->blen + c2->blen) * FExtraRateVariance) /
              4);
  }
}

// Fits a line of upper value against height, finds the height t below which no internal node lies
// above that line, and draws the variances of candidate nodes under t toward a second fit. Needs
// the total vh from ComputeHeightVar.
void TVelocronComputer::CorrectShallowHeightVar() {
  FlagOutgroupCluster();
  TVelocronTreeNode* R1 = FRoot->des1;
  if (R1->OTU()) return;
  const long double z = FZValue;
  auto h = [](const TVelocronTreeNode* v) { return v->height - v->h0; };
  auto U = [&](const TVelocronTreeNode* v) { return h(v) + z * std::sqrt(v->vh); };
  std::vector<TVelocronTreeNode*> C;
  for (auto& p : FNodes)
    if (!p->OTU() && !p->flag && p.get() != R1) C.push_back(p.get());

  // Least squares of U on h. Points (1, 2) and (3, 6) give b = 2 and a = 0. Without points k
  // becomes 1 and the line is U = h; with all heights equal the slope is 1.
  auto Fit = [&](bool OnlyPositive, long double& a, long double& b) {
    long double Sh = 0, SU = 0, Sh2 = 0, ShU = 0;
    int32_t k = 0;
    for (const TVelocronTreeNode* v : C) {
      const long double hv = h(v);
      if (OnlyPositive && !(hv * hv > HEps)) continue;
      const long double Uv = U(v);
      Sh += hv;
      SU += Uv;
      Sh2 += hv * hv;
      ShU += hv * Uv;
      ++k;
    }
    if (k == 0) k = 1;
    const long double Den = Sh2 - Sh * Sh / k;
    if (std::fabs(static_cast<float>(Den)) < 1e-12)
      b = 1;
    else
      b = (ShU - Sh * SU / k) / Den;
    a = SU / k - b * Sh / k;
  };
  long double a = 0, b = 0;
  Fit(true, a, b);
  long double t = h(R1);
  for (auto& p : FNodes) {
    if (p->OTU()) continue;
    const long double hi = h(p.get());
    if (hi < t && a + b * hi < U(p.get())) t = hi;
  }
  long double a2 = 0, b2 = 0;
  Fit(false, a2, b2);
  // For every node, the terms of it and its ancestors up to the first
  // anchored one or the ingroup root (those with h >= t only); the nodes
  // changed below all have h < t, so the terms stay as they are.
  std::vector<long double> AccSum(FNodes.size(), 0);
  std::vector<int32_t> AccCount(FNodes.size(), 0);
  {
    std::vector<TVelocronTreeNode*> Stack{R1};
    while (!Stack.empty()) {
      TVelocronTreeNode* p = Stack.back();
      Stack.pop_back();
      const size_t i = static_cast<size_t>(p->index);
      const long double hp = h(p);
      if (hp >= t) {
        // How far the node's upper offset lies above or below the fitted value at its height; 1
        // means on the line.
        AccSum[i] = UpperBoundOffset(hp, z * std::sqrt(p->vh)) / (a2 + b2 * hp);
        AccCount[i] = 1;
      }
      // Parents are popped before children, so the parent's sum is complete here. An anchored node
      // starts a new sum.
      if (p != R1 && !p->anchored) {
        AccSum[i] += AccSum[static_cast<size_t>(p->anc->index)];
        AccCount[i] += AccCount[static_cast<size_t>(p->anc->index)];
      }
      if (p->OTU()) continue;
      Stack.push_back(p->des1);
      Stack.push_back(p->des2);
    }
  }
  for (TVelocronTreeNode* v : C) {
    const long double hv = h(v);
    if (!(hv < t)) continue;
    const long double Sum = AccSum[static_cast<size_t>(v->anc->index)];
    const int32_t Count = AccCount[static_cast<size_t>(v->anc->index)];
    // With no ancestor at or above t the fitted value is used unscaled.
    const long double M = Count > 0 ? Sum / Count : 1;
    const long double E = a2 + b2 * hv;
    // E is a divisor below.
    if (E == 0) {
      v->SetVh(0);
      continue;
    }
    // Inverts UpperBoundOffset: d is the half-width whose upper offset is M * E. With hv = 3 and M
    // * E = 9 it is 4.5 - 0.5 = 4.
    const long double d = M * E / 2 - hv * hv / (2 * M * E);
    const long double V = Sq(d / z);
    // Averages the standard deviations, not the variances: 0.1 and 0.3 give 0.2, so vh becomes
    // 0.04.
    v->SetVh(Sq(std::sqrt(V) + std::sqrt(v->vh)) / 4);
  }
}

// The offsets are taken above h0, so a lower bound does not fall below it when the height is at or
// above h0. With h0 = 2, height 5 and d = 4 the bounds are 3 and 11.
void TVelocronComputer::ConfidenceBounds() {
  const long double z = FZValue;
  for (auto& p : FNodes) {
    if (p->OTU()) continue;
    const long double hh = p->height - p->h0;
    const long double d = z * std::sqrt(p->vh);
    p->SetMaxH(p->h0 + UpperBoundOffset(hh, d));
    p->SetMinH(p->h0 + LowerBoundOffset(hh, d));
  }
  EnforceNestedBounds(FRoot->des1);
}

// Upper bounds are cut on the way down, so a cut reaches deeper nodes; lower bounds are raised on
// the way back, after both children are done.
void TVelocronComputer::EnforceNestedBounds(TVelocronTreeNode* Node) {
  std::vector<std::pair<TVelocronTreeNode*, bool>> Stack{{Node, false}};
  while (!Stack.empty()) {
    auto [v, Expanded] = Stack.back();
    Stack.pop_back();
    if (!Expanded) {
      TVelocronTreeNode* a = v->anc;
      // The root's bound is not applied to the ingroup. If a parent has maximum 8 and the node 9,
      // the node gets 8 and its children are then compared with 8.
      if (a && a != FRoot && a->height < v->maxh + HEps && a->maxh < v->maxh) v->SetMaxH(a->maxh);
      if (v->OTU()) continue;
      Stack.push_back({v, true});
      Stack.push_back({v->des2, false});
      Stack.push_back({v->des1, false});
    } else {
      v->SetMinH(std::max({v->minh, v->des1->minh, v->des2->minh}));
    }
  }
}

}  // namespace zova
