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
// rows in ranges (the split of SplitConfRows). It lives for one optimisation
// step; the posting thread computes the remainder itself and waits for the
// others. Workers spin briefly for the next job (jobs follow each other within
// microseconds during branch optimisation), then sleep on a condition
// variable; the poster waits the same way. A worker's exception is handed to
// the poster, which rethrows it after every worker of the job has finished,
// so nobody waits for a failed thread.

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
struct TRowSplit;

// Nodes: the nodes of the pass. Ready(v) is asked under the pass's lock and
// may read the Done flags of other nodes, kept in the vector given to it.
// Work(v) runs unlocked. Rethrows the first failure.
void RunNodePass(int32_t NoOfThreads, const std::vector<TMLTreeNode*>& Nodes,
                 const std::function<bool(const TMLTreeNode*)>& Ready,
                 const std::function<void(TMLTreeNode*)>& Work, std::vector<char>& Done);

class TComputeL0L1Thread {
 public:
  // Starts Tree.NoOfThreads - 1 workers.
  explicit TComputeL0L1Thread(TMLTree& Tree);
  ~TComputeL0L1Thread();
  TComputeL0L1Thread(const TComputeL0L1Thread&) = delete;
  TComputeL0L1Thread& operator=(const TComputeL0L1Thread&) = delete;

  int32_t NoOfThreads() const { return static_cast<int32_t>(FWorkers.size()) + 1; }
  // Runs the tree's prepared job (TMLTree::RunJobRange) over items
  // 1 .. Threads x ... as split; false when a range reports an underflow.
  // Rethrows a worker's exception once every worker has finished.
  bool Run(const TRowSplit& Split);
  // Stops and joins the workers (also done by the destructor).
  void Terminate();

 private:
  struct alignas(64) TSlot {
    int32_t FirstConf = 0, LastConf = 0;
    bool Active = false;
    bool NoUnderflow = true;
    std::exception_ptr Error;
  };
  void WorkerLoop(int32_t Index);
  void WaitForWorkers();

  TMLTree& FTree;
  std::vector<std::thread> FWorkers;
  std::vector<TSlot> FSlots;  // 1 .. NoOfThreads - 1; slot 0 unused
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<int32_t> FPending{0};
  std::atomic<bool> FStop{false};
};

}  // namespace zova
