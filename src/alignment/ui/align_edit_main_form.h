#pragma once
// TAlignEditMainForm: the Alignment Explorer, one window at a time
// (FindAlignmentEditorWindow). It owns two engine grids, AlignGrid1 (the
// data page: nucleotides or proteins) and AlignGrid2 (the translated page),
// shows them through TAlignGridView, and offers the explorer's actions in
// menus, tool bars and pop-up menus. The window shows engine state and
// computes nothing: every edit is a grid operation, every enabling rule a
// function of explorer_rules.h applied by ActionList1Update.
//
// Files reach it through ShowAlignmentFromFile (the main window, the recent
// files, drops, the Open action); web pages append sequences through
// AlignExplorerImportTarget. Unsaved work is asked about before it
// is closed or replaced. User-interface thread only.
//
// Definitions: creation, pages, closing, recent files and the welcome
// dialog in align_edit_main_form.cpp; actions, menus and the update in
// align_edit_actions.cpp; the action handlers in align_edit_commands.cpp;
// opening files in align_edit_files.cpp; hand-offs in align_edit_handoffs.cpp.

#include <QElapsedTimer>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alignment/explorer_aligning.h"
#include "alignment/explorer_rules.h"
#include "browser/html_options.h"
#include "common/token_codes.h"
#include "platform_qt/zova_window_info.h"

class QAction;
class QLabel;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolBar;

namespace zova {

class TAlignGrid;
class TMuscleLinkThread;
class TClustalW;
class TRuntimeProgress;
class TStringList;
class TAlignGridView;
class TRecentlyUsedFilesList;
class TSequenceList;
class TSelectGeneticCodeDlg;

inline constexpr char AssistantAddress[] = "https://www.zova.org/assistant";
inline constexpr char AlignExplorerMruFile[] = "Private/Ini/AlignmentExplorerMruFiles.txt";
inline constexpr char AlignExplorerSection[] = "TAlignEditMainForm";
inline constexpr char AlignExplorerHelpKeyword[] = "Alignment_Explorer.htm";

class TAlignEditMainForm : public QMainWindow, public ISequenceImportTarget, public ITrayWindow {
  Q_OBJECT
 public:
  explicit TAlignEditMainForm(QWidget* Parent = nullptr);
  ~TAlignEditMainForm() override;

  // ---- Grids ----
  std::unique_ptr<TAlignGrid> AlignGrid1;
  std::unique_ptr<TAlignGrid> AlignGrid2;
  TAlignGrid* CurAlignGrid = nullptr;
  TAlignGridView* AlignGridView1 = nullptr;
  TAlignGridView* AlignGridView2 = nullptr;
  TAlignGridView* CurView() const;

  // Shows the window after a caller filled AlignGrid1.
  void InitForm();
  int32_t NumSequences() const;
  void UpdateGeneticCodeLabel();
  std::string GetCurGeneticCode() const;
  std::string GetCurGeneticCodeName() const;
  void ShrinkNameColToFit(int32_t Percent);
  void InitScrollBars1(bool Reset);
  void InitScrollBars2(bool Reset);

  // ---- Actions (align_edit_actions.cpp) ----
  QAction* Act(TAlignAct A) const { return FActs[static_cast<size_t>(A)]; }
  // The update body without the throttle (tests and after commands).
  void UpdateActionsNow();
  void ActionList1Update();

  // ---- Files (align_edit_files.cpp) ----
  // Opens FileName in place of the current data; false when nothing was
  // opened (the user kept the data, or the file could not be read).
  bool OpenFile(const std::string& FileName);
  void ActionNewFileExecute();
  // Session is true for the session filter, false for the file filter.
  void ActionOpenFileExecute(int Filter);
  void OpenAlignmentSessionItemClick();
  void ImportFromFileItemClick();
  void ActionAddFromFileExecute();
  void FormDropFiles(const std::vector<std::string>& FileNames);
  void ActionCloseExecute();
  bool SaveSession(bool AskForName);
  void UpdateRecentFilesList(const std::string& FileName);
  void RecentlyUsedFileClicked(const std::string& FileName);
  const std::string& SessionFileName() const { return FSessionFileName; }
  enum class TAlignExport { Fasta, Zova, Paup };
  void ExportAlignment(TAlignExport Kind);
  // File choosers the offscreen tests replace (empty: cancelled). Filter is
  // "Caption (*.a;*.b)|*.a;*.b|...".
  std::function<std::string(const std::string& Title, const std::string& Filter, const std::string& Proposed,
                            bool Save)>
      AskFile;
  std::function<std::vector<std::string>(const std::string& Title, const std::string& Filter)> AskFiles;
  // The data-type question of Create New: mrYes DNA, mrNo protein, mrCancel.
  std::function<int()> AskDataType;
  // Reads an alignment session and hands it to the analyses (the data
  // readers' road for a session opened as data); false when not read.
  bool OpenSessionForAnalysis(const std::string& FileName);
  // Puts Seqs into the data page as the new data (replacing) and shows it.
  void ShowSequences(TSequenceList& Seqs, const std::string& FileName);

  // ---- Hand-offs (align_edit_handoffs.cpp) ----
  void ActionAnalyzeExecute();
  void ActionBlastExecute();
  void MenuItem121Click();
  void ActionBrowseExecute();
  void ActionReferToGenbankExecute();
  void ActionQueryExecute();
  void ActionShowInfoExecute();
  void ActionTraceEditExecute();
  // The genetic code dialog; false when cancelled.
  bool ActionGeneticCodeExecute();
  // Runs the genetic code dialog (tests replace it): true for OK.
  std::function<bool(TSelectGeneticCodeDlg& Dialog)> AskGeneticCode;
  // The find actions: the motif asked for (when needed) and searched over the rows.
  void FindMotif(int Kind);
  // The motif question (tests replace it): false when cancelled.
  std::function<bool(std::string& Motif)> AskMotif;

  // ---- Pages ----
  void ActionTranslateExecute();
  void DNAMenuItemClick();
  void ProteinMenuItemClick();
  bool OnTranslatedPage() const;

  // ---- Aligning (align_edit_aligning.cpp) ----
  // Aligns the selection (or, after asking, everything) with MUSCLE; by
  // codons through translation when Codons and the data are protein-coding.
  void ActionMuscleAlignExecute(bool Codons);
  // Aligns the selection (or, after asking, everything) with our ClustalW;
  // by codons through translation when Codons and the data are protein-coding.
  void ActionClustalAlignExecute(bool Codons);
  // The ClustalW set-up before a run: false keeps the window as it was. The
  // window installs RunClustalSetup; tests may replace it, and without one
  // the component's settings apply.
  std::function<bool(TClustalW& Clustal, bool Codons)> AskClustalSetup;
  // The "ClustalW Parameters" dialog on Clustal's settings (the protein page
  // for codons or protein data). OK stores the settings in the component and
  // its settings file and gives true; Cancel changes nothing.
  bool RunClustalSetup(TClustalW& Clustal, bool Codons);
  // The Setup ClustalW command: the dialog on the window's component.
  void ActionSetupClustalExecute();
  TClustalW* ClustalW() const { return FClustalW.get(); }
  // Locks the window while a run goes on.
  void SetAlignmentInProgress(bool InProgress);
  // The MUSCLE options for a data type: true with the argument lines on OK
  // (tests replace it; by default the options dialog).
  std::function<bool(TStringList& Options, TSnTokenCode DataType)> AskMuscleOptions;
  // Shows the run log of a failed run (tests replace it).
  std::function<void(const std::string& Log)> ShowMuscleLog;
  // The MUSCLE run going on, else null (not owned: it frees itself).
  TMuscleLinkThread* MuscleThread() const { return FMuscleThread; }

  // ---- Sequence import from web pages ----
  bool AlignmentInProgress() const override { return FAlignmentInProgress; }
  bool ShowsTranslatedPage() const override { return OnTranslatedPage(); }
  void ShowNucleotidePage() override;
  bool IsEmpty() const override;
  bool IsDNA() const override;
  void SetDataType(bool IsDNA) override;
  void AppendSequences(const TSequenceList& List) override;
  void ShowAndInit() override;

  TTrayWindowFacts TrayFacts() const override;

  // ---- Close ----
  // The deferred question of a close request (tests call it directly).
  void CheckSaveChanges();
  // The program's Quit: asks about unsaved work at once and closes the
  // window; false when the user keeps it (Cancel, or a save that failed).
  bool CloseForQuit();
  // The same in two steps, for a quit that asks every question before it
  // closes anything: AskForQuit asks (Save Session... saves) and leaves the
  // window as it was; false when the user keeps it. CloseAfterQuitAnswers
  // then closes asking nothing.
  bool AskForQuit();
  bool CloseAfterQuitAnswers();
  bool FAlignmentInProgress = false;

  // Controls (named as the window's parts).
  QTabWidget* PageControl1 = nullptr;
  QWidget* DataTabSheet = nullptr;
  QWidget* ProteinTabSheet = nullptr;
  QLabel* SiteIndexLabel = nullptr;
  QSpinBox* SiteIndexNSEdit = nullptr;
  QRadioButton* WGapRBtn = nullptr;
  QRadioButton* WOGapRBtn = nullptr;
  QLabel* StatusBarLabel = nullptr;
  QLabel* GeneticCodeLabel = nullptr;
  QToolBar* FileToolBar = nullptr;
  QToolBar* EditToolbar = nullptr;
  QToolBar* SearchToolbar = nullptr;
  QMenu* DataMenu = nullptr;
  QMenu* EditMenu = nullptr;
  QMenu* SearchMenu = nullptr;
  QMenu* AlignmentMenu = nullptr;
  QMenu* WebMenu = nullptr;
  QMenu* SequencerMenu = nullptr;
  QMenu* DisplayMenu = nullptr;
  QMenu* WindowsMenuItem = nullptr;
  QMenu* DataRecentlyUsedFilesSessionsItem = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* PopupMenu2 = nullptr;
  QMenu* PopupMenu3 = nullptr;
  QMenu* PopupMenu4 = nullptr;
  QMenu* PopupMenu5 = nullptr;
  QMenu* PopupMenu6 = nullptr;
  QMenu* ClustalOptionsPopup = nullptr;
  QMenu* MuscleOptionsPopup = nullptr;
  QAction* FileToolbarItem = nullptr;
  QAction* EditToolbarItem = nullptr;
  QAction* SearchToolbarItem = nullptr;
  // The pop-up menu a right click opened last (tests).
  QMenu* LastPopup = nullptr;
  // Pop-up menus are not run (tests look at LastPopup instead).
  bool PopupsSuppressed = false;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void CreateActions();
  void ConnectActions();
  void CreateMenus();
  void CreateToolBars();
  void CreatePopupMenus();
  void CreatePages();
  void CreateStatusBar();
  void InitAlignGrid(TAlignGridView* View, bool DataPage);
  void InitRecentlyUsedFiles();
  // The window's and its menus' help contexts, and the help key.
  void InitHelpContexts();
  void AddRecentMenuItem(const std::string& FullName);
  void RestoreProperties();
  void StoreProperties();
  void ApplyLooks();
  QWidget* ControlOf(TAlignAct A) const;
  void PageChanging(int From, int To, bool& Allowed);
  void PageChanged();
  void WriteBackTranslation();
  void DoOnSelection();
  void GridMouseDown(TAlignGridView* View, QMouseEvent* Event, int Col, int Row);
  void GridMouseMove(TAlignGridView* View, QMouseEvent* Event, int Col, int Row);
  void GridMouseUp(TAlignGridView* View, QMouseEvent* Event, int Col, int Row);
  void GridContextMenu(TAlignGridView* View, int Col, int Row, const QPoint& GlobalPos);
  void SetSiteSpinEditValue(int Value);
  void RefreshAll();
  void LoadFinished(const std::string& FileName);
  void LaunchFastaLoadingThread(const std::string& FileName, bool Replace);
  // Runs Work now, or once no grid operation is under way.
  void WhenGridIdle(std::function<void()> Work);
  void InsertFile(const std::string& FileName);
  void TakeSequences(TSequenceList& Seqs, bool Replace, bool Transfer);
  bool AskSaveBeforeReplacing(const char* Question);
  // The close question; true when the window may close (saved or discarded).
  bool AskToClose();
  void ClearData();
  // Both grids back to the standard code without a name, as for a new window.
  void ResetGeneticCode();
  std::unique_ptr<TSequenceList> SelectedData() const;
  void RunCommand(const char* Prefix, const std::function<void()>& Command);

  void MuscleThreadFinished(TMuscleLinkThread& Thread);
  bool PrepareMuscleCodons(TStringList& Options);
  // Codon runs: the gaps of the selected codons go before translation;
  // false when the data page cannot be translated.
  bool TryRemoveGaps();
  // Puts the selection (or all) of the data page on the translated page and
  // selects it there; false when the user stops at the stop-codon question.
  bool TranslateForCodonRun();
  void ClustalWTerminate();
  void InitClustalW();

  std::unique_ptr<TClustalW> FClustalW;
  bool FClustalCodons = false;
  TAlignCursorMemory FCursorMemory;  // of a ClustalW run over everything
  // The data page's undo count after a codon run took the gaps out; -1 when
  // it did not. The run's edit then joins that undo step.
  int32_t FGapRemovalUndoCount = -1;
  void JoinGapRemovalToTheRun();

  TMuscleLinkThread* FMuscleThread = nullptr;
  std::unique_ptr<TRuntimeProgress> FMuscleProgress;
  bool FMuscleCodons = false;
  std::array<QAction*, AlignActCount> FActs{};
  TAlignActLooks FLooks{};
  std::string FSessionFileName;
  std::string FZovaFileName;
  // The file the rows were read from; exports never propose its name.
  std::string FInputFileName;
  std::string FOpenDir;
  bool FTranslateSelectedOnly = false;
  bool FAnalyzing = false;
  bool FClosing = false;
  bool FCanCloseNow = false;
  bool FOpenedByCaller = false;
  bool FHasData = false;
  bool FOnNucleotidePage = true;
  bool FSiteEditLock = false;
  bool FResizingNameColumn = false;
  int FResizeColumn = 0;
  int FClickCol = 0;
  int FClickRow = 0;
  int FLastMouseRow = 0;
  QElapsedTimer FLastActionUpdate;
  QTimer* FUpdateTimer = nullptr;
  std::unique_ptr<TRecentlyUsedFilesList> FRecentFiles;
  // The data page's selection while the translated page shows (cells).
  int32_t FCachedSel[4] = {0, 0, 0, 0};
  bool FWritingBack = false;
};

// The window, created on first use (owner: the main window of the hooks);
// shown when Show is true.
TAlignEditMainForm* FindAlignmentEditorWindow(bool Show);
// Where web pages put the sequences they import: the explorer (made when
// needed). The application installs it with SetSequenceImportTarget.
ISequenceImportTarget& AlignExplorerImportTarget();
// The explorer as the opener of alignment files for the main window and the
// data readers (install with SetAlignmentExplorerOpener).
class IAlignmentExplorerOpener;
IAlignmentExplorerOpener& AlignExplorerWindowOpener();
// The window when it exists.
TAlignEditMainForm* AlignEditMainForm();
// Runs the welcome dialog and what it chooses.
void ShowWelcomeMessage();
// Opens FileName in the explorer (replacing its data); the window, or null
// when nothing could be opened.
TAlignEditMainForm* ShowAlignmentFromFile(const std::string& FileName);

}  // namespace zova
