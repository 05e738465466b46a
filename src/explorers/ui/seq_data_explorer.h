#pragma once
// TV_SeqDataExplorer: the Sequence Data Explorer, the window over the active
// sequence data set. It shows the taxa and sites in a drawn grid (TSeqGrid,
// only visible cells painted, straight from the data set), a summary strip of
// genes and domains, a search bar, the site-number box and a four-panel
// status bar, with menus and tool buttons for every action of the explorer.
//
// The window computes nothing: TSeqExplorerCore (explorers/sequence) carries
// out the commands and says what each cell, action and panel shows; the
// window forwards the user's input to it and copies its state after every
// change. The view state (TVS_SeqDataExplorer) is installed as
// VS_SeqDataExplorer, so the data set, the exports and the data session read it.
//
// One window exists while sequence data are active (V_SeqDataExplorer);
// closing it only hides it. User-interface thread only.

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "explorers/sequence/seq_explorer_core.h"
#include "explorers/sequence/seq_explorer_state.h"
#include "platform_qt/zova_window_info.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSpinBox;
class QToolButton;
class QWidget;

namespace zova {

class TSeqExplorerFeatures;
class TSeqGrid;
class TSeqBirdView;
class TSeqExplorerView;

// The font family the grid uses for a wanted one: the wanted family when it
// is installed, else the system's fixed-pitch family.
std::string SeqGridFontFamily(const std::string& Wanted, const std::vector<std::string>& Installed,
                              const std::string& Fallback);
// The form-properties text of a grid font name: "Courier New" is kept as "default", and read back so.
std::string GridFontNameToIni(const std::string& Name);
std::string GridFontNameFromIni(const std::string& Name);

class TV_SeqDataExplorer : public QMainWindow, public ISeqExplorerHost, public ITrayWindow {
  Q_OBJECT
 public:
  TV_SeqDataExplorer(QWidget* Owner, TVS_SeqDataExplorer& View, const std::string& Caption);
  ~TV_SeqDataExplorer() override;

  TSeqExplorerCore& Core() { return FCore; }
  // Exports, statistics, genes and domains, site labels, grouping, diagnosis.
  TSeqExplorerFeatures& Features() { return *FFeatures; }
  TVS_SeqDataExplorer& View() { return FView; }
  TTrayWindowFacts TrayFacts() const override;

  // ---- Life cycle ----
  // Prepares the window for the data set just read (FromSession: the view
  // state came from a data session); false after a failure, which was shown.
  bool Initialize(bool FromSession = false);
  // Re-applies changes the Taxa/Groups dialog or other windows made to the data set.
  void ApplyUpdate();
  // The restored view of a data session: actions, highlight and cell.
  void ApplyToVisual();

  // ---- Actions ----
  // The action of the table with this name (null for an unknown one).
  QAction* Action(const std::string& Name) const;
  // Runs an action by name as its menu item does; errors are shown.
  void RunAction(const std::string& Name);
  // Brings actions, grid, panels and status bar in line with the core.
  void SyncFromCore();
  void ChangeFont();
  void SelectHighlightColor();
  // Queues the session save after the current event; DoSaveSession runs it.
  void SaveSessionItemClick();
  void DoSaveSession();

  // The status-bar panel texts.
  QString StatusText(int Panel) const;

  // ---- ISeqExplorerHost ----
  int32_t TextWidth(const std::string& Text) const override;
  int32_t TextHeight() const override;
  int32_t CheckBoxWidth() const override;
  int32_t WindowWidth() const override;
  void Changed() override;
  void RefillTaxaGpsTree() override;
  bool ShowTaxaGpsDlg(int32_t& GroupTagIndex, bool& GroupTagSourceChanged) override;
  bool ChooseGeneticCode(std::string& Name, std::string& Table) override;
  void CodeTableChanged(const std::string& Name, const std::string& Table) override;
  std::unique_ptr<IPleaseWait> CreateWait() override;

  // ---- Stand-ins for tests ----
  std::function<bool(QFont& Font)> ChooseFontHook;
  std::function<bool(QColor& Colour)> ChooseColourHook;
  // The genetic-code dialog's run: name preselected; true on OK with the choice.
  std::function<bool(std::string& Name, std::string& Table)> ChooseCodeHook;
  // Questions asked here (hide a fixed column): the answer.
  std::function<bool(const std::string& Question)> ConfirmHook;

  // ---- Controls ----
  TSeqGrid* DataGrid = nullptr;
  TSeqBirdView* Bird = nullptr;
  QWidget* MainSearchPanel = nullptr;
  QToolButton* CloseSearchPanel = nullptr;
  QComboBox* SearchTypeCbx = nullptr;
  QComboBox* SearchBox = nullptr;
  QToolButton *SearchBtn = nullptr, *FindPrevBtn = nullptr, *FindNextBtn = nullptr;
  QLabel* MotifCountLabel = nullptr;
  QSpinBox* SiteNumSpinEdit = nullptr;
  std::vector<QLabel*> StatusPanels;
  QToolButton* SpecialBtn = nullptr;
  QToolButton* GroupSourceBtn = nullptr;
  QMenu* NamesPopupMenu = nullptr;
  QMenu* GroupPopupMenu = nullptr;
  QMenu* GeneDomainPopupMenu = nullptr;
  QMenu* WindowsMenu = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateSearchPanel(QWidget* Parent);
  void CreateBottomPanel(QWidget* Parent);
  void ConnectGrid();
  // An action the core does not carry out: the window's own, or one of a later part of the program.
  void RunWindowAction(const std::string& Name);
  void ShowGridContextMenu(int Col, int Row, const QPoint& Global);
  void FillNameMenu(QMenu* Menu, TSeqExplorerCore::TNameMenuKind Kind, int Row);
  void ApplyGridFont(const QFont& Font);
  void MouseOverCell(int Col, int Row);
  void ShowCellHint();
  void SyncSearchPanel();
  void SyncStatus();

  TVS_SeqDataExplorer& FView;
  TSeqExplorerCore FCore;
  std::map<std::string, QAction*> FActions;
  QPixmap FCheckedImage;
  QPixmap FUncheckedImage;
  QFont FGridFont;
  bool FSyncing = false;
  bool FSyncingSiteBox = false;
  bool FSyncingSearch = false;
  bool FShownOnce = false;
  int FPopupRow = 0;
  int FLastMouseRow = -1;
  std::string FCellHintText;
  QTimer FHintTimer;
  QTimer FHintRelease;
  QPoint FHintPos;
  // Declared last: its workers end before the rest of the window goes.
  std::unique_ptr<TSeqExplorerFeatures> FFeatures;
};

// ---- The explorer of the active sequence data ----
extern QPointer<TV_SeqDataExplorer> V_SeqDataExplorer;
// The view state while the explorer exists (installed as VS_SeqDataExplorer).
TVS_SeqDataExplorer* SeqDataExplorerViewState();
void CreateSeqDataExplorerViewState();
void CreateSeqDataExplorerWindow(QWidget* Owner, const std::string& Caption);
// The window's Initialize; then the view state's.
void InitializeSeqDataExplorer();
void InitializeSeqDataExplorerViewState();
// A data session's restored view over the active sequence data: makes the
// view state, the Taxa/Groups dialog and the window, and shows it.
void RestoreSeqDataExplorer(QWidget* Owner, const TSeqExplorerView& Stored, const std::string& Caption);
// The window and the view state; the Taxa/Groups dialog too unless it now
// belongs to other data (WithTaxaGpsDlg false).
void FreeSeqDataExplorers(bool WithTaxaGpsDlg = true);
// The main window keeps the genetic code the user chose in the explorer.
using TCodeTableChanged = std::function<void(const std::string& Name, const std::string& Table)>;
void SetSeqExplorerCodeTableHandler(TCodeTableChanged Handler);

}  // namespace zova
