#include "platform_qt/stay_in_front.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace zova {

bool RaisesInFront(const TInFrontActivation& A) {
  return A.On && A.Shown && !A.OwnWindow && !A.ActivatedDialog && !A.ModalOpen;
}

namespace {

constexpr char StayInFrontName[] = "zovaStayInFront";

void SetTransientFor(QWidget& Window, QWidget* Served) {
  if (QWindow* handle = Window.windowHandle()) handle->setTransientParent(Served ? Served->windowHandle() : nullptr);
}

// Dialogs (an options dialog that started the run, a box) and windows kept
// in front (progress windows) serve another window; the rest are served.
bool StandsIn(const QWidget& W) { return qobject_cast<const QDialog*>(&W) || StaysInFront(W); }

// Keeps the last served window the user activated: the options dialogs of a
// run started from the tumour window belong to the main window, and as the
// run's window shows none may be active.
class TLastActiveWindow final : public QObject {
 public:
  TLastActiveWindow() : QObject(qApp) {
    setObjectName(QStringLiteral("zovaLastActiveWindow"));
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::WindowActivate || !Watched->isWidgetType()) return false;
    auto* activated = static_cast<QWidget*>(Watched);
    if (activated->isWindow() && !StandsIn(*activated)) Window = activated;
    return false;
  }
  QPointer<QWidget> Window;
};

TLastActiveWindow* LastActive() {
  return qApp ? qApp->findChild<TLastActiveWindow*>(QStringLiteral("zovaLastActiveWindow"), Qt::FindDirectChildrenOnly)
              : nullptr;
}

}  // namespace

void TrackActiveWindows() {
  if (qApp && !LastActive()) new TLastActiveWindow;
}

QWidget* ServedWindow(const QWidget& Window) {
  QWidget* active = QApplication::activeWindow();
  if (active && active != &Window && !StandsIn(*active)) return active;
  const TLastActiveWindow* last = LastActive();
  if (last && last->Window && last->Window != &Window && last->Window->isVisible()) return last->Window;
  // Untracked: the window the active dialog belongs to.
  while (active && (active == &Window || StandsIn(*active)))
    active = active->parentWidget() ? active->parentWidget()->window() : nullptr;
  return active && active->isVisible() ? active : nullptr;
}

namespace {

class TStayInFront final : public QObject {
 public:
  explicit TStayInFront(QWidget& Window) : QObject(&Window), FWindow(&Window) {
    setObjectName(QLatin1String(StayInFrontName));
    qApp->installEventFilter(this);
  }
  bool On = false;

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Show && Watched == FWindow) {
      // Shown (also again after a change of kind): in front of the window it serves.
      if (On) SetTransientFor(*FWindow, ServedWindow(*FWindow));
      return false;
    }
    if (Event->type() != QEvent::WindowActivate || !FWindow || !Watched->isWidgetType()) return false;
    auto* activated = static_cast<QWidget*>(Watched);
    if (!activated->isWindow()) return false;
    TInFrontActivation a;
    a.On = On;
    a.Shown = FWindow->isVisible() && !FWindow->isMinimized();
    a.OwnWindow = activated == FWindow || FWindow->isAncestorOf(activated);
    a.ActivatedDialog = qobject_cast<QDialog*>(activated) != nullptr;
    a.ModalOpen = QApplication::activeModalWidget() != nullptr;
    if (RaisesInFront(a)) RaiseShown(FWindow);
    return false;
  }

 private:
  static void RaiseShown(QWidget* Window) {
    if (!Window || !Window->isVisible() || Window->isMinimized()) return;
    Window->raise();
    for (QWidget* child : Window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isWindow()) RaiseShown(child);
  }
  QPointer<QWidget> FWindow;
};

TStayInFront* StayInFrontOf(const QWidget& Window) {
  return Window.findChild<TStayInFront*>(QLatin1String(StayInFrontName), Qt::FindDirectChildrenOnly);
}

}  // namespace

void SetStayInFront(QWidget& Window, bool On) {
  TStayInFront* keeper = StayInFrontOf(Window);
  if (!keeper) {
    if (!On) return;
    keeper = new TStayInFront(Window);
  }
  keeper->On = On;
  // Window managers that stack by transients (openbox) keep a dialog-kind
  // window over the window it serves after a click on that one, and a dialog
  // opened later over both; cleared, a plain window stacks normally. The
  // window system reads the kind and the transient only as the window is
  // shown: a shown window is shown again.
  const Qt::WindowType kind = On ? Qt::Dialog : Qt::Window;
  if (Window.windowType() == kind) return;
  const bool shown = Window.isVisible();
  Window.setWindowFlags((Window.windowFlags() & ~Qt::WindowType_Mask) | kind);
  if (!On) SetTransientFor(Window, nullptr);
  if (shown) Window.show();
}

bool StaysInFront(const QWidget& Window) {
  const TStayInFront* keeper = StayInFrontOf(Window);
  return keeper && keeper->On;
}

}  // namespace zova
