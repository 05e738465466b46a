#pragma once
// TProgressPanel: a sub-task bar of the progress window (a label above a
// bar) for the inner steps of a long computation, with a ready-made
// check-cancel callback that the launcher hands to the worker thread.
//
// The panel keeps what the bar and label are to show; the window owns the
// widgets and attaches them as an ISubTaskView, detaching when it goes. The
// progress object owns the panels, so a callback handed to a worker stays
// valid when the window closes. CheckCancel may be called from any thread
// and only records the step; the window brings the bar up to date at most
// every 50 ms (Refresh, from its timer), and a call on the main thread
// shows at once when 50 ms have passed. So the bar always shows where the
// work is, also when steps are far shorter than a repaint (a bar shown at
// each step's start and end would only ever read 0 or 100).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "analysis/progress/progress_rules.h"
#include "platform/callbacks.h"

namespace zova {

// The bar and label of one sub-task, drawn by the window; main thread only.
class ISubTaskView {
 public:
  virtual ~ISubTaskView() = default;
  // Shows Position on the bar and Status on the label, at once.
  virtual void ShowSubTask(int32_t Position, const std::string& Status) = 0;
};

class TProgressPanel {
 public:
  // The value of AProgress that only polls the cancelled flag.
  static constexpr int32_t PollOnly = PollOnlyProgress;

  // A bar at Position with Status on its label.
  explicit TProgressPanel(TProgressClock Clock = {}, int32_t Position = 0, std::string Status = {});
  ~TProgressPanel();
  TProgressPanel(const TProgressPanel&) = delete;
  TProgressPanel& operator=(const TProgressPanel&) = delete;

  // Records AProgress (at most 100) and AStatus (unless blank); true when
  // the computation is to stop. -999 only polls; another negative value
  // leaves the bar's position as it is. Completing a step (100)
  // shows its status at the next update, then puts the bar back to 0 for
  // the next step, under the run's status (an empty label said nothing).
  bool CheckCancel(int32_t AProgress, const std::string& AStatus);
  // The run's status changed (its "Status" row): a step reported under the
  // old one is over. The bar goes back to 0 and its label shows Status
  // until the work reports a step of its own.
  void FollowStatus(const std::string& Status);
  // Bound to CheckCancel; valid as long as the panel.
  TCheckCancelFunc CheckCancelFunc;

  // Raised by the window's Stop; any thread.
  void SetCancelled(bool Value) { FCancelled.store(Value); }
  bool GetCancelled() const { return FCancelled.load(); }

  // What the bar and the label are to show (shown at the next update).
  int32_t Position() const;
  std::string Status() const;

  // Main thread: the widgets of the panel, or null when they are gone.
  void AttachView(ISubTaskView* View);
  // Main thread: shows what changed since the last update.
  void Refresh();

 private:
  void Flush();
  std::atomic<bool> FCancelled{false};
  TProgressClock FClock;
  mutable std::mutex FLock;
  int32_t FPosition = 0;
  std::string FStatus;
  int64_t FLastShownMs = FarPastMs;  // main thread only
  bool FChanged = false;             // recorded since the last update
  // A completed step whose status has not reached the window yet.
  bool FPendingCompletion = false;
  std::string FCompletedStatus;
  // The run's status, the label between steps (empty until the run has one).
  std::string FRunStatus;
  ISubTaskView* FView = nullptr;
};

}  // namespace zova
