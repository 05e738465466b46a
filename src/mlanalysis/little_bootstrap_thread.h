#pragma once
// TLittleBootstrapMLThread: a maximum-likelihood tree with support from
// little bootstraps, for alignments too large for the standard bootstrap.
// A few subsamples of the sites are drawn (a share of the distinct site
// patterns); every replicate gives the columns of one subsample multinomial
// weights that add up to the full number of sites and searches a tree on
// them. A branch's support is counted in each subsample and summarised by
// the median over subsamples (its bootstrap confidence level, BCL) with a
// resampling standard error (its precision). Replicates and subsamples are
// added until the average BCL has settled and the precision targets are met
// or the limits are reached; an optional double-check pass repeats the run
// with twice the subsample size (never beyond the whole alignment).
//
// The result (the consensus of the subsamples' replicate trees with median
// supports as counts of replicates, their precisions and mean BCLs) becomes
// the only tree of the descriptor's tree list; the descriptor also gets the
// summary record and the counts. The run log stays with the thread (the
// completion handler shows it when ShowLogFiles is on).
//
// Random draws come from the run's own generator, seeded once: from the
// tree pack's seed when set, else from the system's entropy source; the
// seed is the first line of the run log, so any run can be repeated.
//
// A stop keeps a result when at least 5 subsamples hold 10 replicates each
// (fewer when the run was planned smaller): the result of the largest run
// planned as S subsamples of R replicates that the finished replicates make
// (a partial result, not counted as cancelled; subsamples draw from their
// own generators, so its supports equal the planned run's of the same seed).
// The stop also ends the fit of that result on the whole alignment at once
// (a Stop after the last replicate too), and the user is told that the
// model was not fitted. Otherwise the run ends cancelled with a message
// saying how many replicates were done.
//
// The time-tree kind without a search times the user's tree: every
// replicate (3 subsamples of 5 to start with) fits the tree's branch
// lengths; replicates are added while the lengths' sum and mean variance
// move, subsamples while the newest subsample's mean variance moves by
// more than 1 %; the tree gets the replicates' mean lengths and is timed.
//
// The fixed-tree kinds (branch lengths, gamma shape or Ts/Tv ratio of a
// given tree) run one replicate per iteration on a subsample that grows by
// the initial size each iteration (capped at the whole alignment), fitting
// branch lengths and model parameters on the fixed topology, until the
// estimate settles or the whole alignment was used. For branch lengths the
// final subsample then gets more replicates (10, or the count the user
// fixed), whose mean lengths and standard deviations the tree gets; the
// model fit is the mean over the replicates after one iteration, the last
// replicate's after several.
//
// When the descriptor asks for divergence times, the final tree is timed:
// once by the Velocron engine on its branch lengths (the time tree goes in
// front of the descriptor's tree list), or, with the switch
// DoBootstrapReplicateTiming, from every replicate tree (TLbsTimeTree, handed
// over with TakeTimeTree). A timing that fails leaves the tree without times
// and says so in Messages().
//
// The run log has fixed-width rows; see lbs_run_log.h.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/little_bootstraps_summary.h"
#include "common/string_list.h"
#include "common/zova_consts.h"
#include "likelihood/model_info.h"
#include "mlanalysis/lbs_run_log.h"
#include "mlanalysis/ml_bootstrap_thread.h"

namespace zova {

inline constexpr char MsgLbsTimingNeedsTree[] = "The timing of a given tree needs a tree";
// Told after a result whose fit on the whole alignment a Stop ended.
inline constexpr char MsgLbsFinalFitStopped[] =
    "The Stop also ended the fit of the model to the whole alignment: the tree's supports and branch lengths "
    "come from the replicates, but the log likelihood and the model's parameters given with it are the fit's "
    "starting values, not estimates.";

class TAnalysisInfo;
class TLbsTimeTree;
class TLittleBootstrapCalculator;
class TMLTreeAnalyzer;
class TTreeData;
class TTreeList;
using TTreeListArray = std::vector<std::unique_ptr<TTreeList>>;

// One fixed-tree replicate: the analyzer takes Seqs (compressed columns)
// weighted by Weights (element i weighs column i, they add up to the sites
// the replicate stands for), fits branch lengths and model parameters on
// Topology's tree, and gives back the fitted tree and model. Returns the log
// likelihood. Weights must outlive the analyzer's use of them.
long double FitFixedTreeReplicate(TMLTreeAnalyzer& A, std::unique_ptr<TStringList> Seqs, const PArrayOfInt& Weights,
                                  const TTreeData& Topology, TTreeData& Fitted, TModelInfo& Fit);

class TLittleBootstrapMLThread : public TBootstrapMLThread {
 public:
  // Reads the descriptor's settings. Raises "unhandled user operation" for a
  // kind that neither infers trees nor works on a fixed tree.
  explicit TLittleBootstrapMLThread(TAnalysisInfo* AInfo);
  ~TLittleBootstrapMLThread() override;

  std::string AnalysisDescription() const override { return "LBS tree construction"; }
  // Raising the flag is ignored once a stop has been taken for a partial
  // result (see FStopTaken).
  void SetCanceled(bool Value) override;

  void SetDoDoubleCheck(bool Value) { FDoDoubleCheck = Value; }
  bool DoDoubleCheck() const { return FDoDoubleCheck; }
  uint32_t RandomSeedUsed() const { return FSeed; }
  const TStringList& RunLog() const { return FLog.Lines(); }
  // The per-sequence site-pattern coverage (empty unless a sequence misses
  // patterns and the subsample size was chosen from it).
  const TStringList& CoverageReport() const { return FCoverageReport; }
  bool IsInferTree() const { return FIsInferTree; }
  int32_t UserTreeIterations() const { return FUserTreeIteration; }
  // The double-check pass ran; its report beside the first pass's.
  bool IsDoubleCheckRun() const { return FIsDoubleCheckRun; }
  TStringList DblCheckSummaryStrings() const;
  // The messages of a run that ended without a result or with a notice.
  const TStringList& Messages() const { return FMessages; }
  bool PartialResultComputed() const { return FPartialResultComputed; }
  // The run holds a result to show: a finished one (also when Stop came
  // after its last step, even after the thread ended) or a stopped run's
  // partial result.
  bool MadeAResult() const { return IsSuccess && (FResultMade.load() || FPartialResultComputed); }
  double PercentOfSites() const { return FPercentOfSites; }
  int32_t NumSubsamples() const { return FNumSubsamples; }
  int32_t NumRepsPerSample() const { return FNumRepsPerSample; }
  int32_t SampleSizeMultiplier() const { return FSampleSizeMultiplier; }
  // The table of node times of the replicate time tree (empty without one).
  const TStringList& DivergenceTimeStrings() const { return FDivergenceTimeStrings; }
  // Hands the replicate time tree over (null without one).
  std::unique_ptr<TLbsTimeTree> TakeTimeTree();

  // Settings (set before Start; the constructor takes them from the descriptor).
  int32_t MaxRepsPerSample = 50;
  int32_t MaxSubsamples = 20;
  int32_t NumPrecisionIterations = 100;
  double TargetPrecisionStdErr = 2.5;
  // Stops the run (as the Stop button does) once this many replicates are
  // done; for tests of the partial result. 0: never.
  int32_t StopAfterReplicates = 0;
  // With StopAfterReplicates: the replicate at that count is left unfinished
  // while the later ones of its batch are searched to their end, then the run
  // stops, as when a Stop comes while an earlier replicate is still being
  // searched; for tests.
  bool StopBehindLaterReplicates = false;

 protected:
  void Execute() override;
  void Search() override;
  // The percent and, while there is a likelihood tree, its log likelihood;
  // the steps of a run have their own rows ("Step", "Progress").
  void DoOnProgress() override;

 private:
  // ---- set-up and the ends of a run (little_bootstrap_thread.cpp) ----
  void ChooseSubsampleSize();
  void PreInitialize();
  void HandleStop();
  // The descriptor's table of replicate splits holds only the replicates
  // the calculator kept.
  void KeepPlannedReplicatesOnly();
  void CheckCancel();
  void UpdateLog(const std::string& Line);
  // An inference row with the current support statistics.
  void UpdateStatsLog(const std::string& Line, bool Temporary);
  int64_t CurrentSubsampleSites() const;
  int32_t NumTaxa() const;
  // The run has steps worth a row of their own: not a fixed-tree kind, and
  // more than one replicate or subsample possible.
  bool UsesSteps() const;
  // The step now under way (FStatus), into the "Step" row when UsesSteps.
  void SetStep(const std::string& Step);
  // The percent after Done of Planned replicates of the pass, its status
  // text and the "Progress" row, which counts the replicates complete (as
  // the notice after a stop does) and names the subsample now under way (the
  // last one once all are done); true when the run is to stop.
  bool ReportReplicatesDone(int32_t Done, int32_t Planned, int32_t SampleIndex);
  // The gauge back at 0 for a pass, before its first replicate.
  void StartPassProgress();

  // ---- one pass and its replicates (lbs_thread_replicates.cpp) ----
  bool DoSearch();
  // One replicate of the given-tree timing: a fit of the given tree.
  void RunReplicate(int32_t SampleIndex);
  // One replicate of each listed subsample, in list order. Their site
  // weights and seeds are drawn here, in that order, then the searches run
  // side by side on the analysis's threads, each by a fresh copy of the
  // analyzer, and the trees are counted in list order; AfterAdd(k) runs
  // after the k-th is counted. So the result depends on the seed alone, not
  // on the number of threads. A stop keeps every finished replicate whose
  // subsample has no unfinished one before it in the batch (so each
  // subsample keeps the first replicates of its own sequence); the
  // "Progress" row counts exactly those while the batch runs.
  void RunReplicates(const std::vector<int32_t>& Samples, const std::function<void(size_t)>& AfterAdd = {});
  // The search of one replicate of RunReplicates on its own analyzer copy.
  // Only a search that Reports shows its steps in the sub-task bar (one at a
  // time: the bar and the thread's fields behind it take one reporter).
  bool SearchReplicateCopy(int32_t SampleIndex, const PArrayOfInt& Table, int32_t Seed, int32_t Threads, bool Reports,
                           TTreeData& Tree);
  // Counts a replicate tree of the subsample into the run.
  void CountReplicate(const TTreeData& Tree, int32_t SampleIndex);
  void DoInitialBatch();
  void DoAddRepToEachSample();
  bool AddSubsample();
  void AddSubsamplesUntilStable();

  // ---- results, stopping rules and summaries (lbs_thread_results.cpp) ----
  void ComputeCurrentResult();
  void ComputeTempBcl();
  void GenerateConsensusCandidateTree(TTreeData& Tree);
  bool CheckAddMoreReps(bool Strict);
  bool CheckTargetPrecisionStdErr(bool Relaxed, double MinBcl);
  bool CheckBclStablized();
  void RecordAvgBcl(const TArrayOfExt& Values, bool Keep);
  void UpdatePrecisionAvg();
  TArrayOfExt BclPercents(bool UseMean);
  void Finalize();
  // The replicate trees of subsamples First..Last.
  std::vector<const TTreeData*> ReplicateTrees(int32_t First, int32_t Last) const;
  // Every branch of Tree gets the mean of the lengths that the replicate
  // trees of all subsamples gave the same split, and their standard
  // deviation as its standard error (0 and 0 for a split no replicate has);
  // the sum of the means and the mean variance go to the histories.
  void CalculateAvgBlens(TTreeData& Tree);
  void FillResultTree(TTreeData& T);
  // The pass's settings and support statistics into S.
  void UpdateSummary(TLittleBootstrapsSummary& S);
  // The end state into S.
  void FinalizeSummary(TLittleBootstrapsSummary& S);
  // Both, for the current pass; the descriptor gets a copy of the main record.
  void UpdateLbsSummary();
  void Reset();
  void RestoreFullData();

  // ---- the time tree (lbs_thread_timing.cpp) ----
  // The user's tree (its topology; its lengths start the replicate fits)
  // becomes the tree every replicate fits and the result's topology.
  void TakeGivenTree();
  // The mean over the given tree's branches of their length variance in
  // one subsample's replicates. Raises "missing partition for fixed tree:
  // <edge>" when the subsample has no length for a branch.
  void CalculateAvgVarianceForSample(int32_t SampleIndex);
  // More subsamples while the newest one's mean variance differs from the
  // one before by more than 1 %.
  bool CheckAddSubsamples();
  void DoTimeEstimation();
  void DoTimeEstimationWithAvgBlens();
  void DoTimeEstimationWithReplicates();
  // With the replicate-timing switch on and no time estimate asked for:
  // times every replicate tree alone (a check of the replicates; nothing
  // is kept). Failures raise.
  void DoTimingOnBootstrapReplicates();
  // Fresh copies of every subsample's replicate trees with outgroup flags.
  TTreeListArray ReplicateTreeLists() const;
  void SetOutgroupTaxa(TTreeData& Tree) const;
  // A copy of the result tree with outgroup flags, rooted on the outgroup.
  std::unique_ptr<TTreeData> GetCandidateTreeRootedOnOutgroup() const;

  // ---- the fixed-tree kinds (lbs_thread_fixed_tree.cpp) ----
  void DoAdaptiveUserTreeAnalysis();
  void DoUserTreeIteration();
  void AnalyzeUserTreeReplicate();
  void CalculateAvgBlensForUserTree();
  // Mean lengths and standard errors of the last iteration's replicates on
  // the result tree; returns the sum of the means.
  double AverageLastReplicates();
  void EstimateBranchLengthErrors();
  bool CheckContinueIteratingBlens();
  bool CheckIncreaseSampleSize(bool Gamma);
  double CalculateMeanAbsoluteDeviation() const;
  void FinalizeUserTree();
  void UpdateUserTreeLog(const std::string& Message, bool Stats);
  TModelInfo GetLbsModelInfo() const;

  TAnalysisInfo* FInfo;
  uint32_t FSeed = 0;
  std::mt19937 FRandom;
  TLbsRunLog FLog{TLbsLogLayout::Inference};
  TStringList FMessages;
  std::string FStateAlphabet;
  std::string FStep = "Generating Little Bootstraps";
  // The "Progress" row that the next percent hand-off shows after the
  // percent: written on the run's thread, read on the main thread while the
  // run's thread waits for the hand-off.
  std::string FProgressRow;
  // Past a pass's initial batch the run adds replicates and subsamples until
  // its support settles: how many is not known, so the gauge runs as a busy
  // indicator instead of standing at 100 % while they run. Written on the
  // run's thread; the hand-offs (main thread, the run's thread waiting) tell
  // the window when it changes.
  bool FOpenEnded = false;
  bool FGaugeOpenEnded = false;
  std::unique_ptr<TStringList> FOrigSeqs;
  std::unique_ptr<TLittleBootstrapCalculator> FCalculator;
  std::unique_ptr<TLittleBootstrapCalculator> FTempCalculator;
  std::unique_ptr<TTreeData> FResultTree;
  std::unique_ptr<TTreeData> FReplicateTree;
  PArrayOfInt FBootTable;
  TArrayOfExt FMedianBootstrapValues;
  TArrayOfExt FAvgBootstrapValues;
  TArrayOfExt FPrecisionValues;
  std::vector<long double> FAvgBclHistory;
  std::vector<long double> FPercentBcl95History;
  TIntArray FSitePatternCoverages;
  TStringList FCoverageReport;
  TLittleBootstrapsSummary FSummary;
  TLittleBootstrapsSummary FDoubleCheckSummary;
  int64_t FNumSiteConfigs = -1;
  int64_t FNumSites = -1;
  int32_t FNumRepsPerSample = 10;
  int32_t FNumSubsamples = 5;
  int32_t FCurrentReplicate = 0;
  int32_t FCompletedReplicates = 0;
  int32_t FSampleSizeMultiplier = 1;
  double FPercentOfSites = 100.0;
  double FInitialPercentOfSites = 100.0;
  double FPrecisionAvg = -1.0;
  bool FFixedRepsPerSample = false;
  bool FFixedNumSubsamples = false;
  bool FDoDoubleCheck = false;
  bool FIsDoubleCheckRun = false;
  bool FIsFinalResult = false;
  bool FComputingTempResult = false;
  bool FPartialResultComputed = false;
  std::atomic<bool> FResultMade{false};
  // HandleStop makes a partial result of the stop: a cancel that comes later
  // (the progress window raises it after ending the thread) is ignored.
  std::atomic<bool> FStopTaken{false};
  // The result's fit on the whole alignment was ended by the stop.
  bool FFinalFitStopped = false;
  bool FAnalyzerReady = false;
  bool FIsInferTree = true;
  int32_t FUserTreeIteration = 1;
  int32_t FMaxIterations = 1;
  int64_t FReplicateCount = 0;
  // Per branch of the result tree, its length in every replicate.
  std::vector<std::vector<double>> FBLenLists;
  // The fit of every replicate, and the per-iteration histories.
  std::vector<TModelInfo> FReplicateFits;
  std::vector<double> FIterationGammaValues, FIterationTsTvValues;
  std::vector<double> FGammaHistory, FTsTvHistory, FMadHistory, FBLenSumHistory;
  // The tree of the given-tree timing kind, and the mean branch-length
  // variance of each subsample.
  std::unique_ptr<TTreeData> FGivenTree;
  std::vector<double> FAvgVariances;
  bool FDoBootstrapReplicateTiming = false;
  std::vector<int32_t> FOutgroupTaxa;
  std::unique_ptr<TLbsTimeTree> FDivizezo;
  TStringList FDivergenceTimeStrings;
  TStringList FVelocronText;
};

}  // namespace zova
