#include "platform_qt/qt_main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <thread>

#include "platform_qt/modal_wait.h"

namespace zova {

namespace {

// Never freed, so that events still pending at the process's end find it.
template <class TItem>
struct TPosted {
  std::mutex Lock;
  std::deque<TItem> Items;
};
template <class TItem>
TPosted<TItem>& Posted() {
  static auto* posted = new TPosted<TItem>;
  return *posted;
}

}  // namespace

TQtMainThread::~TQtMainThread() {
  Close();
  // A released worker leaves its call before the object goes.
  std::unique_lock<std::mutex> lock(FState->Lock);
  FState->Done.wait(lock, [this] { return FState->Inside == 0; });
}

bool TQtMainThread::IsMainThread() const {
  // Without an application object the thread that made the queue counts.
  auto* app = QCoreApplication::instance();
  return app ? QThread::currentThread() == app->thread() : std::this_thread::get_id() == FMainId;
}

bool TQtMainThread::Enter() {
  std::lock_guard<std::mutex> lock(FState->Lock);
  if (FState->Closed) return false;
  ++FState->Inside;
  return true;
}

void TQtMainThread::Leave() {
  // Told under the lock: once the lock is free the destructor may end and
  // the object go.
  std::lock_guard<std::mutex> lock(FState->Lock);
  --FState->Inside;
  FState->Done.notify_all();
}

void TQtMainThread::Close() {
  {
    std::lock_guard<std::mutex> lock(FState->Lock);
    FState->Closed = true;
    // Waiting workers go on without their work: the windows it would reach
    // are closing.
    for (TJob* job : FState->Jobs) job->Done = true;
    FState->Jobs.clear();
  }
  FState->Done.notify_all();
  // Its posted work goes too: each item has one event, and an item whose
  // event is lost with its application would take the event of a later
  // queue's item, leaving that one to wait for the next post.
  // The work is freed outside the lock: what it holds may post again.
  std::deque<TPostedItem> dropped;
  {
    auto& posted = Posted<TPostedItem>();
    std::lock_guard<std::mutex> lock(posted.Lock);
    for (auto it = posted.Items.begin(); it != posted.Items.end();) {
      if (it->State == FState) {
        dropped.push_back(std::move(*it));
        it = posted.Items.erase(it);
      } else {
        ++it;
      }
    }
  }
}

bool TQtMainThread::Closed() const {
  std::lock_guard<std::mutex> lock(FState->Lock);
  return FState->Closed;
}

void TQtMainThread::Synchronize(const std::function<void()>& Work) {
  if (IsMainThread()) {
    Work();
    return;
  }
  if (!Enter()) return;
  auto* app = QCoreApplication::instance();
  if (!app) {
    // No event loop yet (start-up, tests without one): at once, as before.
    try {
      Work();
    } catch (...) {
      Leave();
      throw;
    }
    Leave();
    return;
  }
  TJob job;
  job.Work = &Work;
  {
    std::lock_guard<std::mutex> lock(FState->Lock);
    FState->Jobs.push_back(&job);
  }
  Post(FState, {});
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> lock(FState->Lock);
    FState->Done.wait(lock, [&job] { return job.Done; });
    error = job.Error;
  }
  Leave();
  if (error) std::rethrow_exception(error);
}

void TQtMainThread::ProcessPendingWork() {
  if (IsMainThread()) Drain(*FState);
}

void TQtMainThread::WhenNoModalDialog(std::function<void()> Work) { zova::WhenNoModalDialog(std::move(Work)); }

void TQtMainThread::Drain(TState& S) {
  for (;;) {
    TJob* job = nullptr;
    {
      std::lock_guard<std::mutex> lock(S.Lock);
      if (S.Jobs.empty()) return;
      job = S.Jobs.front();
      S.Jobs.pop_front();
    }
    std::exception_ptr error;
    try {
      (*job->Work)();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(S.Lock);
      job->Error = error;
      job->Done = true;
    }
    S.Done.notify_all();
  }
}

void TQtMainThread::Queue(std::function<void()> Work) {
  const bool worker = !IsMainThread();
  if (worker ? !Enter() : Closed()) return;
  auto* app = QCoreApplication::instance();
  if (!app) {
    if (worker) Leave();
    Work();
    return;
  }
  Post(FState, std::move(Work));
  if (worker) Leave();
}

void TQtMainThread::Post(const std::shared_ptr<TState>& State, std::function<void()> Work) {
  {
    auto& posted = Posted<TPostedItem>();
    std::lock_guard<std::mutex> lock(posted.Lock);
    posted.Items.push_back({State, std::move(Work)});
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), &TQtMainThread::RunPosted, Qt::QueuedConnection);
}

void TQtMainThread::RunPosted() {
  TPostedItem item;
  {
    auto& posted = Posted<TPostedItem>();
    std::lock_guard<std::mutex> lock(posted.Lock);
    if (posted.Items.empty()) return;
    item = std::move(posted.Items.front());
    posted.Items.pop_front();
  }
  TState& state = *item.State;
  if (!item.Work) {
    Drain(state);
    return;
  }
  // Work queued before the close and still pending when it comes is dropped.
  {
    std::lock_guard<std::mutex> lock(state.Lock);
    if (state.Closed) return;
  }
  item.Work();
}

}  // namespace zova
