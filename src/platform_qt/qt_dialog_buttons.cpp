#include "platform_qt/qt_dialog_buttons.h"

#include <QAction>
#include <QBoxLayout>
#include <QToolBar>

namespace zova {

TDialogButtons CreateDialogButtons(QWidget* Parent) {
  TDialogButtons b;
  b.ToolBar = new QToolBar(Parent);
  auto add = [&](const char* Text, const char* Name, const QKeySequence& Key) {
    QAction* a = b.ToolBar->addAction(QString::fromLatin1(Text));
    a->setObjectName(QString::fromLatin1(Name));
    a->setShortcut(Key);
    return a;
  };
  b.HelpAction = add("Help", "HelpAction", QKeySequence(Qt::Key_F1));
  b.CancelAction = add("Cancel", "CancelAction", QKeySequence(Qt::Key_Escape));
  b.OkAction = add("OK", "OkAction", QKeySequence(Qt::CTRL | Qt::Key_S));
  return b;
}

TDialogButtons AddCancelOkRow(QWidget* Parent, QBoxLayout* Layout) {
  TDialogButtons b = CreateDialogButtons(Parent);
  b.HelpAction->setVisible(false);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(b.ToolBar);
  row->addStretch();
  Layout->addLayout(row);
  return b;
}

}  // namespace zova
