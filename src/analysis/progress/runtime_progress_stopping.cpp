// TRuntimeProgress: the window of a stopped run while its thread ends. The
// replicates in flight take the stop at their next step, which on large data
// may still be a while: the window stays, says what it waits for, and goes
// when the run has ended (its completion handler then shows what it made).
#include <fmt/format.h>

#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/stoppable_thread.h"
#include "common/zova_thread.h"
#include "platform/main_thread.h"

namespace zova {

std::string TRuntimeProgress::StoppingNotice() const {
  int32_t inFlight = -1;
  {
    std::lock_guard<std::mutex> guard(FThreadLock);
    if (auto* stoppable = dynamic_cast<IStoppableThread*>(FThread)) inFlight = stoppable->ReplicatesInFlight();
  }
  if (inFlight < 1) return "Stopping: waiting for the calculation to end";
  return fmt::format("Stopping: waiting for {} {} in flight to end", inFlight,
                     inFlight == 1 ? "replicate" : "replicates");
}

void TRuntimeProgress::HideOrShowStopping() {
  bool running = false;
  {
    std::lock_guard<std::mutex> guard(FThreadLock);
    running = FThread && FThread->Started() && !FThread->Finished() && !FRunEnded.load();
  }
  if (!running) {
    Hide();
    return;
  }
  FStopping = true;
  RefreshStoppingNotice();
}

void TRuntimeProgress::RefreshStoppingNotice() {
  if (!FStopping || !FView || !MainThread().IsMainThread()) return;
  bool ended = false;
  {
    std::lock_guard<std::mutex> guard(FThreadLock);
    ended = !FThread || FThread->Finished();
  }
  // A thread unregistered before its end is never watched to it: the
  // window's clock finds it gone instead.
  if (ended) {
    StoppedRunEnded();
    return;
  }
  FView->SetStoppingNotice(StoppingNotice());
}

void TRuntimeProgress::StoppedRunEnded() {
  if (!FStopping) return;
  FStopping = false;
  Hide();
}

}  // namespace zova
