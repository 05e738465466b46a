#pragma once
// The Help, Cancel and OK buttons at the foot of the program's dialogs: a
// tool bar of three actions named HelpAction (F1), CancelAction (Escape) and
// OkAction (Ctrl+S). The dialog connects them and places the tool bar.

#include <cstdint>
#include <functional>

class QAction;
class QBoxLayout;
class QDialog;
class QToolBar;
class QWidget;

namespace zova {

struct TDialogButtons {
  QToolBar* ToolBar = nullptr;
  QAction* HelpAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* OkAction = nullptr;
};

TDialogButtons CreateDialogButtons(QWidget* Parent);

// The foot of a small option dialog: Cancel and OK (Help hidden) centred in
// a row added to Layout. The dialog connects the actions.
TDialogButtons AddCancelOkRow(QWidget* Parent, QBoxLayout* Layout);

// The foot of an option dialog with a help page: the tool bar centred at the
// end of Layout, OK running OnOk, Cancel rejecting the dialog and Help opening
// the page HelpContext.
TDialogButtons AddDialogFoot(QDialog* Dialog, QBoxLayout* Layout, int32_t HelpContext, std::function<void()> OnOk);

// Opens the help page HelpContext; a failure is said in a message.
void ShowHelpPage(int32_t HelpContext);

}  // namespace zova
