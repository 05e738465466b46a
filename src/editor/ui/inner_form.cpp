/*
 * Hosts one memo as a page and moves its text to and from files and string lists. Loading goes
 * through LoadFileText, which leaves the page unmodified; SaveFile writes the text and only then
 * resets the modified state and turns the change marks into saved ones. CloseFile and
 * FormCloseQuery both look at the memo's modified state, the first saving silently and the second
 * asking. File errors in saving and dropping end in a message box, while OpenFile lets them pass
 * to its caller.
 */
#include "editor/ui/inner_form.h"

#include <QFileInfo>
#include <QVBoxLayout>
#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "editor/editor_rules.h"
#include "editor/ui/editor_memo.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/qt_text.h"
#include "results/ui/write_output_dlg.h"

namespace zova {

TInnerForm::TInnerForm(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("InnerForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  SynMemo1 = new TEditorMemo(this);
  layout->addWidget(SynMemo1);
  connect(SynMemo1, &TEditorMemo::FilesDropped, this, [this](const QStringList& Files) { DropFiles(Files); });
}

// The title is derived from the trimmed name, so both always change together.
void TInnerForm::SetFileName(const std::string& Name) {
  FFileName = Trim(Name);
  FTitle = Trim(ExtractFileName(FFileName));
}

// The file is read before the memo is touched, so a failed read leaves the old text in place.
// FFileName is not set here; that is up to the caller.
void TInnerForm::OpenFile(const std::string& Name) { LoadFileText(ReadEditorTextFile(Name)); }

void TInnerForm::LoadFileText(std::string_view Bytes) {
  SynMemo1->LoadTextBytes(Bytes);
  // Needed after the load, which does not clear a modified state that was forced on the memo.
  SynMemo1->SetModified(false);
}

bool TInnerForm::SaveFile(const std::string& Name) {
  try {
    // If writing throws, the two steps below are skipped, so the page still counts as unsaved and
    // keeps its marks.
    WriteEditorTextFile(Name, SynMemo1->TextView());
    SynMemo1->SetModified(false);
    SynMemo1->MarkLinesSaved();
    return true;
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string(MsgSaveError) + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
    return false;
  }
}

void TInnerForm::CloseFile() {
  std::error_code ec;
  // Saves without asking, but only over a file that already exists. The error_code form reports a
  // path that cannot be examined as false instead of throwing.
  if (GetNeedsSaved() && !FFileName.empty() && std::filesystem::is_regular_file(FFileName, ec)) SaveFile(FFileName);
}

bool TInnerForm::FormCloseQuery() {
  if (!GetNeedsSaved()) return true;
  std::error_code ec;
  if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName, ec)) {
    // Never written to an empty path: the page's text goes where the user says.
    if (Dialogs().MessageDlg(SaveChangesQuestion(FTitle), TMsgDlgType::mtConfirmation, {mbOK, mbCancel}, 0) != mrOk)
      return true;
    const std::string location = AskUserForFileSaveLocation(SuggestedSaveName(FTitle), nullptr);
    if (location.empty()) return true;
    // The page takes the new name only once the text has been written there.
    if (SaveFile(location)) SetFileName(location);
    return true;
  }
  if (Dialogs().MessageDlg("Save changes to " + FFileName + "?", TMsgDlgType::mtConfirmation, {mbOK, mbCancel}, 0) ==
      mrOk)
    SaveFile(FFileName);
  return true;
}

// Loads without an undo step or change marks, unlike AppendStrings and SetLine, which are ordinary
// edits.
void TInnerForm::SetLines(const TStringList& Lines) { SynMemo1->LoadTextBytes(JoinEditorLines(Lines)); }

void TInnerForm::AppendStrings(const TStringList& Lines) {
  const std::string text = JoinEditorLines(Lines);
  std::string_view current = SynMemo1->TextView();
  // Adds a line break if the last line lacks one: "a" followed by "b" appends "\nb". An empty memo
  // gets no leading break.
  std::string joined = (!current.empty() && current.back() != '\n') ? "\n" + text : text;
  SynMemo1->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(joined.size()), joined.data());
}

void TInnerForm::SetLine(const std::string& Text, int32_t Index) {
  if (Index < 0 || Index >= SynMemo1->lines()) return;
  const long start =
      SynMemo1->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Index));
  // The end position lies before the line break, so the break survives the replacement. Working on
  // the target range leaves the selection out of it.
  const long end =
      SynMemo1->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(Index));
  SynMemo1->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
  SynMemo1->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(end));
  SynMemo1->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(Text.size()), Text.data());
}

// Index is 0-based; one out of range gives an empty string, the same as an empty line does.
std::string TInnerForm::GetLine(int32_t Index) const {
  if (Index < 0 || Index >= SynMemo1->lines()) return {};
  const long start =
      SynMemo1->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Index));
  const long end =
      SynMemo1->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(Index));
  const std::string_view text = SynMemo1->TextView();
  if (start < 0 || end < start || static_cast<size_t>(end) > text.size()) return {};
  return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

std::unique_ptr<TStringList> TInnerForm::GetLines() const {
  auto lines = std::make_unique<TStringList>();
  SplitEditorLines(SynMemo1->TextView(), *lines);
  return lines;
}

bool TInnerForm::GetNeedsSaved() const { return SynMemo1->Modified(); }

void TInnerForm::SetModified(bool Value) { SynMemo1->SetModified(Value); }

// A set OnFileDrop takes over the whole drop. Otherwise the regular files are opened here and
// folders are skipped. Exceptions are caught because this runs from a Qt signal, and Qt does not
// support throwing through its event handling.
void TInnerForm::DropFiles(const QStringList& Files) {
  if (Files.isEmpty()) return;
  try {
    if (OnFileDrop) {
      OnFileDrop(Files);
      return;
    }
    for (const QString& file : Files)
      if (QFileInfo(file).isFile()) OpenFile(file.toStdString());
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! An error has occurred: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK},
                         0);
  }
}

}  // namespace zova
