#include "distance/trees/tree_joins.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "common/errors.h"
#include "common/random.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// The weight of a finished slot: makes every criterion involving it +inf.
constexpr double JoinDeadWeight = -std::numeric_limits<double>::infinity();
constexpr double JoinNoCriterion = std::numeric_limits<double>::max();
// Below this many clusters the row sums are summed afresh for every join:
// the last joins of a tree meet exact ties of the criterion (complementary
// pairs of four clusters), which rounding residue of the running sums
// would otherwise decide. Costs O(ExactSumsBelow^3) in all.
constexpr int32_t ExactSumsBelow = 64;
// Criteria within this share of their scale count as equal.
constexpr double TieShare = 1e-11;

// One joining run. Slots are rows of the working triangle; a cluster keeps
// the slot of its first taxon, so slot order is position order. Finished
// slots are dead (weight -inf) until the next compaction squeezes them out.
class TJoiner {
 public:
  TJoiner(TJoinMethod Method, TTreeData& Tree, PDistanceMatrix& D, TGeneralRandom* Rng)
      : FMethod(Method), FTree(Tree), FD(D), FN(Tree.NoOfOTUs()), FRng(Rng) {}

  bool Run(bool RandomOrder, const TJoinProgressFunc& Progress);

 private:
  bool UsesSums() const { return FMethod != TJoinMethod::jmUPGMA; }
  double Dist(int32_t a, int32_t b) const { return a > b ? FD[a][b] : FD[b][a]; }
  void SetDist(int32_t a, int32_t b, double v) { (a > b ? FD[a][b] : FD[b][a]) = v; }
  double& Var(int32_t a, int32_t b) {
    if (a < b) std::swap(a, b);
    return FVar[static_cast<size_t>(a) * (a - 1) / 2 + b];
  }

  void Init();
  // The pair to join as slots i < j.
  // Criteria closer than this are equal: the last joins meet exact ties
  // (complementary pairs of four clusters) that rounding must not decide.
  double TieTolerance() const;
  void SelectInOrder(int32_t& i, int32_t& j) const;
  void SelectRandomly(int32_t& i, int32_t& j);
  void Join(int32_t i, int32_t j);
  void Compact();
  void RecomputeSums();
  void HeightsToBranchLengths();

  TJoinMethod FMethod;
  TTreeData& FTree;
  PDistanceMatrix& FD;
  int32_t FN;
  TGeneralRandom* FRng;  // ties in random order; null: the thread's general generator
  int32_t FSlots = 0;  // rows in use: 0 .. FSlots-1
  int32_t FActive = 0;
  double FMaxDist = 0.0;  // largest starting distance (UPGMA never exceeds it)
  std::vector<int32_t> FAlive;  // live slots, ascending
  std::vector<int32_t> FNode;   // node number of each slot
  std::vector<double> FW;       // row sum (NJ, BioNJ), 0 (UPGMA), dead weight
  std::vector<double> FSize;    // taxa per cluster (UPGMA)
  std::vector<double> FVar;     // variances, packed lower triangle (BioNJ)
  std::vector<int32_t> FScan;
};

void TJoiner::Init() {
  FSlots = FActive = FN;
  FAlive.resize(FN);
  FNode.resize(FN);
  for (int32_t s = 0; s < FN; ++s) FAlive[s] = FNode[s] = s;
  FW.assign(FN, 0.0);
  if (FMethod == TJoinMethod::jmUPGMA) {
    FSize.assign(FN, 1.0);
    for (int32_t a = 1; a < FN; ++a)
      for (int32_t b = 0; b < a; ++b) FMaxDist = std::max(FMaxDist, std::abs(FD[a][b]));
  }
  if (FMethod == TJoinMethod::jmBioNJ) {
    FVar.resize(static_cast<size_t>(FN) * (FN - 1) / 2);
    for (int32_t a = 1; a < FN; ++a)
      std::copy(FD[a], FD[a] + a, FVar.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(a) * (a - 1) / 2));
  }
  RecomputeSums();
}

void TJoiner::RecomputeSums() {
  if (!UsesSums()) return;
  for (int32_t p = 0; p < FActive; ++p) FW[FAlive[p]] = 0.0;
  for (int32_t p = 1; p < FActive; ++p) {
    const int32_t a = FAlive[p];
    const double* row = FD[a];
    double rowSum = 0.0;
    for (int32_t q = 0; q < p; ++q) {
      const double v = row[FAlive[q]];
      rowSum += v;
      FW[FAlive[q]] += v;
    }
    FW[a] += rowSum;
  }
}

double TJoiner::TieTolerance() const {
  if (!UsesSums()) return TieShare * FMaxDist;
  double top = 0.0;
  for (int32_t p = 0; p < FActive; ++p) top = std::max(top, std::abs(FW[FAlive[p]]));
  return TieShare * 2 * top;
}

void TJoiner::SelectInOrder(int32_t& i, int32_t& j) const {
  const double c = UsesSums() ? static_cast<double>(FActive - 2) : 1.0;
  const double* w = FW.data();
  const double tol = TieTolerance();
  double bestQ = JoinNoCriterion;
  i = j = -1;
  for (int32_t a = 1; a < FSlots; ++a) {
    if (w[a] == JoinDeadWeight) continue;
    const double* row = FD[a];
    const double wa = w[a];
    // The row's best and the bar a later pair must not exceed to tie it.
    double best = JoinNoCriterion, bar = JoinNoCriterion;
    int32_t bt = -1;
    for (int32_t b = 0; b < a; ++b) {
      const double v = c * row[b] - wa - w[b];
      if (v <= bar) {
        best = v;
        bar = v + tol;
        bt = b;
      }
    }
    if (bt < 0) continue;
    if (best <= bestQ + tol) {
      bestQ = best;
      i = bt;
      j = a;
    }
  }
}

void TJoiner::SelectRandomly(int32_t& i, int32_t& j) {
  const int32_t m = FActive;
  FScan.assign(FAlive.begin(), FAlive.begin() + m);
  TGeneralRandom& rng = FRng ? *FRng : GeneralRandom();
  for (int32_t t = 0; t < m; ++t) {
    std::uniform_int_distribution<int32_t> pick(0, m - t - 1);
    std::swap(FScan[t], FScan[t + pick(rng)]);
  }
  const double c = UsesSums() ? static_cast<double>(m - 2) : 1.0;
  const double tol = TieTolerance();
  double bestQ = std::numeric_limits<double>::infinity();
  for (int32_t a = 1; a < m; ++a)
    for (int32_t b = 0; b < a; ++b) {
      const int32_t sa = FScan[a], sb = FScan[b];
      const double q = UsesSums() ? c * Dist(sa, sb) - FW[sa] - FW[sb] : Dist(sa, sb);
      if (bestQ + tol >= q) {
        bestQ = q;
        i = std::min(sa, sb);
        j = std::max(sa, sb);
      }
    }
}

void TJoiner::Join(int32_t i, int32_t j) {
  const int32_t m = FActive;
  const double d = FD[j][i];
  double li = d / 2, lj = d / 2;
  if (UsesSums() && m > 2) {
    const double spread = (FW[i] - FW[j]) / (m - 2);
    li = (d + spread) / 2;
    lj = (d - spread) / 2;
  }
  const int32_t k = FN - m;
  FTree.SetNode(k, FNode[i], FNode[j]);
  double* blen = FTree.BLenArray();
  blen[FNode[i]] = li;
  blen[FNode[j]] = lj;

  double lambda = 0.5, vij = 0.0;
  if (FMethod == TJoinMethod::jmBioNJ) {
    vij = Var(j, i);
    if (m > 2 && static_cast<long double>(vij) >= 1e-12L) {
      // Summed afresh, difference by difference: λ divides by a small
      // variance, so the rounding of running sums would show in it.
      double spreadV = 0.0;
      for (int32_t p = 0; p < m; ++p) {
        const int32_t s = FAlive[p];
        if (s != i && s != j) spreadV += Var(j, s) - Var(i, s);
      }
      lambda = 0.5 + spreadV / (2.0 * (m - 2) * vij);
    }
    lambda = std::clamp(lambda, 0.0, 1.0);
  }
  const double si = FMethod == TJoinMethod::jmUPGMA ? FSize[i] : 0, sj = FMethod == TJoinMethod::jmUPGMA ? FSize[j] : 0;
  double newSum = 0.0;
  for (int32_t p = 0; p < m; ++p) {
    const int32_t s = FAlive[p];
    if (s == i || s == j) continue;
    const double dik = Dist(i, s), djk = Dist(j, s);
    double nd;
    switch (FMethod) {
      case TJoinMethod::jmNJ:
        nd = (dik + djk - d) / 2;
        break;
      case TJoinMethod::jmBioNJ: {
        nd = lambda * (dik - li) + (1 - lambda) * (djk - lj);
        double& vik = Var(i, s);
        const double vjk = Var(j, s);
        const double nv = lambda * vik + (1 - lambda) * vjk - lambda * (1 - lambda) * vij;
        vik = nv;
        break;
      }
      default:
        nd = (si * dik + sj * djk) / (si + sj);
        break;
    }
    SetDist(i, s, nd);
    if (UsesSums()) {
      FW[s] += nd - dik - djk;
      newSum += nd;
    }
  }
  if (UsesSums()) FW[i] = newSum;
  if (FMethod == TJoinMethod::jmUPGMA) FSize[i] = si + sj;
  FNode[i] = 2 * FN - m;
  FW[j] = JoinDeadWeight;
  FAlive.erase(std::find(FAlive.begin(), FAlive.begin() + m, j));
  --FActive;
}

// Moves the live rows to the top of the triangle, keeping their order, so the
// pair scan stops visiting finished slots. Every write goes to a cell that no
// later read needs (targets never lie after their sources).
void TJoiner::Compact() {
  const int32_t m = FActive;
  // The old slots; FAlive is renumbered as the rows move.
  FScan.assign(FAlive.begin(), FAlive.begin() + m);
  const int32_t* old = FScan.data();
  for (int32_t p = 0; p < m; ++p) {
    const int32_t src = old[p];
    double* dest = FD[p];
    const double* from = FD[src];
    for (int32_t q = 0; q < p; ++q) dest[q] = from[old[q]];
    if (FMethod == TJoinMethod::jmBioNJ)
      for (int32_t q = 0; q < p; ++q)
        FVar[static_cast<size_t>(p) * (p - 1) / 2 + q] = FVar[static_cast<size_t>(src) * (src - 1) / 2 + old[q]];
    FNode[p] = FNode[src];
    FW[p] = FW[src];
    if (FMethod == TJoinMethod::jmUPGMA) FSize[p] = FSize[src];
    FAlive[p] = p;
  }
  FSlots = m;
  RecomputeSums();
}

// UPGMA joins store heights: both branches of a join hold the join's height.
// A branch length is the parent's height less the node's own height, which is
// still held by the node's first child when the node is visited first.
void TJoiner::HeightsToBranchLengths() {
  double* blen = FTree.BLenArray();
  const TNodeData root = FTree.GetNode(FN - 2);
  std::vector<int32_t> stack{root.des1, root.des2};
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    if (x < FN) continue;
    const TNodeData node = FTree.GetNode(x - FN);
    blen[x] -= blen[node.des1];
    stack.push_back(node.des2);
    stack.push_back(node.des1);
  }
}

bool TJoiner::Run(bool RandomOrder, const TJoinProgressFunc& Progress) {
  Init();
  bool stopped = false;
  while (FActive >= 2) {
    int32_t i = -1, j = -1;
    if (RandomOrder)
      SelectRandomly(i, j);
    else
      SelectInOrder(i, j);
    const int32_t before = FActive;
    Join(i, j);
    if (Progress && Progress(before)) {
      stopped = FActive >= 2;
      break;
    }
    if (FSlots > 16 && FActive * 4 <= FSlots * 3)
      Compact();
    else if (FActive <= ExactSumsBelow)
      RecomputeSums();
  }
  if (!stopped && FMethod == TJoinMethod::jmUPGMA) HeightsToBranchLengths();
  return !stopped;
}

void RestoreLowerTriangle(PDistanceMatrix& D, int32_t n) {
  // In blocks, so that the column reads stay in cache.
  constexpr int32_t Block = 64;
  for (int32_t a0 = 0; a0 < n; a0 += Block)
    for (int32_t b0 = 0; b0 <= a0; b0 += Block) {
      const int32_t a1 = std::min(n, a0 + Block), b1 = std::min(n, b0 + Block);
      for (int32_t a = a0; a < a1; ++a) {
        double* row = D[a];
        for (int32_t b = b0; b < std::min(b1, a); ++b) row[b] = D[b][a];
      }
    }
}

}  // namespace

bool JoinDistanceTree(TJoinMethod Method, TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder,
                      const TJoinProgressFunc& Progress, TGeneralRandom* Rng) {
  const int32_t n = Tree.NoOfOTUs();
  if (!D.Assigned() || !D.IsSquare() || D.NoOfTaxa() < n)
    throw EZovaError(fmt::format("A tree of {} taxa cannot be built from a {} distance matrix of {} taxa", n,
                                 D.Assigned() && !D.IsSquare() ? "triangular" : "square", D.NoOfTaxa()));
  if (!Tree.isBLen()) Tree.SetIsBLen(true);
  // The caller gets its matrix back also when the progress callback raises.
  struct TRestore {
    PDistanceMatrix& D;
    int32_t n;
    ~TRestore() { RestoreLowerTriangle(D, n); }
  } restore{D, n};
  TJoiner joiner(Method, Tree, D, Rng);
  return joiner.Run(RandomOrder, Progress);
}

}  // namespace zova
