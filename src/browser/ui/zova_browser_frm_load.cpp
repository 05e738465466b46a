// TZovaBrowserFrm: loading pages, web queries, replies of pages, the web
// import and downloads.
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>
#include <QWindow>
#include <fstream>

#include "browser/browser_rules.h"
#include "browser/html_text.h"
#include "browser/local_pages.h"
#include "browser/page_policy.h"
#include "browser/ui/local_page_server.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "platform/display_info.h"

namespace zova {

namespace {

QString QS(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

// The limit is compared with the finished data URL, after encoding, not with the raw Html, and a
// URL of exactly MaxDataUrlLength still passes. Past it the page is generated a second time for
// streaming and gets an address from the local page server.
QUrl TZovaBrowserFrm::AddressOfHtml(const std::string& Html) {
  const std::string data = HtmlToDataUrl(SecuredGeneratedPage(Html, false));
  if (data.size() <= MaxDataUrlLength) return QUrl(QS(data));
  // A long page is served as it streams in; its long tables come in blocks
  // laid out as they come into view, so the first rows show at once.
  return TLocalPageServer::Instance().PageUrl(this, SecuredGeneratedPage(Html, true));
}

// Request is taken by value, so the new token is stamped on a copy and the caller never learns it.
// Code that must match a reply to its request has to assign the token itself, as
// AddToAlignmentExecute does. Without an active frame no token is used up and the result is false.
bool TZovaBrowserFrm::SendToActivePage(TProcessMessage Request) {
  TBrowserFrame* frame = ActiveFrame();
  if (!frame) return false;
  Request.Token = ++FNextToken;
  return frame->SendProcessMessage(Request);
}

void TZovaBrowserFrm::LoadInActiveTab(const QString& Url) {
  if (TBrowserFrame* frame = ActiveFrame()) frame->Chromium1->load(QUrl(Url));
}

// With an open tab this is a two-step load: the address waits in FPendingUrl until the reply to
// ReqPlaceholderLoaded reaches crmProcessMessageReceived, which loads it. A second call before
// that reply overwrites FPendingUrl, so the later page wins. Without a tab there is no page to
// ask, and InitialTab gets the address directly.
void TZovaBrowserFrm::LoadHtmlFromString(const std::string& Html) {
  try {
    FHtmlText = Html;
    const QString address = AddressOfHtml(Html).toString();
    if (ActiveFrame()) {
      // The page changes once the tab's page has answered.
      FPendingUrl = address.toStdString();
      TProcessMessage m;
      m.Name = ReqPlaceholderLoaded;
      SendToActivePage(m);
    } else {
      InitialTab(address);
    }
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! An error has occurred: ") + e.what(), TMsgDlgType::mtError, {mbOK}, 0);
  }
}

void TZovaBrowserFrm::LoadPlaceholder(const std::string& Url) {
  if (ActiveFrame()) {
    FPendingUrl = Url;
    TProcessMessage m;
    m.Name = ReqPlaceholderLoaded;
    SendToActivePage(m);
  } else {
    InitialTab(QS(Url));
  }
}

// Unlike LoadPlaceholder this does not wait for an answer from the page: it stops whatever is
// loading and replaces it at once. An empty TabCaption leaves the tab's text alone.
void TZovaBrowserFrm::GoToUrl(const std::string& Url, const std::string& TabCaption) {
  if (TBrowserFrame* frame = ActiveFrame()) {
    frame->Chromium1->stop();
    frame->Chromium1->load(QUrl(QS(Url)));
  } else {
    NewTab(QS(Url));
  }
  // currentIndex is -1 while the tab bar has no tab, so the caption is set only when there is one
  // to carry it.
  if (!TabCaption.empty() && ZovaBrowserPanel1->Tabs->currentIndex() >= 0)
    ZovaBrowserPanel1->Tabs->setTabText(ZovaBrowserPanel1->Tabs->currentIndex(), QS(TabCaption));
}

void TZovaBrowserFrm::DisplayImage(const std::string& Path) {
  QImageReader reader(QS(Path));
  const QImage image = reader.read();
  // Thrown before any widget is touched, so a failed read leaves the picture shown earlier and the
  // state of the save action as they were.
  if (image.isNull())
    throw std::runtime_error("Unable to read the picture " + Path + ": " + reader.errorString().toStdString());
  CaptionImage->setPixmap(QPixmap::fromImage(image));
  // The label takes the full size of the picture, while the height of the panel around it is
  // decided separately by ImageStripHeight.
  CaptionImage->resize(image.size());
  ImagePanel->setFixedHeight(ImageStripHeight(image.height()));
  ImagePanel->show();
  SaveImageToFileAction->setVisible(true);
  SaveImageToFileAction->setEnabled(true);
}

void TZovaBrowserFrm::SetTargetDimensions(int32_t Width, int32_t Height) {
  const int32_t screen = DisplayInfo().ScreenPixelsPerInch();
  const int32_t design = DisplayInfo().DesignedPixelsPerInch();
  // The client area: what the page gets below the tool bar and menus. A
  // window never shown yet has not laid out its bars: the layout settles
  // first, else the bars' guessed sizes swell the window past the screen.
  if (layout()) layout()->activate();
  // What the bars and menus take up, as window size minus central widget size. A 1000 by 700
  // window around a 1000 by 600 central widget gives 0 by 100. This is added after scaling,
  // because it is already measured in the window's current units and only the requested page size
  // is in design units.
  const QSize frame = size() - centralWidget()->size();
  resize(ScaledToScreen(Width, screen, design) + frame.width(),
         ScaledToScreen(Height, screen, design) + frame.height());
  update();
}

// The zova:: qualifier is needed: the bare name would find this method itself and recurse instead
// of calling the free function.
void TZovaBrowserFrm::LoadLinkData() { FLinkData = zova::LoadLinkData(); }

void TZovaBrowserFrm::QueryGene(bool IsNucleotide) { LoadPlaceholder(QueryGeneAddress(IsNucleotide)); }

// LoadLinkData refreshes the form's own copy in FLinkData. The address does not depend on that
// copy, since ShowGeneAddress reads the current site settings itself.
void TZovaBrowserFrm::ShowGene(const std::string& Identifiers, bool IsNucleotide) {
  LoadLinkData();
  LoadPlaceholder(ShowGeneAddress(Identifiers, IsNucleotide));
}

void TZovaBrowserFrm::Blast(const std::string& Query, bool IsNucleotide) {
  LoadLinkData();
  LoadPlaceholder(BlastAddress(Query, IsNucleotide));
}

void TZovaBrowserFrm::SetMatrixExport(std::unique_ptr<IResultPageExport> Exporter) {
  FMatrixExport = std::move(Exporter);
}

// The summary text and the flag are stored separately, and the menu action follows the flag alone,
// not whether Summary has lines.
void TZovaBrowserFrm::SetAnalysisSummary(std::vector<std::string> Summary, bool HasSummary) {
  FAnalysisSummary = std::move(Summary);
  FHasAnalysisSummary = HasSummary;
  ActionAnalysisSummary->setVisible(HasSummary);
  ActionAnalysisSummary->setEnabled(HasSummary);
}

// ---- Replies of pages ----

void TZovaBrowserFrm::crmProcessMessageReceived(QObject*, const TProcessMessage& Message) {
  // Replies are told apart by name, and a name that matches no branch is ignored. The copy, save
  // and fetch handlers also compare tokens; the placeholder branch does not.
  if (Message.Name == ReplyFetchSeqsFromHtml) {
    try {
      FImport.HandleFetchSeqsReply(Message);
    } catch (const std::exception& e) {
      ShowJsMessagePage(std::string("Oh no! An error has occurred: ") + e.what());
    }
  } else if (Message.Name == ReplyNameOf(ReqCopyAllToClipboard)) {
    HandleCopyAllReply(Message);
  } else if (Message.Name == ReplyNameOf(ReqSaveCaptionToText) ||
             Message.Name == ReplyNameOf(ReqMacSaveCaptionToText)) {
    HandleSaveCaptionReply(Message);
  } else if (Message.Name == ReplyNameOf(ReqPlaceholderLoaded)) {
    // FPendingUrl is read when the reply arrives, not when the request was sent, so the newest
    // pending address is the one shown and loaded.
    edAddress->setText(QS(FPendingUrl));
    edAddress->repaint();
    LoadInActiveTab(QS(FPendingUrl));
  }
}

void TZovaBrowserFrm::HandleCopyAllReply(const TProcessMessage& Message) {
  // A reply with any other token belongs to a different request and must not overwrite the
  // clipboard.
  if (Message.Token != FCopyToken) return;
  std::string text = Trim(Message.ArgText(0));
  // The mode is read at reply time. Caption and result pages get the caption cleanup, other modes
  // only have their white space reduced.
  text = FMode == bmCaption || FMode == bmResults ? CleanupZovaCaptionText(text) : MinimizeWhiteSpace(text);
  QGuiApplication::clipboard()->setText(QS(text));
}

void TZovaBrowserFrm::HandleSaveCaptionReply(const TProcessMessage& Message) {
  if (Message.Token != FSaveToken) return;
  try {
    // In an error reply argument 0 holds the error message instead of the caption. Throwing here
    // keeps that message from being written to the user's file as if it were the text.
    if (IsRenderProcessError(Message)) throw std::runtime_error(Message.ArgText(0));
    std::string text = Message.ArgText(0);
    // Citation mode also gets the caption cleanup here, which HandleCopyAllReply does not do for
    // the clipboard.
    text = FMode == bmCaption || FMode == bmResults || FMode == bmCitation ? CleanupZovaCaptionText(text)
                                                                           : MinimizeWhiteSpace(text);
    SaveFileReplacing(FSaveTextFileName, text);
    // Opening the saved file is optional: it needs both the file on disk and an installed
    // OpenFileAndFocus hook.
    if (QFileInfo::exists(QS(FSaveTextFileName)) && BrowserHooks().OpenFileAndFocus)
      BrowserHooks().OpenFileAndFocus(FSaveTextFileName, 0, 0);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! An error occurred when saving the caption text to a file: ") + e.what(),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// ---- The web import ----

void TZovaBrowserFrm::AddToAlignmentExecute() {
  try {
    TBrowserFrame* frame = ActiveFrame();
    if (!frame) return;
    TProcessMessage m;
    m.Name = ReqFetchSeqsFromHtml;
    // The token is assigned here rather than by SendToActivePage because FImport must know it
    // before the message leaves. HandleFetchSeqsReply later drops a reply whose token differs.
    m.Token = ++FNextToken;
    // Only the reply of this request may start an import.
    FImport.ExpectFetchReply(m.Token);
    frame->SendProcessMessage(m);
  } catch (const std::exception&) {
  }
}

bool TZovaBrowserFrm::LoadSequencesFromHtml(TStringList& Lines) { return FImport.LoadSequencesFromHtml(Lines); }

// ---- Downloads ----

void TZovaBrowserFrm::crmBeforeDownload(QObject*, QWebEngineDownloadRequest* Download) {
  const std::string suggested = Download->suggestedFileName().toStdString();
  // Without a suggested name there is nothing to offer in the file dialog, so the download is
  // refused.
  if (suggested.empty()) {
    Download->cancel();
    return;
  }
  // Saved where the user says, never opened by the browser.
  const std::string start = QDir(Download->downloadDirectory()).filePath(QS(suggested)).toStdString();
  // With no ChooseFile hook installed the target stays empty, which then cancels the download just
  // as an empty answer from the dialog does.
  const std::string target = BrowserHooks().ChooseFile
                                 ? BrowserHooks().ChooseFile("Save Download", "All Files|*.*", start, true)
                                 : std::string();
  if (target.empty()) {
    Download->cancel();
    return;
  }
  // The chosen path is split because the request takes folder and file name separately. Both must
  // be set before accept, since Qt ignores changes to them afterwards.
  const QFileInfo info(QS(target));
  Download->setDownloadDirectory(info.absolutePath());
  Download->setDownloadFileName(info.fileName());
  QPointer<TZovaBrowserFrm> self(this);
  // Connected before accept so that no state change is missed. Only interruption and completion
  // are reported; other states, such as a cancelled download, pass silently. The completion text
  // reads the path back from the request, so it names the place really used.
  connect(Download, &QWebEngineDownloadRequest::stateChanged, this,
          [self, Download](QWebEngineDownloadRequest::DownloadState State) {
            if (!self) return;
            if (State == QWebEngineDownloadRequest::DownloadInterrupted)
              Dialogs().MessageDlg("There was a problem downloading the file.  You may want to try again.",
                                   TMsgDlgType::mtError, {mbOK}, 0);
            else if (State == QWebEngineDownloadRequest::DownloadCompleted)
              self->StatusText->setText(
                  QStringLiteral("Saved %1")
                      .arg(QDir(Download->downloadDirectory()).filePath(Download->downloadFileName())));
          });
  // Qt WebEngine does not carry out a download request that its handler leaves unaccepted, so each
  // path above must either cancel or reach this call.
  Download->accept();
}

}  // namespace zova
