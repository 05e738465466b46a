#pragma once
// What the launchers of the analysis families share: the guard that owns a
// run until it is handed to its worker thread, the run counter of the
// likelihood analyses, the completion handlers of the main window that the
// launched threads end in, the data-set facts a launch records, and the
// messages of the common data checks.
//
// A launch runs on the user-interface thread: the launcher makes the
// descriptor (TAnalysisInfo) and its progress object (owned by the
// descriptor, see TAnalysisInfo::SetOwnedARP), asks for the options, prepares
// the data and starts a worker thread. Until the start, TLaunchGuard owns the
// descriptor; on every early way out (a cancelled dialog, bad data, an error)
// it hides the progress window, unlinks the request (which stays with its
// maker) and frees the descriptor with its progress object. Release() hands
// the descriptor on; KeepForWorkflow() leaves it to a workflow step that only
// collects settings. While the guard lives the launch goes on with the data
// its options were chosen for: changes of the data nobody asked for (a file
// handed over meanwhile) wait for it (platform/data_change_hold.h).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "common/analysis_kinds.h"
#include "platform/data_change_hold.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TProcessPack;
class TRuntimeProgress;
class TZOVAThread;

// ---- Completion handlers of the main window ----

using TThreadDoneFunc = std::function<void(TZOVAThread* Sender)>;

// The main window's handlers that worker threads of these launchers end in.
// They run on the user-interface thread once the thread's work has ended,
// while the thread object still exists. The application installs them at
// start-up (tests install the same ones); one not installed leaves the
// thread's results unshown (the thread still frees what it holds).
struct TMainWindowHandlers {
  TThreadDoneFunc DistCommandThreadDone;
  TThreadDoneFunc MclCommandThreadDone;
  TThreadDoneFunc DistTreeSearchThreadDone;
  TThreadDoneFunc SiteCoverageThreadDone;
  TThreadDoneFunc TajimaClockTestDone;
  TThreadDoneFunc TajimaNeutralityTestDone;
  TThreadDoneFunc CompositionStatsThreadDone;
};

const TMainWindowHandlers& MainWindowHandlers();
// Installs Handlers (all empty uninstalls); returns the previous set.
TMainWindowHandlers SetMainWindowHandlers(TMainWindowHandlers Handlers);

// ---- The active data set ----

// File name and title of the active data (the main window's; empty without one).
std::string GetActiveDataFileName();
std::string GetActiveDataTitle();
// The window-caption prefix, "Z" and the major version ("Z12").
std::string WindowCaptionPrefix();

// ---- A launch ----

// Makes the descriptor of a run of Kind linked to Pack (which may be null),
// with DataFilename set, and its progress object, owned by the descriptor,
// with the data file name and title and the back reference. Constraint
// propagation is on unless the pack holds ppSkipMinMax.
std::unique_ptr<TAnalysisInfo> NewLaunchDescriptor(TDistTreeDlgOption Kind, TProcessPack* Pack);
// The descriptor's progress object (the one it owns).
TRuntimeProgress* LaunchProgress(const TAnalysisInfo& Info);

class TLaunchGuard {
 public:
  explicit TLaunchGuard(std::unique_ptr<TAnalysisInfo> Info);
  ~TLaunchGuard();
  TLaunchGuard(const TLaunchGuard&) = delete;
  TLaunchGuard& operator=(const TLaunchGuard&) = delete;

  TAnalysisInfo& Info() const { return *FInfo; }
  TAnalysisInfo* operator->() const { return FInfo.get(); }
  // The descriptor's progress object; null once released.
  TRuntimeProgress* Progress() const;
  bool Holds() const { return FInfo != nullptr; }
  // Hands the descriptor (and the progress object it owns) on.
  std::unique_ptr<TAnalysisInfo> Release();
  // A workflow step that only collects settings keeps the descriptor: the
  // pack's AnalysisInfo takes it (the workflow frees it).
  void KeepForWorkflow();
  // Every launcher's first step: the options of Kind from the user (or the
  // workflow). False when they are not given, or when a workflow step only
  // collects them (the descriptor is then kept for the workflow).
  bool GetAnalysisOptions(TDistTreeDlgOption Kind, TProcessPack& Pack);
  // A launcher's way out after an exception: the progress window hides,
  // then a stop (EAbort) says StoppedText and anything else shows the error
  // (a stop too when StoppedText is empty).
  void ReportException(const std::exception& E, const std::string& StoppedText = {});

 private:
  std::unique_ptr<TAnalysisInfo> FInfo;
  TDataChangeHold FHold;
};

// A run that ends without its result: its progress window (if any) hides
// before Message says why.
void HideProgressAndSay(TAnalysisInfo* Info, const std::string& Message);

// Runs a worker thread's Body and records how it ended: a stop (EAbort) sets
// Cancelled, and a stop or an error fails the run; either is logged.
void RunWorkerBody(TZOVAThread& Thread, bool& Cancelled, const std::function<void()>& Body);

// Frees a descriptor whose run ends without a result window: the progress
// window is hidden and freed first, the request unlinked.
void ReleaseRun(std::unique_ptr<TAnalysisInfo> Info);

// ---- Likelihood run counter ----

// Counts a likelihood run on the main window while its thread runs: a run on
// several threads (or a model test) sets MultiThreadedCalcRunning, any other
// adds one to NumSingleThreadedMLRuns. Undone by the destructor unless
// Commit() handed the count to the run, whose completion handler then calls
// ReleaseMLRunCount with the same flag. User-interface thread only.
class TMLRunCount {
 public:
  explicit TMLRunCount(bool Multithreaded);
  ~TMLRunCount();
  TMLRunCount(const TMLRunCount&) = delete;
  TMLRunCount& operator=(const TMLRunCount&) = delete;
  bool Multithreaded() const { return FMultithreaded; }
  void Commit() { FCommitted = true; }

 private:
  bool FMultithreaded;
  bool FCommitted = false;
};
// The completion handler's half: clears MultiThreadedCalcRunning when set,
// else lowers NumSingleThreadedMLRuns (never below 0).
void ReleaseMLRunCount();

// ---- Messages of the data checks ----

// The part that follows every "no common sites" sentence.
const std::string& CommonSitesAdvice();
// "No common sites were found. " + line break + " " + advice.
std::string NoCommonSitesWereFoundText();
// "Less than 10 common sites found! " + line break + " " + advice.
std::string LessThan10SitesText();
// "Less than 10 common sites found!  " + advice, on one line.
std::string LessThan10SitesOneLineText();
// A count with thousands separators and no decimals ("%.0n").
std::string FormatCount(int64_t Value);

// Registers every launcher of this module with the analysis dispatcher and
// the site-coverage hook of the tree-search threads. Safe to call again.
void InstallLaunchers();

}  // namespace zova
