#pragma once
// Synchronize and Queue over the Qt event loop of the application object.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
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
//
// What a worker hands over travels through a queue of ours under its own
// lock, and the event posted to Qt carries nothing: the main thread takes
// the work from that queue, so the hand-over is ordered by a lock that the
// thread checkers see (Qt's own event-queue lock is invisible to them, and
// a worker's captures read by the main thread would look like a race).
class TQtMainThread final : public IMainThread {
 public:
  ~TQtMainThread() override;
  void Synchronize(const std::function<void()>& Work) override;
  void Queue(std::function<void()> Work) override;
  bool IsMainThread() const override;
  void ProcessPendingWork() override;
  void WhenNoModalDialog(std::function<void()> Work) override;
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
  // Work posted to the event loop, oldest first, one event per item: Work,
  // or with none the state's waiting jobs.
  struct TPostedItem {
    std::shared_ptr<TState> State;
    std::function<void()> Work;
  };
  static void Drain(TState& S);
  static void Post(const std::shared_ptr<TState>& State, std::function<void()> Work);
  static void RunPosted();
  // Counts a worker's call while it runs; false when the queue is closed.
  bool Enter();
  void Leave();
  std::shared_ptr<TState> FState = std::make_shared<TState>();
  std::thread::id FMainId = std::this_thread::get_id();
};

}  // namespace zova
