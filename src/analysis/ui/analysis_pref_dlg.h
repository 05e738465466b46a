#pragma once
// TAnalysisPrefDlg: the analysis-options window. It renders the rules and
// state of TAnalysisPrefs (rows, remembered choices, checks) as a two-column
// grid, "Option" and "Setting", with in-place editors (pick lists, spin boxes
// within the spin limits, the tree-file editor) and the panels that sit over
// the value cells of some rows (codon positions, site labels, execution time,
// transpose, the three subsampling panels). Every edit goes straight to the
// engine object; the grid is then laid out again from it.
//
// The window does no layout work while it is hidden (unless it serves a
// workflow window that embeds it): edits made meanwhile mark the grid stale,
// and showing the window lays it out once.
//
// The application installs one instance as the program-wide options dialog
// (SetAnalysisPrefDlg) and makes private instances for workflow steps.
// User-interface thread only.

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <memory>
#include <string>

#include "analysis/analysis_pref_dialog.h"
#include "analysis/analysis_prefs.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;

namespace zova {

class TAnalysisPrefDlg;

// The grid's model: reads the shown rows of TAnalysisPrefs in place. Model
// row r is grid row r + 1 (the grid's row 0 is the view's header).
class TAnalysisPrefGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TAnalysisPrefGridModel(TAnalysisPrefs& Prefs, TAnalysisPrefDlg& Dlg, QObject* Parent);
  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  // The rows changed: the view reads them again.
  void Reload();

 private:
  TAnalysisPrefs& FPrefs;
  TAnalysisPrefDlg& FDlg;
};

// The in-place editors of the value column.
class TAnalysisPrefDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TAnalysisPrefDelegate(TAnalysisPrefs& Prefs, TAnalysisPrefDlg& Dlg, QObject* Parent);
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
  void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
  void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                            const QModelIndex& Index) const override;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  // A cell whose text is cut shows the whole text as its hint (above the
  // row's description); others show the description.
  bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                 const QModelIndex& Index) override;
  // The hint of the cell at Index drawn in Option's rectangle: the whole text
  // when it is cut, with the description under it; empty when the text fits.
  QString CutTextToolTip(const QStyleOptionViewItem& Option, const QModelIndex& Index) const;

 private:
  TAnalysisPrefs& FPrefs;
  TAnalysisPrefDlg& FDlg;
};

class TAnalysisPrefDlg : public QDialog, public IAnalysisPrefDialog {
  Q_OBJECT
 public:
  static constexpr int DefaultRowHeight = 24;

  // SettingsFile: the remembered-settings file (the per-user one when empty).
  explicit TAnalysisPrefDlg(QWidget* Owner = nullptr, std::string SettingsFile = {});
  ~TAnalysisPrefDlg() override;

  // ---- IAnalysisPrefDialog ----
  TAnalysisPrefs& Prefs() override { return *FPrefs; }
  // Sets the rows up for the kind, shows the window modally and saves the
  // remembered choices when it closes.
  TModalResult ShowModal() override;

  // The rows were rebuilt or changed: lay the grid out again (at once while
  // the window is shown, else when it is next shown).
  void RefreshGrid();
  // Lays the grid out for where it is shown now (this window or a panel of
  // another that borrowed it): the rows when they changed, the columns, the
  // setting column filling the grid's width.
  void FormResize();
  // The column widths the rows need (the option names whole), as the last
  // layout measured them; 0 before the first.
  int CaptionColumnWidth() const { return FCaptionColumnWidth; }
  int SettingColumnWidth() const { return FSettingColumnWidth; }
  // The grid row (1-based) of a model index.
  static int32_t GridRow(const QModelIndex& Index) { return Index.row() + 1; }
  // A panel covers the value cell of grid row Row.
  bool RowHasPanel(int32_t Row) const;
  // How often the grid was laid out; a hidden window lays nothing out.
  int32_t LayoutPasses() const { return FLayoutPasses; }
  // The model row of the first shown row with Caption; -1 when it is not shown.
  int ModelRowOf(const std::string& Caption) const;
  // Applies an edit from an in-place editor (the delegate's commit).
  void ApplyPickListChoice(int32_t Row, int32_t Item);
  void ApplyInteger(int32_t Row, int32_t Value);
  void ApplyFloat(int32_t Row, double Value);
  void ApplyTreeFileText(int32_t Row, const std::string& Text);

  // Controls, named as the window names them.
  QTabWidget* OptionsPageControl = nullptr;
  QWidget* OptionsSummaryTab = nullptr;
  QTableView* OptionsChosenGrid = nullptr;
  QWidget* AppOptionsSheet = nullptr;
  QWidget* DataSettingsPage = nullptr;
  QWidget* ButtonsPanel = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QAction* HelpAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* OkAction = nullptr;
  QAction* SaveSettingsAction = nullptr;
  QToolButton* OkButton = nullptr;
  // The data-settings page.
  QLabel* DataTypeLabel = nullptr;
  QLineEdit* GapSymbolEdit = nullptr;
  QLineEdit* IdenticalSymbolEdit = nullptr;
  QLineEdit* MissingSymbolEdit = nullptr;
  QComboBox* ProtoLabelledSitesCombo = nullptr;
  QLineEdit* ProtoLabelsToUseEdit = nullptr;

 public slots:
  void OkBtnClick();
  void CancelBtnClick();
  void HelpBtnClick();
  void SaveSettingsBtnClick();
  void reject() override;

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildOptionsPage();
  void BuildDataSettingsPage();
  void BuildButtonsPanel();
  void LoadDataSettingsPage();
  // The OK button's command and the data page's tab, by run mode.
  void PositionButtonsPanel();
  void LayOutGrid();
  void ResizeColumns();
  void FillSettingColumn();
  void SizeFormToFitOptions();
  // Grows the visible window until every row of the grid shows (within the
  // screen); a window already tall enough keeps the size the user gave it.
  void GrowToShowAllRows();
  void InstallPanels();
  QWidget* MakePanel(TEllipsisPanel Panel);
  QWidget* MakeCodonPositionsPanel();
  QWidget* MakeSiteLabelsPanel();
  QWidget* MakeExecutionTimePanel();
  QWidget* MakeTransposePanel();
  QWidget* MakeSubsamplingPanel(TEllipsisPanel Panel);
  // Finishes the modal run with Result (mrNone keeps the window open).
  void Finish(TModalResult Result);
  bool LayoutAllowed() const;

  std::unique_ptr<TAnalysisPrefs> FPrefs;
  TAnalysisPrefGridModel* FModel = nullptr;
  TAnalysisPrefDelegate* FDelegate = nullptr;
  bool FLayoutStale = true;
  bool FShowDataPageNext = false;
  bool FRefreshQueued = false;
  int32_t FLayoutPasses = 0;
  // The column widths ResizeColumns chose. The setting column stretches to
  // the window afterwards, so its width read back is the window's, not the
  // contents': sizing the window from it would widen it at every opening.
  int FCaptionColumnWidth = 0;
  int FSettingColumnWidth = 0;
};

// Makes the program-wide options dialog and the factory of private ones;
// both are undone when the returned object goes.
class TQtAnalysisPrefDialogs {
 public:
  // Owner: the window the program-wide dialog is centred over.
  explicit TQtAnalysisPrefDialogs(QWidget* Owner = nullptr);
  ~TQtAnalysisPrefDialogs();
  TQtAnalysisPrefDialogs(const TQtAnalysisPrefDialogs&) = delete;
  TQtAnalysisPrefDialogs& operator=(const TQtAnalysisPrefDialogs&) = delete;
  TAnalysisPrefDlg& Dialog() { return *FDialog; }

 private:
  std::unique_ptr<TAnalysisPrefDlg> FDialog;
  TAnalysisPrefDialogFactory FPreviousFactory;
  IAnalysisPrefDialog* FPreviousDialog = nullptr;
};

}  // namespace zova
