/*
 * Opens browser windows for help topics and result pages, and registers the hooks for help
 * keywords and the options dialog. A caption page is turned into a TResultPage and takes the same
 * path as results, where the page kind decides the browser mode and with it the naming and
 * observer steps. The last window shown is kept in one variable that all display objects share.
 * The options dialog is reached through a forwarding object.
 */
#include "browser/ui/browser_services.h"

#include <QPointer>

#include "browser/browser_rules.h"
#include "browser/help_context.h"
#include "browser/help_files.h"
#include "browser/ui/html_options_dialog.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/file_utils.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// A QPointer turns null when its window is deleted, so LastWindow then answers nullptr instead of
// a dangling pointer.
QPointer<TZovaBrowserFrm> gLastResultWindow;

}  // namespace

TZovaBrowserFrm* ShowContextSensitiveHelp(const std::string& Topic) {
  THelpFilesManager manager;
  const std::string start = manager.GetIndexFileName();
  // CheckHelpFiles runs only when the start page is missing, so an unpacked manual costs one file
  // test.
  if (!FileExistsNotDir(start) && !manager.CheckHelpFiles()) {
    Dialogs().MessageDlg("An error occurred when extracting the ZOVA help files: " + manager.LastError,
                         TMsgDlgType::mtError, {mbOK}, 0);
    return nullptr;
  }
  TZovaBrowserFrm* w = GetHelpBrowser(HelpAddress(start, Topic));
  if (w) AddWindowToTray(w);
  return w;
}

void TBrowserResultDisplay::ShowResultPage(TResultPage Page) {
  // Any kind other than rpCaption opens as a results window.
  const TBrowserMode mode = Page.Kind == TResultPageKind::rpCaption ? bmCaption : bmResults;
  TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(mode, nullptr, false);
  w->DocumentTitle = Page.Title;
  // Named at once, before the page has loaded and reported its own title.
  if (mode == bmResults) {
    w->ResultTitle = Page.Title;
    w->setWindowTitle(QString::fromStdString(BrowserTitleChange(mode, "", Page.Title).WindowCaption));
  }
  w->SetHelpTopic(Page.HelpTopic);
  w->LoadHtmlFromString(Page.Html);
  w->SetMatrixExport(std::move(Page.Export));
  // Read before the move: the moved-from Summary could no longer tell whether there was one.
  const bool hasSummary = !Page.Summary.empty();
  w->SetAnalysisSummary(std::move(Page.Summary), hasSummary);
  // Both sizes must be positive: 600 by 0 sets no target size.
  if (Page.Width > 0 && Page.Height > 0) w->SetTargetDimensions(Page.Width, Page.Height);
  // A workflow step keeps its results window and shows it again later.
  if (Page.Observer && mode == bmResults) Page.Observer->AddResultForm(w);
  gLastResultWindow = w;
}

void TBrowserResultDisplay::ShowCaptionPage(const std::string& Html, int32_t Width, int32_t Height) {
  TResultPage page;
  page.Kind = TResultPageKind::rpCaption;
  page.Title = "Caption";
  page.Html = Html;
  page.Width = Width;
  page.Height = Height;
  ShowResultPage(std::move(page));
}

void TBrowserResultDisplay::ShowTextPage(const std::vector<std::string>& Lines, const std::string& Caption) {
  // Without a handler the page is dropped silently; calling an empty std::function would throw.
  if (FTextPage) FTextPage(Lines, Caption);
}

TZovaBrowserFrm* TBrowserResultDisplay::LastWindow() const { return gLastResultWindow; }

namespace {

// Every call makes (once) and reaches the real dialog, which then installs itself.
class TLazyHtmlOptionsDialog final : public IHtmlOptionsDialog {
 public:
  void SetProcessMessageProc(TProcessMessageReceivedProc Proc) override {
    TheHtmlOptionsDialog().SetProcessMessageProc(std::move(Proc));
  }
  void SetDomProcName(const std::string& Name) override { TheHtmlOptionsDialog().SetDomProcName(Name); }
  void HideHelpAction() override { TheHtmlOptionsDialog().HideHelpAction(); }
  void SetShowWaitAfterImport(bool Value) override { TheHtmlOptionsDialog().SetShowWaitAfterImport(Value); }
  bool IsVisible() const override { return TheHtmlOptionsDialog().IsVisible(); }
  void Show() override { TheHtmlOptionsDialog().Show(); }
  void Hide() override { TheHtmlOptionsDialog().Hide(); }
  void LoadOptionsFile(const std::string& Template, const std::string& Script, const std::string& Caption,
                       int32_t Width, int32_t Height, int32_t HelpContext) override {
    TheHtmlOptionsDialog().LoadOptionsFile(Template, Script, Caption, Width, Height, HelpContext);
  }
};

}  // namespace

void InstallLazyHtmlOptionsDialog() {
  // Static, so the address handed over stays valid until exit. A dialog already installed is kept.
  static TLazyHtmlOptionsDialog lazy;
  if (!HtmlOptionsDialog()) SetHtmlOptionsDialog(&lazy);
}

void FreeBrowserWindows() {
  // The list reads all three pointers before the first delete; deleting a null one does nothing.
  for (TZovaBrowserFrm* w : {ZovaBrowserFrm(), HelpBrowser(), FileBrowser()}) delete w;
  delete ExistingHtmlOptionsDialog();
}

void InstallHelpContextTable() {
  SetHelpContextMap([](int32_t Context) { return HelpContextTopic(Context); });
}

}  // namespace zova
