#pragma once
// TTreeInputForm: the user-tree editor window. As topology editor (the main
// window's Edit/Draw Tree) the user draws a tree from scratch, at random or
// from a file, edits it and saves it; as tree input dialog (an analysis whose
// user tree does not match its data) the user pairs the data's names with
// the tree's tips, and OK hands back the tree pruned to the mapped tips.
//
// The window shows TTreeInputState (treedraw/tree_input_state.h), which
// holds every rule; the editor box is a TTreeEditBox. Questions go through
// the platform's dialogs; the texts the window asks for and the files it
// opens or saves go through AskText, AskOpenFile and AskSaveFile, which tests
// replace. The enabling of the actions is the state's, applied every 300 ms.
// Closing is always allowed; closing a topology editor by any way (the title
// bar, Escape, quitting) records an edited tree in the Recent Trees list.
// User-interface thread only.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/tree_input_editor.h"
#include "platform_qt/zova_window_info.h"
#include "treedraw/tree_input_state.h"

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QTimer;
class QWidget;

namespace zova {

class TTreeEditBox;
class TFindDlg;
class ITreeNameSearchTarget;

// What the window keeps between runs, in its section of the form
// properties file (platform_qt/form_properties.h).
struct TTreeInputFormProperties {
  std::string FontDialogFont;  // QFont::toString of the font last chosen
  bool OnlyUnmapped = false;
  bool HideMappedTreeNames = true;
  std::string OpenDialogFileName;
  std::string OpenDialogInitialDir;
  std::string SaveDialogFileName;
  std::string SaveDialogInitialDir;
  void Load();
  void Save() const;
};

class TTreeInputForm : public QDialog, public ITreeInputEditor, public ITrayWindow {
  Q_OBJECT
 public:
  explicit TTreeInputForm(QWidget* Parent = nullptr);
  ~TTreeInputForm() override;

  // ---- what the analyses and the main window call ----
  void SetShowAsTopologyEditor(bool Value);
  bool GetShowAsTopologyEditor() const { return State->ShowAsTopologyEditor; }
  void SetActiveDataNames(const TStringList& Names) override;
  void SetTreeFromFile(const std::string& FileName) override;
  void InitializeActiveDataAndTreeNameMatches() override;
  bool DoesTreeHaveAllActiveNames() const override;
  void TreeToOpenTreeOnShow(const std::string& FileName) override { State->TreeToOpenOnShow = FileName; }
  bool ShowModal() override;
  void RebuildTreeNames() override { State->RebuildTreeNames(); }
  std::string GetNewickTree() const override { return State->GetNewickTree(); }
  std::string GetTreeFile() const override { return State->TreeName; }
  bool IsRooted() const override { return State->TreeIsRooted; }
  bool HasUnusedSequenceData() const override { return State->HasUnusedSequenceData(); }
  TStringList UnusedSequenceNames() const override { return State->UnusedSequenceNames; }
  bool TaxaRemoved() const override { return State->TreeWasPruned; }
  void SetDataFileName(const std::string& FileName) { State->DataFileName = FileName; }
  int32_t NumTaxa() const;
  // The tray's button tells the number of taxa.
  TTrayWindowFacts TrayFacts() const override;

  // ---- the window's own steps (public for the tests) ----
  // What showing the window does: opens the tree to open, or offers the
  // recovery file and asks how to start.
  void FormShow();
  void OpenTree(const std::string& FileName);
  bool SelectTreeFile();
  void GenerateRandomTree(int32_t TaxonCount);
  void UpdateActions();
  void UpdateStatusBar();
  void ResizeTreeToFit();
  // The name-map rows shown again from the state.
  void RebuildRows();
  // A data name dropped at a point of the tree box (client coordinates).
  void DropActiveNameAt(QPoint Point, const std::string& ActiveName);
  // Opens the mapping drop-down under the row of ActiveName.
  void ShowMapDropDown(const std::string& ActiveName);
  void OKBtnClick();
  void DoneEditingNotify();
  // Shows the find dialog over the tree.
  void FindTaxon();
  bool InResizeMode() const { return FInResizeMode; }
  void ToggleResizeMode();
  void RecentFilesMenuItemClick(const std::string& Key);

  TTreeEditBox* TreeEditBox = nullptr;
  std::unique_ptr<TTreeInputState> State;
  // Read when the window is made, written when it goes.
  TTreeInputFormProperties Properties;
  // The find dialog, made at its first use.
  TFindDlg* FindDialog = nullptr;

  // Replaceable questions: a text (empty optional: cancelled), a file to
  // open, a file to save (empty: cancelled). The file dialogs start in the
  // folders last used (Properties).
  std::function<std::optional<std::string>(const std::string& Caption, const std::string& Prompt,
                                           const std::string& Default)>
      AskText;
  std::function<std::string()> AskOpenFile;
  std::function<std::string(const std::string& Proposed)> AskSaveFile;

  // Controls and actions, named as the window names them.
  QTreeWidget* NameMapListView = nullptr;
  QListWidget* TreeToActiveMatchLbx = nullptr;
  QWidget* LeftPanel = nullptr;
  QWidget* EditHistoryPanel = nullptr;
  QListWidget* EditHistory = nullptr;
  QToolBar* TreeToolBar = nullptr;
  QWidget* ScrollSizeContainer = nullptr;
  QCheckBox* OnlyUnmappedChk = nullptr;
  QCheckBox* HideMappedTreeNamesChk = nullptr;
  QLabel* ProgressLabel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
  QMenu* RecentTreesMenu = nullptr;
  QAction* ActionUpload = nullptr;
  QAction* ActionNewTree = nullptr;
  QAction* ActionSave = nullptr;
  QAction* ActionFont = nullptr;
  QAction* ActionFind = nullptr;
  QAction* ActionCopy = nullptr;
  QAction* ActionUndo = nullptr;
  QAction* ActionAddOTU = nullptr;
  QAction* ActionRemoveOTU = nullptr;
  QAction* ActionRoot = nullptr;
  QAction* ActionFlip = nullptr;
  QAction* ActionAutosize = nullptr;
  QAction* ActionResize = nullptr;
  QAction* ActionToggleHistory = nullptr;
  QAction* ActionMrca = nullptr;
  QAction* ActionBLenEditMode = nullptr;
  QAction* ActionToggleTopology = nullptr;
  QAction* ActionToggleRoot = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* HelpAction = nullptr;
  QAction* DoneEditingAction = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void reject() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void CreateActions();
  void CreateLayout();
  void CreateMenus();
  void RebuildRecentMenu();
  void SetupTreeBox();
  void ApplyMode();
  void CancelWindow();
  // The end of a topology editor, however it is closed: an edited tree not
  // yet recorded goes to the Recent Trees list, as done editing records it,
  // and then (only then) the recovery file goes.
  void EndEditing();
  // Runs an edit, showing ErrorPrefix and the message when it fails.
  void Guarded(const char* ErrorPrefix, const std::function<void()>& Edit);
  void AfterEdit();
  void AddTreeToHistory(TEditType Kind);
  void SaveTree();
  void FindMrca();
  void ChangeFont();
  void NameMapSelectionChanged();
  void MapItemChanged(QListWidgetItem* Item);
  void TreeClicked(QPoint Point);
  void TreeDoubleClicked();

  bool FShown = false;
  bool FIsUpdating = false;
  bool FInResizeMode = false;
  QPoint FMouseDownPoint;
  // A resize drag: where it started, and the tree's width and rows then.
  bool FResizeDragging = false;
  int32_t FResizeStartWidth = 0;
  int32_t FResizeStartPixelsPerOTU = 0;
  std::unique_ptr<ITreeNameSearchTarget> FSearchTarget;
  std::string FDropDownRow;
  QTimer* FEnablingTimer = nullptr;
  std::vector<TTreeInputSession> FHistory;
};

}  // namespace zova
