#pragma once
// A main thread for programs without an event loop (tests, benchmarks): work
// that workers post or synchronise on waits in a queue until the thread that
// made the object pumps it, as an event loop would. Synchronize from that
// thread runs the work at once; from a worker it waits until the work has
// run on the main thread, and an exception of the work is raised again in
// the worker.

#include <algorithm>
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
  TPumpedMainThread() = default;
  TPumpedMainThread(const TPumpedMainThread&) = delete;
  TPumpedMainThread& operator=(const TPumpedMainThread&) = delete;
  ~TPumpedMainThread() override {
    std::unique_lock<std::mutex> Lock(FLock);
    for (;;) {
      // Only the work a worker waits on: its caller needs it to go on.
      auto Waited = std::find_if(FJobs.begin(), FJobs.end(), [](const TJob& J) { return J.Waited; });
      if (Waited != FJobs.end()) {
        std::function<void()> Job = std::move(Waited->Work);
        FJobs.erase(Waited);
        Lock.unlock();
        Job();
        Lock.lock();
      } else if (FInside == 0) {
        return;
      } else {
        FWork.wait(Lock);
      }
    }
  }
  void Synchronize(const std::function<void()>& Work) override {
    if (IsMainThread()) return Work();
    bool Done = false;
    std::exception_ptr Failure;
    std::unique_lock<std::mutex> Lock(FLock);
    ++FInside;
    FJobs.push_back({[&] {
                       try {
                         Work();
                       } catch (...) {
                         Failure = std::current_exception();
                       }
                       std::lock_guard<std::mutex> Guard(FLock);
                       Done = true;
                       FDone.notify_all();
                     },
                     true});
    FWork.notify_all();
    FDone.wait(Lock, [&] { return Done; });
    // Told under the lock: once the lock is free the object may go.
    --FInside;
    FWork.notify_all();
    Lock.unlock();
    if (Failure) std::rethrow_exception(Failure);
  }
  void Queue(std::function<void()> Work) override {
    std::lock_guard<std::mutex> Guard(FLock);
    FJobs.push_back({std::move(Work), false});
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
  // The number of jobs posted and not yet run.
  int PendingJobs() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return static_cast<int>(FJobs.size());
  }
  // Runs the work waiting now and any it posts; the number of jobs run.
  int Pump() {
    int Ran = 0;
    for (;;) {
      std::function<void()> Job;
      {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FJobs.empty()) return Ran;
        Job = std::move(FJobs.front().Work);
        FJobs.pop_front();
      }
      Job();
      ++Ran;
    }
  }

 private:
  std::thread::id FMain = std::this_thread::get_id();
  mutable std::mutex FLock;
  std::condition_variable FDone;
  std::condition_variable FWork;
  struct TJob {
    std::function<void()> Work;
    bool Waited = false;  // a worker waits in Synchronize for it
  };
  std::deque<TJob> FJobs;
  int FInside = 0;  // workers inside Synchronize
};

}  // namespace zova
