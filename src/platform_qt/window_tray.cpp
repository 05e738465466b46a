/*
 * Holds the one installed tray in a plain global, which SetWindowTray swaps without deleting.
 */
#include "platform_qt/window_tray.h"

namespace zova {

namespace {
IWindowTray* gTray = nullptr;
}  // namespace

IWindowTray* WindowTray() { return gTray; }

IWindowTray* SetWindowTray(IWindowTray* Tray) {
  IWindowTray* previous = gTray;
  gTray = Tray;
  return previous;
}

}  // namespace zova
