// The model of the Tree Explorer: what the loading operations put into the
// boxes, the status line and information rows, rooting, and the leaf-pair
// distances of the shown tree.

#include "treeexplorer/tree_view_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/errors.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_data.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "treedraw/node_attrib.h"
#include "treeexplorer/tree_distances.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "trees/splits.h"

namespace zova {
namespace {

using test::TTestExplorer;

TEST(TreeViewModel, ADistanceResultFillsTheOriginalBoxAndReportsItsLength) {
  TTestExplorer x;
  x.Model.SetData(test::NJResult());
  EXPECT_EQ(x.Model.Tree, &x.Ori);
  EXPECT_EQ(x.Ori.NoOfOTUs(), 15);
  EXPECT_TRUE(x.Model.TreesChanged);
  EXPECT_FALSE(x.Model.HasBootTree);
  EXPECT_TRUE(x.Model.RootOnMidpointChecked) << "NJ trees start rooted on the midpoint";
  EXPECT_EQ(x.Model.Title, "Z12: TreeExplorer (/data/woodmouse.fas)");
  EXPECT_EQ(x.Model.MethodStr(), " - NJ Tree");
  // ape's nj() on the same distances: sum of branch lengths 0.0678845763.
  EXPECT_EQ(x.Model.StatusBarText(false), "SBL = 0.06788458");
  EXPECT_EQ(x.Model.StatusBarText(true), "") << "nothing on the bootstrap tabs";
  const auto rows = x.Model.TreeInfoRows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].Name, "Type");
  EXPECT_EQ(rows[1].Name, "# of Taxa");
  EXPECT_EQ(rows[1].Value, "15");
  EXPECT_EQ(rows[2].Name, "SBL");
  EXPECT_EQ(rows[2].Value, "0.06788458");
  // The descriptor keeps its own copy of the tree list; the box owns the one it got.
  ASSERT_TRUE(x.Model.AnalysisInfo()->MyOriTreeList);
  EXPECT_NE(x.Model.AnalysisInfo()->MyOriTreeList.get(), x.Ori.GetTreeList());
  // The window's enabling facts follow the result.
  const TTreeActionFacts f = x.Model.ActionFacts(TSelectedTab::None, 0);
  EXPECT_EQ(f.CurrentBox, TCurrentBox::Ori);
  EXPECT_TRUE(f.HasBranchLengths);
  EXPECT_EQ(f.InitialUsrOperation, dtdoNJTree);
  EXPECT_TRUE(f.VelocronUnavailable) << "no sequence data in the main window";
}

TEST(TreeViewModel, ABootstrapResultShowsTheConsensusOfItsPartitions) {
  TTestExplorer x;
  auto info = test::NJResult();
  info->MyTreePack->AddType(ttBootstrap);
  info->NoOfReps = 2;
  // Two replicate trees, each counted once.
  auto parts = std::make_unique<TPartitionList>(15, 2);
  TTreeList reps;
  ASSERT_TRUE(
      reps.ImportFromNewick("(t1,(t2,(t3,(t4,(t5,(t6,(t7,(t8,(t9,(t10,(t11,(t12,(t13,(t14,t15))))))))))))));"
                            "(t2,(t1,(t3,(t4,(t5,(t6,(t7,(t8,(t9,(t10,(t11,(t12,(t13,(t14,t15))))))))))))));",
                            &info->MyOtuNames));
  for (int32_t i = 0; i < 2; ++i) parts->Add(reps[i]->NodeArray(), 0);
  info->MyBootPartitionList = std::move(parts);
  x.Model.SetData(std::move(info));
  EXPECT_TRUE(x.Model.HasBootTree);
  EXPECT_TRUE(x.Boot.isConsensus());
  EXPECT_EQ(x.Boot.NoOfOTUs(), 15);
  EXPECT_FALSE(x.Model.AnalysisInfo()->MyBootPartitionList) << "the bootstrap box took the partitions";
}

TEST(TreeViewModel, ImportingATreeListEmptiesTheWindowFirst) {
  TTestExplorer x;
  x.Model.SetData(test::NJResult());
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((A:1,B:2)0.9:1,(C:1,D:1):1);"));
  std::string err;
  ASSERT_TRUE(x.Model.ImportTreeList(std::move(list), "/trees/four.nwk", err)) << err;
  EXPECT_EQ(x.Ori.NoOfOTUs(), 4);
  EXPECT_EQ(x.Model.Title, "Z12: TreeExplorer (four.nwk)");
  EXPECT_EQ(x.Model.TreeFileName, "four.nwk");
  EXPECT_TRUE(x.Model.InputOrderTreeChecked);
  EXPECT_FALSE(x.Model.BalancedTreeChecked);
  EXPECT_TRUE(x.Model.VelocronUnavailable);
  EXPECT_EQ(x.Model.DistanceMatrix().Assigned(), false);
  EXPECT_TRUE(x.Ori.GetShowBLen()) << "lengths shown for trees of at most 1000 taxa";

  // A Newick file the box refuses says why and leaves the window empty.
  test::TTempDir dir;
  std::ofstream(dir / "bad.nwk") << "((A,B),(C,D);";
  EXPECT_FALSE(x.Model.ImportNewickStandard(dir / "bad.nwk", false, err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(x.Ori.NoOfOTUs(), 0);
  EXPECT_EQ(x.Model.Title, "Z12: TreeExplorer");
}

TEST(TreeViewModel, ATimeTreeShowsItsTimeAxisWithoutADistanceScale) {
  TTestExplorer x;
  x.Model.SetData(test::NJResult(true));
  auto times = std::make_unique<TTreeList>();
  times->Assign(*x.Ori.GetTreeList());
  x.Model.SetVelocronTrees(std::move(times));
  EXPECT_EQ(x.Model.Tree, &x.Velocron);
  EXPECT_FALSE(x.Velocron.ShowScale);
  EXPECT_TRUE(x.Velocron.ShowTimeScale);
  EXPECT_TRUE(x.Ori.ShowScale) << "the other trees keep their scale";
}

TEST(TreeViewModel, TreesOfAListAreShownOneAtATimeWithTheWindowsRoot) {
  TTestExplorer x;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(
      list->ImportFromNewick("(A:1,B:1,(C:1,(D:1,E:1):1):1);\n(A:1,C:1,(B:1,(D:1,E:1):1):1);\n"
                             "(A:1,D:1,(B:1,(C:1,E:1):1):1);\n"));
  std::string err;
  ASSERT_TRUE(x.Model.ImportTreeList(std::move(list), "three.nwk", err)) << err;
  ASSERT_EQ(x.Ori.NoOfTrees(), 3);
  EXPECT_TRUE(x.Model.OffersTreeChoice());
  ASSERT_TRUE(x.Model.ShowTreeNumber(2));
  EXPECT_EQ(x.Ori.GetTreeIndex(), 2);
  EXPECT_EQ(x.Model.OriTreeIndex, 2);

  // Rooted on E's branch, the next (unrooted) tree shown is rooted on E too.
  int32_t e = 0;
  for (int32_t i = 1; i <= x.Ori.NoOfOTUs(); ++i)
    if (x.Ori.GetOTUName(i) == "E") e = i;
  ASSERT_GT(e, 0);
  x.Ori.FocusOnBranch(e);
  x.Model.RootOnBranch();
  ASSERT_EQ(x.Model.SavedOutgroupNames.Count(), 1);
  ASSERT_TRUE(x.Model.ShowTreeNumber(3));
  TNewickExportOptions plain;
  const std::string newick = x.Model.CurrentTreeNewick(plain);
  // (A,D,(B,(C,E))) rooted on E: E alone on one side of the root.
  EXPECT_TRUE(newick.rfind("(E,", 0) == 0 || newick.find(",E);") != std::string::npos) << newick;
  EXPECT_NE(newick.find("(A,D)"), std::string::npos) << newick;
  EXPECT_EQ(x.Model.OriTreeIndex, 3);

  // A single tree offers no choice.
  TTestExplorer y;
  auto one = std::make_unique<TTreeList>();
  ASSERT_TRUE(one->ImportFromNewick("((A:1,B:1):1,(C:1,D:1):1);"));
  ASSERT_TRUE(y.Model.ImportTreeList(std::move(one), "one.nwk", err)) << err;
  EXPECT_FALSE(y.Model.OffersTreeChoice());
}

TEST(TreeViewModel, RootingOnABranchCarriesTheRootToTheBootstrapTree) {
  TTestExplorer x;
  auto a = test::ListOf("(((A:1,B:1):1,C:1):1,(D:1,E:1):1);");
  auto b = test::ListOf("(((A:1,B:1):1,C:1):1,(D:1,E:1):1);");
  x.Model.SetOriTrees(std::move(a));
  x.Model.SetBootTrees(std::move(b));
  x.Model.RootOnMidpointChecked = true;
  x.Ori.FocusOnBranch(4);  // tip D
  x.Model.RootOnBranch();
  EXPECT_FALSE(x.Model.RootOnMidpointChecked) << "a picked root replaces midpoint rooting";
  EXPECT_EQ(x.Model.SavedOutgroupNames.Count(), 1);
  // Both trees now have D alone on one side of the root.
  for (TTreeBoxDrawing* box : {&x.Ori, &x.Boot}) {
    TStringList names;
    box->GetInternalOutgroupNames(names);
    ASSERT_EQ(names.Count(), 1) << box->TreeBoxName();
    EXPECT_EQ(names[0], "D");
  }
}

TEST(TreeViewModel, OutgroupClustersAreMarkedColouredAndCompressed) {
  TTestExplorer x;
  x.Model.SetOriTrees(test::ListOf("(((A:1,B:1):1,C:1):1,(D:1,E:1):1);"));
  auto outgroup = [&] {
    TStringList names;
    x.Model.GetOutgroupTaxa(names);
    std::vector<std::string> v = names.ToVector();
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_TRUE(outgroup().empty());
  // Rooted on the branch of the (D,E) cluster, with the root locked.
  const int32_t d = 4;
  const int32_t de = x.Ori.GetNode(d)->Anc->Index;
  x.Ori.IsRooted = true;
  x.Model.RootOnNode(de);
  EXPECT_TRUE(x.Ori.IsRooted) << "the lock stays";
  TStringList side;
  x.Ori.GetInternalOutgroupNames(side);
  std::vector<std::string> sideNames = side.ToVector();
  std::sort(sideNames.begin(), sideNames.end());
  EXPECT_EQ(sideNames, (std::vector<std::string>{"D", "E"}));
  // Index 0 marks the root's second descendant, in red.
  x.Model.SetOutgroupCluster(0x0000FF, 0);
  const std::vector<std::string> marked = outgroup();
  ASSERT_FALSE(marked.empty());
  EXPECT_TRUE(marked == (std::vector<std::string>{"D", "E"}) || marked == (std::vector<std::string>{"A", "B", "C"}));
  // A given cluster replaces it; recolouring keeps the members.
  x.Model.SetOutgroupCluster(0x0000FF, x.Ori.GetNode(1)->Anc->Index);
  EXPECT_EQ(outgroup(), (std::vector<std::string>{"A", "B"}));
  x.Model.ColorOutgroupCluster(0xC0C0C0);
  EXPECT_FALSE(outgroup().empty());
  // Compressed in silver at the outgroup's ancestor.
  x.Model.CompressOutgroup(true);
  TNodeAttrib a;
  ASSERT_TRUE(x.Ori.GetSubtreeAttrib(a, x.Ori.GetOutgroupAncestorIndex()));
  EXPECT_TRUE(a.ManualCompressed);
  EXPECT_EQ(a.LinePen.Color, 0xC0C0C0u);
  EXPECT_EQ(a.Font.Color, 0xC0C0C0u);
  // A node outside the tree roots nothing.
  const std::string before = x.Model.CurrentTreeNewick(TNewickExportOptions());
  x.Model.RootOnNode(99);
  EXPECT_EQ(x.Model.CurrentTreeNewick(TNewickExportOptions()), before);
}

// ape::cophenetic.phylo on the woodmouse NJ tree (make_treeexplorer_fixtures.R).
TEST(TreeViewModel, ACloseRequestClosesRefusesOrAsksOnce) {
  using O = TTreeViewCloseOutcome;
  struct TCase {
    const char* Name;
    TTreeViewCloseFacts Facts;
    O Outcome;
  };
  auto facts = [](bool Test, bool Confirmed, bool Computing, bool Rooting, bool Asked, bool Trees) {
    TTreeViewCloseFacts f;
    f.SessionTest = Test;
    f.CloseConfirmed = Confirmed;
    f.ComputingMPBLens = Computing;
    f.RootingWindow = Rooting;
    f.SessionPromptShown = Asked;
    f.HoldsTrees = Trees;
    return f;
  };
  const TCase cases[] = {
      {"trees held", facts(false, false, false, false, false, true), O::AskToSave},
      {"no trees", facts(false, false, false, false, false, false), O::Close},
      {"already asked", facts(false, false, false, false, true, true), O::Close},
      {"answered", facts(false, true, false, false, false, true), O::Close},
      {"computing lengths", facts(false, false, true, false, false, true), O::RefuseWhileComputing},
      {"computing, rooting window", facts(false, false, true, true, false, true), O::RefuseWhileComputing},
      {"a wizard's rooting window", facts(false, false, false, true, false, true), O::Close},
      {"session self-test", facts(true, false, true, false, false, true), O::Close},
      {"saved as shown",
       [&] {
         TTreeViewCloseFacts f = facts(false, false, false, false, false, true);
         f.SessionSaved = true;
         return f;
       }(),
       O::Close},
  };
  for (const TCase& c : cases) EXPECT_EQ(TreeViewCloseOutcome(c.Facts), c.Outcome) << c.Name;
}

// Parsimony branch lengths handed elsewhere (the window's worker): one
// computation at a time however often the box asks, the tree without lengths
// meanwhile, the lengths taken at once when they have come; after an error
// nothing is kept and the next request starts anew.
TEST(TreeViewModel, ParsimonyBranchLengthsAreComputedOnceElsewhereAndTakenWhenTheyCome) {
  const std::vector<std::string> seqs = {"ACGTAC", "ACGTTC", "AGGTAA", "TGGCAA", "TGGCNA"};
  TParsimTextMaps maps(seqs, false);
  auto newInfo = [&] {
    auto info = std::make_unique<TComputeParsimInfo>();
    info->SetNucData(true);
    info->NoOfSites = 6;
    info->SetSeqs(maps.Rows());
    return info;
  };
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((A,B),(C,(D,E)));"));
  TTreeData tree(5, true, false, false);
  tree.Assign(*list.Items(0));
  tree.SetIsBLen(false);
  // The reference: the same computation on this thread.
  auto reference = newInfo();
  reference->SetTreeData(tree);
  std::vector<double> expected;
  reference->ComputeAvgMPBLens(expected);

  TTestExplorer a;
  a.Model.SetAncStateData(newInfo());
  int starts = 0;
  TTreeViewModel::TMPBLensDone pending;
  a.Model.StartMPBLens = [&](const TTreeData&, TTreeViewModel::TMPBLensDone Done) {
    ++starts;
    pending = std::move(Done);
  };
  TTreeData shown(5, true, false, false);
  shown.Assign(tree);
  for (int asked = 0; asked < 3; ++asked) a.Model.SetAverageMPBranchLength(shown);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(a.Model.ComputingMPBLens);
  EXPECT_FALSE(shown.isBLen());
  EXPECT_FALSE(a.Model.HasMPBLensFor(shown));

  pending({}, "out of memory");
  EXPECT_FALSE(a.Model.ComputingMPBLens);
  a.Model.SetAverageMPBranchLength(shown);
  EXPECT_EQ(starts, 2);
  pending(expected, "");
  EXPECT_FALSE(a.Model.ComputingMPBLens);
  ASSERT_TRUE(a.Model.HasMPBLensFor(shown));
  a.Model.SetAverageMPBranchLength(shown);
  EXPECT_EQ(starts, 2);
  ASSERT_TRUE(shown.isBLen());
  for (int32_t b = 0; b < 8; ++b) EXPECT_EQ(shown.GetBLen(b), expected[static_cast<size_t>(b)]) << b;
  EXPECT_TRUE(a.Model.AncStateData()->HasAvgMPBLens);
}

TEST(TreeDistances, LeafPairDistancesEqualApesCophenetic) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/treeexplorer/woodmouse_nj_cophenetic.txt");
  ASSERT_TRUE(in.good());
  std::string newick;
  std::getline(in, newick);
  int32_t n = 0;
  in >> n;
  TStringList names;
  for (int32_t i = 0; i < n; ++i) {
    std::string s;
    in >> s;
    names.Add(s);
  }
  std::vector<std::vector<double>> expected(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n)));
  for (auto& row : expected)
    for (double& v : row) in >> v;
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick(newick, &names));
  const TDistanceMatrix d = LeafPairDistances(*list[0], false, false);
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j)
      EXPECT_NEAR(d[i][j], expected[static_cast<size_t>(i)][static_cast<size_t>(j)], 1e-12);

  // On a time tree a pair's value is the time back to its common ancestor;
  // a path over a negative length is missing.
  TTreeList clock;
  ASSERT_TRUE(clock.ImportFromNewick("((A:1,B:1):2,(C:-0.5,D:3.5):0);"));
  const TDistanceMatrix t = LeafPairDistances(*clock[0], true, true);
  EXPECT_DOUBLE_EQ(t[1][0], 1.0);  // A and B
  EXPECT_DOUBLE_EQ(t[3][0], 3.0);  // from A up to the root
  EXPECT_DOUBLE_EQ(t[2][0], 3.0) << "measured from A, whose way up holds no negative length";
  EXPECT_EQ(t[3][2], InvalidDistValue) << "measured from C, over its negative length";
  const TDistanceMatrix p = LeafPairDistances(*clock[0], false, false);
  EXPECT_EQ(p[3][2], InvalidDistValue);
  EXPECT_DOUBLE_EQ(p[1][0], 2.0);
}

}  // namespace
}  // namespace zova
