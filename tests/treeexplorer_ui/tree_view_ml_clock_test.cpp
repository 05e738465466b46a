// A likelihood tree drawn linearized in its Tree Explorer, offscreen: the
// tree's clock tree, made once per tree on a copy of the window's analyzer.
// Without a clock the heights are the relative times of the fitted lengths
// (the engine on phangorn's lengths: make_ml_time_tree_fixture.R); under a
// global clock they are the heights that maximise phangorn's likelihood
// (make_ml_clock_tree_fixture.R).
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <map>
#include <set>

#include "analysis/analysis_info.h"
#include "divtime/velocron_computer.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/recording_dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "treeexplorer/woodmouse8_ml_fixture.h"

namespace zova {
namespace {

using namespace test;

// The fitted tree rooted on No0908S, as the clock reference is.
constexpr char MLClockRootedNewick[] = "(((((No0909S,No0912S),No305),(No304,No306)),(No0906S,No0910S)),No0908S);";

// The Tree Explorer a likelihood result opens, and its clean-up.
struct TMLClockWindow {
  TScopedRecordingDialogs Dialogs;
  std::vector<TTreeViewForm*> Windows;
  TTreeViewWindowFactory Previous;
  TStringList Seqs;
  TTreeViewForm* W = nullptr;
  TMLClockWindow(const std::string& Newick, bool Clock) {
    Previous = SetTreeViewWindowFactory([this]() -> ITreeViewWindow* {
      Windows.push_back(new TTreeViewForm(nullptr, true));
      return Windows.back();
    });
    ShowMLTree(Woodmouse8MLResult(Seqs, Newick, Clock));
    if (Windows.size() == 1) W = Windows[0];
  }
  ~TMLClockWindow() {
    if (W) W->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    SetTreeViewWindowFactory(std::move(Previous));
  }
  // The analyzer's tree as Newick-free facts: its lengths and likelihood.
  std::vector<double> AnalyzerLengths() const {
    TTreeData t(8, true, true, false);
    W->Model().MLAnalyzer()->GetTreeData(t);
    std::vector<double> lengths;
    for (int32_t i = 0; i < t.NumBranches(); ++i) lengths.push_back(t.GetBLen(i));
    return lengths;
  }
  void ToggleLinearized() { W->Action("ActionLinearized")->trigger(); }
};

TEST(TreeExplorerMLClockTree, ALinearizedLikelihoodTreeShowsTheRelativeTimesOfItsLengthsMadeOnceOnACopy) {
  TMLClockWindow x(Woodmouse8Newick, false);
  ASSERT_NE(x.W, nullptr);
  TTreeViewForm& w = *x.W;
  ASSERT_TRUE(w.Model().IsML());
  TTreeBox& box = *w.OriTree;
  const int32_t n = box.NoOfOTUs();
  ASSERT_EQ(n, 8);
  for (int32_t i = 1; i <= n; ++i) box.SetOutgroup(i, box.GetOTUName(i) == "No0908S");
  w.ActionRootByOutgroupExecute();
  const std::vector<double> lengthsBefore = x.AnalyzerLengths();
  const double lnLBefore = static_cast<double>(w.Model().MLAnalyzer()->GetLogLikelihood());

  x.ToggleLinearized();
  for (const auto& d : x.Dialogs.Shown()) ADD_FAILURE() << d.Msg;
  ASSERT_TRUE(box.IsLinearized);
  EXPECT_EQ(w.Model().MLClockTreesMade(), 1);
  EXPECT_TRUE(w.Model().MLClockTreeError().empty()) << w.Model().MLClockTreeError();

  // The reference: the engine's relative times on the shown tree with
  // phangorn's lengths.
  const std::unique_ptr<TTreeData> reference = Woodmouse8PhangornLengths(box);
  TVelocronComputer engine;
  TStringList table;
  const TStringList& names = box.GetTreeList()->OTUNameList();
  ASSERT_TRUE(engine.ComputeVelocronBLens(*reference, &table, names, 20))
      << engine.GetMessages().Text();
  int32_t checked = 0;
  for (int32_t i = n + 1; i < box.GetNoOfNodes(); ++i) {
    const std::set<std::string> taxa = CladeTaxa(box, i);
    if (taxa.count("No0908S")) continue;
    int32_t a = 0, b = 0;
    ASSERT_TRUE(box.FindTwoExtantTaxa(i, a, b));
    const int32_t ra = names.IndexOf(box.GetOTUName(a)), rb = names.IndexOf(box.GetOTUName(b));
    const double want = static_cast<double>(engine.NodeHeight(engine.FindMRCA(ra, rb)));
    EXPECT_NEAR(box.GetNode(i)->Height, want, 1e-3 * want + 1e-7) << CladeKey(taxa);
    ++checked;
  }
  EXPECT_EQ(checked, 6);
  // Looked at under Xvfb when a folder for screenshots is given.
  if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR"))
    w.grab().save(QString::fromStdString(std::string(dir) + "/tree_explorer_linearized_likelihood_tree.png"));

  // The window's analyzer keeps the tree it shows.
  EXPECT_EQ(x.AnalyzerLengths(), lengthsBefore);
  EXPECT_EQ(static_cast<double>(w.Model().MLAnalyzer()->GetLogLikelihood()), lnLBefore);

  // Laid out again, drawn as inferred and linearized again: the kept clock
  // tree, not another fit.
  const double rootHeight = box.GetNode(box.GetNoOfNodes())->Height;
  box.SetClusterHeight();
  box.Refresh();
  x.ToggleLinearized();
  EXPECT_FALSE(box.IsLinearized);
  x.ToggleLinearized();
  EXPECT_EQ(w.Model().MLClockTreesMade(), 1);
  EXPECT_DOUBLE_EQ(box.GetNode(box.GetNoOfNodes())->Height, rootHeight);
}

TEST(TreeExplorerMLClockTree, AClockRunRootedAwayFromItsOutgroupIsRefusedWithTheReasonAndDrawnAsInferred) {
  // The run's clock tree is rooted on its outgroup, whatever root is shown.
  TMLClockWindow x(MLClockRootedNewick, true);
  ASSERT_NE(x.W, nullptr);
  TTreeViewForm& w = *x.W;
  TTreeBox& box = *w.OriTree;
  const int32_t n = box.NoOfOTUs();
  for (int32_t i = 1; i <= n; ++i) box.SetOutgroup(i, box.GetOTUName(i) == "No0908S");
  int32_t no305 = 0;
  for (int32_t i = 1; i <= n; ++i)
    if (box.GetOTUName(i) == "No305") no305 = i;
  w.RootOnNode(no305 - 1);
  ASSERT_EQ(box.GetNode(no305)->Anc->Anc, nullptr);
  x.ToggleLinearized();
  ASSERT_EQ(x.Dialogs.Shown().size(), 1u);
  EXPECT_EQ(x.Dialogs.Shown()[0].Msg,
            "The clock tree is rooted on its outgroup: root the tree there to draw it as a clock tree");
  EXPECT_FALSE(box.IsLinearized);
  EXPECT_FALSE(w.Action("ActionLinearized")->isChecked());
  // Asked again, the kept answer: no second fit.
  x.ToggleLinearized();
  EXPECT_EQ(w.Model().MLClockTreesMade(), 1);
}

TEST(TreeExplorerMLClockTree, UnderAGlobalClockTheHeightsAreTheClockFitsOfRsOptimizer) {
  TMLClockWindow x(MLClockRootedNewick, true);
  ASSERT_NE(x.W, nullptr);
  TTreeViewForm& w = *x.W;
  TTreeBox& box = *w.OriTree;
  const int32_t n = box.NoOfOTUs();
  x.ToggleLinearized();
  for (const auto& d : x.Dialogs.Shown()) ADD_FAILURE() << d.Msg;
  ASSERT_TRUE(box.IsLinearized);
  EXPECT_EQ(w.Model().MLClockTreesMade(), 1);
  const std::map<std::string, double> reference = Woodmouse8Values("treeexplorer/woodmouse8_jc_clock_heights.txt");
  int32_t checked = 0;
  for (int32_t i = n + 1; i <= box.GetNoOfNodes(); ++i) {
    const std::string key = CladeKey(CladeTaxa(box, i));
    ASSERT_TRUE(reference.count(key)) << key;
    EXPECT_NEAR(box.GetNode(i)->Height, reference.at(key), 1e-3 * reference.at(key)) << key;
    ++checked;
  }
  EXPECT_EQ(checked, n - 1);
  // The tips end together: a clock tree.
  for (int32_t i = 1; i <= n; ++i) EXPECT_NEAR(box.GetNode(i)->Height, 0.0, 1e-9) << box.GetOTUName(i);
  // The status line shows the clock tree's log likelihood.
  EXPECT_NEAR(box.GetValue2(box.GetTreeIndex()), reference.at("lnL"), 1e-3);
  EXPECT_NE(w.Model().StatusBarText(false).find("LogL = -1682.51"), std::string::npos) << w.Model().StatusBarText(false);
}

}  // namespace
}  // namespace zova
