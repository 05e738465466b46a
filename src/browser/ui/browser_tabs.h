#pragma once
// The tabs of a browser window. TBrowserFrame runs one web view and turns its
// events into calls on the window, each queued so that it runs after the
// browser's own event has returned. TBrowserTab binds one entry of the tab
// strip to one frame. TZovaBrowserPanel holds the strip and the frames and
// keeps track of the active tab.
//
// A frame also answers the window's requests to its page (render_protocol.h):
// it reads what the request needs with a script in the page and hands the
// reply back through OnBrowserMessage, never blocking for it.
//
// Ownership: the panel owns its tabs and frames; a closed tab's frame is
// deleted with the tab (the active one at the next switch). Main thread only.

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "browser/render_process.h"

class QKeyEvent;
class QStackedLayout;
class QTabBar;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace zova {

class TBrowserFrame;
class TBrowserTab;

// What a frame reports to the window that shows it.
class IBrowserTabHost {
 public:
  virtual ~IBrowserTabHost() = default;
  virtual void TitleChange(QObject* Sender, const QString& Title) = 0;
  virtual void URLChange(QObject* Sender, const QString& Url) = 0;
  virtual void StatusChange(QObject* Sender, const QString& Text) = 0;
  virtual void ButtonStateChange(QObject* Sender) = 0;
  virtual void crmProcessMessageReceived(QObject* Sender, const TProcessMessage& Message) = 0;
  virtual void HandleChromiumContextMenu(QObject* Sender, int64_t CommandId) = 0;
  // A page asks for a new tab (a pop-up, a completed download).
  virtual void NewTab(const QString& Url) = 0;
  // A key released inside a page that the window's shortcuts did not take.
  virtual void HandleChromiumKeyPress(QObject* Sender, int32_t Key, Qt::KeyboardModifiers Modifiers) = 0;
  virtual void crmBeforeDownload(QObject* Sender, QWebEngineDownloadRequest* Download) = 0;
};

class TBrowserFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TBrowserFrame(QWidget* Parent);
  ~TBrowserFrame() override;

  QWebEngineView* Chromium1 = nullptr;
  QString Homepage;
  bool Closing = false;
  bool RedirectRetried = false;
  // Pages loaded to the end so far.
  int32_t LoadCount = 0;

  // Loads Homepage.
  void CreateBrowser();
  void CloseBrowser() { Closing = true; }
  void ShowBrowser();
  void HideBrowser();
  bool GetInitialized() const { return Chromium1 != nullptr; }

  QString BrowserAddress() const;
  bool BrowserIsLoading() const { return FIsLoading; }
  bool BrowserCanGoBack() const;
  bool BrowserCanGoForward() const;

  // Sends a request to the page; false when the frame has no page or the
  // name is not in the protocol's table (nothing will answer).
  bool SendProcessMessage(const TProcessMessage& Request);
  void RunScript(const QString& Script);
  // Shows an HTML text of the program (the load-error page) in the frame.
  void LoadHtmlText(const QString& Html);
  // Shows a load-error page for FailedAddress: while it is shown the frame's
  // address stays the one the user asked for, not the page's own data address.
  void ShowLoadErrorPage(const QString& Html, const QString& FailedAddress);

  // Event properties, bound by the tab; each may stay unset.
  std::function<void(QObject*, const QString&)> OnBrowserTitleChange;
  std::function<void(QObject*, const QString&)> OnBrowserAddressChange;
  std::function<void(QObject*, const QString&)> OnBrowserStatusChange;
  std::function<void(QObject*)> OnBrowserStateChange;
  std::function<void(QObject*, const TProcessMessage&)> OnBrowserMessage;
  std::function<void(QObject*, int64_t)> OnBrowserContextMenu;
  std::function<void(const QString&)> OnBrowserNewTab;
  std::function<void(QObject*, int32_t, Qt::KeyboardModifiers)> OnBrowserPreKey;
  std::function<void(QObject*, QWebEngineDownloadRequest*)> OnBeforeDownload;

  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void HandleLoadingChanged(const QWebEngineLoadingInfo& Info);
  void ShowContextMenu(const QPoint& Pos);
  // Runs Work after the current event has returned.
  void Queue(std::function<void()> Work);

  TRenderProcessHandler FRenderHandler;
  bool FIsLoading = false;
  // The address whose load failed while its error page is shown, else empty.
  QString FErrorPageAddress;
  std::set<int> FPressedInPage;
  QPointer<QObject> FFocusProxy;
};

class TBrowserTab {
 public:
  TBrowserTab(uint32_t TabID, QWidget* ParentControl) : TabID(TabID), ParentControl(ParentControl) {}
  ~TBrowserTab();

  // Creates the frame when there is none (named "BrowserFrame" + id) and loads Address in it.
  void CreateBrowser(const QString& Address, IBrowserTabHost* Host);
  void CloseBrowser();
  void ShowBrowser();
  void HideBrowser();
  bool GetInitialized() const { return BrowserFrame && BrowserFrame->GetInitialized(); }
  bool GetClosing() const { return Closing || (BrowserFrame && BrowserFrame->Closing); }
  QWebEngineView* GetChromiumComponent() const;

  QPointer<TBrowserFrame> BrowserFrame;
  uint32_t TabID;
  QWidget* ParentControl;
  bool Closing = false;
};

class TZovaBrowserPanel : public QWidget {
  Q_OBJECT
 public:
  TZovaBrowserPanel(QWidget* Parent, IBrowserTabHost* Host);
  ~TZovaBrowserPanel() override;

  QTabBar* Tabs = nullptr;
  QWidget* BrowserPanel = nullptr;
  // Called with the number of strip entries (the closing one included) when a tab closes.
  std::function<void(QObject*, int32_t)> OnTabClose;
  // Called after the active tab changed.
  std::function<void()> OnTabChanged;

  TBrowserTab* CreateNewTab(const QString& Address);
  void CloseActiveTab();
  // Closes the tab at strip position Index, as the strip's close button does.
  void CloseTabAt(int32_t Index);
  TBrowserTab* TabAtIndex(int32_t Index) const;
  int32_t TabCount() const;
  TBrowserTab* ActiveTab() const { return FActiveTab; }
  int32_t ActiveTabIndex() const { return FActiveTabIndex; }
  QWebEngineView* ActiveTabChromium() const;
  TBrowserFrame* ActiveFrame() const;
  uint32_t GetNextTabID() { return ++FNextTabID; }

 private:
  void TabsTabChanged(int Index);
  void TabsTabClose(int Index);
  void TabsTabMove(int From, int To);
  void FreeTab(TBrowserTab* Tab);
  void DeleteTab(TBrowserTab* Tab);

  IBrowserTabHost* FHost;
  QStackedLayout* FStack = nullptr;
  std::vector<std::unique_ptr<TBrowserTab>> FTabs;
  uint32_t FNextTabID = 0;
  TBrowserTab* FActiveTab = nullptr;
  int32_t FActiveTabIndex = -1;
};

// The default home page of a new tab: the product's web site.
QString DefaultHomePage();

}  // namespace zova
