/*
 * Runs a modal dialog under weak pointers to it and to the command's window, then checks both; the
 * other two functions reduce that outcome to a code or a yes/no.
 */
#include "platform_qt/command_dialog.h"

#include <QWidget>
#include <memory>

namespace zova {

bool RunCommandDialog(QDialog* Dialog, int* Result, const QObject* Window) {
  if (Result) *Result = QDialog::Rejected;
  if (!Dialog) return false;
  const QPointer<QDialog> dialog(Dialog);
  const QWidget* over = Dialog->parentWidget() ? Dialog->parentWidget()->window() : nullptr;
  const QPointer<const QObject> window(Window ? Window : over);
  // Noted before the loop, because afterwards a null pointer alone could not tell a window that
  // went from one that never was.
  const bool hadWindow = !window.isNull();
  // The one place a command's dialog runs its loop.
  const int result = Dialog->exec();
  const bool goOn = dialog && (!hadWindow || window);
  if (Result && goOn) *Result = result;
  return goOn;
}

int CommandDialogResult(QDialog& Dialog, const QObject* Window) {
  int result = QDialog::Rejected;
  if (!RunCommandDialog(std::addressof(Dialog), &result, Window)) return QDialog::Rejected;
  return result;
}

bool CommandDialogAnswered(QDialog* Dialog, int Wanted, const QObject* Window) {
  int result = QDialog::Rejected;
  return RunCommandDialog(Dialog, &result, Window) && result == Wanted;
}

}  // namespace zova
