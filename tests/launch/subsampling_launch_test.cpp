// The subsampling launcher end to end on woodmouse: little bootstraps, the
// fixed-tree kinds and Pruvex reach their displays; kinds and data that
// cannot start say so and leave no count on the main window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/process_pack.h"
#include "analysis/tree_pack.h"
#include "common/zova_switches.h"
#include "launch/launch_support.h"
#include "launch/ml_launcher.h"
#include "launch/subsampling_launcher.h"
#include "launch_test_support.h"
#include "likelihood/model_info.h"
#include "results/caption_test_support.h"
#include "results/captions/tree_captions.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using test::LaunchTest;

class SubsamplingLaunch : public LaunchTest {
 protected:
  // The options offer the subsampling rows only when the program does.
  void SetUp() override {
    LaunchTest::SetUp();
    EnableSubsamplingAnalyses = true;
  }
  void TearDown() override {
    EnableSubsamplingAnalyses = false;
    LaunchTest::TearDown();
  }
  void LoadWoodmouseSubset(size_t Taxa, size_t Sites) {
    auto Seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    Seqs.resize(std::min(Taxa, Seqs.size()));
    for (auto& s : Seqs) s.second = s.second.substr(0, Sites);
    LoadSequences(Seqs);
  }
  bool Uncounted() const { return !MultiThreadedCalcRunning.load() && NumSingleThreadedMLRuns.load() == 0; }
};

// The counts of subsamples, replicates and subsample size are left to the
// run (their panels' "Adaptive"): woodmouse has far fewer than 10,000 site
// patterns, so the whole alignment is one subsample of 25 replicates to
// start with, growing while the precision asks for more.
TEST_F(SubsamplingLaunch, LittleBootstrapsReachTheBootstrapDisplay) {
  LoadWoodmouseSubset(15, 965);
  Run({ppInfer, ppML},
      {{"Model/Method", "Hasegawa-Kishino-Yano model"},
       {"Rates among Sites", "Gamma Distributed (G)"},
       {"Test of Phylogeny", "Little Bootstraps (fast)"},
       {"Number of Threads", "1"}},
      120000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowLittleBootstrapsMLTree");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  EXPECT_TRUE(info.IsSubsampling);
  ASSERT_TRUE(info.LittleBootstrapsSummary);
  EXPECT_TRUE(info.LittleBootstrapsSummary->FullAlignmentWasForciblyUsed);
  EXPECT_EQ(info.NumSubSamples, 1);
  EXPECT_GE(info.NumRepsPerSubSample, 25);
  ASSERT_TRUE(info.MyOriTreeList);
  ASSERT_EQ(info.MyOriTreeList->NoOfTrees(), 1);
  const TTreeData& t = *info.MyOriTreeList->Items(0);
  for (int32_t b = 0; b < t.NumBranches(); ++b) EXPECT_LE(t.GetStats(b), info.NumRepsPerSubSample);
  EXPECT_TRUE(Uncounted());
  // The gauge follows the replicates: back at 0 when they begin (not at the
  // 100 that preparing the data left), then rising with them, never ahead of
  // the replicate under way (the "Progress" row the window holds as it shows
  // a percent is that of the replicate before, whose row follows the
  // percent in the same hand-off). How many percents the window shows
  // depends on the machine's speed (one per 50 ms at most), so only their
  // order is checked.
  // (The final fit on the whole alignment has the gauge from 0 again.)
  const auto& Shown = Views.back()->Percents;
  const auto Reset = std::find_if(Shown.begin(), Shown.end(), [](const auto& P) { return P.first == 0; });
  ASSERT_NE(Reset, Shown.end()) << ::testing::PrintToString(Shown);
  const auto End = std::find_if(Reset + 1, Shown.end(), [](const auto& P) { return P.first == 0; });
  std::vector<int32_t> DuringReplicates;
  for (auto P = Reset + 1; P != End; ++P) {
    int Replicate = 0, Planned = 0;
    if (std::sscanf(P->second.c_str(), "Replicate No. %d of %d", &Replicate, &Planned) != 2) continue;
    DuringReplicates.push_back(P->first);
    EXPECT_LE(P->first, (Replicate + 1) * 100 / Planned) << ::testing::PrintToString(Shown);
  }
  EXPECT_TRUE(std::is_sorted(DuringReplicates.begin(), DuringReplicates.end())) << ::testing::PrintToString(Shown);
  ASSERT_NE(Reset + 1, End) << ::testing::PrintToString(Shown);
  EXPECT_NE((Reset + 1)->second.find(" of 25 (subsample 1)"), std::string::npos) << ::testing::PrintToString(Shown);
  // The window's caption (it has no analyzer of its own) names the model the
  // run fitted: " using the %s method and %s [{%s:%s}] of %s substitutions".
  test::TFakeTreeBox Box;
  Box.Stats = Box.ShowStats_ = true;
  const std::string Caption = GenerateMLTreeCaption(info, nullptr, Box);
  const std::string Start =
      "The phylogeny was inferred using the Maximum Likelihood method and Hasegawa-Kishino-Yano (1985) model "
      "[{POST_PROCESS_CITATION:";
  ASSERT_EQ(Caption.rfind(Start, 0), 0u) << Caption;
  const size_t Marker = Caption.find("}]", Start.size());
  ASSERT_NE(Marker, std::string::npos) << Caption;
  EXPECT_EQ(Caption.compare(Marker + 2, 30, " of nucleotide substitutions. "), 0) << Caption;
}

// With the log files switched on, the run's own log opens as "Pruvex Run
// Log" (the fits' lines are in it, so the fits' own log has none to open as
// "Model Test Log"); switched off, no log.
TEST_F(SubsamplingLaunch, PruvexReachesTheModelTable) {
  const bool WasShowingLogs = ShowLogFiles;
  for (const bool Logs : {false, true}) {
    SCOPED_TRACE(Logs ? "log files shown" : "no log files");
    ShowLogFiles = Logs;
    Recorder.Trees.clear();
    Recorder.TextPages.clear();
    LoadWoodmouseSubset(6, 965);
    Run({ppModelSelML}, {{"Approach", "Pruvex (fast)"}, {"Number of Threads", "1"}}, 120000);
    ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Recorder.Trees[0].Call, "ShowModelTestResults");
    const TAnalysisInfo& info = *Recorder.Trees[0].Info;
    EXPECT_FALSE(info.PruvexCaption.empty());
    EXPECT_TRUE(Uncounted());
    std::vector<std::string> Titles;
    for (const auto& [Lines, Title] : Recorder.TextPages) {
      Titles.push_back(Title);
      EXPECT_FALSE(Lines.empty()) << Title;
    }
    const std::vector<std::string> Expected =
        Logs ? std::vector<std::string>{"Pruvex Run Log"} : std::vector<std::string>{};
    EXPECT_EQ(Titles, Expected);
  }
  ShowLogFiles = WasShowingLogs;
}

// The fixed-tree kinds from the options dialog: branch lengths reach the
// little-bootstrap tree display, the gamma shape and the Ts/Tv ratio the
// pattern results, each with the run's model fit; nothing stays counted.
TEST_F(SubsamplingLaunch, FixedTreeKindsReachTheirDisplays) {
  struct TCase {
    std::vector<TProcessType> Types;
    test::TOptionChoices Choices;
    const char* Display;
  };
  const std::string tree = std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse.nwk";
  const test::TOptionChoices common = {
      {"Approach", "Subsampling (fast)"}, {"Model/Method", "Hasegawa-Kishino-Yano model"}, {"Number of Threads", "1"}};
  const std::vector<TCase> cases = {
      {{ppAnalyzeUserTree, ppML}, {}, "ShowLittleBootstrapsMLTree"},
      {{ppEstRateVarAmongSitesML},
       {{"Tree to Use", "Use tree from file"},
        {"Rates among Sites", "Gamma Distributed (G)"},
        {"No of Discrete Gamma Categories", "4"}},
       "ShowPatternResults"},
      {{ppTsTvML}, {{"Tree to Use", "Use tree from file"}}, "ShowPatternResults"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Display);
    LoadWoodmouseSubset(15, 965);
    Dialogs.Clear();
    Recorder.Trees.clear();
    test::TOptionChoices choices = c.Choices;
    choices.insert(choices.end(), common.begin(), common.end());
    Dialog->SetScript([tree, choices](TAnalysisPrefs& P) { return test::WithTreeFile(P, tree, choices); });
    Perform(c.Types);
    WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
    ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Recorder.Trees[0].Call, std::string(c.Display));
    const TAnalysisInfo& info = *Recorder.Trees[0].Info;
    EXPECT_TRUE(info.IsSubsampling);
    ASSERT_TRUE(info.ModelInfo);
    EXPECT_LT(info.ModelInfo->LnL, 0.0);
    ASSERT_TRUE(info.LittleBootstrapsSummary);
    EXPECT_TRUE(Uncounted());
  }
}

// A subsampling request whose tree pack asks for the branch lengths (or the
// ancestral states) of a given tree runs as the analysis of that tree: its
// topology with lengths from subsamples and their standard errors, the
// run's model fit, the little-bootstrap display; nothing stays counted.
TEST_F(SubsamplingLaunch, ARequestForAGivenTreesLengthsOrAncestorsRunsAsTheAnalysisOfThatTree) {
  const std::string TreeFile = std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse.nwk";
  for (const TTreeType Asked : {ttBLens, ttAncState}) {
    SCOPED_TRACE(Asked == ttBLens ? "branch lengths" : "ancestral states");
    LoadWoodmouseSubset(15, 965);
    Dialogs.Clear();
    Recorder.Trees.clear();
    // The descriptor of a subsampling analysis of the user's tree, as the
    // options leave it; the request itself is of the inference kind.
    TProcessPack Pack;
    Pack.AddProcessType(ppAnalyzeUserTree);
    Pack.AddProcessType(ppML);
    auto Info = NewLaunchDescriptor(dtdoMLComputeUserTreeBLens, &Pack);
    Dialog->SetScript([TreeFile](TAnalysisPrefs& P) {
      return test::WithTreeFile(P, TreeFile,
                                {{"Approach", "Subsampling (fast)"},
                                 {"Model/Method", "Hasegawa-Kishino-Yano model"},
                                 {"Number of Threads", "1"}});
    });
    ASSERT_TRUE(Info->GetAnalysisOptions(dtdoMLComputeUserTreeBLens));
    Info->InitialUsrOperation = dtdoLbsInference;
    Info->IsSubsampling = true;
    if (Asked == ttAncState) Info->MyTreePack->ReplaceType(ttBLens, ttAncState);
    ProcessSubsamplingMLCommmand(std::move(Info));
    WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
    ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Recorder.Trees[0].Call, "ShowLittleBootstrapsMLTree");
    const TAnalysisInfo& Done = *Recorder.Trees[0].Info;
    EXPECT_EQ(Done.InitialUsrOperation, dtdoLbsAnalyzeTree);
    EXPECT_EQ(Done.MyTreePack->DoesContain(ttAncState), Asked == ttAncState);
    ASSERT_TRUE(Done.ModelInfo);
    EXPECT_LT(Done.ModelInfo->LnL, 0.0);
    ASSERT_TRUE(Done.LittleBootstrapsSummary);
    ASSERT_TRUE(Done.MyOriTreeList);
    ASSERT_EQ(Done.MyOriTreeList->NoOfTrees(), 1);
    // The user's topology, every branch with a length and an error.
    const TTreeData& Tree = *Done.MyOriTreeList->Items(0);
    std::vector<std::string> Order;
    for (int32_t i = 0; i < Done.MyOtuNames.Count(); ++i) Order.push_back(Done.MyOtuNames[i]);
    TTreeList User;
    std::ifstream In(TreeFile);
    const std::string Newick((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(User.ImportFromNewick(Newick, &Done.MyOtuNames));
    std::set<std::string> Want, Got;
    for (const auto& [Bits, Length] : test::TreeSplits(*User.Items(0), Done.MyOtuNames, Order)) Want.insert(Bits);
    for (const auto& [Bits, Length] : test::TreeSplits(Tree, Done.MyOtuNames, Order)) Got.insert(Bits);
    EXPECT_EQ(Got, Want);
    ASSERT_TRUE(Tree.isBLen() && Tree.isSE());
    double Sum = 0;
    for (int32_t b = 0; b < Tree.NumBranches(); ++b) Sum += Tree.GetBLen(b);
    EXPECT_GT(Sum, 0.0);
    EXPECT_TRUE(Uncounted());
  }
}

// Data a run cannot use are refused with the code's message before anything
// is counted, so the next likelihood command still starts.
TEST_F(SubsamplingLaunch, DataWithoutCommonSitesOrWithTooFewTaxaAreRefusedAndNothingStaysCounted) {
  struct TCase {
    std::vector<std::pair<std::string, std::string>> Seqs;
    test::TOptionChoices Choices;
    std::string MessageStart;
  };
  const std::vector<TCase> cases = {
      {{{"a", "A-GTACGT"},
        {"b", "AC-TACGT"},
        {"c", "ACG-ACGT"},
        {"d", "ACGTACG-"},
        {"e", "-CGTACGT"},
        {"f", "ACGT-CGT"},
        {"g", "ACGTA-GT"},
        {"h", "ACGTAC-T"}},
       {{"Gaps/Missing Data", "Complete deletion"}},
       "No common sites found."},
      // One sequence without data leaves three: too few for bootstrapping.
      {{{"a", "ACGTACGTAC"}, {"b", "ACGTACGTAA"}, {"c", "ACGAACGTAA"}, {"d", "----------"}},
       {{"Gaps/Missing Data", "Use all sites"},
        {"Initial Tree for ML", "Make initial tree automatically (Neighbor Joining)"}},
       "At least four taxa are needed for bootstrapping."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.MessageStart);
    LoadSequences(c.Seqs);
    Dialogs.Clear();
    Recorder.Trees.clear();
    test::TOptionChoices choices = {{"Model/Method", "Jukes-Cantor model"},
                                    {"Test of Phylogeny", "Little Bootstraps (fast)"},
                                    {"Number of Threads", "1"}};
    choices.insert(choices.end(), c.Choices.begin(), c.Choices.end());
    Run({ppInfer, ppML}, choices, 20000);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().rfind(c.MessageStart, 0), 0u) << Messages().back();
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(Uncounted());
    EXPECT_TRUE(AllProgressWindowsGone());
  }
  // The counts were given back: a likelihood tree still starts.
  LoadWoodmouseSubset(6, 300);
  Dialogs.Clear();
  Run({ppInfer, ppML},
      {{"Model/Method", "Jukes-Cantor model"}, {"Test of Phylogeny", "None"}, {"Number of Threads", "1"}});
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowMLTree");
}

TEST_F(SubsamplingLaunch, KindsThatCannotStartSayWhyAndLeaveNothingCounted) {
  struct TCase {
    TDistTreeDlgOption Kind;
    std::vector<TTreeType> Pack;
    bool Subsampling;
    TSubsamplingStart Start;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {dtdoMLPruvex, {}, false, TSubsamplingStart::Pruvex, ""},
      {dtdoLbsInference, {ttInferTree, ttBootstrap}, true, TSubsamplingStart::LittleBootstraps, ""},
      {dtdoLbsInference,
       {ttInferTree},
       true,
       TSubsamplingStart::Nothing,
       "invalid developer call to subsampling bootstrap procedures"},
      {dtdoLbsInference,
       {ttInferTree, ttBootstrap},
       false,
       TSubsamplingStart::Nothing,
       "invalid developer call to subsampling procedures"},
      {dtdoLbsGamma, {ttGamma}, true, TSubsamplingStart::LittleBootstraps, ""},
      {dtdoLbsTiming, {ttUserTree}, true, TSubsamplingStart::LittleBootstraps, ""},
      {dtdoLbsInference, {ttBLens}, true, TSubsamplingStart::GivenTree, ""},
      {dtdoLbsInference, {ttAncState, ttUserTree}, true, TSubsamplingStart::GivenTree, ""},
      {dtdoLbsInference,
       {ttBLens},
       false,
       TSubsamplingStart::Nothing,
       "invalid developer call to subsampling procedures"},
      {dtdoLbsTiming, {ttInferTree, ttBootstrap}, true, TSubsamplingStart::LittleBootstraps, ""},
      {dtdoLbsInference, {ttPattern}, true, TSubsamplingStart::Nothing, MsgSubsamplingStartsNothing},
  };
  for (const TCase& c : Cases) {
    auto Info = std::make_unique<TAnalysisInfo>();
    Info->InitialUsrOperation = c.Kind;
    Info->MyTreePack = std::make_unique<TTreePack>();
    for (TTreeType t : c.Pack) Info->MyTreePack->AddType(t);
    Info->IsSubsampling = c.Subsampling;
    std::string Why;
    EXPECT_EQ(SubsamplingStartFor(*Info, Why), c.Start) << c.Message;
    EXPECT_EQ(Why, c.Message);
    if (c.Start != TSubsamplingStart::Nothing) continue;
    // The launcher refuses it with the message and counts nothing, so the
    // next likelihood command is not refused.
    Dialogs.Clear();
    ProcessSubsamplingMLCommmand(std::move(Info));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), c.Message);
    EXPECT_TRUE(Uncounted());
  }
}

}  // namespace
}  // namespace zova
