/*
 * Runs the program's browser windows, one class that serves as web browser, caption or results
 * window, help window and file viewer depending on its mode. ApplyModeLayout turns the layout of a
 * mode into visible and enabled tools. The tab panel's frames report their events to the window,
 * which lets only the active tab, or the window itself, change the title, address, status and
 * buttons. The routines at the end create windows or reuse the shared ones, and closeEvent decides
 * whether a window is merely hidden or given up for deletion.
 */
#include "browser/ui/zova_browser_frm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "browser/browser_rules.h"
#include "browser/ui/local_page_server.h"
#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "platform_qt/window_order.h"

namespace zova {

namespace {

// These turn null when their window is destroyed. A closed window is destroyed only later, though,
// so closeEvent clears them itself; otherwise a request in between would reuse a window about to
// go.
QPointer<TZovaBrowserFrm> gZovaBrowserFrm;
QPointer<TZovaBrowserFrm> gHelpBrowser;
QPointer<TZovaBrowserFrm> gFileBrowser;

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TZovaBrowserFrm* ZovaBrowserFrm() { return gZovaBrowserFrm; }
TZovaBrowserFrm* HelpBrowser() { return gHelpBrowser; }
TZovaBrowserFrm* FileBrowser() { return gFileBrowser; }

TBrowserHooks& BrowserHooks() {
  // Built on the first call, so the hooks can be filled at any point of the start-up, whatever the
  // order of static initialisation.
  static TBrowserHooks hooks;
  return hooks;
}

// ---- Creation ----

TZovaBrowserFrm::TZovaBrowserFrm(QWidget* Owner) : QMainWindow(Owner, Qt::Window) {
  setObjectName(QStringLiteral("ZovaBrowserFrm"));
  setWindowTitle(QStringLiteral("ZOVA Browser"));
  // closeEvent decides about deletion: a caption window must survive being closed, the others call
  // deleteLater themselves.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(1325, 515);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ImagePanel = new QWidget(central);
  ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
  ImagePanel->setAutoFillBackground(true);
  ImagePanel->setStyleSheet(QStringLiteral("#ImagePanel { background: white; }"));
  auto* imageLayout = new QVBoxLayout(ImagePanel);
  imageLayout->setContentsMargins(0, 0, 0, 0);
  ImageScrollBox = new QScrollArea(ImagePanel);
  ImageScrollBox->setObjectName(QStringLiteral("ImageScrollBox"));
  CaptionImage = new QLabel(ImageScrollBox);
  CaptionImage->setObjectName(QStringLiteral("CaptionImage"));
  ImageScrollBox->setWidget(CaptionImage);
  imageLayout->addWidget(ImageScrollBox);
  ZovaBrowserPanel1 = new TZovaBrowserPanel(central, this);
  ImageSplitter = new QSplitter(Qt::Vertical, central);
  ImageSplitter->setObjectName(QStringLiteral("ImageSplitter"));
  ImageSplitter->setChildrenCollapsible(false);
  ImageSplitter->addWidget(ImagePanel);
  ImageSplitter->addWidget(ZovaBrowserPanel1);
  // Extra height goes to the tabs; the image panel keeps its size when the window grows.
  ImageSplitter->setStretchFactor(1, 1);
  layout->addWidget(ImageSplitter);
  setCentralWidget(central);
  ImagePanel->hide();

  StatusBar = statusBar();
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusText = new QLabel(QStringLiteral("Ready..."), StatusBar);
  StatusText->setMinimumWidth(100);
  StatusBar->addWidget(StatusText, 1);

  // The actions have to exist first, because the toolbar and the menus are filled with their
  // pointers.
  CreateActions();
  CreateToolBar();
  CreateMenus();

  // Set once the address line and status text exist, since TabsTabChanged writes to both.
  ZovaBrowserPanel1->OnTabClose = [this](QObject* S, int32_t Count) { OnTabClose(S, Count); };
  ZovaBrowserPanel1->OnTabChanged = [this] { TabsTabChanged(); };
  ActionAnalysisSummary->setVisible(false);
  ActionAnalysisSummary->setEnabled(false);
  DeveloperMenu->menuAction()->setVisible(false);
  DeveloperMenu->setEnabled(false);
  SetWindowSize();
}

TZovaBrowserFrm::~TZovaBrowserFrm() {
  // A window can also be destroyed without a closeEvent, for instance together with its owner, so
  // the pointers, the tray entry and the observers are dealt with here as well.
  if (gZovaBrowserFrm == this) gZovaBrowserFrm = nullptr;
  if (FMode == bmHelpBrowser && gHelpBrowser == this) gHelpBrowser = nullptr;
  if (gFileBrowser == this) gFileBrowser = nullptr;
  RemoveWindowFromTray(this);
  FFormObservers.TellFormGoes(this);
}

void TZovaBrowserFrm::BringUp() {
  show();
  raise();
  activateWindow();
}

void TZovaBrowserFrm::CreateToolBar() {
  ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setIconSize(QSize(22, 22));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  edAddress = new QLineEdit(ToolBar1);
  edAddress->setObjectName(QStringLiteral("edAddress"));
  edAddress->setMinimumWidth(449);
  edAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  edAddress->setClearButtonEnabled(false);
  connect(edAddress, &QLineEdit::returnPressed, this, &TZovaBrowserFrm::AddressReturnPressed);
  // A widget placed in a toolbar is shown and hidden through the action addWidget returns, not
  // through the widget. It is kept for SetShowNavigation.
  AddressEditAction = ToolBar1->addWidget(edAddress);
  ToolBar1->addAction(actPrev);
  ToolBar1->addAction(actNext);
  ToolBar1->addAction(actReload);
  AddToAlignmentSpacer = ToolBar1->addSeparator();
  SpeedButton1 = new QToolButton(ToolBar1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setDefaultAction(AddToAlignment);
  SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SpeedButton1Action = ToolBar1->addWidget(SpeedButton1);
  ExportToolsSpacer = ToolBar1->addSeparator();
  ToolBar1->addAction(actSaveToTextFile);
  ToolBar1->addAction(actPrint);
  ToolBar1->addAction(actExportExcel);
  ToolBar1->addAction(actCopyToClipboard);
}

void TZovaBrowserFrm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  FileMenu = bar->addMenu(QStringLiteral("&File"));
  FileMenu->addAction(actNewTab);
  FileMenu->addAction(actNewWindow);
  FileMenu->addAction(actCloseTab);
  TabToolsItemSpacer = FileMenu->addSeparator();
  FileMenu->addAction(actPrint);
  FileMenu->addAction(AddToAlignment);
  ExportOptionsSpacer = FileMenu->addSeparator();
  FileMenu->addAction(actExportExcel);
  FileMenu->addAction(actExportCSV);
  FileMenu->addAction(SaveImageToFileAction);
  FileMenu->addAction(actSaveToTextFile);
  FileMenu->addAction(ActionAnalysisSummary);
  FileMenu->addAction(actExit);
  EditMenu = bar->addMenu(QStringLiteral("&Edit"));
  EditMenu->addAction(actCut);
  EditMenu->addAction(actCopy);
  EditMenu->addAction(actPaste);
  EditMenu->addAction(actSelectAll);
  EditMenu->addSeparator();
  EditMenu->addAction(actFindText);
  ViewMenu = bar->addMenu(QStringLiteral("&View"));
  ViewMenu->addAction(ToggleToolBar);
  ViewMenu->addAction(ToggleStatusBar);
  ViewMenu->addSeparator();
  ViewMenu->addAction(actZoomReset);
  ViewMenu->addAction(actZoomOut);
  ViewMenu->addAction(actZoomIn);
  NavigateMenu = bar->addMenu(QStringLiteral("&Navigate"));
  NavigateMenu->setObjectName(QStringLiteral("NavigateMenu"));
  NavigateMenu->addAction(actNext);
  NavigateMenu->addAction(actPrev);
  NavigateMenu->addAction(actStop);
  NavigateMenu->addAction(actReload);
  WindowsMenuItem = bar->addMenu(QStringLiteral("&Windows"));
  WindowsMenuItem->setObjectName(QStringLiteral("WindowsMenuItem"));
  HelpItem = bar->addMenu(QStringLiteral("&Help"));
  HelpItem->setObjectName(QStringLiteral("HelpItem"));
  HelpItem->addAction(actDisplayHelpContents);
  HelpItem->addAction(actZovaWebsite);
  HelpItem->addAction(BrowserInfoAction);
  DeveloperMenu = bar->addMenu(QStringLiteral("&Developer"));
  DeveloperMenu->setObjectName(QStringLiteral("DeveloperMenu"));
  for (const char* name : {"Export JSON", "Add JSON to HTML"})
    DeveloperMenu->addAction(QString::fromUtf8(name))->setEnabled(false);
  DeveloperMenu->addAction(actLoadHTML);
}

// ---- Modes ----

void TZovaBrowserFrm::SetShowCaptionTools(bool Value) {
  for (QAction* a : {actSaveToTextFile, actCopyToClipboard, actPrint}) {
    a->setVisible(Value);
    a->setEnabled(Value);
  }
}

void TZovaBrowserFrm::SetShowDataExportTools(bool Value) {
  for (QAction* a : {actExportExcel, actExportCSV}) {
    a->setVisible(Value);
    a->setEnabled(Value);
  }
}

void TZovaBrowserFrm::SetShowNavigation(bool Value) {
  for (QAction* a : {AddToAlignment, actPrev, actReload, actNext, SpeedButton1Action, AddressEditAction})
    a->setVisible(Value);
  // Both start disabled even when navigation is shown; ButtonStateChange enables them from the
  // history of the active tab.
  actPrev->setEnabled(false);
  actNext->setEnabled(false);
  NavigateMenu->menuAction()->setVisible(Value);
  NavigateMenu->setEnabled(Value);
}

void TZovaBrowserFrm::HideBrowserSpecificTools() {
  for (QAction* a : {actNewTab, actCloseTab, TabToolsItemSpacer}) {
    a->setVisible(false);
    a->setEnabled(false);
  }
}

void TZovaBrowserFrm::SetWindowSize() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // Without any screen the window keeps the size it has.
  if (!screen) return;
  const QRect r = screen->availableGeometry();
  // Half the free width and seven tenths of the free height: an area of 1920 by 1040 gives a
  // window of 960 by 728.
  resize(static_cast<int>(std::lround(r.width() * 0.5)), static_cast<int>(std::lround(r.height() * 0.7)));
}

// Shows and enables the tools as the layout says. The order counts: whole groups are set first,
// then single tools that differ from their group, so a set BackButton overrides what
// SetShowNavigation did to actPrev. A field that holds no value leaves its tool as the earlier
// steps, or an earlier mode, left it.
void TZovaBrowserFrm::ApplyModeLayout(const TBrowserModeLayout& L) {
  ZovaBrowserPanel1->Tabs->setVisible(L.TabStripVisible);
  SetShowNavigation(L.Navigation);
  SetShowCaptionTools(L.CaptionTools);
  SetShowDataExportTools(L.DataExportTools);
  if (L.SetWindowSize) SetWindowSize();
  for (QAction* a : {actNewWindow, actZovaWebsite, actCut, actPaste}) {
    const bool on = a == actCut || a == actPaste ? L.CutAndPaste : L.NewWindowAndWebsite;
    a->setVisible(on);
    a->setEnabled(on);
  }
  if (L.BackButton) actPrev->setVisible(*L.BackButton);
  StatusBar->setVisible(L.StatusBar);
  ToggleStatusBar->setChecked(L.StatusBar);
  if (L.ToggleToolBar) ToggleToolBar->setVisible(*L.ToggleToolBar);
  if (L.FindText) {
    actFindText->setVisible(*L.FindText);
    actFindText->setEnabled(*L.FindText);
  }
  if (L.SummaryAndSelectAll) {
    for (QAction* a : {ActionAnalysisSummary, actSelectAll}) {
      a->setVisible(*L.SummaryAndSelectAll);
      a->setEnabled(*L.SummaryAndSelectAll);
    }
  }
  ExportToolsSpacer->setVisible(L.ExportSpacers);
  ExportOptionsSpacer->setVisible(L.ExportSpacers);
  AddToAlignmentSpacer->setVisible(L.AddToAlignmentSpacer);
  if (L.AddToAlignment) {
    AddToAlignment->setVisible(*L.AddToAlignment);
    AddToAlignment->setEnabled(*L.AddToAlignment);
    // The toolbar button follows its action here, since SetShowNavigation may have set it
    // otherwise.
    SpeedButton1Action->setVisible(*L.AddToAlignment);
  }
  if (L.HelpMenu) {
    HelpItem->menuAction()->setVisible(*L.HelpMenu);
    HelpItem->setEnabled(*L.HelpMenu);
  }
  if (L.HideBrowserSpecificTools) HideBrowserSpecificTools();
  if (L.WindowCaption) setWindowTitle(Q(*L.WindowCaption));
  // The strip's index is -1 while there are no tabs, which is the case when a mode is applied to a
  // new window; the caption is then skipped.
  if (L.TabCaption && ZovaBrowserPanel1->Tabs->currentIndex() >= 0)
    ZovaBrowserPanel1->Tabs->setTabText(ZovaBrowserPanel1->Tabs->currentIndex(), Q(*L.TabCaption));
  // Help and the file viewer show few tools: the address takes what is left of the bar.
  if (L.NarrowAddress) edAddress->setMinimumWidth(200);
  edAddress->setEnabled(L.AddressEnabled);
}

void TZovaBrowserFrm::RunInWebBrowserMode() {
  FMode = bmBrowser;
  ApplyModeLayout(BrowserModeLayout(bmBrowser));
}

// Lays the default browser's layout over the plain browser's, so whatever the second leaves unset
// keeps the value of the first.
void TZovaBrowserFrm::RunInDefaultWebBrowserMode() {
  RunInWebBrowserMode();
  FMode = bmDefaultBrowser;
  ApplyModeLayout(BrowserModeLayout(bmDefaultBrowser));
}

void TZovaBrowserFrm::RunInCaptionMode() {
  FMode = bmCaption;
  ApplyModeLayout(BrowserModeLayout(bmCaption));
}

void TZovaBrowserFrm::RunInExcelExportMode() {
  FMode = bmResults;
  ApplyModeLayout(BrowserModeLayout(bmResults));
}

void TZovaBrowserFrm::RunInHelpMode() {
  FMode = bmHelpBrowser;
  ApplyModeLayout(BrowserModeLayout(bmHelpBrowser));
}

void TZovaBrowserFrm::RunInFileViewerMode() {
  FMode = bmFileViewer;
  ApplyModeLayout(BrowserModeLayout(bmFileViewer));
}

void TZovaBrowserFrm::RunInModeOf(TBrowserMode Mode) {
  switch (Mode) {
    case bmBrowser:
      RunInWebBrowserMode();
      break;
    case bmCaption:
    // RunInCaptionMode sets FMode to bmCaption for a citation window too;
    // CreateNewChromiumBrowserWindow passes the requested mode to SetMode afterwards.
    case bmCitation:
      RunInCaptionMode();
      break;
    case bmResults:
      RunInExcelExportMode();
      break;
    case bmHelpBrowser:
      RunInHelpMode();
      break;
    case bmFileViewer:
      RunInFileViewerMode();
      break;
    // Has a routine of its own, RunInDefaultWebBrowserMode, which CreateNewChromiumBrowserWindow
    // calls directly.
    case bmDefaultBrowser:
      break;
  }
}

// ---- Tabs ----

TBrowserTab* TZovaBrowserFrm::ActiveTab() const { return ZovaBrowserPanel1->ActiveTab(); }
QWebEngineView* TZovaBrowserFrm::ActiveTabChromium() const { return ZovaBrowserPanel1->ActiveTabChromium(); }
TBrowserFrame* TZovaBrowserFrm::ActiveFrame() const { return ZovaBrowserPanel1->ActiveFrame(); }

void TZovaBrowserFrm::InitialTab(const QString& Url) { NewTab(Url); }

// Opens a tab on Url, or on the default home page when Url is blank. The tab is created first
// because the two handlers called next ignore everything while there is no active tab. They get
// the window as sender and show the address and caption at once, without waiting for the page.
void TZovaBrowserFrm::NewTab(const QString& Url) {
  const QString address = Url.trimmed().isEmpty() ? DefaultHomePage() : Url.trimmed();
  ZovaBrowserPanel1->CreateNewTab(address);
  URLChange(this, address);
  TitleChange(this, ZovaBrowserPanel1->Tabs->tabText(ZovaBrowserPanel1->Tabs->currentIndex()));
  update();
}

// Closes the tabs and returns whether at least one of them had an initialised frame. closeEvent
// uses that result together with FAllTabsClosed, which is set here in every case, even when there
// was nothing to close.
bool TZovaBrowserFrm::CloseAllTabs() {
  bool closed = false;
  // Counting down keeps the remaining positions valid when a closed entry leaves the strip.
  for (int32_t i = ZovaBrowserPanel1->Tabs->count() - 1; i >= 0; --i) {
    if (ZovaBrowserPanel1->TabAtIndex(i) && ZovaBrowserPanel1->TabAtIndex(i)->GetInitialized()) closed = true;
    ZovaBrowserPanel1->CloseTabAt(i);
  }
  FAllTabsClosed = true;
  return closed;
}

// Finds the tab by its caption, the bare file name, so /a/x.txt and /b/x.txt count as the same
// file. Only the rightmost match is closed.
void TZovaBrowserFrm::CloseFile(const std::string& Path) {
  const QString name = Q(ExtractFileName(Path));
  for (int32_t i = ZovaBrowserPanel1->Tabs->count() - 1; i >= 0; --i)
    if (ZovaBrowserPanel1->Tabs->tabText(i) == name) {
      ZovaBrowserPanel1->CloseTabAt(i);
      return;
    }
}

bool TZovaBrowserFrm::FileIsOpen(const std::string& Path) const {
  const QString name = Q(ExtractFileName(Path));
  for (int32_t i = 0; i < ZovaBrowserPanel1->Tabs->count(); ++i)
    if (ZovaBrowserPanel1->Tabs->tabText(i) == name) return true;
  return false;
}

// Brings the window up to date with the tab just chosen, whose earlier events were ignored while
// it was in the background. The window passes itself as sender so that FromActive accepts the
// calls.
void TZovaBrowserFrm::TabsTabChanged() {
  TBrowserFrame* frame = ActiveFrame();
  if (!frame) return;
  TitleChange(this, ZovaBrowserPanel1->Tabs->tabText(ZovaBrowserPanel1->Tabs->currentIndex()));
  URLChange(this, frame->BrowserAddress());
  StatusChange(this, QString());
  ButtonStateChange(this);
}

void TZovaBrowserFrm::OnTabClose(QObject*, int32_t TabCount) {
  // The count still includes the tab being closed, so 1 means that the last one goes.
  if (TabCount == 1) hide();
}

// ---- Events of the tabs: only the active tab (or the window) speaks ----

namespace {

// True for the window itself and for the frame of the active tab. Without an active tab it is
// false even for the window, so calls made before the first tab exists have no effect.
bool FromActive(const TZovaBrowserFrm* W, QObject* Sender) {
  if (!W->ActiveTab()) return false;
  return Sender == W || Sender == W->ActiveFrame();
}

}  // namespace

void TZovaBrowserFrm::TitleChange(QObject* Sender, const QString& Title) {
  if (!FromActive(this, Sender)) return;
  const TTitleChange t = BrowserTitleChange(FMode, Title.toStdString(), ResultTitle);
  setWindowTitle(Q(t.WindowCaption));
  if (t.TabCaption && ZovaBrowserPanel1->Tabs->currentIndex() >= 0)
    ZovaBrowserPanel1->Tabs->setTabText(ZovaBrowserPanel1->Tabs->currentIndex(), Q(*t.TabCaption));
  // Kept apart from the window title because TrayFacts names a caption window by it.
  if (t.KeepsCaptionTitle) FCaptionTitle = Title.toStdString();
}

void TZovaBrowserFrm::URLChange(QObject* Sender, const QString& Url) {
  if (!FromActive(this, Sender)) return;
  edAddress->setText(Url);
}

void TZovaBrowserFrm::StatusChange(QObject* Sender, const QString& Text) {
  if (!FromActive(this, Sender)) return;
  StatusText->setText(Text);
}

void TZovaBrowserFrm::ButtonStateChange(QObject* Sender) {
  if (!FromActive(this, Sender)) return;
  TBrowserFrame* frame = ActiveFrame();
  if (!frame) return;
  actPrev->setEnabled(frame->BrowserCanGoBack());
  actNext->setEnabled(frame->BrowserCanGoForward());
  // Reload and Stop exclude each other: while the page loads only Stop is enabled, afterwards only
  // Reload.
  actReload->setEnabled(!frame->BrowserIsLoading());
  actStop->setEnabled(frame->BrowserIsLoading());
}

void TZovaBrowserFrm::HandleChromiumKeyPress(QObject*, int32_t Key, Qt::KeyboardModifiers Modifiers) {
  // The key as a shortcut, compared with the page-level commands in order.
  const QKeySequence pressed(
      QKeyCombination(Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
                      static_cast<Qt::Key>(Key)));
  // Key code 0 without modifiers gives an empty sequence, which would equal the shortcut of every
  // action that has none and trigger them.
  if (pressed.isEmpty()) return;
  // Checking isEnabled ties the keys to the mode: a tool that the layout switched off cannot be
  // reached from inside the page either.
  for (QAction* a : {actCloseTab, actTabLeft, actTabRight, actSaveToTextFile, actFindText, actNewTab})
    if (a->isEnabled() && a->shortcut() == pressed) a->trigger();
}

void TZovaBrowserFrm::HandleChromiumContextMenu(QObject*, int64_t CommandId) {
  if (CommandId == 0) return;
  // The link is whatever the status line shows when the command arrives, so anything that writes
  // to the status text while the menu is open changes the link as well. An id of 0 returns before
  // this and leaves FLinkUrl alone.
  FLinkUrl = StatusText->text().toStdString();
  switch (CommandId) {
    case MenuIdOpenLinkInNewTab:
      NewTab(Q(FLinkUrl).trimmed());
      break;
    case MenuIdOpenLinkInNewWindow:
      OpenLinkInNewWindow(FLinkUrl);
      break;
    case MenuIdCopyLinkToClipboard:
      QGuiApplication::clipboard()->setText(Q(FLinkUrl));
      break;
    default:
      break;
  }
}

// ---- Life ----

TTrayWindowFacts TZovaBrowserFrm::TrayFacts() const {
  TTrayWindowFacts f;
  f.ClassName = "TZovaBrowserFrm";
  f.BrowserMode = FMode;
  // A caption window is listed by the title TitleChange last kept, any other by DocumentTitle.
  f.Text = FMode == bmCaption ? FCaptionTitle : DocumentTitle;
  return f;
}

void TZovaBrowserFrm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // With KeepCaption set, showing the window neither changes its title nor adds it to the tray.
  // Otherwise the waiting text stands until the first tab brings a title of its own.
  if (!KeepCaption) {
    if (!ActiveTab()) setWindowTitle(QStringLiteral("Initializing Browser Resources. Please Wait..."));
    AddWindowToTray(this);
  }
}

void TZovaBrowserFrm::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  // Qt sends ActivationChange both on gaining and on losing activation; isActiveWindow lets only
  // the first through.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
    if (QWebEngineView* v = ActiveTabChromium()) v->update();
    UpdateMenuForPinupItems(WindowsMenuItem, this);
  }
}

void TZovaBrowserFrm::closeEvent(QCloseEvent* Event) {
  // A caption window only hides: its owner shows it again, page and all.
  if (FMode != bmCaption) {
    // Read before CloseAllTabs, which sets the flag. If no tab had an initialised frame, the first
    // request to close is ignored, but it leaves the flag set and the next request goes through.
    bool canClose = FAllTabsClosed;
    if (CloseAllTabs()) canClose = true;
    if (!canClose) {
      Event->ignore();
      return;
    }
  }
  // Called for a caption window too, although that one is only hidden.
  if (OnWindowClosed) OnWindowClosed(this);
  if (gFileBrowser == this) gFileBrowser = nullptr;
  if (gHelpBrowser == this) gHelpBrowser = nullptr;
  RemoveWindowFromTray(this);
  Event->accept();
  if (FMode != bmCaption) {
    FClosed = true;
    FFormObservers.TellFormGoes(this);
    if (gZovaBrowserFrm == this) gZovaBrowserFrm = nullptr;
    // This is still the window's own event handler, so the deletion has to wait for the event
    // loop.
    deleteLater();
  }
}

// ---- The module routines ----

TZovaBrowserFrm* CreateNewChromiumBrowserWindow(TBrowserMode Mode, QWidget* Owner, bool DoNotShow) {
  // For bmBrowser there is one shared window: while it exists, another request adds a tab with the
  // home page and Owner is not used. Any other mode gets a new window at each call, owned by the
  // main window when the caller names no owner and the hook is set.
  TZovaBrowserFrm* w = nullptr;
  if (Mode == bmBrowser) {
    if (gZovaBrowserFrm) {
      w = gZovaBrowserFrm;
      w->NewTab(QString());
    } else {
      w = new TZovaBrowserFrm(nullptr);
      gZovaBrowserFrm = w;
    }
  } else {
    if (!Owner && BrowserHooks().MainWindow) Owner = BrowserHooks().MainWindow();
    w = new TZovaBrowserFrm(Owner);
  }
  // Help and the file viewer are set up by their own routines.
  if (Mode == bmDefaultBrowser)
    w->RunInDefaultWebBrowserMode();
  else if (Mode != bmHelpBrowser && Mode != bmFileViewer)
    w->RunInModeOf(Mode);
  // Comes after the layout because the Run routines set FMode themselves, and because help and
  // file viewer windows have had no routine run here at all.
  w->SetMode(Mode);
  if (!DoNotShow) {
    AddWindowToTray(w);
    w->show();
    w->update();
  }
  return w;
}

TZovaBrowserFrm* GetHelpBrowser(const std::string& Path) {
  try {
    // A help window whose native window was destroyed from outside (some
    // tools do) cannot come back: another takes its place.
    if (gHelpBrowser && WindowLostFromScreen(*gHelpBrowser)) {
      TZovaBrowserFrm* lost = gHelpBrowser;
      // Emptied first, so that the next block makes a new window while the lost one waits for its
      // deletion.
      gHelpBrowser = nullptr;
      lost->hide();
      lost->deleteLater();
    }
    if (!gHelpBrowser) {
      gHelpBrowser = new TZovaBrowserFrm(nullptr);
      gHelpBrowser->RunInHelpMode();
    }
    // The manual is served from its folder; the topic travels in the fragment.
    const size_t hash = Path.find('#');
    // For /m/guide.htm#intro the folder and address come from /m/guide.htm and intro becomes the
    // fragment; without a # the whole path is used. The folder must be registered before UrlOfFile
    // is called, or the topic would get a host that serves this one file and none of the pages and
    // images beside it.
    TLocalPageServer::Instance().RegisterFolder(QStringLiteral("help"), ExtractFilePath(Path.substr(0, hash)));
    QUrl url = TLocalPageServer::Instance().UrlOfFile(Path.substr(0, hash));
    if (hash != std::string::npos) url.setFragment(Q(Path.substr(hash + 1)), QUrl::TolerantMode);
    // An open help tab is reused, so a new topic replaces the old one instead of adding a tab.
    if (TBrowserFrame* f = gHelpBrowser->ActiveFrame())
      f->Chromium1->load(url);
    else
      gHelpBrowser->InitialTab(url.toString());
    // Applied a second time because the layout's tab caption can be set only once a tab exists.
    gHelpBrowser->RunInHelpMode();
    // Sized for help, then over the window it is asked from (beside a
    // dialog), usable beside a modal dialog; a minimised help window comes
    // back to be seen.
    ShowHelpWindow(*gHelpBrowser);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(
        std::string("Oh no! An error occurred when initializing the help browser: ") + UserErrorText(e),
        TMsgDlgType::mtError, {mbOK}, 0);
  }
  // Null when creating the window failed; the error has then already been shown.
  return gHelpBrowser;
}

TZovaBrowserFrm* ShowFileInBrowser(const std::string& Path, const std::string&) {
  try {
    if (!gFileBrowser) {
      gFileBrowser = new TZovaBrowserFrm(nullptr);
      gFileBrowser->RunInFileViewerMode();
      gFileBrowser->setWindowTitle(Q(VER_ZOVA_WIN_CAPTION_PREFIX() + ": File Browser"));
    }
    gFileBrowser->SetViewedFile(Path);
    AddWindowToTray(gFileBrowser);
    if (gFileBrowser->isVisible())
      gFileBrowser->raise();
    else
      gFileBrowser->show();
    const QUrl url = TLocalPageServer::Instance().UrlOfFile(Path);
    // As with help, the tab in use is loaded with the new file; a tab is created only for the
    // first one.
    if (TBrowserFrame* f = gFileBrowser->ActiveFrame())
      f->Chromium1->load(url);
    else
      gFileBrowser->InitialTab(url.toString());
    // Only the height is fixed, at 800; a width the user has chosen stays.
    gFileBrowser->resize(gFileBrowser->width(), 800);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(
        std::string("Application error when initializing the help browser to display a file: ") + UserErrorText(e),
        TMsgDlgType::mtError, {mbOK}, 0);
  }
  return gFileBrowser;
}

void CloseBrowserFile(const std::string& Path) {
  // The paths are compared as plain text, without resolving links or relative parts. close() goes
  // through closeEvent, which clears gFileBrowser once the window agrees to close.
  if (gFileBrowser && gFileBrowser->ViewedFile() == Path) gFileBrowser->close();
}

bool FileIsOpenInFileBrowser(const std::string& Path) { return gFileBrowser && gFileBrowser->ViewedFile() == Path; }

}  // namespace zova
