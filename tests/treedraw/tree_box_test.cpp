// The tree box: binding tree and partition lists, switching trees, support
// values, the consensus tree against ape, values and frequencies, and the
// subtree taken out against ape's extract.clade.

#include "treedraw/tree_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/errors.h"
#include "treebox_test_support.h"
#include "treedraw_test_support.h"
#include "trees/splits.h"

namespace zova {
namespace {

using namespace test;

// Three trees on the taxa A to D. The first and third pair A with B, the second pairs A with C, so
// a switch shows in the pairing. Indices 1 to 3 are therefore valid and 4 is the first one out of
// range.
const char* const FourTrees =
    "((A:1,B:2):1,(C:1,D:1):2);"
    "((A:1,C:2):1,(B:1,D:1):2);"
    "((A:1,B:2):1,(C:3,D:1):1);";

TEST(TreeBoxBinding, ATreeListIsShownFromItsFirstTreeAndOwnedByTheBox) {
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf(FourTrees), false));
  EXPECT_EQ(Box.NoOfTrees(), 3);
  EXPECT_EQ(Box.GetTreeIndex(), 1);
  EXPECT_TRUE(Box.isConsensus()) << "several trees with frequencies";
  EXPECT_EQ(Box.DataSource(), "TreeList");
  EXPECT_TRUE(Box.GetDataInitialized(1));
  EXPECT_TRUE(Box.GetLayoutInitialized(1));
  EXPECT_FALSE(Box.GetDataInitialized(2)) << "other trees wait until shown";
  EXPECT_EQ(NodeByName(Box, "C")->Anc, NodeByName(Box, "D")->Anc);
}

TEST(TreeBoxBinding, RefusedAndFailedListsLeaveNothingBehind) {
  TTreeBoxDrawing Box(tttOriTree);
  // A null list and a list without trees are both turned down by the return value, not by an
  // exception, and the box stays empty.
  EXPECT_FALSE(Box.SetTreeList(nullptr, true));
  EXPECT_FALSE(Box.SetTreeList(std::make_unique<TTreeList>(), true));
  EXPECT_EQ(Box.NoOfTrees(), 0);
  // The box holds good trees before the bad list arrives, so the checks after it prove that the
  // old list is dropped too and not kept as a fallback.
  ASSERT_TRUE(Box.SetTreeList(ListOf(FourTrees), false));
  // A tree whose node array is no tree: the box resets and says so.
  auto Bad = ListOf("((A,B),(C,D));");
  // Gives the first internal node the tip 0 as both of its children, so B no longer hangs anywhere
  // in the tree.
  Bad->Items(0)->SetNode(0, 0, 0);
  EXPECT_FALSE(Box.SetTreeList(std::move(Bad), false));
  EXPECT_EQ(Box.NoOfTrees(), 0);
  EXPECT_EQ(Box.GetTreeList(), nullptr);
  EXPECT_EQ(Box.Root(), nullptr);
  // The box is usable again afterwards.
  EXPECT_TRUE(Box.SetTreeList(ListOf(FourTrees), false));
}

TEST(TreeBoxBinding, OneTreeHasNoConsensusAndZeroFrequenciesMakeNone) {
  TTreeBoxDrawing One(tttOriTree);
  ASSERT_TRUE(One.SetTreeList(ListOf("((A,B),(C,D));"), false));
  EXPECT_FALSE(One.isConsensus());
  // Index 0 asks for the consensus tree. A box without one ignores the request and stays on tree
  // 1.
  One.SetTreeIndex(0);
  EXPECT_EQ(One.GetTreeIndex(), 1);
  auto L = ListOf(FourTrees);
  // Three trees would be enough for a consensus, but with every frequency at 0 their total weight
  // is 0 and no split can have a share of it.
  for (int32_t i = 0; i < L->NoOfTrees(); ++i) L->Items(i)->Freq = 0;
  TTreeBoxDrawing Zero(tttOriTree);
  ASSERT_TRUE(Zero.SetTreeList(std::move(L), false));
  EXPECT_FALSE(Zero.isConsensus());
}

TEST(TreeBoxBinding, DecimalsFollowTheFractionsOfFrequenciesAndValues) {
  struct TRow {
    std::vector<double> Freqs;
    bool ValueFunc;
    int32_t FreqDecimals, ValueDecimals;
  };
  // One fraction among the frequencies, 0.5 in the second row, raises their decimals from 0 to 8.
  // In the third row the stored values 10, 11 and 12 are whole and the function returns 1.0, yet 8
  // is expected: having a value function decides, not the numbers.
  const TRow Rows[] = {{{1, 2, 3}, false, 0, 0}, {{1, 0.5, 1}, false, 8, 0}, {{1, 2, 3}, true, 0, 8}};
  for (const TRow& r : Rows) {
    auto L = ListOf(FourTrees);
    L->FreqName = "Frequency";
    L->ValueName = "Tree length";
    for (int32_t i = 0; i < 3; ++i) {
      L->Items(i)->Freq = r.Freqs[static_cast<size_t>(i)];
      L->Items(i)->Value = 10 + i;
    }
    TTreeBoxDrawing Box(tttOriTree);
    // The function is set before the list is bound, so it is already there when the box takes the
    // trees over.
    if (r.ValueFunc) Box.SetValueFunc([](TTreeData&) { return 1.0; });
    ASSERT_TRUE(Box.SetTreeList(std::move(L), false));
    EXPECT_EQ(Box.FreqDecimals(), r.FreqDecimals);
    EXPECT_EQ(Box.ValueDecimals(), r.ValueDecimals);
  }
}

TEST(TreeBoxSwitching, EachTreeKeepsItsOwnStateAndTheOutgroupIsShared) {
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf(FourTrees), false));
  // Flip on tree 1, then visit tree 2 and come back.
  Box.FocusOnNode(NodeByName(Box, "A")->Anc->Index);
  Box.FlipCluster();
  // The child's name is kept and not its pointer, so that the comparison after the switches does
  // not rely on the same node objects still being there.
  const std::string FirstChild = NodeByName(Box, "A")->Anc->Des1->Name;
  Box.SetTreeIndex(2);
  EXPECT_EQ(NodeByName(Box, "A")->Anc, NodeByName(Box, "C")->Anc) << "tree 2 pairs A with C";
  // The outgroup is set while tree 2 is shown and read back on tree 1.
  Box.AddOutgroup(NodeByName(Box, "D")->Index);
  Box.SetTreeIndex(1);
  EXPECT_EQ(NodeByName(Box, "A")->Anc->Des1->Name, FirstChild);
  EXPECT_EQ(NodeByName(Box, "A")->Anc, NodeByName(Box, "B")->Anc);
  EXPECT_TRUE(NodeByName(Box, "D")->Outgroup) << "membership is shared by all trees";
  // B's branch is 2 long in tree 1 but 1 long in tree 2, so this also proves that the lengths came
  // back with the topology.
  EXPECT_DOUBLE_EQ(NodeByName(Box, "B")->Branch.Length, 2.0);
}

TEST(TreeBoxSwitching, TheConsensusTreeKeepsTheOrdinaryTreesDisplayAside) {
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf(FourTrees), false));
  // These three settings differ from what the consensus tree shows (cut-off 50, topology only,
  // unrooted), so any that leaked across the switch would fail a check.
  Box.SetCondenseValue(30);
  Box.SetTopologyOnly(false);
  Box.IsRooted = true;
  Box.SetTreeIndex(0);
  EXPECT_EQ(Box.GetTreeIndex(), 0);
  EXPECT_TRUE(Box.GetShowTopologyOnly());
  EXPECT_FALSE(Box.IsRooted);
  // The getter and the field differ on purpose here: GetCondenseValue gives the stored 30, while
  // CondenseValue is the cut-off applied to the tree on display.
  EXPECT_EQ(Box.GetCondenseValue(), 30) << "always the ordinary trees' cut-off";
  EXPECT_EQ(Box.CondenseValue, 50) << "the consensus cut-off is in force";
  EXPECT_EQ(Box.GetStatsName(), "Consensus value");
  // The consensus cut-off is a percentage, so 120 is pulled down to 100.
  Box.SetConsensusValue(120);
  EXPECT_EQ(Box.GetConsensusValue(), 100);
  // The settings were made on tree 1 and are expected back on tree 3: they belong to the ordinary
  // trees together, not to one tree.
  Box.SetTreeIndex(3);
  EXPECT_EQ(Box.CondenseValue, 30);
  EXPECT_FALSE(Box.GetTopologyOnly());
  EXPECT_TRUE(Box.IsRooted);
}

TEST(TreeBoxSwitching, InvalidIndicesAreIgnoredAndGive0) {
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf(FourTrees), false));
  // One index below the range, the first one above it and one far above. 0 is left out because it
  // is valid and means the consensus tree.
  for (int32_t i : {-1, 4, 99}) {
    Box.SetTreeIndex(i);
    EXPECT_EQ(Box.GetTreeIndex(), 1);
    EXPECT_EQ(Box.GetValue(i), 0.0);
    EXPECT_EQ(Box.GetFrequency(i), 0.0);
    // Writing to an invalid index must do nothing. The next rounds and the branch length sum below
    // still run on the box after it.
    Box.SetValue(i, 5);
  }
  // The sum covers the six branches of tree 1, which gives 8.
  EXPECT_DOUBLE_EQ(Box.GetSBL(1), 1 + 2 + 1 + 1 + 1 + 2);
}

TEST(TreeBoxSwitching, FirstDisplayRootsAtTheMidpointOrOnTheOutgroup) {
  // Path A..D is the longest (1 + 0.5 + 0.5 + 6 = 8): its midpoint lies on D's branch.
  const char* Tree = "((A:1,B:1):0.5,(C:1,D:6):0.5);";
  // A bifurcating root reads as rooted; these trees are taken as unrooted.
  auto Unrooted = [&] {
    auto L = ListOf(Tree);
    L->SetIsRooted(false);
    return L;
  };
  TTreeBoxDrawing Auto(tttOriTree);
  ASSERT_TRUE(Auto.SetTreeList(Unrooted(), true));
  EXPECT_EQ(Auto.Root()->Des1 == NodeByName(Auto, "D") || Auto.Root()->Des2 == NodeByName(Auto, "D"), true);
  // Half of the longest path is 4, which is less than D's own branch of 6. The new root therefore
  // splits that branch, and D becomes a direct child of the root, on either side.
  EXPECT_NEAR(RootToTip(NodeByName(Auto, "D")), 4.0, 1e-12);
  TTreeBoxDrawing Kept(tttOriTree);
  ASSERT_TRUE(Kept.SetTreeList(Unrooted(), false));
  // With the root as given, D is 0.5 + 6 = 6.5 away from it.
  EXPECT_NEAR(RootToTip(NodeByName(Kept, "D")), 6.5, 1e-12) << "AutoRoot false keeps the root as given";
  auto L = Unrooted();
  // Membership is set in the tree data, where tips count from 0, before the box gets the list. The
  // midpoint would put the root beside D, so finding A there shows that an outgroup takes
  // precedence.
  L->Items(0)->SetIsOutgroupMember(0, true);  // A
  TTreeBoxDrawing Out(tttOriTree);
  ASSERT_TRUE(Out.SetTreeList(std::move(L), true));
  EXPECT_TRUE(Out.Root()->Des1 == NodeByName(Out, "A") || Out.Root()->Des2 == NodeByName(Out, "A"));
}

TEST(TreeBoxValues, SupportBecomesTheDrawnPercentage) {
  struct TRow {
    double MaxStats, Stats;
    bool AllowNegative;
    int32_t Drawn;
  };
  // Stats is scaled to a percentage of MaxStats: 250 of 500 gives 50. Rounding noise is absorbed,
  // so 57.9999999999999 gives 58 and -1e-14 gives 0. A real negative becomes -1, or 0 where
  // negatives are allowed. With a maximum of 0 or NaN the value is taken as it is and loses its
  // fraction, 73.6 giving 73.
  const TRow Rows[] = {{100, 57.9999999999999, false, 58},
                       {500, 250, false, 50},
                       {100, -0.5, false, -1},
                       {100, -0.5, true, 0},
                       {100, -1e-14, false, 0},
                       {100, 0, false, 0},
                       {0, 73.6, false, 73},
                       // Values no percentage can hold are pinned, never converted out of range.
                       {std::numeric_limits<double>::quiet_NaN(), 50, false, 50},
                       {100, std::numeric_limits<double>::quiet_NaN(), false, 0},
                       {1e-300, 5, false, 2147483000},
                       {0, 1e300, false, 2147483000}};
  for (const TRow& r : Rows) {
    SCOPED_TRACE(r.Stats);
    TTreeBoxDrawing Box(tttOriTree);
    ASSERT_TRUE(Box.SetTreeList(ListOf("(((A,B),C),(D,E));"), false));
    Box.MaxStatsValue = r.MaxStats;
    Box.AllowNegativeNodeStats = r.AllowNegative;
    // The parent of A and B lies two levels below the root, so the rule that joins the two root
    // branches cannot change its value.
    TpNode AB = NodeByName(Box, "A")->Anc;
    AB->Branch.Stats = r.Stats;
    // Stats2 is derived from Stats, so it has to be computed again after Stats or the settings
    // have been changed by hand.
    Box.SetStats();
    EXPECT_EQ(AB->Branch.Stats2, r.Drawn);
  }
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf("(((A,B),C),(D,E));"), false));
  Box.MaxStatsValue = 100;
  // The two root branches get different support, and the larger value, 75, must end up on both.
  Box.Root()->Des1->Branch.Stats = 40;
  Box.Root()->Des2->Branch.Stats = 75;
  Box.SetStats();
  EXPECT_EQ(Box.Root()->Des1->Branch.Stats2, 75);
  EXPECT_EQ(Box.Root()->Des2->Branch.Stats2, 75) << "the two root branches are one branch";
}

// The consensus of 21 trees against ape::consensus(p = 0.5); the support of
// each of its splits against ape::prop.clades.
TEST(TreeBoxConsensus, MajoritySplitsAndCountsAgreeWithApe) {
  for (const TBoxCase& c : ReadBoxCases("consensus")) {
    SCOPED_TRACE(c.Name);
    std::string Text;
    // The trees are joined into a single text so that they are parsed as one list with one set of
    // taxa.
    for (const std::string& t : c.Trees) Text += t;
    auto L = ListOf(Text);
    // The names have to be read now, because the list is moved into the box below.
    const std::vector<std::string> Names = NamesOf(*L);
    TTreeBoxDrawing Box(tttBootTree);
    ASSERT_TRUE(Box.SetTreeList(std::move(L), false));
    ASSERT_TRUE(Box.isConsensus());
    Box.SetShowStats(true);
    Box.SetTreeIndex(0);
    EXPECT_DOUBLE_EQ(Box.GetMaxStats(), 21.0) << "the total frequency";
    // Owned can hold the tree that the returned pointer refers to, so it must live as long as C is
    // used.
    std::unique_ptr<TTreeData> Owned;
    const TTreeData* C = Box.GetCurrentTree(Owned);
    ASSERT_NE(C, nullptr);
    std::map<std::string, double> Majority;
    // A split counts as a majority only above half of 21: 11 trees are enough (22 > 21), 10 are
    // not (20 < 21).
    for (const auto& [Split, Count] : SplitsWithStats(*C, Names))
      if (Count * 2 > 21) Majority[Split] = Count;
    std::map<std::string, double> Ape;
    const std::set<std::string> All(Names.begin(), Names.end());
    // A split can be named by the tips on either side, so ape's side goes through SplitKey to get
    // the same key as the box's split.
    for (const auto& [Count, Side] : c.Values) Ape[SplitKey(NameSet(Side), All)] = Count;
    EXPECT_EQ(Majority, Ape);
  }
}

TEST(TreeBoxConsensus, APartitionListWithoutTopologiesShowsTheConsensus) {
  auto P = std::make_unique<TPartitionList>(4, 0, false, false);
  auto L = ListOf("((A,B),(C,D));((A,B),(C,D));((A,C),(B,D));");
  // The list is only lent here, and its taxon names are still needed in the loop below.
  P->AddTreeList(*L, false);
  for (int32_t i = 0; i < 4; ++i) P->SetOTUName(i, L->GetOTUName(i));
  TTreeBoxDrawing Box(tttBootTree);
  ASSERT_TRUE(Box.SetPartitionList(std::move(P)));
  // There is no ordinary tree to show, so the box starts on index 0. A and B are paired in two of
  // the three trees, which carries the majority, and the maximum support is the 3 trees counted.
  EXPECT_EQ(Box.NoOfTrees(), 0);
  EXPECT_EQ(Box.GetTreeIndex(), 0);
  EXPECT_EQ(NodeByName(Box, "A")->Anc, NodeByName(Box, "B")->Anc);
  EXPECT_DOUBLE_EQ(Box.GetMaxStats(), 3.0);
}

// GetSubtreeTreeList against ape::extract.clade: the same clades with the
// same branch lengths.
TEST(TreeBoxSubtree, TheFocusedSubtreeIsApesExtractedClade) {
  for (const TBoxCase& c : ReadBoxCases("extract")) {
    SCOPED_TRACE(c.Name);
    TTreeBoxDrawing Box(tttOriTree);
    auto L = ListOf(c.Trees.at(0));
    // What lies below a node depends on the root, so the tree is marked as rooted and bound
    // without automatic rooting.
    L->SetIsRooted(true);
    ASSERT_TRUE(Box.SetTreeList(std::move(L), false));
    // The node whose tips the fixture names.
    const std::set<std::string> Tips = NameSet(c.Node);
    int32_t Node = 0;
    // Nodes count from 1 with the tips first, so the internal nodes start right after the last
    // tip. Node stays 0 if no internal node has exactly the wanted tips.
    for (int32_t i = Box.NoOfOTUs() + 1; i <= Box.GetNoOfNodes(); ++i) {
      std::set<std::string> Below;
      WalkPreOrder(Box.GetNode(i), [&](TNode* n) {
        if (n->IsOTU) Below.insert(n->Name);
      });
      if (Below == Tips) Node = i;
    }
    ASSERT_GT(Node, 0);
    Box.FocusOnNode(Node);
    std::unique_ptr<TTreeList> Sub = Box.GetSubtreeTreeList();
    ASSERT_NE(Sub, nullptr);
    EXPECT_TRUE(Sub->isRooted());
    const auto Ours = CladesWithLengths(*Sub->Items(0), NamesOf(*Sub));
    // The equal sizes rule out extra clades on our side, and the loop then finds each of ape's
    // clades among ours.
    ASSERT_EQ(Ours.size(), c.Values.size());
    for (const auto& [Length, Clade] : c.Values) {
      ASSERT_TRUE(Ours.count(Clade)) << Clade;
      EXPECT_NEAR(Ours.at(Clade), Length, 1e-12) << Clade;
    }
  }
}

TEST(TreeBoxSubtree, NothingOrTheRootFocusedGivesNoSubtree) {
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf(FourTrees), false));
  EXPECT_EQ(Box.GetSubtreeTreeList(), nullptr);
  // Focusing the root would select the whole tree. No list is made for it, but the Newick text
  // falls back to the complete tree, and another box given the subtree stays empty.
  Box.FocusOnNode(Box.Root()->Index);
  EXPECT_EQ(Box.GetSubtreeTreeList(), nullptr);
  EXPECT_EQ(Box.GetSubtreeNewick(false), Box.GetNewickTree(false));
  TTreeBoxDrawing Target(tttOriTree);
  Box.GetSubtree(Target);
  EXPECT_EQ(Target.NoOfTrees(), 0);
}

TEST(TreeBoxSubtree, AnotherBoxGetsTheSubtreeWithItsDistancesGroupsAndLooks) {
  TTreeBoxDrawing Box(tttOriTree);
  auto L = ListOf("(((A:1,B:2):1,(C:1,D:1):1):1,E:3);");
  L->SetIsRooted(true);
  ASSERT_TRUE(Box.SetTreeList(std::move(L), false));
  auto M = std::make_unique<TDistanceMatrix>(5, true);
  // Each distance spells out its own cell, row i and column j giving 10 * i + j, so a wrong row or
  // column shows in the number.
  for (int32_t i = 0; i < 5; ++i)
    for (int32_t j = 0; j < 5; ++j) (*M)[i][j] = 10 * i + j;
  Box.SetDistanceMatrix(std::move(M));
  // E lies outside the subtree, so its group line must not reach the other box.
  Box.SetGroupInfo(TStringList{"C=cats", "E=cats"});
  TNodeAttrib Look;
  Look.LinePen.Color = 0x00FF00;
  Box.SetSubtreeAttrib(Look, NodeByName(Box, "C")->Anc->Index);
  Box.SetMarker(NodeByName(Box, "A")->Index, TNodeMarker{msFilledCircle, 0xFF});
  // The grandparent of A is the node above A, B, C and D, which leaves only E out.
  const int32_t Top = NodeByName(Box, "A")->Anc->Anc->Index;
  Box.FocusOnNode(Top);
  TTreeBoxDrawing Target(tttOriTree);
  Box.GetSubtree(Target);
  ASSERT_EQ(Target.NoOfOTUs(), 4);
  // Taxa in drawing order: A, B, C, D; distances are the box's.
  EXPECT_EQ(Target.GetOTUNamesList().ToVector(), (std::vector<std::string>{"A", "B", "C", "D"}));
  ASSERT_NE(Target.DistanceMatrix(), nullptr);
  // D is taxon 3 and B is taxon 1, counted from 0, so the value must be 31.
  EXPECT_DOUBLE_EQ(Target.DistanceMatrix()->Value(3, 1), 31);
  EXPECT_EQ(Target.GetGroupInfo().ToVector(), (std::vector<std::string>{"C=cats"}));
  EXPECT_EQ(Target.GetMarker(NodeByName(Target, "A")->Index).Shape, msFilledCircle);
  EXPECT_EQ(Target.SubtreeAttribCount(1), 1);
  EXPECT_EQ(Target.SubtreeAttribOf(1, 0)->LinePen.Color, 0x00FF00u);
}

TEST(TreeBoxCaption, StatisticsComeFromTheInformationLines) {
  auto L = ListOf(FourTrees);
  L->Information().Add("Codon Positions: 1st+2nd+3rd");
  L->Information().Add("Labelled sites: all");
  L->Information().Add("Codon Positions: 1st+2nd");
  // The keys contain one another: "CI = " also ends the RCI, iCI and iRCI keys. As the last
  // matching line counts, a plain text search for it would return 0.2 instead of 0.512345. The
  // figure ends at the parenthesis.
  L->Information().Add("CI = 0.512345(for all sites)");
  L->Information().Add("RI = 0.700000(for all sites)");
  L->Information().Add("RCI = 0.358642(for all sites)");
  L->Information().Add("iCI = 0.4(for parsimony informative sites)");
  L->Information().Add("iRI = 0.5(for parsimony informative sites)");
  L->Information().Add("iRCI = 0.2(for parsimony informative sites)");
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(std::move(L), false));
  EXPECT_EQ(Box.GetCodonPositions(), "1st+2nd") << "the last matching line";
  EXPECT_EQ(Box.GetLabelledSites(), "all");
  EXPECT_EQ(Box.GetTreeCI(), "0.512345");
  EXPECT_EQ(Box.GetTreeRI(), "0.700000");
  EXPECT_EQ(Box.GetTreeRCI(), "0.358642");
  EXPECT_EQ(Box.GetTreeCI_infosites(), "0.4");
  EXPECT_EQ(Box.GetTreeRI_infosites(), "0.5");
  EXPECT_EQ(Box.GetTreeRCI_infosites(), "0.2");
  Box.SetMaxSiteIndex(5000);
  Box.SetSiteIndex(1233);
  // Site indices count from 0 but the caption counts from 1 and groups thousands, so 1233 reads
  // 1,234.
  EXPECT_EQ(Box.GetSiteIndexForCaption(), "1,234");
  auto N = ListOf(FourTrees);
  N->Information().Add("CI = 0.512345");
  TTreeBoxDrawing NoParen(tttOriTree);
  ASSERT_TRUE(NoParen.SetTreeList(std::move(N), false));
  EXPECT_EQ(NoParen.GetTreeCI(), "") << "no parenthesis, no figure";
}

TEST(TreeBoxAncestralStates, TheProcedureFillsEveryNodesStateAtTheShownSite) {
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf(FourTrees), false));
  Box.SetMaxSiteIndex(10);
  Box.SetShowCharState(true);
  EXPECT_FALSE(Box.GetShowCharState()) << "nothing to show without a procedure";
  int32_t Calls = 0;
  Box.SetAncStateProc([&](std::vector<std::string*>& States, int32_t Site, TTreeData&) {
    ++Calls;
    // The procedure writes straight into the strings it is pointed to, entry i belonging to node i
    // + 1. The text holds the site and the node, so a stale site or a shifted node would show.
    for (size_t i = 0; i < States.size(); ++i) *States[i] = std::to_string(Site) + ":" + std::to_string(i + 1);
  });
  EXPECT_EQ(Box.GetCharState(1), "0:1");
  Box.SetSiteIndex(7);
  EXPECT_EQ(Box.GetCharState(Box.Root()->Index), "7:" + std::to_string(Box.Root()->Index));
  Box.SetSiteIndex(7);
  // One call was for site 0 and one for site 7.
  EXPECT_EQ(Calls, 2) << "the same site again computes nothing";
  // Lowering the limit below the shown site moves it from 7 to 5, and this alone does not run the
  // procedure.
  Box.SetMaxSiteIndex(5);
  EXPECT_EQ(Box.GetSiteIndex(), 5);
  EXPECT_EQ(Calls, 2);
  // The probabilities come back as "state=number" lines. The function returns 0.0, so the 0.25
  // below can only come from the list. A text that is no number raises an error and is not read as
  // 0.
  Box.AncProbFunc = [](int32_t, int32_t, TTreeData&, TStringList& Probs) {
    Probs.Add("A=0.25");
    Probs.Add("C=x");
    return 0.0;
  };
  EXPECT_DOUBLE_EQ(Box.AncStateProb('A', 1), 0.25);
  EXPECT_THROW(Box.AncStateProb('C', 1), EConvertError);
  const TAncStatesExportHeader H = Box.GetAncStatesExportHeader();
  // Four tips and three internal nodes make 7 rows. Tips have "-" for their children and internal
  // nodes have "-" for their label.
  ASSERT_EQ(H.Count(), 7);
  EXPECT_EQ(H.Items(0).NodeId, 1);
  EXPECT_EQ(H.Items(0).Child1, "-");
  EXPECT_EQ(H.Items(0).NodeLabel, "A");
  int32_t d1 = 0, d2 = 0;
  Box.GetIntCoords(7, d1, d2);
  EXPECT_EQ(H.Items(6).Child1, std::to_string(d1));
  EXPECT_EQ(H.Items(6).Child2, std::to_string(d2));
  EXPECT_EQ(H.Items(6).NodeLabel, "-");
}

}  // namespace
}  // namespace zova
