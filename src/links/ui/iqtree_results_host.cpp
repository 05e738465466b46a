/*
 * Forwards the requests of an IQ-TREE run's results to the editor, the browser, a folder dialog or
 * an installed tree-tab handler.
 */
#include "links/ui/iqtree_results_host.h"

#include <QFileDialog>

#include "browser/ui/zova_browser_frm.h"
#include "editor/ui/editor_form.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// A static inside a function exists from its first use, so installing the handler does not depend
// on start-up order.
TIQTreeTreeTabFunc& TreeTabHandler() {
  static TIQTreeTreeTabFunc handler;
  return handler;
}

}  // namespace

void SetIQTreeTreeTabHandler(TIQTreeTreeTabFunc Func) { TreeTabHandler() = std::move(Func); }

void TIQTreeResultsHost::ShowTreeTab(TIQTreeLink& Link, bool Consensus) {
  // Without an installed handler the run is treated like one whose window is gone.
  if (TreeTabHandler() && TreeTabHandler()(Link.Id(), Consensus)) return;
  Dialogs().ShowMessage("The tree window of this IQ-TREE2 run has been closed.");
}

void TIQTreeResultsHost::OpenTextFile(const std::string& Path) { OpenFileAndFocus(Path, 0, 0); }

void TIQTreeResultsHost::ShowPicture(const std::string& Path, const std::string& Title) {
  ShowFileInBrowser(Path, Title);
}

std::string TIQTreeResultsHost::ChooseFolder(const std::string& Start) {
  return GuardedExistingDirectory(nullptr, QStringLiteral("Select a folder for the IQ-TREE2 results"), ToQString(Start))
      .toStdString();
}

// Closes nothing here, and says so with false.
bool TIQTreeResultsHost::CloseTreeViewer(TIQTreeLink&) { return false; }

}  // namespace zova
