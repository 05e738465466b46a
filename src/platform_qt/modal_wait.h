#pragma once
// A change of the data nobody asked for waits while a command is under way.
//
// A modal dialog (a question, an options dialog, a file chooser, a wait
// window) runs an event loop of its own inside the command that opened it,
// and that command goes on after the answer with the window and the data it
// started on; so does a command that lets the event loop run while it works
// (a reader pumping events, a wait window being drawn). So a change the
// command did not ask for (a file handed over by a second launch or dropped
// on a window, a workflow's next input, a run's completion that edits the
// data) does not run while a command is under way: it waits, in the order it
// came, until none is, and then runs as it would have (its own questions are
// asked then). What a dialog does at the user's request (Taxa/Groups, the
// genetic code) is no such change and runs at once.
//
// A command is under way while
//   - a modal dialog is open;
//   - an event is handled inside the handler of another (a dialog's or a
//     pump's event loop inside a command): the application counts the events
//     it is handling (TEventHandling), and the change waits until the
//     outermost handler has returned;
//   - a hold lives (platform/data_change_hold.h): a command's later step
//     queued for the event loop, a stopped run until its end questions are
//     answered, a reader pumping events.
//
// Work given while no command is under way and nothing waits runs at once.
// Work that waits runs from the event loop, in order, each item only while no
// command is under way, so an item that asks or reads holds the later items
// back until it has finished all its steps. Work still waiting when the
// application ends is dropped. User-interface thread only.

#include <cstddef>
#include <functional>

namespace zova {

// Whether a modal window of the program is open now.
bool ModalDialogOpen();
// Whether a change nobody asked for waits now: a command is under way (see
// above).
bool DataChangesWait();

// Runs Work once no command is under way (see above).
void WhenNoModalDialog(std::function<void()> Work);
// The next step of the command under way (a question asked once the one
// before has gone): runs from the event loop once no modal dialog is open,
// before every change that waits.
void NextStepWhenNoModalDialog(std::function<void()> Work);

// How many items wait now.
size_t WorkWaitingForModalDialogs();

// One event being handled: the application's notify holds one for each
// event it delivers (any thread; only the user-interface thread's count).
class TEventHandling {
 public:
  TEventHandling();
  ~TEventHandling();
  TEventHandling(const TEventHandling&) = delete;
  TEventHandling& operator=(const TEventHandling&) = delete;
  // Whether the event handled now came inside the handler of another.
  static bool Nested();
};

}  // namespace zova
