#pragma once
// TZovaForm, the main window and the owner of the program-wide state that
// the other windows consult: which data set is active, in which run mode the
// program works, which calculations run. Its one instance is ZovaForm;
// closing it ends the program.
//
// It is also the host the data readers report to (through an adapter it
// installs as IDataFileOpenerHost and IDataHost) and the window tray's host
// (ITrayHost). Questions that must not
// open inside an event handler (a drop, a menu command, the close query) are
// queued and run after the handler has returned.
//
// Definitions by topic:
//   zova_form.cpp           creation, showing, the close query, destruction
//   zova_form_actions.cpp   actions, menus, tool bars, menu enabling
//   zova_form_data.cpp      the active data: accessors, questions, save, release
//   zova_form_files.cpp     command line, file dispatch, open commands
//   zova_form_runmode.cpp   run modes and prototype data
//   zova_form_tray.cpp      the window tray and the Windows menus
//   zova_form_analysis.cpp  the analysis commands
//   zova_form_selftest.cpp  the session self tests
//   zova_form_services.cpp  examples, recent files and jobs, update check,
//                           data-collection choice, citation, about, links
//   zova_form_display.cpp   icon sizes, tool-bar toggles, display and
//                           developer settings
//   zova_form_buttons.cpp   the outside-tools column, the bottom strip's
//                           links, the workflow tools
//
// User-interface thread only.

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/file_dispatch.h"
#include "common/main_menu_preferences.h"
#include "common/token_codes.h"
#include "common/zova_consts.h"
#include "common/zova_thread.h"
#include "data/data_services.h"
#include "formats/open_data_file.h"
#include "platform_qt/zova_window_info.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QDragEnterEvent;
class QDropEvent;
class QPrinter;

namespace zova {

class TAnalysisWizard;
class TAnalysisWizardForm;
class TApplinkOptionsManager;
class TIQTreeLink;
class TQvlLinker;
class TQuitSilence;
class IWindowTray;

class TCheckHelpFilesThread;
class TDisplaySettingsForm;
class TDeveloperSettingsDlg;
class TJobQueueList;
class TRecentlyUsedFilesList;
struct TUpdateCheckResult;
class TMenuRenderer;
class TRecordingDialogs;
class TWebDialogFilesThread;
class TUniqueInstance;
class TTreeList;
class TZOVAThread;
class TRuntimeProgress;
class TSelectGeneticCodeDlg;
struct TAnalysisCommand;
class TTimeTreeCommands;
class ITimeTreeCommandHost;
enum class TTimeTreeCommand : uint8_t;
enum class TCompositionStat : uint8_t;

// A file dialog request; the main window shows a Qt dialog unless a test
// installs FileDialogHook.
struct TFileDialogRequest {
  std::string Title;
  std::string Filter;  // "Name|*.a;*.b|Name|*.c"
  std::string InitialDir;
  std::string FileName;
  int32_t FilterIndex = 1;  // 1-based
  bool Save = false;        // a file to write (may not exist yet)
};

class TZovaForm : public QMainWindow, public ITrayHost {
  Q_OBJECT
 public:
  // FormCreate: see zova_form.cpp.
  explicit TZovaForm(QWidget* Parent = nullptr);
  // FormDestroy.
  ~TZovaForm() override;

  // ---- Program-wide state ----
  // The program-wide run counters (common/zova_thread.h), which the
  // launchers and the bootstrap threads keep.
  std::atomic<bool>& MultithreadedCalcIsRunning = MultiThreadedCalcRunning;
  std::atomic<int32_t>& NumSingleThreadedMLAnalyses = NumSingleThreadedMLRuns;
  // Replaces the file dialogs (tests); returns the chosen file or "".
  std::function<std::string(const TFileDialogRequest&)> FileDialogHook;
  // The file dialog (or the hook): the chosen file, "" when cancelled.
  std::string ChooseFile(const TFileDialogRequest& Request);
  // Ends the program once the main window has closed; tests replace it.
  std::function<void()> QuitHook;

  // ---- Active data (zova_form_data.cpp) ----
  const std::string& DataFileName() const { return FDataFileName; }
  std::string GetDataTitle() const { return FDataTitle; }
  std::string GetDataDescr() const { return FDataDescription; }
  std::string GetDataFileName() const { return FDataFileName; }
  TSnTokenCode DataType() const { return FDataType; }
  void SetDataType(TSnTokenCode Value);
  void SetDataTitle(const std::string& Value);
  // Stores the file; outside prototyper mode its folder becomes the working
  // folder; the status bar shows its name.
  void SetDataFile(const std::string& FileName);
  void AddFileNameToStatusBar(const std::string& FileName);
  // The standard code named "Standard" until one is chosen.
  std::string GetCodeTable();
  std::string GetCodeTableName();
  void SetCodeTable(const std::string& Value) { FCodeTable = Value; }
  void SetCodeTableName(const std::string& Value) { FCodeTableName = Value; }

  bool HasActiveData() const { return FDataType != snNoToken; }
  bool HasSequenceData() const;
  bool HasDistanceData() const;
  bool HasMultiFileData() const { return false; }
  bool HasNucleotideData() const;
  bool HasAminoAcidData() const;
  bool HasCodonData() const;
  bool HasDataSubsetChanged() const;
  bool HasDataViewChanged() const;
  std::string DataTypeString() const;
  // DataFileName without folder and extension.
  std::string DataFileNameOnly() const;

  // What the readers report (through the installed adapter).
  void UpdateMainWindow(const std::string& FileName, const std::string& Title, const std::string& Description,
                        TSnTokenCode ADataType);
  void SetActiveDataFileName(const std::string& FileName) { SetDataFile(FileName); }
  std::string GetActiveDataFileName() const { return FDataFileName; }
  void SetExplorersDisabledForLargeData(bool Disabled);
  bool GetExplorersDisabledForLargeData() const { return FExplorersDisabled; }
  bool OpenTreeFile(const std::string& FileName);
  // The Alignment Explorer as opener and import target (zova_form_align.cpp).
  void InstallAlignmentExplorer();
  void OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t Column);
  void OpenStringList(const TStringList& Lines, const std::string& Caption);

  // Offers to close the active data before another file is opened; callers
  // look at HasActiveData afterwards.
  void PromptCloseCurrentlyActive();
  // The question before another data file is read, then the save question
  // for unsaved changes: true when the file may be read (no data, prototyper
  // data, or the user agreed); false when the user keeps the data.
  bool PromptReplaceActive();
  // Reads FileName as the new active data; the current data stay active
  // until the new ones are read and are kept when reading fails.
  bool OpenAsActiveData(const std::string& FileName, bool CreateExplorers, TDataOpenedNotify OnDataReady);
  // True when a command may go on with active data (asking for a file when
  // none is active, or whether to reuse the active one).
  bool AskUserToActivateDataFile(TDataOpenedNotify OnDataReady);
  bool AskUserToKeepDataActive();
  void GetFileAndOpenData(const std::string& DefaultExt, TDataOpenedNotify OnDataReady);
  bool AskUserToSpecifyCodons();
  // True when the session was written.
  bool SaveSession(bool AskForName);
  // Queues the save question (when the data changed); always true.
  bool SaveSessionWithPermission();
  void CheckSaveDataSession(const std::vector<std::string>& Question);
  // Releases every data object; the only place that does.
  void ClearData();
  void CloseDataActionExecute();
  void CloseDataBtnClick();
  void SaveDataActionExecute();

  // ---- Data commands (zova_form_data_commands.cpp) ----
  // Open Multiple Files (concatenate): a folder's alignments become the
  // active data.
  void ConcatenateFilesActionExecute();
  // Select Genetic Code Table: the dialog's choice (also after Cancel, which
  // keeps the preset) goes to the main window and the sequence data. The
  // main menu's command (FromDataMenu) says nothing without data and has its
  // own error text. True when the dialog ran.
  bool SelectGeneticCodeActionExecute(bool FromDataMenu);
  // Printer Setup: the page set-up of the main window's printer.
  void DataPrinterSetupActionExecute();
  QPrinter& Printer();
  // Replace the folder and genetic-code dialogs (tests): the folder chosen
  // ("" when cancelled); true when the code dialog was confirmed.
  std::function<std::string(const std::string& Title, const std::string& StartDir)> FolderDialogHook;
  std::function<bool(TSelectGeneticCodeDlg& Dialog)> GeneticCodeDialogHook;
  // Replaces the printer set-up dialog (tests).
  std::function<void(QPrinter& Printer)> PrinterSetupDialogHook;
  // The progress window of a running concatenation, else null.
  TRuntimeProgress* ConcatenationProgress() const { return FConcatProgress.get(); }

  // ---- Files (zova_form_files.cpp) ----
  void ProcessCommandLineParams();
  bool ProcessFile(const std::string& FileName);
  bool OpenFile(const std::string& FileName, const std::string& Ext, TOpenFrom OpenFrom);
  // The "Align or Analyze" question; ReplaceAgreed when the user already
  // agreed to replace the active data for this file.
  void HandleFastaFile(const std::string& FileName, bool ReplaceAgreed = false);
  void LaunchNewickThread(const std::string& FileName, const std::string& Message);
  // Newick files being read (their threads not yet freed).
  size_t NewickLoadsPending() const { return FNewickThreads.size(); }
  void OnOtherInstance(const std::vector<std::string>& Parameters);
  // A data file handed over (a second launch, a drop) in the prototyper
  // opens only once the user has agreed to leave it for the analyze mode;
  // false when the file is not to be opened.
  bool HandedOverDataMayOpen(const std::string& FileName);
  bool LeavePrototyperFor(const std::string& FileName);
  void FormDropFiles(const std::vector<std::string>& FileNames);
  void OpenFileActionExecute();
  void DataOpenAFileActionExecute();
  void DisplayNewickTreeActionExecute();
  void OpenTreeSessionActionExecute();
  // Opens the user-tree editor as topology editor over the active data's
  // names (zova_form_trees.cpp).
  void EditTreeActionExecute();
  // The arguments handed to ProcessCommandLineParams (program name excluded);
  // set by start-up.
  std::vector<std::string> CommandLineArgs;

  // ---- Run modes (zova_form_runmode.cpp) ----
  void SetRunMode(TZovaRunMode Mode);
  void SetProtoDataType(int32_t Index);
  // Workflow mode: the workflow editor and its catalogue for the prototype data.
  void OpenWorkflowEditor();
  // Ends the workflow mode (zova_form_workflow.cpp) when the editor closes:
  // the data it made active (its template, a run's input) are released and
  // the data that were active before it began come back with their
  // explorer; the program is in the graphical mode again. False, and
  // nothing changed, when the user cancelled the question about saving the
  // choices made in such data.
  bool EndWorkflowSession();
  void EnableMenusForActiveDataType();
  void EnableMenusForRunMode();
  bool ProtoCoding() const { return FProtoCoding; }

  // ---- Window tray (zova_form_tray.cpp) ----
  void TrayRequest(QWidget* Form, bool Add) override;
  void AddWindowToTray(QWidget* Form, bool ShowCloseData);
  void RemoveWindowFromTray(QWidget* Form);
  QToolButton* WindowButtonInTray(QWidget* Form) const;
  bool IsTrayForm(QWidget* Form) const;
  bool GetFormHintAndIconIndex(QWidget* Form, int32_t& Picture, std::string& Hint) const;
  void TrayButtonClick(QObject* Sender);
  void UpdateMenuForPinupItems(QMenu* MenuItem, QWidget* Window) override;
  void AddDropDownToTray(QMenu* Menu, int32_t Picture, const std::string& Hint);
  void RemoveDropDownFromTray(QMenu* Menu);
  // A result menu whose button goes and which is freed once control is back
  // in the event loop (its own item may be running).
  void RemoveDropDownLater(QMenu* Menu);
  int32_t ProgressWindowCount() const { return FProgressWindowCount; }

  // ---- Actions (zova_form_actions.cpp) ----
  // The action with this object name; nullptr when none.
  QAction* Action(const std::string& Name) const;
  QMenu* PreferencesPopupMenu() const { return FPreferencesMenu; }
  // Makes a window's pop-up menu paint like the main window's menus.
  void AddSettingsToPopupMenu(QMenu* Menu);
  QToolBar* TrayToolbar2() const { return FTrayToolbar; }
  QToolBar* OutsideToolsColumn() const { return FToolsColumn; }
  QToolBar* PinupsToolbar() const { return FPinupsToolbar; }
  QToolButton* CloseDataBtn() const { return FCloseDataBtn; }
  QLabel* DataInfoLabel() const { return FDataInfoLabel; }

  // ---- Analysis commands (zova_form_analysis.cpp) ----
  // Runs the command of the analysis action Name; Sender is the control
  // that started it (may be null).
  void RunAnalysisCommand(const std::string& Name, QObject* Sender);
  void AnalyzeLbsUserTreeActionExecute(QObject* Sender);
  // The Clocks commands (zova_form_clocks.cpp); Sender names the menu item.
  void RunTimeTreeCommand(TTimeTreeCommand Command, const std::string& Sender);
  // Frees the time-tree wizard made last (with what it started).
  void SetDiviZezoWizardFree();
  void CreateClocksActions();
  // Asks for the output form and starts the composition statistic.
  void ComputeCompositionStats(TCompositionStat Stat);

  // ---- Help, the web browser and conversions (zova_form_web.cpp) ----
  // The browser's windows reach the main window, its files and the text
  // editor through these; the web import opens its sequences as active data.
  void InstallBrowserServices();
  // Unpack the manual and the option-page templates in the background.
  void CheckHelpFiles();
  void CheckWebDialogFiles();
  // Unpacks the Ophrix example data once, in the background.
  void CheckOphrixHelpFiles();
  void CheckHelpFilesDone(const TCheckHelpFilesThread& Thread);
  void CheckWebDialogFilesDone(const TWebDialogFilesThread& Thread);
  void DisplayHelpContentsActionExecute();
  void ShowHelpTopicOfContext(int32_t HelpContext);
  void QueryDatabankActionExecute();
  void BLASTActionExecute();
  void ShowBrowserActionExecute();

  // ---- Data explorers (zova_form_actions.cpp) ----
  void ExploreDataActionExecute();
  void ExportDataActionExecute();
  // The Taxa/Groups dialog; the explorer re-applies the data when they changed.
  void SelectTaxaGroupActionExecute();

  // ---- Session self tests (zova_form_selftest.cpp) ----
  // Writes and reads back a data session, an alignment session and (from
  // the maximum-likelihood command's tree) a tree session of a shipped
  // example, logs the outcome and ends the program with 0 or 500.
  void RunSessionFileTests();
  // The alignment-session and tree-session tests over the data file Data;
  // each raises when its session cannot be written or read back, or when a
  // message was shown meanwhile.
  void RunZasxFileTest(const std::string& Data, TRecordingDialogs& Dialogs);
  void RunZtsxFileTest(const std::string& Data, TRecordingDialogs& Dialogs);

  // ---- Services (zova_form_services.cpp) ----
  // Start-up of a normal run: the data-collection question at the first
  // activation, then the automatic update check. Tests leave them off.
  void EnableStartupServices();
  void ExampleFilesActionExecute();
  void ExamplesBtnClick();
  void InitRecentlyUsedFiles();
  void AppendToRecentlyUsedFiles(const std::string& FileName);
  void RecentlyUsedFilesItemClick(const std::string& FileName);
  QMenu* RecentFilesMenu() const { return FRecentFilesMenu; }
  void InitJobQueue();
  void UpdateJobQueueList(const std::string& JobId);
  void JobQueueMenuItemClick(const std::string& JobId);
  QMenu* JobResultsMenu() const { return FJobResultsMenu; }
  void LaunchUpdateThread(bool UserAsked);
  void UpdatesBtnClick();
  void UpdateThreadDone(const TUpdateCheckResult& Result, bool UserAsked);
  bool UpdateCheckRunning() const { return FUpdateCheckRunning; }
  bool GetDataCollectPrefsUpdated() const { return FDataCollectPrefsUpdated; }
  void SetDataCollectPrefsUpdated(bool Value) { FDataCollectPrefsUpdated = Value; }
  void CheckDataCollectionSettings();
  void ShowDataCollectionSettings();
  // Reports the choice when the server has not been told it yet.
  void UploadUserPref();
  void CitationBtnClick();
  void AboutWindowActionExecute();
  // Opens Url (Path appended to a service address) in the system's
  // browser; What names the address in the message when it is not set.
  void OpenServiceUrl(const std::string& Service, const std::string& Path, const std::string& What,
                      const std::string& Key, const std::string& FailurePrefix = "failed to open url: ");
  // The same page in the program's own browser (default-browser mode), in a tab captioned Tab.
  void OpenWebsitePage(const std::string& Service, const std::string& Path, const std::string& What,
                       const std::string& Key, const std::string& Tab);

  // ---- Outside-tool column, links of the bottom strip (zova_form_buttons.cpp) ----
  // The publications menu, above its label.
  void PublicationsLinkClick();
  // The maker's bug page in the system's browser.
  void BugReportBtnClick();
  // Workflow mode (switched to when needed) with the workflow editor's catalogue.
  void OpenWorkflowTools();
  // Where a pop-up of the column opens (left of the column, below its
  // button), in window coordinates.
  QPoint ToolsPopupPoint(const QMenu& Popup, const QWidget& Button) const;

  // ---- Icon sizes and settings windows (zova_form_display.cpp) ----
  bool UseLargeIconSize() const { return FUseLargeIconSize; }
  void SetUseLargeIconSize(bool Value);
  bool StretchIcons() const { return FStretchIcons; }
  void SetStretchIcons(bool Value);
  void SetProportionalIcons(bool Value);
  bool ProportionalIcons() const { return FProportionalIcons; }
  int32_t ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int32_t Value);
  // Large icons on screens above 1.25 times the standard resolution.
  void CheckForHighDPI();
  void DisplaySettingsActionExecute();
  void DevSettingsActionExecute();
  TDisplaySettingsForm* DisplaySettingsWindow() const;
  TDeveloperSettingsDlg* DeveloperSettingsWindow() const;
  void InitDeveloperMessage();
  // The developer settings' "Quorvel Enabled": shows and enables QuorvelAction.
  void SetQuorvelEnabled(bool Value);
  // QuorvelAction: the QVL settings window on its general page (one window).
  void QuorvelActionExecute();
  QMenu* ToolbarPopupMenu() const { return FToolbarPopupMenu; }
  // Keeps and restores the window's size and place.
  void SaveWindowProperties();
  void RestoreWindowProperties();

  // ---- Closing ----
  // The exit was confirmed, or the user was warned about running calculations.
  bool ExitConfirmed() const { return FExitConfirmed; }
  // A quit asks its questions or ends (the window's close does nothing more meanwhile).
  bool QuitUnderWay() const { return FQuitUnderWay; }

 protected:
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  // zova_form_buttons.cpp
  void CreateButtonActions();
  void CreateOutsideToolsColumn();
  void CreateBottomLinks();
  void PopupBesideToolsColumn(const std::string& PopupName);

  // zova_form_links.cpp
  void CreateLinkActions();
  void RunIQTreeWizard(bool ModelSelection);
  void SLACActionExecute();
  // Shows the wizard over this window until it is answered.
  void RunAnalysisWizardForm(std::unique_ptr<TAnalysisWizard> Wizard, bool WithData);
  void AddIQTreePopupToMainForm(std::unique_ptr<TIQTreeLink> Link);
  void IQTreeDropdownItemClick(uint64_t LinkId, const std::string& Command);
  // A finished Ophrix run: its results menu on the tray, "Ophrix: " and its target node.
  void AddOphrixPopupToMainForm(std::unique_ptr<TQvlLinker> Link);
  void QvlResultsDropdownItemClick(uint64_t LinkId, const std::string& Command);
  // The last wizard, a child of this window: it may go while it waits.
  QPointer<TAnalysisWizardForm> FAnalysisWizardForm;
  std::unique_ptr<TApplinkOptionsManager> FAppLinkOptionsManager;
  std::unique_ptr<TRuntimeProgress> FConcatProgress;
  std::unique_ptr<QPrinter> FPrinter;

  // zova_form.cpp
  void ZovaGuiFormCreate();
  void FormActivate();
  void StartServicesOnce();
  // The quit (see zova_form.cpp): every question, then the end.
  void RunQuit();
  // Asks every question of the quit, changing nothing but what an answer
  // itself does (a session saved, a preference); false at a No or Cancel.
  bool AskQuitQuestions();
  bool CalculationsRunning() const;
  // The exit question, unless the preference or an earlier answer settles it.
  bool ExitConfirmedForQuit();
  // The text editor's, Tree Explorers' and Alignment Explorers' questions.
  bool AskResultWindowsForQuit();
  // The visible windows other than this one, guarded.
  std::vector<QPointer<QWidget>> OtherVisibleWindows() const;
  // A window that goes with what owns it (a run, the data) or that was
  // asked about already, not closed among the other windows.
  static bool ClosesWithItsOwner(QWidget* Window);
  // Closes the remaining windows, each asking about its unsaved work as it
  // closes; false when one of them was kept open.
  bool CloseOtherWindowsForQuit();
  // Every answer is in: stops the runs and waits for them, closes the
  // windows and releases the data, asking nothing.
  void EndForQuit();
  void StopRunsForQuit();
  // The exit question; true on yes.
  bool ConfirmCloseZova(bool DoNotAsk);
  // The question while calculations run (asked once in a run); true on yes.
  bool WarnUserThatCalculationsAreRunning();
  // Deletes the temporary spreadsheet results of this run.
  void CleanUpTempFiles();
  // The one message box of a failed command: Prefix and the error's message.
  static void ShowCommandError(const std::string& Prefix, const std::exception& E);
  // Runs Work once control is back in the event loop; until it has run,
  // changes of the data nobody asked for wait (a later step of a command).
  void Queue(std::function<void()> Work);

  // zova_form_actions.cpp
  void CreateActions();
  QAction* NewAction(const char* Name, const char* Caption, std::function<void()> Execute, const char* Hint = "",
                     const char* ThemeIcon = "", int32_t HelpContext = 0);
  void CreateMenus();
  // The help contexts of the window, its data menu and its commands (help key).
  void AssignContextHelpToMenus();
  void CreateToolBars();
  void CreateCentralPanel();
  void RebuildPreferencesMenu();
  void UpdateDataInfo();

  // zova_form_data.cpp
  bool ReleaseForNewFile();
  // Asks now whether to save unsaved subset or view changes, and saves when
  // told to; false when the user cancelled (the data are kept).
  bool OfferToSaveChanges();
  // Releases the data, or asks about saving them first when they changed.
  void CloseActiveData(const char* ErrorPrefix);

  // zova_form_workflow.cpp
  struct TSetAsideData;
  struct TSetAsideDataDeleter {
    void operator()(TSetAsideData* Data) const;
  };
  using TSetAsideDataPtr = std::unique_ptr<TSetAsideData, TSetAsideDataDeleter>;
  // A confirmed switch to the workflow mode: the user's active data step
  // aside (kept whole, not released) before the template data come.
  void BeginWorkflowSession();
  // Quitting in the workflow mode closes the editor first and so brings the
  // user's data back to be asked about.
  bool CloseWorkflowEditorForQuit();
  // Quitting asks before the workflow editor's steps go (they cannot be
  // saved); true when there are none or the user lets them go.
  bool WorkflowStepsMayGo();
  TSetAsideDataPtr FDataBeforeWorkflow;
  bool FWorkflowSession = false;

  // zova_form_files.cpp
  void OnNewickThreadDone(TZOVAThread* Sender);
  void AddToRecentAndStatus(const std::string& FileName, bool Shown);
  void AppendSessionLog(const std::string& Line);

  // zova_form_services.cpp
  void CreateServiceActions();
  void AddRecentFileItem(const std::string& FileName);
  void AddJobItem(const std::string& JobId);
  // zova_form_display.cpp
  void CreateDisplayActions();
  void CreateBottomToolBar();
  void ApplyIconSizes();

  // zova_form_tray.cpp
  QToolButton* FindButtonIn(QToolBar* Bar, QWidget* Owner) const;
  void PlaceTrayButton(QToolBar* Bar, QToolButton* Button, bool AtEnd);

  // Window-lifecycle state.
  bool FCommandLineHandled = false;
  bool FClosing = false;
  bool FDestroying = false;  // set first thing in the destructor
  bool FExitConfirmed = false;
  bool FCloseDespiteCalculations = false;
  bool FDataSessionHandled = false;
  // A quit's questions are being asked or it is ending; every answer was
  // yes and the quit has ended (the window's close then passes).
  bool FQuitUnderWay = false;
  bool FQuitAnswered = false;
  // From the end of a quit's questions on: nothing more is shown.
  std::unique_ptr<TQuitSilence> FQuitSilence;
  std::string FNewickMessage;

  // Active data.
  std::string FDataFileName;
  std::string FDataTitle;
  std::string FDataDescription;
  TSnTokenCode FDataType = snNoToken;
  std::string FCodeTable;
  std::string FCodeTableName;
  bool FExplorersDisabled = false;
  bool FProtoCoding = false;
  // QuorvelAction is off until the developer settings switch it on.
  bool FQuorvelEnabled = false;
  // The folder and name of the last file chosen in "Choose a Data File to Analyze".
  std::string FOpenFileDir;

  // Tray.
  QPointer<QToolButton> FDataExplorerButton;
  int32_t FProgressWindowCount = 0;
  std::vector<QPointer<QMenu>> FDropDownsToRemove;

  // Owned helpers.
  std::unique_ptr<IDataFileOpenerHost> FOpenerHost;
  std::unique_ptr<IDataHost> FDataHost;
  std::unique_ptr<IWindowTray> FWindowTray;
  std::unique_ptr<TMenuRenderer> FMenuRenderer;
  std::unique_ptr<TUniqueInstance> FUniqueInstance;
  TPreferencesMenu FPrefMenu;
  std::map<std::string, QAction*> FActions;
  std::unique_ptr<ITimeTreeCommandHost> FTimeTreeHost;
  std::unique_ptr<TTimeTreeCommands> FTimeTreeCommands;

  // Widgets (owned by Qt's parent chain).
  QMenu* FPreferencesMenu = nullptr;
  QMenu* FWindowsMenuItem = nullptr;
  QToolBar* FToolBar1 = nullptr;
  QToolBar* FTrayToolbar = nullptr;
  QToolBar* FPinupsToolbar = nullptr;
  QToolButton* FCloseDataBtn = nullptr;
  QAction* FCloseDataBtnAction = nullptr;  // shows and hides it in its tool bar
  QToolBar* FToolsColumn = nullptr;        // the right column of outside tools
  QAction* FIQTreeBtnAction = nullptr;     // shows and hides IQTreeBtn in it
  QLabel* FDataInfoLabel = nullptr;
  QLabel* FStatusPanel0 = nullptr;
  QLabel* FStatusPanel1 = nullptr;
  QLabel* FStatusFilePanel = nullptr;
  // Newick loading threads still running.
  std::vector<TZOVAThread*> FNewickThreads;

  // Services.
  std::unique_ptr<TRecentlyUsedFilesList> FRecentFiles;
  std::unique_ptr<TJobQueueList> FJobQueue;
  QMenu* FRecentFilesMenu = nullptr;
  QMenu* FJobResultsMenu = nullptr;
  bool FStartupServices = false;
  bool FDataCollectPrefsUpdated = false;
  bool FUpdateCheckRunning = false;
  std::string FDownloadUrl;

  // Icon sizes and settings windows.
  bool FUseLargeIconSize = false;
  bool FStretchIcons = true;
  bool FProportionalIcons = true;
  int32_t FButtonWidth = 0;
  QToolBar* FBottomToolbar = nullptr;
  QMenu* FToolbarPopupMenu = nullptr;
  QLabel* FDeveloperLabel = nullptr;
  QPointer<TDisplaySettingsForm> FDisplaySettings;
  QPointer<TDeveloperSettingsDlg> FDevSettings;
};

// The main-window instance while it exists.
extern TZovaForm* ZovaForm;

}  // namespace zova
