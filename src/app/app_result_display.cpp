#include "app/app_result_display.h"

#include "app/zova_form.h"
#include "launch/dist_command_finalize.h"
#include "platform/qt/qt_text.h"
#include "results/ui/display_matrix_dlg.h"

namespace zova {

void TAppResultDisplay::ShowDistanceMatrix(std::unique_ptr<TDistanceMatrixResult>& Result) {
  if (!Result || !Result->Data) return;
  auto* Window = new TDisplayMatrixDlg(ZovaForm);
  Window->setWindowFlag(Qt::Window);
  Window->setWindowTitle(ToQString(Result->WindowCaption));
  Window->LinkVisualStatusClass(std::move(Result->ViewState));
  Window->LinkDataClass(std::move(Result->Data));
  Window->SetAnalysisSummary(std::move(Result->Summary));
  if (Result->ExportOptions != TMatrixExportOptionsSet{meZova, meCsv, meExcel, meText})
    Window->SetExportOptions(Result->ExportOptions);
  Window->show();
  Result.reset();
}

}  // namespace zova
