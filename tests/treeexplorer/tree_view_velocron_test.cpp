// A time tree of the divergence-time engine on the Tree Explorer's time-tree
// tab: the time beside every node is the branching time ape gives for the
// same clade (ape::branching.times, tests/fixtures/divtime/make_fixtures.R),
// whatever order the box and the engine number their nodes in.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "analysis/analysis_info.h"
#include "analysis/velocron_results.h"
#include "common/errors.h"
#include "divtime/correlation_test.h"
#include "divtime/velocron_computer.h"
#include "divtime/velocron_export_builder.h"
#include "results/result_recorders.h"
#include "results/tables/output_prompt.h"
#include "scratch_dir.h"
#include "mlanalysis/lbs_time_tree.h"
#include "treedraw/custom_divizezo_box.h"
#include "treeexplorer/rate_results_display.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_recorder.h"
#include "trees/calibration_records.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_view_model.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer_test_support.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using test::ApeTimes;
using test::BLensRun;
using test::Clade;
using test::DivtimeFixture;
using test::DivtimeFixturePath;

TEST(TimeTreeTab, EveryNodeShowsTheEnginesTimeOfItsClade) {
  test::TTestExplorer x;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick(DivtimeFixture("ultrametric_8.nwk")));
  for (int32_t i = 0; i < list->NoOfOTUs(); ++i) list->Items(0)->SetIsOutgroupMember(i, list->GetOTUName(i) == "OUT");
  auto engine = std::make_unique<TVelocronComputer>();
  std::unique_ptr<TTreeData> times = engine->ComputeVelocronBLens(*list->Items(0), 20);
  ASSERT_TRUE(times) << engine->GetMessages().Text();
  auto shown = std::make_unique<TTreeList>();
  shown->Assign(*list);
  shown->Items(0)->Assign(*times);

  // A result whose taxa are not the engine's is refused, nothing shown.
  auto other = std::make_unique<TTreeList>();
  ASSERT_TRUE(other->ImportFromNewick("((a:1,b:1):1,c:2);"));
  EXPECT_THROW(x.Model.SetVelocronResult(std::move(other), std::make_unique<TVelocronComputer>(), false), EZovaError);

  x.Model.SetVelocronResult(std::move(shown), std::move(engine), false);
  TTreeBoxDrawing& box = x.Velocron;
  EXPECT_EQ(x.Model.Tree, &box);
  EXPECT_TRUE(x.Model.IsVelocronTree());
  EXPECT_EQ(box.TimeUnit, "Relative Time");
  std::map<std::string, double> expected = ApeTimes();
  int32_t checked = 0;
  for (int32_t i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) {
    const std::string clade = Clade(box, i);
    if (!expected.count(clade)) continue;
    EXPECT_NEAR(box.GetDivergenceTime(i), expected[clade], 1e-9) << clade;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int32_t>(expected.size()));
  // The oldest time is 0.42: the axis steps by 0.1, written with two
  // decimals; the labels take three.
  EXPECT_EQ(box.DivTimeDecimals, 3);
}

// The ape fixture tree as the window's original tree.
bool ImportUltrametric(test::TTestExplorer& X) {
  auto list = std::make_unique<TTreeList>();
  std::string err;
  return list->ImportFromNewick(DivtimeFixture("ultrametric_8.nwk")) &&
         X.Model.ImportTreeList(std::move(list), "ultrametric_8.nwk", err);
}

// The clade t3,t4,t5,t7 branches at 0.144005... (ape); fixed at 100 times
// that, every node of the clock-like tree is 100 times its ape time.
TEST(TimeTreeTab, RecalibratingTimesTheOriginalTreeOnTheCalibrations) {
  test::TTestExplorer x;
  ASSERT_TRUE(ImportUltrametric(x));
  x.Ori.SetOutgroup(x.Ori.FindNodeId("OUT"), true);
  TCalibrations calibrations;
  auto c = std::make_unique<TCalibrationTime>();
  c->NodeA = "t3";
  c->NodeB = "t5";
  c->SetCalibrationCategory(ccFixedTime);
  c->SetMinTime(14.400517869034396);
  c->SetMaxTime(14.400517869034396);
  ASSERT_TRUE(x.Ori.FinalizeCalibration(*c));
  calibrations.Add(std::move(c));
  x.Model.RecalibrateDivizezo(calibrations);
  TTreeBoxDrawing& box = x.Velocron;
  EXPECT_EQ(box.TimeUnit, "Divergence Time");
  ASSERT_TRUE(x.Model.Calibrations);
  EXPECT_EQ(x.Model.Calibrations->Count(), 1);
  const auto expected = ApeTimes();
  int32_t checked = 0;
  for (int32_t i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) {
    const std::string clade = Clade(box, i);
    if (!expected.count(clade)) continue;
    EXPECT_NEAR(box.GetDivergenceTime(i), 100 * expected.at(clade), 1e-6) << clade;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(box.DivTimeDecimals, 1);  // the oldest time is 42.3, the axis step 10

  // After a name was edited the tree is not timed again; nothing changes.
  x.Ori.NamesAreChanged = true;
  EXPECT_THROW(x.Model.RecalibrateDivizezo(calibrations), EZovaError);
  EXPECT_EQ(x.Model.Calibrations->Count(), 1);
}

TEST(TimeTreeTab, TheVelocronActionNamesWhatStopsIt) {
  test::TTestExplorer x;
  ASSERT_TRUE(ImportUltrametric(x));
  x.Model.VelocronUnavailable = false;
  // No outgroup and no sequence data: only the main window's wizard can.
  EXPECT_EQ(x.Model.VelocronActionRefusal(), MsgVelocronNeedsWizard);
  EXPECT_TRUE(x.Model.VelocronUnavailable);
  x.Ori.SetOutgroup(x.Ori.FindNodeId("OUT"), true);
  EXPECT_EQ(x.Model.VelocronActionRefusal(), "");
  x.Ori.NamesAreChanged = true;
  EXPECT_EQ(x.Model.VelocronActionRefusal(), MsgNoVelocronAfterRenaming);
  // A result whose user tree did not match the data (taxa left out).
  test::TTestExplorer y;
  auto run = test::BLensRun();
  run->TaxaDroppedByUserTree = true;
  y.Model.SetData(std::move(run));
  y.Model.VelocronUnavailable = false;
  EXPECT_EQ(y.Model.VelocronActionRefusal(), MsgNoVelocronForUnresolvedTree);
  EXPECT_TRUE(y.Model.VelocronUnavailable);
}

// ---- a finished time-tree run on the time-tree tab ----

// Every inner node of the time-tree box shows Scale times ape's time of its
// clade; the number of nodes checked.
int32_t CheckApeTimes(const TTreeBoxDrawing& Box, double Scale, double Tolerance) {
  const auto expected = ApeTimes();
  int32_t checked = 0;
  for (int32_t i = Box.NoOfOTUs() + 1; i <= Box.GetNoOfNodes(); ++i) {
    const std::string clade = Clade(Box, i);
    if (!expected.count(clade)) continue;
    EXPECT_NEAR(Box.GetDivergenceTime(i), Scale * expected.at(clade), Tolerance) << clade;
    ++checked;
  }
  return checked;
}

// The time axis spans the ingroup, whichever of the root's lineages holds
// the outgroup (a likelihood run lists it first; a sort by cluster size or
// a flip puts either on top): spanning the outgroup, the axis of a
// compressed outgroup was one "0.0" beside the tips.
TEST(TimeTreeResult, TheTimeAxisSpansTheIngroupWhicheverLineageIsFirst) {
  for (const bool outgroupFirst : {false, true}) {
    SCOPED_TRACE(outgroupFirst);
    auto run = BLensRun();
    TTreeData& timed = *run->MyOriTreeList->Items(0);
    const int32_t n = timed.NoOfOTUs();
    const int32_t root = timed.RootIndex() - n;
    const TNodeData r = timed.GetNode(root);
    const bool isFirst = r.des1 < n && timed.IsOutgroupMember(r.des1);
    if (isFirst != outgroupFirst) timed.SetNode(root, r.des2, r.des1);
    test::TTestExplorer x;
    x.Model.SetData(std::move(run));
    TTreeBoxDrawing& box = x.Velocron;
    ASSERT_TRUE(box.GetIsOutgroup());
    ASSERT_NE(box.TimeAxisRoot(), nullptr);
    EXPECT_EQ(Clade(box, box.TimeAxisRoot()->Index), "t1,t2,t3,t4,t5,t6,t7,t8");
    EXPECT_EQ(CheckApeTimes(box, 1, 1e-9), 7);
  }
}

// A likelihood run draws the tree it timed, whose heights are not the
// engine's: here its outgroup branch is twenty times longer. The axis still
// ticks a few times across the engine's times (stepped by the drawn heights,
// one step passed the tree's whole age).
TEST(TimeTreeResult, TheAxisStepsAcrossTheEnginesTimesWhateverTheDrawnHeights) {
  auto run = BLensRun();
  TTreeData& drawn = *run->MyOriTreeList->Items(0);
  const int32_t out = run->MyOriTreeList->OTUNameList().IndexOf("OUT");
  ASSERT_GE(out, 0);
  drawn.SetBLen(out, 20 * drawn.GetBLen(out));
  test::TTestExplorer x;
  x.Model.SetData(std::move(run));
  const TTreeBoxDrawing& box = x.Velocron;
  double oldest = 0;
  for (int32_t i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) oldest = std::max(oldest, box.GetDivergenceTime(i));
  ASSERT_GT(box.TimeTick, 0);
  EXPECT_GE(oldest / box.TimeTick, 2);
  EXPECT_LE(oldest / box.TimeTick, 10);
}

TEST(TimeTreeResult, ABranchLengthRunShowsApesTimesBesideTheTreeItTimed) {
  test::TTestExplorer x;
  x.Model.SetData(BLensRun());
  TTreeBoxDrawing& box = x.Velocron;
  EXPECT_EQ(x.Model.Tree, &box);
  EXPECT_TRUE(x.Model.IsVelocronTree());
  EXPECT_EQ(CheckApeTimes(box, 1, 1e-9), 7);
  EXPECT_EQ(box.TimeUnit, "Relative Time");
  EXPECT_TRUE(box.ShowDivergenceTimes);
  EXPECT_TRUE(box.ShowTimeScale);
  EXPECT_FALSE(box.ShowScale);
  EXPECT_DOUBLE_EQ(box.TimeFactor, 1.0);
  // The original tab holds the tree with its own lengths, rooted on OUT.
  ASSERT_EQ(x.Ori.NoOfOTUs(), 9);
  EXPECT_TRUE(x.Ori.GetOutgroup(x.Ori.FindNodeId("OUT")));
  TTreeList given;
  ASSERT_TRUE(given.ImportFromNewick(DivtimeFixture("ultrametric_8.nwk")));
  EXPECT_NEAR(x.Ori.GetSBL(x.Ori.GetTreeIndex()), given.Items(0)->GetSBL(), 1e-12);
  EXPECT_FALSE(x.Model.GetHasCalibrations());
}

// A run that kept no engine (little bootstraps on mean branch lengths) is
// timed anew on the tree it timed: the same times.
TEST(TimeTreeResult, ARunWithoutItsEngineIsTimedAnewOnTheTreeItTimed) {
  for (double fixedAt : {0.0, 14.400517869034396}) {
    test::TTestExplorer x;
    auto run = BLensRun(fixedAt);
    VelocronResultsOf(*run).Computer.reset();
    x.Model.SetData(std::move(run));
    EXPECT_EQ(CheckApeTimes(x.Velocron, fixedAt > 0 ? 100 : 1, 1e-6), 7) << fixedAt;
  }
}

// With a fixed evolutionary rate of 2 every time is half ape's, and the axis
// counts half a time unit per unit of height; a rate of 0 (infinite times)
// is refused with its reason, nothing shown.
TEST(TimeTreeResult, AFixedRateDividesTheTimesAndARateOfZeroIsRefused) {
  test::TTestExplorer x;
  auto run = BLensRun();
  run->UseFixedEvolutionaryRate = true;
  run->FixedEvolutionaryRate = 2;
  x.Model.SetData(std::move(run));
  EXPECT_EQ(CheckApeTimes(x.Velocron, 0.5, 1e-9), 7);
  EXPECT_DOUBLE_EQ(x.Velocron.TimeFactor, 0.5);

  test::TTestExplorer y;
  run = BLensRun();
  run->UseFixedEvolutionaryRate = true;
  run->FixedEvolutionaryRate = 0;
  try {
    y.Model.SetData(std::move(run));
    ADD_FAILURE() << "a rate of 0 was shown";
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("not a positive number"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(y.Model.IsVelocronTree());
}

// Fixed at 100 times its ape time, the clade t3,t5 makes every node 100
// times its ape time; the axis counts those times.
TEST(TimeTreeResult, ACalibratedRunShowsDivergenceTimesAndItsCalibratedNode) {
  test::TTestExplorer x;
  x.Model.SetData(BLensRun(14.400517869034396));
  TTreeBoxDrawing& box = x.Velocron;
  EXPECT_EQ(CheckApeTimes(box, 100, 1e-6), 7);
  EXPECT_EQ(box.TimeUnit, "Divergence Time");
  const double factor = static_cast<double>(x.Model.VelocronComputer->GetTimeFactor());
  EXPECT_NEAR(box.TimeFactor, factor, 1e-12);
  EXPECT_GT(factor, 1);
  EXPECT_TRUE(x.Model.GetHasCalibrations());
  ASSERT_EQ(box.NumCalibrations(), 1);
  const int32_t node = box.CalibratedNodeIndices.front();
  EXPECT_EQ(Clade(box, node), "t3,t4,t5,t7");
  std::vector<double> lo, hi;
  x.Model.GetStrictClockMinMaxTimes(lo, hi);
  ASSERT_EQ(static_cast<int32_t>(lo.size()), box.GetNoOfNodes());
  EXPECT_NEAR(lo[static_cast<size_t>(node - 1)], 14.400517869034396, 1e-6);
  EXPECT_EQ(hi, lo);
  EXPECT_EQ(std::count(lo.begin(), lo.end(), 0.0), box.GetNoOfNodes() - 1);
  // A calibration from the divergence-time service gives the axis its unit.
  test::TTestExplorer y;
  auto run = BLensRun(14.400517869034396);
  run->Calibrations->GetCalibration(0)->FromChronora = true;
  y.Model.SetData(std::move(run));
  EXPECT_EQ(y.Velocron.TimeUnit, "Divergence Time (MYA)");
}

TEST(TimeTreeResult, TheTogglesActOnTheTimeTreeOnly) {
  test::TTestExplorer x;
  x.Model.SetData(BLensRun());
  TTreeBoxDrawing& box = x.Velocron;
  EXPECT_FALSE(x.Model.ToggleDivergenceTimes());
  EXPECT_FALSE(box.ShowDivergenceTimes);
  EXPECT_FALSE(box.ShowCalibratedNodeMarkers);
  EXPECT_TRUE(x.Model.ToggleDivergenceTimes());
  EXPECT_TRUE(x.Model.ToggleErrorBars());
  x.Model.SetShowTimeScale(false);
  EXPECT_FALSE(box.ShowTimeScale);
  EXPECT_FALSE(box.ShowCalibratedNodeMarkers);
  x.Model.SetTree(&x.Ori);
  const bool before = x.Ori.ShowDivergenceTimes;
  EXPECT_FALSE(x.Model.ToggleDivergenceTimes());
  EXPECT_EQ(x.Ori.ShowDivergenceTimes, before);
  // The Ratelink test runs on the shown time tree's engine.
  x.Model.SetTree(&box);
  EXPECT_NE(x.Model.RunRatelink(), nullptr);
}

// A run that left no time tree is refused before anything is shown; through
// the display set-up the reason is shown, the window and descriptor freed.
TEST(TimeTreeResult, ARunWithoutATimeTreeIsRefused) {
  test::TTestExplorer x;
  auto info = BLensRun();
  info->MyOriTreeList->Delete(0);
  info->MyOriTreeList->Delete(0);
  EXPECT_THROW(x.Model.SetData(std::move(info)), EZovaError);

  test::TScopedTreeViewRecorderFactory windows;
  info = BLensRun();
  info->MyOriTreeList.reset();
  EXPECT_NO_THROW(ShowVelocronBLenResults(std::move(info)));
  EXPECT_TRUE(windows.Windows.empty());
}

TEST(TimeTreeResult, TheDisplaySetUpHandsTheRunToAShownFittedWindow) {
  test::TScopedTreeViewRecorderFactory windows;
  for (auto show : {&ShowVelocronBLenResults, &ShowVelocronLSResults, &ShowVelocronMLResults}) {
    auto run = BLensRun();
    run->MyOriTreeList->SetIsRooted(false);
    show(std::move(run));
    test::TTreeViewRecorder& w = windows.Last();
    ASSERT_TRUE(w.AnalysisInfo);
    EXPECT_TRUE(w.Has("SetData"));
    EXPECT_TRUE(w.Has("Show"));
    EXPECT_TRUE(w.Has("Fit refresh"));
    EXPECT_EQ(w.AnalysisInfo->MyOriTreeList->NoOfTrees(), 2);
  }
  // The least-squares and likelihood runs' lists are rooted.
  EXPECT_FALSE(windows.Windows[0]->AnalysisInfo->MyOriTreeList->isRooted());
  EXPECT_TRUE(windows.Windows[1]->AnalysisInfo->MyOriTreeList->isRooted());
}

// The node-height bars reach from each node's height to the engine's
// bounds, never below 0.
TEST(TimeTreeResult, ErrorBarsAreTheEnginesHeightBounds) {
  test::TTestExplorer x;
  x.Model.SetData(BLensRun());
  TTreeBoxDrawing& box = x.Velocron;
  ASSERT_TRUE(box.HeightErrBarProc);
  const TVelocronComputer& engine = *x.Model.VelocronComputer;
  int32_t checked = 0;
  for (int32_t i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) {
    if (box.GetNode(i)->Outgroup || !box.GetNode(i)->Anc) continue;
    int32_t a = 0, b = 0;
    ASSERT_TRUE(box.FindTwoExtantTaxa(i, a, b));
    const int32_t k = engine.FindMRCA(a - 1, b - 1);
    double up = -1, down = -1;
    box.HeightErrBarProc(i, up, down);
    EXPECT_NEAR(up, static_cast<double>(engine.MaxNodeHeight(k) - engine.NodeHeight(k)), 1e-6);
    EXPECT_NEAR(down, static_cast<double>(engine.NodeHeight(k) - engine.MinNodeHeight(k)), 1e-6);
    EXPECT_GE(up, 0);
    EXPECT_GE(down, 0);
    ++checked;
  }
  EXPECT_GE(checked, 6);
}

// The time-tree export: the run's table on a page named for the tree file,
// saved as text in the file the user chose (not one named for the tree),
// or a workbook; cancelling writes nothing. The NEXUS text names every taxon.
TEST(TimeTreeResult, TheExportsWriteTheRunsTableWhereTheUserChose) {
  test::TTestExplorer x;
  auto run = BLensRun();
  const TStringList table = *run->VelocronExportLines;
  ASSERT_GT(table.Count(), 9);
  x.Model.SetData(std::move(run));
  EXPECT_EQ(x.Model.DivizezoTableLines().ToVector(), table.ToVector());
  test::TTempDir dir;
  TExportType answer = EXtext;
  std::string proposed, chosen = dir / "chosen.txt";
  TOutputPromptFunc previous =
      SetOutputPrompt([&](std::string& FileName, bool, TExportType, const TExportTypeSet&) {
        proposed = FileName;
        FileName = chosen;
        return answer;
      });
  std::vector<std::pair<std::string, std::vector<std::string>>> pages;
  const auto page = [&](const std::string& T, const std::vector<std::string>& L) { pages.emplace_back(T, L); };
  EXPECT_TRUE(x.Model.ExportDivizezo({}, page));
  EXPECT_EQ(proposed, DivtimeFixturePath("ultrametric_8-divizezo"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].first, "ultrametric_8_divizezo.txt");
  EXPECT_EQ(pages[0].second, table.ToVector());

  answer = EXtextSave;
  EXPECT_TRUE(x.Model.ExportDivizezo({}, page));
  std::ifstream saved(chosen);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(saved, line)) lines.push_back(line);
  EXPECT_EQ(lines, table.ToVector());

  answer = EXcsvSave;
  chosen = dir / "book.csv";
  EXPECT_TRUE(x.Model.ExportDivizezo({}, page));
  std::ifstream book(chosen);
  std::stringstream text;
  text << book.rdbuf();
  for (const char* taxon : {"t1", "t3", "OUT"}) EXPECT_NE(text.str().find(taxon), std::string::npos) << taxon;

  answer = EXnone;
  chosen = dir / "never.txt";
  EXPECT_FALSE(x.Model.ExportDivizezo({}, page));
  EXPECT_FALSE(std::ifstream(chosen).good());
  SetOutputPrompt(previous);

  const std::vector<std::string> nexus = x.Model.DivizezoNexusLines().ToVector();
  ASSERT_FALSE(nexus.empty());
  EXPECT_EQ(nexus[0], "#NEXUS");
  std::string all;
  for (const auto& l : nexus) all += l + "\n";
  for (const char* taxon : {"t1", "t8", "t6"}) EXPECT_NE(all.find(taxon), std::string::npos) << taxon;
}

// A session with a calibrated time tree reopens with the same times, its
// time-tree table ready in the calibrated layout, and saves the time tree
// again.
TEST(TimeTreeResult, ASessionWithATimeTreeReopensWithItsTimesAndTable) {
  test::TTempDir dir;
  const std::string file = dir / "timed.ztsx";
  std::string err;
  {
    test::TTestExplorer x;
    x.Model.SetData(BLensRun(14.400517869034396));
    ASSERT_TRUE(x.Model.SaveSession(file, err)) << err;
  }
  test::TTestExplorer y;
  y.Model.RetrieveSession(file);
  EXPECT_TRUE(y.Model.IsVelocronTree());
  EXPECT_TRUE(y.Model.SessionHasDivizezo);
  EXPECT_EQ(CheckApeTimes(y.Velocron, 100, 1e-6), 7);
  std::unique_ptr<TVelocronExportBuilder> table = y.Model.VelocronComputer->ReleaseControlOfSpreadsheetExport();
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->IsInitialized());
  EXPECT_EQ(table->GetVelocronExportType(), vetMinMaxTimes);
  // Saved again, the time tree is still there.
  const std::string again = dir / "again.ztsx";
  ASSERT_TRUE(y.Model.SaveSession(again, err)) << err;
  test::TTestExplorer z;
  z.Model.RetrieveSession(again);
  EXPECT_EQ(CheckApeTimes(z.Velocron, 100, 1e-6), 7);
}

// A little-bootstraps time tree whose replicates are all ultrametric_8: its
// box shows ape's branching times at the clades, over the run's taxa.
TEST(TimeTreeResult, ALittleBootstrapsTimeTreeShowsApesTimesInItsOwnBox) {
  const auto estimate = [] { return test::UltrametricLbsTimeTree(); };

  test::TTestExplorer x;
  x.Model.SetData(BLensRun());
  TCustomDivizezoDrawing box(nullptr);
  // A time tree over other taxa than the run's is refused.
  x.Model.AnalysisInfo()->MyOtuNames.Add("extra");
  EXPECT_THROW(x.Model.InitCustomDivizezo(box, estimate()), EZovaError);
  EXPECT_EQ(x.Model.CustomDivizezoBox, nullptr);
  x.Model.AnalysisInfo()->MyOtuNames.Delete(9);
  x.Model.InitCustomDivizezo(box, estimate());
  EXPECT_EQ(x.Model.CustomDivizezoBox, &box);
  ASSERT_EQ(box.NoOfOTUs(), 9);
  const auto ape = ApeTimes();
  int32_t checked = 0;
  for (int32_t i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) {
    const std::string clade = Clade(box, i);
    if (!ape.count(clade)) continue;
    EXPECT_NEAR(box.DivTime(i), ape.at(clade), 1e-9) << clade;
    ++checked;
  }
  EXPECT_EQ(checked, 7);
  // The time factor of a fresh estimate is 0: the box keeps its own.
  EXPECT_DOUBLE_EQ(box.TimeFactor, 1.0);

  // On the window's time-tree tab: the same times, bounds as error bars.
  x.Model.ShowLbsTimeTree(estimate());
  TTreeBoxDrawing& tab = x.Velocron;
  EXPECT_EQ(x.Model.Tree, &tab);
  EXPECT_TRUE(x.Model.IsVelocronTree());
  EXPECT_EQ(CheckApeTimes(tab, 1, 1e-9), 7);
  EXPECT_EQ(tab.TimeUnit, "Relative Time");
  for (int32_t i = tab.NoOfOTUs() + 1; i <= tab.GetNoOfNodes(); ++i) {
    double up = -1, down = -1;
    tab.HeightErrBarProc(i, up, down);
    EXPECT_GE(up, 0);
    EXPECT_GE(down, 0);
  }
  // The tab's Newick export is the ingroup with time lengths (7 decimals),
  // whatever the options: read back, every clade stands at ape's time.
  const std::string newick = x.Model.CurrentTreeNewick(TNewickExportOptions());
  TTreeList back;
  ASSERT_TRUE(back.ImportFromNewick(newick)) << newick;
  const TTreeData& read = *back.Items(0);
  const int32_t n = read.NoOfOTUs();
  EXPECT_EQ(n, 8) << "no outgroup: " << newick;
  std::vector<double> height(static_cast<size_t>(2 * n - 1), 0.0);
  std::vector<std::set<std::string>> below(static_cast<size_t>(2 * n - 1));
  for (int32_t i = 0; i < n; ++i) below[static_cast<size_t>(i)] = {back.GetOTUName(i)};
  int32_t timed = 0;
  for (int32_t k = 0; k < n - 1; ++k) {
    const int32_t v = n + k, a = read.GetNode(k).des1, b = read.GetNode(k).des2;
    height[static_cast<size_t>(v)] = height[static_cast<size_t>(a)] + read.GetBLen(a);
    EXPECT_NEAR(height[static_cast<size_t>(b)] + read.GetBLen(b), height[static_cast<size_t>(v)], 2e-7);
    below[static_cast<size_t>(v)] = below[static_cast<size_t>(a)];
    below[static_cast<size_t>(v)].insert(below[static_cast<size_t>(b)].begin(), below[static_cast<size_t>(b)].end());
    std::string key;
    for (const auto& name : below[static_cast<size_t>(v)]) key += (key.empty() ? "" : ",") + name;
    if (!ape.count(key)) continue;
    EXPECT_NEAR(height[static_cast<size_t>(v)], ape.at(key), 1e-6) << key;
    ++timed;
  }
  EXPECT_EQ(timed, 7);
  // Its NEXUS export is the time tree's own text.
  const std::vector<std::string> nexus = x.Model.DivizezoNexusLines().ToVector();
  EXPECT_EQ(nexus, dynamic_cast<const TLbsTimeTree&>(*x.Model.LbsTimeTree).GetNexusStrings());

  // Saved and reopened, the session shows the same times.
  test::TTempDir dir;
  std::string err;
  ASSERT_TRUE(x.Model.SaveSession(dir / "lbs.ztsx", err)) << err;
  test::TTestExplorer y;
  y.Model.RetrieveSession(dir / "lbs.ztsx");
  EXPECT_NE(y.Model.LbsTimeTree, nullptr);
  EXPECT_EQ(CheckApeTimes(y.Velocron, 1, 1e-9), 7);

  // A time tree over other taxa changes nothing shown.
  x.Model.AnalysisInfo()->MyOtuNames.Add("extra");
  EXPECT_THROW(x.Model.ShowLbsTimeTree(estimate()), EZovaError);
  EXPECT_EQ(CheckApeTimes(tab, 1, 1e-9), 7);
}

TEST(RatelinkPage, TheBranchLengthTestShowsItsSentenceAndScore) {
  test::TRecordingResultDisplay display;
  auto run = BLensRun();
  std::unique_ptr<TCorrelationTest> test =
      VelocronResultsOf(*run).Computer->AutomaticCorrelationTest(20);
  ASSERT_TRUE(test);
  test->Score = 0.123456;
  const std::string sentence = test->GetCaptionString();
  ShowRatelinkBLenResult(std::move(run), std::move(test));
  ASSERT_EQ(display.CaptionPages.size(), 1u);
  const test::TShownPage& page = display.CaptionPages[0];
  // The sentence is the program's own markup: "p-value &gt; 0.05" reads
  // "p-value > 0.05", not escaped once more.
  EXPECT_NE(page.Html.find(sentence), std::string::npos) << page.Html;
  EXPECT_EQ(page.Html.find("&amp;gt;"), std::string::npos);
  EXPECT_NE(page.Html.find("0.1235"), std::string::npos);
  EXPECT_NE(page.Html.find("taken from the user-provided tree"), std::string::npos);
  EXPECT_EQ(page.Width, 750);
  EXPECT_EQ(page.Height, 350);

  // A NaN score reads "NAN".
  TAnalysisInfo info;
  TCorrelationTest nan({}, {}, {}, {});
  nan.Score = std::numeric_limits<long double>::quiet_NaN();
  EXPECT_NE(RatelinkCaptionHtml(info, nan, nullptr).find("NAN"), std::string::npos);
}

}  // namespace
}  // namespace zova
