#include "launch/ml_thread_terminator.h"

#include <fmt/format.h>

#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/process_pack.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "common/zova_consts.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "launch/launch_support.h"
#include "launch/ml_launch_support.h"
#include "mlanalysis/adaptive_model_test_thread.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_model_test_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/ml_tree_thread.h"
#include "mlanalysis/pruvex_thread.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The bootstrap's tree with the supports of the replicates that reached the
// partition list. After the user's stop these are the replicates finished
// before it: the user hears how many there are and chooses whether to see
// them, and the supports then stand for that many replicates (a stop is no
// failure of the rest).
void ShowBootstrapTree(std::unique_ptr<TAnalysisInfo>& Info, bool Stopped) {
  if (Info->MyBootPartitionList)
    Info->ValidReps = static_cast<int32_t>(std::lround(Info->MyBootPartitionList->GetTotalFrequency()));
  if (Stopped) {
    const TStoppedBootstrapNotice Notice =
        StoppedBootstrapNotice(Info->ValidReps, Info->UseAdaptiveRepsPerSample ? 0 : Info->GetMyBootReps());
    if (IRuntimeProgress* p = Info->GetARP()) p->Hide();
    if (!Notice.CanShow) {
      Dialogs().ShowMessage(Notice.Text);
      return;
    }
    if (Dialogs().QuestionDlg(Notice.Caption, Notice.Text, TMsgDlgType::mtConfirmation, {{"Yes", mrYes}, {"No", mrNo}},
                              0) != mrYes)
      return;
    Info->SetMyBootReps(Info->ValidReps);
    if (Info->NoOfReps > Info->ValidReps) Info->NoOfReps = Info->ValidReps;
  }
  ResultDisplay().ShowMLBootTree(Info);
}

void PrepareDisplay(TAnalysisInfo& Info) {
  if (IRuntimeProgress* p = Info.GetARP()) {
    p->SetThread(nullptr);
    p->UpdateRunStatusInfo("Status", "Preparing display");
    p->Refresh();
  }
}

std::string LogOf(const TZOVAThread& T) { return Trim(T.GetLogText()); }

}  // namespace

TMLThreadTerminator::~TMLThreadTerminator() { ReleaseRun(std::move(FInfo)); }

void TMLThreadTerminator::OnThreadDone(TZOVAThread* Sender) { Done(Sender, false); }

void TMLThreadTerminator::OnStandardBootstrapThreadDone(TZOVAThread* Sender) { Done(Sender, true); }

void TMLThreadTerminator::Done(TZOVAThread* Sender, bool BootstrapHandler) {
  std::unique_ptr<TAnalysisInfo> info = std::move(FInfo);
  if (!info) {
    ReleaseMLRunCount();
    return;
  }
  if (IRuntimeProgress* p = info->GetARP()) p->SetThread(nullptr);
  if (info->WorkflowElementFinishedCallback) {
    info->WorkflowElementFinishedCallback(info.get());
    ReleaseMLRunCount();
    ReleaseRun(std::move(info));
    return;
  }
  auto* ml = dynamic_cast<TMLTreeThread*>(Sender);
  auto* boot = dynamic_cast<TBootstrapMLThread*>(Sender);
  try {
    if (!ml) throw EZovaError("expected a likelihood thread");
    const bool cancelled = ml->Canceled();
    if (BootstrapHandler && !boot) throw EZovaError("expected TBootstrapMLThread but got a thread of another class");
    const bool failed = boot ? (!cancelled && !ml->IsSuccess) : (cancelled || !ml->IsSuccess);
    if (failed) {
      if (cancelled) throw EAbort(LogOf(*ml));
      throw EZovaError(LogOf(*ml));
    }
    PrepareDisplay(*info);
    if (boot || (TreePackHas(*info, ttInferTree) && TreePackHas(*info, ttBootstrap))) {
      if (!boot) throw EZovaError("expected TBootstrapMLThread but got a thread of another class");
      ShowBootstrapTree(info, cancelled);
    } else if (TreePackHas(*info, ttInferTree)) {
      ResultDisplay().ShowMLTree(info);
    } else if (TreePackHas(*info, ttClock) && TreePackHas(*info, ttUserTree)) {
      if (info->GetMyProcessPack() && info->GetMyProcessPack()->HasProcessType(ppMLClock))
        ResultDisplay().ShowClockTestResults(info);
      else
        ResultDisplay().ShowMLTree(info);
    } else if (TreePackHas(*info, ttAncState) || TreePackHas(*info, ttBLens)) {
      ResultDisplay().ShowMLTree(info);
    } else if (TreePackHas(*info, ttClockTest)) {
      if (info->InitialUsrOperation == dtdoMLClockTest) ResultDisplay().ShowClockTestResults(info);
    } else if (TreePackHas(*info, ttPattern) || TreePackHas(*info, ttTsTvBias) || TreePackHas(*info, ttGamma)) {
      ResultDisplay().ShowPatternResults(info);
    } else if (TreePackHas(*info, ttSiteRates)) {
      ResultDisplay().ShowSiteRateResults(info);
    }
  } catch (const EAbort& e) {
    if (info && info->GetARP()) info->GetARP()->Hide();
    Dialogs().ShowMessage(fmt::format("{} : {}", "ML calculation cancelled", e.what()));
  } catch (const std::exception& e) {
    if (info && info->GetARP()) info->GetARP()->Hide();
    Dialogs().ShowMessage(fmt::format("Error ({}) in ML search thread: {}", ExceptionClassName(e), e.what()));
  }
  ReleaseMLRunCount();
  ReleaseRun(std::move(info));
}

void TMLThreadTerminator::ModelTestDone(TZOVAThread* Sender) {
  std::unique_ptr<TAnalysisInfo> info = std::move(FInfo);
  if (!info) {
    ReleaseMLRunCount();
    return;
  }
  if (IRuntimeProgress* p = info->GetARP()) p->SetThread(nullptr);
  try {
    auto* plain = dynamic_cast<TModelTestThread*>(Sender);
    auto* adaptive = dynamic_cast<TAdaptiveModelTestThread*>(Sender);
    if (!plain && !adaptive) throw EZovaError("expected a model selection thread");
    const bool cancelled = plain ? plain->Canceled() : adaptive->FCancelled;
    if (adaptive && info->AnalysisSummary)
      info->AnalysisSummary->AddCalculatedValue("No. of Models Evaluated",
                                                std::to_string(adaptive->FNumModelsEvaluated));
    if (info->WorkflowElementFinishedCallback) {
      info->WorkflowElementFinishedCallback(info.get());
    } else if (!cancelled) {
      if (!Sender->IsSuccess) throw EZovaError("Error preparing model selection results: " + LogOf(*Sender));
      if (adaptive && ShowLogFiles && adaptive->ModelTestLog().Count() > 0)
        ResultDisplay().ShowTextPage(adaptive->ModelTestLog().ToVector(), "Model Test Log");
      ResultDisplay().ShowModelTestResults(info, EXnone, "");
    } else {
      const int32_t fitted = info->NumBestFitModels();
      if (fitted < 1) {
        Dialogs().ShowMessage("Model selection analysis cancelled");
      } else if (Dialogs().QuestionDlg("Display Partial Result?",
                                       fmt::format("The model selection analysis was aborted but {} models have been "
                                                   "analyzed. Do you want to view the partial result?",
                                                   fitted),
                                       TMsgDlgType::mtConfirmation, {{"Yes", mrYes}, {"No", mrNo}}, 0) == mrYes) {
        ResultDisplay().ShowModelTestResults(info, EXnone, "");
      }
    }
  } catch (const std::exception& e) {
    if (info && info->GetARP()) info->GetARP()->Hide();
    Dialogs().ShowMessage(e.what());
  }
  ReleaseMLRunCount();
  ReleaseRun(std::move(info));
}

void TMLThreadTerminator::OnLittleBootstrapThreadDone(TZOVAThread* Sender) {
  std::unique_ptr<TAnalysisInfo> info = std::move(FInfo);
  if (!info) {
    ReleaseMLRunCount();
    return;
  }
  if (IRuntimeProgress* p = info->GetARP()) p->SetThread(nullptr);
  try {
    auto* lbs = dynamic_cast<TLittleBootstrapMLThread*>(Sender);
    if (!lbs) throw EZovaError("expected TLittleBootstrapMLThread but got a thread of another class");
    if (info->WorkflowElementFinishedCallback) {
      info->WorkflowElementFinishedCallback(info.get());
    } else if (lbs->Canceled() || !lbs->IsSuccess) {
      if (info->GetARP()) info->GetARP()->Hide();
      if (ShowLogFiles && lbs->RunLog().Count() > 0) ResultDisplay().ShowTextPage(lbs->RunLog().ToVector(), "LBS Log");
      if (lbs->Messages().Count() > 0)
        Dialogs().ShowMessage(lbs->Messages().Text());
      else if (lbs->Canceled())
        Dialogs().ShowMessage("ML calculation cancelled");
      else
        Dialogs().ShowMessage(fmt::format("Error in little bootstraps: {}", LogOf(*lbs)));
    } else {
      if (lbs->Messages().Count() > 0) Dialogs().ShowMessage(lbs->Messages().Text());
      if (ShowLogFiles && lbs->RunLog().Count() > 0) ResultDisplay().ShowTextPage(lbs->RunLog().ToVector(), "LBS Run Log");
      if (ShowLogFiles && lbs->CoverageReport().Count() > 0)
        ResultDisplay().ShowTextPage(lbs->CoverageReport().ToVector(), "LBS Site Pattern Coverage");
      PrepareDisplay(*info);
      // The gamma shape and the Ts/Tv ratio of a fixed tree are model
      // results; branch lengths and supports are trees.
      if (info->InitialUsrOperation == dtdoLbsGamma || info->InitialUsrOperation == dtdoLbsTsTvBias)
        ResultDisplay().ShowPatternResults(info);
      else
        ResultDisplay().ShowLittleBootstrapsMLTree(info);
    }
  } catch (const std::exception& e) {
    if (info && info->GetARP()) info->GetARP()->Hide();
    Dialogs().ShowMessage(fmt::format("Error ({}) in ML search thread: {}", ExceptionClassName(e), e.what()));
  }
  ReleaseMLRunCount();
  ReleaseRun(std::move(info));
}

void TMLThreadTerminator::PruvexDone(TZOVAThread* Sender) {
  std::unique_ptr<TAnalysisInfo> info = std::move(FInfo);
  if (!info) {
    ReleaseMLRunCount();
    return;
  }
  if (IRuntimeProgress* p = info->GetARP()) p->SetThread(nullptr);
  try {
    auto* pruvex = dynamic_cast<TPruvexThread*>(Sender);
    if (!pruvex) throw EZovaError("expected TPruvexThread but got a thread of another class");
    if (info->WorkflowElementFinishedCallback) {
      info->WorkflowElementFinishedCallback(info.get());
    } else if (pruvex->FAborted) {
      if (info->GetARP()) info->GetARP()->Hide();
      if (!pruvex->GetHasResultsToDisplay())
        Dialogs().ShowMessage("Model selection analysis cancelled");
      else if (Dialogs().QuestionDlg("Display Partial Result?",
                                     "The model selection analysis was aborted. Do you want to view the partial "
                                     "result?",
                                     TMsgDlgType::mtConfirmation, {{"Yes", mrYes}, {"No", mrNo}}, 0) == mrYes)
        ResultDisplay().ShowModelTestResults(info, EXnone, "");
    } else if (!pruvex->IsSuccess) {
      throw EZovaError("Error preparing model selection results: " + LogOf(*pruvex));
    } else {
      if (ShowLogFiles && pruvex->RunLog() && pruvex->RunLog()->Count() > 0)
        ResultDisplay().ShowTextPage(pruvex->RunLog()->ToVector(), "Pruvex Run Log");
      ResultDisplay().ShowModelTestResults(info, EXnone, "");
    }
  } catch (const std::exception& e) {
    if (info && info->GetARP()) info->GetARP()->Hide();
    Dialogs().ShowMessage(e.what());
  }
  ReleaseMLRunCount();
  ReleaseRun(std::move(info));
}

}  // namespace zova
