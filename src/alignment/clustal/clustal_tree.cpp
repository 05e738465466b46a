// The guide tree: neighbor joining on the pairwise distances, rooting at the
// point that balances the mean leaf depths of the two sides, the sequence
// weights from it, and the tree distances turned into similarities.

#include <algorithm>
#include <cmath>

#include "alignment/clustal/clustal_engine.h"
#include "distance/trees/tree_est_func.h"
#include "trees/tree_data.h"

namespace zova {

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
  // The NJ routine hands the matrix back unchanged.
  MakeNJTree(*FGuideTree, FDistances, false);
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

// Three sequences: clustalw roots the tree it reads back from its guide-tree
// file, where they hang from one node, each on its whole edge; the root of a
// neighbor-joining tree halves one of those edges instead, which changes
// which edges may take the root. The node of sequences 1 and 2 is kept with
// no length, so it never takes the root itself.
int32_t ThreeLeavesAroundOneNode(std::vector<TNode>& Nodes, int32_t Root) {
  const int32_t inner = Root == 3 ? 4 : 3;
  double edge[3];
  for (int32_t i = 0; i < 3; ++i) edge[i] = Nodes[i].Dist + (Nodes[i].Parent == Root ? Nodes[inner].Dist : 0.0);
  Nodes[Root] = TNode{0, inner, -1, 0.0, false, 0};
  Nodes[inner] = TNode{1, 2, Root, 0.0, false, 0};
  for (int32_t i = 0; i < 3; ++i) Nodes[i] = TNode{-1, -1, i == 0 ? Root : inner, edge[i], true, 0};
  return Root;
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
      FNodes[c].Dist = tree.isBLen() ? tree.GetBLen(c) : 0.0;
    }
  }
  int32_t root = -1;
  for (int32_t k = 0; k < 2 * n - 1; ++k)
    if (FNodes[k].Parent < 0) {
      root = k;
      break;
    }
  if (n == 3) root = ThreeLeavesAroundOneNode(FNodes, root);
  FRoot = root;
  if (n > 2) {
    TSubtreeDepths d{std::vector<int32_t>(2 * n), std::vector<double>(2 * n), std::vector<double>(2 * n)};
    FillDepths(FNodes, root, d);
    int32_t chosen = -1;
    double chosenDiff = 0, keptMax = 1.0;
    for (int32_t p = 0; p < 2 * n - 1; ++p) {
      double diff = 0, maxDist = 0;
      if (FNodes[p].Parent < 0) {
        const int32_t l = FNodes[p].Left, r = FNodes[p].Right;
        const double sumL = d.Sum[l] + d.Count[l] * FNodes[l].Dist;
        const double sumR = d.Sum[r] + d.Count[r] * FNodes[r].Dist;
        diff = sumL / d.Count[l] - sumR / d.Count[r];
        maxDist = std::max(d.Max[l] + FNodes[l].Dist, d.Max[r] + FNodes[r].Dist);
      } else {
        // Right: the leaves below p; left: every other leaf, through the
        // ancestors of p.
        double sumLeft = 0;
        int32_t countLeft = 0;
        double acc = FNodes[p].Dist;
        maxDist = d.Max[p];
        int32_t cur = p;
        for (int32_t a = FNodes[p].Parent; a >= 0; cur = a, a = FNodes[a].Parent) {
          const int32_t s = FNodes[a].Left == cur ? FNodes[a].Right : FNodes[a].Left;
          if (s >= 0) {
            sumLeft += d.Sum[s] + d.Count[s] * (FNodes[s].Dist + acc);
            countLeft += d.Count[s];
            maxDist = std::max(maxDist, d.Max[s] + FNodes[s].Dist + acc);
          }
          acc += FNodes[a].Dist;
        }
        diff = (countLeft > 0 ? sumLeft / countLeft : 0.0) - d.Sum[p] / d.Count[p];
      }
      const bool candidate = diff == 0 || (diff > 0 && diff < 2 * FNodes[p].Dist);
      if (!candidate) continue;
      // Of two candidates as far from their farthest leaf, the one with the
      // larger imbalance wins: clustalw roots so (three-taxon trees tie often).
      if (chosen < 0 || maxDist < keptMax || (maxDist == keptMax && diff > chosenDiff)) {
        chosen = p;
        chosenDiff = diff;
        keptMax = maxDist;
      }
    }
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
    for (;;) {
      const int32_t oldParent = FNodes[cur].Parent;
      const double oldDist = FNodes[cur].Dist;
      ReplaceChild(FNodes, cur, prev, oldParent);
      FNodes[cur].Parent = newParent;
      FNodes[cur].Dist = pass;
      if (oldParent < 0) break;
      pass = oldDist;
      newParent = cur;
      prev = cur;
      cur = oldParent;
    }
    // The old root has one child left: that child takes its place.
    const int32_t other = FNodes[cur].Left >= 0 ? FNodes[cur].Left : FNodes[cur].Right;
    FNodes[other].Dist += FNodes[cur].Dist;
    const int32_t par = FNodes[cur].Parent;
    ReplaceChild(FNodes, par, cur, other);
    FNodes[other].Parent = par;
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
    for (auto& w : Weights) w = std::max(1, static_cast<int32_t>(w * 100.0 / static_cast<double>(sum)));
  } else {
    std::fill(Weights.begin(), Weights.end(), static_cast<int32_t>(100 / std::max(1, n)));
  }
}

bool TClustalWEngine::TreeDistancesToSimilarities() {
  const int32_t n = FSeqCount;
  const int32_t nodes = static_cast<int32_t>(FNodes.size());
  // Depth of every node below the root.
  std::vector<double> depth(nodes, 0.0);
  std::vector<int32_t> order;
  order.reserve(nodes);
  order.push_back(FRoot);
  for (size_t k = 0; k < order.size(); ++k) {
    const TNode& x = FNodes[order[k]];
    for (int32_t c : {x.Left, x.Right})
      if (c >= 0) {
        depth[c] = depth[order[k]] + FNodes[c].Dist;
        order.push_back(c);
      }
  }
  std::vector<int32_t> mark(nodes, -1);
  bool divergent = false;
  for (int32_t i = 0; i < n; ++i) {
    FDistances[i][i] = 0;
    for (int32_t k = i; k >= 0; k = FNodes[k].Parent) mark[k] = i;
    for (int32_t j = 0; j < i; ++j) {
      int32_t a = j;
      while (mark[a] != i) a = FNodes[a].Parent;
      double dist = depth[i] + depth[j] - 2 * depth[a];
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
