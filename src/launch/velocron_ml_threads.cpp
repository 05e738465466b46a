/*
 * Fits the user's tree by maximum likelihood and turns the fit into a time tree or a rate
 * correlation test. Each Search follows the same order: Initialize builds the model and analyzer,
 * FitUserTree optimizes and snapshots the fit, the middle steps impose the clock or run the test,
 * and StoreResults files the outcome in the descriptor. The descriptor owns the analyzer, and the
 * thread works through the raw pointer MLTreeAnalyzer. The snapshot in FWithoutClock has to be
 * taken before a clock is imposed, because the same analyzer is read again for the second record.
 */
#include "launch/velocron_ml_threads.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/velocron_results.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "divtime/correlation_test.h"
#include "divtime/density_sampler.h"
#include "launch/site_coverage.h"
#include "launch/velocron_threads.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_info.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_info_list.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

void AnchorTimeTree(TMLTreeAnalyzer& Analyzer, TTreeData& Tree, TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes,
                    long double MaxRateRatio) {
  bool Anchored = false;
  try {
    Anchored = Analyzer.AnchorClockTree(Tree, MinTimes, MaxTimes, MaxRateRatio);
  } catch (const EAbort&) {
    // Handlers are tried in order, so this one must stay ahead of the general one, which would
    // report a user's stop as a calibration problem.
    throw;
  } catch (const std::exception&) {
    Anchored = false;
  }
  // A false return and an exception end in the same message; the text of the original exception is
  // dropped.
  if (!Anchored)
    throw EZovaError("Unable to calculate divergence times. Please check the provided calibration constraints");
}

TVelocronMLThread::TVelocronMLThread(TMLTreeAnalyzer* Analyzer) : TMLTreeAnalyzeThread(Analyzer) {
  ComputeDataCoverage = false;
  // Makes FitUserTree call Optimize; when false, it calls OptimizeBLens instead.
  DoOptimizeParams = true;
}

// Defined here because the header only forward-declares the types held by its unique_ptr members,
// and deleting them needs the complete types.
TVelocronMLThread::~TVelocronMLThread() = default;

// Moves the test out, so a second call returns null.
std::unique_ptr<TCorrelationTest> TVelocronMLThread::TakeRatelinkResult() { return std::move(FRatelinkResult); }

// Returns false, with nothing changed, when the descriptor, its sequences or its tree is absent;
// the Search methods turn that into an exception.
bool TVelocronMLThread::Initialize() {
  if (!AnalysisInfo) return false;
  TAnalysisInfo& info = *AnalysisInfo;
  if (!info.MySeqStrings || info.MySeqStrings->Count() == 0) return false;
  if (!info.MyOriTreeList || info.MyOriTreeList->NoOfTrees() == 0) return false;
  auto model = CreateSubstitutionModel(
      info, [this](int32_t Progress, const std::string& Status) { return SubTaskCheckCancelFunc(Progress, Status); });
  const TTreeData& first = *info.MyOriTreeList->Items(0);
  // The analyzer gets its own copy. The input tree stays in the list, where FittedTree reads its
  // labels and outgroup marks.
  auto start = std::make_unique<TTreeData>(first.NoOfOTUs(), false, false, false);
  start->Assign(first);
  auto owned = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(*info.MySeqStrings), std::move(start),
                                                 std::move(model));
  // Taken before the move below, which leaves owned empty.
  TMLTreeAnalyzer* analyzer = owned.get();
  info.MyMLAnalyzer = std::move(owned);
  MLTreeAnalyzer = analyzer;
  analyzer->SetNoOfThreadsToUse(info.NumberOfThreads);
  analyzer->SeqNames = &info.MyOtuNames;
  analyzer->SetNeedsRootByOutgroup(true);
  analyzer->FIsGlobalClock = false;
  if (info.ClockLevel == clOneStdErr) analyzer->FGlobalClockLevel = 1;
  if (info.ClockLevel == clTwoStdErr) analyzer->FGlobalClockLevel = 2;
  if (info.ClockLevel == clThreeStdErr) analyzer->FGlobalClockLevel = 3;
  // Zero or a negative value keeps the analyzer's own filter.
  if (info.MLSearchFilter > 0) analyzer->SearchFilter = info.MLSearchFilter;
  // The callback in place is saved before it is replaced. The new ones capture this thread, so
  // they must not be called after it is destroyed, even though the analyzer belongs to the
  // descriptor.
  SavedCheckCancel = analyzer->CheckCancel;
  analyzer->CheckCancel = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
  analyzer->SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
    return SubTaskCheckCancelFunc(Progress, Status);
  };
  if (ProgressDlg()) ProgressDlg()->RegisterCancellable(analyzer);
  FCallbacksInstalled = true;
  return true;
}

bool TVelocronMLThread::FitUserTree() {
  TMLTreeAnalyzer& analyzer = *MLTreeAnalyzer;
  SetStatus("Optimizing user tree");
  OnProgress(Progress());
  analyzer.OptimizeMessage = "Optimizing user tree";
  AnalysisInfo->MergeRates = MergeRates;
  analyzer.Initialize();
  if (DoOptimizeParams)
    analyzer.Optimize();
  else
    analyzer.OptimizeBLens();
  // A stopped optimization may have left a partial fit, so no record is taken and the caller must
  // not go on to the clock.
  if (Terminated() || Canceled()) return false;
  FWithoutClock = std::make_unique<TModelInfo>();
  analyzer.GetModelInfo(*FWithoutClock);
  return true;
}

// Branch lengths come from the analyzer, labels and outgroup marks from entry 0 of the tree list.
// It must therefore be called before StoreResults puts other trees there.
std::unique_ptr<TTreeData> TVelocronMLThread::FittedTree(bool WithStats) const {
  const TTreeData& input = *AnalysisInfo->MyOriTreeList->Items(0);
  const int32_t n = MLTreeAnalyzer->GetNoOfSeqs();
  auto tree = std::make_unique<TTreeData>(n, true, true, WithStats);
  MLTreeAnalyzer->GetTreeData(*tree);
  tree->AssignInternalNodeLabels(input.GetInternalNodeLabels());
  for (int32_t i = 0; i < n && i < input.NoOfOTUs(); ++i) tree->SetIsOutgroupMember(i, input.IsOutgroupMember(i));
  return tree;
}

// Two ratio limits are at work: MaxRateRatio goes only to the correlation test, while the clock
// tree is built with the descriptor's ratio in developer mode and with 20 otherwise.
std::unique_ptr<TTreeData> TVelocronMLThread::MakeTimeTree(TStringList& Table, long double MaxRateRatio) {
  TAnalysisInfo& info = *AnalysisInfo;
  TMLTreeAnalyzer& analyzer = *MLTreeAnalyzer;
  const int32_t n = analyzer.GetNoOfSeqs();
  UpdateRunStatusInfo("Status", "Constructing divizezo");
  OnProgress(1);
  auto timeTree = FittedTree(true);
  // The engine takes each node's coverage from the tree it is built from,
  // and its tables and spreadsheet read them there: coverage computed later
  // reached the displayed tree only, and every table read 0 %.
  if (info.NoOfSites > 0) ComputeSiteCoverage(info, *timeTree);
  // With 10 sequences, 10 dates are handed to the analyzer; 9 or 11 leave the run a relative one.
  if (static_cast<int32_t>(SampleTimes.size()) == n)
    analyzer.SamplingTimes.assign(SampleTimes.begin(), SampleTimes.end());
  const std::vector<std::string> labels = timeTree->GetInternalNodeLabels();
  const long double clockRatio = IsDeveloper.load() ? info.MaxRateRatio : 20.0L;
  analyzer.MakeClockTree(*timeTree, Table, info.MyOtuNames, labels, clockRatio);
  // Raises instead of returning null, because the callers use the tree at once.
  if (Terminated() || Canceled()) throw EAbort("divergence-time analysis cancelled by user");
  timeTree->AssignInternalNodeLabels(labels);
  if (FRunsRatelink) FRatelinkResult = analyzer.MLTree->Clock().AutomaticCorrelationTest(MaxRateRatio);
  return timeTree;
}

void TVelocronMLThread::StoreResults(std::unique_ptr<TTreeData> TimeTree, std::unique_ptr<TTreeData> Fitted,
                                     const TStringList* Table, bool Calibrated) {
  TAnalysisInfo& info = *AnalysisInfo;
  TMLTreeAnalyzer& analyzer = *MLTreeAnalyzer;
  auto withClock = std::make_unique<TModelInfo>();
  analyzer.GetModelInfo(*withClock);
  // Must run before the trees are moved into the list, since the fitted tree copies its coverage
  // from the time tree.
  if (TimeTree && info.NoOfSites > 0) {
    ComputeSiteCoverage(info, *TimeTree);
    Fitted->AssignDataCoverage(*TimeTree);
  }
  TTreeList& trees = *info.MyOriTreeList;
  trees.ValueName = "LogL";
  // Both inserts go to the front, so the fitted tree goes in first. A list [U, X] becomes [time,
  // fitted, X], or [time, fitted, U, X] when the input is kept; without a time tree the first case
  // gives [fitted, X].
  if (FReplacesInputTree) trees.Delete(0);
  trees.Insert(0, std::move(Fitted));
  if (TimeTree) {
    trees.Insert(0, std::move(TimeTree));
    TVelocronComputer& engine = analyzer.MLTree->Clock();
    if (FExportsNexus)
      VelocronResultsOf(info).NexusExport =
          TStringList(engine.GenerateNexusVelocronExport(info.MyOtuNames, Calibrated, true, true));
    VelocronResultsOf(info).ClockSignalWarning =
        engine.IsSamplingTime() ? TipDateSignalWarning(engine.GetTipDateSignal()) : "";
  }
  if (Table) info.VelocronExportLines = std::make_unique<TStringList>(*Table);
  // The test is only read here and stays in the member for TakeRatelinkResult.
  if (FRatelinkResult) RecordRatelinkValues(info, *FRatelinkResult);
  // Entry 0 the fit with the clock, entry 1 the one without (the Ratelink
  // run has no clock fit: both describe the free fit).
  const TModelInfo& with = *withClock;
  // Needs the record made by a completed FitUserTree; a null one would be dereferenced here.
  const TModelInfo& without = *FWithoutClock;
  info.LogLikelihoodWithClock = FormatFixed(with.LnL, 3);
  info.LogLikelihoodWithoutClock = FormatFixed(without.LnL, 3);
  info.InvarWithClock = FormatFixed(with.Invar, 2);
  info.GammaWithClock = FormatFixed(with.Gamma, 2);
  info.InvarWithoutClock = FormatFixed(without.Invar, 2);
  info.GammaWithoutClock = FormatFixed(without.Gamma, 2);
  info.FullModelName = with.FullName;
  // The texts above are not in a tree session; the descriptor's model record
  // is, so a reopened session still reports the fit without the clock.
  info.ModelInfo = std::make_unique<TModelInfo>();
  // A copy, because the record itself moves into the analyzer's list below.
  info.ModelInfo->Assign(without);
  if (!analyzer.ModelInfoList) analyzer.ModelInfoList = std::make_unique<TModelInfoList>();
  // The earlier records are taken out and added back so that the new pair leads: [A, B] becomes
  // [with, without, A, B]. Null entries are dropped.
  auto earlier = analyzer.ModelInfoList->TakeAll();
  analyzer.ModelInfoList->Add(std::move(withClock));
  analyzer.ModelInfoList->Add(std::move(FWithoutClock));
  for (auto& m : earlier)
    if (m) analyzer.ModelInfoList->Add(std::move(m));
  if (ProgressDlg()) OnProgress(100);
}

void TVelocronMLThread::Search() {
  SearchStartTime = Now();
  const long double ratio = RunMaxRateRatio(*AnalysisInfo, true);
  if (!Initialize()) throw EZovaError("Failed to initialize TVelocronMLThread");
  // A stop during the fit ends the run before the tree list is touched.
  if (!FitUserTree()) return;
  TAnalysisInfo& info = *AnalysisInfo;
  TStringList table;
  auto timeTree = MakeTimeTree(table, ratio);
  const int32_t n = MLTreeAnalyzer->GetNoOfSeqs();
  // For a dated run, the table from MakeTimeTree is replaced by one that includes the sample
  // times; the same test marks the NEXUS export as calibrated.
  if (static_cast<int32_t>(SampleTimes.size()) == n) {
    table.Clear();
    MLTreeAnalyzer->MLTree->Clock().GenerateSampledTimesClockTreeExport(table, info.MyOtuNames,
                                                                         timeTree->GetInternalNodeLabels(), SampleTimes);
  }
  StoreResults(std::move(timeTree), FittedTree(false), &table, static_cast<int32_t>(SampleTimes.size()) == n);
}

void TAnchoredVelocronMLThread::Search() {
  SearchStartTime = Now();
  const long double ratio = RunMaxRateRatio(*AnalysisInfo, true);
  if (!Initialize()) throw EZovaError("Failed to initialize TAnchoredVelocronMLThread");
  TAnalysisInfo& info = *AnalysisInfo;
  // Checked before the fit, so a run without calibrations fails before the long computation.
  if (!info.Calibrations || info.Calibrations->Count() == 0) throw EZovaError("No calibrations were given");
  if (!FitUserTree()) return;
  // Any tip dates would make MakeTimeTree hand sampling times to the analyzer; here the node
  // calibrations alone set the times.
  SampleTimes.clear();
  TStringList table;
  auto timeTree = MakeTimeTree(table, ratio);
  TMLTreeAnalyzer& analyzer = *MLTreeAnalyzer;
  TCalibrations& calibrations = *info.Calibrations;
  TVelocronComputer& engine = analyzer.MLTree->Clock();
  const int32_t n = timeTree->NoOfOTUs();
  // The calibrated nodes in the engine's numbering, which the time arrays use.
  if (!engine.CheckCalibrationIds(calibrations)) throw EZovaError("No calibrations were given");
  if (calibrations.GetUsesCalibrationDensities()) {
    // The sampler reads a node calibration as an internal node of the time
    // tree (its NodeID counts from the first internal node), while the check
    // above left the engine's node index: an MRCA would be read as a taxon.
    CalibrationsAsInternalNodes(calibrations, n);
    if (!SampleCalibrationDensities(DensitySampler, *timeTree, calibrations, info.MyOtuNames, false, ratio,
                                    info.NumberOfThreads, [this](int32_t Percent) {
                                      SetStatus(fmt::format("Computing Calibration Density Trees {}%", Percent));
                                      OnProgress(Percent);
                                      // Returning true asks the sampler to stop.
                                      return Terminated() || Canceled();
                                    }))
      throw EZovaError("failed to sample calibration times");
    // Restores the engine's numbering, which the conversion for the sampler replaced, before the
    // bounds are laid out by node.
    engine.CheckCalibrationIds(calibrations);
  }
  TDivTimesArray minTimes, maxTimes;
  std::vector<std::string> labels = timeTree->GetInternalNodeLabels();
  // A rooted binary tree of n taxa has n - 1 internal nodes, so 10 taxa need 9 labels. The max
  // keeps n = 0 from becoming a huge unsigned size.
  labels.resize(static_cast<size_t>(std::max(0, n - 1)));
  calibrations.PrepareDivTimeArrays(minTimes, maxTimes, n, false, &labels, false);
  const long double anchorRatio = IsDeveloper.load() ? info.MaxRateRatio : 20.0L;
  if (IsDeveloper.load()) analyzer.MLTree->SetPropagateConstraints(info.PropagateConstraints);
  AnchorTimeTree(analyzer, *timeTree, minTimes, maxTimes, anchorRatio);
  timeTree->AssignInternalNodeLabels(labels);
  // Drops the relative times that MakeTimeTree wrote, so the table holds only the anchored ones.
  table.Clear();
  engine.GenerateCalibratedClockTreeExport(table, info.MyOtuNames, labels, engine.GetMinTimes(), engine.GetMaxTimes());
  // Replaces the test MakeTimeTree ran before the times were anchored.
  FRatelinkResult = engine.AutomaticCorrelationTest(ratio);
  StoreResults(std::move(timeTree), FittedTree(false), &table, true);
}

void TRatelinkMLThread::Search() {
  SearchStartTime = Now();
  const long double ratio = RunMaxRateRatio(*AnalysisInfo, true);
  if (!Initialize()) throw EZovaError("Failed to initialize TRatelinkMLThread");
  if (!FitUserTree()) return;
  UpdateRunStatusInfo("status", "Running Ratelink");
  auto fitted = FittedTree(false);
  // A separate engine working on branch lengths alone, so the analyzer's own clock is not
  // involved.
  TVelocronComputer engine;
  engine.FIsBlensOnly = true;
  std::unique_ptr<TCorrelationTest> test = engine.CorrelationTest(*fitted, true, ratio);
  // The engine reports problems as messages, so a single one fails the run even if a test was
  // returned. Blank text gets the general wording.
  if (engine.GetMessages().Count() > 0) {
    const std::string log = Trim(engine.GetMessages().Text());
    throw EZovaError(log.empty() ? "Velocron computation failed with an unknown error" : log);
  }
  FRatelinkResult = std::move(test);
  // With no time tree and no table, StoreResults skips the coverage, NEXUS and table steps and
  // files the fitted tree, the test values and the fit records.
  StoreResults(nullptr, std::move(fitted), nullptr, false);
}

}  // namespace zova
