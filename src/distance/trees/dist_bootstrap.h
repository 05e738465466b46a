#pragma once
// Felsenstein's bootstrap of UPGMA, NJ and ME trees, and the interior-branch
// test of one tree.
//
// The parent thread builds the tree from the data, then computes replicates
// together with NoOfThreads-1 child threads. Replicate numbers 1..R are
// handed out under the parent's lock, each once; every worker has its own
// tree, matrix, site weights, distance source and tree computer, and draws
// the site weights of replicate r from ReplicateRandom(Seed, r), so a given
// seed yields the same supports whatever the number of threads and whichever
// worker computes which replicate. Finished trees go into the descriptor's
// partition list under the lock. The parent sleeps on a condition variable
// while the children finish and joins them; nothing spins.
//
// A stop (Terminate of the parent) hands out no further replicate and
// reaches the replicates in flight: every worker's distances and tree
// computer poll the parent's stop at each block of pairs and each join, and
// a replicate cut short, or finished after the stop, is not counted. The
// summary is then built over the replicates complete at the stop, and the
// run reports itself as cancelled (Canceled, return value 1), so no caller
// takes it for a full run.
//
// The interior-branch test (TBootstrapUserTreeDistThread) re-estimates the
// OLS length of each branch of one tree on every replicate and turns its
// bootstrap standard error into a confidence probability.
//
// Memory: each worker holds an n x n matrix and its own tree machinery, about
// 8(n+1)(n+6) bytes; the number of threads is capped so that all workers fit
// in the given share of free physical memory (never below 1).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "common/random.h"
#include "distance/trees/tree_search_thread.h"

namespace zova {

class TPartitionList;
struct TNodeData;
class TTreeList;

// One worker's source of replicate distances (a distance computer over the
// analysis data). Not shared between threads: each worker gets a Clone.
class IReplicateDistances {
 public:
  virtual ~IReplicateDistances() = default;
  // Number of sites drawn per replicate.
  virtual int32_t NoOfSites() const = 0;
  // Writes the distances of the data resampled by Weights (how many times
  // each site is drawn) into D; only the lower-left triangle need be set.
  // Polls Stopped (when given) at every block of pairs and ends early once it
  // answers true. False when they cannot be computed or were stopped.
  virtual bool Compute(const std::vector<int32_t>& Weights, PDistanceMatrix& D,
                       const std::function<bool()>& Stopped) = 0;
  virtual std::unique_ptr<IReplicateDistances> Clone() const = 0;
};

class TBootstrapCustomTreeThread;

// One worker: the parent itself (index 0) or a child.
class TBootstrapCustomTreeChildThread : public TCustomTreeSearchThread {
 public:
  // A child of Parent with its own tree and matrix (both taken over), its
  // own copy of the parent's distance source and a tree computer of the
  // parent's kind without callback.
  TBootstrapCustomTreeChildThread(TBootstrapCustomTreeThread* Parent, int32_t Index, std::unique_ptr<TTreeData> Tree,
                                  std::unique_ptr<PDistanceMatrix> D);
  ~TBootstrapCustomTreeChildThread() override;

  int32_t ThreadIndex() const { return FThreadIndex; }
  bool Done() const { return FDone.load(); }
  int32_t CurrentRep() const { return FCurrentRep; }
  // Replicate CurrentRep's distances into D (diagonal 0, both triangles);
  // false when they cannot be had (also on an error).
  bool ComputeBootD();

 protected:
  // For the parent, which is thread 0 of itself.
  TBootstrapCustomTreeChildThread(TTreeData* Tree, PDistanceMatrix* D);
  // The replicate loop; sets Done at the end.
  void Search() override;
  void Execute() override;
  void SetDistances(IReplicateDistances* Source);

  TBootstrapCustomTreeThread* FParent = nullptr;
  int32_t FThreadIndex = 0;
  std::atomic<bool> FDone{false};
  int32_t FCurrentRep = -1;
  IReplicateDistances* FDistances = nullptr;
  std::vector<int32_t> FSiteWeights;

 private:
  std::unique_ptr<TTreeData> FOwnTree;
  std::unique_ptr<PDistanceMatrix> FOwnD;
  std::unique_ptr<TTreeList> FOwnList;
  std::unique_ptr<IReplicateDistances> FOwnDistances;
};

class TBootstrapCustomTreeThread : public TBootstrapCustomTreeChildThread {
 public:
  ~TBootstrapCustomTreeThread() override;

  // The launcher sets these before Start.
  int32_t NoOfReps = 0;
  // Not owned: the descriptor's bootstrap partition list.
  TPartitionList* PartitionList = nullptr;
  // Seeds the replicates' generators; when unset, a seed is drawn from the
  // clock at the start of the run.
  std::optional<uint64_t> Seed;
  bool ShowBootstrapProgress = true;
  // The distance source of the parent (the descriptor's; not owned).
  void SetReplicateDistances(IReplicateDistances* Source) { SetDistances(Source); }
  // Bounded by free memory (1 when it cannot be asked, and in the mapper run
  // mode); ignored once the run has started.
  void SetNoOfThreads(int32_t Count);
  int32_t NoOfThreads() const { return FNoOfThreads; }
  virtual double EstimateThreadMemSize() const;

  // Next replicate number, or -1 once all are issued or the run is stopped.
  int32_t GetCurrentRep();
  // Every child has finished its loop.
  bool CheckChildThreadDone();
  // A replicate tree into the partition list; counts it and reports progress.
  void AddBootTree(const TTreeData& Tree);
  void AddBootTree(const TNodeData* NodeArray, double Freq);
  virtual void OnBootstrapProgress(int32_t Percent);

  int32_t Completed() const;
  // Workers computing a replicate now.
  int32_t ReplicatesInFlight() const override { return FInFlight.load(); }
  int32_t BootstrapProgress() const { return FBootstrapProgress.load(); }
  uint64_t UsedSeed() const { return FSeed; }
  // The replicate generator of this run.
  TGeneralRandom ReplicateGenerator(int32_t Rep) const { return ReplicateRandom(FSeed, Rep); }

  // Makes the tree computer of a worker over its tree and matrix; for ME it
  // also makes the list that holds the tree.
  virtual std::unique_ptr<TTreeComputer> NewWorkerComputer(TTreeData* Tree, PDistanceMatrix* D,
                                                           std::unique_ptr<TTreeList>& List) const = 0;

 protected:
  TBootstrapCustomTreeThread(TTreeData* Tree, PDistanceMatrix* D, int32_t MemPercent);
  void Execute() override;
  // The replicates of the run: children and the parent's own loop.
  virtual void RunReplicates();
  // The summary over the completed replicates (supports and their standard
  // deviations in the tree); the interior-branch test has none.
  virtual void OnBootstrapDone();
  virtual void DoOnBootstrapProgress();
  // One fewer than the processors, within the memory share (subclass
  // constructors, once the tree computer is known).
  void InitNoOfThreads();
  // Support standard deviations of the tree's internal branches.
  void ComputeBclStdDev();
  bool HasDoneHandler = true;
  int32_t FMemPercent;

 private:
  friend class TBootstrapCustomTreeChildThread;
  void ChildDone();
  void EndChildren();

  mutable std::mutex FLock;
  std::condition_variable FChildDoneSignal;
  int32_t FChildrenDone = 0;
  int32_t FNoOfThreads = 1;
  std::vector<std::unique_ptr<TBootstrapCustomTreeChildThread>> FChildren;
  int32_t FIssued = 0;
  // Written under FLock; the progress report reads it without.
  std::atomic<int32_t> FCompleted{0};
  std::atomic<int32_t> FInFlight{0};
  std::unique_ptr<TTreeData> FFullDataTree;
  std::atomic<int32_t> FBootstrapProgress{0};
  uint64_t FSeed = 0;
};

class TBootstrapUPGMAThread : public TBootstrapCustomTreeThread {
 public:
  TBootstrapUPGMAThread(TTreeData* Tree, PDistanceMatrix* D);
  std::string AnalysisDescription() const override { return "UPGMA Bootstrap"; }
  std::unique_ptr<TTreeComputer> NewWorkerComputer(TTreeData* Tree, PDistanceMatrix* D,
                                                   std::unique_ptr<TTreeList>& List) const override;
};

class TBootstrapNJThread : public TBootstrapCustomTreeThread {
 public:
  TBootstrapNJThread(TTreeData* Tree, PDistanceMatrix* D);
  std::string AnalysisDescription() const override { return "NJ Bootstrap"; }
  std::unique_ptr<TTreeComputer> NewWorkerComputer(TTreeData* Tree, PDistanceMatrix* D,
                                                   std::unique_ptr<TTreeList>& List) const override;
};

// Works on the list's first tree.
class TBootstrapMEThread : public TBootstrapCustomTreeThread {
 public:
  TBootstrapMEThread(TTreeList* List, PDistanceMatrix* D);
  std::unique_ptr<TTreeComputer> NewWorkerComputer(TTreeData* Tree, PDistanceMatrix* D,
                                                   std::unique_ptr<TTreeList>& List) const override;
};

// The interior-branch test of the list's first tree, on one thread.
class TBootstrapUserTreeDistThread : public TBootstrapMEThread {
 public:
  TBootstrapUserTreeDistThread(TTreeList* List, PDistanceMatrix* D);
  // The tree tested: 0 the tree built at the start of the run (ME from an
  // NJ start), 1 an NJ tree, 2 an ME tree.
  int32_t TestTreeMethod = 0;

 protected:
  void RunReplicates() override;
};

}  // namespace zova
