/*
 * Matches the branches of trees with different topologies by the split of the taxa each branch
 * makes, and averages their lengths. LbsSetMeanEdgeLengths drives the rest: it takes the keys of
 * the target tree, reduces them to distinct edges, collects the replicate lengths for each edge
 * and writes mean and standard error back. The vectors of edges and of values run in parallel, so
 * an index into one is valid in the other. Keys must come from the same tree they are later
 * applied to, since their position is the node number.
 */
#include "mlanalysis/lbs_branch_lengths.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "trees/tree_data.h"

namespace zova {

namespace {
constexpr double LbsBLenEps = 1e-12;
}  // namespace

std::vector<std::string> LbsEdgeKeys(const TTreeData& T) {
  const int32_t n = T.NoOfOTUs();
  const size_t N = static_cast<size_t>(2 * n - 1);
  std::vector<std::string> Below(N, std::string(static_cast<size_t>(n), '0'));
  for (int32_t i = 0; i < n; ++i) Below[static_cast<size_t>(i)][static_cast<size_t>(i)] = '1';
  // Children may carry higher numbers than their parents: one walk from the
  // root, each node after its children.
  std::vector<char> HasParent(N, 0);
  // A node that is nobody's child is a root; the walk below starts from there.
  for (int32_t k = 0; k < n - 1; ++k)
    for (int32_t c : {T.GetNode(k).des1, T.GetNode(k).des2})
      if (c >= 0 && static_cast<size_t>(c) < N) HasParent[static_cast<size_t>(c)] = 1;
  std::vector<std::pair<int32_t, bool>> Stack;
  for (int32_t v = n; v < 2 * n - 1; ++v)
    if (!HasParent[static_cast<size_t>(v)]) Stack.push_back({v, false});
  while (!Stack.empty()) {
    // Each internal node is popped twice: first to queue itself again beneath its children, then,
    // once both children have final strings, to merge them. Merging on the first visit would read
    // strings still without their taxa.
    const auto [v, Done] = Stack.back();
    Stack.pop_back();
    if (v < n) continue;
    const TNodeData d = T.GetNode(v - n);
    if (!Done) {
      Stack.push_back({v, true});
      Stack.push_back({d.des1, false});
      Stack.push_back({d.des2, false});
      continue;
    }
    std::string& s = Below[static_cast<size_t>(v)];
    for (int32_t c : {d.des1, d.des2}) {
      const std::string& b = Below[static_cast<size_t>(c)];
      for (size_t t = 0; t < s.size(); ++t)
        if (b[t] == '1') s[t] = '1';
    }
  }
  std::vector<std::string> Keys(static_cast<size_t>(2 * n - 2));
  for (size_t v = 0; v < Keys.size(); ++v) {
    std::string k = Below[v];
    // A split has two equal descriptions, and this picks one. With four taxa, the root's children
    // {0,1} and {2,3} start as "1100" and "0011"; the second ends in '1' and is flipped to "1100",
    // so both branches share a key.
    if (k.back() == '1')
      for (char& c : k) c = c == '1' ? '0' : '1';
    Keys[v] = std::move(k);
  }
  return Keys;
}

std::vector<std::string> LbsDistinctEdges(const std::vector<std::string>& Keys) {
  std::vector<std::string> Edges;
  for (const std::string& k : Keys)
    if (std::find(Edges.begin(), Edges.end(), k) == Edges.end()) Edges.push_back(k);
  return Edges;
}

std::vector<std::vector<double>> LbsEdgeLengths(const std::vector<std::string>& Edges,
                                                const std::vector<const TTreeData*>& Trees) {
  std::unordered_map<std::string, size_t> EdgeOf;
  for (size_t e = 0; e < Edges.size(); ++e) EdgeOf.emplace(Edges[e], e);
  std::vector<std::vector<double>> Values(Edges.size());
  std::vector<double> Length(Edges.size());
  std::vector<char> Seen(Edges.size());
  for (const TTreeData* Rep : Trees) {
    if (!Rep || !Rep->isBLen()) continue;
    std::fill(Length.begin(), Length.end(), 0.0);
    std::fill(Seen.begin(), Seen.end(), 0);
    const std::vector<std::string> RepKeys = LbsEdgeKeys(*Rep);
    for (size_t v = 0; v < RepKeys.size(); ++v) {
      const auto It = EdgeOf.find(RepKeys[v]);
      if (It == EdgeOf.end()) continue;
      // Added, not assigned, because the two branches at the root map to one edge: 0.1 and 0.3
      // count as a single length of 0.4.
      Length[It->second] += Rep->GetBLen(static_cast<int32_t>(v));
      Seen[It->second] = 1;
    }
    // Seen tells an edge of length 0 from one the tree lacks. The first counts as a value of 0;
    // the second adds nothing, so means are taken only over trees that have the edge.
    for (size_t e = 0; e < Edges.size(); ++e)
      if (Seen[e]) Values[e].push_back(Length[e]);
  }
  return Values;
}

void LbsMeanAndVariance(const std::vector<double>& V, double& Mean, double& Var) {
  long double Sum = 0;
  for (double x : V) Sum += x;
  Mean = V.empty() ? 0.0 : static_cast<double>(Sum / V.size());
  long double Sq = 0;
  for (double x : V) Sq += (x - Mean) * (x - Mean);
  Var = V.size() > 1 ? static_cast<double>(Sq / (V.size() - 1)) : 0.0;
}

void LbsSetEdgeLength(TTreeData& T, const std::vector<std::string>& Keys, const std::string& Edge, double Mean,
                      double Se) {
  std::vector<int32_t> On;
  for (size_t v = 0; v < Keys.size(); ++v)
    if (Keys[v] == Edge) On.push_back(static_cast<int32_t>(v));
  double Old = 0;
  for (int32_t v : On) Old += T.GetBLen(v);
  // Old is complete before any length changes, so the shares add up to 1. Branches of 0.1 and 0.3
  // with a Mean of 0.8 become 0.2 and 0.6.
  for (int32_t v : On) {
    const double Share = Old > 0 ? T.GetBLen(v) / Old : 1.0 / On.size();
    T.SetBLen(v, Mean * Share);
    T.SetSE(v, Se * Share);
  }
}

TLbsMeanLengths LbsSetMeanEdgeLengths(TTreeData& Tree, const std::vector<const TTreeData*>& Replicates) {
  const std::vector<std::string> Keys = LbsEdgeKeys(Tree);
  const std::vector<std::string> Edges = LbsDistinctEdges(Keys);
  const std::vector<std::vector<double>> Values = LbsEdgeLengths(Edges, Replicates);
  Tree.SetIsBLen(true);
  Tree.SetIsSE(true);
  TLbsMeanLengths R;
  double VarSum = 0;
  for (size_t e = 0; e < Edges.size(); ++e) {
    double Mean = 0, Var = 0;
    LbsMeanAndVariance(Values[e], Mean, Var);
    const double Se = static_cast<float>(Var) > LbsBLenEps ? std::sqrt(Var) : Var;
    LbsSetEdgeLength(Tree, Keys, Edges[e], Mean, Se);
    // Summed per distinct edge, not per branch, so the root's two branches count once.
    R.SumOfMeans += Mean;
    VarSum += Var;
  }
  R.MeanVariance = Edges.empty() ? 0.0 : VarSum / static_cast<double>(Edges.size());
  return R;
}

}  // namespace zova
