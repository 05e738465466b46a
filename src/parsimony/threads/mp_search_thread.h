#pragma once
// The worker threads of the SPR/TBR parsimony analysis.
//
// TMPTreeSearchThread runs one search of its TMPTree engine (mp_tree.h) and
// fills the analysis's tree list with the kept trees. The engine's progress
// callback is the thread's CheckCancel: it keeps the status, reports the
// percentage and run-status rows through the progress object (on the user-
// interface thread, while the worker waits) and answers whether the thread
// was told to terminate, so Stop ends the search as cancelled.
//
// TBootstrapMPTreeSearchThread runs the same search, then the bootstrap of
// TMPTreeBootstrap (mp_bootstrap.h): replicate numbers come from an atomic
// counter, each replicate's generator from (Seed, replicate), so a seed gives
// the same supports with any number of threads. After a stop the supports
// count the replicates that finished, and the run reports itself cancelled.
// The engine's own worker threads search the replicates; only this thread
// talks to the progress object, never under a lock.
//
// Ownership: the rows, the tree list (when given), the split table and the
// progress object belong to the launcher; the thread owns its engine.
// Failures: errors of the search are logged by the thread base (IsSuccess
// false); the completion handler also reads ExceptionName/ExceptionMessage.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "distance/trees/tree_search_thread.h"
#include "parsimony/mp_tree.h"
#include "parsimony/threads/parsim_thread_support.h"

namespace zova {

class TMPTreeBootstrap;
class TParsimMapRows;
class TPartitionList;

class TMPTreeSearchThread : public TTreeSearchThread {
 public:
  // SeqData must outlive the thread; TreeList null: the thread owns a list.
  TMPTreeSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData);
  ~TMPTreeSearchThread() override;

  // Engine settings; set them before Start. A maximum of 0 is ignored.
  void SetMaxNoOfTrees(int32_t Value) { FMPTree->SetMaxNoOfTrees(Value); }
  int32_t GetMaxNoOfTrees() const { return FMPTree->MaxNoOfTrees(); }
  void SetNoOfInitTrees(int32_t Value) { FMPTree->SetNoOfInitTrees(Value); }
  int32_t GetNoOfInitTrees() const { return FMPTree->NoOfInitTrees(); }
  void SetSearchLevel(int32_t Value) { FMPTree->SearchLevel = Value; }
  int32_t GetSearchLevel() const { return FMPTree->SearchLevel; }
  void SetSearchMethod(TSearchMethod Value) { FMPTree->SearchMethod = Value; }
  TSearchMethod GetSearchMethod() const { return FMPTree->SearchMethod; }
  // Engine counts; read them while the thread does not run, or on the
  // user-interface thread inside a progress call.
  int32_t GetNoOfTreesSearched() const { return FMPTree->NoOfTreesSearched(); }
  int32_t GetNoOfSeqs() const { return FMPTree->NoOfSeqs(); }
  int32_t GetNoOfInfoSites() const { return FMPTree->GetNoOfInfoSites(); }
  int32_t GetNoOfSingletons() const { return FMPTree->NoOfSingletons(); }
  int32_t GetNoOfTotalSites() const { return FMPTree->NoOfTotalSites(); }
  int32_t GetNoOfTrees() const { return FMPTree->GetNoOfTrees(); }
  int32_t GetTreeLength() const { return FMPTree->GetTreeLength(); }
  std::string GetProgressMessage() const { return FMPTree->ProgressMessage; }
  void SetProgressMessage(const std::string& Text) { FMPTree->ProgressMessage = Text; }
  void GetTreeData(TTreeData& Tree, int32_t Index) { FMPTree->GetTreeData(Tree, Index); }
  // List becomes a copy of the result.
  void GetTreeList(TTreeList& List) const;
  TTreeList& TreeList() { return *FTreeList; }
  TMPTree& MPTree() { return *FMPTree; }

  // The engine's callback: keeps Status, reports Progress, answers Terminated().
  virtual bool CheckCancel(int32_t Progress, const std::string& Status);

  // Site coverage of the result after the search (when there is a descriptor).
  bool ComputeCoverage = true;
  // The seed of the random addition orders (and of the bootstrap's
  // replicates); unset: the one stored with the analysis's options
  // (AnalysisSeed), never the clock.
  std::optional<uint64_t> Seed;
  TThreadFailure Failure;
  const std::string& ExceptionName() const { return Failure.ExceptionName; }
  const std::string& ExceptionMessage() const { return Failure.ExceptionMessage; }

 protected:
  // For descendants whose engine lives in another object (see SetEngine).
  explicit TMPTreeSearchThread(TTreeList* TreeList);
  void SetEngine(TMPTree* Engine);
  void Execute() override;
  void Search() override;
  // Rows "Status", "Parsimony Trees", "Tree Length", then the base's.
  void DoOnProgress() override;

 private:
  std::unique_ptr<TTreeList> FOwnTreeList;
  TTreeList* FTreeList;
  std::unique_ptr<TMPTree> FOwnTree;
  TMPTree* FMPTree = nullptr;
};

class TBootstrapMPTreeSearchThread : public TMPTreeSearchThread {
 public:
  // Threads: MaxNoOfThreads, capped so that they fit in MemPercent percent of
  // the free memory at EstimateThreadMemSize() bytes each (never below 1).
  TBootstrapMPTreeSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData, int32_t MaxNoOfThreads,
                               int32_t MemPercent);
  ~TBootstrapMPTreeSearchThread() override;

  std::string AnalysisDescription() const override { return "MP Search with Bootstrap"; }

  // Set by the launcher before Start. BootPartitions is not owned.
  TPartitionList* BootPartitions = nullptr;
  int32_t NoOfBootReps = 0;
  uint64_t UsedSeed() const { return FUsedSeed; }
  int32_t NoOfThreads() const { return FNoOfThreads; }
  void SetNoOfThreads(int32_t Count) { FNoOfThreads = std::max(1, Count); }
  static double EstimateThreadMemSize() { return 100000.0; }

  // Replicates finished so far (the support denominator after a stop).
  int32_t RepsCompleted() const { return std::max(0, FRepsDone.load()); }
  // Set by the progress window when the user agrees to keep a stopped run.
  std::atomic<bool> UseCompletedRepsOnly{false};
  // Stop's question: the finished replicates once the bootstrap runs, -1
  // during the search on the given data.
  int32_t CompletedRepsOnStop() const override { return Bootstrapping() ? RepsCompleted() : -1; }
  // Keeps the Count finished replicates: the completion handler builds the
  // tree from them, and the run's tree pack records Count as its replicates.
  void UseCompletedReps(int32_t Count) override;
  // Replicates being searched now.
  int32_t ReplicatesInFlight() const override { return FInFlight.load(); }

  bool CheckCancel(int32_t Progress, const std::string& Status) override;

 protected:
  void Search() override;
  // Before the replicates as the plain search; then rows "Status" and
  // "Bootstrap Rep #" ("k of R"), the unthrottled gauge and a repaint.
  void DoOnProgress() override;

 private:
  std::atomic<int32_t> FInFlight{0};
  bool Bootstrapping() const { return FRepsDone.load() >= 0; }
  std::unique_ptr<TMPTreeBootstrap> FBootstrap;
  int32_t FNoOfThreads = 1;
  uint64_t FUsedSeed = 0;
  // -1 during the search on the given data; then the finished replicates.
  std::atomic<int32_t> FRepsDone{-1};
};

}  // namespace zova
