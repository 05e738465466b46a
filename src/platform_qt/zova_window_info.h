#pragma once
// How windows of every subsystem announce themselves to the main window's
// tray without knowing the main window: AddWindowToTray when they are shown,
// RemoveWindowFromTray when they close or are destroyed, and
// UpdateMenuForPinupItems to fill their own Windows menu when activated.
//
// The main window installs the handler while it exists; before that (and
// after it is gone) the requests are dropped silently. Requests run at once,
// on the calling thread, which must be the user-interface thread.

#include <functional>

#include "common/tray_window_facts.h"

class QMenu;
class QWidget;

namespace zova {

// A window that wants a button with counts or titles in its hint implements
// this; other windows are known by their class name alone.
class ITrayWindow {
 public:
  virtual ~ITrayWindow() = default;
  virtual TTrayWindowFacts TrayFacts() const = 0;
};

// What the tray knows of a window: its facts when it implements ITrayWindow,
// else its class name (without namespace) and nothing else.
TTrayWindowFacts TrayFactsOf(const QWidget* Form);

void AddWindowToTray(QWidget* Form);
void RemoveWindowFromTray(QWidget* Form);
// Rebuilds MenuItem as the Windows menu of Window.
void UpdateMenuForPinupItems(QMenu* MenuItem, QWidget* Window);

class ITrayHost {
 public:
  virtual ~ITrayHost() = default;
  virtual void TrayRequest(QWidget* Form, bool Add) = 0;
  virtual void UpdateMenuForPinupItems(QMenu* MenuItem, QWidget* Window) = 0;
};
// Installs Host (not owned; null removes it); returns the previous one.
ITrayHost* SetTrayHost(ITrayHost* Host);

}  // namespace zova
