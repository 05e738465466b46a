#pragma once
// Helpers shared by the tree tests.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::testing {

inline std::string FixturePath(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/trees/" + Name; }

// The whole file at Path, bytes as they are ("" when it cannot be read).
inline std::string ReadFileText(const std::string& Path) {
  std::ifstream F(Path, std::ios::binary);
  std::stringstream ss;
  ss << F.rdbuf();
  return ss.str();
}

inline std::string ReadFixture(const std::string& Name) {
  std::ifstream F(FixturePath(Name));
  EXPECT_TRUE(F.good()) << Name;
  std::stringstream ss;
  ss << F.rdbuf();
  return ss.str();
}

// Trees of a Newick text (one or more trees); taxon numbers follow Names
// when given.
inline std::unique_ptr<TTreeList> ReadTrees(const std::string& Newick, const TStringList* Names = nullptr) {
  auto List = std::make_unique<TTreeList>();
  EXPECT_TRUE(List->ImportFromNewick(Newick, Names)) << Newick << ": " << List->ErrorMsg;
  return List;
}

// A tree built directly from node pairs (node n+i = Nodes[i]).
inline std::unique_ptr<TTreeData> MakeTree(int32_t n, const std::vector<TNodeData>& Nodes, bool BLen = false) {
  auto Tree = std::make_unique<TTreeData>(n, BLen, false, true);
  for (int32_t i = 0; i < n - 1; ++i) Tree->SetNode(i, Nodes[static_cast<size_t>(i)]);
  return Tree;
}

// ((0,1),(2,(3,4))) and the same unrooted tree rooted on taxon 0:
// (0,(1,(2,(3,4)))). Their splits are 01|234 and 34|012.
inline std::unique_ptr<TTreeData> Five() { return MakeTree(5, {{0, 1}, {3, 4}, {2, 6}, {5, 7}}); }
inline std::unique_ptr<TTreeData> FiveRootedOnTaxon() { return MakeTree(5, {{3, 4}, {2, 5}, {1, 6}, {0, 7}}); }
// One nearest-neighbour interchange away from Five: ((0,2),(1,(3,4))).
inline std::unique_ptr<TTreeData> FiveNNI() { return MakeTree(5, {{0, 2}, {3, 4}, {1, 6}, {5, 7}}); }

// Index of each label in Names.
inline std::vector<int32_t> TaxaOf(const TTreeList& List, const std::vector<std::string>& Labels) {
  std::vector<int32_t> Taxa;
  for (const auto& L : Labels) {
    const int32_t i = List.NodeNameToID(L);
    EXPECT_GE(i, 0) << L;
    Taxa.push_back(i);
  }
  return Taxa;
}

// The split with Taxa on one side, in normal form (taxon n-1 on the 0 side).
inline TPartition SplitOf(int32_t n, const std::vector<int32_t>& Taxa) {
  TPartition P(n);
  for (int32_t t : Taxa) P.SetBits(t, true);
  P.Anchor(n - 1);
  return P;
}

inline std::vector<std::string> Words(const std::string& Line) {
  std::istringstream ss(Line);
  std::vector<std::string> w;
  for (std::string s; ss >> s;) w.push_back(s);
  return w;
}

// Normal-form partition strings of the non-trivial splits of the clade
// lines of a fixture ("[count<TAB>]label label ...").
struct TCladeLine {
  std::string Split;
  double Count = 0;
};
inline std::vector<TCladeLine> ReadClades(const std::string& Name, const TTreeList& List, bool WithCounts) {
  std::vector<TCladeLine> Result;
  std::istringstream In(ReadFixture(Name));
  const int32_t n = List.NoOfOTUs();
  for (std::string Line; std::getline(In, Line);) {
    if (Line.empty()) continue;
    TCladeLine c;
    std::string Labels = Line;
    if (WithCounts) {
      const size_t Tab = Line.find('\t');
      c.Count = std::stod(Line.substr(0, Tab));
      Labels = Line.substr(Tab + 1);
    }
    const auto Taxa = TaxaOf(List, Words(Labels));
    if (static_cast<int32_t>(Taxa.size()) < 2 || static_cast<int32_t>(Taxa.size()) > n - 2) continue;
    c.Split = SplitOf(n, Taxa).GetPartitionString();
    Result.push_back(c);
  }
  return Result;
}

// Normal-form partition strings of the non-trivial splits of a tree.
inline std::set<std::string> SplitSet(const TTreeData& Tree) {
  std::set<std::string> s;
  for (const auto& p : [&] {
         TPartitionList Table(Tree.NoOfOTUs(), 0);
         Table.Add(Tree.NodeArray(), 0.0);
         return Table.ClonePartitions();
       }())
    s.insert(p->GetPartitionString());
  return s;
}

}  // namespace zova::testing
