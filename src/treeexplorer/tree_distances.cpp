#include "treeexplorer/tree_distances.h"

#include <vector>

#include "common/errors.h"
#include "trees/tree_data.h"

namespace zova {

TDistanceMatrix LeafPairDistances(const TTreeData& Tree, bool /*IsRooted*/, bool TimeTree) {
  const int32_t n = Tree.NoOfOTUs();
  TDistanceMatrix d(n, false);
  if (n < 2) return d;
  const int32_t nodes = 2 * n - 1;
  std::vector<int32_t> parent(static_cast<size_t>(nodes), -1);
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeData node = Tree.GetNode(k);
    for (int32_t c : {node.des1, node.des2}) {
      if (c < 0 || c >= nodes || parent[static_cast<size_t>(c)] != -1 || c == n + k)
        throw EZovaError("The tree is damaged: node " + std::to_string(n + k) + " has a bad descendant");
      parent[static_cast<size_t>(c)] = n + k;
    }
  }
  // Per node: the path from it up to the root, as the length above it and
  // whether a negative length lies on that path.
  std::vector<double> rootDist(static_cast<size_t>(nodes), 0.0);
  std::vector<int32_t> depth(static_cast<size_t>(nodes), 0);
  std::vector<int32_t> negatives(static_cast<size_t>(nodes), 0);
  // Parents carry higher numbers than their children in the records this
  // program builds, but not necessarily in read ones: walk up from each node.
  for (int32_t v = 0; v < nodes; ++v) {
    double len = 0;
    int32_t steps = 0, neg = 0;
    for (int32_t x = v; parent[static_cast<size_t>(x)] >= 0; x = parent[static_cast<size_t>(x)]) {
      const double b = Tree.GetBLen(x);
      len += b;
      neg += b < 0 ? 1 : 0;
      if (++steps > nodes) throw EZovaError("The tree is damaged: its nodes form a cycle");
    }
    rootDist[static_cast<size_t>(v)] = len;
    depth[static_cast<size_t>(v)] = steps;
    negatives[static_cast<size_t>(v)] = neg;
  }
  auto lca = [&](int32_t a, int32_t b) {
    while (depth[static_cast<size_t>(a)] > depth[static_cast<size_t>(b)]) a = parent[static_cast<size_t>(a)];
    while (depth[static_cast<size_t>(b)] > depth[static_cast<size_t>(a)]) b = parent[static_cast<size_t>(b)];
    while (a != b) {
      a = parent[static_cast<size_t>(a)];
      b = parent[static_cast<size_t>(b)];
    }
    return a;
  };
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      const int32_t m = lca(i, j);
      const size_t si = static_cast<size_t>(i), sj = static_cast<size_t>(j), sm = static_cast<size_t>(m);
      const int32_t neg = TimeTree ? negatives[sj] - negatives[sm] : negatives[si] + negatives[sj] - 2 * negatives[sm];
      if (neg > 0) {
        d[i][j] = InvalidDistValue;
        continue;
      }
      // The time tree measures from the pair's first leaf (the lower index).
      d[i][j] = TimeTree ? rootDist[sj] - rootDist[sm] : rootDist[si] + rootDist[sj] - 2 * rootDist[sm];
    }
  return d;
}

}  // namespace zova
