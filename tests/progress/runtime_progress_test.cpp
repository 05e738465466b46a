#include "analysis/progress/runtime_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/progress/progress_panel.h"
#include "analysis/progress/stoppable_thread.h"
#include "common/zova_thread.h"
#include "held_worker.h"
#include "platform/main_thread.h"
#include "platform/pumped_main_thread.h"
#include "platform/recording_dialogs.h"
#include "platform/reports_progress.h"
#include "test_seed.h"

namespace zova {
namespace {

// A window that records what it is told and fails the test when it is used
// after it was released or closed.
class TFakeView final : public IRuntimeProgressView {
 public:
  struct TLog {
    std::vector<int32_t> Percents;
    std::vector<int32_t> RowsChanged;
    std::vector<std::string> FixWidths;
    std::vector<std::string> Lines;
    int Rebuilt = 0;
    int OptionsChanged = 0;
    int Repaints = 0;
    int Shows = 0;
    bool Visible = false;
    bool Gone = false;  // released or closed: must never be called again
    bool StopEnabled = true;
    bool StopNotice = false;
    int SubTasks = 0;
    int QuestionsClosed = 0;
    std::string StoppingNotice;
  };
  explicit TFakeView(std::shared_ptr<TLog> Log) : FLog(std::move(Log)) {}

  void Release() override {
    Use();
    FLog->Gone = true;
    delete this;
  }
  void CloseWindow() override {
    Use();
    FLog->Gone = true;
    delete this;
  }
  void ShowWindow() override {
    Use();
    ++FLog->Shows;
    FLog->Visible = true;
  }
  void HideWindow() override { Use(), FLog->Visible = false; }
  bool IsWindowVisible() const override { return Use(), FLog->Visible; }
  void RepaintWindow() override { Use(), ++FLog->Repaints; }
  void ProcessMessages() override { Use(); }
  void SetCaption(const std::string&) override { Use(); }
  void SetWidth(int32_t) override { Use(); }
  void SetHeight(int32_t) override { Use(); }
  int32_t GetWidth() const override { return Use(), 410; }
  int32_t GetHeight() const override { return Use(), 413; }
  void SetKeepOnTop(bool) override { Use(); }
  void SetNeedsTrayIcon(bool) override { Use(); }
  void ShowPercent(int32_t Percent) override { Use(), FLog->Percents.push_back(Percent); }
  void SetMarqueeMode(bool) override { Use(); }
  void SetUseTimer(bool) override { Use(); }
  void SetTimerInterval(int32_t) override { Use(); }
  void StatusRowChanged(int32_t Index) override { Use(), FLog->RowsChanged.push_back(Index); }
  void StatusRowsRebuilt() override { Use(), ++FLog->Rebuilt; }
  void SetFixedColWidthForStr(const std::string& Text) override { Use(), FLog->FixWidths.push_back(Text); }
  void OptionsChanged() override { Use(), ++FLog->OptionsChanged; }
  void ShowAnalysisOptions() override { Use(); }
  void HideAnalysisOptions() override { Use(); }
  void AddCommandLine(const std::string& Line) override { Use(), FLog->Lines.push_back(Line); }
  void SetHasCmdLineOutput(bool) override { Use(); }
  void DisplayCommandLineTab() override { Use(); }
  void SetStdOutLabelCaption(const std::string&) override { Use(); }
  void SetAppLinkerProgressPlaceholder(const std::string&) override { Use(); }
  void AddSubTaskPanel(const std::string&, int32_t, TProgressPanel&) override { Use(), ++FLog->SubTasks; }
  void SetStopNotice(bool Shown) override { Use(), FLog->StopNotice = Shown; }
  void SetStopEnabled(bool Enabled) override { Use(), FLog->StopEnabled = Enabled; }
  void SetStoppingNotice(const std::string& Text) override { Use(), FLog->StoppingNotice = Text; }
  void CloseQuestion() override { Use(), ++FLog->QuestionsClosed; }

 private:
  void Use() const {
    if (FLog->Gone) ADD_FAILURE() << "window used after it was released";
  }
  std::shared_ptr<TLog> FLog;
};

// Installs fake windows for the life of the fixture and drives a clock.
class RuntimeProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FPrevious = SetRuntimeProgressViewFactory([this](TRuntimeProgress&) {
      Log = std::make_shared<TFakeView::TLog>();
      View = new TFakeView(Log);
      return TRuntimeProgressViewPtr(View);
    });
  }
  void TearDown() override { SetRuntimeProgressViewFactory(std::move(FPrevious)); }

  std::unique_ptr<TRuntimeProgress> MakeProgress() {
    return std::make_unique<TRuntimeProgress>([this] { return NowMs; });
  }

  int64_t NowMs = 1'000'000;
  std::shared_ptr<TFakeView::TLog> Log;
  TFakeView* View = nullptr;  // the last window made (owned by its progress object)
  TScopedRecordingDialogs Dialogs;

 private:
  TRuntimeProgressViewFactory FPrevious;
};

// ---- Percent throttling ----

TEST_F(RuntimeProgressTest, SetProgressFollowsTheThrottle) {
  struct TStep {
    int64_t AfterMs;  // since the previous step
    int32_t Value;
    int32_t Stored;  // the percent afterwards
  };
  struct TCase {
    const char* Name;
    bool ShowFirst;
    std::vector<TStep> Steps;
  };
  const TCase cases[] = {
      {"same value twice", true, {{0, 30, 30}, {100, 30, 30}}},
      {"above 100 is stored as 100", true, {{0, 250, 100}}},
      {"right after Show any value passes", true, {{0, 37, 37}}},
      {"forward within 50 ms is dropped", true, {{0, 10, 10}, {20, 20, 10}, {30, 20, 20}}},
      {"backward within a second is dropped", true, {{0, 60, 60}, {100, 50, 60}, {1000, 50, 50}}},
      {"from 100, 0 passes at once", true, {{0, 100, 100}, {1, 0, 0}}},
      {"100 passes at once", true, {{0, 10, 10}, {1, 100, 100}}},
      {"without Show the last update is far in the past", false, {{0, 45, 45}}},
  };
  for (const TCase& c : cases) {
    auto progress = MakeProgress();
    if (c.ShowFirst) progress->Show();
    for (const TStep& step : c.Steps) {
      NowMs += step.AfterMs;
      progress->SetProgress(step.Value);
      EXPECT_EQ(progress->GetPercent(), step.Stored) << c.Name;
    }
  }
}

TEST_F(RuntimeProgressTest, AcceptedPercentsReachTheGaugeOnly) {
  auto progress = MakeProgress();
  progress->Show();
  for (int i = 0; i <= 1000; ++i) {
    NowMs += 1;  // a tight loop: one report per millisecond
    progress->SetProgress(i / 10);
  }
  // 1 s of reports, one change per 50 ms at most.
  EXPECT_LE(Log->Percents.size(), 21u);
  EXPECT_GE(Log->Percents.size(), 19u);
  EXPECT_EQ(Log->Percents.back(), 100);
}

TEST_F(RuntimeProgressTest, StatusRowsBetweenPercentsDoNotHoldTheGaugeBack) {
  // A bootstrap of 500 replicates, 20 ms each: every replicate sets its row,
  // and every fifth one moves the gauge by 1 % right after the row.
  const std::function<void(TRuntimeProgress&, int32_t)> reporters[] = {
      [](TRuntimeProgress& p, int32_t v) { p.SetProgress(v); },
      [](TRuntimeProgress& p, int32_t v) { p.ProgressAndStatusCheckCancel(v, "Status", "Computing distances"); },
  };
  for (const auto& report : reporters) {
    auto progress = MakeProgress();
    progress->Show();
    report(*progress, 0);
    for (int32_t r = 1; r <= 250; ++r) {
      NowMs += 20;
      progress->UpdateRunStatusInfo("Bootstrap Rep #", std::to_string(r) + "/500");
      if (r % 5 == 0) report(*progress, r / 5);
    }
    // Half the replicates done: the gauge shows close to half, not 0.
    EXPECT_GE(progress->GetPercent(), 45);
    EXPECT_LE(progress->GetPercent(), 50);
  }
}

TEST_F(RuntimeProgressTest, NegativePercentSuspendsThrottledUpdates) {
  auto progress = MakeProgress();
  progress->Show();
  progress->UpdatePercentProgress(-1);
  EXPECT_EQ(progress->GetPercent(), -1);
  NowMs += 5000;
  progress->SetProgress(40);
  EXPECT_FALSE(progress->ProgressAndStatusCheckCancel(50, "Status", "x"));
  EXPECT_EQ(progress->GetPercent(), -1);
  EXPECT_EQ(progress->StatusValue("Status"), "");
  progress->UpdatePercentProgress(0);
  progress->SetProgress(40);
  EXPECT_EQ(progress->GetPercent(), 40);
}

// ---- Check-cancel callbacks and status rows ----

TEST_F(RuntimeProgressTest, StatusReportWithAnUnchangedPercentLeavesTheRow) {
  auto progress = MakeProgress();
  progress->Show();
  EXPECT_FALSE(progress->ProgressAndStatusCheckCancel(20, "Status", "Reading"));
  EXPECT_EQ(progress->StatusValue("Status"), "Reading");
  NowMs += 2000;
  progress->SetStopButtonDown(true);
  EXPECT_TRUE(progress->ProgressAndStatusCheckCancel(20, "Status", "Writing"));
  EXPECT_EQ(progress->StatusValue("Status"), "Reading");
}

TEST_F(RuntimeProgressTest, ThreadRowsAreNeverThrottled) {
  auto progress = MakeProgress();
  progress->Show();
  progress->ProgressAndStatusCheckCancel(60, "Status", "a");
  NowMs += 1;
  progress->ProgressAndStatusCheckCancel(30, "Thread 2", "replicate 7");  // backward, 1 ms later
  EXPECT_EQ(progress->GetPercent(), 30);
  EXPECT_EQ(progress->StatusValue("Thread 2"), "replicate 7");
  NowMs += 1;
  progress->ProgressAndStatusCheckCancel(31, "Status", "b");  // throttled
  EXPECT_EQ(progress->GetPercent(), 30);
  EXPECT_EQ(progress->StatusValue("Status"), "a");
}

TEST_F(RuntimeProgressTest, InfoReportsGoToTheStatusRow) {
  auto progress = MakeProgress();
  progress->Show();
  EXPECT_FALSE(progress->ProgressAndStatusInfoCheckCancel(10, "Computing"));
  EXPECT_EQ(progress->StatusValue("Status"), "Computing");
  EXPECT_FALSE(progress->ProgressCheckCancel(90));
  EXPECT_EQ(progress->GetPercent(), 10);  // within 50 ms
  NowMs += 50;
  progress->SetStopButtonDown(true);
  EXPECT_TRUE(progress->ProgressCheckCancel(90));
  EXPECT_EQ(progress->GetPercent(), 90);
  EXPECT_TRUE(progress->AddCommandLineCheckCancel("iqtree: done"));
  EXPECT_EQ(Log->Lines, std::vector<std::string>{"iqtree: done"});
}

TEST_F(RuntimeProgressTest, SizeRowsAndSkipUpdatesAreIgnored) {
  auto progress = MakeProgress();
  const int32_t rows = progress->StatusRowCount();
  for (const char* name : {"No. of Taxa", "NO. OF SITES", "no. of seqs"}) progress->UpdateRunStatusInfo(name, "12");
  progress->UpdateRunStatusInfo("Status", "skip-status-update");
  EXPECT_EQ(progress->StatusRowCount(), rows);
  progress->UpdateRunStatusInfo("Status", "Preparing");
  EXPECT_EQ(progress->StatusValue("Status"), "Preparing");
  progress->UpdateRunStatusInfo("Status", "skip-status-update");
  EXPECT_EQ(progress->StatusValue("Status"), "Preparing");
}

TEST_F(RuntimeProgressTest, RowsKeepInsertionOrderAfterStartTime) {
  auto progress = MakeProgress();
  progress->AddRunStatusInfo("Status", "a");
  progress->AddAnalysisOptions("Method", "NJ", true);  // a row, never an option
  progress->UpdateRunStatusInfo("status", "b");
  ASSERT_EQ(progress->StatusRowCount(), 3);
  EXPECT_EQ(progress->StatusRow(0).first, "Start time");
  EXPECT_EQ(progress->StatusRow(1), std::make_pair(std::string("Status"), std::string("b")));
  EXPECT_EQ(progress->StatusRow(2), std::make_pair(std::string("Method"), std::string("NJ")));
  EXPECT_EQ(progress->OptionsList().Count(), 1);
  EXPECT_EQ(progress->OptionsList()[0], "Using the following analysis options:");
  // The window was told about each row where it stands.
  EXPECT_EQ(Log->RowsChanged, (std::vector<int32_t>{0, 1, 2, 1}));
}

TEST_F(RuntimeProgressTest, RemovingRowsRebuildsTheGridOnce) {
  auto progress = MakeProgress();
  progress->AddRunStatusInfo("A", "1");
  progress->AddRunStatusInfo("B", "2");
  progress->AddRunStatusInfo("C", "3");
  progress->RemoveRunStatusInfo(TStringList{"A", "C", "missing"});
  EXPECT_EQ(progress->StatusList().ToVector()[1], "B=2");
  EXPECT_EQ(progress->StatusRowCount(), 2);
  EXPECT_EQ(Log->Rebuilt, 1);
  progress->RemoveRunStatusInfo("missing");
  EXPECT_EQ(Log->Rebuilt, 1);
}

TEST_F(RuntimeProgressTest, NameColumnWidensOnlyForLongerNames) {
  auto progress = MakeProgress();
  Log->FixWidths.clear();
  progress->AddRunStatusInfo("A much longer row name", "1");
  progress->AddRunStatusInfo("Short", "2");
  progress->SetFixedColWidthForStr("Start");
  progress->SetFixedColWidthForStr("Longer than every name in the list");
  EXPECT_EQ(Log->FixWidths, std::vector<std::string>{"Longer than every name in the list"});
}

TEST_F(RuntimeProgressTest, OperationRunTimeCountsFromTheFirstShow) {
  auto progress = MakeProgress();
  // The object is made before the options are asked: the start time is
  // the first show's, in the first row.
  progress->AddRunStatusInfo("Start time", "when the menu command was chosen");
  progress->Show();
  EXPECT_EQ(progress->StatusRow(0).first, "Start time");
  EXPECT_TRUE(
      std::regex_match(progress->StatusValue("Start time"), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
      << progress->StatusValue("Start time");
  progress->AddRunStatusInfo("Start time", "first shown");
  NowMs += 3'723'000;
  progress->UpdateOperationRunTime();
  EXPECT_EQ(progress->StatusValue("Operation Run Time"), "01:02:03");
  progress->Hide();
  progress->Show();  // a later show does not restart the clock
  NowMs += 1000;
  progress->UpdateOperationRunTime();
  EXPECT_EQ(progress->StatusValue("Operation Run Time"), "01:02:04");
  EXPECT_EQ(progress->StatusValue("Start time"), "first shown");
  EXPECT_EQ(progress->StatusRowCount(), 2);
}

// ---- Options and data sizes ----

TEST_F(RuntimeProgressTest, OptionsMergeAndDataSizesComeFromTheDescriptor) {
  auto progress = MakeProgress();
  int32_t taxa = 10;
  auto* info = reinterpret_cast<TAnalysisInfo*>(&taxa);  // only its presence matters here
  progress->SetAnalysisInfo(info, [&taxa] { return TProgressDataSizes{taxa, 2500, 0, 4}; });
  EXPECT_EQ(progress->GetAnalysisInfo(), info);
  progress->AddAnalysisOptions(TStringList{}, true);  // nothing
  EXPECT_EQ(Log->OptionsChanged, 0);
  const TStringList options{"Data Subset to Use", "Gaps/Missing Data Treatment=Complete deletion"};
  progress->AddAnalysisOptions(options, false);
  progress->AddAnalysisOptions(options, true);
  taxa = 11;
  progress->Show();
  const std::vector<std::string> expected{"No. of Taxa=11",     "No. of Sites=2,500",
                                          "No. of Threads=4",   "Using the following analysis options:",
                                          "Data Subset to Use", "Gaps/Missing Data Treatment = Complete deletion"};
  EXPECT_EQ(progress->OptionsDisplay().Lines(), expected);
  EXPECT_EQ(progress->OptionsList().Count(), 4);  // the heading was appended twice, the pair set once
  EXPECT_GT(Log->OptionsChanged, 0);
}

// ---- Workflow reporter ----

class TRecordingReporter final : public IReportsProgress {
 public:
  bool ProgressCheckCancel(int32_t Progress) override {
    Calls.push_back("check " + std::to_string(Progress));
    return Answer;
  }
  bool ProgressAndStatusCheckCancel(int32_t Progress, const std::string& AType, const std::string& AInfo) override {
    Calls.push_back("status " + std::to_string(Progress) + " " + AType + "=" + AInfo);
    return Answer;
  }
  bool ProgressAndStatusInfoCheckCancel(int32_t Progress, const std::string& AInfo) override {
    Calls.push_back("info " + std::to_string(Progress) + " " + AInfo);
    return Answer;
  }
  void UpdatePercentProgress(int32_t) override { Calls.push_back("update"); }
  void SetProgress(int32_t Progress) override { Calls.push_back("set " + std::to_string(Progress)); }
  bool Answer = true;
  std::vector<std::string> Calls;
};

TEST_F(RuntimeProgressTest, WorkflowReporterGetsProgressAndNoWindowShows) {
  auto progress = MakeProgress();
  TRecordingReporter reporter;
  progress->SetProgressDelegate(&reporter);
  progress->Show();
  EXPECT_EQ(Log->Shows, 0);
  EXPECT_TRUE(progress->ProgressCheckCancel(5));
  EXPECT_TRUE(progress->ProgressCheckCancel(5));  // the same percent within 50 ms: the last answer
  NowMs += 60;
  EXPECT_TRUE(progress->ProgressAndStatusCheckCancel(40, "Status", "fitting"));
  EXPECT_TRUE(progress->ProgressAndStatusInfoCheckCancel(41, "more"));
  NowMs += 60;
  progress->SetProgress(70);
  progress->UpdatePercentProgress(3);
  EXPECT_EQ(reporter.Calls,
            (std::vector<std::string>{"check 5", "status 40 Status=fitting", "info 41 more", "set 70"}));
  EXPECT_TRUE(Log->Percents.empty() || Log->Percents.back() == 3);
  EXPECT_EQ(progress->StatusValue("Status"), "");
}

// ---- Stop ----

// A worker that waits until it is told to stop and can report completed
// bootstrap replicates.
class TStopTestThread final : public TZOVAThread, public IStoppableThread {
 public:
  TStopTestThread() : TZOVAThread(true) {}
  int32_t CompletedRepsOnStop() const override { return Reps; }
  void UseCompletedReps(int32_t Count) override { KeptReps = Count; }
  bool TerminateAppLinkProcess() override {
    Events.push_back("app link");
    return true;
  }
  void SetCanceled(bool Value) override {
    Events.push_back("terminated=" + std::to_string(Terminated()));
    Canceled = Value;
  }
  int32_t Reps = -1;
  int32_t KeptReps = -1;
  bool Canceled = false;
  std::vector<std::string> Events;
};

class TRecordingCancellable final : public TCancellable {
 public:
  TRecordingCancellable(std::vector<int>& Order, int Id, TRuntimeProgress* UnregisterFrom = nullptr)
      : FOrder(Order), FId(Id), FProgress(UnregisterFrom) {}
  void SetCancelled(bool Value) override {
    if (Value) FOrder.push_back(FId);
    if (FProgress) FProgress->UnregisterCancellable(this);  // re-entry while cancelling
  }

 private:
  std::vector<int>& FOrder;
  int FId;
  TRuntimeProgress* FProgress;
};

// Workers register and give back their cancellables while the window's Stop
// cancels what is registered: every object is either cancelled or given back,
// none twice, and the list ends empty (run under ThreadSanitizer as well).
TEST_F(RuntimeProgressTest, WorkersRegisterWhileStopCancels) {
  struct TCounted final : public TCancellable {
    void SetCancelled(bool Value) override {
      if (Value) Cancelled.fetch_add(1);
    }
    std::atomic<int> Cancelled{0};
  };
  auto progress = MakeProgress();
  constexpr int Workers = 4, Each = 500;
  std::vector<TCounted> objects(Workers * Each);
  std::atomic<bool> go{false};
  std::vector<std::thread> workers;
  for (int w = 0; w < Workers; ++w)
    workers.emplace_back([&, w] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < Each; ++i) {
        TCounted& o = objects[static_cast<size_t>(w * Each + i)];
        progress->RegisterCancellable(&o);
        if (i % 2) progress->UnregisterCancellable(&o);
      }
    });
  go = true;
  for (int k = 0; k < 50; ++k) progress->NotifyCalculationCancelled();
  for (auto& t : workers) t.join();
  progress->NotifyCalculationCancelled();
  EXPECT_EQ(progress->CancellableCount(), 0);
  for (int w = 0; w < Workers; ++w)
    for (int i = 0; i < Each; ++i) {
      const int cancelled = objects[static_cast<size_t>(w * Each + i)].Cancelled.load();
      if (i % 2 == 0) {
        EXPECT_EQ(cancelled, 1) << w << " " << i;  // still registered at the last Stop
      } else {
        EXPECT_LE(cancelled, 1) << w << " " << i;
      }
    }
}

TEST_F(RuntimeProgressTest, StopWithoutThreadRaisesTheFlagWithoutAQuestion) {
  auto progress = MakeProgress();
  progress->Show();
  progress->Stop();
  EXPECT_TRUE(progress->GetUserCancelled());
  EXPECT_TRUE(progress->ProgressCheckCancel(3));
  EXPECT_FALSE(Log->Visible);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// Answers as the recorder does, noting first what the run and the window
// looked like while the question was open; a second Stop from the question's
// event loop (Repeat) must be no second question.
class TQuestionSnapshot final : public TRecordingDialogs {
 public:
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx,
                          const std::string& Caption) override {
    if (Snapshot) Snapshot();
    if (Repeat) std::exchange(Repeat, nullptr)();
    return TRecordingDialogs::MessageDlg(Msg, DlgType, Buttons, HelpCtx, Caption);
  }
  std::function<void()> Snapshot;
  std::function<void()> Repeat;
};

TEST_F(RuntimeProgressTest, StopAsksTheQuestionThatFitsTheThread) {
  struct TCase {
    int32_t Reps;
    TModalResult Reply;
    const char* Question;
    bool Stopped;
    int32_t KeptReps;
  };
  const TCase cases[] = {
      {-1, mrYes, "Do you want to abort the process?", true, -1},
      {49, mrYes, "Do you want to abort the process?", true, -1},
      {49, mrNo, "Do you want to abort the process?", false, -1},
      {50, mrYes, "50 reps completed. Use only completed reps for bootstrap tree construction?", true, 50},
      {120, mrNo, "120 reps completed. Use only completed reps for bootstrap tree construction?", true, -1},
      {120, mrCancel, "120 reps completed. Use only completed reps for bootstrap tree construction?", false, -1},
  };
  TQuestionSnapshot Asking;
  struct TRestore {
    IUserDialogs* Previous;
    ~TRestore() { SetDialogs(Previous); }
  } Restore{SetDialogs(&Asking)};
  for (const TCase& c : cases) {
    Asking.Clear();
    auto progress = MakeProgress();
    TStopTestThread thread;
    thread.Reps = c.Reps;
    progress->SetThread(&thread);
    std::vector<int> cancelled;
    TRecordingCancellable a(cancelled, 1), b(cancelled, 2, progress.get());
    progress->RegisterCancellable(&a);
    progress->RegisterCancellable(&a);
    progress->RegisterCancellable(&b);
    TProgressPanel* panel = progress->AddSubTask("Initializing", 0);
    progress->Show();
    Asking.PushReply(c.Reply);
    // While the question is open the run goes on as if never asked.
    bool QuietWhileAsked = false;
    Asking.Snapshot = [&] {
      QuietWhileAsked = !thread.Terminated() && !thread.Canceled && cancelled.empty() && !Log->StopNotice &&
                        Log->StopEnabled && Log->Visible && !progress->GetUserCancelled();
    };
    Asking.Repeat = [&] { progress->Stop(); };
    progress->Stop();
    EXPECT_TRUE(QuietWhileAsked) << c.Question;

    const auto shown = Asking.Shown();
    ASSERT_EQ(shown.size(), 1u) << c.Question;
    EXPECT_EQ(shown[0].Msg, c.Question);
    EXPECT_EQ(thread.Terminated(), c.Stopped) << c.Question;
    EXPECT_EQ(thread.Canceled, c.Stopped);
    EXPECT_EQ(thread.KeptReps, c.KeptReps);
    EXPECT_EQ(panel->CheckCancel(10, "x"), c.Stopped);
    EXPECT_EQ(Log->Visible, !c.Stopped);
    // Declined, the run goes on and no notice says otherwise.
    EXPECT_EQ(Log->StopNotice, c.Stopped);
    EXPECT_EQ(Log->StopEnabled, !c.Stopped);
    EXPECT_FALSE(progress->GetUserCancelled());
    if (c.Stopped) {
      // The outside program ends before the thread is told; the cancellables
      // go last first, each once, and the list is emptied.
      EXPECT_EQ(thread.Events, (std::vector<std::string>{"app link", "terminated=1"}));
      EXPECT_EQ(cancelled, (std::vector<int>{2, 1}));
      EXPECT_EQ(progress->CancellableCount(), 0);
    } else {
      EXPECT_TRUE(cancelled.empty());
      EXPECT_EQ(progress->CancellableCount(), 2);
    }
  }
}

// The sub-task bar follows the run's status (the little bootstraps' bar kept
// "Comparing NJ and MP for initial tree" while the run optimized its
// replicates): a status change ends the step on the bar, which starts again
// at 0 under the new status; a step the work reports shows as before, and
// once completed the bar goes back under the status, never blank. Other
// rows leave it alone.
TEST_F(RuntimeProgressTest, TheSubTaskBarFollowsTheRunsStatusBetweenSteps) {
  auto progress = MakeProgress();
  TProgressPanel* bar = progress->AddSubTask("Initializing", 0);
  ASSERT_NE(bar, nullptr);
  struct TStep {
    const char* Row;  // a status row changed, or nullptr: a step of the bar
    const char* Text;
    int32_t StepPercent;
    int32_t Position;
    const char* Label;
  };
  const TStep steps[] = {
      {"Status", "Making initial tree", 0, 0, "Making initial tree"},
      {nullptr, "Comparing NJ and MP for initial tree", 20, 20, "Comparing NJ and MP for initial tree"},
      {"Progress", "Replicate No. 1 of 40 (subsample 1)", 0, 20, "Comparing NJ and MP for initial tree"},
      {"Status", "Optimizing replicates", 0, 0, "Optimizing replicates"},
      {nullptr, "Searching...", 55, 55, "Searching..."},
      {"Status", "Optimizing replicates", 0, 55, "Searching..."},  // unchanged: the step goes on
      {nullptr, "Searching...", 100, 0, "Optimizing replicates"},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Text);
    if (step.Row)
      progress->UpdateRunStatusInfo(step.Row, step.Text);
    else
      bar->CheckCancel(step.StepPercent, step.Text);
    EXPECT_EQ(bar->Position(), step.Position);
    EXPECT_EQ(bar->Status(), step.Label);
  }
}

// A workflow step's Stop: no question even with replicates to keep, none
// kept, and a thread registered after it (the Stop came while the run was
// prepared) is told to end as it begins.
TEST_F(RuntimeProgressTest, AStopUnaskedEndsTheRunAndAThreadRegisteredAfterIt) {
  auto progress = MakeProgress();
  TStopTestThread running;
  running.Reps = 120;
  progress->SetThread(&running);
  std::vector<int> cancelled;
  TRecordingCancellable a(cancelled, 1);
  progress->RegisterCancellable(&a);
  TProgressPanel* panel = progress->AddSubTask("Initializing", 0);
  progress->StopUnasked();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_TRUE(running.Terminated());
  EXPECT_TRUE(running.Canceled);
  EXPECT_EQ(running.KeptReps, -1);
  EXPECT_EQ(running.Events, (std::vector<std::string>{"app link", "terminated=1"}));
  EXPECT_EQ(cancelled, std::vector<int>{1});
  EXPECT_TRUE(panel->CheckCancel(10, "x"));
  EXPECT_TRUE(progress->ProgressCheckCancel(3));
  TStopTestThread later;
  progress->SetThread(&later);
  EXPECT_TRUE(later.Terminated());
  EXPECT_TRUE(later.Canceled);
  // The window's own Stop leaves a later thread alone: it asks about the one it stops.
  auto other = MakeProgress();
  other->Stop();
  TStopTestThread next;
  other->SetThread(&next);
  EXPECT_FALSE(next.Terminated());
}

// A quit reaches every run that goes on, wherever its progress object is
// held, and only those: a held worker is told to stop without a question,
// its window says that it stops, and the run counts as going on until the
// worker has ended; a finished run and one without a thread are left alone
// (run under ThreadSanitizer as well).
TEST_F(RuntimeProgressTest, AQuitStopsEveryRunGoingOnAndWaitsForItsThread) {
  using test::THeldWorker;
  TPumpedMainThread mainThread;
  IMainThread* previous = SetMainThread(&mainThread);
  const int32_t before = TRuntimeProgress::RunsGoingOn();
  auto running = MakeProgress();
  const std::shared_ptr<TFakeView::TLog> runningWindow = Log;
  running->Show();
  THeldWorker worker;
  running->SetThread(&worker);
  worker.Start();
  auto finished = MakeProgress();
  THeldWorker done;
  finished->SetThread(&done);
  done.Start();
  done.Terminate();
  done.WaitFor();
  auto idle = MakeProgress();
  const std::shared_ptr<TFakeView::TLog> idleWindow = Log;
  EXPECT_TRUE(running->RunGoesOn());
  EXPECT_FALSE(finished->RunGoesOn());
  EXPECT_FALSE(idle->RunGoesOn());
  EXPECT_EQ(TRuntimeProgress::RunsGoingOn(), before + 1);

  TRuntimeProgress::StopEveryRunForQuit();
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_TRUE(worker.Terminated());
  EXPECT_TRUE(running->GetUserCancelled());
  EXPECT_TRUE(runningWindow->StopNotice);
  EXPECT_FALSE(runningWindow->StopEnabled);
  EXPECT_FALSE(idle->GetUserCancelled());
  EXPECT_FALSE(idleWindow->StopNotice);
  // Going on until its end has reached the main thread, which is served meanwhile.
  while (running->RunGoesOn())
    if (mainThread.WaitForWork(std::chrono::milliseconds(5))) mainThread.Pump();
  worker.WaitFor();
  EXPECT_FALSE(runningWindow->Visible);
  EXPECT_EQ(TRuntimeProgress::RunsGoingOn(), before);
  // A thread given later to a run the quit passed by is not stopped by it.
  THeldWorker later;
  idle->SetThread(&later);
  EXPECT_FALSE(later.Terminated());
  idle->SetThread(nullptr);
  running.reset();
  EXPECT_EQ(TRuntimeProgress::RunsGoingOn(), before);
  SetMainThread(previous);
}

// A Stop confirmed while the run's own thread is between two of its steps
// (only that thread is registered, and it alone is told): every step the run
// registers afterwards is told to end as it begins, whatever the run's
// thread does with the Stop meanwhile. A run registered once the stopped one
// has gone is not.
TEST_F(RuntimeProgressTest, AStepRegisteredAfterItsRunWasStoppedIsToldToEnd) {
  auto progress = MakeProgress();
  TStopTestThread run;
  progress->SetThread(&run);
  progress->Stop();  // answered Yes
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_TRUE(run.Terminated());
  TStopTestThread first, second;
  progress->SetThread(&first);
  EXPECT_TRUE(first.Terminated());
  EXPECT_TRUE(first.Canceled);
  // The run's thread registered again between its steps, then the next step.
  progress->SetThread(&run);
  progress->SetThread(&second);
  EXPECT_TRUE(second.Terminated());
  EXPECT_TRUE(second.Canceled);
  progress->SetThread(nullptr);
  TStopTestThread next;
  progress->SetThread(&next);
  EXPECT_FALSE(next.Terminated());
  EXPECT_FALSE(next.Canceled);
  progress->SetThread(nullptr);
}

TEST_F(RuntimeProgressTest, UnregisteredCancellablesAreLeftAlone) {
  auto progress = MakeProgress();
  std::vector<int> cancelled;
  TRecordingCancellable a(cancelled, 1), b(cancelled, 2);
  progress->RegisterCancellable(&a);
  progress->RegisterCancellable(&b);
  progress->UnregisterCancellable(&a);
  progress->UnregisterCancellable(&a);
  progress->NotifyCalculationCancelled();
  EXPECT_EQ(cancelled, std::vector<int>{2});
}

TEST_F(RuntimeProgressTest, UserCloseWhileTheThreadRunsOffersStopInstead) {
  auto progress = MakeProgress();
  TStopTestThread thread;
  progress->SetThread(&thread);
  progress->Show();
  Dialogs.PushReply(mrNo);
  EXPECT_FALSE(progress->CloseRequestedByUser());
  EXPECT_FALSE(thread.Terminated());
  EXPECT_TRUE(Log->Visible);
  Dialogs.PushReply(mrYes);
  EXPECT_FALSE(progress->CloseRequestedByUser());
  EXPECT_TRUE(thread.Terminated());
  EXPECT_TRUE(progress->HasWindow());  // hidden, still there for the worker's reports
}

TEST_F(RuntimeProgressTest, UserCloseAfterTheRunLetsTheWindowGo) {
  auto progress = MakeProgress();
  TStopTestThread thread;
  thread.Start();
  thread.WaitFor();
  progress->SetThread(&thread);
  EXPECT_TRUE(progress->CloseRequestedByUser());
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// The run ends while Stop's question is open (the question's event loop
// serves the main thread): the window is told to take the question down
// before the run's completion handler runs, and an answer that comes after
// the end stops nothing. The end comes at a random moment of the question;
// ZOVA_PROGRESS_REPEAT rounds (run under ThreadSanitizer as well).
TEST_F(RuntimeProgressTest, ARunEndingWhileTheQuestionIsOpenTakesItDownBeforeItsResultsShow) {
  TPumpedMainThread mainThread;
  IMainThread* previous = SetMainThread(&mainThread);
  // Waits as a box does, serving the main thread's work, until the window
  // takes it down; then answers Yes, as a user too late would.
  class TWaitingQuestion final : public TRecordingDialogs {
   public:
    TWaitingQuestion(TPumpedMainThread& Main, std::shared_ptr<TFakeView::TLog>& Log) : FMain(Main), FLog(Log) {}
    TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx,
                            const std::string& Caption) override {
      TRecordingDialogs::MessageDlg(Msg, DlgType, Buttons, HelpCtx, Caption);
      // Not for ever: a question never taken down fails the test instead.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (FLog->QuestionsClosed == 0 && std::chrono::steady_clock::now() < limit) {
        FMain.WaitForWork(std::chrono::milliseconds(1));
        FMain.Pump();
      }
      return mrYes;
    }

   private:
    TPumpedMainThread& FMain;
    std::shared_ptr<TFakeView::TLog>& FLog;
  } asking(mainThread, Log);
  struct TRestore {
    IUserDialogs* Previous;
    ~TRestore() { SetDialogs(Previous); }
  } restore{SetDialogs(&asking)};
  class TRun final : public TZOVAThread {
   public:
    TRun(TRuntimeProgress& Progress, int Steps) : TZOVAThread(true), FProgress(Progress), FSteps(Steps) {}

   protected:
    void Execute() override {
      for (int i = 0; i < FSteps && !Terminated(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        FProgress.ProgressCheckCancel(i * 100 / FSteps);
      }
    }

   private:
    TRuntimeProgress& FProgress;
    int FSteps;
  };
  const char* repeat = std::getenv("ZOVA_PROGRESS_REPEAT");
  const int rounds = repeat && std::atoi(repeat) > 0 ? std::atoi(repeat) : 8;
  std::mt19937 rng(test::TestSeed());
  for (int round = 0; round < rounds; ++round) {
    const int steps = static_cast<int>(rng() % 40);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(steps) + " steps");
    asking.Clear();
    auto progress = MakeProgress();
    progress->Show();
    TRun run(*progress, steps);
    int closedAtResults = -1;
    run.OnTerminate = [&](TZOVAThread*) { closedAtResults = Log->QuestionsClosed; };
    progress->SetThread(&run);
    run.Start();
    progress->Stop();
    run.WaitFor();
    EXPECT_EQ(asking.Shown().size(), 1u);
    EXPECT_EQ(closedAtResults, 1);
    EXPECT_FALSE(run.Terminated());
    EXPECT_FALSE(Log->StopNotice);
    // Closing the window after the end lets it go, with no question.
    EXPECT_TRUE(progress->CloseRequestedByUser());
    progress->Stop();
    EXPECT_EQ(asking.Shown().size(), 1u);
    EXPECT_FALSE(Log->Visible);
    progress->SetThread(nullptr);
  }
  SetMainThread(previous);
}

// A Stop while the run's thread still works (its replicates in flight take
// the stop at their next step, which may be a while): the window stays and
// says "Stopping" and what it waits for, as the replicates end, and goes when
// the thread has ended, before its completion handler shows anything.
TEST_F(RuntimeProgressTest, AStoppedRunStillEndingKeepsTheWindowWithWhatItWaitsFor) {
  TPumpedMainThread mainThread;
  IMainThread* previous = SetMainThread(&mainThread);
  class TReplicatesThread final : public TZOVAThread, public IStoppableThread {
   public:
    TReplicatesThread() : TZOVAThread(true) {}
    std::atomic<int32_t> InFlight{3};
    std::atomic<bool> Ended{false};
    int32_t ReplicatesInFlight() const override { return InFlight.load(); }

   protected:
    void Execute() override { Ended.wait(false); }
  };
  auto progress = MakeProgress();
  progress->Show();
  TReplicatesThread run;
  bool visibleAtResults = true;
  run.OnTerminate = [&](TZOVAThread*) { visibleAtResults = Log->Visible; };
  progress->SetThread(&run);
  run.Start();
  Dialogs.PushReply(mrYes);
  progress->Stop();
  EXPECT_TRUE(run.Terminated());
  EXPECT_TRUE(Log->Visible) << "the window went while the run still ended";
  EXPECT_TRUE(progress->IsStopping());
  EXPECT_EQ(Log->StoppingNotice, "Stopping: waiting for 3 replicates in flight to end");
  const struct {
    int32_t InFlight;
    const char* Notice;
  } steps[] = {{1, "Stopping: waiting for 1 replicate in flight to end"},
               {0, "Stopping: waiting for the calculation to end"}};
  for (const auto& step : steps) {
    run.InFlight = step.InFlight;
    progress->UpdateOperationRunTime();  // the window's clock
    EXPECT_EQ(Log->StoppingNotice, step.Notice);
    EXPECT_TRUE(Log->Visible);
  }
  run.Ended = true;
  run.Ended.notify_all();
  run.WaitFor();
  EXPECT_FALSE(visibleAtResults);
  EXPECT_FALSE(Log->Visible);
  EXPECT_FALSE(progress->IsStopping());
  progress->SetThread(nullptr);

  // A thread unregistered before its end is never watched to it: the
  // window's clock lets the window go.
  auto other = MakeProgress();
  other->Show();
  TReplicatesThread unregistered;
  other->SetThread(&unregistered);
  unregistered.Start();
  Dialogs.PushReply(mrYes);
  other->Stop();
  EXPECT_TRUE(Log->Visible);
  other->SetThread(nullptr);
  other->UpdateOperationRunTime();
  EXPECT_FALSE(Log->Visible);
  EXPECT_FALSE(other->IsStopping());
  unregistered.Ended = true;
  unregistered.Ended.notify_all();
  unregistered.WaitFor();
  SetMainThread(previous);
}

// ---- The window's life ----

TEST_F(RuntimeProgressTest, ClosedWindowIsNeverUsedAgain) {
  auto progress = MakeProgress();
  progress->Show();
  auto log = Log;
  progress->Close();
  EXPECT_TRUE(log->Gone);
  EXPECT_FALSE(progress->HasWindow());
  // Every operation still works without the window; the fake fails on use.
  progress->Show();
  progress->SetProgress(50);
  progress->AddRunStatusInfo("Status", "after close");
  progress->UpdateRunStatusInfo("Status", "again");
  progress->AddAnalysisOptions(TStringList{"A=1"}, true);
  progress->AddCommandLine("line");
  progress->SetCaption("x");
  progress->Refresh();
  progress->Repaint();
  progress->Hide();
  progress->Close();
  EXPECT_FALSE(progress->GetIsVisible());
  EXPECT_EQ(progress->GetWidth(), 0);
  EXPECT_EQ(progress->StatusValue("Status"), "again");
  progress.reset();  // no second release
}

TEST_F(RuntimeProgressTest, WindowThatGoesByItselfIsForgotten) {
  auto progress = MakeProgress();
  auto log = Log;
  // What a window does when it is freed: it tells its progress object, then goes.
  std::unique_ptr<TFakeView> window(View);
  progress->DetachView();
  window.reset();
  progress->SetProgress(10);
  progress->Show();
  EXPECT_EQ(log->Shows, 0);
  progress.reset();
  EXPECT_FALSE(log->Gone);  // never released by the progress object
}

TEST_F(RuntimeProgressTest, DestroyingTheObjectReleasesItsWindowOnce) {
  auto progress = MakeProgress();
  auto log = Log;
  progress.reset();
  EXPECT_TRUE(log->Gone);
}

TEST_F(RuntimeProgressTest, WorkersReportTogetherWhileTheMainThreadShowsIt) {
  TPumpedMainThread mainThread;
  IMainThread* previous = SetMainThread(&mainThread);
  NowMs = 0;
  {
    std::atomic<int64_t> clock{0};
    TRuntimeProgress progress([&clock] { return clock.load(); });
    progress.Show();
    TProgressPanel* panel = progress.AddSubTask("Initializing", 0);
    constexpr int Workers = 4;
    constexpr int Steps = 20'000;
    std::atomic<int> running{Workers};
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w)
      workers.emplace_back([&, w] {
        std::vector<int> order;
        TRecordingCancellable own(order, w);
        for (int i = 0; i < Steps; ++i) {
          clock += 1;
          progress.ProgressAndStatusCheckCancel(i * 100 / Steps, "Thread " + std::to_string(w), std::to_string(i));
          progress.ProgressCheckCancel(i * 100 / Steps);
          progress.UpdateRunStatusInfo("Status", "step " + std::to_string(i / 100));
          panel->CheckCancel(i % 101, "step");
          if (i % 1000 == 0) {
            progress.RegisterCancellable(&own);
            progress.AddCommandLine("worker " + std::to_string(w));
            progress.UnregisterCancellable(&own);
            progress.Refresh();
          }
        }
        --running;
      });
    while (running > 0) mainThread.Pump();
    for (auto& worker : workers) worker.join();
    mainThread.Pump();
    EXPECT_EQ(progress.StatusValue("Status"), "step 199");
    for (int w = 0; w < Workers; ++w) EXPECT_FALSE(progress.StatusValue("Thread " + std::to_string(w)).empty());
    EXPECT_EQ(progress.CancellableCount(), 0);
    EXPECT_EQ(Log->Lines.size(), static_cast<size_t>(Workers * Steps / 1000));
    // The window saw far fewer updates than there were reports.
    EXPECT_LT(Log->RowsChanged.size(), static_cast<size_t>(Workers * Steps));
  }
  SetMainThread(previous);
}

TEST(RuntimeProgressHeadless, WorksWithoutAWindow) {
  TRuntimeProgress progress;
  EXPECT_FALSE(progress.HasWindow());
  progress.Show();
  progress.SetProgress(30);
  EXPECT_EQ(progress.GetPercent(), 30);
  EXPECT_EQ(progress.AddSubTask("Initializing", 0)->CheckCancel(TProgressPanel::PollOnly, ""), false);
  EXPECT_EQ(progress.StatusRow(0).first, "Start time");
  EXPECT_EQ(progress.StatusRow(0).second.size(), std::string("2024-01-01 10:00:00").size());
  progress.Stop();
  EXPECT_TRUE(progress.GetUserCancelled());
}

}  // namespace
}  // namespace zova
