/*
 * Runs a bootstrap test of distance trees: each replicate redraws the site weights, recomputes the
 * distance matrix and builds a tree from it. The parent thread first builds the full-data tree,
 * then works through replicates beside its children, all of them taking numbers from one counter
 * and adding trees to one partition list under FLock. When the replicates are over, the full-data
 * tree is put back and given its support values. The user-tree variant keeps one topology instead
 * and measures how its branch lengths vary over the replicates. Seed, counters and children must
 * be set up before the replicates start.
 */
#include "distance/trees/dist_bootstrap.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/stat_functions.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "distance/trees/me_search.h"
#include "distance/trees/tree_computer.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Counts a replicate in flight while it lives.
class TCountInFlight {
 public:
  // The destructor lowers the count, so a replicate that leaves by an exception from MakeTree is
  // still uncounted.
  explicit TCountInFlight(std::atomic<int32_t>& Count) : FCount(Count) { FCount.fetch_add(1); }
  ~TCountInFlight() { FCount.fetch_sub(1); }
  TCountInFlight(const TCountInFlight&) = delete;
  TCountInFlight& operator=(const TCountInFlight&) = delete;

 private:
  std::atomic<int32_t>& FCount;
};

}  // namespace

// ---- One worker ----

TBootstrapCustomTreeChildThread::TBootstrapCustomTreeChildThread(TTreeData* Tree, PDistanceMatrix* D)
    : TCustomTreeSearchThread(Tree, D) {}

// The base receives raw pointers while the parameters still own the objects; moving them into
// FOwnTree and FOwnD changes the owner but not the addresses. Runs on the parent's thread, before
// the child is started.
TBootstrapCustomTreeChildThread::TBootstrapCustomTreeChildThread(TBootstrapCustomTreeThread* Parent, int32_t Index,
                                                                 std::unique_ptr<TTreeData> Tree,
                                                                 std::unique_ptr<PDistanceMatrix> D)
    : TCustomTreeSearchThread(Tree.get(), D.get()), FParent(Parent), FThreadIndex(Index) {
  FreeOnTerminate = false;  // the parent joins and frees its children
  FOwnTree = std::move(Tree);
  FOwnD = std::move(D);
  ShowProgress = false;
  SetProgressDlg(Parent->ProgressDlg());
  // Each worker computes with its own clone, so concurrent Compute calls do not go through one
  // distance object.
  if (Parent->FDistances) {
    FOwnDistances = Parent->FDistances->Clone();
    SetDistances(FOwnDistances.get());
  }
  SetTreeComputer(Parent->NewWorkerComputer(FOwnTree.get(), FOwnD.get(), FOwnList));
  // No progress of its own, but the run's stop at every join.
  TreeComputer()->ProgressCallback = [Parent](const std::string&, int32_t, int32_t) { return Parent->Terminated(); };
  // Must follow NewWorkerComputer, which fills FOwnList for ME. For UPGMA and NJ the list stays
  // null and FOwnTree keeps the tree; for ME a second owner would free the tree twice.
  FTreeList = FOwnList.get();
  // An ME worker's list has taken the tree over.
  if (FOwnList) static_cast<void>(FOwnTree.release());
}

TBootstrapCustomTreeChildThread::~TBootstrapCustomTreeChildThread() = default;

// Keeps a borrowed pointer and sizes the weights to one per site. A null source or one without
// sites leaves them empty, which makes ComputeBootD return false.
void TBootstrapCustomTreeChildThread::SetDistances(IReplicateDistances* Source) {
  FDistances = Source;
  FSiteWeights.assign(Source ? static_cast<size_t>(std::max(0, Source->NoOfSites())) : 0, 0);
}

// Fills FD with the distances of replicate FCurrentRep, overwriting what was there. False means no
// usable matrix: no source, no sites, a stop during Compute or an exception, which is swallowed
// here so that it costs one replicate and not the whole worker.
bool TBootstrapCustomTreeChildThread::ComputeBootD() {
  if (!FDistances || FSiteWeights.empty()) return false;
  try {
    // FParent is null only in the parent thread itself, which inherits this method; the downcast
    // relies on that.
    TBootstrapCustomTreeThread* parent = FParent ? FParent : static_cast<TBootstrapCustomTreeThread*>(this);
    // The generator is asked for by replicate number, not by worker, so the draw is not tied to
    // the thread that happens to take the replicate.
    TGeneralRandom rng = parent->ReplicateGenerator(FCurrentRep);
    Resample(FSiteWeights, static_cast<int32_t>(FSiteWeights.size()), rng);
    PDistanceMatrix& D = *FD;
    if (!FDistances->Compute(FSiteWeights, D, [parent] { return parent->Terminated(); })) return false;
    const int32_t n = D.NoOfTaxa();
    // Compute's result is taken from the lower triangle: the diagonal is cleared and D[i][j] with
    // j < i is mirrored, so the tree builders get a full symmetric matrix.
    for (int32_t i = 0; i < n; ++i) {
      D[i][i] = 0.0;
      for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
    }
    return true;
  } catch (...) {
    return false;
  }
}

// The replicate loop shared by the children and the parent. It ends when the parent has no number
// left, or on a stop of this thread or of the run.
void TBootstrapCustomTreeChildThread::Search() {
  TBootstrapCustomTreeThread* parent = FParent ? FParent : static_cast<TBootstrapCustomTreeThread*>(this);
  while (!Terminated()) {
    FCurrentRep = parent->GetCurrentRep();
    if (FCurrentRep < 0) break;
    bool made = false;
    {
      // The scope covers the distances and the tree but ends before AddBootTree, which may wait
      // for the main thread.
      const TCountInFlight inFlight(parent->FInFlight);
      made = ComputeBootD();
      if (made) TreeComputer()->MakeTree();
    }
    // A failed replicate uses up its number and is not redrawn, so FCompleted can end below
    // NoOfReps.
    if (!made) continue;
    // Cut short by the stop, or finished after it: not counted.
    if (Terminated() || parent->Terminated()) break;
    parent->AddBootTree(*Tree());
    if (IsMapReduceMapper.load()) Terminate();
  }
  FDone.store(true);
}

void TBootstrapCustomTreeChildThread::Execute() {
  try {
    Search();
  } catch (const std::exception& e) {
    IsSuccess = false;
    Log().Add(UserErrorText(e));
  }
  // Repeated here for the path where Search threw before its own store. ChildDone must also be
  // reached on that path, or the parent would wait in RunReplicates forever.
  FDone.store(true);
  FParent->ChildDone();
}

// ---- The parent ----

TBootstrapCustomTreeThread::TBootstrapCustomTreeThread(TTreeData* Tree, PDistanceMatrix* D, int32_t MemPercent)
    : TBootstrapCustomTreeChildThread(Tree, D), FMemPercent(MemPercent) {
  FreeOnTerminate = false;  // its owner frees it, unless it sets the flag before Start
}

TBootstrapCustomTreeThread::~TBootstrapCustomTreeThread() { EndChildren(); }

// Bytes for a matrix-like block of 8-byte values, growing with the square of the taxa: 100 taxa
// give 8 * 101 * 106 = 85,648.
double TBootstrapCustomTreeThread::EstimateThreadMemSize() const {
  const double n = FTree ? FTree->NoOfOTUs() : 0;
  return 8.0 * (n + 1) * (n + 6);
}

void TBootstrapCustomTreeThread::InitNoOfThreads() {
  FNoOfThreads = BootstrapThreadCount(GetNoOfProcessors() - 1, FMemPercent, EstimateThreadMemSize());
}

// Has no effect once the thread has started. The count includes the parent and is cut to what free
// memory holds, but not below 1: with 1,000,000 bytes free and 85,648 per thread, a request for 16
// becomes 11. If free memory cannot be read, one thread is used.
void TBootstrapCustomTreeThread::SetNoOfThreads(int32_t Count) {
  if (Started()) return;
  int32_t n = std::max(1, Count);
  int64_t free = 0;
  const double perThread = EstimateThreadMemSize();
  if (!GetAvailablePhysicalMemory(free))
    n = 1;
  else if (perThread > 0 && static_cast<double>(free) < n * perThread)
    n = std::max(1, static_cast<int32_t>(static_cast<double>(free) / perThread));
  if (IsMapReduceMapper.load()) n = 1;
  FNoOfThreads = n;
}

// Hands out 1..NoOfReps, each number once, then -1. With 500 replicates the 501st call gets -1, as
// does any call after a stop.
int32_t TBootstrapCustomTreeThread::GetCurrentRep() {
  std::lock_guard<std::mutex> guard(FLock);
  ++FIssued;
  return FIssued <= NoOfReps && !Terminated() ? FIssued : -1;
}

bool TBootstrapCustomTreeThread::CheckChildThreadDone() {
  if (FNoOfThreads < 2) return true;
  std::lock_guard<std::mutex> guard(FLock);
  return FChildrenDone >= static_cast<int32_t>(FChildren.size());
}

int32_t TBootstrapCustomTreeThread::Completed() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FCompleted;
}

void TBootstrapCustomTreeThread::ChildDone() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    ++FChildrenDone;
  }
  FChildDoneSignal.notify_all();
}

void TBootstrapCustomTreeThread::AddBootTree(const TTreeData& Tree) { AddBootTree(Tree.NodeArray(), 1.0); }

void TBootstrapCustomTreeThread::AddBootTree(const TNodeData* NodeArray, double Freq) {
  int32_t Percent = 100;
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (PartitionList) PartitionList->AddWithFreq(NodeArray, 0.0, Freq);
    // The count moves under the same lock as the list, so the two agree. The percentage is cut,
    // not rounded: 7 of 500 gives 1.
    FCompleted += static_cast<int32_t>(std::lround(Freq));
    if (NoOfReps > 0) Percent = static_cast<int32_t>(std::trunc(100.0 * FCompleted / NoOfReps));
  }
  // Not under the lock: the report waits for the main thread, which may be
  // asking this thread for its counts meanwhile.
  OnBootstrapProgress(Percent);
}

void TBootstrapCustomTreeThread::OnBootstrapProgress(int32_t Percent) {
  // Workers report in any order: the figure shown only goes up.
  int32_t Shown = FBootstrapProgress.load();
  // A failed exchange reloads Shown, and the loop ends once another worker has stored an equal or
  // higher figure: a late 38 leaves 40 in place.
  while (Percent > Shown && !FBootstrapProgress.compare_exchange_weak(Shown, Percent)) {
  }
  SetRemainigTime(Percent);
  if (!ProgressDlg() || !ShowBootstrapProgress) return;
  try {
    Synchronize([this] { DoOnBootstrapProgress(); });
  } catch (...) {
    // A progress window that fails to paint must not end the run.
  }
}

void TBootstrapCustomTreeThread::DoOnBootstrapProgress() {
  // The latest figures, whichever worker's report this is.
  ProgressDlg()->SetProgress(FBootstrapProgress.load());
  // The time left is known after the first seconds; until then the count alone.
  const std::string remaining = RemainingTime();
  ProgressDlg()->UpdateRunStatusInfo("Bootstrap Rep #",
                                     remaining.empty()
                                         ? fmt::format("{}/{}", FCompleted.load(), NoOfReps)
                                         : fmt::format("{}/{} [{} remaining]", FCompleted.load(), NoOfReps, remaining));
}

// Joins the children before freeing them, since they use the parent's counters, list and lock. Do
// not call it while holding FLock: a child still running needs that lock in ChildDone.
void TBootstrapCustomTreeThread::EndChildren() {
  for (auto& child : FChildren)
    if (child) {
      child->Terminate();
      child->WaitFor();
      child.reset();
    }
  FChildren.clear();
}

// The parent works as well, so four threads mean three children. The wait then lets children
// finish their last replicate before the partition list is summarised; with no children it passes
// at once.
void TBootstrapCustomTreeThread::RunReplicates() {
  for (auto& child : FChildren) child->Start();
  Search();
  std::unique_lock<std::mutex> lock(FLock);
  FChildDoneSignal.wait(lock, [this] { return FChildrenDone >= static_cast<int32_t>(FChildren.size()); });
}

// Drives the whole run. ReturnValue is 1 for a stop or when there is no progress dialog, while a
// caught exception is reported through IsSuccess and the log.
void TBootstrapCustomTreeThread::Execute() {
  ReturnValue = 1;
  if (IsMapReduceFinalize.load()) SetNoOfThreads(1);
  if (!ProgressDlg()) return;
  try {
    const int32_t n = FTree->NoOfOTUs();
    // Sizes the weights again, for the source as it stands at the start of the run.
    SetDistances(FDistances);
    TreeComputer()->RandomOrder = false;
    TreeComputer()->MakeTree();
    // The parent's replicates overwrite both Tree() and the matrix, so the full-data tree is built
    // and copied first; OnBootstrapDone restores it from this copy.
    FFullDataTree = std::make_unique<TTreeData>(n, true, false, false);
    FFullDataTree->Assign(*Tree());
    SetUseInitialNJTree(true);
    ShowProgress = false;
    for (int32_t i = 1; i < FNoOfThreads; ++i)
      FChildren.push_back(std::make_unique<TBootstrapCustomTreeChildThread>(
          this, i, std::make_unique<TTreeData>(n, true, false, false), std::make_unique<PDistanceMatrix>(n, true)));
    if (FNoOfThreads >= 2) MultiThreadedCalcRunning.store(true);
    // A clock seed is stored back in Seed, so the value used can be read afterwards. It must be
    // fixed before any replicate asks for its generator.
    if (!Seed) Seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    FSeed = *Seed;
    StartTime = Now();
    FCompleted = 0;
    FIssued = 0;
    FChildrenDone = 0;
    FBootstrapProgress = 0;
    OnBootstrapProgress(0);
    if (!Terminated()) RunReplicates();
    if (HasDoneHandler && !IsMapReduceMapper.load()) OnBootstrapDone();
    ComputeTreeSiteCoverage(AnalysisInfo);
  } catch (const std::exception& e) {
    IsSuccess = false;
    Log().Add(UserErrorText(e));
  }
  EndChildren();
  FFullDataTree.reset();
  SetRemainingTimeText("00:00:00");
  if (Terminated()) {
    SetCanceled(true);
    ReturnValue = 1;
  } else {
    ReturnValue = 0;
  }
  MultiThreadedCalcRunning.store(false);
  EndExecute();
  UpdateAnalysisSummary();
}

// Also runs after a stop, so the summary is given FCompleted, the trees really added, and not
// NoOfReps. The offset n skips the leaves: support belongs to the internal nodes.
void TBootstrapCustomTreeThread::OnBootstrapDone() {
  TTreeData& tree = *Tree();
  tree.Assign(*FFullDataTree);
  if (!PartitionList) return;
  const int32_t n = tree.NoOfOTUs();
  PartitionList->BuildPartitionsSummary(FCompleted, 0.5);
  if (!tree.isStats()) tree.SetIsStats(true);
  PartitionList->Compare(tree.NodeArray(), tree.StatsArray() + n);
  ComputeBclStdDev();
}

void TBootstrapCustomTreeThread::ComputeBclStdDev() {
  TTreeData& tree = *Tree();
  const int32_t n = tree.NoOfOTUs();
  tree.SetIsStatsStdDev(true);
  const int32_t reps = PartitionList ? static_cast<int32_t>(std::lround(PartitionList->GetTotalFrequency())) : 0;
  // Covers the internal nodes below the root: for 5 taxa, nodes 5 to 7. The raw count becomes a
  // whole percentage first, so 437 of 500 is taken as 87. Without replicates the deviation is 0,
  // which avoids dividing by zero.
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    if (reps <= 0) {
      tree.SetStatsStdDev(i, 0.0);
      continue;
    }
    const double p = std::trunc(tree.GetStats(i) / reps * 100.0);
    tree.SetStatsStdDev(i, ExpectedBCLPrecision(p, reps));
  }
}

// ---- The kinds ----

namespace {

// A list holding Tree for the ME computer, which works on a list's first tree.
std::unique_ptr<TTreeComputer> NewMEWorkerComputer(TTreeData* Tree, PDistanceMatrix* D,
                                                   std::unique_ptr<TTreeList>& List) {
  List = std::make_unique<TTreeList>();
  List->Add(std::unique_ptr<TTreeData>(Tree));
  auto computer = std::make_unique<TMETreeComputer>(List.get(), D);
  computer->UseInitialNJTree = true;
  return computer;
}

}  // namespace

TBootstrapUPGMAThread::TBootstrapUPGMAThread(TTreeData* Tree, PDistanceMatrix* D)
    : TBootstrapCustomTreeThread(Tree, D, 50) {
  SetStatus("Searching UPGMA Tree");
  SetTreeComputer(std::make_unique<TUPGMATreeComputer>(FTree, FD));
  InitNoOfThreads();
}

std::unique_ptr<TTreeComputer> TBootstrapUPGMAThread::NewWorkerComputer(TTreeData* Tree, PDistanceMatrix* D,
                                                                        std::unique_ptr<TTreeList>&) const {
  return std::make_unique<TUPGMATreeComputer>(Tree, D);
}

TBootstrapNJThread::TBootstrapNJThread(TTreeData* Tree, PDistanceMatrix* D) : TBootstrapCustomTreeThread(Tree, D, 50) {
  SetStatus("Searching NJ Tree");
  SetTreeComputer(std::make_unique<TNJTreeComputer>(FTree, FD));
  InitNoOfThreads();
}

std::unique_ptr<TTreeComputer> TBootstrapNJThread::NewWorkerComputer(TTreeData* Tree, PDistanceMatrix* D,
                                                                     std::unique_ptr<TTreeList>&) const {
  return std::make_unique<TNJTreeComputer>(Tree, D);
}

// The list must already hold a tree: its first one serves both the base thread and the ME
// computer.
TBootstrapMEThread::TBootstrapMEThread(TTreeList* List, PDistanceMatrix* D)
    : TBootstrapCustomTreeThread(List->Items(0), D, 50) {
  FTreeList = List;
  SetStatus("Searching ME Tree");
  SetTreeComputer(std::make_unique<TMETreeComputer>(List, D));
  InitNoOfThreads();
}

std::unique_ptr<TTreeComputer> TBootstrapMEThread::NewWorkerComputer(TTreeData* Tree, PDistanceMatrix* D,
                                                                     std::unique_ptr<TTreeList>& List) const {
  return NewMEWorkerComputer(Tree, D, List);
}

TBootstrapUserTreeDistThread::TBootstrapUserTreeDistThread(TTreeList* List, PDistanceMatrix* D)
    : TBootstrapMEThread(List, D) {
  // One thread, as RunReplicates here is a plain loop over one tree. Without the done handler, the
  // branch statistics written by that loop are not replaced by partition support.
  SetNoOfThreads(1);
  HasDoneHandler = false;
}

void TBootstrapUserTreeDistThread::RunReplicates() {
  TTreeList& list = *FTreeList;
  auto* me = MEComputer();
  if (TestTreeMethod == 1) {
    TNJTreeComputer nj(list.Items(0), FD);
    nj.MakeTree();
    if (Terminated()) return;
  } else if (TestTreeMethod == 2) {
    // The search works on a clone in a temporary list, and only its result is copied back, so the
    // tree object held by the list stays the same.
    TTreeList temp;
    temp.Add(list.Items(0)->Clone());
    TMETreeComputer rebuild(&temp, FD);
    rebuild.UseInitialNJTree = true;
    rebuild.MakeTree();
    list.Items(0)->Assign(*temp.Items(0));
    if (Terminated()) return;
  }
  TTreeData& tree = *list.Items(0);
  const int32_t n = tree.NoOfOTUs();
  const int32_t nb = 2 * n - 2;
  tree.SetIsSE(true);
  tree.SetIsStats(true);
  // The variance is taken around the full-data length: mean square less
  // squared mean of the raw lengths would cancel away to rounding noise.
  std::vector<double> full(nb), rep(nb), meanSq(nb, 0.0), shiftMean(nb, 0.0), shiftMeanSq(nb, 0.0);
  // Must come before the loop, while FD still holds the full-data distances; ComputeBootD
  // overwrites them.
  me->ComputeBLens();
  for (int32_t i = 0; i < nb; ++i) full[i] = list.Items(0)->GetBLen(i);
  const int32_t R = NoOfReps;
  StartTime = Now();
  for (int32_t r = 1; r <= R; ++r) {
    // Stop ends the test: statistics over a part of the replicates would
    // pass for the full test.
    if (Terminated()) return;
    FCurrentRep = r;
    if (ComputeBootD()) {
      me->ComputeBLens();
      const TTreeData& t = *list.Items(0);
      for (int32_t i = 0; i < nb; ++i) {
        rep[i] = t.GetBLen(i);
        meanSq[i] += rep[i] * rep[i] / R;
        const double dev = rep[i] - full[i];
        shiftMean[i] += dev / R;
        shiftMeanSq[i] += dev * dev / R;
      }
      OnBootstrapProgress(static_cast<int32_t>(std::trunc(100.0 * r / R)));
    }
  }
  TTreeData& out = *list.Items(0);
  for (int32_t i = 0; i < nb; ++i) {
    out.SetBLen(i, full[i]);
    // Example with full length 0.10 and replicates 0.08 and 0.12: the deviations are -0.02 and
    // 0.02, their mean 0 and mean square 0.0004, so v is 0.0004 and se = sqrt(0.0004 * 2 / 1),
    // about 0.028.
    const double v = shiftMeanSq[i] - shiftMean[i] * shiftMean[i];
    double se = 0.0, stat = 0.0;
    if (v > 0) {
      se = std::sqrt(v * R / (R - 1));
      // A length of zero or less gets no support, and a vanishing error gets 99.99 without the
      // division. Otherwise a ZTest value of 0.025 gives 100 - 5 = 95.
      if (full[i] <= 0)
        stat = 0.0;
      else if (se <= 1e-13)
        stat = 99.99;
      else
        stat = 100.0 - 200.0 * ZTest(full[i] / se);
    } else {
      // No spread at all: a branch with a constant nonzero length gets 99.99, one that was zero
      // throughout gets 0.
      stat = meanSq[i] > 0 ? 99.99 : 0.0;
    }
    out.SetSE(i, se);
    out.SetStats(i, stat);
  }
  // The two branches at the root are one edge of the unrooted tree.
  const TNodeData root = out.GetNode(n - 2);
  // Both halves receive the larger error and the larger statistic, so they show the same figures
  // wherever the root is drawn.
  const double se = std::max(out.GetSE(root.des1), out.GetSE(root.des2));
  const double stat = std::max(out.GetStats(root.des1), out.GetStats(root.des2));
  out.SetSE(root.des1, se);
  out.SetSE(root.des2, se);
  out.SetStats(root.des1, stat);
  out.SetStats(root.des2, stat);
  list.SetMaxStats(100);
}

}  // namespace zova
