#pragma once
// The Help, Cancel and OK buttons at the foot of the program's dialogs: a
// tool bar of three actions named HelpAction (F1), CancelAction (Escape) and
// OkAction (Ctrl+S). The dialog connects them and places the tool bar.

class QAction;
class QBoxLayout;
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

}  // namespace zova
