#include "platform_qt/stay_in_front.h"

#include <QVariant>
#include <QWidget>

#include "platform_qt/window_order.h"

namespace zova {

namespace {

// Set on a plain window made a dialog-kind window while it stays in front.
constexpr char MadeDialogProperty[] = "zovaInFrontMadeDialog";

}  // namespace

void SetStayInFront(QWidget& Window, bool On) {
  if (!On && !StaysInFront(Window)) return;
  SetKeptInFront(Window, On);
  // Window managers that stack by transients (openbox) keep a dialog-kind
  // window over the window it serves after a click on that one, and a dialog
  // opened later over both; cleared, a plain window stacks normally. The
  // window system reads the kind and the transient only as the window is
  // shown: a shown window is shown again.
  const bool madeDialog = Window.property(MadeDialogProperty).toBool();
  Qt::WindowType kind = Window.windowType();
  if (On && kind == Qt::Window) kind = Qt::Dialog;
  if (!On && madeDialog) kind = Qt::Window;
  if (Window.windowType() == kind) {
    if (On && Window.isVisible() && !Window.isMinimized()) Window.raise();
    return;
  }
  Window.setProperty(MadeDialogProperty, On);
  const bool shown = Window.isVisible();
  Window.setWindowFlags((Window.windowFlags() & ~Qt::WindowType_Mask) | kind);
  if (shown) Window.show();
}

bool StaysInFront(const QWidget& Window) { return KeptInFront(Window); }

}  // namespace zova
