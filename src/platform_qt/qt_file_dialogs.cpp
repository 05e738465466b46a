/*
 * Runs modal file and text dialogs over the active window and returns the answers as UTF-8
 * strings. The three file methods share RunFileDialog and differ in its mode flags; an empty
 * result means that the user chose nothing.
 */
#include "platform_qt/qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// Save takes precedence over Many, which counts only when opening.
std::vector<std::string> RunFileDialog(const TFileDialogOptions& Options, bool Save, bool Many = false) {
  TCommandDialog<QFileDialog> dialog(QApplication::activeWindow(), ToQString(Options.Title),
                                     ToQString(Options.InitialDir));
  dialog->setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(Save ? QFileDialog::AnyFile : Many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (Save && !Options.OverwritePrompt) dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!Options.DefaultExt.empty()) dialog->setDefaultSuffix(ToQString(Options.DefaultExt));
  // Without SkipEmptyParts an empty filter text would split into one empty entry and pass the
  // check below.
  const QStringList filters = QtFileFilter(Options.Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    // FilterIndex counts from 1: with "Text|*.txt|All|*.*" the list holds two filters and index 2
    // selects filters[1], "All (*.*)". An index of 0 or 3 leaves Qt's own selection.
    if (Options.FilterIndex >= 1 && Options.FilterIndex <= filters.size())
      dialog->selectNameFilter(filters[Options.FilterIndex - 1]);
  }
  // Only the bare name is passed, since a full path would move the dialog from InitialDir to that
  // path's folder.
  if (!Options.FileName.empty()) dialog->selectFile(QFileInfo(ToQString(Options.FileName)).fileName());
  // A dialog whose window went while it waited was not answered.
  if (!dialog.Answered()) return {};
  std::vector<std::string> files;
  for (const QString& f : dialog->selectedFiles()) files.push_back(f.toStdString());
  return files;
}

}  // namespace

std::string TQtFileDialogs::OpenFileName(const TFileDialogOptions& Options) {
  const auto files = RunFileDialog(Options, false);
  return files.empty() ? std::string() : files.front();
}

std::vector<std::string> TQtFileDialogs::OpenFileNames(const TFileDialogOptions& Options) {
  return RunFileDialog(Options, false, true);
}

std::string TQtFileDialogs::SaveFileName(const TFileDialogOptions& Options) {
  const auto files = RunFileDialog(Options, true);
  return files.empty() ? std::string() : files.front();
}

bool TQtFileDialogs::InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  bool ok = false;
  const QString answer = GuardedText(QApplication::activeWindow(), ToQString(Caption), ToQString(Prompt),
                                     QLineEdit::Normal, ToQString(Value), &ok);
  // Value changes only on acceptance; an accepted empty text still returns true, so callers must
  // test the result, not the text.
  if (ok) Value = answer.toStdString();
  return ok;
}

}  // namespace zova
