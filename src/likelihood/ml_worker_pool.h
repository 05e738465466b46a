#pragma once
// The worker threads of one likelihood tree.
//
// RunNodePass: the site-configuration build hands out nodes to T threads
// (the caller and T-1 helpers) as soon as the nodes they read are finished;
// a node is taken by one thread only. Waiting is on a condition variable. A
// failure in any thread stops the pass: no further node is handed out, the
// threads are joined and the first exception is rethrown to the caller.
//
// SplitJob: how many threads take part in a job and in what chunks, from the
// job's size: a thread joins only when its share of the work is worth more
// than waking it, and a chunk is large enough that handing it out costs
// about 1 % of computing it. Results never depend on the split (every item
// is computed the same way by whichever thread takes it).
//
// TComputeL0L1Thread: the tree's pool, started once when the tree first has
// a job worth sharing and kept until the tree goes (or its thread count
// changes). It computes a node's conditional-likelihood rows, blocks of a
// log-likelihood sum, or a whole pass over the tree's nodes in item ranges;
// the posting thread works alongside the workers. A job is done when all its
// items are done, not when every woken worker has reported: a worker that
// the system has not yet scheduled simply finds the job gone and takes part
// in a later one, so a busy machine does not hold every job up by a
// scheduling quantum. Items are handed out in chunks from one word holding
// the job number and the next item, so a late worker can never take items of
// a job other than the one it read. Workers spin, then yield for a few
// milliseconds, for the next job (jobs follow each other within microseconds
// to a few hundred during optimisation, and a sleeping thread may take
// milliseconds to wake), then sleep on a condition variable; the poster
// waits the same way. A worker's exception is handed to the poster, which
// rethrows it once every item of the job is done or abandoned, so nobody
// waits for a failed thread. Items that wait for other items of the same
// job (a node waits for its children) ask Abandoned() while they wait, so a
// failure never leaves them waiting.

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zova {

// A pause inside a spin-wait (lets the other hardware thread of the core run).
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

class TMLTree;
class TMLTreeNode;

// How long a pool thread that has run out of work yields before it sleeps.
// The jobs of an optimisation follow each other after the serial steps
// between them (the optimiser's, the matrices'), up to a few hundred
// microseconds apart. A thread that sleeps in such a gap runs again only
// when the system gets round to waking it, which on a virtual machine
// (whose idle processors the host takes back) is often milliseconds: its
// part of the next job then waits or falls to another thread. The yields
// cost nothing on a busy machine, where they give the processor away.
inline constexpr std::chrono::microseconds PoolYieldTime{5000};

// A thread that starts on a processor other than Cpu where the caller's
// mask holds Cpu and others, and then runs with the caller's whole mask, so
// nothing stays pinned. A thread made the usual way is queued on its
// creator's processor, and while the creator works there (as it does, with
// its own part) it waits until the system moves it: 0.5 ms to several
// milliseconds on a virtual machine, for parts of a few milliseconds. The
// pool's threads and RunOnThreads's helpers start off their creator's
// processor. Body must not throw (as with std::thread). Joined by Join or
// by the destructor.
class TOffProcessorThread {
 public:
  TOffProcessorThread(int Cpu, std::function<void()> Body);  // std::system_error when no thread starts
  TOffProcessorThread(TOffProcessorThread&& Other) noexcept;
  TOffProcessorThread& operator=(TOffProcessorThread&&) = delete;
  TOffProcessorThread(const TOffProcessorThread&) = delete;
  ~TOffProcessorThread() { Join(); }
  void Join();

 private:
  pthread_t FId{};
  bool FJoinable = false;
};

// Part(t, Team) for t = 0 .. Team - 1: parts 1 .. Team - 1 on threads of
// their own (each off the calling thread's processor first), part 0 on the
// calling thread; Team is the threads that started, Threads or fewer, and
// no part starts before it is known. Every thread has joined when it
// returns; then the first part's failure is rethrown.
void RunOnThreads(int32_t Threads, const std::function<void(int32_t t, int32_t Team)>& Part);

// The threads worth starting with RunOnThreads for a step over Items small
// items (a residue counted, a tip's code read): one per quarter of a million
// (about 1.5 ms of counting; fewer, and a thread's start and join cost more
// than it saves), at most Most.
inline int32_t ThreadsWorthStarting(int64_t Items, int32_t Most) {
  constexpr int64_t ItemsPerThread = int64_t{1} << 18;
  return static_cast<int32_t>(std::clamp<int64_t>(Items / ItemsPerThread, 1, std::max(Most, 1)));
}

// Part t of Team parts of the items 1 .. Count, as in RunOnThreads's Part:
// First .. Last (empty where First > Last), the parts in order and within
// one item of each other.
struct TItemRange {
  int64_t First, Last;
};
inline TItemRange ItemRangeOf(int64_t Count, int32_t t, int32_t Team) {
  return {1 + t * Count / Team, (t + 1) * Count / Team};
}

// Nodes: the nodes of the pass. Ready(v) is asked under the pass's lock and
// may read the Done flags of other nodes, kept in the vector given to it.
// Work(v) runs unlocked. Rethrows the first failure.
void RunNodePass(int32_t NoOfThreads, const std::vector<TMLTreeNode*>& Nodes,
                 const std::function<bool(const TMLTreeNode*)>& Ready, const std::function<void(TMLTreeNode*)>& Work,
                 std::vector<char>& Done);

// The pool's cost model, in multiply-adds: a thread takes part for every
// MinThreadWork of the job (the posting thread for the first), and a chunk
// holds at least MinChunkWork (a hand-out costs about as much as 50 of them).
inline constexpr double MinThreadWork = 24000.0;
inline constexpr double MinChunkWork = 6000.0;

struct TJobSplit {
  int32_t Threads = 1;
  int32_t Chunk = 1;  // items per hand-out
};
// Items items of WorkPerItem multiply-adds each on at most MaxThreads
// threads: Threads = min(MaxThreads, floor(Items x WorkPerItem /
// MinThreadWork)), at least 1; Chunk = the larger of a quarter of a thread's
// share and the items that make MinChunkWork (one chunk for the whole job on
// one thread).
TJobSplit SplitJob(int32_t Items, double WorkPerItem, int32_t MaxThreads);

class TComputeL0L1Thread {
 public:
  // Starts Threads - 1 workers.
  TComputeL0L1Thread(TMLTree& Tree, int32_t Threads);
  ~TComputeL0L1Thread();
  TComputeL0L1Thread(const TComputeL0L1Thread&) = delete;
  TComputeL0L1Thread& operator=(const TComputeL0L1Thread&) = delete;

  int32_t NoOfThreads() const { return static_cast<int32_t>(FWorkers.size()) + 1; }
  // Runs the tree's prepared job (TMLTree::RunPoolRange) over items
  // 1 .. NoOfItems on Threads threads, the caller included, which take
  // consecutive ranges of Chunk items as they become free; false when a
  // range reports an underflow. Rethrows the first exception once every
  // thread has stopped.
  bool Run(int32_t NoOfItems, int32_t Threads, int32_t Chunk);
  // The same job in Parts fixed parts: part p holds items Bounds[p] + 1 ..
  // Bounds[p + 1] (Bounds[0] = 0, Bounds[Parts] the job's last item). Part p
  // goes to thread p when it comes in time (the poster is thread 0), so a
  // thread computes the same items of every job whose parts follow the same
  // rule, and the rows it writes stay in its own caches; a part nobody has
  // taken yet goes to the first thread free. At most MaxParts parts (more
  // parts than threads: the threads share the parts left).
  bool RunParts(const int32_t* Bounds, int32_t Parts);
  static constexpr int32_t MaxParts = 64;
  // True once an item of the current job has failed: its remaining items
  // are only counted.
  bool Abandoned() const { return FAbandon.load(std::memory_order_relaxed); }
  // Whether the pool has no more threads than the processors the process
  // may run on (TPassWait).
  bool FitsProcessors() const { return FFitsProcessors; }
  // Stops and joins the workers (also done by the destructor).
  void Terminate();
  // Between jobs, from the posting thread: the workers sleep now instead of
  // polling for the next job, whose posting wakes them (before work that
  // starts threads of its own on the same processors).
  void Rest() { FRest.store(true, std::memory_order_relaxed); }

 private:
  void WorkerLoop(int32_t Index);
  // Worker: 0 for the posting thread, else the worker's number.
  void TakeChunks(uint32_t Job, int32_t Worker);
  // Parts of the job in slot Job & 3: Worker's own first, then any left.
  void TakeParts(uint32_t Job, int32_t Worker);
  // Items First..To of the current job on Worker, counted done; a failure
  // is kept for the poster and abandons the job's other items.
  void RunItems(int32_t First, int32_t To, int32_t Last, int32_t Worker);
  // A new job's number (Job) and slot, the counts of the last one cleared.
  struct TSlot;
  TSlot& NewJob(uint32_t& Job);
  // Wakes Threads - 1 workers for the job just published.
  void Wake(int32_t Threads);
  // Waits until the job's NoOfItems items are done; rethrows a failure.
  bool WaitForJob(int32_t NoOfItems);

  TMLTree& FTree;
  bool FFitsProcessors = false;
  std::vector<TOffProcessorThread> FWorkers;
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  // Wake-ups: a counter << ParticipantBits | threads taking part (workers
  // 1 .. n-1 and the caller).
  static constexpr int ParticipantBits = 8;
  static constexpr uint64_t ParticipantMask = (1u << ParticipantBits) - 1;
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<bool> FStop{false};
  std::atomic<bool> FRest{false};  // Rest: cleared by the next wake-up
  // Workers asleep on FWake, and the poster asleep on FDone: only then is a
  // notice sent.
  std::atomic<int32_t> FSleepers{0};
  std::atomic<bool> FPosterSleeps{false};
  // The job: number << 32 | next item. Its last item and chunk size sit in
  // the slot of its number (a slot is reused four jobs later, when no
  // worker can still take items of the old job).
  std::atomic<uint64_t> FTicket{0};
  struct TSlot {
    std::atomic<int32_t> Last{0}, Chunk{1};
    // A job in parts: their number (0: a job in chunks), their bounds, and
    // the parts taken (bit p).
    std::atomic<int32_t> Parts{0};
    int32_t Bounds[MaxParts + 1] = {};
    std::atomic<uint64_t> Taken{0};
  };
  TSlot FSlots[4];
  uint32_t FJobNo = 0;
  std::atomic<int32_t> FItemsDone{0};
  std::atomic<bool> FAbandon{false};
  std::atomic<bool> FNoUnderflow{true};
  std::exception_ptr FError;
};

// A thread of a pass waiting for items or a meeting of other threads of
// the pool: Pause() once per look. It pauses for PassSpinRounds, then
// yields. Where the pool fits the processors it first goes on pausing
// until PassSpinTime has passed: a yield on a processor shared with
// another program hands that program the rest of the time slice
// (milliseconds), while the members of a pass in parts meet every few tens
// of microseconds (two threads beside a busy program took 0.7-2.9 s for a
// fit that one thread does in 0.4 s; 0.4-0.6 s with the longer spin).
// With more threads than processors the thread waited for may need this
// very processor, so it yields soon.
class TPassWait {
 public:
  explicit TPassWait(const TComputeL0L1Thread* Pool) : FLong(Pool && Pool->FitsProcessors()) {}
  static constexpr int32_t PassSpinRounds = 200;
  static constexpr std::chrono::microseconds PassSpinTime{100};
  void Pause() {
    if (FRound < PassSpinRounds) {
      ++FRound;
      CpuRelax();
      return;
    }
    if (FLong) {
      // A look at the clock per 64 pauses (about 2 microseconds).
      if (FRound == PassSpinRounds)
        FUntil = std::chrono::steady_clock::now() + PassSpinTime;
      else if (FRound % 64 == 0 && std::chrono::steady_clock::now() >= FUntil)
        FLong = false;
      ++FRound;
      CpuRelax();
      return;
    }
    std::this_thread::yield();
  }

 private:
  int32_t FRound = 0;
  bool FLong;
  std::chrono::steady_clock::time_point FUntil{};
};

}  // namespace zova
