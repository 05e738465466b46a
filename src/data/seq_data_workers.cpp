#include "data/seq_data_workers.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/main_thread.h"

namespace zova {

namespace {
std::atomic<int32_t> RunningWorkers{0};
}  // namespace

void RegisterSeqDataWorker() { RunningWorkers.fetch_add(1); }
void UnregisterSeqDataWorker() { RunningWorkers.fetch_sub(1); }
int32_t RunningSeqDataWorkers() { return RunningWorkers.load(); }

void WaitForSeqDataWorkers() {
  while (RunningWorkers.load() > 0) {
    MainThread().ProcessPendingWork();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace zova
