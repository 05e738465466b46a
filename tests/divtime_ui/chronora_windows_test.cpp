// The divergence-time service windows over the calibration editor of a
// woodmouse tree, against a stand-in HTTPS service: two leaves mapped in the
// taxon search dialog, their parent's time fetched in the look-up panel and
// applied as a calibration; the window stays live while a request runs; the
// service items hidden for tip dates. With ZOVA_SCREENSHOT_DIR set the
// windows are photographed:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24"
//   build/tests/divtime_ui/test_divtime_ui --gtest_filter='ChronoraWindows*'

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "divtime/chronora_api.h"
#include "divtime/chronora_lookups.h"
#include "calibration_window_fixture.h"
#include "divtime/ui/calibration_dlg.h"
#include "divtime/ui/chronora_search_dlg.h"
#include "divtime/ui/chronora_search_frame.h"
#include "loopback_https_server.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/calibration_tree.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Points the process-wide service settings at a loopback HTTPS server for as long as the object
// lives. Previous is a member initialiser, so the old settings are read before the constructor
// body replaces them. The destructor body puts them back before the server and the folder holding
// its certificate are destroyed. The tests declare it ahead of the window, so the window goes
// first.
struct TService {
  test::TTempDir Dir;
  test::TLoopbackHttpsServer Server;
  TChronoraSettings Previous = ChronoraSettings();
  TService() {
    Server.SaveCertificate(Dir / "ca.pem");
    TChronoraSettings s;
    s.BaseUrl = Server.BaseUrl();
    s.Http.CaFile = Dir / "ca.pem";
    // One second bounds a request that gets no answer. The tests wait up to 5000 ms for results,
    // well past this limit.
    s.Http.TotalTimeoutSeconds = 1;
    SetChronoraSettings(s);
  }
  ~TService() { SetChronoraSettings(Previous); }
};

using TWindow = test::TCalibrationWindow;
using test::Shot;

// Maps leaf Name to the service taxon of the reply the stand-in gives for Query.
void MapLeaf(TWindow& w, const char* Name, const char* Query) {
  // Focus comes before the action: the dialog is expected to open with the focused leaf's name in
  // its combo box, which is checked below.
  w.Focus(w.Box->FindNodeId(Name));
  w.Dlg.Action("ChronoraNameSearchAction")->trigger();
  TChronoraSearchDlg* d = w.Dlg.ChronoraSearchDlg();
  // A fatal assertion in this helper returns only from the helper, and the calling test runs on.
  // The caller therefore asserts the number of mapped taxa itself.
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  EXPECT_EQ(d->TaxaNamesComboBox->currentText().toStdString(), Name);
  d->NameSearchEdit->setText(QString::fromUtf8(Query));
  QTest::mouseClick(d->SearchButton, Qt::LeftButton);
  // The reply arrives through the event loop, which qWaitFor keeps running. Applying before a row
  // exists would leave nothing to map.
  ASSERT_TRUE(QTest::qWaitFor([d] { return d->NameSearchDrawGrid->rowCount() > 0; }, 5000));
  QTest::mouseClick(d->ApplyResultButton, Qt::LeftButton);
}

TEST(ChronoraWindows, TwoMappedLeavesGiveTheirParentAPublishedTimeAsACalibration) {
  TService s;
  s.Server.Script("/names/house", {200, R"({"ncbi_id": 10090, "scientific_name": "Mus musculus",
                                            "c_syn_name": "house mouse", "taxonomic_rank": "species"})"});
  // This reply is an array holding one taxon, while the one for "house" is a bare object. Both
  // forms have to yield a usable row.
  s.Server.Script("/names/wood", {200, R"([{"ncbi_id": 10093, "scientific_name": "Apodemus sylvaticus",
                                            "c_syn_name": "wood mouse", "taxonomic_rank": "species"}])"});
  // The study's age_estimate is a string here, while the precomputed ages are numbers.
  s.Server.Script("/mrca/id/", {200, R"({"precomputed_ci_low": 7.5, "precomputed_ci_high": 9.3,
                                          "precomputed_age": 8.2, "taxon_id": 39107,
                                          "study_data": [{"first_author": "Kumar S", "title": "T", "pub_year": 2017,
                                                          "tree_count": 4, "age_estimate": "8.1"}]})"});
  TWindow w;
  MapLeaf(w, "No304", "house");
  MapLeaf(w, "No0913S", "wood");
  TChronoraLookups& L = w.Dlg.Editor().Chronora();
  // Stops the test if either mapping failed; the message then carries the last dialog shown, if
  // there was one.
  ASSERT_EQ(L.ChronoraTaxonDataCount(), 2) << (w.Dialogs.Shown().empty() ? "" : w.Dialogs.Shown().back().Msg);
  EXPECT_EQ(w.Box->GetNode(w.Box->FindNodeId("No304"))->PrivateName, "<Mus musculus>");
  Shot(*w.Dlg.ChronoraSearchDlg(), "chronora_search_dlg");

  // The leaves' common ancestor is the node to calibrate, and its index is compared with the
  // finished calibration's below.
  const int32_t Parent = w.Box->FindMRCA("No304", "No0913S");
  w.Focus(Parent);
  w.Dlg.Action("ChronoraTimeSearchAction")->trigger();
  TChronoraCalibrationDlg* c = w.Dlg.ChronoraCalibrationDlg();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
  EXPECT_EQ(c->windowTitle().toStdString(), "Z12: Chronora Divergence Time Search");
  ASSERT_TRUE(QTest::qWaitFor([c] { return c->Frame->MedianTimeEdit->text() == "8.2"; }, 5000));
  // rfind with position 0 tests for a prefix. The two ids stand in the order in which the leaves
  // were mapped, 10090 before 10093.
  EXPECT_EQ(s.Server.Requests().back().rfind("GET /mrca/id/10090+10093/json ", 0), 0u);
  EXPECT_EQ(c->Frame->ConfidenceIntervalEdit->text().toStdString(), "7.5 - 9.3");
  EXPECT_TRUE(c->Frame->UniformDistRadioBtn->isChecked());
  EXPECT_EQ(c->Frame->StudiesBtn->text().toStdString(), "Details for 1 study");
  EXPECT_EQ(c->Frame->MrcaSearchDrawGrid->rowCount(), 2);
  Shot(*c, "chronora_calibration_dlg");
  // An interval in the reply preselects the uniform distribution. Choosing the fixed time makes
  // the median count instead, so both bounds below become 8.2 and not 7.5 and 9.3.
  QTest::mouseClick(c->Frame->FixedTimeRadioBtn, Qt::LeftButton);
  EXPECT_FALSE(c->Frame->UniformDistRadioBtn->isChecked());
  EXPECT_EQ(c->Frame->CalibrateNodeBtn->text().toStdString(), "Calibrate Target Node (Fixed Time)");
  QTest::mouseClick(c->Frame->CalibrateNodeBtn, Qt::LeftButton);
  ASSERT_EQ(w.Dlg.NodeList->count(), 1) << (w.Dialogs.Shown().empty() ? "" : w.Dialogs.Shown().back().Msg);
  const TCalibrationTime& cal = *w.Dlg.Editor().GetCalibrations().GetCalibration(0);
  EXPECT_EQ(cal.GetTreeViewFormIndex(), Parent);
  EXPECT_DOUBLE_EQ(cal.GetMinTime(), 8.2);
  EXPECT_DOUBLE_EQ(cal.GetMaxTime(), 8.2);
  EXPECT_FALSE(c->isVisible());
  Shot(w.Dlg, "chronora_calibration_applied");
}

TEST(ChronoraWindows, ASilentOrUnreachableServiceNeverBlocksTheWindow) {
  TService s;
  // The service stays silent on this path, so the search can end only through the one-second limit
  // set in TService.
  s.Server.Script("/names/", {200, "", true});
  TWindow w;
  w.Focus(w.Box->FindNodeId("No306"));
  w.Dlg.Action("ChronoraNameSearchAction")->trigger();
  TChronoraSearchDlg* d = w.Dlg.ChronoraSearchDlg();
  ASSERT_NE(d, nullptr);
  QElapsedTimer Clock;
  Clock.start();
  QTest::mouseClick(d->SearchButton, Qt::LeftButton);
  // The bound lies below the one-second limit: a click handler that waited for the request would
  // take about 1000 ms and fail here.
  EXPECT_LT(Clock.elapsed(), 500);
  EXPECT_TRUE(d->ProgressTimer->isActive());
  // The event loop runs (the bar moves) while the service stays silent.
  ASSERT_TRUE(QTest::qWaitFor([d] { return d->ProgressBar->value() > 0; }, 2000));
  // The label stays empty until the request has ended, so its text marks the end of the search.
  ASSERT_TRUE(QTest::qWaitFor([d] { return !d->NameSearchFeedbackLabel->text().isEmpty(); }, 5000));
  EXPECT_EQ(d->NameSearchFeedbackLabel->text().toStdString(),
            std::string("The search for \"No306\" failed with the following message: ") + MsgChronoraUnreachable);
  EXPECT_FALSE(d->ProgressTimer->isActive());

  // Covers a refused connection, with no server expected on port 1, after the silent one.
  // TService's destructor undoes this change of address too.
  SetChronoraBaseUrl("https://127.0.0.1:1");
  w.Focus(w.Box->FindNodeId("No304"));
  w.Dlg.Action("ChronoraNameSearchAction")->trigger();
  // The dialog from the first search is used again, and its name has to follow the new focus.
  EXPECT_EQ(d->TaxaNamesComboBox->currentText().toStdString(), "No304");
  QTest::mouseClick(d->SearchButton, Qt::LeftButton);
  // The first failure's text must be gone once the new search starts. If it remained, this wait
  // would end at once and the comparison below would find No306 where No304 is expected.
  ASSERT_TRUE(QTest::qWaitFor([d] { return !d->NameSearchFeedbackLabel->text().isEmpty(); }, 5000));
  EXPECT_EQ(d->NameSearchFeedbackLabel->text().toStdString(),
            std::string("The search for \"No304\" failed with the following message: ") + MsgChronoraUnreachable);
  // Neither failed search may leave a mapping behind.
  EXPECT_EQ(w.Dlg.Editor().Chronora().ChronoraTaxonDataCount(), 0);
  // Closing the editor hides the service windows.
  w.Dlg.Action("CloseAction")->trigger();
  EXPECT_FALSE(d->isVisible());
  w.Dlg.SetCalibrationType(ctLeafNode);
  bool Shown = false;
  // The menu is found by its caption as stored, in which the ampersand marks the shortcut letter,
  // so the searched text has to contain it.
  for (QAction* a : w.Dlg.menuBar()->actions())
    if (a->text().contains("Ch&ronora")) Shown = a->isVisible();
  EXPECT_FALSE(Shown);
}

}  // namespace
}  // namespace zova
