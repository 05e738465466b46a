#include "platform_qt/stay_in_front.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace zova {

bool RaisesInFront(const TInFrontActivation& A) {
  return A.On && A.Shown && !A.OwnWindow && !A.ActivatedDialog && !A.ModalOpen;
}

namespace {

constexpr char StayInFrontName[] = "zovaStayInFront";

class TStayInFront final : public QObject {
 public:
  explicit TStayInFront(QWidget& Window) : QObject(&Window), FWindow(&Window) {
    setObjectName(QLatin1String(StayInFrontName));
    qApp->installEventFilter(this);
  }
  bool On = false;

  bool eventFilter(QObject* Watched, QEvent* Event) override {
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
}

bool StaysInFront(const QWidget& Window) {
  const TStayInFront* keeper = StayInFrontOf(Window);
  return keeper && keeper->On;
}

}  // namespace zova
