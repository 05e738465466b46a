#pragma once
// TMLSearchSweeps: the sweeps of the maximum-likelihood rearrangement search
// on one likelihood tree. In a sweep every node of the tree is handed out
// once, as a focal node, to one of NoOfWorkers searchers (the calling thread
// is worker 0, workers 1 .. n-1 are threads started once per search and woken
// for each sweep); each keeps the placements that raise the log likelihood
// (TMLSubtreeSearcher). After every searcher has finished the sweep, the
// placements are sorted by gain, the non-overlapping ones are applied to the
// tree together, and the tree's likelihood is recomputed; a combination that
// lowers it is undone from a backup and ends the search.
//
// The sweeps stop after a sweep that applied nothing or was undone, that
// gained less than SearchThreshold, after MaxIter sweeps, or when worker 0's
// CheckCancel answers true.
//
// Threads: the tree is read by all workers during a sweep and changed only by
// the calling thread while no worker searches. Waiting is on condition
// variables. A worker's exception (EAbort for a cancelled tree) is kept; the
// sweep's records are then dropped, no further sweep runs, and Search
// rethrows the first exception once every worker has stopped. The destructor
// stops and joins the workers.
//
// The tree must be initialised (site configurations, lower tables and the
// stored log likelihood); Search computes the upper tables itself.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mlanalysis/ml_search_on_node.h"
#include "platform/callbacks.h"

namespace zova {

class TMLTree;

class TMLSearchSweeps {
 public:
  // Settings: search level, filter, and the candidates' tolerance and pass
  // limit (SearchThreshold and MaxIter are also the sweeps' own, as in the
  // search thread). NoOfWorkers below 1 counts as 1.
  TMLSearchSweeps(TMLTree& Tree, int32_t NoOfWorkers, const TMLSearchShared& Settings);
  ~TMLSearchSweeps();
  TMLSearchSweeps(const TMLSearchSweeps&) = delete;
  TMLSearchSweeps& operator=(const TMLSearchSweeps&) = delete;

  // Asked by worker 0 after each focal node with (-1, "Searching ML tree");
  // true ends the search as cancelled.
  TCheckCancelFunc CheckCancel;
  // Told by worker 0 after each focal node (settled percentage, "Searching...").
  TCheckCancelFunc SubTaskCheckCancel;
  // Called after sweep s (1-based) with the number of sweeps done.
  std::function<void(int32_t Sweep)> AfterSweep;
  // Recomputes the filter values of the tree's nodes (by node index) after
  // an apply step; when null, every filter value stays as given.
  std::function<void(std::vector<double>& FilterValues)> ResetSearchFilter;
  std::vector<double> FilterValues;

  // The sweeps. Returns the number of sweeps done.
  int32_t Search();
  bool Canceled() const { return FCanceled.load(); }
  // Percentage of the tree's nodes (root excluded) whose last search kept nothing.
  int32_t GetProgress() const;
  // The next focal node of the sweep, null when all have been handed out
  // (also once the search is cancelled or a worker failed). The root and its
  // first child are never handed out.
  TMLTreeNode* GetNodeForSearch();
  // Collects the workers' records, applies the compatible ones and checks the
  // likelihood; the number applied (0 when undone).
  int32_t ApplySwaps();
  // Worker i's searcher of the current sweep (null before the first).
  TMLSubtreeSearcher* Searcher(int32_t i) { return FSearchers[static_cast<size_t>(i)].get(); }
  TSwapList KeptSwaps;
  bool SettledMark(int32_t NodeIndex) const { return FSettled[static_cast<size_t>(NodeIndex)].load() != 0; }

 private:
  void RunShare(int32_t Worker);
  void WorkerLoop(int32_t Worker);
  void RunSweep();
  void TryApplySwap(TSwapData& r, int32_t& Count);
  void RecomputeAfterApply();

  TMLTree& FTree;
  TMLSearchShared FSettings;
  int32_t FNoOfWorkers;
  std::vector<std::unique_ptr<TMLSubtreeSearcher>> FSearchers;
  std::vector<std::exception_ptr> FErrors;
  std::unique_ptr<std::atomic<uint8_t>[]> FSettled;
  // Node hand-out of the current sweep.
  std::mutex FNodeCS;
  std::vector<char> FNodeTaken;
  size_t FNextNode = 0;
  // The pool: workers wake on a new generation and count down FPending.
  std::vector<std::thread> FThreads;
  std::mutex FLock;
  std::condition_variable FWake, FAllDone;
  uint64_t FGeneration = 0;
  int32_t FPending = 0;
  bool FStop = false;
  std::atomic<bool> FCanceled{false};
  std::atomic<bool> FFailed{false};
};

}  // namespace zova
