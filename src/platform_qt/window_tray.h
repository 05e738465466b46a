#pragma once
// The main window's tray of open windows: one button per window, whose hint
// the window supplies. Windows of every module put themselves there when
// shown and take themselves out when hidden or closed. The main window
// installs the tray; until then (tests, start-up) there is none and windows
// skip it. Main thread only.

#include <QString>
#include <functional>

class QWidget;

namespace zova {

class IWindowTray {
 public:
  virtual ~IWindowTray() = default;
  // Adds a button for Form (DropDown: the button opens a menu of the window's
  // actions); Hint gives the button's hint when the pointer rests on it.
  virtual void AddWindowToTray(QWidget* Form, bool DropDown, std::function<QString()> Hint) = 0;
  virtual void RemoveWindowFromTray(QWidget* Form) = 0;
};

// The installed tray, or null.
IWindowTray* WindowTray();
// Installs Tray (not owned; null removes it); returns the previous one.
IWindowTray* SetWindowTray(IWindowTray* Tray);

}  // namespace zova
