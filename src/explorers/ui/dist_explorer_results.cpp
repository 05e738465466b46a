/*
 * Builds the matrix window for group averages, runs the export options dialog and opens exported
 * files on behalf of the explorer. Callers go through ExplorerResults, which prefers an installed
 * implementation and otherwise falls back on one shared default object. Two optional hooks serve
 * as seams: one replaces the running of the dialog, the other receives each averages window once
 * it is shown.
 */
#include "explorers/ui/dist_explorer_results.h"

#include <QApplication>

#include "common/string_list.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_text.h"
#include "results/matrix/display_matrix.h"
#include "results/tables/output_choice.h"
#include "results/ui/display_matrix_dlg.h"
#include "results/ui/output_matrix_dlg.h"

namespace zova {

void TQtDistExplorerResults::ShowGroupAverages(std::unique_ptr<TResultsWindowSetupOptions> Averages, TDistType Kind) {
  auto data = std::make_unique<TD_DisplayMatrix>();
  data->FDisplayKind = Kind;
  data->SetDescription(TStringList{"Input data was averaged"});
  data->FValueLabel = "Avg.";
  data->FTitle = "Average distances from Input distance data";
  const int32_t g = Averages->NoOfGps;
  data->SetNoOfGps(g);
  for (int32_t i = 0; i < g; ++i) data->SetGpName(i, (*Averages->GpNames)[i]);
  if (Kind == gdWithinGroupMean) {
    data->F1xNDist = Averages->WithinGpMeans;
    // Leaves exactly one mean per group.
    data->F1xNDist.resize(static_cast<size_t>(g));
  } else {
    TDistanceMatrix table(g, false);
    // Only the cells below the diagonal are filled: for 3 groups (1,0), (2,0) and (2,1).
    for (int32_t i = 1; i < g; ++i)
      for (int32_t j = 0; j < i; ++j) table[i][j] = Averages->BetweenGpMeans[i][j];
    data->FNxNDist = std::move(table);
  }
  data->Initialize();
  auto* window = new TDisplayMatrixDlg(QApplication::activeWindow());
  // Until it has been shown, the window belongs to this method: a failure deletes it and passes
  // the exception on to AvgGpsCalculation.
  try {
    window->LinkVisualStatusClass(std::make_unique<TVS_DisplayMatrix>());
    window->LinkDataClass(std::move(data));
    window->setWindowTitle(ToQString(Averages->Caption));
    // No caption for averages of input data.
    window->SetIsDerivedWindow();
    window->show();
  } catch (...) {
    window->hide();
    delete window;
    throw;
  }
  if (OnAveragesWindow) OnAveragesWindow(window);
}

std::unique_ptr<TDistExportOptions> TQtDistExplorerResults::AskExportOptions(const TDistExportRequest& Request) {
  // Held by a guard: the window it is made over may go while it waits.
  TCommandDialog<TOutputMatrixDlg> dlg(QApplication::activeWindow());
  dlg->Choices.RowCount = Request.Rows;
  dlg->Choices.ColCount = Request.Cols;
  dlg->Choices.Precision = Request.Precision;
  dlg->SetAllowStandardError(false);
  // The explorer shows CSV in the text editor.
  dlg->Choices.CsvToFile = false;
  // ExportNone takes the default branch and leaves the dialog's own choice of format.
  switch (Request.Preset) {
    case ExportZova:
      dlg->Choices.SetExportToZova();
      break;
    case ExportExelXML:
    case ExportExcel:
      dlg->Choices.SetExportToXL();
      break;
    case ExportCSV:
      dlg->Choices.SetExportToCSV();
      break;
    case ExportText:
      dlg->Choices.SetExportToText();
      break;
    default:
      break;
  }
  const int result = ExecExportDialog ? ExecExportDialog(*dlg) : CommandDialogResult(*dlg);
  // Gone is tested before the dialog is used again, since it may have been destroyed while it ran.
  if (dlg.Gone() || result != QDialog::Accepted) return nullptr;
  return dlg->GetExportOptions();
}

// The qualifier selects the free function; without it the member would call itself.
void TQtDistExplorerResults::RunAProgram(const std::string& FileName) { zova::RunAProgram(FileName); }

TQtDistExplorerResults& DefaultExplorerResults() {
  static TQtDistExplorerResults results;
  return results;
}

IDistExplorerResults& ExplorerResults() {
  // Looked up on each call, so an implementation installed later takes effect at once.
  if (IDistExplorerResults* installed = DistExplorerResults()) return *installed;
  return DefaultExplorerResults();
}

}  // namespace zova
