// Rerooting commands against ape and phangorn (midpoint, outgroup and
// tip rooting give the same rooted trees), the root slid along its two
// branches, outgroup marks, flips, sorts by input order and support values
// as integer percentages.

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

#include "treedraw_test_support.h"

namespace zova {
namespace {

using namespace test;

// A drawing that keeps the root the text gives (no automatic rooting).
void LoadUnrooted(TTreeDrawing& D, const std::string& Newick, const std::set<std::string>& Outgroup = {}) {
  D.NoAutoRoot = true;
  LoadNewick(D, Newick, false, Outgroup);
  D.NoAutoRoot = false;
}

std::set<std::string> ExpectedClades(const TApeCase& C) {
  std::set<std::string> expected;
  for (const auto& row : C.Rows)
    if (row[0] == "clade") expected.insert(row[1]);
  return expected;
}

TEST(TreeRootingApe, MidpointRootingEqualsPhangornMidpoint) {
  for (const TApeCase& c : ApeCasesOfKind("midpoint")) {
    SCOPED_TRACE(c.Name);
    TRecordedDrawing d;
    LoadUnrooted(d, c.Newick);
    d.FocusOnNode(1);
    d.MakeRootOnMidPoint();
    EXPECT_EQ(Clades(d), ExpectedClades(c));
    for (const auto& row : c.Rows)
      if (row[0] == "depth") {
        EXPECT_NEAR(RootToTip(NodeByName(d, row[1])), std::stod(row[2]), 1e-9) << row[1];
      }
    EXPECT_EQ(d.FocusedIndex(), 0);  // the focus goes with the old root
    // Sizes follow the new root.
    EXPECT_EQ(d.Root()->Size, d.NoOfOTUs());
    EXPECT_EQ(d.Root()->Des1->Size + d.Root()->Des2->Size, d.NoOfOTUs());
  }
}

TEST(TreeRootingApe, OutgroupRootingEqualsApeRootAndPutsTheOutgroupBelow) {
  for (const TApeCase& c : ApeCasesOfKind("outgroup")) {
    SCOPED_TRACE(c.Name);
    std::set<std::string> outgroup;
    for (const auto& row : c.Rows)
      if (row[0] == "outgroup") outgroup = NameSet(row[1]);
    TRecordedDrawing d;
    LoadUnrooted(d, c.Newick, outgroup);
    d.MakeRootByOutgroup(true);
    EXPECT_EQ(Clades(d), ExpectedClades(c));
    std::string joined;
    for (const auto& n : outgroup) joined += (joined.empty() ? "" : ",") + n;
    EXPECT_EQ(TipsBelow(d.Root()->Des2), joined);
    EXPECT_TRUE(d.OutgroupIsDes2());
    EXPECT_FALSE(d.OutgroupIsDes1());
  }
}

TEST(TreeRootingApe, RootingOnTheBranchOfAClade) {
  // The branch above the outgroup's clade (or tip) roots like ape::root.
  for (const TApeCase& c : ApeCasesOfKind("outgroup")) {
    SCOPED_TRACE(c.Name);
    std::set<std::string> outgroup;
    for (const auto& row : c.Rows)
      if (row[0] == "outgroup") outgroup = NameSet(row[1]);
    TRecordedDrawing d;
    LoadUnrooted(d, c.Newick);
    d.Refresh();
    std::string joined;
    for (const auto& n : outgroup) joined += (joined.empty() ? "" : ",") + n;
    // The clade of those tips as stored, or its complement's side.
    int32_t branch = 0;
    for (int32_t i = 1; i <= d.GetNoOfNodes(); ++i)
      if (d.GetNode(i) != d.Root() && TipsBelow(d.GetNode(i)) == joined) branch = i;
    ASSERT_GT(branch, 0);
    if (d.GetNode(branch)->Anc == d.Root()) continue;  // that is a slide, tested below
    d.FocusOnBranch(branch);
    d.MakeRootOnBranch();
    EXPECT_EQ(Clades(d), ExpectedClades(c));
    EXPECT_TRUE(d.NodeFocused());
    EXPECT_EQ(d.FocusedIndex(), d.Root()->Index);
    // The smaller side carries the temporary outgroup mark, the other not.
    TpNode small = d.Root()->Des1->Size < d.Root()->Des2->Size ? d.Root()->Des1 : d.Root()->Des2;
    TpNode large = small == d.Root()->Des1 ? d.Root()->Des2 : d.Root()->Des1;
    WalkPreOrder(small, [](TNode* n) { EXPECT_TRUE(n->InternalOutgroup) << n->Index; });
    WalkPreOrder(large, [](TNode* n) { EXPECT_FALSE(n->InternalOutgroup) << n->Index; });
  }
}

TEST(TreeRootingApe, RootOnTaxonEqualsApeRootOnThatTip) {
  for (const TApeCase& c : ApeCasesOfKind("taxon", TreeFilesFixture)) {
    SCOPED_TRACE(c.Name);
    std::string tip;
    for (const auto& row : c.Rows)
      if (row[0] == "taxon") tip = row[1];
    TRecordedDrawing d;
    LoadUnrooted(d, c.Newick);
    EXPECT_FALSE(d.RootOnTaxon("no such taxon"));
    ASSERT_TRUE(d.RootOnTaxon(tip));
    EXPECT_EQ(Clades(d), ExpectedClades(c));
    // Cluster sizes are those of the new rooting.
    WalkPostOrder(d.Root(), [](TNode* n) {
      if (!n->IsOTU) {
        EXPECT_EQ(n->Size, n->Des1->Size + n->Des2->Size) << n->Index;
      }
    });
    EXPECT_TRUE(d.Root()->Des1->Name == tip || d.Root()->Des2->Name == tip);
  }
}

TEST(TreeRooting, FocusOnARootChildSlidesTheRootAndKeepsTheRootEdge) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1):2,(c:1,d:1):6);", true);
  d.IsRooted = false;  // rerooting commands act on unrooted trees
  d.Refresh();
  TpNode ab = NodeByName(d, "a")->Anc;
  TpNode cd = NodeByName(d, "c")->Anc;
  const auto clades = Clades(d);
  const double edge = ab->Branch.Length + cd->Branch.Length;
  // A point a quarter of the way from the root to the (c,d) node.
  d.FocusOnBranch(cd->Index);
  d.FocusedPoint.X = d.Root()->Position.X + (cd->Position.X - d.Root()->Position.X) / 4;
  const double share = static_cast<double>(d.FocusedPoint.X - d.Root()->Position.X) * cd->Branch.Length /
                       (cd->Position.X - d.Root()->Position.X);
  d.MakeRootOnBranch();
  EXPECT_EQ(Clades(d), clades);
  EXPECT_DOUBLE_EQ(ab->Branch.Length + cd->Branch.Length, edge);
  EXPECT_NEAR(cd->Branch.Length, 6 - share, 1e-12);
  EXPECT_NEAR(share, 1.5, 0.1);  // a quarter of 6, up to the rounding of pixels
  EXPECT_TRUE(d.NodeFocused());
  EXPECT_TRUE(d.IsFocusedOnRoot());
}

TEST(TreeRooting, CommandsThatCannotActChangeNothing) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:2):1,(c:1,d:3):2);", true);
  const auto clades = Clades(d);
  d.MakeRootOnMidPoint();  // a rooted tree keeps its root
  d.AddOutgroup(1);
  d.MakeRootByOutgroup(true);
  d.MakeRootOnBranch();  // no focus
  d.FocusOnRoot();
  d.MakeRootOnBranch();  // the root focused
  EXPECT_EQ(Clades(d), clades);

  TRecordedDrawing plain;
  LoadUnrooted(plain, "((a,b),(c,d));");
  const auto c2 = Clades(plain);
  plain.MakeRootOnMidPoint();       // no branch lengths
  plain.MakeRootByOutgroup(false);  // no outgroup
  EXPECT_EQ(Clades(plain), c2);
}

TEST(TreeRooting, AnUltrametricTreeRootedAtItsMidpointStaysAsItIs) {
  TRecordedDrawing d;
  LoadUnrooted(d, "((a:1,b:1):2,(c:2,d:2):1);");
  d.MakeRootOnMidPoint();
  for (const char* n : {"a", "b", "c", "d"}) EXPECT_NEAR(RootToTip(NodeByName(d, n)), 3.0, 1e-12) << n;
  EXPECT_EQ(Clades(d), (std::set<std::string>{"a,b", "c,d"}));
}

TEST(TreeRooting, InternalOutgroupByNames) {
  TRecordedDrawing d;
  LoadUnrooted(d, "(((a:1,b:1):1,c:1):1,(d:1,(e:1,f:1):1):1);");
  TStringList names;
  names.Add("e");
  names.Add("f");
  EXPECT_EQ(d.MarkInternalOutgroupNodes(names), NodeByName(d, "e")->Anc);
  TStringList back;
  d.GetInternalOutgroupNames(back);
  EXPECT_EQ(back.Count(), 2);
  d.MakeRootByInternalOutgroup(names, true);
  EXPECT_EQ(TipsBelow(d.Root()->Des2), "e,f");
  EXPECT_EQ(TipsBelow(d.Root()->Des1), "a,b,c,d");
  // Names that form no clade mark nothing.
  TStringList scattered;
  scattered.Add("a");
  scattered.Add("d");
  EXPECT_EQ(d.MarkInternalOutgroupNodes(scattered), nullptr);
  EXPECT_FALSE(d.GetIsInternalOutgroup());
}

TEST(TreeRooting, OutgroupMarksAndQueries) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:2):1,(c:1,d:3):2);", true);
  EXPECT_FALSE(d.GetIsOutgroup());
  EXPECT_EQ(d.GetOutgroupAncestorIndex(), d.Root()->Index);
  const int32_t c = NodeByName(d, "c")->Index;
  const int32_t dd = NodeByName(d, "d")->Index;
  d.AddOutgroup(c);
  d.SetOutgroup(dd, true);
  d.AddOutgroup(0);  // ignored
  d.AddOutgroup(d.GetNoOfNodes());
  EXPECT_TRUE(d.GetIsOutgroup());
  EXPECT_EQ(d.GetFirstOutgroupMemberIndex(), std::min(c, dd));
  EXPECT_EQ(d.GetOutgroupAncestorIndex(), NodeByName(d, "c")->Anc->Index);
  EXPECT_FALSE(d.GetOutgroup(d.GetNoOfNodes()));
  d.MarkOutgroupNodes();
  EXPECT_TRUE(NodeByName(d, "c")->Anc->Outgroup);
  d.RemoveOutgroup(c);
  EXPECT_FALSE(d.GetOutgroup(c));
  // Which side of the root a node lies on.
  const bool cdSecond = d.Root()->Des2 == NodeByName(d, "c")->Anc;
  EXPECT_EQ(d.GetCurrentOutgroup(dd), cdSecond);
  EXPECT_EQ(d.GetCurrentOutgroup(NodeByName(d, "a")->Index), !cdSecond);
}

TEST(TreeRooting, FlipsAndTheInputOrderSort) {
  TRecordedDrawing d;
  LoadNewick(d, "(((a:1,b:1):1,c:1):1,(d:1,e:1):1);", true);
  TpNode abc = NodeByName(d, "c")->Anc;
  TpNode first = abc->Des1;
  d.FocusOnNode(abc->Index);
  d.FlipCluster();
  EXPECT_NE(abc->Des1, first);
  d.FlipCluster();
  EXPECT_EQ(abc->Des1, first);
  // A tip cannot be flipped; a whole subtree mirrors.
  d.FocusOnNode(NodeByName(d, "a")->Index);
  d.FlipAllCluster();
  d.FlipCluster();
  EXPECT_EQ(abc->Des1, first);
  d.FocusOnNode(abc->Index);
  d.FlipAllCluster();
  std::vector<std::string> order;
  WalkPreOrder(abc, [&](TNode* n) {
    if (n->IsOTU) order.push_back(n->Name);
  });
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
  d.SortClusterInOrder();
  order.clear();
  WalkPreOrder(d.Root(), [&](TNode* n) {
    if (n->IsOTU) order.push_back(n->Name);
  });
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(TreeRooting, SupportValuesAsTruncatedPercentages) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1):1,(c:1,d:1):1);", true);
  struct TCase {
    double Max, Stats;
    int32_t Expected;
  };
  for (const TCase& c : {TCase{1000, 950, 95}, TCase{1000, -1, -1}, TCase{0, 87.9, 87}, TCase{3, 2, 66}, TCase{0, 0, 0},
                         // Out of any percentage's range: pinned, not converted.
                         TCase{std::numeric_limits<double>::quiet_NaN(), 50, 0}, TCase{1e-300, 5, 2147483000},
                         TCase{100, std::numeric_limits<double>::infinity(), 0}}) {
    d.MaxStatsValue = c.Max;
    NodeByName(d, "a")->Anc->Branch.Stats = c.Stats;
    d.SetStats();
    EXPECT_EQ(NodeByName(d, "a")->Anc->Branch.Stats2, c.Expected) << c.Max << " " << c.Stats;
  }
}

}  // namespace
}  // namespace zova
