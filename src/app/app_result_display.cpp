/*
 * Hands finished analysis results to the windows that show them. Most methods ignore a null result
 * and pass the rest with std::move to the free function of the same name in zova, so callers must
 * not count on their pointer afterwards. ShowDistanceMatrix differs by building its window here,
 * ShowTreeList passes on just the tree list, and ShowModelTestResults only lends its info. For
 * tumour results a callback ties the tree window back to the tumour window.
 */
#include "app/app_result_display.h"

#include "analysis/analysis_info.h"
#include "analysis/result_kinds.h"
#include "app/zova_form.h"
#include "divtime/correlation_test.h"
#include "treedraw/custom_divizezo_box.h"
#include "launch/dist_command_finalize.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"
#include "platform_qt/qt_text.h"
#include "table_writer/excel_write.h"
#include "results/ui/display_matrix_dlg.h"
#include "treeexplorer/rate_results_display.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_window.h"
#include "trees/tree_list.h"
#include "tumour/tumivar_host.h"
#include "tumour/ui/tumivar_main_form.h"

namespace zova {

// Builds the window, moves the result's parts into it and then empties the caller's pointer. A
// result without Data returns early and stays with the caller untouched.
void TAppResultDisplay::ShowDistanceMatrix(std::unique_ptr<TDistanceMatrixResult>& Result) {
  if (!Result || !Result->Data) return;
  auto* Window = new TDisplayMatrixDlg(ZovaForm);
  // A widget with a parent would otherwise be drawn inside it; this flag gives it a frame of its
  // own. It must be set before show().
  Window->setWindowFlag(Qt::Window);
  Window->setWindowTitle(ToQString(Result->WindowCaption));
  // From here Result is taken apart: view state, data and summary move out, while ExportOptions
  // and Observer stay readable for the steps below.
  Window->LinkVisualStatusClass(std::move(Result->ViewState));
  Window->LinkDataClass(std::move(Result->Data));
  Window->SetAnalysisSummary(std::move(Result->Summary));
  // The full set of four formats counts as the window's default and is not passed on; a narrower
  // one such as {meCsv, meExcel} is.
  if (Result->ExportOptions != TMatrixExportOptionsSet{meZova, meCsv, meExcel, meText})
    Window->SetExportOptions(Result->ExportOptions);
  // A workflow step keeps its matrix window and shows it again later.
  if (Result->Observer) Result->Observer->AddResultForm(Window);
  Window->show();
  // Frees what was not moved out and leaves the caller with null, the sign that the result was
  // taken.
  Result.reset();
}

// Trees go to the Tree Explorer through its display set-up, which reports
// its own failures.
void TAppResultDisplay::ShowDistTree(std::unique_ptr<TAnalysisInfo>& Info) {
  // The ::zova:: prefix is needed here and below: the plain name would find this member, which
  // hides the free function and whose lvalue reference cannot bind the moved pointer.
  if (Info) ::zova::ShowDistTree(std::move(Info));
}
void TAppResultDisplay::ShowDistBootTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowDistBootTree(std::move(Info));
}
void TAppResultDisplay::ShowParsimTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowParsimTree(std::move(Info));
}
void TAppResultDisplay::ShowParsimBootTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowParsimBootTree(std::move(Info));
}
void TAppResultDisplay::ShowSiteCoverage(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowSiteCoverage(std::move(Info));
}

void TAppResultDisplay::ShowMLTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowMLTree(std::move(Info));
}
// False for a null Info, without any call; otherwise the free function's own answer. Info has been
// given up by then, even when the answer is false.
bool TAppResultDisplay::ShowMLBootTree(std::unique_ptr<TAnalysisInfo>& Info) {
  return Info && ::zova::ShowMLBootTree(std::move(Info));
}
void TAppResultDisplay::ShowClockTestResults(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowClockTestResults(std::move(Info));
}
void TAppResultDisplay::ShowPatternResults(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowPatternResults(std::move(Info));
}
void TAppResultDisplay::ShowSiteRateResults(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowSiteRateResults(std::move(Info));
}
void TAppResultDisplay::ShowLittleBootstrapsMLTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowLittleBootstrapsMLTree(std::move(Info));
}
void TAppResultDisplay::ShowLittleBootstrapsTimeTree(std::unique_ptr<TAnalysisInfo>& Info,
                                                     std::unique_ptr<TLittleBootstrapsDivizezo>& TimeTree) {
  if (Info) ::zova::ShowLittleBootstrapsTimeTree(std::move(Info), std::move(TimeTree));
}
void TAppResultDisplay::ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowGeneDupsTree(std::move(Info));
}
// Whether the pack holds a tumour tree is read before Info is moved away, and the callback
// captures that bool by value, so it never touches Info.
void TAppResultDisplay::ShowTumivarResults(std::unique_ptr<TAnalysisInfo>& Info) {
  if (!Info) return;
  // The tumour window keeps an eye on the tree window it caused: the tumour
  // tree of "Construct/Test Tumor Tree", else the clone tree.
  const bool tumorTree = TreePackHas(*Info, ttTumorTree);
  ::zova::ShowTumivarResults(std::move(Info), [tumorTree](ITreeViewWindow& Window) {
    // Looked up when the callback runs, not when it is made, so a tumour window that is absent by
    // then gives null and the link is skipped.
    auto* form = dynamic_cast<TTumivarMainForm*>(TumivarHost());
    // A sideways cast from the interface to the widget part of the same object; null when the
    // object is no QWidget.
    auto* widget = dynamic_cast<QWidget*>(&Window);
    if (!form || !widget) return;
    if (tumorTree)
      form->SetTumorTreeViewer(widget);
    else
      form->SetCloneTreeViewer(widget);
  });
}
// Both moves happen only in the call, so with a null Info the Table also stays with the caller.
void TAppResultDisplay::ShowVimpResults(std::unique_ptr<TAnalysisInfo>& Info, std::unique_ptr<TExcelWrite>& Table) {
  if (Info) ::zova::ShowVimpResults(std::move(Info), std::move(Table));
}
void TAppResultDisplay::ShowIQTreeResult(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowIQTreeResult(std::move(Info));
}
// Only MyOriTreeList is moved out: the caller keeps Info, now without its tree list. A null Info
// or list shows nothing.
void TAppResultDisplay::ShowTreeList(std::unique_ptr<TAnalysisInfo>& Info, const std::string& Title) {
  if (!Info || !Info->MyOriTreeList) return;
  ::zova::ShowTreeFromTreeList(std::move(Info->MyOriTreeList), Title);
}
// Info is passed by reference and remains the caller's. ExportType is cast without a range check,
// so it must hold the value of a TExportType member.
void TAppResultDisplay::ShowModelTestResults(std::unique_ptr<TAnalysisInfo>& Info, uint8_t ExportType,
                                             const std::string& FileName) {
  if (Info) ::zova::ShowModelTestResults(*Info, static_cast<TExportType>(ExportType), FileName);
}


// The run's own Ratelink test of a likelihood time tree is not shown: the
// window runs the test on its time tree when asked.
void TAppResultDisplay::ShowVelocronBLenResults(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowVelocronBLenResults(std::move(Info));
}
void TAppResultDisplay::ShowVelocronLSResults(std::unique_ptr<TAnalysisInfo>& Info) {
  if (Info) ::zova::ShowVelocronLSResults(std::move(Info));
}
// The second pointer is not moved from, so the test stays with the caller, who still owns it.
void TAppResultDisplay::ShowVelocronMLResults(std::unique_ptr<TAnalysisInfo>& Info,
                                              std::unique_ptr<TCorrelationTest>& /*Ratelink*/) {
  if (Info) ::zova::ShowVelocronMLResults(std::move(Info));
}
// As with Info, Result changes hands only when there is an Info to show.
void TAppResultDisplay::ShowRatelinkBLenResult(std::unique_ptr<TAnalysisInfo>& Info,
                                               std::unique_ptr<TCorrelationTest>& Result) {
  if (Info) ::zova::ShowRatelinkBLenResult(std::move(Info), std::move(Result));
}
void TAppResultDisplay::ShowRatelinkMLResult(std::unique_ptr<TAnalysisInfo>& Info,
                                             std::unique_ptr<TCorrelationTest>& Result) {
  if (Info) ::zova::ShowRatelinkMLResult(std::move(Info), std::move(Result));
}

}  // namespace zova
