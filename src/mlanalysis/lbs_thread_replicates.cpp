#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "mlanalysis/lbs_calculator.h"
#include "mlanalysis/lbs_thread_support.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

// One pass of a run and its replicates: the initial batch, replicates added
// to every subsample, subsamples added until the support settles.

namespace zova {

bool TLittleBootstrapMLThread::DoSearch() {
  if (!FIsInferTree && FInfo->MyUserNewickTree.empty() &&
      !(FInfo->MyOriTreeList && FInfo->MyOriTreeList->NoOfTrees() > 0))
    throw EZovaError(MsgLbsTimingNeedsTree);
  PreInitialize();
  if (!FAnalyzerReady) {
    if (!Initialize()) throw EZovaError("Failed to initialize TLittleBootstrapMLThread");
    FAnalyzerReady = true;
  }
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  A.FSearchLevel = 1;
  A.SetIsLittleBootstrap(true, FNumSites);
  A.BootTableNoOfSites = static_cast<int32_t>(FNumSites);
  A.ProgressDlg = nullptr;
  if (!FIsInferTree) TakeGivenTree();
  StartPassProgress();
  for (int32_t i = 0; i < FCalculator->Count(); ++i)
    FCalculator->GetItem(i)->InitSubsampleData(*FOrigSeqs, static_cast<int32_t>(FNumSiteConfigs), FPercentOfSites);
  UpdateRunStatusInfo("Progress", fmt::format("Replicate No. {} of {} (subsample 1)", FCurrentReplicate,
                                              FNumSubsamples * FNumRepsPerSample));
  UpdateRunStatusInfo("Subsamples", std::to_string(FNumSubsamples));
  UpdateRunStatusInfo("Replicates/subsample", std::to_string(FNumRepsPerSample));
  UpdateRunStatusInfo("Subsample size (%)", fmt::format("{:.2f}", FPercentOfSites));
  if (FAvgBclHistory.empty()) {
    UpdateRunStatusInfo("Avg BCL", "calculating...");
    UpdateRunStatusInfo("% BCL-95", "calculating...");
  }
  DoInitialBatch();
  CheckCancel();
  ComputeCurrentResult();
  for (int32_t k = 0; k < 5 && CheckAddMoreReps(false); ++k) DoAddRepToEachSample();
  CheckCancel();
  if (!FIsInferTree)
    for (int32_t i = 0; i < FNumSubsamples; ++i) CalculateAvgVarianceForSample(i);
  AddSubsamplesUntilStable();
  bool More = FDoDoubleCheck;
  if (More && LbsReachedFull(FPercentOfSites)) {
    UpdateLog("Full data used. Cannot increase sample size");
    More = false;
  }
  if (More) return false;
  Finalize();
  IsSuccess = true;
  return !FDoDoubleCheck;
}

void TLittleBootstrapMLThread::DoInitialBatch() {
  std::vector<int32_t> Samples;
  for (int32_t s = 0; s < FNumSubsamples; ++s) Samples.insert(Samples.end(), static_cast<size_t>(FNumRepsPerSample), s);
  SetStep(FStep);
  // The running support after each subsample's last replicate.
  RunReplicates(Samples, [this](size_t k) {
    if ((k + 1) % static_cast<size_t>(FNumRepsPerSample) == 0) ComputeTempBcl();
  });
  FStep = "Optimizing replicates per sample";
  FOpenEnded = true;
}

void TLittleBootstrapMLThread::AddSubsamplesUntilStable() {
  bool Add = !FIsDoubleCheckRun && FNumSubsamples < MaxSubsamples;
  if (FIsDoubleCheckRun && FIsInferTree) CheckBclStablized();
  if (Add) {
    FStep = FFixedNumSubsamples ? "Adding sub samples to reach max reps"
            : FIsInferTree      ? "Adding sub samples to stabilize avg BCL"
                                : "Adding sub samples to stabilize blen variance";
    UpdateLog(FStep);
  }
  if (Add && !FIsInferTree) {
    // The given tree: subsamples until the mean branch-length variance of
    // the newest one settles.
    if (!AddSubsample()) throw EAbort("user canceled");
    ComputeCurrentResult();
    while (CheckAddSubsamples()) {
      AddSubsample();
      ComputeCurrentResult();
    }
    CheckCancel();
    return;
  }
  while (Add) {
    if (!AddSubsample()) throw EAbort("user canceled");
    ComputeCurrentResult();
    for (int32_t k = 0; k < 5 && CheckAddMoreReps(false); ++k) DoAddRepToEachSample();
    const bool Stable = CheckBclStablized();
    Add = FFixedNumSubsamples || !Stable;
    if (FNumSubsamples >= MaxSubsamples) Add = false;
    CheckCancel();
    if (Stable && !CheckTargetPrecisionStdErr(false, 95)) {
      if (FNumRepsPerSample < MaxRepsPerSample) DoAddRepToEachSample();
      while (CheckAddMoreReps(true)) DoAddRepToEachSample();
    }
    while (!CheckTargetPrecisionStdErr(true, 0) && FNumRepsPerSample < MaxRepsPerSample) DoAddRepToEachSample();
  }
}

void TLittleBootstrapMLThread::RunReplicate(int32_t SampleIndex) {
  CheckCancel();
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  TLittleBootstrapSubSampleData& Rec = *FCalculator->GetItem(SampleIndex);
  FBootTable = Rec.DoBruteForceUpsample(static_cast<int32_t>(FNumSites));
  // The likelihood tree refers to the sequences: it goes before they do.
  A.MLTree.reset();
  A.InitTree.reset();
  A.Seqs = Rec.GetSeqDataSample();
  A.Model->SetBootTable(&FBootTable);
  A.Model->SetParamsFromSeqs(*A.Seqs);
  A.RandomSeed = static_cast<int32_t>(Rec.DrawRandom()() >> 1);
  ++FCurrentReplicate;
  const int32_t Planned = std::max(FCurrentReplicate, FNumSubsamples * FNumRepsPerSample);
  // The given tree keeps its topology: the replicate fits its lengths.
  TModelInfo Fit;
  Fit.DataType = FInfo->isAminoAcid() ? "Protein" : "DNA";
  FitFixedTreeReplicate(A, Rec.GetSeqDataSample(), FBootTable, *FGivenTree, *FReplicateTree, Fit);
  CheckCancel();
  CountReplicate(*FReplicateTree, SampleIndex);
  if (ReportReplicatesDone(FCurrentReplicate, Planned, SampleIndex)) throw EAbort("user cancelled");
}

void TLittleBootstrapMLThread::CountReplicate(const TTreeData& Tree, int32_t SampleIndex) {
  FCalculator->AddReplicate(Tree, SampleIndex);
  FTempCalculator->AddReplicate(Tree, SampleIndex);
  if (FInfo->MyBootPartitionList) FInfo->MyBootPartitionList->Add(Tree.NodeArray(), 0.0);
  ++FCompletedReplicates;
}

namespace {

// One replicate of a batch: drawn on the run's thread, searched on a worker.
struct TLbsBatchReplicate {
  int32_t Sample = 0;
  PArrayOfInt Table;
  int32_t Seed = 0;
  std::unique_ptr<TTreeData> Tree;
  std::atomic<bool> Done{false};
};

// Which replicates of the batch count, in batch order: each finished one
// whose subsample has no unfinished replicate before it in the batch. So a
// subsample always holds the first replicates of its own sequence (a stopped
// run keeps those of a run planned with them), and a replicate finished after
// an unfinished one of another subsample still counts, as the row said.
std::vector<char> CountableReplicates(const std::vector<TLbsBatchReplicate>& Batch, int32_t Subsamples) {
  std::vector<char> Countable(Batch.size(), 0);
  std::vector<char> Blocked(static_cast<size_t>(std::max(Subsamples, 1)), 0);
  for (size_t k = 0; k < Batch.size(); ++k) {
    const auto s = static_cast<size_t>(Batch[k].Sample);
    if (s >= Blocked.size()) Blocked.resize(s + 1, 0);
    if (!Blocked[s] && Batch[k].Done.load())
      Countable[k] = 1;
    else
      Blocked[s] = 1;
  }
  return Countable;
}

}  // namespace

void TLittleBootstrapMLThread::RunReplicates(const std::vector<int32_t>& Samples,
                                             const std::function<void(size_t)>& AfterAdd) {
  if (!FIsInferTree) {
    for (size_t k = 0; k < Samples.size(); ++k) {
      RunReplicate(Samples[k]);
      if (AfterAdd) AfterAdd(k);
    }
    return;
  }
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  // Every copy starts from the analyzer as it stands; it has no tree to copy.
  A.MLTree.reset();
  A.InitTree.reset();
  const size_t Count = Samples.size();
  std::vector<TLbsBatchReplicate> Batch(Count);
  for (size_t k = 0; k < Count; ++k) {
    CheckCancel();
    TLbsBatchReplicate& R = Batch[k];
    R.Sample = Samples[k];
    TLittleBootstrapSubSampleData& Rec = *FCalculator->GetItem(R.Sample);
    R.Table = Rec.DoBruteForceUpsample(static_cast<int32_t>(FNumSites));
    R.Seed = static_cast<int32_t>(Rec.DrawRandom()() >> 1);
    R.Tree = std::make_unique<TTreeData>(NumTaxa(), true, true, false);
  }
  const int32_t Threads = std::max(1, A.GetNoOfThreadsToUse());
  const int32_t Workers = std::max(1, std::min(Threads, static_cast<int32_t>(Count)));
  // A batch smaller than the thread count lends the rest to each search.
  const int32_t PerSearch = std::max(1, Threads / Workers);
  const int32_t Planned = std::max(FCurrentReplicate + static_cast<int32_t>(Count), FNumSubsamples * FNumRepsPerSample);
  // The test hook's stop falls on the same replicate as one at a time.
  const int32_t Wanted =
      StopAfterReplicates > 0 ? std::max(0, StopAfterReplicates - FCompletedReplicates) : static_cast<int32_t>(Count);
  // The searches on this thread report their steps; the hand-offs to the
  // window come from here too, as each replicate of the batch ends (those
  // of the other threads once this one is free).
  const std::thread::id RunThread = std::this_thread::get_id();
  // The count the row shows: the replicates that count if the run stopped
  // now (a stop keeps exactly those), and the subsample of the first one
  // still to come.
  auto ShownSample = [&](const std::vector<char>& Countable) {
    const auto Next = std::find(Countable.begin(), Countable.end(), 0);
    return Batch[Next == Countable.end() ? Count - 1 : static_cast<size_t>(Next - Countable.begin())].Sample;
  };
  auto ReportCountable = [&] {
    const std::vector<char> Countable = CountableReplicates(Batch, FNumSubsamples);
    const auto Done = static_cast<int32_t>(std::count(Countable.begin(), Countable.end(), 1));
    ReportReplicatesDone(FCurrentReplicate + Done, Planned, ShownSample(Countable));
  };
  // Past the initial batch the row shows the count as each batch begins
  // (the gauge is busy then, its percent not shown).
  if (FOpenEnded && !Batch.empty()) ReportReplicatesDone(FCurrentReplicate, Planned, Batch.front().Sample);
  RunSideBySide(
      static_cast<int32_t>(Count), Workers,
      [&](int32_t k) {
        TLbsBatchReplicate& R = Batch[static_cast<size_t>(k)];
        const bool Reports = std::this_thread::get_id() == RunThread;
        if (k >= Wanted) {
          if (!StopBehindLaterReplicates) return false;
          // Left unfinished, the batch going on.
          if (k == Wanted) return true;
        }
        if (!SearchReplicateCopy(R.Sample, R.Table, R.Seed, PerSearch, Reports, *R.Tree)) return false;
        R.Done.store(true);
        return true;
      },
      [&](int32_t) { ReportCountable(); });
  // Counted in batch order (see CountableReplicates); the running support
  // follows only while every replicate so far has counted.
  const std::vector<char> Countable = CountableReplicates(Batch, FNumSubsamples);
  bool InOrder = true;
  for (size_t k = 0; k < Count; ++k) {
    InOrder = InOrder && Countable[k];
    if (!Countable[k]) continue;
    ++FCurrentReplicate;
    CountReplicate(*Batch[k].Tree, Batch[k].Sample);
    if (AfterAdd && InOrder) AfterAdd(k);
  }
  // The count kept, also after a stop that left this batch's first replicate
  // unfinished: the row then says what the notice and the result count.
  if (!Batch.empty()) ReportReplicatesDone(FCurrentReplicate, Planned, ShownSample(Countable));
  // A replicate left unfinished (a search stopped, by the window or its own
  // sub-task bar) stops the run, wherever it stands in the batch.
  if (std::any_of(Batch.begin(), Batch.end(), [](const TLbsBatchReplicate& R) { return !R.Done.load(); })) {
    Terminate();
    SetCanceled(true);
  }
  CheckCancel();
  FReplicateTree = std::move(Batch.back().Tree);
}

bool TLittleBootstrapMLThread::SearchReplicateCopy(int32_t SampleIndex, const PArrayOfInt& Table, int32_t Seed,
                                                   int32_t Threads, bool Reports, TTreeData& Tree) {
  // Equal columns of the subsample become one with their weights summed, and
  // unweighted ones go: the same likelihoods on fewer columns.
  PArrayOfInt Weights;
  std::unique_ptr<TStringList> Seqs = FCalculator->GetItem(SampleIndex)->GetWeightedPatterns(Table, Weights);
  TMLTreeAnalyzer R(nullptr, nullptr, nullptr);
  PrepareReplicateCopy(R, Weights, Seed, std::move(Seqs));
  R.SetIsLittleBootstrap(true, FNumSites);
  R.BootTableNoOfSites = static_cast<int32_t>(FNumSites);
  R.SetNoOfThreadsToUse(Threads);
  // The sub-task bar (large data) follows the search's steps.
  if (Reports && SubTaskCheckCancel)
    R.SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
      return SubTaskCheckCancelFunc(Progress, Status);
    };
  const bool Searched = R.SearchMLTree(true, true, ProgressDlg(), Threads);
  // The search's last step is over: the bar goes back under the run's
  // status instead of naming it while this thread waits for the others'.
  if (Reports && SubTaskCheckCancel) SubTaskCheckCancelFunc(100, "");
  if (!Searched || Terminated()) return false;
  R.GetTreeData(Tree);
  return true;
}

void TLittleBootstrapMLThread::DoAddRepToEachSample() {
  CheckCancel();
  if (FNumRepsPerSample >= MaxRepsPerSample) {
    UpdateLog(fmt::format("Max No. of reps ({}) per sub-sample reached", FNumRepsPerSample));
    return;
  }
  SetStep(FFixedRepsPerSample ? "Adding replicates to reach max reps"
          : FIsInferTree      ? "Adding replicates to stabilize precision"
                              : "Adding replicates to stabilize blens");
  ++FNumRepsPerSample;
  UpdateRunStatusInfo("Replicates/subsample", std::to_string(FNumRepsPerSample));
  FCalculator->SetRepsPerSample(FNumRepsPerSample);
  FTempCalculator->SetRepsPerSample(FNumRepsPerSample);
  std::vector<int32_t> Samples(static_cast<size_t>(FNumSubsamples));
  std::iota(Samples.begin(), Samples.end(), 0);
  RunReplicates(Samples);
  CheckCancel();
  ComputeCurrentResult();
}

bool TLittleBootstrapMLThread::AddSubsample() {
  CheckCancel();
  if (FNumSubsamples >= MaxSubsamples) {
    UpdateLog(fmt::format("Max sub-samples({}) reached. Cannot add more", FNumSubsamples));
    return false;
  }
  SetStep(FFixedNumSubsamples ? "Adding sample to reach max samples"
          : FIsInferTree      ? "Adding samples to stabilize avg BCL"
                              : "Adding samples to stablize blens");
  ++FNumSubsamples;
  UpdateRunStatusInfo("Subsamples", std::to_string(FNumSubsamples));
  TLittleBootstrapSubSampleData* Rec = FCalculator->AddSubsample(FNumRepsPerSample);
  Rec->OnLog = [this](const std::string& Line) { UpdateLog(Line); };
  Rec->InitSubsampleData(*FOrigSeqs, static_cast<int32_t>(FNumSiteConfigs), FPercentOfSites);
  FTempCalculator->AddSubsample(FNumRepsPerSample);
  RunReplicates(std::vector<int32_t>(static_cast<size_t>(FNumRepsPerSample), FNumSubsamples - 1));
  if (!FIsInferTree) CalculateAvgVarianceForSample(FNumSubsamples - 1);
  return true;
}

}  // namespace zova
