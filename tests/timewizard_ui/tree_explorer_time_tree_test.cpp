// A likelihood tree timed from its Tree Explorer through the real time-tree
// wizard, offscreen: the first eight woodmouse sequences fitted by JC on a
// fixed tree; Compute Divizezo, the outgroup No0908S, no calibrations,
// Execute. The window's relative times are checked against the times of
// phangorn's fitted lengths on the same tree
// (tests/fixtures/treeexplorer/make_ml_time_tree_fixture.R); the engine that
// turns lengths into relative times is checked against ape elsewhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "analysis/analysis_info.h"
#include "divtime/velocron_computer.h"
#include "platform/recording_dialogs.h"
#include "timewizard/ui/divizezo_wizard_form.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "treeexplorer/woodmouse8_ml_fixture.h"

namespace zova {
namespace {

using namespace test;

TEST(TreeExplorerTimeTree, ALikelihoodTreeIsTimedThroughTheWizardOnItsFittedLengths) {
  TScopedRecordingDialogs dialogs;
  InstallDiviZezoWizardFactory(nullptr, nullptr);
  std::vector<TTreeViewForm*> windows;
  TTreeViewWindowFactory previous = SetTreeViewWindowFactory([&windows]() -> ITreeViewWindow* {
    windows.push_back(new TTreeViewForm(nullptr, true));
    return windows.back();
  });
  TStringList seqs;
  ShowMLTree(Woodmouse8MLResult(seqs));
  ASSERT_EQ(windows.size(), 1u);
  TTreeViewForm& w = *windows[0];
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_TRUE(w.Model().IsML());

  const int32_t n = w.OriTree->NoOfOTUs();
  ASSERT_EQ(n, 8);
  // Without the main window's data the tree needs its outgroup marked.
  for (int32_t i = 1; i <= n; ++i) w.OriTree->SetOutgroup(i, w.OriTree->GetOTUName(i) == "No0908S");
  w.Action("ActionVelocron")->setEnabled(true);
  w.Action("ActionVelocron")->trigger();
  TDiviZezoWizardForm* f = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (auto* candidate = qobject_cast<TDiviZezoWizardForm*>(t); candidate && candidate->isVisible()) f = candidate;
  ASSERT_NE(f, nullptr) << (dialogs.Shown().empty() ? "" : dialogs.Shown()[0].Msg);
  EXPECT_FALSE(w.isVisible());
  f->PickOutgroup = [](const TStringList&, TStringList& Out) {
    Out.Clear();
    Out.Add("No0908S");
    return true;
  };
  if (f->ProcessStep() == ttpsDoOutgroup)
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("SpecifyOutgroupTaxaBtn")), Qt::LeftButton);
  ASSERT_EQ(f->ProcessStep(), ttpsDoCalibrations);
  QTest::mouseClick(f->SkipBtn, Qt::LeftButton);
  ASSERT_EQ(f->ProcessStep(), ttpsLaunchAnalysis);
  QTest::mouseClick(f->LaunchBtn, Qt::LeftButton);
  QCoreApplication::processEvents();
  for (const auto& d : dialogs.Shown()) ADD_FAILURE() << d.Msg;
  EXPECT_TRUE(w.isVisible());
  ASSERT_TRUE(w.IsShowingVelocronTree());
  EXPECT_TRUE(w.Model().VelocronUsesML);
  EXPECT_EQ(w.VelocronTree->TimeUnit, "Relative Times");

  // The reference: the engine's relative times on the window's tree, rooted
  // on its outgroup, with phangorn's lengths (ours agree within 0.1 %).
  const std::unique_ptr<TTreeData> reference = Woodmouse8PhangornLengths(*w.OriTree);
  for (int32_t i = 1; i < w.OriTree->GetNoOfNodes(); ++i) {
    if (TpNode up = w.OriTree->GetNode(i)->Anc; up && !up->Anc) continue;  // split by the root
    const double length = reference->GetBLen(i - 1);
    EXPECT_NEAR(w.OriTree->GetNode(i)->Branch.Length, length, 1e-3 * length + 1e-9) << Clade(*w.OriTree, i);
  }

  // The root joins the outgroup: the ingroup's nodes are checked.
  TVelocronComputer engine;
  TStringList table;
  ASSERT_TRUE(engine.ComputeVelocronBLens(*reference, &table, w.OriTree->GetTreeList()->OTUNameList(), 20))
      << engine.GetMessages().Text();
  int32_t checked = 0;
  for (int32_t i = n + 1; i <= w.VelocronTree->GetNoOfNodes(); ++i) {
    const std::set<std::string> taxa = CladeTaxa(*w.VelocronTree, i);
    if (taxa.count("No0908S")) continue;
    int32_t a = 0, b = 0;
    ASSERT_TRUE(w.VelocronTree->FindTwoExtantTaxa(i, a, b));
    const int32_t ra = w.OriTree->GetTreeList()->OTUNameList().IndexOf(w.VelocronTree->GetOTUName(a));
    const int32_t rb = w.OriTree->GetTreeList()->OTUNameList().IndexOf(w.VelocronTree->GetOTUName(b));
    const double want = static_cast<double>(engine.DivTime(engine.FindMRCA(ra, rb)));
    EXPECT_NEAR(w.VelocronTree->GetDivergenceTime(i), want, 1e-3 * want + 1e-7) << CladeKey(taxa);
    ++checked;
  }
  EXPECT_EQ(checked, 6);
  // Looked at under Xvfb when a folder for screenshots is given.
  if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR"))
    w.grab().save(QString::fromStdString(std::string(dir) + "/tree_explorer_likelihood_time_tree.png"));
  w.Release();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  SetTreeViewWindowFactory(std::move(previous));
  SetDiviZezoWizardFactory(nullptr);
}

}  // namespace
}  // namespace zova
