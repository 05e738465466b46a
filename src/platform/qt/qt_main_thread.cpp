#include "platform/qt/qt_main_thread.h"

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
  QMetaObject::invokeMethod(app, [&Work]() { Work(); }, Qt::BlockingQueuedConnection);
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
