/*
 * Turns finished worker threads into what the user sees: a result page, a saved file or a message
 * box. A handler casts the sender to the class it expects, then tests the cancelled flag before
 * the success flag, so that a stopped run is not reported as a failure. Most handlers first take
 * the run's descriptor out of the thread and pass it to ReleaseRun on each path; the distance
 * handler leaves it in place on success, for TDistCommandFinalize. InstallCompletionHandlers
 * registers the whole set with the launchers.
 */
#include "app/shell/completion_handlers.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>
#include <typeinfo>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "launch/composition_threads.h"
#include "launch/dist_command_finalize.h"
#include "launch/dist_command_thread.h"
#include "launch/dist_tree_threads.h"
#include "launch/launch_results.h"
#include "launch/launch_support.h"
#include "launch/site_coverage.h"
#include "launch/tajima_tests.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "results/tables/output_choice.h"
#include "results/tables/results_exporters.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

// The class name of a sender, as the messages about an unexpected sender name it.
std::string ClassNameOf(const TZOVAThread* Sender) {
  // Needed before the typeid below, which throws std::bad_typeid when it is applied to a
  // dereferenced null pointer.
  if (!Sender) return "nil";
  const char* Mangled = typeid(*Sender).name();
  int Status = 0;
  // The demangler allocates its result with malloc, hence std::free after the text has been copied
  // into Name. If it fails, the mangled name is used, and freeing the null pointer does nothing.
  char* Plain = abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status);
  std::string Name = Status == 0 && Plain ? Plain : Mangled;
  std::free(Plain);
  const std::string Prefix = "zova::";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // "zova::TMclCommandThread" becomes "TMclCommandThread".
  if (Name.rfind(Prefix, 0) == 0) Name.erase(0, Prefix.size());
  return Name;
}

std::vector<std::string> SummaryVector(const TAnalysisInfo& Info) {
  std::unique_ptr<TStringList> Lines = SummaryLines(Info);
  return Lines ? Lines->ToVector() : std::vector<std::string>{};
}

std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\n";
  return Text;
}

}  // namespace

void DistCommandThreadDone(TZOVAThread* Sender) {
  try {
    auto* Thread = dynamic_cast<TDistCommandThread*>(Sender);
    // The second cast turns away an MCL thread even when it passes the first one; that thread has
    // its own handler.
    if (!Thread || dynamic_cast<TMclCommandThread*>(Sender))
      throw EZovaError("APPLICATION ERROR: expected TDistCommandThread but got " + ClassNameOf(Sender));
    if (Thread->Cancelled()) {
      ReleaseRun(Thread->TakeAnalysisInfo());
      Dialogs().ShowMessage("Distance calculation was aborted");
      return;
    }
    if (!Thread->IsSuccess) {
      // Released before the throws below, because they leave the block at once.
      ReleaseRun(Thread->TakeAnalysisInfo());
      // The log ends each line with a break; inside the brackets it would
      // put the closing one on a line of its own.
      const std::string Log = TrimRight(Thread->GetLogText());
      // A negative ID yields a message without a number. From zero upwards the ID is printed, for
      // example "Distance calculation failed with error ID = 3 (...)" with the log in the
      // brackets.
      if (Thread->ErrorId() < 0) throw EZovaError("APPLICATION ERROR: TDistCommandThread reported failure. " + Log);
      throw EZovaError(fmt::format("Distance calculation failed with error ID = {} ({})", Thread->ErrorId(), Log));
    }
    // Info() only looks at the descriptor. It has to stay in the thread, since the finalizer on
    // the next line receives nothing but the thread.
    if (Thread->Info()) UploadUsageData(Thread->Info()->AnalysisSummary.get());
    TDistCommandFinalize Finalize(*Thread);
    if (!Finalize.Execute())
      throw EZovaError("APPLICATION ERROR: failed to finalize distance calculation display. " + Finalize.Log().Text());
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(UserErrorText(E, "Could not show the distances"));
  }
}

void MclCommandThreadDone(TZOVAThread* Sender) {
  try {
    auto* Thread = dynamic_cast<TMclCommandThread*>(Sender);
    if (!Thread) throw EZovaError("Expected TMclCommandThread but got " + ClassNameOf(Sender));
    // Taken before any flag is looked at, so the local pointer owns the descriptor on every path
    // below, exceptions included.
    std::unique_ptr<TAnalysisInfo> Info = Thread->TakeAnalysisInfo();
    // A stop is reported as one whatever else the thread says.
    if (Thread->Cancelled()) {
      ReleaseRun(std::move(Info));
      Dialogs().ShowMessage("MCL computation was cancelled by user");
      return;
    }
    if (!Thread->IsSuccess) {
      ReleaseRun(std::move(Info));
      throw EZovaError("MCL calculation failed - " + Thread->GetLogText());
    }
    // The counts go into the summary before it is uploaded; without a summary nothing is uploaded.
    if (Info && Info->AnalysisSummary) {
      Info->AnalysisSummary->SetNumTaxa(Info->NoOfSeqs);
      Info->AnalysisSummary->SetNumSites(Info->NoOfSites);
      UploadUsageData(Info->AnalysisSummary.get());
    }
    // The descriptor can go before the page opens because the legend is read from the thread.
    ReleaseRun(std::move(Info));
    ResultDisplay().ShowCaptionPage(JoinLines(Thread->GetFigureLegend()), 640, 480);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(E));
  }
}

// Speaks only about a wrong sender or a failure: success and a stop both pass without a message,
// and the descriptor is not touched here.
void DistTreeSearchThreadDone(TZOVAThread* Sender) {
  auto* Thread = dynamic_cast<TDistTreeSearchThread*>(Sender);
  if (!Thread) {
    ShowErrorMessage(EZovaError("APPLICATION ERROR - invalid dist tree search thread class"), TMsgDlgType::mtError);
    return;
  }
  // A stop during the matrix ends the run quietly, as a stopped tree search does.
  if (!Thread->IsSuccess && !Thread->Cancelled())
    Dialogs().ShowMessage("Distance calculation failed - " + TrimRight(Thread->GetLogText()));
}

void SiteCoverageThreadDone(TZOVAThread* Sender) {
  try {
    auto* Thread = dynamic_cast<TSiteCoverageThread*>(Sender);
    if (!Thread) throw EZovaError(fmt::format("expected TSiteCoverageThread but got {}", ClassNameOf(Sender)));
    std::unique_ptr<TAnalysisInfo> Info = Thread->TakeAnalysisInfo();
    if (Thread->Cancelled()) {
      ReleaseRun(std::move(Info));
      Dialogs().ShowMessage("Site coverage computation was cancelled");
      return;
    }
    // Success without a descriptor leaves nothing to show and falls through to the failure
    // message.
    if (Thread->IsSuccess && Info) {
      UploadUsageData(Info->AnalysisSummary.get());
      // The display gets the owning pointer itself, not a moved one; whatever it still holds
      // afterwards is released on the line after the upload.
      ResultDisplay().ShowSiteCoverage(Info);
      ReleaseRun(std::move(Info));
      return;
    }
    ReleaseRun(std::move(Info));
    Dialogs().ShowMessage("site coverage compuation failed: " + Thread->GetLogText());
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(fmt::format("Application error: {}", UserErrorText(E)));
  }
}

static void ShowTajimaNeutralityTestDone(TZOVAThread* Sender) {
  auto* Thread = dynamic_cast<TTajimaNeutralityTestThread*>(Sender);
  if (!Thread) throw EZovaError("expected TTajimaNeutralityTestThread but got " + ClassNameOf(Sender));
  std::unique_ptr<TAnalysisInfo> Info = Thread->TakeAnalysisInfo();
  // A plain pointer to the progress object of Info, so it must not be used once Info has been
  // released.
  IRuntimeProgress* Progress = Info ? Info->GetARP() : nullptr;
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Preparing result display");
  if (Thread->Cancelled()) {
    ReleaseRun(std::move(Info));
    return;
  }
  if (Thread->IsSuccess && Info) {
    TResultPage Page;
    Page.Title = "Tajima Neutrality Test";
    Page.HelpTopic = MapHelpContextToKeyword(3040);
    Page.Html = RenderResultCaption("Tajima_neutrality_test.htm", Thread->CaptionValues(), Info.get());
    Page.Export = std::make_unique<TMatrixPageExport>(TajimaNeutralityTestExport(*Thread));
    Page.Width = 800;
    Page.Height = 400;
    // The test updates the summary first, because the next line builds the page's summary lines
    // from the same descriptor.
    if (Info->AnalysisSummary) Thread->UpdateSummary(*Info->AnalysisSummary);
    Page.Summary = SummaryVector(*Info);
    if (Progress) Progress->Hide();
    UploadUsageData(Info->AnalysisSummary.get());
    // Everything that reads Info, from the caption to the upload, has to come before this line;
    // the page is shown from its own members.
    ReleaseRun(std::move(Info));
    ResultDisplay().ShowResultPage(std::move(Page));
    return;
  }
  ReleaseRun(std::move(Info));
  Dialogs().ShowMessage("Oh no! Tajima neutrality test failed: " + Thread->ErrorMessage());
}

// Follows the same order as the neutrality test, but leaves the progress object alone.
static void ShowTajimaClockTestDone(TZOVAThread* Sender) {
  auto* Thread = dynamic_cast<TTajimaClockTestThread*>(Sender);
  if (!Thread) throw EZovaError("expected TTajimaClockTestThread but got " + ClassNameOf(Sender));
  std::unique_ptr<TAnalysisInfo> Info = Thread->TakeAnalysisInfo();
  if (Thread->Cancelled()) {
    ReleaseRun(std::move(Info));
    return;
  }
  if (Thread->IsSuccess && Info) {
    TResultPage Page;
    Page.Title = "Tajima Clock Test";
    Page.HelpTopic = MapHelpContextToKeyword(3038);
    Page.Html = RenderResultCaption("Tajima_Rate_Test_Template.htm", Thread->CaptionValues(), Info.get());
    Page.Export = std::make_unique<TMatrixPageExport>(TajimaClockTestExport(*Thread));
    Page.Width = 700;
    Page.Height = 510;
    if (Info->AnalysisSummary) Thread->UpdateSummary(*Info->AnalysisSummary);
    Page.Summary = SummaryVector(*Info);
    UploadUsageData(Info->AnalysisSummary.get());
    ReleaseRun(std::move(Info));
    ResultDisplay().ShowResultPage(std::move(Page));
    return;
  }
  ReleaseRun(std::move(Info));
  Dialogs().ShowMessage("Oh no! Tajima test failed: " + Thread->ErrorMessage());
}

// The static function does the work and may throw, for instance on an unexpected sender; this
// wrapper turns the exception into one message box.
void TajimaNeutralityTestDone(TZOVAThread* Sender) {
  try {
    ShowTajimaNeutralityTestDone(Sender);
  } catch (const std::exception& E) {
    // Nothing may escape into the thread's completion event.
    Dialogs().ShowMessage(UserErrorText(E, "Could not show the result of Tajima's test of neutrality"));
  }
}

void TajimaClockTestDone(TZOVAThread* Sender) {
  try {
    ShowTajimaClockTestDone(Sender);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(UserErrorText(E, "Could not show the result of Tajima's relative rate test"));
  }
}

void CompositionStatsThreadDone(TZOVAThread* Sender) {
  auto* Thread = dynamic_cast<TStatsCompositionThread*>(Sender);
  if (!Thread) {
    Dialogs().ShowMessage("Application Error: expected TStatsCompositionThread but got " + ClassNameOf(Sender));
    return;
  }
  // This handler takes the progress object rather than a descriptor, and hides it before any box
  // or page appears.
  std::unique_ptr<IRuntimeProgress> Progress = Thread->TakeProgress();
  if (Progress) Progress->Hide();
  try {
    if (Thread->Cancelled()) {
      Dialogs().ShowMessage("Composition stats cancelled");
    } else if (!Thread->IsSuccess) {
      Dialogs().ShowMessage("Application Error: " + Thread->GetLogText());
    } else {
      // The export type picks the output: a text page, a text file or a workbook. A type outside
      // these groups ends without output or message.
      const TExportType Type = Thread->ExportType();
      if (Type == EXtext) {
        ResultDisplay().ShowTextPage(Thread->ResultList().ToVector(), Thread->GetResultsTitle());
      } else if (Type == EXtextSave) {
        Thread->ResultList().SaveToFile(Thread->FileName());
      } else if (ExportIsWorkbookDisplay(Type) || ExportIsWorkbookSave(Type)) {
        TExcelWrite* Writer = Thread->Writer();
        if (!Writer) throw EZovaError("There is no table to save");
        const TOutputFileType FileType = ExcelExportToFileType(Type);
        // A workbook meant for display is saved as well, since the program started below opens it
        // from disk.
        if (!Writer->SaveFile(Thread->FileName(), FileType))
          throw EZovaError("The results could not be saved: " + Writer->LastSaveError());
        if (ExportIsWorkbookDisplay(Type))
          RunAProgram(TExcelWrite::ChangeFileExtForOutputFileType(Thread->FileName(), FileType));
      }
    }
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(E));
  }
  // Placed after the try block so that success, a stop and a caught error all reach this clean-up.
  Progress.reset();
  if (D_InputSeqData) D_InputSeqData->HideProgressDlg();
}

// Gathers the handlers in one record and hands it over in a single call, so a new handler needs
// its own assignment here.
void InstallCompletionHandlers() {
  TMainWindowHandlers Handlers;
  Handlers.DistCommandThreadDone = DistCommandThreadDone;
  Handlers.MclCommandThreadDone = MclCommandThreadDone;
  Handlers.DistTreeSearchThreadDone = DistTreeSearchThreadDone;
  Handlers.SiteCoverageThreadDone = SiteCoverageThreadDone;
  Handlers.TajimaClockTestDone = TajimaClockTestDone;
  Handlers.TajimaNeutralityTestDone = TajimaNeutralityTestDone;
  Handlers.CompositionStatsThreadDone = CompositionStatsThreadDone;
  SetMainWindowHandlers(std::move(Handlers));
}

}  // namespace zova
