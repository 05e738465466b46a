#pragma once
// The Help, Cancel and OK buttons at the foot of the program's dialogs: a
// tool bar of three actions named HelpAction (F1), CancelAction (Escape) and
// OkAction (Ctrl+S). The dialog connects them and places the tool bar.

class QAction;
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

}  // namespace zova
