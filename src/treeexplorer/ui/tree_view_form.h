#pragma once
// TTreeViewForm: the Tree Explorer window. It shows the trees of one result
// in up to three tree boxes on tabs (original trees, bootstrap trees or
// their consensus, the time tree), with a caption panel below, a status bar,
// an information window, menus, a tool bar and a pop-up menu. Everything
// the window knows lives in its model (TTreeViewModel); the window lays out
// the boxes, runs the commands through the model and the boxes, and applies
// the enabling rules (tree_action_states.h) every half second.
//
// Life: made by the display set-up and the file routines through the
// window factory (ITreeViewWindow), filled once, shown, and freed by Qt when
// closed (a close first asks whether to save the session).
//
// Definitions:
//   tree_view_form.cpp          building the window, tabs, showing, closing
//   tree_view_form_actions.cpp  actions, menus, enabling, display commands
//   tree_view_form_files.cpp    sessions, exports, images, printing, names
//   tree_view_form_caption.cpp  caption panel, status bar, information window
//   tree_view_form_mpblens.cpp  averaged parsimony branch lengths on a worker
//
// User-interface thread only. Command handlers report their errors in a
// message box and leave the window usable.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/progress/rebuild_tree_progress.h"
#include "common/private_folder.h"
#include "platform_qt/zova_window_info.h"
#include "treeexplorer/tree_action_states.h"
#include "treeexplorer/tree_fit_rules.h"
#include "treeexplorer/tree_view_model.h"
#include "treeexplorer/tree_view_window.h"

class QAction;
class QEventLoop;
class QToolButton;
class QLabel;
class QMenu;
class QProgressBar;
class QSpinBox;
class QPrinter;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTextBrowser;
class QTimer;
class QToolBar;

namespace zova {

class IDiviZezoWizard;
class TCalibrationDlg;
class TCalibrationEditor;
class TStringList;
class TCalibrationTreeBox;
class TCalibrations;
class ITreeNameSearchTarget;
class TAvgMPBLensThread;
class TFindDlg;
class TRuntimeProgress;
class TFormStorage;
class TGroupNamesEditor;
class TTreeBox;
class TTreeInfoForm;
class TTreeViewCaption;
class TZovaBrowserFrm;

class TTreeViewOptions;

class TTreeViewForm : public QMainWindow, public ITreeViewWindow, public ITrayWindow, public ITreeViewHost {
  Q_OBJECT
  // The formatting side of the window (side panel, option dialogs, fonts,
  // ancestral states) reaches into the layout it extends.
  friend class TTreeViewOptions;

 public:
  // IgnorePreferences: the window neither reads nor writes its stored
  // preferences (the wizards' rooting windows).
  explicit TTreeViewForm(QWidget* Owner = nullptr, bool IgnorePreferences = false);
  ~TTreeViewForm() override;

  TTreeViewModel& Model() { return *FModel; }
  // The side panel, option dialogs, fonts and ancestral states (a child).
  TTreeViewOptions* Options = nullptr;
  TTreeBox* OriTree = nullptr;
  TTreeBox* BootTree = nullptr;
  TTreeBox* VelocronTree = nullptr;
  // The box of the selected tab.
  TTreeBox* Tree() const;
  TTreeInfoForm* TreeInfoForm = nullptr;
  // The calibration editor, or null before it was first opened.
  TCalibrationDlg* CalibrationDlg() const { return FCalibrationDlg; }
  QTextBrowser* CaptionViewer = nullptr;
  // The caption window of the current box as last asked for (it keeps
  // showing, and is refreshed, across tab changes), or null.
  QPointer<TZovaBrowserFrm> CaptionWindow;
  QTabBar* TreeTabControl = nullptr;
  QLabel* StatusPanel0 = nullptr;
  QLabel* StatusPanel1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  // The choice among the trees of a multi-tree result, beside the tabs.
  QWidget* MultiTreesFrame = nullptr;
  QSpinBox* TreeNumSEdit = nullptr;
  QLabel* NumTreesLabel = nullptr;

  // ---- ITreeViewWindow ----
  void SetData(std::unique_ptr<TAnalysisInfo> AnalysisInfo) override;
  void SetComputeParsimInfo(std::unique_ptr<TComputeParsimInfo> Info) override;
  void SetLbsTimeTree(std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree) override;
  bool ImportNewickStandard(const std::string& FileName, bool IgnoreRoot) override;
  bool ImportTreeList(std::unique_ptr<TTreeList> List, bool AutoFit, const std::string& FileName) override;
  bool RetrieveSession(const std::string& FileName) override;
  void Show() override;
  void AdjustTreeForBestFitToWindow(bool Refresh) override;
  // Whether a drawing lies within the visible width of the tabs.
  bool DrawingFitsView(TTreeBox& Box);
  void RefreshCurrentTree() override;
  void RefreshCaption() override;
  void CheckComputeMPBLens() override;
  void ActionAncStateShowAllExecute() override;
  void ActionLinearizedExecute() override;
  void ActionRootByOutgroupExecute() override;
  void ActionTopologyExecute() override;
  void ActionDataCoverageDisplayExecute() override;
  void ShowGeneDupMarkers(bool HasGeneDups, bool HasSpeciations) override;
  void RootOnNode(int32_t Index) override;
  void SetCharStateTipsOnly(bool Value) override;
  void HideCaption() override { CaptionHide(); }
  void SetTitle(const std::string& Title) override;
  void DisableExportAllTrees() override;
  std::string AskForTreeFile() override;
  bool SaveSession(const std::string& FileName, std::string& ErrorMsg) override;
  void SetAncestralSiteNum(int64_t ASite) override;
  bool IsStillOpen() const override { return !FormIsClosing; }
  void BringUp() override;
  void AddFormObserver(IFormObserver* Observer) override { FFormObservers.Add(Observer); }
  void RemoveFormObserver(IFormObserver* Observer) override { FFormObservers.Remove(Observer); }
  void SetFormIsClosing(bool Value) override;
  void Close() override { close(); }
  void Release() override;

  // ---- ITreeViewHost ----
  void ProcessMessages() override;
  void ShowBusy(const std::string& Text) override;
  void HideBusy() override;
  bool HasSequenceData() const override;

  TTrayWindowFacts TrayFacts() const override;

  // Called with the window when it closes (the outside-program links).
  std::function<void(TTreeViewForm*)> OnFormClosed;

  // ---- tabs ----
  // Shows the window on the original, bootstrap or time-tree tab (a
  // minimised window is restored; a missing tab only shows the window).
  void ShowOriTree();
  void ShowBootTree();
  void ShowVelocronTree();
  bool IsShowingBootTree() const;
  bool IsShowingVelocronTree() const;
  // Rebuilds the tabs from what the boxes hold.
  void InitForm();
  // FromTabStrip: the user chose the tab (the condensed original tree is
  // then only shown whole again).
  void TreeTabControlChange(bool FromTabStrip = false);
  // What the selected tab shows.
  TSelectedTab SelectedTab() const;
  std::string ActiveTabName() const;
  int32_t OriTreeTabIndex = -99, BootTreeTabIndex = -99, BootConsensusTabIndex = -99, VelocronTreeTabIndex = -99,
          ConsensusTreeTabIndex = -99;

  // ---- commands used by tests and other windows ----
  QAction* Action(const std::string& Name) const;
  // Applies the enabling rules now (the timer does it every 500 ms).
  void TreeActionListUpdate(bool Force);
  void ResetStatusBar();
  // Scrolls node Index (a taxon Name) into view; with Highlight also marks
  // it in blue and focuses it, and returns the taxon marked last to white.
  void TreeJumpToTreeNode(int32_t Index, bool Highlight);
  void TreeJumpToTreeName(const std::string& Name, bool Highlight);
  bool ClearPrevHighlightedTaxa();
  const std::string& PrevHighlightedTaxon() const { return FPrevHighlightedTaxon; }
  // Made on first use; kept with the window (its last query too).
  TFindDlg* FindDlg = nullptr;
  TGroupNamesEditor* GroupNamesEditor = nullptr;
  // Shows tree N of the current box (the tree-number box's change).
  void TreeNumSEditChange(int N);
  void RenewTreeInfo();
  void RenewBranchInfo();
  void UpdateClientSize();
  void ResizeTreeToFitWindow(bool Refresh);
  void ResizeTreeToFitWindowHoriz(TTreeBox& Box, bool Refresh);
  void ResizeTreeToFitWindowVert(TTreeBox& Box, bool Refresh);
  // The manual resize mode: the next drag on the tree resizes it and ends
  // the mode.
  void ActionResizeExecute();
  bool InResizeMode() const { return FInResizeMode; }
  // The save question that closing the window asks (queued by the close).
  void PromptToSaveSession();
  // The save question itself; Yes saves first. False when cancelled.
  bool AskToSaveSession();
  TTreeViewCloseFacts CloseFacts() const;
  // The session-copy command: a second window over a temporary session.
  TTreeViewForm* CloneSession();
  // The per-window picture file of the subtree preview, in a folder made on
  // first use (a window that never previews leaves nothing behind); empty
  // when no folder could be made.
  const std::string& PreviewImageFile() const;

  // Hooks the offscreen tests replace: file dialogs (empty: cancelled) and
  // the printer choice (false: cancelled).
  std::function<std::string(const std::string& Title, const std::string& Filter, const std::string& Proposed)>
      AskSaveFile;
  std::function<std::string(const std::string& Title, const std::string& Filter)> AskOpenFile;
  std::function<bool(QPrinter& Printer)> AskPrinter;
  // The Newick export dialog's answer: false when cancelled; Options in and out.
  std::function<bool(TNewickExportOptions& Options)> AskNewickOptions;
  // The group-name question (names offered, the focused taxon, the group in
  // and out): false when cancelled; by default the group names editor.
  std::function<bool(const std::vector<std::string>& Groups, const std::string& Taxon, std::string& Group)>
      AskGroupName;
  // Text pages the exports open (title, lines), by default in the editor.
  std::function<void(const std::string& Title, const std::vector<std::string>& Lines)> OpenTextPage;

  bool FormIsClosing = false;
  bool IsRefreshing = false;
  // A resize drag is under way.
  bool ResizeModeOn = false;
  bool SessionPromptShown = false;
  bool CloseConfirmed = false;
  // Stops a running branch-length computation and waits for it (its
  // questions and its end are served meanwhile); nothing when none runs.
  void StopMPBLens();
  bool IsComputingMPBLens() const { return FMPBLensThread != nullptr; }
  // The program is quitting: asks about unsaved trees now (once), stops a
  // running branch-length computation, and closes; false when the user
  // cancelled, and the window stays.
  bool CloseForQuit();
  // The same in two steps, for a quit that asks every question before it
  // closes anything: AskForQuit asks (Yes saves the session) and leaves the
  // window as it was, so that a quit cancelled later asks again; false on
  // Cancel. CloseAfterQuitAnswers then closes asking nothing.
  bool AskForQuit();
  bool CloseAfterQuitAnswers();
  bool IgnorePreferences = false;

  // ---- rooting-only mode (tree_view_form_rooting.cpp) ----
  // On: the window offers nothing but the display and the rooting of its
  // tree (a wizard's rooting window, or a window whose tree a wizard has
  // borrowed). Setting the same value again changes nothing.
  void SetJustRootingATree(bool Value);
  bool JustRootingATree() const;
  // Puts a filled window into the rooting-only mode: instruction band with
  // Cancel and OK above the tree, topology only, the rooting tool on.
  void PrepareToRootTreeOnly(TRootTreeMode Mode);
  // Shows the window modally until OK or Cancel (or closing) and closes it;
  // the tree as the user rooted it after OK, null otherwise.
  std::unique_ptr<TTreeList> RunRootingOnly();
  // The shown tree as rooted now, with the taxon and species names.
  std::unique_ptr<TTreeList> RootedTreeList() const;
  // Find Gene Duplications: the window's tree goes to a gene duplication
  // wizard (the opener installed with SetGeneDupsWizardOpener); the window
  // offers no editing until the wizard ends. A failure to open says why and
  // leaves the window as it was.
  void ActionLaunchGeneDupsSearchExecute();
  // Launch Ophrix: the focused clade (an internal node other than the root,
  // of 3 tips or more, not the outgroup) and the rooted tree go to the
  // Ophrix settings window; an unrooted tree first asks whether to root it.
  void OphrixActionExecute();
  // Gene Duplication/Speciation Events: the window that steps through the
  // current tree's events (made on first use, owned by this window).
  void ActionSearchGeneDupsExecute();
  // Shows or hides the duplication (Speciation: speciation) markers of every box.
  void ToggleGeneDupMarkers(bool Speciation);
  // Taxon names or species names at the tips (never both).
  void ActionDisplaySpeciesNamesExecute();
  QLabel* InstructionsLabel = nullptr;
  QToolButton* RootTreeCancelButton = nullptr;
  QToolButton* RootTreeDoneButton = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  // Takes the mouse of the current tree box in the resize mode.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // The IQ-TREE run whose tree this window shows (0: none).
  uint64_t FIQTreeLinkId = 0;
  const void* FIQTreeInfoKey = nullptr;
  void ShowIQTreeResultsMenu();
  // tree_view_form.cpp
  TTreeBox* MakeTreeBox(TTreeboxType Kind);
  void ChangeTree(TTreeBox* Box);
  void ShowOnTab(int TabIndex);
  // The tab of an IQ-TREE run's inferred or consensus tree in the run's window.
  static bool ShowIQTreeTreeTab(uint64_t LinkId, bool Consensus);
  void ResetForm();
  void FinishLoading();
  void WireBox(TTreeBox* Box);
  void OnTreeMouseUp(TTreeBox* Box, Qt::MouseButton Button, int32_t X, int32_t Y);
  void OnTreeChange();
  // Shows the tree-number box for a box of several trees, hides it otherwise.
  void UpdateMultiTreesFrame();
  void EnterResizeMode();
  void QuitResizeMode();
  // Radiation and circle trees are not fitted (a message unless Refresh).
  bool RefuseAutoFit(TTreeBox& Box, bool Refresh);
  // Narrows a traditional tree until its drawing (names and group captions
  // included) fits the visible width again; used after a fit and after a
  // rooting that widened a drawing that fitted.
  void KeepDrawingInView(TTreeBox& Box);
  // Narrows the tree until the taxon names end inside the visible width.
  void KeepNamesInView(TTreeBox& Box);
  // tree_view_form_rooting.cpp
  void InitInstructionsLabel(TRootTreeMode Mode);
  void RootTreeFinished();
  QWidget* FButtonsPanel = nullptr;
  QToolBar* FRootToolBar = nullptr;
  QEventLoop* FRootingLoop = nullptr;
  std::unique_ptr<TTreeList>* FRootingResult = nullptr;
  // tree_view_form_actions.cpp
  void CreateActions();
  // The steps of CreateActions, by menu.
  void CreateFileActions();
  void CreateImageActions();
  void CreateToolActions();
  void CreateViewActions();
  void CreateComputeActions();
  void CreateTimeTreeActions();
  void CreateFontActions();
  void CreateSearchActions();
  void CreateCaptionActions();
  void CreateMenus();
  QAction* AddAction(const std::string& Name, const std::string& Caption, std::function<void()> Handler,
                     const QKeySequence& Shortcut = {}, bool Checkable = false);
  void ApplyStates(const TTreeActionStates& States, bool InitOnly);
  void InitActionStates();
  void RunGuarded(const std::string& Prefix, const std::function<void()>& Work);
  void SetTreeStyle(TTreeStyle Style, int BranchStyle);
  void ToggleNodeLabel(int Which);
  void ToolAction(int Cursor);
  void RootOnBranchAction();
  void ShowSubtreeWindow();
  void GoToNode();
  void FindMrca();
  void ShowFindDlg(bool LabelledNodes);
  void EditGroupName();
  void SortAction(bool Balanced);
  // tree_view_form_divizezo.cpp
  // Compute Divizezo: the preconditions, then the time-tree wizard on the
  // shown tree (the window hides until the wizard launches or ends).
  void ActionVelocronExecute();
  // The wizard's launch: the outgroup marked, the window's own time tree
  // computed and shown; a failure is said and leaves the original tree shown.
  void LaunchDivizezoAnalysis(const TCalibrations& Calibrations, const TStringList& Outgroup, long double MaxRateRatio);
  // The wizard ended without a launch: the window comes back as it was.
  void CancelDivizezoAnalysis();
  // Frees the wizard once the handler it may be in has returned.
  void ReleaseDiviZezoWizard();
  void ShowComputedDivizezo();
  // The window takes back the size it had before the wizard or the editor
  // (Width 0: the width it has), its layout settled, so that a tree fitted
  // now is fitted to the window the user sees.
  void RestoreSizeBeforeDivizezo(int32_t Width);
  // Recalibrate Divizezo: the original tree goes to the calibration editor;
  // its Finished times the tree anew on the calibrations and shows the time
  // tree, its Quit gives the tree back.
  void ActionRecalibrateDivizezoExecute();
  void RecalibrateFromEditor(const TCalibrations& Calibrations);
  // Quit in the editor: the tree comes back and the time tree shown before.
  void CancelRecalibration();
  TCalibrationEditor& EnsureCalibrationDlg();
  const TCalibrations* ShownCalibrations() const;
  void MoveTreeToCalibrationDlg();
  void RetrieveTreeFromCalibrationDlg();
  bool TreeLentToCalibrationDlg(const TTreeBox* Box) const;
  void CalibrationTreeMouseUp(Qt::MouseButton Button, int32_t X, int32_t Y);
  // Calibrate the Selected Node: a calibration on the focused node of the
  // tree lent to the editor (an inner node, or a leaf for tip dates).
  void ActionAddCalibrationExecute();
  // Export Calibrations: the calibrations of the shown time tree (or those
  // being edited) as a text page.
  void ActionExportCurrentTreeCalibrationsExecute();
  int32_t FHeightBeforeDivizezo = 0;
  // The window's size when it lent its tree to the editor: it comes back so.
  int32_t FWidthBeforeRecalibration = 0;
  // tree_view_form_files.cpp
  // True when the session was written (false: the user cancelled the file
  // dialog, or the write failed and was reported).
  bool ActionSaveSessionExecute();
  void ExportNewick(bool All);
  void ExportAnalysisSummary();
  void ExportPartitionList();
  void ExportTreeTabular();
  void ExportPairwiseDistances();
  void DoImageExport(TImageFileFormat Format);
  void PrintTree(bool Small);
  void PrinterSetup();
  void CopyToClipboard();
  void ImportGroupNames();
  void ImportNameTranslations();
  void ExportGroupNames();
  void LoadTaxonImages();
  void RestorePreferences();
  void SavePreferences();
  void ShowText(const std::string& Title, const std::vector<std::string>& Lines);
  // tree_view_form_caption.cpp
  void CreateCaptionPanel(QWidget* Parent);
  void CaptionDock();
  void CaptionHide();
  void CaptionShowInNewWindow();
  // The caption window of the current box, made on first request and kept;
  // null for a box that has none.
  TZovaBrowserFrm* GenerateCapViewerForCurrentTree();
  void CaptionZoom(int Delta);
  void CaptionSaveToText();
  void CaptionPrint();
  void ActionInfoExecute();
  void DisableCaption();

  std::unique_ptr<TTreeViewModel> FModel;
  std::unique_ptr<TTreeViewCaption> FCaption;
  std::unique_ptr<IDiviZezoWizard> FDiviZezoWizard;
  // The calibration editor (a window of its own, made on first use) and the
  // original tree box while it is lent to it.
  TCalibrationDlg* FCalibrationDlg = nullptr;
  std::unique_ptr<TCalibrationTreeBox> FCalibrationTree;
  std::unique_ptr<TFormStorage> FStorage;
  std::unique_ptr<QPrinter> FPrinter;
  QStackedWidget* FBoxes = nullptr;
  QSplitter* FSplitter = nullptr;
  QWidget* FCaptionPanel = nullptr;
  // One caption window per box (original, bootstrap, time tree), owned;
  // null until asked for and again after the user closes it.
  std::array<QPointer<TZovaBrowserFrm>, 3> FCaptionWindows;
  QToolBar* FToolBar = nullptr;
  QMenu* FTreePopupMenu = nullptr;
  QMenu* FFileMenu = nullptr;
  QTimer* FUpdateTimer = nullptr;
  std::vector<std::pair<std::string, QAction*>> FActions;
  std::array<QAction*, TreeActionCount> FRuleActions{};
  TTreeActionStates FStates;
  std::chrono::steady_clock::time_point FLastUpdate;
  int FCurrentTool = 0;
  std::string FPrevHighlightedTaxon;
  std::unique_ptr<ITreeNameSearchTarget> FFindTarget;
  mutable TPrivateFolder FPreviewFolder;  // goes with the window
  mutable std::string FPreviewImageFile;
  mutable bool FPreviewFolderTried = false;
  bool FTreesChangedOnShow = false;
  // SetTitle named the window: shown again, it keeps that title.
  bool FTitleGiven = false;
  // Every observer hears once that the window goes (closed or released).
  TFormObserverList FFormObservers;
  bool FInResizeMode = false;
  bool FDragging = false;
  TResizeDrag FDrag;
  TRebuildTreeProgress FRebuildProgress;

  // ---- averaged parsimony branch lengths (tree_view_form_mpblens.cpp) ----
  // The model's StartMPBLens: a worker with its progress window (Stop);
  // the lengths reach the tree when it ends.
  void StartMPBLens(const TTreeData& Tree, TTreeViewModel::TMPBLensDone Done);
  // The worker's OnTerminate (user-interface thread).
  void MPBLensFinished();
  std::unique_ptr<TAvgMPBLensThread> FMPBLensThread;
  std::unique_ptr<TRuntimeProgress> FMPBLensProgress;
  TTreeViewModel::TMPBLensDone FMPBLensDone;
};

// Installs the factory that makes these windows for the engine.
void InstallTreeViewForms();

// Opens a gene duplication wizard on Window's tree: Info holds the shown
// tree (MyOriTreeList, with species names where known); AllTaxaHaveSpecies
// tells the wizard's first step. Installed by the wizard's module.
using TGeneDupsWizardOpener =
    std::function<void(TTreeViewForm& Window, std::unique_ptr<TAnalysisInfo> Info, bool AllTaxaHaveSpecies)>;
void SetGeneDupsWizardOpener(TGeneDupsWizardOpener Opener);

}  // namespace zova
