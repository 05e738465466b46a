/*
 * Gives the window and five of its menus their help contexts, then adds a Help menu whose single
 * entry, also on Ctrl+H, opens the window's help.
 */
#include "treeexplorer/ui/tree_view_help.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform_qt/help_key.h"

namespace zova {

void AssignTreeExplorerHelp(QMainWindow& Form) {
  SetMenuHelpContexts(&Form, TreeExplorerHelpContext, {},
                      {{"&File", 5502}, {"&Image", 5503}, {"&Subtree", 5504}, {"&View", 5505}, {"&Compute", 5506}});
  QMenu* help = Form.menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  QAction* page = help->addAction(QStringLiteral("Tree Explorer Help"));
  page->setObjectName(QStringLiteral("HelpMenuItem"));
  page->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  // Form is also the connection's context, so the captured reference is not used once Form is
  // destroyed.
  QObject::connect(page, &QAction::triggered, &Form, [&Form] { ShowWindowHelp(&Form); });
}

}  // namespace zova
