/*
 * Runs tree searches on worker threads and carries their progress to the window. Execute calls the
 * descendant's Search, which drives a tree computer; the computer reports through
 * DefaultCallbackFunc, which stores the status, turns the count into a percentage for OnProgress
 * and answers with the terminated flag. OnProgress drops repeated reports and sends the others
 * through Synchronize to DoOnProgress. The status and remaining-time strings are shared between
 * threads under FTextLock, while the percentage and the cancelled flag are atomics. The
 * site-coverage hook is one process-wide function behind its own mutex.
 */
#include "distance/trees/tree_search_thread.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>

#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "distance/trees/me_search.h"
#include "distance/trees/tree_computer.h"
#include "platform/main_thread.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// A function-local static is built at first use, so a hook can be installed from another file's
// static initialiser whatever the initialisation order.
std::mutex& SiteCoverageHookLock() {
  static std::mutex lock;
  return lock;
}

TSiteCoverageFunc& SiteCoverageHook() {
  static TSiteCoverageFunc hook;
  return hook;
}

}  // namespace

void SetTreeSiteCoverageHook(TSiteCoverageFunc Hook) {
  std::lock_guard<std::mutex> guard(SiteCoverageHookLock());
  SiteCoverageHook() = std::move(Hook);
}

void ComputeTreeSiteCoverage(TAnalysisInfo* Info) {
  if (!Info) return;
  TSiteCoverageFunc hook;
  {
    // The hook is copied under the lock and called after its release: a long computation then
    // blocks no thread that wants the lock, and a hook that installs another hook does not
    // deadlock.
    std::lock_guard<std::mutex> guard(SiteCoverageHookLock());
    hook = SiteCoverageHook();
  }
  if (hook) hook(*Info);
}

std::string RemainingTimeText(int32_t Percent, double ElapsedSeconds) {
  if (Percent <= 0 || std::trunc(ElapsedSeconds) <= 5) return {};
  // At 25 percent after 60 seconds, 75 * (60 / 25) = 180, plus 1 gives 181 seconds, shown as
  // 00:03:01. The added second keeps the text from reading zero at 100 percent.
  const int64_t secs = static_cast<int64_t>(std::trunc((100 - Percent) * (ElapsedSeconds / Percent))) + 1;
  const int64_t hours = secs / 3600;
  const int64_t minutes = secs / 60 - hours * 60;
  return fmt::format("{:02d}:{:02d}:{:02d}", hours, minutes, secs % 60);
}

// ---- TTreeSearchThread ----

TTreeSearchThread::TTreeSearchThread() : TZOVAThread(true) {
  FreeOnTerminate = true;
  StartExecute();
}

void TTreeSearchThread::UpdateRunStatusInfo(const std::string& Name, const std::string& Value) {
  // The lambda refers to the arguments instead of copying them, so it must have run before this
  // call returns; a queued call would need copies.
  Synchronize([this, &Name, &Value] {
    if (!FProgressDlg) return;
    FProgressDlg->UpdateRunStatusInfo(Name, Value);
    FProgressDlg->Repaint();
  });
}

void TTreeSearchThread::RemoveRunStatusInfo(const std::string& Name) {
  Synchronize([this, &Name] {
    if (FProgressDlg) FProgressDlg->RemoveRunStatusInfo(Name);
  });
}

void TTreeSearchThread::OnProgress(int32_t Percent) {
  // Stored ahead of the filters below, so that Progress() and DoOnProgress see the latest value
  // even when this report is not passed on.
  FProgress.store(Percent);
  if (!FProgressDlg || !ShowProgress.load()) return;
  const auto Now = std::chrono::steady_clock::now();
  std::string Shown = Status();
  // With 42 percent shown, another 42 with the same status 30 ms later is dropped, while 43 or a
  // new status goes through at once.
  if (Percent == FShownProgress && Shown == FShownStatus && Now - FShownAt < ProgressInterval) return;
  FShownProgress = Percent;
  FShownStatus = std::move(Shown);
  FShownAt = Now;
  try {
    Synchronize([this] { DoOnProgress(); });
  } catch (...) {
    // A progress window that fails to paint must not end the search.
  }
}

void TTreeSearchThread::DoOnProgress() {
  SetRemainigTime(FProgress.load());
  if (FProgressDlg) FProgressDlg->SetProgress(FProgress.load());
}

void TTreeSearchThread::HideProgress() {
  Synchronize([this] {
    if (FProgressDlg && FProgressDlg->GetIsVisible()) FProgressDlg->Hide();
  });
}

void TTreeSearchThread::SafeShowProgressDlg() {
  if (FProgressDlg && !FProgressDlg->GetIsVisible()) Synchronize([this] { FProgressDlg->Show(); });
}

void TTreeSearchThread::SetRemainigTime(int32_t Percent) {
  // TDateTime counts days, so the difference times 86400 gives seconds.
  const std::string text = RemainingTimeText(Percent, (Now() - StartTime) * 86400.0);
  if (!text.empty()) SetRemainingTimeText(text);
}

std::string TTreeSearchThread::RemainingTime() const {
  std::lock_guard<std::mutex> guard(FTextLock);
  return FRemainingTime;
}

void TTreeSearchThread::SetRemainingTimeText(const std::string& Text) {
  std::lock_guard<std::mutex> guard(FTextLock);
  FRemainingTime = Text;
}

std::string TTreeSearchThread::Status() const {
  std::lock_guard<std::mutex> guard(FTextLock);
  return FStatus;
}

void TTreeSearchThread::SetStatus(const std::string& Text) {
  std::lock_guard<std::mutex> guard(FTextLock);
  FStatus = Text;
}

void TTreeSearchThread::ClearDistCalcPerc() { throw EZovaError("clearDistCalcPerc is deprecated"); }
void TTreeSearchThread::DistCalcFinishedProc() { throw EZovaError("DistCalcFinishedProc is deprecated"); }
void TTreeSearchThread::ClearTreeSearchPerc() { throw EZovaError("clearTreeSearchPerc is deprecated"); }
void TTreeSearchThread::TreeSearchFinishedProc() { throw EZovaError("TreeSearchFinishedProc is deprecated"); }

void TTreeSearchThread::Execute() {
  // Stays 1 unless Search returns without the thread having been terminated. A thread stopped
  // before it began sets its end time and the cancelled flag, and skips both the search and the
  // summary.
  ReturnValue = 1;
  if (Terminated()) {
    EndTime = Now();
    SetCanceled(true);
    return;
  }
  try {
    Search();
    if (Terminated())
      SetCanceled(true);
    else
      ReturnValue = 0;
    SetRemainingTimeText("estimating time");
    UpdatePeakMemUsage();
    EndExecute();
    UpdateAnalysisSummary();
  } catch (const std::exception& e) {
    IsSuccess = false;
    Log().Add(UserErrorText(e));
    HideProgress();
  } catch (...) {
    IsSuccess = false;
    Log().Add("Unknown error in the tree search");
    HideProgress();
  }
}

// ---- TCustomTreeSearchThread ----

TCustomTreeSearchThread::TCustomTreeSearchThread(TTreeData* Tree, PDistanceMatrix* D) : FTree(Tree), FD(D) {
  if (FTree && !FTree->isBLen()) FTree->SetIsBLen(true);
}

// Defined here, where TTreeComputer is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TCustomTreeSearchThread::~TCustomTreeSearchThread() = default;

TTreeData* TCustomTreeSearchThread::Tree() const {
  if (!FTreeList) return FTree;
  return FTreeList->NoOfTrees() > 0 ? FTreeList->Items(0) : nullptr;
}

void TCustomTreeSearchThread::SetTreeComputer(std::unique_ptr<TTreeComputer> Computer) {
  FTreeComputer = std::move(Computer);
  if (FTreeComputer)
    FTreeComputer->ProgressCallback = [this](const std::string& Status, int32_t Unused, int32_t Count) {
      return DefaultCallbackFunc(Status, Unused, Count);
    };
}

TMETreeComputer* TCustomTreeSearchThread::MEComputer() const {
  return dynamic_cast<TMETreeComputer*>(FTreeComputer.get());
}

int32_t TCustomTreeSearchThread::MaxNoOfTrees() const { return MEComputer() ? MEComputer()->MaxNoOfTrees : 0; }
void TCustomTreeSearchThread::SetMaxNoOfTrees(int32_t Value) {
  if (MEComputer()) MEComputer()->MaxNoOfTrees = Value;
}
bool TCustomTreeSearchThread::UseInitialNJTree() const { return MEComputer() && MEComputer()->UseInitialNJTree; }
void TCustomTreeSearchThread::SetUseInitialNJTree(bool Value) {
  if (MEComputer()) MEComputer()->UseInitialNJTree = Value;
}
double TCustomTreeSearchThread::Threshold() const { return MEComputer() ? MEComputer()->Threshold : 0.0; }
void TCustomTreeSearchThread::SetThreshold(double Value) {
  if (MEComputer()) MEComputer()->Threshold = Value;
}

int32_t TCustomTreeSearchThread::GetMaxProgress() const { return FTreeComputer ? FTreeComputer->MaxProgress() : 0; }

bool TCustomTreeSearchThread::DefaultCallbackFunc(const std::string& Status, int32_t /*Unused*/, int32_t Count) {
  SetStatus(Status);
  const int32_t maxProgress = GetMaxProgress();
  // Count 37 of 80 gives 46.25, truncated to 46. The division is done in double, since integer
  // division would give 0 until the end; a maximum of 0 reports 0.
  const int32_t percent =
      maxProgress > 0 ? static_cast<int32_t>(std::trunc(static_cast<double>(Count) / maxProgress * 100.0)) : 0;
  OnProgress(percent);
  return Terminated();
}

void TCustomTreeSearchThread::Search() {
  if (FTreeComputer) FTreeComputer->MakeTree();
  ComputeTreeSiteCoverage(AnalysisInfo);
}

// ---- Descendants ----

TUPGMATreeSearchThread::TUPGMATreeSearchThread(TTreeData* Tree, PDistanceMatrix* D) : TCustomTreeSearchThread(Tree, D) {
  SetStatus("Searching UPGMA Tree");
  SetTreeComputer(std::make_unique<TUPGMATreeComputer>(FTree, FD));
}

TNJTreeSearchThread::TNJTreeSearchThread(TTreeData* Tree, PDistanceMatrix* D) : TCustomTreeSearchThread(Tree, D) {
  SetStatus("Searching NJ Tree");
  SetTreeComputer(std::make_unique<TNJTreeComputer>(FTree, FD));
}

// The list must hold a tree, since its first one is read before the body runs. Once FTreeList is
// set, Tree() asks the list instead of FTree, which matters when the search replaces the first
// tree.
TMETreeSearchThread::TMETreeSearchThread(TTreeList* List, PDistanceMatrix* D)
    : TCustomTreeSearchThread(List->Items(0), D) {
  FTreeList = List;
  SetStatus("Searching ME Tree");
  SetTreeComputer(std::make_unique<TMETreeComputer>(List, D));
}

// Needs the minimum-evolution computer that the constructor installs; there is no null test here.
void TMETreeSearchThread::ComputeBLens() { MEComputer()->ComputeBLens(); }

TOLSBLenThread::TOLSBLenThread(TTreeList* List, PDistanceMatrix* D) : TMETreeSearchThread(List, D) {
  SetUseInitialNJTree(false);
}

void TOLSBLenThread::Search() {
  ComputeBLens();
  ComputeTreeSiteCoverage(AnalysisInfo);
}

TOLSSearchLastOTUPositionThread::TOLSSearchLastOTUPositionThread(TTreeList* List, PDistanceMatrix* D)
    : TMETreeSearchThread(List, D) {
  SetUseInitialNJTree(false);
}

// Replaces the inherited Search, so neither MakeTree nor the site coverage runs for this thread.
void TOLSSearchLastOTUPositionThread::Search() { MEComputer()->SearchLastOTUPosition(); }

}  // namespace zova
