/*
 * Runs a likelihood search on a worker thread and turns the way it ends into flags, a return value
 * and a log line. The search itself is the descendant's; Execute brackets it with the start and
 * end records, readies the result for display and gives the analyzer back last. Sub-task reports
 * arrive on the worker, cross to the user-interface thread through Synchronize, and a stop answer
 * there becomes Terminate, which the worker notices at its next check.
 */
#include "mlanalysis/ml_tree_thread.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/result_kinds.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"

namespace zova {

// FMakesTheResult is settled from the argument here, because MLTreeAnalyzer may be filled in later
// by Initialize and would then no longer tell the two kinds of run apart.
TMLTreeThread::TMLTreeThread(TMLTreeAnalyzer* Analyzer)
    : MLTreeAnalyzer(Analyzer), SearchStartTime(Now()), FMakesTheResult(Analyzer == nullptr) {
  SetStatus("Preparing ML Analysis...");
}

TMLTreeThread::~TMLTreeThread() = default;

void TMLTreeThread::Execute() {
  try {
    StartExecute();
    // Set to failure before any work, so a stop or an exception out of Search leaves 1 behind; 0
    // is stored once Search has returned without a stop request.
    ReturnValue = 1;
    if (Terminated()) {
      SetCanceled(true);
      ReleaseAnalyzer();
      return;
    }
    Search();
    // A stopped Search may also return normally instead of raising EAbort, so the request is
    // looked at again before the result counts as complete.
    if (Terminated()) {
      SetCanceled(true);
    } else {
      ReturnValue = 0;
      PrepareAnalyzerForDisplay();
    }
    UpdatePeakMemUsage();
    EndExecute();
    UpdateAnalysisSummary();
    if (AnalysisInfo && ComputeDataCoverage) ComputeTreeSiteCoverage(AnalysisInfo);
  } catch (const EAbort&) {
    SetCanceled(true);
    Log().Add("calculation aborted by user");
  } catch (const std::exception& E) {
    // The log holds what the user is told: the failure in its own words.
    IsSuccess = false;
    Log().Add(UserErrorText(E, "The likelihood analysis failed"));
  } catch (...) {
    IsSuccess = false;
    Log().Add("The likelihood analysis failed with an unknown error");
  }
  // Reached after success, a stop during Search and the handlers above; the early return makes its
  // own call because it bypasses this one.
  ReleaseAnalyzer();
}

void TMLTreeThread::PrepareAnalyzerForDisplay() {
  if (!FMakesTheResult || !AnalysisInfo || AnalysisInfo->IsSubsampling || !ShowsLikelihoodTree(*AnalysisInfo))
    return;
  // The cast gives null for a missing analyzer or one of another type, and the result is then left
  // as it is.
  if (auto* Analyzer = dynamic_cast<TMLTreeAnalyzer*>(AnalysisInfo->MyMLAnalyzer.get()))
    Analyzer->NormalizeForSession(AnalysisInfo->MyOutgroupMembersArray());
}

bool TMLTreeThread::SubTaskCheckCancelFunc(int32_t Progress, const std::string& Status) {
  const bool stop = Terminated();
  if (!stop && SubTaskCheckCancel) {
    SubTaskProgress = Progress;
    SubTaskStatus = Status;
    Synchronize([this] { DoSubTaskCheckCancel(); });
  }
  return stop;
}

void TMLTreeThread::ShowLogLikelihood() {
  if (!ProgressDlg() || !MLTreeAnalyzer || !MLTreeAnalyzer->MLTree) return;
  const long double lnL = MLTreeAnalyzer->GetLogLikelihood();
  // A value of 0, or one within 1e-12 of it, leaves the row unchanged, while -1234.5 is shown.
  if (lnL < -1e-12L) ProgressDlg()->UpdateRunStatusInfo("Log Likelihood", FormatFloatN(lnL, 2));
}

void TMLTreeThread::DoSubTaskCheckCancel() {
  ShowLogLikelihood();
  if (SubTaskCheckCancel) SetCanceled(SubTaskCheckCancel(SubTaskProgress, SubTaskStatus));
  // Canceled is read even when no callback is set, so a flag raised elsewhere ends the worker too.
  if (Canceled()) Terminate();
}

void TMLTreeThread::DoOnProgress() {
  IRuntimeProgress* progress = ProgressDlg();
  if (!progress) return;
  const std::string status = Status();
  if (!status.empty()) progress->UpdateRunStatusInfo("Status", status);
  // Progress above 100 is shown as 100, so 130 does not overrun the gauge; values below 0 pass
  // unchanged.
  progress->UpdatePercentProgress(std::min(Progress(), 100));
  ShowLogLikelihood();
  progress->Refresh();
}

void TMLTreeThread::SynchronizeErrorMessage(const std::exception& E) {
  MsgCaption.clear();
  MsgText = UserErrorText(E, "The likelihood analysis failed");
  Synchronize([this] { Dialogs().ShowMessage(MsgText); });
}

void TMLTreeThread::SynchronizeAbortMessage(const std::string& Msg) {
  MsgCaption = "ML calculation cancelled";
  MsgText = Msg;
  Synchronize([this] { Dialogs().ShowMessage(fmt::format("{} : {}", MsgCaption, MsgText)); });
}

// The tree and the model have callback slots of their own, so clearing the analyzer's fields alone
// would leave those two still calling into the thread. Either may be absent.
void TMLTreeThread::GiveBackCallbacks(TMLTreeAnalyzer& Analyzer, const TCheckCancelFunc& SavedCheckCancel) {
  Analyzer.CheckCancel = SavedCheckCancel;
  Analyzer.SubTaskCheckCancel = nullptr;
  if (Analyzer.MLTree) Analyzer.MLTree->SubTaskCheckCancel = nullptr;
  if (Analyzer.Model) Analyzer.Model->SetCheckCancel(nullptr);
}

}  // namespace zova
