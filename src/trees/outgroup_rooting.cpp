#include "trees/outgroup_rooting.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// What travels with a branch when the tree is turned around.
struct TEdgeValues {
  double BLen = 0, SE = 0, Stats = 0, StdDev = 0;
};

struct TRootingScratch {
  int32_t n = 0;
  int32_t N = 0;
  int32_t Root = -1;
  std::vector<int32_t> Parent;
  std::vector<int32_t> Below;    // taxa below a node
  std::vector<int32_t> OgBelow;  // outgroup taxa below a node
};

void PostOrder(const TTreeData& Tree, int32_t Node, TRootingScratch& S, int32_t Depth) {
  if (Depth > S.N) throw EZovaError("The tree's links form a cycle");
  if (Node < S.n) {
    S.Below[static_cast<size_t>(Node)] = 1;
    S.OgBelow[static_cast<size_t>(Node)] = Tree.IsOutgroupMember(Node) ? 1 : 0;
    return;
  }
  const TNodeData d = Tree.GetNode(Node - S.n);
  for (int32_t c : {d.des1, d.des2}) {
    if (c < 0 || c >= S.N) throw EZovaError("The tree has a descendant out of range");
    S.Parent[static_cast<size_t>(c)] = Node;
    PostOrder(Tree, c, S, Depth + 1);
  }
  S.Below[static_cast<size_t>(Node)] = S.Below[static_cast<size_t>(d.des1)] + S.Below[static_cast<size_t>(d.des2)];
  S.OgBelow[static_cast<size_t>(Node)] =
      S.OgBelow[static_cast<size_t>(d.des1)] + S.OgBelow[static_cast<size_t>(d.des2)];
}

// The node below the branch with exactly the Og outgroup members on one
// side, and whether its side is the outgroup; -1 when no branch splits them.
std::pair<int32_t, bool> ExactOutgroupBranch(const TRootingScratch& S, int32_t Og) {
  const int32_t In = S.n - Og;
  for (int32_t v = 0; v < S.N; ++v) {
    if (v == S.Root) continue;
    const int32_t below = S.Below[static_cast<size_t>(v)];
    const int32_t og = S.OgBelow[static_cast<size_t>(v)];
    if (og == Og && below == Og) return {v, true};
    if (og == 0 && below == In) return {v, false};
  }
  return {-1, false};
}

// The node below the branch to root on, and whether its side is the outgroup;
// -1 when the tree cannot be rooted better than it is.
std::pair<int32_t, bool> FindOutgroupBranch(const TRootingScratch& S, int32_t Og) {
  const int32_t In = S.n - Og;
  if (const auto exact = ExactOutgroupBranch(S, Og); exact.first >= 0) return exact;
  // No branch splits them: the smallest clade holding every outgroup member,
  // else the smallest holding every ingroup member.
  int32_t best = -1;
  for (int32_t v = 0; v < S.N; ++v)
    if (S.OgBelow[static_cast<size_t>(v)] == Og &&
        (best < 0 || S.Below[static_cast<size_t>(v)] < S.Below[static_cast<size_t>(best)]))
      best = v;
  if (best >= 0 && best != S.Root) return {best, true};
  best = -1;
  for (int32_t v = 0; v < S.N; ++v)
    if (S.Below[static_cast<size_t>(v)] - S.OgBelow[static_cast<size_t>(v)] == In &&
        (best < 0 || S.Below[static_cast<size_t>(v)] < S.Below[static_cast<size_t>(best)]))
      best = v;
  if (best >= 0 && best != S.Root) return {best, false};
  return {-1, false};
}

// The taxa and outgroup members below every node of Tree.
TRootingScratch CountBelow(const TTreeData& Tree) {
  TRootingScratch S;
  S.n = Tree.NoOfOTUs();
  S.N = 2 * S.n - 1;
  S.Root = Tree.RootIndex();
  if (S.Root < 0) throw EZovaError("The tree has no root");
  S.Parent.assign(static_cast<size_t>(S.N), -1);
  S.Below.assign(static_cast<size_t>(S.N), 0);
  S.OgBelow.assign(static_cast<size_t>(S.N), 0);
  PostOrder(Tree, S.Root, S, 0);
  if (S.Below[static_cast<size_t>(S.Root)] != S.n) throw EZovaError("The tree does not reach every taxon");
  return S;
}

}  // namespace

bool OutgroupIsOneSideOfABranch(const TTreeData& Tree) {
  const TRootingScratch S = CountBelow(Tree);
  const int32_t og = S.OgBelow[static_cast<size_t>(S.Root)];
  return og > 0 && og < S.n && ExactOutgroupBranch(S, og).first >= 0;
}

bool RootTreeDataOnOutgroup(TTreeData& Tree) {
  TRootingScratch S = CountBelow(Tree);
  const int32_t og = S.OgBelow[static_cast<size_t>(S.Root)];
  if (og == 0 || og == S.n) return false;

  const auto [X, xIsOutgroup] = FindOutgroupBranch(S, og);
  if (X < 0) return false;
  const TNodeData rootNode = Tree.GetNode(S.Root - S.n);
  if (S.Parent[static_cast<size_t>(X)] == S.Root) {
    // Already rooted there: only the order of the two sides may change.
    const int32_t sibling = rootNode.des1 == X ? rootNode.des2 : rootNode.des1;
    const TNodeData wanted = xIsOutgroup ? TNodeData{sibling, X} : TNodeData{X, sibling};
    if (wanted.des1 == rootNode.des1) return false;
    Tree.SetNode(S.Root - S.n, wanted);
    return true;
  }

  // The unrooted tree as neighbour lists; edge e is the branch that was above
  // node e, and the two root branches become the edge of the first root child.
  const bool hasBLen = Tree.isBLen(), hasSE = Tree.isSE(), hasStats = Tree.isStats(), hasStdDev = Tree.isStatsStdDev();
  std::vector<TEdgeValues> edge(static_cast<size_t>(S.N) + 2);
  for (int32_t v = 0; v < S.N; ++v) {
    if (v == S.Root) continue;
    TEdgeValues& e = edge[static_cast<size_t>(v)];
    if (hasBLen) e.BLen = Tree.GetBLen(v);
    if (hasSE) e.SE = Tree.GetSE(v);
    if (hasStats) e.Stats = Tree.GetStats(v);
    if (hasStdDev) e.StdDev = Tree.GetStatsStdDev(v);
  }
  std::vector<std::vector<std::pair<int32_t, int32_t>>> adj(static_cast<size_t>(S.N));  // (neighbour, edge)
  for (int32_t v = S.n; v < S.N; ++v) {
    if (v == S.Root) continue;
    const TNodeData d = Tree.GetNode(v - S.n);
    adj[static_cast<size_t>(v)].push_back({d.des1, d.des1});
    adj[static_cast<size_t>(v)].push_back({d.des2, d.des2});
  }
  for (int32_t v = 0; v < S.N; ++v) {
    const int32_t p = S.Parent[static_cast<size_t>(v)];
    if (v == S.Root || p == S.Root) continue;
    adj[static_cast<size_t>(v)].push_back({p, v});
  }
  const int32_t c1 = rootNode.des1, c2 = rootNode.des2;
  {
    TEdgeValues& e = edge[static_cast<size_t>(c1)];
    const TEdgeValues& f = edge[static_cast<size_t>(c2)];
    e.BLen += f.BLen;
    e.SE += f.SE;
    e.Stats = std::max(e.Stats, f.Stats);
    e.StdDev = std::max(e.StdDev, f.StdDev);
    adj[static_cast<size_t>(c1)].push_back({c2, c1});
    adj[static_cast<size_t>(c2)].push_back({c1, c1});
  }
  // The new root (the old root's number) splits the edge above X in two.
  const int32_t R = S.Root;
  const int32_t P = S.Parent[static_cast<size_t>(X)];
  const int32_t halfX = S.N, halfP = S.N + 1;
  edge[static_cast<size_t>(halfX)] = edge[static_cast<size_t>(X)];
  edge[static_cast<size_t>(halfX)].BLen /= 2;
  edge[static_cast<size_t>(halfX)].SE /= 2;
  edge[static_cast<size_t>(halfP)] = edge[static_cast<size_t>(halfX)];
  for (auto& [nb, e] : adj[static_cast<size_t>(X)])
    if (nb == P && e == X) std::tie(nb, e) = std::pair{R, halfX};
  for (auto& [nb, e] : adj[static_cast<size_t>(P)])
    if (nb == X && e == X) std::tie(nb, e) = std::pair{R, halfP};
  adj[static_cast<size_t>(R)] = xIsOutgroup ? std::vector<std::pair<int32_t, int32_t>>{{P, halfP}, {X, halfX}}
                                            : std::vector<std::pair<int32_t, int32_t>>{{X, halfX}, {P, halfP}};

  // Orient every edge away from the new root and write the tree back.
  std::vector<int32_t> from(static_cast<size_t>(S.N), -2);
  std::vector<int32_t> stack{R};
  from[static_cast<size_t>(R)] = -1;
  while (!stack.empty()) {
    const int32_t u = stack.back();
    stack.pop_back();
    if (u < S.n) continue;
    TNodeData kids{-1, -1};
    for (const auto& [nb, e] : adj[static_cast<size_t>(u)]) {
      if (nb == from[static_cast<size_t>(u)]) continue;
      if (from[static_cast<size_t>(nb)] != -2) throw EZovaError("The tree's links form a cycle");
      from[static_cast<size_t>(nb)] = u;
      const TEdgeValues& v = edge[static_cast<size_t>(e)];
      if (hasBLen) Tree.SetBLen(nb, v.BLen);
      if (hasSE) Tree.SetSE(nb, v.SE);
      if (hasStats) Tree.SetStats(nb, v.Stats);
      if (hasStdDev) Tree.SetStatsStdDev(nb, v.StdDev);
      (kids.des1 < 0 ? kids.des1 : kids.des2) = nb;
      stack.push_back(nb);
    }
    if (kids.des2 < 0) throw EZovaError("The tree has an interior node with fewer than two descendants");
    Tree.SetNode(u - S.n, kids);
  }
  return true;
}

}  // namespace zova
