#pragma once
// "Stay in Front" for a window of the program (a progress window): while it
// is on, the window is raised, with the boxes it shows, whenever another of
// the program's windows becomes the active one. Window managers that stack
// by the last click alone (twm) would otherwise bury it under the window
// clicked. It is not the window system's "always on top" state: that stood
// over every dialog too, and hid the Ok and Cancel of an analysis's options
// dialog opened meanwhile. A dialog the user works in, and every window while
// a modal dialog is open, comes over it. User-interface thread only.

class QWidget;

namespace zova {

// What the window and the window just activated are; the rule needs no widget.
struct TInFrontActivation {
  bool On = false;               // "Stay in Front" is ticked
  bool Shown = false;            // the window is shown and not minimised
  bool OwnWindow = false;        // the activated window is the window or one of its own boxes
  bool ActivatedDialog = false;  // the activated window is a dialog (the user answers it)
  bool ModalOpen = false;        // a modal dialog of the program is open
};

// Whether the window is raised over the window just activated.
bool RaisesInFront(const TInFrontActivation& A);

// The window Window serves, taken as it shows: the active window, else the
// last window the user activated that is not a dialog (TrackActiveWindows),
// else the window the active dialog belongs to; null when none is shown.
QWidget* ServedWindow(const QWidget& Window);
// From now on the program keeps the last window the user activated that is
// not a dialog or a window kept in front (once, at start-up).
void TrackActiveWindows();

// Turns "Stay in Front" on or off for Window (kept by the window: it goes
// with it). On, Window is also a dialog-kind window kept by the window
// system in front of the window it serves (ServedWindow as it shows), so
// that a click there does not bury it; off, a plain window. A shown Window
// is hidden and shown again when its kind changes.
void SetStayInFront(QWidget& Window, bool On);
bool StaysInFront(const QWidget& Window);

}  // namespace zova
