// Pictures of the Tree Explorer for a look under Xvfb (not run by default):
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24"
//     tests/treeexplorer_ui/test_treeexplorer_ui --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// Woodmouse NJ with 100 bootstrap replicates (both tabs) and its
// information window, a likelihood tree, IQ-TREE's consensus opened as a
// Newick file, a crowded consensus with its branch lengths, a saved session reopened (the session stays beside the
// pictures), and a UPGMA tree handed over as a time tree (its tab).

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <cstdlib>

#include "divtime/ui/calibration_dlg.h"
#include "divtime/velocron_computer.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

void Save(QWidget& W, const std::string& Name) {
  QApplication::processEvents();
  QTest::qWait(300);
  W.grab().save(QString::fromStdString(std::string(std::getenv("ZOVA_SCREENSHOT_DIR")) + "/" + Name + ".png"));
}

TEST(TreeViewFormLook, DISABLED_Screenshots) {
  if (!std::getenv("ZOVA_SCREENSHOT_DIR")) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR is not set";
  std::vector<TTreeViewForm*> windows;
  const auto previous = SetTreeViewWindowFactory([&]() -> ITreeViewWindow* {
    auto* w = new TTreeViewForm(nullptr, true);
    windows.push_back(w);
    return w;
  });

  ShowDistBootTree(test::NJBootResult(100));
  ASSERT_FALSE(windows.empty());
  TTreeViewForm& nj = *windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&nj));
  Save(nj, "explorer_nj_boot_original");
  // Where it opens on the screen.
  QApplication::primaryScreen()->grabWindow(0).save(
      QString::fromStdString(std::string(std::getenv("ZOVA_SCREENSHOT_DIR")) + "/explorer_on_screen.png"));
  if (nj.TreeTabControl->count() > 1) {
    nj.TreeTabControl->setCurrentIndex(1);
    Save(nj, "explorer_nj_boot_consensus");
  }
  nj.TreeTabControl->setCurrentIndex(0);
  nj.OriTree->FocusOnBranch(nj.OriTree->NoOfOTUs() + 3);
  nj.Action("ActionInfo")->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(nj.TreeInfoForm));
  Save(*nj.TreeInfoForm, "explorer_info_branch");
  nj.Action("ActionInfo")->trigger();
  // Kept beside the pictures, for opening in the running program.
  const std::string session = std::string(std::getenv("ZOVA_SCREENSHOT_DIR")) + "/nj_boot.ztsx";
  std::string err;
  ASSERT_TRUE(nj.SaveSession(session, err)) << err;

  TStringList seqs;
  ShowMLTree(test::MLResult(seqs));
  Save(*windows.back(), "explorer_ml");

  ASSERT_NE(ShowTreeFromFile(std::string(ZOVA_TEST_DATA_DIR) + "/treeexplorer/woodmouse_iqtree.contree"), nullptr);
  Save(*windows.back(), "explorer_newick_contree");

  // A crowded consensus with its branch lengths shown beside the support values.
  ASSERT_NE(ShowTreeFromFile(std::string(ZOVA_TEST_DATA_DIR) + "/treedraw/bootstrap36.nwk"), nullptr);
  windows.back()->Action("ActionBranchLengthDisplay")->trigger();
  Save(*windows.back(), "explorer_support_and_lengths");

  ASSERT_NE(ShowTreeFromFile(session), nullptr);
  Save(*windows.back(), "explorer_session");

  ShowDistTree(test::NJResult(true));
  TTreeViewForm& timed = *windows.back();
  // The divergence-time engine times the tree from its branch lengths, the
  // first taxon taken as outgroup; relative times on the time-tree tab.
  auto times = std::make_unique<TTreeList>();
  times->Assign(*timed.OriTree->GetTreeList());
  times->Items(0)->SetIsOutgroupMember(0, true);
  auto engine = std::make_unique<TVelocronComputer>();
  std::unique_ptr<TTreeData> timeTree = engine->ComputeVelocronBLens(*times->Items(0), 20);
  ASSERT_TRUE(timeTree) << engine->GetMessages().Text();
  times->Items(0)->Assign(*timeTree);
  timed.Model().SetVelocronResult(std::move(times), std::move(engine), false);
  timed.InitForm();
  timed.ShowVelocronTree();
  ASSERT_TRUE(timed.IsShowingVelocronTree());
  Save(timed, "explorer_time_tree");

  // A finished branch-length time-tree run, and the same calibrated.
  ShowVelocronBLenResults(test::BLensRun());
  Save(*windows.back(), "explorer_time_tree_run");
  // A little-bootstraps time tree on the time-tree tab.
  ShowVelocronBLenResults(test::BLensRun());
  windows.back()->SetLbsTimeTree(test::UltrametricLbsTimeTree());
  Save(*windows.back(), "explorer_lbs_time_tree");
  ShowVelocronBLenResults(test::BLensRun(14.400517869034396));
  Save(*windows.back(), "explorer_time_tree_calibrated");
  // Recalibrating: the original tree in the calibration editor.
  windows.back()->Action("ActionRecalibrateDivizezo")->trigger();
  ASSERT_NE(windows.back()->CalibrationDlg(), nullptr);
  Save(*windows.back()->CalibrationDlg(), "explorer_recalibrate_editor");
  windows.back()->CalibrationDlg()->Action("CloseAction")->trigger();

  for (TTreeViewForm* w : windows) w->Release();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetTreeViewWindowFactory(previous);
}

}  // namespace
}  // namespace zova
