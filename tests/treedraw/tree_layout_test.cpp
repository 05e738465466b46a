// Layouts checked against ape and phangorn (fixtures made by
// tests/fixtures/treedraw/make_treedraw_fixtures.R) and against hand
// computations of the layout rules.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "treedraw_test_support.h"
#include "trees/tree_data.h"

namespace zova::test {
namespace {

// The x of a tip sums rounded branch lengths, so it may lie half a unit per
// branch away from the exact depth.
int32_t EdgesAbove(TpNode n) {
  int32_t k = 0;
  for (; n->Anc; n = n->Anc) ++k;
  return k;
}

TEST(TreeLayoutApe, TipXIsDepthTimesPixelsPerUnitAndTipOrderIsPlotPhylos) {
  for (const TApeCase& c : ApeCasesOfKind("layout")) {
    SCOPED_TRACE(c.Name);
    TTreeDrawing d(tttOriTree);
    LoadNewick(d, c.Newick, true);
    d.Refresh();
    const double ppu = d.GetPixelsPerUnit();
    ASSERT_GT(ppu, 0);
    EXPECT_NEAR(ppu, 400 / d.MaxPathLength(), 1e-9);  // fitted to the default width
    std::vector<std::pair<double, std::string>> apeOrder;
    std::vector<std::pair<int32_t, std::string>> ourOrder;
    for (const auto& row : c.Rows) {
      TpNode tip = NodeByName(d, row[1]);
      ASSERT_NE(tip, nullptr) << row[1];
      const double depth = std::stod(row[2]);
      EXPECT_NEAR(tip->Position.X, depth * ppu, 0.5 * EdgesAbove(tip) + 1e-9) << row[1];
      apeOrder.emplace_back(std::stod(row[3]), row[1]);
      ourOrder.emplace_back(tip->Position.Y, row[1]);
    }
    // ape counts y upward from the first tip, we downward: both put the
    // first tip of the tree at the smallest y.
    std::sort(apeOrder.begin(), apeOrder.end());
    std::sort(ourOrder.begin(), ourOrder.end());
    for (size_t i = 0; i < apeOrder.size(); ++i) EXPECT_EQ(ourOrder[i].second, apeOrder[i].second) << i;
  }
}

TEST(TreeLayoutApe, MidpointRootingEqualsPhangornMidpoint) {
  for (const TApeCase& c : ApeCasesOfKind("midpoint")) {
    SCOPED_TRACE(c.Name);
    TTreeDrawing d(tttOriTree);
    LoadNewick(d, c.Newick, false);
    std::set<std::string> expected;
    for (const auto& row : c.Rows)
      if (row[0] == "clade") expected.insert(row[1]);
    EXPECT_EQ(Clades(d), expected);  // rooted Robinson-Foulds distance 0
    for (const auto& row : c.Rows)
      if (row[0] == "depth") {
        EXPECT_NEAR(RootToTip(NodeByName(d, row[1])), std::stod(row[2]), 1e-9) << row[1];
      }
  }
}

TEST(TreeLayoutApe, OutgroupRootingEqualsApeRoot) {
  for (const TApeCase& c : ApeCasesOfKind("outgroup")) {
    SCOPED_TRACE(c.Name);
    std::set<std::string> outgroup;
    std::set<std::string> expected;
    for (const auto& row : c.Rows) {
      if (row[0] == "clade") expected.insert(row[1]);
      if (row[0] != "outgroup") continue;
      std::stringstream names(row[1]);
      std::string name;
      while (std::getline(names, name, ',')) outgroup.insert(name);
    }
    TTreeDrawing d(tttOriTree);
    LoadNewick(d, c.Newick, false, outgroup);
    EXPECT_EQ(Clades(d), expected);
    // The outgroup hangs from the root on one side.
    const std::string og = TipsBelow(d.Root()->Des1) == TipsBelow(d.Root()->Des2) ? "" : [&] {
      std::string joined;
      for (const auto& n : outgroup) joined += (joined.empty() ? "" : ",") + n;
      return joined;
    }();
    EXPECT_TRUE(TipsBelow(d.Root()->Des1) == og || TipsBelow(d.Root()->Des2) == og);
  }
}

TEST(TreeLayoutApe, UpgmaHeightsEqualApeBranchingTimes) {
  for (const TApeCase& c : ApeCasesOfKind("upgma")) {
    SCOPED_TRACE(c.Name);
    TTreeDrawing d(tttOriTree);
    d.IsUPGMA = true;
    LoadNewick(d, c.Newick, true);
    std::map<std::string, double> heights;
    for (int32_t i = d.NoOfOTUs() + 1; i <= d.GetNoOfNodes(); ++i)
      heights[TipsBelow(d.GetNode(i))] = d.GetNode(i)->Height;
    ASSERT_EQ(heights.size(), c.Rows.size());
    for (const auto& row : c.Rows) EXPECT_NEAR(heights[row[1]], std::stod(row[2]), 1e-12) << row[1];
  }
}

TEST(TreeLayout, LinearizedRootHeightIsTheLongestPathOfTheReturnedLengths) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a:4,b:4):2,(c:1,d:5):1);", true);
  EXPECT_DOUBLE_EQ(d.Root()->Height, 6.0);  // from the branch lengths
  d.IsLinearized = true;
  // The callback makes the tree ultrametric with every branch halved: the
  // longest root-to-tip path becomes 3, lower than the height left before.
  d.LinearizeFunc = [](TTreeData& Tree) {
    for (int32_t j = 0; j < Tree.NumBranches(); ++j) Tree.SetBLen(j, Tree.GetBLen(j) / 2);
    return 0.0;
  };
  d.SetClusterHeight();
  EXPECT_DOUBLE_EQ(d.Root()->Height, 3.0);
  EXPECT_DOUBLE_EQ(NodeByName(d, "d")->Height, 3.0 - 0.5 - 2.5);
  EXPECT_DOUBLE_EQ(NodeByName(d, "a")->Height, 0.0);
}

TEST(TreeLayout, HeightsFromDistancesAreHalfTheMeanDistanceBetweenTheTwoSides) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  auto m = std::make_unique<TDistanceMatrix>(3, true);
  const double D[3][3] = {{0, 2, 6}, {2, 0, 4}, {6, 4, 0}};
  const int32_t ia = NodeByName(d, "a")->Index - 1, ib = NodeByName(d, "b")->Index - 1,
                ic = NodeByName(d, "c")->Index - 1;
  const int32_t order[3] = {ia, ib, ic};
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) (*m)[order[r]][order[s]] = D[r][s];
  d.SetDistanceMatrix(std::move(m));
  d.SetClusterHeightFromDistances();
  EXPECT_DOUBLE_EQ(d.Root()->Height, (6.0 + 4.0) / 2 / 2);
  EXPECT_DOUBLE_EQ(NodeByName(d, "a")->Anc->Height, 1.0);
}

TEST(TreeLayout, TreesWithoutUsableLengthsAreDrawnAsCladograms) {
  struct TCase {
    const char* Newick;
    bool Topology;
  } cases[] = {
      {"((a:0,b:0):0,c:0);", true},
      {"((a,b),c);", true},
      {"((a:1,b:1):1,c:2);", false},
  };
  for (const auto& c : cases) {
    TTreeDrawing d(tttOriTree);
    LoadNewick(d, c.Newick, true);
    d.Refresh();
    EXPECT_EQ(d.TopologyLayout(), c.Topology) << c.Newick;
    if (c.Topology) {
      // Tips line up on the right, inner nodes by depth.
      EXPECT_EQ(NodeByName(d, "a")->Position.X, NodeByName(d, "c")->Position.X);
      EXPECT_EQ(d.MaxDepth(), 2);
      EXPECT_EQ(NodeByName(d, "a")->Anc->Position.X, 200);
    }
  }
}

TEST(TreeLayout, NegativeBranchDrawsAtItsParentsXAndHidesTheNode) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "(((a:1,b:1):-0.5,c:1):1,d:2);", true);
  d.Refresh();
  TpNode ab = NodeByName(d, "a")->Anc;
  EXPECT_EQ(ab->Position.X, ab->Anc->Position.X);
  EXPECT_TRUE(ab->Hidden);
  // Its children are placed from the visible ancestor: y between them.
  EXPECT_EQ(ab->Anc->Position.Y, (NodeByName(d, "a")->Position.Y + NodeByName(d, "c")->Position.Y) / 2);
}

TEST(TreeLayout, WidthAndSpacingSettersKeepTheirRanges) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  d.Refresh();
  d.SetTreeWidth(50);
  EXPECT_EQ(d.GetTreeWidth(), 80);
  d.SetTreeWidth(40000);
  EXPECT_EQ(d.GetTreeWidth(), 32767);
  d.SetPixelsPerOTU(30);
  d.SetPixelsPerOTU(2048);
  EXPECT_EQ(d.GetPixelsPerOTU(), 30);
  d.SetPixelsPerOTU(2047);
  EXPECT_EQ(d.GetPixelsPerOTU(), 2047);
  d.SetPixelsPerGroupMember(0);
  EXPECT_EQ(d.GetPixelsPerGroupMember(), 1);
  d.SetPixelsPerGroupMember(8192);
  EXPECT_EQ(d.GetPixelsPerGroupMember(), 1);
}

// A tree scrolled down and then made shorter (fitted to the window) shows its
// lower end, not the empty area past it.
TEST(TreeLayout, AShorterTreeKeepsTheViewInsideTheDrawing) {
  TTreeDrawing d(tttOriTree);
  std::string newick = "(t0:1";
  for (int i = 1; i < 200; ++i) newick += ",t" + std::to_string(i) + ":1";
  LoadNewick(d, newick + ");", true);
  d.SetClientSize(600, 400);
  d.SetPixelsPerOTU(40);
  d.Refresh();
  d.ScrollToBottom();
  ASSERT_EQ(d.ScrollY(), d.BoxHeight() - 400);
  ASSERT_GT(d.ScrollY(), 7000);
  struct TCase {
    int32_t PixelsPerOTU;
  };
  for (const TCase c : {TCase{5}, TCase{1}}) {
    SCOPED_TRACE(c.PixelsPerOTU);
    d.SetPixelsPerOTU(c.PixelsPerOTU);
    d.Refresh();
    // The box fills the view up to its bottom, or shows from its top when it is shorter.
    ASSERT_EQ(d.BoxPlacement, bpLeftTop);
    const int32_t bottom = std::max(d.BoxHeight() - 400, 0);
    EXPECT_EQ(d.ScrollY(), bottom) << "box " << d.BoxHeight();
  }
}

TEST(TreeLayout, PixelsPerUnitRefusesDrawingsWiderThan8000) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  d.Refresh();  // fitted: 400 units for a path of 2, so 200 per unit
  ASSERT_DOUBLE_EQ(d.GetPixelsPerUnit(), 200.0);
  d.SetPixelsPerUnit(4001);  // 8002 units
  EXPECT_DOUBLE_EQ(d.GetPixelsPerUnit(), 200.0);
  d.SetPixelsPerUnit(4000);
  EXPECT_DOUBLE_EQ(d.GetPixelsPerUnit(), 4000.0);
  d.Refresh();
  EXPECT_EQ(NodeByName(d, "c")->Position.X, 8000);
}

TEST(TreeLayout, PixelsPerUnitDisplayValue) {
  struct TCase {
    double Ppu;
    int32_t Shown;
    const char* Caption;
  } cases[] = {
      {3.5, 350, "Pixels / 100"}, {350, 350, "Pixels / 1"}, {0.35, 350, "Pixels / 1000"}, {3500, 350, "Pixels / 0.1"}};
  for (const auto& c : cases) {
    TTreeDrawing d(tttOriTree);
    LoadNewick(d, "((a:0.1,b:0.1):0.1,c:0.2);", true);
    d.Refresh();
    d.SetPixelsPerUnit(c.Ppu);
    if (d.GetPixelsPerUnit() != c.Ppu) continue;  // refused as too wide
    int32_t maxValue = 0;
    std::string caption;
    EXPECT_EQ(d.PixelsPerUnitDisplayValue(maxValue, caption), c.Shown) << c.Ppu;
    EXPECT_EQ(caption, c.Caption) << c.Ppu;
    // The side panel's value maps back to the value it shows, unrounded.
    EXPECT_DOUBLE_EQ(d.PixelsPerUnitInternalValue(c.Shown), c.Ppu);
  }
}

TEST(TreeLayout, CompressedClusterTakesOneExtraMemberOfRoomOnlyInTheRectangularVariant) {
  for (TBranchStyle style : {bsRectangular, bsStraight}) {
    TTreeDrawing d(tttOriTree);
    LoadNewick(d, "((a:1,(b:1,(c:1,d:1):1):1):1,e:1);", true);
    d.SetPixelsPerOTU(78);
    d.SetPixelsPerGroupMember(8);
    d.SetBranchStyle(style);
    d.CompressCluster(NodeByName(d, "b")->Anc->Index);
    d.SetClusterWidth(d.Root());
    d.BuildTree();
    const int32_t gap = NodeByName(d, "e")->Position.Y - NodeByName(d, "a")->Position.Y;
    EXPECT_EQ(gap, style == bsRectangular ? 78 + 78 + 8 : 78 + 78) << BranchStyleString(style);
  }
}

TEST(TreeLayout, CircleSpreadsUpTo18LeavesOverTheFullTurnAndLeavesAGapBeyond) {
  for (int32_t n : {18, 19}) {
    std::string newick = "t1:1";
    for (int32_t i = 2; i <= n; ++i) newick = "(" + newick + ",t" + std::to_string(i) + ":1):1";
    TTreeDrawing d(tttOriTree);
    LoadNewick(d, newick + ";", true);
    d.SetTreeStyle(tsCircle);
    d.Refresh();
    std::vector<double> angles;
    WalkPostOrder(d.Root(), [&](TNode* t) {
      if (t->IsOTU) angles.push_back(t->Angle);
    });
    const double step = n <= 18 ? 2 * std::numbers::pi / 18 : (17 * std::numbers::pi / 9) / (n - 1);
    EXPECT_DOUBLE_EQ(angles.front(), std::numbers::pi / 2) << n;  // the first leaf points straight up
    for (size_t i = 1; i < angles.size(); ++i) EXPECT_NEAR(angles[i - 1] - angles[i], step, 1e-12) << n;
  }
}

TEST(TreeLayout, RootedRadiationTreeOpensIntoAThirdOfTheTurn) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a:1,b:2):1,(c:1,(d:1,e:3):1):2);", true);
  d.ShowRoot = true;
  d.SetTreeStyle(tsRadiation);
  d.Refresh();
  TpNode d1 = d.Root()->Des1;
  TpNode d2 = d.Root()->Des2;
  EXPECT_NEAR(d1->ArcAngle + d2->ArcAngle, std::numbers::pi / 3, 1e-12);
  EXPECT_DOUBLE_EQ(d1->Angle, d1->ArcAngle);
  EXPECT_DOUBLE_EQ(d2->Angle, -d2->ArcAngle);
  // Every tip lies right of the root.
  for (int32_t i = 1; i <= d.NoOfOTUs(); ++i) EXPECT_GT(d.GetNode(i)->Position.X, d.Root()->Position.X);
}

TEST(TreeLayout, RootIsMovedToTheLastNodeWhateverNodeHeldItBefore) {
  // Root stored at node 4 of 5; node 5 is first a child of the root, then not.
  for (bool lastIsChild : {true, false}) {
    TTreeDrawing d(tttOriTree);
    d.IsRooted = true;
    d.SetNoOfOTUs(3);
    d.InitMem();
    for (int i = 1; i <= 3; ++i) d.GetNode(i)->Name = std::string(1, char('a' + i - 1));
    TpNode r = d.GetNode(4);
    TpNode x = d.GetNode(5);
    auto link = [](TpNode p, TpNode a, TpNode b) {
      p->Des1 = a;
      p->Des2 = b;
      a->Anc = p;
      b->Anc = p;
    };
    if (lastIsChild) {
      link(x, d.GetNode(1), d.GetNode(2));
      link(r, x, d.GetNode(3));
      x->Branch.Length = 7;
    } else {
      link(r, d.GetNode(1), d.GetNode(2));
      link(x, r, d.GetNode(3));  // 5 is the root already: nothing to do
    }
    d.GetNode(1)->Branch.Length = 1;
    d.InitTree();
    EXPECT_EQ(d.Root(), d.GetNode(5));
    EXPECT_EQ(d.Root()->Anc, nullptr);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(d.GetNode(i)->Index, i);
    EXPECT_EQ(Clades(d), std::set<std::string>{"a,b"});
    if (lastIsChild) {
      // The branch above the (a, b) clade moved with its position.
      EXPECT_DOUBLE_EQ(NodeByName(d, "a")->Anc->Branch.Length, 7.0);
      EXPECT_EQ(NodeByName(d, "a")->Anc, d.GetNode(4));
    }
  }
}

TEST(TreeLayout, TreeDataOfALinearizedTreeHoldsHeightDifferencesAndNoErrors) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a:1,b:3):1,c:2);", true);
  d.SetIsSE(true);
  d.IsLinearized = true;
  TTreeData t(3, true, true, false);
  d.GetTreeData(t, false);
  EXPECT_FALSE(t.isSE());
  const int32_t ia = NodeByName(d, "a")->Index - 1;
  // Heights from lengths: root 4, (a, b) 3, a 2: a's branch is 1 = 3 - 2.
  EXPECT_DOUBLE_EQ(t.GetBLen(ia), NodeByName(d, "a")->Anc->Height - NodeByName(d, "a")->Height);
  EXPECT_DOUBLE_EQ(NodeByName(d, "a")->Height, 2.0);
  d.TimeFactor = 10;
  d.GetTreeData(t, true);
  EXPECT_DOUBLE_EQ(t.GetBLen(ia), 10.0);
}

TEST(TreeLayout, HugeCaterpillarLaysOutWithoutDeepRecursion) {
  constexpr int32_t n = 100000;
  TTreeDrawing d(tttOriTree);
  d.IsRooted = true;
  d.SetNoOfOTUs(n);
  d.InitMem();
  TpNode prev = d.GetNode(1);
  prev->Branch.Length = 0.5;
  for (int32_t k = 0; k < n - 1; ++k) {
    TpNode inner = d.GetNode(n + 1 + k);
    TpNode tip = d.GetNode(k + 2);
    tip->Name = "c" + std::to_string(k + 2);
    tip->Branch.Length = 1.0;
    inner->Des1 = prev;
    inner->Des2 = tip;
    prev->Anc = inner;
    tip->Anc = inner;
    inner->Branch.Length = 0.001;
    prev = inner;
  }
  d.GetNode(1)->Name = "c1";
  d.InitTree();
  d.SetClusterWidth(d.Root());
  d.SetClusterHeight();
  d.SetAttrIndex();
  for (TTreeStyle style : {tsTraditional, tsCircle, tsRadiation}) {
    d.SetTreeStyle(style);
    d.Refresh();
    EXPECT_GT(d.DrawingHeight(), 0) << TreeStyleString(style);
  }
  EXPECT_NEAR(d.Root()->Height, 1.0 + 0.001 * (n - 2), 1e-6);  // down to c2
}

}  // namespace
}  // namespace zova::test
