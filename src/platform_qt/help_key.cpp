#include "platform_qt/help_key.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QVariant>
#include <QWidget>
#include <exception>

#include "common/error_handling.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

constexpr char HelpContextProperty[] = "zovaHelpContext";

// Menus are windows of their own: ownership, not the widget tree within one
// window, tells whether a menu belongs to a window.
bool OwnedBy(const QObject* Object, const QObject* Owner) {
  for (const QObject* o = Object; o; o = o->parent())
    if (o == Owner) return true;
  return false;
}

bool IsHelpKey(const QKeyEvent* Event) {
  return QKeySequence(Event->keyCombination()).matches(QKeySequence::HelpContents) == QKeySequence::ExactMatch ||
         Event->key() == Qt::Key_F1;
}

// Opens help for the window; lives as the window's child.
class THelpKey final : public QObject {
 public:
  THelpKey(QWidget* Window, std::string Keyword, std::string ErrorPrefix)
      : QObject(Window), FWindow(Window), FKeyword(std::move(Keyword)), FErrorPrefix(std::move(ErrorPrefix)) {
    setObjectName(QStringLiteral("HelpKey"));
    // Key presses of the window's controls reach the application's filter
    // first; only those inside this window are taken.
    qApp->installEventFilter(this);
  }
  ~THelpKey() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress || !IsHelpKey(static_cast<QKeyEvent*>(Event))) return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget) return false;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    const bool ours = menu ? OwnedBy(menu, FWindow) : widget->window() == FWindow;
    if (!ours) return false;
    // A key press goes to the focused control: the receiver is where the user is.
    const int32_t context = HelpContextForRequest(menu, menu ? nullptr : widget, FWindow);
    // The menus close before the help window opens.
    for (QMenu* m = menu; m; m = qobject_cast<QMenu*>(m->parentWidget())) m->close();
    Show(context);
    return true;
  }

 private:
  void Show(int32_t Context) {
    try {
      Dialogs().ShowContextSensitiveHelp(HelpTopicForContext(Context, FKeyword));
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(FErrorPrefix + UserErrorText(e));
    }
  }
  QWidget* FWindow;
  std::string FKeyword;
  std::string FErrorPrefix;
};

}  // namespace

void SetHelpContext(QObject* Target, int32_t Context) {
  if (Target) Target->setProperty(HelpContextProperty, Context);
}

int32_t HelpContextOf(const QObject* Target) { return Target ? Target->property(HelpContextProperty).toInt() : 0; }

int32_t HelpContextForRequest(const QMenu* OpenMenu, const QWidget* Focus, const QWidget* Window) {
  for (const QMenu* m = OpenMenu; m; m = qobject_cast<const QMenu*>(m->parentWidget())) {
    if (m == OpenMenu)
      if (const int32_t c = HelpContextOf(m->activeAction())) return c;
    if (const int32_t c = HelpContextOf(m)) return c;
  }
  for (const QWidget* w = Focus; w && w != Window; w = w->parentWidget())
    if (const int32_t c = HelpContextOf(w)) return c;
  return HelpContextOf(Window);
}

std::string HelpTopicForContext(int32_t Context, const std::string& WindowKeyword) {
  const std::string topic = Context != 0 ? Trim(MapHelpContextToKeyword(Context)) : std::string();
  return topic.empty() ? WindowKeyword : topic;
}

void InstallHelpKey(QWidget* Window, const std::string& WindowKeyword, const std::string& ErrorPrefix) {
  if (Window && !Window->findChild<QObject*>(QStringLiteral("HelpKey"), Qt::FindDirectChildrenOnly))
    new THelpKey(Window, WindowKeyword, ErrorPrefix);
}

}  // namespace zova
