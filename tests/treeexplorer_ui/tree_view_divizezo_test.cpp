// The Tree Explorer's own time trees, offscreen: Compute Divizezo hands the
// shown tree to the time-tree wizard (a scripted stand-in here) and times
// the window's tree on what the wizard hands back; ape's branching times of
// ultrametric_8 are the reference. Also the wizard's cancel and replacement,
// Calibrate the Selected Node, Export Calibrations, and the divergence-time
// service menu of the tree lent to the calibration editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "analysis/analysis_info.h"
#include "analysis/divizezo_wizard.h"
#include "divtime/chronora_lookups.h"
#include "divtime/chronora_records.h"
#include "divtime/ui/calibration_dlg.h"
#include "divtime/ui/calibration_params_dlg.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "tree_view_windows_cleanup.h"
#include "treedraw/ui/qt_tree_canvas.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/anchored_ml_run.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/calibration_density.h"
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
    test::ReleaseOpenTreeViewWindows();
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
  std::string LastMessage() const { return Messages().empty() ? std::string() : Messages().back(); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> m;
    for (const auto& d : Dialogs_.Shown()) m.push_back(d.Msg);
    return m;
  }

  TScopedRecordingDialogs Dialogs_;
  TDivizezoStandInFactory Factory;
  std::vector<TTreeViewForm*> Windows;
  std::vector<std::pair<std::string, std::vector<std::string>>> Pages;
  // A likelihood run's sequences: its window reads them until TearDown
  // releases it, and each test (each repeat) starts with none.
  TStringList Seqs;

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
    double FixedRate;     // 0: none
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
      {"rate 0", 0, nullptr, "Oh no! The divizezo analysis failed: The evolutionary rate is not a positive number"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs_.Clear();
    w.Model().AnalysisInfo()->UseFixedEvolutionaryRate = !c.NodeB;
    w.Model().AnalysisInfo()->FixedEvolutionaryRate = c.FixedRate;
    TDivizezoWizardLog& log = Compute(w);
    const std::unique_ptr<TCalibrations> calibrations =
        c.NodeB ? FixedT3T5(10, c.NodeB) : std::make_unique<TCalibrations>();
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

  // A right click on the lent tree: the editor's menu with the calibration
  // commands and the service items (it opens once the click is handled).
  QStringList items;
  dlg->OnTreeMenu = [&items](QMenu& Menu) {
    for (QAction* a : Menu.actions()) items << a->text();
    QTimer::singleShot(0, &Menu, [&Menu] { Menu.close(); });
  };
  QWidget* surface = w.OriTree->viewport();
  QTest::mouseClick(surface, Qt::RightButton, {}, surface->rect().center());
  EXPECT_TRUE(QTest::qWaitFor([&items] { return !items.isEmpty(); }, 2000));
  EXPECT_TRUE(items.contains("&Create Calibration")) << items.join("|").toStdString();
  EXPECT_TRUE(items.contains("Map NCBI ID")) << items.join("|").toStdString();
  EXPECT_TRUE(items.contains("Fetch Time from Chronora")) << items.join("|").toStdString();
  dlg->Action("CloseAction")->trigger();
  EXPECT_TRUE(w.isAncestorOf(w.OriTree));
}

// The recalibration editor over the window's tree.
TCalibrationDlg& DivizezoRecalibrate(TTreeViewForm& W) {
  W.Action("ActionRecalibrateDivizezo")->trigger();
  TCalibrationDlg* dlg = W.CalibrationDlg();
  EXPECT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isAncestorOf(W.OriTree));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
  return *dlg;
}

int32_t DivizezoNodeOf(TTreeBox& Box, const std::string& Clade) {
  for (int32_t i = Box.NoOfOTUs() + 1; i <= Box.GetNoOfNodes(); ++i)
    if (test::Clade(Box, i) == Clade) return i;
  return 0;
}

// The editor's view commands act on the window's lent tree; its two
// toggles keep the window's own check marks.
TEST_F(TreeViewDivizezo, TheEditorsViewCommandsActOnTheLentTree) {
  TTreeViewForm& w = ShowRun(test::BLensRun(14.400517869034396));
  TCalibrationDlg& dlg = DivizezoRecalibrate(w);
  TTreeBox& t = *w.OriTree;
  // Auto-size on showing gave the taxa room.
  EXPECT_GE(t.GetPixelsPerOTU(), 24);
  TScopedRecordingFileDialogs files;
  const int32_t node = DivizezoNodeOf(t, "t2,t8");
  ASSERT_GT(node, 0);
  int32_t des1 = 0;
  bool flag = false;
  struct TCase {
    const char* Action;
    const char* Answer;  // to the command's question, or none
    std::function<void()> Before;
    std::function<void()> Check;
  };
  const TCase cases[] = {
      {"ViewSwapAction", nullptr,
       [&] {
         t.FocusOnNode(node);
         des1 = t.GetNode(node)->Des1->Index;
       },
       [&] { EXPECT_NE(t.GetNode(node)->Des1->Index, des1); }},
      {"ViewFlipAction", nullptr,
       [&] {
         t.FocusOnNode(node);
         des1 = t.GetNode(node)->Des1->Index;
       },
       [&] { EXPECT_NE(t.GetNode(node)->Des1->Index, des1); }},
      {"ViewTopologyAction", nullptr, [&] { flag = t.GetTopologyOnly(); },
       [&] { EXPECT_NE(t.GetTopologyOnly(), flag); }},
      {"ViewNodeIdsAction", nullptr, [&] { flag = t.GetShowNodeIds(); },
       [&] {
         EXPECT_NE(t.GetShowNodeIds(), flag);
         EXPECT_EQ(w.Action("ActionNodeIdsDisplay")->isChecked(), t.GetShowNodeIds());
       }},
      {"ViewFindAction", "Nobody", [] {}, [&] { EXPECT_EQ(LastMessage(), "No taxon name contains \"Nobody\""); }},
      {"ViewInfoAction", nullptr, [] {},
       [&] { EXPECT_EQ(LastMessage().rfind("No. of Taxa: 9", 0), 0u) << LastMessage(); }},
      {"ViewResizeAction", "5", [] {},
       [&] { EXPECT_EQ(LastMessage(), "The width must be a whole number of pixels, 20 or more"); }},
      {"ViewResizeAction", "300", [] {}, [&] { EXPECT_EQ(t.GetTreeWidth(), 300); }},
      {"ViewAutoSizeAction", nullptr, [&] { t.SetPixelsPerOTU(5); }, [&] { EXPECT_GE(t.GetPixelsPerOTU(), 24); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Action) + (c.Answer ? std::string(" ") + c.Answer : ""));
    c.Before();
    if (c.Answer) files.PushAnswer(c.Answer);
    ASSERT_NE(dlg.Action(c.Action), nullptr);
    dlg.Action(c.Action)->trigger();
    c.Check();
  }
  dlg.Action("CloseAction")->trigger();
  EXPECT_TRUE(w.isAncestorOf(w.OriTree));
}

// Quit in the recalibration editor: the editor goes, the window comes back
// on the time tree it showed, with the tree it lent, and opening the editor
// again offers the time tree's calibrations.
TEST_F(TreeViewDivizezo, QuitInTheRecalibrationEditorShowsTheTimeTreeAgain) {
  TTreeViewForm& w = ShowRun(test::BLensRun(14.400517869034396));
  ASSERT_TRUE(w.IsShowingVelocronTree());
  const QSize size = w.size();
  TCalibrationDlg& dlg = DivizezoRecalibrate(w);
  EXPECT_FALSE(w.isVisible());
  const int32_t calibrations = dlg.Editor().GetNumCalibrations();
  ASSERT_GT(calibrations, 0);
  dlg.Action("CloseAction")->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.IsShowingVelocronTree());
  EXPECT_TRUE(w.isAncestorOf(w.OriTree));
  EXPECT_FALSE(w.OriTree->ShowCalibratedNodeMarkers);
  EXPECT_EQ(w.size(), size);
  EXPECT_EQ(dlg.Editor().GetNumCalibrations(), calibrations);
  // Closing the hidden editor later does not take the window's tree again.
  dlg.close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.IsShowingVelocronTree());
}

// Finished in the recalibration editor with the calibrations unchanged: the
// window comes back at its size with the time tree drawn as the run drew it
// (its taxon spacing and width fitted to the same window). The fit was made
// while the window had the size it took on showing, for the tree the editor
// had drawn for its panel, before it took its own size back: the tree stood
// too tall and too narrow for it.
TEST_F(TreeViewDivizezo, AnUnchangedRecalibrationDrawsTheTimeTreeAsTheRunDid) {
  TTreeViewForm& w = ShowRun(test::BLensRun(14.400517869034396));
  ASSERT_TRUE(w.IsShowingVelocronTree());
  const QSize size = w.size();
  const int32_t spacing = w.VelocronTree->GetPixelsPerOTU();
  const int32_t width = w.VelocronTree->GetTreeWidth();
  TCalibrationDlg& dlg = DivizezoRecalibrate(w);
  ASSERT_GT(dlg.Editor().GetNumCalibrations(), 0);
  QTest::mouseClick(dlg.OkButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&w] { return w.isVisible() && w.IsShowingVelocronTree(); }, 10000));
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  EXPECT_EQ(w.size(), size);
  EXPECT_EQ(w.VelocronTree->GetPixelsPerOTU(), spacing);
  EXPECT_EQ(w.VelocronTree->GetTreeWidth(), width);
}

// Names mapped to the divergence-time service are drawn beside the taxa:
// the lent tree narrows so that every label ends inside the editor's
// panel, and clearing the names keeps it there.
TEST_F(TreeViewDivizezo, MappedNamesEndInsideTheEditorsTreePanel) {
  TTreeViewForm& w = ShowRun(test::BLensRun(14.400517869034396));
  TCalibrationDlg& dlg = DivizezoRecalibrate(w);
  TTreeBox& t = *w.OriTree;
  TCalibrationEditor& e = dlg.Editor();
  const QFont font = ToQFont(t.OTU_Font());
  QFont bold = font;
  bold.setBold(true);
  // Each label's right end as it is drawn: the name (its width in bold
  // places the second part), then the mapped name.
  auto widestRightEnd = [&] {
    int32_t right = 0;
    for (int32_t i = 1; i <= t.NoOfOTUs(); ++i) {
      const TpNode n = t.GetNode(i);
      const int32_t name =
          QFontMetrics(n->PrivateName.empty() ? font : bold).horizontalAdvance(QString::fromStdString(n->Name + " "));
      const int32_t mapped = QFontMetrics(font).horizontalAdvance(QString::fromStdString(n->PrivateName));
      right = std::max(right, t.GetLeftMargin() + n->Position.X + 2 * t.GetLineWidth(n) + 4 + name + mapped);
    }
    return right;
  };
  const int32_t panel = dlg.TreePanel->contentsRect().width();
  ASSERT_LE(widestRightEnd(), panel);
  // Auto-size on showing gave the drawing (its group caption included) the
  // panel's width, not a quarter of it.
  EXPECT_GE(t.DrawingWidth(), panel - 60) << panel;
  EXPECT_LE(t.DrawingWidth(), panel) << panel;
  TChronoraTaxonData r;
  for (const char* name : {"t2", "t8", "OUT"}) {
    r.OtuIndex = e.OtuNames().IndexOf(name);
    ASSERT_GE(r.OtuIndex, 0) << name;
    r.OtuName = name;
    r.NcbiId = 10000 + r.OtuIndex;
    r.ChronoraName = std::string("Apodemus sylvaticus dichrurus ") + name;
    e.Chronora().UpdateChronoraTaxonData(r);
  }
  EXPECT_TRUE(t.ShowMappedTreeNames);
  EXPECT_FALSE(t.GetNode(e.OtuNames().IndexOf("t2") + 1)->PrivateName.empty());
  EXPECT_LE(widestRightEnd(), panel);
  // The drawing's own extent includes the mapped names.
  EXPECT_GE(t.DrawingWidth(), widestRightEnd());
  // A picture for looking at (ZOVA_SCREENSHOT_DIR set).
  if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR")) {
    QTest::qWait(200);
    dlg.grab().save(QString::fromStdString(std::string(dir) + "/recalibration_mapped_names.png"));
  }
  e.Chronora().ClearAllMappedNamesActionExecute();
  EXPECT_LE(widestRightEnd(), panel);
  dlg.Action("CloseAction")->trigger();
}

// What Export Calibrations pages is what the calibration reader reads:
// every kind of the shown time tree's calibrations, and a calibration
// added by Calibrate the Selected Node in the editor.
TEST_F(TreeViewDivizezo, ExportedCalibrationsReadBackAsTheyWere) {
  TTreeViewForm& w = ShowRun(test::BLensRun(14.400517869034396));
  auto shown = std::make_unique<TCalibrations>();
  struct TCase {
    const char* A;
    const char* B;
    TCalibrationCategory Category;
    double Min, Max;
    const char* Name;
  };
  const TCase cases[] = {
      {"t3", "t5", ccFixedTime, 14.4005, 14.4005, ""}, {"t2", "t8", ccMinTimeOnly, 3.25, 0, "Smith's split"},
      {"t1", "t4", ccMaxTimeOnly, 0, 40.5, ""},        {"t6", "t7", ccMinMaxTime, 2, 9.75, "crown"},
      {"t1", "t3", ccDensityNormal, 0, 0, ""},
  };
  for (const TCase& c : cases) {
    auto cal = std::make_unique<TCalibrationTime>();
    cal->NodeA = c.A;
    cal->NodeB = c.B;
    if (c.Category == ccDensityNormal) {
      cal->SetCalibrationDensity(std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateNormalDist(20, 2)));
    } else {
      cal->SetCalibrationCategory(c.Category);
      if (c.Min > 0) cal->SetMinTime(c.Min);
      if (c.Max > 0) cal->SetMaxTime(c.Max);
    }
    if (*c.Name) cal->SetCalibrationName(c.Name);
    shown->Add(std::move(cal));
  }
  auto readBack = [this](size_t Page) {
    auto read = std::make_unique<TCalibrations>();
    TStringList lines;
    for (const std::string& l : Pages.at(Page).second)
      if (!l.empty()) lines.Add(l);
    EXPECT_TRUE(read->LoadFromList(lines)) << ::testing::PrintToString(Pages.at(Page).second);
    return read;
  };
  w.Model().Calibrations = std::make_unique<TCalibrations>();
  w.Model().Calibrations->Assign(*shown);
  w.Action("ActionExportCurrentTreeCalibrations")->setEnabled(true);
  w.Action("ActionExportCurrentTreeCalibrations")->trigger();
  ASSERT_EQ(Pages.size(), 1u) << ::testing::PrintToString(Messages());
  const std::unique_ptr<TCalibrations> first = readBack(0);
  ASSERT_EQ(first->Count(), shown->Count());
  for (int32_t i = 0; i < shown->Count(); ++i) {
    const TCalibrationTime& was = *shown->GetCalibration(i);
    const TCalibrationTime& is = *first->GetCalibration(i);
    SCOPED_TRACE(was.AsString());
    EXPECT_EQ(std::set<std::string>({is.NodeA, is.NodeB}), std::set<std::string>({was.NodeA, was.NodeB}));
    EXPECT_EQ(is.CalibrationCategory, was.CalibrationCategory);
    EXPECT_DOUBLE_EQ(is.GetMinTime(), was.GetMinTime());
    EXPECT_DOUBLE_EQ(is.GetMaxTime(), was.GetMaxTime());
    EXPECT_EQ(is.GetCalibrationName(), was.GetCalibrationName());
    ASSERT_EQ(is.IsStatisticalDensity(), was.IsStatisticalDensity());
    if (was.IsStatisticalDensity()) {
      EXPECT_EQ(is.GetCalibrationDensity()->AsCalibrationString(), was.GetCalibrationDensity()->AsCalibrationString());
    }
  }

  // In the editor, a calibration on the focused node of t4 and t5.
  TCalibrationDlg& dlg = DivizezoRecalibrate(w);
  TCalibrationEditor& editor = dlg.Editor();
  editor.ParamsPrompt = [](TCalibrationTime& C, TCalibrationCategory) {
    C.SetMinTime(4.5);
    C.SetMaxTime(8.25);
    return true;
  };
  const int32_t before = editor.GetNumCalibrations();
  w.TreeActionListUpdate(true);
  ASSERT_GT(DivizezoNodeOf(*w.OriTree, "t4,t5"), 0);
  w.OriTree->FocusOnNode(DivizezoNodeOf(*w.OriTree, "t4,t5"));
  w.Action("ActionAddCalibration")->trigger();
  ASSERT_EQ(editor.GetNumCalibrations(), before + 1) << ::testing::PrintToString(Messages());
  const TCalibrationTime& added = *editor.GetCalibrations().GetCalibration(before);
  w.Action("ActionExportCurrentTreeCalibrations")->trigger();
  ASSERT_EQ(Pages.size(), 2u) << ::testing::PrintToString(Messages());
  const std::unique_ptr<TCalibrations> second = readBack(1);
  ASSERT_EQ(second->Count(), before + 1);
  const TCalibrationTime& is = *second->GetCalibration(before);
  EXPECT_EQ(is.CalibrationCategory, added.CalibrationCategory);
  EXPECT_EQ(is.GetCalibrationName(), added.GetCalibrationName());
  EXPECT_EQ(std::set<std::string>({is.NodeA, is.NodeB}), std::set<std::string>({"t4", "t5"}));
  EXPECT_DOUBLE_EQ(is.GetMinTime(), 4.5);
  EXPECT_DOUBLE_EQ(is.GetMaxTime(), 8.25);
  dlg.Action("CloseAction")->trigger();
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Auto-fit Horizontally keeps every taxon name inside the visible width and
// still gives the tree the window's width. With confidence intervals older
// than the root shown, the tree moves right to make room for them (the fit
// counted the names' widths only, and the longest names ran past the right
// edge); the room the time axis's caption asks beside the axis does not
// narrow the tree either.
TEST_F(TreeViewDivizezo, AutoFitHorizontallyKeepsTheNamesInViewBesideTheErrorBars) {
  for (const bool olderThanTheRoot : {false, true}) {
    SCOPED_TRACE(olderThanTheRoot);
    TTreeViewForm& w = ShowRun(test::BLensRun(5));
    w.resize(1500, w.height());
    QCoreApplication::processEvents();
    w.Action("ActionDisplayErrorBars")->setEnabled(true);
    if (!w.Action("ActionDisplayErrorBars")->isChecked()) w.Action("ActionDisplayErrorBars")->trigger();
    ASSERT_TRUE(w.VelocronTree->ShowHeightErrBar);
    if (olderThanTheRoot) {
      w.VelocronTree->HeightErrBarProc = [](int32_t, double& Upper, double& Lower) {
        Upper = 0.4;
        Lower = 0;
      };
      w.VelocronTree->Refresh();
    }
    w.Action("ActionHorizAutoSize")->setEnabled(true);
    w.Action("ActionHorizAutoSize")->trigger();
    QCoreApplication::processEvents();
    TTreeBox& t = *w.VelocronTree;
    int32_t right = 0;
    for (int32_t i = 1; i <= t.NoOfOTUs(); ++i) {
      const TpNode n = t.GetNode(i);
      right = std::max(right, t.GetLeftMargin() + n->Position.X + 2 * t.GetLineWidth(n) + n->NameSize.X);
    }
    EXPECT_LE(right - t.ScrollX(), t.viewport()->width());
    EXPECT_GT(right - t.ScrollX(), t.viewport()->width() * 2 / 3);
  }
}

// Showing the intervals, from the menu or the side panel's box, keeps the
// names in view by itself when the intervals reach past the root (they had
// to be brought back with Auto-fit).
TEST_F(TreeViewDivizezo, ShowingIntervalsOlderThanTheRootKeepsTheNamesInView) {
  for (const bool fromPanel : {false, true}) {
    SCOPED_TRACE(fromPanel);
    TTreeViewForm& w = ShowRun(test::BLensRun(5));
    w.resize(1200, w.height());
    QCoreApplication::processEvents();
    TTreeBox& t = *w.VelocronTree;
    ASSERT_TRUE(w.IsShowingVelocronTree());
    if (t.ShowHeightErrBar) {
      w.Action("ActionDisplayErrorBars")->setEnabled(true);
      w.Action("ActionDisplayErrorBars")->trigger();
    }
    ASSERT_FALSE(t.ShowHeightErrBar);
    // The names fitted to the window without intervals.
    w.Action("ActionHorizAutoSize")->setEnabled(true);
    w.Action("ActionHorizAutoSize")->trigger();
    QCoreApplication::processEvents();
    t.HeightErrBarProc = [](int32_t, double& Upper, double& Lower) {
      Upper = 0.6;
      Lower = 0;
    };
    if (fromPanel) {
      QCheckBox* box = w.findChild<QCheckBox*>(QStringLiteral("ShowNodeHeightErrBarsCheckBx"));
      ASSERT_NE(box, nullptr);
      box->setChecked(true);
    } else {
      w.Action("ActionDisplayErrorBars")->setEnabled(true);
      w.Action("ActionDisplayErrorBars")->trigger();
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(t.ShowHeightErrBar);
    int32_t right = 0;
    for (int32_t i = 1; i <= t.NoOfOTUs(); ++i) {
      const TpNode n = t.GetNode(i);
      right = std::max(right, t.GetLeftMargin() + n->Position.X + 2 * t.GetLineWidth(n) + n->NameSize.X);
    }
    EXPECT_LE(right - t.ScrollX(), t.viewport()->width());
  }
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// A time-tree session reopened in a window keeps its axis title, its root
// mark and its node labels, for a time tree of branch lengths and for one of
// likelihood.
TEST_F(TreeViewDivizezo, AReopenedTimeTreeSessionKeepsItsAxisTitle) {
  const auto densities = test::CalibrationsOf({
      "!MRCA='wood' TaxonA='No0909S' TaxonB='No0912S' Distribution=uniform mintime=6 maxtime=8;",
      "!MRCA='ingroup' TaxonA='No0909S' TaxonB='No0906S' Distribution=normal mean=40 stddev=2;",
  });
  // A time tree of branch lengths and one of likelihood on calibration
  // densities.
  const std::function<void()> shows[] = {
      [] { ShowVelocronBLenResults(test::BLensRun(14.400517869034396)); },
      [&] { ShowVelocronMLResults(test::AnchoredRun(Seqs, *densities)); },
  };
  for (size_t run = 0; run < std::size(shows); ++run) {
    SCOPED_TRACE(run == 0 ? "branch lengths" : "likelihood");
    shows[run]();
    ASSERT_FALSE(Windows.empty());
    TTreeViewForm& w = *Windows.back();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.IsShowingVelocronTree());
    ASSERT_EQ(w.VelocronTree->TimeUnit, "Divergence Time");
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("zova-time-title-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                               std::to_string(run) + ".ztsx"))
                                 .string();
    std::string msg;
    ASSERT_TRUE(w.Model().SaveSession(file, msg)) << msg;
    ASSERT_NE(ShowTreeFromFile(file), nullptr);
    TTreeViewForm& r = *Windows.back();
    ASSERT_NE(&r, &w);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&r));
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.IsShowingVelocronTree());
    EXPECT_EQ(r.VelocronTree->TimeUnit, "Divergence Time");
    // What draws the axis with its title.
    EXPECT_EQ(r.VelocronTree->ShowTimeScale, w.VelocronTree->ShowTimeScale);
    EXPECT_EQ(r.VelocronTree->IsLinearized, w.VelocronTree->IsLinearized);
    EXPECT_DOUBLE_EQ(r.VelocronTree->TimeValue, w.VelocronTree->TimeValue);
    EXPECT_DOUBLE_EQ(r.VelocronTree->TimeFactor, w.VelocronTree->TimeFactor);
    // The root focused (its green mark) and the Newick export with the
    // calibrated nodes' labels, as the run's window showed them.
    EXPECT_TRUE(w.VelocronTree->IsFocusedOnRoot());
    EXPECT_TRUE(r.VelocronTree->IsFocusedOnRoot());
    const TNewickExportOptions offered = w.Model().GetNewickExportOptions();
    EXPECT_EQ(r.Model().GetNewickExportOptions(), offered);
    EXPECT_EQ(r.Model().CurrentTreeNewick(offered), w.Model().CurrentTreeNewick(offered));
    std::filesystem::remove(file);
  }
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The blue pixels (the calibrations' marks and bounds; antialiased text
// too) in the rectangle (Left, Top)-(Right, Bottom) of Image.
int32_t BluePixels(const QImage& Image, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  int32_t n = 0;
  for (int32_t y = std::max(0, Top); y <= std::min(Image.height() - 1, Bottom); ++y)
    for (int32_t x = std::max(0, Left); x <= std::min(Image.width() - 1, Right); ++x) {
      const QColor c = Image.pixelColor(x, y);
      if (c.blue() > 150 && c.red() < 110 && c.green() < 110) ++n;
    }
  return n;
}

// Recalibrate on a likelihood time tree (densities on the ingroup root and
// on an inner clade): the editor offers the calibrations as they were
// entered, Uniform(6, 8) opening as Min 6 and Max 8, and its tree draws a
// mark and the bounds at each calibrated node, the ingroup root too.
TEST_F(TreeViewDivizezo, RecalibrateOffersTheCalibrationsAsEnteredAndMarksEachCalibratedNode) {
  const auto entered = test::CalibrationsOf({
      "!MRCA='wood' TaxonA='No0909S' TaxonB='No0912S' Distribution=uniform mintime=6 maxtime=8;",
      "!MRCA='ingroup' TaxonA='No0909S' TaxonB='No0906S' Distribution=normal mean=40 stddev=2;",
  });
  ShowVelocronMLResults(test::AnchoredRun(Seqs, *entered));
  ASSERT_FALSE(Windows.empty());
  TTreeViewForm& w = *Windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TCalibrationDlg& dlg = DivizezoRecalibrate(w);
  TCalibrationEditor& editor = dlg.Editor();
  ASSERT_EQ(editor.GetNumCalibrations(), 2);
  ASSERT_EQ(editor.Rows().size(), 2u);
  EXPECT_EQ(editor.Rows()[0].Interval, "[6.0 - 8.0]");
  EXPECT_EQ(editor.Rows()[1].Interval, "[36.1 - 43.9]");

  // As it opens, before anything is done in it.
  TTreeBox& t = *w.OriTree;
  QCoreApplication::processEvents();
  const QImage image = t.viewport()->grab().toImage();
  // The whole tree is in view: a node's client point is its position
  // beside the margins. The ingroup root has no length above it here (the
  // root sits on it), as the root of a likelihood time tree does.
  for (const char* clade : {"No0909S,No0912S", "No0906S,No0909S,No0910S,No0912S,No304,No305,No306"}) {
    SCOPED_TRACE(clade);
    const int32_t node = DivizezoNodeOf(t, clade);
    ASSERT_GT(node, 0);
    const TpNode n = t.GetNode(node);
    EXPECT_FALSE(n->Hidden);
    const int32_t x = t.GetLeftMargin() + n->Position.X, y = t.GetTopMargin() + n->Position.Y;
    // The mark: a circle of radius branch width / 2 + 2 + 4 around the
    // node (its left half, clear of the bounds written to its right).
    const int32_t r = t.BranchPen.Width / 2 + 2 + 4;
    EXPECT_GT(BluePixels(image, x - r - 1, y - r - 1, x - 1, y + r + 1), 4) << "no mark";
    EXPECT_GT(BluePixels(image, x + r + 1, y - 12, x + r + 90, y + 12), 10) << "no bounds beside the node";
  }
  // Editing the first opens the uniform density's page on 6 and 8.
  QString shownMin, shownMax;
  QTimer::singleShot(0, [&] {
    auto* params = qobject_cast<TCalibrationParamsDlg*>(QApplication::activeModalWidget());
    if (!params) return;
    shownMin = params->UniformDistMinTimeEdit->text();
    shownMax = params->UniformDistMaxTimeEdit->text();
    params->reject();
  });
  editor.SetCalibrationIndex(0);
  editor.EditCalibration();
  EXPECT_EQ(shownMin.toStdString(), "6");
  EXPECT_EQ(shownMax.toStdString(), "8");

  dlg.Action("CloseAction")->trigger();
}

}  // namespace
}  // namespace zova
