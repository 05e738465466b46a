#pragma once
// Synchronize and Queue over the Qt event loop of the application object.

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/main_thread.h"

namespace zova {

// Synchronize keeps its own queue of waiting work, drained both by the event
// loop and by ProcessPendingWork, so the main thread can wait for a worker
// without running any other event handlers.
class TQtMainThread final : public IMainThread {
 public:
  void Synchronize(const std::function<void()>& Work) override;
  void Queue(std::function<void()> Work) override;
  bool IsMainThread() const override;
  void ProcessPendingWork() override;

 private:
  struct TJob {
    const std::function<void()>* Work = nullptr;
    bool Done = false;
    std::exception_ptr Error;
  };
  void Drain();
  std::mutex FLock;
  std::condition_variable FDone;
  std::deque<TJob*> FJobs;
};

}  // namespace zova
