// The sweeps of the rearrangement search: the worker pool, the node
// hand-out and the apply step.

#include "mlanalysis/ml_search_sweeps.h"

#include <algorithm>
#include <cmath>

#include "likelihood/likelihood_tree.h"
#include "trees/tree_data.h"

namespace zova {

TMLSearchSweeps::TMLSearchSweeps(TMLTree& Tree, int32_t NoOfWorkers, const TMLSearchShared& Settings)
    : FTree(Tree), FSettings(Settings), FNoOfWorkers(std::max(1, NoOfWorkers)) {
  // A tree of n sequences has 2n - 1 nodes, so 4 sequences give 7 entries in each per-node array.
  const size_t N = static_cast<size_t>(2 * Tree.NoOfSeqs - 1);
  FSettled = std::make_unique<std::atomic<uint8_t>[]>(N);
  for (size_t i = 0; i < N; ++i) FSettled[i].store(0);
  FNodeTaken.assign(N, 0);
  FSearchers.resize(static_cast<size_t>(FNoOfWorkers));
  FErrors.resize(static_cast<size_t>(FNoOfWorkers));
  FilterValues.assign(N, 0.0);
}

TMLSearchSweeps::~TMLSearchSweeps() {
  {
    // The flag changes under the lock: a worker that has just tested its wait condition could
    // otherwise miss the notify and block join forever.
    std::lock_guard<std::mutex> Lock(FLock);
    FStop = true;
  }
  FWake.notify_all();
  for (std::thread& t : FThreads) t.join();
}

int32_t TMLSearchSweeps::GetProgress() const {
  const int32_t n = FTree.NoOfSeqs;
  // Below two sequences the divisor 2n - 3 would be negative. With 4 sequences, 3 settled nodes
  // give 3 / 5, reported as 60.
  if (n < 2) return 0;
  int32_t c = 0;
  for (int32_t i = 0; i < 2 * n - 1; ++i)
    if (FTree.Node[static_cast<size_t>(i)].get() != FTree.Root && FSettled[static_cast<size_t>(i)].load(std::memory_order_relaxed))
      ++c;
  return static_cast<int32_t>(static_cast<double>(c) / (2.0 * n - 3.0) * 100.0);
}

TMLTreeNode* TMLSearchSweeps::GetNodeForSearch() {
  // The lock makes each index go to one worker per sweep. After a cancel or a failure every worker
  // gets null at its next request and ends its share.
  std::lock_guard<std::mutex> Lock(FNodeCS);
  if (FCanceled.load() || FFailed.load()) return nullptr;
  while (FNextNode < FNodeTaken.size() && FNodeTaken[FNextNode]) ++FNextNode;
  if (FNextNode == FNodeTaken.size()) return nullptr;
  FNodeTaken[FNextNode] = 1;
  return FTree.Node[FNextNode].get();
}

void TMLSearchSweeps::RunShare(int32_t Worker) {
  TMLSearchShared Shared = FSettings;
  Shared.FilterValues = &FilterValues;
  Shared.Settled = FSettled.get();
  // A fresh model copy and mini-tree for every sweep, on the table storage
  // of this worker's searcher of the last sweep.
  auto& Searcher = FSearchers[static_cast<size_t>(Worker)];
  // The old searcher stays alive until the new one is built, since the assignment destroys it
  // last; its unclaimed records go with it.
  Searcher = std::make_unique<TMLSubtreeSearcher>(FTree, FTree.Model(), Shared, Searcher.get());
  while (TMLTreeNode* Node = GetNodeForSearch()) {
    Searcher->SearchEachNode(Node);
    // Only worker 0, which runs on the thread that called RunSweep, calls the callbacks.
    if (Worker != 0) continue;
    if (CheckCancel && CheckCancel(-1, "Searching ML tree")) {
      FCanceled.store(true);
      break;
    }
    if (SubTaskCheckCancel) SubTaskCheckCancel(GetProgress(), "Searching...");
  }
}

void TMLSearchSweeps::WorkerLoop(int32_t Worker) {
  uint64_t Seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> Lock(FLock);
      // Comparing generations instead of waiting for a bare signal lets a thread that reaches this
      // wait after the notify still run the sweep, and run it once.
      FWake.wait(Lock, [&] { return FStop || FGeneration != Seen; });
      if (FStop) return;
      Seen = FGeneration;
    }
    try {
      RunShare(Worker);
    } catch (...) {
      // An exception leaving a thread function would terminate the program. It is parked here, and
      // FPending still drops below, or RunSweep would wait forever.
      FErrors[static_cast<size_t>(Worker)] = std::current_exception();
      FFailed.store(true);
    }
    std::lock_guard<std::mutex> Lock(FLock);
    if (--FPending == 0) FAllDone.notify_all();
  }
}

void TMLSearchSweeps::RunSweep() {
  std::fill(FNodeTaken.begin(), FNodeTaken.end(), 0);
  FNodeTaken[static_cast<size_t>(FTree.Root->index)] = 1;
  FNodeTaken[static_cast<size_t>(FTree.Root->des1->index)] = 1;
  FNextNode = 0;
  std::fill(FErrors.begin(), FErrors.end(), nullptr);
  // Threads start in the first sweep and are reused later. With 4 workers there are 3 threads,
  // numbered 1 to 3; the caller is worker 0.
  while (static_cast<int32_t>(FThreads.size()) < FNoOfWorkers - 1) {
    const int32_t Worker = static_cast<int32_t>(FThreads.size()) + 1;
    FThreads.emplace_back([this, Worker] { WorkerLoop(Worker); });
  }
  {
    std::lock_guard<std::mutex> Lock(FLock);
    // Set together with the generation, so no worker can count down before the total is in place.
    FPending = FNoOfWorkers - 1;
    ++FGeneration;
  }
  FWake.notify_all();
  try {
    RunShare(0);
  } catch (...) {
    // Held back until the other workers are done, as they still read the tree.
    FErrors[0] = std::current_exception();
    FFailed.store(true);
  }
  // Nothing of the tree changes before every worker has finished the sweep.
  {
    std::unique_lock<std::mutex> Lock(FLock);
    FAllDone.wait(Lock, [&] { return FPending == 0; });
  }
  for (const std::exception_ptr& e : FErrors)
    if (e) std::rethrow_exception(e);
}

// Returns the number of sweeps whose apply step ran; a cancelled sweep is not counted and its
// placements are not applied.
int32_t TMLSearchSweeps::Search() {
  FCanceled.store(false);
  FFailed.store(false);
  int32_t s = 0;
  for (;;) {
    const long double L = FTree.LogLikelihood();
    FTree.ResetL0();
    RunSweep();
    if (FCanceled.load()) break;
    const int32_t a = ApplySwaps();
    ++s;
    if (AfterSweep) AfterSweep(s);
    if (FCanceled.load() || a == 0 || FSettings.SearchThreshold > std::fabs(FTree.LogLikelihood() - L) ||
        s >= FSettings.MaxIter)
      break;
  }
  return s;
}

// ---- The apply step ----

void TMLSearchSweeps::TryApplySwap(TSwapData& r, int32_t& Count) {
  const int32_t n = r.NoOfNodes;
  auto N = [&](int32_t k) { return FTree.Node[static_cast<size_t>(r.NodeIndex[static_cast<size_t>(k)])].get(); };
  r.Applied = false;
  // Slot 0 is not tested, so two placements may share a mini-root but no other slot's node.
  for (int32_t k = 1; k <= n; ++k)
    if (!N(k)->flag) return;  // overlaps a placement applied before it
  TMLTreeNode* Y = r.SwapType == 1 ? N(n - 1) : N(n);
  // The region must still look as it did when the placement was found.
  if (N(2)->anc != N(1) || !N(1)->anc || !Y->anc || Y == N(1) || Y == N(2)) return;
  // If the climb from Y meets the moving subtree, Y lies inside it, and grafting there would close
  // a cycle.
  for (const TMLTreeNode* v = Y; v; v = v->anc)
    if (v == N(2)) return;
  // Prune must come first: it may change Y's ancestor link, which Regraft then reads.
  Prune(N(2));
  Regraft(N(1), N(2), Y);
  for (int32_t k = 1; k <= n; ++k) {
    TMLTreeNode* v = N(k);
    v->blen = r.BLen[static_cast<size_t>(k)];
    v->SetASE(r.ASE[static_cast<size_t>(k)]);
    FTree.ResetProbOfNode(v);
    v->flag = false;
  }
  r.Applied = true;
  ++Count;
}

void TMLSearchSweeps::RecomputeAfterApply() {
  RecomputeChangedLikelihoods(FTree);
  FTree.SetLogLikelihood(FTree.ComputeLogLikelihood());
}

int32_t TMLSearchSweeps::ApplySwaps() {
  KeptSwaps.clear();
  for (auto& Searcher : FSearchers) {
    if (!Searcher) continue;
    TSwapList& List = Searcher->SwapList;
    for (size_t i = List.size(); i-- > 0;) KeptSwaps.push_back(std::move(List[i]));
    List.clear();
  }
  if (KeptSwaps.empty()) return 0;
  // Larger gains go first and win overlaps: of gains 3.0 and 1.2 that share a slot node, only 3.0
  // is applied. The order does not depend on which worker found what.
  std::stable_sort(KeptSwaps.begin(), KeptSwaps.end(),
                   [](const auto& A, const auto& B) { return CompareSwapData(*A, *B) < 0; });

  const int32_t n = FTree.NoOfSeqs;
  TTreeData Backup(n, true, true, false);
  FTree.GetTreeData(Backup);
  const long double L = FTree.LogLikelihood();
  for (int32_t i = 0; i < 2 * n - 1; ++i) FTree.Node[static_cast<size_t>(i)]->flag = true;
  int32_t Count = 0;
  for (auto& r : KeptSwaps) TryApplySwap(*r, Count);
  // A separate pass, because clearing ancestors during the apply loop would make later placements
  // elsewhere look like overlaps.
  for (auto& r : KeptSwaps) {
    if (!r->Applied) continue;
    for (TMLTreeNode* v = FTree.Node[static_cast<size_t>(r->NodeIndex[0])].get(); v && v->flag; v = v->anc)
      v->flag = false;
  }
  RecomputeAfterApply();
  if (FTree.LogLikelihood() < L) {
    // The placements do not combine: back to the tree of the sweep's start.
    FTree.InitNodeData(Backup);
    FTree.Initialize(false, true);
    // Zero also makes Search stop, as another sweep would start from the same tree.
    Count = 0;
  }
  FTree.SetSizeDepth();
  // Workers read these values without a lock, so they change here, between sweeps.
  if (ResetSearchFilter) ResetSearchFilter(FilterValues);
  return Count;
}

}  // namespace zova
