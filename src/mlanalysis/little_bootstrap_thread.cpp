#include "mlanalysis/little_bootstrap_thread.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/site_configs.h"
#include "common/stat_functions.h"
#include "common/taxon_names.h"
#include "common/zova_switches.h"
#include "divtime/velocron_computer.h"
#include "likelihood/model_factory.h"
#include "mlanalysis/lbs_branch_lengths.h"
#include "mlanalysis/lbs_calculator.h"
#include "mlanalysis/lbs_partition_lists.h"
#include "mlanalysis/lbs_precision_test.h"
#include "mlanalysis/lbs_rules.h"
#include "mlanalysis/lbs_time_tree.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/calibration_records.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

constexpr double LbsThreadEps = 1e-12;
// Replicates of the final subsample whose spread gives fixed-tree branch
// lengths their standard errors (unless the user fixed a count).
constexpr int32_t LbsBLenErrorReplicates = 10;

bool ReachedFull(double Percent) { return static_cast<float>(Percent) >= 100.0f - LbsThreadEps; }

bool IsFixedTreeKind(TDistTreeDlgOption Kind) {
  return Kind == dtdoLbsAnalyzeTree || Kind == dtdoLbsGamma || Kind == dtdoLbsTsTvBias;
}

double MeanOf(const std::vector<double>& V) {
  if (V.empty()) return 0.0;
  long double Sum = 0;
  for (double x : V) Sum += x;
  return static_cast<double>(Sum / V.size());
}

uint32_t RunSeed(const TAnalysisInfo& D) {
  const int32_t PackSeed = D.MyTreePack ? D.MyTreePack->GetRandSeed() : -1;
  if (PackSeed >= 0) return static_cast<uint32_t>(PackSeed);
  std::random_device Entropy;
  return Entropy();
}

}  // namespace

TLittleBootstrapMLThread::TLittleBootstrapMLThread(TAnalysisInfo* AInfo) : TBootstrapMLThread(nullptr), FInfo(AInfo) {
  if (!AInfo) throw EZovaError("The little bootstraps need an analysis descriptor");
  const TDistTreeDlgOption Kind = AInfo->InitialUsrOperation;
  const bool Infer = AInfo->MyTreePack && AInfo->MyTreePack->DoesContain(ttInferTree);
  const bool FixedTree = IsFixedTreeKind(Kind);
  // The time-tree kind without a search times the user's tree.
  const bool GivenTreeTiming = Kind == dtdoLbsTiming && !Infer;
  if (!FixedTree && !GivenTreeTiming &&
      (!Infer || (Kind != dtdoLbsInference && Kind != dtdoMLTree && Kind != dtdoLbsTiming)))
    throw EZovaError("unhandled user operation");
  FIsInferTree = !FixedTree && !GivenTreeTiming;
  FLog = TLbsRunLog(LbsLogLayoutFor(FIsInferTree, Kind));
  FStateAlphabet = AInfo->isAminoAcid() ? "ACDEFGHIKLMNPQRSTVWY" : "ATUGC";
  // The time-tree kind estimates divergence times on its result.
  if (Kind == dtdoLbsTiming) AInfo->DoLbsTimeEstimation = true;
  FDoBootstrapReplicateTiming = DoBootstrapReplicateTiming.load();
  // Taken now: the result replaces the trees the outgroup flags may live on.
  AInfo->GroupInfo();
  for (int32_t i = 0; i < AInfo->NoOfSeqs; ++i)
    if (AInfo->GetMyOutgroupMembers(i)) FOutgroupTaxa.push_back(i);
  FSeed = RunSeed(*AInfo);
  FRandom.seed(FSeed);
  FDoDoubleCheck = AInfo->DoLbsDoubleCheck;
  if (!AInfo->UseAdaptivePercentageOfSites && AInfo->PercentSitesPerSubSample > 0)
    FPercentOfSites = FInitialPercentOfSites = AInfo->PercentSitesPerSubSample;
  if (AInfo->UseAdaptiveRepsPerSample) {
    MaxRepsPerSample = AInfo->MaxNumRepsPerSubSample;
    FNumRepsPerSample = GivenTreeTiming ? 5 : 10;
  } else {
    MaxRepsPerSample = FNumRepsPerSample = std::max(1, AInfo->NumRepsPerSubSample);
    FFixedRepsPerSample = true;
  }
  if (AInfo->UseAdaptiveNumSamples) {
    MaxSubsamples = 20;
    FNumSubsamples = GivenTreeTiming ? 3 : 5;
  } else {
    MaxSubsamples = FNumSubsamples = std::max(1, AInfo->MaxNumBootstrapSubSamples > 0
                                                     ? AInfo->MaxNumBootstrapSubSamples
                                                     : AInfo->NumSubSamples);
    FFixedNumSubsamples = true;
  }
  if (FixedTree) {
    // One replicate of one subsample per iteration; the subsample grows.
    MaxRepsPerSample = FNumRepsPerSample = 1;
    MaxSubsamples = FNumSubsamples = 1;
    FFixedNumSubsamples = true;
    FFixedRepsPerSample = Kind != dtdoLbsAnalyzeTree;
    // A size the user chose is kept; otherwise it is chosen from the data.
    if (AInfo->PercentSitesPerSubSample <= 0) AInfo->UseAdaptivePercentageOfSites = true;
  }
  if (!AInfo->IsSubsampling && Kind != dtdoMLTree) AInfo->IsSubsampling = true;
  TargetPrecisionStdErr = AInfo->GetTargetPrecisionStdDev();
}

TLittleBootstrapMLThread::~TLittleBootstrapMLThread() = default;

std::unique_ptr<TLbsTimeTree> TLittleBootstrapMLThread::TakeTimeTree() { return std::move(FDivizezo); }

int32_t TLittleBootstrapMLThread::NumTaxa() const { return FInfo->NoOfSeqs; }

int64_t TLittleBootstrapMLThread::CurrentSubsampleSites() const {
  if (!FCalculator || FCalculator->Count() == 0) return -1;
  return FCalculator->GetItem(FCalculator->Count() - 1)->SubsampleLength();
}

void TLittleBootstrapMLThread::UpdateLog(const std::string& Line) {
  if (!FIsInferTree) return UpdateUserTreeLog(Line, true);
  FLog.AddInferenceRow("-", Line, FNumSubsamples, FNumRepsPerSample, CurrentSubsampleSites(), nullptr);
}

void TLittleBootstrapMLThread::UpdateStatsLog(const std::string& Line, bool Temporary) {
  if (!FIsInferTree) return UpdateUserTreeLog(Line, true);
  TLbsLogStats St;
  St.Temporary = Temporary;
  if (!FAvgBclHistory.empty()) St.AvgBcl = static_cast<double>(FAvgBclHistory.back());
  if (FAvgBclHistory.size() >= 2) {
    const double Cur = static_cast<double>(FAvgBclHistory.back());
    const double Prev = static_cast<double>(FAvgBclHistory[FAvgBclHistory.size() - 2]);
    St.Delta = PercentDifference(Cur, Prev) * (Cur < Prev - LbsThreadEps ? -1 : 1);
  }
  if (!FPercentBcl95History.empty()) St.PercentBcl95 = static_cast<double>(FPercentBcl95History.back());
  St.HasPrecision = FPrecisionValues.size() >= 2;
  if (St.HasPrecision) {
    long double Sum = 0;
    for (size_t i = 0; i + 1 < FPrecisionValues.size(); ++i) Sum += FPrecisionValues[i];
    St.AvgPrecision = static_cast<double>(Sum / (FPrecisionValues.size() - 1));
    St.AvgPrecisionBcl95 = FPrecisionAvg;
  }
  FLog.AddInferenceRow(std::to_string(FCurrentReplicate), Temporary ? "computing support values" : Line,
                       FNumSubsamples, FNumRepsPerSample, CurrentSubsampleSites(), &St);
}

void TLittleBootstrapMLThread::CheckCancel() {
  if (StopAfterReplicates > 0 && FCompletedReplicates >= StopAfterReplicates) {
    Terminate();
    SetCanceled(true);
  }
  if (Canceled() || Terminated()) throw EAbort("user cancelled");
}

void TLittleBootstrapMLThread::Execute() {
  TBootstrapMLThread::Execute();
  // A partial result is a result: the terminator shows it.
  if (FPartialResultComputed) SetCanceled(false);
}

// ---- the run ----

void TLittleBootstrapMLThread::Search() {
  SearchStartTime = Now();
  UpdateLog(fmt::format("Random seed: {}", FSeed));
  if (FIsInferTree)
    UpdateLog(UseLbsMeanForCutoffs.load() ? "Using \"mean\" BCL values for stopping rules"
                                          : "Using \"median\" BCL values for stopping rules");
  UpdateRunStatusInfo("Status", "Optimizing replicates");
  try {
    const TStringList& Seqs = *FInfo->MySeqStrings;
    FSitePatternCoverages.assign(static_cast<size_t>(Seqs.Count()), 0);
    FNumSiteConfigs = Seqs.Count() > 256 ? NumSiteConfigurations(Seqs, FStateAlphabet, FSitePatternCoverages)
                                         : NumSiteConfigurationsFewSeqs(Seqs, FStateAlphabet, FSitePatternCoverages);
    UpdateRunStatusInfo("No. of Site Patterns", FormatFloatN(static_cast<long double>(FNumSiteConfigs), 0));
    FInfo->NumSitePatterns = FNumSiteConfigs;
    FSummary.SetNumSitePatterns(FNumSiteConfigs);
    if (FInfo->UseAdaptivePercentageOfSites) ChooseSubsampleSize();
    FSummary.InitialTargetPercentSitePatterns = FPercentOfSites;
    if (IsFixedTreeKind(FInfo->InitialUsrOperation)) {
      DoAdaptiveUserTreeAnalysis();
      return;
    }
    bool Done = DoSearch();
    while (!Done && FDoDoubleCheck) {
      CheckCancel();
      if (ReachedFull(FPercentOfSites)) {
        UpdateLog("The double-check option could not be performed because the full data was used");
        FMessages.Add("The double-check option could not be peformed because the full data was used");
        Finalize();
        break;
      }
      Finalize();
      FDoDoubleCheck = false;
      FIsDoubleCheckRun = true;
      Reset();
      UpdateLog("Increasing the # of sites for robust adaptive speed option");
      ++FSampleSizeMultiplier;
      // Twice a size above one half would ask for more sites than exist.
      FPercentOfSites = DoubleCheckPercentOfSites(FSampleSizeMultiplier, FInitialPercentOfSites);
      UpdateLog(fmt::format("New target pattern usage is {:.2f}%", FPercentOfSites));
      UpdateRunStatusInfo("Subsample size (%)", fmt::format("{:.2f}", FPercentOfSites));
      Done = DoSearch();
    }
  } catch (const EAbort&) {
    HandleStop();
  } catch (const std::exception& E) {
    UpdateLog(std::string("Application error: ") + E.what());
    RestoreFullData();
    IsSuccess = false;
    Log().Add(ExceptionClassName(E));
    Log().Add(E.what());
  }
}

void TLittleBootstrapMLThread::HandleStop() {
  UpdateLog("User aborted analysis");
  if (FCalculator && FCalculator->CanComputePartialResult()) {
    FCalculator->PrepareToComputePartialResult();
    FNumSubsamples = FCalculator->NumSamples();
    FTempCalculator.reset();
    UpdateLog(fmt::format("computing result using completed replicates for {} samples", FNumSubsamples));
    SetCanceled(false);
    FSummary.IsPartialResult = true;
    FDoDoubleCheck = false;
    FIsFinalResult = false;
    StopAfterReplicates = 0;
    Finalize();
    IsSuccess = true;
    FPartialResultComputed = true;
    return;
  }
  FMessages.Clear();
  FMessages.Add(fmt::format(
      "The analysis was cancelled with only {} replicates completed but the analysis requires a minimum of {} "
      "samples with {} replicates so no results will be produced",
      FCalculator ? FCalculator->GetNumCompletedReplicates() : 0, 5, 10));
  Log().Clear();
  Log().AddStrings(FMessages);
  SetCanceled(true);
  IsSuccess = false;
  RestoreFullData();
}

void TLittleBootstrapMLThread::ChooseSubsampleSize() {
  TLbsSubsampleSize Size = ChooseLbsSubsampleSize(static_cast<int32_t>(FNumSiteConfigs),
                                                  static_cast<int32_t>((*FInfo->MySeqStrings)[0].size()),
                                                  FInfo->isAminoAcid(), FInfo->MyOtuNames, FSitePatternCoverages,
                                                  !FIsInferTree);
  for (int32_t i = 0; i < Size.Log.Count(); ++i) UpdateLog(Size.Log[i]);
  FCoverageReport = GenerateSitePatternCoveragesReport(FInfo->MyOtuNames, FSitePatternCoverages, FNumSiteConfigs,
                                                       Size.CoverageHeader);
  FPercentOfSites = FInitialPercentOfSites = Size.Percent;
  if (Size.FullData && !FIsInferTree) {
    FSummary.FullAlignmentWasForciblyUsed = true;
  } else if (Size.FullData) {
    FSummary.FullAlignmentWasForciblyUsed = true;
    if (FInfo->UseAdaptiveNumSamples) {
      FInfo->UseAdaptiveNumSamples = false;
      FInfo->NumSubSamples = 1;
    }
    FNumSubsamples = MaxSubsamples = 1;
    FNumRepsPerSample = 25;
    MaxRepsPerSample = 500;
  }
  if (FNumSubsamples != 1 || MaxSubsamples != 1)
    UpdateLog(fmt::format("The number of subsamples will be between {} and {}", FNumSubsamples, MaxSubsamples));
}

void TLittleBootstrapMLThread::PreInitialize() {
  FAvgBclHistory.clear();
  FPercentBcl95History.clear();
  FOrigSeqs = std::make_unique<TStringList>(*FInfo->MySeqStrings);
  FNumSites = static_cast<int64_t>((*FOrigSeqs)[0].size());
  FCalculator = std::make_unique<TLittleBootstrapCalculator>(NumTaxa(), FNumSubsamples, FNumRepsPerSample, FRandom);
  FTempCalculator = std::make_unique<TLittleBootstrapCalculator>(NumTaxa(), FNumSubsamples, FNumRepsPerSample, FRandom);
  FCalculator->OnLog = [this](const std::string& Line) { UpdateLog(Line); };
  FReplicateTree = std::make_unique<TTreeData>(NumTaxa(), true, true, false);
  FResultTree.reset();
  FCurrentReplicate = 0;
}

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
  for (int32_t i = 0; i < FCalculator->Count(); ++i)
    FCalculator->GetItem(i)->InitSubsampleData(*FOrigSeqs, static_cast<int32_t>(FNumSiteConfigs), FPercentOfSites);
  UpdateRunStatusInfo("Progress", fmt::format("Replicate No. 1 of {} (subsample 1)", FNumSubsamples * FNumRepsPerSample));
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
  if (More && ReachedFull(FPercentOfSites)) {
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
  // The running support after each subsample's last replicate.
  RunReplicates(Samples, [this](size_t k) {
    if ((k + 1) % static_cast<size_t>(FNumRepsPerSample) == 0) ComputeTempBcl();
  });
}

void TLittleBootstrapMLThread::AddSubsamplesUntilStable() {
  bool Add = !FIsDoubleCheckRun && FNumSubsamples < MaxSubsamples;
  if (FIsDoubleCheckRun && FIsInferTree) CheckBclStablized();
  if (Add)
    UpdateLog(FFixedNumSubsamples ? "Adding sub samples to reach max reps"
              : FIsInferTree      ? "Adding sub samples to stabilize avg BCL"
                                  : "Adding sub samples to stabilize blen variance");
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
  A.RandomSeed = static_cast<int32_t>(FRandom() >> 1);
  ++FCurrentReplicate;
  UpdateRunStatusInfo("Progress", fmt::format("Replicate No. {} of {} (subsample {})", FCurrentReplicate,
                                              std::max(FCurrentReplicate, FNumSubsamples * FNumRepsPerSample),
                                              SampleIndex + 1));
  // The given tree keeps its topology: the replicate fits its lengths.
  TModelInfo Fit;
  Fit.DataType = FInfo->isAminoAcid() ? "Protein" : "DNA";
  FitFixedTreeReplicate(A, Rec.GetSeqDataSample(), FBootTable, *FGivenTree, *FReplicateTree, Fit);
  CheckCancel();
  CountReplicate(*FReplicateTree, SampleIndex, true);
}

void TLittleBootstrapMLThread::CountReplicate(const TTreeData& Tree, int32_t SampleIndex, bool StopHere) {
  FCalculator->AddReplicate(Tree, SampleIndex);
  FTempCalculator->AddReplicate(Tree, SampleIndex);
  if (FInfo->MyBootPartitionList) FInfo->MyBootPartitionList->Add(Tree.NodeArray(), 0.0);
  ++FCompletedReplicates;
  const int32_t Total = std::max(1, FNumSubsamples * FNumRepsPerSample);
  if (MyCheckCancel(std::min(100, FCurrentReplicate * 100 / Total),
                    fmt::format("Little Bootstrap(s={}, r={}, l={})...", FNumSubsamples, FNumRepsPerSample,
                                FormatFloatN(FCalculator->GetItem(SampleIndex)->SubsampleLength(), 0))) &&
      StopHere)
    throw EAbort("user cancelled");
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
    R.Table = FCalculator->GetItem(R.Sample)->DoBruteForceUpsample(static_cast<int32_t>(FNumSites));
    R.Seed = static_cast<int32_t>(FRandom() >> 1);
    R.Tree = std::make_unique<TTreeData>(NumTaxa(), true, true, false);
  }
  const int32_t Threads = std::max(1, A.GetNoOfThreadsToUse());
  const int32_t Workers = std::max(1, std::min(Threads, static_cast<int32_t>(Count)));
  // A batch smaller than the thread count lends the rest to each search.
  const int32_t PerSearch = std::max(1, Threads / Workers);
  std::atomic<int32_t> Finished{0};
  const int32_t Planned = std::max(FCurrentReplicate + static_cast<int32_t>(Count), FNumSubsamples * FNumRepsPerSample);
  // The test hook's stop falls on the same replicate as one at a time.
  const int32_t Wanted = StopAfterReplicates > 0 ? std::max(0, StopAfterReplicates - FCompletedReplicates)
                                                 : static_cast<int32_t>(Count);
  RunSideBySide(
      static_cast<int32_t>(Count), Workers,
      [&](int32_t k) {
        TLbsBatchReplicate& R = Batch[static_cast<size_t>(k)];
        if (k >= Wanted || !SearchReplicateCopy(R.Sample, R.Table, R.Seed, PerSearch, *R.Tree)) return false;
        R.Done.store(true);
        Finished.fetch_add(1);
        return true;
      },
      [&](int32_t k) {
        UpdateRunStatusInfo("Progress", fmt::format("Replicate No. {} of {} (subsample {})",
                                                    FCurrentReplicate + Finished.load(), Planned,
                                                    Batch[static_cast<size_t>(k)].Sample + 1));
      });
  // Counted in order up to the first replicate a stop left unfinished.
  for (size_t k = 0; k < Count && Batch[k].Done.load(); ++k) {
    TLbsBatchReplicate& R = Batch[k];
    ++FCurrentReplicate;
    UpdateRunStatusInfo("Progress", fmt::format("Replicate No. {} of {} (subsample {})", FCurrentReplicate,
                                                std::max(FCurrentReplicate, FNumSubsamples * FNumRepsPerSample),
                                                R.Sample + 1));
    CountReplicate(*R.Tree, R.Sample, false);
    if (AfterAdd) AfterAdd(k);
  }
  if (!Batch.back().Done.load()) {
    Terminate();
    SetCanceled(true);
  }
  CheckCancel();
  FReplicateTree = std::move(Batch.back().Tree);
}

bool TLittleBootstrapMLThread::SearchReplicateCopy(int32_t SampleIndex, const PArrayOfInt& Table, int32_t Seed,
                                                   int32_t Threads, TTreeData& Tree) {
  // Equal columns of the subsample become one with their weights summed, and
  // unweighted ones go: the same likelihoods on fewer columns.
  PArrayOfInt Weights;
  std::unique_ptr<TStringList> Seqs = FCalculator->GetItem(SampleIndex)->GetWeightedPatterns(Table, Weights);
  TMLTreeAnalyzer R(nullptr, nullptr, nullptr);
  PrepareReplicateCopy(R, Weights, Seed, std::move(Seqs));
  R.SetIsLittleBootstrap(true, FNumSites);
  R.BootTableNoOfSites = static_cast<int32_t>(FNumSites);
  R.SetNoOfThreadsToUse(Threads);
  if (!R.SearchMLTree(true, true, ProgressDlg(), Threads) || Terminated()) return false;
  R.GetTreeData(Tree);
  return true;
}

void TLittleBootstrapMLThread::DoAddRepToEachSample() {
  CheckCancel();
  if (FNumRepsPerSample >= MaxRepsPerSample) {
    UpdateLog(fmt::format("Max No. of reps ({}) per sub-sample reached", FNumRepsPerSample));
    return;
  }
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

// ---- results ----

void TLittleBootstrapMLThread::GenerateConsensusCandidateTree(TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  TMedianPartitionList Median(n, 0, false);
  for (int32_t i = 0; i < FCalculator->Count(); ++i) Median.AddPartitionList(FCalculator->GetItem(i)->PartitionList());
  const std::unique_ptr<TTreeData> Previous = Tree.Clone();
  TTreeData Cons(n, false, false, true);
  Median.GetConsensus(Cons);
  for (int32_t k = 0; k < n - 1; ++k) Tree.SetNode(k, Cons.GetNode(k));
  for (int32_t i = 0; i < Tree.NumBranches(); ++i) Tree.SetStats(i, 0.0);
}

void TLittleBootstrapMLThread::ComputeCurrentResult() {
  if (Canceled()) return;
  const int32_t n = NumTaxa();
  if (!FResultTree) FResultTree = std::make_unique<TTreeData>(n, false, false, true);
  FResultTree->SetIsStats(true);
  if (FIsInferTree)
    GenerateConsensusCandidateTree(*FResultTree);
  else
    for (int32_t k = 0; k < n - 1; ++k) FResultTree->SetNode(k, FGivenTree->GetNode(k));
  FCalculator->MarkValuesStale();
  FCalculator->Finalize(*FResultTree);
  FMedianBootstrapValues = FCalculator->GetMedianBootstrapValues();
  FAvgBootstrapValues = FCalculator->GetInternalNodeAvgBootstrapValues();
  for (size_t i = 0; i < FMedianBootstrapValues.size(); ++i)
    FResultTree->SetStats(static_cast<int32_t>(i),
                          static_cast<double>(FMedianBootstrapValues[i]) / FNumRepsPerSample);
  if (FIsInferTree && !FIsFinalResult && !FComputingTempResult) {
    FPrecisionValues =
        MaxRepsPerSample > 1
            ? FCalculator->ComputeBootstrapPrecisionFromSubsamples(*FResultTree, NumPrecisionIterations,
                                                                   UseLbsMeanForCutoffs.load())
            : FCalculator->ComputeBootstrapPrecisionFromAllReps(*FResultTree, NumPrecisionIterations, false);
    UpdatePrecisionAvg();
  }
  if (FIsInferTree) RecordAvgBcl(FMedianBootstrapValues, !FComputingTempResult);
  if (!FComputingTempResult) CalculateAvgBlens(*FResultTree);
}

TTreeListArray TLittleBootstrapMLThread::ReplicateTreeLists() const {
  TTreeListArray Lists;
  for (int32_t i = 0; i < FCalculator->Count(); ++i) {
    Lists.push_back(FCalculator->GetItem(i)->GetReplicatesTreeList(FInfo->MyOtuNames));
    for (int32_t k = 0; k < Lists.back()->NoOfTrees(); ++k) SetOutgroupTaxa(*Lists.back()->Items(k));
  }
  return Lists;
}

std::vector<const TTreeData*> TLittleBootstrapMLThread::ReplicateTrees(int32_t First, int32_t Last) const {
  std::vector<const TTreeData*> Trees;
  for (int32_t i = First; i <= Last; ++i) {
    const TLittleBootstrapSubSampleData& Rec = *FCalculator->GetItem(i);
    for (int32_t r = 0; r < Rec.GetNumTrees(); ++r) Trees.push_back(Rec.GetReplicateTree(r));
  }
  return Trees;
}

void TLittleBootstrapMLThread::CalculateAvgBlens(TTreeData& Tree) {
  // Not CheckCancel: a stopped run's partial result still gets its lengths.
  if (Canceled()) throw EAbort("user cancelled");
  const TLbsMeanLengths M = LbsSetMeanEdgeLengths(Tree, ReplicateTrees(0, FCalculator->Count() - 1));
  FBLenSumHistory.push_back(M.SumOfMeans);
  FMadHistory.push_back(M.MeanVariance);
  UpdateRunStatusInfo("Avg MSE of Blens", fmt::format("{:.8f}", FMadHistory.back()));
  if (!FIsFinalResult) UpdateLog("Calculated mean branch lengths");
}

// ---- timing a given tree ----

void TLittleBootstrapMLThread::TakeGivenTree() {
  TAnalysisInfo& D = *FInfo;
  if (!D.MyOriTreeList || D.MyOriTreeList->NoOfTrees() == 0) throw EZovaError(MsgLbsTimingNeedsTree);
  const TTreeData& User = *D.MyOriTreeList->Items(0);
  if (User.NoOfOTUs() != NumTaxa()) throw EZovaError("The tree does not hold the taxa of the data");
  FGivenTree = std::make_unique<TTreeData>(NumTaxa(), true, false, false);
  for (int32_t k = 0; k < NumTaxa() - 1; ++k) FGivenTree->SetNode(k, User.GetNode(k));
  for (int32_t i = 0; i < FGivenTree->NumBranches(); ++i)
    FGivenTree->SetBLen(i, User.isBLen() && User.GetBLen(i) > 0 ? User.GetBLen(i) : 0.1);
  FResultTree = std::make_unique<TTreeData>(NumTaxa(), true, true, true);
  for (int32_t k = 0; k < NumTaxa() - 1; ++k) FResultTree->SetNode(k, User.GetNode(k));
}

void TLittleBootstrapMLThread::CalculateAvgVarianceForSample(int32_t SampleIndex) {
  if (Canceled()) throw EAbort("user cancelled");
  UpdateLog(fmt::format("Calculating mean variance for sample {}", SampleIndex + 1));
  if (FAvgVariances.size() < static_cast<size_t>(SampleIndex) + 1)
    FAvgVariances.resize(static_cast<size_t>(SampleIndex) + 1);
  const std::vector<std::string> Edges = LbsDistinctEdges(LbsEdgeKeys(*FResultTree));
  const std::vector<std::vector<double>> Values = LbsEdgeLengths(Edges, ReplicateTrees(SampleIndex, SampleIndex));
  double VarSum = 0;
  for (size_t e = 0; e < Edges.size(); ++e) {
    // Every replicate of a fixed tree holds all its branches.
    if (Values[e].empty()) throw EZovaError("missing partition for fixed tree: " + Edges[e]);
    double Mean = 0, Var = 0;
    LbsMeanAndVariance(Values[e], Mean, Var);
    VarSum += Var;
  }
  FAvgVariances[static_cast<size_t>(SampleIndex)] = Edges.empty() ? 0.0 : VarSum / static_cast<double>(Edges.size());
}

bool TLittleBootstrapMLThread::CheckAddSubsamples() {
  if (FNumSubsamples >= MaxSubsamples) {
    UpdateLog(fmt::format("Max sample ({}) reached. Cannot add more", MaxSubsamples));
    return false;
  }
  if (FFixedNumSubsamples) return true;
  const size_t t = static_cast<size_t>(FNumSubsamples) - 1;
  if (t < 1 || t >= FAvgVariances.size()) return true;
  const double Cur = FAvgVariances[t], Prev = FAvgVariances[t - 1];
  const double Diff = PercentDifference(Cur, Prev);
  if (Diff > 1.0 + LbsThreadEps) {
    UpdateLog(fmt::format("blens NOT stabilized ({:.1f}% diff) {:.8f} vs {:.8f}", Diff, Cur, Prev));
    UpdateLog("Adding samples to stabilize blens");
    return true;
  }
  UpdateLog(fmt::format("blens stabilized ({:.1f}% diff) {:.8f} vs {:.8f}", Diff, Cur, Prev));
  return false;
}

void TLittleBootstrapMLThread::ComputeTempBcl() {
  if (Canceled() || FIsFinalResult || !FResultTree || !FIsInferTree) return;
  FComputingTempResult = true;
  try {
    FTempCalculator->MarkValuesStale();
    FTempCalculator->Finalize(*FResultTree);
    RecordAvgBcl(FTempCalculator->GetMedianBootstrapValues(), false);
  } catch (...) {
    FComputingTempResult = false;
    throw;
  }
  FComputingTempResult = false;
}

void TLittleBootstrapMLThread::RecordAvgBcl(const TArrayOfExt& Values, bool Keep) {
  const TLbsAvgBcl Bcl = ComputeLbsAvgBcl(Values, NumTaxa(), FNumRepsPerSample);
  UpdateRunStatusInfo("Avg BCL", fmt::format("{:.2f}", Bcl.AvgBcl));
  UpdateRunStatusInfo("% BCL-95", fmt::format("{:.2f}", Bcl.PercentBcl95));
  if (Keep) {
    FAvgBclHistory.push_back(Bcl.AvgBcl);
    FPercentBcl95History.push_back(Bcl.PercentBcl95);
  }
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

TArrayOfExt TLittleBootstrapMLThread::BclPercents(bool UseMean) {
  TArrayOfExt B = UseMean ? FCalculator->GetInternalNodeAvgBootstrapValues()
                          : FCalculator->GetInternalNodeMedianBootstrapValues();
  for (long double& b : B) b = b / FNumRepsPerSample * 100.0L;
  return B;
}

void TLittleBootstrapMLThread::UpdatePrecisionAvg() {
  const TArrayOfExt Bcls = BclPercents(false);
  TLbsPrecisionTest T(Bcls, FPrecisionValues, TargetPrecisionStdErr);
  long double Mean = 0, Sd = 0;
  int32_t N = 0;
  T.AvgPrecisionMeetsTarget(Mean, Sd, N);
  FPrecisionAvg = N <= 1 ? -1.0 : static_cast<double>(Mean);
}

bool TLittleBootstrapMLThread::CheckTargetPrecisionStdErr(bool Relaxed, double MinBcl) {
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
    UpdateLog(fmt::format("Avg(Prec BCL)={:.2f}, SD={:.2f} for {} partitions", FPrecisionAvg, static_cast<double>(Sd),
                          N));
  }
  return Met;
}

bool TLittleBootstrapMLThread::CheckAddMoreReps(bool Strict) {
  if (!FIsInferTree) return CheckContinueIteratingBlens();
  if (FNumRepsPerSample >= MaxRepsPerSample) {
    UpdateLog(fmt::format("Max reps/sample ({}) reached. Cannot add more", MaxRepsPerSample));
    return false;
  }
  if (FFixedRepsPerSample) return true;
  const TArrayOfExt Bcls = BclPercents(false);
  if (std::none_of(Bcls.begin(), Bcls.end(), [](long double b) { return b >= 95.0L - LbsThreadEps; })) {
    UpdateLog("No bootstrap values >= 95. NOT adding replicates");
    return false;
  }
  const bool Met = CheckTargetPrecisionStdErr(!Strict, 95);
  if (!Met) UpdateLog("Adding replicates to stabilize Avg(Prec BCL>=95)");
  return !Met;
}

bool TLittleBootstrapMLThread::CheckBclStablized() {
  std::string Line;
  const bool Stable = LbsBclStabilized(FAvgBclHistory, Line);
  if (!Line.empty()) UpdateLog(Line);
  return Stable;
}

// ---- the end of a pass ----

void TLittleBootstrapMLThread::RestoreFullData() {
  if (!MLTreeAnalyzer || !FOrigSeqs) return;
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  A.MLTree.reset();
  A.Model->SetBootTable(nullptr);
  A.SetIsLittleBootstrap(false, 0);
  A.Seqs = std::make_unique<TStringList>(*FOrigSeqs);
}

void TLittleBootstrapMLThread::Finalize() {
  if (FIsFinalResult) return;
  if (Canceled()) throw EAbort("user cancelled");
  UpdateLog("Finalized subsampling analysis");
  FIsFinalResult = true;
  ComputeCurrentResult();
  if (FInfo->MyBootPartitionList) FInfo->MyBootPartitionList->BuildPartitionsSummary(FNumSubsamples * FNumRepsPerSample, 0.5);
  SetStatus("Preparing display");
  OnProgress(100);

  const int32_t n = NumTaxa();
  auto T = std::make_unique<TTreeData>(n, true, true, true);
  FillResultTree(*T);
  TAnalysisInfo& D = *FInfo;
  D.SetMyBootReps(FNumSubsamples * FNumRepsPerSample);
  D.NoOfReps = D.GetMyBootReps();
  D.NumSitePatterns = FNumSiteConfigs;
  D.NumRepsPerSubSample = FNumRepsPerSample;
  D.NumSubSamples = FNumSubsamples;
  D.PercentSitesPerSubSample = FPercentOfSites;
  D.NumSitesPerSubSample = FCalculator->GetItem(FCalculator->Count() - 1)->SubsampleLength();
  if (!D.MyOriTreeList) D.SetMyOriTreeList(std::make_unique<TTreeList>());
  D.MyOriTreeList->DeleteAll();
  D.MyOriTreeList->SetOTUNames(D.MyOtuNames);
  D.MyOriTreeList->Add(std::move(T));
  D.MyOriTreeList->SetMaxStats(FNumRepsPerSample);
  D.ValidReps = D.MyBootPartitionList
                    ? static_cast<int32_t>(std::lround(D.MyBootPartitionList->GetTotalFrequency()))
                    : FCalculator->GetNumCompletedReplicates();
  UpdateLbsSummary();
  if (D.DoLbsTimeEstimation)
    DoTimeEstimation();
  else if (FDoBootstrapReplicateTiming)
    DoTimingOnBootstrapReplicates();
  if (IAnalysisSummarySink* S = D.GetAnalysisSummary(); S && !FIsDoubleCheckRun) {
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

// ---- divergence times ----

void TLittleBootstrapMLThread::SetOutgroupTaxa(TTreeData& Tree) const {
  for (int32_t i : FOutgroupTaxa)
    if (i < Tree.NoOfOTUs()) Tree.SetIsOutgroupMember(i, true);
}

std::unique_ptr<TTreeData> TLittleBootstrapMLThread::GetCandidateTreeRootedOnOutgroup() const {
  auto T = std::make_unique<TTreeData>(NumTaxa(), true, false, true);
  T->Assign(*FResultTree);
  SetOutgroupTaxa(*T);
  // The engine roots its copy on the outgroup; the tree takes that rooting.
  TVelocronComputer Engine;
  Engine.InitNodeData(*T);
  Engine.ResetTreeData(*T);
  return T;
}

void TLittleBootstrapMLThread::DoTimeEstimation() {
  if (FDoBootstrapReplicateTiming) {
    DoTimeEstimationWithReplicates();
    if (FDivizezo) FDivergenceTimeStrings = FDivizezo->TabularOutputToStringList();
  } else {
    DoTimeEstimationWithAvgBlens();
  }
}

void TLittleBootstrapMLThread::DoTimeEstimationWithAvgBlens() {
  TAnalysisInfo& D = *FInfo;
  std::string Why;
  try {
    auto Tree = std::make_unique<TTreeData>(NumTaxa(), true, true, true);
    Tree->Assign(*D.MyOriTreeList->Items(0));
    SetOutgroupTaxa(*Tree);
    TVelocronComputer Engine;
    Engine.FIsLittleBootstraps = true;
    FVelocronText.Clear();
    std::unique_ptr<TTreeData> Timed;
    if (D.HasCalibrations()) {
      for (int32_t i = 0; i < D.Calibrations->Count(); ++i) {
        TCalibrationTime& c = *D.Calibrations->GetCalibration(i);
        if (!c.IsSelected) continue;
        TrimTaxaName2(c.NodeA);
        TrimTaxaName2(c.NodeB);
        c.NodeIDA = D.MyOriTreeList->NodeNameToID(c.NodeA);
        c.NodeIDB = D.MyOriTreeList->NodeNameToID(c.NodeB);
      }
      Timed = Engine.ComputeVelocronBLens(*Tree, &FVelocronText, D.MyOtuNames, *D.Calibrations, 20.0L);
    } else {
      Timed = Engine.ComputeVelocronBLens(*Tree, &FVelocronText, D.MyOtuNames, 20.0L);
    }
    if (!Timed) {
      Why = Engine.GetMessages().Count() > 0 ? Engine.GetMessages().Text() : "the timing gave no tree";
    } else {
      Timed->SetIsStats(false);
      D.MyOriTreeList->Insert(0, std::move(Timed));
      if (!D.VelocronExportLines) D.VelocronExportLines = std::make_unique<TStringList>();
      D.VelocronExportLines->AddStrings(FVelocronText);
      return;
    }
  } catch (const std::exception& E) {
    Why = E.what();
  }
  UpdateLog("failed to generate divizezo from avg blens - " + Why);
  // The run still shows its tree; the user must learn that it has no times.
  FMessages.Add("Divergence times could not be estimated, so the tree is shown without them: " + Why);
}

void TLittleBootstrapMLThread::DoTimeEstimationWithReplicates() {
  UpdateLog("Estimating divergence times");
  FDivizezo.reset();
  const std::unique_ptr<TTreeData> Reference = GetCandidateTreeRootedOnOutgroup();
  auto T = std::make_unique<TLbsTimeTree>(ReplicateTreeLists(), *Reference, FInfo->MyOtuNames);
  TCalibrations* Cal = FInfo->HasCalibrations() ? FInfo->Calibrations : nullptr;
  if (!T->EstimateDivergenceTimes(Cal)) throw EZovaError("failed to estimate divergence times: " + T->GetLogText());
  FDivizezo = std::move(T);
}

void TLittleBootstrapMLThread::DoTimingOnBootstrapReplicates() {
  UpdateLog("Applying Velocron to bootstrap replicates");
  const std::unique_ptr<TTreeData> Reference = GetCandidateTreeRootedOnOutgroup();
  TLbsTimeTree Scratch(ReplicateTreeLists(), *Reference, FInfo->MyOtuNames);
  Scratch.DoTimingForReplicateTreesOnly(FInfo->HasCalibrations() ? FInfo->Calibrations : nullptr);
  UpdateLog(fmt::format("Timed {} replicate trees", Scratch.NumTimedReplicates()));
}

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
  // After a stop the finished replicates make a partial result: neither
  // building nor fitting the support tree may see the stop as its own.
  const bool Stopped = Terminated();
  const TCheckCancelFunc SavedCheck = A.CheckCancel, SavedSubTask = A.SubTaskCheckCancel;
  if (Stopped) {
    A.CheckCancel = nullptr;
    A.SubTaskCheckCancel = nullptr;
    A.Model->SetCheckCancel(nullptr);
  }
  if (!A.SetTreeData(Start)) throw EZovaError("The support tree does not fit the data");
  A.ResetMLTree();
  A.Optimize();
  if (Stopped) {
    A.CheckCancel = SavedCheck;
    A.SubTaskCheckCancel = SavedSubTask;
  }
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
  auto Tmp = T.Clone();
  for (int32_t i = 0; i < Tmp->NumBranches(); ++i) Tmp->SetStats(i, 0.0);
  for (size_t i = static_cast<size_t>(n); i < FMedianBootstrapValues.size(); ++i)
    Tmp->SetStats(static_cast<int32_t>(i), static_cast<double>(FMedianBootstrapValues[i]) / FNumRepsPerSample);
  FPrecisionValues = MaxRepsPerSample <= 1 ? FCalculator->ComputeBootstrapPrecisionFromAllReps(
                                                 *Tmp, NumPrecisionIterations, false)
                                           : FCalculator->ComputeBootstrapPrecisionFromSubsamples(
                                                 *Tmp, NumPrecisionIterations, UseLbsMeanForCutoffs.load());
  for (size_t i = static_cast<size_t>(n); i < FMedianBootstrapValues.size(); ++i) {
    const int32_t v = static_cast<int32_t>(i);
    T.SetStats(v, static_cast<double>(FMedianBootstrapValues[i]));
    if (i - n < FPrecisionValues.size()) T.SetStatsStdDev(v, static_cast<double>(FPrecisionValues[i - n]));
    if (i - n < Avg.size()) T.SetMeanBcl(v, static_cast<double>(Avg[i - n]) / FNumRepsPerSample * 100.0);
  }
  FResultTree = T.Clone();
}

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
  for (int32_t i = 0; FCalculator && i < FCalculator->Count(); ++i)
    S.FinalSubsampleSize = std::max(S.FinalSubsampleSize, FCalculator->GetItem(i)->SubsampleLength());
  S.FinalTargetPercentSitePatterns = FPercentOfSites;
  S.NumSampleSizeIncreases = FSampleSizeMultiplier;
}

void TLittleBootstrapMLThread::UpdateLbsSummary() {
  // The double-check pass has a record of its own; the main one keeps the
  // first pass and takes the final values.
  UpdateSummary(FIsDoubleCheckRun ? FDoubleCheckSummary : FSummary);
  FinalizeSummary(FSummary);
  FInfo->LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>(FSummary);
}

TStringList TLittleBootstrapMLThread::DblCheckSummaryStrings() const { return SummaryReport(FSummary, FDoubleCheckSummary); }

void TLittleBootstrapMLThread::Reset() {
  FIsFinalResult = false;
  FCalculator.reset();
  FTempCalculator.reset();
  FCurrentReplicate = 0;
  if (FInfo->MyBootPartitionList) FInfo->MyBootPartitionList->Reset();
  RestoreFullData();
}

}  // namespace zova

namespace zova {

// ---- fixed-tree kinds ----

long double FitFixedTreeReplicate(TMLTreeAnalyzer& A, std::unique_ptr<TStringList> Seqs, const PArrayOfInt& Weights,
                                  const TTreeData& Topology, TTreeData& Fitted, TModelInfo& Fit) {
  const int32_t n = Topology.NoOfOTUs();
  // The likelihood tree refers to the sequences: it goes before they do.
  A.MLTree.reset();
  A.InitTree.reset();
  A.Seqs = std::move(Seqs);
  A.Model->SetBootTable(&Weights);
  A.Model->SetParamsFromSeqs(*A.Seqs);
  auto Start = std::make_unique<TTreeData>(n, true, false, false);
  for (int32_t k = 0; k < n - 1; ++k) Start->SetNode(k, Topology.GetNode(k));
  if (!A.SetTreeData(Start)) throw EZovaError("The tree does not fit the data");
  A.ResetMLTree();
  A.Optimize();
  A.GetTreeData(Fitted);
  A.GetModelInfo(Fit);
  return A.GetLogLikelihood();
}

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
    if (Kind == dtdoLbsGamma || Kind == dtdoLbsTsTvBias) {
      const bool g = Kind == dtdoLbsGamma;
      std::vector<double> All;
      for (const TModelInfo& m : FReplicateFits) All.push_back(g ? m.Gamma : m.R);
      const std::vector<double>& H = g ? FGammaHistory : FTsTvHistory;
      C.Fifth = fmt::format("{:8.4f}", MeanOf(All));
      C.Sixth = fmt::format("{:8.4f}", Last(H));
      C.Seventh = fmt::format("{:11.4f}%", Change(H));
    } else {
      C.Fifth = Kind == dtdoLbsTiming ? std::string() : fmt::format("{:8.4f}", Last(FBLenSumHistory));
      C.Sixth = fmt::format("{:12.8f}", Last(FMadHistory));
      C.Seventh = fmt::format("{:12.8f}", FMadHistory.size() < 2
                                               ? 0.0
                                               : FMadHistory.back() - FMadHistory[FMadHistory.size() - 2]);
    }
  }
  FLog.AddUserTreeRow(Message, Sites, FReplicateCount * FUserTreeIteration, Show ? &C : nullptr);
}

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
  if (!HasUserTree && !Automatic) throw EZovaError("The analysis of a fixed tree needs a tree");
  const TTreeData& User = Automatic ? *Automatic : *FInfo->MyOriTreeList->Items(0);
  if (User.NoOfOTUs() != NumTaxa()) throw EZovaError("The tree does not hold the taxa of the data");
  FResultTree = std::make_unique<TTreeData>(NumTaxa(), true, true, false);
  for (int32_t k = 0; k < NumTaxa() - 1; ++k) FResultTree->SetNode(k, User.GetNode(k));
  if (User.isBLen())
    for (int32_t i = 0; i < User.NumBranches(); ++i) FResultTree->SetBLen(i, User.GetBLen(i));
  UpdateUserTreeLog(Automatic ? "Using an automatic (NJ) tree" : "Using the user tree", false);
  FMaxIterations = std::max(1, static_cast<int32_t>(std::ceil(100.0 / std::max(FInitialPercentOfSites, 1e-9) - 1e-9)));
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  A.SetIsLittleBootstrap(true, FNumSites);
  A.BootTableNoOfSites = static_cast<int32_t>(FNumSites);
  A.ProgressDlg = nullptr;
  FSampleSizeMultiplier = 0;
  SetStatus("Computing branch lengths (1)");
  if (MyCheckCancel(0, "Doing initial iteration")) throw EAbort("user cancelled");
  DoUserTreeIteration();
  bool Converged = false;
  while (true) {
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
    if (Converged || ReachedFull(FPercentOfSites)) break;
    UpdateLog("Increasing the # of sites");
    ++FSampleSizeMultiplier;
    FPercentOfSites =
        std::min(100.0, static_cast<double>(static_cast<float>((FSampleSizeMultiplier + 1) * FInitialPercentOfSites)));
    UpdateLog(fmt::format("New target pattern usage is {:.2f}%", FPercentOfSites));
    if (ReachedFull(FPercentOfSites)) UpdateUserTreeLog("Full data will be analyzed with a single sample", false);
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

void TLittleBootstrapMLThread::DoUserTreeIteration() {
  CheckCancel();
  // A fresh subsample at the current size for this iteration's replicate.
  FCalculator = std::make_unique<TLittleBootstrapCalculator>(NumTaxa(), 1, 1, FRandom);
  FCalculator->OnLog = [this](const std::string& Line) { UpdateLog(Line); };
  FCalculator->GetItem(0)->InitSubsampleData(*FOrigSeqs, static_cast<int32_t>(FNumSiteConfigs), FPercentOfSites);
  FReplicateCount = 0;
  AnalyzeUserTreeReplicate();
  CalculateAvgBlensForUserTree();
}

void TLittleBootstrapMLThread::AnalyzeUserTreeReplicate() {
  CheckCancel();
  const TDistTreeDlgOption Kind = FInfo->InitialUsrOperation;
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  TLittleBootstrapSubSampleData& Rec = *FCalculator->GetItem(0);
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
  const std::vector<std::string> Edges = LbsDistinctEdges(LbsEdgeKeys(*FResultTree));
  if (FBLenLists.empty()) FBLenLists.resize(Edges.size());
  for (size_t e = 0; e < Edges.size(); ++e) {
    double Len = 0;
    for (size_t v = 0; v < Keys.size(); ++v)
      if (Keys[v] == Edges[e]) Len += FReplicateTree->GetBLen(static_cast<int32_t>(v));
    FBLenLists[e].push_back(Len);
  }
  const int32_t Percent = static_cast<int32_t>(std::lround(100.0 * FUserTreeIteration / FMaxIterations));
  if (MyCheckCancel(std::min(100, Percent),
                    fmt::format("Iteration No. {} (of {} possible)", FUserTreeIteration, FMaxIterations)))
    throw EAbort("user cancelled");
}

void TLittleBootstrapMLThread::CalculateAvgBlensForUserTree() {
  CheckCancel();
  const TDistTreeDlgOption Kind = FInfo->InitialUsrOperation;
  FGammaHistory.push_back(MeanOf(FIterationGammaValues));
  FIterationGammaValues.clear();
  FTsTvHistory.push_back(MeanOf(FIterationTsTvValues));
  FIterationTsTvValues.clear();
  const double Sum = AverageLastReplicates();
  FBLenSumHistory.push_back(Sum);
  FMadHistory.push_back(CalculateMeanAbsoluteDeviation());
  if (Kind == dtdoLbsAnalyzeTree)
    UpdateRunStatusInfo("Mean Abs Diff of Blens", fmt::format("{:.8f}", FMadHistory.back()));
  else if (Kind == dtdoLbsGamma)
    UpdateRunStatusInfo("Current Gamma", fmt::format("{:.2f}", FGammaHistory.back()));
  else if (Kind == dtdoLbsTsTvBias)
    UpdateRunStatusInfo("Current TS/TV", fmt::format("{:.2f}", FTsTvHistory.back()));
  if (FIsFinalResult) return;
  if (Kind == dtdoLbsGamma || Kind == dtdoLbsTsTvBias)
    UpdateUserTreeLog("Calculated parameters", true);
  else
    UpdateLog("Calculated mean branch lengths");
}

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
  AverageLastReplicates();
}

double TLittleBootstrapMLThread::CalculateMeanAbsoluteDeviation() const {
  if (FBLenLists.empty() || FBLenLists[0].size() < 2) return 0.0;
  const size_t L = FBLenLists[0].size() - 1;
  std::vector<double> Changes;
  for (const std::vector<double>& b : FBLenLists) {
    if (b.size() <= L) continue;
    const double Cur = b[L], Prev = b[L - 1];
    if (std::fabs(static_cast<float>(Prev)) > LbsThreadEps) Changes.push_back(std::fabs(Cur - Prev) / Prev);
  }
  return MeanOf(Changes);
}

bool TLittleBootstrapMLThread::CheckContinueIteratingBlens() {
  if (FNumRepsPerSample >= MaxRepsPerSample) {
    UpdateLog(fmt::format("Max reps/sample ({}) reached. Cannot add more", MaxRepsPerSample));
    return false;
  }
  if (FFixedRepsPerSample) return true;
  const size_t t = FMadHistory.size();
  if (t < 2) return true;
  const double Cur = FMadHistory[t - 1], Prev = FMadHistory[t - 2];
  const double SumCur = FBLenSumHistory[t - 1], SumPrev = FBLenSumHistory[t - 2];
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
  const double Diff =
      SumCur < 1e-6 - LbsThreadEps && SumPrev < 1e-6 - LbsThreadEps ? 0.0 : PercentDifference(SumCur, SumPrev);
  const bool SumsClose = ValuesAreClose(SumCur, SumPrev, static_cast<float>(0.01), 1e-8);
  const bool MadSmall = Cur < static_cast<double>(static_cast<float>(0.025)) - LbsThreadEps;
  UpdateLog(fmt::format("sum of blens {}stabilized ({:.2f}% diff) {:.4f} vs {:.4f}", SumsClose ? "" : "NOT ", Diff,
                        SumCur, SumPrev));
  UpdateLog(fmt::format("blens Mean Abs Diff {}stabilized {:.2f}%", MadSmall ? "" : "NOT ", Cur * 100));
  const bool Continue = !(SumsClose && MadSmall);
  if (Continue) UpdateLog("Continue attempting to stabilize blens Mean Abs Diff");
  return Continue;
}

bool TLittleBootstrapMLThread::CheckIncreaseSampleSize(bool Gamma) {
  if (ReachedFull(FPercentOfSites)) {
    UpdateLog("Max sample size reached. Cannot add more");
    return false;
  }
  const std::vector<double>& H = Gamma ? FGammaHistory : FTsTvHistory;
  if (H.size() < 3) return true;
  const double Cur = H.back(), Prev = H[H.size() - 2];
  const char* Name = Gamma ? "Gamma" : "TS/TV";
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

TModelInfo TLittleBootstrapMLThread::GetLbsModelInfo() const {
  TModelInfo M;
  M.DataType = FInfo->isAminoAcid() ? "Protein" : "DNA";
  if (MLTreeAnalyzer) MLTreeAnalyzer->GetModelInfo(M);
  if (FReplicateFits.empty()) return M;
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
  M.LnL = M.AICc = M.BIC = M.Gamma = M.Invar = M.R = 0;
  M.Matrix = {};
  M.Rate = {};
  for (const TModelInfo& f : FReplicateFits) {
    M.LnL += f.LnL / n;
    M.AICc += f.AICc / n;
    M.BIC += f.BIC / n;
    M.Gamma += f.Gamma / n;
    M.Invar += f.Invar / n;
    M.R += f.R / n;
    for (size_t i = 0; i < M.Matrix.size(); ++i)
      for (size_t j = 0; j < M.Matrix[i].size(); ++j) M.Matrix[i][j] += f.Matrix[i][j] / n;
    for (size_t k = 0; k < M.Rate.size(); ++k) M.Rate[k] += f.Rate[k] / n;
  }
  return M;
}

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
  auto T = std::make_unique<TTreeData>(NumTaxa(), true, true, false);
  T->Assign(*FResultTree);
  T->SetIsStats(false);
  T->SetIsStatsStdDev(false);
  double Sum = 0;
  for (int32_t i = 0; i < T->NumBranches(); ++i) Sum += T->GetBLen(i);
  T->SetValue(Sum);
  if (!D.MyOriTreeList) D.SetMyOriTreeList(std::make_unique<TTreeList>());
  const bool Rooted = D.MyOriTreeList->isRooted();
  D.MyOriTreeList->DeleteAll();
  D.MyOriTreeList->SetOTUNames(D.MyOtuNames);
  D.MyOriTreeList->Add(std::move(T));
  D.MyOriTreeList->SetIsRooted(Rooted);
  D.ValidReps = D.MyBootPartitionList
                    ? static_cast<int32_t>(std::lround(D.MyBootPartitionList->GetTotalFrequency()))
                    : FUserTreeIteration;
  UpdateLbsSummary();
  D.ModelInfo = std::move(Fit);
  if (IAnalysisSummarySink* S = D.GetAnalysisSummary()) {
    if (auto* Full = dynamic_cast<IAnalysisSummary*>(S))
      Full->AddOptionString(std::string("Source for Stopping Rules=") +
                            (Kind == dtdoLbsGamma      ? "mean Gamma"
                             : Kind == dtdoLbsTsTvBias ? "mean TS/TV"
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
