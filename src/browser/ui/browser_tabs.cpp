/*
 * Runs a strip of web pages in one window: a panel owns the tabs, a tab owns a frame and a frame
 * wraps one web view. Page signals go through the frame's Queue to callbacks that the tab ties to
 * the host, except downloads and key releases, which are passed on at once. A tab closes in two
 * stages: it is hidden and marked as closing, and its object is deleted at once if inactive,
 * otherwise when the bar switches away from it. Entries of the tab bar carry the tab pointer as
 * their data.
 */
#include "browser/ui/browser_tabs.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "browser/browser_rules.h"
#include "browser/ui/browser_setup.h"
#include "common/version.h"

namespace zova {

QString DefaultHomePage() { return QString::fromStdString(WEBSITE_URL()); }

// ---- TBrowserFrame ----

TBrowserFrame::TBrowserFrame(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Chromium1 = new QWebEngineView(this);
  Chromium1->setObjectName(QStringLiteral("Chromium1"));
  auto* page = new QWebEnginePage(ZovaWebProfile(), Chromium1);
  Chromium1->setPage(page);
  layout->addWidget(Chromium1);

  connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& Title) {
    // An empty title never reaches a caption: the address stands in for it.
    const QString title = Title.isEmpty() ? BrowserAddress() : Title;
    Queue([this, title] {
      if (OnBrowserTitleChange) OnBrowserTitleChange(this, title);
    });
  });
  connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& Url) {
    RedirectRetried = false;
    // An error page is a data address; the user still sees what they asked for.
    const bool errorPage = Url.scheme() == QStringLiteral("data") && !FErrorPageAddress.isEmpty();
    // Reaching an address that is not a data one forgets the failed address, so BrowserAddress
    // shows the real one again.
    if (!errorPage) FErrorPageAddress.clear();
    const QString address = errorPage ? FErrorPageAddress : Url.toString();
    Queue([this, address] {
      if (OnBrowserAddressChange) OnBrowserAddressChange(this, address);
    });
  });
  connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& Url) {
    Queue([this, Url] {
      if (OnBrowserStatusChange) OnBrowserStatusChange(this, Url);
    });
  });
  const auto stateChanged = [this](bool Loading) {
    // Set at once while the notice is queued, so a handler that reads it sees the newest state,
    // not the one that caused the call.
    FIsLoading = Loading;
    Queue([this] {
      if (OnBrowserStateChange) OnBrowserStateChange(this);
    });
  };
  connect(page, &QWebEnginePage::loadStarted, this, [stateChanged] { stateChanged(true); });
  connect(page, &QWebEnginePage::loadFinished, this, [this, stateChanged](bool) {
    ++LoadCount;
    stateChanged(false);
    // The page's input widget exists once something was shown.
    if (QWidget* proxy = Chromium1->focusProxy(); proxy && proxy != FFocusProxy) {
      // Qt WebEngine delivers keys to this inner widget, not to the view. If a load brings a
      // different one, that one gets the filter too.
      proxy->installEventFilter(this);
      FFocusProxy = proxy;
    }
  });
  connect(page, &QWebEnginePage::loadingChanged, this, &TBrowserFrame::HandleLoadingChanged);
  connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& Request) {
    // No window of its own: the address goes to a new tab of this window.
    const QString address = Request.requestedUrl().toString();
    Queue([this, address] {
      if (OnBrowserNewTab) OnBrowserNewTab(address);
    });
  });
  // The profile is shared, so every frame hears of every download; comparing the pages leaves it
  // to the frame it began in.
  connect(ZovaWebProfile(), &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* Download) {
    // The download must be accepted or refused before the signal returns.
    if (Download->page() == Chromium1->page() && OnBeforeDownload) OnBeforeDownload(this, Download);
  });
  Chromium1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Chromium1, &QWidget::customContextMenuRequested, this, &TBrowserFrame::ShowContextMenu);
}

namespace {
// Set while a frame is being destroyed: its web page, destroyed after the frame's
// own members, still calls pending script callbacks, which must not reach them.
constexpr char FrameClosingProperty[] = "zovaFrameClosing";
}  // namespace

TBrowserFrame::~TBrowserFrame() {
  // A dynamic property is kept by the QObject base, so it can still be read after the frame's own
  // members are gone.
  setProperty(FrameClosingProperty, true);
  if (FFocusProxy) FFocusProxy->removeEventFilter(this);
}

// Runs Work from the event loop, after the current signal has returned, so a handler may delete
// this frame without destroying the page in the middle of its own signal. Work still waiting when
// the frame goes is dropped.
void TBrowserFrame::Queue(std::function<void()> Work) {
  QPointer<TBrowserFrame> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, Work = std::move(Work)] {
        if (self) Work();
      },
      Qt::QueuedConnection);
}

// The view exists since the constructor; this only navigates it, so Homepage must be set first.
void TBrowserFrame::CreateBrowser() { Chromium1->load(QUrl(Homepage)); }

void TBrowserFrame::ShowBrowser() {
  show();
  Chromium1->setFocus();
  Chromium1->page()->setAudioMuted(false);
}

void TBrowserFrame::HideBrowser() {
  Chromium1->clearFocus();
  hide();
  Chromium1->page()->setAudioMuted(true);
}

QString TBrowserFrame::BrowserAddress() const {
  if (!FErrorPageAddress.isEmpty() && Chromium1->url().scheme() == QStringLiteral("data")) return FErrorPageAddress;
  return Chromium1->url().toString();
}
bool TBrowserFrame::BrowserCanGoBack() const { return Chromium1->history()->canGoBack(); }
bool TBrowserFrame::BrowserCanGoForward() const { return Chromium1->history()->canGoForward(); }

// Reads the page with a script and answers later through OnBrowserMessage. True means only that
// the reading was started: no answer comes if the frame goes first or the handler yields no reply.
// False means an unknown request name.
bool TBrowserFrame::SendProcessMessage(const TProcessMessage& Request) {
  if (!FindRenderRequest(Request.Name)) return false;
  QPointer<QObject> guard(this);
  // The reading script runs apart from the page's own scripts, which can
  // therefore not change what it reports.
  Chromium1->page()->runJavaScript(QString::fromStdString(SnapshotScript(ReadPlanFor(Request.Name))),
                                   QWebEngineScript::ApplicationWorld, [guard, Request](const QVariant& Result) {
                                     // The closing mark is tested before the cast, since the
                                     // object may by then be reduced to its base.
                                     if (!guard || guard->property(FrameClosingProperty).toBool()) return;
                                     QPointer<TBrowserFrame> self(static_cast<TBrowserFrame*>(guard.data()));
                                     TDomSnapshot doc;
                                     try {
                                       if (Result.isValid()) doc = ParseDomSnapshot(Result.toString().toStdString());
                                     } catch (const std::exception&) {
                                       // An unreadable page reads as an empty one.
                                     }
                                     auto reply = self->FRenderHandler.HandleRenderProcessMessage(Request, doc);
                                     if (!reply) return;
                                     self->Queue([self, r = std::move(*reply)] {
                                       if (self && self->OnBrowserMessage) self->OnBrowserMessage(self, r);
                                     });
                                   });
  return true;
}

// With no world given, the script runs among the page's own scripts and sees their variables,
// unlike the reading script above.
void TBrowserFrame::RunScript(const QString& Script) { Chromium1->page()->runJavaScript(Script); }

void TBrowserFrame::LoadHtmlText(const QString& Html) { Chromium1->setHtml(Html); }

void TBrowserFrame::ShowLoadErrorPage(const QString& Html, const QString& FailedAddress) {
  // Set before the page is: the address change that setHtml causes finds it and reports
  // FailedAddress instead of the data address.
  FErrorPageAddress = FailedAddress;
  Chromium1->setHtml(Html);
}

void TBrowserFrame::HandleLoadingChanged(const QWebEngineLoadingInfo& Info) {
  if (Info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
  // HTTP answers show the server's own page; only failures to get one are ours.
  if (Info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain || Info.errorCode() >= 0) return;
  // Only negative codes outside the HTTP domain reach this call; a 404 has returned above. The
  // outcome is a reload past the cache, an error page, or neither.
  const TLoadErrorOutcome outcome = LoadErrorOutcome(Info.errorCode(), Info.errorString().toStdString(),
                                                     Info.url().toString().toStdString(), RedirectRetried);
  if (outcome.Action == TLoadErrorAction::leReloadIgnoringCache) {
    Chromium1->page()->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    return;
  }
  if (outcome.Action != TLoadErrorAction::leShowPage) return;
  const QString html = QString::fromStdString(outcome.Html);
  const QString failed = Info.url().toString();
  // Queued so that setHtml starts no new load inside the signal of the failed one. Both texts are
  // copies because Info does not outlive that signal.
  Queue([this, html, failed] { ShowLoadErrorPage(html, failed); });
}

void TBrowserFrame::ShowContextMenu(const QPoint& Pos) {
  QMenu menu(this);
  const std::pair<int64_t, const char*> items[] = {{MenuIdOpenLinkInNewTab, "&Open Link in New Tab"},
                                                   {MenuIdOpenLinkInNewWindow, "&Open Link in New Window"},
                                                   {MenuIdCopyLinkToClipboard, "&Copy Link to Clipboard"}};
  for (const auto& [id, caption] : items) {
    const int64_t command = id;
    connect(menu.addAction(QString::fromUtf8(caption)), &QAction::triggered, this, [this, command] {
      Queue([this, command] {
        if (OnBrowserContextMenu) OnBrowserContextMenu(this, command);
      });
    });
  }
  menu.exec(Chromium1->mapToGlobal(Pos));
}

// Watches keys without taking them: every path returns false, so the page gets the events as well.
// The window hears of a key on its release, and only if FPressedInPage holds its press. When a
// shortcut takes the press of Ctrl+T, erase finds nothing at the release and OnBrowserPreKey is
// not called.
bool TBrowserFrame::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FFocusProxy && (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(Event);
    if (key->isAutoRepeat()) return false;
    // A key whose press a window shortcut took never reaches the page; only
    // keys the page saw pressed are handed on when released.
    if (Event->type() == QEvent::KeyPress) {
      FPressedInPage.insert(key->key());
    } else if (FPressedInPage.erase(key->key()) && OnBrowserPreKey) {
      OnBrowserPreKey(this, key->key(), key->modifiers());
    }
  }
  return false;
}

// ---- TBrowserTab ----

TBrowserTab::~TBrowserTab() { delete BrowserFrame.data(); }

// The frame is made and wired on the first call only; a later call loads Address in the same frame
// and ignores Host.
void TBrowserTab::CreateBrowser(const QString& Address, IBrowserTabHost* Host) {
  if (!BrowserFrame) {
    BrowserFrame = new TBrowserFrame(ParentControl);
    BrowserFrame->setObjectName(QStringLiteral("BrowserFrame%1").arg(TabID));
    TBrowserFrame* frame = BrowserFrame;
    if (Host) {
      // The tab deletes its frame in its destructor and queued calls die with the frame, so the
      // captured tab is valid whenever this runs.
      frame->OnBrowserTitleChange = [this, Host](QObject*, const QString& Title) {
        // The tab's own caption follows its title; the window decides the rest.
        if (auto* panel = qobject_cast<TZovaBrowserPanel*>(ParentControl->parentWidget())) {
          for (int32_t i = 0; i < panel->Tabs->count(); ++i)
            if (panel->TabAtIndex(i) == this) panel->Tabs->setTabText(i, Title);
        }
        Host->TitleChange(BrowserFrame, Title);
      };
      frame->OnBrowserAddressChange = [Host](QObject* S, const QString& U) { Host->URLChange(S, U); };
      frame->OnBrowserStatusChange = [Host](QObject* S, const QString& T) { Host->StatusChange(S, T); };
      frame->OnBrowserStateChange = [Host](QObject* S) { Host->ButtonStateChange(S); };
      frame->OnBrowserMessage = [Host](QObject* S, const TProcessMessage& M) { Host->crmProcessMessageReceived(S, M); };
      frame->OnBrowserContextMenu = [Host](QObject* S, int64_t C) { Host->HandleChromiumContextMenu(S, C); };
      frame->OnBrowserNewTab = [Host](const QString& U) { Host->NewTab(U); };
      frame->OnBrowserPreKey = [Host](QObject* S, int32_t K, Qt::KeyboardModifiers M) {
        Host->HandleChromiumKeyPress(S, K, M);
      };
      frame->OnBeforeDownload = [Host](QObject* S, QWebEngineDownloadRequest* D) { Host->crmBeforeDownload(S, D); };
    }
  }
  BrowserFrame->Homepage = Address;
  BrowserFrame->CreateBrowser();
}

void TBrowserTab::CloseBrowser() {
  Closing = true;
  if (BrowserFrame) BrowserFrame->CloseBrowser();
}

void TBrowserTab::ShowBrowser() {
  if (BrowserFrame) BrowserFrame->ShowBrowser();
}

void TBrowserTab::HideBrowser() {
  if (BrowserFrame) BrowserFrame->HideBrowser();
}

QWebEngineView* TBrowserTab::GetChromiumComponent() const {
  return GetInitialized() ? BrowserFrame->Chromium1 : nullptr;
}

// ---- TZovaBrowserPanel ----

TZovaBrowserPanel::TZovaBrowserPanel(QWidget* Parent, IBrowserTabHost* Host) : QWidget(Parent), FHost(Host) {
  setObjectName(QStringLiteral("ZovaBrowserPanel1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Tabs = new QTabBar(this);
  Tabs->setObjectName(QStringLiteral("Tabs"));
  Tabs->setTabsClosable(true);
  Tabs->setMovable(true);
  Tabs->setExpanding(false);
  Tabs->setUsesScrollButtons(true);
  Tabs->setDocumentMode(true);
  Tabs->setElideMode(Qt::ElideRight);
  Tabs->setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
  layout->addWidget(Tabs);
  BrowserPanel = new QWidget(this);
  BrowserPanel->setObjectName(QStringLiteral("BrowserPanel"));
  FStack = new QStackedLayout(BrowserPanel);
  FStack->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(BrowserPanel, 1);
  connect(Tabs, &QTabBar::currentChanged, this, &TZovaBrowserPanel::TabsTabChanged);
  connect(Tabs, &QTabBar::tabCloseRequested, this, &TZovaBrowserPanel::CloseTabAt);
  connect(Tabs, &QTabBar::tabMoved, this, &TZovaBrowserPanel::TabsTabMove);
}

TZovaBrowserPanel::~TZovaBrowserPanel() {
  // The tabs and their frames go while the bar and the stack area still exist; those are child
  // widgets, freed later by the QWidget destructor.
  FActiveTab = nullptr;
  FTabs.clear();
}

// A blank address, spaces included, opens the home page. The tab joins FTabs before the bar learns
// of it, because TabAtIndex accepts only pointers found there.
TBrowserTab* TZovaBrowserPanel::CreateNewTab(const QString& Address) {
  const QString address = Address.trimmed().isEmpty() ? DefaultHomePage() : Address.trimmed();
  auto tab = std::make_unique<TBrowserTab>(GetNextTabID(), BrowserPanel);
  TBrowserTab* t = tab.get();
  FTabs.push_back(std::move(tab));
  t->CreateBrowser(address, FHost);
  FStack->addWidget(t->BrowserFrame);
  t->BrowserFrame->hide();
  // For the first entry addTab itself emits currentChanged, before the data below is set, so
  // TabsTabChanged finds no tab and has to be called again by hand. A later entry is not current
  // yet, and setCurrentIndex triggers the signal.
  const int index = Tabs->addTab(QStringLiteral("New Tab"));
  Tabs->setTabData(index, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(t)));
  if (Tabs->currentIndex() == index)
    TabsTabChanged(index);  // the first entry is current at once
  else
    Tabs->setCurrentIndex(index);
  return t;
}

// The stored pointer is only compared, not followed, until it is found in FTabs. In CloseTabAt an
// entry can briefly outlive its deleted tab; it then yields nullptr.
TBrowserTab* TZovaBrowserPanel::TabAtIndex(int32_t Index) const {
  if (Index < 0 || Index >= Tabs->count()) return nullptr;
  const auto p = reinterpret_cast<TBrowserTab*>(Tabs->tabData(Index).value<quintptr>());
  for (const auto& t : FTabs)
    if (t.get() == p) return p;
  return nullptr;
}

int32_t TZovaBrowserPanel::TabCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < Tabs->count(); ++i)
    if (TBrowserTab* t = TabAtIndex(i); t && t->GetInitialized()) ++n;
  return n;
}

QWebEngineView* TZovaBrowserPanel::ActiveTabChromium() const {
  return FActiveTab && !FActiveTab->GetClosing() ? FActiveTab->GetChromiumComponent() : nullptr;
}

TBrowserFrame* TZovaBrowserPanel::ActiveFrame() const {
  return FActiveTab && !FActiveTab->GetClosing() && FActiveTab->GetInitialized() ? FActiveTab->BrowserFrame.data()
                                                                                 : nullptr;
}

void TZovaBrowserPanel::DeleteTab(TBrowserTab* Tab) {
  if (Tab == FActiveTab) FActiveTab = nullptr;
  for (auto it = FTabs.begin(); it != FTabs.end(); ++it)
    if (it->get() == Tab) {
      FTabs.erase(it);
      return;
    }
}

// The outgoing tab is hidden, or deleted if it was marked closing: this is where a closed active
// tab normally ends. With Index -1, TabAtIndex gives nullptr and no tab is active. OnTabChanged is
// called either way.
void TZovaBrowserPanel::TabsTabChanged(int Index) {
  if (FActiveTab) {
    if (FActiveTab->GetClosing())
      DeleteTab(FActiveTab);
    else
      FActiveTab->HideBrowser();
  }
  FActiveTab = nullptr;
  FActiveTabIndex = -1;
  if (TBrowserTab* t = TabAtIndex(Index)) {
    FActiveTab = t;
    FActiveTabIndex = Index;
    FStack->setCurrentWidget(t->BrowserFrame);
    t->ShowBrowser();
  }
  if (OnTabChanged) OnTabChanged();
}

// Hides the tab and marks it closing; the object remains until DeleteTab.
void TZovaBrowserPanel::FreeTab(TBrowserTab* Tab) {
  if (!Tab) return;
  Tab->HideBrowser();
  Tab->CloseBrowser();
}

void TZovaBrowserPanel::TabsTabClose(int Index) {
  TBrowserTab* tab = TabAtIndex(Index);
  FreeTab(tab);
  // The active tab is left for TabsTabChanged, which deletes it during the switch.
  if (tab && tab != FActiveTab) DeleteTab(tab);
  // The entry is still in the bar, so closing one of three tabs reports 3, not 2.
  if (OnTabClose) OnTabClose(this, Tabs->count());
}

void TZovaBrowserPanel::CloseTabAt(int32_t Index) {
  if (Index < 0 || Index >= Tabs->count()) return;
  // Must precede removeTab: Index still names this tab, and the closing mark has to be set before
  // removing the current entry triggers TabsTabChanged.
  TabsTabClose(Index);
  Tabs->removeTab(Index);
  // The last tab gone: no tab is active, and the closed one goes now.
  if (Tabs->count() == 0 && FActiveTab) {
    DeleteTab(FActiveTab);
    FActiveTabIndex = -1;
    if (OnTabChanged) OnTabChanged();
  }
}

void TZovaBrowserPanel::CloseActiveTab() {
  if (FActiveTab) CloseTabAt(Tabs->currentIndex());
}

// A drag moves the active entry or shifts it by passing over it: with entry 1 active, moving 0 to
// 2 makes it 0. The active tab itself stays the same.
void TZovaBrowserPanel::TabsTabMove(int From, int To) {
  if (FActiveTab && Tabs->currentIndex() == To)
    FActiveTabIndex = To;
  else if (FActiveTab)
    FActiveTabIndex = Tabs->currentIndex();
  (void)From;
}

}  // namespace zova
