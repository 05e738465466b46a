/*
 * Takes a prepared worker thread through a whole Ophrix run. LaunchOphrixThread ties the thread's
 * callbacks to a progress window and starts it; when the thread ends, its handler moves the
 * outcome out of the thread and queues OphrixThreadDone on the main thread. That step tells
 * stopped, failed and finished runs apart and hands a finished link to the sink, or to the shared
 * list when no sink is set.
 */
#include "links/ui/qvl_ophrix_run.h"

#include <algorithm>

#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/string_list.h"
#include "editor/ui/editor_form.h"
#include "links/ui/qvl_results_host.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"

namespace zova {

namespace {

TQvlResultsSink& QvlSink() {
  static TQvlResultsSink sink;
  return sink;
}

// The run's log and the thread's messages, for a run that did not finish.
void ShowOphrixFailureLog(const TOphrixRunOutcome& Outcome) {
  TStringList log;
  if (Outcome.Link) log.AddStrings(Outcome.Link->Log().ToVector());
  log.AddStrings(Outcome.Messages);
  if (log.Count() > 0) OpenStringList(&log, "Ophrix.log", false);
}

}  // namespace

void SetQvlResultsSink(TQvlResultsSink Sink) { QvlSink() = std::move(Sink); }

TOphrixRunOutcome TakeOphrixOutcome(TQvlLinkerThread& Thread) {
  TOphrixRunOutcome o;
  o.Link = Thread.TakeLink();
  o.Success = Thread.IsSuccess;
  o.Cancelled = Thread.Cancelled();
  o.Messages = Thread.Log().ToVector();
  return o;
}

void OphrixThreadDone(TOphrixRunOutcome Outcome, IQvlResultsHost& Host) {
  // Outcome.Link is null from here on; the failure branch puts the link back because
  // ShowOphrixFailureLog reads the run's log through the outcome.
  std::unique_ptr<TQvlLinker> link = std::move(Outcome.Link);
  try {
    // Tested before Success, so a stopped run gets the cancel message and no failure log, even
    // when only the exit code tells of the stop.
    if (Outcome.Cancelled || (link && link->ExitCode() == AppLinkStoppedExitCode)) {
      if (link) link->RemoveTempExecutionDir();
      Dialogs().ShowMessage(MsgOphrixCancelled);
      return;
    }
    if (!Outcome.Success || !link) {
      Outcome.Link = std::move(link);
      ShowOphrixFailureLog(Outcome);
      if (Outcome.Link) Outcome.Link->RemoveTempExecutionDir();
      Dialogs().ShowMessage(std::string("Exception in Ophrix thread done procedure: ") + MsgOphrixFailed);
      return;
    }
    link->RemoveTempExecutionDir();
    // Read now because the move below leaves link null; the id is then the way back to the link,
    // if the list holds it.
    const uint64_t id = link->Id();
    if (QvlSink())
      QvlSink()(std::move(link));
    else
      QvlAppLinksList().Add(std::move(link));
    bool cleared = false;
    if (TQvlLinker* offered = QvlAppLinksList().Find(id))
      offered->DoResultsCommand(QvlResultDisplayName(1), Host, cleared);
    Dialogs().ShowMessage(QvlAppLinksList().Count() > 1
                              ? "Displayed is the Ophrix Model-grid. You can select individual results files to view "
                                "by clicking on the right-most \"Oxf\" icon on the main form."
                              : "Displayed is the Ophrix Model-grid. You can select individual results files to view "
                                "by clicking on the \"Oxf\" icon on the main form.");
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Exception in Ophrix thread done procedure: ") + UserErrorText(e));
  }
}

void LaunchOphrixThread(std::unique_ptr<TQvlLinkerThread> Thread, const std::vector<std::string>& SummaryRows,
                        std::shared_ptr<IQvlResultsHost> Host) {
  if (!Host) Host = std::make_shared<TQvlResultsHost>();
  // The shared_ptr lets the copyable closures share one window, and the unique_ptr inside lets a
  // single reset() destroy it for all of them.
  auto progress = std::make_shared<std::unique_ptr<TRuntimeProgress>>(std::make_unique<TRuntimeProgress>());
  TRuntimeProgress* p = progress->get();
  p->SetCaption("Ophrix");
  p->SetHasCmdLineOutput(true);
  p->SetStdOutLabelCaption("Executing Ophrix...");
  p->SetAppLinkerProgressPlaceholder("");
  p->SetTimerInterval(250);
  p->SetTimerStatus(true);
  p->SetKeepOnTop(true);
  p->DisplayCommandLineTab();
  p->SetHeight(std::max(400, p->GetHeight()));
  p->SetWidth(std::max(600, p->GetWidth()));
  for (const std::string& row : SummaryRows) {
    // Splits at the first '=' only: "Options=a=b" gives the name "Options" and the value "a=b". A
    // row without '=' becomes a name with an empty value.
    const size_t eq = row.find('=');
    p->AddAnalysisOptions(row.substr(0, eq), eq == std::string::npos ? "" : row.substr(eq + 1), true);
  }
  Thread->RunStatusProc = [p](const std::string& N, const std::string& V) { p->UpdateRunStatusInfo(N, V); };
  Thread->UpdateProgressProc = [p](int32_t P) { p->UpdatePercentProgress(P); };
  Thread->NewLineProc = [p](const std::string& L) { p->AddCommandLine(L); };
  // The line itself reaches the window through NewLineProc.
  Thread->NewLineCheckCancelProc = [p](const std::string&) { return p->GetUserCancelled(); };
  Thread->AnalysisOptionsProc = [p](const TStringList& O, bool S) { p->AddAnalysisOptions(O, S); };
  Thread->OnTerminate = [progress, Host](TZOVAThread* Sender) {
    (*progress)->SetThread(nullptr);
    (*progress)->Hide();
    // The rest runs after this handler, so that no message box holds the
    // worker and the thread may free itself.
    auto outcome = std::make_shared<TOphrixRunOutcome>(TakeOphrixOutcome(*static_cast<TQvlLinkerThread*>(Sender)));
    QueueOnMainThread([progress, outcome, Host] {
      // The window is kept on top, so it goes before any message box opens.
      progress->reset();
      OphrixThreadDone(std::move(*outcome), *Host);
    });
  };
  Thread->FreeOnTerminate = true;
  p->SetThread(Thread.get());
  p->Show();
  // The thread frees itself, so the unique_ptr must give it up first. Start comes last because the
  // thread may call any of the handlers set above once it runs.
  Thread.release()->Start();
}

}  // namespace zova
