/*
 * Swallows mouse and key events for a short time through an event filter on the application
 * object. One shared guard holds the deadline and the screen rectangle; each new call to
 * DropInputAimedAtAGoneQuestion replaces both.
 */
#include "platform_qt/question_input_guard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

namespace zova {

namespace {

class TQuestionInputGuard final : public QObject {
 public:
  std::chrono::milliseconds Time = QuestionInputGuardTime;
  QDeadlineTimer Until{QDeadlineTimer::Forever};
  bool Installed = false;
  bool Active = false;
  QRect Where;

  // No timer ends the guard: expiry is noticed at the next call, which clears Active.
  bool Dropping() {
    if (Active && Until.hasExpired()) Active = false;
    return Active;
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        // The rectangle is in screen coordinates, hence the global position; a widget's local one
        // would not compare.
        if (Dropping() && Where.contains(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint())) return true;
        break;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      // Shortcuts arrive as events of their own, so dropping key presses alone could still let a
      // menu command run.
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
        if (Dropping()) return true;
        break;
      default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
  }
};

TQuestionInputGuard& Guard() {
  // Lives as long as the application it filters for.
  static auto* guard = new TQuestionInputGuard;
  return *guard;
}

}  // namespace

void DropInputAimedAtAGoneQuestion(const QRect& Where) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  TQuestionInputGuard& g = Guard();
  // The filter stays installed after the time runs out and then passes events on, so it must be
  // added only once.
  if (!g.Installed) {
    app->installEventFilter(&g);
    g.Installed = true;
  }
  g.Where = Where;
  g.Until = QDeadlineTimer(g.Time);
  g.Active = true;
}

bool DroppingInputAimedAtAGoneQuestion() { return Guard().Dropping(); }

std::chrono::milliseconds SetQuestionInputGuardTime(std::chrono::milliseconds Time) {
  const std::chrono::milliseconds previous = Guard().Time;
  // A guard already running keeps its deadline, which was computed from the earlier Time.
  Guard().Time = Time;
  return previous;
}

void EndQuestionInputGuard() { Guard().Active = false; }

}  // namespace zova
