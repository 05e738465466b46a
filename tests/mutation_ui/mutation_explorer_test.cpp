// The mutation explorer against a stand-in HTTPS service on 127.0.0.1: a
// query file goes up in chunks and its predictions fill the grid; gene
// searches, errors, time-outs, a cancel and closing under a running upload.
// With ZOVA_SCREENSHOT_DIR set the window is photographed:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" test_mutation_ui

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "loopback_https_server.h"
#include "mutation/mutation_service.h"
#include "mutation/ui/mutation_detail_view.h"
#include "mutation/ui/mutation_explorer_form.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using test::TLoopbackHttpsServer;
using test::TTempDir;

std::string ReadAll(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const std::string& Name) {
  return std::string(ZOVA_SOURCE_DIR) + "/tests/mutation/fixtures/" + Name;
}

class MutationExplorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FServer.SaveCertificate((FDir.Path() / "ca.pem").string());
    SetMutationServiceOverride({FServer.BaseUrl(), (FDir.Path() / "ca.pem").string()});
    FServer.Script("/ZOVA-MD/uploader.php", {200, ReadAll(Fixture("reply.csv"))});
    FServer.Script("/ZOVA-MD/searchForSeq.php", {200, ReadAll(Fixture("gene_search_reply.xml"))});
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
  EXPECT_EQ(Messages()[0],
            "Oops! The ZOVA-MD server returned an error message instead of results: UNKNOWN PEPTIDE\"");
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
  EXPECT_NE(m[0].find("The variant-diagnosis service is not set"), std::string::npos);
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return Messages().back() == "Gene search timed Out: the server has not responded"; },
                              5000));
  EXPECT_EQ(w.GeneGrid()->rowCount(), 0);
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

}  // namespace
}  // namespace zova
