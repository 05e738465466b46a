#include "launch/ml_thread_terminator.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/process_pack.h"
#include "analysis/stop_notices.h"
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
#include "mlanalysis/lbs_time_tree.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_model_test_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/ml_tree_thread.h"
#include "mlanalysis/model_test_results.h"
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
  // A stop confirmed after the last replicate stopped nothing of them.
  if (Stopped && !Info->UseAdaptiveRepsPerSample &&
      BootstrapCompletedBeforeTheStop(Info->ValidReps, Info->GetMyBootReps()))
    Stopped = false;
  if (Stopped) {
    const TStoppedBootstrapNotice Notice =
        StoppedBootstrapNotice(Info->ValidReps, Info->UseAdaptiveRepsPerSample ? 0 : Info->GetMyBootReps());
    if (!Notice.CanShow) {
      HideProgressAndSay(Info.get(), Notice.Text);
      return;
    }
    if (IRuntimeProgress* p = Info->GetARP()) p->Hide();
    if (Dialogs().QuestionDlg(Notice.Caption, Notice.Text, TMsgDlgType::mtConfirmation, {{"Yes", mrYes}, {"No", mrNo}},
                              0) != mrYes)
      return;
    // The caption says the test was stopped and of how many replicates
    // asked for (none for an adaptive count).
    if (Info->UseAdaptiveRepsPerSample)
      Info->BootRepsAskedBeforeStop = -1;
    else if (Info->ValidReps < Info->GetMyBootReps())
      Info->BootRepsAskedBeforeStop = Info->GetMyBootReps();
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

// How a handler words an exception of its body.
using TFailureText = std::string (*)(const std::exception&);

// A failure is told in its own words, never by the exception's class.
std::string SearchFailureText(const std::exception& E) {
  if (dynamic_cast<const EAbort*>(&E)) return fmt::format("{} : {}", "ML calculation cancelled", UserErrorText(E));
  return UserErrorText(E, "The likelihood analysis failed");
}

// What a failed thread logged: its own words for the failure.
std::string FailureOf(const TZOVAThread& T) {
  const std::string Log = LogOf(T);
  return Log.empty() ? std::string("The likelihood analysis failed") : Log;
}

std::string PlainFailureText(const std::exception& E) { return UserErrorText(E); }

// The frame of every completion handler: the run's thread leaves the
// progress window and Body shows the result or says why there is none; an
// exception from Body hides the progress window and is shown as Failure
// words it. Whatever happened, the run's count on the main window is undone
// and what Body did not hand to a window is freed.
void FinishRun(std::unique_ptr<TAnalysisInfo> Info, TFailureText Failure,
               const std::function<void(std::unique_ptr<TAnalysisInfo>&)>& Body) {
  if (Info) {
    if (IRuntimeProgress* p = Info->GetARP()) p->SetThread(nullptr);
    try {
      Body(Info);
    } catch (const std::exception& E) {
      HideProgressAndSay(Info.get(), Failure(E));
    }
  }
  ReleaseMLRunCount();
  ReleaseRun(std::move(Info));
}

// A workflow step's run goes back to its workflow instead of a window.
bool HandedToWorkflow(TAnalysisInfo& Info) {
  if (!Info.WorkflowElementFinishedCallback) return false;
  Info.WorkflowElementFinishedCallback(&Info);
  return true;
}

// The words a stopped model selection says: the question that offers the
// fits so far, or the notice that there are none.
struct TPartialModelWords {
  std::string Caption;
  std::string Question;
  std::string Cancelled;
};

// A stopped model selection: the models fitted so far, when the user asks
// for them (Before runs first, as the partial result is shown).
void OfferPartialModelTable(std::unique_ptr<TAnalysisInfo>& Info, bool HasResults, const TPartialModelWords& Words,
                            const std::function<void()>& Before = {}) {
  if (IRuntimeProgress* p = Info->GetARP()) p->Hide();
  if (!HasResults) {
    Dialogs().ShowMessage(Words.Cancelled);
  } else if (Dialogs().QuestionDlg(Words.Caption, Words.Question, TMsgDlgType::mtConfirmation,
                                   {{"Yes", mrYes}, {"No", mrNo}}, 0) == mrYes) {
    if (Before) Before();
    ResultDisplay().ShowModelTestResults(Info, EXnone, "");
  }
}

}  // namespace

TMLThreadTerminator::~TMLThreadTerminator() { ReleaseRun(std::move(FInfo)); }

void TMLThreadTerminator::OnThreadDone(TZOVAThread* Sender) { Done(Sender, false); }

void TMLThreadTerminator::OnStandardBootstrapThreadDone(TZOVAThread* Sender) { Done(Sender, true); }

void TMLThreadTerminator::Done(TZOVAThread* Sender, bool BootstrapHandler) {
  FinishRun(std::move(FInfo), SearchFailureText, [&](std::unique_ptr<TAnalysisInfo>& info) {
    if (HandedToWorkflow(*info)) return;
    auto* ml = dynamic_cast<TMLTreeThread*>(Sender);
    auto* boot = dynamic_cast<TBootstrapMLThread*>(Sender);
    if (!ml) throw EZovaError("expected a likelihood thread");
    const bool cancelled = ml->Canceled();
    if (BootstrapHandler && !boot) throw EZovaError("expected TBootstrapMLThread but got a thread of another class");
    const bool failed = boot ? (!cancelled && !ml->IsSuccess) : (cancelled || !ml->IsSuccess);
    if (failed) {
      // Told as a stop, whatever step the thread's log names.
      if (cancelled) {
        HideProgressAndSay(info.get(), StoppedLikelihoodRunNotice);
        return;
      }
      HideProgressAndSay(info.get(), FailureOf(*ml));
      return;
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
  });
}

void TMLThreadTerminator::ModelTestDone(TZOVAThread* Sender) {
  FinishRun(std::move(FInfo), PlainFailureText, [&](std::unique_ptr<TAnalysisInfo>& info) {
    auto* plain = dynamic_cast<TModelTestThread*>(Sender);
    auto* adaptive = dynamic_cast<TAdaptiveModelTestThread*>(Sender);
    if (!plain && !adaptive) throw EZovaError("expected a model selection thread");
    const bool cancelled = plain ? plain->Canceled() : adaptive->FCancelled;
    if (adaptive && info->AnalysisSummary)
      info->AnalysisSummary->AddCalculatedValue("No. of Models Evaluated",
                                                std::to_string(adaptive->FNumModelsEvaluated));
    if (HandedToWorkflow(*info)) return;
    if (!cancelled) {
      if (!Sender->IsSuccess) throw EZovaError("Error preparing model selection results: " + LogOf(*Sender));
      if (adaptive && ShowLogFiles && adaptive->ModelTestLog().Count() > 0)
        ResultDisplay().ShowTextPage(adaptive->ModelTestLog().ToVector(), "Model Test Log");
      ResultDisplay().ShowModelTestResults(info, EXnone, "");
      return;
    }
    const int32_t fitted = plain ? KeepFittedModelsOfStoppedTest(*info) : info->NumBestFitModels();
    OfferPartialModelTable(info, fitted >= 1,
                           {"Display Partial Result?",
                            fmt::format("The model selection analysis was aborted but {} models have been "
                                        "analyzed. Do you want to view the partial result?",
                                        fitted),
                            "Model selection analysis cancelled"});
  });
}

void TMLThreadTerminator::OnLittleBootstrapThreadDone(TZOVAThread* Sender) {
  FinishRun(std::move(FInfo), SearchFailureText, [&](std::unique_ptr<TAnalysisInfo>& info) {
    auto* lbs = dynamic_cast<TLittleBootstrapMLThread*>(Sender);
    if (!lbs) throw EZovaError("expected TLittleBootstrapMLThread but got a thread of another class");
    if (HandedToWorkflow(*info)) return;
    // A result the run finished is shown, whenever the Stop came.
    if (!lbs->MadeAResult()) {
      if (info->GetARP()) info->GetARP()->Hide();
      if (ShowLogFiles && lbs->RunLog().Count() > 0) ResultDisplay().ShowTextPage(lbs->RunLog().ToVector(), "LBS Log");
      if (lbs->Messages().Count() > 0)
        HideProgressAndSay(info.get(), lbs->Messages().Text());
      else if (lbs->Canceled())
        HideProgressAndSay(info.get(), StoppedLbsBeforeAnyReplicate);
      else
        HideProgressAndSay(info.get(), fmt::format("Error in little bootstraps: {}", LogOf(*lbs)));
      return;
    }
    if (lbs->Messages().Count() > 0) Dialogs().ShowMessage(lbs->Messages().Text());
    if (ShowLogFiles && lbs->RunLog().Count() > 0)
      ResultDisplay().ShowTextPage(lbs->RunLog().ToVector(), "LBS Run Log");
    // The table of node times opens whether or not a window takes the time tree.
    if (lbs->DivergenceTimeStrings().Count() > 0)
      ResultDisplay().ShowTextPage(lbs->DivergenceTimeStrings().ToVector(), "Divergence Times");
    if (ShowLogFiles && lbs->CoverageReport().Count() > 0)
      ResultDisplay().ShowTextPage(lbs->CoverageReport().ToVector(), "LBS Site Pattern Coverage");
    if (lbs->IsDoubleCheckRun())
      ResultDisplay().ShowTextPage(lbs->DblCheckSummaryStrings().ToVector(), "Double-Check Summary");
    PrepareDisplay(*info);
    // The gamma shape and the Ts/Tv ratio of a fixed tree are model
    // results; branch lengths and supports are trees. Times pooled over the
    // replicate trees come with their own time tree, shown beside the tree.
    std::unique_ptr<TLittleBootstrapsDivizezo> timeTree = lbs->TakeTimeTree();
    if (info->InitialUsrOperation == dtdoLbsGamma || info->InitialUsrOperation == dtdoLbsTsTvBias) {
      ResultDisplay().ShowPatternResults(info);
    } else if (timeTree) {
      ResultDisplay().ShowLittleBootstrapsTimeTree(info, timeTree);
      // A display without the time-tree window still shows the tree.
      if (info) ResultDisplay().ShowLittleBootstrapsMLTree(info);
    } else {
      ResultDisplay().ShowLittleBootstrapsMLTree(info);
    }
  });
}

void TMLThreadTerminator::PruvexDone(TZOVAThread* Sender) {
  FinishRun(std::move(FInfo), PlainFailureText, [&](std::unique_ptr<TAnalysisInfo>& info) {
    auto* pruvex = dynamic_cast<TPruvexThread*>(Sender);
    if (!pruvex) throw EZovaError("expected TPruvexThread but got a thread of another class");
    if (HandedToWorkflow(*info)) return;
    // The fits' own log, then the run's log of its subsamples and iterations.
    const auto showLog = [pruvex] {
      if (!ShowLogFiles) return;
      if (pruvex->ModelTestLog() && pruvex->ModelTestLog()->Count() > 0)
        ResultDisplay().ShowTextPage(pruvex->ModelTestLog()->ToVector(), "Model Test Log");
      if (pruvex->RunLog() && pruvex->RunLog()->Count() > 0)
        ResultDisplay().ShowTextPage(pruvex->RunLog()->ToVector(), "Pruvex Run Log");
    };
    if (pruvex->FAborted) {
      OfferPartialModelTable(info, pruvex->GetHasResultsToDisplay(),
                             {"Display Partial Results?",
                              "Pruvex analysis was aborted before completion. Do you want to view the current results?",
                              "Pruvex analysis cancelled"},
                             showLog);
      return;
    }
    if (!pruvex->IsSuccess) throw EZovaError("Error preparing Pruvex results: " + LogOf(*pruvex));
    showLog();
    ResultDisplay().ShowModelTestResults(info, EXnone, "");
  });
}

}  // namespace zova
