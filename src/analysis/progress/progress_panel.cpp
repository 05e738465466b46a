#include "analysis/progress/progress_panel.h"

#include <algorithm>

#include "analysis/progress/view_flusher.h"
#include "common/string_utils.h"

namespace zova {

TProgressPanel::TProgressPanel(TProgressClock Clock, int32_t Position, std::string Status)
    : CheckCancelFunc(
          [this](int32_t AProgress, const std::string& AStatus) { return CheckCancel(AProgress, AStatus); }),
      FClock(std::move(Clock)),
      FPosition(std::min(Position, 100)),
      FStatus(std::move(Status)),
      FFlusher(std::make_unique<TViewFlusher>([this] { Flush(); })) {}

TProgressPanel::~TProgressPanel() { FFlusher.reset(); }

bool TProgressPanel::CheckCancel(int32_t AProgress, const std::string& AStatus) {
  if (FCancelled.load()) return true;
  if (AProgress == PollOnly) return false;
  {
    std::lock_guard<std::mutex> guard(FLock);
    const int64_t now = ClockNow(FClock);
    if (now - FLastUpdateMs < PercentThrottleMs && AProgress != 100 && FStatus == AStatus) return false;
    FPosition = std::min(AProgress, 100);
    if (!TrimView(AStatus).empty()) FStatus = AStatus;
    if (FPosition == 100) {
      FPendingCompletion = true;
      FCompletedStatus = FStatus;
      FPosition = 0;
      FStatus.clear();
    }
    FLastUpdateMs = now;
  }
  FFlusher->Request();
  return FCancelled.load();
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
  }
  if (!FView) return;
  if (completed) FView->ShowSubTask(100, completedStatus);
  FView->ShowSubTask(position, status);
}

}  // namespace zova
