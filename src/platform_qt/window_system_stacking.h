#pragma once
// The order in which the window system stacks the program's windows, where
// it can be asked (X11). A window manager raises a window on a click on its
// title bar without telling the program (twm: the keys were already there,
// so no activation follows), so the order the program saw is not always the
// order on the screen. User-interface thread only.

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

}  // namespace zova
