/*
 * Evaluates the pruned trees one after another on a worker thread, starting a separate
 * TMLTreeAnalyzeThread for each and waiting for it. AnalyzeAllTrees checks the input lists and
 * sizes the result, then AnalyzeTree has UpdateAnalysisInfo overwrite the tree, names and
 * sequences in the shared descriptor before each fit. The fitted analyzer comes back through that
 * same descriptor, so it is read and released before the next tree is loaded. Trouble in any step
 * leaves the loop as an exception, which Execute turns into the cancelled flag or a message.
 */
#include "mlanalysis/calc_posterior_probs_thread.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/data_services.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_list.h"

namespace zova {

TCalcPosteriorProbsThread::TCalcPosteriorProbsThread(TAnalysisInfo& AnalysisInfo, const TStringList& NewickStrings,
                                                     const std::vector<std::unique_ptr<TStringList>>& NamesLists,
                                                     const TStringList& Seqs)
    : TZOVAThread(true),
      FAnalysisInfo(AnalysisInfo),
      FNewickStrings(NewickStrings),
      FNamesLists(NamesLists),
      FSeqs(Seqs) {
  SkipSummaryUpdate = true;
}

TCalcPosteriorProbsThread::~TCalcPosteriorProbsThread() = default;

void TCalcPosteriorProbsThread::UpdateRunStatus(const std::string& Name, const std::string& Value) {
  if (RunStatusProc) Synchronize([&] { RunStatusProc(Name, Value); });
}

void TCalcPosteriorProbsThread::Execute() {
  // Failure is assumed first: both catch branches leave the 1 in place, and only a pass through
  // all trees sets 0.
  ReturnValue = 1;
  try {
    FAnalysisInfo.SetupOutgroupMembers();
    FGroupNames.Assign(FAnalysisInfo.MyGpNames());
    AnalyzeAllTrees();
    ReturnValue = 0;
    UpdatePeakMemUsage();
  } catch (const EAbort&) {
    FCancelled.store(true);
  } catch (const std::exception& e) {
    IsSuccess = false;
    FMessages.Add(std::string("An error occurred when analyzing pruned trees: ") + UserErrorText(e));
  }
}

void TCalcPosteriorProbsThread::AnalyzeAllTrees() {
  const int32_t n = FNewickStrings.Count();
  if (n < 1) throw EZovaError("list of pruned trees is empty");
  if (static_cast<int32_t>(FNamesLists.size()) < n || FNamesLists.empty())
    throw EZovaError("the pruned trees lack their taxon names");
  FPosteriorProbs.assign(static_cast<size_t>(n), {});
  for (int32_t i = 0; i < n; ++i) AnalyzeTree(i);
  UpdateRunStatus("Posterior Probs thread", "Finished");
}

void TCalcPosteriorProbsThread::UpdateAnalysisInfo(int32_t Index) {
  const TStringList& names = *FNamesLists[static_cast<size_t>(Index)];
  // List 0 translates names into rows of FSeqs, so it must name the taxa in the order of FSeqs. A
  // taxon at position 1 of this tree but position 3 of list 0 gets FSeqs row 3.
  const TStringList& all = *FNamesLists[0];
  // The descriptor loses its tree list here, so a caller that still needs the whole tree must hold
  // its own copy, as TEpThread does in FTree.
  FAnalysisInfo.SetMyOriTreeList(nullptr);
  FAnalysisInfo.MyUserNewickTree = FNewickStrings.Get(Index);
  FAnalysisInfo.MyOtuNames.Assign(names);
  TStringList& seqs = FAnalysisInfo.GetSeqStrings();
  seqs.Clear();
  for (int32_t k = 0; k < names.Count(); ++k) {
    const int32_t at = all.IndexOf(names.Get(k));
    if (at < 0 || at >= FSeqs.Count())
      throw EZovaError("the taxon " + names.Get(k) + " of a pruned tree has no sequence");
    seqs.Add(FSeqs.Get(at));
  }
  FAnalysisInfo.NoOfSeqs = names.Count();
}

void TCalcPosteriorProbsThread::AnalyzeTree(int32_t Index) {
  IRuntimeProgress* progress = FAnalysisInfo.GetARP();
  if (progress) Synchronize([progress] { progress->Show(); });
  UpdateRunStatus("Posterior Probs thread", fmt::format("Evaluating tree {}/{}", Index + 1, FNewickStrings.Count()));
  UpdateAnalysisInfo(Index);

  auto thread = std::make_unique<TMLTreeAnalyzeThread>(nullptr);
  thread->SkipSummaryUpdate = true;
  thread->ComputeDataCoverage = false;
  thread->GroupNames = &FGroupNames;
  thread->DoOptimizeBLens = true;
  thread->DoOptimizeParams = true;
  thread->SetProgressDlg(progress);
  thread->ShowProgress = true;
  const int32_t Trees = FNewickStrings.Count(), Span = ProgressTo - ProgressFrom;
  // Multiplying before dividing makes one tree's end the next one's start. With the range 10 to 90
  // and 4 trees, the trees fill 10-30, 30-50, 50-70 and 70-90.
  thread->SetProgressRange(ProgressFrom + Span * Index / Trees, ProgressFrom + Span * (Index + 1) / Trees);
  if (FSubTaskCheckCancel) thread->SubTaskCheckCancel = FSubTaskCheckCancel;
  thread->FreeOnTerminate = false;
  if (progress) Synchronize([&] { progress->SetThread(thread.get()); });
  thread->Start();
  const int32_t code = thread->WaitFor();
  // The window must let go of the fitting thread before the local unique_ptr destroys it.
  if (progress) Synchronize([&] { progress->SetThread(this); });
  // Cancellation is tested before the exit code, so a stopped fit is not reported as a failure.
  if (thread->Canceled() || Terminated()) {
    FAnalysisInfo.MyMLAnalyzer.reset();
    throw EAbort();
  }
  if (code != 0) {
    FAnalysisInfo.MyMLAnalyzer.reset();
    throw EZovaError(fmt::format("TMLTreeAnalyzeThread returned failure code: {}", code));
  }
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(FAnalysisInfo.MyMLAnalyzer.get());
  if (!analyzer) throw EZovaError("TMLTreeAnalyzeThread left no likelihood analysis");
  // Read here, on this worker, rather than on the user-interface thread:
  // the analysis thread has ended and nobody else uses the analyzer.
  FPosteriorProbs[static_cast<size_t>(Index)] = analyzer->GetExpectedStateProbArray(0);
  analyzer->CheckCancel = nullptr;
  analyzer->SubTaskCheckCancel = nullptr;
  FAnalysisInfo.MyMLAnalyzer.reset();
}

}  // namespace zova
