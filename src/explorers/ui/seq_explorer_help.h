#pragma once
// The Sequence Data Explorer's help contexts: the window's own page and the
// contexts of its menus, commands and buttons.

class QMainWindow;

namespace zova {

// Run once the window's menus, tool bars and buttons are made.
void AssignSeqExplorerHelp(QMainWindow& Form);

}  // namespace zova
