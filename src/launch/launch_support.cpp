/*
 * Carries a launch from a new descriptor to its hand-over or release. NewLaunchDescriptor builds
 * the descriptor with its progress object, TLaunchGuard owns it through options and data checks,
 * and whichever way out is taken, FInfo ends up empty or goes through ReleaseRun. The worker's
 * body runs inside RunWorkerBody, which turns exceptions into flags and log lines. The completion
 * handlers and the likelihood counters are process-wide state shared by the launches.
 */
#include "launch/launch_support.h"

#include <fmt/format.h>

#include <mutex>

#include "analysis/analysis_info.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/version.h"
#include "common/zova_thread.h"
#include "data/data_services.h"
#include "distance/seq_dist_base.h"
#include "platform/dialogs.h"

namespace zova {

// ---- Completion handlers ----

namespace {

struct THandlerSlot {
  std::mutex Lock;
  TMainWindowHandlers Handlers;
};

// A function-local static is built on first use, so the slot is ready even for a call made during
// static initialisation.
THandlerSlot& HandlerSlot() {
  static THandlerSlot Slot;
  return Slot;
}

}  // namespace

// Returns a reference to the live slot, not a snapshot: a later SetMainWindowHandlers changes what
// a kept reference sees.
const TMainWindowHandlers& MainWindowHandlers() {
  // Installed once at start-up (or per test) on the user-interface thread;
  // launchers read them on the same thread.
  return HandlerSlot().Handlers;
}

TMainWindowHandlers SetMainWindowHandlers(TMainWindowHandlers Handlers) {
  std::lock_guard Guard(HandlerSlot().Lock);
  // After the swap the parameter holds the previous set, which a test can pass back in to restore
  // it.
  std::swap(HandlerSlot().Handlers, Handlers);
  return Handlers;
}

// ---- The active data set ----

std::string GetActiveDataFileName() { return DataHost().GetDataFileName(); }
std::string GetActiveDataTitle() { return DataHost().GetDataTitle(); }
std::string WindowCaptionPrefix() { return VER_ZOVA_WIN_CAPTION_PREFIX(); }

// ---- A launch ----

std::unique_ptr<TAnalysisInfo> NewLaunchDescriptor(TDistTreeDlgOption Kind, TProcessPack* Pack) {
  auto Info = std::make_unique<TAnalysisInfo>(Kind, Pack);
  Info->DataFilename = GetActiveDataFileName();
  // A null Pack counts as one without ppSkipMinMax, so propagation is on for it.
  Info->PropagateConstraints = !(Pack && Pack->HasProcessType(ppSkipMinMax));
  auto Progress = std::make_unique<TRuntimeProgress>();
  Progress->SetDataFilename(Info->DataFilename);
  Progress->SetDataTitle(GetActiveDataTitle());
  Info->SetOwnedARP(std::move(Progress));
  return Info;
}

// The downcast is unchecked and relies on an owned progress object being the TRuntimeProgress made
// by NewLaunchDescriptor; a descriptor that merely borrows its progress object yields null.
TRuntimeProgress* LaunchProgress(const TAnalysisInfo& Info) {
  return Info.OwnsARP() ? static_cast<TRuntimeProgress*>(Info.GetARP()) : nullptr;
}

TLaunchGuard::TLaunchGuard(std::unique_ptr<TAnalysisInfo> Info) : FInfo(std::move(Info)) {}

TLaunchGuard::~TLaunchGuard() { ReleaseRun(std::move(FInfo)); }

TRuntimeProgress* TLaunchGuard::Progress() const { return FInfo ? LaunchProgress(*FInfo) : nullptr; }

// Leaves FInfo null, so the destructor has nothing to free. Info() and operator-> must not be used
// afterwards.
std::unique_ptr<TAnalysisInfo> TLaunchGuard::Release() { return std::move(FInfo); }

void TLaunchGuard::KeepForWorkflow() {
  if (!FInfo) return;
  if (IRuntimeProgress* Progress = FInfo->GetARP()) Progress->Hide();
  // Ownership moves to the pack as a raw pointer. Without a pack the guard keeps the descriptor
  // and its destructor frees it.
  if (TProcessPack* Pack = FInfo->GetMyProcessPack()) Pack->AnalysisInfo = FInfo.release();
}

// After false the guard may already be empty, so the caller should return without touching Info().
bool TLaunchGuard::GetAnalysisOptions(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  if (FInfo->GetAnalysisOptions(Kind)) return true;
  if (Pack.IsGettingWorkflowSettings()) KeepForWorkflow();
  return false;
}

void TLaunchGuard::ReportException(const std::exception& E, const std::string& StoppedText) {
  if (TRuntimeProgress* P = Progress()) P->Hide();
  // The pointer form of dynamic_cast gives null for other exceptions instead of throwing.
  if (!StoppedText.empty() && dynamic_cast<const EAbort*>(&E))
    Dialogs().ShowMessage(StoppedText);
  else
    ShowErrorMessage(E, TMsgDlgType::mtError);
}

void HideProgressAndSay(TAnalysisInfo* Info, const std::string& Message) {
  if (Info && Info->GetARP()) Info->GetARP()->Hide();
  Dialogs().ShowMessage(Message);
}

// IsSuccess is only ever lowered here and Cancelled only raised, so both need their starting
// values before the call. EAbort must be caught ahead of std::exception, or a stop would be logged
// as an error and leave Cancelled unset.
void RunWorkerBody(TZOVAThread& Thread, bool& Cancelled, const std::function<void()>& Body) {
  try {
    Body();
  } catch (const EAbort& E) {
    Thread.IsSuccess = false;
    Cancelled = true;
    Thread.Log().Add(E.what());
  } catch (const std::exception& E) {
    Thread.IsSuccess = false;
    Thread.Log().Add(UserErrorText(E));
  }
}

void ReleaseRun(std::unique_ptr<TAnalysisInfo> Info) {
  if (!Info) return;
  // The request stays with whoever made it; the window goes before the descriptor.
  Info->SetMyProcessPack(nullptr);
  if (std::unique_ptr<IRuntimeProgress> Progress = Info->ReleaseARP()) {
    Progress->Hide();
    Progress.reset();
  }
  Info.reset();
}

// ---- Likelihood run counter ----

TMLRunCount::TMLRunCount(bool Multithreaded) : FMultithreaded(Multithreaded) {
  if (FMultithreaded)
    MultiThreadedCalcRunning.store(true);
  else
    NumSingleThreadedMLRuns.fetch_add(1);
}

// Covers the launch that fails before its thread takes over: a single-threaded count raised from 1
// to 2 goes back to 1, while a committed one is left for ReleaseMLRunCount.
TMLRunCount::~TMLRunCount() {
  if (FCommitted) return;
  if (FMultithreaded)
    MultiThreadedCalcRunning.store(false);
  else if (NumSingleThreadedMLRuns.load() > 0)
    NumSingleThreadedMLRuns.fetch_sub(1);
}

void ReleaseMLRunCount() {
  if (MultiThreadedCalcRunning.load())
    MultiThreadedCalcRunning.store(false);
  else if (NumSingleThreadedMLRuns.load() > 0)
    NumSingleThreadedMLRuns.fetch_sub(1);
}

// ---- Messages ----

const std::string& CommonSitesAdvice() {
  // Built once and kept for the life of the program, so the returned reference stays valid.
  static const std::string Advice = NoCommonSitesExplanation;
  return Advice;
}

std::string NoCommonSitesWereFoundText() { return "No common sites were found. \n" + CommonSitesAdvice(); }
std::string LessThan10SitesText() { return "Less than 10 common sites found! \n" + CommonSitesAdvice(); }
std::string LessThan10SitesOneLineText() { return "Less than 10 common sites found! " + CommonSitesAdvice(); }
std::string FormatCount(int64_t Value) { return FormatFloatN(static_cast<long double>(Value), 0); }

}  // namespace zova
