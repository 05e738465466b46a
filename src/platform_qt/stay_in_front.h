#pragma once
// "Stay in Front" for a window of the program (a progress window, an
// information or search window): while it is on, the window order keeps the
// window over the program's plain windows, their tools and wizards
// (window_order.h), also under window managers that stack by the last click
// alone (twm). It is not the window system's "always on top" state: that
// stood over every dialog too, and hid the Ok and Cancel of an analysis's
// options dialog opened meanwhile, and over other programs. A question, a
// dialog the user works in and help come over it. User-interface thread
// only.

class QWidget;

namespace zova {

// Turns "Stay in Front" on or off for Window (kept by the window: it goes
// with it). On, a plain Window is also a dialog-kind window, and a window
// without a parent is held by the window system in front of the window it
// serves (ServedWindow as it shows), so that a click there does not bury
// it; off, a plain window is plain again. A shown Window is hidden and shown
// again when its kind changes.
void SetStayInFront(QWidget& Window, bool On);
bool StaysInFront(const QWidget& Window);

}  // namespace zova
