// The divergence-time launchers end to end: times from the branch lengths
// of a tree file, from least-squares branch lengths of a user tree on
// sequences and after a likelihood fit, and the Ratelink test. Times are
// checked against ape's branching.times and the least-squares
// lengths against lm.fit(phangorn::designTree(tree), d) (fixtures made by
// tests/fixtures/divtime/make_fixtures.R and
// tests/fixtures/launch/make_velocron_ls_fixture.R).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "analysis/velocron_results.h"
#include "common/analysis_kinds.h"
#include "common/number_format.h"
#include "data/input_dist_data.h"
#include "launch/launch_support.h"
#include "launch/velocron_launchers.h"
#include "launch_test_support.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ep_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/file_dialogs.h"
#include "platform/spreadsheet.h"
#include "results/caption_test_support.h"
#include "results/captions/tree_captions.h"
#include "table_writer/excel_write.h"
#include "divtime/velocron_export_builder.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "trees/tree_session.h"

namespace zova {
namespace {

using test::LaunchTest;

std::string Fixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/" + Name; }

// "clade<TAB>value" lines: the clade's tips sorted and comma separated.
std::map<std::string, double> ReadCladeValues(const std::string& Path) {
  std::map<std::string, double> Values;
  std::ifstream In(Path);
  std::string Line;
  while (std::getline(In, Line)) {
    const auto Tab = Line.find('\t');
    if (Tab != std::string::npos) Values[Line.substr(0, Tab)] = std::stod(Line.substr(Tab + 1));
  }
  return Values;
}

// Every internal node's tips (sorted, comma separated) with its height in
// Tree: the branch lengths down its first descendants to a tip.
std::map<std::string, double> CladeHeights(const TTreeData& Tree, const TStringList& Names) {
  const int32_t n = Tree.NoOfOTUs();
  std::map<std::string, double> Heights;
  for (int32_t k = 0; k < n - 1; ++k) {
    std::set<std::string> Tips;
    std::vector<int32_t> Stack{n + k};
    while (!Stack.empty()) {
      const int32_t v = Stack.back();
      Stack.pop_back();
      if (v < n) {
        Tips.insert(Names[v]);
      } else {
        Stack.push_back(Tree.GetNode(v - n).des1);
        Stack.push_back(Tree.GetNode(v - n).des2);
      }
    }
    double h = 0;
    for (int32_t v = n + k; v >= n; v = Tree.GetNode(v - n).des1) h += Tree.GetBLen(Tree.GetNode(v - n).des1);
    std::string Key;
    for (const std::string& t : Tips) Key += (Key.empty() ? "" : ",") + t;
    Heights[Key] = h;
  }
  return Heights;
}

// The engine node's tips, sorted and joined by commas.
std::string CladeKey(const TVelocronTreeNode* Node, const TStringList& Names) {
  std::set<std::string> Tips;
  std::vector<const TVelocronTreeNode*> Stack{Node};
  while (!Stack.empty()) {
    const TVelocronTreeNode* v = Stack.back();
    Stack.pop_back();
    if (!v->des1) {
      Tips.insert(Names[v->index]);
    } else {
      Stack.push_back(v->des1);
      Stack.push_back(v->des2);
    }
  }
  std::string Key;
  for (const std::string& t : Tips) Key += (Key.empty() ? "" : ",") + t;
  return Key;
}

// Every internal node's tips with the engine's divergence time.
std::map<std::string, double> CladeTimes(const TVelocronComputer& Engine, const TStringList& Names) {
  std::map<std::string, double> Times;
  for (int32_t i = 0; i < Engine.NumNodes(); ++i) {
    const TVelocronTreeNode* Node = Engine.GetNode(i);
    if (!Node->des1) continue;
    Times[CladeKey(Node, Names)] = static_cast<double>(Engine.DivTime(Node->index));
  }
  return Times;
}

bool HasValue(const TAnalysisInfo& Info, const std::string& Name) {
  auto* Summary = dynamic_cast<const TBasicAnalysisSummary*>(Info.AnalysisSummary.get());
  if (!Summary) return false;
  for (const std::string& v : Summary->CalculatedValues)
    if (v.rfind(Name + "=", 0) == 0) return true;
  return false;
}

// The topology of ultrametric_8 without its lengths.
std::string ReadFixture8() {
  std::ifstream In(Fixture("divtime/ultrametric_8.nwk"));
  std::string Newick, Plain;
  std::getline(In, Newick);
  for (size_t i = 0; i < Newick.size(); ++i) {
    if (Newick[i] == ':') {
      while (i + 1 < Newick.size() && Newick[i + 1] != ',' && Newick[i + 1] != ')' && Newick[i + 1] != ';') ++i;
      continue;
    }
    Plain += Newick[i];
  }
  return Plain + "\n";
}

class VelocronLaunch : public LaunchTest {
 protected:
  std::string Write(const std::string& Name, const std::string& Text) {
    const std::string File = Scratch / Name;
    std::ofstream(File) << Text;
    return File;
  }
  // The branch-length launcher on TreeFile with the given groups and
  // calibration files (empty: none); the rate-ratio question is answered
  // with Ratio. Pumps until something is shown.
  void RunBLens(TDistTreeDlgOption Kind, const std::string& TreeFile, const std::string& Groups,
                const std::string& Calibrations = {}, const std::vector<std::string>& Ratio = {"20"}) {
    for (const std::string& r : Ratio) Files.PushAnswer(r);
    const size_t Shown = Recorder.Count() + Dialogs.Shown().size();
    {
      TProcessPack Pack;
      Pack.AddProcessType(Kind == dtdoRatelinkBlens ? ppRatelinkBlens : ppVelocronBLens);
      Pack.TreeFileName = TreeFile;
      Pack.GroupsFileName = Groups;
      Pack.CalibrationFileName = Calibrations;
      ProcessPhylogenyBLensCommand(Kind, Pack);
    }
    WaitUntil([&] { return Recorder.Count() + Dialogs.Shown().size() > Shown; }, 30000);
  }
  TScopedRecordingFileDialogs Files;
};

TEST_F(VelocronLaunch, TimesFromTheBranchLengthsOfAnUltrametricTreeAreApesBranchingTimes) {
  const std::string Groups = Write("groups.txt", "OUT=outgroup\n");
  RunBLens(dtdoVelocronBLens, Fixture("divtime/ultrametric_8.nwk"), Groups);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowVelocronBLenResults");
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  ASSERT_EQ(Info.MyOriTreeList->NoOfTrees(), 2);  // the time tree in front of the input tree
  const auto Expected = ReadCladeValues(Fixture("divtime/ultrametric_8.times"));
  const auto Heights = CladeHeights(*Info.MyOriTreeList->Items(0), Info.MyOtuNames);
  for (const auto& [Clade, Time] : Expected) {
    ASSERT_TRUE(Heights.count(Clade)) << Clade;
    EXPECT_NEAR(Heights.at(Clade), Time, 1e-9) << Clade;
  }
  const TVelocronRunResults* Results = FindVelocronResults(Info);
  ASSERT_TRUE(Results && Results->Computer);
  EXPECT_GT(Results->NexusExport.Count(), 0);
  ASSERT_TRUE(Info.VelocronExportLines);
  EXPECT_GT(Info.VelocronExportLines->Count(), 0);
  EXPECT_TRUE(HasValue(Info, "Ratelink Score"));
  EXPECT_TRUE(HasValue(Info, "Ratelink P-value"));
  EXPECT_EQ(Info.ClockType, ctLocal);
  // The rate-ratio question asked once, with its words.
  ASSERT_EQ(Files.Calls().size(), 1u);
  EXPECT_EQ(Files.Calls()[0].Caption, "Maximum Relative Rate Ratio");
}

TEST_F(VelocronLaunch, AnIngroupRootFixedAt100ScalesApesBranchingTimes) {
  // A clock tree anchored at its ingroup root: every time is the branching
  // time times 100 over the root's.
  const std::string Groups = Write("groups.txt", "OUT=outgroup\n");
  const std::string Calibrations = Write("calibrations.txt", "!IngroupRoot Time=100;\n");
  RunBLens(dtdoVelocronBLens, Fixture("divtime/ultrametric_60.nwk"), Groups, Calibrations);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  const auto Branching = ReadCladeValues(Fixture("divtime/ultrametric_60.times"));
  double Root = 0;
  for (const auto& [Clade, Time] : Branching) Root = std::max(Root, Time);
  ASSERT_TRUE(FindVelocronResults(Info) && FindVelocronResults(Info)->Computer);
  const auto Times = CladeTimes(*FindVelocronResults(Info)->Computer, Info.MyOtuNames);
  ASSERT_EQ(Branching.size(), 59u);
  for (const auto& [Clade, Time] : Branching) {
    ASSERT_TRUE(Times.count(Clade)) << Clade;
    EXPECT_NEAR(Times.at(Clade), Time * 100 / Root, 1e-9) << Clade;
  }
}

TEST_F(VelocronLaunch, DatedTipsGiveRsRootToTipLine) {
  // The sampling dates as calendar days in a calibration file: the rate
  // (root-to-tip distance per year) is R's lm slope within what rounding
  // the dates to whole days allows.
  std::ifstream Dates(Fixture("divtime/dated_tips.dates"));
  std::string Lines, Name;
  long double Year = 0;
  while (Dates >> Name >> Year)
    Lines += "!Taxon='" + Name + "' sampleTime=" + FloatTimeToDateString(Year, "yyyy-mm-dd") + ";\n";
  std::ifstream Lm(Fixture("divtime/dated_tips.lm"));
  double Slope = 0, Intercept = 0;
  Lm >> Slope >> Intercept;
  const std::string Groups = Write("groups.txt", "OUT=outgroup\n");
  RunBLens(dtdoVcdtBlens, Fixture("divtime/dated_tips.nwk"), Groups, Write("dates.txt", Lines));
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TVelocronRunResults* Results = FindVelocronResults(*Recorder.Trees[0].Info);
  ASSERT_TRUE(Results && Results->Computer);
  EXPECT_TRUE(Results->Computer->IsSamplingTime());
  EXPECT_NEAR(static_cast<double>(Results->Computer->GetTipDateSlope()), Slope, 0.01 * Slope);
}

TEST_F(VelocronLaunch, RatelinkOnBranchLengthsShowsItsTestAndLeavesTheTreeList) {
  const std::string Groups = Write("groups.txt", "OUT=outgroup\n");
  RunBLens(dtdoRatelinkBlens, Fixture("divtime/rates_40.nwk"), Groups);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowRatelinkBLenResult");
  ASSERT_EQ(Recorder.Ratelinks.size(), 1u);
  ASSERT_NE(Recorder.Ratelinks[0], nullptr);
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  EXPECT_EQ(Info.MyOriTreeList->NoOfTrees(), 1);
  EXPECT_TRUE(HasValue(Info, "Ratelink Score"));
}

// A run whose engine fails says why in the failure's own words and shows no
// result: never an empty error, and never a Ratelink page without a test.
TEST_F(VelocronLaunch, AFailedRunSaysWhyAndShowsNothing) {
  // Every taxon in the outgroup: the engine has no ingroup to time.
  const std::string Groups = Write("groups.txt", "A=outgroup\nB=outgroup\nC=outgroup\n");
  const std::string Tree = Write("tree.nwk", "((A:0.1,B:0.2):0.3,C:0.4);\n");
  for (TDistTreeDlgOption Kind : {dtdoVelocronBLens, dtdoRatelinkBlens}) {
    Dialogs.Clear();
    RunBLens(Kind, Tree, Groups);
    ASSERT_EQ(Messages().size(), 1u) << Kind;
    // The failure's own words, no exception class ("Error (Exception) in ...").
    EXPECT_EQ(Messages()[0].find("Error ("), std::string::npos) << Messages()[0];
    EXPECT_EQ(Messages()[0].find("Exception"), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find("every taxon is marked as outgroup"), std::string::npos) << Messages()[0];
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(AllProgressWindowsGone());
  }
}

// A stop while the calibration densities are sampled stops the replicates:
// the run ends within a second, as a stop (no error, no result).
TEST_F(VelocronLaunch, AStopDuringDensitySamplingEndsTheRunWithinASecond) {
  const std::string Groups = Write("groups.txt", "OUT=outgroup\n");
  const std::string Calibrations = Write("densities.txt",
                                         "!IngroupRoot Distribution=normal mean=100 stddev=10;\n"
                                         "!MRCA='a' TaxonA='t14' TaxonB='t22' Distribution=normal mean=20 stddev=2;\n");
  const int32_t Live = TZOVAThread::LiveCount();
  Files.PushAnswer("20");
  {
    TProcessPack Pack;
    Pack.AddProcessType(ppVelocronBLens);
    Pack.TreeFileName = Fixture("divtime/ultrametric_60.nwk");
    Pack.GroupsFileName = Groups;
    Pack.CalibrationFileName = Calibrations;
    ProcessPhylogenyBLensCommand(dtdoVelocronBLens, Pack);
  }
  WaitUntil([] { return false; }, 150);
  ASSERT_GT(TZOVAThread::LiveCount(), Live) << "the run ended before it could be stopped";
  ASSERT_FALSE(Views.empty());
  Dialogs.PushReply(mrYes);
  const auto Asked = std::chrono::steady_clock::now();
  Views.back()->Owner->Stop();
  ASSERT_TRUE(WaitUntil([&] { return TZOVAThread::LiveCount() == Live; }, 5000));
  EXPECT_LT(std::chrono::steady_clock::now() - Asked, std::chrono::seconds(1));
  EXPECT_TRUE(Recorder.Trees.empty());
  ASSERT_EQ(Messages().size(), 1u) << ::testing::PrintToString(Messages());  // the stop question only
  EXPECT_EQ(Messages()[0], "Do you want to abort the process?");
  EXPECT_TRUE(AllProgressWindowsGone());
}

// A likelihood run that fails is reported as a failure with its message,
// never shown as a result.
TEST_F(VelocronLaunch, AFailedLikelihoodRunIsAFailure) {
  auto Info = NewLaunchDescriptor(dtdoVelocronML, nullptr);
  Info->MyDistPack = std::make_unique<TDistPack>();
  Info->MyTreePack = std::make_unique<TTreePack>();
  auto List = std::make_unique<TTreeList>();
  ASSERT_TRUE(List->ImportFromNewick("((A:0.1,B:0.2):0.1,(C:0.3,D:0.1):0.1);"));
  List->MarkTaxonAsOutgroupMember("D");
  List->MarkTaxonAsOutgroupMember("C");
  Info->SetMyOriTreeList(std::move(List));  // and no sequences to fit
  EstimateRelativeDivTimes(Info);
  ASSERT_EQ(Info, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return !Messages().empty(); }, 10000));
  EXPECT_NE(Messages()[0].find("Failed to initialize TVelocronMLThread"), std::string::npos) << Messages()[0];
  EXPECT_TRUE(Recorder.Trees.empty());
  EXPECT_TRUE(!MultiThreadedCalcRunning.load() && NumSingleThreadedMLRuns.load() == 0);
}

TEST_F(VelocronLaunch, BadInputOfTheBranchLengthLauncherIsNamed) {
  const std::string Groups = Write("groups.txt", "C=outgroup\n");
  const std::string NoLengths = Write("nolengths.nwk", "((A,B),C);\n");
  const std::string Good = Write("good.nwk", "(A:0.1,B:0.2,C:0.4);\n");  // unrooted: no outgroup to guess
  const std::string Mixed = Write("mixed.txt",
                                  "!MRCA='ab' TaxonA='A' TaxonB='B' MinTime=1 MaxTime=2;\n"
                                  "!Taxon='C' sampleTime=2001-01-01;\n");
  struct TCase {
    std::string Tree, Groups, Calibrations, Message;
  };
  const std::vector<TCase> Cases = {
      {Scratch / "missing.nwk", Groups, "",
       "The analysis was aborted because the specified tree file was not found. Tree file: "},
      {NoLengths, Groups, "", "ZOVA did not find branch lengths in the newick file"},
      {Good, "", "", "The divizezo analysis requires that an outgroup be defined"},
      {Good, Groups, Mixed, "cannot mix tip dates with divergence times"},
  };
  for (const TCase& c : Cases) {
    Dialogs.Clear();
    RunBLens(dtdoVelocronBLens, c.Tree, c.Groups, c.Calibrations);
    ASSERT_EQ(Messages().size(), 1u) << c.Message;
    EXPECT_NE(Messages()[0].find(c.Message), std::string::npos) << Messages()[0];
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(AllProgressWindowsGone()) << c.Message;
  }
}

// The sequence launchers on the first eight woodmouse sequences, No0908S
// the outgroup, with the user tree of the least-squares fixture.
class VelocronSeqLaunch : public VelocronLaunch {
 protected:
  void SetUp() override {
    VelocronLaunch::SetUp();
    auto Seqs = ReadFasta(Fixture("app/woodmouse.fas"));
    Seqs.resize(8);
    LoadSequences(Seqs, false, {{"No0908S", "outgroup"}});
    for (const auto& s : Seqs) Order.push_back(s.first);
    TreeFile = Write("user.nwk", "(((No0909S,No0912S),No305),(No304,No306),((No0906S,No0910S),No0908S));\n");
  }
  void RunWithTree(const std::vector<TProcessType>& Types, test::TOptionChoices Choices,
                   const std::string& Calibrations = {}) {
    const std::string File = TreeFile;
    Dialog->SetScript([File, Choices](TAnalysisPrefs& P) { return test::WithTreeFile(P, File, Choices); });
    const size_t Shown = Recorder.Count() + Dialogs.Shown().size();
    {
      TProcessPack Pack;
      for (TProcessType t : Types) Pack.AddProcessType(t);
      Pack.CalibrationFileName = Calibrations;
      Pack.PerformAnalysis();
    }
    WaitUntil([&] { return Recorder.Count() + Dialogs.Shown().size() > Shown; }, 60000);
  }
  bool Uncounted() const { return !MultiThreadedCalcRunning.load() && NumSingleThreadedMLRuns.load() == 0; }
  std::vector<std::string> Order;
  std::string TreeFile;
};

TEST_F(VelocronSeqLaunch, LeastSquaresLengthsAreRsAndTheTimeTreeIsBuiltOnThem) {
  RunWithTree({ppVelocronLS}, {{"Model/Method", "p-distance"}, {"Gaps/Missing Data", "Complete deletion"}});
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowVelocronLSResults");
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  ASSERT_EQ(Info.MyOriTreeList->NoOfTrees(), 2);
  // The input tree behind the time tree carries the least-squares lengths.
  const auto Splits = test::TreeSplits(*Info.MyOriTreeList->Items(1), Info.MyOtuNames, Order);
  const auto Expected = ReadCladeValues(Fixture("launch/velocron_ls_ols.txt"));
  ASSERT_EQ(Splits.size(), Expected.size());
  for (const auto& [Bits, Length] : Expected) {
    ASSERT_TRUE(Splits.count(Bits)) << Bits;
    EXPECT_NEAR(Splits.at(Bits), Length, 1e-9) << Bits;
  }
  // The time tree is the engine's on those lengths, rooted on the outgroup.
  TTreeData Fitted(Info.MyOriTreeList->NoOfOTUs(), true, false, false);
  Fitted.Assign(*Info.MyOriTreeList->Items(1));
  TVelocronComputer Engine;
  auto Direct = Engine.ComputeVelocronBLens(Fitted, 20);
  ASSERT_TRUE(Direct) << Engine.GetMessages().Text();
  const auto Want = CladeHeights(*Direct, Info.MyOtuNames);
  const auto Got = CladeHeights(*Info.MyOriTreeList->Items(0), Info.MyOtuNames);
  for (const auto& [Clade, Height] : Want) {
    if (Clade.find("No0908S") != std::string::npos) continue;  // the root joins the outgroup
    ASSERT_TRUE(Got.count(Clade)) << Clade;
    EXPECT_NEAR(Got.at(Clade), Height, 1e-12) << Clade;
  }
  EXPECT_TRUE(HasValue(Info, "Ratelink Score"));
}

TEST_F(VelocronSeqLaunch, LikelihoodTimesShowTheTimeTreeThenTheFitAndUncountTheRun) {
  RunWithTree({ppVelocronML}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}});
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowVelocronMLResults");
  // Outside developer mode the display gets no Ratelink test.
  ASSERT_EQ(Recorder.Ratelinks.size(), 1u);
  EXPECT_EQ(Recorder.Ratelinks[0], nullptr);
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  ASSERT_EQ(Info.MyOriTreeList->NoOfTrees(), 2);
  EXPECT_TRUE(Info.MyOriTreeList->Items(1)->isSE());
  EXPECT_FALSE(Info.LogLikelihoodWithoutClock.empty());
  EXPECT_TRUE(HasValue(Info, "Ratelink Score"));
  ASSERT_TRUE(FindVelocronResults(Info));
  EXPECT_GT(FindVelocronResults(Info)->NexusExport.Count(), 0);
  EXPECT_TRUE(Uncounted());
}

// A likelihood time tree reports the log likelihood of the fit without the
// clock, IQ-TREE 2's for the same data, tree and model
// (tests/fixtures/launch/velocron_ml_fit_iqtree.sh), also once its
// descriptor and analyzer have been through a tree session: the caption of
// the reopened result is the caption of the run.
TEST_F(VelocronSeqLaunch, TheLogLikelihoodOfTheCaptionIsTheFitWithoutTheClockAlsoAfterASession) {
  RunWithTree({ppVelocronML}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}});
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  auto* Analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  ASSERT_NE(Analyzer, nullptr);
  std::ifstream In(Fixture("launch/velocron_ml_fit_iqtree.txt"));
  std::string Model;
  double IqTree = 0;
  ASSERT_TRUE(In >> Model >> IqTree);
  test::TFakeTreeBox Box;
  Box.BoxType = tttVelocronTree;
  const std::string Run = GenerateVelocronCaption(Info, Box, Analyzer);
  const std::string Lead = "The estimated log likelihood of the tree is ";
  const size_t At = Run.find(Lead);
  ASSERT_NE(At, std::string::npos) << Run;
  std::string Shown = Run.substr(At + Lead.size(), Run.find(". ", At + Lead.size()) - At - Lead.size());
  std::erase(Shown, ',');
  EXPECT_NEAR(std::stod(Shown), IqTree, 0.01) << Run;

  // As the tree session keeps them: the descriptor, its option packs, the analyzer.
  std::stringstream Session;
  Info.WriteToFile(Session, TreeSessionVersion);
  ASSERT_TRUE(Info.MyTreePack && Info.MyDistPack);
  Info.MyTreePack->WriteToFile(Session);
  Info.MyDistPack->WriteToFile(Session);
  Analyzer->WriteToFile(Session);
  TAnalysisInfo Reopened;
  Reopened.ReadFromFile(Session, TreeSessionVersion);
  Reopened.MyTreePack = std::make_unique<TTreePack>();
  Reopened.MyTreePack->ReadFromFile(Session);
  Reopened.MyDistPack = std::make_unique<TDistPack>();
  Reopened.MyDistPack->ReadFromFile(Session);
  TMLTreeAnalyzer ReopenedAnalyzer(nullptr, nullptr, nullptr);
  ReopenedAnalyzer.ReadFromFile(Session, TreeSessionVersion, true, Reopened.MyOutgroupMembersArray());
  EXPECT_EQ(GenerateVelocronCaption(Reopened, Box, &ReopenedAnalyzer), Run);
}

// The little-bootstraps time tree as one launch, from the likelihood
// time-tree options with "Subsampling (fast)": the launcher starts the run on
// the given tree, the replicates fit it, the tree is timed, and the
// completion hands the result to the display. With the replicate-timing
// switch the time tree pooled over every replicate goes with it (its table
// as "Divergence Times"); without it the single timing puts its time tree in
// front of the fitted tree. Nothing stays counted either way.
TEST_F(VelocronSeqLaunch, LittleBootstrapsTimeTheGivenTreeAndHandTheTimeTreeToTheDisplay) {
  EnableSubsamplingAnalyses = true;
  const bool Saved = DoBootstrapReplicateTiming.load();
  for (const bool Replicates : {true, false}) {
    SCOPED_TRACE(Replicates ? "every replicate timed" : "one timing");
    Recorder.Trees.clear();
    Recorder.TextPages.clear();
    Dialogs.Clear();
    DoBootstrapReplicateTiming = Replicates;
    RunWithTree({ppVelocronML}, {{"Model/Method", "Jukes-Cantor model"},
                                 {"Variance Estimation Method", "Subsampling (fast)"},
                                 {"Number of Threads", "2"}});
    DoBootstrapReplicateTiming = Saved;
    ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
    const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
    EXPECT_EQ(Info.InitialUsrOperation, dtdoLbsTiming);
    ASSERT_TRUE(Info.LittleBootstrapsSummary);
    EXPECT_TRUE(Uncounted());
    bool Table = false;
    for (const auto& Page : Recorder.TextPages) Table = Table || Page.second == "Divergence Times";
    if (Replicates) {
      EXPECT_EQ(Recorder.Trees[0].Call, "ShowLittleBootstrapsTimeTree");
      ASSERT_EQ(Recorder.LbsTimeTrees.size(), 1u);
      const TLittleBootstrapsDivizezo& Time = *Recorder.LbsTimeTrees[0];
      EXPECT_EQ(Time.GetNumOtus(), 8);
      EXPECT_GT(Time.GetIngroupRootDivTime(), 0.0);
      EXPECT_TRUE(Table);
      // The ingroup's Newick text leaves the outgroup out.
      const std::string Newick = Time.GetNewickNoOutgroup(false);
      EXPECT_EQ(Newick.find("No0908S"), std::string::npos) << Newick;
      EXPECT_NE(Newick.find("No0909S"), std::string::npos) << Newick;
    } else {
      EXPECT_EQ(Recorder.Trees[0].Call, "ShowLittleBootstrapsMLTree");
      ASSERT_EQ(Info.MyOriTreeList->NoOfTrees(), 2);
      EXPECT_FALSE(Table);
    }
    // The result keeps the given topology.
    const auto Given = test::TreeSplits(*Info.MyOriTreeList->Items(Info.MyOriTreeList->NoOfTrees() - 1),
                                        Info.MyOtuNames, Order);
    TTreeList User;
    ASSERT_TRUE(User.ImportFromNewick(
        "(((No0909S,No0912S),No305),(No304,No306),((No0906S,No0910S),No0908S));", &Info.MyOtuNames));
    std::set<std::string> Want, Got;
    for (const auto& [Bits, Length] : test::TreeSplits(*User.Items(0), Info.MyOtuNames, Order)) Want.insert(Bits);
    for (const auto& [Bits, Length] : Given) Got.insert(Bits);
    EXPECT_EQ(Got, Want);
  }
  Recorder.LbsTimeTrees.clear();
  EnableSubsamplingAnalyses = false;
}

TEST_F(VelocronSeqLaunch, TipDatesAfterALikelihoodFitGiveADatedTimeTree) {
  std::string Lines;
  for (size_t i = 0; i < Order.size(); ++i)
    Lines += "!Taxon='" + Order[i] + "' sampleTime=" + std::to_string(2000 + i) + "-06-01;\n";
  RunWithTree({ppVcdtMl}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}},
              Write("dates.txt", Lines));
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowVelocronMLResults");
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  auto* Analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  ASSERT_TRUE(Analyzer && Analyzer->MLTree);
  const TVelocronComputer& Engine = Analyzer->MLTree->Clock();
  EXPECT_TRUE(Engine.IsSamplingTime());
  // Every ancestor lies before the latest sample.
  for (const auto& [Clade, Time] : CladeTimes(Engine, Info.MyOtuNames))
    if (Clade.find("No0908S") == std::string::npos) {
      EXPECT_LT(Time, 2007.5) << Clade;
    }
  EXPECT_TRUE(Uncounted());
}

TEST_F(VelocronSeqLaunch, RatelinkAfterALikelihoodFitShowsItsTest) {
  RunWithTree({ppRatelinkML}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}});
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowRatelinkMLResult");
  ASSERT_EQ(Recorder.Ratelinks.size(), 1u);
  EXPECT_NE(Recorder.Ratelinks[0], nullptr);
  // The fitted tree replaces the user's.
  EXPECT_EQ(Recorder.Trees[0].Info->MyOriTreeList->NoOfTrees(), 1);
  EXPECT_TRUE(Uncounted());
}

TEST_F(VelocronSeqLaunch, BadCalibrationFilesAndFailedAnchoringSayWhyAndUncount) {
  struct TCase {
    std::string Name, Lines, Message;
  };
  const std::vector<TCase> Cases = {
      // Nothing to time by: said, not silently dropped.
      {"empty", "", "The calibration file holds neither divergence-time calibrations nor tip dates"},
      {"mixed", "!MRCA='a' TaxonA='No305' TaxonB='No0909S' MinTime=1 MaxTime=2;\n!Taxon='No304' sampleTime=2001-01-01;\n",
       "cannot mix tip dates with divergence times"},
      // A descendant older than its ancestor can be: no time tree.
      {"contradicting",
       "!MRCA='young' TaxonA='No0909S' TaxonB='No0912S' MinTime=50 MaxTime=60;\n!IngroupRoot MinTime=10 MaxTime=20;\n",
       "time constraints"},
  };
  for (const TCase& c : Cases) {
    Dialogs.Clear();
    const std::string File = Write(c.Name + ".txt", c.Lines);
    RunWithTree({ppVelocronML}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}}, File);
    ASSERT_FALSE(Messages().empty()) << c.Name;
    EXPECT_NE(Messages().back().find(c.Message), std::string::npos) << c.Name << ": " << Messages().back();
    EXPECT_TRUE(Recorder.Trees.empty()) << c.Name;
    EXPECT_TRUE(Uncounted()) << c.Name;
    EXPECT_TRUE(AllProgressWindowsGone()) << c.Name;
  }
}

TEST_F(VelocronLaunch, TheEvolutionaryProbabilityTimeTreeIsVelocrons) {
  // Sisters of lengths 0.1 and 0.4 meet at their geometric mean, 0.2.
  TEpTimeTreeMaker Maker = SetEpTimeTreeMaker({});
  SetEpTimeTreeMaker(Maker);
  ASSERT_TRUE(Maker);
  TTreeList List;
  ASSERT_TRUE(List.ImportFromNewick("((A:0.1,B:0.4):0.2,OUT:0.6);"));
  List.MarkTaxonAsOutgroupMember("OUT");
  auto Timed = Maker(*List.Items(0), 20);
  ASSERT_TRUE(Timed);
  const auto Heights = CladeHeights(*Timed, List.OTUNameList());
  ASSERT_TRUE(Heights.count("A,B"));
  EXPECT_NEAR(Heights.at("A,B"), 0.2, 1e-12);
  // A tree that cannot be timed says why.
  TTreeList Flat;
  ASSERT_TRUE(Flat.ImportFromNewick("((A:0,B:0):0,OUT:0);"));
  Flat.MarkTaxonAsOutgroupMember("OUT");
  EXPECT_THROW(Maker(*Flat.Items(0), 20), EZovaError);
}

TEST_F(VelocronSeqLaunch, WithoutAnOutgroupNothingStarts) {
  auto Seqs = ReadFasta(Fixture("app/woodmouse.fas"));
  Seqs.resize(8);
  LoadSequences(Seqs);  // no groups
  for (TProcessType Type : {ppVelocronLS, ppVelocronML}) {
    Dialogs.Clear();
    RunWithTree({Type}, {});
    ASSERT_FALSE(Messages().empty()) << Type;
    EXPECT_NE(Messages().back().find("The divizezo analysis requires that an outgroup be defined"), std::string::npos)
        << Messages().back();
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(Uncounted());
    EXPECT_TRUE(AllProgressWindowsGone());
  }
}

TEST_F(VelocronLaunch, LeastSquaresTimesOfDistanceDataOfAClockTreeAreApesBranchingTimes) {
  // Distance data: ape's cophenetic distances of ultrametric_8 (additive, so
  // least squares gives back the tree's lengths and the times its heights).
  std::map<std::pair<std::string, std::string>, double> Pairs;
  std::vector<std::string> Taxa;
  {
    std::ifstream In(Fixture("divtime/ultrametric_8.cophenetic"));
    std::string a, b;
    double d = 0;
    while (In >> a >> b >> d) {
      Pairs[{a, b}] = d;
      if (std::find(Taxa.begin(), Taxa.end(), a) == Taxa.end()) Taxa.push_back(a);
    }
  }
  auto Data = std::make_unique<TD_InputDistdata>();
  for (const std::string& a : Taxa) {
    PArrayOfDouble Row = NewDistArray(static_cast<int32_t>(Taxa.size()));
    for (size_t k = 0; k < Taxa.size(); ++k) Row[k] = Pairs.at({a, Taxa[k]});
    Data->AddTaxon(a, std::move(Row), a == "OUT" ? "outgroup" : "");
  }
  Data->Initialize();
  SetActiveDistData(std::move(Data));
  const std::string Tree = Write("user.nwk", ReadFixture8());
  Dialog->SetScript([Tree](TAnalysisPrefs& P) { return test::WithTreeFile(P, Tree, {}); });
  Perform({ppVelocronLS});
  WaitUntil([&] { return Recorder.Count() + Dialogs.Shown().size() > 0; }, 30000);
  FreeActiveDistData();
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowVelocronLSResults");
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  const auto Heights = CladeHeights(*Info.MyOriTreeList->Items(0), Info.MyOtuNames);
  for (const auto& [Clade, Time] : ReadCladeValues(Fixture("divtime/ultrametric_8.times"))) {
    ASSERT_TRUE(Heights.count(Clade)) << Clade;
    EXPECT_NEAR(Heights.at(Clade), Time, 1e-9) << Clade;
  }
}

// Sequences that evolved on a strict clock at 0.005 substitutions per site
// per year, sampled between 1990 and 2020, their ingroup root in 1960
// (tests/fixtures/launch/make_dated_tips_fixture.R). treetime's figures on
// the same data are kept beside (dated_clock.treetime, 1.3 % and 3.9 years
// off): the time trees by least squares and by likelihood must find the
// rate within 5 % and the root's year within 10 % of its age (6 years).
class VelocronDatedLaunch : public VelocronSeqLaunch {
 protected:
  void SetUp() override {
    VelocronLaunch::SetUp();
    LoadSequences(ReadFasta(Fixture("launch/dated_clock.fas")), false, {{"OUT", "outgroup"}});
    std::ifstream Tree(Fixture("launch/dated_clock.nwk"));
    std::string Newick;
    std::getline(Tree, Newick);
    TreeFile = Write("dated.nwk", Newick + "\n");
    std::ifstream Dates(Fixture("launch/dated_clock.dates"));
    std::string Name;
    long double Year = 0;
    while (Dates >> Name >> Year) {
      DateLines += "!Taxon='" + Name + "' sampleTime=" + FloatTimeToDateString(Year, "yyyy-mm-dd") + ";\n";
      Ingroup.push_back(Name);
    }
    std::sort(Ingroup.begin(), Ingroup.end());
    std::ifstream Truth(Fixture("launch/dated_clock.truth"));
    std::string Key;
    double Value = 0;
    while (Truth >> Key >> Value) (Key == "rate" ? Rate : RootYear) = Value;
  }
  // The ingroup root's year in Engine's times.
  double IngroupRootYear(const TVelocronComputer& Engine, const TStringList& Names) const {
    std::string Key;
    for (const std::string& t : Ingroup) Key += (Key.empty() ? "" : ",") + t;
    const auto Times = CladeTimes(Engine, Names);
    return Times.count(Key) ? Times.at(Key) : 0.0;
  }
  void ExpectTruth(const TVelocronComputer& Engine, const TStringList& Names) const {
    EXPECT_TRUE(Engine.IsSamplingTime());
    EXPECT_NEAR(static_cast<double>(Engine.GetTipDateSlope()), Rate, 0.05 * Rate);
    EXPECT_NEAR(IngroupRootYear(Engine, Names), RootYear, 0.1 * (2020 - RootYear));
  }
  std::string DateLines;
  std::vector<std::string> Ingroup;
  double Rate = 0, RootYear = 0;
};

TEST_F(VelocronDatedLaunch, LeastSquaresTipDatesFindTheClocksRateAndRoot) {
  RunWithTree({ppVcdtLs}, {{"Model/Method", "Jukes-Cantor model"}, {"Gaps/Missing Data", "Complete deletion"}},
              Write("dates.txt", DateLines));
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  const TVelocronRunResults* Results = FindVelocronResults(Info);
  ASSERT_TRUE(Results && Results->Computer);
  ExpectTruth(*Results->Computer, Info.MyOtuNames);
}

TEST_F(VelocronDatedLaunch, LikelihoodTipDatesFindTheClocksRateAndRoot) {
  RunWithTree({ppVcdtMl}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}},
              Write("dates.txt", DateLines));
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  auto* Analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  ASSERT_TRUE(Analyzer && Analyzer->MLTree);
  ExpectTruth(Analyzer->MLTree->Clock(), Info.MyOtuNames);
  EXPECT_TRUE(Uncounted());
}

// A likelihood time tree anchored on a density: the ingroup root's normal
// density N(100, 10) gives the interval of R's qnorm (80.40 to 119.60,
// tests/fixtures/divtime/densities.txt) before sampling; after it the
// interval is the 2.5 % and 97.5 % of the sampled root times, inside that
// one, and the anchored root lies in it.
TEST_F(VelocronSeqLaunch, LikelihoodTimesAnchoredOnADensity) {
  RunWithTree({ppVelocronML}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "2"}},
              Write("density.txt", "!IngroupRoot Distribution=normal mean=100 stddev=10;\n"));
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  ASSERT_TRUE(Info.Calibrations && Info.Calibrations->Count() == 1);
  const TCalibrationTime& c = *Info.Calibrations->GetCalibration(0);
  EXPECT_NEAR(c.OrigMinTime, 80.400360154599468, 1e-6);
  EXPECT_NEAR(c.OrigMaxTime, 119.59963984540053, 1e-6);
  const double Lo = c.GetMinTime(), Hi = c.GetMaxTime();
  EXPECT_GE(Lo, c.OrigMinTime - 1e-9);
  EXPECT_LE(Hi, c.OrigMaxTime + 1e-9);
  EXPECT_LT(Lo, Hi);
  auto* Analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  ASSERT_TRUE(Analyzer && Analyzer->MLTree);
  const auto Times = CladeTimes(Analyzer->MLTree->Clock(), Info.MyOtuNames);
  double Root = 0;
  for (const auto& [Clade, Time] : Times)
    if (Clade.find("No0908S") == std::string::npos && std::count(Clade.begin(), Clade.end(), ',') == 6) Root = Time;
  EXPECT_GE(Root, Lo - 1e-6);
  EXPECT_LE(Root, Hi + 1e-6);
  EXPECT_TRUE(Uncounted());
}

// A density on an MRCA (not the ingroup root) after a likelihood fit: the
// sampled times are those of that node. Each replicate anchors the node
// between two draws of the uniform 6 to 8, at their midpoint, so the
// sampled times have the triangular density on 6 to 8 whose 2.5 % and
// 97.5 % points are 7 -+ (1 - sqrt(0.05)) = 6.2236 and 7.7764 (to within
// 0.03, four standard errors of those points over 10000 replicates): the
// interval after sampling, and the MinTime and MaxTime of the spreadsheet.
TEST_F(VelocronSeqLaunch, LikelihoodTimesAnchoredOnADensityOfAnMrca) {
  RunWithTree({ppVelocronML}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "2"}},
              Write("mrca.txt", "!MRCA='pair' TaxonA='No0909S' TaxonB='No0912S' Distribution=uniform mintime=6 "
                                "maxtime=8;\n"));
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  ASSERT_TRUE(Info.Calibrations && Info.Calibrations->Count() == 1);
  const TCalibrationTime& c = *Info.Calibrations->GetCalibration(0);
  const double Lo = c.GetMinTime(), Hi = c.GetMaxTime();
  EXPECT_NEAR(Lo, 7 - (1 - std::sqrt(0.05)), 0.03);
  EXPECT_NEAR(Hi, 7 + (1 - std::sqrt(0.05)), 0.03);
  auto* Analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  ASSERT_TRUE(Analyzer && Analyzer->MLTree);
  TVelocronComputer& Engine = Analyzer->MLTree->Clock();
  const auto Times = CladeTimes(Engine, Info.MyOtuNames);
  ASSERT_TRUE(Times.count("No0909S,No0912S"));
  EXPECT_NEAR(Times.at("No0909S,No0912S"), (Lo + Hi) / 2, 1e-6);
  auto W = Engine.ReleaseControlOfSpreadsheetExport()->GenerateExport();
  const TWorksheet& S = *W->Workbook().GetFirstWorksheet();
  uint32_t MinCol = 0, MaxCol = 0, Bounded = 0;
  for (uint32_t Col = 0; Col < S.ColCount(); ++Col) {
    if (S.GetCellText(0, Col) == "MinTime") MinCol = Col;
    if (S.GetCellText(0, Col) == "MaxTime") MaxCol = Col;
  }
  ASSERT_GT(MinCol, 0u);
  for (uint32_t Row = 1; Row < S.RowCount(); ++Row) {
    const TWorksheetCell* m = S.FindCell(Row, MinCol);
    if (!m || m->Content != TCellContent::ccNumber) continue;
    ++Bounded;
    EXPECT_NEAR(m->Number, Lo, 1e-9);
    ASSERT_TRUE(S.FindCell(Row, MaxCol));
    EXPECT_NEAR(S.FindCell(Row, MaxCol)->Number, Hi, 1e-9);
  }
  EXPECT_EQ(Bounded, 1u);
  EXPECT_TRUE(Uncounted());
}

// Data coverage of a calibrated likelihood time tree, in the engine whose
// nodes the time-tree table and spreadsheet read. No0909S misses sites 1-10
// and No0912S sites 6-20 of the 965, every other taxon none: a site counts
// for a node when both of its child clades hold data there, so
// (No0909S,No0912S) has 945 of 965 sites (97.93 %), its parent with No305
// loses only sites 6-10 (960 of 965). No0906S and No0910S both miss sites
// 30-39, which their own node and the ingroup root (their clade beside the
// rest of the ingroup, once rooted on the outgroup) lack (955 of 965); every
// other node has them all.
TEST_F(VelocronSeqLaunch, TheTimeTreeTableCarriesTheDataCoverageOfEachNode) {
  auto Seqs = ReadFasta(Fixture("app/woodmouse.fas"));
  Seqs.resize(8);
  for (auto& [Name, Seq] : Seqs) {
    if (Name == "No0909S") Seq.replace(0, 10, std::string(10, '-'));
    if (Name == "No0912S") Seq.replace(5, 15, std::string(15, '?'));
    if (Name == "No0906S" || Name == "No0910S") Seq.replace(29, 10, std::string(10, '-'));
  }
  LoadSequences(Seqs, false, {{"No0908S", "outgroup"}});
  RunWithTree({ppVelocronML},
              {{"Model/Method", "Jukes-Cantor model"}, {"Gaps/Missing Data", "Use all sites"}, {"Number of Threads", "1"}},
              Write("mrca.txt", "!MRCA='pair' TaxonA='No0909S' TaxonB='No305' Distribution=uniform mintime=6 "
                                "maxtime=8;\n"));
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  ASSERT_EQ(Info.NoOfSites, 965);
  auto* Analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  ASSERT_TRUE(Analyzer && Analyzer->MLTree);
  const TVelocronComputer& Engine = Analyzer->MLTree->Clock();
  std::map<std::string, double> Coverage;
  for (int32_t i = Engine.NoOfOtus(); i < Engine.NumNodes(); ++i) {
    const TVelocronTreeNode* Node = Engine.GetNode(i);
    Coverage[CladeKey(Node, Info.MyOtuNames)] = Node->DataCoverage;
  }
  ASSERT_EQ(Coverage.size(), 7u);
  for (const auto& [Clade, Value] : Coverage) {
    double Want = 1;
    if (Clade == "No0909S,No0912S") Want = 945.0 / 965;
    if (Clade == "No0909S,No0912S,No305") Want = 960.0 / 965;
    if (Clade == "No0906S,No0910S" || Clade == "No0906S,No0909S,No0910S,No0912S,No304,No305,No306")
      Want = 955.0 / 965;
    EXPECT_NEAR(Value, Want, 1e-12) << Clade;
  }
  // The table of the run shows them as the spreadsheet does.
  ASSERT_TRUE(Info.VelocronExportLines);
  EXPECT_NE(Info.VelocronExportLines->Text().find("97.93%"), std::string::npos) << Info.VelocronExportLines->Text();
  EXPECT_NE(Info.VelocronExportLines->Text().find("99.48%"), std::string::npos);
  EXPECT_EQ(Info.VelocronExportLines->Text().find(" 0.00%"), std::string::npos);
}

TEST(VelocronLauncher, TheRateRatioIsANumberFrom5To100) {
  const std::vector<std::pair<std::string, bool>> Cases = {
      {"5", true}, {"100", true}, {"20", true}, {"4.99", false}, {"100.01", false}, {"abc", false}, {"", false}};
  for (const auto& [Text, Accepted] : Cases) {
    long double v = 0;
    EXPECT_EQ(ParseMaxRateRatio(Text, v), Accepted) << Text;
  }
}

TEST(VelocronLauncher, TheTerminatorServesOnlyDivergenceTimeKinds) {
  EXPECT_NO_THROW({ TVelocronTerminator T(dtdoRatelinkML); });
  try {
    TVelocronTerminator T(dtdoNJTree);
    ADD_FAILURE();
  } catch (const std::exception& E) {
    EXPECT_STREQ(E.what(), "Developer Error: Invalid operation supplied to TVelocronTerminator");
  }
}

}  // namespace
}  // namespace zova
