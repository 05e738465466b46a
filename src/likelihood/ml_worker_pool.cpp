#include "likelihood/ml_worker_pool.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <latch>
#include <memory>
#include <system_error>

#include "likelihood/likelihood_tree.h"

namespace zova {

namespace {
// Polls before a thread sleeps on its condition variable: a few
// microseconds of pauses, then yields until PoolYieldTime has passed.
constexpr int32_t PoolSpinRounds = 1000;

template <class TDone>
bool SpinUntil(TDone Done) {
  for (int32_t i = 0; i < PoolSpinRounds; ++i) {
    if (Done()) return true;
    CpuRelax();
  }
  const auto Until = std::chrono::steady_clock::now() + PoolYieldTime;
  do {
    if (Done()) return true;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < Until);
  return Done();
}

struct TThreadStart {
  std::function<void()> Body;
  cpu_set_t Mask;
  bool Restore = false;
};

void* StartThread(void* Arg) {
  const std::unique_ptr<TThreadStart> Start(static_cast<TThreadStart*>(Arg));
  // Already off the creator's processor: the whole mask moves nothing.
  if (Start->Restore) sched_setaffinity(0, sizeof Start->Mask, &Start->Mask);
  try {
    Start->Body();
  } catch (...) {
    std::terminate();
  }
  return nullptr;
}
}  // namespace

TOffProcessorThread::TOffProcessorThread(int Cpu, std::function<void()> Body) {
  auto Start = std::make_unique<TThreadStart>();
  Start->Body = std::move(Body);
  pthread_attr_t Attr;
  if (const int e = pthread_attr_init(&Attr)) throw std::system_error(e, std::generic_category(), "thread attributes");
  if (Cpu >= 0 && Cpu < CPU_SETSIZE && sched_getaffinity(0, sizeof Start->Mask, &Start->Mask) == 0 &&
      CPU_ISSET(Cpu, &Start->Mask) && CPU_COUNT(&Start->Mask) >= 2) {
    cpu_set_t Others = Start->Mask;
    CPU_CLR(Cpu, &Others);
    Start->Restore = pthread_attr_setaffinity_np(&Attr, sizeof Others, &Others) == 0;
  }
  const int e = pthread_create(&FId, &Attr, StartThread, Start.get());
  pthread_attr_destroy(&Attr);
  if (e != 0) throw std::system_error(e, std::generic_category(), "thread start");
  Start.release();  // the thread's own now
  FJoinable = true;
}

TOffProcessorThread::TOffProcessorThread(TOffProcessorThread&& Other) noexcept
    : FId(Other.FId), FJoinable(Other.FJoinable) {
  Other.FJoinable = false;
}

void TOffProcessorThread::Join() {
  if (!FJoinable) return;
  FJoinable = false;
  pthread_join(FId, nullptr);
}

void RunNodePass(int32_t NoOfThreads, const std::vector<TMLTreeNode*>& Nodes,
                 const std::function<bool(const TMLTreeNode*)>& Ready, const std::function<void(TMLTreeNode*)>& Work,
                 std::vector<char>& Done) {
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<char> Taken(Nodes.size(), 0);
  size_t Finished = 0;
  std::exception_ptr Error;

  auto Body = [&] {
    std::unique_lock<std::mutex> Guard(Lock);
    for (;;) {
      if (Error || Finished == Nodes.size()) return;
      size_t Pick = Nodes.size();
      for (size_t i = 0; i < Nodes.size(); ++i)
        if (!Taken[i] && Ready(Nodes[i])) {
          Pick = i;
          break;
        }
      if (Pick == Nodes.size()) {
        Changed.wait(Guard);
        continue;
      }
      Taken[Pick] = 1;
      Guard.unlock();
      std::exception_ptr Failure;
      try {
        Work(Nodes[Pick]);
      } catch (...) {
        Failure = std::current_exception();
      }
      Guard.lock();
      if (Failure) {
        if (!Error) Error = Failure;
      } else {
        Done[static_cast<size_t>(Nodes[Pick]->index)] = 1;
        ++Finished;
      }
      Changed.notify_all();
    }
  };

  const int32_t T = std::clamp<int32_t>(NoOfThreads, 1, std::max<int32_t>(1, static_cast<int32_t>(Nodes.size())));
  RunOnThreads(T, [&Body](int32_t, int32_t) { Body(); });
  if (Error) std::rethrow_exception(Error);
}

void RunOnThreads(int32_t Threads, const std::function<void(int32_t t, int32_t Team)>& Part) {
  std::vector<std::exception_ptr> Errors(static_cast<size_t>(std::max(Threads, 1)));
  int32_t Team = 1;
  std::latch Go(1);
  auto Run = [&](int32_t t) {
    try {
      Part(t, Team);
    } catch (...) {
      Errors[static_cast<size_t>(t)] = std::current_exception();
    }
  };
  std::vector<TOffProcessorThread> Helpers;
  Helpers.reserve(static_cast<size_t>(std::max(Threads - 1, 0)));
  const int Creator = sched_getcpu();
  try {
    for (int32_t t = 1; t < Threads; ++t)
      Helpers.emplace_back(Creator, [&Go, &Run, t] {
        Go.wait();
        Run(t);
      });
  } catch (...) {
    // Fewer helpers than asked: the team is those that started.
  }
  Team = static_cast<int32_t>(Helpers.size()) + 1;
  Go.count_down();
  Run(0);
  for (TOffProcessorThread& h : Helpers) h.Join();
  for (const std::exception_ptr& e : Errors)
    if (e) std::rethrow_exception(e);
}

TComputeL0L1Thread::TComputeL0L1Thread(TMLTree& Tree, int32_t Threads) : FTree(Tree) {
  const int32_t T = std::clamp<int32_t>(Threads, 1, static_cast<int32_t>(ParticipantMask));
  cpu_set_t Mask;
  FFitsProcessors = sched_getaffinity(0, sizeof Mask, &Mask) == 0 && CPU_COUNT(&Mask) >= T;
  FWorkers.reserve(static_cast<size_t>(T - 1));
  const int Creator = sched_getcpu();
  try {
    for (int32_t i = 1; i < T; ++i) FWorkers.emplace_back(Creator, [this, i] { WorkerLoop(i); });
  } catch (...) {
    Terminate();
    throw;
  }
}

TComputeL0L1Thread::~TComputeL0L1Thread() { Terminate(); }

void TComputeL0L1Thread::Terminate() {
  {
    std::lock_guard<std::mutex> Guard(FLock);
    FStop.store(true);
    FGeneration.fetch_add(1ull << ParticipantBits);
  }
  FWake.notify_all();
  for (TOffProcessorThread& t : FWorkers) t.Join();
  FWorkers.clear();
}

void TComputeL0L1Thread::RunItems(int32_t First, int32_t To, int32_t Last, int32_t Worker) {
  // After a failure the remaining items are only counted, so that the job
  // ends without computing them.
  if (!FAbandon.load(std::memory_order_relaxed)) {
    try {
      if (!FTree.RunPoolRange(First, To, Worker)) FNoUnderflow.store(false, std::memory_order_relaxed);
    } catch (...) {
      std::lock_guard<std::mutex> Guard(FLock);
      if (!FError) FError = std::current_exception();
      FAbandon.store(true, std::memory_order_relaxed);
    }
  }
  const int32_t n = To - First + 1;
  // The poster is woken only when it sleeps: a lock and a notice per job
  // would move their lines between the cores every job.
  if (FItemsDone.fetch_add(n, std::memory_order_seq_cst) + n == Last && FPosterSleeps.load(std::memory_order_seq_cst)) {
    { std::lock_guard<std::mutex> Guard(FLock); }
    FDone.notify_all();
  }
}

void TComputeL0L1Thread::TakeChunks(uint32_t Job, int32_t Worker) {
  const TSlot& Slot = FSlots[Job & 3];
  uint64_t Ticket = FTicket.load(std::memory_order_acquire);
  for (;;) {
    if ((Ticket >> 32) != Job) return;
    const int32_t Last = Slot.Last.load(std::memory_order_relaxed);
    const int32_t Chunk = Slot.Chunk.load(std::memory_order_relaxed);
    const int32_t First = static_cast<int32_t>(static_cast<uint32_t>(Ticket));
    if (First > Last) return;
    if (!FTicket.compare_exchange_weak(Ticket, Ticket + static_cast<uint64_t>(Chunk), std::memory_order_acq_rel,
                                       std::memory_order_acquire))
      continue;
    RunItems(First, std::min(First + Chunk - 1, Last), Last, Worker);
    Ticket = FTicket.load(std::memory_order_acquire);
  }
}

void TComputeL0L1Thread::TakeParts(uint32_t Job, int32_t Worker) {
  TSlot& Slot = FSlots[Job & 3];
  const int32_t Parts = Slot.Parts.load(std::memory_order_acquire);
  for (int32_t k = 0; k < Parts; ++k) {
    // A worker that read this job late may find the slot already given to
    // a job four later: a part it takes then is that job's (the bounds are
    // written before the parts are opened), and it computes that job.
    if ((FTicket.load(std::memory_order_acquire) >> 32) != Job) return;
    const int32_t p = (Worker + k) % Parts;
    const uint64_t Bit = 1ull << p;
    if (Slot.Taken.fetch_or(Bit, std::memory_order_acq_rel) & Bit) continue;
    const int32_t First = Slot.Bounds[p] + 1, To = Slot.Bounds[p + 1];
    if (First <= To) RunItems(First, To, Slot.Bounds[Parts], Worker);
  }
}

void TComputeL0L1Thread::WorkerLoop(int32_t Index) {
  uint64_t Seen = 0;
  auto Posted = [&] { return FGeneration.load(std::memory_order_acquire) != Seen; };
  for (;;) {
    if (!SpinUntil([&] { return Posted() || FRest.load(std::memory_order_relaxed); }) || !Posted()) {
      std::unique_lock<std::mutex> Guard(FLock);
      FSleepers.fetch_add(1, std::memory_order_seq_cst);
      FWake.wait(Guard, [&] { return FGeneration.load(std::memory_order_seq_cst) != Seen; });
      FSleepers.fetch_sub(1, std::memory_order_relaxed);
    }
    // The wake-up's number and its number of threads come in one word, so a
    // thread that wakes late never reads the next job's count.
    Seen = FGeneration.load(std::memory_order_acquire);
    if (FStop.load()) return;
    if (Index >= static_cast<int32_t>(Seen & ParticipantMask)) continue;
    const uint32_t Job = static_cast<uint32_t>(FTicket.load(std::memory_order_acquire) >> 32);
    if (FSlots[Job & 3].Parts.load(std::memory_order_acquire) > 0)
      TakeParts(Job, Index);
    else
      TakeChunks(Job, Index);
  }
}

void TComputeL0L1Thread::Wake(int32_t Threads) {
  if (Threads <= 1) return;
  FRest.store(false, std::memory_order_relaxed);
  const uint64_t Next = ((FGeneration.load(std::memory_order_relaxed) >> ParticipantBits) + 1) << ParticipantBits;
  FGeneration.store(Next | static_cast<uint64_t>(Threads), std::memory_order_seq_cst);
  // Spinning workers see the word; the lock is taken only for sleepers (a
  // sleeper counts itself before its last look at the word, so it either
  // sees this job or is counted here).
  if (FSleepers.load(std::memory_order_seq_cst) > 0) {
    { std::lock_guard<std::mutex> Guard(FLock); }
    FWake.notify_all();
  }
}

bool TComputeL0L1Thread::WaitForJob(int32_t NoOfItems) {
  auto AllDone = [&] { return FItemsDone.load(std::memory_order_seq_cst) == NoOfItems; };
  if (!SpinUntil(AllDone)) {
    std::unique_lock<std::mutex> Guard(FLock);
    FPosterSleeps.store(true, std::memory_order_seq_cst);
    FDone.wait(Guard, AllDone);
    FPosterSleeps.store(false, std::memory_order_relaxed);
  }
  if (FError) std::rethrow_exception(FError);
  return FNoUnderflow.load(std::memory_order_relaxed);
}

TComputeL0L1Thread::TSlot& TComputeL0L1Thread::NewJob(uint32_t& Job) {
  // Every item of the previous job is done: no worker reads these now.
  FItemsDone.store(0, std::memory_order_relaxed);
  FNoUnderflow.store(true, std::memory_order_relaxed);
  FAbandon.store(false, std::memory_order_relaxed);
  FError = nullptr;
  Job = ++FJobNo;
  return FSlots[Job & 3];
}

bool TComputeL0L1Thread::Run(int32_t NoOfItems, int32_t Threads, int32_t Chunk) {
  Threads = std::clamp(Threads, 1, std::min(NoOfThreads(), static_cast<int32_t>(ParticipantMask)));
  if (NoOfItems <= 0) return true;
  uint32_t Job;
  TSlot& Slot = NewJob(Job);
  Slot.Parts.store(0, std::memory_order_relaxed);
  Slot.Last.store(NoOfItems, std::memory_order_relaxed);
  Slot.Chunk.store(std::max(1, Chunk), std::memory_order_relaxed);
  FTicket.store(static_cast<uint64_t>(Job) << 32 | 1u, std::memory_order_release);
  Wake(Threads);
  TakeChunks(Job, 0);
  return WaitForJob(NoOfItems);
}

bool TComputeL0L1Thread::RunParts(const int32_t* Bounds, int32_t Parts) {
  Parts = std::clamp(Parts, 1, MaxParts);
  const int32_t NoOfItems = Bounds[Parts];
  if (NoOfItems <= 0) return true;
  uint32_t Job;
  TSlot& Slot = NewJob(Job);
  std::copy(Bounds, Bounds + Parts + 1, Slot.Bounds);
  Slot.Last.store(NoOfItems, std::memory_order_relaxed);
  Slot.Parts.store(Parts, std::memory_order_relaxed);
  Slot.Taken.store(0, std::memory_order_release);
  FTicket.store(static_cast<uint64_t>(Job) << 32, std::memory_order_release);
  Wake(std::min(Parts, NoOfThreads()));
  TakeParts(Job, 0);
  return WaitForJob(NoOfItems);
}

TJobSplit SplitJob(int32_t Items, double WorkPerItem, int32_t MaxThreads) {
  TJobSplit s;
  if (Items <= 0) return s;
  const double Work = static_cast<double>(Items) * std::max(WorkPerItem, 1.0);
  s.Threads = static_cast<int32_t>(
      std::clamp(std::floor(Work / MinThreadWork), 1.0, static_cast<double>(std::max(MaxThreads, 1))));
  s.Threads = std::min(s.Threads, Items);
  if (s.Threads == 1) {
    s.Chunk = Items;
    return s;
  }
  // Chunks of a few per thread: a thread that is late (a busy machine)
  // leaves its share to the others instead of holding up the job; but never
  // so small that handing them out costs more than a little of their work.
  const int32_t Quarter = Items / (4 * s.Threads);
  const int32_t Least = static_cast<int32_t>(std::ceil(MinChunkWork / std::max(WorkPerItem, 1.0)));
  s.Chunk = std::clamp(std::max(Quarter, Least), 1, Items);
  return s;
}

}  // namespace zova
