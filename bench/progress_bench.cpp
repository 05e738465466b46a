// A worker reporting from a tight loop: a million reports to a progress
// object should cost a few milliseconds, since only throttled report points
// reach the window.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"

namespace zova {
namespace {

// Measures what a worker thread pays for reporting progress a million times, through the progress
// object's percent, status and run-status calls and through the panel's cancel check. Each
// iteration makes a fresh object on the benchmark's thread, and OnWorker runs the loop on a new
// thread and joins it, so thread start and join are part of the time. Real time is used because
// the benchmark thread's own CPU time would leave out the worker.
constexpr int Reports = 1'000'000;

// Rounds down, so each percentage lasts 10,000 reports and the last one, 999,999, gives 99; 100 is
// not reached. The 64-bit product leaves room to raise Reports beyond about 21 million, where a
// 32-bit one would overflow.
int32_t PercentAt(int I) { return static_cast<int32_t>(int64_t{I} * 100 / Reports); }

// Runs Loop on a worker thread, as analyses do.
template <class F>
void OnWorker(F&& Loop) {
  // The loops capture locals by reference, which holds only because the join below comes before
  // the return.
  std::thread worker(std::forward<F>(Loop));
  worker.join();
}

void BM_MillionPercentReports(benchmark::State& State) {
  for (auto _ : State) {
    TRuntimeProgress progress;
    progress.Show();
    OnWorker([&] {
      bool stop = false;
      // The |= does not short-circuit, so the call is made for each i even after one has returned
      // true.
      for (int i = 0; i < Reports; ++i) stop |= progress.ProgressCheckCancel(PercentAt(i));
      benchmark::DoNotOptimize(stop);
    });
  }
  State.SetItemsProcessed(State.iterations() * Reports);
}
BENCHMARK(BM_MillionPercentReports)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MillionStatusReports(benchmark::State& State) {
  const std::string status = "Computing pairwise distances";
  for (auto _ : State) {
    TRuntimeProgress progress;
    progress.Show();
    OnWorker([&] {
      bool stop = false;
      for (int i = 0; i < Reports; ++i) stop |= progress.ProgressAndStatusCheckCancel(PercentAt(i), "Status", status);
      benchmark::DoNotOptimize(stop);
    });
  }
  State.SetItemsProcessed(State.iterations() * Reports);
}
BENCHMARK(BM_MillionStatusReports)->Unit(benchmark::kMillisecond)->UseRealTime();

// A row whose value changes every thousand steps.
void BM_MillionRunStatusUpdates(benchmark::State& State) {
  std::string value;
  for (auto _ : State) {
    TRuntimeProgress progress;
    OnWorker([&] {
      for (int i = 0; i < Reports; ++i) {
        // Gives 1,000 different texts, "0" to "999000", each sent 1,000 times in a row.
        if (i % 1000 == 0) value = std::to_string(i);
        progress.UpdateRunStatusInfo("Pairs done", value);
      }
    });
  }
  State.SetItemsProcessed(State.iterations() * Reports);
}
BENCHMARK(BM_MillionRunStatusUpdates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MillionSubTaskReports(benchmark::State& State) {
  const std::string status = "Optimizing branch lengths";
  for (auto _ : State) {
    TProgressPanel panel;
    OnWorker([&] {
      bool stop = false;
      for (int i = 0; i < Reports; ++i) stop |= panel.CheckCancelFunc(PercentAt(i), status);
      benchmark::DoNotOptimize(stop);
    });
  }
  State.SetItemsProcessed(State.iterations() * Reports);
}
BENCHMARK(BM_MillionSubTaskReports)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zova
