#pragma once
// TBootstrapMLThread: the maximum-likelihood tree of the prepared data with
// Felsenstein's bootstrap support of its branches. Search finds the tree of
// the original data (a tree search, or the optimisation of a user tree),
// then runs one full tree search per replicate on resampled site weights
// (TMLBootstrapReplicates: fixed count, or adaptive from 25 replicates until
// every branch's support precision is within the "Threshold" setting or
// replicate 500). Every replicate tree is counted into the descriptor's
// bootstrap partition list. At the end the analyzer again describes the
// original tree and data, and the original tree, carrying per internal
// branch the number of replicates containing its split (Stats) and the
// binomial precision of that support (StatsStdDev), is the only tree of the
// descriptor's tree list.
//
// The launcher creates the thread without an analyzer and sets, before
// Start: Replicates.IsAdaptive and Replicates.NoOfBootReps (25 in the
// adaptive mode, else the requested count), Replicates.PartitionList (the
// descriptor's), the progress window (whose descriptor carries data and
// options), optionally SubTaskCheckCancel and Seed, and the completion
// handler. Initialize makes the model and the analyzer and hands the
// analyzer to the descriptor, which owns it.
//
// Seeds: replicate r's site table comes from (Seed, r) only; without a Seed
// the descriptor's tree-pack seed is used when set, else the analyzer's
// RandomSeed. Nothing is seeded from the clock.
//
// Replicates: each is searched by a fresh copy of the analyzer as it stands
// after the original search, over the replicate's distinct drawn columns
// weighted by how often they were drawn (no column drawn 0 times, no column
// twice), with its own model; the analyzer lets go of its likelihood tree
// meanwhile and builds it again at the end. A replicate's model starts from
// the replicate's own estimates where its sites support them; one whose
// sites cannot (no variable site for +I, one base alone, no site compared
// among three sequences for +G, or its own frequencies leaving one of its
// ambiguity letters without a base) starts from the original data's
// estimates instead, so it is fitted as any other rather than failing the
// run. With more than one thread, replicates are searched side by side, one
// thread each, this one among them; the thread that ends a replicate tells
// the window; they are counted in their order, so the supports are those of
// one at a time.
//
// Cancellation: a stop during the original search ends the run without a
// result; a stop during the replicates reaches every replicate in flight
// (each copy's searches poll the thread's terminated flag at every step),
// keeps the replicates complete at the stop (the fixed count stays as
// requested) and finishes normally with the cancelled flag set. Errors of a search end Search with the exception,
// which the base turns into the success flag and the log; on the way out the
// model is always released from the site table, and after a stop the
// original tree and model are put back into the analyzer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mlanalysis/ml_bootstrap_replicates.h"
#include "mlanalysis/ml_tree_thread.h"

namespace zova {

class TGammaRateVariationModel;
class TStringList;
class TTreeData;

// Above these numbers of site characters (taxa x sites) the model's own
// progress reports are left out: amino acids, nucleotides.
inline constexpr int64_t LargeAminoDataForMLBootstrap = 10000;
inline constexpr int64_t LargeNucDataForMLBootstrap = 50000;

class TBootstrapMLThread : public TMLTreeThread, private IMLReplicateSearch {
 public:
  // The analyzer is usually null (Initialize makes it).
  explicit TBootstrapMLThread(TMLTreeAnalyzer* Analyzer);
  ~TBootstrapMLThread() override;

  std::string AnalysisDescription() const override { return "ML Bootstrap"; }
  // Builds the model and the analyzer from the progress window's
  // descriptor; false without a progress window, descriptor or sequences.
  // Raises "failed to load the newick string: ..." for a user tree that
  // cannot be read.
  bool Initialize() override;
  // The analyzer's check-cancel callback: keeps Progress and Status, shows
  // them (errors of the progress window are swallowed), answers whether the
  // thread was asked to terminate.
  bool MyCheckCancel(int32_t Progress, const std::string& Status);
  // Taxa x sites of the progress window's descriptor; 0 without one.
  int64_t OrigTotalNumSites() const;
  // The descriptor's float setting "Threshold" (its errors pass through).
  double PrecisionThreshold() const;

  // Replicate searches begun and not yet ended.
  int32_t ReplicatesInFlight() const override { return FInFlight.load(); }

  // Replicate counts, site table, saved replicates and precisions.
  TMLBootstrapReplicates Replicates;
  // The analysis seed; see the header comment for the default.
  std::optional<uint64_t> Seed;

 protected:
  void Search() override;
  // Gives back the callbacks this thread installed in the analyzer and its
  // model; runs once at the end of Execute.
  void ReleaseAnalyzer() override;
  // One full tree search of A from a new start tree: the thread's analyzer
  // for the original data, a replicate's copy of it (on one thread,
  // reporting to the progress window) for a replicate; false when stopped.
  virtual bool SearchTree(TMLTreeAnalyzer& A, bool IsReplicate);
  // Replicates searched side by side: the analysis's thread count.
  virtual int32_t ReplicateWorkers() const;
  // Who tells the window of the jobs' ends (RunSideBySide's AfterJob).
  enum class TEndsTold {
    // The calling thread, for every job: its own at once, the others' as
    // soon as it is free (between its own jobs, or while it waits for the
    // rest).
    ByTheCallingThread,
    // The thread that ran the job, at once, one end at a time: the window
    // follows every end while the calling thread searches. For jobs that
    // report nothing themselves meanwhile.
    AsTheyEnd,
  };
  // Job(k) for k = 0..Count-1 on up to Workers threads, the calling one
  // among them, each taking the next k as it becomes free. A job answering
  // false, or a terminate request, lets no further job start. AfterJob(k)
  // runs for every job k that answered true (the place for hand-offs to the
  // window), as Told says. An exception of a job or of AfterJob is rethrown
  // once every thread has stopped. False when stopped.
  bool RunSideBySide(int32_t Count, int32_t Workers, const std::function<bool(int32_t)>& Job,
                     const std::function<void(int32_t)>& AfterJob = {}, TEndsTold Told = TEndsTold::ByTheCallingThread);
  // Copy becomes a copy of the analyzer that searches the site weights
  // Table (which must outlive it) from starting values under them, with its
  // own seed and without the model's progress callback; on Seqs instead of
  // the analyzer's sequences when given (columns that Table weighs).
  void PrepareReplicateCopy(TMLTreeAnalyzer& Copy, const PArrayOfInt& Table, int32_t RandomSeed,
                            std::unique_ptr<TStringList> Seqs = nullptr) const;

 private:
  // The replicate search (SearchCompressedReplicate with the thread's
  // progress callbacks); a stop terminates the thread.
  bool SearchReplicate(const PArrayOfInt& BootTable, TTreeData& RepTree) override;
  // Replicate Rep of the site table Table: a fresh copy of the analyzer over
  // the distinct drawn columns and their summed weights, seeded from (Seed,
  // Rep), searched by SearchTree; its tree into Tree. Reporting gives the
  // copy the thread's progress callbacks (one replicate at a time only).
  // False when stopped.
  bool SearchCompressedReplicate(const PArrayOfInt& Table, int32_t Rep, uint64_t Seed, bool Reporting, TTreeData& Tree);
  int32_t ReplicatesAtOnce() const override { return FReplicatesAtOnce; }
  // The replicates of a batch on FReplicateThreads threads (this one
  // among them), each taking the next replicate as it becomes free, each
  // replicate by a fresh copy of the analyzer; the thread that ends a
  // replicate tells the window at once (ReplicateComplete); a worker's
  // failure is rethrown once all have stopped, a stop ends the batch.
  bool SearchReplicates(int32_t First, uint64_t Seed, int32_t NoOfSites, std::vector<std::unique_ptr<TTreeData>>& Trees,
                        const std::function<void()>& ReplicateComplete) override;
  // Model parameters, tree and log likelihood of the original data back
  // into the analyzer, with the likelihoods recomputed without weights.
  void RestoreOriginalTree(TTreeData& OrigTree, const TGammaRateVariationModel& OrigModel, long double OrigLnL);
  void Finish(std::unique_ptr<TTreeData> OrigTree);
  // Whether the model gets no progress callback (large data).
  bool IsLargeData() const;

  bool FCallbacksInstalled = false;
  TCheckCancelFunc FSavedCheckCancel;
  std::atomic<int32_t> FInFlight{0};
  // The analyzer's seed before the replicates, which reseed it each.
  int32_t FRunRandomSeed = 0;
  // Replicates per adaptive batch and the threads that search them: a batch
  // holds a few replicates per thread, so that a thread whose replicate
  // ends early takes the next one instead of waiting for the slowest of the
  // batch (the fixed phase's batch holds all of its replicates).
  int32_t FReplicatesAtOnce = 1;
  int32_t FReplicateThreads = 1;
  // The columns of the original data and, per column, the first equal one:
  // what every replicate's distinct columns are taken from.
  std::vector<std::string> FColumns;
  std::vector<int32_t> FFirstEqual;
};

}  // namespace zova
