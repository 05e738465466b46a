/*
 * Runs divergence-time estimation and the rate-correlation test on worker threads. Execute wraps a
 * subclass's Search and sorts its end into success, stop or failure. The time-tree searches make
 * an engine with NewEngine, get a tree from ComputeTimeTree and hand engine, tree and table to
 * StoreTimeTree; the Ratelink search asks the engine for the correlation test directly. A stop
 * travels as EAbort, raised by CheckStop in the searches and inside the engine's progress
 * callback. The state they share is the analysis descriptor: the least-squares search files its
 * distance matrices there early, while time trees and their texts are filed near the end.
 */
#include "launch/velocron_threads.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/velocron_results.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "distance/nuc_dist.h"
#include "distance/seq_dist_base.h"
#include "distance/trees/me_search.h"
#include "divtime/correlation_test.h"
#include "divtime/density_sampler.h"
#include "divtime/velocron_computer.h"
#include "launch/dist_command_thread.h"
#include "launch/site_coverage.h"
#include "trees/calibration_records.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

// Outside developer mode the descriptor's value is ignored: a stored 50 still gives 20.
long double RunMaxRateRatio(const TAnalysisInfo& Info, bool OnlyPositive) {
  if (!IsDeveloper.load()) return 20.0L;
  // Written as a negated comparison so that NaN falls back to 20 along with zero and negative
  // values. Without OnlyPositive a developer's zero or negative ratio is passed on unchanged.
  if (OnlyPositive && !(Info.MaxRateRatio > 0)) return 20.0L;
  return Info.MaxRateRatio;
}

// A run without a summary is passed over silently, so callers need no test of their own.
void RecordRatelinkValues(TAnalysisInfo& Info, const TCorrelationTest& Test) {
  if (!Info.AnalysisSummary) return;
  Info.AnalysisSummary->AddCalculatedValue("Ratelink Score", FormatExponent(Test.Score, 3));
  Info.AnalysisSummary->AddCalculatedValue("Ratelink P-value", Test.GetPValueString());
}

// ---- TVelocronTreeThread ----

TVelocronTreeThread::TVelocronTreeThread() = default;
// Defined here, where the density sampler is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TVelocronTreeThread::~TVelocronTreeThread() = default;

void TVelocronTreeThread::Execute() {
  // Stays 1 through any stop or failure and becomes 0 only after the last stop check.
  ReturnValue = 1;
  try {
    CheckStop();
    Search();
    CheckStop();
    ReturnValue = 0;
  } catch (const EAbort&) {
    // ExceptionName stays empty on a stop, which is how the completion handler tells it from a
    // failure.
    SetCanceled(true);
  } catch (const std::exception& E) {
    // The engine turns errors of its callbacks into failures: after a stop
    // request any failure is the stop.
    if (Terminated()) {
      SetCanceled(true);
      return;
    }
    IsSuccess = false;
    // Only out of memory is told apart (a notice of its own); the class is no word for the user.
    ExceptionName = ExceptionClassName(E) == "EOutOfMemory" ? "EOutOfMemory" : "Exception";
    ExceptionMessage = UserErrorText(E, "The divergence-time analysis failed");
  } catch (...) {
    IsSuccess = false;
    ExceptionName = "Exception";
    ExceptionMessage = "Unknown error in the divergence-time analysis";
  }
  UpdatePeakMemUsage();
  EndExecute();
}

void TVelocronTreeThread::CheckStop() const {
  // Either flag is enough, so a thread already marked as cancelled also ends here.
  if (Terminated() || Canceled()) throw EAbort("divergence-time analysis cancelled by user");
}

std::unique_ptr<TVelocronComputer> TVelocronTreeThread::NewEngine() {
  auto Engine = std::make_unique<TVelocronComputer>();
  Engine->FIsBlensOnly = true;
  Engine->OnProgress = [this](int32_t Percent) {
    // Throwing from the callback is the way out of a long engine computation; the check comes
    // first so that no progress is shown after a stop.
    CheckStop();
    OnProgress(Percent);
  };
  return Engine;
}

// A missing descriptor, a missing list and an empty list give the same error. Call it before
// StoreTimeTree, which puts the time tree at index 0 and moves the input tree behind it.
TTreeData& TVelocronTreeThread::FirstTree() const {
  if (!AnalysisInfo || !AnalysisInfo->MyOriTreeList || AnalysisInfo->MyOriTreeList->NoOfTrees() == 0)
    throw EZovaError("The analysis has no tree");
  return *AnalysisInfo->MyOriTreeList->Items(0);
}

// An empty calibration set counts as none: ComputeTimeTree then makes relative times, and the
// NEXUS export is told the run is uncalibrated.
bool TVelocronTreeThread::Calibrated() const {
  return AnalysisInfo && AnalysisInfo->Calibrations && AnalysisInfo->Calibrations->Count() > 0;
}

bool SampleCalibrationDensities(std::unique_ptr<TCalibrationDensitySampler>& Sampler, const TTreeData& Tree,
                                TCalibrations& Calibrations, const TStringList& Names, bool IsBLensOnly,
                                long double MaxRateRatio, int32_t Threads, const std::function<bool(int32_t)>& Report) {
  // The sampler is put into the caller's pointer, so it lives on after this call and replaces one
  // from an earlier call.
  Sampler = std::make_unique<TCalibrationDensitySampler>(Calibrations, Tree, Names, IsBLensOnly);
  Sampler->CheckCancel = [&Report](int32_t Percent, const std::string&, const std::string&) { return Report(Percent); };
  // The sampler reports a stop through Cancelled() and its return value, not by throwing; this
  // turns it into the EAbort the callers expect.
  const auto Stop = [&] {
    if (Sampler->Cancelled()) throw EAbort("calibration density sampling cancelled by user");
  };
  const bool Sampled = Sampler->DoSampling();
  // Checked before the result is looked at: a stopped sampling would otherwise be returned as
  // false and reported as a failure.
  Stop();
  if (!Sampled) return false;
  const bool Timed = Sampler->DoVelocron(Tree, MaxRateRatio, Threads);
  Stop();
  return Timed;
}

bool TVelocronTreeThread::SampleCalibrations(const TTreeData& Tree, TCalibrations& Calibrations,
                                             const TStringList& Names, bool IsBLensOnly, long double MaxRateRatio) {
  // The lambda answers true to stop. At 40 percent it first sets the status "Computing Calibration
  // Density Trees 40%" and then moves the progress.
  return SampleCalibrationDensities(DensitySampler, Tree, Calibrations, Names, IsBLensOnly, MaxRateRatio,
                                    AnalysisInfo->NumberOfThreads, [this](int32_t Percent) {
                                      SetStatus(fmt::format("Computing Calibration Density Trees {}%", Percent));
                                      OnProgress(Percent);
                                      return Terminated() || Canceled();
                                    });
}

std::unique_ptr<TTreeData> TVelocronTreeThread::ComputeTimeTree(TVelocronComputer& Engine, const TTreeData& Tree,
                                                                TStringList& Table,
                                                                const std::vector<std::string>& Labels,
                                                                bool SamplerBLensOnly, long double MaxRateRatio) {
  TAnalysisInfo& Info = *AnalysisInfo;
  const TStringList& Names = Info.MyOtuNames;
  // The labels go to the engine ahead of whichever of the three computations below is chosen.
  Engine.SetNodeLabels(Labels);
  std::unique_ptr<TTreeData> Result;
  // Three routes lead to Result: no calibrations, tip dates, or node calibrations. They differ in
  // the engine overload called and in how Table gets filled.
  if (!Calibrated()) {
    Result = Engine.ComputeVelocronBLens(Tree, &Table, Names, MaxRateRatio);
  } else {
    TCalibrations& Calibrations = *Info.Calibrations;
    Engine.SetPropagateConstraints(Info.PropagateConstraints);
    if (Calibrations.IsSampleTimes()) {
      // Tip dates are never density-sampled.
      TDivTimesArray SampleTimes;
      Calibrations.PrepareSamplingTimeArray(SampleTimes, Names);
      Result = Engine.ComputeVelocronBLens(Tree, SampleTimes, MaxRateRatio);
      // The tip-date overload takes no table, so Table is filled by a separate export, and only
      // when there is a result to export.
      if (Result) Engine.GenerateSampledTimesClockTreeExport(Table, Names, Labels, SampleTimes);
    } else {
      // The short circuit keeps sampling to calibrations that use densities. It has to finish
      // before the engine call below, which is given the same Calibrations object.
      if (Calibrations.GetUsesCalibrationDensities() &&
          !SampleCalibrations(Tree, Calibrations, Names, SamplerBLensOnly, MaxRateRatio))
        throw EZovaError("sampling of calibration densities failed");
      Result = Engine.ComputeVelocronBLens(Tree, &Table, Names, Calibrations, MaxRateRatio);
    }
  }
  if (!Result) {
    // A null result may come from a stop the engine swallowed, so the stop is ruled out before the
    // engine's messages are read as an error.
    CheckStop();
    const std::string Log = Trim(Engine.GetMessages().Text());
    // Trim comes first so that a log of nothing but blanks gives the general text instead of an
    // empty message.
    throw EZovaError(Log.empty() ? "Velocron computation failed with an unknown error" : Log);
  }
  return Result;
}

void TVelocronTreeThread::StoreTimeTree(std::unique_ptr<TVelocronComputer> Engine, std::unique_ptr<TTreeData> TimeTree,
                                        TStringList& Table, long double MaxRateRatio, bool WithDataCoverage) {
  TAnalysisInfo& Info = *AnalysisInfo;
  // The test and the NEXUS text both need the engine, so they are made before it is moved into the
  // results. If either throws, none of the assignments below has happened.
  std::unique_ptr<TCorrelationTest> Test = Engine->AutomaticCorrelationTest(MaxRateRatio);
  std::vector<std::string> Nexus =
      Engine->GenerateNexusVelocronExport(Info.MyOtuNames, Calibrated(), true, WithDataCoverage);
  CheckStop();
  // Everything is computed: only now does the descriptor change.
  RecordRatelinkValues(Info, *Test);
  if (Info.AnalysisSummary) Info.AnalysisSummary->SetNumTaxa(TimeTree->NoOfOTUs());
  // An existing table object is overwritten in place, so pointers to it stay valid; a new one is
  // made only when there was none.
  if (Info.VelocronExportLines)
    *Info.VelocronExportLines = Table;
  else
    Info.VelocronExportLines = std::make_unique<TStringList>(Table);
  TVelocronRunResults& Results = VelocronResultsOf(Info);
  Results.NexusExport = TStringList(Nexus);
  // Set on each run, so the warning of an earlier tip-dated run does not linger. It reads the
  // engine and must come before the move below.
  Results.ClockSignalWarning = Engine->IsSamplingTime() ? TipDateSignalWarning(Engine->GetTipDateSignal()) : "";
  Results.Computer = std::move(Engine);
  // Inserting at 0 makes the time tree the first tree and leaves the input tree at index 1. It
  // comes last because TimeTree is empty afterwards.
  Info.MyOriTreeList->Insert(0, std::move(TimeTree));
}

// ---- TVelocronBLenThread ----

void TVelocronBLenThread::Search() {
  TAnalysisInfo& Info = *AnalysisInfo;
  const long double Ratio = RunMaxRateRatio(Info, false);
  const TTreeData& Tree = FirstTree();
  UpdateRunStatusInfo("Status", "Computing Velocron divergence times");
  auto Engine = NewEngine();
  TStringList Table;
  auto TimeTree = ComputeTimeTree(*Engine, Tree, Table, Tree.GetInternalNodeLabels(), true, Ratio);
  // The last argument is false because this search computes no site coverage for the export to
  // include.
  StoreTimeTree(std::move(Engine), std::move(TimeTree), Table, Ratio, false);
  UpdateRunStatusInfo("Status", "Preparing results");
  OnProgress(100);
}

// ---- TVelocronLSThread ----

void TVelocronLSThread::ComputeDistances() {
  TAnalysisInfo& Info = *AnalysisInfo;
  // A matrix that already fits the number of sequences is kept. One of another size, say 10 taxa
  // for 12 sequences, is computed again.
  if (Info.MyOriD.Assigned() && Info.MyOriD.NoOfTaxa() == Info.NoOfSeqs) return;
  if (!Info.MyDistPack) throw EZovaError("failed to compute distances: the run has no distance options");
  std::unique_ptr<TSeqDistBase> Computer = NewDistComputer(*Info.MyDistPack);
  if (!Computer) throw EZovaError("failed to compute distances: the data type has no distance method");
  TDistanceMatrix D(Info.NoOfSeqs, true);
  // This callback returns its answer instead of throwing, so a stop may end the computation
  // quietly; the CheckStop after it keeps a partly filled matrix from being filed.
  Computer->FOnCheckCancel = [this](int32_t Percent, const std::string&) {
    OnProgress(Percent);
    return Terminated() || Canceled();
  };
  WireDistComputer(*Computer, Info);
  Computer->FRaiseOnInvalidDist = true;
  // The computer writes into the local D, so a failed or stopped computation leaves both of the
  // descriptor's matrices as they were.
  Computer->FDistMat = &D;
  UpdateRunStatusInfo("Status", "Computing distances");
  try {
    // Both conditions are needed: gdMCL on a computer that is not a TNucDist takes the plain
    // route.
    if (dynamic_cast<TNucDist*>(Computer.get()) && Info.MyDistPack->DoesContain(gdMCL))
      Computer->ComputeDistancesSE();
    else
      Computer->ComputeDistances();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& E) {
    throw EZovaError(std::string("failed to compute distances: ") + UserErrorText(E));
  }
  CheckStop();
  // The values below the diagonal are the source and are mirrored upwards: D[2][0] is copied to
  // D[0][2].
  for (int32_t i = 0; i < Info.NoOfSeqs; ++i) {
    D[i][i] = 0;
    for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
  }
  // The copy must be taken first, since the move on the next line empties D.
  Info.MyShowD = D.Clone();
  Info.MyOriD = std::move(D);
}

void TVelocronLSThread::Search() {
  TAnalysisInfo& Info = *AnalysisInfo;
  const long double Ratio = RunMaxRateRatio(Info, false);
  TTreeData& Tree = FirstTree();
  // Labels and outgroup marks are read from the input tree before the fit and put back on the
  // fitted copy afterwards.
  const std::vector<std::string> Labels = Tree.GetInternalNodeLabels();
  const TArrayOfBoolean Outgroup = Tree.GetOutgroupMembers();
  ComputeDistances();
  UpdateRunStatusInfo("Status", "Computing LS tree");
  // The least-squares fit works on a copy: the descriptor's tree changes
  // only when the whole run has succeeded.
  TTreeList Work;
  {
    auto Copy = std::make_unique<TTreeData>(Tree.NoOfOTUs(), true, false, false);
    Copy->Assign(Tree);
    Work.Add(std::move(Copy));
  }
  // The computer gets pointers to the work list and to MyOriD, so ComputeDistances must have run
  // and Work must outlive it.
  TMETreeComputer Ols(&Work, &Info.MyOriD);
  Ols.UseInitialNJTree = false;
  Ols.MaxNoOfTrees = 1;
  Ols.ComputeBLens();
  CheckStop();
  TTreeData& Fitted = *Work.Items(0);
  // The fit may lose the outgroup marks; the tree is rooted on those it had.
  for (int32_t i = 0; i < Fitted.NoOfOTUs() && i < static_cast<int32_t>(Outgroup.size()); ++i)
    Fitted.SetIsOutgroupMember(i, Outgroup[static_cast<size_t>(i)]);
  // Needs the outgroup marks restored just above; the node labels are put on after the rooting.
  RootTreeDataOnOutgroup(Fitted);
  Fitted.AssignInternalNodeLabels(Labels);
  if (Info.NoOfSites > 0) ComputeSiteCoverage(Info, Fitted);
  UpdateRunStatusInfo("Status", "Computing Velocron divergence times");
  auto Engine = NewEngine();
  TStringList Table;
  auto TimeTree = ComputeTimeTree(*Engine, Fitted, Table, Labels, false, Ratio);
  // The input tree keeps its fitted lengths and coverage behind the time tree.
  Tree.Assign(Fitted);
  // Must come before StoreTimeTree, which takes TimeTree away.
  Tree.AssignDataCoverage(*TimeTree);
  StoreTimeTree(std::move(Engine), std::move(TimeTree), Table, Ratio, true);
  UpdateRunStatusInfo("Status", "Preparing results");
  OnProgress(99);
}

// ---- TRatelinkBlenThread ----

TRatelinkBlenThread::~TRatelinkBlenThread() = default;

// Hands the test over, so a second call returns null.
std::unique_ptr<TCorrelationTest> TRatelinkBlenThread::TakeResult() { return std::move(FResult); }

void TRatelinkBlenThread::Search() {
  TAnalysisInfo& Info = *AnalysisInfo;
  const long double Ratio = RunMaxRateRatio(Info, true);
  const TTreeData& Tree = FirstTree();
  auto Engine = NewEngine();
  UpdateRunStatusInfo("Status", "Computing Ratelink");
  // Unlike the time-tree searches this one does not test for a null result; failure is read from
  // the engine's messages below, after a stop has been ruled out.
  std::unique_ptr<TCorrelationTest> Test = Engine->CorrelationTest(Tree, true, Ratio);
  CheckStop();
  // A fresh engine has messages only when its run failed.
  if (Engine->GetMessages().Count() > 0) {
    const std::string Log = Trim(Engine->GetMessages().Text());
    throw EZovaError(Log.empty() ? "Velocron computation failed with an unknown error" : Log);
  }
  RecordRatelinkValues(Info, *Test);
  if (Info.AnalysisSummary) Info.AnalysisSummary->SetNumTaxa(Tree.NoOfOTUs());
  // Set only after the failure checks, so a failed or stopped computation leaves the result null.
  FResult = std::move(Test);
  UpdateRunStatusInfo("Status", "Preparing results");
  OnProgress(100);
}

}  // namespace zova
