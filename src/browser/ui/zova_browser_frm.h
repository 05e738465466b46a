#pragma once
// TZovaBrowserFrm: the browser window of every HTML page of the program:
// result pages, figure legends ("captions"), citations, the manual, web pages
// (NCBI, BLAST) and viewed files. A window is put into one of seven modes
// (TBrowserMode) when it is created; the mode decides its tools, menus and
// tabs, how it titles itself, what its save and copy commands produce and
// whether closing hides or frees it (browser_rules.h holds those rules).
//
// The window holds tabs (TZovaBrowserPanel); it asks pages for their text
// and values with requests (render_protocol.h) and finishes such commands
// when the reply arrives, never waiting for it.
//
// Definitions by topic:
//   zova_browser_frm.cpp           creation, modes, captions, life, the module routines
//   zova_browser_frm_load.cpp      loading pages, web queries, replies, web import, downloads
//   zova_browser_frm_commands.cpp  the commands of menus and tool bar
//
// The window owns its exporter, analysis summary and import. Main thread only.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/ui/browser_tabs.h"
#include "browser/web_links.h"
#include "browser/web_sequence_import.h"
#include "common/zova_consts.h"
#include "platform/result_display.h"
#include "platform/result_forms.h"
#include "platform_qt/zova_window_info.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace zova {

class TZovaBrowserFrm : public QMainWindow,
                        public IBrowserTabHost,
                        public ITrayWindow,
                        public IResultForm,
                        public IObservedForm {
  Q_OBJECT
 public:
  explicit TZovaBrowserFrm(QWidget* Owner = nullptr);
  ~TZovaBrowserFrm() override;

  // A results window kept by a workflow step: the step is told once, when
  // the window closes or is freed.
  bool IsStillOpen() const override { return !FClosed; }
  void BringUp() override;
  void AddFormObserver(IFormObserver* Observer) override { FFormObservers.Add(Observer); }
  void RemoveFormObserver(IFormObserver* Observer) override { FFormObservers.Remove(Observer); }

  // ---- State ----
  std::string DocumentTitle = "Web Browser";
  // The name of the result a results window shows; empty for other pages.
  std::string ResultTitle;
  bool KeepCaption = false;
  std::function<void(QObject*)> OnWindowClosed;
  TBrowserMode Mode() const { return FMode; }
  const std::string& CaptionTitle() const { return FCaptionTitle; }
  const std::string& HtmlText() const { return FHtmlText; }
  const std::string& PendingUrl() const { return FPendingUrl; }
  const std::string& ViewedFile() const { return FViewedFile; }
  void SetViewedFile(const std::string& Path) { FViewedFile = Path; }

  // ---- Tabs ----
  TBrowserTab* ActiveTab() const;
  QWebEngineView* ActiveTabChromium() const;
  TBrowserFrame* ActiveFrame() const;
  TZovaBrowserPanel* Panel() const { return ZovaBrowserPanel1; }
  void InitialTab(const QString& Url);
  void NewTab(const QString& Url) override;
  // True when at least one tab was closed.
  bool CloseAllTabs();
  void CloseFile(const std::string& Path);
  bool FileIsOpen(const std::string& Path) const;

  // ---- Modes ----
  void RunInWebBrowserMode();
  void RunInDefaultWebBrowserMode();
  void RunInCaptionMode();
  void RunInExcelExportMode();
  void RunInHelpMode();
  void RunInFileViewerMode();
  void SetMode(TBrowserMode Mode) { FMode = Mode; }
  // The set-up of Mode (a citation is set up as a caption, help and file
  // viewer as themselves; the default browser keeps what it has).
  void RunInModeOf(TBrowserMode Mode);
  void SetShowCaptionTools(bool Value);
  void SetShowDataExportTools(bool Value);
  void SetShowNavigation(bool Value);
  void HideBrowserSpecificTools();
  void SetWindowSize();

  // ---- Loading (zova_browser_frm_load.cpp) ----
  void LoadHtmlFromString(const std::string& Html);
  void LoadPlaceholder(const std::string& Url);
  void GoToUrl(const std::string& Url, const std::string& TabCaption);
  void DisplayImage(const std::string& Path);
  void SetTargetDimensions(int32_t Width, int32_t Height);
  void LoadLinkData();
  void QueryGene(bool IsNucleotide);
  void ShowGene(const std::string& Identifiers, bool IsNucleotide);
  void Blast(const std::string& Query, bool IsNucleotide);
  void SetMatrixExport(std::unique_ptr<IResultPageExport> Exporter);
  void SetAnalysisSummary(std::vector<std::string> Summary, bool HasSummary);
  // The page the window's help opens (a result's analysis); empty: the
  // manual's contents.
  void SetHelpTopic(const std::string& Topic) { FHelpTopic = Topic; }
  // The address under which an HTML text is shown: its data address, or a
  // page served from memory when that address would be too long.
  QUrl AddressOfHtml(const std::string& Html);

  // ---- Requests to pages and their replies ----
  // Sends Request to the active tab's page with a new token; false without a page.
  bool SendToActivePage(TProcessMessage Request);
  void AddToAlignmentExecute();
  bool LoadSequencesFromHtml(TStringList& Lines);
  TWebSequenceImport& Import() { return FImport; }

  // ---- Commands (zova_browser_frm_commands.cpp) ----
  void actSaveToTextFileExecute();
  void actCopyToClipboardExecute();
  void actPrintExecute();
  // Prints the active page to a PDF file; Done gets whether it worked.
  void PrintToPdf(const QString& FileName, std::function<void(bool)> Done);
  void actExportExcelExecute(bool Csv);
  void actFindTextExecute();
  void FindText(const QString& Text, bool MatchCase);
  void ActionAnalysisSummaryExecute();
  void BrowserInfoActionExecute();
  std::vector<std::string> BrowserInfo() const;
  void SaveImageToFileActionExecute();
  void actDisplayHelpContentsExecute();
  void actNewWindowExecute();
  void OpenLinkInNewWindow(const std::string& Url);
  void TabLeftRight(int Step);

  // ---- Events of the tabs ----
  void TitleChange(QObject* Sender, const QString& Title) override;
  void URLChange(QObject* Sender, const QString& Url) override;
  void StatusChange(QObject* Sender, const QString& Text) override;
  void ButtonStateChange(QObject* Sender) override;
  void crmProcessMessageReceived(QObject* Sender, const TProcessMessage& Message) override;
  void HandleChromiumContextMenu(QObject* Sender, int64_t CommandId) override;
  void HandleChromiumKeyPress(QObject* Sender, int32_t Key, Qt::KeyboardModifiers Modifiers) override;
  void crmBeforeDownload(QObject* Sender, QWebEngineDownloadRequest* Download) override;
  void OnTabClose(QObject* Sender, int32_t TabCount);

  TTrayWindowFacts TrayFacts() const override;

  // ---- Controls and actions (names as designed) ----
  QToolBar* ToolBar1 = nullptr;
  QLineEdit* edAddress = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QWidget* ImagePanel = nullptr;
  QScrollArea* ImageScrollBox = nullptr;
  QLabel* CaptionImage = nullptr;
  QSplitter* ImageSplitter = nullptr;
  TZovaBrowserPanel* ZovaBrowserPanel1 = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusText = nullptr;
  QMenu* FileMenu = nullptr;
  QMenu* EditMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* NavigateMenu = nullptr;
  QMenu* WindowsMenuItem = nullptr;
  QMenu* HelpItem = nullptr;
  QMenu* DeveloperMenu = nullptr;
  QAction *actNext = nullptr, *actPrev = nullptr, *actReload = nullptr, *actStop = nullptr;
  QAction *actExportExcel = nullptr, *actExportCSV = nullptr, *actCopyToClipboard = nullptr;
  QAction *actCloseTab = nullptr, *actDisplayHelpContents = nullptr, *actCut = nullptr, *actFindText = nullptr;
  QAction *actExit = nullptr, *actZoomReset = nullptr, *actZoomOut = nullptr, *actZoomIn = nullptr;
  QAction *actSelectAll = nullptr, *actPaste = nullptr, *actZovaWebsite = nullptr, *actNewWindow = nullptr;
  QAction *actNewTab = nullptr, *actPrint = nullptr, *actSaveToTextFile = nullptr, *AddToAlignment = nullptr;
  QAction *actLoadHTML = nullptr, *actCopy = nullptr, *BrowserInfoAction = nullptr, *actTabLeft = nullptr;
  QAction *actTabRight = nullptr, *ActionAnalysisSummary = nullptr, *SaveImageToFileAction = nullptr;
  QAction *ToggleToolBar = nullptr, *ToggleStatusBar = nullptr;
  // The tool bar's places of the address edit and the import button (a widget
  // in a tool bar shows and hides through its place).
  QAction* AddressEditAction = nullptr;
  QAction* SpeedButton1Action = nullptr;
  QAction *TabToolsItemSpacer = nullptr, *ExportOptionsSpacer = nullptr, *AddToAlignmentSpacer = nullptr,
          *ExportToolsSpacer = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  std::string FHelpTopic;
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void ApplyModeLayout(const struct TBrowserModeLayout& Layout);
  void TabsTabChanged();
  void LoadInActiveTab(const QString& Url);
  void HandleSaveCaptionReply(const TProcessMessage& Message);
  void HandleCopyAllReply(const TProcessMessage& Message);
  void AddressReturnPressed();

  std::string FCaptionTitle;
  bool FClosed = false;
  TFormObserverList FFormObservers;
  std::vector<std::string> FAnalysisSummary;
  bool FHasAnalysisSummary = false;
  std::string FPendingUrl;
  TWebLinkData FLinkData;
  TWebSequenceImport FImport;
  std::unique_ptr<IResultPageExport> FMatrixExport;
  TBrowserMode FMode = bmBrowser;
  std::string FHtmlText;
  std::string FLinkUrl;
  std::string FViewedFile;
  bool FAllTabsClosed = false;
  std::string FSaveTextFileName;
  uint64_t FNextToken = 0;
  uint64_t FSaveToken = 0;
  uint64_t FCopyToken = 0;
  class QDialog* FFindDialog = nullptr;
  bool FFindNext = false;
  QString FLastFindText;
};

// ---- The browser windows of the program ----

// The shared web-browser window, the help window and the file viewer; null when none.
TZovaBrowserFrm* ZovaBrowserFrm();
TZovaBrowserFrm* HelpBrowser();
TZovaBrowserFrm* FileBrowser();

// A window in Mode (bmBrowser reuses the shared window with a new tab), added
// to the tray and shown unless DoNotShow.
TZovaBrowserFrm* CreateNewChromiumBrowserWindow(TBrowserMode Mode, QWidget* Owner, bool DoNotShow);
// The help window showing the page at Path ("#t=topic" may follow).
TZovaBrowserFrm* GetHelpBrowser(const std::string& Path);
// The file viewer showing Path.
TZovaBrowserFrm* ShowFileInBrowser(const std::string& Path, const std::string& Title);
void CloseBrowserFile(const std::string& Path);
bool FileIsOpenInFileBrowser(const std::string& Path);

// What the windows need of the rest of the program, set by the application
// (tests replace them): the main window as owner, the active data file's
// name without folder and extension, a file chooser, the output-format
// question of the export commands, the text editor, the main window's help
// contents. Each has a default that needs nothing else.
struct TBrowserHooks {
  std::function<QWidget*()> MainWindow;
  std::function<std::string()> DataFileNameOnly;
  // Save: a file to write; Filter "Name|*.a|..."; returns "" when cancelled.
  std::function<std::string(const std::string& Title, const std::string& Filter, const std::string& FileName,
                            bool Save)>
      ChooseFile;
  // Answers the chosen export type (EXnone when cancelled) and may change FileName.
  std::function<TExportType(std::string& FileName, TExportType Default)> PromptUserWriteOutput;
  std::function<void(const std::string& FileName, int32_t Line, int32_t Column)> OpenFileAndFocus;
  std::function<void()> DisplayHelpContents;
};
TBrowserHooks& BrowserHooks();

}  // namespace zova
