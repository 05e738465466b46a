// The pumped main thread going while workers still wait in Synchronize: the
// work they wait on runs on the main thread, an exception still reaches its
// worker, work merely queued is dropped, and the object is gone only after
// every worker has left its call.
#include "platform/pumped_main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

namespace zova {
namespace {

using namespace std::chrono_literals;

// Waits up to a few seconds for Count to reach Target.
bool ReachedInTime(const std::atomic<int>& Count, int Target) {
  for (int i = 0; i < 500 && Count < Target; ++i) std::this_thread::sleep_for(10ms);
  return Count >= Target;
}

TEST(PumpedMainThread, GoingRunsTheWaitedWorkAndWaitsForItsWorkers) {
  // On the heap and not freed while anyone stays blocked, so a failure ends
  // the test instead of hanging or crashing it.
  auto* Pump = new std::optional<TPumpedMainThread>(std::in_place);
  std::atomic<bool> QueuedRan{false}, Caught{false};
  std::atomic<int> Left{0}, Gone{0};
  std::thread::id RanOn, GoneOn;
  std::thread Plain([&] {
    (*Pump)->Synchronize([&] { RanOn = std::this_thread::get_id(); });
    ++Left;
  });
  std::thread Failing([&] {
    try {
      (*Pump)->Synchronize([] { throw std::runtime_error("failed on the main thread"); });
    } catch (const std::runtime_error& E) {
      Caught = std::string(E.what()) == "failed on the main thread";
    }
    ++Left;
  });
  (*Pump)->Queue([&] { QueuedRan = true; });
  // Both workers wait: their two jobs and the queued one are posted.
  for (int i = 0; i < 500 && (*Pump)->PendingJobs() < 3; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ((*Pump)->PendingJobs(), 3);
  // The object goes on a thread of its own, so a destructor that blocks is
  // seen as a failure; the waited work runs on that thread.
  std::thread Going([&] {
    GoneOn = std::this_thread::get_id();
    Pump->reset();
    ++Gone;
  });
  if (!ReachedInTime(Gone, 1) || !ReachedInTime(Left, 2)) {
    Plain.detach();
    Failing.detach();
    Going.detach();
    FAIL() << "the main thread did not go, or a worker stayed blocked in Synchronize";
  }
  Plain.join();
  Failing.join();
  Going.join();
  delete Pump;
  EXPECT_EQ(RanOn, GoneOn);
  EXPECT_TRUE(Caught);
  EXPECT_FALSE(QueuedRan);
}

}  // namespace
}  // namespace zova
