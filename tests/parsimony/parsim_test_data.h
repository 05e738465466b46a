#pragma once
// Helpers of the parsimony tests: fixture paths, a FASTA reader, Newick trees
// over named taxa, and brute-force references.

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {

inline std::string ParsimFixture(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/parsimony/" + Name;
}

struct TAlignment {
  std::vector<std::string> Names;
  std::vector<std::string> Seqs;
};

inline TAlignment ReadFasta(const std::string& Path) {
  std::ifstream F(Path);
  if (!F) throw std::runtime_error("cannot open " + Path);
  TAlignment A;
  std::string Line;
  while (std::getline(F, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.empty()) continue;
    if (Line[0] == '>') {
      A.Names.push_back(Line.substr(1));
      A.Seqs.emplace_back();
    } else {
      A.Seqs.back() += Line;
    }
  }
  return A;
}

// The first tree of a Newick text over the given taxon names.
inline std::unique_ptr<TTreeData> ReadNewick(const std::string& Text, const std::vector<std::string>& Names) {
  TTreeList List;
  TStringList N;
  for (const auto& s : Names) N.Add(s);
  if (!List.ImportFromNewick(Text, &N)) throw std::runtime_error("bad Newick: " + List.ErrorMsg);
  return List.Items(0)->Clone();
}

}  // namespace zova::test

#include <algorithm>
#include <set>

#include "parsimony/parsim_data.h"

namespace zova::test {

// The non-trivial splits of an unrooted tree over at most 64 taxa, each as a
// bit set not holding taxon 0, sorted: equal for equal unrooted topologies.
inline std::vector<uint64_t> SplitKey(const TTreeData& T) {
  const int32_t n = T.NoOfOTUs();
  std::vector<uint64_t> Below(static_cast<size_t>(2 * n - 1), 0);
  for (int32_t t = 0; t < n; ++t) Below[static_cast<size_t>(t)] = uint64_t{1} << t;
  // Internal nodes may come in any order: repeat until stable.
  for (int32_t pass = 0; pass < n; ++pass)
    for (int32_t i = 0; i < n - 1; ++i) {
      const TNodeData d = T.GetNode(i);
      Below[static_cast<size_t>(n + i)] = Below[static_cast<size_t>(d.des1)] | Below[static_cast<size_t>(d.des2)];
    }
  const uint64_t All = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  std::vector<uint64_t> Key;
  for (int32_t i = n; i < 2 * n - 1; ++i) {
    uint64_t s = Below[static_cast<size_t>(i)];
    if (s & 1) s = All & ~s;
    const int c = __builtin_popcountll(s);
    if (c >= 2 && c <= n - 2) Key.push_back(s);
  }
  std::sort(Key.begin(), Key.end());
  Key.erase(std::unique(Key.begin(), Key.end()), Key.end());
  return Key;
}

inline std::multiset<std::vector<uint64_t>> TopologySet(const TTreeList& L) {
  std::multiset<std::vector<uint64_t>> S;
  for (int32_t i = 0; i < L.NoOfTrees(); ++i) S.insert(SplitKey(*L.Items(i)));
  return S;
}

// Taxa x Sites evolved down a random tree: the first taxon random, each
// other one a copy of an earlier one with about a twentieth of its sites
// drawn anew.
inline std::vector<std::string> EvolvedAlignment(int32_t Taxa, int32_t Sites, uint32_t Seed) {
  std::mt19937 Rng(Seed);
  std::vector<std::string> Seqs(static_cast<size_t>(Taxa));
  for (int32_t s = 0; s < Sites; ++s) Seqs[0] += "ACGT"[Rng() % 4];
  for (size_t t = 1; t < Seqs.size(); ++t) {
    Seqs[t] = Seqs[Rng() % t];
    for (char& c : Seqs[t])
      if (Rng() % 20 == 0) c = "ACGT"[Rng() % 4];
  }
  return Seqs;
}

// Byte maps of text nucleotides (rows kept alive by the object).
struct TNucMaps {
  explicit TNucMaps(const std::vector<std::string>& Seqs) : Text(Seqs, false) {}
  TParsimTextMaps Text;
  const TParsimMapRows& Rows() const { return Text.Rows(); }
};

// Naive Fitch length of a node array over text nucleotide sets (test reference).
inline int32_t NaiveFitchLength(const TTreeData& T, const std::vector<std::vector<uint8_t>>& Sets) {
  const int32_t n = T.NoOfOTUs();
  const size_t m = Sets.front().size();
  int32_t Len = 0;
  std::vector<uint8_t> S(static_cast<size_t>(2 * n - 1));
  std::vector<int32_t> Order;  // internal nodes children first
  std::vector<bool> Done(static_cast<size_t>(2 * n - 1), false);
  for (int32_t t = 0; t < n; ++t) Done[static_cast<size_t>(t)] = true;
  while (static_cast<int32_t>(Order.size()) < n - 1)
    for (int32_t i = 0; i < n - 1; ++i) {
      const TNodeData d = T.GetNode(i);
      if (!Done[static_cast<size_t>(n + i)] && Done[static_cast<size_t>(d.des1)] && Done[static_cast<size_t>(d.des2)]) {
        Done[static_cast<size_t>(n + i)] = true;
        Order.push_back(i);
      }
    }
  for (size_t s = 0; s < m; ++s) {
    for (int32_t t = 0; t < n; ++t) S[static_cast<size_t>(t)] = Sets[static_cast<size_t>(t)][s];
    for (int32_t i : Order) {
      const TNodeData d = T.GetNode(i);
      const uint8_t a = S[static_cast<size_t>(d.des1)], b = S[static_cast<size_t>(d.des2)];
      if (a & b) {
        S[static_cast<size_t>(n + i)] = a & b;
      } else {
        S[static_cast<size_t>(n + i)] = a | b;
        ++Len;
      }
    }
  }
  return Len;
}

// Every rooted-at-taxon-0 binary tree over n taxa (as node arrays, root last).
inline std::vector<std::unique_ptr<TTreeData>> AllTrees(int32_t n) {
  std::vector<std::unique_ptr<TTreeData>> Out;
  // Parent of each node; grow by inserting taxon k on every edge.
  struct TEdgeTree {
    std::vector<std::pair<int32_t, int32_t>> Kids;  // per internal node (index - n)
  };
  std::function<void(std::vector<int32_t>&, int32_t)> Grow;
  // Represent as parent array over 2n-1 nodes; root 2n-2 with children 0 and node n.
  std::vector<int32_t> Parent(static_cast<size_t>(2 * n - 1), -1);
  Parent[0] = 2 * n - 2;
  Parent[static_cast<size_t>(n)] = 2 * n - 2;
  Parent[1] = n;
  Parent[2] = n;
  Grow = [&](std::vector<int32_t>& Par, int32_t k) {
    if (k == n) {
      auto T = std::make_unique<TTreeData>(n, false, false, false);
      std::vector<std::vector<int32_t>> Kids(static_cast<size_t>(2 * n - 1));
      for (int32_t v = 0; v < 2 * n - 2; ++v) Kids[static_cast<size_t>(Par[static_cast<size_t>(v)])].push_back(v);
      for (int32_t i = 0; i < n - 1; ++i)
        T->SetNode(i, Kids[static_cast<size_t>(n + i)][0], Kids[static_cast<size_t>(n + i)][1]);
      Out.push_back(std::move(T));
      return;
    }
    const int32_t Q = n + k - 2;  // new internal node
    // Edges: above taxa 1..k-1 and above internal nodes n..n+k-3.
    std::vector<int32_t> Targets;
    for (int32_t t = 1; t < k; ++t) Targets.push_back(t);
    for (int32_t i = n; i <= n + k - 3; ++i) Targets.push_back(i);
    for (int32_t t : Targets) {
      const int32_t A = Par[static_cast<size_t>(t)];
      Par[static_cast<size_t>(Q)] = A;
      Par[static_cast<size_t>(t)] = Q;
      Par[static_cast<size_t>(k)] = Q;
      Grow(Par, k + 1);
      Par[static_cast<size_t>(t)] = A;
      Par[static_cast<size_t>(Q)] = -1;
      Par[static_cast<size_t>(k)] = -1;
    }
  };
  Grow(Parent, 3);
  return Out;
}

}  // namespace zova::test
