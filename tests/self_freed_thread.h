#pragma once
// A thread that its own completion handler frees, in each way a handler may
// (at once, or queued on the main thread, perhaps run by an event loop
// inside the handler; failing afterwards; with an end watcher and a
// data-change hold to release after the handler), run under whichever main
// thread the test installed. The worker must touch nothing of the object
// once the handler may have freed it: under AddressSanitizer such a touch
// reports a use after free; a wait for the worker from inside its own end
// would never return.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "common/zova_thread.h"
#include "platform/data_change_hold.h"
#include "platform/main_thread.h"

namespace zova::test {

struct TSelfFreeCase {
  const char* Name;
  bool Queued;           // QueueOnMainThread(delete), else a delete in the handler
  bool RunQueuedInside;  // the handler runs the main thread's queue before it returns
  bool FailAfter;        // the handler throws after the free
  bool FreeOnTerminate;  // a self-freeing thread, freed by its handler first
  bool HoldAndWatch;     // an end watcher and a data-change hold until the end
};

inline const TSelfFreeCase SelfFreeCases[] = {
    {"queued delete", true, false, false, false, true},
    {"queued delete run inside the handler", true, true, false, false, true},
    {"delete in the handler", false, false, false, false, true},
    {"delete in the handler, then a failure", false, false, true, false, true},
    {"queued delete, then a failure", true, false, true, false, false},
    {"self-freeing thread deleted by its handler", false, false, false, true, true},
};

// Marks its flag when the thread that made it ends (thread-local objects go
// as their thread ends).
struct TWorkerEndMark {
  std::atomic<bool>* Ended = nullptr;
  ~TWorkerEndMark() {
    if (Ended) Ended->store(true);
  }
};

class TSelfFreedThread final : public TZOVAThread {
 public:
  TSelfFreedThread(std::atomic<bool>& Freed, std::atomic<bool>& WorkerEnded)
      : FFreed(Freed), FWorkerEnded(WorkerEnded) {}
  ~TSelfFreedThread() override { FFreed.store(true); }

 protected:
  void Execute() override {
    thread_local TWorkerEndMark mark;
    mark.Ended = &FWorkerEnded;
  }

 private:
  std::atomic<bool>& FFreed;
  std::atomic<bool>& FWorkerEnded;
};

// Runs each case; Pump runs the main thread's waiting work (the test's
// thread is the main one), as an event loop would between events.
inline void RunSelfFreeCases(const std::function<void()>& Pump) {
  for (const TSelfFreeCase& c : SelfFreeCases) {
    SCOPED_TRACE(c.Name);
    const int32_t threadsBefore = TZOVAThread::LiveCount();
    const int32_t holdsBefore = TDataChangeHold::Count();
    std::atomic<bool> freed{false}, workerEnded{false}, handled{false};
    std::atomic<int> watched{0};
    auto* thread = new TSelfFreedThread(freed, workerEnded);
    thread->FreeOnTerminate = c.FreeOnTerminate;
    if (c.HoldAndWatch) {
      thread->SetEndWatcher([&watched] { ++watched; });
      thread->HoldDataChangesUntilEnd();
    }
    thread->OnTerminate = [&, c](TZOVAThread* Sender) {
      handled = true;
      if (c.Queued)
        QueueOnMainThread([Sender] { delete Sender; });
      else
        delete Sender;
      if (c.RunQueuedInside) Pump();
      if (c.FailAfter) throw std::runtime_error("the handler failed after freeing its thread");
    };
    // A delete that waits for the worker from inside the worker's own end
    // never returns: the test ends with a message instead of hanging.
    std::mutex caseLock;
    std::condition_variable caseDone;
    bool over = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(caseLock);
      if (caseDone.wait_for(lock, std::chrono::seconds(60), [&] { return over; })) return;
      std::fprintf(stderr, "%s: the thread's free from its own end never returned\n", c.Name);
      std::abort();
    });
    thread->Start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(freed && workerEnded) && std::chrono::steady_clock::now() < until) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
      std::lock_guard<std::mutex> lock(caseLock);
      over = true;
    }
    caseDone.notify_all();
    watchdog.join();
    ASSERT_TRUE(freed) << "the handler's free never came";
    ASSERT_TRUE(workerEnded) << "the worker never ended";
    EXPECT_TRUE(handled);
    EXPECT_EQ(watched, c.HoldAndWatch ? 1 : 0);
    EXPECT_EQ(TDataChangeHold::Count(), holdsBefore) << "the end hold was not released";
    EXPECT_EQ(TZOVAThread::LiveCount(), threadsBefore);
  }
}

}  // namespace zova::test
