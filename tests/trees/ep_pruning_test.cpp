// Pruning around a focal leaf, leaf removal, tree sums and the ultrametric
// test of the linked-node adapter, and rooting a tree on its outgroup. The
// expected trees are worked out by hand on the drawings in the comments.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "trees/outgroup_rooting.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Reads Newick text over the given taxon names (rooted as written).
std::unique_ptr<TTreeList> Read(const std::string& Newick, const std::vector<std::string>& Names) {
  auto list = std::make_unique<TTreeList>();
  TStringList names(Names);
  EXPECT_TRUE(list->ImportFromNewick(Newick, &names)) << list->ErrorMsg;
  return list;
}

// Path lengths between every pair of taxa, by name.
std::map<std::pair<std::string, std::string>, double> Patristic(const TTreeData& T, const TStringList& Names) {
  const int32_t n = T.NoOfOTUs();
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t i = 0; i < n - 1; ++i) {
    parent[static_cast<size_t>(T.GetNode(i).des1)] = n + i;
    parent[static_cast<size_t>(T.GetNode(i).des2)] = n + i;
  }
  auto toRoot = [&](int32_t v) {
    std::map<int32_t, double> d;
    double sum = 0;
    for (; v >= 0; v = parent[static_cast<size_t>(v)]) {
      d[v] = sum;
      if (parent[static_cast<size_t>(v)] >= 0) sum += T.GetBLen(v);
    }
    return d;
  };
  std::map<std::pair<std::string, std::string>, double> out;
  for (int32_t a = 0; a < n; ++a)
    for (int32_t b = a + 1; b < n; ++b) {
      const auto da = toRoot(a), db = toRoot(b);
      double best = 1e300;
      for (const auto& [node, x] : da)
        if (db.count(node)) best = std::min(best, x + db.at(node));
      out[{Names.Get(a), Names.Get(b)}] = best;
    }
  return out;
}

// The taxon names below node v.
std::set<std::string> Clade(const TTreeData& T, int32_t v, const TStringList& Names) {
  const int32_t n = T.NoOfOTUs();
  if (v < n) return {Names.Get(v)};
  auto a = Clade(T, T.GetNode(v - n).des1, Names);
  auto b = Clade(T, T.GetNode(v - n).des2, Names);
  a.insert(b.begin(), b.end());
  return a;
}

TEST(EpPruning, PrunesTheFocalLeafsSisterCladesUpToTheRootAndRepeatsTheLastTree) {
  //        +--1-- F
  //     +3-+--2-- A
  //   +5-+----4-- B
  // +7-+------6-- C
  // +-----8------ O (outgroup)
  const std::vector<std::string> names = {"A", "B", "C", "F", "O"};
  auto list = Read("((((F:1,A:2):3,B:4):5,C:6):7,O:8);", names);
  list->SetOutgroupMembers(TStringList({"O"}));
  TSimpleTreeDataAdapter adapter;
  adapter.SetTreeData(*list->Items(0), true, list->OTUNameList());
  TStringList newick;
  std::vector<std::unique_ptr<TStringList>> nameLists;
  const auto trees = adapter.GetPrunedEpTreeList("F", newick, nameLists);

  ASSERT_EQ(trees.size(), 4u);
  ASSERT_EQ(newick.Count(), 4);
  ASSERT_EQ(nameLists.size(), 4u);
  const std::vector<std::vector<std::string>> wantNames = {
      {"A", "B", "C", "F", "O"}, {"B", "C", "F", "O"}, {"C", "F", "O"}, {"C", "F", "O"}};
  // F's path to the other taxa: its own branch grows by each removed parent's.
  const std::vector<std::map<std::string, double>> wantFrom = {{{"A", 3}, {"B", 8}, {"C", 15}, {"O", 24}},
                                                               {{"B", 8}, {"C", 15}, {"O", 24}},
                                                               {{"C", 15}, {"O", 24}},
                                                               {{"C", 15}, {"O", 24}}};
  for (size_t t = 0; t < trees.size(); ++t) {
    EXPECT_EQ(nameLists[t]->ToVector(), wantNames[t]) << "tree " << t;
    const auto d = Patristic(*trees[t], *nameLists[t]);
    for (const auto& [other, length] : wantFrom[t]) {
      const auto key = other < "F" ? std::pair{other, std::string("F")} : std::pair{std::string("F"), other};
      EXPECT_DOUBLE_EQ(d.at(key), length) << "tree " << t << " F-" << other;
    }
    // The Newick text says the same tree.
    TTreeList back;
    ASSERT_TRUE(back.ImportFromNewick(newick.Get(static_cast<int32_t>(t)), nameLists[t].get())) << back.ErrorMsg;
    EXPECT_EQ(Patristic(*back.Items(0), *nameLists[t]), d) << newick.Get(static_cast<int32_t>(t));
    // The outgroup is never pruned and stays marked.
    EXPECT_TRUE(trees[t]->IsOutgroupMember(nameLists[t]->IndexOf("O")));
  }
  EXPECT_EQ(newick.Get(2), newick.Get(3));

  TSimpleTreeDataAdapter again;
  again.SetTreeData(*list->Items(0), true, list->OTUNameList());
  TStringList n2;
  std::vector<std::unique_ptr<TStringList>> l2;
  try {
    again.GetPrunedEpTreeList("X", n2, l2);
    FAIL() << "an unknown focal name was accepted";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "ref seq name (X) not found");
  }
  // A focal leaf whose parent hangs from the root: the whole tree twice.
  const auto two = again.GetPrunedEpTreeList("C", n2, l2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(n2.Get(0), n2.Get(1));
  EXPECT_EQ(l2[0]->Count(), 5);
}

TEST(EpPruning, RemovesLeavesSumsLengthsAndTestsForEqualRootDistances) {
  // ((A:1,B:1):2,(C:2,(D:0.5,E:0.5):1.5):1,O:3) read rooted at the top.
  const std::vector<std::string> names = {"A", "B", "C", "D", "E", "O"};
  auto list = Read("(((A:1,B:1):2,(C:2,(D:0.5,E:0.5):1.5):1):1,O:4);", names);
  TSimpleTreeDataAdapter a;
  a.SetTreeData(*list->Items(0), true, list->OTUNameList());
  EXPECT_DOUBLE_EQ(a.SumOfBlens(), 1 + 1 + 2 + 2 + 0.5 + 0.5 + 1.5 + 1 + 1 + 4);
  EXPECT_TRUE(a.IsUltrametric());  // every leaf at 4 from the root

  // A lower leaf: its sibling takes the parent's place, lengths added.
  ASSERT_TRUE(a.RemoveLeafNodes(TStringList({"D"})));
  EXPECT_EQ(a.NoOfOtus(), 5);
  EXPECT_EQ(a.NoOfNodes(), 9);
  TSimpleTreeNode* e = a.GetOtuNode("E");
  ASSERT_NE(e, nullptr);
  EXPECT_DOUBLE_EQ(e->BLen, 2.0);
  EXPECT_EQ(a.GetOtuIndex("E"), 3);  // renumbered, leaves first
  EXPECT_TRUE(a.IsUltrametric());
  // A leaf below the root: the root goes with it.
  ASSERT_TRUE(a.RemoveLeafNodes(TStringList({"O"})));
  EXPECT_EQ(a.NoOfOtus(), 4);
  EXPECT_EQ(a.NoOfNodes(), 7);
  EXPECT_EQ(a.Root()->BLen, 0.0);
  EXPECT_DOUBLE_EQ(a.SumOfBlens(), 1 + 1 + 2 + 2 + 2 + 1);  // the branch above the old root child went
  // An unknown name stops the removals after the ones before it.
  try {
    a.RemoveLeafNodes(TStringList({"A", "Z", "B"}));
    FAIL() << "unknown name accepted";
  } catch (const EZovaError& x) {
    EXPECT_STREQ(x.what(), "Application error: tree node not found for Z");
  }
  EXPECT_EQ(a.NoOfOtus(), 3);
  EXPECT_NE(a.GetOtuNode("B"), nullptr);
  // What is left writes back as a tree of three taxa.
  TTreeData back(3, true, false, false);
  a.GetTreeData(back);
  TStringList left;
  a.GetOtuNames(left);
  EXPECT_EQ(left.ToVector(), (std::vector<std::string>{"B", "C", "E"}));
  EXPECT_DOUBLE_EQ(Patristic(back, left).at({"B", "E"}), 1 + 2 + 1 + 2);

  // Ultrametric within 1e-4 only; outgroup leaves are not compared.
  struct TCase {
    double CLength;
    bool OutgroupC;
    bool Ultrametric;
  };
  for (const TCase& c : {TCase{2.00009, false, true}, TCase{2.0002, false, false}, TCase{1.9998, false, false},
                         TCase{2.5, true, true}}) {
    auto t = Read("((A:1,B:1):1,C:" + std::to_string(c.CLength) + ");", {"A", "B", "C"});
    if (c.OutgroupC) t->SetOutgroupMembers(TStringList({"C"}));
    TSimpleTreeDataAdapter u;
    u.SetTreeData(*t->Items(0), true, t->OTUNameList());
    EXPECT_EQ(u.IsUltrametric(), c.Ultrametric) << c.CLength;
  }
}

TEST(OutgroupRooting, PutsTheOutgroupOnOneSideOfTheRootAndKeepsEveryPathLength) {
  //   +-3-+-1- A
  // +2+   +-2- B
  // | +----4-- C
  // +-5-+-5-- D
  //     +-6-- E
  const std::vector<std::string> names = {"A", "B", "C", "D", "E"};
  const std::string newick = "(((A:1,B:2):3,C:4):2,(D:5,E:6):5);";
  struct TCase {
    std::vector<std::string> Outgroup;
    std::set<std::string> OutSide;  // the root's second descendant afterwards
    bool Changed;
    std::vector<double> RootBranches;  // first, second; empty: not checked
  };
  const std::vector<TCase> cases = {
      {{"A", "B"}, {"A", "B"}, true, {1.5, 1.5}},            // the branch of length 3 is halved
      {{"C", "D", "E"}, {"C", "D", "E"}, true, {1.5, 1.5}},  // the same branch, the other side out
      {{"D", "E"}, {"D", "E"}, false, {2, 5}},               // already so
      {{"A", "B", "C"}, {"A", "B", "C"}, true, {5, 2}},      // the sides change places
      {{"E"}, {"E"}, true, {3, 3}},                          // a single leaf: its branch of 6 halved
      {{"A", "C"}, {"A", "B", "C"}, true, {}},               // no branch: the smallest clade holding both
  };
  for (const TCase& c : cases) {
    auto list = Read(newick, names);
    list->SetOutgroupMembers(TStringList(c.Outgroup));
    TTreeData& t = *list->Items(0);
    const auto before = Patristic(t, list->OTUNameList());
    EXPECT_EQ(RootTreeDataOnOutgroup(t), c.Changed) << c.Outgroup.front();
    const int32_t root = t.RootIndex();
    EXPECT_EQ(root, 8);
    const TNodeData r = t.GetNode(root - 5);
    EXPECT_EQ(Clade(t, r.des2, list->OTUNameList()), c.OutSide) << c.Outgroup.front();
    if (!c.RootBranches.empty()) {
      EXPECT_DOUBLE_EQ(t.GetBLen(r.des1), c.RootBranches[0]) << c.Outgroup.front();
      EXPECT_DOUBLE_EQ(t.GetBLen(r.des2), c.RootBranches[1]) << c.Outgroup.front();
    }
    const auto after = Patristic(t, list->OTUNameList());
    for (const auto& [pair, length] : before) EXPECT_NEAR(after.at(pair), length, 1e-12) << c.Outgroup.front();
  }
  // No outgroup, or nothing but outgroup: left alone.
  auto list = Read(newick, names);
  EXPECT_FALSE(RootTreeDataOnOutgroup(*list->Items(0)));
  list->SetOutgroupMembers(TStringList(names));
  EXPECT_FALSE(RootTreeDataOnOutgroup(*list->Items(0)));
}

TEST(OutgroupRooting, SupportValuesStayWithTheirBranches) {
  // Support 90 on (A,B); the root split {A,B,C} | {D,E} has 50 and 70 on its
  // two halves. Rooted on D, the halves become one branch again, above
  // {A,B,C}, and keep the higher value.
  auto list = Read("(((A:1,B:2)90:3,C:4)50:2,(D:5,E:6)70:5);", {"A", "B", "C", "D", "E"});
  ASSERT_TRUE(list->Items(0)->isStats());
  list->SetOutgroupMembers(TStringList({"D"}));
  TTreeData& t = *list->Items(0);
  ASSERT_TRUE(RootTreeDataOnOutgroup(t));
  const TStringList& n = list->OTUNameList();
  std::map<std::set<std::string>, double> support;
  for (int32_t v = 5; v < 9; ++v)
    if (v != t.RootIndex()) support[Clade(t, v, n)] = t.GetStats(v);
  EXPECT_DOUBLE_EQ(support.at({"A", "B"}), 90);
  EXPECT_DOUBLE_EQ(support.at({"A", "B", "C"}), 70);
  EXPECT_EQ(Clade(t, t.GetNode(t.RootIndex() - 5).des2, n), (std::set<std::string>{"D"}));
}

}  // namespace
}  // namespace zova
