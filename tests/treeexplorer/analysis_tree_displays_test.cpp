// The little-bootstrap report, the gene-duplication rules and the displays of
// little bootstraps, gene duplications, tumour clones, imputations and
// IQ-TREE runs, on hand-made descriptors with a recorder for the window.
#include "treeexplorer/analysis_tree_displays.h"

#include <gtest/gtest.h>


#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "platform/recording_dialogs.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_recorder.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Works out the report's layout by index: title at 0, blank at 1, the two table rows at 2 and 3,
// "Notes:" at 5 and the last note at 11, twelve lines in all. A longer table would shift each
// index from 4 on.
TEST(LittleBootstrapReport, HeaderTableAndNotes) {
  TLittleBootstrapsSummary S;
  S.FinalNumSamples = 7;
  S.FinalNumReps = 12;
  S.AvgNumConfigsUsed = 12345;
  const TStringList Table{"row 1", "row 2"};
  TStringList R = LittleBootstrapReport(S, Table, true);
  ASSERT_EQ(R.Count(), 12);
  EXPECT_EQ(R[0], "Little Bootstraps(s = 7, r = 12, l = 12,345)");
  EXPECT_EQ(R[1], "");
  EXPECT_EQ(R[2], "row 1");
  EXPECT_EQ(R[5], "Notes:");
  EXPECT_EQ(R[10], "   BCL     = bootstrap confidence limit");
  EXPECT_EQ(R[11], "   SE(BCL) = standard error of bootstrap confidence limit");
  // The two BCL notes are the lines at 10 and 11, so the same summary and table give 12 - 2 = 10
  // lines once the flag is off.
  EXPECT_EQ(LittleBootstrapReport(S, Table, false).Count(), 10) << "no BCL notes without inferred trees";
  EXPECT_EQ(LittleBootstrapStatsName(true, "Bootstrap value"), "Median BCL");
  EXPECT_EQ(LittleBootstrapStatsName(false, "Bootstrap value"), "Bootstrap value");
}

TEST(GeneDupDisplay, CountsFlagsAndRooting) {
  // Dups and Specs hold offsets from node 5, the first number after the tips 0 to 4 of the
  // five-taxon tree. Root is stored in the descriptor as it stands, with -1 for no root.
  struct TCase {
    std::vector<int32_t> Dups, Specs;
    int32_t Root;
  };
  // The third case marks duplications on nodes 5 + 1 = 6 and 5 + 2 = 7 and a speciation on node 5,
  // so the two counts differ (2 and 1) and a mix-up between them would show.
  for (const TCase& c : {TCase{{}, {}, -1}, TCase{{1}, {}, 6}, TCase{{1, 2}, {0}, -1}}) {
    TAnalysisInfo Info;
    Info.SetMyOriTreeList(std::make_unique<TTreeList>());
    auto T = std::make_unique<TTreeData>(5, false, false, false);
    for (int32_t k : c.Dups) T->SetIsGeneDupEvent(5 + k, true);
    for (int32_t k : c.Specs) T->SetIsSpeciationEvent(5 + k, true);
    Info.MyOriTreeList->Add(std::move(T));
    Info.SetGeneDupsRootIndex(c.Root);
    const TGeneDupDisplay D = PrepareGeneDupDisplay(Info);
    EXPECT_TRUE(D.ShowGeneDupMarkers) << "markers are on even without duplications";
    EXPECT_EQ(D.NumGeneDups, static_cast<int32_t>(c.Dups.size()));
    // The descriptor must report the same counts as the returned display, since later readers may
    // ask either one.
    EXPECT_EQ(Info.NumGeneDups(), D.NumGeneDups);
    EXPECT_EQ(Info.NumSpeciations(), static_cast<int32_t>(c.Specs.size()));
    EXPECT_EQ(D.HasGeneDups, !c.Dups.empty());
    EXPECT_EQ(D.HasSpeciations, !c.Specs.empty());
    EXPECT_EQ(D.ShowSpeciationMarkers, !c.Specs.empty());
    EXPECT_EQ(D.RootIndex, c.Root);
  }
  // A descriptor that was given no tree list is refused with an exception, unlike a tree without
  // events, which yields zero counts.
  TAnalysisInfo Empty;
  EXPECT_THROW(PrepareGeneDupDisplay(Empty), EZovaError);
}

// ---- the displays, with a recorder for the window ----

using test::TScopedTreeViewRecorderFactory;

// A tumour clone tree as the clone analysis leaves it: five cells, the
// normal lineage first, their sites as parsimony codes.
std::unique_ptr<TAnalysisInfo> TumourResult(bool OwnTreeWindow, const char* FirstName = "Normal") {
  auto info = test::MPResult();
  info->InitialUsrOperation = dtdoBuildTumorTree;
  // The names are replaced before the import below, which receives this list. FirstName goes in
  // first, so that lineage is taxon 0, the index the rooting checks rely on.
  info->MyOtuNames.Clear();
  for (const char* n : {FirstName, "C1", "C2", "C3", "C4"}) info->MyOtuNames.Add(n);
  info->MyOriTreeList = std::make_unique<TTreeList>();
  // The normal cell sits inside the clade (C1, Normal): rooting must move it.
  EXPECT_TRUE(info->MyOriTreeList->ImportFromNewick(
      std::string("((C1,") + FirstName + "),(C2,(C3,C4)));", &info->MyOtuNames));
  // This entry in the tree pack is what makes the display test expect the extra HideCaption call.
  if (OwnTreeWindow) info->MyTreePack->AddType(ttTumorTree);
  return info;
}

TEST(AnalysisTreeDisplays, ATumourTreeIsRootedOnTheNormalLineageAndShowsItsStates) {
  for (const bool own : {true, false}) {
    TScopedTreeViewRecorderFactory windows;
    TScopedRecordingDialogs dialogs;
    ITreeViewWindow* handed = nullptr;
    ShowTumivarResults(TumourResult(own), [&](ITreeViewWindow& W) { handed = &W; });
    ASSERT_EQ(windows.Windows.size(), 1u);
    auto& w = windows.Last();
    EXPECT_EQ(handed, &w) << "the clone window learns its tree window";
    // The recorder's calls are compared as a whole list, so order counts as well as presence:
    // parsimony information is requested before the data is set, and the final refresh comes after
    // the caption is hidden.
    std::vector<std::string> calls = {"SetComputeParsimInfo", "SetData", "Show", "Fit refresh", "AncStateShowAll"};
    if (own) calls.push_back("HideCaption");
    calls.push_back("RefreshCurrentTree");
    EXPECT_EQ(w.Calls, calls);
    ASSERT_TRUE(w.AnalysisInfo);
    const TTreeList& list = *w.AnalysisInfo->MyOriTreeList;
    EXPECT_TRUE(list.isRooted());
    const TTreeData& t = *list[0];
    EXPECT_TRUE(t.IsOutgroupMember(0));
    // GetNode counts internal nodes from 0. Five tips in a rooted tree give four of them, 0 to 3,
    // with the root last: 5 - 2 = 3.
    const TNodeData root = t.GetNode(t.NoOfOTUs() - 2);
    EXPECT_EQ(root.des2, 0) << "the normal cell is the root's outgroup side";
    EXPECT_TRUE(dialogs.Shown().empty());
  }
}

TEST(AnalysisTreeDisplays, RootingOnTheNormalLineageLeavesTreesWithoutOne) {
  auto info = TumourResult(false, "Other");
  // Rooting changes the list in place, so the tree is written out beforehand to have something to
  // compare with.
  const std::string before = info->MyOriTreeList->OutputNewickTree(0, false, false, 0);
  RootOnHg19(*info->MyOriTreeList);
  EXPECT_EQ(info->MyOriTreeList->OutputNewickTree(0, false, false, 0), before);
  EXPECT_EQ((*info->MyOriTreeList)[0]->NumOutgroupMembers(), 0);
}

TEST(AnalysisTreeDisplays, AGeneDuplicationTreeShowsItsMarkersAndTakesItsRoot) {
  struct TCase {
    bool Duplication, Speciation;
    int32_t Root;
    std::string Markers;
  };
  // The first case has no events and root -1, so the marker call carries no flags and RootOnNode
  // is absent. The second expects "RootOnNode 6" between the markers and the final refresh.
  for (const TCase& c : {TCase{false, false, -1, "GeneDupMarkers"}, TCase{true, true, 6, "GeneDupMarkers dups specs"}}) {
    auto info = test::MPResult();
    // This reference reaches into the descriptor, so the events are set through it before the
    // descriptor is moved away; afterwards the checks go through the window's AnalysisInfo.
    TTreeData& t = *(*info->MyOriTreeList)[0];
    if (c.Duplication) t.SetIsGeneDupEvent(5, true);
    if (c.Speciation) t.SetIsSpeciationEvent(6, true);
    info->SetGeneDupsRootIndex(c.Root);
    TScopedTreeViewRecorderFactory windows;
    TScopedRecordingDialogs dialogs;
    ShowGeneDupsTree(std::move(info));
    ASSERT_EQ(windows.Windows.size(), 1u);
    auto& w = windows.Last();
    std::vector<std::string> calls = {"SetData", "Show", "Fit refresh", c.Markers};
    if (c.Root >= 0) calls.push_back("RootOnNode " + std::to_string(c.Root));
    calls.push_back("RefreshCurrentTree");
    EXPECT_EQ(w.Calls, calls);
    EXPECT_EQ(w.AnalysisInfo->NumGeneDups(), c.Duplication ? 1 : 0);
    EXPECT_EQ(w.AnalysisInfo->NumSpeciations(), c.Speciation ? 1 : 0);
    EXPECT_TRUE(dialogs.Shown().empty());
  }
  // Fresh recorders, so the dialog and window counts below start from zero.
  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;
  auto empty = test::MPResult();
  empty->MyOriTreeList = std::make_unique<TTreeList>();
  // An empty list is both reported in a dialog and thrown on to the caller, and it is detected
  // before a window is created.
  EXPECT_THROW(ShowGeneDupsTree(std::move(empty)), EZovaError);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg,
            "Oh no! An error occurred when displaying the tree: The gene duplication analysis produced no tree");
  EXPECT_TRUE(windows.Windows.empty());
}

TEST(AnalysisTreeDisplays, IQTreeResultsOpenWithTheirDescriptorOrSayWhyNot) {
  TScopedTreeViewRecorderFactory windows;
  TScopedRecordingDialogs dialogs;
  auto info = test::MPResult();
  // Kept because info is null after the move; it serves to compare identity, proving that the
  // window holds this very descriptor and not a copy.
  TAnalysisInfo* raw = info.get();
  ITreeViewWindow* w = ShowIQTreeResult(std::move(info));
  ASSERT_EQ(windows.Windows.size(), 1u);
  EXPECT_EQ(w, windows.Windows[0].get());
  EXPECT_EQ(windows.Last().AnalysisInfo.get(), raw) << "the window finds the run's results menu by its descriptor";
  EXPECT_EQ(windows.Last().Calls, (std::vector<std::string>{"SetData", "Show", "Fit refresh", "RefreshCurrentTree"}));

  auto none = test::MPResult();
  none->MyOriTreeList = std::make_unique<TTreeList>();
  // Unlike the gene duplication display, this one reports the failure in a dialog and returns
  // null, so callers must check the result.
  EXPECT_EQ(ShowIQTreeResult(std::move(none)), nullptr);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Application error when preparing IQ-TREE2 results display: IQ-TREE2 gave no tree");
  // Still the one window of the first call: the failed run added none.
  EXPECT_EQ(windows.Windows.size(), 1u);
}

}  // namespace
}  // namespace zova
