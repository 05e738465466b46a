#pragma once
// A main thread for programs without an event loop (tests, benchmarks): work
// that workers post or synchronise on waits in a queue until the thread that
// made the object pumps it, as an event loop would. Synchronize from that
// thread runs the work at once; from a worker it waits until the work has
// run on the main thread, and an exception of the work is raised again in
// the worker.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/main_thread.h"

namespace zova {

class TPumpedMainThread final : public IMainThread {
 public:
  void Synchronize(const std::function<void()>& Work) override {
    if (IsMainThread()) return Work();
    bool Done = false;
    std::exception_ptr Failure;
    std::unique_lock<std::mutex> Lock(FLock);
    FJobs.push_back([&] {
      try {
        Work();
      } catch (...) {
        Failure = std::current_exception();
      }
      std::lock_guard<std::mutex> Guard(FLock);
      Done = true;
      FDone.notify_all();
    });
    FWork.notify_all();
    FDone.wait(Lock, [&] { return Done; });
    if (Failure) std::rethrow_exception(Failure);
  }
  void Queue(std::function<void()> Work) override {
    std::lock_guard<std::mutex> Guard(FLock);
    FJobs.push_back(std::move(Work));
    FWork.notify_all();
  }
  bool IsMainThread() const override { return std::this_thread::get_id() == FMain; }
  void ProcessPendingWork() override { Pump(); }
  // Waits until work is posted or Timeout passes, as an event loop sleeps
  // between events; true when work waits.
  bool WaitForWork(std::chrono::microseconds Timeout) {
    std::unique_lock<std::mutex> Lock(FLock);
    return FWork.wait_for(Lock, Timeout, [this] { return !FJobs.empty(); });
  }
  // Runs the work waiting now and any it posts; the number of jobs run.
  int Pump() {
    int Ran = 0;
    for (;;) {
      std::function<void()> Job;
      {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FJobs.empty()) return Ran;
        Job = std::move(FJobs.front());
        FJobs.pop_front();
      }
      Job();
      ++Ran;
    }
  }

 private:
  std::thread::id FMain = std::this_thread::get_id();
  std::mutex FLock;
  std::condition_variable FDone;
  std::condition_variable FWork;
  std::deque<std::function<void()>> FJobs;
};

}  // namespace zova
