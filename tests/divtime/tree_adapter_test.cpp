// The tree-data adapter's queries, distances and the tree routines of the
// divergence-time code, against ape (cophenetic.phylo, root) where a value
// can be checked that way.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "divtime_test_support.h"
#include "trees/fp_node_tree_data_adapter.h"
#include "trees/outgroup_rooting.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/time_tree_routines.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

using namespace divtime_test;

// The tip sets of every internal node of a tree.
std::set<std::string> Clades(const TTreeData& Tree, const TStringList& Names) {
  // Gives each internal node as its sorted, comma-joined tip names, root included. Two trees with
  // equal sets have the same shape and the same root position; branch lengths play no part.
  TSimpleTreeDataAdapter A;
  A.SetTreeData(Tree, true, Names, true);
  std::set<std::string> Out;
  for (TSimpleTreeNode* v : A.GetSimpleTreeReference()) {
    if (v->IsOtu) continue;
    std::vector<std::string> Tips;
    // Leaf ids are indices into Names, so the list must be the one the tree was loaded with.
    for (int32_t i : v->GetLeafNodeIds()) Tips.push_back(Names.Get(i));
    // Sorting makes the key independent of which child comes first, so a swapped pair of branches
    // is no difference.
    std::sort(Tips.begin(), Tips.end());
    std::string Key;
    for (const std::string& t : Tips) Key += (Key.empty() ? "" : ",") + t;
    Out.insert(Key);
  }
  return Out;
}

TEST(TreeRouting, RootingOnTheOutgroupGivesApesRootedTree) {
  for (const auto& [Base, Outgroup] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"root_rtree", {"OUT"}}, {"root_rates", {"t19", "t26", "t35"}}}) {
    TLoadedTree T = LoadTree(ReadFixture(Base + "_unrooted.nwk"), Outgroup);
    // The function is given no names: it goes by the outgroup marks that LoadTree set on the tree.
    RootTreeDataOnOutgroup(*T.Tree);
    std::set<std::string> Expected;
    std::istringstream S(ReadFixture(Base + ".clades"));
    std::string Line;
    while (std::getline(S, Line))
      if (!Line.empty()) Expected.insert(Line);
    EXPECT_EQ(Clades(*T.Tree, T.Names), Expected) << Base;  // Robinson-Foulds distance 0
  }
}

TEST(TreeRouting, TheRootingAdapterPutsTheOutgroupSecondAndCountsItsClade) {
  // Rooted inside the ingroup: after rooting the root's first side holds
  // A, B and C, the second O1 and O2 (ape::root gives the same clades).
  TLoadedTree T = LoadTree("((A:1,(O1:1,O2:1):1):1,(B:1,C:1):1);", {"O1", "O2"});
  TFpNodeTreeDataAdapter R;
  R.SetTreeData(*T.Tree);
  R.RootOnOutgroup();
  // Made for the same number of taxa, as GetTreeData fills this tree from the adapter's rooted
  // nodes.
  TTreeData Rooted(T.Names.Count(), true, false, false);
  R.GetTreeData(Rooted);
  EXPECT_EQ(Clades(Rooted, T.Names), (std::set<std::string>{"A,B,C", "A,B,C,O1,O2", "B,C", "O1,O2"}));
  TSimpleTreeDataAdapter L;
  L.SetTreeData(Rooted, true, T.Names);
  // A second adapter reads the exported tree, so this also shows that node indices survive the
  // export. Size counts tips: A, B and C.
  EXPECT_EQ(L.Root()->Des1->NodeIndex, R.IngroupRootIndex());
  EXPECT_EQ(L.Root()->Des1->Size, 3);
  int32_t In = 0, Out = 0;
  // The marks start on the taxa and must be spread to the inner nodes of their clade before nodes
  // are counted.
  R.ExpandOutgroupFromOutgroupTaxa();
  R.CountIngroupAndOutgroupNodes(In, Out);
  // The ingroup is A, B, C, (B,C) and (A,(B,C)); the outgroup is O1, O2 and their parent. That
  // makes 8 of the 9 nodes: the root belongs to neither.
  EXPECT_EQ(In, 5);
  EXPECT_EQ(Out, 3);
  EXPECT_TRUE(R.IsOutgroupNode(L.Root()->Des2->NodeIndex));
  // Rooting again changes nothing; mirroring the root swaps its sides.
  R.RootOnOutgroup();
  EXPECT_EQ(R.IngroupRootIndex(), L.Root()->Des1->NodeIndex);
  // The ingroup root is whatever node stands on the root's first side, not one found by its marks.
  // L was loaded before the turn and keeps the old order, hence Des2 in the next check.
  R.TurnNode(L.Root()->NodeIndex);
  EXPECT_EQ(R.IngroupRootIndex(), L.Root()->Des2->NodeIndex);
  // An outgroup that is no clade: only its taxa are marked.
  TLoadedTree Split = LoadTree("(((A:1,O1:1):1,B:1):1,(O2:1,C:1):1);", {"O1", "O2"});
  TFpNodeTreeDataAdapter S;
  S.SetTreeData(*Split.Tree);
  S.ExpandOutgroupFromOutgroupTaxa();
  S.CountIngroupAndOutgroupNodes(In, Out);
  EXPECT_EQ(Out, 2);
}

// An outgroup can be rooted on when one side of a branch of the unrooted
// tree holds exactly its taxa, wherever the file put the root.
TEST(TreeRouting, AnOutgroupIsACladeWhenABranchSetsItApart) {
  // These three strings are one unrooted tree, with the inner splits AB|CDE and ABC|DE, so an
  // outgroup must get the same answer in each of them.
  const std::string Rooted = "((((A:1,B:1):1,C:1):1,D:1):1,E:1);";
  const std::string AtAB = "((A:1,B:1):1,(C:1,(D:1,E:1):1):1);";
  const std::string Trifurcation = "(((A:1,B:1):1,C:1):1,D:1,E:1);";
  struct TCase {
    const std::string& Newick;
    std::vector<std::string> Outgroup;
    bool Clade;
  } Cases[] = {
      {Rooted, {"E"}, true},
      {AtAB, {"E"}, true},
      {Trifurcation, {"E"}, true},
      {Rooted, {"D", "E"}, true},
      {AtAB, {"D", "E"}, true},
      {Trifurcation, {"D", "E"}, true},
      {AtAB, {"C", "D", "E"}, true},
      {Rooted, {"A", "B"}, true},
      {Trifurcation, {"A", "B", "C"}, true},
      {Rooted, {"A", "E"}, false},
      {AtAB, {"A", "E"}, false},
      {Trifurcation, {"B", "D"}, false},
      {Rooted, {"A", "C", "E"}, false},
      {Rooted, {}, false},
      {Rooted, {"A", "B", "C", "D", "E"}, false},
  };
  // With the first string, D and E share no node of their own, yet the branch above (A,B,C) leaves
  // exactly them on its other side, so the answer is true. No branch separates an empty outgroup
  // or one of all five taxa from the rest.
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Newick + " " + ::testing::PrintToString(c.Outgroup));
    TLoadedTree T = LoadTree(c.Newick, c.Outgroup);
    EXPECT_EQ(OutgroupIsOneSideOfABranch(*T.Tree), c.Clade);
  }
}

TEST(TreeAdapter, PairwiseDistancesAreApesCopheneticDistances) {
  TLoadedTree T = LoadTree(ReadFixture("ultrametric_8.nwk"));
  TSimpleTreeDataAdapter A;
  const auto D = A.GetPairwiseDistances(*T.Tree, true, false);
  std::istringstream S(ReadFixture("ultrametric_8.cophenetic"));
  std::string a, b;
  double d = 0;
  int32_t Checked = 0;
  while (S >> a >> b >> d) {
    const int32_t i = T.Names.IndexOf(a), j = T.Names.IndexOf(b);
    // Compares each pair once, with the larger index first.
    if (i <= j) continue;
    EXPECT_NEAR(D[static_cast<size_t>(i)][static_cast<size_t>(j)], d, 1e-12) << a << " " << b;
    ++Checked;
  }
  // Nine taxa make 36 pairs. Without this count a short or empty fixture would pass with little or
  // nothing compared.
  EXPECT_EQ(Checked, 9 * 8 / 2);
  // One-sided distances of an ultrametric pair are their ancestor's height.
  TSimpleTreeDataAdapter B;
  B.SetTreeData(*T.Tree, true, T.Names, true);
  const auto One = B.GetPairwiseDistances(true);
  const auto M = B.GetMrcaMatrix();
  const int32_t t2 = T.Names.IndexOf("t2"), t8 = T.Names.IndexOf("t8");
  EXPECT_NEAR(static_cast<double>(One[static_cast<size_t>(t2)][static_cast<size_t>(t8)]), 0.0048219546460915143, 1e-12);
  // A taxon has no common ancestor with itself: the diagonal holds -1, and a group that repeats
  // one taxon gives -1 as well.
  EXPECT_EQ(M[static_cast<size_t>(t2)][static_cast<size_t>(t2)], -1);
  EXPECT_EQ(B.GetGroupMRCA({t2, t8}), M[static_cast<size_t>(t2)][static_cast<size_t>(t8)]);
  EXPECT_EQ(B.GetGroupMRCA({t2, t2}), -1);
  // A negative length on the path gives the invalid-distance value.
  T.Tree->SetBLen(t2, -0.5);
  TSimpleTreeDataAdapter C;
  const auto Neg = C.GetPairwiseDistances(*T.Tree, true, false);
  EXPECT_EQ(Neg[static_cast<size_t>(std::max(t2, t8))][static_cast<size_t>(std::min(t2, t8))], -214748364.0);
}

TEST(TreeAdapter, OutgroupGuessUltrametricTestAndHeights) {
  TLoadedTree T = LoadTree("(((A:1,B:1):1,C:2):1,((D:1,E:1):1,F:2):1);", {});
  TSimpleTreeDataAdapter A;
  // Both sides of the root hold three taxa, and the second side is the one marked. The marks are
  // written to the tree itself, where the next lines read them.
  A.GuessOutgroup(*T.Tree);
  for (const char* Name : {"D", "E", "F"}) EXPECT_TRUE(T.Tree->IsOutgroupMember(T.Names.IndexOf(Name))) << Name;
  EXPECT_FALSE(T.Tree->IsOutgroupMember(T.Names.IndexOf("A")));
  EXPECT_TRUE(TreeIsUltrametric(*T.Tree, &T.Names, true));
  // The paths from the root are 3.5 for A and C and 5 for B, so the height is not the longest
  // path.
  EXPECT_DOUBLE_EQ(GetRootNodeHeight("((A:1,B:2.5):2.5,C:3.5);", nullptr), 3.5);
  // The tips may differ a little: 2.0002 against 2 is refused, 2.00005 against 2 is accepted.
  EXPECT_FALSE(TreeIsUltrametric("((A:1,B:1.0002):1,C:2);", nullptr));
  EXPECT_TRUE(TreeIsUltrametric("((A:1,B:1.00005):1,C:2);", nullptr));
  EXPECT_THROW(GetRootNodeHeight("not a tree", nullptr), EZovaError);
  TTreeData NoLengths(3, false, false, false);
  EXPECT_FALSE(TreeIsUltrametric(NoLengths, nullptr, true));
  TSimpleTreeDataAdapter H;
  H.SetTreeData(*T.Tree, true, T.Names, false);
  EXPECT_TRUE(H.FindDivergenceTimes(true));
  // The heights found are left in Stats of each node; each tip lies 1 + 1 + 1 or 2 + 1 below the
  // root.
  EXPECT_DOUBLE_EQ(H.Root()->Stats, 3);
}

TEST(TreeAdapter, PartitionLookupsFollowTheLoadedTree) {
  // After a second tree is loaded, a partition names that tree's node (the
  // lookup of the first tree is not kept).
  TLoadedTree T1 = LoadTree("((A:1,B:1):1,(C:1,D:1):1);", {});
  TLoadedTree T2 = LoadTree("((A:1,(B:1,C:1):1):1,D:1);", {});
  TSimpleTreeDataAdapter A;
  A.SetTreeData(*T1.Tree, true, T1.Names, false);
  TStringList Ids;
  A.GetPartitionIds(Ids);
  ASSERT_EQ(Ids.Count(), 3);
  // An id has one character per taxon in index order, 1 for those below the node: "1100" is the
  // clade of A and B.
  EXPECT_EQ(Ids.Get(0).substr(0, 4), "1100");
  ASSERT_NE(A.GetNodeByPartitionId(Ids.Get(0)), nullptr);
  A.SetTreeData(*T2.Tree, true, T2.Names, false);
  // Builds the lookup for the second tree before it is asked. That tree has no clade of A and B,
  // so the old id must now find nothing.
  A.SetPartitions();
  EXPECT_EQ(A.GetNodeByPartitionId(Ids.Get(0)), nullptr);
  TSimpleTreeNode* BC = A.GetNodeByPartitionId("0110");
  ASSERT_NE(BC, nullptr);
  EXPECT_EQ(BC->GetLeafNodeIds(), (std::vector<int32_t>{1, 2}));
}

TEST(TreeAdapter, TableAndPatristicLists) {
  TLoadedTree T = LoadTree("((A:1,B:2):0.5,C:3);", {});
  T.Tree->SetIsStats(false);
  TSimpleTreeDataAdapter A;
  A.SetTreeData(*T.Tree, true, T.Names, false);
  const TStringList L = A.TabularTreeStrings(100);
  // One heading and five nodes: three tips, (A,B) and the root.
  ASSERT_EQ(L.Count(), 6);
  EXPECT_EQ(L.Get(0), "Name Index    Anc   Des1   Des2       Blen");
  // The table counts nodes from 1, so A is 1 and its parent, the first node after the three tips,
  // is 4. A tip shows dashes for its descendants.
  EXPECT_EQ(L.Get(1), "A        1      4      -      - 1.00000000");
  EXPECT_THROW(A.TabularTreeStrings(0.5), EZovaError);
  ASSERT_TRUE(A.FindPatristicDists());
  const TPatristicDistances& Root = *A.Root()->PatristicDistances;
  ASSERT_EQ(Root.Count(), 3);
  // Stays -1 if A is missing from the list. The search goes by name, so the order of the entries
  // does not matter; 1 + 0.5 gives the 1.5 expected.
  double SumToA = -1;
  for (int32_t i = 0; i < Root.Count(); ++i)
    if (Root.GetPatristicDist(i).Taxon == "A") SumToA = Root.GetPatristicDist(i).Distance;
  EXPECT_DOUBLE_EQ(SumToA, 1.5);
  std::string Msg;
  EXPECT_TRUE(A.ValidateAncestralRelationships(Msg));
}

TEST(TimeTreeRoutines, BranchLengthsFromDivergenceTimesKeepTheRootsBranches) {
  // ((A,B)@2,C)@5: the root's branches are 3 and 5, not zeroed.
  TLoadedTree T = LoadTree("((A:1,B:1):1,C:2);", {});
  TDivizezoData D(3, true, false, false, true);
  D.Assign(*T.Tree);
  // MRCA counts from the first inner node, so the 3 taxa are added to get an index into all nodes.
  // RootIndex needs no such shift.
  const int32_t AB = T.Tree->MRCA(T.Names.IndexOf("A"), T.Names.IndexOf("B")) + 3;
  const int32_t Root = T.Tree->RootIndex();
  // Three taxa make five nodes. The tips keep time 0, and each branch becomes the parent's time
  // minus the child's: 2 - 0 for A, 5 - 2 for (A,B), 5 - 0 for C.
  D.DivTimes.assign(5, 0);
  D.DivTimes[static_cast<size_t>(AB)] = 2;
  D.DivTimes[static_cast<size_t>(Root)] = 5;
  SetBranchLengthsFromDivTimes(D, true, T.Names, "divtimes");
  EXPECT_DOUBLE_EQ(D.GetBLen(T.Names.IndexOf("A")), 2);
  EXPECT_DOUBLE_EQ(D.GetBLen(AB), 3);
  EXPECT_DOUBLE_EQ(D.GetBLen(T.Names.IndexOf("C")), 5);
  // The last argument is matched with its case: the same word with capitals is refused by an
  // exception.
  EXPECT_THROW(SetBranchLengthsFromDivTimes(D, true, T.Names, "DivTimes"), EZovaError);
}

}  // namespace
}  // namespace zova
