#pragma once
// TRuntimeProgress: the progress object of one running analysis. It keeps
// what the progress window shows — a percent, the named status rows of the
// "Run Status" tab (insertion order, "Start time" first), the analysis
// options and their display, the output of outside programs — decides how
// often the window is updated, carries the user's Stop back to the
// computation (user-cancelled flag, registered thread, registered
// cancellables, sub-task bars) and, in a workflow step, forwards progress to
// the step's reporter instead of showing a window.
//
// Threads. Worker threads call it directly. Reports (the check-cancel
// callbacks, SetProgress, the status rows, command-line lines) are decided
// on the caller's thread: unchanged or throttled reports return after an
// atomic load or two, accepted ones update the state under a lock and fold
// into one pending window update on the main thread (TViewFlusher). Calls
// that act on the window itself (Show, Hide, Close, captions, options,
// sub-tasks) run on the main thread, waiting for it when made elsewhere.
// The workflow reporter is always called on the main thread. The window is
// touched on the main thread only.
//
// Ownership. The object owns its window (created hidden through the
// installed view factory; none in headless runs), its sub-task panels and
// its lists. Close releases the window at once; the object then works on
// without one. The thread, cancellables, descriptor and reporter are not
// owned. A registered thread must be unregistered (SetThread(nullptr)) or
// the object closed or freed before the thread is freed.
//
// Failure. Errors raised by the window while it shows a percent or a row
// are swallowed (the stored values stay updated); an error while widening
// the name column is shown as a message.
//
// Throttling (see progress_rules.h): a percent change is accepted at most
// once per 50 ms (0 and 100 always), a backward move only after a second
// (from 100 at once), equal values never; a negative stored percent (only
// UpdatePercentProgress stores one) suspends SetProgress and
// ProgressAndStatusCheckCancel. Rows whose name contains "Thread" are never
// throttled. Refresh repaints at most once per 50 ms.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/progress/analysis_options_display.h"
#include "analysis/progress/progress_rules.h"
#include "analysis/progress/runtime_progress_view.h"
#include "common/string_list.h"
#include "data/data_services.h"

namespace zova {

class TProgressPanel;
class TViewFlusher;

// Stop confirmed after the run had ended on its own: nothing was stopped.
inline constexpr char RunFinishedBeforeTheStopNotice[] =
    "The run had already finished when the stop was confirmed: nothing was stopped, and its whole result is kept.";

class TRuntimeProgress final : public IRuntimeProgress {
 public:
  // Creates the hidden window (when a view factory is installed) and the
  // row "Start time" with the current date and time. Clock drives the
  // throttles and the run time (tests); empty means the steady clock.
  explicit TRuntimeProgress(TProgressClock Clock = {});
  ~TRuntimeProgress() override;
  TRuntimeProgress(const TRuntimeProgress&) = delete;
  TRuntimeProgress& operator=(const TRuntimeProgress&) = delete;

  // ---- Life cycle and window (runtime_progress.cpp) ----
  // Lets the next percent through every throttle, copies the data sizes and,
  // unless a workflow reporter is set, shows the window in front.
  void Show() override;
  void Hide() override;
  void Close() override;
  bool GetIsVisible() const override;
  void Refresh() override;
  void Repaint() override;
  void ProcessMessages() override;
  void SetCaption(const std::string& Caption) override;
  void SetDataFilename(const std::string& Name) override;
  void SetDataTitle(const std::string& Title) override;
  std::string GetDataFilename() const;
  std::string GetDataTitle() const;
  // Window size in pixels; 0 without a window.
  void SetWidth(int32_t Width);
  void SetHeight(int32_t Height);
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  // Ticks the window's "Stay in Front".
  void SetKeepOnTop(bool Value);
  // Whether the shown window puts a button into the main window's tray.
  void SetNeedsTrayIcon(bool Value);
  bool GetNeedsTrayIcon() const { return FNeedsTrayIcon; }
  bool HasWindow() const { return FHasView.load(); }

  // ---- Percent (runtime_progress_report.cpp) ----
  void SetProgress(int32_t Value) override;
  void UpdatePercentProgress(int32_t Value) override;
  int32_t GetPercent() const { return FPercent.load(); }
  void SetMarqueeMode(bool Value) override;
  bool GetMarqueeMode() const { return FMarqueeMode; }
  void SetTimerStatus(bool Value) override;
  void SetTimerInterval(int32_t Milliseconds) override;

  // ---- Check-cancel callbacks (runtime_progress_report.cpp) ----
  bool ProgressCheckCancel(int32_t Progress) override;
  bool ProgressAndStatusCheckCancel(int32_t Progress, const std::string& AType, const std::string& AInfo) override;
  bool ProgressAndStatusInfoCheckCancel(int32_t Progress, const std::string& AInfo) override;
  bool AddCommandLineCheckCancel(const std::string& ALine) override;
  bool GetUserCancelled() const override { return FUserCancelled.load(); }
  void SetStopButtonDown(bool Value) override { FUserCancelled.store(Value); }

  // ---- Status rows (runtime_progress_report.cpp) ----
  // Sets the row, appending it when new, then copies the data sizes.
  void AddRunStatusInfo(const std::string& AName, const std::string& AValue) override;
  // As AddRunStatusInfo, except that the size rows "no. of seqs", "no. of
  // sites", "no. of taxa" (any case) and the value "skip-status-update" are
  // ignored, and an unchanged value does nothing.
  void UpdateRunStatusInfo(const std::string& AName, const std::string& AValue) override;
  // A status row; Flag is not used.
  void AddAnalysisOptions(const std::string& AName, const std::string& AValue, bool AFlag) override;
  void RemoveRunStatusInfo(const std::string& AName) override;
  void RemoveRunStatusInfo(const TStringList& ANames) override;
  // Widens the name column for Text when Text is longer than every row name.
  void SetFixedColWidthForStr(const std::string& AStr) override;
  // Snapshots of the rows, for the window and tests.
  int32_t StatusRowCount() const;
  std::pair<std::string, std::string> StatusRow(int32_t Index) const;
  // The value of row Name; "" when absent.
  std::string StatusValue(const std::string& Name) const;
  TStringList StatusList() const;
  // Window timer: the row "Operation Run Time" := time since first shown.
  void UpdateOperationRunTime();

  // ---- Analysis options (runtime_progress.cpp) ----
  // Merges AOptions into the options list (MergeAnalysisOptions); shows the
  // options tab when AShow, else only rebuilds its display. An empty list
  // does nothing.
  void AddAnalysisOptions(const TStringList& AOptions, bool AShow) override;
  void ShowAnalysisOptions() override;
  void HideAnalysisOptions() override;
  void UpdateDataInfo() override;
  const TStringList& OptionsList() const { return FOptions; }
  const TAnalysisOptionsDisplay& OptionsDisplay() const { return FOptionsDisplay; }
  // The tray button's hint.
  std::string GetHint() const;

  // ---- Stop and what it cancels (runtime_progress_stop.cpp) ----
  // A thread registered after StopUnasked is terminated at once. The
  // object watches the thread's end: a Stop question still open then goes.
  // A thread registered while the registered one still runs is a step of
  // that run (the EP run registers its fits): the run ends when the first
  // one ends, and Stop ends both. A step registered after a Stop of its run
  // (while the run's thread, told alone, was between two steps) is told to
  // end at once.
  void SetThread(TZOVAThread* AThread) override;
  TZOVAThread* GetThread() const override;
  void RegisterCancellable(TCancellable* AObject) override;
  void UnregisterCancellable(TCancellable* AObject) override;
  int32_t CancellableCount() const;
  // Cancels every registered cancellable, last first, and empties the list.
  void NotifyCalculationCancelled();
  // A sub-task bar below the gauge; the panel lives as long as this object.
  TProgressPanel* AddSubTask(const std::string& AName, int32_t AProgress) override;
  // Main thread, from the window's timer: brings the sub-task bars up to date.
  void RefreshSubTasks();
  // The window's Stop. Without a thread: raise the user-cancelled flag and
  // hide. With one: confirm (the parsimony-bootstrap question from 50
  // completed replicates on), then show the notice that the threads end,
  // disable Stop, end an outside program, terminate the thread, cancel the
  // sub-tasks, the thread's own flag and the cancellables, and hide (a
  // thread that still runs keeps the window: IsStopping). While
  // the question is open nothing of this happens (a second Stop then does
  // nothing); declining leaves the run and the window as they were. A run
  // that ends while the question is open takes the question down and
  // finishes as if never asked; Stop after the end only hides.
  void Stop();
  // Stop for a run that no window shows (a workflow step's): the same end
  // without the questions, and the user-cancelled flag raised for workers
  // that poll it.
  void StopUnasked() override;
  // The user closes the window: false keeps it (Stop has been offered
  // instead) while the registered thread runs or none is registered.
  // May ask the user, like Stop.
  bool CloseRequestedByUser();
  // The program quits: the run ends as after a confirmed Stop, asking
  // nothing; the window says that it stops until the thread has ended.
  void StopForQuit();

  // ---- Every run of the program (runtime_progress_stop.cpp) ----
  // Whether this run's thread (or the run's own, while a step's is
  // registered) has yet to end. Any thread.
  bool RunGoesOn() const;
  // The progress objects whose run goes on: the calculations the program
  // must stop before it ends. Any thread.
  static int32_t RunsGoingOn();
  // Main thread: StopForQuit for every run that goes on.
  static void StopEveryRunForQuit();
  // The window is going (closed or freed); it is never used again.
  void DetachView();

  // ---- A stopped run ending (runtime_progress_stopping.cpp) ----
  // Main thread. Stop has told a thread that still runs to end: the window
  // stays, with StoppingNotice, until the thread's end (RunEnded) hides it,
  // so the time the replicates in flight take to end is never a time with
  // nothing on screen.
  bool IsStopping() const { return FStopping; }
  // "Stopping: waiting for 3 replicates in flight to end" while the thread
  // counts replicates in flight, else "Stopping: waiting for the
  // calculation to end".
  std::string StoppingNotice() const;

  // ---- Outside programs' output (runtime_progress.cpp) ----
  void AddCommandLine(const std::string& ALine) override;
  void SetHasCmdLineOutput(bool Value) override;
  void DisplayCommandLineTab() override;
  void SetStdOutLabelCaption(const std::string& Caption) override;
  void SetAppLinkerProgressPlaceholder(const std::string& Text) override;

  // ---- The analysis and the workflow (runtime_progress.cpp) ----
  void SetAnalysisInfo(TAnalysisInfo* Info, TProgressDataSizesFunc DataSizes = {}) override;
  TAnalysisInfo* GetAnalysisInfo() const override { return FAnalysisInfo.load(); }
  void SetProgressDelegate(IReportsProgress* Delegate) override { FDelegate.store(Delegate); }
  IReportsProgress* GetProgressDelegate() const override { return FDelegate.load(); }
  void WriteAnalysisOptionsToStdOut() override {}

 private:
  // Window updates waiting for the main thread; guarded by FLock.
  struct TPending {
    bool Percent = false;
    bool RowsRebuilt = false;
    bool DataInfo = false;
    bool Repaint = false;
    std::vector<std::string> Rows;       // names of changed rows
    std::vector<std::string> FixWidths;  // texts for SetFixedColWidthForStr
    std::vector<std::string> CommandLines;
  };

  int64_t Now() const { return ClockNow(FClock); }
  // Adds this object to the program's list of progress objects, or takes it out.
  static void Register(TRuntimeProgress* Progress, bool Add);
  // Runs Work on the main thread (at once when already there).
  static void OnMainThread(const std::function<void()>& Work);
  // Sets a row under FLock and queues its display.
  void SetRowLocked(const std::string& AName, const std::string& AValue);
  // AddRunStatusInfo's work under FLock.
  void AddRowLocked(const std::string& AName, const std::string& AValue);
  void NoteRowLocked(const std::string& AName);
  void NoteFixWidthLocked(const std::string& AStr);
  void FlushView();
  // Stop's end once it is settled: tells the thread (Asked: the one the
  // questions were about, whose completed replicates KeepReps keeps),
  // cancels the sub-tasks and cancellables, hides. Main thread.
  void EndStoppedRun(TZOVAThread* Asked, bool KeepReps, int32_t Reps);
  // Main thread, from the thread's end watcher: Thread's Execute returned.
  void RunEnded(TZOVAThread* Thread);
  // Stop's last step: hides the window, unless the registered thread still
  // runs (then IsStopping until the run ends).
  void HideOrShowStopping();
  // The notice brought up to date (the window's clock) and, at the run's
  // end, the window hidden.
  void RefreshStoppingNotice();
  void StoppedRunEnded();
  bool AskDelegate(const std::function<bool(IReportsProgress&)>& Ask, bool Otherwise);

  TProgressClock FClock;
  std::atomic<int32_t> FPercent{0};
  std::atomic<int64_t> FLastUpdateMs{FarPastMs};
  // When the gauge last took a new percent. The percent throttle counts from
  // here, not from the last row or repaint: a run that sets a row right before
  // each percent would otherwise never move the gauge.
  std::atomic<int64_t> FLastPercentMs{FarPastMs};
  std::atomic<bool> FUserCancelled{false};
  // StopUnasked came: a thread registered later is told to end at once.
  std::atomic<bool> FStoppedUnasked{false};
  // Stop's question is open (main thread only).
  bool FAsking = false;
  // The run ended and took its open question down: no answer was given.
  // Shared, so that Stop still reads it when the run freed this object.
  std::shared_ptr<bool> FQuestionTakenDown = std::make_shared<bool>(false);
  // See IsStopping (main thread only).
  bool FStopping = false;
  // The registered thread's Execute has returned (its completion handler
  // runs or has run).
  std::atomic<bool> FRunEnded{false};
  std::atomic<IReportsProgress*> FDelegate{nullptr};
  std::atomic<TAnalysisInfo*> FAnalysisInfo{nullptr};

  mutable std::mutex FLock;  // the status list and the pending updates
  TStringList FStatus;
  TPending FPending;
  // The last answer of the workflow reporter to ProgressCheckCancel.
  int32_t FDelegatePercent = -1;
  int64_t FDelegateAskedMs = FarPastMs;
  bool FDelegateAnswer = false;

  mutable std::mutex FThreadLock;
  TZOVAThread* FThread = nullptr;
  // The run's own thread while a thread of one of its steps is registered
  // in its place (the EP run's fits): the run ends when this one ends, not
  // when a step does.
  TZOVAThread* FOuterThread = nullptr;
  // A Stop was carried out on the registered run (with FThreadLock held):
  // every thread the run registers afterwards is told to end as well.
  bool FRunStopped = false;
  mutable std::recursive_mutex FCancelLock;  // a cancellable may unregister while cancelled
  std::vector<TCancellable*> FCancellables;

  // Main thread only.
  TStringList FOptions;
  TAnalysisOptionsDisplay FOptionsDisplay;
  TProgressDataSizesFunc FDataSizes;
  std::string FDataFilename;
  std::string FDataTitle;
  bool FMarqueeMode = false;
  bool FNeedsTrayIcon = true;
  std::optional<int64_t> FShownAtMs;
  std::vector<std::unique_ptr<TProgressPanel>> FPanels;
  TRuntimeProgressViewPtr FView;
  std::atomic<bool> FHasView{false};  // FView is set; readable from workers
  std::unique_ptr<TViewFlusher> FFlusher;
  // Expires when the object is destroyed: Stop's questions run an event
  // loop in which a completion handler may free the object.
  std::shared_ptr<char> FAlive = std::make_shared<char>();
};

}  // namespace zova
