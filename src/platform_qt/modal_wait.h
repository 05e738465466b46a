#pragma once
// A handed-over file waits while a modal dialog is open.
//
// A modal dialog (a question, an options dialog, a file chooser, a wait
// window) runs an event loop of its own inside the command that opened it,
// and that command goes on after the answer with the window and the data it
// started on. So a change the open dialog did not ask for (a file handed
// over by a second launch or dropped on a window, a workflow's next input,
// a run's completion that edits the data) does not run while one is open:
// it waits, in the order it came, until none is, and then runs as it would
// have (its own questions are asked then). What a dialog does at the user's
// request (Taxa/Groups, the genetic code) is no such change and runs at once.
// A command that got its answer and still goes on with its data holds such
// changes back too (platform/data_change_hold.h) until it ends.
//
// Work given while no dialog is open and nothing waits runs at once. Work
// that waits runs from the event loop, in order, each item only while no
// modal dialog is open, so an item that opens one holds the later items back
// until it is answered. Work still waiting when the application ends is
// dropped. User-interface thread only.

#include <cstddef>
#include <functional>

namespace zova {

// Whether a modal window of the program is open now.
bool ModalDialogOpen();
// Whether a change nobody asked for waits now: a modal window is open, or a
// command that asked the user still goes on.
bool DataChangesWait();

// Runs Work once no modal dialog is open (see above).
void WhenNoModalDialog(std::function<void()> Work);

// How many items wait now.
size_t WorkWaitingForModalDialogs();

}  // namespace zova
