/*
 * Turns a finished EP run into a table on screen or on disk, or into a message. OnThreadDone first
 * deals with the outcomes that leave no results, then proposes a file name, asks for an output
 * form and passes both to WriteOutput, which fetches the text or the workbook from the thread
 * object. A failed step throws, and the one handler in OnThreadDone turns the exception into the
 * message the user sees.
 */
#include "mlanalysis/ep_thread_terminator.h"

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "mlanalysis/changes_list.h"
#include "mlanalysis/ep_thread.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "results/tables/output_choice.h"
#include "results/tables/output_prompt.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

// The forms the EP table can take.
const TExportTypeSet EpOutputKinds = {EXtext,      EXtextSave,     EXcsvDisp,      EXcsvSave, EXexcelDisp,
                                      EXexcelSave, EXexcelXmlDisp, EXexcelXmlSave, EXodsDisp, EXodsSave};

// The table is proposed beside the data it came from (the user's folder for
// a shipped example); without a data file, in the dialog's own folder.
std::string ProposedEpFile(const TAnalysisInfo& Info) {
  const std::string name = "Evolutionary_Probabilities";
  if (Info.DataFilename.empty()) return name;
  return OutsideProgramFolders(ExtractFilePath(Info.DataFilename) + name);
}

// EXtext and EXtextSave are handled first; what remains, CSV included, goes through the workbook
// writer. FileName plays no part for EXtext.
void WriteOutput(TEpThread& Ep, TExportType Kind, const std::string& FileName) {
  if (Kind == EXtext) {
    ResultDisplay().ShowTextPage(Ep.GetTextOutput()->ToVector(), "Evolutionary Probabilities");
    return;
  }
  if (Kind == EXtextSave) {
    if (!SaveLinesToFile(Ep.GetTextOutput()->ToVector(), FileName))
      throw EZovaError("the table could not be saved to " + FileName);
    Dialogs().ShowMessage("The evolutionary probabilities were saved to\n" + FileName);
    return;
  }
  const TOutputFileType type = ExcelExportToFileType(Kind);
  std::unique_ptr<TExcelWrite> book = Ep.GetXlOutput();
  if (!book->SaveFile(FileName, type, true))
    throw EZovaError("the table could not be saved to " + FileName + ": " + book->LastSaveError());
  const std::string written = TExcelWrite::ChangeFileExtForOutputFileType(FileName, type);
  // A table no program can show is still saved: the user is told where.
  if (ExportIsWorkbookDisplay(Kind))
    RunAProgram(written);
  else
    Dialogs().ShowMessage("The evolutionary probabilities were saved to\n" + written);
}

}  // namespace

void TEpThreadTerminator::OnThreadDone(TZOVAThread* Sender) {
  auto* ep = dynamic_cast<TEpThread*>(Sender);
  try {
    if (!ep) throw EZovaError("the finished thread is not an EP calculation");
    // A stop by the user is tested before IsSuccess, so it gets its own neutral message and is not
    // reported as a failure.
    if (ep->Cancelled()) {
      Dialogs().ShowMessage("EP calculation was cancelled");
      return;
    }
    if (!ep->IsSuccess) {
      std::string msg = Trim(ep->Messages().Text());
      if (msg.empty()) msg = "EP calculation returned false due to an unknown error";
      throw EZovaError(msg);
    }
    TAnalysisInfo& info = ep->Info();
    std::string fileName = ProposedEpFile(info);
    const TExportType kind = PromptForOutput(fileName, true, EXexcelXmlDisp, EpOutputKinds);
    // EXnone, a kind outside EpOutputKinds or a blank name skips the writing silently, and the
    // summary counts below are still set. A write that throws skips them.
    if (kind != EXnone && EpOutputKinds.Contains(kind) && !Trim(fileName).empty()) WriteOutput(*ep, kind, fileName);
    if (info.AnalysisSummary) {
      info.AnalysisSummary->SetNumTaxa(info.NoOfSeqs);
      info.AnalysisSummary->SetNumSites(info.NoOfSites);
    }
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("EP calculation failed: ") + UserErrorText(e));
  }
}

}  // namespace zova
