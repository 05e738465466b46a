/*
 * Estimates branch lengths, the gamma shape or the Ts/Tv ratio of one fixed topology by fitting it
 * to larger and larger subsamples until the estimate settles or the full data is used. Each
 * iteration draws a subsample, upsamples it to the full number of sites, fits the tree and appends
 * its results to history lists. The stopping checks compare the newest entries of those lists, so
 * every iteration must add exactly one entry to each history before a check runs. At the end the
 * averaged tree and the model fit are stored in the analysis info, after the analyzer has been put
 * back on the whole alignment.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/stat_functions.h"
#include "mlanalysis/lbs_branch_lengths.h"
#include "mlanalysis/lbs_calculator.h"
#include "mlanalysis/lbs_thread_support.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

// The fixed-tree kinds: branch lengths, the gamma shape or the Ts/Tv ratio
// of one given tree from growing subsamples.

namespace zova {

// Fits the model and the branch lengths of Topology to one weighted set of sequences and returns
// the log likelihood. The analyzer takes over Seqs but gets only the address of Weights, so the
// caller keeps that table alive while the analyzer works with it; the thread passes a member for
// this.
long double FitFixedTreeReplicate(TMLTreeAnalyzer& A, std::unique_ptr<TStringList> Seqs, const PArrayOfInt& Weights,
                                  const TTreeData& Topology, TTreeData& Fitted, TModelInfo& Fit) {
  const int32_t n = Topology.NoOfOTUs();
  // The likelihood tree refers to the sequences: it goes before they do.
  A.MLTree.reset();
  A.InitTree.reset();
  A.Seqs = std::move(Seqs);
  // Weights and sequences are both in place before the model derives its parameters, and the tree
  // is set only after that, so the optimization starts from this replicate's data and not from the
  // previous one's.
  A.Model->SetBootTable(&Weights);
  A.Model->SetParamsFromSeqs(*A.Seqs);
  auto Start = std::make_unique<TTreeData>(n, true, false, false);
  // A rooted binary tree of n taxa has n - 1 internal nodes, which fix the topology. Lengths
  // stored in Topology are not handed over, so they have no say in the fit.
  for (int32_t k = 0; k < n - 1; ++k) Start->SetNode(k, Topology.GetNode(k));
  if (!A.SetTreeData(Start)) throw EZovaError("The tree does not fit the data");
  A.ResetMLTree();
  A.Optimize();
  A.GetTreeData(Fitted);
  A.GetModelInfo(Fit);
  return A.GetLogLikelihood();
}

// Writes a log row with the statistics of the run's kind. With Stats false, or before there is a
// subsample or a finished iteration, the row gets no columns. The gamma history serves as the sign
// of a finished iteration because it grows for every kind, not only for gamma runs.
void TLittleBootstrapMLThread::UpdateUserTreeLog(const std::string& Message, bool Stats) {
  const int64_t Sites = CurrentSubsampleSites();
  const TDistTreeDlgOption Kind = FInfo->InitialUsrOperation;
  TLbsUserTreeColumns C;
  const bool Show = Stats && (Sites > 0 || !FGammaHistory.empty());
  if (Show) {
    auto Last = [](const std::vector<double>& V) { return V.empty() ? 0.0 : V.back(); };
    auto Change = [](const std::vector<double>& V) {
      return V.size() < 2 ? 0.0 : PercentDifference(V.back(), V[V.size() - 2]);
    };
    if (Kind == dtdoLbsGamma) {
      // The fifth column is the mean over all fits of the run so far, the sixth only the latest
      // iteration's value, and the seventh the change between the last two iterations (0 while
      // there is just one).
      std::vector<double> All;
      for (const TModelInfo& m : FReplicateFits) All.push_back(m.Gamma);
      C.Fifth = fmt::format("{:8.4f}", LbsThreadMean(All));
      C.Sixth = fmt::format("{:8.4f}", Last(FGammaHistory));
      C.Seventh = fmt::format("{:11.4f}%", Change(FGammaHistory));
    } else if (Kind == dtdoLbsTsTvBias) {
      // A ratio without a value is written n/a, and so is a change from or to one.
      std::vector<double> All;
      for (const TModelInfo& m : FReplicateFits) All.push_back(m.R);
      const std::vector<double>& H = FTsTvHistory;
      const double Mean = LbsTsTvMean(All), Cur = H.empty() ? 0.0 : H.back();
      // With fewer than two entries there is nothing to compare and a change of 0 is shown. With
      // two, both need a value, as a percentage from or to a missing ratio has no meaning.
      const bool Changed = H.size() < 2 || (HasTsTvRatio(Cur) && HasTsTvRatio(H[H.size() - 2]));
      C.Fifth = fmt::format("{:>8}", TsTvText(Mean, 4));
      C.Sixth = fmt::format("{:>8}", TsTvText(Cur, 4));
      C.Seventh = Changed ? fmt::format("{:11.4f}%", Change(H)) : fmt::format("{:>12}", "n/a");
    } else {
      C.Fifth = Kind == dtdoLbsTiming ? std::string() : fmt::format("{:8.4f}", Last(FBLenSumHistory));
      C.Sixth = fmt::format("{:12.8f}", Last(FMadHistory));
      C.Seventh = fmt::format("{:12.8f}",
                              FMadHistory.size() < 2 ? 0.0 : FMadHistory.back() - FMadHistory[FMadHistory.size() - 2]);
    }
  }
  // The replicate counter restarts with each iteration, so the product gives the running total:
  // one replicate in iteration 3 shows as 3.
  FLog.AddUserTreeRow(Message, Sites, FReplicateCount * FUserTreeIteration, Show ? &C : nullptr);
}

// Runs the whole analysis: prepare the analyzer and the tree, fit once at the initial size, then
// alternate between the stopping check and a larger subsample. Ends by finalizing the result.
// Cancelling and unusable trees leave through exceptions, and IsSuccess is set only when
// everything before it has finished.
void TLittleBootstrapMLThread::DoAdaptiveUserTreeAnalysis() {
  const TDistTreeDlgOption Kind = FInfo->InitialUsrOperation;
  FUserTreeIteration = 1;
  UpdateRunStatusInfo("Status", "Initializing...");
  PreInitialize();
  if (!FAnalyzerReady) {
    if (!Initialize()) throw EZovaError("Failed to initialize TLittleBootstrapMLThread");
    FAnalyzerReady = true;
  }
  const bool HasUserTree = FInfo->MyOriTreeList && FInfo->MyOriTreeList->NoOfTrees() > 0;
  // The gamma shape and the Ts/Tv ratio hardly depend on the topology: a
  // neighbor-joining tree serves when the user gave none.
  std::unique_ptr<TTreeData> Automatic;
  if (!HasUserTree && Kind != dtdoLbsAnalyzeTree)
    Automatic = MLTreeAnalyzer->MakeNJTreeForModelTestOrLBSParamsEstimation(!FInfo->isAminoAcid());
  // A branch-length run without a user tree ends here, because its lengths belong to a given
  // topology and no automatic tree is built for it.
  if (!HasUserTree && !Automatic) throw EZovaError("The analysis of a fixed tree needs a tree");
  // User refers to the automatic tree or to the one in the list. FinalizeUserTree empties that
  // list, so User must not be read after it; the loop works on the copy in FResultTree.
  const TTreeData& User = Automatic ? *Automatic : *FInfo->MyOriTreeList->Items(0);
  if (User.NoOfOTUs() != NumTaxa()) throw EZovaError("The tree does not hold the taxa of the data");
  FResultTree = std::make_unique<TTreeData>(NumTaxa(), true, true, false);
  for (int32_t k = 0; k < NumTaxa() - 1; ++k) FResultTree->SetNode(k, User.GetNode(k));
  if (User.isBLen())
    for (int32_t i = 0; i < User.NumBranches(); ++i) FResultTree->SetBLen(i, User.GetBLen(i));
  UpdateUserTreeLog(Automatic ? "Using an automatic (NJ) tree" : "Using the user tree", false);
  // The number of sizes needed to reach 100 %: an initial 30 % gives 3.33, rounded up to 4 (30,
  // 60, 90, 100). Subtracting 1e-9 keeps rounding noise on an exact 4 from making it 5, and the
  // lower bound on the divisor prevents a division by zero.
  FMaxIterations = std::max(1, static_cast<int32_t>(std::ceil(100.0 / std::max(FInitialPercentOfSites, 1e-9) - 1e-9)));
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  // Each replicate is upsampled to the full number of sites, so the analyzer is told that number
  // and not the length of the subsample.
  A.SetIsLittleBootstrap(true, FNumSites);
  A.BootTableNoOfSites = static_cast<int32_t>(FNumSites);
  A.ProgressDlg = nullptr;
  FSampleSizeMultiplier = 0;
  SetStatus("Computing branch lengths (1)");
  if (MyCheckCancel(0, "Doing initial iteration")) throw EAbort("user cancelled");
  DoUserTreeIteration();
  bool Converged = false;
  while (true) {
    // No check follows the first iteration, since there is no earlier estimate to compare with.
    // Unless the first size was already the full data, a second one always runs.
    if (FSampleSizeMultiplier > 0) {
      switch (Kind) {
        case dtdoLbsAnalyzeTree:
          Converged = !CheckContinueIteratingBlens();
          break;
        case dtdoLbsGamma:
          Converged = !CheckIncreaseSampleSize(true);
          break;
        case dtdoLbsTsTvBias:
          Converged = !CheckIncreaseSampleSize(false);
          break;
        default:
          throw EZovaError("Developer error - unexpected operation type");
      }
    }
    // The check comes before this test, so an iteration on the full data is still judged before
    // the loop ends.
    if (Converged || LbsReachedFull(FPercentOfSites)) break;
    UpdateLog("Increasing the # of sites");
    ++FSampleSizeMultiplier;
    // Sizes are multiples of the initial one, not of the previous one: 30 % goes to 60, 90 and
    // then 120, which is capped at 100. The counter is raised first, so counter 1 means twice the
    // initial size.
    FPercentOfSites =
        std::min(100.0, static_cast<double>(static_cast<float>((FSampleSizeMultiplier + 1) * FInitialPercentOfSites)));
    UpdateLog(fmt::format("New target pattern usage is {:.2f}%", FPercentOfSites));
    if (LbsReachedFull(FPercentOfSites)) UpdateUserTreeLog("Full data will be analyzed with a single sample", false);
    UpdateRunStatusInfo("Subsample size (%)", fmt::format("{:.2f}", FPercentOfSites));
    ++FUserTreeIteration;
    SetStatus(fmt::format("Computing branch lengths ({})", FSampleSizeMultiplier + 1));
    DoUserTreeIteration();
  }
  if (!Converged) {
    UpdateLog("Cannot further increase the sample size");
    FMessages.Add(
        "Variance of branch lengths has not coalesced and cannot increase the sample size because the full data has "
        "been used");
  }
  if (Kind == dtdoLbsAnalyzeTree) EstimateBranchLengthErrors();
  FinalizeUserTree();
  IsSuccess = true;
}

// Runs one iteration at the current size: new subsample, one replicate, then the averages and
// histories. The averaging relies on the replicate having been appended to the lists.
void TLittleBootstrapMLThread::DoUserTreeIteration() {
  CheckCancel();
  // A fresh subsample at the current size for this iteration's replicate.
  FCalculator = std::make_unique<TLittleBootstrapCalculator>(NumTaxa(), 1, 1, FRandom);
  FCalculator->OnLog = [this](const std::string& Line) { UpdateLog(Line); };
  FCalculator->GetItem(0)->InitSubsampleData(*FOrigSeqs, static_cast<int32_t>(FNumSiteConfigs), FPercentOfSites);
  // The averaging reads this many entries from the end of each length list, so the count must
  // cover the new subsample's replicates alone.
  FReplicateCount = 0;
  AnalyzeUserTreeReplicate();
  CalculateAvgBlensForUserTree();
}

// Upsamples the current subsample, fits the fixed tree to it and appends the fit and its edge
// lengths to the run's lists. It does not reset the replicate counter, so repeated calls add
// further replicates of the same subsample.
void TLittleBootstrapMLThread::AnalyzeUserTreeReplicate() {
  CheckCancel();
  const TDistTreeDlgOption Kind = FInfo->InitialUsrOperation;
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  TLittleBootstrapSubSampleData& Rec = *FCalculator->GetItem(0);
  // Kept in a member because the model is given the table's address and not a local copy.
  FBootTable = Rec.DoBruteForceUpsample(static_cast<int32_t>(FNumSites));
  ++FReplicateCount;
  ++FCurrentReplicate;
  UpdateRunStatusInfo("Progress", fmt::format("Iteration #{} (of {} possible)", FUserTreeIteration, FMaxIterations));
  UpdateRunStatusInfo("Status", Kind == dtdoLbsGamma      ? "Computing Gamma"
                                : Kind == dtdoLbsTsTvBias ? "Computing TS/TV bias"
                                                          : "Computing branch lengths");
  TModelInfo Fit;
  Fit.DataType = FInfo->isAminoAcid() ? "Protein" : "DNA";
  FitFixedTreeReplicate(A, Rec.GetSeqDataSample(), FBootTable, *FResultTree, *FReplicateTree, Fit);
  CheckCancel();
  FReplicateFits.push_back(Fit);
  FIterationGammaValues.push_back(Fit.Gamma);
  FIterationTsTvValues.push_back(Fit.R);
  if (FInfo->MyBootPartitionList) FInfo->MyBootPartitionList->Add(FReplicateTree->NodeArray(), 0.0);
  // Branch lengths by unrooted edge: the two branches at the root are one edge.
  const std::vector<std::string> Keys = LbsEdgeKeys(*FReplicateTree);
  // The edges come from the result tree, whose topology stays the same, so index e means the same
  // edge in every replicate even if the fitted tree numbers its branches differently.
  const std::vector<std::string> Edges = LbsDistinctEdges(LbsEdgeKeys(*FResultTree));
  if (FBLenLists.empty()) FBLenLists.resize(Edges.size());
  for (size_t e = 0; e < Edges.size(); ++e) {
    double Len = 0;
    // Both root branches carry the same key and are added up: 0.02 and 0.03 become one edge of
    // 0.05. Each list gets one value per replicate, which keeps them all equally long.
    for (size_t v = 0; v < Keys.size(); ++v)
      if (Keys[v] == Edges[e]) Len += FReplicateTree->GetBLen(static_cast<int32_t>(v));
    FBLenLists[e].push_back(Len);
  }
  // Progress counts iterations, not replicates: iteration 2 of 4 is 50 %. Extra replicates within
  // an iteration leave it unchanged.
  const int32_t Percent = static_cast<int32_t>(std::lround(100.0 * FUserTreeIteration / FMaxIterations));
  if (MyCheckCancel(std::min(100, Percent),
                    fmt::format("Iteration No. {} (of {} possible)", FUserTreeIteration, FMaxIterations)))
    throw EAbort("user cancelled");
}

// Closes an iteration by adding one entry to each of the four histories, whatever the kind, so
// that equal indexes mean the same iteration. The per-iteration gamma and Ts/Tv values are cleared
// once averaged, or they would leak into the next mean.
void TLittleBootstrapMLThread::CalculateAvgBlensForUserTree() {
  CheckCancel();
  const TDistTreeDlgOption Kind = FInfo->InitialUsrOperation;
  FGammaHistory.push_back(LbsThreadMean(FIterationGammaValues));
  FIterationGammaValues.clear();
  FTsTvHistory.push_back(LbsTsTvMean(FIterationTsTvValues));
  FIterationTsTvValues.clear();
  const double Sum = AverageLastReplicates();
  FBLenSumHistory.push_back(Sum);
  // Compares the last two entries of each length list. With one replicate per iteration these are
  // the current and the previous iteration.
  FMadHistory.push_back(CalculateMeanAbsoluteDeviation());
  if (Kind == dtdoLbsAnalyzeTree)
    UpdateRunStatusInfo("Mean Abs Diff of Blens", fmt::format("{:.8f}", FMadHistory.back()));
  else if (Kind == dtdoLbsGamma)
    UpdateRunStatusInfo("Current Gamma", fmt::format("{:.2f}", FGammaHistory.back()));
  else if (Kind == dtdoLbsTsTvBias)
    UpdateRunStatusInfo("Current TS/TV", TsTvText(FTsTvHistory.back(), 2));
  if (FIsFinalResult) return;
  if (Kind == dtdoLbsGamma || Kind == dtdoLbsTsTvBias)
    UpdateUserTreeLog("Calculated parameters", true);
  else
    UpdateLog("Calculated mean branch lengths");
}

// Writes mean lengths and standard errors into the result tree and returns the sum of the means,
// which is the tree's total length. Each list must hold at least FReplicateCount values, or the
// range taken from its end would start before its beginning.
double TLittleBootstrapMLThread::AverageLastReplicates() {
  // The last iteration's replicates give the tree its lengths, and their
  // spread the lengths' standard errors.
  const std::vector<std::string> Keys = LbsEdgeKeys(*FResultTree);
  const std::vector<std::string> Edges = LbsDistinctEdges(Keys);
  TTreeData& T = *FResultTree;
  T.SetIsBLen(true);
  T.SetIsSE(true);
  double Sum = 0;
  for (size_t e = 0; e < Edges.size() && e < FBLenLists.size(); ++e) {
    const std::vector<double> Values(FBLenLists[e].end() - static_cast<std::ptrdiff_t>(FReplicateCount),
                                     FBLenLists[e].end());
    double Mean = 0, Var = 0;
    LbsMeanAndVariance(Values, Mean, Var);
    // A variance of rounding noise, or one slightly below zero, gives a standard error of 0 and
    // not a meaningless root or NaN.
    const double Se = static_cast<float>(Var) > LbsThreadEps ? std::sqrt(Var) : 0.0;
    Sum += Mean;
    LbsSetEdgeLength(T, Keys, Edges[e], Mean, Se);
  }
  return Sum;
}

void TLittleBootstrapMLThread::EstimateBranchLengthErrors() {
  // One replicate per iteration tells nothing of the lengths' spread (its
  // standard errors would all be 0): the final subsample gets replicates
  // enough for one, and the tree their mean lengths and standard deviations.
  const int32_t Wanted = !FInfo->UseAdaptiveRepsPerSample && FInfo->NumRepsPerSubSample >= 2
                             ? FInfo->NumRepsPerSubSample
                             : LbsBLenErrorReplicates;
  if (FReplicateCount >= Wanted) return;
  UpdateLog(fmt::format("Estimating standard errors of branch lengths from {} replicates", Wanted));
  while (FReplicateCount < Wanted) AnalyzeUserTreeReplicate();
  // Called directly and not through CalculateAvgBlensForUserTree, so the histories get no extra
  // entry. The counter ran on from the final iteration's own replicate, which is therefore part of
  // the average.
  AverageLastReplicates();
}

// The mean relative change of the edge lengths between the last two replicates. Edges going from
// 0.10 to 0.11 and from 0.20 to 0.20 changed by 0.1 and 0, giving 0.05, or 5 %. Returns 0 when
// there is no earlier replicate.
double TLittleBootstrapMLThread::CalculateMeanAbsoluteDeviation() const {
  if (FBLenLists.empty() || FBLenLists[0].size() < 2) return 0.0;
  const size_t L = FBLenLists[0].size() - 1;
  std::vector<double> Changes;
  for (const std::vector<double>& b : FBLenLists) {
    if (b.size() <= L) continue;
    const double Cur = b[L], Prev = b[L - 1];
    // An edge whose previous length was practically zero is left out, because dividing by it would
    // blow up the mean.
    if (std::fabs(static_cast<float>(Prev)) > LbsThreadEps) Changes.push_back(std::fabs(Cur - Prev) / Prev);
  }
  return LbsThreadMean(Changes);
}

// Returns true while the branch lengths still need a larger subsample. Settled means two things at
// once: the total length is close to the previous iteration's, and the mean relative change per
// edge is small.
bool TLittleBootstrapMLThread::CheckContinueIteratingBlens() {
  if (FNumRepsPerSample >= MaxRepsPerSample) {
    UpdateLog(fmt::format("Max reps/sample ({}) reached. Cannot add more", MaxRepsPerSample));
    return false;
  }
  // With a fixed number of replicates the lengths are not compared at all, and the run goes on
  // until the full data is reached.
  if (FFixedRepsPerSample) return true;
  const size_t t = FMadHistory.size();
  if (t < 2) return true;
  const double Cur = FMadHistory[t - 1], Prev = FMadHistory[t - 2];
  const double SumCur = FBLenSumHistory[t - 1], SumPrev = FBLenSumHistory[t - 2];
  // The first entry of this history is the 0 of an iteration without a predecessor. With only two
  // entries the comparison would report an increase from that placeholder.
  if (t > 2) {
    if (Cur < Prev - LbsThreadEps)
      UpdateLog(fmt::format("Mean Abs Diff of Blens decreased ({:.2f}% -> {:.2f}%)", Prev * 100, Cur * 100));
    else if (Cur > Prev + LbsThreadEps)
      UpdateLog(fmt::format("Mean Abs Diff of Blens increased ({:.2f}% -> {:.2f}%)", Prev * 100, Cur * 100));
    else
      UpdateLog(fmt::format("Mean Abs Diff of BLens unchanged ({:.2f}%)", Cur * 100));
  }
  if (SumCur < SumPrev - LbsThreadEps)
    UpdateLog(fmt::format("Sum of Blens decreased ({:.4f} -> {:.4f})", SumPrev, SumCur));
  else if (SumCur > SumPrev + LbsThreadEps)
    UpdateLog(fmt::format("Sum of Blens increased ({:.4f} -> {:.4f})", SumPrev, SumCur));
  else
    UpdateLog(fmt::format("Sum of BLens unchanged ({:.4f})", SumCur));
  // Two sums that are both practically zero are reported as 0 % apart, because a percentage of
  // almost nothing would be misleading.
  const double Diff =
      SumCur < 1e-6 - LbsThreadEps && SumPrev < 1e-6 - LbsThreadEps ? 0.0 : PercentDifference(SumCur, SumPrev);
  const bool SumsClose = ValuesAreClose(SumCur, SumPrev, static_cast<float>(0.01), 1e-8);
  const bool MadSmall = Cur < static_cast<double>(static_cast<float>(0.025)) - LbsThreadEps;
  UpdateLog(fmt::format("sum of blens {}stabilized ({:.2f}% diff) {:.4f} vs {:.4f}", SumsClose ? "" : "NOT ", Diff,
                        SumCur, SumPrev));
  UpdateLog(fmt::format("blens Mean Abs Diff {}stabilized {:.2f}%", MadSmall ? "" : "NOT ", Cur * 100));
  // The sum alone could hide movement: edges going from 0.1 and 0.2 to 0.2 and 0.1 keep the sum at
  // 0.3, yet their mean relative change is 0.75, far above the limit of 0.025.
  const bool Continue = !(SumsClose && MadSmall);
  if (Continue) UpdateLog("Continue attempting to stabilize blens Mean Abs Diff");
  return Continue;
}

// Decides for gamma or Ts/Tv whether a larger subsample is needed; true means go on. Only the last
// two iterations are compared, but at least three must exist first.
bool TLittleBootstrapMLThread::CheckIncreaseSampleSize(bool Gamma) {
  if (LbsReachedFull(FPercentOfSites)) {
    UpdateLog("Max sample size reached. Cannot add more");
    return false;
  }
  const std::vector<double>& H = Gamma ? FGammaHistory : FTsTvHistory;
  if (H.size() < 3) return true;
  const double Cur = H.back(), Prev = H[H.size() - 2];
  const char* Name = Gamma ? "Gamma" : "TS/TV";
  if (!Gamma && !(HasTsTvRatio(Cur) && HasTsTvRatio(Prev))) {
    // Under frequencies without purines or pyrimidines no transversion can
    // occur: a ratio without a value on both sides has nothing to settle.
    const bool Neither = !HasTsTvRatio(Cur) && !HasTsTvRatio(Prev);
    UpdateLog(fmt::format("TS/TV {} ({} vs {})", Neither ? "n/a: no transversion can occur" : "NOT stabilized",
                          TsTvText(Cur, 8), TsTvText(Prev, 8)));
    if (!Neither) UpdateLog("Increasing sample size to stabilize mean TS/TV");
    // When only one of the two has a value the estimate is still moving, so the sample grows. This
    // return also keeps ratios without a value out of the arithmetic below.
    return !Neither;
  }
  if (Cur < Prev - LbsThreadEps)
    UpdateLog(fmt::format("{} decreased ({:.8f} -> {:.8f})", Name, Prev, Cur));
  else if (Cur > Prev + LbsThreadEps)
    UpdateLog(fmt::format("{} increased ({:.8f} -> {:.8f})", Name, Prev, Cur));
  else
    UpdateLog(fmt::format("{} unchanged ({:8f})", Name, Cur));
  const double Diff = PercentDifference(Cur, Prev);
  const bool Close = ValuesAreClose(Cur, Prev, static_cast<float>(0.01), 1e-4);
  UpdateLog(fmt::format("{} {}stabilized ({:.1f}% diff) {:.8f} vs {:.8f}", Name, Close ? "" : "NOT ", Diff, Cur, Prev));
  if (!Close)
    UpdateLog(Gamma ? "Increasing sample size to stabilize Gamma" : "Increasing sample size to stabilize mean TS/TV");
  return !Close;
}

// Builds the model description of the run. It starts from the analyzer's current model, so fields
// not overwritten below keep what the analyzer reports, and without any fits that is the whole
// answer.
TModelInfo TLittleBootstrapMLThread::GetLbsModelInfo() const {
  TModelInfo M;
  M.DataType = FInfo->isAminoAcid() ? "Protein" : "DNA";
  if (MLTreeAnalyzer) MLTreeAnalyzer->GetModelInfo(M);
  if (FReplicateFits.empty()) return M;
  // Fits of different iterations come from different subsample sizes, so they are not averaged;
  // the latest one, from the largest size, stands for the run.
  if (FUserTreeIteration > 1) {
    // The estimate of the final iteration.
    const TModelInfo& Last = FReplicateFits.back();
    M.LnL = Last.LnL;
    M.AICc = Last.AICc;
    M.BIC = Last.BIC;
    M.Gamma = Last.Gamma;
    M.Invar = Last.Invar;
    M.R = Last.R;
    M.Matrix = Last.Matrix;
    M.Rate = Last.Rate;
    return M;
  }
  const double n = static_cast<double>(FReplicateFits.size());
  // The sums must start from zero, as M still holds the analyzer's values at this point.
  M.LnL = M.AICc = M.BIC = M.Gamma = M.Invar = 0;
  M.Matrix = {};
  M.Rate = {};
  std::vector<double> Ratios;
  for (const TModelInfo& f : FReplicateFits) Ratios.push_back(f.R);
  // The ratio is averaged separately because a fit may have none, which a plain sum could not
  // represent; the loop below therefore leaves R alone.
  M.R = LbsTsTvMean(Ratios);
  // Each fit adds its share of the mean: log likelihoods of -1000 and -1010 add -500 and -505,
  // giving -1005.
  for (const TModelInfo& f : FReplicateFits) {
    M.LnL += f.LnL / n;
    M.AICc += f.AICc / n;
    M.BIC += f.BIC / n;
    M.Gamma += f.Gamma / n;
    M.Invar += f.Invar / n;
    for (size_t i = 0; i < M.Matrix.size(); ++i)
      for (size_t j = 0; j < M.Matrix[i].size(); ++j) M.Matrix[i][j] += f.Matrix[i][j] / n;
    for (size_t k = 0; k < M.Rate.size(); ++k) M.Rate[k] += f.Rate[k] / n;
  }
  return M;
}

// Stores the result in the analysis info and puts the analyzer back on the whole alignment. The
// flag set below makes a second call return at once. The last test for cancelling comes before
// anything is replaced, so a cancelled run leaves the tree list as it was.
void TLittleBootstrapMLThread::FinalizeUserTree() {
  if (FIsFinalResult) return;
  if (Canceled()) throw EAbort("user cancelled");
  UpdateLog("Finalized subsampling analysis");
  FIsFinalResult = true;
  SetStatus("Preparing display");
  OnProgress(100);
  const TDistTreeDlgOption Kind = FInfo->InitialUsrOperation;
  TAnalysisInfo& D = *FInfo;
  // The model fit of the run, then the analyzer back on the whole alignment
  // with the tree and its averaged lengths.
  auto Fit = std::make_unique<TModelInfo>(GetLbsModelInfo());
  RestoreFullData();
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  auto Start = std::make_unique<TTreeData>(NumTaxa(), true, false, false);
  Start->Assign(*FResultTree);
  // The previous starting tree is dropped and the model parameters are taken from the full
  // sequences before the averaged tree is set.
  A.InitTree.reset();
  A.Model->SetParamsFromSeqs(*A.Seqs);
  if (!A.SetTreeData(Start)) throw EZovaError("The tree does not fit the data");
  D.SetMyBootReps(FUserTreeIteration);
  D.NoOfReps = D.GetMyBootReps();
  D.NumSitePatterns = FNumSiteConfigs;
  D.NumRepsPerSubSample = FNumRepsPerSample;
  D.NumSubSamples = FNumSubsamples;
  D.PercentSitesPerSubSample = FPercentOfSites;
  D.NumSitesPerSubSample = FCalculator ? FCalculator->GetItem(0)->SubsampleLength() : 0;
  // The list takes ownership of this copy, so FResultTree stays with the thread. The tree's value
  // becomes the sum of its branch lengths.
  auto T = std::make_unique<TTreeData>(NumTaxa(), true, true, false);
  T->Assign(*FResultTree);
  T->SetIsStats(false);
  T->SetIsStatsStdDev(false);
  double Sum = 0;
  for (int32_t i = 0; i < T->NumBranches(); ++i) Sum += T->GetBLen(i);
  T->SetValue(Sum);
  if (!D.MyOriTreeList) D.SetMyOriTreeList(std::make_unique<TTreeList>());
  // Read before the list is emptied and set again after the new tree is in, so that the user's
  // choice of a rooted tree survives the replacement.
  const bool Rooted = D.MyOriTreeList->isRooted();
  D.MyOriTreeList->DeleteAll();
  D.MyOriTreeList->SetOTUNames(D.MyOtuNames);
  D.MyOriTreeList->Add(std::move(T));
  D.MyOriTreeList->SetIsRooted(Rooted);
  // With a partition list the number of valid replicates is its total frequency, rounded because
  // it is a floating-point value; otherwise each iteration counts as one.
  D.ValidReps = D.MyBootPartitionList ? static_cast<int32_t>(std::lround(D.MyBootPartitionList->GetTotalFrequency()))
                                      : FUserTreeIteration;
  UpdateLbsSummary();
  D.ModelInfo = std::move(Fit);
  if (IAnalysisSummarySink* S = D.GetAnalysisSummary()) {
    // Option strings need the full summary interface. A simpler sink fails the cast and just gets
    // the calculated values below.
    if (auto* Full = dynamic_cast<IAnalysisSummary*>(S))
      Full->AddOptionString(std::string("Source for Stopping Rules=") + (Kind == dtdoLbsGamma ? "mean Gamma"
                                                                         : Kind == dtdoLbsTsTvBias
                                                                             ? "mean TS/TV"
                                                                             : "mean MAD of blens"));
    S->AddCalculatedValue("Subsample size (%)", fmt::format("{:.2f}%", FPercentOfSites));
    S->AddCalculatedValue("No. of Site Patterns", FormatFloatN(static_cast<long double>(FNumSiteConfigs), 0));
    S->AddCalculatedValue("Random Seed", std::to_string(FSeed));
    if (FCalculator)
      S->AddCalculatedValue("Subsample #1 No. of Patterns/Sites",
                            fmt::format("{}/{}", FormatFloatN(FCalculator->GetItem(0)->GetNumPatternsInSubsample(), 0),
                                        FormatFloatN(FCalculator->GetItem(0)->SubsampleLength(), 0)));
  }
}

}  // namespace zova
