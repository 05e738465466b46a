/*
 * Drives real browser windows in the results, caption and default modes, calling their actions and
 * handlers directly instead of simulating a user. Results travel from a TResultPage through
 * TBrowserResultDisplay into a window, which the test then picks up with LastWindow. The result
 * display, the display info and the browser hooks are shared by the whole program, so a test that
 * replaces one with its own locals puts it back before those locals go.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTabBar>
#include <QWebEngineView>
#include <QWidget>
#include <fstream>

#include "browser/ui/browser_services.h"
#include "browser/ui/zova_browser_frm.h"
#include "browser_ui_support.h"
#include "common/version.h"
#include "platform/display_info.h"
#include "platform/recording_dialogs.h"
#include "recording_form_observer.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// Writes no file: it only notes the type and file name it was asked for. The page takes the
// exporter over, so the notes live in the test's own vector.
struct TRecordedExport : IResultPageExport {
  std::string ExportProcedureString() const override { return "Pairwise_Distances"; }
  void DoResultsExport(uint8_t Type, const std::string& File) override { Calls->push_back({Type, File}); }
  // Has no initial value and must be set before the exporter is moved into the page, since
  // DoResultsExport writes through it unchecked.
  std::vector<std::pair<uint8_t, std::string>>* Calls;
};

// A results page with its table and summary: the export asks for the output
// with the proposed name and writes through the page's exporter; the summary
// goes to a text page.
TEST(ResultWindow, ExportAndSummaryOfAResultsPage) {
  std::vector<std::pair<std::vector<std::string>, std::string>> textPages;
  TBrowserResultDisplay display([&](const std::vector<std::string>& Lines, const std::string& Title) {
    textPages.push_back({Lines, Title});
  });
  IResultDisplay* previousDisplay = SetResultDisplay(&display);
  // Declared before the window that ends up holding the exporter, so it is still there when the
  // window is freed.
  std::vector<std::pair<uint8_t, std::string>> exports;
  TResultPage page;
  page.Title = "Models Test";
  page.Html = "<p>table</p>";
  auto exporter = std::make_unique<TRecordedExport>();
  exporter->Calls = &exports;
  page.Export = std::move(exporter);
  page.Summary = {"Analysis = Pairwise distances", "Sites = 10"};
  display.ShowResultPage(std::move(page));
  // Here the test owns the window and frees it at the end; it is not closed first.
  std::unique_ptr<TZovaBrowserFrm> w(display.LastWindow());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Mode(), bmResults);
  EXPECT_EQ(w->DocumentTitle, "Models Test");
  EXPECT_EQ(w->windowTitle().toStdString(), VER_ZOVA_WIN_CAPTION_PREFIX() + ": Models Test");
  EXPECT_TRUE(w->ActionAnalysisSummary->isVisible());

  test::TTempDir dir;
  std::string proposed;
  TExportType offered = EXnone;
  BrowserHooks().DataFileNameOnly = [] { return std::string("primates"); };
  // File goes both ways: it arrives with the proposed name and leaves with the chosen one. The
  // returned type is the one that counts, so the CSV display type offered as default turns into
  // the CSV save type recorded below.
  BrowserHooks().PromptUserWriteOutput = [&](std::string& File, TExportType Default) {
    proposed = File;
    offered = Default;
    File = dir / "out.csv";
    return EXcsvSave;
  };
  w->actExportCSV->trigger();
  // The data file name, an underscore and the exporter's procedure string: "primates" + "_" +
  // "Pairwise_Distances".
  EXPECT_EQ(proposed, "primates_Pairwise_Distances");
  EXPECT_EQ(offered, EXcsvDisp);
  ASSERT_EQ(exports.size(), 1u);
  EXPECT_EQ(exports[0].first, EXcsvSave);
  EXPECT_EQ(exports[0].second, dir / "out.csv");
  // An existing file: "No" to overwriting writes nothing.
  { std::ofstream(dir / "out.csv") << "old"; }
  TScopedRecordingDialogs dialogs;
  // The prompt hook still answers out.csv, which now exists, so this reply is used up by the
  // overwrite question.
  dialogs.PushReply(mrNo);
  w->actExportExcel->trigger();
  EXPECT_EQ(offered, EXexcelDisp);
  EXPECT_EQ(exports.size(), 1u);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Caption, "Overwrite File?");
  // The hooks capture locals of this test by reference and must be cleared before those go out of
  // scope.
  BrowserHooks() = {};

  w->ActionAnalysisSummary->trigger();
  ASSERT_EQ(textPages.size(), 1u);
  EXPECT_EQ(textPages[0].second, "Analysis Summary");
  EXPECT_EQ(textPages[0].first.size(), 2u);
  // Without a summary the command says so.
  w->SetAnalysisSummary({}, true);
  w->ActionAnalysisSummaryExecute();
  // The overwrite question is still the first recorded dialog, hence the look at the last one.
  EXPECT_EQ(dialogs.Shown().back().Msg, "Cannot display the analysis summary because it does not exist in the browser");
  SetResultDisplay(previousDisplay);
}

// A screen with twice the designed density, 192 / 96 = 2, so that scaled sizes are easy to tell
// from unscaled ones.
struct TDoubleDensity : IDisplayInfo {
  std::vector<std::string> GetFontNames() const override { return {}; }
  int32_t ScreenPixelsPerInch() const override { return 192; }
  int32_t DesignedPixelsPerInch() const override { return 96; }
  uint32_t SystemColorToRGB(uint32_t) const override { return 0; }
};

// A results page shown for a workflow step is kept by the step until the
// user closes it; a caption page (it only hides) is never handed over.
TEST(ResultWindow, AWorkflowStepKeepsItsResultsPageUntilItCloses) {
  TBrowserResultDisplay display([](const std::vector<std::string>&, const std::string&) {});
  // Declared before both windows because the pages carry a plain pointer to it.
  test::TRecordingFormObserver Step;
  TResultPage caption;
  caption.Kind = TResultPageKind::rpCaption;
  caption.Html = "<p>caption</p>";
  caption.Observer = &Step;
  display.ShowResultPage(std::move(caption));
  std::unique_ptr<TZovaBrowserFrm> captionWindow(display.LastWindow());
  EXPECT_TRUE(Step.Added.empty());

  TResultPage page;
  page.Title = "Models Test";
  page.Html = "<p>table</p>";
  page.Observer = &Step;
  display.ShowResultPage(std::move(page));
  // A guarded pointer, not an owner: this window frees itself after closing, and the pointer then
  // turns null instead of dangling.
  QPointer<TZovaBrowserFrm> w = display.LastWindow();
  ASSERT_TRUE(w);
  // The step knows the window only by its IResultForm interface, so the comparisons use the
  // converted pointer, not the window's own.
  IResultForm* Form = w.data();
  ASSERT_EQ(Step.Added, std::vector<IResultForm*>{Form});
  EXPECT_TRUE(Form->IsStillOpen());
  w->hide();
  Form->BringUp();
  EXPECT_TRUE(w->isVisible());
  w->close();
  // The step hears of the closing at once, while the window object still exists; deletion waits
  // for the deferred delete event sent below.
  EXPECT_EQ(Step.Gone, std::vector<IResultForm*>{Form});
  // Freed after closing: the step is not told again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(Step.Gone.size(), 1u);
}

TEST(ResultWindow, SizesAndTheImageStrip) {
  std::unique_ptr<TZovaBrowserFrm> w(CreateNewChromiumBrowserWindow(bmCaption, nullptr, true));
  TDoubleDensity dense;
  // The density matters only while the target size is being set: 750 x 430 at a factor of 2 gives
  // 1500 x 860. The former info returns right after, as dense is a local.
  IDisplayInfo* previous = SetDisplayInfo(&dense);
  w->show();
  w->SetTargetDimensions(750, 430);
  SetDisplayInfo(previous);
  EXPECT_EQ(w->centralWidget()->size(), QSize(1500, 860));

  test::TTempDir dir;
  // Pairs of picture height and expected strip height. The strip leaves room around the small
  // picture (120 for 100) but stays lower than the tall one (500 for 600).
  for (const auto& [height, strip] : {std::pair{100, 120}, std::pair{600, 500}}) {
    QImage image(80, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    const std::string file = dir / ("picture" + std::to_string(height) + ".png");
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    w->DisplayImage(file);
    EXPECT_EQ(w->ImagePanel->height(), strip);
    EXPECT_TRUE(w->ImagePanel->isVisible());
    EXPECT_TRUE(w->SaveImageToFileAction->isVisible());
  }
  // A picture that cannot be found is reported by an exception, not by an empty strip.
  EXPECT_THROW(w->DisplayImage(dir / "none.png"), std::exception);
}

// Keys released inside a page reach the window's page-level commands.
TEST(ResultWindow, KeysInsideAPageActAsTheirCommands) {
  std::unique_ptr<TZovaBrowserFrm> w(CreateNewChromiumBrowserWindow(bmDefaultBrowser, nullptr, true));
  w->InitialTab("data:text/html,<p>1</p>");
  w->NewTab("data:text/html,<p>2</p>");
  w->NewTab("data:text/html,<p>3</p>");
  ASSERT_EQ(w->Panel()->Tabs->count(), 3);
  ASSERT_EQ(w->Panel()->Tabs->currentIndex(), 2);
  // A new tab becomes the current one, so the start is index 2 and Ctrl+Shift+Tab steps back to 1.
  // The active frame is asked for anew at each call because these commands change it.
  w->HandleChromiumKeyPress(w->ActiveFrame(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w->Panel()->Tabs->currentIndex(), 1);
  // Ctrl+W closes a tab, leaving two of the three.
  w->HandleChromiumKeyPress(w->ActiveFrame(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(w->Panel()->Tabs->count(), 2);
  // A key that is no command's shortcut does nothing.
  w->HandleChromiumKeyPress(w->ActiveFrame(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(w->Panel()->Tabs->count(), 2);
}

}  // namespace
}  // namespace zova
