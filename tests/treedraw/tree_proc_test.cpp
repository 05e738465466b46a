// Node procedures on small trees whose values are worked out by hand.

#include "treedraw/tree_proc.h"

#include <gtest/gtest.h>

#include "data/otu_info.h"
#include "treedraw_test_support.h"
#include "trees/simple_tree_node.h"

namespace zova::test {
namespace {

std::string TipOrder(TpNode Root) {
  std::string order;
  WalkPreOrder(Root, [&](TNode* n) {
    if (n->IsOTU) order += n->Name;
  });
  return order;
}

double TotalLength(const TTreeDrawing& d) {
  double sum = 0;
  for (int32_t i = 1; i <= d.GetNoOfNodes(); ++i)
    if (d.GetNode(i) != d.Root()) sum += d.GetNode(i)->Branch.Length;
  return sum;
}

TEST(TreeProc, LongestPathsThroughEveryBranch) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a:1,b:2):3,(c:4,d:5):6);", true);
  auto len = [&](const char* tip) { return NodeByName(d, tip)->Branch; };
  // Below each branch: a 1, b 2, (a, b) 2 + 3, (c, d) 5 + 6.
  EXPECT_DOUBLE_EQ(NodeByName(d, "a")->Anc->Branch.MaxLen2, 5.0);
  EXPECT_DOUBLE_EQ(NodeByName(d, "c")->Anc->Branch.MaxLen2, 11.0);
  // Up through each branch to the farthest tip elsewhere.
  EXPECT_DOUBLE_EQ(NodeByName(d, "a")->Anc->Branch.MaxLen1, 14.0);
  EXPECT_DOUBLE_EQ(len("a").MaxLen1, 15.0);
  EXPECT_DOUBLE_EQ(len("b").MaxLen1, 16.0);
  EXPECT_DOUBLE_EQ(len("c").MaxLen1, 15.0);
  EXPECT_DOUBLE_EQ(len("d").MaxLen1, 16.0);
  EXPECT_DOUBLE_EQ(d.GetLongestPath(), 16.0);  // b to d
}

TEST(TreeProc, DepthCollapsesBranchesBelowTheCutoff) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a,b),(c,d));", true);
  TpNode ab = NodeByName(d, "a")->Anc;
  TpNode cd = NodeByName(d, "c")->Anc;
  ab->Branch.Stats2 = 70;
  cd->Branch.Stats2 = 30;
  SetDepth(d.Root(), 50);
  EXPECT_EQ(ab->Depth, 1);
  EXPECT_EQ(d.Root()->Depth, 2);
  EXPECT_EQ(cd->Depth, 2);  // drawn at the root's level

  // Two tips under the root, both below the cutoff: the root is level 0.
  TTreeDrawing two(tttOriTree);
  LoadNewick(two, "(a,b);", true);
  SetDepth(two.Root(), 50);
  EXPECT_EQ(two.Root()->Depth, 0);
  SetDepth(two.Root(), 0);
  EXPECT_EQ(two.Root()->Depth, 1);
}

TEST(TreeProc, SortsRestoreInputOrderAndMakeALadder) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a,b),(c,d));", true);
  SwapNode(d.Root()->Des1, d.Root()->Des2);
  TpNode ab = NodeByName(d, "a")->Anc;
  SwapNode(ab->Des1, ab->Des2);
  ASSERT_EQ(TipOrder(d.Root()), "cdba");
  SortBranchByOrder(d.Root());
  EXPECT_EQ(TipOrder(d.Root()), "abcd");

  TTreeDrawing ladder(tttOriTree);
  LoadNewick(ladder, "(a,((b,c),d));", true);
  SortBranchByFigure(ladder.Root());
  EXPECT_EQ(TipOrder(ladder.Root()), "bcda");
}

TEST(TreeProc, TipsWithoutAYearDoNotCountAsTheLatest) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a,b),(c,d));", true);
  std::vector<std::unique_ptr<TOtuInfo>> infos;
  auto give = [&](const char* tip, int16_t year) {
    infos.push_back(std::make_unique<TOtuInfo>());
    infos.back()->GeographicalInfo = std::make_unique<TGeographicalInfo>();
    infos.back()->SetYear(year);
    NodeByName(d, tip)->OtuInfo = infos.back().get();
  };
  give("a", 2010);
  give("b", -1);  // no year
  give("c", 2001);
  give("d", 2002);
  SortBranchByYear(d.Root());
  // (c, d) last sampled 2002 comes before (a, b) last sampled 2010; inside
  // (a, b) the tip without a year comes first.
  EXPECT_EQ(TipOrder(d.Root()), "cdba");
}

TEST(TreeProc, CommonAncestorOfTheFlaggedTips) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "(((a,b),(c,d)),(e,(f,g)));", true);
  auto flag = [&](std::initializer_list<const char*> tips) {
    for (int32_t i = 1; i <= d.NoOfOTUs(); ++i) d.GetNode(i)->Flag = false;
    for (const char* t : tips) NodeByName(d, t)->Flag = true;
    return SearchCommonAncestor(d.Root());
  };
  EXPECT_EQ(flag({}), d.Root());
  EXPECT_EQ(flag({"a", "b", "c", "d"}), d.Root()->Des1);  // exactly one side of the root
  EXPECT_EQ(flag({"f", "g"}), NodeByName(d, "f")->Anc);
  EXPECT_EQ(flag({"e"}), NodeByName(d, "e"));
  // Flagged on both sides of the root: the largest cluster without a flag.
  EXPECT_EQ(flag({"a", "e"}), NodeByName(d, "c")->Anc);
}

TEST(TreeProc, SplitOfTheFlaggedTips) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "(((a,b),(c,d)),(e,(f,g)));", true);
  auto split = [&](std::initializer_list<const char*> tips) {
    for (int32_t i = 1; i <= d.NoOfOTUs(); ++i) d.GetNode(i)->Flag = false;
    for (const char* t : tips) NodeByName(d, t)->Flag = true;
    return FindSplitForFlaggedTips(d.Root(), d.GetNoOfNodes());
  };
  EXPECT_EQ(split({}), nullptr);
  EXPECT_EQ(split({"a", "b", "c", "d", "e", "f", "g"}), d.Root());
  EXPECT_EQ(split({"c", "d"}), NodeByName(d, "c")->Anc);
  // Everything but (a, b) is flagged: the complement's sibling.
  EXPECT_EQ(split({"c", "d", "e", "f", "g"}), NodeByName(d, "c")->Anc);
  EXPECT_EQ(split({"a", "c"}), nullptr);  // neither side is a clade

  // The same on simple nodes: ((0,1),2) with tips 0 and 1 flagged.
  std::vector<std::unique_ptr<TSimpleTreeNode>> nodes;
  for (int i = 0; i < 5; ++i) {
    nodes.push_back(std::make_unique<TSimpleTreeNode>());
    nodes.back()->NodeIndex = i;
    nodes.back()->IsOtu = i < 3;
  }
  auto link = [&](int p, int a, int b) {
    nodes[p]->Des1 = nodes[a].get();
    nodes[p]->Des2 = nodes[b].get();
    nodes[a]->Ancestor = nodes[p].get();
    nodes[b]->Ancestor = nodes[p].get();
  };
  link(3, 0, 1);
  link(4, 3, 2);
  nodes[0]->IsFlagged = nodes[1]->IsFlagged = true;
  EXPECT_EQ(FindSplitForFlaggedTips(nodes[4].get(), 5), nodes[3].get());
  nodes[0]->IsFlagged = nodes[1]->IsFlagged = false;
  nodes[2]->IsFlagged = true;
  EXPECT_EQ(FindSplitForFlaggedTips(nodes[4].get(), 5), nodes[2].get());
}

TEST(TreeProc, RootSlidesAlongTheRootBranches) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a:1,b:1):1,c:7);", true);
  TpNode ab = NodeByName(d, "a")->Anc;
  TpNode c = NodeByName(d, "c");
  // Without midpoint a tenth of the branch moves to the sibling each time.
  ChangeRoot(d.Root(), c, false);
  EXPECT_DOUBLE_EQ(c->Branch.Length, 6.3);
  EXPECT_DOUBLE_EQ(ab->Branch.Length, 1.7);
  ChangeRoot(d.Root(), c, false);
  EXPECT_DOUBLE_EQ(c->Branch.Length, 6.3 * 0.9);
  // With midpoint the root goes to the middle of the longest path, a to c
  // (length 9): 4.5 from c.
  ChangeRoot(d.Root(), ab, true);
  EXPECT_NEAR(c->Branch.Length, 4.5, 1e-12);
  EXPECT_NEAR(ab->Branch.Length + c->Branch.Length, 8.0, 1e-12);
  EXPECT_NEAR(RootToTip(NodeByName(d, "a")), 4.5, 1e-12);
}

TEST(TreeProc, RerootingOnADeepBranchKeepsTheTreeLength) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "(((a:1,b:2):3,c:4):5,(d:6,e:7):8);", true);
  const double total = TotalLength(d);
  TpNode b = NodeByName(d, "b");
  ChangeRoot(d.Root(), b, false);
  EXPECT_EQ(d.Root()->Des1 == b || d.Root()->Des2 == b, true);
  EXPECT_NEAR(TotalLength(d), total, 1e-12);
  // The longest path (b to e, 2 + 3 + 5 + 8 + 7 = 25) runs through b's
  // branch but its middle (12.5) lies outside it: the branch is split in
  // proportion to the paths on either side (M2 = 2, M1 = 25).
  EXPECT_NEAR(b->Branch.Length, 2.0 * 25 / 27, 1e-12);
  EXPECT_NEAR(SibNode(b)->Branch.Length, 2.0 * 2 / 27, 1e-12);
  // The old root's two branches became one, 5 + 8 long.
  EXPECT_NEAR(NodeByName(d, "d")->Anc->Branch.Length, 13.0, 1e-12);
  SetClusterSize(d.Root());
  EXPECT_EQ(d.Root()->Size, 5);
}

TEST(TreeProc, RerootingSimpleNodesMovesLinksOnly) {
  std::vector<std::unique_ptr<TSimpleTreeNode>> nodes;
  for (int i = 0; i < 7; ++i) {
    nodes.push_back(std::make_unique<TSimpleTreeNode>());
    nodes.back()->NodeIndex = i;
    nodes.back()->IsOtu = i < 4;
    nodes.back()->BLen = i + 1;
  }
  auto link = [&](int p, int a, int b) {
    nodes[p]->Des1 = nodes[a].get();
    nodes[p]->Des2 = nodes[b].get();
    nodes[a]->Ancestor = nodes[p].get();
    nodes[b]->Ancestor = nodes[p].get();
  };
  link(4, 0, 1);  // ((0,1),(2,3))
  link(5, 2, 3);
  link(6, 4, 5);
  TSimpleTreeNode* root = nodes[6].get();
  TSimpleTreeNode* x = nodes[0].get();
  ChangeRootSimple(root, x);
  EXPECT_EQ(root, nodes[6].get());
  EXPECT_EQ(x->Ancestor, root);
  EXPECT_EQ(nodes[4]->Ancestor, root);
  EXPECT_EQ(nodes[5]->Ancestor, nodes[4].get());
  EXPECT_EQ(nodes[1]->Ancestor, nodes[4].get());
  EXPECT_DOUBLE_EQ(nodes[0]->BLen, 1.0);
}

TEST(TreeProc, TipDistancesFromAnAncestor) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a:1,(b:2,c:3):4):5,d:6);", true);
  std::vector<TpNode> tips;
  GetTipDistancesFromAncestor(NodeByName(d, "a")->Anc, tips);
  ASSERT_EQ(tips.size(), 3u);
  EXPECT_EQ(tips[0]->Name, "a");
  EXPECT_EQ(tips[2]->Name, "c");
  EXPECT_DOUBLE_EQ(static_cast<double>(tips[1]->AncDistance), 6.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(tips[2]->AncDistance), 7.0);
}

TEST(TreeProc, TemporaryOutgroupMarksOneSideOnly) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a,(b,c)),d);", true);
  TpNode abc = NodeByName(d, "a")->Anc;
  MarkTempOutgroup(abc, NodeByName(d, "b")->Anc);
  EXPECT_TRUE(NodeByName(d, "a")->InternalOutgroup);
  EXPECT_FALSE(NodeByName(d, "b")->InternalOutgroup);
  EXPECT_FALSE(NodeByName(d, "d")->InternalOutgroup);
}

TEST(TreeProc, ScaleNumberTexts) {
  struct TCase {
    double Value;
    int32_t Decimals;
    const char* Text;
  } cases[] = {{0.5, 1, "0.50"},  {2, 4, "2.0000"}, {1.23456789, 3, "1.23456789"}, {3, 10, "3.00000000"},
               {0.05, 0, "0.05"}, {0.1, 2, "0.10"}, {1000, 1, "1000.00"}};
  for (const auto& c : cases) EXPECT_EQ(FormatScaleNumber(c.Value, c.Decimals), c.Text) << c.Value;
}

}  // namespace
}  // namespace zova::test
