// TDisplayMatrixDlg: the commands. Each forwards to the window state or the
// engine and repaints; errors are shown with the command's message.

#include <QAction>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/version.h"
#include "data/input_dist_data.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"
#include "results/caption_engine/legend_generator.h"
#include "results/tables/output_choice.h"
#include "results/ui/display_matrix_dlg.h"
#include "results/ui/display_matrix_model.h"
#include "results/ui/form_storage.h"
#include "results/ui/output_matrix_dlg.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

// The two texts are joined as they stand, so Prefix must bring its own separator.
void ShowError(const std::string& Prefix, const std::exception& E) { Dialogs().ShowMessage(Prefix + UserErrorText(E)); }

}  // namespace

// Both actions are cleared before Used is checked, so exactly one ends up checked even when the
// user clicks the one already on. SetLowerLeft then gets true only when Used is LowerLeftAction.
void TDisplayMatrixDlg::LowerLeftOrUpperRight(QAction* Used) {
  LowerLeftAction->setChecked(false);
  UpperRightAction->setChecked(false);
  Used->setChecked(true);
  FState->SetLowerLeft(LowerLeftAction->isChecked());
  // The focused cell moves to its mirror image.
  const QModelIndex i = FGrid->currentIndex();
  // Row 2, column 5 becomes row 5, column 2: the same pair in the other triangle.
  if (i.isValid()) FGrid->setCurrentIndex(FModel->index(i.column(), i.row()));
  Repaint();
}

// Two actions stand for one choice, so both are set whichever was used. Setting an action to the
// state it already has emits no toggled signal, so they cannot set each other in a circle.
void TDisplayMatrixDlg::TogglePairName(bool Checked) {
  ShowPairNameItem->setChecked(Checked);
  ShowPairNamesAction->setChecked(Checked);
  FState->ShowPairName = Checked;
  CurrentCellChanged();
}

// Both actions are asked again after the step, because leaving one limit makes the opposite action
// usable again. The widths come before the repaint, since the cells now hold a different number of
// digits.
void TDisplayMatrixDlg::IncPrecision() {
  FState->IncPrecision();
  IncPrecisionAction->setEnabled(FState->CanIncPrecision());
  DecPrecisionAction->setEnabled(FState->CanDecPrecision());
  ComputeColumnWidths();
  Repaint();
}

void TDisplayMatrixDlg::DecPrecision() {
  FState->DecPrecision();
  IncPrecisionAction->setEnabled(FState->CanIncPrecision());
  DecPrecisionAction->setEnabled(FState->CanDecPrecision());
  ComputeColumnWidths();
  Repaint();
}

// Choices must be filled before the dialog is shown, because its showEvent works out from them
// what to offer. A null Preselect leaves the format set by the dialog's constructor.
void TDisplayMatrixDlg::ExportWith(QAction* Preselect) {
  try {
    TCommandDialog<TOutputMatrixDlg> dlg(this);
    TMatrixExportChoices& c = dlg->Choices;
    c.RowCount = FData->NoOfRows();
    c.ColCount = FData->NoOfCols();
    dlg->SetAllowStandardError(!FData->DistOnly());
    const TMatrixWindowOffers offers = FState->Offers();
    c.AllowMatrixOutput = offers.MatrixOutputAllowed;
    c.OneColumnData = FData->FDisplayKind == gdWithinGroupMean || FData->FDisplayKind == gdAvgDiversityWithinSubPops;
    c.AllowNegative = FData->FAllowNegative;
    c.Precision = FViewState->FPrecision;
    c.ValueLabel = FData->FValueLabel;
    c.StdErrLabel = FData->FStdErrLabel;
    if (Preselect == ExportDataAction || Preselect == ExportExcelAction) c.SetExportToXL();
    if (Preselect == ExportToCsvAction) c.SetExportToCSV();
    if (Preselect == ExportToZovaAction) c.SetExportToZova();
    if (Preselect == ExportTextAction) c.SetExportToText();
    const int result = ExecExportDialog ? ExecExportDialog(*dlg) : CommandDialogResult(*dlg);
    // The dialog handles events while it runs and may be gone afterwards, so this is tested before
    // its options are read.
    if (result != QDialog::Accepted || dlg.Gone()) return;
    std::unique_ptr<TDistExportOptions> options = dlg->GetExportOptions();
    bool saved = false;
    const std::unique_ptr<TStringList> lines = FData->WriteExportToFile(*options, &saved);
    if (!saved) return;  // the writer has said why
    // A workbook is opened in a program, under the path with its format's extension; for other
    // formats the returned lines are shown as a text page.
    if (IsWorkbookFormat(options->OutputFormat))
      RunAProgram(TExcelWrite::ChangeFileExtForOutputFileType(options->SaveLocation, options->OutputFormat));
    else
      ResultDisplay().ShowTextPage(lines->ToVector(), "Distance Data");
  } catch (const std::exception& e) {
    ShowError("Application error when exporting results: ", e);
  }
}

void TDisplayMatrixDlg::ShowCaption() {
  constexpr char NoCaption[] = "Sorry. A caption has not been generated for this analysis :(";
  // A result whose producer loaded no template has nothing to say.
  if (!FData || FData->LegendGenerator().TemplateText.empty()) {
    Dialogs().ShowMessage(NoCaption);
    return;
  }
  std::string html;
  try {
    // Data object and window are both bound, so a template can use the values published by either.
    // An exception here gives the same message as a missing template, and no page opens.
    TLegendGenerator& g = FData->LegendGenerator();
    g.FlushTemplate(FData.get());
    g.BindData(FData.get());
    g.FlushTemplate(this);
    g.BindData(this);
    html = g.GenerateLegend();
  } catch (const std::exception&) {
    Dialogs().ShowMessage(NoCaption);
    return;
  }
  ResultDisplay().ShowCaptionPage(html, 800, 400);
}

void TDisplayMatrixDlg::ShowAnalysisSummary() {
  try {
    FState->ShowAnalysisSummary();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not show the analysis summary"));
  }
}

// Takes the snapshot that a find command passes to the state, which edits it for ApplySearchUi to
// carry out. Rows count from 1 here, with 0 for no current cell: view row 4 is reported as 5.
// isVisibleTo gives the panel's own setting even while the window is hidden.
TMatrixSearchUi TDisplayMatrixDlg::SearchUi() const {
  TMatrixSearchUi ui;
  ui.Query = SearchEdit->text().toStdString();
  ui.ToolbarVisible = SearchPanel->isVisibleTo(this);
  ui.CurrentRow = FGrid->currentIndex().isValid() ? FGrid->currentIndex().row() + 1 : 0;
  return ui;
}

// CurrentRow 0 leaves the current cell alone; 5 selects view row 4 in the current column, or in
// column 0 when there is none and the view reports -1. The repaint is needed even if the row
// stays, since the header takes its mark from the state.
void TDisplayMatrixDlg::ApplySearchUi(const TMatrixSearchUi& Ui) {
  if (Ui.ToolbarVisible != SearchPanel->isVisibleTo(this)) ToggleSearchTools(Ui.ToolbarVisible);
  if (Ui.CurrentRow >= 1) {
    const int col = std::max(FGrid->currentIndex().column(), 0);
    FGrid->setCurrentIndex(FModel->index(Ui.CurrentRow - 1, col));
  }
  if (Ui.FocusSearchBox) SearchEdit->setFocus();
  Repaint();
}

void TDisplayMatrixDlg::FindFirst() {
  TMatrixSearchUi ui = SearchUi();
  FState->FindFirst(ui);
  ApplySearchUi(ui);
}

void TDisplayMatrixDlg::FindNext() {
  TMatrixSearchUi ui = SearchUi();
  FState->FindNext(ui);
  ApplySearchUi(ui);
}

void TDisplayMatrixDlg::FindPrevious() {
  TMatrixSearchUi ui = SearchUi();
  FState->FindPrevious(ui);
  ApplySearchUi(ui);
}

void TDisplayMatrixDlg::ToggleSearchTools(bool Show) {
  SearchPanel->setVisible(Show);
  ActionToggleSearchTools->setChecked(Show);
}

void TDisplayMatrixDlg::SortBy(TMatrixSort How) {
  FState->Sort(How);
  Repaint();
}

void TDisplayMatrixDlg::MoveContextRow(bool ToTop) {
  if (ToTop)
    FState->MoveToTop(FContextRow);
  else
    FState->MoveToBottom(FContextRow);
  Repaint();
}

void TDisplayMatrixDlg::ShowOverallAverage() { FState->ShowOverallAverage(); }

// The item's text decides the kind of average, so a menu item can be reworded only together with
// GroupAverageKind. The averages are computed before the window is made: if that fails, window is
// still null and only the message is left to do.
void TDisplayMatrixDlg::ShowGroupAverages(QAction* Sender) {
  TDisplayMatrixDlg* window = nullptr;
  try {
    if (!Sender) throw EZovaError("Application Error: failed to detect computation type");
    const TDistType kind = TMatrixWindowState::GroupAverageKind(Sender->text().toStdString());
    std::unique_ptr<TD_DisplayMatrix> averages = FState->CreateGroupAverages(kind);
    // The new window gets this window's parent, not this window, because Qt deletes children with
    // their parent and closing the source would take the averages along.
    window = new TDisplayMatrixDlg(parentWidget());
    window->setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + TMatrixWindowState::GroupAverageCaption(kind)));
    window->LinkVisualStatusClass(std::make_unique<TVS_DisplayMatrix>());
    window->LinkDataClass(std::move(averages));
    window->SetIsDerivedWindow();
    window->show();
    if (OnGroupAverageWindow) OnGroupAverageWindow(window);
  } catch (const std::exception& e) {
    if (window) {
      window->hide();
      delete window;
    }
    Dialogs().ShowMessage(UserErrorText(e, "Could not show the group averages"));
  }
}

void TDisplayMatrixDlg::ShowTitle() { FState->ShowTitle(); }

void TDisplayMatrixDlg::ShowDescription() { FState->ShowDescription(); }

void TDisplayMatrixDlg::ShowInvalidDistances() {
  try {
    FState->ShowInvalidDistances();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not show the invalid distances"));
  }
}

void TDisplayMatrixDlg::ToggleNames() {
  FState->ShowNames = ShowNamesItem->isChecked();
  FState->ShowGroupNames = ShowGroupNamesItem->isChecked();
  ComputeNameColumnWidth();
  Repaint();
}

void TDisplayMatrixDlg::ChangeFont() {
  bool ok = false;
  const QFont font = GuardedFont(&ok, FGrid->font(), this);
  if (!ok) return;
  FGrid->setFont(font);
  FGrid->verticalHeader()->setFont(font);
  FGrid->horizontalHeader()->setFont(font);
  // Rows follow the font with 4 pixels to spare: a text height of 15 gives rows of 19.
  FGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
  const std::string family = font.family().toStdString();
  // Courier New is stored as the word "default", other families by name. Save is not called here.
  FStorage->WriteString("GridFontName", family == "Courier New" ? std::string("default") : family);
  FStorage->WriteInteger("GridFontSize", font.pointSize());
  ComputeColumnWidths();
  ComputeNameColumnWidth();
  Repaint();
}

void TDisplayMatrixDlg::ShowHelpContents() {
  try {
    Dialogs().ShowHelpContext(HelpContext);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when initializing the help browser: ") +
                          UserErrorText(e));
  }
}

}  // namespace zova
