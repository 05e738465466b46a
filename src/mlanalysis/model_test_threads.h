#pragma once
// The model-selection worker pool: fits a list of candidate models by
// maximum likelihood on one fixed tree, several candidates at a time, and
// writes one TModelInfo per candidate at the candidate's index of a
// TModelInfoList.
//
// TTestModelsThread is the pool and itself worker 0; it starts
// NumThreads - 1 further TTestModelsChildThread workers. Every worker takes
// the next untested candidate under ModelSelectionCS (candidates go out
// strictly in index order, each once), builds a single-threaded TMLTree for
// it over its own copy of the tree, optimises branch lengths and model
// parameters and fills the candidate's record. The pool sizes itself from the
// memory one worker needs and the free physical memory.
//
// Warm starts: a candidate starts from the branch lengths, gamma shape and
// invariant proportion of a fitted neighbour (StartParent): the first earlier
// candidate with the same rate variation (plain, +I, +G, +G+I), or for the
// first of its kind the first earlier one of the kind below it (+G and +I
// from plain, +G+I from +G); the very first fits from the given tree. A
// worker waits for its candidate's neighbour before fitting, so a candidate's
// result depends only on the candidates, never on the number of threads.
// First fits end on gains below ModelSelectionFirstFitGain; once all are
// done, the best candidate by BIC, AICc and AIC are fitted fully again.
//
// Ownership: the pool owns its extra workers and, when given as owned, the
// candidates; each worker owns its tree copy. The sequences, the result list
// and the progress object belong to the creator and must outlive the pool.
//
// Threads: the creator starts the pool and waits for it (WaitFor). Children
// slots (the progress rows) are written and read only with ModelSelectionCS
// held; a worker that leaves clears its own slot under the lock, and the pool
// frees workers through its own list after joining them. A progress row is
// composed under the lock with its hand-out and reported through the
// main-thread call after the lock is let go, so no worker waits on another
// while the main thread serves a row (rows of two workers may arrive in
// either order). A row's percent counts the work done: the candidates whose
// first fit ended (or that were left out) and the leaders refitted, of all
// the candidates and the leaders to refit (three planned until they are
// known); it never goes back. The refits have rows of their own
// ("Thread-1", the leader's name and " (final fit)"). Workers signal their
// end on a condition variable; the pool also wakes every 100 ms to notice a
// terminate request from the progress window.
//
// A candidate that cannot be fitted to the data at all (EModelNotApplicable:
// a site without likelihood under its frequencies, one base alone, +I
// without a variable site) is left out: its record stays a new one, its
// reason is kept (NotApplicable), the candidates that would start from it
// start from the given tree, and the run goes on.
//
// Failure: a worker's error ends the run: every worker leaves at its next
// check (a fit in progress at its next turn), and the pool ends with
// IsSuccess false, Cancelled clear and the message in its Log (a worker's as
// "TTestModelsChildThread #%d failed with message: %s"), whatever the other
// workers were doing. Only the user's Stop (the window terminating the pool,
// the progress callback answering true, a fit it cancelled) ends the run with
// Cancelled set and ReturnValue 1; a run that failed is never told as
// stopped. Whatever happens, the pool waits for every worker it started
// before it ends. Records of candidates not fitted keep the values of a new
// record; those fitted before a Stop keep their fits.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/zova_thread.h"
#include "mlanalysis/model_candidates.h"

namespace zova {

// One line of the progress window: percent done, "Thread-N", and the
// candidate that worker fits (or "Done").
struct TModelTestProgressRow {
  int32_t Percent = 0;
  std::string Name, Text;
};

class IRuntimeProgress;
class TModelInfoList;
class TStringList;
class TTreeData;
class TTestModelsThread;

// Progress percent, row name, row text; true asks the run to stop.
using TProgressAndStatusCheckCancel =
    std::function<bool(int32_t Progress, const std::string& Name, const std::string& Text)>;

// The first fit of every candidate ends once a turn gains less than this:
// it then lies within 0.005 of its optimum (Laurasiatherian, 20 candidates,
// warm starts); the leaders are fitted fully afterwards.
inline constexpr long double ModelSelectionFirstFitGain = 0.005L;

// The share of the free memory a model-selection run may plan to use.
inline constexpr int32_t ModelSelectionMaxPercentRam = 50;

// The number of workers that fit in memory: Requested (already capped by the
// candidate count), lowered when Requested x SizePerThread exceeds
// trunc(Available x MaxPercentRam / 100) - NoOfModels x ModelSize, but never
// below 1. Without a reading of the free memory (Available empty) Requested
// stands.
int32_t PlanModelTestThreads(int32_t Requested, long double SizePerThread, int32_t NoOfModels, int64_t ModelSize,
                             int32_t MaxPercentRam, std::optional<int64_t> Available);

class TTestModelsChildThread : public TZOVAThread {
 public:
  // A suspended worker with its own copy of Tree. SeqData is shared and must
  // outlive the worker.
  TTestModelsChildThread(TTestModelsThread* Parent, int32_t ThreadIndex, const TStringList& SeqData,
                         const TTreeData& Tree, bool UsesBootTable, int32_t BootTableNoOfSites);
  // Joins the thread when it runs.
  ~TTestModelsChildThread() override;

  // The fitting loop (pool and workers alike).
  void TestModels();
  // The likelihood tree's check-cancel callback: true once this worker or
  // the run was stopped, or the run failed.
  bool CheckCancelProxy(int32_t Progress, const std::string& Status);
  // The memory estimate of one worker over SeqData and Tree (a probe
  // Dayhoff+G5+I+F tree), with a margin of 2.1 for amino-acid data and 1.1
  // otherwise. NoOfSites and NoOfRates receive the probe's figures.
  int64_t GetApproximateSizeInBytes(const TTreeData& Tree, int32_t& NoOfSites, int32_t& NoOfRates,
                                    bool IsAminoAcid) const;

  const bool UsesBootTable;
  const int32_t BootTableNoOfSites;
  const int32_t ThreadIndex;
  TTestModelsThread* const Parent;
  // Set once the worker has left its fitting loop; moves one way.
  std::atomic<bool> Done{false};
  // Set when an error (not a stop) ended the worker; its Log holds the message.
  std::atomic<bool> Failed{false};
  std::unique_ptr<TTreeData> TreeData;
  const TStringList* const SeqData;
  std::atomic<bool> Cancelled{false};
  IRuntimeProgress* ProgressDlg = nullptr;  // not owned

  // The run is to end: this worker was told to, or the run was stopped or
  // failed. Leaving then says nothing of why; the pool tells that.
  bool MustLeave() const;
  // The user's Stop reached this worker (its fit was cancelled): the whole
  // run is stopped.
  void StopRun();

 protected:
  void Execute() override;
  // Records a failure that ended the worker (EAbort counts as a stop).
  void RecordFailure(std::exception_ptr Error);

 private:
  // A fit that did not finish: a stop, unless the run ends for a failure.
  void FitCutShort();
  // Fits candidate Index; false when the run is to stop.
  bool FitCandidate(int32_t Index, TGammaRateVariationModel& Candidate);
};

class TTestModelsThread : public TTestModelsChildThread {
 public:
  // A suspended pool over NumModels candidates of the given data type (which
  // decides the memory estimate): resets ModelInfoList to NumModels new
  // records and sizes NumThreads from the memory. The caller then sets the
  // candidates, ProgressDlg and ProgressCallback and starts it. Raises
  // EZovaError for NumModels below 1.
  TTestModelsThread(const TStringList& SeqData, const TTreeData& Tree, TModelInfoList& ModelInfoList, int32_t NumModels,
                    int32_t NumThreads, bool IsAminoAcid, bool UsesBootTable, int32_t BootTableNoOfSites,
                    int32_t MaxPercentRam);
  ~TTestModelsThread() override;

  // The candidates, NumModels of them, index for index: owned by the pool,
  // or (second form) kept by the caller, which must keep them alive until the
  // pool is freed. Raises EZovaError for a list of another length.
  void SetModels(std::vector<std::unique_ptr<TGammaRateVariationModel>> Owned);
  void SetModels(const TGammaRateVariationModelArray& Borrowed);
  const TGammaRateVariationModelArray& Models() const { return FModels; }
  // Forgets the candidates without freeing the ones the caller keeps.
  void ReleaseModels();
  // The candidate whose fit candidate Index starts from; -1: none (see the
  // header comment).
  int32_t StartParent(int32_t Index) const { return FStartParent[static_cast<size_t>(Index)]; }

  // The next candidate for worker ThreadIndex, or -1 when none is left or the
  // pool was terminated; Row is the hand-out row to report (none without a
  // progress callback). Call with ModelSelectionCS held.
  int32_t GetModelIndex(int32_t ThreadIndex, std::optional<TModelTestProgressRow>& Row);
  // Workers (the pool included) whose Done is not set; with the lock held.
  int32_t NumThreadsWorking() const;
  // The row of the last hand-out or end; none without a progress callback
  // or once terminated. With the lock held.
  std::optional<TModelTestProgressRow> ProgressRow();
  // The share of the run's work done, in percent, never below one reported
  // before. With the lock held.
  int32_t WorkPercent();
  // Reports Row through the main-thread call and stops the pool when the
  // callback asks to; without the lock (it waits on the main thread).
  void UpdateProgress(const std::optional<TModelTestProgressRow>& Row);
  // A worker announces its end: its row shows "Done", its slot is cleared,
  // the pool wakes. Takes the lock, and reports after letting it go.
  void NotifyChildThreadDone(int32_t ThreadIndex);
  // True when every started extra worker has Done set; raises the failure of
  // the first failed worker in index order.
  bool CheckChildThreadDone() const;
  // Before the workers exist: min(Value, NumModels), lowered by the free
  // memory (1 when it cannot be read).
  void SetNoOfThreads(int32_t Value);

  // Per candidate, why it was left out (empty: fitted, or not reached);
  // read after the pool ended.
  const std::vector<std::string>& NotApplicable() const { return FNotApplicable; }
  // Candidate Index cannot be fitted to the data (takes the lock).
  void NoteNotApplicable(int32_t Index, const std::string& Reason);
  // A candidate's first fit ended, or it was left out (takes the lock).
  void NoteFitEnded();

  // The user's Stop reached the run: the window or the progress answer
  // terminated the pool, or a fit was cancelled.
  bool RunStopped() const { return Terminated() || Cancelled.load(); }
  // A worker (the pool included) failed: the run ends as a failure.
  bool RunFailed() const { return FFailed.load(); }

  std::mutex& ModelSelectionCS() { return FModelSelectionCS; }
  // The row slots (index 0 is the pool); read them with the lock held.
  const std::vector<TTestModelsChildThread*>& Children() const { return FChildren; }

  const int32_t MaxPercentRam;
  const bool IsAminoAcid;
  std::string CurrentModelName;
  int32_t NumModels = 0;
  int32_t NumThreads = 1;
  TModelInfoList& ModelInfoList;
  int32_t LastModelIndex = -1;
  long double SizePerThread = 0.0L;
  int32_t ReportingThreadIndex = 0;
  TProgressAndStatusCheckCancel ProgressCallback;

 protected:
  void Execute() override;

 private:
  friend class TTestModelsChildThread;
  // Starts the extra workers, fits with them and refits the leaders.
  void RunWorkers();
  // Tells every worker to end (after a Stop, to drop its fit in progress),
  // waits for them and keeps the message of a worker that failed meanwhile.
  void EndWorkers();
  bool AnyWorkerCancelled() const;
  // Raises the failure flag and wakes every waiting worker and the pool.
  void NoteFailure();
  static std::string ChildFailureText(const TTestModelsChildThread& Worker);
  // Waits (lock held through Lock) until every started worker has Done set.
  void WaitForWorkers(std::unique_lock<std::mutex>& Lock);
  // Sets the neighbours of the candidates (after SetModels).
  void SetStartParents();
  // After the first fits: the best candidate by each criterion is fitted
  // again to the full tolerance, from where its first fit ended.
  void RefitLeaders();
  // What a fitted candidate leaves for those that start from it; Done is
  // also set when its fit failed or stopped (Tree then stays empty).
  struct TFitStart {
    bool Done = false;
    std::unique_ptr<TTreeData> Tree;
    long double Gamma = 0.0L, Invar = 0.0L;  // 0: the candidate had none
  };
  // Waits until candidate Index's start is there, or Worker or the run is
  // stopped; the start, or null to fit from the given tree.
  const TFitStart* WaitForStart(int32_t Index, const TTestModelsChildThread& Worker);
  // Candidate Index is done: Tree (null after a failure or a stop) and its
  // shape and proportion are there for the candidates that start from it.
  void PublishStart(int32_t Index, std::unique_ptr<TTreeData> Tree, long double Gamma, long double Invar);

  std::atomic<bool> FFailed{false};
  std::mutex FModelSelectionCS;
  std::condition_variable FWorkerDone;
  std::vector<TTestModelsChildThread*> FChildren;
  std::vector<std::unique_ptr<TTestModelsChildThread>> FWorkers;
  TGammaRateVariationModelArray FModels;
  std::vector<std::unique_ptr<TGammaRateVariationModel>> FOwnedModels;
  std::vector<int32_t> FStartParent;
  std::vector<TFitStart> FStarts;
  std::vector<std::string> FNotApplicable;
  // The work done and planned (WorkPercent), under the lock.
  int32_t FFitsEnded = 0;
  int32_t FRefitsPlanned = -1;  // -1: not known yet
  int32_t FRefitsDone = 0;
  int32_t FPercentShown = 0;
  std::condition_variable FStartReady;
  int32_t FNoOfSites = 0;
  int32_t FNoOfRates = 0;
};

}  // namespace zova
