#pragma once
// The Tree Explorer's help: the window's and its menus' help contexts, and
// the Help menu that opens the window's page.

class QMainWindow;

namespace zova {

inline constexpr int TreeExplorerHelpContext = 5500;

// Run once the window's menus are made.
void AssignTreeExplorerHelp(QMainWindow& Form);

}  // namespace zova
