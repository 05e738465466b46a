// The likelihood launcher end to end on woodmouse: a tree and a model
// selection reach their displays, refused and stopped runs leave no count on
// the main window and no progress window, and the kinds that start nothing
// say so. Also the outgroup question of the likelihood launchers.

#include <gtest/gtest.h>

#include <sstream>

#include "analysis/on_screen_tree.h"
#include "analysis/progress/progress_panel.h"
#include "analysis/stop_notices.h"
#include "analysis/tree_pack.h"
#include "common/stat_functions.h"
#include "launch/ep_launcher.h"
#include "launch/ml_launch_support.h"
#include "launch/ml_launcher.h"
#include "launch_test_support.h"
#include "likelihood/model_info.h"
#include "likelihood/phangorn_nodes.h"
#include "mlanalysis/ml_clock_test_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_info_list.h"
#include "mlanalysis/model_test_results.h"
#include "results/tables/output_prompt.h"

namespace zova {
namespace {

using test::LaunchTest;

class MLLaunch : public LaunchTest {
 protected:
  // The first Taxa taxa and Sites sites of woodmouse.
  void LoadWoodmouseSubset(size_t Taxa, size_t Sites) {
    auto Seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    Seqs.resize(std::min(Taxa, Seqs.size()));
    for (auto& s : Seqs) s.second = s.second.substr(0, Sites);
    LoadSequences(Seqs);
  }
  // A tree file for the options' "User Tree File" row.
  std::string WriteTree(const std::string& Newick) {
    const std::string file = Scratch / "user.nwk";
    std::ofstream(file) << Newick << "\n";
    return file;
  }
  // The options dialog answers with File and Choices (test::WithTreeFile).
  void AnswerWithTreeFile(const std::string& File, const test::TOptionChoices& Choices) {
    Dialog->SetScript([File, Choices](TAnalysisPrefs& P) { return test::WithTreeFile(P, File, Choices); });
  }

  bool Uncounted() const { return !MultiThreadedCalcRunning.load() && NumSingleThreadedMLRuns.load() == 0; }
};

TEST_F(MLLaunch, AnMLTreeOfWoodmouseReachesTheTreeDisplayAndTheCountIsUndone) {
  LoadWoodmouse();
  Run({ppInfer, ppML}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}});
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowMLTree");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  ASSERT_TRUE(info.MyOriTreeList);
  EXPECT_EQ(info.MyOriTreeList->NoOfOTUs(), 15);
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
  ASSERT_NE(analyzer, nullptr);
  EXPECT_LT(static_cast<double>(analyzer->GetLogLikelihood()), 0.0);
  EXPECT_TRUE(Uncounted());
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

TEST_F(MLLaunch, RefusedRunsSayWhyAndLeaveNothingBehind) {
  struct TCase {
    size_t Taxa;
    std::vector<TProcessType> Types;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      // (the options dialog refuses these before the launcher's own checks)
      {3, {ppInfer, ppML}, "At least 4 taxa are required for likelihood phylogeny reconstruction."},
      {2, {ppModelSelML}, "At least 3 taxa are required for model selection (ml)."},
  };
  for (const TCase& c : cases) {
    LoadWoodmouseSubset(c.Taxa, 200);
    Dialogs.Clear();
    Run(c.Types, {{"Number of Threads", "1"}}, 10000);
    ASSERT_FALSE(Messages().empty()) << c.Message;
    EXPECT_NE(Messages().back().find(c.Message), std::string::npos) << Messages().back();
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(Uncounted()) << c.Message;
    EXPECT_TRUE(AllProgressWindowsGone()) << c.Message;
  }
}

TEST_F(MLLaunch, TheLocalClockTestSaysItIsNotAvailableAndStartsNothing) {
  LoadWoodmouseSubset(4, 200);
  const std::string tree = WriteTree("((No305,No304),(No306,No0906S));");
  AnswerWithTreeFile(tree, {});
  {
    TProcessPack Pack;
    Pack.AddProcessType(ppMLClockLocal);
    ProcessSeqMLPhylogenyCommand(dtdoMLClockTestLocal, Pack);
  }
  WaitUntil([] { return false; }, 50);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], MsgLocalClockNotAvailable);
  EXPECT_TRUE(Uncounted());
  EXPECT_TRUE(AllProgressWindowsGone());
}

TEST_F(MLLaunch, AClockTestOfWoodmouseShowsItsResults) {
  LoadWoodmouse();
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse_clock.nwk");
  std::string Newick;
  std::getline(In, Newick);
  const std::string tree = WriteTree(Newick);
  AnswerWithTreeFile(tree, {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                            {"Rates among Sites", "Gamma Distributed (G)"},
                            {"No of Discrete Gamma Categories", "4"},
                            {"Gaps/Missing Data", "Use all sites"},
                            {"Number of Threads", "1"}});
  Perform({ppMLClock});
  WaitUntil([&] { return Recorder.Count() > 0 || !Dialogs.Shown().empty(); }, 60000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowClockTestResults");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  EXPECT_EQ(info.DegreesOfFreedom, "13");
  ASSERT_TRUE(info.MyOriTreeList);
  EXPECT_EQ(info.MyOriTreeList->NoOfTrees(), 2);
  // phangorn's optim.pml on the same rooted tree: -1746.975 free, -1755.940
  // with the clock (make_clock_test_fixture.R); p about 0.16.
  EXPECT_GE(std::stod(info.LogLikelihoodWithoutClock), -1746.975 - 0.01);
  EXPECT_GE(std::stod(info.LogLikelihoodWithClock), -1755.940 - 0.01);
  EXPECT_GT(std::stod(info.MolecularClockTest), 0.05);
  // Each fit's record counts its own parameters: the clock's 13 (n - 2) fewer.
  const auto* analyzer = dynamic_cast<const TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
  ASSERT_TRUE(analyzer && analyzer->ModelInfoList);
  const TModelInfoList& fits = *analyzer->ModelInfoList;
  ASSERT_EQ(fits.Count(), 2);
  EXPECT_EQ(fits.GetItems(1)->NoOfParams, fits.GetItems(0)->NoOfParams - 13);
  // The statistic shown is the one the p-value belongs to.
  const double chi = std::stod(ClockTestStatisticText(info));
  EXPECT_NEAR(chi, 2 * (std::stod(info.LogLikelihoodWithoutClock) - std::stod(info.LogLikelihoodWithClock)), 1e-9);
  // (from the log likelihoods to three decimals, as they are shown)
  EXPECT_NEAR(GammaQ(6.5, chi / 2), std::stod(info.MolecularClockTest), 2e-3 * std::stod(info.MolecularClockTest));
  EXPECT_TRUE(Uncounted());
}

// The clock test offers the tree on screen where its options ask for a
// tree: chosen, it runs on that tree as on the same tree from a file (the
// same log likelihoods). With no Tree Explorer the choice is not offered;
// with one that is closed before the run starts, the run says so and starts
// nothing.
TEST_F(MLLaunch, AClockTestRunsOnTheTreeOnScreen) {
  LoadWoodmouse();
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse_clock.nwk");
  std::string Newick;
  std::getline(In, Newick);
  bool shown = true;
  const TOnScreenTreeSource previous = SetOnScreenTreeSource([&] {
    std::vector<TOnScreenTree> trees;
    if (shown) trees.push_back({Newick, "Tree Explorer", ""});
    return trees;
  });
  const test::TOptionChoices choices = {
      {"Tree to Use", UseOnScreenTreeItem}, {"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}};
  std::vector<std::string> offered;
  Dialog->SetScript([&](TAnalysisPrefs& P) {
    for (int32_t r = 1; r < P.GridRowCount(); ++r)
      if (TAnalysisSetting* Row = P.ShownRow(r); Row && Row->GetName() == "Tree to Use")
        offered = static_cast<TPickListAnalysisSetting*>(Row)->PickListStrings().ToVector();
    return test::ApplyChoices(P, choices);
  });
  Perform({ppMLClock});
  WaitUntil([&] { return Recorder.Count() > 0 || !Dialogs.Shown().empty(); }, 60000);
  EXPECT_EQ(offered, (std::vector<std::string>{"Use tree from file", "Use Topology Editor", UseOnScreenTreeItem}));
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const std::string onScreenLnL = Recorder.Trees[0].Info->LogLikelihoodWithoutClock;
  const std::string onScreenClockLnL = Recorder.Trees[0].Info->LogLikelihoodWithClock;
  // The same tree from a file.
  AnswerWithTreeFile(
      WriteTree(Newick),
      {{"Tree to Use", "Use tree from file"}, {"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}});
  Perform({ppMLClock});
  WaitUntil([&] { return Recorder.Count() > 1 || !Dialogs.Shown().empty(); }, 60000);
  ASSERT_EQ(Recorder.Trees.size(), 2u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(onScreenLnL, Recorder.Trees[1].Info->LogLikelihoodWithoutClock);
  EXPECT_EQ(onScreenClockLnL, Recorder.Trees[1].Info->LogLikelihoodWithClock);
  // Gone between the options and the run.
  Dialog->SetScript([&](TAnalysisPrefs& P) {
    const TModalResult r = test::ApplyChoices(P, choices);
    shown = false;
    return r;
  });
  Perform({ppMLClock});
  WaitUntil([&] { return Recorder.Count() > 2 || !Dialogs.Shown().empty(); }, 5000);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("No Tree Explorer shows a tree any more"), std::string::npos) << Messages()[0];
  EXPECT_EQ(Recorder.Trees.size(), 2u);
  EXPECT_TRUE(Uncounted());
  EXPECT_TRUE(Views.back()->Gone);
  // No tree on screen: not offered.
  Dialog->SetScript([&](TAnalysisPrefs& P) {
    for (int32_t r = 1; r < P.GridRowCount(); ++r)
      if (TAnalysisSetting* Row = P.ShownRow(r); Row && Row->GetName() == "Tree to Use")
        offered = static_cast<TPickListAnalysisSetting*>(Row)->PickListStrings().ToVector();
    return mrCancel;
  });
  Perform({ppMLClock});
  EXPECT_EQ(offered, (std::vector<std::string>{"Use tree from file", "Use Topology Editor"}));
  SetOnScreenTreeSource(previous);
}

TEST_F(MLLaunch, AnEPRunWithoutAnOutgroupIsDeclinedAndUncounted) {
  LoadWoodmouseSubset(5, 200);
  const std::string tree = WriteTree("(((No305,No304),No306),(No0906S,No0908S));");
  AnswerWithTreeFile(tree, {{"Number of Threads", "1"}});
  Dialogs.PushReply(mrOk);  // yes, define one: but no outgroup dialog is installed
  Perform({ppAncSeq, ppML, ppEpML});
  WaitUntil([&] { return Dialogs.Shown().size() >= 2; }, 10000);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "EP calculation requires that an outgroup is defined but it is not. Aborting analysis.");
  EXPECT_TRUE(Recorder.Trees.empty());
  EXPECT_TRUE(Uncounted());
  EXPECT_TRUE(AllProgressWindowsGone());
}

// The user's Stop (the progress window's Stop or close) while an EP run's
// data is prepared, before its thread exists: nothing starts, nothing is
// asked or shown, the run is undone. A run that starts counts as going on
// until it ends (no second one meanwhile).
TEST_F(MLLaunch, AnEPRunStoppedWhileItsDataIsPreparedStartsNothing) {
  LoadWoodmouseSubset(5, 200);
  const std::string tree = WriteTree("(((No305,No304),No306),(No0906S,No0908S));");
  TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
  for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) (*all)[i]->IsOutgroupMember = (*all)[i]->GetName() == "No0908S";
  int asked = 0;
  const TOutputPromptFunc previous =
      SetOutputPrompt([&](std::string&, bool, TExportType, const TExportTypeSet&) { return ++asked, EXtext; });
  const test::TOptionChoices choices = {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}};
  AnswerWithTreeFile(tree, choices);
  Dialog->SetScript([this, tree, choices](TAnalysisPrefs& P) {
    const TModalResult result = test::WithTreeFile(P, tree, choices);
    Views.back()->Owner->Stop();
    return result;
  });
  Perform({ppAncSeq, ppML, ppEpML});
  EXPECT_EQ(EPRunsGoingOn(), 0);
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(Recorder.TextPages.empty());
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  EXPECT_TRUE(Uncounted());
  EXPECT_TRUE(AllProgressWindowsGone());
  // Not stopped: the run goes on from the start of its thread to its end.
  AnswerWithTreeFile(tree, choices);
  Perform({ppAncSeq, ppML, ppEpML});
  EXPECT_EQ(EPRunsGoingOn(), 1);
  WaitUntil([&] { return !Recorder.TextPages.empty() || !Dialogs.Shown().empty(); }, 60000);
  SetOutputPrompt(previous);
  EXPECT_EQ(Recorder.TextPages.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(EPRunsGoingOn(), 0);
  EXPECT_TRUE(Uncounted());
}

TEST_F(MLLaunch, ModelSelectionShowsItsTableWithEveryModelInBicOrder) {
  LoadWoodmouseSubset(6, 300);
  Run({ppModelSelML}, {{"Number of Threads", "2"}}, 120000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowModelTestResults");
  TAnalysisInfo& info = *Recorder.Trees[0].Info;
  TModelTestResults results(info);
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
  ASSERT_NE(analyzer, nullptr);
  const TModelInfoList& models = *analyzer->ModelInfoList;
  ASSERT_EQ(models.Count(), 24);
  for (int32_t i = 1; i < models.Count(); ++i) EXPECT_LE(models[i - 1]->BIC, models[i]->BIC);
  EXPECT_NE(results.MatrixTableHtml().find("<TR class=\"lastRow\">"), std::string::npos);
  EXPECT_TRUE(Uncounted());  // the multithreaded flag is down again
}

TEST_F(MLLaunch, AStoppedSearchIsAStopAndUncounted) {
  LoadWoodmouse();
  Dialog->SetScript([this](TAnalysisPrefs& P) {
    const TModalResult Result = test::ApplyChoices(P, {{"Number of Threads", "1"}});
    Views.back()->Owner->SetStopButtonDown(true);
    return Result;
  });
  Perform({ppInfer, ppML});
  WaitUntil([&] { return !Dialogs.Shown().empty() || !Recorder.Trees.empty(); }, 60000);
  // A stop either ends the search at once (cancelled) or, when the search
  // had nothing left to do, lets it finish: never an error.
  for (const std::string& m : Messages()) EXPECT_EQ(m.find("Error ("), std::string::npos) << m;
  if (Recorder.Trees.empty()) {
    ASSERT_EQ(Messages().size(), 1u);
    // Told as the user's stop, not as the step the thread was in.
    EXPECT_EQ(Messages()[0], std::string("ML calculation cancelled : the analysis was stopped by the user before it "
                                         "finished, so there is no result to show."));
  }
  EXPECT_TRUE(Uncounted());
}

// A Stop pressed (and confirmed) while the search runs: the user is told the
// analysis was stopped, never the step the thread was in nor an error, and
// no tree is shown.
TEST_F(MLLaunch, AStopInTheSearchIsToldAsTheUsersStop) {
  LoadWoodmouse();
  Dialogs.PushReply(mrYes);  // the progress window's "Do you want to abort the process?"
  Dialog->SetScript([](TAnalysisPrefs& P) {
    return test::ApplyChoices(P, {{"Rates among Sites", "Gamma Distributed (G)"}, {"Number of Threads", "1"}});
  });
  Perform({ppInfer, ppML});
  bool Pressed = false;
  WaitUntil(
      [&] {
        if (!Pressed && !Views.empty() && !Views.back()->Percents.empty()) {
          Pressed = true;
          Views.back()->Owner->Stop();
        }
        return Dialogs.Shown().size() >= 2 || !Recorder.Trees.empty();
      },
      60000);
  ASSERT_TRUE(Pressed);
  EXPECT_TRUE(Recorder.Trees.empty());
  ASSERT_EQ(Dialogs.Shown().size(), 2u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Dialogs.Shown()[1].Msg, std::string("ML calculation cancelled : the analysis was stopped by the user "
                                                "before it finished, so there is no result to show."));
  EXPECT_TRUE(Uncounted());
}

// Reference values kept beside the fixtures' scripts: IQ-TREE 2 -te on woodmouse
// (tests/fixtures/launch/iqtree) and on the simulated HKY+G alignment, and
// phangorn's fitted JC tree of woodmouse (tests/fixtures/launch/ml).
std::string FixturePath(const std::string& Rel) { return std::string(ZOVA_TEST_DATA_DIR) + "/" + Rel; }

double IqTreeWoodmouseLnL(const std::string& Model) {
  std::ifstream f(FixturePath("launch/iqtree/woodmouse_te.txt"));
  std::string m;
  double v = 0;
  while (f >> m >> v)
    if (m == Model) return v;
  ADD_FAILURE() << "no IQ-TREE value for " << Model;
  return 0;
}

struct TIqTreeFit {
  double LnL = 0, Alpha = 0, R = 0;
};
TIqTreeFit IqTreeSimFit(const std::string& Model) {
  std::ifstream f(FixturePath("launch/ml/sim_hky_iqtree.txt"));
  std::string m, k1, k2, k3;
  TIqTreeFit v;
  while (f >> m >> k1 >> v.LnL >> k2 >> v.Alpha >> k3 >> v.R)
    if (m == Model) return v;
  ADD_FAILURE() << "no IQ-TREE value for " << Model;
  return {};
}

std::string ReadFirstLine(const std::string& File) {
  std::ifstream f(File);
  std::string l;
  std::getline(f, l);
  return l;
}

TMLTreeAnalyzer& AnalyzerOf(const TAnalysisInfo& Info) {
  auto* a = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  if (!a) throw std::runtime_error("no likelihood analyzer");
  return *a;
}

// Each likelihood kind from the options dialog to its display call, on a
// user tree so that the fitted values can be held against IQ-TREE 2 -te on
// the same tree: the thread ran, its completion handler chose the display,
// the run count is undone and nothing was said.
TEST_F(MLLaunch, EachKindOnAUserTreeReachesItsDisplayWithIqTreesFit) {
  struct TCase {
    const char* Name;
    std::vector<TProcessType> Types;
    std::string Fasta, Tree;
    test::TOptionChoices Choices;
    const char* Display;
    double LnL;    // IQ-TREE 2's
    double Alpha;  // 0: no gamma
    double R;      // 0: not compared
  };
  const std::string woodmouse = FixturePath("app/woodmouse.fas");
  const std::string woodmouseTree = FixturePath("likelihood/tree/woodmouse.nwk");
  const std::string sim = FixturePath("mlanalysis/sim_hky_g.fasta");
  const std::string simTree = FixturePath("mlanalysis/sim_tree.nwk");
  const test::TOptionChoices uniform = {{"Rates among Sites", "Uniform Rates"}, {"Gaps/Missing Data", "Use all sites"}};
  const test::TOptionChoices gamma4 = {{"Rates among Sites", "Gamma Distributed (G)"},
                                       {"No of Discrete Gamma Categories", "4"},
                                       {"Gaps/Missing Data", "Use all sites"}};
  auto with = [](test::TOptionChoices c, const test::TOptionChoices& more) {
    c.insert(c.end(), more.begin(), more.end());
    return c;
  };
  const test::TOptionChoices jc = {{"Model/Method", "Jukes-Cantor model"}};
  const test::TOptionChoices hky = {{"Model/Method", "Hasegawa-Kishino-Yano model"}};
  const test::TOptionChoices fromFile = {{"Tree to Use", "Use tree from file"}};
  const TIqTreeFit simHky = IqTreeSimFit("HKY"), simHkyG = IqTreeSimFit("HKY+G4");
  // clang-format off
  const std::vector<TCase> cases = {
      {"branch lengths, JC", {ppAnalyzeUserTree, ppML}, woodmouse, woodmouseTree, with(jc, uniform),
       "ShowMLTree", IqTreeWoodmouseLnL("JC"), 0, 0},
      {"branch lengths, HKY+G4", {ppAnalyzeUserTree, ppML}, sim, simTree, with(hky, gamma4),
       "ShowMLTree", simHkyG.LnL, simHkyG.Alpha, simHkyG.R},
      {"Ts/Tv bias, HKY", {ppTsTvML}, sim, simTree, with(with(fromFile, hky), uniform),
       "ShowPatternResults", simHky.LnL, 0, simHky.R},
      {"gamma shape, HKY+G4", {ppEstRateVarAmongSitesML}, sim, simTree, with(with(fromFile, hky), gamma4),
       "ShowPatternResults", simHkyG.LnL, simHkyG.Alpha, simHkyG.R},
      {"substitution pattern, HKY", {ppSubPatternEstML}, sim, simTree, with(with(fromFile, hky), uniform),
       "ShowPatternResults", simHky.LnL, 0, simHky.R},
      {"site rates, HKY+G4", {ppEstRateBySite}, sim, simTree, with(with(fromFile, hky), gamma4),
       "ShowSiteRateResults", simHkyG.LnL, simHkyG.Alpha, 0},
  };
  // clang-format on
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    LoadFasta(c.Fasta);
    Dialogs.Clear();
    Recorder.Trees.clear();
    const std::string tree = c.Tree;
    test::TOptionChoices choices = c.Choices;
    choices.push_back({"Number of Threads", "1"});
    AnswerWithTreeFile(tree, choices);
    Perform(c.Types);
    WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
    ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Recorder.Trees[0].Call, c.Display);
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    const TMLTreeAnalyzer& a = AnalyzerOf(*Recorder.Trees[0].Info);
    TModelInfo fit;
    a.GetModelInfo(fit);
    // IQ-TREE stops its optimisation at about 0.01 log units; the shape and
    // the ratio are held to a few per cent of its values.
    EXPECT_NEAR(static_cast<double>(a.GetLogLikelihood()), c.LnL, 0.02);
    if (c.Alpha > 0) {
      EXPECT_NEAR(fit.Gamma, c.Alpha, 0.02 * c.Alpha);
    }
    if (c.R > 0) {
      EXPECT_NEAR(fit.R, c.R, 0.01 * c.R);
    }
    EXPECT_TRUE(Uncounted());
  }
}

// Site rates on a user tree said to contain times: an ultrametric tree keeps
// its times for absolute rates; any other says so and the run goes on with
// relative rates only.
TEST_F(MLLaunch, SiteRatesKeepTheTimesOfAnUltrametricUserTreeOnly) {
  struct TCase {
    const char* Name;
    std::string Fasta, Tree;
    bool KeepsTimes;
  };
  const std::string ep = FixturePath("mlanalysis/ep/");
  const std::vector<TCase> cases = {
      {"timed UPGMA tree", ep + "ep_woodmouse.fasta", ep + "ep_woodmouse_timed.nwk", true},
      {"NJ tree", FixturePath("app/woodmouse.fas"), FixturePath("likelihood/tree/woodmouse.nwk"), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    LoadFasta(c.Fasta);
    Dialogs.Clear();
    Recorder.Trees.clear();
    const std::string tree = c.Tree;
    AnswerWithTreeFile(tree, {{"Tree to Use", "Use tree from file"},
                              {"Tree Contains Times", "Yes"},
                              {"Model/Method", "Jukes-Cantor model"},
                              {"Rates among Sites", "Gamma Distributed (G)"},
                              {"Number of Threads", "1"}});
    Perform({ppEstRateBySite});
    WaitUntil([&] { return !Recorder.Trees.empty(); }, 60000);
    ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Recorder.Trees[0].Call, "ShowSiteRateResults");
    EXPECT_EQ(Recorder.Trees[0].Info->TreeContainsTimes, c.KeepsTimes);
    if (c.KeepsTimes) {
      EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    } else {
      EXPECT_EQ(Messages(), std::vector<std::string>{
                                "User tree is not ultrametric. Absolute site-by-site rates will NOT be calculated."});
    }
    EXPECT_TRUE(Uncounted());
  }
}

// Ancestral sequences from the options dialog: the question about an
// outgroup answered No, the user tree fitted under JC, and the marginal
// probabilities at every node equal phangorn's ancestral.pml on its own
// fitted tree.
TEST_F(MLLaunch, AncestralStatesOfAUserTreeEqualPhangornsMarginalProbabilities) {
  LoadWoodmouse();
  const std::string tree = FixturePath("likelihood/tree/woodmouse.nwk");
  AnswerWithTreeFile(tree, {{"Model/Method", "Jukes-Cantor model"},
                            {"Rates among Sites", "Uniform Rates"},
                            {"Gaps/Missing Data", "Use all sites"},
                            {"Number of Threads", "1"}});
  Dialogs.PushReply(mrNo);  // no outgroup: it does not change the states
  Perform({ppAncSeq, ppML});
  WaitUntil([&] { return !Recorder.Trees.empty() || Dialogs.Shown().size() > 1; }, 60000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowMLTree");
  ASSERT_EQ(Dialogs.Shown().size(), 1u);  // the outgroup question only
  EXPECT_NE(Dialogs.Shown()[0].Msg.find("specify an outgroup"), std::string::npos);
  TMLTreeAnalyzer& a = AnalyzerOf(*Recorder.Trees[0].Info);
  const std::string fixture = FixturePath("launch/ml/woodmouse_jc_ancestral.txt");
  double phangornLnL = 0;
  std::istringstream(ReadFirstLine(fixture).substr(4)) >> phangornLnL;
  EXPECT_NEAR(static_cast<double>(a.GetLogLikelihood()), phangornLnL, 0.01);

  const TStringList& names = a.SeqNames ? *a.SeqNames : Recorder.Trees[0].Info->MyOtuNames;
  std::ifstream in(fixture);
  std::string line;
  int32_t node = -1, matched = 0, compared = 0;
  double worst = 0;
  TAncStateRecArray probs(4);
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("lnL", 0) == 0) continue;
    std::istringstream s(line);
    if (line.rfind("node ", 0) == 0) {
      std::string tips, name;
      s >> tips >> tips;
      test::TTipSet set;
      std::stringstream t(tips);
      while (std::getline(t, name, ',')) set.insert(name);
      node = test::NodeOfPhangornClade(*a.MLTree, names, set);
      if (node >= 0) ++matched;
      continue;
    }
    if (node < 0) continue;
    int32_t site = 0;
    double p[4];
    s >> site >> p[0] >> p[1] >> p[2] >> p[3];
    ASSERT_TRUE(a.GetAncStateProb(int64_t{node}, int64_t{site}, probs)) << "node " << node << " site " << site;
    for (const TAncStateRec& r : probs) {
      const size_t k = std::string("ACGT").find(r.Name);
      ASSERT_NE(k, std::string::npos) << r.Name;
      worst = std::max(worst, std::abs(r.Prob - p[k]));
    }
    ++compared;
  }
  EXPECT_EQ(matched, 12);  // every internal node but phangorn's root
  EXPECT_EQ(compared, 12 * 81);
  EXPECT_LT(worst, 1e-3);
  EXPECT_TRUE(Uncounted());
}

// A bootstrap from the options dialog: the consensus reaches the bootstrap
// display with every replicate counted and support on each interior branch.
TEST_F(MLLaunch, ABootstrapReachesItsDisplayWithEveryReplicateCounted) {
  LoadWoodmouseSubset(8, 400);
  Run({ppInfer, ppML},
      {{"Model/Method", "Jukes-Cantor model"},
       {"Test of Phylogeny", "Standard Bootstrap (slow)"},
       {"Bootstrap Replicates", "5"},
       {"Number of Threads", "1"}},
      120000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowMLBootTree");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  EXPECT_EQ(info.ValidReps, 5);
  ASSERT_TRUE(info.MyOriTreeList);
  ASSERT_EQ(info.MyOriTreeList->NoOfTrees(), 1);
  const TTreeData& t = *info.MyOriTreeList->Items(0);
  EXPECT_TRUE(t.isStats());
  double support = 0;
  for (int32_t b = 0; b < t.NumBranches(); ++b) {
    EXPECT_GE(t.GetStats(b), 0.0);
    EXPECT_LE(t.GetStats(b), 5.0);
    support += t.GetStats(b);
  }
  EXPECT_GT(support, 0.0);
  EXPECT_TRUE(Uncounted());
}

// The sub-task bar of a bootstrap of large data (woodmouse four times over:
// 57,900 characters, a bar of its own from the start), read at two moments
// of the run: searched side by side, the replicates report nothing of their
// own steps, and the bar under "Bootstrapping" counts the replicates
// complete as the gauge does (it once stood at 0 % for the whole run).
TEST_F(MLLaunch, TheBootstrapsSubTaskBarMovesWithTheReplicatesComplete) {
  auto Seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
  for (auto& s : Seqs) s.second = s.second + s.second + s.second + s.second;
  LoadSequences(Seqs);
  constexpr int32_t Reps = 40;
  Dialog->SetScript([](TAnalysisPrefs& P) {
    return test::ApplyChoices(P, {{"Model/Method", "Jukes-Cantor model"},
                                  {"Test of Phylogeny", "Standard Bootstrap (slow)"},
                                  {"Bootstrap Replicates", std::to_string(Reps)},
                                  {"Number of Threads", "2"}});
  });
  Perform({ppInfer, ppML});
  // The bar's position under "Bootstrapping" now, or -1.
  auto Counting = [&]() -> int32_t {
    if (Views.empty() || Views.back()->Gone || Views.back()->Panels.empty()) return -1;
    const TProgressPanel& Bar = *Views.back()->Panels.front().second;
    const int32_t Position = Bar.Position();
    return Bar.Status() == "Bootstrapping" ? Position : -1;
  };
  // Some replicates complete, then more: one wait, so that nothing runs
  // unread between the two (it ends on the states, not on the time they
  // take).
  int32_t First = -1, Later = -1;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const int32_t Now = Counting();
        if (First <= 0) {
          First = Now;
        } else if (Now > First) {
          Later = Now;
        }
        return Later > 0;
      },
      60000))
      << "the bar stood at " << First << " %";
  WaitUntil([&] { return !Recorder.Trees.empty(); }, 60000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Info->ValidReps, Reps);
  // Each reading is the share of replicates complete, k of 40.
  for (const int32_t Read : {First, Later}) {
    bool AShare = false;
    for (int32_t k = 1; k < Reps; ++k) AShare = AShare || Read == k * 100 / Reps;
    EXPECT_TRUE(AShare) << Read << " %";
  }
  EXPECT_TRUE(Uncounted());
}

// A Stop pressed (and confirmed) once a few replicates of a bootstrap are
// done: the user is told the run was stopped and how many replicates
// finished, never that the others failed; Yes shows the supports of the finished replicates, No shows
// nothing. Either way the run is uncounted and the progress window gone.
TEST_F(MLLaunch, AStoppedBootstrapSaysSoAndOffersThePartialSupports) {
  for (const TModalResult Answer : {mrYes, mrNo}) {
    SCOPED_TRACE(Answer == mrYes ? "view them" : "do not");
    LoadWoodmouseSubset(8, 400);
    Dialogs.Clear();
    Recorder.Trees.clear();
    Dialogs.PushReply(mrYes);  // the progress window's "Do you want to abort the process?"
    Dialogs.PushReply(Answer);
    Dialog->SetScript([](TAnalysisPrefs& P) {
      return test::ApplyChoices(P, {{"Model/Method", "Jukes-Cantor model"},
                                    {"Test of Phylogeny", "Standard Bootstrap (slow)"},
                                    {"Bootstrap Replicates", "500"},
                                    {"Number of Threads", "1"}});
    });
    {
      TProcessPack Pack;
      Pack.AddProcessType(ppInfer);
      Pack.AddProcessType(ppML);
      Pack.PerformAnalysis();
    }
    // Stop while the fourth replicate is searched.
    bool Pressed = false;
    WaitUntil(
        [&] {
          if (!Pressed && !Views.empty()) {
            TRuntimeProgress& P = *Views.back()->Owner;
            const std::string Rep = P.StatusValue("Replicate No.  ");
            if (!Rep.empty() && std::isdigit(static_cast<unsigned char>(Rep[0])) && std::stoi(Rep) >= 4) {
              Pressed = true;
              P.Stop();
            }
          }
          return Dialogs.Shown().size() >= 2;
        },
        120000);
    ASSERT_TRUE(Pressed);
    WaitUntil([&] { return !Recorder.Trees.empty(); }, Answer == mrYes ? 10000 : 100);
    ASSERT_EQ(Dialogs.Shown().size(), 2u) << ::testing::PrintToString(Messages());
    const TRecordedDialog Asked = Dialogs.Shown()[1];
    EXPECT_EQ(Asked.Caption, "Display Partial Result?");
    EXPECT_EQ(Asked.Msg.rfind("The bootstrap analysis was stopped after ", 0), 0u) << Asked.Msg;
    EXPECT_NE(Asked.Msg.find(" of 500 replicates."), std::string::npos) << Asked.Msg;
    EXPECT_EQ(Asked.Msg.find("failed"), std::string::npos) << Asked.Msg;
    if (Answer == mrYes) {
      ASSERT_EQ(Recorder.Trees.size(), 1u);
      EXPECT_EQ(Recorder.Trees[0].Call, "ShowMLBootTree");
      const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
      EXPECT_GE(Info.ValidReps, 2);
      EXPECT_LT(Info.ValidReps, 500);
      // The supports and the count the window gives stand for the same replicates.
      EXPECT_EQ(Info.GetMyBootReps(), Info.ValidReps);
      // The caption says the test was stopped short of the 500 asked for.
      EXPECT_EQ(Info.BootRepsAskedBeforeStop, 500);
      EXPECT_NE(Asked.Msg.find("from these " + std::to_string(Info.ValidReps) + " replicates?"), std::string::npos)
          << Asked.Msg;
      const TTreeData& T = *Info.MyOriTreeList->Items(0);
      for (int32_t b = 0; b < T.NumBranches(); ++b) EXPECT_LE(T.GetStats(b), Info.ValidReps);
    } else {
      EXPECT_TRUE(Recorder.Trees.empty());
    }
    EXPECT_TRUE(Uncounted());
  }
}

// Evolutionary probabilities from the options dialog on a timed user tree
// whose times are kept: no outgroup question, the EP thread runs, its
// completion handler asks for the output and shows the table, and every
// site's probabilities equal the reference (phangorn's focal-tip
// probabilities per pruned tree weighted by time spans,
// tests/fixtures/mlanalysis/ep); the run count is undone.
TEST_F(MLLaunch, EvolutionaryProbabilitiesOnATimedTreeEqualTheWeightedPhangornValues) {
  const std::string dir = FixturePath("mlanalysis/ep/");
  LoadFasta(dir + "ep_woodmouse.fasta");
  const std::string tree = dir + "ep_woodmouse_timed.nwk";
  int asked = 0;
  const TOutputPromptFunc previous =
      SetOutputPrompt([&](std::string&, bool, TExportType, const TExportTypeSet&) { return ++asked, EXtext; });
  AnswerWithTreeFile(tree, {{"Use times from tree file", "Yes"},
                            {"Focal Sequence", "No1103S"},
                            {"Model/Method", "Jukes-Cantor model"},
                            {"Rates among Sites", "Uniform Rates"},
                            {"Number of Threads", "1"}});
  Perform({ppAncSeq, ppML, ppEpML});
  WaitUntil([&] { return !Recorder.TextPages.empty() || !Dialogs.Shown().empty(); }, 60000);
  SetOutputPrompt(previous);
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  ASSERT_EQ(Recorder.TextPages.size(), 1u);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Recorder.TextPages[0].second, "Evolutionary Probabilities");
  const std::vector<std::string>& lines = Recorder.TextPages[0].first;
  std::ifstream want(dir + "ep_expected.txt");
  std::string row;
  size_t site = 0;
  double worst = 0;
  while (std::getline(want, row)) {
    ++site;
    ASSERT_LT(site, lines.size());
    std::istringstream w(row), got(lines[site]);
    int32_t n = 0, m = 0;
    std::string base;
    double e[6], g[6];
    w >> n >> e[0] >> e[1] >> e[2] >> e[3] >> e[4] >> e[5];
    got >> m >> base >> g[0] >> g[1] >> g[2] >> g[3] >> g[4] >> g[5];
    ASSERT_EQ(m, n) << lines[site];
    for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(g[k] - e[k]));
    EXPECT_NEAR(g[4], e[4], 1e-7) << "time span of site " << n;
  }
  EXPECT_EQ(site, 965u);
  EXPECT_LT(worst, 1e-4);
  EXPECT_TRUE(Uncounted());
  EXPECT_TRUE(AllProgressWindowsGone());
  // The top gauge: filled once by the data preparation, then by the run, one
  // pruned tree after another, never going back (each tree's fit used to
  // start it again).
  ASSERT_FALSE(Views.empty());
  const auto& Shown = Views.back()->Percents;
  int32_t Drops = 0;
  for (size_t i = 1; i < Shown.size(); ++i) Drops += Shown[i].first < Shown[i - 1].first;
  EXPECT_LE(Drops, 1) << ::testing::PrintToString(Shown);
  EXPECT_GE(Shown.size(), 10u);
}

// A scripted Taxa/Groups dialog: each edit answers with the next reply and
// leaves the next count of outgroup taxa.
class TScriptedOutgroupEditor : public IOutgroupEditor {
 public:
  bool EditOutgroup() override {
    ++Edits;
    const bool ok = Replies.empty() ? false : Replies.front();
    if (!Replies.empty()) Replies.erase(Replies.begin());
    if (!Counts.empty()) {
      Count = Counts.front();
      Counts.erase(Counts.begin());
    }
    return ok;
  }
  int32_t NumActiveOutgroupMembers() const override { return Count; }
  std::vector<bool> Replies;
  std::vector<int32_t> Counts;
  int32_t Count = 0;
  int32_t Edits = 0;
};

TEST(OutgroupQuestion, TheAnswerFollowsTheKindTheQuestionAndTheDialog) {
  struct TCase {
    const char* Name;
    TDistTreeDlgOption Kind;
    std::vector<TModalResult> Answers;  // to the question, then to the "update" questions
    std::vector<bool> EditorReplies;
    std::vector<int32_t> Counts;
    TModalResult Result;
    int32_t Edits;
  };
  const std::vector<TCase> cases = {
      {"clock test cancelled", dtdoMLClockTest, {mrCancel}, {}, {}, mrCancel, 0},
      {"ancestral, no outgroup wanted", dtdoMLInferAncSeq, {mrNo}, {}, {}, mrNo, 0},
      {"ancestral, cancelled", dtdoMLInferAncSeq, {mrCancel}, {}, {}, mrCancel, 0},
      {"EP, defined at once", dtdoEpML, {mrOk}, {true}, {2}, mrOk, 1},
      {"EP, dialog closed otherwise", dtdoEpML, {mrOk}, {false}, {0}, mrAbort, 1},
      {"user tree, none chosen then one", dtdoMLComputeUserTreeBLens, {mrOk, mrOk}, {true, true}, {0, 1}, mrOk, 2},
      {"user tree, none chosen, gave up", dtdoMLComputeUserTreeBLens, {mrOk, mrCancel}, {true}, {0}, mrAbort, 1},
  };
  for (const TCase& c : cases) {
    TScopedRecordingDialogs dialogs;
    for (TModalResult a : c.Answers) dialogs.PushReply(a);
    TScriptedOutgroupEditor editor;
    editor.Replies = c.EditorReplies;
    editor.Counts = c.Counts;
    IOutgroupEditor* previous = SetOutgroupEditor(&editor);
    TAnalysisInfo info;
    info.InitialUsrOperation = c.Kind;
    EXPECT_EQ(AskUserForOutgroup(info), c.Result) << c.Name;
    EXPECT_EQ(editor.Edits, c.Edits) << c.Name;
    SetOutgroupEditor(previous);
  }
  TScopedRecordingDialogs dialogs;
  TAnalysisInfo info;
  info.InitialUsrOperation = dtdoMLTree;
  try {
    AskUserForOutgroup(info);
    ADD_FAILURE() << "a kind without an outgroup question was asked";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "invalid user operation");
  }
}

// The variant service's likelihood ancestral run: its 46-species alignment on
// the built-in reference tree, rooted, with JTT branch lengths whose
// log-likelihood equals phangorn's optim.pml on that tree under our JTT table
// (tests/fixtures/launch/quenby/make_quenby_fixtures.R).
TEST_F(MLLaunch, TheVariantServiceRunFitsTheReferenceTreeAsPhangornDoes) {
  const std::string dir = FixturePath("launch/quenby/");
  auto seqs = ReadFasta(dir + "quenby46.fasta");
  ASSERT_EQ(seqs.size(), 46u);
  // The species names as the service's own-format alignment gives them: blanks for underscores.
  for (auto& [name, seq] : seqs) std::replace(name.begin(), name.end(), '_', ' ');
  LoadSequences(seqs, true);
  std::ifstream expected(dir + "quenby46_expected.txt");
  std::string word, ownWord;
  double lnL = 0, ownLnL = 0;
  expected >> word >> lnL >> ownWord >> ownLnL;
  ASSERT_EQ(word, "lnL_jtt");
  ASSERT_EQ(ownWord, "lnL_jtt_own_table");
  Dialog->SetScript([](TAnalysisPrefs& P) {
    return test::ApplyChoices(P, {{"Model/Method", "Jones-Taylor-Thornton (JTT) model"},
                                  {"Rates among Sites", "Uniform Rates"},
                                  {"Number of Threads", "1"}});
  });
  // The variant's site goes with the run to its Tree Explorer.
  TProcessPack Pack;
  for (TProcessType t : {ppAncSeq, ppML, ppQuenbyAncestInfer}) Pack.AddProcessType(t);
  Pack.QuenbySite = 31;
  Pack.PerformAnalysis();
  WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  EXPECT_TRUE(Info.IsQuenbyAnalysis);
  EXPECT_EQ(Info.QuenbySite, 31);
  EXPECT_EQ(Info.NoOfSeqs, 46);
  TModelInfo model;
  AnalyzerOf(Info).GetModelInfo(model);
  EXPECT_EQ(model.ModelName, "JTT");
  // phangorn's optimum under our JTT table (-1406.0193). phangorn's and
  // IQ-TREE's own JTT is another version of the model (-1406.074 and
  // -1406.078 here): the same fit, 0.055 apart by the model alone.
  const double ours = static_cast<double>(AnalyzerOf(Info).GetLogLikelihood());
  EXPECT_NEAR(ours, ownLnL, 1e-3);
  EXPECT_NEAR(ours, lnL, 0.1);
}

}  // namespace
}  // namespace zova
