/*
 * Tests the molecular clock by fitting one user tree twice in the same analyzer, first with free
 * branch lengths and then as a clock tree, and turning the two log likelihoods into a p-value.
 * Search drives the run: it calls Initialize, which builds model, tree list and analyzer inside
 * the descriptor, then makes both fits and the test. The analyzer is shared state that each fit
 * overwrites, so every result is copied out before the next step starts. Result texts and fitted
 * trees are written to the descriptor after the test has passed, so an exception before that point
 * leaves the old ones in place.
 */
#include "mlanalysis/ml_clock_test_thread.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/stat_functions.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_factory.h"
#include "likelihood/model_info.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_info_list.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// A clock fit this much better than the free one is rounding of the two
// optimisations, not a result.
constexpr double ClockFitSlack = 0.01;

}  // namespace

// Statistic is the plain difference of the log likelihoods, half the likelihood-ratio statistic.
// The chi-square tail with df degrees of freedom at x is GammaQ(df / 2, x / 2), so the undoubled
// difference is the right second argument. Six taxa with -1234.5 (free) and -1237.25 (clock) give
// df = 4, Statistic = 2.75 and PValue = GammaQ(2, 2.75), about 0.24.
TClockTestResult ClockLikelihoodRatioTest(double LnLWithoutClock, double LnLWithClock, int32_t NoOfSeqs) {
  TClockTestResult R;
  R.DegreesOfFreedom = std::abs(NoOfSeqs - 2);
  R.Statistic = LnLWithoutClock - LnLWithClock;
  // With the slack of 0.01, a difference of -0.005 becomes 0, while -0.4 stays negative and raises
  // the error below.
  if (R.Statistic < 0 && R.Statistic >= -ClockFitSlack) R.Statistic = 0;
  if (R.Statistic < 0)
    throw EZovaError(fmt::format("Calculation error: Test statistic cannot be negative (was {:.3f})", R.Statistic));
  R.PValue = GammaQ(R.DegreesOfFreedom / 2.0, R.Statistic);
  return R;
}

// Doubles the difference that ClockLikelihoodRatioTest keeps undoubled: the texts "-1234.500" and
// "-1237.250" give "5.500". It works from texts already rounded to three decimals, so the last
// digit can differ from a value computed from the unrounded likelihoods.
std::string ClockTestStatisticText(const TAnalysisInfo& Info) {
  return FormatFixed(2.0L * (StrToFloat(Info.LogLikelihoodWithoutClock) - StrToFloat(Info.LogLikelihoodWithClock)), 3);
}

TMLClockTestThread::TMLClockTestThread(TMLTreeAnalyzer* Analyzer) : TMLTreeAnalyzeThread(Analyzer) {
  ComputeDataCoverage = false;
}

TMLClockTestThread::~TMLClockTestThread() = default;

// Returns false when there is nothing to work on, which Search turns into an exception; a missing
// user tree raises its own message instead.
bool TMLClockTestThread::Initialize() {
  IRuntimeProgress* progress = ProgressDlg();
  if (!progress || !progress->GetAnalysisInfo()) return false;
  TAnalysisInfo& info = *progress->GetAnalysisInfo();
  SetAnalysisInfo(&info, info.GetAnalysisSummary());
  if (!info.MySeqStrings || info.MySeqStrings->Count() == 0) return false;
  auto model = CreateSubstitutionModel(
      info, [this](int32_t Progress, const std::string& Status) { return SubTaskCheckCancelFunc(Progress, Status); });
  info.SetMyOriTreeList(std::make_unique<TTreeList>());
  TTreeList& trees = *info.MyOriTreeList;
  if (!info.MyTreePack || !info.MyTreePack->DoesContain(ttUserTree))
    throw EZovaError("required tree for molecular clock test is missing");
  ImportRunUserTree(trees, info.MyUserNewickTree, info.MyOtuNames);
  bool rootByOutgroup = false;
  if (trees.isRooted()) {
    // The given root stays: the smaller side becomes the outgroup.
    TSimpleTreeDataAdapter guess;
    guess.GuessOutgroup(*trees.Items(0));
  } else {
    // A group entry such as "Frog=Outgroup" marks the taxon Frog; the comparison ignores case.
    if (GroupNames)
      for (int32_t i = 0; i < GroupNames->Count(); ++i)
        if (SameText(GroupNames->ValueFromIndex(i), "outgroup")) trees.MarkTaxonAsOutgroupMember(GroupNames->Names(i));
    rootByOutgroup = true;
  }
  TTreeData& first = *trees.Items(0);
  if (!first.isBLen()) first.SetIsBLen(true);
  const int32_t n = info.MySeqStrings->Count();
  // The analyzer gets its own copy of the tree. The one in the list stays behind, and Search later
  // reads the internal node labels from it.
  auto start = std::make_unique<TTreeData>(n, true, false, false);
  start->Assign(first);
  auto owned = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(*info.MySeqStrings), std::move(start),
                                                 std::move(model));
  // The raw pointer is taken before the move: from here on the descriptor owns the analyzer and
  // the thread merely borrows it.
  TMLTreeAnalyzer* analyzer = owned.get();
  info.MyMLAnalyzer = std::move(owned);
  MLTreeAnalyzer = analyzer;
  // Saved before the next statement overwrites it, so that the earlier callback can be put back.
  SavedCheckCancel = analyzer->CheckCancel;
  analyzer->CheckCancel = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
  analyzer->SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
    return SubTaskCheckCancelFunc(Progress, Status);
  };
  progress->RegisterCancellable(analyzer);
  FCallbacksInstalled = true;
  analyzer->SetNoOfThreadsToUse(info.NumberOfThreads);
  // A pointer into the descriptor, not a copy: the names must stay alive as long as the analyzer
  // uses them.
  analyzer->SeqNames = &info.MyOtuNames;
  if (info.MLSearchFilter > -1) analyzer->SearchFilter = info.MLSearchFilter;
  analyzer->FIsGlobalClock = true;
  analyzer->SetNeedsRootByOutgroup(rootByOutgroup);
  analyzer->RootOptimizedTree = !rootByOutgroup;  // a given root stays the clock's root
  return true;
}

void TMLClockTestThread::Search() {
  SearchStartTime = Now();
  if (!Initialize()) throw EZovaError("Failed to initialize MLClockTestThread");
  TMLTreeAnalyzer& analyzer = *MLTreeAnalyzer;
  TAnalysisInfo& info = *AnalysisInfo;
  TTreeList& trees = *info.MyOriTreeList;
  const int32_t n = analyzer.GetNoOfSeqs();
  SetStatus("Optimizing user tree");
  OnProgress(Progress());
  analyzer.OptimizeMessage = "Optimizing user tree";
  analyzer.ComputeInitialBLens(2);
  analyzer.Initialize();
  if (DoOptimizeParams)
    analyzer.Optimize();
  else
    analyzer.OptimizeBLens();
  // Copied now because the list's tree is destroyed by DeleteAll before the labels are put on the
  // fitted tree.
  const std::vector<std::string> labels = trees.Items(0)->GetInternalNodeLabels();
  auto without = std::make_unique<TModelInfo>();
  // Record and tree of the free fit are taken here, since MakeClockTree goes on to change the
  // analyzer's state.
  analyzer.GetModelInfo(*without);
  auto freeTree = std::make_unique<TTreeData>(n, true, true, false);
  analyzer.GetTreeData(*freeTree);

  if (ProgressDlg()) ProgressDlg()->AddRunStatusInfo("status", "Constructing clock tree");
  auto clockTree = std::make_unique<TTreeData>(n, true, true, false);
  // The clock tree starts out as the freely fitted tree, and MakeClockTree then refits it.
  analyzer.GetTreeData(*clockTree);
  const long double maxRateRatio = IsDeveloper.load() ? info.MaxRateRatio : 20.0L;
  TStringList exportLines;
  analyzer.MakeClockTree(*clockTree, exportLines, info.MyOtuNames, labels, maxRateRatio);
  auto with = std::make_unique<TModelInfo>();
  analyzer.GetModelInfo(*with);

  // With a free fit of -1000.0, a clock fit of -999.995 is within the slack and goes straight to
  // the test, while -999.5 causes a refit. If the refit still ends more than 0.01 below the clock
  // fit, ClockLikelihoodRatioTest raises its error.
  if (with->LnL > without->LnL + ClockFitSlack) {
    // The clock tree is a point of the free model too: a free fit below it
    // stopped short, so it is fitted again from the clock lengths.
    auto withModel = CopyModel(analyzer.GetModel());
    // The clock lengths go into the likelihood tree first and it is initialized on them, so that
    // Optimize starts from the clock solution.
    analyzer.MLTree->InitNodeData(*clockTree);
    analyzer.MLTree->Initialize(false, true);
    analyzer.Optimize();
    // A refit that is no better is dropped, and the first free fit stands.
    if (analyzer.GetLogLikelihood() > without->LnL) {
      analyzer.GetModelInfo(*without);
      analyzer.GetTreeData(*freeTree);
    }
    // The refit moved the model's parameters, so those of the clock fit are put back whether or
    // not the refit was kept.
    analyzer.GetModel()->Assign(*withModel);
  }
  const TClockTestResult test = ClockLikelihoodRatioTest(without->LnL, with->LnL, n);
  // The clock tree's record counted the free tree's branch lengths: the
  // clock leaves n - 1 node heights of its 2n - 3 lengths.
  with->NoOfParams = without->NoOfParams - test.DegreesOfFreedom;

  // Everything succeeded: only now do the results reach the descriptor.
  trees.DeleteAll();
  // The free tree comes first and the clock tree second, the same order as the two records added
  // to ModelInfoList below.
  freeTree->AssignInternalNodeLabels(labels);
  trees.Add(std::move(freeTree));
  trees.Add(std::move(clockTree));
  trees.ValueName = "LogL";
  info.VelocronExportLines = std::make_unique<TStringList>(exportLines);
  info.LogLikelihoodWithoutClock = fmt::format("{:.3f}", without->LnL);
  info.LogLikelihoodWithClock = fmt::format("{:.3f}", with->LnL);
  info.InvarWithoutClock = FormatFixed(without->Invar, 2);
  info.GammaWithoutClock = FormatFixed(without->Gamma, 2);
  info.InvarWithClock = FormatFixed(with->Invar, 2);
  info.GammaWithClock = FormatFixed(with->Gamma, 3);
  info.FullModelName = without->FullName;
  info.DegreesOfFreedom = std::to_string(test.DegreesOfFreedom);
  info.MolecularClockTest = fmt::format("{:.4e}", test.PValue);
  if (!analyzer.ModelInfoList) analyzer.ModelInfoList = std::make_unique<TModelInfoList>();
  // The moves empty both pointers, so they have to follow the last text read from the records.
  analyzer.ModelInfoList->Add(std::move(without));
  analyzer.ModelInfoList->Add(std::move(with));
  ReturnValue = 0;
}

}  // namespace zova
