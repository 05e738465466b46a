#pragma once
// Helpers of the distance-tree tests: the R-made fixtures (see
// tests/fixtures/distance_trees/make_dtrees_fixtures.R), trees as maps from splits
// to lengths, path-length matrices and generated matrices.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/distance_matrix.h"
#include "common/string_list.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::dtrees_test {

// Split (0/1 over the taxa, last taxon 0) -> length of the unrooted edge.
using TSplitLengths = std::map<std::string, double>;

struct TTopologyFit {
  std::string Newick;
  TSplitLengths Lengths;
};

// One fixture file.
struct TDtreesCase {
  TStringList Names;
  PDistanceMatrix D;
  TSplitLengths NJ, BioNJ;
  PDistanceMatrix UPGMACophenetic;
  std::vector<TTopologyFit> OLS;
  double FastMEOLSLength = 0;
};

inline PDistanceMatrix ReadMatrix(std::istream& In, int32_t n) {
  PDistanceMatrix D(n, true);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) In >> D[i][j];
  return D;
}

inline TSplitLengths ReadSplits(std::istream& In, int32_t Count) {
  TSplitLengths out;
  for (int32_t k = 0; k < Count; ++k) {
    std::string split;
    double len;
    In >> split >> len;
    out[split] = len;
  }
  return out;
}

inline TDtreesCase LoadCase(const std::string& FileName) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/distance_trees/" + FileName);
  EXPECT_TRUE(in.good()) << FileName;
  TDtreesCase c;
  std::string word;
  int32_t n = 0;
  while (in >> word) {
    if (word == "taxa") {
      in >> n;
      for (int32_t i = 0; i < n; ++i) {
        std::string name;
        in >> name;
        c.Names.Add(name);
      }
    } else if (word == "dist") {
      c.D = ReadMatrix(in, n);
    } else if (word == "nj" || word == "bionj") {
      int32_t k;
      in >> k;
      (word == "nj" ? c.NJ : c.BioNJ) = ReadSplits(in, k);
    } else if (word == "upgma") {
      c.UPGMACophenetic = ReadMatrix(in, n);
    } else if (word == "olstree") {
      TTopologyFit fit;
      in >> fit.Newick;
      c.OLS.push_back(fit);
    } else if (word == "ols") {
      int32_t k;
      in >> k;
      c.OLS.back().Lengths = ReadSplits(in, k);
    } else if (word == "fastme") {
      in >> c.FastMEOLSLength;
    }
  }
  return c;
}

// The double-precision BioNJ splits of one fixture (dtrees_bionj_double.txt).
inline TSplitLengths LoadBioNJDouble(const std::string& FileName) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/distance_trees/dtrees_bionj_double.txt");
  std::string word, name;
  int32_t k = 0;
  while (in >> word >> name >> k) {
    TSplitLengths splits = ReadSplits(in, k);
    if (name == FileName) return splits;
  }
  ADD_FAILURE() << "no double-precision BioNJ for " << FileName;
  return {};
}

// The split below each node of a tree rooted at 2n-2; the root's two edges
// are one unrooted edge and their lengths are added.
inline TSplitLengths SplitsOf(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<std::vector<bool>> below(static_cast<size_t>(2 * n - 1), std::vector<bool>(n, false));
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t k = 0; k < n - 1; ++k) parent[Tree.GetNode(k).des1] = parent[Tree.GetNode(k).des2] = n + k;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t x = i; x >= 0; x = parent[x]) below[x][i] = true;
  TSplitLengths out;
  for (int32_t x = 0; x < 2 * n - 2; ++x) {
    std::string s(n, '0');
    const bool flip = below[x][n - 1];
    for (int32_t i = 0; i < n; ++i) s[i] = (below[x][i] != flip) ? '1' : '0';
    out[s] += Tree.GetBLen(x);
  }
  return out;
}

// Same splits, each length within Tol.
inline void ExpectSameSplits(const TSplitLengths& Expected, const TSplitLengths& Actual, double Tol) {
  ASSERT_EQ(Expected.size(), Actual.size());
  for (const auto& [split, len] : Expected) {
    auto it = Actual.find(split);
    ASSERT_NE(it, Actual.end()) << "missing split " << split;
    EXPECT_NEAR(len, it->second, Tol) << split;
  }
}

// Path lengths between the taxa of a tree rooted at 2n-2.
inline PDistanceMatrix PathLengths(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t k = 0; k < n - 1; ++k) parent[Tree.GetNode(k).des1] = parent[Tree.GetNode(k).des2] = n + k;
  auto depth = [&](int32_t x) {
    double d = 0;
    for (; parent[x] >= 0; x = parent[x]) d += Tree.GetBLen(x);
    return d;
  };
  PDistanceMatrix P(n, true);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      std::vector<bool> up(static_cast<size_t>(2 * n - 1), false);
      for (int32_t x = i; x >= 0; x = parent[x]) up[x] = true;
      int32_t lca = j;
      while (!up[lca]) lca = parent[lca];
      P[i][j] = P[j][i] = depth(i) + depth(j) - 2 * depth(lca);
    }
  return P;
}

// A tree read from Newick with taxa numbered by Names.
inline std::unique_ptr<TTreeData> TreeFromNewick(const std::string& Newick, const TStringList& Names) {
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick(Newick, &Names)) << list.ErrorMsg;
  auto tree = list.Remove(0);
  if (!tree->isBLen()) tree->SetIsBLen(true);
  return tree;
}

// The path lengths of a random binary tree on n taxa with lengths in
// [Lo, Hi): an additive matrix, whose tree every method should recover.
inline PDistanceMatrix RandomAdditiveMatrix(int32_t n, uint32_t Seed, double Lo = 0.05, double Hi = 1.0,
                                            std::unique_ptr<TTreeData>* Generating = nullptr) {
  std::mt19937 rng(Seed);
  auto tree = std::make_unique<TTreeData>(n, true, false, false);
  std::vector<int32_t> pool(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) pool[i] = i;
  std::uniform_real_distribution<double> len(Lo, Hi);
  for (int32_t k = 0; k < n - 1; ++k) {
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    const size_t a = pick(rng);
    const int32_t x = pool[a];
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(a));
    std::uniform_int_distribution<size_t> pick2(0, pool.size() - 1);
    const size_t b = pick2(rng);
    const int32_t y = pool[b];
    pool[b] = n + k;
    tree->SetNode(k, x, y);
    tree->SetBLen(x, len(rng));
    tree->SetBLen(y, len(rng));
  }
  PDistanceMatrix D = PathLengths(*tree);
  if (Generating) *Generating = std::move(tree);
  return D;
}

// Symmetric, zero diagonal, off-diagonal cells uniform in [Lo, Hi).
inline PDistanceMatrix RandomMatrix(int32_t n, uint32_t Seed, double Lo = 0.1, double Hi = 1.0) {
  std::mt19937 rng(Seed);
  std::uniform_real_distribution<double> u(Lo, Hi);
  PDistanceMatrix D(n, true);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) D[i][j] = D[j][i] = u(rng);
  return D;
}

// Every cell of two square matrices of n taxa.
inline bool SameMatrix(const PDistanceMatrix& A, const PDistanceMatrix& B, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (A[i][j] != B[i][j]) return false;
  return true;
}

}  // namespace zova::dtrees_test
