#pragma once
// The stacking a window manager that stacks by the last click alone (twm)
// shows, for window tests under the offscreen platform (which keeps no
// stacking of its own): a window comes to the top when it shows, when it
// becomes active (the user's click) and when the program raises it. This is
// where "on top" is read. Also: letting the reactions already on their way
// happen, and activating a window as a click would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "platform_qt/window_order.h"

namespace zova::test {

class TClickStacking final : public QObject {
 public:
  TClickStacking() { qApp->installEventFilter(this); }
  ~TClickStacking() override { qApp->removeEventFilter(this); }
  TClickStacking(const TClickStacking&) = delete;
  TClickStacking& operator=(const TClickStacking&) = delete;

  // The shown windows from the top down, by title (or class name).
  std::vector<std::string> FromTheTop() const {
    std::vector<std::string> names;
    for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
      if (*it && (*it)->isVisible()) names.push_back(NameOf(**it));
    return names;
  }
  std::string Top() const {
    const std::vector<std::string> names = FromTheTop();
    return names.empty() ? std::string() : names.front();
  }
  // Whether Upper stands over Lower (both shown).
  bool Over(const QWidget& Upper, const QWidget& Lower) const {
    const auto upper = std::find(FStack.begin(), FStack.end(), &Upper);
    const auto lower = std::find(FStack.begin(), FStack.end(), &Lower);
    return upper != FStack.end() && lower != FStack.end() && upper > lower;
  }
  // Windows from the lowest up (those it has seen of Windows), as the window
  // system would tell; a window it has not seen makes the order unknown.
  std::vector<QWidget*> Order(const std::vector<QWidget*>& Windows) const {
    std::vector<QWidget*> order;
    for (const QPointer<QWidget>& w : FStack)
      if (w && std::find(Windows.begin(), Windows.end(), w.data()) != Windows.end()) order.push_back(w);
    if (order.size() != Windows.size()) return {};
    return order;
  }
  // The window manager raises Window on its own (twm, a click on its title
  // bar): the program hears nothing of it.
  void RaisedByWindowManager(QWidget& Window) {
    std::erase_if(FStack, [&](const QPointer<QWidget>& w) { return !w || w == &Window; });
    FStack.emplace_back(&Window);
  }
  // Like openbox for a window that does not get the keys as it shows (its
  // focus-stealing rule): a window shown goes under the active window, and
  // the activation the offscreen platform sends with the show does not move
  // it; only a raise does.
  void NewWindowsGoUnderTheActive(bool On) { FUnderActive = On; }
  // Like openbox for a dialog of a window (a question of the main window):
  // the window comes up right under the dialog whenever the dialog comes
  // up, with the windows held in front of it (HeldOverWindow, help asked
  // from it) between the two. And, as the X server does, every restack is
  // told to the program (window_order.h), its own raises too.
  void DialogsBringTheirWindowAlong(bool On) { FWithParent = On; }
  void TellsEveryRestack(bool On) { FTells = On; }
  // Like a window manager whose own rule keeps Window on top (null: none):
  // whatever the program raises over it, it raises Window again at once,
  // and tells of that too where it tells every restack.
  void KeepsOnTop(QWidget* Window) { FKeptOnTop = Window; }
  static std::string NameOf(const QWidget& W) {
    return (W.windowTitle().isEmpty() ? QString::fromLatin1(W.metaObject()->className()) : W.windowTitle())
        .toStdString();
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type type = Event->type();
    if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::ZOrderChange) return false;
    auto* window = qobject_cast<QWidget*>(Watched);
    if (!window || !window->isWindow()) return false;
    if (type == QEvent::WindowActivate && std::erase(FHeldUnder, window)) return false;
    std::erase_if(FStack, [&](const QPointer<QWidget>& w) { return !w || w == window; });
    QWidget* active = QApplication::activeWindow();
    const auto under = std::find(FStack.begin(), FStack.end(), active);
    if (type == QEvent::Show && FUnderActive && active && active != window && under != FStack.end()) {
      FStack.emplace(under, window);
      FHeldUnder.emplace_back(window);
      return false;
    }
    FStack.emplace_back(window);
    QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (FWithParent && parent && parent->isVisible() && window->windowType() == Qt::Dialog) {
      std::vector<QWidget*> family{parent};
      for (const QPointer<QWidget>& w : FStack)
        if (w && w != window && w->isVisible() && HeldOverWindow(*w) == parent) family.push_back(w);
      std::erase_if(FStack, [&](const QPointer<QWidget>& w) {
        return !w || std::find(family.begin(), family.end(), w.data()) != family.end();
      });
      FStack.insert(FStack.end() - 1, family.begin(), family.end());
      if (FTells)
        for (QWidget* w : family) NoteWindowSystemRestack(*w);
    }
    if (FTells) NoteWindowSystemRestack(*window);
    if (FKeptOnTop && FKeptOnTop != window && FKeptOnTop->isVisible()) {
      std::erase_if(FStack, [&](const QPointer<QWidget>& w) { return !w || w == FKeptOnTop; });
      FStack.emplace_back(FKeptOnTop);
      if (FTells) NoteWindowSystemRestack(*FKeptOnTop);
    }
    return false;
  }

 private:
  std::vector<QPointer<QWidget>> FStack;  // lowest first
  bool FUnderActive = false;
  bool FWithParent = false, FTells = false;
  QPointer<QWidget> FKeptOnTop;
  std::vector<QPointer<QWidget>> FHeldUnder;  // shown under the active window; its first activation does not move it
};

// Lets every reaction already on its way happen: work posted by the code
// under test (a zero timer) and the activation it asked of the window system.
// A negative check made after it cannot pass only because it came too early.
inline void Settle() {
  for (int round = 0; round < 3; ++round) {
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    QDeadlineTimer limit(10000);
    while (!reached && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    ASSERT_TRUE(reached);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// Makes Window the active one (as a click would) within a bounded wait.
inline ::testing::AssertionResult Activate(QWidget& Window) {
  Window.activateWindow();
  QDeadlineTimer limit(10000);
  while (QApplication::activeWindow() != &Window && !limit.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (QApplication::activeWindow() == &Window) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Window.windowTitle().toStdString() << " did not become active";
}

// Shows Window and makes it the active one, as a window the user opens and
// works in.
inline ::testing::AssertionResult ShowActive(QWidget& Window) {
  Window.show();
  return Activate(Window);
}

// Counts the events of one type Watched gets, while it lives.
class TEventCount final : public QObject {
 public:
  TEventCount(QObject& Watched, QEvent::Type Type) : FWatched(&Watched), FType(Type) {
    Watched.installEventFilter(this);
  }
  ~TEventCount() override {
    if (FWatched) FWatched->removeEventFilter(this);
  }
  TEventCount(const TEventCount&) = delete;
  TEventCount& operator=(const TEventCount&) = delete;
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    Count += Event->type() == FType;
    return false;
  }

 private:
  QPointer<QObject> FWatched;
  QEvent::Type FType;
};

// Clicks the middle of Widget as the window system delivers a click: to its
// window, where a modal dialog that blocks the window drops it (a click
// sent to the widget itself would pass any modal dialog).
inline void ClickAsTheUser(QWidget& Widget) {
  QWindow* window = Widget.window()->windowHandle();
  ASSERT_TRUE(window);
  QTest::mouseClick(window, Qt::LeftButton, {}, Widget.mapTo(Widget.window(), Widget.rect().center()));
}

}  // namespace zova::test
