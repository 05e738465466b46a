/*
 * Keeps the position and status of a sub-task behind a lock, so that a working thread can report
 * through CheckCancel while the view is updated separately. A report changes the stored state and
 * marks it changed; Flush copies that state and passes it to the view, when Refresh or AttachView
 * calls it or, for work on the main thread, at throttled intervals from CheckCancel.
 */
#include "analysis/progress/progress_panel.h"

#include <algorithm>

#include "common/string_utils.h"
#include "platform/main_thread.h"

namespace zova {

// CheckCancelFunc captures this, so no copy of it may be called after the panel is destroyed.
TProgressPanel::TProgressPanel(TProgressClock Clock, int32_t Position, std::string Status)
    : CheckCancelFunc(
          [this](int32_t AProgress, const std::string& AStatus) { return CheckCancel(AProgress, AStatus); }),
      FClock(std::move(Clock)),
      FPosition(std::clamp(Position, 0, 100)),
      FStatus(std::move(Status)) {}

TProgressPanel::~TProgressPanel() = default;

bool TProgressPanel::CheckCancel(int32_t AProgress, const std::string& AStatus) {
  if (FCancelled.load()) return true;
  if (AProgress == PollOnly) return false;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // A position is 0..100: a negative value (a caller's "no position" not
    // told as PollOnly) leaves the bar where it is.
    if (AProgress >= 0) FPosition = std::min(AProgress, 100);
    if (!TrimView(AStatus).empty()) FStatus = AStatus;
    // A report of 100 ends the sub-task: it is set aside for one showing, and the bar returns to 0
    // under the run's status.
    if (FPosition == 100) {
      FPendingCompletion = true;
      FCompletedStatus = FStatus;
      FPosition = 0;
      FStatus = FRunStatus;
    }
    FChanged = true;
  }
  // Work on the main thread gives the window's timer no chance to run.
  if (MainThread().IsMainThread() && ClockNow(FClock) - FLastShownMs >= PercentThrottleMs) Flush();
  return FCancelled.load();
}

void TProgressPanel::FollowStatus(const std::string& Status) {
  std::lock_guard<std::mutex> guard(FLock);
  // A repeated status keeps the current position.
  if (FRunStatus == Status) return;
  FRunStatus = Status;
  FPosition = 0;
  FStatus = Status;
  FPendingCompletion = false;
  FChanged = true;
}

int32_t TProgressPanel::Position() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FPosition;
}

std::string TProgressPanel::Status() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FStatus;
}

void TProgressPanel::AttachView(ISubTaskView* View) {
  FView = View;
  if (View) Flush();
}

void TProgressPanel::Refresh() {
  bool changed = false;
  {
    std::lock_guard<std::mutex> guard(FLock);
    changed = FChanged;
  }
  if (changed) Flush();
}

// The view is called after the lock is released, so it can ask Position or Status without blocking
// on FLock, which is not recursive.
void TProgressPanel::Flush() {
  int32_t position = 0;
  std::string status;
  bool completed = false;
  std::string completedStatus;
  {
    std::lock_guard<std::mutex> guard(FLock);
    position = FPosition;
    status = FStatus;
    completed = FPendingCompletion;
    completedStatus = std::move(FCompletedStatus);
    FPendingCompletion = false;
    FChanged = false;
  }
  FLastShownMs = ClockNow(FClock);
  if (!FView) return;
  if (completed) FView->ShowSubTask(100, completedStatus);
  FView->ShowSubTask(position, status);
}

}  // namespace zova
