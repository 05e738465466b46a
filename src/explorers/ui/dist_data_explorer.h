#pragma once
// TV_DistDataExplorer: the Distance Data Explorer, the window over the active
// distance data set. It shows the distances of the displayed taxa as a
// lower-left matrix in a drawn grid (TDistGrid, only visible cells painted),
// lets the user select, reorder and search taxa, change the precision and
// the font, show group names, compute the overall and group averages, export
// the distances and save a data session. It draws from D_InputDistData on
// demand and keeps its choices in its view state (TVS_DistDataExplorer,
// installed as VS_DistDataExplorer).
//
// The matrix window and the export options dialog belong to the result
// display: they are reached through IDistExplorerResults
// (dist_explorer_results.h), which tests replace.
//
// One window exists while distance data are active (V_DistDataExplorer);
// closing it only hides it. User-interface thread only.
//
// Definitions by topic:
//   dist_data_explorer.cpp           creation, sizes, drawing, view state, the globals
//   dist_data_explorer_commands.cpp  search, ordering, selection, averages, export, session, font

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "explorers/dist_explorer_state.h"
#include "platform_qt/zova_window_info.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace zova {

class TDistGrid;

class TV_DistDataExplorer : public QMainWindow, public ITrayWindow {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 3538;

  TV_DistDataExplorer(QWidget* Owner, TVS_DistDataExplorer& View, const std::string& Caption);
  ~TV_DistDataExplorer() override;

  // Prepares the window for the data set just read; raises (code 4523) with
  // " in TV_DistDataExplorer initialization function." appended.
  void Initialize();
  // Refreshes the window after the taxa changed (when the taxon list is modified).
  void ApplyUpdate();
  // The restored view of a data session.
  void ApplyToVisual();
  int32_t NumTaxa() const;
  TVS_DistDataExplorer& View() { return FView; }
  TTrayWindowFacts TrayFacts() const override;

  // ---- Texts and sizes ----
  // Row label of grid row r (r > 0).
  std::string RowLabel(int32_t GridRow) const;
  void ComputeColumnWidths(bool KeepNamesWidth = false);
  void ComputeLeftOfDecimalWidth();
  int32_t Precision() const { return FPrecision; }
  void ChangePrecision(int32_t Delta);
  int32_t SearchResultIndex() const { return FSearchResultIndex; }

  // ---- Commands (dist_data_explorer_commands.cpp) ----
  void FindFirst();
  void FindNext();
  void FindPrevious();
  // Searches the labels from a display index; true when found (highlighted).
  bool SearchFrom(int32_t Start, bool Forward);
  void SortByInputOrder();
  void SortByName();
  void SortByGroupName();
  void SortByDistanceToFirst();
  // Moves the taxon of grid row From to the place of grid row To.
  void MoveRow(int32_t From, int32_t To);
  void ToggleShowOnlySelected();
  void ToggleShowGroupNames(bool ByUser = true);
  // A click on the check box of grid row Row.
  void ToggleTaxonSelection(int32_t Row);
  void EditTaxaGroups();
  void UpdateGroupActions();
  void OverallAverage();
  // The export; Preset chosen by an export tool button (ExportNone: none).
  void ExportDistances(TOutputFileType Preset);
  void FileSaveToFileItemClick(QObject* Sender);
  // Queues the session save after the current event.
  void SaveSessionItemClick();
  void DoSaveSession();
  void ChangeFont();

  // Replaces the font dialog (tests).
  std::function<bool(QFont& Font)> ChooseFontHook;

  // ---- Controls ----
  TDistGrid* DataGrid = nullptr;
  QWidget* SearchPanel = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QLabel* StatusLabel = nullptr;
  QMenu* NamesColumnPopupMenu = nullptr;
  QMenu* AverageMenu = nullptr;
  QToolButton* EditTaxaGroupsSBtn = nullptr;
  QToolButton* ExportDataSBtn = nullptr;
  QAction *EditTaxaGroupsAction = nullptr, *SaveSessionAction = nullptr, *ExportAction = nullptr;
  QAction *QuitAction = nullptr, *ShowSelTaxaAction = nullptr, *SortInputAction = nullptr;
  QAction *SortNameAction = nullptr, *SortGroupAction = nullptr, *ShowGpNamesAction = nullptr;
  QAction *ChangeFontAction = nullptr, *FindFirstAction = nullptr, *FindPrevAction = nullptr;
  QAction *FindNextAction = nullptr, *SearchToolbarAction = nullptr, *HideSearchAction = nullptr;
  QAction *OverallAction = nullptr, *WithinAction = nullptr, *BetweenAction = nullptr, *NetAction = nullptr;
  QAction *MoveToTopAction = nullptr, *MoveToBottomAction = nullptr, *PopupSortGroupAction = nullptr;
  QAction* SortDistanceAction = nullptr;
  QAction *ExportExcelAction = nullptr, *ExportCsvAction = nullptr, *ExportZovaAction = nullptr;
  QAction* ExportTextAction = nullptr;
  QAction *DecPrecisionAction = nullptr, *IncPrecisionAction = nullptr;
  QAction *HelpContentsAction = nullptr, *AskAssistantAction = nullptr;
  QMenu* WindowsMenu = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void DrawCell(QPainter& Painter, int Col, int Row, const QRect& Rect, bool Focused);
  void SetGridCounts();
  void ClearHighlight();
  // Puts the highlight on the display position of the taxon with this Id.
  void RestoreHighlight(int32_t TaxonId);
  int32_t HighlightedTaxonId() const;
  void AfterReorder(int32_t TaxonId, bool ViewChanged);
  std::vector<std::string> DisplayLabels() const;
  TVS_DistDataExplorer& FView;
  int32_t FSearchResultIndex = -1;
  int32_t FPrecision = 3;
  int32_t FPopupRow = 0;
  QPixmap FCheckedImage;
  QPixmap FUncheckedImage;
};

// Opens a matrix window with the within-, between- or net-between-group
// averages of the active distance data; errors are shown.
void AvgGpsCalculation(TDistType Kind);

// ---- The explorer of the active distance data ----
extern QPointer<TV_DistDataExplorer> V_DistDataExplorer;
// The view state while the explorer exists (installed as VS_DistDataExplorer).
TVS_DistDataExplorer* DistExplorerViewState();
void CreateDistDataExplorerViewState();
void CreateDistDataExplorerWindow(QWidget* Owner, const std::string& Caption);
// Runs the view state's, the Taxa/Groups dialog's and the window's Initialize.
void InitializeDistDataExplorer();
// A data session's restored view: makes the view state, the dialog and the
// window over the active distance data and shows it.
void RestoreDistDataExplorer(QWidget* Owner, const TDistExplorerView& Stored, const std::string& Caption);
// The window and the view state; the Taxa/Groups dialog too unless it now
// belongs to other data (WithTaxaGpsDlg false).
void FreeDistDataExplorers(bool WithTaxaGpsDlg = true);

}  // namespace zova
