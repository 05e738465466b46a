#pragma once
// Running a modal dialog for a command that goes on after it.
//
// A modal dialog runs an event loop of its own inside the command that
// opened it. Meanwhile the command's window may go (an explorer closes with
// its data, a window is freed), and a window takes its children with it: a
// dialog made over it on the command's stack would then be freed twice, and
// the command would go on in a window that is no more. So every such dialog
//   - is held by a guard (TCommandDialog below) or by its window (a member
//     or a child it keeps), never by value on the command's stack;
//   - is run through RunCommandDialog (or TCommandDialog::Run), which says
//     whether the command may go on: the dialog and the command's window
//     are still there once it was answered. When not, the command touches
//     neither its window nor the dialog and returns.
// scripts/check-modal-dialogs.py fails on a dialog run any other way (a raw
// exec(), Qt's static getters, a dialog handed by address). The data a
// command started on are guarded apart (data/command_data.h). User-interface
// thread only.

#include <QDialog>
#include <QPointer>
#include <utility>

namespace zova {

// Runs Dialog modally and says whether the command may go on: the dialog and
// Window are both still there after it. Window is the command's window (the
// object whose members it reads after the answer); null: the window Dialog
// was made over, if any (a dialog over none has none to lose). Result, when
// given, gets the dialog's result code (QDialog::Rejected when it went). A
// null dialog is not run (false).
[[nodiscard]] bool RunCommandDialog(QDialog* Dialog, int* Result = nullptr, const QObject* Window = nullptr);
// Whether the dialog was answered Wanted and the command may go on.
[[nodiscard]] bool CommandDialogAnswered(QDialog* Dialog, int Wanted = QDialog::Accepted,
                                         const QObject* Window = nullptr);
// RunCommandDialog for a seam that tests replace (a runner that takes the
// dialog by reference and gives its result code): the result, or
// QDialog::Rejected when the command may not go on. The dialog is held as
// above, and a caller that reads more than the answer asks its guard too.
[[nodiscard]] int CommandDialogResult(QDialog& Dialog, const QObject* Window = nullptr);

// A dialog a command makes for one prompt. The command owns it; but a
// window that goes while the dialog waits takes its children with it. This
// holds it by a guard and frees it at the end of the command only while it
// is still there. Gone(): the window took it.
template <class TDialog>
class TCommandDialog {
 public:
  template <class... TArgs>
  explicit TCommandDialog(TArgs&&... Args) : FDialog(new TDialog(std::forward<TArgs>(Args)...)) {}
  ~TCommandDialog() { delete FDialog.data(); }
  TCommandDialog(const TCommandDialog&) = delete;
  TCommandDialog& operator=(const TCommandDialog&) = delete;

  TDialog* operator->() const { return FDialog.data(); }
  TDialog& operator*() const { return *FDialog; }
  TDialog* get() const { return FDialog.data(); }
  bool Gone() const { return FDialog.isNull(); }

  // RunCommandDialog over this dialog: true when the command may go on.
  [[nodiscard]] bool Run(int* Result = nullptr, const QObject* Window = nullptr) {
    return RunCommandDialog(FDialog.data(), Result, Window);
  }
  // Answered Wanted (Accepted by default) and the command may go on.
  [[nodiscard]] bool Answered(int Wanted = QDialog::Accepted, const QObject* Window = nullptr) {
    return CommandDialogAnswered(FDialog.data(), Wanted, Window);
  }

 private:
  QPointer<TDialog> FDialog;
};

}  // namespace zova
