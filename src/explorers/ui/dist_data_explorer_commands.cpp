// TV_DistDataExplorer: search, ordering, selection, the Taxa/Groups dialog,
// averages, export, the session save and the font.
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "data/command_data.h"
#include "data/input_dist_data.h"
#include "data/otu_info.h"
#include "editor/ui/editor_form.h"
#include "explorers/seq_data_export_thread.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/dist_explorer_results.h"
#include "explorers/ui/dist_grid.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"
#include "table_writer/excel_write.h"

namespace zova {

// ---- Search ----

std::vector<std::string> TV_DistDataExplorer::DisplayLabels() const {
  // Entry i is the label of grid row i + 1, because RowLabel counts taxa from 1. SearchFrom relies
  // on the same offset when it turns a hit back into a row.
  std::vector<std::string> labels;
  for (int32_t i = 0; i < NumTaxa(); ++i) labels.push_back(RowLabel(i + 1));
  return labels;
}

// Sets the highlight to -1, which means none, and repaints only if there was one. The grid's
// current row stays put, so FindNext and FindPrevious can clear first and still continue from
// where the user is.
void TV_DistDataExplorer::ClearHighlight() {
  if (FSearchResultIndex < 0) return;
  FSearchResultIndex = -1;
  DataGrid->viewport()->update();
}

// Start is a 0-based display index, not a grid row. A miss may lead to a second pass from the
// opposite end, if NotFoundWrapQuestion offers one and the user agrees. A false result leaves
// FSearchResultIndex as it was, which is why the Find commands clear it beforehand.
bool TV_DistDataExplorer::SearchFrom(int32_t Start, bool Forward) {
  const std::string query = SearchEdit->text().toStdString();
  const std::vector<std::string> labels = DisplayLabels();
  const int32_t last = static_cast<int32_t>(labels.size()) - 1;
  int32_t hit = FindDistLabel(labels, query, Start, Forward);
  if (hit < 0) {
    const auto question = NotFoundWrapQuestion(query, Forward, Start, last);
    if (question) {
      // The window can be destroyed while the question is open; self then reads null and no member
      // may be touched. The test of self stands to the right of the call so that it runs after the
      // answer.
      const QPointer<TV_DistDataExplorer> self(this);
      if (Dialogs().MessageDlg(*question, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) != mrYes || !self)
        return false;
      // With 5 labels, a forward search restarts at 0 and a backward one at 4.
      hit = FindDistLabel(labels, query, Forward ? 0 : last, Forward);
    }
    // Reached both when no wrap was offered and when the second pass also failed.
    if (hit < 0) {
      Dialogs().ShowMessage(QueryNotFoundMessage(query));
      return false;
    }
  }
  FSearchResultIndex = hit;
  // Hit 4 is grid row 5. The current column is kept, except that column 0 becomes column 1.
  DataGrid->SetCurrent(std::max(DataGrid->Col(), 1), hit + 1);
  DataGrid->viewport()->update();
  return true;
}

namespace {
// Shows the search panel; false when there is no query to search for.
bool ReadyToSearch(TV_DistDataExplorer& W) {
  // Remembered before the panel is shown, because it decides how an empty query is treated: a
  // panel that was already open brings a message, one that has just opened only gets the focus so
  // the user can type.
  const bool wasShown = !W.SearchPanel->isHidden();
  if (!wasShown) {
    W.SearchPanel->show();
    W.SearchToolbarAction->setChecked(true);
  }
  const std::string query = W.SearchEdit->text().toStdString();
  if (query.empty()) {
    if (wasShown) Dialogs().ShowMessage("Please enter a query to search for");
    W.SearchEdit->setFocus();
    return false;
  }
  // A query of blanks alone is refused in either case. Otherwise the text is searched untrimmed,
  // as SearchFrom reads the edit box again.
  if (Trim(query).empty()) {
    Dialogs().ShowMessage("Please enter a query to search for");
    return false;
  }
  return true;
}
}  // namespace

// Starts from display index 0 whatever the current row is.
void TV_DistDataExplorer::FindFirst() {
  ClearHighlight();
  if (!ReadyToSearch(*this)) return;
  SearchFrom(0, true);
}

// Continues from the grid's current row rather than from the last hit, so selecting another row
// moves the starting point. The plan holds either a Start to search from, or a question and the
// WrapStart to use if the user agrees; declining leaves the highlight cleared.
void TV_DistDataExplorer::FindNext() {
  ClearHighlight();
  if (!ReadyToSearch(*this)) return;
  const TDistSearchPlan plan = PlanFindNext(DataGrid->Row(), DataGrid->RowCount());
  if (plan.Kind == TDistSearchPlan::TKind::AskWrap) {
    const QPointer<TV_DistDataExplorer> self(this);
    if (Dialogs().MessageDlg(plan.Question, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes && self)
      SearchFrom(plan.WrapStart, true);
    return;
  }
  SearchFrom(plan.Start, true);
}

// The mirror of FindNext: it searches backward, so a wrap accepted inside SearchFrom restarts at
// the last label.
void TV_DistDataExplorer::FindPrevious() {
  ClearHighlight();
  if (!ReadyToSearch(*this)) return;
  const TDistSearchPlan plan = PlanFindPrevious(DataGrid->Row(), DataGrid->RowCount());
  if (plan.Kind == TDistSearchPlan::TKind::AskWrap) {
    const QPointer<TV_DistDataExplorer> self(this);
    if (Dialogs().MessageDlg(plan.Question, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes && self)
      SearchFrom(plan.WrapStart, false);
    return;
  }
  SearchFrom(plan.Start, false);
}

// ---- Ordering ----

int32_t TV_DistDataExplorer::HighlightedTaxonId() const {
  // The highlight is a display position, which a reorder makes stale, so callers fetch the taxon's
  // Id before they change the order and RestoreHighlight finds it again afterwards. With display
  // list 0, 3, 5 and highlight 2, the Id is that of the taxon at list index 5. The result is -1
  // without a highlight, without data or when the position lies outside the list.
  if (FSearchResultIndex < 0 || !D_InputDistData) return -1;
  const TLongintList* disp = D_InputDistData->GetDispTaxaList();
  if (!disp || FSearchResultIndex >= disp->Count()) return -1;
  const int32_t index = disp->Values()[static_cast<size_t>(FSearchResultIndex)];
  const TAllOtuInfo* infos = D_InputDistData->GetOtuInfos();
  return index >= 0 && index < infos->GetNoOfOtus() ? infos->GetOtuInfo(index)->Id : -1;
}

// Turns the Id into its present list index and looks for that index in the display list. An Id of
// -1, or a taxon that is no longer displayed, leaves no highlight.
void TV_DistDataExplorer::RestoreHighlight(int32_t TaxonId) {
  FSearchResultIndex = -1;
  if (TaxonId < 0 || !D_InputDistData) return;
  const int32_t listIndex = D_InputDistData->GetOtuInfos()->FindById(TaxonId);
  const TLongintList* disp = D_InputDistData->GetDispTaxaList();
  for (int32_t i = 0; disp && i < disp->Count(); ++i)
    if (disp->Values()[static_cast<size_t>(i)] == listIndex) FSearchResultIndex = i;
}

// The display list has to be rebuilt first, because RestoreHighlight searches it. Callers must
// have checked that data exist and taken TaxonId before reordering. The grid counts are not reset
// here, so this suits only changes that keep the number of displayed taxa.
void TV_DistDataExplorer::AfterReorder(int32_t TaxonId, bool ViewChanged) {
  D_InputDistData->UpdateDispTaxaList();
  RestoreHighlight(TaxonId);
  if (ViewChanged) FView.ViewChanged = true;
  DataGrid->viewport()->update();
}

void TV_DistDataExplorer::SortByInputOrder() {
  if (!D_InputDistData) return;
  const int32_t id = HighlightedTaxonId();
  D_InputDistData->GetOtuInfos()->SortByInputOrder();
  AfterReorder(id, true);
}

void TV_DistDataExplorer::SortByName() {
  if (!D_InputDistData) return;
  const int32_t id = HighlightedTaxonId();
  D_InputDistData->GetOtuInfos()->SortByTaxaNameAsc();
  AfterReorder(id, true);
}

void TV_DistDataExplorer::SortByGroupName() {
  if (!D_InputDistData) return;
  const int32_t id = HighlightedTaxonId();
  D_InputDistData->GetOtuInfos()->SortByGroupNameAsc();
  AfterReorder(id, true);
}

void TV_DistDataExplorer::SortByDistanceToFirst() {
  if (!D_InputDistData) return;
  const int32_t id = HighlightedTaxonId();
  // Comes before the sort, which orders the taxa by the distances counted here.
  D_InputDistData->GetOtuInfos()->CountPairwiseDistFromFirstVisibleOtu();
  D_InputDistData->GetOtuInfos()->SortBySimilarityToFirstOtu();
  AfterReorder(id, false);
}

void TV_DistDataExplorer::MoveRow(int32_t From, int32_t To) {
  // Rows of taxa start at 1, so a drag from or to row 0, or onto the same row, moves nothing and
  // only drops the highlight.
  if (!D_InputDistData || From <= 0 || To <= 0 || From == To) {
    ClearHighlight();
    return;
  }
  const TLongintList* disp = D_InputDistData->GetDispTaxaList();
  if (!disp || From > disp->Count() || To > disp->Count()) return;
  const int32_t id = HighlightedTaxonId();
  // Grid rows are translated through the display list because hidden taxa make the two numberings
  // differ. With display list 0, 3, 5, moving row 3 to row 1 calls Move(5, 0).
  const int32_t from = disp->Values()[static_cast<size_t>(From - 1)];
  const int32_t to = disp->Values()[static_cast<size_t>(To - 1)];
  D_InputDistData->GetOtuInfos()->Move(from, to);
  AfterReorder(id, true);
}

void TV_DistDataExplorer::ToggleShowOnlySelected() {
  if (!D_InputDistData) return;
  const int32_t id = HighlightedTaxonId();
  // The action's check state is the input, so it must already have changed when this runs.
  FView.DispSelTaxaItem = ShowSelTaxaAction->isChecked();
  TAllOtuInfo* infos = D_InputDistData->GetOtuInfos();
  if (FView.DispSelTaxaItem)
    infos->HideUnselected();
  else
    infos->UnhideAll();
  D_InputDistData->UpdateDispTaxaList();
  // Hiding or showing taxa changes the number of rows, so the counts follow the rebuilt display
  // list.
  SetGridCounts();
  RestoreHighlight(id);
  FView.ViewChanged = true;
  DataGrid->viewport()->update();
}

void TV_DistDataExplorer::ToggleShowGroupNames(bool ByUser) {
  FView.DispGpNamesItem = ShowGpNamesAction->isChecked();
  if (ByUser) FView.ViewChanged = true;
  // Group names change what is drawn beside the matrix, so the widths are computed again before
  // the repaint.
  ComputeColumnWidths();
  DataGrid->viewport()->update();
}

// ---- Selection and the Taxa/Groups dialog ----

void TV_DistDataExplorer::ToggleTaxonSelection(int32_t Row) {
  if (!D_InputDistData) return;
  TAllOtuInfo* infos = D_InputDistData->GetOtuInfos();
  const TLongintList* disp = D_InputDistData->GetDispTaxaList();
  if (!disp || Row < 1 || Row > disp->Count()) return;
  TOtuInfo* otu = infos->GetOtuInfo(disp->Values()[static_cast<size_t>(Row - 1)]);
  // The count is tested before the change: with 3 selected one may still be cleared, leaving 2,
  // while with 2 selected a taxon can only be added.
  if (infos->GetNoOfSelOtus() == 2 && otu->IsUsed) {
    Dialogs().ShowMessage("Sorry, at least two taxa must be selected at all times.");
    return;
  }
  otu->IsUsed = !otu->IsUsed;
  // Raised for the duration of ApplyUpdate and lowered afterwards. EditTaxaGroups reads the same
  // flag to learn whether the dialog changed the taxa.
  infos->IsDirty = true;
  // With only the selected taxa shown, the rebuilt display drops it at once.
  ApplyUpdate();
  infos->IsDirty = false;
  DataGrid->viewport()->update();
}

void TV_DistDataExplorer::UpdateGroupActions() {
  const bool groups = D_InputDistData && D_InputDistData->GetOtuInfos()->HasGroupNames();
  for (QAction* a : {PopupSortGroupAction, SortGroupAction, WithinAction, BetweenAction, NetAction, ShowGpNamesAction})
    a->setEnabled(groups);
  // Without groups there is nothing to show; that is no change of the user's.
  if (!groups && ShowGpNamesAction->isChecked()) {
    // Must precede the call below, which reads the action's check state.
    ShowGpNamesAction->setChecked(false);
    ToggleShowGroupNames(false);
  }
}

void TV_DistDataExplorer::EditTaxaGroups() {
  // Records which data are active now, so that the dialog's outcome is applied only if they still
  // are. Otherwise the method returns at once and does not reach the member accesses at its end.
  const TCommandData started = TCommandData::OfActiveData();
  try {
    if (TaxaGpsDlg) {
      // The window goes with its data.
      if (!RunCommandDialog(TaxaGpsDlg, nullptr, this) || !started.StillActive()) return;
      TAllOtuInfo* infos = D_InputDistData ? D_InputDistData->GetOtuInfos() : nullptr;
      if (infos && infos->IsDirty) {
        ApplyUpdate();
        infos->IsDirty = false;
      }
    }
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not edit the groups"));
  }
  // Also runs after a reported error, so the grid and the group actions reflect whatever the edit
  // left behind.
  DataGrid->viewport()->update();
  UpdateGroupActions();
}

// ---- Averages ----

void TV_DistDataExplorer::OverallAverage() {
  if (!D_InputDistData) return;
  Dialogs().MessageDlg(OverallAverageMessage(D_InputDistData->GetAvgAll(), FPrecision), TMsgDlgType::mtInformation,
                       {mbOK}, 0);
}

// Ownership of the averages passes straight to the results display. Standard exceptions from the
// calculation or from building the window end here as an error message and do not reach the
// caller.
void AvgGpsCalculation(TDistType Kind) {
  try {
    if (!D_InputDistData) return;
    ExplorerResults().ShowGroupAverages(D_InputDistData->GetAvgGps(Kind), Kind);
  } catch (const std::exception& e) {
    ShowErrorMessage(EZovaError(UserErrorText(e), HC_Unexpected_Error));
  }
}

// ---- Export ----

void TV_DistDataExplorer::FileSaveToFileItemClick(QObject* Sender) {
  // A sender other than the four compared below keeps ExportNone, and the options dialog then
  // opens without a preset.
  TOutputFileType preset = ExportNone;
  if (Sender == ExportExcelAction) preset = ExportExelXML;
  if (Sender == ExportCsvAction) preset = ExportCSV;
  if (Sender == ExportZovaAction) preset = ExportZova;
  if (Sender == ExportTextAction) preset = ExportText;
  ExportDistances(preset);
}

void TV_DistDataExplorer::ExportDistances(TOutputFileType Preset) {
  if (!D_InputDistData) return;
  // The window closes with its data; the dialog's events may close them.
  const QPointer<TV_DistDataExplorer> self(this);
  try {
    TDistExportRequest request;
    request.Rows = request.Cols = FView.NoOfSelTaxa;
    // A negative DecimalPlaces means the view has no choice of its own: -1 with FPrecision 3
    // exports 3 places, while 0 is a real choice and exports none.
    request.Precision = FView.DecimalPlaces >= 0 ? FView.DecimalPlaces : FPrecision;
    request.Preset = Preset;
    IDistExplorerResults& results = ExplorerResults();
    const TCommandData started = TCommandData::OfActiveData();
    std::unique_ptr<TDistExportOptions> options = results.AskExportOptions(request);
    // Null means the user cancelled, so nothing is reported.
    if (!options) return;
    // The window goes with its data; another set is not exported in their place.
    if (!self || !started.Dist()) {
      Dialogs().ShowMessage(
          ExportStoppedMessage("the distance data were closed while its options were chosen", options->SaveLocation));
      return;
    }
    bool saved = false;
    const std::unique_ptr<TStringList> lines = started.Dist()->WriteExportToFile(*options, &saved);
    if (!saved) return;  // the writer has said why
    // CSV is left out so that it opens in the text editor from the returned lines, in keeping with
    // CsvToFile being false in AskExportOptions.
    const bool workbook = options->IsSpreadsheetFormat() && options->OutputFormat != ExportCSV;
    if (workbook) {
      results.RunAProgram(TExcelWrite::ChangeFileExtForOutputFileType(options->SaveLocation, options->OutputFormat));
    } else if (lines) {
      OpenStringList(lines.get(), "Distance Data", false);
    }
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Application error when exporting distance data: ") + UserErrorText(e),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// ---- Session ----

void TV_DistDataExplorer::SaveSessionItemClick() {
  // The hold is created at the click and lives in the lambda, so it covers the wait for the timer
  // as well as the save. With this as the context object, the call is dropped if the window is
  // destroyed first.
  QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { DoSaveSession(); });
}

void TV_DistDataExplorer::DoSaveSession() {
  if (!D_InputDistData) return;
  TFormProperties props("TV_DistDataExplorer");
  TFileDialogOptions options;
  options.Filter = ZovaSessionFilesFilter;
  options.FileName = "*.zdsx";
  options.FilterIndex = 2;
  options.Title = "Please Choose a name for your Zova Data Session file";
  options.InitialDir = ChangeInitialDirectorySaveDialogForMac(
      props.Value(QStringLiteral("SaveDialog.InitialDir")).toString().toStdString());
  options.OverwritePrompt = true;
  const TCommandData started = TCommandData::OfActiveData();
  const QPointer<TV_DistDataExplorer> self(this);
  std::string file = FileDialogs().SaveFileName(options);
  // An empty name means the dialog was cancelled. The window and the data are checked again
  // because either may have gone while it was open.
  if (file.empty() || !self || !started.Dist()) return;
  if (ExtractFileExt(file) != ".zdsx") file += ".zdsx";
  props.SetValue(QStringLiteral("SaveDialog.InitialDir"), ToQString(ExtractFilePath(file)));
  std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
  wait->SetCaption("Saving Distance Data Session File");
  wait->SetAction("Please Wait .... ");
  wait->Show();
  try {
    D_InputDistData->SaveSession(file);
    // Cleared only once SaveSession has returned without throwing, so a failed save leaves the
    // view marked as changed.
    FView.ViewChanged = FView.SubsetChanged = false;
  } catch (const std::exception& e) {
    wait->Hide();
    ShowErrorMessage(e);
    return;
  }
  wait->Hide();
}

// ---- Font ----

void TV_DistDataExplorer::ChangeFont() {
  // The choice is made on a copy, so cancelling leaves the grid's font untouched.
  QFont font = DataGrid->font();
  bool chosen = false;
  const QPointer<TV_DistDataExplorer> self(this);
  if (ChooseFontHook) {
    chosen = ChooseFontHook(font);
  } else {
    font = GuardedFont(&chosen, font, this, QStringLiteral("Font"), QFontDialog::DontUseNativeDialog);
  }
  if (!self || !chosen) return;
  // Set before ComputeColumnWidths, so that the widths are worked out with the new font in place.
  DataGrid->setFont(font);
  FView.FontName = font.family().toStdString();
  FView.FontSize = font.pointSize();
  TFormProperties props("TV_DistDataExplorer");
  props.SetFontValue(QStringLiteral("DataGrid.Font"), font);
  ComputeColumnWidths();
  FView.ViewChanged = true;
  DataGrid->viewport()->update();
}

}  // namespace zova
