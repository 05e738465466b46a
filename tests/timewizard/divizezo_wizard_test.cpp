// The time-tree wizard's step machine without windows: the steps of each
// run with a scripted host, the outgroup and settings checks, the
// tip-date lines, the launch (a real run on eight woodmouse sequences,
// which ends in the recorded result display) and its failures.

#include "timewizard/divizezo_wizard.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/analysis_info.h"
#include "analysis/on_screen_tree.h"
#include "analysis/process_pack.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "launch/launch_support.h"
#include "launch/launch_test_support.h"
#include "platform/file_dialogs.h"
#include "results/tables/output_prompt.h"
#include "timewizard/divizezo_wizard_view.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Answers of the windows the wizard opens.
struct TScriptHost : IDiviZezoWizardHost {
  bool DataActive = true;
  std::vector<std::string> Outgroup;  // the taxa the outgroup dialogs choose
  bool Confirm = true;
  // The calibration editor answers at once with these lines (none: cancel).
  std::vector<std::string> CalibrationLines;
  bool EditorCancels = false;
  TStringList EditorTipLines;
  int EditorOpened = 0;
  bool AskUserToActivateDataFile() override { return DataActive; }
  bool EditOutgroupOfActiveData() override {
    if (!Confirm) return false;
    for (TOtuInfo* t : Taxa()) t->IsOutgroupMember = Chosen(t->GetName());
    return true;
  }
  bool PickOutgroupTaxa(const TStringList&, TStringList& Out) override {
    Out.Clear();
    for (const auto& t : Outgroup) Out.Add(t);
    return Confirm;
  }
  bool SelectOutgroupBranch(const TTreeList&, TStringList& Out) override { return PickOutgroupTaxa({}, Out); }
  void OpenCalibrationEditor(TDiviZezoWizard& W, const TTreeList&, const TStringList& Tips) override {
    ++EditorOpened;
    EditorTipLines = Tips;
    if (EditorCancels) {
      W.CalibrationsCancelled();
      return;
    }
    TCalibrations list;
    for (const auto& l : CalibrationLines) {
      // One line at a time: the reader refuses a file that mixes the kinds.
      TCalibrations one;
      EXPECT_TRUE(one.LoadFromList(TStringList(std::vector<std::string>{l}))) << l;
      auto c = std::make_unique<TCalibrationTime>();
      c->Assign(*one.GetCalibration(0));
      list.Add(std::move(c));
    }
    W.CalibrationsDone(list);
  }
  void CloseCalibrationEditor() override {}
  bool Chosen(const std::string& Name) const {
    return std::find(Outgroup.begin(), Outgroup.end(), Name) != Outgroup.end();
  }
  static std::vector<TOtuInfo*> Taxa() {
    std::vector<TOtuInfo*> v;
    TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
    for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) v.push_back((*all)[i]);
    return v;
  }
};

class Wizard : public test::LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    auto seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    seqs.resize(8);
    LoadSequences(seqs);
    TreeFile = Write("user.nwk", "(((No0909S,No0912S),No305),(No304,No306),((No0906S,No0910S),No0908S));\n");
    Host.Outgroup = {"No0908S"};
  }
  std::string Write(const std::string& Name, const std::string& Text) {
    const std::string file = Scratch / Name;
    std::ofstream(file) << Text;
    return file;
  }
  // A wizard of Kind set up as the main window's command does.
  std::unique_ptr<TDiviZezoWizard> Make(TDistTreeDlgOption Kind, TDiviZezoWizardMode Mode, TDiviZezoAnalysis Type,
                                        TProcessType Pack) {
    auto w = std::make_unique<TDiviZezoWizard>(Host);
    w->OnUpdateView = [this](TTtProcessStep s) { Steps.push_back(s); };
    w->SetUsrOperation(Kind);
    w->SetWizardMode(Mode);
    w->SetAnalysisType(Type);
    auto pack = std::make_unique<TProcessPack>();
    pack->AddProcessType(Pack);
    w->SetProcessPack(std::move(pack));
    if (Mode == ttwmSeqData) w->InitAnalysisInfo();
    return w;
  }
  void Options(test::TOptionChoices Choices = {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}}) {
    const std::string file = TreeFile;
    Dialog->SetScript([file, Choices](TAnalysisPrefs& P) { return test::WithTreeFile(P, file, Choices); });
  }
  bool WaitForResult(int TimeoutMs = 60000) {
    return WaitUntil([&] { return Recorder.Count() + Dialogs.Shown().size() > 0; }, TimeoutMs);
  }
  TScriptHost Host;
  TScopedRecordingFileDialogs Files;
  std::vector<TTtProcessStep> Steps;
  std::string TreeFile;
};

TEST_F(Wizard, VelocronMLWithCalibrationsWalksEveryStepToATimedWoodmouseTree) {
  auto w = Make(dtdoVelocronML, ttwmSeqData, ttaVelocron, ppVelocronML);
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(w->LoadTree()) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Steps.back(), ttpsDoOutgroup);
  ASSERT_TRUE(w->SetOutgroupViaTaxaGpsDlg()) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Steps.back(), ttpsDoCalibrations);
  Host.CalibrationLines = {"!MRCA='root' TaxonA='No0909S' TaxonB='No304' MinTime=10 MaxTime=12;"};
  ASSERT_TRUE(w->GetCalibrations());
  EXPECT_EQ(w->CalibrationTimes().Count(), 1);
  EXPECT_EQ(Steps.back(), ttpsDoSettings);
  Options();
  ASSERT_TRUE(w->GetAnalysisPreferences());
  EXPECT_EQ(Steps.back(), ttpsLaunchAnalysis);
  ASSERT_TRUE(w->LaunchAnalysis()) << ::testing::PrintToString(Messages());
  EXPECT_EQ(w->AnalysisInfo(), nullptr);  // the run belongs to the launcher now
  ASSERT_TRUE(WaitForResult());
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowVelocronMLResults");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  ASSERT_TRUE(info.Calibrations);
  EXPECT_EQ(info.Calibrations->Count(), 1);
}

// Each run's steps, from the tree to the launch step, with its scripted answers.
TEST_F(Wizard, EachKindGoesThroughItsOwnSteps) {
  const std::string lengths =
      Write("lengths.nwk",
            "(((No0909S:1,No0912S:1):1,No305:2):1,(No304:1.5,No306:1.5):1.5,((No0906S:1,No0910S:1):1,"
            "No0908S:2):1);\n");
  struct TCase {
    TDistTreeDlgOption Kind;
    TDiviZezoWizardMode Mode;
    TDiviZezoAnalysis Type;
    TProcessType Pack;
    std::vector<TTtProcessStep> Want;  // after loading the tree
    test::TOptionChoices Choices;
  };
  const test::TOptionChoices ml = {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}};
  const TCase cases[] = {
      {dtdoRatelinkML,
       ttwmSeqData,
       ttaRatelink,
       ppRatelinkML,
       {ttpsDoOutgroup, ttpsDoSettings, ttpsLaunchAnalysis},
       ml},
      {dtdoVelocronLS,
       ttwmSeqData,
       ttaVelocron,
       ppVelocronLS,
       {ttpsDoOutgroup, ttpsDoCalibrations, ttpsDoSettings, ttpsLaunchAnalysis},
       {{"Model/Method", "p-distance"}}},
      {dtdoEpML, ttwmSeqData, ttaEP, ppEpML, {ttpsDoSettings, ttpsDoOutgroup, ttpsLaunchAnalysis}, ml},
      {dtdoVelocronBLens,
       ttwmBlens,
       ttaVelocron,
       ppVelocronBLens,
       {ttpsDoOutgroup, ttpsDoCalibrations, ttpsDoSettings, ttpsLaunchAnalysis}},
      {dtdoRatelinkBlens,
       ttwmBlens,
       ttaRatelink,
       ppRatelinkBlens,
       {ttpsDoOutgroup, ttpsDoSettings, ttpsLaunchAnalysis}},
      {dtdoVelocronCalibrations,
       ttwmVelocronCalibrations,
       ttaVelocron,
       ppVelocronBLens,
       {ttpsDoOutgroup, ttpsDoCalibrations, ttpsDone}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(&c - cases));
    for (TOtuInfo* t : TScriptHost::Taxa()) t->IsOutgroupMember = false;
    Steps.clear();
    auto w = Make(c.Kind, c.Mode, c.Type, c.Pack);
    Files.PushAnswer(c.Mode == ttwmSeqData ? TreeFile : lengths);
    ASSERT_TRUE(w->LoadTree()) << ::testing::PrintToString(Messages());
    Options(c.Choices);
    for (size_t guard = 0; guard < 6 && Steps.back() != ttpsLaunchAnalysis && Steps.back() != ttpsDone; ++guard) {
      switch (Steps.back()) {
        case ttpsDoOutgroup:
          if (c.Mode == ttwmSeqData)
            w->SetOutgroupViaTaxaGpsDlg();
          else
            w->SetOutgroupViaSelectOutgroupDlg();
          break;
        case ttpsDoCalibrations:
          w->GetCalibrations();
          break;
        case ttpsDoSettings:
          if (c.Mode == ttwmBlens) Files.PushAnswer("20");
          w->GetAnalysisPreferences();
          break;
        default:
          FAIL() << Steps.back();
      }
    }
    std::vector<int> got, want;
    for (auto st : Steps) got.push_back(st);
    for (auto st : c.Want) want.push_back(st);
    EXPECT_EQ(got, want) << ::testing::PrintToString(Messages());
  }
}

TEST_F(Wizard, AnOutgroupLeavingTwoIngroupTaxaIsRefusedAndTheStepStays) {
  auto w = Make(dtdoVelocronBLens, ttwmBlens, ttaVelocron, ppVelocronBLens);
  Files.PushAnswer(Write("five.nwk", "((a:1,b:1):1,(c:1,(d:1,e:1):1):1);\n"));
  ASSERT_TRUE(w->LoadTree()) << ::testing::PrintToString(Messages());
  Host.Outgroup = {"c", "d", "e"};
  EXPECT_FALSE(w->SetOutgroupViaSelectOutgroupDlg());
  EXPECT_EQ(Messages().back(), "Velocron requires at least 3 ingroup members but only 2 members are found");
  EXPECT_EQ(Steps.back(), ttpsDoOutgroup);
  Host.Outgroup = {"a", "b"};
  EXPECT_TRUE(w->SetOutgroupViaSelectOutgroupDlg());
  EXPECT_EQ(Steps.back(), ttpsDoCalibrations);
}

TEST_F(Wizard, BranchLengthRunsRefuseATreeWithoutLengths) {
  auto w = Make(dtdoVelocronBLens, ttwmBlens, ttaVelocron, ppVelocronBLens);
  Files.PushAnswer(Write("plain.nwk", "((a,b),(c,(d,e)));\n"));
  EXPECT_FALSE(w->LoadTree());
  EXPECT_EQ(Messages().back(), std::string(MsgTreeLoadError) + MsgNoBranchLengths);
  EXPECT_EQ(Steps.back(), ttpsLoadTree);
  // A cancelled file dialog says only the loader's words.
  const size_t shown = Messages().size();
  EXPECT_FALSE(w->LoadTree());
  ASSERT_EQ(Messages().size(), shown + 1);
  EXPECT_EQ(Messages().back(), "No tree file specified");
}

TEST_F(Wizard, TheRateRatioTakes5To100AndAsksAgainOtherwise) {
  auto w = Make(dtdoVelocronBLens, ttwmBlens, ttaVelocron, ppVelocronBLens);
  Files.PushAnswer(Write("five.nwk", "((a:1,b:1):1,(c:1,(d:1,e:1):1):1);\n"));
  ASSERT_TRUE(w->LoadTree());
  for (const char* bad : {"4.9", "100.5", "twenty"}) Files.PushAnswer(bad);
  Files.PushAnswer("100");
  EXPECT_TRUE(w->GetAnalysisPreferences());
  EXPECT_EQ(static_cast<double>(w->AnalysisInfo()->MaxRateRatio), 100.0);
  EXPECT_EQ(Files.Calls().size(), 5u);  // the tree, four answers
  EXPECT_EQ(Files.Calls().back().Caption, MsgRateRatioCaption);
  Files.PushAnswer("5");
  EXPECT_TRUE(w->GetAnalysisPreferences());
  EXPECT_EQ(static_cast<double>(w->AnalysisInfo()->MaxRateRatio), 5.0);
  Files.PushAnswer("", false);
  EXPECT_FALSE(w->GetAnalysisPreferences());
  EXPECT_EQ(Steps.back(), ttpsDoSettings);
}

TEST_F(Wizard, MixedTipDatesAndNodeCalibrationsStopTheLaunchAndKeepTheCalibrations) {
  auto w = Make(dtdoVelocronBLens, ttwmBlens, ttaVelocron, ppVelocronBLens);
  Files.PushAnswer(Write("five.nwk", "((a:1,b:1):1,(c:1,(d:1,e:1):1):1);\n"));
  ASSERT_TRUE(w->LoadTree());
  Host.Outgroup = {"a", "b"};
  ASSERT_TRUE(w->SetOutgroupViaSelectOutgroupDlg());
  Host.CalibrationLines = {"!MRCA='x' TaxonA='c' TaxonB='d' MinTime=10 MaxTime=12;",
                           "!Taxon='e' sampleTime=2001-01-01;"};
  w->GetCalibrations();
  Files.PushAnswer("20");
  ASSERT_TRUE(w->GetAnalysisPreferences());
  EXPECT_FALSE(w->LaunchAnalysis());
  EXPECT_EQ(Messages().back(),
            "Oh no! An error occurred when launching the Velocron analysis: mixing sample times with divergence "
            "times is not supported");
  EXPECT_EQ(w->AnalysisInfo(), nullptr);
  EXPECT_EQ(w->CalibrationTimes().Count(), 2);
  for (const auto& v : Views) EXPECT_TRUE(v->Gone);
}

TEST_F(Wizard, ANewOutgroupEmptiesTheCalibrations) {
  auto w = Make(dtdoVelocronBLens, ttwmBlens, ttaVelocron, ppVelocronBLens);
  Files.PushAnswer(Write("five.nwk", "((a:1,b:1):1,(c:1,(d:1,e:1):1):1);\n"));
  ASSERT_TRUE(w->LoadTree());
  Host.Outgroup = {"a", "b"};
  ASSERT_TRUE(w->SetOutgroupViaSelectOutgroupDlg());
  Host.CalibrationLines = {"!MRCA='x' TaxonA='c' TaxonB='d' MinTime=10 MaxTime=12;"};
  w->GetCalibrations();
  ASSERT_EQ(w->CalibrationTimes().Count(), 1);
  Host.Outgroup = {"e"};
  ASSERT_TRUE(w->SetOutgroupViaTE());
  EXPECT_EQ(w->CalibrationTimes().Count(), 0);
}

// A wizard quit before its launch used to keep its run (and its progress
// window) until a later result replaced the wizard.
TEST_F(Wizard, QuitWithoutALaunchFreesTheRunAtOnce) {
  auto w = Make(dtdoVelocronML, ttwmSeqData, ttaVelocron, ppVelocronML);
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(w->LoadTree());
  ASSERT_NE(w->AnalysisInfo(), nullptr);
  ASSERT_FALSE(Views.empty());
  w->Quit();
  EXPECT_EQ(w->AnalysisInfo(), nullptr);
  for (const auto& v : Views) EXPECT_TRUE(v->Gone);
  EXPECT_FALSE(MultiThreadedCalcRunning.load());
  EXPECT_EQ(NumSingleThreadedMLRuns.load(), 0);
}

TEST_F(Wizard, TipDatesOfTheTaxaBecomeLinesOnlyWhenEveryTaxonHasOne) {
  auto w = Make(dtdoVcdtML, ttwmSeqData, ttaVelocron, ppVcdtMl);
  EXPECT_EQ(w->CalibrationTarget(), ctLeafNode);
  TStringList lines;
  EXPECT_FALSE(w->TryGetVcdtCalibrationsFromOtuInfos(lines));
  EXPECT_TRUE(lines.IsEmpty());
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(w->LoadTree());
  ASSERT_TRUE(w->SetOutgroupViaTaxaGpsDlg());
  w->GetCalibrations();
  EXPECT_EQ(Host.EditorOpened, 1);
  EXPECT_TRUE(Host.EditorTipLines.IsEmpty());  // no taxon is dated: the editor opens empty
}

// Taxa without dates whose names hold their years (V01-1998 ...): the tip
// dates are read from the names, by the finder's automatic rule, when
// every name gives one; else the editor opens empty.
TEST_F(Wizard, TipDatesAreReadFromTheNamesWhenTheTaxaHaveNone) {
  for (const bool allDated : {true, false}) {
    SCOPED_TRACE(allDated);
    auto seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    seqs.resize(5);
    for (size_t i = 0; i < seqs.size(); ++i) {
      seqs[i].first = fmt::format("V{:02d}-{}", i + 1, 1998 + i);
      if (!allDated && i == 2) seqs[i].first = "V03-undated";
    }
    LoadSequences(seqs);
    TreeFile = Write("dated.nwk", "((" + seqs[0].first + "," + seqs[1].first + ")," + seqs[2].first + ",(" +
                                      seqs[3].first + "," + seqs[4].first + "));\n");
    Host.Outgroup = {seqs[4].first};
    Host.EditorOpened = 0;
    auto w = Make(dtdoVcdtML, ttwmSeqData, ttaVelocron, ppVcdtMl);
    Files.PushAnswer(TreeFile);
    ASSERT_TRUE(w->LoadTree()) << ::testing::PrintToString(Messages());
    ASSERT_TRUE(w->SetOutgroupViaTaxaGpsDlg());
    w->GetCalibrations();
    ASSERT_EQ(Host.EditorOpened, 1);
    if (!allDated) {
      EXPECT_TRUE(Host.EditorTipLines.IsEmpty());
      continue;
    }
    ASSERT_EQ(Host.EditorTipLines.Count(), 5);
    EXPECT_EQ(Host.EditorTipLines[0], "!Taxon='V01-1998' sampleTime=1998-01-01;");
    EXPECT_EQ(Host.EditorTipLines[4], "!Taxon='V05-2002' sampleTime=2002-01-01;");
  }
}

// A name with an apostrophe used to end its quoted name early, so the
// calibration reader refused the line.
TEST(TipDateLines, ReadBackByTheCalibrationReaderWhateverTheNameHolds) {
  for (const std::string name : {"No0908S", "O'Brien's isolate", "a b"}) {
    TStringList lines;
    lines.Add(TipDateLine(name, 2004, 3, 7));
    TCalibrations list;
    ASSERT_TRUE(list.LoadFromList(lines)) << lines[0];
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetCalibration(0)->NodeA, name) << lines[0];
  }
  EXPECT_EQ(TipDateLine("x", 2004, 3, 7), "!Taxon='x' sampleTime=2004-03-07");
}

TEST(WizardKinds, CalibrationTargetsOfTheTimingKinds) {
  TCalibrationTarget t = ctNotSpecified;
  for (auto k : {dtdoVelocronML, dtdoVelocronLS, dtdoVelocronBLens, dtdoVelocronCalibrations, dtdoLbsTiming}) {
    EXPECT_TRUE(InferCalibrationsType(t, k));
    EXPECT_EQ(t, ctInternalNode);
  }
  for (auto k : {dtdoVcdtML, dtdoVcdtLS, dtdoVcdtBlens}) {
    EXPECT_TRUE(InferCalibrationsType(t, k));
    EXPECT_EQ(t, ctLeafNode);
  }
  EXPECT_THROW(InferCalibrationsType(t, dtdoRatelinkML), EZovaError);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// A tree that lacks a taxon of the data asks how to resolve it; the user's
// Cancel Analysis ends the step without an error message.
TEST_F(Wizard, CancellingTheTaxaNameMismatchSaysNoError) {
  auto w = Make(dtdoEpML, ttwmSeqData, ttaEP, ppEpML);
  Files.PushAnswer(Write("short.nwk", "(((No0909S,No0912S),No305),(No304,No306),(No0906S,No0908S));\n"));
  Dialogs.PushReply(mrCancel);
  const size_t shown = Messages().size();
  EXPECT_FALSE(w->LoadTree());
  ASSERT_FALSE(Dialogs.Shown().empty());
  // The question is the only box: nothing after it.
  EXPECT_EQ(Dialogs.Shown().back().Caption, "Taxa Name Mismatch");
  EXPECT_EQ(Messages().size(), shown + 1) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Steps.back(), ttpsLoadTree);
}

TEST_F(Wizard, AnEPRunSetsItsOptionsThenItsOutgroupAndShowsItsProbabilities) {
  auto w = Make(dtdoEpML, ttwmSeqData, ttaEP, ppEpML);
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(w->LoadTree());
  EXPECT_EQ(Steps.back(), ttpsDoSettings);
  Options();
  ASSERT_TRUE(w->GetAnalysisPreferences());
  EXPECT_EQ(Steps.back(), ttpsDoOutgroup);
  ASSERT_TRUE(w->SetOutgroupViaTaxaGpsDlg());
  EXPECT_EQ(Steps.back(), ttpsLaunchAnalysis);
  // The result goes out as text.
  TOutputPromptFunc previous =
      SetOutputPrompt([](std::string&, bool, TExportType, const TExportTypeSet&) { return EXtext; });
  ASSERT_TRUE(w->LaunchAnalysis()) << ::testing::PrintToString(Messages());
  const bool shown = WaitForResult();
  SetOutputPrompt(previous);
  ASSERT_TRUE(shown);
  ASSERT_EQ(Recorder.TextPages.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.TextPages[0].second, "Evolutionary Probabilities");
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// EP's outgroup is live at its options step already: given first, it leads
// to the options, not to an Execute that fails for want of the focal
// sequence they choose; the options then go straight to the launch.
TEST_F(Wizard, AnEPOutgroupGivenBeforeTheOptionsLeadsToTheOptions) {
  auto w = Make(dtdoEpML, ttwmSeqData, ttaEP, ppEpML);
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(w->LoadTree());
  ASSERT_EQ(Steps.back(), ttpsDoSettings);
  ASSERT_TRUE(w->SetOutgroupViaTaxaGpsDlg());
  EXPECT_EQ(Steps.back(), ttpsDoSettings);
  EXPECT_FALSE(WizardStepViewOf(Steps.back(), ttaEP, true).Live[static_cast<size_t>(TWizardCommand::LaunchAnalysis)]);
  Options();
  ASSERT_TRUE(w->GetAnalysisPreferences());
  EXPECT_EQ(Steps.back(), ttpsLaunchAnalysis);
  // Starting over, the options are to be chosen again.
  w->Reset(ttpsLoadTree);
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(w->LoadTree());
  ASSERT_TRUE(w->SetOutgroupViaTaxaGpsDlg());
  EXPECT_EQ(Steps.back(), ttpsDoSettings);
  for (TOtuInfo* t : TScriptHost::Taxa()) t->IsOutgroupMember = false;
}

// The outgroup the data already hold stands after the options: Execute is
// live at once, and the outgroup may still be changed.
TEST_F(Wizard, AnEPRunOnDataWithAnOutgroupGoesFromItsOptionsToTheLaunch) {
  for (TOtuInfo* t : TScriptHost::Taxa()) t->IsOutgroupMember = t->GetName() == "No0908S";
  auto w = Make(dtdoEpML, ttwmSeqData, ttaEP, ppEpML);
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(w->LoadTree());
  EXPECT_EQ(Steps.back(), ttpsDoSettings);
  Options();
  ASSERT_TRUE(w->GetAnalysisPreferences());
  EXPECT_EQ(Steps.back(), ttpsLaunchAnalysis);
  const TDiviZezoWizardStepView v = WizardStepViewOf(Steps.back(), ttaEP, true);
  EXPECT_TRUE(v.Live[static_cast<size_t>(TWizardCommand::LaunchAnalysis)]);
  EXPECT_TRUE(v.Live[static_cast<size_t>(TWizardCommand::SpecifyOutgroupTaxa)]);
  // An outgroup that leaves too few ingroup taxa is asked for again.
  for (TOtuInfo* t : TScriptHost::Taxa()) t->IsOutgroupMember = t->GetName() != "No304";
  Steps.clear();
  auto again = Make(dtdoEpML, ttwmSeqData, ttaEP, ppEpML);
  Files.PushAnswer(TreeFile);
  ASSERT_TRUE(again->LoadTree());
  Options();
  ASSERT_TRUE(again->GetAnalysisPreferences());
  EXPECT_EQ(Steps.back(), ttpsDoOutgroup);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "Velocron requires at least 3 ingroup members but only 1 member is found");
  for (TOtuInfo* t : TScriptHost::Taxa()) t->IsOutgroupMember = false;
}

// The tree step offers the tree of the Tree Explorer the user worked in
// last, naming that window; the file dialog stays the other choice, and
// Cancel keeps the step. Both kinds of run: with data and with lengths only.
TEST_F(Wizard, TheTreeStepOffersTheTreeOfTheTreeExplorerItNames) {
  const std::string newick =
      "(((No0909S:1,No0912S:1):1,No305:2):1,(No304:1.5,No306:1.5):1.5,((No0906S:1,No0910S:1):1,No0908S:2):1);";
  TOnScreenTreeSource previous = SetOnScreenTreeSource([&newick] {
    return std::vector<TOnScreenTree>{{newick, "ZOVA: Tree Explorer (woodmice.nwk)", "ML tree"}};
  });
  struct TCase {
    TDistTreeDlgOption Kind;
    TDiviZezoWizardMode Mode;
    TProcessType Pack;
  } cases[] = {{dtdoVelocronML, ttwmSeqData, ppVelocronML}, {dtdoVelocronBLens, ttwmBlens, ppVelocronBLens}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    auto w = Make(c.Kind, c.Mode, ttaVelocron, c.Pack);
    const size_t asked = Dialogs.Shown().size();
    Dialogs.PushReply(mrYes);
    ASSERT_TRUE(w->LoadTree()) << ::testing::PrintToString(Messages());
    ASSERT_GT(Dialogs.Shown().size(), asked);
    const auto question = Dialogs.Shown()[asked];
    // The title alone may be that of several windows: the analysis comes with it.
    EXPECT_NE(question.Msg.find("Tree Explorer \"ZOVA: Tree Explorer (woodmice.nwk)\" (ML tree), or"),
              std::string::npos)
        << question.Msg;
    EXPECT_EQ(Steps.back(), ttpsDoOutgroup);
    const TTreeList& trees = *w->AnalysisInfo()->MyOriTreeList;
    ASSERT_EQ(trees.NoOfTrees(), 1);
    EXPECT_EQ(trees.NoOfOTUs(), 8);
    EXPECT_TRUE(trees.isBLen());
    EXPECT_EQ(std::filesystem::path(w->AnalysisInfo()->UserTreeFile).filename(), "woodmice.nwk");
    // Cancel keeps the step; the other choice is the file dialog.
    Dialogs.PushReply(mrCancel);
    EXPECT_FALSE(w->LoadTree());
    EXPECT_EQ(Steps.back(), ttpsLoadTree);
    if (c.Mode == ttwmSeqData) {
      Dialogs.PushReply(mrNo);
      Files.PushAnswer(TreeFile);
      ASSERT_TRUE(w->LoadTree()) << ::testing::PrintToString(Messages());
      EXPECT_EQ(w->AnalysisInfo()->UserTreeFile, TreeFile);
    }
  }
  SetOnScreenTreeSource(std::move(previous));
}

// Only a Tree Explorer whose taxa include those of the active data is
// offered (a tree of other taxa used to be taken and then stopped at "Taxa
// Name Mismatch"): another window that fits is offered in its place, and
// with none the user is told why before the file dialog.
TEST_F(Wizard, TheTreeStepOffersOnlyATreeExplorerWhoseTaxaFitTheData) {
  const TOnScreenTree mammals{"((Cow:1,Dog:1):1,(Horse:1,(Bat:1,Mole:1):1):1);",
                              "ZOVA: Tree Explorer (Laurasiatherian.zov)", "ML tree"};
  const TOnScreenTree woodmice{
      "(((No0909S:1,No0912S:1):1,No305:2):1,(No304:1.5,No306:1.5):1.5,((No0906S:1,No0910S:1):1,No0908S:2):1);",
      "ZOVA: Tree Explorer (woodmice.nwk)", "NJ tree"};
  std::vector<TOnScreenTree> shown{mammals, woodmice};
  TOnScreenTreeSource previous = SetOnScreenTreeSource([&shown] { return shown; });
  auto w = Make(dtdoVelocronML, ttwmSeqData, ttaVelocron, ppVelocronML);
  size_t asked = Dialogs.Shown().size();
  Dialogs.PushReply(mrYes);
  ASSERT_TRUE(w->LoadTree()) << ::testing::PrintToString(Messages());
  ASSERT_EQ(Dialogs.Shown().size(), asked + 1);
  EXPECT_NE(Dialogs.Shown().back().Msg.find("(woodmice.nwk)\" (NJ tree)"), std::string::npos)
      << Dialogs.Shown().back().Msg;
  EXPECT_EQ(w->AnalysisInfo()->MyOriTreeList->NoOfOTUs(), 8);
  // The mammals alone: nothing is offered, and the reason comes first.
  shown = {mammals};
  for (const TModalResult reply : {mrCancel, mrNo}) {
    SCOPED_TRACE(reply);
    asked = Dialogs.Shown().size();
    const size_t files = Files.Calls().size();
    Dialogs.PushReply(reply);
    if (reply == mrNo) Files.PushAnswer(TreeFile);
    EXPECT_EQ(w->LoadTree(), reply == mrNo) << ::testing::PrintToString(Messages());
    ASSERT_EQ(Dialogs.Shown().size(), asked + 1);
    EXPECT_EQ(Dialogs.Shown().back().Msg,
              "The tree of the Tree Explorer \"ZOVA: Tree Explorer (Laurasiatherian.zov)\" (ML tree) cannot be timed "
              "on the active data: 8 of the data's 8 taxa are not in it (No305, No304, No306, No0906S, No0908S, "
              "No0909S and 2 more). Choose a tree file?");
    EXPECT_EQ(Files.Calls().size(), files + (reply == mrNo ? 1u : 0u));
    EXPECT_EQ(Steps.back(), reply == mrNo ? ttpsDoOutgroup : ttpsLoadTree);
  }
  for (const auto& d : Dialogs.Shown()) EXPECT_NE(d.Caption, "Taxa Name Mismatch");
  // A run without data times any tree: the first window's is offered.
  auto lengths = Make(dtdoVelocronBLens, ttwmBlens, ttaVelocron, ppVelocronBLens);
  asked = Dialogs.Shown().size();
  Dialogs.PushReply(mrYes);
  ASSERT_TRUE(lengths->LoadTree()) << ::testing::PrintToString(Messages());
  EXPECT_NE(Dialogs.Shown()[asked].Msg.find("(Laurasiatherian.zov)\" (ML tree), or"), std::string::npos);
  SetOnScreenTreeSource(std::move(previous));
}

TEST_F(Wizard, ATreeExplorerStartKeepsTheOutgroupOfItsTree) {
  TScriptHost host;
  TDiviZezoWizard w(host);
  w.OnUpdateView = [this](TTtProcessStep s) { Steps.push_back(s); };
  TTreeList shown;
  ASSERT_TRUE(shown.ImportFromNewick("((a:1,b:1):1,(c:1,(d:1,e:1):1):1);"));
  shown.MarkTaxonAsOutgroupMember("a");
  shown.MarkTaxonAsOutgroupMember("b");
  ASSERT_TRUE(w.StartFromTree(shown));
  EXPECT_EQ(w.StartFrom(), ttsTreeExplorer);
  EXPECT_EQ(w.WizardMode(), ttwmBlens);
  EXPECT_EQ(Steps.back(), ttpsDoCalibrations);
  // The calibration step asks which kind: Cancel stays, Sample Times opens
  // the editor on tip dates.
  Dialogs.PushReply(mrCancel);
  EXPECT_FALSE(w.GetCalibrations());
  EXPECT_EQ(host.EditorOpened, 0);
  EXPECT_EQ(Steps.back(), ttpsDoCalibrations);
  Dialogs.PushReply(mrNo);
  EXPECT_TRUE(w.GetCalibrations());
  EXPECT_EQ(host.EditorOpened, 1);
  EXPECT_EQ(w.CalibrationTarget(), ctLeafNode);
  EXPECT_EQ(w.UsrOperation(), dtdoVcdtBlens);
  EXPECT_EQ(Steps.back(), ttpsLaunchAnalysis);  // the editor finished at once
  w.SkipCalibrations();
  EXPECT_EQ(Steps.back(), ttpsLaunchAnalysis);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// An outgroup that no branch of the tree sets apart (the taxa dialog opens
// with a taxon selected, so one is easily added) is refused at its step by
// name; every calibration used to be refused later, at the launch.
TEST_F(Wizard, AnOutgroupThatIsNoCladeOfTheTreeIsRefusedAtItsStep) {
  struct TRoad {
    const char* Name;
    TDistTreeDlgOption Kind;
    TDiviZezoWizardMode Mode;
    TProcessType Pack;
    bool ByTaxaDialog;
    const char* Named;  // in the order of the tree's taxa
  } roads[] = {{"with data", dtdoVelocronML, ttwmSeqData, ppVelocronML, true, "No0908S, No0909S"},
               {"branch lengths", dtdoVelocronBLens, ttwmBlens, ppVelocronBLens, false, "No0909S, No0908S"}};
  const std::string lengths =
      Write("lengths.nwk",
            "(((No0909S:1,No0912S:1):1,No305:2):1,(No304:1.5,No306:1.5):1.5,((No0906S:1,No0910S:1):1,No0908S:2):1);\n");
  for (const TRoad& r : roads) {
    SCOPED_TRACE(r.Name);
    Steps.clear();
    auto w = Make(r.Kind, r.Mode, ttaVelocron, r.Pack);
    Files.PushAnswer(r.Mode == ttwmSeqData ? TreeFile : lengths);
    ASSERT_TRUE(w->LoadTree()) << ::testing::PrintToString(Messages());
    auto setOutgroup = [&] {
      return r.ByTaxaDialog ? w->SetOutgroupViaTaxaGpsDlg() : w->SetOutgroupViaSelectOutgroupDlg();
    };
    Host.Outgroup = {"No0909S", "No0908S"};
    const size_t said = Messages().size();
    EXPECT_FALSE(setOutgroup());
    ASSERT_EQ(Messages().size(), said + 1);
    EXPECT_EQ(Messages().back(), std::string("The outgroup (") + r.Named +
                                     ") is not a clade of the tree: no branch separates these taxa from the others. "
                                     "Please choose taxa that form a clade of the tree as the outgroup.");
    EXPECT_EQ(Steps.back(), ttpsDoOutgroup);
    // A clade of the unrooted tree is one, wherever the file put its root.
    Host.Outgroup = {"No0906S", "No0910S", "No0908S"};
    EXPECT_TRUE(setOutgroup()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Steps.back(), ttpsDoCalibrations);
  }
  for (TOtuInfo* t : TScriptHost::Taxa()) t->IsOutgroupMember = false;
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// A run on sequence data works on the set it was started on: once that set
// is closed or another file replaces it, the next step says so and ends the
// wizard, whatever the step, and asks nothing over the other data (the taxa
// dialog showed the other file's taxa and its Save was refused for want of
// an outgroup). The same set set aside and put back (the workflow mode)
// goes on.
TEST_F(Wizard, AStepAfterTheDataWereClosedOrReplacedSaysSoAndEndsTheWizard) {
  struct TStep {
    const char* Name;
    TTtProcessStep Reached;  // walked to before the data change
    std::function<bool(TDiviZezoWizard&)> Run;
  };
  const TStep steps[] = {
      {"load the tree", ttpsLoadTree, [](TDiviZezoWizard& W) { return W.LoadTree(); }},
      {"specify taxa", ttpsDoOutgroup, [](TDiviZezoWizard& W) { return W.SetOutgroupViaTaxaGpsDlg(); }},
      {"select a branch", ttpsDoOutgroup, [](TDiviZezoWizard& W) { return W.SetOutgroupViaTE(); }},
      {"calibrate", ttpsDoCalibrations, [](TDiviZezoWizard& W) { return W.GetCalibrations(); }},
      {"skip", ttpsDoCalibrations,
       [](TDiviZezoWizard& W) {
         W.SkipCalibrations();
         return W.Step() == ttpsDoSettings;
       }},
      {"options", ttpsDoSettings, [](TDiviZezoWizard& W) { return W.GetAnalysisPreferences(); }},
      {"execute", ttpsLaunchAnalysis, [](TDiviZezoWizard& W) { return W.LaunchAnalysis(); }},
  };
  enum TChange { Replaced, Closed, SetAsideAndBack };
  auto woodmouse = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
  woodmouse.resize(8);
  const auto primates = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/timewizard/mtprim9.fas");
  for (const TStep& step : steps)
    for (const TChange change : {Replaced, Closed, SetAsideAndBack}) {
      SCOPED_TRACE(std::string(step.Name) + (change == Replaced ? ", replaced" : change == Closed ? ", closed" : ""));
      LoadSequences(woodmouse);
      Dialogs.Clear();
      Steps.clear();
      auto w = Make(dtdoVelocronML, ttwmSeqData, ttaVelocron, ppVelocronML);
      Host.CalibrationLines = {};
      Host.Outgroup = {"No0908S"};
      Options();
      // Walked to the step on the data it began with.
      if (step.Reached != ttpsLoadTree) {
        Files.PushAnswer(TreeFile);
        ASSERT_TRUE(w->LoadTree()) << ::testing::PrintToString(Messages());
      }
      if (step.Reached == ttpsDoCalibrations || step.Reached == ttpsDoSettings || step.Reached == ttpsLaunchAnalysis)
        ASSERT_TRUE(w->SetOutgroupViaTaxaGpsDlg()) << ::testing::PrintToString(Messages());
      if (step.Reached == ttpsDoSettings || step.Reached == ttpsLaunchAnalysis) w->SkipCalibrations();
      if (step.Reached == ttpsLaunchAnalysis) ASSERT_TRUE(w->GetAnalysisPreferences());
      ASSERT_EQ(w->Step(), step.Reached);
      ASSERT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());

      if (change == Replaced) LoadSequences(primates);
      if (change == Closed) FreeActiveSeqData();
      if (change == SetAsideAndBack) RestoreActiveSeqData(TakeActiveSeqData());
      EXPECT_EQ(w->RunsOnActiveData(), change == SetAsideAndBack);
      // The outgroup dialog would pick the lemur of the other data: it must not be asked.
      if (change == Replaced) Host.Outgroup = {"lemur"};
      if (step.Reached == ttpsLoadTree && change == SetAsideAndBack) Files.PushAnswer(TreeFile);
      const size_t results = Recorder.Count();
      const bool done = step.Run(*w);
      if (change == SetAsideAndBack) {
        EXPECT_TRUE(done) << ::testing::PrintToString(Messages());
        EXPECT_NE(w->Step(), ttpsCancelAnalysis);
        if (step.Reached == ttpsLaunchAnalysis)
          ASSERT_TRUE(WaitUntil([&] { return Recorder.Count() > results || !Messages().empty(); }, 60000));
        continue;
      }
      EXPECT_FALSE(done);
      EXPECT_EQ(Messages(), std::vector<std::string>{DataGoneMessage("")});
      ASSERT_FALSE(Steps.empty());
      EXPECT_EQ(Steps.back(), ttpsCancelAnalysis);
      EXPECT_EQ(Recorder.Count(), results);
      if (change == Replaced) {
        const TAllOtuInfo* all = D_InputSeqData->GetOtuInfos();
        for (int32_t i = 0; i < all->GetNoOfOtus(); ++i) EXPECT_FALSE((*all)[i]->IsOutgroupMember) << i;
      }
      w->Quit();
    }
}

}  // namespace
}  // namespace zova
