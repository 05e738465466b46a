// TRuntimeProgress: the registered thread, cancellables and sub-tasks, and
// the user's Stop.
#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/stoppable_thread.h"
#include "common/zova_thread.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// From this many completed replicates on, a parsimony bootstrap may keep them.
constexpr int32_t MinRepsToKeep = 50;

}  // namespace

void TRuntimeProgress::SetThread(TZOVAThread* AThread) {
  std::lock_guard<std::mutex> guard(FThreadLock);
  // A thread of the run that was stopped: a step registered after the Stop,
  // or the run's own thread registered again.
  bool ofStoppedRun = false;
  if (AThread && AThread != FThread) {
    // Registered while the run's thread still runs: a step of that run.
    const bool step = (FThread && !FRunEnded.load()) || FOuterThread;
    if (step && !FOuterThread) FOuterThread = FThread;
    // A thread registered on its own begins a run that nobody stopped yet.
    if (!step) FRunStopped = false;
    ofStoppedRun = step && FRunStopped;
    FRunEnded.store(false);
  }
  if (!AThread || AThread == FOuterThread) FOuterThread = nullptr;
  FThread = AThread;
  // The watcher may outlive this object (a thread is seldom unregistered
  // before it ends) and so checks that it lives; a thread replaced
  // meanwhile is not this run's any more.
  if (AThread)
    AThread->SetEndWatcher([this, alive = std::weak_ptr<char>(FAlive), AThread] {
      if (!alive.expired()) RunEnded(AThread);
    });
  // Stopped while the run was being prepared, or before this step of it
  // began (the run's thread may be between two steps, when a Stop tells it
  // alone): the thread ends as it begins.
  if (AThread && (FStoppedUnasked.load() || ofStoppedRun)) {
    AThread->Terminate();
    if (auto* stoppable = dynamic_cast<IStoppableThread*>(AThread)) stoppable->SetCanceled(true);
  }
}

TZOVAThread* TRuntimeProgress::GetThread() const {
  std::lock_guard<std::mutex> guard(FThreadLock);
  return FThread;
}

void TRuntimeProgress::RegisterCancellable(TCancellable* AObject) {
  if (!AObject) return;
  std::lock_guard<std::recursive_mutex> guard(FCancelLock);
  if (std::find(FCancellables.begin(), FCancellables.end(), AObject) == FCancellables.end())
    FCancellables.push_back(AObject);
}

void TRuntimeProgress::UnregisterCancellable(TCancellable* AObject) {
  std::lock_guard<std::recursive_mutex> guard(FCancelLock);
  auto it = std::find(FCancellables.begin(), FCancellables.end(), AObject);
  if (it != FCancellables.end()) FCancellables.erase(it);
}

int32_t TRuntimeProgress::CancellableCount() const {
  std::lock_guard<std::recursive_mutex> guard(FCancelLock);
  return static_cast<int32_t>(FCancellables.size());
}

void TRuntimeProgress::NotifyCalculationCancelled() {
  // Held throughout, so an object cannot unregister and go away while it is
  // being cancelled.
  std::lock_guard<std::recursive_mutex> guard(FCancelLock);
  while (!FCancellables.empty()) {
    TCancellable* object = FCancellables.back();
    object->SetCancelled(true);
    UnregisterCancellable(object);
  }
}

TProgressPanel* TRuntimeProgress::AddSubTask(const std::string& AName, int32_t AProgress) {
  TProgressPanel* result = nullptr;
  OnMainThread([&] {
    {
      // Status reports of the worker walk the list.
      std::lock_guard<std::mutex> guard(FLock);
      FPanels.push_back(std::make_unique<TProgressPanel>(FClock, AProgress, AName));
      result = FPanels.back().get();
    }
    if (FView) FView->AddSubTaskPanel(AName, AProgress, *result);
  });
  return result;
}

void TRuntimeProgress::RefreshSubTasks() {
  for (auto& panel : FPanels) panel->Refresh();
}

void TRuntimeProgress::RunEnded(TZOVAThread* Thread) {
  {
    std::lock_guard<std::mutex> guard(FThreadLock);
    const bool outer = Thread == FOuterThread;
    if (outer) FOuterThread = nullptr;
    // A step's end is not the run's: its own thread goes on.
    if (!outer && (FThread != Thread || FOuterThread)) return;
  }
  FRunEnded.store(true);
  if (FAsking && FView) {
    *FQuestionTakenDown = true;
    FView->CloseQuestion();
  }
  StoppedRunEnded();
}

void TRuntimeProgress::Stop() {
  OnMainThread([this] {
    TZOVAThread* asked = GetThread();
    // A run that has ended has nothing to abort: its results are on the way.
    if (asked && FRunEnded.load()) {
      Hide();
      return;
    }
    if (!asked) {
      SetStopButtonDown(true);
      Hide();
      ProcessMessages();
      return;
    }
    // The question's event loop keeps serving the window: a second Stop
    // meanwhile is the same one.
    if (FAsking) return;
    int32_t reps = -1;
    {
      std::lock_guard<std::mutex> guard(FThreadLock);
      if (auto* stoppable = dynamic_cast<IStoppableThread*>(FThread)) reps = stoppable->CompletedRepsOnStop();
    }
    // Until the answer the run goes on as if never asked: nothing is told to
    // stop and the window says nothing of a stop.
    const std::weak_ptr<char> alive = FAlive;
    FAsking = true;
    const std::shared_ptr<bool> takenDown = FQuestionTakenDown;
    *takenDown = false;
    bool keepReps = false;
    TModalResult reply = mrNone;
    if (reps >= MinRepsToKeep)
      reply = Dialogs().MessageDlg(
          fmt::format("{} reps completed. Use only completed reps for bootstrap tree construction?", reps),
          TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
    else
      reply = Dialogs().MessageDlg("Do you want to abort the process?", TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0);
    // The run ended meanwhile (its end handler unregisters it, or frees
    // this object) and took the question down, or the question outlived it:
    // nothing is stopped, and a stop confirmed is told that it came too late.
    const bool ended = alive.expired() || FRunEnded.load() || !GetThread();
    if (ended) {
      if (!alive.expired()) FAsking = false;
      if (!*takenDown && (reply == mrYes || (reps >= MinRepsToKeep && reply == mrNo)))
        Dialogs().MessageDlg(RunFinishedBeforeTheStopNotice, TMsgDlgType::mtInformation, {mbOK}, 0);
      return;
    }
    FAsking = false;
    if (reps >= MinRepsToKeep) {
      if (reply != mrYes && reply != mrNo) return;
      keepReps = reply == mrYes;
    } else if (reply != mrYes) {
      return;
    }
    if (FView) {
      FView->SetStopNotice(true);
      FView->SetStopEnabled(false);
    }
    EndStoppedRun(asked, keepReps, reps);
  });
}

void TRuntimeProgress::StopUnasked() {
  OnMainThread([this] {
    FStoppedUnasked.store(true);
    SetStopButtonDown(true);
    EndStoppedRun(nullptr, false, -1);
  });
}

void TRuntimeProgress::EndStoppedRun(TZOVAThread* Asked, bool KeepReps, int32_t Reps) {
  {
    // The thread may have changed or ended while a question was open;
    // the lock keeps it from being swapped (and freed) while it is told.
    std::lock_guard<std::mutex> guard(FThreadLock);
    // The run's end (its completion handler and the questions it asks) is
    // still this Stop's: a file handed over meanwhile waits for it.
    if (TZOVAThread* run = FOuterThread ? FOuterThread : FThread; run && !FRunEnded.load())
      run->HoldDataChangesUntilEnd();
    // The steps the run registers from here on are told too.
    if (FThread || FOuterThread) FRunStopped = true;
    if (FThread) {
      auto* stoppable = dynamic_cast<IStoppableThread*>(FThread);
      if (stoppable && KeepReps && FThread == Asked) stoppable->UseCompletedReps(Reps);
      if (stoppable) stoppable->TerminateAppLinkProcess();
      FThread->Terminate();
      if (stoppable) stoppable->SetCanceled(true);
    }
    // The run's own thread, waiting for the step registered in its place.
    if (FOuterThread) {
      FOuterThread->Terminate();
      if (auto* outer = dynamic_cast<IStoppableThread*>(FOuterThread)) outer->SetCanceled(true);
    }
  }
  for (auto& panel : FPanels) panel->SetCancelled(true);
  NotifyCalculationCancelled();
  HideOrShowStopping();
}

namespace {

// Every progress object alive, so that a quit reaches the runs nobody holds
// (their threads own them). Recursive: a run told to stop hides its window,
// and what the hide reaches may count the runs again. Never destroyed: a
// worker may free its progress object while static objects go at exit.
std::recursive_mutex& ProgressRegistryLock() {
  static auto* const lock = new std::recursive_mutex;
  return *lock;
}

std::vector<TRuntimeProgress*>& ProgressRegistry() {
  static auto* const all = new std::vector<TRuntimeProgress*>;
  return *all;
}

}  // namespace

void TRuntimeProgress::Register(TRuntimeProgress* Progress, bool Add) {
  std::lock_guard<std::recursive_mutex> guard(ProgressRegistryLock());
  std::vector<TRuntimeProgress*>& all = ProgressRegistry();
  if (Add)
    all.push_back(Progress);
  else
    std::erase(all, Progress);
}

bool TRuntimeProgress::RunGoesOn() const {
  std::lock_guard<std::mutex> guard(FThreadLock);
  return (FThread && !FRunEnded.load()) || FOuterThread;
}

int32_t TRuntimeProgress::RunsGoingOn() {
  std::lock_guard<std::recursive_mutex> guard(ProgressRegistryLock());
  return static_cast<int32_t>(std::count_if(ProgressRegistry().begin(), ProgressRegistry().end(),
                                            [](const TRuntimeProgress* p) { return p->RunGoesOn(); }));
}

void TRuntimeProgress::StopEveryRunForQuit() {
  // Held throughout: a worker freeing its progress object meanwhile waits.
  // One freed on this thread while another is told (a window's hide may
  // serve the event loop) leaves the list, and is passed over.
  std::lock_guard<std::recursive_mutex> guard(ProgressRegistryLock());
  const std::vector<TRuntimeProgress*> all = ProgressRegistry();
  for (TRuntimeProgress* p : all) {
    const std::vector<TRuntimeProgress*>& now = ProgressRegistry();
    if (std::find(now.begin(), now.end(), p) != now.end() && p->RunGoesOn()) p->StopForQuit();
  }
}

void TRuntimeProgress::StopForQuit() {
  OnMainThread([this] {
    if (FView) {
      FView->SetStopNotice(true);
      FView->SetStopEnabled(false);
    }
    StopUnasked();
  });
}

bool TRuntimeProgress::CloseRequestedByUser() {
  TZOVAThread* thread = GetThread();
  bool stepOfARun = false;
  {
    std::lock_guard<std::mutex> guard(FThreadLock);
    stepOfARun = FOuterThread != nullptr;
  }
  if (FRunEnded.load() || (thread && thread->Finished() && !stepOfARun)) return true;
  // The worker may still report to this object and its window: offer Stop
  // instead of letting the window go.
  Stop();
  return false;
}

}  // namespace zova
