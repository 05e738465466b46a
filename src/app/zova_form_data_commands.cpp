// The main window's data commands that open other work: concatenating the
// alignments of a folder into the active data, and choosing the genetic code
// of the active sequence data, and the printer's page set-up.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrinter>

#include "analysis/progress/runtime_progress.h"
#include "app/zova_form.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/command_data.h"
#include "data/input_seq_data.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "explorers/ui/seq_data_explorer.h"
#include "formats/concatenate_alignments.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

void TZovaForm::ConcatenateFilesActionExecute() {
  try {
    if (HasActiveData()) {
      if (Dialogs().MessageDlg("The active data file must be closed first. Continue?", TMsgDlgType::mtConfirmation,
                               {mbYes, mbNo}, 0) != mrYes)
        return;
      // The save question is answered now: queued, it would come after this
      // command had already ended for want of a closed data set.
      if (!ReleaseForNewFile() || HasActiveData()) return;
    }
    constexpr char title[] = "Select a Directory Containing Files To Concatenate";
    const std::string start = QDir::currentPath().toStdString();
    const std::string folder =
        FolderDialogHook
            ? FolderDialogHook(title, start)
            : GuardedExistingDirectory(this, QString::fromUtf8(title), QString::fromStdString(start)).toStdString();
    if (folder.empty()) return;
    FConcatProgress = std::make_unique<TRuntimeProgress>();
    TRuntimeProgress* progress = FConcatProgress.get();
    auto checkCancel = [progress](int32_t Percent, const std::string& Status) {
      return progress->ProgressAndStatusCheckCancel(Percent, "Status", Status);
    };
    // The handler installs the data, then the progress window goes (queued:
    // the thread still reports to it until the handler returns).
    TAlignConcatThread* thread =
        LaunchConcatenateAlignmentsThread(folder, checkCancel, progress, [this, progress](TAlignConcatThread& T) {
          if (!T.IsCancelled()) ConcatenateFilesDone(T, progress);
          progress->Hide();
          Queue([this] { FConcatProgress.reset(); });
        });
    if (!thread) FConcatProgress.reset();
  } catch (const EAbort&) {
    Dialogs().ShowMessage("Alignment concatenation cancelled");
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("An application error has occurred: ") + UserErrorText(e));
  }
}

bool TZovaForm::SelectGeneticCodeActionExecute(bool FromDataMenu) {
  try {
    if (!HasActiveData()) {
      if (!FromDataMenu)
        Dialogs().ShowMessage("Please load a sequence alignment in order to select a genetic code table");
      return false;
    }
    const std::string current = GetCodeTableName().empty() ? std::string("Standard") : GetCodeTableName();
    TCommandDialog<TSelectGeneticCodeDlg> dialog(this);
    dialog->SetCodeTableName(current);
    const TCommandData started = TCommandData::OfActiveData();
    const bool ok = GeneticCodeDialogHook ? GeneticCodeDialogHook(*dialog) : dialog.Answered();
    // Gone with this window: nothing to set.
    if (dialog.Gone()) return false;
    // The choice is for the data the dialog was opened over.
    if (!started.StillActive()) {
      Dialogs().ShowMessage(MsgDataChangedDuringPrompt);
      return true;
    }
    if (!ok) dialog->SetCodeTableName(current);
    SetCodeTableName(dialog->GetCodeTableName());
    SetCodeTable(dialog->GetCodeTable());
    if (D_InputSeqData) D_InputSeqData->SetCodeTable(dialog->GetCodeTable());
    if (V_SeqDataExplorer && D_InputSeqData) V_SeqDataExplorer->Core().UpdateCodeTable();
    return true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(FromDataMenu ? "Oh no! An error has occurred: "
                                                   : "Oh no! An error occurred when selecting a genetic code: ") +
                          UserErrorText(e));
    return false;
  }
}

QPrinter& TZovaForm::Printer() {
  if (!FPrinter) FPrinter = std::make_unique<QPrinter>();
  return *FPrinter;
}

void TZovaForm::DataPrinterSetupActionExecute() {
  try {
    if (PrinterSetupDialogHook) {
      PrinterSetupDialogHook(Printer());
      return;
    }
    TCommandDialog<QPageSetupDialog> dialog(&Printer(), this);
    // The dialog sets the printer up itself; nothing follows it.
    static_cast<void>(dialog.Run());
  } catch (const std::exception& e) {
    ShowCommandError("An error occurred when setting up a printer: ", e);
  }
}

}  // namespace zova
