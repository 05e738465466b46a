#pragma once
// The launcher tests run analyses end to end without windows: the active
// data set is loaded from a fixture, the options dialog is the headless one
// with a script of choices, PerformAnalysis dispatches to the launchers,
// the worker threads run, and their completion handlers (the main window's
// ones, from the shell library) run on this test's thread when it pumps the
// main-thread queue, as an event loop would. Results land in a recording
// display, messages in recording dialogs.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_pref_dialog.h"
#include "analysis/analysis_prefs.h"
#include "analysis/analysis_settings.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/runtime_progress_view.h"
#include "app/shell/completion_handlers.h"
#include "common/string_list.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "divtime/correlation_test.h"
#include "launch/dist_command_finalize.h"
#include "launch/launch_support.h"
#include "platform/main_thread.h"
#include "platform/pumped_main_thread.h"
#include "platform/recording_dialogs.h"
#include "platform/result_display.h"
#include "scratch_dir.h"
#include "treedraw/custom_divizezo_box.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {

// A progress window that only records whether it shows; the fixture keeps
// one record per progress object made, so tests can press Stop.
struct TViewRecord {
  TRuntimeProgress* Owner = nullptr;
  bool Visible = false;
  bool Gone = false;
  // Every percent the gauge showed, with the "Progress" row beside it.
  std::vector<std::pair<int32_t, std::string>> Percents;
  // Told each percent as the window shows it (a test's user presses Stop).
  std::function<void(int32_t Percent)> OnPercent;
  // The sub-task bars given to the window, with their names (the progress
  // object owns them: read while it lives).
  std::vector<std::pair<std::string, TProgressPanel*>> Panels;
};

class TRecordingView final : public IRuntimeProgressView {
 public:
  explicit TRecordingView(std::shared_ptr<TViewRecord> Record) : FRecord(std::move(Record)) {}
  void Release() override {
    FRecord->Gone = true;
    delete this;
  }
  void CloseWindow() override {
    FRecord->Gone = true;
    delete this;
  }
  void ShowWindow() override { FRecord->Visible = true; }
  void HideWindow() override { FRecord->Visible = false; }
  bool IsWindowVisible() const override { return FRecord->Visible; }
  void RepaintWindow() override {}
  void ProcessMessages() override {}
  void SetCaption(const std::string&) override {}
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  int32_t GetWidth() const override { return 400; }
  int32_t GetHeight() const override { return 400; }
  void SetKeepOnTop(bool) override {}
  void SetNeedsTrayIcon(bool) override {}
  void ShowPercent(int32_t Percent) override {
    FRecord->Percents.emplace_back(Percent, FRecord->Owner ? FRecord->Owner->StatusValue("Progress") : std::string());
    if (FRecord->OnPercent) FRecord->OnPercent(Percent);
  }
  void SetMarqueeMode(bool) override {}
  void SetUseTimer(bool) override {}
  void SetTimerInterval(int32_t) override {}
  void StatusRowChanged(int32_t) override {}
  void StatusRowsRebuilt() override {}
  void SetFixedColWidthForStr(const std::string&) override {}
  void OptionsChanged() override {}
  void ShowAnalysisOptions() override {}
  void HideAnalysisOptions() override {}
  void AddCommandLine(const std::string&) override {}
  void SetHasCmdLineOutput(bool) override {}
  void DisplayCommandLineTab() override {}
  void SetStdOutLabelCaption(const std::string&) override {}
  void SetAppLinkerProgressPlaceholder(const std::string&) override {}
  void AddSubTaskPanel(const std::string& Name, int32_t, TProgressPanel& Panel) override {
    FRecord->Panels.emplace_back(Name, &Panel);
  }
  void SetStopNotice(bool) override {}
  void SetStopEnabled(bool) override {}

 private:
  std::shared_ptr<TViewRecord> FRecord;
};

// Keeps everything the launchers show.
class TLaunchRecorder final : public IResultDisplay {
 public:
  struct TTree {
    std::string Call;  // "ShowDistTree", ...
    std::unique_ptr<TAnalysisInfo> Info;
  };
  struct TCaption {
    std::string Html;
    int32_t Width = 0, Height = 0;
  };
  void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) override {
    TextPages.push_back({Lines, Title});
  }
  void ShowCaptionPage(const std::string& Html, int32_t Width, int32_t Height) override {
    Captions.push_back({Html, Width, Height});
  }
  void ShowResultPage(TResultPage Page) override { Pages.push_back(std::move(Page)); }
  void ShowDistanceMatrix(std::unique_ptr<TDistanceMatrixResult>& Result) override {
    Matrices.push_back(std::move(Result));
  }
  void ShowDistTree(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowDistTree", std::move(Info)});
  }
  void ShowDistBootTree(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowDistBootTree", std::move(Info)});
  }
  void ShowParsimTree(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowParsimTree", std::move(Info)});
  }
  void ShowParsimBootTree(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowParsimBootTree", std::move(Info)});
  }
  void ShowSiteCoverage(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowSiteCoverage", std::move(Info)});
  }
  void ShowMLTree(std::unique_ptr<TAnalysisInfo>& Info) override { Trees.push_back({"ShowMLTree", std::move(Info)}); }
  bool ShowMLBootTree(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowMLBootTree", std::move(Info)});
    return true;
  }
  void ShowClockTestResults(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowClockTestResults", std::move(Info)});
  }
  void ShowPatternResults(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowPatternResults", std::move(Info)});
  }
  void ShowSiteRateResults(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowSiteRateResults", std::move(Info)});
  }
  void ShowLittleBootstrapsMLTree(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowLittleBootstrapsMLTree", std::move(Info)});
  }
  void ShowLittleBootstrapsTimeTree(std::unique_ptr<TAnalysisInfo>& Info,
                                    std::unique_ptr<TLittleBootstrapsDivizezo>& TimeTree) override {
    Trees.push_back({"ShowLittleBootstrapsTimeTree", std::move(Info)});
    LbsTimeTrees.push_back(std::move(TimeTree));
  }
  void ShowIQTreeResult(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowIQTreeResult", std::move(Info)});
  }
  void ShowTreeList(std::unique_ptr<TAnalysisInfo>& Info, const std::string&) override {
    Trees.push_back({"ShowTreeList", std::move(Info)});
  }
  void ShowTumivarResults(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowTumivarResults", std::move(Info)});
  }
  void ShowVimpResults(std::unique_ptr<TAnalysisInfo>& Info, std::unique_ptr<TExcelWrite>& Table) override {
    VimpTableGiven = Table != nullptr;
    Trees.push_back({"ShowVimpResults", std::move(Info)});
  }
  // The model table is shown while the run is still the caller's.
  void ShowModelTestResults(std::unique_ptr<TAnalysisInfo>& Info, uint8_t, const std::string&) override {
    Trees.push_back({"ShowModelTestResults", std::move(Info)});
  }
  void ShowVelocronBLenResults(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowVelocronBLenResults", std::move(Info)});
  }
  void ShowVelocronLSResults(std::unique_ptr<TAnalysisInfo>& Info) override {
    Trees.push_back({"ShowVelocronLSResults", std::move(Info)});
  }
  void ShowVelocronMLResults(std::unique_ptr<TAnalysisInfo>& Info,
                             std::unique_ptr<TCorrelationTest>& Ratelink) override {
    Trees.push_back({"ShowVelocronMLResults", std::move(Info)});
    Ratelinks.push_back(std::move(Ratelink));
  }
  void ShowRatelinkBLenResult(std::unique_ptr<TAnalysisInfo>& Info,
                              std::unique_ptr<TCorrelationTest>& Result) override {
    Trees.push_back({"ShowRatelinkBLenResult", std::move(Info)});
    Ratelinks.push_back(std::move(Result));
  }
  void ShowRatelinkMLResult(std::unique_ptr<TAnalysisInfo>& Info, std::unique_ptr<TCorrelationTest>& Result) override {
    Trees.push_back({"ShowRatelinkMLResult", std::move(Info)});
    Ratelinks.push_back(std::move(Result));
  }
  size_t Count() const { return TextPages.size() + Captions.size() + Pages.size() + Matrices.size() + Trees.size(); }

  std::vector<std::pair<std::vector<std::string>, std::string>> TextPages;
  bool VimpTableGiven = false;
  std::vector<TCaption> Captions;
  std::vector<TResultPage> Pages;
  std::vector<std::unique_ptr<TDistanceMatrixResult>> Matrices;
  std::vector<TTree> Trees;
  // The little-bootstraps time trees handed over with their runs.
  std::vector<std::unique_ptr<TLittleBootstrapsDivizezo>> LbsTimeTrees;
  // The rate-correlation tests handed over with the time trees and Ratelink pages (null where none).
  std::vector<std::unique_ptr<TCorrelationTest>> Ratelinks;
};

// The splits of an unrooted view of Tree with their branch lengths: a 0/1
// string over Order (the last taxon always 0) for every edge; the two
// branches at the root form one edge. Names[i] is the name of taxon i.
inline std::map<std::string, double> TreeSplits(const TTreeData& Tree, const TStringList& Names,
                                                const std::vector<std::string>& Order) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<std::vector<bool>> Below(static_cast<size_t>(2 * n - 1), std::vector<bool>(static_cast<size_t>(n)));
  for (int32_t i = 0; i < n; ++i) Below[static_cast<size_t>(i)][static_cast<size_t>(i)] = true;
  // Interior nodes in an order where children come first.
  std::vector<bool> Done(static_cast<size_t>(2 * n - 1), false);
  for (int32_t i = 0; i < n; ++i) Done[static_cast<size_t>(i)] = true;
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (int32_t k = 0; k < n - 1; ++k) {
      const TNodeData d = Tree.GetNode(k);
      if (Done[static_cast<size_t>(n + k)] || !Done[static_cast<size_t>(d.des1)] || !Done[static_cast<size_t>(d.des2)])
        continue;
      for (int32_t t = 0; t < n; ++t)
        Below[static_cast<size_t>(n + k)][static_cast<size_t>(t)] =
            Below[static_cast<size_t>(d.des1)][static_cast<size_t>(t)] ||
            Below[static_cast<size_t>(d.des2)][static_cast<size_t>(t)];
      Done[static_cast<size_t>(n + k)] = true;
      Changed = true;
    }
  }
  const int32_t Root = Tree.RootIndex();
  std::map<std::string, double> Splits;
  for (int32_t k = 0; k < 2 * n - 1; ++k) {
    if (k == Root) continue;
    std::string Bits(Order.size(), '0');
    for (int32_t t = 0; t < n; ++t) {
      if (!Below[static_cast<size_t>(k)][static_cast<size_t>(t)]) continue;
      for (size_t o = 0; o < Order.size(); ++o)
        if (Order[o] == Names[t]) Bits[o] = '1';
    }
    if (Bits.back() == '1')
      for (char& c : Bits) c = c == '1' ? '0' : '1';
    Splits[Bits] += Tree.isBLen() ? Tree.GetBLen(k) : 0.0;
  }
  return Splits;
}

// A choice of the options dialog: a pick-list item, or the text of an
// integer or other row.
using TOptionChoices = std::vector<std::pair<std::string, std::string>>;

// Makes the choices, then presses OK unless PressOk is false (the dialog's
// answer is then mrNone).
inline TModalResult ApplyChoices(TAnalysisPrefs& P, const TOptionChoices& Choices, bool PressOk = true) {
  for (const auto& [Caption, Value] : Choices) {
    bool Found = false;
    for (int32_t r = 1; r < P.GridRowCount() && !Found; ++r) {
      TAnalysisSetting* Row = P.ShownRow(r);
      if (!Row || Row->GetName() != Caption) continue;
      Found = true;
      if (Row->GetSettingType() == stPicklist) {
        const TStringList Items = static_cast<TPickListAnalysisSetting*>(Row)->PickListStrings();
        const int32_t i = Items.IndexOf(Value);
        EXPECT_GE(i, 0) << Value << " is not an item of " << Caption;
        if (i >= 0) P.ChoosePickListItem(r, i);
      } else if (Row->GetSettingType() == stInteger) {
        P.SetIntegerValue(r, std::stoi(Value));
      } else {
        P.UpdateRow(Caption, Value);
      }
    }
    if (!Found) {
      std::string Rows;
      for (int32_t r = 1; r < P.GridRowCount(); ++r)
        if (TAnalysisSetting* Row = P.ShownRow(r)) Rows += "\n  " + Row->GetName() + " = " + Row->GetStringValue();
      ADD_FAILURE() << Caption << " is not shown; the rows:" << Rows;
    }
  }
  return PressOk ? P.OkBtnClick() : mrNone;
}

// The options answered with a user tree file: "Tree to Use" first (choosing
// it clears the file row), then the file, then the other choices.
inline TModalResult WithTreeFile(TAnalysisPrefs& P, const std::string& File, TOptionChoices Choices) {
  for (auto it = Choices.begin(); it != Choices.end();)
    if (it->first == "Tree to Use") {
      ApplyChoices(P, {*it}, false);
      it = Choices.erase(it);
    } else {
      ++it;
    }
  for (int32_t r = 1; r < P.GridRowCount(); ++r)
    if (TAnalysisSetting* Row = P.ShownRow(r); Row && Row->GetName() == "User Tree File") P.AcceptTreeFile(r, File);
  return ApplyChoices(P, Choices);
}

// The fixture of every end-to-end launcher test.
class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IsPrototyper = false;
    IsSessionTest = false;
    IsStrellAnalysis = false;
    MultiThreadedCalcRunning.store(false);
    FPreviousMainThread = SetMainThread(&MainThread);
    FPreviousDisplay = SetResultDisplay(&Recorder);
    Dialog = std::make_unique<THeadlessAnalysisPrefDialog>((Scratch.Path() / "AnalysisSettings.json").string());
    SetAnalysisPrefDlg(Dialog.get());
    FPreviousHandlers = SetMainWindowHandlers({});
    InstallCompletionHandlers();
    InstallLaunchers();
    FPreviousViews = SetRuntimeProgressViewFactory([this](TRuntimeProgress& Owner) {
      auto Record = std::make_shared<TViewRecord>();
      Record->Owner = &Owner;
      Views.push_back(Record);
      return TRuntimeProgressViewPtr(new TRecordingView(Record));
    });
  }
  void TearDown() override {
    WaitUntil([] { return false; }, 50);
    SetRuntimeProgressViewFactory(std::move(FPreviousViews));
    SetMainWindowHandlers(std::move(FPreviousHandlers));
    SetAnalysisPrefDlg(nullptr);
    SetResultDisplay(FPreviousDisplay);
    SetMainThread(FPreviousMainThread);
    FreeActiveSeqData();
  }

  // The (name, sequence) records of a FASTA file; none when it cannot be read.
  static std::vector<std::pair<std::string, std::string>> ReadFasta(const std::string& Path) {
    std::ifstream In(Path);
    std::vector<std::pair<std::string, std::string>> Seqs;
    std::string Line;
    while (std::getline(In, Line)) {
      if (!Line.empty() && Line.back() == '\r') Line.pop_back();
      if (Line.empty()) continue;
      if (Line[0] == '>')
        Seqs.push_back({Line.substr(1), {}});
      else if (!Seqs.empty())
        Seqs.back().second += Line;
    }
    return Seqs;
  }
  // Reads a FASTA file of nucleotide (or amino-acid) sequences as the active data.
  void LoadFasta(const std::string& Path, bool Amino = false, const std::map<std::string, std::string>& Groups = {}) {
    const auto Seqs = ReadFasta(Path);
    ASSERT_FALSE(Seqs.empty()) << Path;
    LoadSequences(Seqs, Amino, Groups);
  }
  void LoadSequences(const std::vector<std::pair<std::string, std::string>>& Seqs, bool Amino = false,
                     const std::map<std::string, std::string>& Groups = {}) {
    FreeActiveSeqData();
    auto D = TD_InputSeqData::CreateWithoutGUI();
    D->SetIsNuc(!Amino);
    for (const auto& [Name, Seq] : Seqs) {
      auto it = Groups.find(Name);
      D->AddTaxon(Name, Seq, it == Groups.end() ? std::string() : it->second);
    }
    TD_InputSeqData* Data = D.get();
    SetActiveSeqData(std::move(D));
    Data->Initialize();
  }
  void LoadWoodmouse() { LoadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas"); }

  // Runs the request with the choices made in the options dialog, then
  // pumps until something is shown (or TimeoutMs passes).
  void Run(const std::vector<TProcessType>& Types, const TOptionChoices& Choices = {}, int TimeoutMs = 60000) {
    Dialog->SetScript([Choices](TAnalysisPrefs& P) { return ApplyChoices(P, Choices); });
    const size_t Shown = Recorder.Count() + Dialogs.Shown().size();
    Perform(Types);
    WaitUntil([&] { return Recorder.Count() + Dialogs.Shown().size() > Shown; }, TimeoutMs);
  }
  // A request of Types, performed as the main window does (the options come
  // from the dialog's script).
  static void Perform(const std::vector<TProcessType>& Types) {
    TProcessPack Pack;
    for (TProcessType t : Types) Pack.AddProcessType(t);
    Pack.PerformAnalysis();
  }
  // Runs Types with Choices and Stop pressed as the options close, so the
  // run's first poll for a stop sees it.
  void RunStoppedAtTheStart(const std::vector<TProcessType>& Types, const TOptionChoices& Choices) {
    Dialog->SetScript([this, Choices](TAnalysisPrefs& P) {
      const TModalResult Result = ApplyChoices(P, Choices);
      Views.back()->Owner->SetStopButtonDown(true);
      return Result;
    });
    Perform(Types);
  }
  // Pumps the main-thread queue until Done or TimeoutMs passes; then lets
  // finished threads free themselves.
  bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    bool Result = false;
    while (std::chrono::steady_clock::now() < End) {
      MainThread.Pump();
      if (Done()) {
        Result = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 20; ++i) {
      MainThread.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Result;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> Out;
    for (const TRecordedDialog& d : Dialogs.Shown()) Out.push_back(d.Msg);
    return Out;
  }

  TTempDir Scratch;
  TPumpedMainThread MainThread;
  TLaunchRecorder Recorder;
  TScopedRecordingDialogs Dialogs;
  std::unique_ptr<THeadlessAnalysisPrefDialog> Dialog;
  // One record per progress object made, in order.
  std::vector<std::shared_ptr<TViewRecord>> Views;
  // No progress window is left showing or alive (all released).
  bool AllProgressWindowsGone() const {
    for (const auto& v : Views)
      if (!v->Gone) return false;
    return true;
  }

 private:
  TRuntimeProgressViewFactory FPreviousViews;
  IMainThread* FPreviousMainThread = nullptr;
  IResultDisplay* FPreviousDisplay = nullptr;
  TMainWindowHandlers FPreviousHandlers;
};

// The question every Stop of a running analysis asks first.
inline constexpr char AbortQuestion[] = "Do you want to abort the process?";

// A launch test whose dialogs are a recorder of its own (Answers, installed
// for the whole test: it answers the Stop's question as the test wants),
// with the subsampling analyses offered.
class StopProbeTest : public LaunchTest {
 protected:
  // Answers is the derived fixture's member: only kept here until SetUp.
  explicit StopProbeTest(TRecordingDialogs& Answers) : FAnswers(Answers) {}
  void SetUp() override {
    LaunchTest::SetUp();
    EnableSubsamplingAnalyses = true;
    FPrevious = SetDialogs(&FAnswers);
  }
  void TearDown() override {
    SetDialogs(FPrevious);
    EnableSubsamplingAnalyses = false;
    LaunchTest::TearDown();
  }
  static bool Uncounted() { return !MultiThreadedCalcRunning.load() && NumSingleThreadedMLRuns.load() == 0; }
  // What the run said and asked, the Stop's question left out.
  std::vector<std::string> AnswerMessages() const {
    std::vector<std::string> Out;
    for (const TRecordedDialog& d : FAnswers.Shown())
      if (d.Msg != AbortQuestion) Out.push_back(d.Msg);
    return Out;
  }

 private:
  TRecordingDialogs& FAnswers;
  IUserDialogs* FPrevious = nullptr;
};

}  // namespace zova::test
