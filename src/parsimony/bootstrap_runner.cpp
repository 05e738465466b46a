/*
 * Shares out replicates among worker threads and gathers their trees by replicate number. The
 * workers draw from a common counter; the calling thread is worker 0 and then waits for the others
 * while polling for a cancel. One halt flag, raised by a cancel or an exception, ends the loops,
 * and the threads are joined before an error is rethrown or the result is counted.
 */
#include "parsimony/bootstrap_runner.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "common/zova_thread.h"
#include "trees/tree_list.h"

namespace zova {

TBootstrapRun RunBootstrapReplicates(const TBootstrapOptions& Options, const TReplicateFactory& Factory,
                                     const TCheckCancelFunc& CheckCancel, const std::atomic<bool>* Stop) {
  const int32_t Reps = std::max(0, Options.NoOfBootReps);
  // Never more workers than replicates and never fewer than one: 3 replicates with 8 threads give
  // 3 workers, 0 replicates give 1.
  const int32_t Threads = std::max(1, std::min(Options.NoOfThreads, std::max(1, Reps)));
  TBootstrapRun Run;
  Run.Replicates.resize(static_cast<size_t>(Reps));
  std::atomic<int32_t> Next{0};
  std::atomic<int32_t> Finished{0};
  std::atomic<bool> Halt{false};
  std::vector<std::exception_ptr> Errors(static_cast<size_t>(Threads));
  if (Options.RepsDone) Options.RepsDone->store(0);
  auto ShouldStop = [&] { return Halt.load(std::memory_order_relaxed) || (Stop && Stop->load()); };

  // The caller's progress check, at most every 100 ms.
  auto LastCheck = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  // Only worker 0 and the closing wait run this, both on the calling thread, so LastCheck needs no
  // lock.
  auto Poll = [&]() -> bool {
    if (ShouldStop()) return true;
    if (!CheckCancel) return false;
    const auto Now = std::chrono::steady_clock::now();
    if (Now - LastCheck < std::chrono::milliseconds(100)) return false;
    LastCheck = Now;
    const int32_t Pct = Reps > 0 ? static_cast<int32_t>(Finished.load() * 100LL / Reps) : 100;
    if (CheckCancel(Pct, "Bootstrapping")) Halt = true;
    return Halt.load();
  };

  auto Work = [&](int32_t Worker, const std::function<bool()>& StopFn) {
    try {
      std::unique_ptr<IBootstrapReplicate> Search = Factory(Worker);
      while (!StopFn()) {
        const int32_t Rep = Next.fetch_add(1) + 1;
        if (Rep > Reps) break;
        TGeneralRandom Rng = ReplicateRandom(Options.Seed, Rep);
        auto Trees = std::make_unique<TTreeList>();
        if (Options.InFlight) Options.InFlight->fetch_add(1);
        bool Done = false;
        try {
          Done = Search->Run(Rng, *Trees, StopFn);
        } catch (...) {
          if (Options.InFlight) Options.InFlight->fetch_sub(1);
          throw;
        }
        if (Options.InFlight) Options.InFlight->fetch_sub(1);
        // Cut short, or finished after the stop: not counted.
        if (!Done || StopFn()) break;
        // Rep is unique to this worker and the vector is not resized during the run, so the slot
        // is written without a lock.
        Run.Replicates[static_cast<size_t>(Rep - 1)] = std::move(Trees);
        Finished.fetch_add(1);
        if (Options.RepsDone) Options.RepsDone->fetch_add(1);
      }
    } catch (...) {
      // An exception escaping a std::thread would end the program, so it is parked in the worker's
      // own slot.
      Errors[static_cast<size_t>(Worker)] = std::current_exception();
      Halt = true;
    }
  };

  std::mutex ActiveLock;
  std::condition_variable WorkerEnded;
  int32_t Active = Threads - 1;
  std::vector<std::thread> Pool;
  for (int32_t w = 1; w < Threads; ++w)
    Pool.emplace_back([&, w] {
      Work(w, ShouldStop);
      // Changing Active under the lock keeps the waiter from missing the wake-up between its test
      // and its sleep.
      std::lock_guard<std::mutex> Guard(ActiveLock);
      --Active;
      WorkerEnded.notify_one();
    });
  Work(0, Poll);
  // Worker 0 ran out of replicates: sleep until the others end, waking now
  // and then for the caller's check (never called with the lock held).
  for (;;) {
    {
      std::unique_lock<std::mutex> Guard(ActiveLock);
      if (WorkerEnded.wait_for(Guard, std::chrono::milliseconds(100), [&] { return Active == 0; })) break;
    }
    Poll();
  }
  for (auto& t : Pool) t.join();
  for (auto& e : Errors)
    if (e) std::rethrow_exception(e);
  Run.RepsCompleted = Finished.load();
  // A Stop set after the last replicate still marks the run cancelled, even with every slot
  // filled.
  Run.Cancelled = Halt.load() || (Stop && Stop->load());
  if (CheckCancel && !Run.Cancelled) CheckCancel(100, "Bootstrapping");
  return Run;
}

}  // namespace zova
