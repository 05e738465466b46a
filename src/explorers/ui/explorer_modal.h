#pragma once
// How the explorers' windows run their modal dialogs: exec by default; tests
// replace the runner to answer the dialogs from case tables.

#include <QDialog>
#include <functional>

namespace zova {

using TModalRunner = std::function<int(QDialog& Dialog)>;
// The installed runner (never empty).
TModalRunner& ExplorerModalRunner();
inline int RunExplorerModal(QDialog& Dialog) { return ExplorerModalRunner()(Dialog); }

}  // namespace zova
