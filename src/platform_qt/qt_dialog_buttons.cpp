/*
 * Builds the tool bar of Help, Cancel and OK actions for dialogs and offers two ready ways to
 * place it. Both go through CreateDialogButtons; AddCancelOkRow leaves the actions unconnected,
 * while AddDialogFoot connects all three.
 */
#include "platform_qt/qt_dialog_buttons.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QToolBar>
#include <exception>
#include <string>

#include "common/error_handling.h"
#include "platform/dialogs.h"

namespace zova {

TDialogButtons CreateDialogButtons(QWidget* Parent) {
  TDialogButtons b;
  b.ToolBar = new QToolBar(Parent);
  // The order of the calls below is the order of the buttons on the bar.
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
  // A hidden action's shortcut is off too, so F1 does not trigger it.
  b.HelpAction->setVisible(false);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(b.ToolBar);
  row->addStretch();
  Layout->addLayout(row);
  return b;
}

TDialogButtons AddDialogFoot(QDialog* Dialog, QBoxLayout* Layout, int32_t HelpContext, std::function<void()> OnOk) {
  TDialogButtons b = CreateDialogButtons(Dialog);
  Layout->addWidget(b.ToolBar, 0, Qt::AlignHCenter);
  // OK only runs OnOk, which must be callable and must close the dialog itself if it should close.
  QObject::connect(b.OkAction, &QAction::triggered, Dialog, [OnOk = std::move(OnOk)] { OnOk(); });
  QObject::connect(b.CancelAction, &QAction::triggered, Dialog, &QDialog::reject);
  QObject::connect(b.HelpAction, &QAction::triggered, Dialog, [HelpContext] { ShowHelpPage(HelpContext); });
  return b;
}

void ShowHelpPage(int32_t HelpContext) {
  // Runs from an action's signal, so an exception must not escape into Qt's event loop.
  try {
    Dialogs().ShowHelpContext(HelpContext);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! Failed to initialize the help browser: ") + UserErrorText(e));
  }
}

}  // namespace zova
