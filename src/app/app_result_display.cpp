#include "app/app_result_display.h"

#include <QMainWindow>
#include <QPointer>
#include <algorithm>

#include "analysis/analysis_info.h"
#include "app/zova_form.h"
#include "common/file_utils.h"
#include "common/version.h"
#include "launch/dist_command_finalize.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_text.h"
#include "results/ui/display_matrix_dlg.h"
#include "treedraw/tree_drawing_load.h"
#include "treedraw/ui/tree_custom_control.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_window.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

QPointer<QMainWindow> gLastTreeWindow;

// A window that owns a finished tree analysis and draws its first tree.
class TTreeResultWindow final : public QMainWindow {
 public:
  TTreeResultWindow(std::unique_ptr<TAnalysisInfo> Info, const std::string& Caption, bool WithStats, bool WithCoverage)
      : QMainWindow(ZovaForm), FInfo(std::move(Info)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("TreeResultWindow"));
    setWindowTitle(ToQString(Caption));
    // The run is over: its progress window goes with the result shown.
    ReleaseRunProgress();
    const TTreeList& List = *FInfo->MyOriTreeList;
    std::vector<std::string> Names;
    for (int32_t i = 0; i < List.NoOfOTUs(); ++i)
      Names.push_back(List.OTUNameList().Count() > i ? List.GetOTUName(i) : FInfo->MyOtuNames[i]);
    auto* Control = new TTreeCustomControl(this, tttOriTree);
    Control->setObjectName(QStringLiteral("TreeControl"));
    TTreeData& Tree = *List.Items(0);
    Control->IsRooted = List.isRooted();
    Control->MaxStatsValue = WithStats ? std::max(0.0, static_cast<double>(std::max(FInfo->ValidReps, 0))) : 0.0;
    AssignTreeData(*Control, Tree, Names);
    Control->SetShowBLen(false);
    Control->SetShowStats(WithStats);
    Control->SetShowDataCoverage(WithCoverage);
    Control->AllowMouseDrag = true;
    Control->AllowArrowKeys = true;
    Control->Refresh();
    setCentralWidget(Control);
    resize(800, std::min(900, 120 + 24 * List.NoOfOTUs()));
  }

 private:
  void ReleaseRunProgress() {
    if (std::unique_ptr<IRuntimeProgress> Progress = FInfo->ReleaseARP()) Progress->Close();
  }
  std::unique_ptr<TAnalysisInfo> FInfo;
};

void ShowTree(std::unique_ptr<TAnalysisInfo>& Info, const char* What, bool WithStats, bool WithCoverage) {
  if (!Info || !Info->MyOriTreeList || Info->MyOriTreeList->NoOfTrees() == 0) return;
  try {
    std::string Caption = VER_ZOVA_WIN_CAPTION_PREFIX() + ": " + What;
    if (!Info->DataFilename.empty()) Caption += " (" + ExtractFileName(Info->DataFilename) + ")";
    auto* Window = new TTreeResultWindow(std::move(Info), Caption, WithStats, WithCoverage);
    gLastTreeWindow = Window;
    Window->show();
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("The tree could not be drawn: ") + E.what());
  }
}

}  // namespace

QMainWindow* TAppResultDisplay::LastTreeWindow() { return gLastTreeWindow; }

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

// Trees go to the Tree Explorer once its windows are installed; until then
// to the tree window above.
void TAppResultDisplay::ShowDistTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (TreeViewWindowsAvailable() && Info) return ::zova::ShowDistTree(std::move(Info));
  ShowTree(Info, "Tree", false, false);
}
void TAppResultDisplay::ShowDistBootTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (TreeViewWindowsAvailable() && Info) return ::zova::ShowDistBootTree(std::move(Info));
  ShowTree(Info, "Bootstrap consensus tree", true, false);
}
void TAppResultDisplay::ShowParsimTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (TreeViewWindowsAvailable() && Info) return ::zova::ShowParsimTree(std::move(Info));
  ShowTree(Info, "Maximum parsimony tree", false, false);
}
void TAppResultDisplay::ShowParsimBootTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (TreeViewWindowsAvailable() && Info) return ::zova::ShowParsimBootTree(std::move(Info));
  ShowTree(Info, "Bootstrap consensus tree", true, false);
}
void TAppResultDisplay::ShowSiteCoverage(std::unique_ptr<TAnalysisInfo>& Info) {
  ShowTree(Info, "Site coverage", false, true);
}

}  // namespace zova
