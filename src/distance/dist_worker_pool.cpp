/*
 * Runs a task on a fixed set of threads, phase by phase, with the caller as worker 0. Run
 * publishes the task and raises the generation under the lock; each waiting loop runs it once and
 * counts FPending down. Run returns or rethrows only after that count reaches zero.
 */
#include "distance/dist_worker_pool.h"

namespace zova {

TDistWorkerPool::TDistWorkerPool(int32_t NoOfWorkers) : FSize(NoOfWorkers < 1 ? 1 : NoOfWorkers) {
  FErrors.resize(static_cast<size_t>(FSize));
  FThreads.reserve(static_cast<size_t>(FSize - 1));
  for (int32_t w = 1; w < FSize; ++w) FThreads.emplace_back([this, w] { WorkerLoop(w); });
}

TDistWorkerPool::~TDistWorkerPool() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FQuit = true;
  }
  FWake.notify_all();
  for (std::thread& t : FThreads) t.join();
}

void TDistWorkerPool::RunOne(int32_t Worker) {
  try {
    (*FTask)(Worker);
  } catch (...) {
    FErrors[static_cast<size_t>(Worker)] = std::current_exception();
    FStop.store(true, std::memory_order_relaxed);
  }
}

void TDistWorkerPool::WorkerLoop(int32_t Worker) {
  uint64_t seen = 0;
  while (true) {
    {
      std::unique_lock<std::mutex> lock(FLock);
      // Comparing generations ignores spurious wake-ups and still catches a phase announced before
      // this thread began to wait.
      FWake.wait(lock, [&] { return FQuit || FGeneration != seen; });
      if (FQuit) return;
      seen = FGeneration;
    }
    RunOne(Worker);
    {
      std::lock_guard<std::mutex> guard(FLock);
      if (--FPending == 0) FDone.notify_one();
    }
  }
}

void TDistWorkerPool::Run(const std::function<void(int32_t Worker)>& Task) {
  FStop.store(false, std::memory_order_relaxed);
  for (std::exception_ptr& e : FErrors) e = nullptr;
  // Set before the generation is raised under the lock, so a worker that sees the new generation
  // also sees this pointer.
  FTask = &Task;
  if (FSize > 1) {
    {
      std::lock_guard<std::mutex> guard(FLock);
      FPending = FSize - 1;
      ++FGeneration;
    }
    FWake.notify_all();
  }
  RunOne(0);
  if (FSize > 1) {
    std::unique_lock<std::mutex> lock(FLock);
    FDone.wait(lock, [&] { return FPending == 0; });
  }
  FTask = nullptr;
  for (std::exception_ptr& e : FErrors)
    if (e) std::rethrow_exception(e);
}

}  // namespace zova
