#pragma once
// The worker threads of one likelihood tree.
//
// RunNodePass: the site-configuration build hands out nodes to T threads
// (the caller and T-1 helpers) as soon as the nodes they read are finished;
// a node is taken by one thread only. Waiting is on a condition variable. A
// failure in any thread stops the pass: no further node is handed out, the
// threads are joined and the first exception is rethrown to the caller.
//
// TComputeL0L1Thread: the pool that computes one node's conditional-likelihood
// rows (or blocks of a log-likelihood sum) in configuration ranges; how many
// threads take part is SplitConfRows's count. It lives for one optimisation
// step; the posting thread works alongside the workers. A job is done when
// all its items are done, not when every woken worker has reported: a worker
// that the system has not yet scheduled simply finds the job gone and takes
// part in a later one, so a busy machine does not hold every job up by a
// scheduling quantum. Items are handed out in chunks from one word holding
// the job number and the next item, so a late worker can never take items of
// a job other than the one it read. Workers spin briefly for the next job
// (jobs follow each other within microseconds during branch optimisation),
// then sleep on a condition variable; the poster waits the same way. A
// worker's exception is handed to the poster, which rethrows it once every
// item of the job is done or abandoned, so nobody waits for a failed thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zova {

class TMLTree;
class TMLTreeNode;

// Nodes: the nodes of the pass. Ready(v) is asked under the pass's lock and
// may read the Done flags of other nodes, kept in the vector given to it.
// Work(v) runs unlocked. Rethrows the first failure.
void RunNodePass(int32_t NoOfThreads, const std::vector<TMLTreeNode*>& Nodes,
                 const std::function<bool(const TMLTreeNode*)>& Ready, const std::function<void(TMLTreeNode*)>& Work,
                 std::vector<char>& Done);

class TComputeL0L1Thread {
 public:
  // Starts Tree.NoOfThreads - 1 workers.
  explicit TComputeL0L1Thread(TMLTree& Tree);
  ~TComputeL0L1Thread();
  TComputeL0L1Thread(const TComputeL0L1Thread&) = delete;
  TComputeL0L1Thread& operator=(const TComputeL0L1Thread&) = delete;

  int32_t NoOfThreads() const { return static_cast<int32_t>(FWorkers.size()) + 1; }
  // Runs the tree's prepared job (TMLTree::RunJobRange) over items
  // 1 .. NoOfItems on Threads threads, the caller included, which take
  // consecutive ranges as they become free; false when a range reports an
  // underflow. Rethrows the first exception once every thread has stopped.
  bool Run(int32_t NoOfItems, int32_t Threads);
  // Stops and joins the workers (also done by the destructor).
  void Terminate();

 private:
  void WorkerLoop(int32_t Index);
  void TakeChunks(uint32_t Job);

  TMLTree& FTree;
  std::vector<std::thread> FWorkers;
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  // Wake-ups: a counter << ParticipantBits | threads taking part (workers
  // 1 .. n-1 and the caller).
  static constexpr int ParticipantBits = 8;
  static constexpr uint64_t ParticipantMask = (1u << ParticipantBits) - 1;
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<bool> FStop{false};
  // The job: number << 32 | next item. Its last item and chunk size sit in
  // the slot of its number (a slot is reused four jobs later, when no
  // worker can still take items of the old job).
  std::atomic<uint64_t> FTicket{0};
  struct TSlot {
    std::atomic<int32_t> Last{0}, Chunk{1};
  };
  TSlot FSlots[4];
  uint32_t FJobNo = 0;
  std::atomic<int32_t> FItemsDone{0};
  std::atomic<bool> FAbandon{false};
  std::atomic<bool> FNoUnderflow{true};
  std::exception_ptr FError;
};

}  // namespace zova
