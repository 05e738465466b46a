// Large result pages: their long tables come in blocks laid out on demand,
// yet every reader of the page (copy, save as text, find, print) sees the
// whole table, and the blocks look like the one table they were cut from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <fstream>
#include <sstream>

#include "browser/long_tables.h"
#include "browser/ui/browser_services.h"
#include "browser/ui/zova_browser_frm.h"
#include "browser_ui_support.h"
#include "common/string_utils.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// Rows rows of nine columns, row K with the id "rK" and the name "taxon_K",
// under Style; about 180 bytes a row (and the title RowTitle), so 1,500 rows
// are served from memory.
std::string LongResultPage(int Rows, const std::string& Style, const std::string& TableAttrs = "",
                           const std::string& RowTitle = "") {
  std::string html = "<html><head><title>Pairwise distances</title><style>" + Style +
                     "</style></head><body><p class=\"figureTitle\">Table 1. Estimates of divergence</p><table" +
                     TableAttrs +
                     "><thead><tr><th>Taxon</th><th>d</th><th>SE</th><th>d</th><th>SE</th><th>d</th>"
                     "<th>SE</th><th>d</th><th>SE</th></tr></thead><tbody>\n";
  for (int k = 0; k < Rows; ++k) {
    html += "<tr id=\"r" + std::to_string(k) + "\"" + (RowTitle.empty() ? "" : " title=\"" + RowTitle + "\"") +
            "><td>taxon_" + std::to_string(k) + "</td>";
    for (int c = 1; c < 9; ++c) html += "<td>0." + std::to_string(100000 + (k * 7919 + c * 104729) % 900000) + "</td>";
    html += "</tr>\n";
  }
  return html + "</tbody></table><p class=\"note\">Analyses were conducted in ZOVA.</p></body></html>";
}

// The caption style sheet of result pages, and tables with borders.
const char* const CaptionStyle =
    "body{font-size:12px;background-color:#ffffff;margin-left:10px;margin-right:10px}"
    "th{border-top:2px solid black;border-bottom:1px solid black}td{padding:5px;text-align:center}"
    "table{border-collapse:collapse;width:480px;font-family:Liberation Sans}";
const char* const CollapsedGridStyle = "table,td,th{border:1px solid #404040;border-collapse:collapse}";

TZovaBrowserFrm* ShowLongPage(const std::string& Html) {
  TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmResults, nullptr, true);
  w->resize(900, 600);
  w->show();
  w->LoadHtmlFromString(Html);
  EXPECT_TRUE(test::WaitForPage(
      w->ActiveFrame(), [](const QUrl& U) { return U.scheme() == "zova"; }, 60000));
  return w;
}

std::string ToolOutput(const QString& Program, const QStringList& Args) {
  QProcess p;
  p.start(Program, Args);
  p.waitForFinished(60000);
  return p.readAllStandardOutput().toStdString();
}

std::string WholeFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Occurrences(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + 1)) ++n;
  return n;
}

TEST(LongResultPage, EveryReaderSeesTheWholeTable) {
  const int rows = 1500;
  const std::string html = LongResultPage(rows, CaptionStyle);
  ASSERT_GT(html.size(), 256u * 1024);
  std::unique_ptr<TZovaBrowserFrm> w(ShowLongPage(html));
  TBrowserFrame* frame = w->ActiveFrame();
  EXPECT_EQ(
      test::RunAndWait(frame, QStringLiteral("document.querySelectorAll('div[%1]').length").arg(PageBlockAttribute))
          .toInt(),
      rows / RowsPerBlock);

  // The same page shown whole, the way it was before it came in blocks.
  QWebEngineView whole;
  whole.resize(900, 600);
  bool loaded = false;
  QObject::connect(&whole, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
  whole.setHtml(QString::fromStdString(html));
  ASSERT_TRUE(test::WaitUntil([&] { return loaded; }, 60000));
  QString wholeText;
  bool read = false;
  whole.page()->runJavaScript("document.body.innerText", [&](const QVariant& R) {
    wholeText = R.toString();
    read = true;
  });
  ASSERT_TRUE(test::WaitUntil([&] { return read; }, 60000));
  const std::string expected = CleanupZovaCaptionText(Trim(wholeText.toStdString()));
  ASSERT_EQ(Occurrences(expected, "taxon_"), static_cast<size_t>(rows));

  // Copy and save as text read the page through the protocol.
  QGuiApplication::clipboard()->clear();
  w->actCopyToClipboardExecute();
  ASSERT_TRUE(test::WaitUntil([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 60000));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
  test::TTempDir dir;
  std::string saved;
  BrowserHooks().ChooseFile = [&](const std::string&, const std::string&, const std::string&, bool) {
    return dir / "table.txt";
  };
  BrowserHooks().OpenFileAndFocus = [&](const std::string& File, int32_t, int32_t) { saved = File; };
  w->actSaveToTextFileExecute();
  ASSERT_TRUE(test::WaitUntil([&] { return !saved.empty(); }, 60000));
  EXPECT_EQ(WholeFile(dir / "table.txt"), expected);
  BrowserHooks() = {};
  // Reading the text leaves the blocks to be laid out on demand again.
  EXPECT_EQ(test::RunAndWait(frame, QStringLiteral("getComputedStyle(document.querySelectorAll('div[%1]')[10])"
                                                   ".contentVisibility")
                                        .arg(PageBlockAttribute))
                .toString(),
            "auto");

  // Find sees rows far below the first screen: taxon_1499 and taxon_149x.
  // (A search first ends the one before, which reports no match.)
  int matches = 0;
  QObject::connect(w->ActiveTabChromium()->page(), &QWebEnginePage::findTextFinished, w.get(),
                   [&](const QWebEngineFindTextResult& R) { matches = std::max(matches, R.numberOfMatches()); });
  w->FindText("taxon_149", true);
  test::WaitUntil([&] { return matches > 0; }, 20000);
  EXPECT_EQ(matches, 11);

  // Printing keeps every row.
  const QString pdf = QString::fromStdString(dir / "table.pdf");
  int ok = -1;
  w->PrintToPdf(pdf, [&](bool Ok) { ok = Ok; });
  ASSERT_TRUE(test::WaitUntil([&] { return ok >= 0; }, 120000));
  ASSERT_EQ(ok, 1);
  const std::string printed = ToolOutput("pdftotext", {pdf, "-"});
  EXPECT_EQ(Occurrences(printed, "taxon_"), static_cast<size_t>(rows));
  EXPECT_NE(printed.find("taxon_1499"), std::string::npos);
}

// Once the page has loaded its blocks are laid out in idle time, one by one,
// and handed back to on-demand painting: the first copy then finds them laid
// out and takes about as long as any later one.
TEST(LongResultPage, BlocksAreLaidOutInIdleTimeAfterLoading) {
  const int rows = 3000;
  std::unique_ptr<TZovaBrowserFrm> w(ShowLongPage(LongResultPage(rows, CaptionStyle)));
  TBrowserFrame* frame = w->ActiveFrame();
  ASSERT_TRUE(test::WaitUntil(
      [&] { return test::RunAndWait(frame, QStringLiteral("window.zovaBlocksLaidOut === true")).toBool(); }, 60000))
      << "the idle layout never ended";
  EXPECT_EQ(test::RunAndWait(frame, QStringLiteral("Array.prototype.every.call(document.querySelectorAll('div[%1]'),"
                                                   "function(b){return getComputedStyle(b).contentVisibility=='auto'})")
                                        .arg(PageBlockAttribute))
                .toBool(),
            true)
      << "every block is back to on-demand painting";
  const auto copyMs = [&] {
    QGuiApplication::clipboard()->clear();
    QElapsedTimer t;
    t.start();
    w->actCopyToClipboardExecute();
    EXPECT_TRUE(test::WaitUntil([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 60000));
    return t.elapsed();
  };
  const qint64 first = copyMs();
  const qint64 second = copyMs();
  EXPECT_EQ(Occurrences(QGuiApplication::clipboard()->text().toStdString(), "taxon_"), static_cast<size_t>(rows));
  RecordProperty("first_copy_ms", static_cast<int>(first));
  RecordProperty("second_copy_ms", static_cast<int>(second));
  // Without the idle layout the first copy lays out every block (several
  // times the second); a margin keeps a busy machine from failing it.
  EXPECT_LT(first, 3 * second + 500) << first << " ms, then " << second << " ms";
}

// Around a cut between two blocks the page shows, pixel for pixel, what the
// whole table shows there.
TEST(LongResultPage, BlocksLookLikeTheWholeTable) {
  struct TCase {
    const char* Name;
    std::string Style;
    std::string TableAttrs;
  };
  const TCase cases[] = {
      {"the browser's own table style", "", ""},
      {"the caption style sheet", CaptionStyle, ""},
      {"a bordered table with cell spacing", "", " border=\"1\" cellspacing=\"3\""},
      {"collapsed cell borders", CollapsedGridStyle, ""},
  };
  // Few rows (three blocks) with long titles keep the whole table quick to lay out.
  const std::string title(700, 't');
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string html = LongResultPage(300, c.Style, c.TableAttrs, title);
    std::unique_ptr<TZovaBrowserFrm> w(ShowLongPage(html));
    QWebEngineView* split = w->ActiveTabChromium();
    QWebEngineView whole;
    whole.resize(split->size());
    whole.show();
    bool loaded = false;
    QObject::connect(&whole, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    whole.setHtml(QString::fromStdString(html));
    ASSERT_TRUE(test::WaitUntil([&] { return loaded; }, 60000));
    const auto run = [](QWebEngineView* View, const QString& Script) {
      QVariant result;
      bool done = false;
      View->page()->runJavaScript(Script, [&](const QVariant& R) {
        result = R;
        done = true;
      });
      test::WaitUntil([&] { return done; }, 60000);
      return result;
    };
    for (const char* row : {"r95", "r195"}) {
      // Both pages go to the same whole-pixel offset: the row's place in the whole table.
      const int top = run(&whole, QStringLiteral("Math.floor(document.getElementById('%1').getBoundingClientRect().top"
                                                 " + window.scrollY)")
                                      .arg(row))
                          .toInt();
      const QString scroll = QStringLiteral("window.scrollTo(0, %1);").arg(top);
      // Both pages are compared left of their scroll bars, which differ in
      // length while the blocks below have not been laid out.
      const int width = split->width() - 30, height = split->height();
      int wrong = -1;
      const auto differ = [&] {
        run(split, scroll);
        run(&whole, scroll);
        const QImage a = split->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage b = whole.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (a.size() != b.size()) return -1;
        int n = 0, dark = 0;
        for (int y = 0; y < static_cast<int>(height * a.devicePixelRatio()); ++y)
          for (int x = 0; x < static_cast<int>(width * a.devicePixelRatio()); ++x) {
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            dark += qGray(a.pixel(x, y)) < 128 ? 1 : 0;
          }
        return dark > 0 ? n : -1;
      };
      EXPECT_TRUE(test::WaitUntil([&] { return (wrong = differ()) == 0; }, 20000))
          << "at " << row << ": " << wrong << " pixels differ";
    }
  }
}

}  // namespace
}  // namespace zova
