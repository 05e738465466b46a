#include "platform_qt/modal_wait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <cstdint>
#include <deque>
#include <utility>

#include "platform/data_change_hold.h"

namespace zova {

namespace {

// The events being handled on this thread, one inside the other.
thread_local int32_t EventsHandled = 0;
// A change that came inside a nested handler looks again once the outermost
// handler has returned (user-interface thread).
std::atomic<bool> LookAgainAtTop{false};

bool OnUserInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// The modal window to watch: the one shown last.
QWindow* OpenModalWindow() {
  if (QWindow* w = QGuiApplication::modalWindow()) return w;
  if (QWidget* widget = QApplication::activeModalWidget()) return widget->windowHandle();
  return nullptr;
}

// The waiting work, a child of the application: it goes with it, and what
// still waits then is dropped.
class TModalWaitQueue : public QObject {
 public:
  explicit TModalWaitQueue(QObject* Parent) : QObject(Parent) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { FWork.clear(); });
    // A command that held the changes back has ended.
    TDataChangeHold::SetOnLastReleased([self = QPointer<TModalWaitQueue>(this)] {
      if (self && !self->FWork.empty()) self->Schedule();
    });
  }
  ~TModalWaitQueue() override { TDataChangeHold::SetOnLastReleased({}); }

  void Add(std::function<void()> Work) {
    if (FWork.empty() && !FDraining && !DataChangesWait()) {
      Work();
      return;
    }
    FWork.push_back(std::move(Work));
    Schedule();
  }
  // Always from the event loop: the question before has gone by then.
  void AddStep(std::function<void()> Work) {
    FWork.push_front(std::move(Work));
    Schedule();
  }
  size_t Count() const { return FWork.size(); }

  // Looks again from the event loop (a window being hidden still counts as
  // shown while it is told so).
  void Schedule() {
    if (FScheduled) return;
    FScheduled = true;
    QTimer::singleShot(0, this, [this] {
      FScheduled = false;
      Drain();
    });
  }

 private:
  void Drain() {
    // An item that runs an event loop of its own lets this be called again:
    // the outer call goes on with the rest once that item has returned.
    if (FDraining) return;
    FDraining = true;
    struct TEnd {
      bool& Flag;
      ~TEnd() { Flag = false; }
    } end{FDraining};
    while (!FWork.empty()) {
      // Inside the handler of an event a command is still on: looked at
      // again once that handler has returned.
      if (TEventHandling::Nested()) {
        LookAgainAtTop.store(true);
        return;
      }
      // A command still going on calls again when it ends.
      if (TDataChangeHold::Count() > 0) return;
      if (ModalDialogOpen()) {
        Watch();
        return;
      }
      std::function<void()> work = std::move(FWork.front());
      FWork.pop_front();
      work();
    }
  }

  // Looks again when the modal window shown last hides or goes; one that
  // cannot be watched is looked at again shortly.
  void Watch() {
    QWindow* modal = OpenModalWindow();
    if (modal == FWatched && modal) return;
    if (FWatched) disconnect(FWatched, nullptr, this, nullptr);
    FWatched = modal;
    if (!modal) {
      QTimer::singleShot(100, this, [this] { Schedule(); });
      return;
    }
    connect(modal, &QWindow::visibleChanged, this, [this](bool Visible) {
      if (!Visible) Unwatch();
    });
    connect(modal, &QObject::destroyed, this, [this] { Unwatch(); });
  }

  void Unwatch() {
    if (FWatched) disconnect(FWatched, nullptr, this, nullptr);
    FWatched = nullptr;
    Schedule();
  }

  std::deque<std::function<void()>> FWork;
  QPointer<QWindow> FWatched;
  bool FScheduled = false;
  bool FDraining = false;
};

QPointer<TModalWaitQueue>& TheQueue() {
  static QPointer<TModalWaitQueue> queue;
  return queue;
}

TModalWaitQueue& ModalWaitQueue() {
  QPointer<TModalWaitQueue>& queue = TheQueue();
  if (!queue) queue = new TModalWaitQueue(qApp);
  return *queue;
}

}  // namespace

// Without a widget application there are no dialogs.
bool ModalDialogOpen() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         (QGuiApplication::modalWindow() || QApplication::activeModalWidget());
}

namespace {

void Enqueue(std::function<void()> Work, bool NextStep) {
  if (!Work) return;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    Work();
  } else if (NextStep) {
    ModalWaitQueue().AddStep(std::move(Work));
  } else {
    ModalWaitQueue().Add(std::move(Work));
  }
}

}  // namespace

void WhenNoModalDialog(std::function<void()> Work) { Enqueue(std::move(Work), false); }

void NextStepWhenNoModalDialog(std::function<void()> Work) { Enqueue(std::move(Work), true); }

bool DataChangesWait() { return ModalDialogOpen() || TDataChangeHold::Count() > 0 || TEventHandling::Nested(); }

size_t WorkWaitingForModalDialogs() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) ? ModalWaitQueue().Count() : 0;
}

TEventHandling::TEventHandling() { ++EventsHandled; }

TEventHandling::~TEventHandling() {
  if (--EventsHandled > 0 || !LookAgainAtTop.load(std::memory_order_relaxed) || !OnUserInterfaceThread()) return;
  LookAgainAtTop.store(false);
  if (const QPointer<TModalWaitQueue>& queue = TheQueue()) queue->Schedule();
}

bool TEventHandling::Nested() { return EventsHandled > 1; }

}  // namespace zova
