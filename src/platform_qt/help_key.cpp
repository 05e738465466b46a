/*
 * Keeps help contexts, keywords and failure prefixes as dynamic properties on Qt objects, and
 * turns a help key press or a Help command into one topic to open. HandleHelpKey finds the window,
 * picks a context from the menu, the focus or the window, weighs it against the window's keyword
 * in HelpTopicForContext and passes the result to ShowHelpTopic. ShowWindowHelp does the same from
 * the window alone. A set behind a mutex records which window classes were given a page.
 */
#include "platform_qt/help_key.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <mutex>
#include <set>

#include "common/error_handling.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "platform_qt/window_order.h"

namespace zova {

namespace {

constexpr char HelpContextProperty[] = "zovaHelpContext";
constexpr char HelpKeywordProperty[] = "zovaHelpKeyword";
constexpr char HelpErrorProperty[] = "zovaHelpErrorPrefix";
constexpr char DefaultErrorPrefix[] = "Oh no! Failed to initialize the help browser: ";

bool IsHelpKey(const QKeyEvent* Event) {
  // The second test compares the key without its modifiers, so Shift+F1 counts as well.
  return QKeySequence(Event->keyCombination()).matches(QKeySequence::HelpContents) == QKeySequence::ExactMatch ||
         Event->key() == Qt::Key_F1;
}

// Menus are windows of their own: the widget they open from tells whose they
// are (a menu bar, a tool button, or the menu a sub-menu opens from).
QWidget* WindowOfMenu(const QMenu* Menu) {
  QWidget* w = Menu->parentWidget();
  while (qobject_cast<QMenu*>(w)) w = w->parentWidget();
  // A menu without a parent yields null, and HandleHelpKey then leaves the key alone.
  return w ? w->window() : nullptr;
}

}  // namespace

void ShowHelpTopic(const QWidget* Window, const std::string& Topic) {
  // Caught here because this can run inside a Qt event handler, which an exception must not pass
  // through.
  try {
    Dialogs().ShowContextSensitiveHelp(Topic);
  } catch (const std::exception& e) {
    // Only a prefix that was never set gives the default text; one set to an empty string is still
    // valid, and the error text then stands alone.
    const QVariant prefix = Window ? Window->property(HelpErrorProperty) : QVariant();
    Dialogs().ShowMessage((prefix.isValid() ? prefix.toString().toStdString() : std::string(DefaultErrorPrefix)) +
                          UserErrorText(e));
  }
}

namespace {

std::mutex RegisteredMutex;
std::set<THelpWindowRecord>& Registered() {
  static std::set<THelpWindowRecord> records;
  return records;
}

// The set holds one record per class and file, so opening the same kind of window again adds
// nothing; Where.Line is not kept.
void RegisterHelpWindow(const QWidget* Window, const THelpPlace& Where) {
  const std::lock_guard<std::mutex> lock(RegisteredMutex);
  Registered().insert({Window->metaObject()->className(), Where.File});
}

}  // namespace

std::vector<THelpWindowRecord> HelpWindowsRegistered() {
  const std::lock_guard<std::mutex> lock(RegisteredMutex);
  // Copied while the lock is held, so the caller can walk the list as further windows register.
  return {Registered().begin(), Registered().end()};
}

void SetHelpContext(QObject* Target, int32_t Context) {
  if (!Target) return;
  Target->setProperty(HelpContextProperty, Context);
  InstallApplicationHelpKey();
}

void SetHelpPage(QWidget* Window, int32_t Context, const std::string& Keyword, THelpPlace Where) {
  if (!Window) return;
  RegisterHelpWindow(Window, Where);
  SetHelpContext(Window, Context);
  Window->setProperty(HelpKeywordProperty, QString::fromStdString(Keyword));
}

void SetMenuHelpContexts(QWidget* Window, int32_t Context, const std::string& Keyword,
                         std::initializer_list<TMenuHelpContext> Menus, THelpPlace Where) {
  SetHelpPage(Window, Context, Keyword, Where);
  // Direct children only, so the menu bar of a window nested inside this one is not taken for its
  // own.
  auto* bar = Window ? Window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (!bar) return;
  for (QAction* a : bar->actions())
    for (const TMenuHelpContext& m : Menus)
      if (a->menu() && a->text() == QString::fromUtf8(m.Title)) SetHelpContext(a->menu(), m.Context);
}

// An unset property converts to 0, so a context explicitly set to 0 also counts as none and the
// search moves on outward.
int32_t HelpContextOf(const QObject* Target) { return Target ? Target->property(HelpContextProperty).toInt() : 0; }

std::string HelpKeywordOf(const QWidget* Window) {
  return Window ? Window->property(HelpKeywordProperty).toString().toStdString() : std::string();
}

int32_t HelpContextForRequest(const QMenu* OpenMenu, const QWidget* Focus, const QWidget* Window) {
  for (const QMenu* m = OpenMenu; m; m = qobject_cast<const QMenu*>(m->parentWidget())) {
    // Only the innermost menu's highlighted item is asked; the menus it opened from answer with
    // their own context alone.
    if (m == OpenMenu)
      if (const int32_t c = HelpContextOf(m->activeAction())) return c;
    if (const int32_t c = HelpContextOf(m)) return c;
  }
  for (const QWidget* w = Focus; w && w != Window; w = w->parentWidget())
    if (const int32_t c = HelpContextOf(w)) return c;
  return HelpContextOf(Window);
}

// With the topic "Page.htm", the keyword "Page.htm#section" wins because its character 8 is '#';
// "Page.html" has 'l' there, so the topic stands.
std::string HelpTopicForContext(int32_t Context, const std::string& WindowKeyword) {
  const std::string topic = Context != 0 ? Trim(MapHelpContextToKeyword(Context)) : std::string();
  if (WindowKeyword.empty()) return topic;
  // A context the table does not know opens the page every such context
  // falls back on (that of context 0); the window's own page says more.
  if (topic.empty() || topic == Trim(MapHelpContextToKeyword(0))) return WindowKeyword;
  // The window's own section of the context's page (the kind of analysis a
  // shared preferences page describes) says more than the page's top.
  if (WindowKeyword.size() > topic.size() && WindowKeyword.starts_with(topic) && WindowKeyword[topic.size()] == '#')
    return WindowKeyword;
  return topic;
}

std::string WindowHelpTopic(const QWidget* Window) {
  const int32_t context = HelpContextOf(Window);
  const std::string keyword = HelpKeywordOf(Window);
  if (context == 0 && keyword.empty()) return {};
  return HelpTopicForContext(context, keyword);
}

void ShowWindowHelp(const QWidget* Window) {
  const std::string topic = WindowHelpTopic(Window);
  ShowHelpTopic(Window, topic.empty() ? Trim(MapHelpContextToKeyword(0)) : topic);
}

bool HandleHelpKey(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress || !IsHelpKey(static_cast<QKeyEvent*>(Event))) return false;
  auto* widget = qobject_cast<QWidget*>(Watched);
  if (!widget) return false;
  // Another kind of popup, such as a combo box list, casts to null and is handled through the
  // widget that received the key.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QWidget* window = menu ? WindowOfMenu(menu) : widget->window();
  if (!window) return false;
  // A key press goes to the focused control: the receiver is where the user is.
  const int32_t context = HelpContextForRequest(menu, menu ? nullptr : widget, window);
  const std::string keyword = HelpKeywordOf(window);
  // Returning false leaves the key to whatever else handles it when the window has no help to
  // offer.
  if (context == 0 && keyword.empty()) return false;
  // The menus close before the help window opens.
  for (QMenu* m = menu; m; m = qobject_cast<QMenu*>(m->parentWidget())) m->close();
  ShowHelpTopic(window, HelpTopicForContext(context, keyword));
  return true;
}

void InstallApplicationHelpKey() { InstallWindowOrder(); }

void InstallHelpKey(QWidget* Window, const std::string& WindowKeyword, const std::string& ErrorPrefix,
                    THelpPlace Where) {
  if (!Window) return;
  RegisterHelpWindow(Window, Where);
  // No context is set here: while it is 0 the topic is blank, and HelpTopicForContext returns this
  // keyword.
  Window->setProperty(HelpKeywordProperty, QString::fromStdString(WindowKeyword));
  Window->setProperty(HelpErrorProperty, QString::fromStdString(ErrorPrefix));
  InstallApplicationHelpKey();
}

}  // namespace zova
