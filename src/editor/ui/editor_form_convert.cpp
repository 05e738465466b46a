// TEditorForm: conversion of foreign alignments to the own format, and the
// recently used files of the Reopen menu.
#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>

#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "formats/format_convert_to_zova.h"
#include "formats/ui/format_convert_opt_dlg.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_text.h"

namespace zova {

// Converts an alignment, either from an open page or from a file that is opened first, and then
// saves the result or shows it in a new page; it also keeps the recently used files behind the
// Reopen menu. Conversion runs from a zero timer, asks for source and format, and works on the
// page's current lines. The recent list is created by InitRecentlyUsedFiles, which must run after
// the menus exist and before a file is added or a Reopen entry is clicked.
inline constexpr char EditorMruFile[] = "Private/Ini/EditorMruFiles.txt";

// ---- Conversion ----

void TEditorForm::ConvertActionExecute() {
  // After the current event, like a queued call.
  QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { DoConvertAction(); });
}

// Runs from the timer set in ConvertActionExecute, whose lambda owns the data change hold, so the
// hold lasts through the wait and this whole call. Each early return leaves the source text
// unchanged.
void TEditorForm::DoConvertAction() {
  try {
    std::string source;
    if (TInnerForm* active = GetActiveInnerForm()) source = active->FileName();
    TCommandDialog<TFormatConvertOptDlg> dialog(this);
    if (!source.empty()) dialog->SetImportFileName(source);
    // The hook gets the real dialog and must fill it in, since file and format are read back from
    // that same object afterwards.
    const bool ok = ConvertDialogHook ? ConvertDialogHook(*dialog) : dialog.Answered();
    if (!ok) return;
    source = dialog->GetImportFileName();
    const TImportFormatType format = dialog->GetImportFileType();
    if (format == gm_NONE) {
      Dialogs().ShowMessage(MsgUnknownImportType);
      return;
    }
    // The page's text is converted, so unsaved edits go along.
    TInnerForm* page = nullptr;
    for (int32_t i = 0; i < PageCount() && !page; ++i)
      if (Page(i)->FileName() == source) page = Page(i);
    std::error_code ec;
    if (!page) {
      if (!std::filesystem::is_regular_file(source, ec)) {
        Dialogs().ShowMessage("File [" + source + "] doesn't exist!");
        return;
      }
      OpenFileAndFocus(source, 0, 0);
      page = GetActiveInnerForm();
      if (!page) return;
    }
    const std::unique_ptr<TStringList> lines = page->GetLines();
    TFormatConvertToZova converter(*lines, format);
    converter.FFileName = source;
    const TStringList* result = converter.Convert(format);
    if (!result) {
      Dialogs().ShowMessage(ConversionFailedMessage(
          converter.FCurrentLine > 0 && converter.FFileType == gm_FASTA ? converter.FCurrentLine : 0));
      return;
    }
    TFileDialogOptions options;
    options.Title = "Save As";
    const std::filesystem::path sourcePath(source);
    // Only the last extension is replaced, so "aln.fasta" is offered as "aln.zov" and
    // "aln.v2.fasta" as "aln.v2.zov".
    options.FileName = sourcePath.stem().string() + ".zov";
    options.InitialDir = ChangeInitialDirectorySaveDialogForMac(sourcePath.parent_path().string());
    const std::string chosen = FileDialogs().SaveFileName(options);
    auto showInNewPage = [&] {
      TInnerForm* fresh = CreateNewPage();
      fresh->SetLines(*result);
      // The converted text is not on disk yet, so the page is marked as modified, and the status
      // change then puts that into its caption.
      fresh->SetModified(true);
      MemoStatusChange();
    };
    // Cancelling the save dialog does not discard the work: the result opens in a new page and
    // still counts as a completed conversion.
    if (chosen.empty()) {
      showInNewPage();
    } else if (std::filesystem::exists(chosen, ec)) {
      // Anything but a clear Yes, including a dismissed dialog, counts as a refusal to overwrite.
      if (Dialogs().MessageDlg("The specified file already exists. Do you want to overwrite it?",
                               TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, "Overwrite File?") != mrYes) {
        // The converted text stays in the editor; the file on disk is left as it was.
        showInNewPage();
        Dialogs().ShowMessage(std::string(MsgConversionNotWritten) + " The converted data are shown in a new page.");
        return;
      }
      WriteEditorTextFile(chosen, JoinEditorLines(*result));
      OpenFileAndFocus(chosen, 0, 0);
    } else {
      WriteEditorTextFile(chosen, JoinEditorLines(*result));
      OpenFileAndFocus(chosen, 0, 0);
    }
    Dialogs().ShowMessage(MsgConversionComplete);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("An application error has occured: ") + UserErrorText(e));
  }
}

// ---- Recently used files ----

void TEditorForm::InitRecentlyUsedFiles() {
  std::string path;
  try {
    path = GetPrivateOutputFile(EditorMruFile);
  } catch (...) {
    // Without a user folder the list lives for this run only.
  }
  // Path is empty if the lookup above threw; the list object is created either way, so later code
  // can use it without a null check.
  FRecentFiles = std::make_unique<TRecentlyUsedFilesList>(path);
  try {
    FRecentFiles->Load();
  } catch (...) {
    // A list that failed to load is emptied, so half-read entries do not reach the menu.
    FRecentFiles->Clear();
  }
  RebuildReopenMenu();
}

void TEditorForm::RebuildReopenMenu() {
  // QMenu deletes the actions it owns when cleared, so this must not run inside the handler of one
  // of them.
  ReopenMenu->clear();
  for (int32_t i = 0; i < FRecentFiles->GetCount(); ++i) {
    const TRecentlyUsedItem* item = FRecentFiles->GetItem(i);
    QAction* a = ReopenMenu->addAction(ToQString(item->FileName));
    a->setToolTip(ToQString(item->FullName));
    // The status tip is also the data store: RecentlyUsedFilesItemClick reads the full path from
    // it, while the visible text is only the short name. Changing this text breaks reopening.
    a->setStatusTip(ToQString(item->FullName));
    connect(a, &QAction::triggered, this, [this, a] { RecentlyUsedFilesItemClick(a); });
  }
  ReopenMenu->setEnabled(FRecentFiles->GetCount() > 0);
}

void TEditorForm::AppendToRecentlyUsedFiles(const std::string& Path) {
  try {
    // The menu is rebuilt only if Add reports true.
    if (FRecentFiles->Add(Path)) RebuildReopenMenu();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error when updating the text editor recently used files list: ") +
                          UserErrorText(e));
  }
}

void TEditorForm::RecentlyUsedFilesItemClick(QObject* Sender) {
  auto* action = qobject_cast<QAction*>(Sender);
  if (!action) {
    Dialogs().ShowMessage("Application Error: Invalid event sender for recently used file list");
    return;
  }
  const std::string path = action->statusTip().toStdString();
  std::error_code ec;
  // A page that is already open is enough, even if its file has since gone from disk; OpenFilePage
  // handles both cases.
  if (FindOpenFilePage(path) >= 0 || std::filesystem::is_regular_file(path, ec)) {
    OpenFilePage(path);
    return;
  }
  Dialogs().ShowMessage("Uh oh! Cannot find the file specified: " + path);
  FRecentFiles->Remove(path);
  // The clicked item is still running its handler: rebuild the menu afterwards.
  QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { RebuildReopenMenu(); });
}

}  // namespace zova
