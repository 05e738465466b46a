#pragma once
// The order in which the window system stacks the program's windows, where
// it can be asked (X11). A window manager raises a window on a click on its
// title bar without telling the program (twm: the keys were already there,
// so no activation follows), so the order the program saw is not always the
// order on the screen. User-interface thread only.

#include <QMargins>
#include <functional>
#include <vector>

class QWidget;

namespace zova {

// Windows (shown top-level windows of the program) from the lowest on the
// screen up; empty when the window system cannot be asked, or when one of
// them is not framed and stacked by the window manager yet.
std::vector<QWidget*> WindowSystemStacking(const std::vector<QWidget*>& Windows);
// Whether WindowSystemStacking can answer at all (false under the offscreen
// platform, for one).
bool WindowSystemStackingKnown();

// The decoration the window manager's frame puts around Window (title bar
// and borders), as the window system has it now; null when Window is not
// framed, or the window system cannot be asked. Qt learns of a frame late
// (after a show it takes the frame for the window itself for a while).
QMargins WindowSystemFrameMargins(const QWidget& Window);

// From now on OnRestacked(Window) is called (from the event loop) whenever
// the window system restacks the frame of a watched window, whoever asked
// for it: twm raises a window on a click on its title bar, openbox a window
// it activates, and neither tells the program otherwise. A later call
// replaces the handler; nothing is called where the window system cannot be
// asked.
void SetWindowSystemRestackHandler(std::function<void(QWidget&)> OnRestacked);
// Tells the window manager that Window stands in front of Over (its
// transient; null: of none), for a window Qt tells it of no such thing (one
// of the plain window type: Qt names a transient for dialogs and tools
// alone, and takes the word back each time it maps the window). A window
// manager that raises a dialog with the window it belongs to (openbox)
// then raises Window with it too, between the two. Call it again once the
// window is mapped.
void HoldInFrontOnWindowSystem(QWidget& Window, const QWidget* Over);
// Watches the frame Window has now (a window manager frames a window anew
// each time it maps it): call it once the window is on the screen.
void WatchWindowSystemRestacks(QWidget& Window);

}  // namespace zova
