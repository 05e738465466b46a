#pragma once
// Synchronize and Queue over the Qt event loop of the application object.

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/main_thread.h"

namespace zova {

// Synchronize keeps its own queue of waiting work, drained both by the event
// loop and by ProcessPendingWork, so the main thread can wait for a worker
// without running any other event handlers.
//
// At the end of a run the queue is closed (Close, also by the destructor):
// work that workers still wait on is released without running, and later
// posts from workers are refused, since the windows they would reach are
// going. The destructor waits until no worker is inside a call.
class TQtMainThread final : public IMainThread {
 public:
  ~TQtMainThread() override;
  void Synchronize(const std::function<void()>& Work) override;
  void Queue(std::function<void()> Work) override;
  bool IsMainThread() const override;
  void ProcessPendingWork() override;
  // Main thread: refuses work from now on and releases waiting workers.
  void Close();
  bool Closed() const;

 private:
  struct TJob {
    const std::function<void()>* Work = nullptr;
    bool Done = false;
    std::exception_ptr Error;
  };
  // Shared with the calls posted to the event loop, which may outlive the
  // object (they then find the queue closed and do nothing).
  struct TState {
    std::mutex Lock;
    std::condition_variable Done;
    std::deque<TJob*> Jobs;
    bool Closed = false;
    int Inside = 0;
  };
  static void Drain(TState& S);
  // Counts a worker's call while it runs; false when the queue is closed.
  bool Enter();
  void Leave();
  std::shared_ptr<TState> FState = std::make_shared<TState>();
  std::thread::id FMainId = std::this_thread::get_id();
};

}  // namespace zova
