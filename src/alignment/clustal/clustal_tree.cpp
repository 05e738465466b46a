// The guide tree: neighbor joining on the pairwise distances, rooting at the
// point that balances the mean leaf depths of the two sides, the sequence
// weights from it, and the tree distances turned into similarities.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "alignment/clustal/clustal_engine.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Neighbor joining as clustalw 2.1 breaks its ties: a joined cluster takes
// the lower place of the two, the pairs are scanned by their higher place,
// then their lower, and a pair wins only by scoring clearly lower than the
// best so far. Ties are common: identical sequences, and the last four
// clusters, whose two pairings that split them two and two score alike.
// Node n+k of Tree is the k-th join; the last three clusters hang from the
// root, the first two of them through node 2n-3 with no length of its own.
// clustalw 2.1 keeps no branch length shorter than 0.0001 either way: such a
// length (identical sequences whose pairwise alignments with a third part by
// a residue, a near-tie at the top) is 0.
double NjLength(double L) { return std::fabs(L) < 1e-4 ? 0.0 : L; }

void ClustalNeighborJoining(TTreeData& Tree, const TDistanceMatrix& Distances, int32_t n) {
  std::vector<double> d(static_cast<size_t>(n) * n);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) d[static_cast<size_t>(i) * n + j] = i == j ? 0.0 : Distances[i][j];
  auto at = [&](int32_t i, int32_t j) -> double& { return d[static_cast<size_t>(i) * n + j]; };
  std::vector<int32_t> node(n);  // the tree node in each place, -1 when empty
  for (int32_t i = 0; i < n; ++i) node[i] = i;
  std::vector<double> r(n, 0.0);
  int32_t next = n;
  for (int32_t left = n; left > 3; --left) {
    for (int32_t i = 0; i < n; ++i) {
      if (node[i] < 0) continue;
      double sum = 0;
      for (int32_t j = 0; j < n; ++j)
        if (node[j] >= 0 && j != i) sum += at(i, j);
      r[i] = sum;
    }
    int32_t bi = -1, bj = -1;
    double best = 0;
    for (int32_t j = 0; j < n; ++j) {
      if (node[j] < 0) continue;
      for (int32_t i = 0; i < j; ++i) {
        if (node[i] < 0) continue;
        const double q = (left - 2) * at(i, j) - r[i] - r[j];
        if (bi < 0 || q < best - 1e-9 * (1.0 + std::fabs(best))) {
          best = q;
          bi = i;
          bj = j;
        }
      }
    }
    const double dij = at(bi, bj);
    const double li = dij / 2 + (r[bi] - r[bj]) / (2.0 * (left - 2));
    Tree.SetBLen(node[bi], NjLength(li));
    Tree.SetBLen(node[bj], NjLength(dij - li));
    Tree.SetNode(next - n, node[bi], node[bj]);
    for (int32_t k = 0; k < n; ++k)
      if (node[k] >= 0 && k != bi && k != bj) at(bi, k) = at(k, bi) = (at(bi, k) + at(bj, k) - dij) / 2;
    node[bi] = next++;
    node[bj] = -1;
  }
  int32_t last[3], k = 0;
  for (int32_t i = 0; i < n; ++i)
    if (node[i] >= 0) last[k++] = i;
  const int32_t a = last[0], b = last[1], c = last[2];
  Tree.SetBLen(node[a], NjLength((at(a, b) + at(a, c) - at(b, c)) / 2));
  Tree.SetBLen(node[b], NjLength((at(a, b) + at(b, c) - at(a, c)) / 2));
  Tree.SetBLen(node[c], NjLength((at(a, c) + at(b, c) - at(a, b)) / 2));
  Tree.SetNode(next - n, node[a], node[b]);
  Tree.SetBLen(next, 0.0);
  Tree.SetNode(next + 1 - n, next, node[c]);
}

}  // namespace

void TClustalWEngine::MakeGuideTree() {
  const int32_t n = FSeqCount;
  FGuideTree = std::make_unique<TTreeData>(n, true, false, false);
  if (n == 2) {
    FGuideTree->SetNode(0, 0, 1);
    const double half = FDistances[1][0] / 2.0;
    FGuideTree->SetBLen(0, half);
    FGuideTree->SetBLen(1, half);
    return;
  }
  ClustalNeighborJoining(*FGuideTree, FDistances, n);
}

namespace {

using TNode = TClustalWEngine::TRootedNode;

void ReplaceChild(std::vector<TNode>& Nodes, int32_t Parent, int32_t From, int32_t To) {
  if (Parent < 0) return;
  if (Nodes[Parent].Left == From)
    Nodes[Parent].Left = To;
  else if (Nodes[Parent].Right == From)
    Nodes[Parent].Right = To;
}

// Leaf counts, sums and maxima of leaf depths below every node (depth measured
// to the node itself), bottom-up over a tree whose internal nodes follow their
// children in the array.
struct TSubtreeDepths {
  std::vector<int32_t> Count;
  std::vector<double> Sum, Max;
};

void FillDepths(const std::vector<TNode>& Nodes, int32_t Node, TSubtreeDepths& D) {
  const TNode& x = Nodes[Node];
  if (x.Leaf) {
    D.Count[Node] = 1;
    D.Sum[Node] = 0;
    D.Max[Node] = 0;
    return;
  }
  D.Count[Node] = 0;
  D.Sum[Node] = 0;
  D.Max[Node] = 0;
  for (int32_t c : {x.Left, x.Right}) {
    if (c < 0) continue;
    FillDepths(Nodes, c, D);
    D.Count[Node] += D.Count[c];
    D.Sum[Node] += D.Sum[c] + D.Count[c] * Nodes[c].Dist;
    D.Max[Node] = std::max(D.Max[Node], D.Max[c] + Nodes[c].Dist);
  }
}

// The tree as clustalw writes it and reads it back: the three clusters that
// neighbor joining leaves last hang from one top node, each on its whole
// edge, and every node lists first the child that holds the lower sequence.
// Read back, the top node keeps the first cluster and puts the other two
// under an inner node of no length. Neighbor joining made node n-3 of two of
// the last three clusters and the root n-2 from it and the third.
int32_t ClustalTreeShape(std::vector<TNode>& Nodes, int32_t n) {
  const int32_t root = 2 * n - 2, last = 2 * n - 3;
  std::vector<int32_t> low(2 * n - 1);
  for (int32_t k = 0; k < 2 * n - 1; ++k)
    low[k] = Nodes[k].Leaf ? k : std::min(low[Nodes[k].Left], low[Nodes[k].Right]);
  for (int32_t k = n; k < 2 * n - 1; ++k)
    if (low[Nodes[k].Right] < low[Nodes[k].Left]) std::swap(Nodes[k].Left, Nodes[k].Right);
  const int32_t third = Nodes[root].Left == last ? Nodes[root].Right : Nodes[root].Left;
  int32_t top[3] = {Nodes[last].Left, Nodes[last].Right, third};
  Nodes[third].Dist += Nodes[last].Dist;
  std::sort(top, top + 3, [&](int32_t a, int32_t b) { return low[a] < low[b]; });
  Nodes[root] = TNode{top[0], last, -1, 0.0, false, 0};
  Nodes[last] = TNode{top[1], top[2], root, 0.0, false, 0};
  Nodes[top[0]].Parent = root;
  Nodes[top[1]].Parent = Nodes[top[2]].Parent = last;
  return root;
}

// clustalw 2.1 writes the guide tree out and aligns along the tree it reads
// back: every length as written, to five decimals. The root (whose test
// for a balance point on an edge can turn on the last digits), the weights
// and the similarities of the divergent stage all use these lengths.
double AsWrittenInNewick(double L) {
  char text[400];
  const auto written = std::to_chars(text, text + sizeof text, L, std::chars_format::fixed, 5);
  if (written.ec != std::errc()) return L;
  double back = L;
  std::from_chars(text, written.ptr, back);
  return back;
}

// The node above which the new root goes (-1: none). A node can take the
// root when the mean leaf depths of its two sides can be balanced on its
// edge: diff, the mean on the far side less the mean below it, is 0 or lies
// between 0 and twice the edge; the root then sits diff / 2 above the node.
// Of those we take the one whose leaves hang nearest to the path from it up
// to the top: every leaf is measured up to where it meets that path (the
// node itself for the leaves below it), and the node with the smallest
// largest such reach wins, the first in the tree's pre-order on a tie. This
// is not known to be clustalw 2.1's own rule: it is the rule that agreed
// best with clustalw's choice in an experiment (bench/clustal_root_rule.py
// roots clustalw's trees on every candidate; about 97 % of the sets whose
// candidates differ, on a seed not used to choose it), so a tree with
// several candidates can still be rooted elsewhere than clustalw roots it.
int32_t ChooseRootNode(const std::vector<TNode>& Nodes, int32_t Root, const TSubtreeDepths& D, double& ChosenDiff) {
  std::vector<int32_t> preorder;
  preorder.reserve(Nodes.size());
  for (std::vector<int32_t> stack{Root}; !stack.empty();) {
    const int32_t x = stack.back();
    stack.pop_back();
    preorder.push_back(x);
    if (Nodes[x].Right >= 0) stack.push_back(Nodes[x].Right);
    if (Nodes[x].Left >= 0) stack.push_back(Nodes[x].Left);
  }
  int32_t chosen = -1;
  double keptReach = 0;
  for (int32_t p : preorder) {
    if (D.Count[p] == 0) continue;
    double diff = 0;
    double reach = D.Max[p];
    if (Nodes[p].Parent < 0) {
      const int32_t l = Nodes[p].Left, r = Nodes[p].Right;
      const double sumL = D.Sum[l] + D.Count[l] * Nodes[l].Dist;
      const double sumR = D.Sum[r] + D.Count[r] * Nodes[r].Dist;
      diff = sumL / D.Count[l] - sumR / D.Count[r];
    } else {
      // Below: the leaves under p; the far side: every other leaf, through
      // the ancestors of p and p's own edge.
      double sumFar = 0;
      int32_t countFar = 0;
      double acc = Nodes[p].Dist;
      int32_t cur = p;
      for (int32_t a = Nodes[p].Parent; a >= 0; cur = a, a = Nodes[a].Parent) {
        const int32_t s = Nodes[a].Left == cur ? Nodes[a].Right : Nodes[a].Left;
        if (s >= 0 && D.Count[s] > 0) {
          sumFar += D.Sum[s] + D.Count[s] * (Nodes[s].Dist + acc);
          countFar += D.Count[s];
          reach = std::max(reach, D.Max[s] + Nodes[s].Dist);
        }
        acc += Nodes[a].Dist;
      }
      diff = (countFar > 0 ? sumFar / countFar : 0.0) - D.Sum[p] / D.Count[p];
    }
    if (!(diff == 0 || (diff > 0 && diff < 2 * Nodes[p].Dist))) continue;
    if (chosen < 0 || reach < keptReach) {
      chosen = p;
      ChosenDiff = diff;
      keptReach = reach;
    }
  }
  return chosen;
}

}  // namespace

void TClustalWEngine::ReadAndRootTree() {
  const int32_t n = FSeqCount;
  FNodes.assign(2 * n, TNode{});
  const TTreeData& tree = *FGuideTree;
  for (int32_t i = 0; i < n; ++i) FNodes[i].Leaf = true;
  for (int32_t j = 0; j < n - 1; ++j) {
    const TNodeData& nd = tree.NodeArray()[j];
    TNode& x = FNodes[n + j];
    x.Left = nd.des1;
    x.Right = nd.des2;
    for (int32_t c : {nd.des1, nd.des2}) {
      FNodes[c].Parent = n + j;
      FNodes[c].Dist = tree.isBLen() ? AsWrittenInNewick(tree.GetBLen(c)) : 0.0;
    }
  }
  int32_t root = -1;
  for (int32_t k = 0; k < 2 * n - 1; ++k)
    if (FNodes[k].Parent < 0) {
      root = k;
      break;
    }
  if (n >= 3) root = ClustalTreeShape(FNodes, n);
  FRoot = root;
  if (n > 2) {
    TSubtreeDepths d{std::vector<int32_t>(2 * n), std::vector<double>(2 * n), std::vector<double>(2 * n)};
    FillDepths(FNodes, root, d);
    double chosenDiff = 0;
    int32_t chosen = ChooseRootNode(FNodes, root, d, chosenDiff);
    if (chosen < 0 || chosen == root) {
      chosenDiff = FNodes[FNodes[root].Left].Dist + FNodes[FNodes[root].Right].Dist;
      chosen = FNodes[root].Right;
    }
    // A new root above the chosen node; the path up to the old root turns round.
    const int32_t p = chosen;
    const int32_t newRoot = 2 * n - 1;
    const int32_t t = FNodes[p].Parent;
    const double old = FNodes[p].Dist;
    FNodes[p].Dist = std::clamp(chosenDiff / 2.0, 0.0, old);
    FNodes[newRoot] = TNode{t, p, -1, 0.0, false, 0};
    int32_t prev = p, cur = t, newParent = newRoot;
    double pass = old - FNodes[p].Dist;
    // clustalw holds the top as ((first, second), third): a path that leaves
    // the top by the third cluster keeps the first two in their order.
    const int32_t topPair = 2 * n - 3, third = FNodes[topPair].Right;
    bool byThird = false;
    for (;;) {
      const int32_t oldParent = FNodes[cur].Parent;
      const double oldDist = FNodes[cur].Dist;
      if (cur == topPair && prev == third) byThird = true;
      ReplaceChild(FNodes, cur, prev, oldParent);
      FNodes[cur].Parent = newParent;
      FNodes[cur].Dist = pass;
      if (oldParent < 0) break;
      pass = oldDist;
      newParent = cur;
      prev = cur;
      cur = oldParent;
    }
    // The old root has one child left: that child takes its place. When it
    // is the inner node that held the last two clusters, clustalw lists
    // them the other way round from then on (as it would, turning round
    // ((first, second), third) from the first cluster).
    const int32_t other = FNodes[cur].Left >= 0 ? FNodes[cur].Left : FNodes[cur].Right;
    if (other == 2 * n - 3) std::swap(FNodes[other].Left, FNodes[other].Right);
    FNodes[other].Dist += FNodes[cur].Dist;
    const int32_t par = FNodes[cur].Parent;
    ReplaceChild(FNodes, par, cur, other);
    FNodes[other].Parent = par;
    if (byThird) std::swap(FNodes[topPair].Left, FNodes[topPair].Right);
    FNodes[cur] = TNode{};
    FNodes[p].Parent = newRoot;
    FRoot = newRoot;
  } else {
    FNodes.resize(2 * n - 1);
  }
  for (auto& x : FNodes) x.Order = 0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t k = i; k >= 0; k = FNodes[k].Parent) ++FNodes[k].Order;
}

void TClustalWEngine::CalcSeqWeights(std::vector<int32_t>& Weights) const {
  const int32_t n = FSeqCount;
  Weights.assign(n, 0);
  if (n >= 2 && !FSettings.EqualWeights && FRoot >= 0) {
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
      double w = 0;
      for (int32_t k = i; k >= 0 && k != FRoot; k = FNodes[k].Parent) w += FNodes[k].Dist / FNodes[k].Order;
      Weights[i] = static_cast<int32_t>(100.0 * w);
      sum += Weights[i];
    }
    if (sum == 0) {
      std::fill(Weights.begin(), Weights.end(), 1);
      sum = n;
    }
    for (auto& w : Weights) w = std::max(1, static_cast<int32_t>(w * ClustalWeightTotal / static_cast<double>(sum)));
  } else {
    std::fill(Weights.begin(), Weights.end(), std::max(1, static_cast<int32_t>(ClustalWeightTotal / std::max(1, n))));
  }
}

bool TClustalWEngine::TreeDistancesToSimilarities() {
  const int32_t n = FSeqCount;
  const int32_t nodes = static_cast<int32_t>(FNodes.size());
  // clustalw 2.1 holds the tree's lengths in single precision and measures
  // a pair along the tree as two single-precision sums, each from a leaf up
  // to the pair's common ancestor, then added. The similarities decide the
  // profile stage's matrix, where a mean of exactly 35 (Gonnet) or 30
  // (BLOSUM) as decimals lands just above or below the boundary by these
  // sums; so they are made the same way. up[k] is the sum from leaf i up to
  // its ancestor k.
  std::vector<int32_t> mark(nodes, -1);
  std::vector<float> up(nodes, 0.0f);
  bool divergent = false;
  for (int32_t i = 0; i < n; ++i) {
    FDistances[i][i] = 0;
    float sum = 0.0f;
    for (int32_t k = i; k >= 0; k = FNodes[k].Parent) {
      mark[k] = i;
      up[k] = sum;
      sum += static_cast<float>(FNodes[k].Dist);
    }
    for (int32_t j = 0; j < i; ++j) {
      int32_t a = j;
      float fromJ = 0.0f;
      while (mark[a] != i) {
        fromJ += static_cast<float>(FNodes[a].Dist);
        a = FNodes[a].Parent;
      }
      double dist = static_cast<float>(up[a] + fromJ);
      if (dist > 1.1) divergent = true;
      if (dist < 0.01) dist = 0.01;
      if (dist > 1.0) dist = 1.0;
      FDistances[i][j] = FDistances[j][i] = 100.0 - 100.0 * dist;
    }
  }
  if (!divergent) return true;
  if (FHooks.ContinueAfterWarning) return FHooks.ContinueAfterWarning(ClustalDivergentMsg);
  // Nobody to ask: the run stops and says why.
  FDivergentStop = true;
  return false;
}

}  // namespace zova
