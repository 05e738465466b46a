#pragma once
// TDisplayMatrixDlg ("Distance Explorer"): the window of every distance-type
// result: pairwise distances, overall, within-, between- and net
// between-group means, diversity, and the probability tables of tests. It
// owns its data object and view state and renders them through
// TMatrixWindowState; its commands (decimal places, triangles, sorts, moves,
// search, averages, export, caption, summary, missing distances) forward to
// the state or the engine in a line or two. Every window is independent and
// frees itself when closed.
//
// Definitions: display_matrix_dlg.cpp (building the window, activation,
// layout), display_matrix_dlg_commands.cpp (the commands).

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "common/published_properties.h"
#include "platform/result_forms.h"
#include "platform_qt/zova_window_info.h"
#include "results/matrix/display_matrix.h"
#include "results/matrix/matrix_window_rules.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QWidget;

namespace zova {

class TDisplayMatrixModel;
class TDisplayMatrixView;
class TFormStorage;
class TOutputMatrixDlg;

class TDisplayMatrixDlg : public QMainWindow,
                          public ITrayWindow,
                          public IPublishedProperties,
                          public IResultForm,
                          public IObservedForm {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 3542;

  explicit TDisplayMatrixDlg(QWidget* Owner = nullptr);
  ~TDisplayMatrixDlg() override;

  // A matrix window kept by a workflow step: the step is told once, when
  // the window closes or is freed.
  bool IsStillOpen() const override { return !FClosed; }
  void BringUp() override;
  void AddFormObserver(IFormObserver* Observer) override { FFormObservers.Add(Observer); }
  void RemoveFormObserver(IFormObserver* Observer) override { FFormObservers.Remove(Observer); }

  // Ownership of both passes to the window.
  void LinkDataClass(std::unique_ptr<TD_DisplayMatrix> Data);
  void LinkVisualStatusClass(std::unique_ptr<TVS_DisplayMatrix> VS);
  // The analysis summary, kept by the data object.
  void SetAnalysisSummary(std::unique_ptr<TStringList> Lines);
  // Only the export buttons of Options are shown; the generic export item,
  // its button and their separators are hidden.
  void SetExportOptions(TMatrixExportOptionsSet Options);
  // A window of group averages made from another: no caption, no averages.
  void SetIsDerivedWindow();

  int32_t NumTaxa() const { return FData ? FData->NoOfTaxa() : 0; }
  int32_t NumGroups() const { return FData ? FData->NoOfGps() : 0; }
  TTrayWindowFacts TrayFacts() const override;
  // Published to the caption templates: "TDisplayMatrixDlg" with NumTaxa and
  // NumGroups.
  std::string PublishedClassName() const override { return "TDisplayMatrixDlg"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override;
  bool PublishesProperty(std::string_view Name) const override;
  std::vector<std::string> PublishedPropertyNames() const override;

  TD_DisplayMatrix* Data() const { return FData.get(); }
  TVS_DisplayMatrix* ViewState() const { return FViewState.get(); }
  TMatrixWindowState* State() const { return FState.get(); }
  TDisplayMatrixView* Grid() const { return FGrid; }
  TDisplayMatrixModel* Model() const { return FModel; }
  bool IsActivated() const { return FViewState && FViewState->FIsActivated; }
  // The texts of the status bar's two panels.
  QString StatusText(int32_t Panel) const;

  // Runs the export dialog; tests replace it (the default is exec()).
  std::function<int(TOutputMatrixDlg&)> ExecExportDialog;
  // Windows of group averages are handed here after they are shown (tests
  // keep them; by default nothing).
  std::function<void(TDisplayMatrixDlg*)> OnGroupAverageWindow;

  // Tool bar and actions.
  QToolBar* ToolBar = nullptr;
  QAction* LowerLeftAction = nullptr;
  QAction* UpperRightAction = nullptr;
  QAction* ShowPairNamesAction = nullptr;
  QAction* IncPrecisionAction = nullptr;
  QAction* DecPrecisionAction = nullptr;
  QAction* ExportDataAction = nullptr;
  QAction* ExportExcelAction = nullptr;
  QAction* ExportToCsvAction = nullptr;
  QAction* ExportToZovaAction = nullptr;
  QAction* ExportTextAction = nullptr;
  QAction* ShowCaptionAction = nullptr;
  QAction* ShowAnalysisSummaryAction = nullptr;
  QAction* FindFirstAction = nullptr;
  QAction* FindNextAction = nullptr;
  QAction* FIndPreviousAction = nullptr;
  QAction* ActionToggleSearchTools = nullptr;
  QAction* HideSearchToolsAction = nullptr;
  QAction* ActionSortByGroup = nullptr;
  QAction* ActionSortAlphabetical = nullptr;
  QAction* ActionMoveToBottom = nullptr;
  QAction* ActionMoveToTop = nullptr;
  QAction* ActionSortByDistToFocalOtu = nullptr;
  QAction* ActionRestoreInputOrder = nullptr;
  // Menu items with commands of their own.
  QAction* ShowTitleItem = nullptr;
  QAction* ShowDescriptionItem = nullptr;
  QAction* ExportPrintItem = nullptr;
  QAction* ExportPrintSeparator = nullptr;
  QAction* ExportButtonsSeparator = nullptr;
  QAction* ShowInvalidItem = nullptr;
  QAction* QuitItem = nullptr;
  QAction* ShowPairNameItem = nullptr;
  QAction* ShowNamesItem = nullptr;
  QAction* ShowGroupNamesItem = nullptr;
  QAction* SortByGroupNameItem = nullptr;
  QAction* ChangeFontItem = nullptr;
  QAction* OverallItem = nullptr;
  QAction* GroupAveragesSeparator = nullptr;
  QAction* WithinGroupsItem = nullptr;
  QAction* BetweenGroupsItem = nullptr;
  QAction* NetBetweenGroupsItem = nullptr;
  QAction* VertebratesItem = nullptr;
  QAction* CaptionMenuItem = nullptr;
  QAction* ContentsItem = nullptr;
  QAction* AskAssistantItem = nullptr;
  QMenu* AverageMenu = nullptr;
  QMenu* WindowsMenu = nullptr;
  QMenu* NamesContextMenu = nullptr;
  // The search panel.
  QWidget* SearchPanel = nullptr;
  QLineEdit* SearchEdit = nullptr;

 public slots:
  void LowerLeftOrUpperRight(QAction* Used);
  void TogglePairName(bool Checked);
  void IncPrecision();
  void DecPrecision();
  // Export: Preselect is the action that chose the format (null for none).
  void ExportWith(QAction* Preselect);
  void ShowCaption();
  void ShowAnalysisSummary();
  void FindFirst();
  void FindNext();
  void FindPrevious();
  void ToggleSearchTools(bool Show);
  void SortBy(TMatrixSort How);
  void MoveContextRow(bool ToTop);
  void ShowOverallAverage();
  void ShowGroupAverages(QAction* Sender);
  void ShowTitle();
  void ShowDescription();
  void ShowInvalidDistances();
  void ToggleNames();
  void ChangeFont();
  void ShowHelpContents();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  bool FClosed = false;
  TFormObserverList FFormObservers;
  void CreateActions();
  void CreateMenus();
  void CreateSearchPanel();
  // The model, headers and delegate over the linked data and view state.
  void BuildGrid();
  void FirstActivation();
  void ComputeColumnWidths();
  void ComputeNameColumnWidth();
  void FitWindowToGrid();
  void Repaint();
  void RowMoved(int LogicalIndex, int OldVisual, int NewVisual);
  void CurrentCellChanged();
  TMatrixSearchUi SearchUi() const;
  void ApplySearchUi(const TMatrixSearchUi& Ui);

  std::unique_ptr<TD_DisplayMatrix> FData;
  std::unique_ptr<TVS_DisplayMatrix> FViewState;
  std::unique_ptr<TMatrixWindowState> FState;
  std::unique_ptr<TFormStorage> FStorage;
  TDisplayMatrixView* FGrid = nullptr;
  TDisplayMatrixModel* FModel = nullptr;
  QLabel* FStatusLabels[2] = {nullptr, nullptr};
  int32_t FContextRow = 0;  // grid row under the pointer when the names menu opened
  int32_t FBestPrecision = 3;
  bool FIsDerived = false;
};

// The "Show Group Names" choice of the last closed window with groups.
bool& LastShowGroupNames();

}  // namespace zova
