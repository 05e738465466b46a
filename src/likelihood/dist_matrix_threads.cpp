/*
 * Fills the distance matrix in parallel and turns the outcomes of all threads into one result.
 * ComputeDistanceMatrix prepares the model and calls Execute, which gives each thread a range of
 * pair numbers through RunRange. Each thread reports only through its own slot in FStatus and
 * FErrors, so these need no lock; the mutex guards just the count of finished workers. Execute
 * judges the outcomes after joining all workers.
 */
#include "likelihood/dist_matrix_threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/zova_thread.h"
#include "likelihood/model_factory.h"

namespace zova {

namespace {

constexpr int32_t StatusWorking = 0, StatusDone = 1, StatusTooFewSites = -1, StatusFailed = -2;

}  // namespace

// The first r threads take one extra pair, and later ranges shift by r. With P = 10 and T = 4, q =
// 2 and r = 2, giving 0..2, 3..5, 6..7 and 8..9. T must not be 0.
void DistMatrixPairRange(int32_t P, int32_t T, int32_t t, int32_t& From, int32_t& To) {
  const int32_t q = P / T, r = P % T;
  From = t * q;
  To = (t + 1) * q - 1;
  if (t < r) {
    From += t;
    To += t + 1;
  } else {
    From += r;
    To += r;
  }
}

TComputeDistMatrixThread::TComputeDistMatrixThread(const TStringList& Seqs, TGammaRateVariationModel& Model,
                                                   PDistanceMatrix& D, bool UseGamma)
    : NoOfThreads(GetNoOfProcessors()), FSeqs(Seqs), FModel(Model), FD(D), FUseGamma(UseGamma) {}

void TComputeDistMatrixThread::RunRange(int32_t t, TGammaRateVariationModel& Model) {
  const int32_t n = FSeqs.Count();
  const int32_t P = n * (n - 1) / 2;
  int32_t From = 0, To = -1;
  DistMatrixPairRange(P, NoOfThreads, t, From, To);
  // An exception leaving a std::thread function would terminate the process, so it is kept for
  // Execute to rethrow.
  try {
    const bool Ok = Model.ComputeDistMatrixCustom(FSeqs, FD, FUseGamma, From, To);
    FStatus[static_cast<size_t>(t)].store(Ok ? StatusDone : StatusTooFewSites, std::memory_order_release);
  } catch (...) {
    FErrors[static_cast<size_t>(t)] = std::current_exception();
    FStatus[static_cast<size_t>(t)].store(StatusFailed, std::memory_order_release);
  }
}

int32_t TComputeDistMatrixThread::Execute() {
  const int32_t T = std::max(NoOfThreads, 1);
  // Written back because RunRange and ThreadStatus also read NoOfThreads.
  NoOfThreads = T;
  FStatus = std::make_unique<std::atomic<int32_t>[]>(static_cast<size_t>(T));
  for (int32_t t = 0; t < T; ++t) FStatus[static_cast<size_t>(t)].store(StatusWorking);
  FErrors.assign(static_cast<size_t>(T), nullptr);

  // Copies are made here, before any thread computes with the caller's model.
  std::vector<std::unique_ptr<TGammaRateVariationModel>> Copies;
  // Copies[t - 1] belongs to thread t; thread 0 uses the caller's model.
  for (int32_t t = 1; t < T; ++t) Copies.push_back(CopyModel(&FModel));

  std::mutex Lock;
  std::condition_variable Changed;
  int32_t Finished = 0;
  std::atomic<bool> Failed{false};
  auto Report = [&] {
    {
      std::lock_guard<std::mutex> g(Lock);
      ++Finished;
    }
    Changed.notify_all();
  };
  auto StopAll = [&] {
    for (auto& c : Copies) c->SetCancelled(true);
  };
  std::vector<std::thread> Workers;
  Workers.reserve(Copies.size());
  for (int32_t t = 1; t < T; ++t)
    Workers.emplace_back([&, t] {
      RunRange(t, *Copies[static_cast<size_t>(t - 1)]);
      if (FStatus[static_cast<size_t>(t)].load(std::memory_order_acquire) == StatusFailed) Failed = true;
      Report();
    });

  RunRange(0, FModel);
  if (FStatus[0].load(std::memory_order_acquire) == StatusFailed) Failed = true;
  {
    std::unique_lock<std::mutex> g(Lock);
    while (Finished < T - 1) {
      // A failure anywhere, or a cancel of the caller's model, stops the rest.
      if (Failed || FModel.Cancelled()) StopAll();
      // The timeout is needed because cancelling the caller's model does not notify Changed.
      Changed.wait_for(g, std::chrono::milliseconds(50));
    }
  }
  // The workers hold references to locals of this function, so they must end before it returns or
  // throws.
  for (std::thread& w : Workers) w.join();

  // A real error before a stop that it caused.
  std::exception_ptr Abort;
  for (const std::exception_ptr& e : FErrors) {
    if (!e) continue;
    try {
      std::rethrow_exception(e);
    } catch (const EAbort&) {
      // An EAbort may only be the echo of StopAll, so it is held back while later slots are
      // searched for a real error.
      if (!Abort) Abort = e;
    } catch (...) {
      throw;
    }
  }
  if (Abort || FModel.Cancelled()) throw EAbort("user cancelled");
  for (int32_t t = 0; t < T; ++t)
    if (FStatus[static_cast<size_t>(t)].load() == StatusTooFewSites) return -1;
  return 0;
}

std::vector<int32_t> TComputeDistMatrixThread::ThreadStatus() const {
  std::vector<int32_t> s;
  // Before Execute, FStatus is null and the result is empty.
  for (int32_t t = 0; FStatus && t < NoOfThreads; ++t) s.push_back(FStatus[static_cast<size_t>(t)].load());
  return s;
}

bool ComputeDistanceMatrix(TGammaRateVariationModel& Model, const TStringList& Seqs, PDistanceMatrix& D,
                           bool UseGamma) {
  // Must precede Execute, which copies the model for the workers.
  Model.SetSiteCover(Seqs);
  TComputeDistMatrixThread Coordinator(Seqs, Model, D, UseGamma);
  Coordinator.NoOfThreads = Model.NoOfThreads();
  return Coordinator.Execute() == 0;
}

}  // namespace zova
