#pragma once
// TDistWorkerPool: the worker threads of one distance computation. The pool
// starts its threads once and wakes them for each phase (a pass over all
// pairs, one bootstrap replicate); the calling thread takes part as worker 0,
// so a pool of one runs everything on the caller and starts no thread.
//
// Run(Task) calls Task(w) once on every worker w = 0 .. Size() - 1 and returns
// when all have finished. An exception thrown by a task sets the stop flag
// (tasks poll StopRequested() between blocks of work and return early) and is
// rethrown by Run once every worker is idle again; when several tasks throw,
// the one of the lowest worker index wins, so the outcome does not depend on
// timing. Run is called from one thread only (the owner's).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zova {

class TDistWorkerPool {
 public:
  // NoOfWorkers below 1 counts as 1.
  explicit TDistWorkerPool(int32_t NoOfWorkers);
  ~TDistWorkerPool();
  TDistWorkerPool(const TDistWorkerPool&) = delete;
  TDistWorkerPool& operator=(const TDistWorkerPool&) = delete;

  int32_t Size() const { return FSize; }
  void Run(const std::function<void(int32_t Worker)>& Task);
  bool StopRequested() const { return FStop.load(std::memory_order_relaxed); }
  // Asks the running tasks to finish early (no exception).
  void RequestStop() { FStop.store(true, std::memory_order_relaxed); }

 private:
  void WorkerLoop(int32_t Worker);
  void RunOne(int32_t Worker);

  int32_t FSize;
  std::vector<std::thread> FThreads;
  std::mutex FLock;
  std::condition_variable FWake;
  std::condition_variable FDone;
  const std::function<void(int32_t)>* FTask = nullptr;
  uint64_t FGeneration = 0;
  int32_t FPending = 0;
  bool FQuit = false;
  std::atomic<bool> FStop{false};
  std::vector<std::exception_ptr> FErrors;
};

}  // namespace zova
