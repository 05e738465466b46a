#pragma once
// The result display's windows as the Distance Data Explorer uses them: the
// matrix window (TDisplayMatrixDlg) for group averages and the distance
// export options dialog (TOutputMatrixDlg). ExplorerResults() is the
// implementation a test installed through SetDistExplorerResults, else this
// one. User-interface thread only.

#include <functional>

#include "explorers/dist_explorer_state.h"

namespace zova {

class TDisplayMatrixDlg;
class TOutputMatrixDlg;

class TQtDistExplorerResults : public IDistExplorerResults {
 public:
  void ShowGroupAverages(std::unique_ptr<TResultsWindowSetupOptions> Averages, TDistType Kind) override;
  std::unique_ptr<TDistExportOptions> AskExportOptions(const TDistExportRequest& Request) override;
  void RunAProgram(const std::string& FileName) override;

  // Runs the export dialog modally; tests replace it.
  std::function<int(TOutputMatrixDlg&)> ExecExportDialog;
  // Handed each averages window after it is shown (tests keep them).
  std::function<void(TDisplayMatrixDlg*)> OnAveragesWindow;
};

// The installed implementation, else the one of this module.
IDistExplorerResults& ExplorerResults();
TQtDistExplorerResults& DefaultExplorerResults();

}  // namespace zova
