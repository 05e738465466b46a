/*
 * Offers counterparts of Qt's static dialog getters that survive the loss of the parent window
 * while the dialog waits. Each function makes its dialog in a TCommandDialog, sets it up, runs it,
 * and reads the choice only after the run has confirmed that dialog and window are still there.
 * The file and folder functions share one helper and differ in the modes they pass and in taking
 * one result or the whole list.
 */
#include "platform_qt/guarded_dialogs.h"

#include "platform_qt/command_dialog.h"

namespace zova {

namespace {

// The chosen files of a file dialog set up as Qt's getters set it up; none
// when cancelled or gone with its window.
QStringList RunGuardedFileDialog(QWidget* Parent, const QString& Caption, const QString& Dir, const QString& Filter,
                                 QString* SelectedFilter, QFileDialog::Options Options, QFileDialog::FileMode Mode,
                                 QFileDialog::AcceptMode Accept) {
  TCommandDialog<QFileDialog> dialog(Parent, Caption, Dir, Filter);
  dialog->setOptions(Options);
  dialog->setFileMode(Mode);
  dialog->setAcceptMode(Accept);
  // An empty filter text means no preference, so the dialog keeps its own initial filter.
  if (SelectedFilter && !SelectedFilter->isEmpty()) dialog->selectNameFilter(*SelectedFilter);
  // Must come before any further use of the dialog, whose pointer may be null by now.
  // SelectedFilter then keeps the caller's value.
  if (!dialog.Answered()) return {};
  if (SelectedFilter) *SelectedFilter = dialog->selectedNameFilter();
  return dialog->selectedFiles();
}

}  // namespace

// The helper returns an empty list when nothing was chosen, and value(0) turns that into an empty
// string where indexing would be out of range.
QString GuardedOpenFileName(QWidget* Parent, const QString& Caption, const QString& Dir, const QString& Filter,
                            QString* SelectedFilter, QFileDialog::Options Options) {
  return RunGuardedFileDialog(Parent, Caption, Dir, Filter, SelectedFilter, Options, QFileDialog::ExistingFile,
                              QFileDialog::AcceptOpen)
      .value(0);
}

QStringList GuardedOpenFileNames(QWidget* Parent, const QString& Caption, const QString& Dir, const QString& Filter,
                                 QString* SelectedFilter, QFileDialog::Options Options) {
  return RunGuardedFileDialog(Parent, Caption, Dir, Filter, SelectedFilter, Options, QFileDialog::ExistingFiles,
                              QFileDialog::AcceptOpen);
}

QString GuardedSaveFileName(QWidget* Parent, const QString& Caption, const QString& Dir, const QString& Filter,
                            QString* SelectedFilter, QFileDialog::Options Options) {
  return RunGuardedFileDialog(Parent, Caption, Dir, Filter, SelectedFilter, Options, QFileDialog::AnyFile,
                              QFileDialog::AcceptSave)
      .value(0);
}

QString GuardedExistingDirectory(QWidget* Parent, const QString& Caption, const QString& Dir,
                                 QFileDialog::Options Options) {
  // ShowDirsOnly is added to whatever the caller passes, so files are not listed.
  return RunGuardedFileDialog(Parent, Caption, Dir, {}, nullptr, Options | QFileDialog::ShowDirsOnly,
                              QFileDialog::Directory, QFileDialog::AcceptOpen)
      .value(0);
}

QFont GuardedFont(bool* Ok, const QFont& Initial, QWidget* Parent, const QString& Title,
                  QFontDialog::FontDialogOptions Options) {
  TCommandDialog<QFontDialog> dialog(Parent);
  dialog->setOptions(Options);
  dialog->setCurrentFont(Initial);
  if (!Title.isEmpty()) dialog->setWindowTitle(Title);
  int result = QDialog::Rejected;
  // Without buttons there is no OK to press, so closing the dialog counts as choosing even with
  // the code Rejected. Run is tested first: if it returns false, the result is not used and
  // Initial is returned.
  const bool chosen = dialog.Run(&result) && (result == QDialog::Accepted || Options.testFlag(QFontDialog::NoButtons));
  if (Ok) *Ok = chosen;
  return chosen ? dialog->selectedFont() : Initial;
}

// Cancelling gives an invalid QColor, not Initial, so callers test isValid() before using the
// result.
QColor GuardedColor(const QColor& Initial, QWidget* Parent, const QString& Title,
                    QColorDialog::ColorDialogOptions Options) {
  TCommandDialog<QColorDialog> dialog(Parent);
  if (!Title.isEmpty()) dialog->setWindowTitle(Title);
  dialog->setOptions(Options);
  dialog->setCurrentColor(Initial);
  if (!dialog.Answered()) return {};
  return dialog->selectedColor();
}

QString GuardedText(QWidget* Parent, const QString& Title, const QString& Label, QLineEdit::EchoMode Mode,
                    const QString& Text, bool* Ok, Qt::InputMethodHints Hints) {
  TCommandDialog<QInputDialog> dialog(Parent);
  dialog->setWindowTitle(Title);
  dialog->setLabelText(Label);
  dialog->setTextValue(Text);
  dialog->setTextEchoMode(Mode);
  dialog->setInputMethodHints(Hints);
  const bool answered = dialog.Answered();
  // Ok tells an empty text that was accepted from a cancelled prompt; both return an empty string.
  if (Ok) *Ok = answered;
  return answered ? dialog->textValue() : QString();
}

}  // namespace zova
