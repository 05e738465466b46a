#include "mlanalysis/little_bootstrap_thread.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/site_configs.h"
#include "common/zova_switches.h"
#include "likelihood/model_factory.h"
#include "mlanalysis/lbs_calculator.h"
#include "mlanalysis/lbs_partition_lists.h"
#include "mlanalysis/lbs_precision_test.h"
#include "mlanalysis/lbs_rules.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

constexpr double LbsThreadEps = 1e-12;

bool ReachedFull(double Percent) { return static_cast<float>(Percent) >= 100.0f - LbsThreadEps; }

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
  if (!Infer || (Kind != dtdoLbsInference && Kind != dtdoMLTree)) throw EZovaError("unhandled user operation");
  FStateAlphabet = AInfo->isAminoAcid() ? "ACDEFGHIKLMNPQRSTVWY" : "ATUGC";
  FSeed = RunSeed(*AInfo);
  FRandom.seed(FSeed);
  FDoDoubleCheck = AInfo->DoLbsDoubleCheck;
  if (!AInfo->UseAdaptivePercentageOfSites && AInfo->PercentSitesPerSubSample > 0)
    FPercentOfSites = FInitialPercentOfSites = AInfo->PercentSitesPerSubSample;
  if (AInfo->UseAdaptiveRepsPerSample) {
    MaxRepsPerSample = AInfo->MaxNumRepsPerSubSample;
    FNumRepsPerSample = 10;
  } else {
    MaxRepsPerSample = FNumRepsPerSample = std::max(1, AInfo->NumRepsPerSubSample);
    FFixedRepsPerSample = true;
  }
  if (AInfo->UseAdaptiveNumSamples) {
    MaxSubsamples = 20;
    FNumSubsamples = 5;
  } else {
    MaxSubsamples = FNumSubsamples = std::max(1, AInfo->MaxNumBootstrapSubSamples > 0
                                                     ? AInfo->MaxNumBootstrapSubSamples
                                                     : AInfo->NumSubSamples);
    FFixedNumSubsamples = true;
  }
  if (!AInfo->IsSubsampling && Kind != dtdoMLTree) AInfo->IsSubsampling = true;
  TargetPrecisionStdErr = AInfo->GetTargetPrecisionStdDev();
  FSummary.InitialNumReps = FNumRepsPerSample;
  FSummary.InitialNumSamples = FNumSubsamples;
}

TLittleBootstrapMLThread::~TLittleBootstrapMLThread() = default;

int32_t TLittleBootstrapMLThread::NumTaxa() const { return FInfo->NoOfSeqs; }

void TLittleBootstrapMLThread::UpdateLog(const std::string& Line) { FLog.Add(Line); }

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
                                                  false);
  for (int32_t i = 0; i < Size.Log.Count(); ++i) UpdateLog(Size.Log[i]);
  FCoverageReport = GenerateSitePatternCoveragesReport(FInfo->MyOtuNames, FSitePatternCoverages, FNumSiteConfigs,
                                                       Size.CoverageHeader);
  FPercentOfSites = FInitialPercentOfSites = Size.Percent;
  if (Size.FullData) {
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
  for (int32_t s = 0; s < FNumSubsamples; ++s)
    for (int32_t r = 0; r < FNumRepsPerSample; ++r) {
      RunReplicate(s);
      if (r == FNumRepsPerSample - 1) ComputeTempBcl();
    }
}

void TLittleBootstrapMLThread::AddSubsamplesUntilStable() {
  bool Add = !FIsDoubleCheckRun && FNumSubsamples < MaxSubsamples;
  if (FIsDoubleCheckRun) CheckBclStablized();
  if (Add)
    UpdateLog(FFixedNumSubsamples ? "Adding sub samples to reach max reps" : "Adding sub samples to stabilize avg BCL");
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
  if (!SearchTree(true)) {
    Terminate();
    SetCanceled(true);
  }
  CheckCancel();
  A.GetTreeData(*FReplicateTree);
  FCalculator->AddReplicate(*FReplicateTree, SampleIndex);
  FTempCalculator->AddReplicate(*FReplicateTree, SampleIndex);
  if (FInfo->MyBootPartitionList) FInfo->MyBootPartitionList->Add(FReplicateTree->NodeArray(), 0.0);
  ++FCompletedReplicates;
  const int32_t Total = std::max(1, FNumSubsamples * FNumRepsPerSample);
  if (MyCheckCancel(std::min(100, FCurrentReplicate * 100 / Total),
                    fmt::format("Little Bootstrap(s={}, r={}, l={})...", FNumSubsamples, FNumRepsPerSample,
                                FormatFloatN(Rec.SubsampleLength(), 0))))
    throw EAbort("user cancelled");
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
  for (int32_t i = 0; i < FNumSubsamples; ++i) RunReplicate(i);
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
  for (int32_t r = 0; r < FNumRepsPerSample; ++r) RunReplicate(FNumSubsamples - 1);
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
  GenerateConsensusCandidateTree(*FResultTree);
  FCalculator->MarkValuesStale();
  FCalculator->Finalize(*FResultTree);
  FMedianBootstrapValues = FCalculator->GetMedianBootstrapValues();
  FAvgBootstrapValues = FCalculator->GetInternalNodeAvgBootstrapValues();
  for (size_t i = 0; i < FMedianBootstrapValues.size(); ++i)
    FResultTree->SetStats(static_cast<int32_t>(i),
                          static_cast<double>(FMedianBootstrapValues[i]) / FNumRepsPerSample);
  if (!FIsFinalResult && !FComputingTempResult) {
    FPrecisionValues =
        MaxRepsPerSample > 1
            ? FCalculator->ComputeBootstrapPrecisionFromSubsamples(*FResultTree, NumPrecisionIterations,
                                                                   UseLbsMeanForCutoffs.load())
            : FCalculator->ComputeBootstrapPrecisionFromAllReps(*FResultTree, NumPrecisionIterations, false);
    UpdatePrecisionAvg();
  }
  RecordAvgBcl(FMedianBootstrapValues, !FComputingTempResult);
}

void TLittleBootstrapMLThread::ComputeTempBcl() {
  if (Canceled() || FIsFinalResult || !FResultTree) return;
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
  if (!FIsFinalResult)
    UpdateLog(fmt::format("Computed support values: S={} R={} avg BCL={:.2f}% BCL>=95: {:.2f}%", FNumSubsamples,
                          FNumRepsPerSample, Bcl.AvgBcl, Bcl.PercentBcl95));
  if (!Keep) return;
  FAvgBclHistory.push_back(Bcl.AvgBcl);
  FPercentBcl95History.push_back(Bcl.PercentBcl95);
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
  FillSummary(FSummary);
  D.LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>(FSummary);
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

void TLittleBootstrapMLThread::FillResultTree(TTreeData& T) {
  const int32_t n = NumTaxa();
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  // Branch lengths and the likelihood of the support tree on the whole
  // alignment: the replicates saw only subsamples.
  RestoreFullData();
  auto Start = std::make_unique<TTreeData>(n, true, false, false);
  for (int32_t k = 0; k < n - 1; ++k) Start->SetNode(k, FResultTree->GetNode(k));
  A.InitTree.reset();
  A.Model->SetParamsFromSeqs(*A.Seqs);
  if (!A.SetTreeData(Start)) throw EZovaError("The support tree does not fit the data");
  // After a stop the finished replicates make a partial result: its fit
  // must not see the stop as a stop of its own.
  const bool Stopped = Terminated();
  const TCheckCancelFunc SavedCheck = A.CheckCancel, SavedSubTask = A.SubTaskCheckCancel;
  if (Stopped) {
    A.CheckCancel = nullptr;
    A.SubTaskCheckCancel = nullptr;
    A.Model->SetCheckCancel(nullptr);
  }
  A.ResetMLTree();
  A.Optimize();
  if (Stopped) {
    A.CheckCancel = SavedCheck;
    A.SubTaskCheckCancel = SavedSubTask;
  }
  A.GetTreeData(T);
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

void TLittleBootstrapMLThread::FillSummary(TLittleBootstrapsSummary& S) {
  S.FinalNumReps = FNumRepsPerSample;
  S.FinalNumSamples = FNumSubsamples;
  S.FinalSubsampleSize = FCalculator->GetItem(FCalculator->Count() - 1)->SubsampleLength();
  S.FinalTargetPercentSitePatterns = FPercentOfSites;
  S.MeanSitePatternsPerSample = FCalculator->GetMeanSitePatternsPerSample();
  S.NumSampleSizeIncreases = FSampleSizeMultiplier;
  S.MLAnalyzerVersion = MLTreeAnalyzer ? MLTreeAnalyzer->GetAnalyzerVersion() : -1;
  if (!FAvgBclHistory.empty()) S.AvgBcl = static_cast<double>(FAvgBclHistory.back());
  if (!FPercentBcl95History.empty()) S.PercentBcl_95 = static_cast<double>(FPercentBcl95History.back());
  const TArrayOfExt Bcls = BclPercents(false);
  TLbsPrecisionTest P(Bcls, FPrecisionValues, TargetPrecisionStdErr);
  long double Mean = 0, Sd = 0;
  int32_t N = 0;
  P.AvgPrecisionMeetsTarget(Mean, Sd, N);
  S.AvgPrecision_BCL95 = N > 0 ? static_cast<double>(Mean) : -1.0;
  S.AvgNumConfigsUsed = S.MeanSitePatternsPerSample;
}

void TLittleBootstrapMLThread::Reset() {
  FIsFinalResult = false;
  FCalculator.reset();
  FTempCalculator.reset();
  FCurrentReplicate = 0;
  if (FInfo->MyBootPartitionList) FInfo->MyBootPartitionList->Reset();
  RestoreFullData();
}

}  // namespace zova
