#include "mlanalysis/little_bootstrap_thread.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>
#include <utility>

#include "analysis/analysis_info.h"
#include "analysis/stop_notices.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/site_configs.h"
#include "common/stat_functions.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "mlanalysis/lbs_calculator.h"
#include "mlanalysis/lbs_rules.h"
#include "mlanalysis/lbs_thread_support.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

// The set-up of a run and its frame: the settings from the descriptor, the
// site patterns and the subsample size, the passes and the ends of a run
// (a stop, an error). The replicate loop, the results, the time tree and
// the fixed-tree kinds are in the lbs_thread_*.cpp files.

namespace zova {

namespace {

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
  const bool FixedTree = IsLbsFixedTreeKind(Kind);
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
    MaxSubsamples = FNumSubsamples =
        std::max(1, AInfo->MaxNumBootstrapSubSamples > 0 ? AInfo->MaxNumBootstrapSubSamples : AInfo->NumSubSamples);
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
  FLog.AddInferenceRow(std::to_string(FCurrentReplicate), Temporary ? "computing support values" : Line, FNumSubsamples,
                       FNumRepsPerSample, CurrentSubsampleSites(), &St);
}

bool TLittleBootstrapMLThread::UsesSteps() const {
  return !IsLbsFixedTreeKind(FInfo->InitialUsrOperation) && !(MaxRepsPerSample == 1 && MaxSubsamples == 1);
}

void TLittleBootstrapMLThread::SetStep(const std::string& Step) {
  FStep = Step;
  if (UsesSteps()) UpdateRunStatusInfo("Step", FStep);
}

bool TLittleBootstrapMLThread::ReportReplicatesDone(int32_t Done, int32_t Planned, int32_t SampleIndex) {
  Planned = std::max({1, Planned, Done});
  // The gauge counts the replicates complete, as the row does; a busy
  // gauge (past the initial batch) shows no percent and keeps the full one
  // that batch left.
  const int32_t Percent =
      FOpenEnded ? 100 : static_cast<int32_t>(std::min<int64_t>(100, int64_t{Done} * 100 / Planned));
  const int64_t Sites =
      FCalculator && SampleIndex < FCalculator->Count() ? FCalculator->GetItem(SampleIndex)->SubsampleLength() : 0;
  // Percent and row in one hand-off, the percent first: a row shown on its
  // own would take the window's turn (one change per 50 ms, rows and percent
  // alike) and hold the gauge back while replicates end in quick succession.
  FProgressRow = fmt::format("Replicate No. {} of {} (subsample {})", Done, Planned, SampleIndex + 1);
  const bool Stop =
      MyCheckCancel(Percent, fmt::format("Little Bootstrap(s={}, r={}, l={})...", FNumSubsamples, FNumRepsPerSample,
                                         FormatFloatN(static_cast<long double>(Sites), 0)));
  // An unchanged percent and status make no hand-off: the row goes alone.
  if (!FProgressRow.empty()) UpdateRunStatusInfo("Progress", std::exchange(FProgressRow, std::string()));
  return Stop;
}

void TLittleBootstrapMLThread::StartPassProgress() {
  FProgressRow.clear();
  FOpenEnded = false;
  MyCheckCancel(0, "(Little) Bootstrapping Tree...");
}

void TLittleBootstrapMLThread::DoOnProgress() {
  IRuntimeProgress* P = ProgressDlg();
  if (!P) return;
  if (FGaugeOpenEnded != FOpenEnded) {
    P->SetMarqueeMode(FOpenEnded);
    FGaugeOpenEnded = FOpenEnded;
  }
  P->SetProgress(std::min(Progress(), 100));
  if (!FProgressRow.empty()) P->UpdateRunStatusInfo("Progress", std::exchange(FProgressRow, std::string()));
  ShowLogLikelihood();
}

void TLittleBootstrapMLThread::CheckCancel() {
  if (StopAfterReplicates > 0 && !StopBehindLaterReplicates && FCompletedReplicates >= StopAfterReplicates) {
    Terminate();
    SetCanceled(true);
  }
  if (Canceled() || Terminated()) throw EAbort("user cancelled");
}

void TLittleBootstrapMLThread::SetCanceled(bool Value) {
  if (Value && FStopTaken.load()) return;
  TBootstrapMLThread::SetCanceled(Value);
}

void TLittleBootstrapMLThread::Execute() {
  TBootstrapMLThread::Execute();
  // A partial result is a result, and so is a whole one the Stop reached
  // after its last step: the terminator shows it.
  if (MadeAResult()) SetCanceled(false);
}

// ---- the run ----

void TLittleBootstrapMLThread::Search() {
  SearchStartTime = Now();
  UpdateLog(fmt::format("Random seed: {}", FSeed));
  if (FIsInferTree)
    UpdateLog(UseLbsMeanForCutoffs.load() ? "Using \"mean\" BCL values for stopping rules"
                                          : "Using \"median\" BCL values for stopping rules");
  UpdateRunStatusInfo("Status", "Optimizing replicates");
  FStep = FInfo->UseAdaptivePercentageOfSites || FInfo->UseAdaptiveNumSamples || FInfo->UseAdaptiveRepsPerSample
              ? "Doing initial replicates"
              : "Doing sub-sample replicates";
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
    if (IsLbsFixedTreeKind(FInfo->InitialUsrOperation)) {
      DoAdaptiveUserTreeAnalysis();
      FResultMade = IsSuccess;
      return;
    }
    bool Done = DoSearch();
    while (!Done && FDoDoubleCheck) {
      CheckCancel();
      if (LbsReachedFull(FPercentOfSites)) {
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
      FStep = "Doing double-check bootstrap replicates";
      UpdateRunStatusInfo("Subsample size (%)", fmt::format("{:.2f}", FPercentOfSites));
      Done = DoSearch();
    }
    // Every step is done: a Stop from now on comes too late to end the run.
    FResultMade = IsSuccess;
  } catch (const EAbort&) {
    HandleStop();
  } catch (const std::exception& E) {
    UpdateLog(std::string("Application error: ") + UserErrorText(E));
    RestoreFullData();
    IsSuccess = false;
    Log().Add(UserErrorText(E, "The little bootstraps failed"));
  }
  if (FFinalFitStopped && MadeAResult()) FMessages.Add(MsgLbsFinalFitStopped);
}

void TLittleBootstrapMLThread::HandleStop() {
  UpdateLog("User aborted analysis");
  // The result is that of the largest run planned as S subsamples of R
  // replicates that the finished replicates make: a subsample short of R is
  // left out, and one step's extra replicates in some subsamples are not
  // counted, so that every subsample's support is over the same R and the
  // caption's counts are those the supports stand on.
  const int32_t MinSamples = std::min(5, MaxSubsamples);
  const int32_t MinReps = std::min(10, MaxRepsPerSample);
  const auto [Samples, Reps] =
      FCalculator ? FCalculator->LargestCompletePlan(MinSamples, MinReps) : std::pair<int32_t, int32_t>{0, 0};
  if (Samples > 0) {
    const int32_t Done = FCalculator->GetNumCompletedReplicates();
    FCalculator->KeepPlan(Samples, Reps);
    FNumSubsamples = Samples;
    FNumRepsPerSample = Reps;
    FTempCalculator.reset();
    KeepPlannedReplicatesOnly();
    UpdateLog(fmt::format("computing result using {} subsamples with {} replicates each ({} of {} replicates)", Samples,
                          Reps, Samples * Reps, Done));
    // The stop is taken: the progress window's own cancel, which may land
    // while the result is made, must not end the making of it.
    FStopTaken.store(true);
    SetCanceled(false);
    FSummary.IsPartialResult = true;
    FDoDoubleCheck = false;
    FIsFinalResult = false;
    StopAfterReplicates = 0;
    Finalize();
    IsSuccess = true;
    FPartialResultComputed = true;
    FMessages.Clear();
    FMessages.Add(StoppedLbsResultNotice(Samples, Reps, Done));
    return;
  }
  // Whole subsamples, not replicates: 85 replicates of a plan of 20 per
  // subsample are four subsamples, fewer than the five a result needs.
  int32_t Complete = 0;
  for (int32_t i = 0; FCalculator && i < FCalculator->Count(); ++i)
    if (FCalculator->GetItem(i)->GetNumValidReps() >= FNumRepsPerSample) ++Complete;
  FMessages.Clear();
  FMessages.Add(StoppedLbsWithoutResultNotice(Complete, FNumSubsamples, FNumRepsPerSample,
                                              FCalculator ? FCalculator->GetNumCompletedReplicates() : 0, MinSamples,
                                              MinReps));
  Log().Clear();
  Log().AddStrings(FMessages);
  SetCanceled(true);
  IsSuccess = false;
  RestoreFullData();
}

void TLittleBootstrapMLThread::KeepPlannedReplicatesOnly() {
  TPartitionList* All = FInfo->MyBootPartitionList.get();
  if (!All) return;
  All->Reset();
  for (int32_t i = 0; i < FCalculator->Count(); ++i) {
    const TLittleBootstrapSubSampleData& Rec = *FCalculator->GetItem(i);
    for (int32_t r = 0; r < Rec.GetNumTrees(); ++r) All->Add(Rec.GetReplicateTree(r)->NodeArray(), 0.0);
  }
}

void TLittleBootstrapMLThread::ChooseSubsampleSize() {
  TLbsSubsampleSize Size = ChooseLbsSubsampleSize(
      static_cast<int32_t>(FNumSiteConfigs), static_cast<int32_t>((*FInfo->MySeqStrings)[0].size()),
      FInfo->isAminoAcid(), FInfo->MyOtuNames, FSitePatternCoverages, !FIsInferTree);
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
  if (UsesSteps()) UpdateRunStatusInfo("Step", "Initializing subsampling system");
  FAvgBclHistory.clear();
  FPercentBcl95History.clear();
  FOrigSeqs = std::make_unique<TStringList>(*FInfo->MySeqStrings);
  FNumSites = static_cast<int64_t>((*FOrigSeqs)[0].size());
  // Each subsample draws from its own generator (the pass's seed and its
  // number): a stopped run keeps the replicates of a planned one.
  const uint32_t PassSeed = FSeed + static_cast<uint32_t>(FSampleSizeMultiplier - 1) * 0x9E3779B9u;
  FCalculator =
      std::make_unique<TLittleBootstrapCalculator>(NumTaxa(), FNumSubsamples, FNumRepsPerSample, FRandom, PassSeed);
  FTempCalculator = std::make_unique<TLittleBootstrapCalculator>(NumTaxa(), FNumSubsamples, FNumRepsPerSample, FRandom);
  FCalculator->OnLog = [this](const std::string& Line) { UpdateLog(Line); };
  FReplicateTree = std::make_unique<TTreeData>(NumTaxa(), true, true, false);
  FResultTree.reset();
  FCurrentReplicate = 0;
}

}  // namespace zova
