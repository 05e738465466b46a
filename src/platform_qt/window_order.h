#pragma once
// Which of the program's windows stands over which: one keeper, one table of
// rules. Window managers differ (twm stacks by the last click alone; openbox
// keeps a dialog over the window it belongs to and raises a dialog's whole
// family with it), so after every show, activation, raise and close of one of
// the program's windows the keeper raises again, lowest first, the windows
// the rules keep over it:
//   - a modal question over every window it blocks; one that asks about a
//     window other than the one the user works in (a quit asking a window
//     with unsaved work) brings that window up under it as it shows;
//   - a help window over the window it was asked from; asked from a modal
//     dialog it is not blocked by it, so that it is read and used beside it;
//     asked before a question that blocks its window, it is not blocked
//     either, and stands beside and under the question;
//   - a wizard over its owner, and over a plain window that shows while the
//     user works in the wizard (the data explorer of the file it read);
//   - a tool over its owner, and a dialog over the window it belongs to;
//   - a window kept in front ("Stay in Front") over the program's plain
//     windows, tools and wizards and the help asked from those, never over
//     a question, a dialog or help of its own or of those.
// A window closed while the user works in it gives the front back to the
// window it came up from (help to the window it was asked from, a dialog to
// the window it was opened from), rather than to whichever window the window
// manager picks; unless another window showed meanwhile (a run's result),
// which then stays in view, the newest of those the user has not reached
// with the front. A window shown right after one the program
// opened and the user has not reached yet (the window manager giving the
// keys to another window meanwhile does not reach it) came up from that
// one: a run's Tree Explorer that asks at once whether to compute branch
// lengths gets the front, and the keys, once the question is answered.
// A window opened by a command comes up in front, and a window opened with
// it (a dialog of a window just opened, a tool of its own) gives the front
// back to that window, unless a window of its own showed after that one
// and the user has not reached either (the window of a file named at start,
// before the main window's first-start question).
//
// The keeper is the program's one application-wide filter of window events:
// it also places each new window (window_placement.h, once installed) and
// takes the help key (help_key.h). It lives as a child of the application and
// is made on first use. User-interface thread only.

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace zova {

// What a window is to the order. A window is a question while it is modal,
// whatever else it is; else what SetWindowRole made it; else a dialog (a
// QDialog) or a plain window.
enum class TWindowRole : uint8_t {
  Plain,     // a window of its own: the main window, explorers, result windows
  Dialog,    // a dialog the user works in that blocks nothing
  Question,  // a modal dialog or box: blocks windows until it is answered
  Help,      // the help window
  Wizard,    // leads the user through steps
  Tool,      // a tool window of its owner (the tumour window of the main window)
  InFront,   // "Stay in Front" ticked (a progress window)
};

// What the rules read of two windows; no widget needed.
struct TWindowPair {
  TWindowRole Upper = TWindowRole::Plain;
  TWindowRole Lower = TWindowRole::Plain;
  bool LowerIsOwner = false;          // Lower is Upper's owner, or the window help was asked from
  bool UpperBlocksLower = false;      // Upper is modal and blocks Lower
  bool LowerOpenedFromUpper = false;  // Lower has just shown while the user worked in Upper
  // Lower is help asked from a window other than Upper that Upper always
  // rises over (a plain window, a tool, a wizard), or from none.
  bool LowerAskedFromUnderUpper = false;
};

// Whether Upper is raised again over Lower when Lower comes to the front.
bool RisesOver(const TWindowPair& Pair);

// Makes Window a window of Role that belongs to Owner (the window a help
// window was asked from; null: none). Kept by the window, it goes with it.
// Plain takes back the role given (the window is a dialog or plain by its
// class again); a Question is not given: modality makes one; InFront is
// SetKeptInFront(Window, true).
void SetWindowRole(QWidget& Window, TWindowRole Role, QWidget* Owner = nullptr);
// The question Question (a box a window asks, platform_qt/qt_dialogs.h's
// TDialogOwnerScope) asks about Window: shown while the user works in
// another window, it brings Window up under it. Kept by the question.
void SetAskedAbout(QWidget& Question, QWidget& Window);
// Keeps Window in front (InFront) on top of the role it has, or no longer
// (the role it has counts again). stay_in_front.h is the whole of "Stay in
// Front": this is the order's part of it.
void SetKeptInFront(QWidget& Window, bool On);
bool KeptInFront(const QWidget& Window);
// The window system holds Window in front of Owner's window (Window is its
// transient; null: of none), also after Qt makes Window's native window anew
// (a web view added to a shown window makes it so). For a modal Owner, Qt
// then does not block Window. ReleaseHold ends it (a parent widget's window
// is the transient again).
void HoldOver(QWidget& Window, QWidget* Owner);
void ReleaseHold(QWidget& Window);
// The window Window is held in front of, as the window system is told (null:
// none; a window that has gone stands for the shown window it belonged
// to). Help freed by a
// question that waits (its window is blocked by the question) is held over
// the question for Qt, so that the user reads, scrolls and closes it; it is
// still held over its own window here and for the window system, and the
// question stands over it.
QWidget* HeldOverWindow(const QWidget& Window);
// The role the rules see now: Question while Window is modal, InFront while
// it is kept in front, else the role given, else Dialog or Plain by class;
// and the owner's window (null: none, or gone; a dialog's is the window it
// is opened over).
TWindowRole WindowRoleOf(const QWidget& Window);
QWidget* WindowOwnerOf(const QWidget& Window);

// Shows the help window Help over the window the user asks from: the modal
// dialog being answered, else the active window. Asked from a dialog, it
// opens beside it where the screen has room, so that it hides none of its
// buttons; asked from a window that a window kept in front stands over, it
// opens beside the window kept in front, which stays over it. A minimised
// help window comes back. A question that shows later and blocks the window
// help was asked from stands over it, and help it would cover moves beside
// it.
void ShowHelpWindow(QWidget& Help);

// Shows Window for a command, in front: one still shown from before (a
// window the command opened earlier and the user left open) comes up as new
// to the user as one shown now, so that the program comes forward with it
// (below) as with a window just shown. The keys are not given.
void ShowAnew(QWidget& Window);

// The program comes forward for something from outside (a file a second
// launch hands over) that it is about to ask about: Main shows again if it
// was minimised, and the window the user should see in front gets the front
// and the keys, which the question over it gives back to it once answered:
// the newest window the program showed that the user has not visited yet
// (a run's Tree Explorer, the explorer of the file just opened), else Main;
// with the window that one belongs to when the user has not visited it
// either (the workflow editor of its catalogue), which comes back with it.
void BringProgramForward(QWidget& Main);

// Whether Window, once on the screen and still shown and not minimised, has
// left the screen without the program hiding it (its native window was
// destroyed or withdrawn from outside): it cannot be brought back, only
// made again.
bool WindowLostFromScreen(const QWidget& Window);

// The window Window serves, taken as it shows: the active window, else the
// last window the user activated that is neither a dialog nor kept in
// front, else the window the active dialog belongs to; null when none is
// shown.
QWidget* ServedWindow(const QWidget& Window);

// Makes the keeper if there is none yet (setting a role or a help context
// does it).
void InstallWindowOrder();

// Where the keeper reads how the shown windows stand on the screen, lowest
// first (empty: not known); the window system where it can be asked
// (window_system_stacking.h). Known, a window is raised only where it stands
// under a window it rises over, and the pointer entering a window counts as
// that window coming to the front (the window manager may have raised it
// without a word). Tests give a model of a window manager; returns the
// source replaced.
using TWindowStackingSource = std::function<std::vector<QWidget*>(const std::vector<QWidget*>& Shown)>;
TWindowStackingSource SetWindowStackingSource(TWindowStackingSource Source);

// The window system tells that it restacked Window (the window manager
// raised it on a click on its title bar, or for an activation, without a
// word to the program): where the order on the screen is known, the windows
// the rules keep over Window are raised again. The X11 stacking watch
// (window_system_stacking.h) calls it; tests of a window manager's model do.
void NoteWindowSystemRestack(QWidget& Window);

}  // namespace zova
