/*
 * Passes tray requests from windows to the installed host through one global pointer. Without a
 * host the requests do nothing, so a window need not check first.
 */
#include "platform_qt/zova_window_info.h"

#include <QMetaObject>
#include <QWidget>

namespace zova {

namespace {
ITrayHost* gTrayHost = nullptr;
}  // namespace

TTrayWindowFacts TrayFactsOf(const QWidget* Form) {
  if (!Form) return {};
  if (const auto* w = dynamic_cast<const ITrayWindow*>(Form)) return w->TrayFacts();
  TTrayWindowFacts f;
  // The meta-object's name includes the namespace: "zova::TZovaInfoForm" is cut after the last
  // "::" to "TZovaInfoForm".
  std::string name = Form->metaObject()->className();
  const size_t colons = name.rfind("::");
  if (colons != std::string::npos) name = name.substr(colons + 2);
  f.ClassName = name;
  return f;
}

void AddWindowToTray(QWidget* Form) {
  if (gTrayHost && Form) gTrayHost->TrayRequest(Form, true);
}

void RemoveWindowFromTray(QWidget* Form) {
  if (gTrayHost && Form) gTrayHost->TrayRequest(Form, false);
}

void UpdateMenuForPinupItems(QMenu* MenuItem, QWidget* Window) {
  if (gTrayHost && MenuItem) gTrayHost->UpdateMenuForPinupItems(MenuItem, Window);
}

ITrayHost* SetTrayHost(ITrayHost* Host) {
  ITrayHost* old = gTrayHost;
  gTrayHost = Host;
  return old;
}

}  // namespace zova
