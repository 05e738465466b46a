#pragma once
// While a command that asked the user goes on with the data it started on,
// a change of the data nobody asked for in it waits, as it does while a
// modal dialog is open (platform_qt/modal_wait.h): after the answer the
// command may still let the windows handle events (a progress window while
// it prepares its run), and a handed-over file opened then would replace
// the data under it. A command holds one of these (data/command_data.h does)
// from its first prompt to its end; so does a step of a command queued for
// the event loop (the main window's Queue), a reader while it lets the
// windows handle events (ProcessPendingEvents), and a stopped run until its
// completion handler, with its questions, has returned
// (TZOVAThread::HoldDataChangesUntilEnd). The waiting changes run once the
// last hold has gone and no other command is under way.
//
// Main thread; a hold may also go on another thread (a run's, freed there):
// the waiting changes are then looked at on the main thread.

#include <cstdint>
#include <functional>

namespace zova {

class TDataChangeHold {
 public:
  TDataChangeHold();
  ~TDataChangeHold();
  TDataChangeHold(const TDataChangeHold& Other);
  TDataChangeHold& operator=(const TDataChangeHold& Other);

  // How many holds live now.
  static int32_t Count();
  // Called when the last hold goes (one listener; empty removes it).
  static void SetOnLastReleased(std::function<void()> Listener);
};

}  // namespace zova
