/*
 * Turns the finished replicates into a support tree, judges from it whether more replicates or
 * subsamples are needed, and at the end of a pass refits that tree on the whole alignment for the
 * run's descriptor. ComputeCurrentResult has to follow new replicates: it leaves the medians,
 * precision values and histories that the stopping checks read. Finalize closes the pass: it
 * recomputes with FIsFinalResult set, lets FillResultTree build the tree to be shown, then fills
 * the descriptor and the summaries. Reset prepares the thread for another pass.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/stat_functions.h"
#include "common/zova_switches.h"
#include "mlanalysis/lbs_branch_lengths.h"
#include "mlanalysis/lbs_calculator.h"
#include "mlanalysis/lbs_precision_test.h"
#include "mlanalysis/lbs_rules.h"
#include "mlanalysis/lbs_thread_support.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

// The results of a run: the current support tree, the stopping rules on
// it, the end of a pass (the final tree on the whole alignment and what the
// descriptor receives) and the summary records.

namespace zova {

// Pools the partition lists of the subsamples and writes the topology of their consensus into
// Tree. A rooted binary tree of n taxa has n - 1 internal nodes, so 10 taxa mean 9 nodes to copy.
void TLittleBootstrapMLThread::GenerateConsensusCandidateTree(TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  TMedianPartitionList Median(n, 0, false);
  for (int32_t i = 0; i < FCalculator->Count(); ++i) Median.AddPartitionList(FCalculator->GetItem(i)->PartitionList());
  const std::unique_ptr<TTreeData> Previous = Tree.Clone();
  TTreeData Cons(n, false, false, true);
  Median.GetConsensus(Cons);
  for (int32_t k = 0; k < n - 1; ++k) Tree.SetNode(k, Cons.GetNode(k));
  // After the copy a node number may stand for another split, so the supports stored under the old
  // numbers are cleared. ComputeCurrentResult writes the new ones.
  for (int32_t i = 0; i < Tree.NumBranches(); ++i) Tree.SetStats(i, 0.0);
}

// Rebuilds the support tree from the replicates counted so far. A canceled run returns without an
// error and may leave FResultTree null, which Finalize tests for.
void TLittleBootstrapMLThread::ComputeCurrentResult() {
  if (Canceled()) return;
  const int32_t n = NumTaxa();
  if (!FResultTree) FResultTree = std::make_unique<TTreeData>(n, false, false, true);
  FResultTree->SetIsStats(true);
  if (FIsInferTree)
    GenerateConsensusCandidateTree(*FResultTree);
  else
    for (int32_t k = 0; k < n - 1; ++k) FResultTree->SetNode(k, FGivenTree->GetNode(k));
  // The topology may differ from the one the calculator last worked on, so its values are marked
  // stale before they are counted on this tree.
  FCalculator->MarkValuesStale();
  FCalculator->Finalize(*FResultTree);
  FMedianBootstrapValues = FCalculator->GetMedianBootstrapValues();
  FAvgBootstrapValues = FCalculator->GetInternalNodeAvgBootstrapValues();
  // Supports are kept here as proportions: a median of 9 among 10 replicates per subsample is
  // stored as 0.9. FillResultTree later stores raw counts instead.
  for (size_t i = 0; i < FMedianBootstrapValues.size(); ++i)
    FResultTree->SetStats(static_cast<int32_t>(i), static_cast<double>(FMedianBootstrapValues[i]) / FNumRepsPerSample);
  // The final result skips this step because FillResultTree computes the precision again on the
  // refitted tree. With a limit of one replicate per subsample, a split's count within a subsample
  // can only be 0 or 1, so the precision is drawn from all replicates together.
  if (FIsInferTree && !FIsFinalResult && !FComputingTempResult) {
    FPrecisionValues = MaxRepsPerSample > 1 ? FCalculator->ComputeBootstrapPrecisionFromSubsamples(
                                                  *FResultTree, NumPrecisionIterations, UseLbsMeanForCutoffs.load())
                                            : FCalculator->ComputeBootstrapPrecisionFromAllReps(
                                                  *FResultTree, NumPrecisionIterations, false);
    UpdatePrecisionAvg();
  }
  if (FIsInferTree) RecordAvgBcl(FMedianBootstrapValues, !FComputingTempResult);
  if (!FComputingTempResult) CalculateAvgBlens(*FResultTree);
}

// First and Last are both included, so an empty calculator (Last = -1) gives an empty list. The
// pointers are borrowed from the subsample records: use them before Reset drops the calculator.
std::vector<const TTreeData*> TLittleBootstrapMLThread::ReplicateTrees(int32_t First, int32_t Last) const {
  std::vector<const TTreeData*> Trees;
  for (int32_t i = First; i <= Last; ++i) {
    const TLittleBootstrapSubSampleData& Rec = *FCalculator->GetItem(i);
    for (int32_t r = 0; r < Rec.GetNumTrees(); ++r) Trees.push_back(Rec.GetReplicateTree(r));
  }
  return Trees;
}

// Replaces the branch lengths of Tree with the means over all replicate trees. Unlike
// ComputeCurrentResult, it throws on a canceled run.
void TLittleBootstrapMLThread::CalculateAvgBlens(TTreeData& Tree) {
  // Not CheckCancel: a stopped run's partial result still gets its lengths.
  if (Canceled()) throw EAbort("user cancelled");
  const TLbsMeanLengths M = LbsSetMeanEdgeLengths(Tree, ReplicateTrees(0, FCalculator->Count() - 1));
  // Both histories grow by one entry per call. Finalize therefore adds two, one through
  // ComputeCurrentResult and one through FillResultTree, and UpdateSummary reads the last.
  FBLenSumHistory.push_back(M.SumOfMeans);
  FMadHistory.push_back(M.MeanVariance);
  UpdateRunStatusInfo("Avg MSE of Blens", fmt::format("{:.8f}", FMadHistory.back()));
  if (!FIsFinalResult) UpdateLog("Calculated mean branch lengths");
}

// Shows a running support while the initial batch is being counted, using FTempCalculator so that
// the main calculator's values stay as they are. Without a support tree there are no splits to
// count, and nothing is shown.
void TLittleBootstrapMLThread::ComputeTempBcl() {
  if (Canceled() || FIsFinalResult || !FResultTree || !FIsInferTree) return;
  FComputingTempResult = true;
  try {
    FTempCalculator->MarkValuesStale();
    FTempCalculator->Finalize(*FResultTree);
    RecordAvgBcl(FTempCalculator->GetMedianBootstrapValues(), false);
  } catch (...) {
    // A flag left set would make later ComputeCurrentResult calls skip the precision, the kept
    // averages and the branch lengths, so it is cleared on the error path too.
    FComputingTempResult = false;
    throw;
  }
  FComputingTempResult = false;
}

// Shows the average support and, when Keep is set, appends it to the histories. LbsBclStabilized
// judges FAvgBclHistory, so a temporary value must not get in there.
void TLittleBootstrapMLThread::RecordAvgBcl(const TArrayOfExt& Values, bool Keep) {
  const TLbsAvgBcl Bcl = ComputeLbsAvgBcl(Values, NumTaxa(), FNumRepsPerSample);
  UpdateRunStatusInfo("Avg BCL", fmt::format("{:.2f}", Bcl.AvgBcl));
  UpdateRunStatusInfo("% BCL-95", fmt::format("{:.2f}", Bcl.PercentBcl95));
  if (Keep) {
    FAvgBclHistory.push_back(Bcl.AvgBcl);
    FPercentBcl95History.push_back(Bcl.PercentBcl95);
  }
  // The final result still enters the histories, from which UpdateSummary takes its last values,
  // but it gets no log row.
  if (FIsFinalResult) return;
  if (Keep) {
    UpdateStatsLog("Computed support values", false);
  } else {
    // A temporary result is not part of the histories: its row shows it alone.
    TLbsLogStats St;
    St.Temporary = true;
    St.AvgBcl = Bcl.AvgBcl;
    St.PercentBcl95 = Bcl.PercentBcl95;
    FLog.AddInferenceRow(std::to_string(FCurrentReplicate), "computing support values", FNumSubsamples,
                         FNumRepsPerSample, CurrentSubsampleSites(), &St);
  }
}

// Turns counts into percentages of the replicates per subsample: 9 of 10 becomes 90. The list
// starts at the first internal node, the same order as FPrecisionValues, so the two can be paired
// by index.
TArrayOfExt TLittleBootstrapMLThread::BclPercents(bool UseMean) {
  TArrayOfExt B =
      UseMean ? FCalculator->GetInternalNodeAvgBootstrapValues() : FCalculator->GetInternalNodeMedianBootstrapValues();
  for (long double& b : B) b = b / FNumRepsPerSample * 100.0L;
  return B;
}

void TLittleBootstrapMLThread::UpdatePrecisionAvg() {
  const TArrayOfExt Bcls = BclPercents(false);
  TLbsPrecisionTest T(Bcls, FPrecisionValues, TargetPrecisionStdErr);
  long double Mean = 0, Sd = 0;
  int32_t N = 0;
  T.AvgPrecisionMeetsTarget(Mean, Sd, N);
  // With at most one value there is no meaningful average, and -1 marks that.
  FPrecisionAvg = N <= 1 ? -1.0 : static_cast<double>(Mean);
}

// Tests the precision values left by the last ComputeCurrentResult, for splits with a support of
// at least MinBcl; 0 takes them all in. Relaxed doubles the allowed error, so a target of 2
// accepts up to 4. FPrecisionAvg is overwritten as a side effect.
bool TLittleBootstrapMLThread::CheckTargetPrecisionStdErr(bool Relaxed, double MinBcl) {
  // With one replicate per subsample no replicates can be added, so the relaxed test passes and
  // the strict one fails. The loop in AddSubsamplesUntilStable that waits for the relaxed test
  // then ends at once.
  if (MaxRepsPerSample <= 1) return Relaxed;
  const long double Target = Relaxed ? 2 * TargetPrecisionStdErr : TargetPrecisionStdErr;
  const TArrayOfExt Bcls = BclPercents(UseLbsMeanForCutoffs.load());
  TLbsPrecisionTest T(Bcls, FPrecisionValues, Target);
  T.MinBcl = MinBcl;
  long double Mean = 0, Sd = -1;
  int32_t N = 0, Failed = 0;
  const bool Met = T.AllPrecisionMeetsFixedTargets(Mean, Sd, N, Failed);
  FPrecisionAvg = static_cast<double>(Mean);
  UpdateLog(Met ? fmt::format("Prec BCL for {} values in acceptable range", Bcls.size())
                : fmt::format("Prec BCL for {} values outside acceptable range", Failed));
  if (static_cast<float>(MinBcl) > LbsThreadEps) {
    const int32_t m = static_cast<int32_t>(std::lround(MinBcl));
    UpdateLog(fmt::format("Checked Prec BCL for partitions with BCL >= {}", m));
    UpdateLog(fmt::format("Avg(Prec BCL>={})={:.2f}, SD={:.2f} for {} partitions", m, FPrecisionAvg,
                          static_cast<double>(Sd), N));
  } else {
    UpdateLog(fmt::format("Checked Prec BCL for all {} partitions", N));
    UpdateLog(
        fmt::format("Avg(Prec BCL)={:.2f}, SD={:.2f} for {} partitions", FPrecisionAvg, static_cast<double>(Sd), N));
  }
  return Met;
}

// Strict asks for the plain target; otherwise the doubled one is enough, hence the negated
// argument further down.
bool TLittleBootstrapMLThread::CheckAddMoreReps(bool Strict) {
  if (!FIsInferTree) return CheckContinueIteratingBlens();
  // The limit has to be tested before FFixedRepsPerSample: at the limit DoAddRepToEachSample adds
  // nothing, so a caller looping on a true result would not end.
  if (FNumRepsPerSample >= MaxRepsPerSample) {
    UpdateLog(fmt::format("Max reps/sample ({}) reached. Cannot add more", MaxRepsPerSample));
    return false;
  }
  if (FFixedRepsPerSample) return true;
  const TArrayOfExt Bcls = BclPercents(false);
  // Only supports of 95 and above are held to the precision target here, so without one there is
  // nothing to improve. The small tolerance keeps a value such as 19 of 20 from being lost to
  // rounding.
  if (std::none_of(Bcls.begin(), Bcls.end(), [](long double b) { return b >= 95.0L - LbsThreadEps; })) {
    UpdateLog("No bootstrap values >= 95. NOT adding replicates");
    return false;
  }
  const bool Met = CheckTargetPrecisionStdErr(!Strict, 95);
  if (!Met) UpdateLog("Adding replicates to stabilize Avg(Prec BCL>=95)");
  return !Met;
}

// The history has an entry for each kept result, so a round that added replicates counts as well
// as one that added a subsample.
bool TLittleBootstrapMLThread::CheckBclStablized() {
  std::string Line;
  const bool Stable = LbsBclStabilized(FAvgBclHistory, Line);
  if (!Line.empty()) UpdateLog(Line);
  return Stable;
}

// ---- the end of a pass ----

void TLittleBootstrapMLThread::RestoreFullData() {
  // Nothing to restore before the analyzer and the sequences exist, so Reset may be called that
  // early.
  if (!MLTreeAnalyzer || !FOrigSeqs) return;
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  A.MLTree.reset();
  // RunReplicate gave the model a pointer to FBootTable; it must not weight the full data with a
  // replicate's table.
  A.Model->SetBootTable(nullptr);
  A.SetIsLittleBootstrap(false, 0);
  A.Seqs = std::make_unique<TStringList>(*FOrigSeqs);
}

// Ends a pass once: a second call returns at once until Reset clears FIsFinalResult.
void TLittleBootstrapMLThread::Finalize() {
  if (FIsFinalResult) return;
  if (Canceled()) throw EAbort("user cancelled");
  // The replicates are over: the gauge says so at once, before the final
  // fit (which the sub-task bar follows).
  FOpenEnded = false;
  SetStatus("Finalizing subsampling analysis");
  OnProgress(100);
  // The window shows only its first row once the gauge is back: a row
  // written now brings the others back.
  SetStep("Finalizing subsampling analysis");
  UpdateLog("Finalized subsampling analysis");
  // Set before the recomputation, which then leaves out the precision step and the log rows.
  FIsFinalResult = true;
  ComputeCurrentResult();
  // A stop before the first support tree leaves none to finish.
  if (!FResultTree) throw EAbort("user cancelled");
  if (FInfo->MyBootPartitionList)
    FInfo->MyBootPartitionList->BuildPartitionsSummary(FNumSubsamples * FNumRepsPerSample, 0.5);
  SetStatus("Preparing display");
  OnProgress(100);

  const int32_t n = NumTaxa();
  auto T = std::make_unique<TTreeData>(n, true, true, true);
  FillResultTree(*T);
  TAnalysisInfo& D = *FInfo;
  // The planned total, such as 5 subsamples of 4 replicates giving 20, even if a stop came before
  // all were done.
  D.SetMyBootReps(FNumSubsamples * FNumRepsPerSample);
  D.NoOfReps = D.GetMyBootReps();
  D.NumSitePatterns = FNumSiteConfigs;
  D.NumRepsPerSubSample = FNumRepsPerSample;
  D.NumSubSamples = FNumSubsamples;
  D.PercentSitesPerSubSample = FPercentOfSites;
  D.NumSitesPerSubSample = FCalculator->GetItem(FCalculator->Count() - 1)->SubsampleLength();
  if (!D.MyOriTreeList) D.SetMyOriTreeList(std::make_unique<TTreeList>());
  // The list is left with the result tree alone; a given tree that stood here is replaced.
  D.MyOriTreeList->DeleteAll();
  D.MyOriTreeList->SetOTUNames(D.MyOtuNames);
  D.MyOriTreeList->Add(std::move(T));
  // The tree's supports are median counts within a subsample, so their maximum is the replicates
  // per subsample and not the total.
  D.MyOriTreeList->SetMaxStats(FNumRepsPerSample);
  D.ValidReps = D.MyBootPartitionList ? static_cast<int32_t>(std::lround(D.MyBootPartitionList->GetTotalFrequency()))
                                      : FCalculator->GetNumCompletedReplicates();
  // Comes after FillResultTree, so that the summary takes the precision and length variance of the
  // final tree.
  UpdateLbsSummary();
  // The model of the support tree's fit on the whole alignment, for the
  // caption and the session; the first pass's in a double check.
  if (!FIsDoubleCheckRun) D.ModelInfo = std::make_unique<TModelInfo>(GetLbsModelInfo());
  if (D.DoLbsTimeEstimation)
    DoTimeEstimation();
  else if (FDoBootstrapReplicateTiming)
    DoTimingOnBootstrapReplicates();
  // Only the first pass writes these entries, so a double check does not add them a second time.
  if (IAnalysisSummarySink* S = D.GetAnalysisSummary(); S && !FIsDoubleCheckRun) {
    // The option line needs the wider interface; a sink without it still gets the values below.
    if (auto* Full = dynamic_cast<IAnalysisSummary*>(S))
      Full->AddOptionString(std::string("Source for Stopping Rules=") +
                            (UseLbsMeanForCutoffs.load() ? "mean BCL" : "median BCL"));
    S->AddCalculatedValue("Subsamples", std::to_string(FNumSubsamples));
    S->AddCalculatedValue("Replicates/subsample", std::to_string(FNumRepsPerSample));
    S->AddCalculatedValue("Subsample size (%)", fmt::format("{:.2f}%", FPercentOfSites));
    S->AddCalculatedValue("No. of Site Patterns", FormatFloatN(static_cast<long double>(FNumSiteConfigs), 0));
    S->AddCalculatedValue("Target Precision", fmt::format("{:.2f}", TargetPrecisionStdErr));
    S->AddCalculatedValue("Random Seed", std::to_string(FSeed));
    for (int32_t i = 0; i < FCalculator->Count(); ++i)
      S->AddCalculatedValue(fmt::format("Subsample #{} No. of Patterns/Sites", i + 1),
                            fmt::format("{}/{}", FormatFloatN(FCalculator->GetItem(i)->GetNumPatternsInSubsample(), 0),
                                        FormatFloatN(FCalculator->GetItem(i)->SubsampleLength(), 0)));
  }
}

// Fits the support tree on the whole alignment, then overlays the mean lengths, supports and
// precisions of the replicates. T receives the result and FResultTree a copy of it.
void TLittleBootstrapMLThread::FillResultTree(TTreeData& T) {
  const int32_t n = NumTaxa();
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  // The likelihood and model of the support tree on the whole alignment:
  // the replicates saw only subsamples.
  RestoreFullData();
  auto Start = std::make_unique<TTreeData>(n, true, false, false);
  for (int32_t k = 0; k < n - 1; ++k) Start->SetNode(k, FResultTree->GetNode(k));
  A.InitTree.reset();
  A.Model->SetParamsFromSeqs(*A.Seqs);
  // After a stop the finished replicates make a partial result: building
  // the support tree may not see the stop as its own, and its fit on the
  // whole alignment (minutes on large data) takes the stop at its first
  // check, so the run ends at once. The supports and lengths are the
  // replicates'; the user is told that the model was not fitted.
  const bool Stopped = Terminated();
  // Puts the analyzer's callbacks back on leaving the function, also when SetTreeData or a later
  // step throws. It holds copies taken before they are replaced, and does nothing unless the run
  // was stopped.
  struct TRestoreChecks {
    TMLTreeAnalyzer& A;
    TCheckCancelFunc Check, SubTask;
    bool Active;
    ~TRestoreChecks() {
      if (!Active) return;
      A.CheckCancel = std::move(Check);
      A.SubTaskCheckCancel = std::move(SubTask);
    }
  } Restore{A, A.CheckCancel, A.SubTaskCheckCancel, Stopped};
  if (Stopped) {
    A.CheckCancel = [](int32_t, const std::string&) { return true; };
    A.SubTaskCheckCancel = nullptr;
    A.Model->SetCheckCancel(nullptr);
    // The stop may have reached the analyzer and its model too (the
    // sub-task bar's Stop sticks in their flags).
    A.SetCancelled(false);
    A.Model->SetCancelled(false);
    FFinalFitStopped = true;
  }
  if (!A.SetTreeData(Start)) throw EZovaError("The support tree does not fit the data");
  A.ResetMLTree();
  A.Optimize();
  A.GetTreeData(T);
  // The fit gives the likelihood and model of the support tree; its lengths
  // are the replicates' means, their spread the standard errors.
  CalculateAvgBlens(T);
  if (!FIsInferTree) {
    // A given tree has no supports to show.
    T.SetIsStats(false);
    FResultTree = T.Clone();
    return;
  }
  T.SetIsStats(true);
  T.SetIsStatsStdDev(true);
  T.SetHasMeanBcl(true);
  for (int32_t i = 0; i < T.NumBranches(); ++i) T.SetStats(i, 0.0);
  // The optimised tree keeps the topology; its node numbering may differ,
  // so supports are found again by split.
  FCalculator->MarkValuesStale();
  FCalculator->Finalize(T);
  FMedianBootstrapValues = FCalculator->GetMedianBootstrapValues();
  const TArrayOfExt Avg = FCalculator->GetInternalNodeAvgBootstrapValues();
  // The precision step gets proportions, as in ComputeCurrentResult, while T is to hold raw
  // counts; a separate copy keeps the two scales apart.
  auto Tmp = T.Clone();
  for (int32_t i = 0; i < Tmp->NumBranches(); ++i) Tmp->SetStats(i, 0.0);
  for (size_t i = static_cast<size_t>(n); i < FMedianBootstrapValues.size(); ++i)
    Tmp->SetStats(static_cast<int32_t>(i), static_cast<double>(FMedianBootstrapValues[i]) / FNumRepsPerSample);
  FPrecisionValues = MaxRepsPerSample <= 1
                         ? FCalculator->ComputeBootstrapPrecisionFromAllReps(*Tmp, NumPrecisionIterations, false)
                         : FCalculator->ComputeBootstrapPrecisionFromSubsamples(*Tmp, NumPrecisionIterations,
                                                                                UseLbsMeanForCutoffs.load());
  // Nodes below n are the taxa, while the precision and mean lists start at the first internal
  // node: with 10 taxa, node 12 reads entry 2. The units differ as well: with 8 replicates per
  // subsample, a median of 6 is stored as 6, but a mean of 6 as 75 percent.
  for (size_t i = static_cast<size_t>(n); i < FMedianBootstrapValues.size(); ++i) {
    const int32_t v = static_cast<int32_t>(i);
    T.SetStats(v, static_cast<double>(FMedianBootstrapValues[i]));
    if (i - n < FPrecisionValues.size()) T.SetStatsStdDev(v, static_cast<double>(FPrecisionValues[i - n]));
    if (i - n < Avg.size()) T.SetMeanBcl(v, static_cast<double>(Avg[i - n]) / FNumRepsPerSample * 100.0);
  }
  FResultTree = T.Clone();
}

// Fills the initial fields with the values as they stand at the end of a pass. Needs the
// calculator last finalized on the tree that FPrecisionValues belongs to, since the two lists are
// paired by index.
void TLittleBootstrapMLThread::UpdateSummary(TLittleBootstrapsSummary& S) {
  S.MLAnalyzerVersion = MLTreeAnalyzer ? MLTreeAnalyzer->GetAnalyzerVersion() : -1;
  S.InitialNumReps = FNumRepsPerSample;
  S.InitialNumSamples = FNumSubsamples;
  S.InitialTargetPercentSitePatterns = FPercentOfSites;
  S.NumSitePatterns = FNumSiteConfigs;
  if (FCalculator && FCalculator->Count() > 0)
    S.InitialSubsampleSize = FCalculator->GetItem(FCalculator->Count() - 1)->SubsampleLength();
  if (FIsInferTree) {
    if (!FAvgBclHistory.empty()) S.AvgBcl = static_cast<double>(FAvgBclHistory.back());
    if (!FPercentBcl95History.empty()) S.PercentBcl_95 = static_cast<double>(FPercentBcl95History.back());
    // Stays at -1 when there are no precision values or none took part in the average.
    S.AvgPrecision_BCL95 = -1.0;
    if (!FPrecisionValues.empty()) {
      const TArrayOfExt Bcls = BclPercents(false);
      TLbsPrecisionTest P(Bcls, FPrecisionValues, TargetPrecisionStdErr);
      long double Mean = 0, Sd = 0;
      int32_t N = 0;
      P.AvgPrecisionMeetsTarget(Mean, Sd, N);
      if (N > 0) S.AvgPrecision_BCL95 = static_cast<double>(Mean);
    }
  }
  S.AvgNumConfigsUsed = ExpectedPatternsPerSubsample(FNumSiteConfigs, FPercentOfSites);
  if (!FFixedRepsPerSample && !FMadHistory.empty()) S.AvgBlensMeanSqErr = FMadHistory.back();
  if (FCalculator) S.MeanSitePatternsPerSample = FCalculator->GetMeanSitePatternsPerSample();
}

void TLittleBootstrapMLThread::FinalizeSummary(TLittleBootstrapsSummary& S) {
  S.FinalNumReps = FNumRepsPerSample;
  S.FinalNumSamples = FNumSubsamples;
  S.FinalSubsampleSize = 0;
  // Subsamples may differ in length, so the largest is reported; without a calculator it stays 0.
  for (int32_t i = 0; FCalculator && i < FCalculator->Count(); ++i)
    S.FinalSubsampleSize = std::max(S.FinalSubsampleSize, FCalculator->GetItem(i)->SubsampleLength());
  S.FinalTargetPercentSitePatterns = FPercentOfSites;
  S.NumSampleSizeIncreases = FSampleSizeMultiplier;
}

void TLittleBootstrapMLThread::UpdateLbsSummary() {
  // The double-check pass has a record of its own; the main one keeps the
  // first pass and takes the final values.
  UpdateSummary(FIsDoubleCheckRun ? FDoubleCheckSummary : FSummary);
  // After a first pass the initial and final values agree. If a double check then ends with 12
  // subsamples where the first pass had 10, the main record reads initial 10, final 12.
  FinalizeSummary(FSummary);
  FInfo->LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>(FSummary);
}

TStringList TLittleBootstrapMLThread::DblCheckSummaryStrings() const {
  return SummaryReport(FSummary, FDoubleCheckSummary);
}

// Drops the counts of the pass but keeps the analyzer, which returns to the full data. The
// histories and the result tree are not cleared here.
void TLittleBootstrapMLThread::Reset() {
  FIsFinalResult = false;
  FCalculator.reset();
  FTempCalculator.reset();
  FCurrentReplicate = 0;
  if (FInfo->MyBootPartitionList) FInfo->MyBootPartitionList->Reset();
  RestoreFullData();
}

}  // namespace zova
