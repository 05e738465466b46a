#pragma once
// The worker threads of the packed-state parsimony searches (pars_search.h):
// branch-and-bound, min-mini with interchanges and random addition with
// interchanges, each also with bootstrap.
//
// TParsimSearchThread runs one search engine of the kind its options name
// (CreatePackedSearch) on the given data; the trees go to the analysis's
// tree list. The engine's progress callback is the thread's CheckCancel,
// which keeps the status, reports through the progress object (on the
// user-interface thread, while the worker waits) and answers whether the
// thread was told to terminate; the engine also polls Terminated in its exact
// searches, so Stop ends a search at once and the run reports cancelled.
//
// TBootstrapParsimSearchThread searches the given data the same way, then
// runs the bootstrap of TPackedParsimAnalysis (pars_bootstrap.h): replicate
// numbers from an atomic counter, each replicate's generator from (Seed,
// replicate), so a seed gives the same supports with any number of threads;
// after a stop the supports count the replicates that finished and the run
// reports cancelled. The engine's worker threads search the replicates; only
// this thread reaches the progress object, never under a lock.
//
// Ownership: the rows, the tree list (when given), the split table and the
// progress object belong to the launcher; the thread owns its engine (and a
// tree list when given none). Failures: errors of the search are logged by
// the thread base (IsSuccess false); Failure keeps the two texts the
// completion handler reads.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "distance/trees/tree_search_thread.h"
#include "parsimony/pars_bootstrap.h"
#include "parsimony/pars_search.h"
#include "parsimony/threads/parsim_thread_support.h"

namespace zova {

class TParsimMapRows;
class TPartitionList;

class TParsimSearchThread : public TTreeSearchThread {
 public:
  // SeqData must outlive the thread; TreeList null: the thread owns a list.
  TParsimSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData, const TPackedSearchOptions& Options);
  ~TParsimSearchThread() override;

  // 0: no limit. Set before Start.
  void SetMaxNoOfTrees(int32_t Value) { FSearch->MaxNoOfTrees = Value; }
  int32_t MaxNoOfTrees() const { return FSearch->MaxNoOfTrees; }
  // Seed of the random-addition orders on the given data; unset: the one
  // stored with the analysis's options (AnalysisSeed).
  std::optional<uint64_t> Seed;
  uint64_t UsedSeed() const { return FOptions.Seed; }

  // Engine figures; read them while the thread does not run, or on the
  // user-interface thread inside a progress call.
  int32_t GetNoOfTrees() const { return FSearch->GetNoOfTrees(); }
  int32_t GetTreeLength() const { return FSearch->GetTreeLength(); }
  int64_t GetNoOfTreesExamined() const { return FSearch->NoOfTreesExamined; }
  int32_t GetNoOfInfoSites() const { return FSearch->NoOfInfoSites(); }
  int32_t GetNoOfSingletons() const { return FSearch->NoOfSingletons(); }
  TTreeList& TreeList() { return FSearch->TreeList(); }
  TParsimSearch& Engine() { return *FSearch; }
  const TPackedSearchOptions& Options() const { return FOptions; }

  // The engine's callback: keeps Status, reports Progress, answers Terminated().
  virtual bool CheckCancel(int32_t Progress, const std::string& Status);

  // Site coverage of the result after the search (when there is a descriptor).
  bool ComputeCoverage = true;
  TThreadFailure Failure;
  const std::string& ExceptionName() const { return Failure.ExceptionName; }
  const std::string& ExceptionMessage() const { return Failure.ExceptionMessage; }

 protected:
  void Execute() override;
  void Search() override;
  // The search on the given data (seeded, with this thread's callbacks).
  void SearchGivenData();
  // Rows "Trees Examined", "Parsimony Trees", "Tree Length" (once there is a
  // tree), then the base's.
  void DoOnProgress() override;
  // The analysis of the current run (made by SearchGivenData).
  TPackedParsimAnalysis& Analysis() { return *FAnalysis; }

 private:
  const TParsimMapRows& FRows;
  TPackedSearchOptions FOptions;
  std::unique_ptr<TPackedParsimAnalysis> FAnalysis;
  std::unique_ptr<TParsimSearch> FSearch;
};

class TBranchBoundSearchThread : public TParsimSearchThread {
 public:
  TBranchBoundSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData);
};

class TMiniMini_CNISearchThread : public TParsimSearchThread {
 public:
  TMiniMini_CNISearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData, int32_t SearchLevel,
                            int32_t SearchFactor);
};

class TRBA_CNISearchThread : public TParsimSearchThread {
 public:
  TRBA_CNISearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData, int32_t SearchLevel, int32_t NoOfInitTrees);
};

class TBootstrapParsimSearchThread : public TParsimSearchThread {
 public:
  // Set by the launcher before Start. BootPartitions is not owned.
  TPartitionList* BootPartitions = nullptr;
  int32_t NoOfBootReps = 0;
  int32_t NoOfThreads() const { return FNoOfThreads; }
  void SetNoOfThreads(int32_t Count) { FNoOfThreads = std::max(1, Count); }
  static double EstimateThreadMemSize() { return 100000.0; }
  // Replicates finished so far (the support denominator after a stop).
  int32_t RepsCompleted() const { return std::max(0, FRepsDone.load()); }
  // Replicates being searched now.
  int32_t ReplicatesInFlight() const override { return FInFlight.load(); }

  bool CheckCancel(int32_t Progress, const std::string& Status) override;

 protected:
  // NoOfThreads: one fewer than the processors (at least 1), capped so that
  // they fit in MemPercent percent of the free memory.
  TBootstrapParsimSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData, const TPackedSearchOptions& Options,
                               int32_t NoOfBootReps, int32_t MemPercent);
  void Search() override;
  // The plain rows before the replicates (none when QuietGivenDataSearch),
  // DoOnBootstrapProgress after them.
  void DoOnProgress() override;
  // Gauge trunc(k / R * 100) of k finished of R replicates, row
  // "Bootstrap Rep #" = "k of R", repaint.
  virtual void DoOnBootstrapProgress();
  bool Bootstrapping() const { return FRepsDone.load() >= 0; }
  bool QuietGivenDataSearch = false;

 private:
  int32_t FNoOfThreads = 1;
  // -1 during the search on the given data; then the finished replicates.
  std::atomic<int32_t> FRepsDone{-1};
  std::atomic<int32_t> FInFlight{0};
};

class TBootstrapBranchBoundSearchThread : public TBootstrapParsimSearchThread {
 public:
  TBootstrapBranchBoundSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData, int32_t NoOfBootReps,
                                    int32_t MemPercent);
};

// Its search on the given data shows no progress rows.
class TBootstrapMiniMini_CNISearchThread : public TBootstrapParsimSearchThread {
 public:
  TBootstrapMiniMini_CNISearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData, int32_t SearchLevel,
                                     int32_t SearchFactor, int32_t NoOfBootReps, int32_t MemPercent);
};

// Searches its replicates one after the other on its own thread.
class TBootstrapRBA_CNISearchThread : public TBootstrapParsimSearchThread {
 public:
  TBootstrapRBA_CNISearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData, int32_t SearchLevel,
                                int32_t NoOfInitTrees, int32_t NoOfBootReps);

 protected:
  // Gauge trunc(k / R * 100), row "Bootstraps Completed" = "k / R", repaint.
  void DoOnBootstrapProgress() override;
};

}  // namespace zova
