/*
 * Drives real browser windows through the Qt event loop and checks what the user ends up with:
 * clipboard text, saved files, printed pages, pixels, tabs and the requests that reach a local
 * server. A test typically opens a window, serves events with WaitUntil or WaitForPage because
 * loading, scripts and saving finish later, and then asks the page itself through RunAndWait. The
 * browser hooks, the clipboard and the NCBI site address belong to the whole process. Tests that
 * replace hooks or that address therefore set them back at their end, and the copy test clears the
 * clipboard before it starts. Waits look for a positive sign; where a test expects that nothing
 * happens, it pauses for a fixed time first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QWebEngineView>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser/browser_rules.h"
#include "browser/help_context.h"
#include "browser/help_files.h"
#include "browser/html_options.h"
#include "browser/local_pages.h"
#include "browser/ui/browser_services.h"
#include "browser/ui/browser_setup.h"
#include "browser/ui/html_options_dialog.h"
#include "browser/ui/zova_browser_frm.h"
#include "browser/web_links.h"
#include "browser_ui_support.h"
#include "common/private_files.h"
#include "data/sequence_list.h"
#include "platform/display_info.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Binary mode leaves line ends untouched, so comparisons are byte for byte. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns standard output only. A program that cannot be started gives an empty string, so a
// missing tool shows up as a failed search in the caller.
std::string RunTool(const QString& Program, const QStringList& Args) {
  QProcess p;
  p.start(Program, Args);
  p.waitForFinished(20000);
  return p.readAllStandardOutput().toStdString();
}

// A fresh window of Mode with Html shown; the window is deleted by the caller.
TZovaBrowserFrm* ShowHtml(TBrowserMode Mode, const std::string& Html) {
  TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(Mode, nullptr, true);
  w->resize(640, 480);
  w->show();
  w->LoadHtmlFromString(Html);
  // Html has to be short enough for a data address: a page served from memory has the scheme
  // "zova", and this wait would run out. EXPECT is used because ASSERT cannot return from a
  // function that yields a value, so the window is handed back even after a failed load.
  EXPECT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) { return U.scheme() == "data"; }));
  return w;
}

TEST(BrowserWindow, ACaptionsTextIsReadBackThroughThePage) {
  std::unique_ptr<TZovaBrowserFrm> w(
      ShowHtml(bmCaption,
               "<html><head><title>Table 1</title></head><body><h1>Table 1.</h1>"
               "<p>Estimates of   evolutionary divergence</p><p>  between sequences </p></body></html>"));
  EXPECT_EQ(w->windowTitle(), "ZOVA Caption Expert: Table 1");
  EXPECT_EQ(w->CaptionTitle(), "Table 1");
  // With the clipboard emptied first, any text found in it below must come from this copy.
  QGuiApplication::clipboard()->clear();
  w->actCopyToClipboardExecute();
  ASSERT_TRUE(test::WaitUntil([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "Table 1.\nEstimates of evolutionary divergence\nbetween sequences\n");

  // Save to text: the proposed name, the file written, then shown in the editor.
  test::TTempDir dir;
  // The hooks below write into these strings by reference, so the hooks must be replaced before
  // the strings go out of scope.
  std::string proposed, opened;
  BrowserHooks().ChooseFile = [&](const std::string&, const std::string&, const std::string& Name, bool) {
    proposed = Name;
    return dir / "caption.txt";
  };
  // This call serves as the end signal of the save: the test reads the file only once the editor
  // has been asked to open it.
  BrowserHooks().OpenFileAndFocus = [&](const std::string& File, int32_t, int32_t) { opened = File; };
  w->actSaveToTextFileExecute();
  ASSERT_TRUE(test::WaitUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(proposed, "Caption.txt");
  EXPECT_EQ(ReadFile(dir / "caption.txt"), "Table 1.\nEstimates of evolutionary divergence\nbetween sequences\n");
  BrowserHooks() = {};
}

// A result page shows the user's data (sequence and file names). Even
// markup that slipped through its escaping runs no script and loads nothing:
// the page's policy lets nothing in from outside and runs only scripts the
// program brought. Both the short page (a data address) and the long one
// (served from memory, whose block-joining script must still run) are held
// to it.
TEST(BrowserWindow, GeneratedPagesRunNoScriptAndLoadNothingTheyDidNotBring) {
  test::TStandInServer server;
  // The image has an empty body, so even if it were fetched it could not be decoded and its
  // onerror handler would be due.
  server.Answers["/x.png"] = {"image/png", "", ""};
  server.Answers["/s.js"] = {"text/javascript", "document.title='remote script';", ""};
  // Three ways in, each setting a different title: an event handler, an inline script and a remote
  // script. A title other than "Kept" therefore tells which one ran.
  const std::string hostile = "<img src=\"" + server.Url().toStdString() +
                              "/x.png\" onerror=\"document.title='handler'\">"
                              "<script>document.title='inline'</script><script src=\"" +
                              server.Url().toStdString() + "/s.js\"></script>";
  std::string longRows;
  // About 43 bytes a row, so 8000 rows make roughly 340,000 bytes; the assertion on
  // MaxDataUrlLength below confirms that this is long enough to be served from memory.
  for (int k = 0; k < 8000; ++k) longRows += "<tr><td>taxon_" + std::to_string(k) + "</td><td>0.1234</td></tr>";
  const std::string pages[] = {"<html><head><title>Kept</title></head><body><p>Name: " + hostile + "</p></body></html>",
                               "<html><head><title>Kept</title></head><body><p>Name: " + hostile + "</p><table>" +
                                   longRows + "</table></body></html>"};
  for (const std::string& html : pages) {
    std::unique_ptr<TZovaBrowserFrm> w(CreateNewChromiumBrowserWindow(bmResults, nullptr, true));
    w->resize(640, 480);
    w->show();
    w->LoadHtmlFromString(html);
    TBrowserFrame* f = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
      // The frame is looked up again on every poll, and the last one found stays in f for the
      // checks after the wait.
      f = w->ActiveFrame();
      return f && f->LoadCount > 0 && !f->BrowserIsLoading();
    }));
    // Nothing announces a script that did not run or a request that was not made, so this gives
    // either one time to show itself.
    QTest::qWait(300);
    EXPECT_EQ(test::RunAndWait(f, "document.title").toString(), "Kept") << html.size();
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(server.Requests.empty()) << server.Requests.front();
    // Comparing addresses works because html is a reference into pages; with a copy this branch
    // would never be entered.
    if (&html == &pages[1]) {
      // The long page's own script joined its blocks (it adds a style sheet).
      ASSERT_GT(html.size(), MaxDataUrlLength);
      EXPECT_EQ(f->Chromium1->url().scheme(), "zova");
      EXPECT_GE(test::RunAndWait(f, "document.querySelectorAll('head style').length").toInt(), 1);
    }
  }
}

// A window asked for a page size before it was ever shown (the caption
// window) gets that page area, not one swollen by the sizes its widgets had
// before their first layout: it stays within the screen.
TEST(BrowserWindow, ATargetSizeBeforeTheFirstShowIsThePagesSize) {
  std::unique_ptr<TZovaBrowserFrm> w(CreateNewChromiumBrowserWindow(bmCaption, nullptr, true));
  w->SetTargetDimensions(300, 200);
  const int width = ScaledToScreen(300, DisplayInfo().ScreenPixelsPerInch(), DisplayInfo().DesignedPixelsPerInch());
  const int height = ScaledToScreen(200, DisplayInfo().ScreenPixelsPerInch(), DisplayInfo().DesignedPixelsPerInch());
  w->show();
  // The size is read only after the window is exposed, when the first layout has been done.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  // The target is the page area, so the central widget is measured; the size of the whole window
  // is printed only to help explain a failure.
  EXPECT_EQ(w->centralWidget()->size(), QSize(width, height))
      << w->size().width() << "x" << w->size().height();
}

TEST(BrowserWindow, LoadingIntoAnExistingTabWaitsForItsPage) {
  std::unique_ptr<TZovaBrowserFrm> w(ShowHtml(bmResults, "<p>first</p>"));
  TBrowserFrame* frame = w->ActiveFrame();
  // The first page has already raised LoadCount, so the second is recognised by a count above this
  // one. WaitForPage asks only for a count above zero and could be satisfied by the first page.
  const int loads = frame->LoadCount;
  w->LoadHtmlFromString("<p>second</p>");
  // The address waits for the page's answer; the second page then comes.
  EXPECT_FALSE(w->PendingUrl().empty());
  EXPECT_EQ(frame->LoadCount, loads);
  ASSERT_TRUE(test::WaitUntil([&] { return frame->LoadCount > loads && !frame->BrowserIsLoading(); }));
  EXPECT_EQ(test::RunAndWait(frame, "document.body.innerText").toString(), "second");
  // Neither page has a title, so the caption is the bare "Results" with nothing after it.
  EXPECT_EQ(w->windowTitle(), "Results");
}

// A page too large for a data address is served from memory with every row
// (and hidden copies of a few, which size the columns of its blocks).
TEST(BrowserWindow, LargePagesShowWhole) {
  std::string html = "<html><head><title>Big</title></head><body><table>";
  // Counts the rows as they are added: names run from taxon_0 to taxon_(rows-1), and rows ends as
  // the exact number the page must show.
  int rows = 0;
  while (html.size() < 600 * 1024) html += "<tr><td>taxon_" + std::to_string(rows++) + "</td><td>0.1234</td></tr>";
  html += "</table></body></html>";
  std::unique_ptr<TZovaBrowserFrm> w(CreateNewChromiumBrowserWindow(bmResults, nullptr, true));
  w->LoadHtmlFromString(html);
  ASSERT_TRUE(test::WaitUntil([&] {
    TBrowserFrame* f = w->ActiveFrame();
    return f && f->LoadCount > 0 && !f->BrowserIsLoading() &&
           test::RunAndWait(f, "document.querySelectorAll('tr:not([aria-hidden])').length").toInt() == rows;
  }));
  EXPECT_EQ(w->ActiveFrame()->Chromium1->url().scheme(), "zova");
  EXPECT_EQ(test::RunAndWait(w->ActiveFrame(), "document.title").toString(), "Big");
  // The window hands back the text it was given, without the blocks and hidden rows added for
  // display.
  EXPECT_EQ(w->HtmlText(), html);
}

TEST(BrowserWindow, PrintsToPdf) {
  std::unique_ptr<TZovaBrowserFrm> w(
      ShowHtml(bmCaption, "<html><body><h1>Figure legend</h1><p>Neighbor-joining tree of 12 taxa.</p></body></html>"));
  test::TTempDir dir;
  const QString pdf = QString::fromStdString(dir / "caption.pdf");
  // -1 means the callback has not run yet. It then stores 0 or 1, so a failed print also ends the
  // wait and is reported by the assertion on 1.
  int ok = -1;
  w->PrintToPdf(pdf, [&](bool Ok) { ok = Ok; });
  ASSERT_TRUE(test::WaitUntil([&] { return ok >= 0; }));
  ASSERT_EQ(ok, 1);
  const std::string text = RunTool("pdftotext", {pdf, "-"});
  EXPECT_NE(text.find("Figure legend"), std::string::npos) << text;
  EXPECT_NE(text.find("Neighbor-joining tree of 12 taxa."), std::string::npos) << text;
  const std::string info = RunTool("pdfinfo", {pdf});
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  // "Pages:" is six characters long, and stoi skips the blanks that follow it, so "Pages:   1"
  // gives 1.
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
}

// The grabbed page equals, pixel by pixel, the picture its layout describes:
// a red square and a blue square side by side on white.
TEST(BrowserWindow, APageGrabbedToPngShowsWhatItDraws) {
  std::unique_ptr<TZovaBrowserFrm> w(
      ShowHtml(bmResults,
               "<html><body style='margin:0;background:#fff'>"
               "<div style='position:absolute;left:0;top:0;width:100px;height:100px;background:rgb(255,0,0)'></div>"
               "<div style='position:absolute;left:100px;top:0;width:100px;height:100px;background:rgb(0,0,255)'></div>"
               "</body></html>"));
  QWebEngineView* view = w->ActiveTabChromium();
  ASSERT_TRUE(view);
  // Converting to RGB32 gives opaque pixels that compare directly with qRgb values.
  const auto grab = [&] { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  // A finished load does not mean the page has been painted, so it is grabbed again until the blue
  // square appears.
  ASSERT_TRUE(test::WaitUntil([&] { return grab().pixel(150, 50) == qRgb(0, 0, 255); }));
  test::TTempDir dir;
  const QString png = QString::fromStdString(dir / "page.png");
  ASSERT_TRUE(grab().save(png));
  const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
  const qreal dpr = view->devicePixelRatioF();
  // Keeps the loop below within the image's width. Grabs are in device pixels: at a ratio of 1.5
  // the squares are 150 pixels wide and the compared area is 360 by 180.
  ASSERT_GE(image.width(), 240 * dpr);
  int wrong = 0;
  for (int y = 0; y < static_cast<int>(120 * dpr); ++y)
    for (int x = 0; x < static_cast<int>(240 * dpr); ++x) {
      // At a ratio of 1, row 0 is red for x from 0 to 99, blue from 100 to 199 and white from 200
      // on; from y = 100 down everything is white.
      const QRgb expected = y < 100 * dpr ? (x < 100 * dpr   ? qRgb(255, 0, 0)
                                             : x < 200 * dpr ? qRgb(0, 0, 255)
                                                             : qRgb(255, 255, 255))
                                          : qRgb(255, 255, 255);
      if (image.pixel(x, y) != expected) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(BrowserWindow, TabsWindowsAndEventsOfInactiveTabs) {
  // Held by a plain pointer because the second call below returns the same window; two owners
  // would delete it twice.
  TZovaBrowserFrm* first = CreateNewChromiumBrowserWindow(bmBrowser, nullptr, true);
  first->InitialTab("data:text/html,<title>one</title>");
  TZovaBrowserFrm* again = CreateNewChromiumBrowserWindow(bmBrowser, nullptr, true);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, ZovaBrowserFrm());
  // The second call added a tab to the existing window and made it the active one.
  ASSERT_EQ(first->Panel()->Tabs->count(), 2);
  EXPECT_EQ(first->Panel()->ActiveTabIndex(), 1);
  // Ctrl+Tab on the last tab wraps to the first.
  first->actTabRight->trigger();
  EXPECT_EQ(first->Panel()->Tabs->currentIndex(), 0);
  // A title from the tab that is not active changes nothing.
  TBrowserTab* inactive = first->Panel()->TabAtIndex(1);
  const QString caption = first->windowTitle();
  first->TitleChange(inactive->BrowserFrame, "from the other tab");
  EXPECT_EQ(first->windowTitle(), caption);
  first->TitleChange(first->ActiveFrame(), "Active");
  EXPECT_EQ(first->windowTitle(), "ZOVA Web Browser: Active");
  // Closing every tab leaves no active browser.
  EXPECT_TRUE(first->CloseAllTabs());
  EXPECT_EQ(first->Panel()->TabCount(), 0);
  EXPECT_EQ(first->ActiveTabChromium(), nullptr);
  // Deleting the window must also clear the shared pointer that ZovaBrowserFrm() returns, or the
  // next caller would get a dangling one.
  delete first;
  EXPECT_EQ(ZovaBrowserFrm(), nullptr);
}

TEST(BrowserWindow, ClosingHidesCaptionsAndFreesTheOthers) {
  // A QPointer turns null when its window is destroyed, which lets the test tell hidden from
  // deleted.
  QPointer<TZovaBrowserFrm> caption = ShowHtml(bmCaption, "<p>legend</p>");
  caption->close();
  // Serves events for a moment, so that a deletion put off to the event loop would have happened
  // by now.
  QTest::qWait(50);
  ASSERT_TRUE(caption);
  EXPECT_FALSE(caption->isVisible());
  EXPECT_TRUE(caption->ActiveFrame());  // shown again, the page is still there
  // Closing only hid the caption window, so the test has to delete it itself.
  delete caption.data();
  QPointer<TZovaBrowserFrm> results = ShowHtml(bmResults, "<p>table</p>");
  results->close();
  EXPECT_TRUE(test::WaitUntil([&] { return results.isNull(); }));
}

TEST(BrowserWindow, OfflineTheTabSaysTheSiteCannotBeReached) {
  quint16 port = 0;
  {
    // The server listens on a free port picked by the system and is destroyed at the end of this
    // block. The port number is then known to have no listener, and connecting to it fails
    // quickly.
    test::TStandInServer gone;
    port = gone.serverPort();
  }
  TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmDefaultBrowser, nullptr, true);
  std::unique_ptr<TZovaBrowserFrm> owner(w);
  w->InitialTab(QStringLiteral("http://127.0.0.1:%1/nucleotide").arg(port));
  TBrowserFrame* frame = w->ActiveFrame();
  ASSERT_TRUE(test::WaitUntil([&] {
    // A poll can arrive while the document has no body yet; the script then answers with an empty
    // string instead of raising an error.
    return test::RunAndWait(frame, "document.body ? document.body.innerText : ''")
        .toString()
        .contains("Browser Load Error");
  }));
  const QString asked = QStringLiteral("http://127.0.0.1:%1/nucleotide").arg(port);
  const QString text = test::RunAndWait(frame, "document.body.innerText").toString();
  EXPECT_TRUE(text.contains("cannot be reached")) << text.toStdString();
  // The address bar keeps the address asked for, not the error page's own data address.
  ASSERT_TRUE(test::WaitUntil([&] { return w->edAddress->text() == asked; })) << w->edAddress->text().toStdString();
  EXPECT_EQ(frame->BrowserAddress(), asked);

  // Offline, the plain page names that address.
  frame->ShowLoadErrorPage(QString::fromStdString(NoNetworkPage(-105, asked.toStdString())), asked);
  ASSERT_TRUE(test::WaitUntil([&] {
    return test::RunAndWait(frame, "document.body ? document.body.innerText : ''").toString().contains("No network");
  }));
  EXPECT_TRUE(test::RunAndWait(frame, "document.body.innerText").toString().contains(asked));
  EXPECT_EQ(w->edAddress->text(), asked);
}

TEST(BrowserWindow, WebQueriesGoToTheHostsOfTheSettings) {
  test::TStandInServer ncbi;
  ncbi.Answers["/entrez/query.fcgi"].Body = "<html><body><pre>record</pre></body></html>";
  // Set before the query is made, so that ShowGene builds its address on the local server.
  SetNcbiSiteUrl(ncbi.Url().toStdString());
  std::unique_ptr<TZovaBrowserFrm> w(CreateNewChromiumBrowserWindow(bmDefaultBrowser, nullptr, true));
  w->InitialTab("data:text/html,<p>start</p>");
  ASSERT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) { return U.scheme() == "data"; }));
  w->ShowGene("AB000001 AB000002", true);
  ASSERT_TRUE(test::WaitUntil([&] { return !ncbi.Requests.empty(); }));
  // Requests keeps the query string, while Answers is matched on the part before the "?". Both
  // accession numbers travel in one list_uids value, with the space between them written as %20.
  EXPECT_EQ(ncbi.Requests[0],
            "/entrez/query.fcgi?cmd=Retrieve&db=nucleotide&list_uids=AB000001%20AB000002&dopt=GenBank");
  // The local server ends with this test, so its address must not stay in the setting for later
  // tests.
  SetNcbiSiteUrl("");
}

// Local pages are served from their own folder and cannot read other files.
TEST(BrowserWindow, LocalPagesNeverReadOtherLocalFiles) {
  test::TTempDir dir;
  fs::create_directories(dir.Path() / "pages");
  // These streams are temporaries that close at the end of their statements, so the files are
  // complete on disk before the page is opened.
  std::ofstream(dir / "secret.txt") << "secret";
  std::ofstream(dir / "pages/side.txt") << "beside";
  // The page tries three reads: an absolute file address, a path up into the parent folder and a
  // file beside it. The results go into the title separated by "|", with "blocked" for a read that
  // throws, so the test can see them from outside.
  std::ofstream(dir / "pages/page.htm")
      << "<html><body><script>"
         "function get(u){try{var x=new XMLHttpRequest();x.open('GET',u,false);x.send();return x.responseText;}"
         "catch(e){return 'blocked';}}"
         "document.title=get('" +
             QUrl::fromLocalFile(QString::fromStdString(dir / "secret.txt")).toString().toStdString() +
             "')+'|'+get('../secret.txt')+'|'+get('side.txt');"
             "</script></body></html>";
  TZovaBrowserFrm* w = ShowFileInBrowser(dir / "pages/page.htm", "");
  ASSERT_TRUE(w);
  std::unique_ptr<TZovaBrowserFrm> owner(w);
  ASSERT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) { return U.path().endsWith("page.htm"); }));
  const QString title = test::RunAndWait(w->ActiveFrame(), "document.title").toString();
  // Only the contents of the files are looked for, so a read that throws and one that returns
  // nothing both pass.
  EXPECT_FALSE(title.contains("secret")) << title.toStdString();
  EXPECT_FALSE(title.contains("beside")) << title.toStdString();
  EXPECT_TRUE(FileIsOpenInFileBrowser(dir / "pages/page.htm"));
}

TEST(BrowserWindow, DownloadsAreSavedWhereTheUserSaysAndNotOpened) {
  test::TStandInServer site;
  // The attachment header makes this a download instead of a page to show. The server joins extra
  // headers in as they stand, so the text must carry its own line end.
  site.Answers["/data.fas"] = {"application/octet-stream", ">a\nACGT\n",
                               "Content-Disposition: attachment; filename=\"data.fas\"\r\n"};
  test::TTempDir dir;
  std::string asked;
  BrowserHooks().ChooseFile = [&](const std::string&, const std::string&, const std::string& Name, bool Save) {
    asked = Name;
    EXPECT_TRUE(Save);
    return dir / "kept.fas";
  };
  std::unique_ptr<TZovaBrowserFrm> w(CreateNewChromiumBrowserWindow(bmDefaultBrowser, nullptr, true));
  w->InitialTab(site.Url() + "/data.fas");
  // The contents are compared as well as the file's existence, because a file can exist before all
  // of it has been written.
  ASSERT_TRUE(
      test::WaitUntil([&] { return fs::exists(dir / "kept.fas") && ReadFile(dir / "kept.fas") == ">a\nACGT\n"; }));
  EXPECT_TRUE(asked.ends_with("data.fas")) << asked;
  // Leaves time for a tab to open on the finished file, which the count below would then reveal.
  QTest::qWait(200);
  EXPECT_EQ(w->Panel()->Tabs->count(), 1);  // no tab opened on the file
  // The hook refers to asked and dir, so it is removed before they are destroyed.
  BrowserHooks() = {};
}

}  // namespace
}  // namespace zova
