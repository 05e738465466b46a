// The Tree Explorer's own time trees, offscreen: Compute Divizezo hands the
// shown tree to the time-tree wizard (a scripted stand-in here) and times
// the window's tree on what the wizard hands back; ape's branching times of
// ultrametric_8 are the reference. Also the wizard's cancel and replacement,
// Calibrate the Selected Node, Export Calibrations, and the divergence-time
// service menu of the tree lent to the calibration editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <set>

#include "analysis/analysis_info.h"
#include "analysis/divizezo_wizard.h"
#include "divtime/ui/calibration_dlg.h"
#include "platform/recording_dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/calibration_records.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// What one stand-in wizard was given and what became of it.
struct TDivizezoWizardLog {
  int32_t Shown = 0;
  bool Freed = false;
  TTreeExplorerTimeTree Start;
  std::unique_ptr<TTreeList> Trees;
};

class TDivizezoStandInWizard final : public IDiviZezoWizard {
 public:
  explicit TDivizezoStandInWizard(TDivizezoWizardLog& Log) : L(Log) {}
  ~TDivizezoStandInWizard() override { L.Freed = true; }
  void SetUsrOperation(TDistTreeDlgOption) override {}
  void SetCalibrationType(TCalibrationTarget) override {}
  void SetWizardMode(TDiviZezoWizardMode) override {}
  void SetAnalysisType(TDiviZezoAnalysis) override {}
  void SetProcessPack(std::unique_ptr<TProcessPack>) override {}
  void InitAnalysisInfo() override {}
  void UpdateView(TTtProcessStep) override {}
  bool StartFromTreeExplorer(const TTreeExplorerTimeTree& Start) override {
    L.Start = Start;
    L.Trees = std::make_unique<TTreeList>();
    L.Trees->Assign(*Start.Trees);
    L.Start.Trees = L.Trees.get();
    return true;
  }
  void Show() override { ++L.Shown; }

 private:
  TDivizezoWizardLog& L;
};

class TDivizezoStandInFactory final : public IDiviZezoWizardFactory {
 public:
  std::unique_ptr<IDiviZezoWizard> CreateWizard(TDistTreeDlgOption) override {
    Logs.push_back(std::make_unique<TDivizezoWizardLog>());
    return std::make_unique<TDivizezoStandInWizard>(*Logs.back());
  }
  std::vector<std::unique_ptr<TDivizezoWizardLog>> Logs;
};

class TreeViewDivizezo : public ::testing::Test {
 protected:
  void SetUp() override {
    FPreviousFactory = SetDiviZezoWizardFactory(&Factory);
    FPreviousWindows = SetTreeViewWindowFactory([this]() -> ITreeViewWindow* {
      auto* w = new TTreeViewForm(nullptr, true);
      w->OpenTextPage = [this](const std::string& Title, const std::vector<std::string>& Lines) {
        Pages.emplace_back(Title, Lines);
      };
      Windows.push_back(w);
      return w;
    });
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    SetTreeViewWindowFactory(std::move(FPreviousWindows));
    SetDiviZezoWizardFactory(FPreviousFactory);
  }
  // The branch-length run's window on ultrametric_8 (OUT the outgroup).
  TTreeViewForm& ShowRun(std::unique_ptr<TAnalysisInfo> Run = test::BLensRun()) {
    ShowVelocronBLenResults(std::move(Run));
    EXPECT_FALSE(Windows.empty());
    TTreeViewForm& w = *Windows.back();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    return w;
  }
  // Compute Divizezo; the stand-in wizard it opened.
  TDivizezoWizardLog& Compute(TTreeViewForm& W) {
    const size_t before = Factory.Logs.size();
    // The command itself, whatever the enabling of the shown tab says.
    W.Action("ActionVelocron")->setEnabled(true);
    W.Action("ActionVelocron")->trigger();
    EXPECT_EQ(Factory.Logs.size(), before + 1) << ::testing::PrintToString(Messages());
    return *Factory.Logs.back();
  }
  // Each inner node's time against ape's branching times times Scale.
  static int32_t ExpectApeTimes(TTreeViewForm& W, double Scale, double Tolerance) {
    const auto ape = test::ApeTimes();
    int32_t checked = 0;
    for (int32_t i = W.VelocronTree->NoOfOTUs() + 1; i <= W.VelocronTree->GetNoOfNodes(); ++i) {
      const std::string clade = test::Clade(*W.VelocronTree, i);
      if (!ape.count(clade)) continue;
      EXPECT_NEAR(W.VelocronTree->GetDivergenceTime(i), Scale * ape.at(clade), Tolerance) << clade;
      ++checked;
    }
    return checked;
  }
  static std::unique_ptr<TCalibrations> FixedT3T5(double Time, const std::string& NodeB = "t5") {
    auto list = std::make_unique<TCalibrations>();
    auto c = std::make_unique<TCalibrationTime>();
    c->NodeA = "t3";
    c->NodeB = NodeB;
    c->SetCalibrationCategory(ccFixedTime);
    c->SetMinTime(Time);
    c->SetMaxTime(Time);
    list->Add(std::move(c));
    return list;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> m;
    for (const auto& d : Dialogs_.Shown()) m.push_back(d.Msg);
    return m;
  }

  TScopedRecordingDialogs Dialogs_;
  TDivizezoStandInFactory Factory;
  std::vector<TTreeViewForm*> Windows;
  std::vector<std::pair<std::string, std::vector<std::string>>> Pages;

 private:
  IDiviZezoWizardFactory* FPreviousFactory = nullptr;
  TTreeViewWindowFactory FPreviousWindows;
};

// The wizard gets the shown tree with its outgroup and the window hides;
// the launch times the window's own tree: relative times are ape's, a
// calibration scales them, a fixed rate divides them. The exports follow
// the time tree shown, not the run's.
TEST_F(TreeViewDivizezo, ComputeDivizezoTimesTheWindowsOwnTreeOnWhatTheWizardHandsBack) {
  TTreeViewForm& w = ShowRun();
  const TStringList runTable = *w.Model().AnalysisInfo()->VelocronExportLines;
  TDivizezoWizardLog& first = Compute(w);
  EXPECT_EQ(first.Shown, 1);
  EXPECT_FALSE(w.isVisible());
  ASSERT_NE(first.Start.Trees, nullptr);
  const TTreeList& given = *first.Start.Trees;
  ASSERT_EQ(given.NoOfOTUs(), 9);
  ASSERT_TRUE(given.isBLen());
  for (int32_t i = 0; i < given.NoOfOTUs(); ++i)
    EXPECT_EQ(given.Items(0)->IsOutgroupMember(i), given.GetOTUName(i) == "OUT") << given.GetOTUName(i);

  struct TCase {
    const char* Name;
    double FixedRate;  // 0: none
    double CalibratedAt;  // 0: no calibration; else t3,t5 fixed at this multiple of ape's time
    double Scale;
    const char* Axis;
  };
  const TCase cases[] = {
      {"relative times", 0, 0, 1, "Relative Times"},
      {"a fixed rate of 2", 2, 0, 0.5, ""},
      {"t3,t5 fixed at 100 times ape's", 0, 100, 100, "Divergence Time"},
  };
  // ape's branching time of the ancestor of t3 and t5.
  const double t3t5 = 0.14400517869034396;
  TDivizezoWizardLog* log = &first;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    w.Model().AnalysisInfo()->UseFixedEvolutionaryRate = c.FixedRate > 0;
    w.Model().AnalysisInfo()->FixedEvolutionaryRate = c.FixedRate;
    if (log == nullptr) log = &Compute(w);
    const std::unique_ptr<TCalibrations> calibrations =
        c.CalibratedAt > 0 ? FixedT3T5(c.CalibratedAt * t3t5) : std::make_unique<TCalibrations>();
    TStringList outgroup;
    outgroup.Add("OUT");
    log->Start.Launch(*calibrations, outgroup, 20);
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(w.IsShowingVelocronTree()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(ExpectApeTimes(w, c.Scale, 1e-6 * c.Scale), 7);
    EXPECT_EQ(w.VelocronTree->TimeUnit, c.Axis);
    EXPECT_EQ(w.VelocronTree->CalibratedNodeIndices.size(), c.CalibratedAt > 0 ? 1u : 0u);
    // The wizard goes once its launch has returned.
    EXPECT_FALSE(log->Freed);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log->Freed);
    log = nullptr;
  }
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  // The tabular and NEXUS exports describe the last time tree: the run's
  // table is replaced, and the NEXUS tree carries the calibrated root.
  const TStringList table = w.Model().DivizezoTableLines();
  EXPECT_NE(table.Text(), runTable.Text());
  w.Action("ActionExportDivizezoNexus")->setEnabled(true);
  w.Action("ActionExportDivizezoNexus")->trigger();
  ASSERT_FALSE(Pages.empty());
  std::string nexus;
  for (const std::string& l : Pages.back().second) nexus += l + "\n";
  EXPECT_EQ(nexus.rfind("#NEXUS", 0), 0u);
  const TStringList runNexus(w.Model().DivizezoNexusLines());
  EXPECT_EQ(runNexus.ToVector(), Pages.back().second);
}

// Failures leave what was shown: a calibration on a taxon the tree lacks
// and a fixed rate of 0 are said, and the earlier time tree stays.
TEST_F(TreeViewDivizezo, AFailedLaunchSaysWhyAndKeepsTheTimeTreeShownBefore) {
  TTreeViewForm& w = ShowRun();
  TStringList outgroup;
  outgroup.Add("OUT");
  struct TCase {
    const char* Name;
    double FixedRate;
    const char* NodeB;
    const char* Said;
  };
  const TCase cases[] = {
      {"unknown taxon", 0, "zz",
       "Oh no! The divizezo analysis failed: A calibration names a taxon that is not in the tree: zz"},
      {"rate 0", 0, nullptr,
       "Oh no! The divizezo analysis failed: The evolutionary rate is not a positive number"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs_.Clear();
    w.Model().AnalysisInfo()->UseFixedEvolutionaryRate = !c.NodeB;
    w.Model().AnalysisInfo()->FixedEvolutionaryRate = c.FixedRate;
    TDivizezoWizardLog& log = Compute(w);
    const std::unique_ptr<TCalibrations> calibrations = c.NodeB ? FixedT3T5(10, c.NodeB) : std::make_unique<TCalibrations>();
    log.Start.Launch(*calibrations, outgroup, 20);
    ASSERT_EQ(Messages().size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Messages()[0], c.Said);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Tree(), w.OriTree);
    // The run's time tree is still on its tab.
    w.ShowVelocronTree();
    EXPECT_EQ(ExpectApeTimes(w, 1, 1e-9), 7);
    EXPECT_EQ(w.VelocronTree->TimeUnit, "Relative Time");
  }
}

// Cancelling the wizard gives the window back and offers the command again;
// a new Compute Divizezo frees the wizard still open.
TEST_F(TreeViewDivizezo, ACancelledOrReplacedWizardIsFreedAndTheWindowComesBack) {
  TTreeViewForm& w = ShowRun();
  TDivizezoWizardLog& first = Compute(w);
  EXPECT_TRUE(w.Model().VelocronUnavailable);
  TDivizezoWizardLog& second = Compute(w);
  QCoreApplication::processEvents();
  EXPECT_TRUE(first.Freed);
  EXPECT_FALSE(second.Freed);
  second.Start.Cancelled();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.Model().VelocronUnavailable);
  QCoreApplication::processEvents();
  EXPECT_TRUE(second.Freed);
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

// With the tree lent to the calibration editor (recalibration), Calibrate
// the Selected Node starts a calibration on the focused inner node (a leaf
// is refused), Export Calibrations pages the editor's calibrations, and a
// right click opens the editor's menu with the service items.
TEST_F(TreeViewDivizezo, TheLentTreeCalibratesItsFocusedNodeAndOffersTheServiceItems) {
  TTreeViewForm& w = ShowRun(test::BLensRun(14.400517869034396));
  // Outside an edit Export Calibrations pages the time tree's calibrations.
  w.TreeActionListUpdate(true);
  ASSERT_TRUE(w.Action("ActionExportCurrentTreeCalibrations")->isEnabled());
  w.Action("ActionExportCurrentTreeCalibrations")->trigger();
  ASSERT_EQ(Pages.size(), 1u) << ::testing::PrintToString(Messages());
  std::string exported;
  for (const std::string& l : Pages[0].second) exported += l + "\n";
  EXPECT_NE(exported.find("t3"), std::string::npos) << exported;
  EXPECT_NE(exported.find("t5"), std::string::npos) << exported;

  w.Action("ActionRecalibrateDivizezo")->trigger();
  TCalibrationDlg* dlg = w.CalibrationDlg();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->isAncestorOf(w.OriTree));
  TCalibrationEditor& editor = dlg->Editor();
  editor.ParamsPrompt = [](TCalibrationTime& C, TCalibrationCategory) {
    C.SetMinTime(5);
    C.SetMaxTime(5);
    return true;
  };
  const int32_t before = editor.GetNumCalibrations();
  w.TreeActionListUpdate(true);
  ASSERT_TRUE(w.Action("ActionAddCalibration")->isEnabled());
  w.OriTree->FocusOnNode(1);
  w.Action("ActionAddCalibration")->trigger();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Please select an internal node in the tree for adding calibration time constraints");
  EXPECT_EQ(editor.GetNumCalibrations(), before);
  // The inner node of t2 and t8.
  int32_t inner = 0;
  for (int32_t i = w.OriTree->NoOfOTUs() + 1; i <= w.OriTree->GetNoOfNodes() && !inner; ++i)
    if (test::Clade(*w.OriTree, i) == "t2,t8") inner = i;
  ASSERT_GT(inner, 0);
  w.OriTree->FocusOnNode(inner);
  w.Action("ActionAddCalibration")->trigger();
  ASSERT_EQ(editor.GetNumCalibrations(), before + 1) << ::testing::PrintToString(Messages());
  const TCalibrationTime& added = *editor.GetCalibrations().GetCalibration(before);
  EXPECT_EQ(std::set<std::string>({added.NodeA, added.NodeB}), std::set<std::string>({"t2", "t8"}));
  EXPECT_TRUE(w.OriTree->ShowCalibratedNodeMarkers);

  // A right click on the lent tree: the editor's menu with the service items.
  QStringList items;
  QTimer::singleShot(0, [&items] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      for (QAction* a : popup->actions()) items << a->text();
      popup->close();
    }
  });
  QWidget* surface = w.OriTree->viewport();
  QTest::mouseClick(surface, Qt::RightButton, {}, surface->rect().center());
  EXPECT_TRUE(items.contains("Map NCBI ID")) << items.join("|").toStdString();
  EXPECT_TRUE(items.contains("Fetch Time from Chronora")) << items.join("|").toStdString();
  dlg->Action("CloseAction")->trigger();
  EXPECT_TRUE(w.isAncestorOf(w.OriTree));
}

}  // namespace
}  // namespace zova
