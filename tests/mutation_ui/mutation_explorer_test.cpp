// The mutation explorer against a stand-in HTTPS service on 127.0.0.1: a
// query file goes up in chunks and its predictions fill the grid; gene
// searches, errors, time-outs, a cancel and closing under a running upload.
// With ZOVA_SCREENSHOT_DIR set the window is photographed:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" test_mutation_ui

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "loopback_https_server.h"
#include "mutation/mutation_service.h"
#include "mutation/mutation_test_support.h"
#include "mutation/query_file.h"
#include "mutation/ui/mutation_detail_view.h"
#include "mutation/ui/mutation_dialogs.h"
#include "mutation/ui/mutation_explorer_form.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using test::MutationFixture;
using test::ReadAll;

using test::TLoopbackHttpsServer;
using test::TTempDir;

class MutationExplorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FServer.SaveCertificate((FDir.Path() / "ca.pem").string());
    SetMutationServiceOverride({FServer.BaseUrl(), (FDir.Path() / "ca.pem").string()});
    FServer.Script("/ZOVA-MD/uploader.php", {200, ReadAll(MutationFixture("reply.csv"))});
    FServer.Script("/ZOVA-MD/searchForSeq.php", {200, ReadAll(MutationFixture("gene_search_reply.xml"))});
  }
  void TearDown() override { SetMutationServiceOverride({}); }
  std::string Query(const std::string& Name, int Lines) {
    std::string text;
    for (int i = 0; i < Lines; ++i) text += "np_000050 " + std::to_string(76 + i % 50) + " K\n";
    const std::string f = (FDir.Path() / Name).string();
    std::ofstream(f, std::ios::binary) << text;
    return f;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> r;
    for (const auto& d : FDialogs.Shown()) r.push_back(d.Msg);
    return r;
  }
  static void Photograph(QWidget& W, const std::string& Name) {
    const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
    if (!dir) return;
    W.show();
    QTest::qWait(200);
    W.grab().save(QString::fromStdString(std::string(dir) + "/" + Name));
  }
  TTempDir FDir;
  TLoopbackHttpsServer FServer;
  TScopedRecordingDialogs FDialogs;
};

size_t Posts(const TLoopbackHttpsServer& S) {
  size_t n = 0;
  for (const auto& r : S.Requests()) n += r.rfind("POST /ZOVA-MD/uploader.php", 0) == 0;
  return n;
}

TEST_F(MutationExplorerTest, AQueryReachesTheServiceAndShowsItsPredictions) {
  const std::string query = Query("site.txt", 1500);
  {
    TMutationExplorerForm w;
    w.ImportDataQueryFileDirect(query);
    // Two chunks of the query, four predictions in each reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.QueryRunning(); }, 10000)) << testing::PrintToString(Messages());
    EXPECT_EQ(w.NumMutations(), 8);
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
    EXPECT_EQ(w.StatusText(0), "  Request completed");
    EXPECT_EQ(w.StatusText(1), "Displaying 8 prediction(s)   ");
    EXPECT_EQ(Posts(FServer), 2u);
    EXPECT_EQ(w.PageControl()->currentIndex(), 1);
    EXPECT_EQ(w.PredictionsGrid()->model()->data(w.PredictionsGrid()->model()->index(0, 0)).toString(), "rs1000  ");
    ASSERT_TRUE(w.DetailView());
    EXPECT_EQ(w.DetailView()->CellText(1, 2), "rs1000  ");
    EXPECT_EQ(w.DetailView()->CellText(29, 2), "76  ");
    // Find walks the rows; export writes the chosen kind.
    w.FindTerm("rs1002");
    EXPECT_EQ(w.PredictionsGrid()->currentIndex().row(), 2);
    w.ExportExcel((FDir.Path() / "table.xlsx").string());
    EXPECT_TRUE(std::filesystem::exists(FDir.Path() / "table.xlsx"));
    EXPECT_FALSE(std::filesystem::exists(FDir.Path() / "table.xls"));
    w.resize(1019, 664);
    Photograph(w, "mutation_explorer_predictions.png");
    Photograph(*w.DetailView(), "mutation_detail_view.png");
    // A second query appends below the first.
    w.ImportDataQueryFileDirect(Query("again.txt", 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.QueryRunning(); }, 10000));
    EXPECT_EQ(w.NumMutations(), 12);
    EXPECT_EQ(w.PredictionsGrid()->currentIndex().row(), 8);
    w.ClearTableActionExecute();
    EXPECT_EQ(w.NumMutations(), 0);
    EXPECT_EQ(w.StatusText(0), "  Table Cleared");
  }
  // The file given by the direct route goes with the window.
  EXPECT_FALSE(std::filesystem::exists(query));
}

TEST_F(MutationExplorerTest, InvalidLinesAndErrorRepliesAreNamed) {
  TMutationExplorerForm w;
  std::ofstream(FDir.Path() / "bad.txt") << "NP_1,1,A\nNP_1,x,A\n";
  w.ImportQueryFile((FDir.Path() / "bad.txt").string());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("Invalid data at line: 2\n \nNP_1,x,A"), std::string::npos);
  EXPECT_EQ(Posts(FServer), 0u);

  FDialogs.Clear();
  FServer.Script("/ZOVA-MD/uploader.php", {200, "ERROR: \"unknown peptide\"\n"});
  w.ImportQueryFile(Query("q.txt", 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.QueryRunning(); }, 10000));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Oops! The ZOVA-MD server returned an error message instead of results: UNKNOWN PEPTIDE\"");
  EXPECT_EQ(w.NumMutations(), 0);
  EXPECT_TRUE(w.Action("ImportQueryDataFileAction")->isEnabled());

  FDialogs.Clear();
  FServer.Script("/ZOVA-MD/uploader.php", {500, "down"});
  w.ImportQueryFile(Query("q2.txt", 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.QueryRunning(); }, 10000));
  ASSERT_GE(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("An error has occurred when retrieving prediction results from the server: "),
            std::string::npos);
  EXPECT_FALSE(w.Progress()->isVisible());
}

TEST_F(MutationExplorerTest, WithoutAServiceAddressNothingIsSent) {
  SetMutationServiceOverride({});
  TMutationExplorerForm w;
  w.ImportDataQueryFileDirect(Query("q.txt", 3));
  w.SearchEdit()->setText("brca");
  w.SearchBtnClick();
  EXPECT_FALSE(w.QueryRunning());
  const auto m = Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NE(m[0].find("The variant-diagnosis service address is not set"), std::string::npos);
  // It names the settings file where the address goes, in full.
  const std::string settings = MutationServiceSettings().SettingsFile;
  ASSERT_FALSE(settings.empty());
  EXPECT_EQ(settings.front(), '/');
  EXPECT_NE(m[0].find("section of " + settings + "."), std::string::npos) << m[0];
  EXPECT_TRUE(FServer.Requests().empty());
}

TEST_F(MutationExplorerTest, GeneSearchFillsTheGridAndTimesOut) {
  TMutationExplorerForm w;
  w.SearchEdit()->setText("brca");
  w.SearchBtnClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.GeneGrid()->rowCount() == 2; }, 10000));
  EXPECT_EQ(w.GeneGrid()->item(0, 0)->text(), "BRCA2");
  EXPECT_EQ(w.GeneGrid()->item(1, 3)->text(), "Diagnose Variant");
  EXPECT_EQ(w.StatusText(1), "Displaying 2 result(s)  ");
  EXPECT_NE(FServer.Requests()[0].find("GET /ZOVA-MD/searchForSeq.php?geneorfunc=BRCA HTTP"), std::string::npos);
  Photograph(w, "mutation_explorer_gene_search.png");

  w.SearchEdit()->setText("AB");
  w.SearchBtnClick();
  EXPECT_EQ(Messages().back(), "Search term must have at least 4 characters");
  EXPECT_EQ(FServer.Requests().size(), 1u);

  FServer.Script("/ZOVA-MD/searchForSeq.php", {200, "", true});
  w.SetGeneSearchTimeout(400);
  w.SearchEdit()->setText("slow gene");
  w.SearchBtnClick();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Messages().back() == "Gene search timed Out: the server has not responded"; }, 5000));
  EXPECT_EQ(w.GeneGrid()->rowCount(), 0);
  // Cancel on the progress window ends a search at once, without a message.
  FDialogs.Clear();
  w.SetGeneSearchTimeout(20000);
  w.SearchBtnClick();
  EXPECT_FALSE(w.Action("ImportQueryDataFileAction")->isEnabled());  // searching
  emit w.Progress()->canceled();
  EXPECT_TRUE(w.Action("ImportQueryDataFileAction")->isEnabled());
  QTest::qWait(300);
  EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
}

TEST_F(MutationExplorerTest, CancelStopsTheUploadAndClosingWaitsForTheWorker) {
  FServer.Script("/ZOVA-MD/uploader.php", {200, "", true});
  {
    TMutationExplorerForm w;
    w.ImportDataQueryFileDirect(Query("q.txt", 2500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Posts(FServer) == 1; }, 5000));
    const auto start = std::chrono::steady_clock::now();
    emit w.Progress()->canceled();  // the Cancel button
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.QueryRunning(); }, 5000));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
    EXPECT_EQ(Posts(FServer), 1u);
    EXPECT_EQ(w.NumMutations(), 0);
    EXPECT_EQ(w.StatusText(0), "  Cancelled - cleaned up thread pool");
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
  }
  {
    // Destroyed while the worker waits on the service: it is stopped and joined first.
    auto w = std::make_unique<TMutationExplorerForm>();
    w->ImportDataQueryFileDirect(Query("q2.txt", 10));
    QTest::qWait(300);  // chunked; the upload waits on the busy service
    ASSERT_TRUE(w->QueryRunning());
    const auto start = std::chrono::steady_clock::now();
    w.reset();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
    QTest::qWait(50);  // queued hand-overs find no window and do nothing
  }
}

TEST_F(MutationExplorerTest, ActionsFollowThePageAndThePrecision) {
  TMutationExplorerForm w;
  auto enabled = [&](const char* Name) { return w.Action(Name)->isEnabled(); };
  w.ImportDataQueryFileDirect(Query("q.txt", 12));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.QueryRunning(); }, 10000));
  ASSERT_EQ(w.NumMutations(), 4);
  // The gene search page: no export, find, clear, best fit, select all or copy.
  w.PageControl()->setCurrentIndex(0);
  for (const char* n : {"ExportExcelAction", "ExportCsvAction", "FindAction", "FindNextAction", "ClearTableAction",
                        "BestFitColsAction", "SelectAllAction", "CopyAction"})
    EXPECT_FALSE(enabled(n)) << n;
  for (const char* n : {"IncreasePrecisionAction", "DecreasePrecisionAction", "ImportQueryDataFileAction"})
    EXPECT_TRUE(enabled(n)) << n;
  EXPECT_EQ(w.StatusText(1), "Displaying 0 query result(s)   ");
  w.PageControl()->setCurrentIndex(1);
  EXPECT_EQ(w.StatusText(1), "Displaying 4 prediction(s)   ");
  for (const char* n : {"ExportExcelAction", "FindAction", "SelectAllAction", "CopyAction"})
    EXPECT_TRUE(enabled(n)) << n;
  // Precision stops at 10 and at 0.
  for (int i = 0; i < 12; ++i) w.IncreasePrecision();
  EXPECT_EQ(w.Precision(), 10);
  EXPECT_FALSE(enabled("IncreasePrecisionAction"));
  EXPECT_EQ(w.PredictionsGrid()->model()->data(w.PredictionsGrid()->model()->index(0, 13)).toString().toStdString(),
            "0.8097400000  ");
  for (int i = 0; i < 12; ++i) w.DecreasePrecision();
  EXPECT_EQ(w.Precision(), 0);
  EXPECT_FALSE(enabled("DecreasePrecisionAction"));
  EXPECT_TRUE(enabled("IncreasePrecisionAction"));
  // Copy: the selected rows, tab-delimited, without the header.
  w.PredictionsGrid()->selectRow(1);
  w.CopyActionExecute();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("rs1001  \tNP_000050.2\t"));
  // Find next after the last hit says so and does not wrap.
  w.FindTerm("rs1003");
  FDialogs.Clear();
  w.FindNextActionExecute();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "The search term \"rs1003\" was not found");
  // Quit hides the window and keeps its rows.
  w.show();
  w.Action("QuitAction")->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.NumMutations(), 4);
}

TEST_F(MutationExplorerTest, TheFileRouteCancelledLeavesTheExplorerHidden) {
  TScopedRecordingFileDialogs files;  // answers no file
  auto main = std::make_unique<QWidget>();
  auto* welcome = new TMdWelcomeForm(main.get());
  welcome->LoadFileButtonClick();
  QPointer<TMutationExplorerForm> w = MutationExplorerForm(main.get(), false);
  ASSERT_TRUE(w);
  // A window of its own, not a tool kept over the main window: a click
  // there brings the main window and its tool bar to the front. It goes
  // with the main window.
  EXPECT_EQ(w->parentWidget(), nullptr);
  EXPECT_EQ(w->windowType(), Qt::Window);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->PageControl()->isTabVisible(0));
  main.reset();
  EXPECT_TRUE(w.isNull());
  delete w.data();
}

TEST_F(MutationExplorerTest, AnErrorReplyEndsTheQueryAndLaterRepliesAreDropped) {
  const std::string rows = ReadAll(MutationFixture("reply.csv"));
  FServer.ScriptSeries("/ZOVA-MD/uploader.php", {{200, rows}, {200, "ERROR: \"bad chunk\"\n"}, {200, rows}});
  TMutationExplorerForm w;
  w.ImportDataQueryFileDirect(Query("three.txt", 2500));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.QueryRunning(); }, 10000));
  // All three went up; the first reply's rows stay, the third is not shown.
  EXPECT_EQ(Posts(FServer), 3u);
  EXPECT_EQ(w.NumMutations(), 4);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Oops! The ZOVA-MD server returned an error message instead of results: BAD CHUNK\"");
  EXPECT_FALSE(w.Progress()->isVisible());
  EXPECT_TRUE(w.Action("ImportQueryDataFileAction")->isEnabled());
}

TEST_F(MutationExplorerTest, TheDetailViewOpensTheVariantsSpeciesAlignmentOnce) {
  FServer.Script("/ZOVA-MD/searchForSeq.php", {200, ReadAll(MutationFixture("gene_search_unversioned.xml"))});
  FServer.Script("/ZOVA-MD/46SpeciesAlignments/NM_000059.zov", {200, ReadAll(MutationFixture("NM_000059.zov"))});
  struct TOpened {
    std::string Text, Nmid, Peptide;
    int32_t Site;
  };
  std::vector<TOpened> opened;
  TMutationAlignmentHooks hooks;
  hooks.OpenAlignment = [&](const std::string& File, const std::string& Nmid, const std::string& Peptide,
                            int32_t Site) {
    opened.push_back({ReadAll(File), Nmid, Peptide, Site});
    return true;
  };
  SetMutationAlignmentHooks(hooks);
  TMutationDetailViewForm view(nullptr);
  TMutationDiagnosis d;
  d.MRNAID = "NM_000059.3";
  d.PeptideID = "NP_000050.2";
  d.AAPos = 76;
  view.UpdateDetailView(&d);
  view.GetAlignmentAction()->trigger();
  // Fetched on a worker under the window's progress dialog.
  EXPECT_TRUE(view.FetchRunning());
  EXPECT_TRUE(view.FetchProgress()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.FetchRunning(); }, 10000));
  EXPECT_FALSE(view.FetchProgress()->isVisible());
  ASSERT_EQ(opened.size(), 1u) << testing::PrintToString(Messages());
  EXPECT_EQ(opened[0].Text, ReadAll(MutationFixture("NM_000059.zov")));
  EXPECT_EQ(opened[0].Nmid, "NM_000059");
  EXPECT_EQ(opened[0].Site, 76);
  EXPECT_TRUE(view.HasAlignment());
  // The search asked for the variant's transcript; the same variant again downloads nothing.
  EXPECT_NE(FServer.Requests()[0].find("GET /ZOVA-MD/searchForSeq.php?nmid=NM_000059.3 HTTP"), std::string::npos);
  const size_t requests = FServer.Requests().size();
  view.GetAlignmentAction()->trigger();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(FServer.Requests().size(), requests);
  // Another variant: downloaded again. A search without a gene says so.
  FServer.Script("/ZOVA-MD/searchForSeq.php", {200, ReadAll(MutationFixture("gene_search_error.xml"))});
  d.PeptideID = "NP_999";
  view.UpdateDetailView(&d);
  view.GetAlignmentAction()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.FetchRunning(); }, 10000));
  EXPECT_EQ(opened.size(), 1u);
  // It names the service that was asked and the transcript it did not know.
  EXPECT_EQ(Messages().back(), "Oh no! Failed to download the alignment file: the variant-diagnosis service at " +
                                   MutationServiceSettings().BaseUrl + " found no gene for the transcript " + d.MRNAID);
  SetMutationAlignmentHooks({});
}

// A silent service: the windows go on while the view waits, Cancel ends the
// wait at once and is no failure, the ancestors wait for the alignment, and
// a view closed while it waits goes without waiting for the service.
TEST_F(MutationExplorerTest, ExploringAnAlignmentWaitsOnAWorkerAndCancels) {
  FServer.Script("/ZOVA-MD/searchForSeq.php", {200, "", true});
  int opened = 0;
  std::vector<int32_t> inferred;
  TMutationAlignmentHooks hooks;
  hooks.OpenAlignment = [&](const std::string&, const std::string&, const std::string&, int32_t) {
    ++opened;
    return true;
  };
  hooks.InferAncestors = [&](bool, int32_t Site) { inferred.push_back(Site); };
  SetMutationAlignmentHooks(hooks);
  TMutationDiagnosis d;
  d.MRNAID = "NM_000059.3";
  d.PeptideID = "NP_000050.2";
  d.AAPos = 76;
  {
    TMutationDetailViewForm view(nullptr);
    view.show();
    view.UpdateDetailView(&d);
    view.AncMLAction()->trigger();  // the ancestors need the alignment first
    ASSERT_TRUE(view.FetchRunning());
    // The event loop runs while the service is silent.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QTest::qWait(400);
    if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR"))  // the view and its progress dialog
      view.screen()->grabWindow(0).save(QString::fromStdString(std::string(dir) + "/mutation_fetch_progress.png"));
    EXPECT_GE(ticks, 10);
    // The progress dialog stands over the view, whole on the screen.
    const QRect avail = view.screen()->availableGeometry();
    EXPECT_TRUE(avail.contains(view.FetchProgress()->frameGeometry()))
        << view.FetchProgress()->frameGeometry().x() << "," << view.FetchProgress()->frameGeometry().y() << " "
        << view.FetchProgress()->frameGeometry().width() << "x" << view.FetchProgress()->frameGeometry().height()
        << " screen " << avail.width() << "x" << avail.height();
    EXPECT_TRUE(view.FetchProgress()->frameGeometry().contains(view.frameGeometry().center()))
        << view.FetchProgress()->frameGeometry().x() << "," << view.FetchProgress()->frameGeometry().y() << " "
        << view.FetchProgress()->frameGeometry().width() << "x" << view.FetchProgress()->frameGeometry().height()
        << " view " << view.frameGeometry().x() << "," << view.frameGeometry().y() << " "
        << view.frameGeometry().width() << "x" << view.frameGeometry().height();
    EXPECT_TRUE(view.FetchRunning());
    EXPECT_FALSE(view.GetAlignmentAction()->isEnabled());
    emit view.FetchProgress()->canceled();  // the Cancel button
    // The window is free at once, before the worker has even noticed: a
    // request stuck in a connection ends on its own time, not the user's.
    EXPECT_FALSE(view.FetchRunning());
    EXPECT_TRUE(view.GetAlignmentAction()->isEnabled());
    EXPECT_TRUE(view.AncMLAction()->isEnabled());
    EXPECT_FALSE(view.FetchProgress()->isVisible());
    QTest::qWait(300);  // the abandoned worker's hand-over arrives and is dropped
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(inferred.empty());
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
    EXPECT_TRUE(view.GetAlignmentAction()->isEnabled());

    // Answered: the alignment opens, then the inference runs on it.
    FServer.Script("/ZOVA-MD/searchForSeq.php", {200, ReadAll(MutationFixture("gene_search_unversioned.xml"))});
    FServer.Script("/ZOVA-MD/46SpeciesAlignments/NM_000059.zov", {200, ReadAll(MutationFixture("NM_000059.zov"))});
    view.AncMLAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.FetchRunning(); }, 10000));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(inferred, (std::vector<int32_t>{76}));
  }
  {
    FServer.Script("/ZOVA-MD/searchForSeq.php", {200, "", true});
    auto view = std::make_unique<TMutationDetailViewForm>(nullptr);
    view->UpdateDetailView(&d);
    view->GetAlignmentAction()->trigger();
    QTest::qWait(200);
    ASSERT_TRUE(view->FetchRunning());
    const auto start = std::chrono::steady_clock::now();
    view.reset();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    QTest::qWait(50);  // the queued hand-over finds no window and does nothing
  }
  EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
  SetMutationAlignmentHooks({});
}

// The validation message shows every line whole, within the screen: the
// dialog widens for its longest line, and a line longer than the screen
// allows wraps instead of running past the edge.
TEST(QuenbyMessages, EveryLineShowsWhole) {
  TChunkResult result;
  for (int i = 0; i < 120; ++i) result.BadLines.push_back({i + 3, "np_000050 seventy-six K and some more text"});
  const std::string text = BadQueryLinesMessage(result);
  TQuenbyMessageDlg dlg(nullptr);
  dlg.AddLines(text);
  dlg.show();
  QTest::qWait(50);
  const QRect avail = dlg.screen()->availableGeometry();
  EXPECT_LE(dlg.frameGeometry().width(), avail.width());
  EXPECT_LE(dlg.frameGeometry().height(), avail.height());
  const QFontMetrics fm(dlg.Memo1->font());
  const int room = dlg.Memo1->viewport()->width() - 2 * static_cast<int>(dlg.Memo1->document()->documentMargin());
  for (const QString& line : QString::fromStdString(text).split('\n'))
    EXPECT_LE(fm.horizontalAdvance(line), room) << line.toStdString();
  EXPECT_EQ(dlg.Memo1->horizontalScrollBar()->maximum(), 0);

  TQuenbyMessageDlg wide(nullptr);
  wide.AddLines("Line: 3           Value: " + std::string(3000, 'x'));
  wide.show();
  QTest::qWait(50);
  EXPECT_LE(wide.frameGeometry().width(), avail.width());
  EXPECT_EQ(wide.Memo1->horizontalScrollBar()->maximum(), 0);  // wrapped, not cut
}

}  // namespace
}  // namespace zova
