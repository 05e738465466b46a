#include "platform_qt/qt_main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace zova {

bool TQtMainThread::IsMainThread() const {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void TQtMainThread::Synchronize(const std::function<void()>& Work) {
  auto* app = QCoreApplication::instance();
  if (!app || IsMainThread()) {
    Work();
    return;
  }
  TJob job;
  job.Work = &Work;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FJobs.push_back(&job);
  }
  QMetaObject::invokeMethod(app, [this]() { Drain(); }, Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(FLock);
  FDone.wait(lock, [&job] { return job.Done; });
  if (job.Error) std::rethrow_exception(job.Error);
}

void TQtMainThread::ProcessPendingWork() {
  if (IsMainThread()) Drain();
}

void TQtMainThread::Drain() {
  for (;;) {
    TJob* job = nullptr;
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (FJobs.empty()) return;
      job = FJobs.front();
      FJobs.pop_front();
    }
    std::exception_ptr error;
    try {
      (*job->Work)();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(FLock);
      job->Error = error;
      job->Done = true;
    }
    FDone.notify_all();
  }
}

void TQtMainThread::Queue(std::function<void()> Work) {
  auto* app = QCoreApplication::instance();
  if (!app) {
    Work();
    return;
  }
  QMetaObject::invokeMethod(app, [w = std::move(Work)]() { w(); }, Qt::QueuedConnection);
}

}  // namespace zova
