#pragma once
// Shared pieces of the tree box tests: tree lists made from Newick text, the
// splits and clades of trees (unrooted splits named by their side without
// the first taxon), and the ape fixture of the tree box.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "treedraw/tree_box.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {

// A list of the trees of Newick text (one per ";"), each of frequency 1.
inline std::unique_ptr<TTreeList> ListOf(const std::string& Newick) {
  auto L = std::make_unique<TTreeList>();
  EXPECT_TRUE(L->ImportFromNewick(Newick)) << L->ErrorMsg;
  for (int32_t i = 0; i < L->NoOfTrees(); ++i) L->Items(i)->Freq = 1;
  return L;
}

// Tip sets below every node of a tree (index: 0-based node number).
inline std::vector<std::set<std::string>> TipSets(const TTreeData& T, const std::vector<std::string>& Names) {
  const int32_t n = T.NoOfOTUs();
  std::vector<std::set<std::string>> Sets(static_cast<size_t>(2 * n - 1));
  for (int32_t i = 0; i < n; ++i) Sets[static_cast<size_t>(i)].insert(Names[static_cast<size_t>(i)]);
  // Children before parents: repeat until stable (small trees only).
  for (int32_t pass = 0; pass < n; ++pass)
    for (int32_t k = 0; k < n - 1; ++k) {
      const TNodeData d = T.GetNode(k);
      auto& s = Sets[static_cast<size_t>(n + k)];
      s.insert(Sets[static_cast<size_t>(d.des1)].begin(), Sets[static_cast<size_t>(d.des1)].end());
      s.insert(Sets[static_cast<size_t>(d.des2)].begin(), Sets[static_cast<size_t>(d.des2)].end());
    }
  return Sets;
}

inline std::string Joined(const std::set<std::string>& S) {
  std::string J;
  for (const auto& x : S) J += (J.empty() ? "" : ",") + x;
  return J;
}

// The side of a split that does not hold the alphabetically first taxon.
inline std::string SplitKey(const std::set<std::string>& Side, const std::set<std::string>& All) {
  if (!Side.count(*All.begin())) return Joined(Side);
  std::set<std::string> Other;
  std::set_difference(All.begin(), All.end(), Side.begin(), Side.end(), std::inserter(Other, Other.end()));
  return Joined(Other);
}

// The non-trivial splits of a tree with the support stored on their branch;
// the two branches at a root of two children are one split.
inline std::map<std::string, double> SplitsWithStats(const TTreeData& T, const std::vector<std::string>& Names) {
  const auto Sets = TipSets(T, Names);
  const std::set<std::string> All(Names.begin(), Names.end());
  std::map<std::string, double> Splits;
  const int32_t n = T.NoOfOTUs();
  for (int32_t j = n; j < 2 * n - 1; ++j) {
    const auto& s = Sets[static_cast<size_t>(j)];
    if (s.size() < 2 || s.size() > All.size() - 2) continue;
    const double v = j < 2 * n - 2 ? T.GetStats(j) : 0.0;
    auto [it, fresh] = Splits.emplace(SplitKey(s, All), v);
    if (!fresh) it->second = std::max(it->second, v);
  }
  return Splits;
}

// The rooted clades of a tree (tips included, root excluded) with the
// length of the branch above each.
inline std::map<std::string, double> CladesWithLengths(const TTreeData& T, const std::vector<std::string>& Names) {
  const auto Sets = TipSets(T, Names);
  std::map<std::string, double> Clades;
  const int32_t Root = T.RootIndex();
  for (int32_t j = 0; j < 2 * T.NoOfOTUs() - 1; ++j)
    if (j != Root) Clades[Joined(Sets[static_cast<size_t>(j)])] = T.isBLen() ? T.GetBLen(j) : 0.0;
  return Clades;
}

inline std::vector<std::string> NamesOf(const TTreeList& L) {
  std::vector<std::string> Names;
  for (int32_t i = 0; i < L.OTUNameList().Count(); ++i) Names.push_back(L.OTUNameList()[i]);
  return Names;
}

// One block of treebox_ape.txt.
struct TBoxCase {
  std::string Kind, Name;
  std::vector<std::string> Trees;
  std::string Node;
  std::vector<std::pair<double, std::string>> Values;  // split counts or clade lengths
};

inline std::vector<TBoxCase> ReadBoxCases(const std::string& Kind) {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/treebox/treebox_ape.txt");
  EXPECT_TRUE(In.good());
  std::vector<TBoxCase> Cases;
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream W(Line);
    std::string Head;
    W >> Head;
    if (Head == "case") {
      Cases.emplace_back();
      W >> Cases.back().Kind >> Cases.back().Name;
    } else if (Head == "tree") {
      std::string t;
      W >> t;
      Cases.back().Trees.push_back(t);
    } else if (Head == "node") {
      W >> Cases.back().Node;
    } else if (Head == "split" || Head == "clade") {
      double v = 0;
      std::string s;
      W >> v >> s;
      Cases.back().Values.emplace_back(v, s);
    }
  }
  std::vector<TBoxCase> Some;
  for (auto& c : Cases)
    if (c.Kind == Kind) Some.push_back(c);
  return Some;
}

}  // namespace zova::test
