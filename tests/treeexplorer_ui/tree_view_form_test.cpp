// The Tree Explorer window, offscreen: a walk through a neighbor-joining
// result (tabs, status bar, caption, information window, enabling rules,
// rooting, session save and reopen, close question), exports of images,
// Newick text and pairwise distances, printing, and damaged sessions.

#include "treeexplorer/ui/tree_view_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "analysis/on_screen_tree.h"
#include "common/main_menu_preferences.h"
#include "data/data_services.h"
#include "divtime/ui/calibration_dlg.h"
#include "explorers/ui/taxon_dialogs.h"
#include "links/ui/qvl_options_dlg.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/qt_dialogs.h"
#include "results/ui/display_matrix_dlg.h"
#include "scratch_dir.h"
#include "tree_view_windows_cleanup.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ml_result_fixture.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/ui/export_options_dialogs.h"
#include "treeexplorer/ui/side_panel_frames.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_view_options.h"
#include "trees/tree_compare.h"

namespace zova {
namespace {

class TreeViewFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FPrevious = SetTreeViewWindowFactory([this]() -> ITreeViewWindow* {
      auto* w = new TTreeViewForm(nullptr, true);
      w->AskSaveFile = [this](const std::string&, const std::string&, const std::string& Proposed) {
        Proposals.push_back(Proposed);
        return NextSaveFile;
      };
      w->AskPrinter = [this](QPrinter& P) {
        P.setOutputFormat(QPrinter::PdfFormat);
        P.setOutputFileName(QString::fromStdString(Dir / "print.pdf"));
        return true;
      };
      w->AskNewickOptions = [](TNewickExportOptions&) { return true; };
      w->OpenTextPage = [this](const std::string& Title, const std::vector<std::string>& Lines) {
        Pages.emplace_back(Title, Lines);
      };
      Windows.push_back(w);
      return w;
    });
  }
  void TearDown() override {
    test::ReleaseOpenTreeViewWindows();
    SetTreeViewWindowFactory(std::move(FPrevious));
  }
  TTreeViewForm& ShowNJ() {
    ShowDistTree(test::NJResult());
    EXPECT_FALSE(Windows.empty());
    TTreeViewForm& w = *Windows.back();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    return w;
  }

  TScopedRecordingDialogs Dialogs_;
  test::TTempDir Dir;
  std::vector<TTreeViewForm*> Windows;
  std::vector<std::string> Proposals;
  std::string NextSaveFile;
  std::vector<std::pair<std::string, std::vector<std::string>>> Pages;

 private:
  TTreeViewWindowFactory FPrevious;
};

TEST_F(TreeViewFormTest, AWalkThroughANeighborJoiningResult) {
  TTreeViewForm& w = ShowNJ();
  EXPECT_EQ(w.TreeTabControl->count(), 0) << "one original tree has no tabs";
  EXPECT_EQ(w.StatusPanel0->text().toStdString(), "SBL = 0.06788458");
  EXPECT_NE(w.CaptionViewer->toPlainText().toStdString().find("sum of branch length = 0.068"), std::string::npos);
  w.TreeActionListUpdate(true);
  EXPECT_FALSE(w.Action("ActionExportAllTrees")->isEnabled()) << "one tree";
  EXPECT_TRUE(w.Action("ActionRootOnMidpoint")->isChecked());
  EXPECT_TRUE(w.Action("ActionRootOnBranch")->isEnabled());
  // Commands that wait for other parts of the program are off and say why.
  ASSERT_NE(w.Action("IQTreeResultsAction"), nullptr);
  ASSERT_NE(w.Action("OphrixAction"), nullptr);
  for (const TWaitingCommand& c : WaitingCommands())
    if (QAction* a = w.Action(c.Name)) {
      EXPECT_FALSE(a->isEnabled()) << c.Name;
      EXPECT_EQ(a->toolTip().toStdString(), c.Reason) << c.Name;
    }

  // Zooming the caption changes its style sheet's sizes, not the words.
  const QString before = w.CaptionViewer->toHtml();
  w.Action("CaptionZoomInAction")->trigger();
  EXPECT_NE(w.CaptionViewer->toHtml(), before);
  EXPECT_NE(w.CaptionViewer->toPlainText().toStdString().find("sum of branch length = 0.068"), std::string::npos);
  w.Action("CaptionZoomOutAction")->trigger();
  EXPECT_EQ(w.CaptionViewer->toHtml(), before);

  // The information window shows the tree's page.
  w.Action("ActionInfo")->trigger();
  ASSERT_TRUE(w.TreeInfoForm->isVisible());
  EXPECT_EQ(w.TreeInfoForm->ActivePage(), TTreeInfoPage::Tree);
  const TTreeInfoPages& pages = w.TreeInfoForm->Pages();
  EXPECT_EQ(pages.CellText(TTreeInfoPage::Tree, 0, 2), "# of Taxa");
  EXPECT_EQ(pages.CellText(TTreeInfoPage::Tree, 1, 2), "15");

  // Circle style: node numbers and auto-size are off.
  w.Action("ActionCircular")->trigger();
  w.TreeActionListUpdate(true);
  EXPECT_TRUE(w.Action("ActionCircular")->isChecked());
  EXPECT_FALSE(w.Action("ActionNodeIdsDisplay")->isEnabled());
  EXPECT_FALSE(w.Action("ActionAutoSize")->isEnabled());
  w.Action("ActionRectangular")->trigger();

  // Save, then reopen the session in a window of its own.
  NextSaveFile = Dir / "nj.ztsx";
  w.Action("ActionSaveSession")->trigger();
  ASSERT_TRUE(std::filesystem::exists(NextSaveFile)) << (Dialogs_.Shown().empty() ? "" : Dialogs_.Shown()[0].Msg);
  EXPECT_EQ(Proposals.back(), "/data/woodmouse.ztsx");  // beside the data it came from
  ITreeViewWindow* reopened = ShowTreeFromFile(NextSaveFile);
  ASSERT_NE(reopened, nullptr);
  TTreeViewForm& r = *Windows.back();
  EXPECT_EQ(r.OriTree->NoOfOTUs(), 15);
  EXPECT_EQ(r.windowTitle().toStdString(), "Z12: Tree Explorer (nj.ztsx)");
  EXPECT_NE(r.PreviewImageFile(), w.PreviewImageFile()) << "each window has its own preview picture";
  // ... in a folder of its own, closed to others: a name guessed in the
  // shared temporary folder could already be another user's link.
  for (const TTreeViewForm* f : {&r, &w}) {
    const std::filesystem::path folder = std::filesystem::path(f->PreviewImageFile()).parent_path();
    EXPECT_NE(folder, std::filesystem::temp_directory_path());
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  {
    // A clone passes through a private scratch copy that goes afterwards.
    test::TTempDir tmp;
    const char* old = std::getenv("TMPDIR");
    const std::string previous = old ? old : "";
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    TTreeViewForm* clone = r.CloneSession();
    if (old)
      setenv("TMPDIR", previous.c_str(), 1);
    else
      unsetenv("TMPDIR");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->OriTree->NoOfOTUs(), 15);
    // Nothing is left there: the scratch copy goes, and a preview folder is
    // made only when a preview is drawn.
    EXPECT_TRUE(tmp.Entries().empty());
    clone->Release();
  }
  r.TreeActionListUpdate(true);
  EXPECT_FALSE(r.Action("ActionExportAnalysisSummary")->isEnabled()) << "not for a session";
  // The caption shown when the session was saved is shown again.
  ASSERT_TRUE(r.CaptionViewer->isVisibleTo(&r));
  EXPECT_NE(r.CaptionViewer->toPlainText().toStdString().find("sum of branch length = 0.068"), std::string::npos);

  // A window that shows what its session file holds closes without a
  // question: the one just read, and the one just saved.
  Dialogs_.Clear();
  QPointer<TTreeViewForm> reopenedGuard(&r);
  r.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return reopenedGuard.isNull(); }, 3000));
  EXPECT_TRUE(Dialogs_.Shown().empty()) << (Dialogs_.Shown().empty() ? "" : Dialogs_.Shown()[0].Msg);
  QPointer<TTreeViewForm> guard(&w);
  w.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 3000));
  EXPECT_TRUE(Dialogs_.Shown().empty());
}

TEST_F(TreeViewFormTest, ClosingAWindowChangedSinceItsSaveAsksToSave) {
  TTreeViewForm& w = ShowNJ();
  NextSaveFile = Dir / "changed.ztsx";
  w.Action("ActionSaveSession")->trigger();
  ASSERT_TRUE(std::filesystem::exists(NextSaveFile));
  w.Action("ActionCircular")->trigger();
  // Closing asks whether to save; No closes the window.
  QPointer<TTreeViewForm> guard(&w);
  Dialogs_.Clear();
  Dialogs_.PushReply(mrNo);
  w.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 3000));
  ASSERT_EQ(Dialogs_.Shown().size(), 1u);
  EXPECT_EQ(Dialogs_.Shown()[0].Msg,
            "Exiting Tree Explorer will discard the results. Save this session to store information for the future?");
}

// Closed from its title bar while another window is the active one, the
// window's question is its own box, so that it stays in front of the window
// and not behind the main window.
TEST_F(TreeViewFormTest, TheQuestionOnClosingBelongsToTheWindowClosed) {
  TTreeViewForm& w = ShowNJ();
  w.Action("ActionCircular")->trigger();
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  TQtDialogs real;
  struct TRestore {
    IUserDialogs* Previous;
    ~TRestore() { SetDialogs(Previous); }
  } restore{SetDialogs(&real)};
  QWidget* owner = nullptr;
  bool asked = false;
  std::function<void()> answer = [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(top);
      if (!box || !box->isVisible() || !box->text().startsWith("Exiting Tree Explorer")) continue;
      asked = true;
      owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
      box->button(QMessageBox::No)->click();
      return;
    }
    QTimer::singleShot(20, answer);
  };
  QTimer::singleShot(0, answer);
  QWidget* const closed = &w;
  QPointer<TTreeViewForm> guard(&w);
  w.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 3000));
  EXPECT_TRUE(asked);
  EXPECT_EQ(owner, closed);
}

// Yes to the question keeps the results: when no session gets written (the
// file dialog cancelled, or a file that cannot be written) the window stays,
// as does its session file; a written session lets it close.
TEST_F(TreeViewFormTest, YesWithoutASavedSessionKeepsTheWindow) {
  TTreeViewForm& w = ShowNJ();
  QPointer<TTreeViewForm> guard(&w);
  const std::string cannotWrite = Dir / "no-such-folder/x.ztsx";
  for (const std::string& answer : {std::string(), cannotWrite}) {
    SCOPED_TRACE(answer);
    NextSaveFile = answer;
    Dialogs_.Clear();
    Dialogs_.PushReply(mrYes);
    EXPECT_FALSE(w.CloseForQuit());
    QTest::qWait(50);
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(std::filesystem::exists(cannotWrite));
  }
  EXPECT_EQ(Dialogs_.Shown().back().Msg.rfind("Failed to save tree session: ", 0), 0u);
  NextSaveFile = Dir / "kept.ztsx";
  Dialogs_.Clear();
  Dialogs_.PushReply(mrYes);
  EXPECT_TRUE(w.CloseForQuit());
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 3000));
  EXPECT_TRUE(std::filesystem::exists(NextSaveFile));
}

// Every taxon name of a new window is in view, also after rooting on a tip
// or by the midpoint puts a root at the left.
TEST_F(TreeViewFormTest, TheNamesOfAFittedTreeStayInView) {
  TTreeViewForm& w = ShowNJ();
  EXPECT_TRUE(w.DrawingFitsView(*w.OriTree)) << w.OriTree->DrawingWidth();
  for (int32_t tip : {1, 7}) {
    w.OriTree->FocusOnNode(tip);
    w.Action("ActionRootOnBranch")->trigger();
    EXPECT_TRUE(w.DrawingFitsView(*w.OriTree)) << "rooted on " << tip << ": " << w.OriTree->DrawingWidth();
  }
  w.Action("ActionRootOnMidpoint")->trigger();
  EXPECT_TRUE(w.DrawingFitsView(*w.OriTree)) << w.OriTree->DrawingWidth();
}

TEST_F(TreeViewFormTest, OneDragInTheResizeModeResizesTheTreeAndEndsTheMode) {
  TTreeViewForm& w = ShowNJ();
  TTreeBox& t = *w.OriTree;
  // An armed mouse tool and the resize mode keep their check marks through
  // the periodic update (the rules do not set them).
  w.Action("ActionFlip")->trigger();
  ASSERT_TRUE(w.Action("ActionFlip")->isChecked());
  w.TreeActionListUpdate(true);
  EXPECT_TRUE(w.Action("ActionFlip")->isChecked());
  w.Action("ActionPoint")->trigger();

  const int32_t ppo = t.GetPixelsPerOTU();
  const int32_t width = t.GetTreeWidth();
  w.Action("ActionResize")->trigger();
  ASSERT_TRUE(w.InResizeMode());
  w.TreeActionListUpdate(true);
  EXPECT_TRUE(w.Action("ActionResize")->isChecked());
  EXPECT_FALSE(w.Action("ActionPoint")->isChecked());
  // Down and to the right by 40 pixels in steps of 10: the spacing grows by
  // at most 4 a step, the width by the whole movement.
  QWidget* v = t.viewport();
  QTest::mousePress(v, Qt::LeftButton, {}, QPoint(100, 100));
  for (int d = 10; d <= 40; d += 10) {
    QMouseEvent move(QEvent::MouseMove, QPointF(100 + d, 100 + d), v->mapToGlobal(QPointF(100 + d, 100 + d)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
  }
  EXPECT_EQ(t.GetPixelsPerOTU(), ppo + 16);
  EXPECT_EQ(t.GetTreeWidth(), width + 40);
  EXPECT_TRUE(w.ResizeModeOn);
  QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(140, 140));
  EXPECT_FALSE(w.InResizeMode());
  EXPECT_FALSE(w.ResizeModeOn);
  EXPECT_FALSE(w.Action("ActionResize")->isChecked());
  EXPECT_TRUE(w.Action("ActionPoint")->isChecked());
  EXPECT_EQ(t.GetPixelsPerOTU(), ppo + 16);
  // Outside the mode a drag does not resize.
  QTest::mousePress(v, Qt::LeftButton, {}, QPoint(100, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 200), v->mapToGlobal(QPointF(200, 200)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(v, &move);
  QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(200, 200));
  EXPECT_EQ(t.GetPixelsPerOTU(), ppo + 16);

  // Fitting the height: the 15 taxa fill the tab area.
  w.Action("ActionVertAutoSize")->trigger();
  EXPECT_LT(t.DrawingHeight(), t.parentWidget()->height() + 40);
  // A circle tree is not fitted: the commands are off, and a fit asked for
  // all the same says why.
  w.Action("ActionCircular")->trigger();
  w.TreeActionListUpdate(true);
  EXPECT_FALSE(w.Action("ActionHorizAutoSize")->isEnabled());
  Dialogs_.Clear();
  w.ResizeTreeToFitWindowHoriz(t, false);
  ASSERT_EQ(Dialogs_.Shown().size(), 1u);
  EXPECT_EQ(Dialogs_.Shown()[0].Msg, "Auto fit is not available for circle trees.");
}

TEST_F(TreeViewFormTest, SearchingAndEditingOnTheTree) {
  TTreeViewForm& w = ShowNJ();
  TTreeBox& t = *w.OriTree;
  TScopedRecordingFileDialogs answers;
  auto indexOf = [&](const std::string& Name) {
    for (int32_t i = 1; i <= t.NoOfOTUs(); ++i)
      if (t.GetOTUName(i) == Name) return i;
    return -1;
  };
  // Go To Node: letters and numbers out of range ask again; a tip is
  // focused and marked in blue, and the tip marked before goes back to white.
  const int32_t nodes = t.GetNoOfNodes();
  answers.PushAnswer("x");
  answers.PushAnswer("0");
  answers.PushAnswer(std::to_string(nodes + 1));
  answers.PushAnswer("3");
  w.Action("GoToNodeBranch1")->trigger();
  ASSERT_EQ(answers.Calls().size(), 4u);
  EXPECT_EQ(answers.Calls()[0].Caption, "Go To Node\\Branch");
  EXPECT_EQ(answers.Calls()[0].Prompt, "Node or Branch number [1-" + std::to_string(nodes) + "]");
  ASSERT_EQ(Dialogs_.Shown().size(), 3u);
  EXPECT_EQ(Dialogs_.Shown()[0].Msg, "Node ID value must be between 1 and " + std::to_string(nodes) + ".");
  EXPECT_EQ(t.FocusedIndex(), 3);
  EXPECT_TRUE(t.GetNode(3)->Hilighted);
  EXPECT_EQ(t.GetNode(3)->HilightColor, 0xFF0000u);
  EXPECT_EQ(w.PrevHighlightedTaxon(), t.GetOTUName(3));
  answers.Clear();
  answers.PushAnswer("5");
  w.Action("GoToNodeBranch1")->trigger();
  EXPECT_EQ(t.GetNode(3)->HilightColor, 0xFFFFFFu);
  EXPECT_EQ(t.GetNode(5)->HilightColor, 0xFF0000u);

  // The most recent common ancestor of typed names (blanks around them do not
  // matter) is the node of a cherry for its two taxa; names the tree does not
  // hold are reported.
  int32_t cherry = -1;
  TStringList pair;
  for (int32_t i = t.NoOfOTUs() + 1; i <= t.GetNoOfNodes() && cherry < 0; ++i) {
    pair.Clear();
    t.GetOTUNamesInCluster(i, pair);
    if (pair.Count() == 2) cherry = i;
  }
  ASSERT_GT(cherry, 0);
  answers.Clear();
  Dialogs_.Clear();
  answers.PushAnswer(" " + pair[0] + " , " + pair[1]);
  w.Action("FindMrcaAction")->trigger();
  EXPECT_TRUE(Dialogs_.Shown().empty());
  EXPECT_TRUE(t.NodeFocused());
  EXPECT_EQ(t.FocusedIndex(), cherry);
  answers.PushAnswer(pair[0] + ",Mus");
  w.Action("FindMrcaAction")->trigger();
  ASSERT_EQ(Dialogs_.Shown().size(), 1u);
  EXPECT_EQ(Dialogs_.Shown()[0].Msg, "MRCA was not found for the specified taxa");
  const int32_t mrca = cherry;

  // The find dialog searches the current tree, taxa or labelled nodes.
  w.Action("ActionFindTaxaName")->trigger();
  ASSERT_NE(w.FindDlg, nullptr);
  EXPECT_EQ(w.FindDlg->windowTitle().toStdString(), "Find Taxon Name");
  w.FindDlg->Search("t1");
  EXPECT_EQ(w.FindDlg->State().NumMatches(), 7) << "t1, t10 .. t15";
  EXPECT_TRUE(t.NameFocused());
  w.Action("ActionFindLabelledNode")->trigger();
  EXPECT_EQ(w.FindDlg->windowTitle().toStdString(), "Find Labelled Node");
  w.FindDlg->hide();

  // A group name for a focused taxon, and for the taxa below a node.
  Dialogs_.Clear();
  t.ClearFocus();
  w.Action("EditGroupAction")->trigger();
  ASSERT_EQ(Dialogs_.Shown().size(), 1u);
  EXPECT_EQ(Dialogs_.Shown()[0].Msg, "To edit a group name, please select a node first");
  std::string askedFor;
  w.AskGroupName = [&](const std::vector<std::string>&, const std::string& Taxon, std::string& Group) {
    askedFor = Taxon;
    Group = "Clade X";
    return true;
  };
  const std::string other = pair[0] == "t9" || pair[1] == "t9" ? "t8" : "t9";
  t.FocusOnNode(indexOf(other));
  w.Action("EditGroupAction")->trigger();
  EXPECT_EQ(askedFor, other);
  EXPECT_EQ(t.GetGroupName(indexOf(other)), "Clade X");
  EXPECT_EQ(t.GetGroupName(indexOf(pair[0])), "");
  t.FocusOnNode(mrca);
  w.Action("EditGroupAction")->trigger();
  EXPECT_EQ(t.GetGroupName(indexOf(pair[0])), "Clade X");
  EXPECT_EQ(t.GetGroupName(indexOf(pair[1])), "Clade X");
}

TEST_F(TreeViewFormTest, TheTreesOfAListAreChosenByNumber) {
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("(A:1,B:1,(C:1,(D:1,E:1):1):1);\n(A:1,C:1,(B:1,(D:1,E:1):1):1);\n"));
  ASSERT_NE(ShowTreeFromTreeList(std::move(list), Dir / "two.nwk"), nullptr);
  TTreeViewForm& w = *Windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_TRUE(w.TreeNumSEdit->isVisibleTo(&w));
  EXPECT_EQ(w.TreeNumSEdit->maximum(), 2);
  EXPECT_EQ(w.TreeNumSEdit->value(), 1);
  EXPECT_EQ(w.NumTreesLabel->text().toStdString(), "of 2     ");
  w.TreeNumSEdit->setValue(2);
  EXPECT_EQ(w.OriTree->GetTreeIndex(), 2);
  EXPECT_EQ(w.Model().OriTreeIndex, 2);
  EXPECT_TRUE(w.TreeNumSEdit->isEnabled());

  // A single tree has no choice to offer.
  ShowNJ();
  EXPECT_FALSE(Windows.back()->TreeNumSEdit->isVisibleTo(Windows.back()));
}

TEST_F(TreeViewFormTest, TheParsimonyCaptionGivesTheTreeLength) {
  // Fitch length of ((A,B),(C,(D,E))) over the six sites, by hand: 1+1+0+1+2+1.
  Dialogs_.PushReply(mrNo, false);
  ShowParsimTree(test::MPResult());
  ASSERT_FALSE(Windows.empty());
  const std::string caption = Windows.back()->CaptionViewer->toPlainText().toStdString();
  EXPECT_NE(caption.find("length = 6 is shown"), std::string::npos) << caption;
}

TEST_F(TreeViewFormTest, TheParsimonyBranchLengthAnswerIsRememberedWhenAsked) {
  test::TTempDir prefs;
  TPreferencesMenu menu;
  TPreferencesMenu* previousMenu = PrefMenu;
  PrefMenu = &menu;
  LoadMainMenuPreferencesOnCreate(prefs / "Settings.ini");
  // No: the tree stays topology only, and the question comes again.
  Dialogs_.PushReply(mrNo, false);
  ShowParsimTree(test::MPResult());
  ASSERT_FALSE(Windows.empty());
  EXPECT_TRUE(Windows.back()->OriTree->GetShowTopologyOnly());
  ASSERT_EQ(Dialogs_.Shown().size(), 1u);
  EXPECT_EQ(Dialogs_.Shown()[0].CheckRequest.Caption, "Compute branch lengths?");
  // Yes with "do not ask again": lengths now and later without a question.
  // They are computed on a worker while the window stays usable, and reach
  // the shown tree when it ends: every branch's average changes, which add
  // up to the tree's 6 steps.
  auto lengthsShown = [this] {
    TTreeViewForm& w = *Windows.back();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.IsComputingMPBLens(); }, 10000));
    EXPECT_FALSE(w.OriTree->GetShowTopologyOnly());
    EXPECT_TRUE(w.OriTree->GetIsBranchLength());
    TTreeData shown(5, true, false, false);
    w.OriTree->GetTreeData(shown, false);
    double sum = 0;
    for (int32_t b = 0; b < 8; ++b) sum += shown.GetBLen(b);
    EXPECT_NEAR(sum, 6.0, 1e-12);
  };
  Dialogs_.PushReply(mrYes, true);
  ShowParsimTree(test::MPResult());
  EXPECT_EQ(Dialogs_.Shown().size(), 2u);
  lengthsShown();
  ShowParsimTree(test::MPResult());
  EXPECT_EQ(Dialogs_.Shown().size(), 2u) << "not asked again";
  lengthsShown();
  SaveMainMenuPreferencesOnDestroy();
  PrefMenu = previousMenu;
}

TEST_F(TreeViewFormTest, FontsAndDisplaySettingsAreKeptForTheNextWindow) {
  std::ofstream(Dir / "four.nwk") << "((A:1,B:2):1,(C:1,D:1):1);\n";
  auto closeNow = [](TTreeViewForm* W) {
    W->CloseConfirmed = true;
    W->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  auto* a = new TTreeViewForm(nullptr, false);
  ASSERT_TRUE(a->ImportNewickStandard(Dir / "four.nwk", false));
  a->OriTree->OTU_Font().Size = 17;
  a->OriTree->OTU_Font().Style.Include(fsBold);
  a->OriTree->ScaleFont().Size = 13;
  a->Action("ActionHideOverlappingTaxa")->setChecked(false);
  closeNow(a);

  auto* b = new TTreeViewForm(nullptr, false);
  EXPECT_EQ(b->OriTree->OTU_Font().Size, 17);
  EXPECT_TRUE(b->OriTree->OTU_Font().Style.Contains(fsBold));
  EXPECT_EQ(b->BootTree->OTU_Font().Size, 17);
  EXPECT_EQ(b->VelocronTree->ScaleFont().Size, 13);
  EXPECT_FALSE(b->Action("ActionHideOverlappingTaxa")->isChecked());
  // A window made for a wizard neither reads nor writes them.
  auto* wizard = new TTreeViewForm(nullptr, true);
  EXPECT_NE(wizard->OriTree->OTU_Font().Size, 17);
  EXPECT_TRUE(wizard->Action("ActionHideOverlappingTaxa")->isChecked());
  wizard->OriTree->OTU_Font().Size = 9;
  ASSERT_TRUE(wizard->ImportNewickStandard(Dir / "four.nwk", false));
  closeNow(wizard);
  closeNow(b);
  auto* c = new TTreeViewForm(nullptr, false);
  EXPECT_EQ(c->OriTree->OTU_Font().Size, 17);
  closeNow(c);

  // A damaged settings file of a tree box is removed; the box keeps its defaults.
  const std::string settings = TreeBoxSettingsFile(tttOriTree);
  ASSERT_TRUE(std::filesystem::exists(settings));
  std::ofstream(settings, std::ios::trunc) << "{ not json";
  auto* d = new TTreeViewForm(nullptr, false);
  EXPECT_FALSE(std::filesystem::exists(settings));
  d->OriTree->OTU_Font() = TTreeFont();
  d->OriTree->ScaleFont() = TTreeFont();
  d->Action("ActionHideOverlappingTaxa")->setChecked(true);
  closeNow(d);
}

// A result names the data it was computed from, not whatever the main
// window holds when it is shown (a gene tree read from a file, data opened
// while the analysis ran).
TEST_F(TreeViewFormTest, AResultWindowNamesTheDataItWasComputedFrom) {
  TDefaultDataHost host;
  host.DataFileName = "/home/user/data/woodmouse.fas";
  IDataHost* previous = SetDataHost(&host);
  auto info = test::NJResult();
  info->DataFilename = "/home/user/trees/gene.nwk";
  ShowDistTree(std::move(info));
  SetDataHost(previous);
  ASSERT_FALSE(Windows.empty());
  EXPECT_EQ(Windows.back()->windowTitle().toStdString(), "Z12: Tree Explorer: (gene.nwk)");
}

TEST_F(TreeViewFormTest, ShownTheWindowNamesTheActiveDataAndGrowsToItsTree) {
  TDefaultDataHost host;
  host.DataFileName = "/home/user/data/woodmouse.fas";
  IDataHost* previous = SetDataHost(&host);
  TTreeViewForm& w = ShowNJ();
  SetDataHost(previous);
  EXPECT_EQ(w.windowTitle().toStdString(), "Z12: Tree Explorer: (woodmouse.fas)");
  EXPECT_EQ(TreeExplorerWindowTitle(""), "Z12: Tree Explorer");
  // The designed 686 pixels leave the 15 taxa, their scale bar and the
  // caption no room: the window grows until the whole tree shows.
  EXPECT_GT(w.height(), 686);
  EXPECT_GE(w.OriTree->height(), w.OriTree->DrawingHeight());
  EXPECT_LE(w.frameGeometry().bottom(), w.screen()->availableGeometry().bottom());

  // Hiding the window closes its information window; minimising does not.
  w.Action("ActionInfo")->trigger();
  ASSERT_TRUE(w.TreeInfoForm->isVisible());
  w.hide();
  EXPECT_FALSE(w.Action("ActionInfo")->isChecked());
  EXPECT_FALSE(w.TreeInfoForm->isVisible());
}

TEST_F(TreeViewFormTest, ABootstrapResultOpensOnItsTabsAndTellsWhoWatchesItClose) {
  ShowDistBootTree(test::NJBootResult(20));
  ASSERT_FALSE(Windows.empty());
  TTreeViewForm& w = *Windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_EQ(w.TreeTabControl->count(), 2);
  EXPECT_EQ(w.TreeTabControl->tabText(0).toStdString(), "Original Tree");
  EXPECT_EQ(w.TreeTabControl->tabText(1).toStdString(), "Bootstrap Consensus Tree");
  EXPECT_TRUE(Dialogs_.Shown().empty()) << "every replicate succeeded";
  w.showMinimized();
  w.ShowBootTree();
  EXPECT_FALSE(w.isMinimized());
  EXPECT_TRUE(w.IsShowingBootTree());
  EXPECT_EQ(w.Tree(), w.BootTree);
  EXPECT_TRUE(w.StatusPanel0->text().isEmpty()) << "no summary line on the bootstrap tabs";
  w.ShowOriTree();
  EXPECT_FALSE(w.IsShowingBootTree());
  EXPECT_EQ(w.Tree(), w.OriTree);
  w.ShowVelocronTree();  // no such tab: only shown
  EXPECT_EQ(w.Tree(), w.OriTree);
  EXPECT_FALSE(w.IsShowingVelocronTree());

  struct TWatcher : IFormObserver {
    std::vector<IResultForm*> Removed;
    int32_t RemoveResultsForm(IResultForm* Form) override {
      Removed.push_back(Form);
      return 0;
    }
    void AddResultForm(IResultForm*) override {}
  } watcher, gone;
  // Added twice, told once; an observer that left first is not told.
  w.AddFormObserver(&watcher);
  w.AddFormObserver(&watcher);
  w.AddFormObserver(&gone);
  w.RemoveFormObserver(&gone);
  EXPECT_TRUE(w.IsStillOpen());
  TTreeViewForm* closed = nullptr;
  w.OnFormClosed = [&](TTreeViewForm* F) { closed = F; };
  w.CloseConfirmed = true;
  w.close();
  ASSERT_EQ(watcher.Removed.size(), 1u);
  EXPECT_EQ(watcher.Removed[0], static_cast<IResultForm*>(&w));
  EXPECT_TRUE(gone.Removed.empty());
  EXPECT_FALSE(w.IsStillOpen());
  EXPECT_EQ(closed, &w);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Windows.pop_back();
}

// A finished branch-length time-tree run opens on its time-tree tab with
// ape's branching times at the nodes; the toggles of the Compute menu act
// on the time tree.
TEST_F(TreeViewFormTest, ATimeTreeRunOpensOnItsTimeTreeTabWithApesTimes) {
  ShowVelocronBLenResults(test::BLensRun());
  ASSERT_FALSE(Windows.empty());
  TTreeViewForm& w = *Windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_TRUE(Dialogs_.Shown().empty());
  ASSERT_EQ(w.TreeTabControl->count(), 2);
  EXPECT_EQ(w.TreeTabControl->tabText(0).toStdString(), "Original Tree");
  EXPECT_EQ(w.TreeTabControl->tabText(1).toStdString(), "Divizezo");
  EXPECT_TRUE(w.IsShowingVelocronTree());
  ASSERT_EQ(w.Tree(), w.VelocronTree);
  const auto ape = test::ApeTimes();
  int32_t checked = 0;
  for (int32_t i = w.VelocronTree->NoOfOTUs() + 1; i <= w.VelocronTree->GetNoOfNodes(); ++i) {
    const std::string clade = test::Clade(*w.VelocronTree, i);
    if (!ape.count(clade)) continue;
    EXPECT_NEAR(w.VelocronTree->GetDivergenceTime(i), ape.at(clade), 1e-9) << clade;
    ++checked;
  }
  EXPECT_EQ(checked, 7);
  EXPECT_EQ(w.OriTree->NoOfOTUs(), 9);
  w.TreeActionListUpdate(true);
  EXPECT_TRUE(w.Action("RatelinkAction")->isEnabled());
  ASSERT_TRUE(w.Action("ActionExportDivizezoNexus")->isEnabled());
  w.Action("ActionExportDivizezoNexus")->trigger();
  ASSERT_EQ(Pages.size(), 1u);
  ASSERT_FALSE(Pages[0].second.empty());
  EXPECT_EQ(Pages[0].second[0], "#NEXUS");
  QAction* times = w.Action("ActionDisplayDivergenceTimes");
  times->trigger();
  EXPECT_FALSE(w.VelocronTree->ShowDivergenceTimes);
  times->trigger();
  EXPECT_TRUE(w.VelocronTree->ShowDivergenceTimes);
  // On the original tab the times toggle changes nothing.
  w.ShowOriTree();
  times->trigger();
  EXPECT_FALSE(w.OriTree->ShowDivergenceTimes);
  EXPECT_TRUE(w.VelocronTree->ShowDivergenceTimes);
}

// A little-bootstraps time tree handed to the window shows ape's times on
// the time-tree tab.
TEST_F(TreeViewFormTest, ALittleBootstrapsTimeTreeOpensOnTheTimeTreeTab) {
  ShowVelocronBLenResults(test::BLensRun());
  ASSERT_FALSE(Windows.empty());
  TTreeViewForm& w = *Windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.SetLbsTimeTree(test::UltrametricLbsTimeTree());
  ASSERT_TRUE(w.IsShowingVelocronTree());
  const auto ape = test::ApeTimes();
  int32_t checked = 0;
  for (int32_t i = w.VelocronTree->NoOfOTUs() + 1; i <= w.VelocronTree->GetNoOfNodes(); ++i) {
    const std::string clade = test::Clade(*w.VelocronTree, i);
    if (!ape.count(clade)) continue;
    EXPECT_NEAR(w.VelocronTree->GetDivergenceTime(i), ape.at(clade), 1e-9) << clade;
    ++checked;
  }
  EXPECT_EQ(checked, 7);
}

// Recalibrating: the original tree goes to the calibration editor; Quit
// gives it back unchanged, Finished with the clade t3,t5 fixed at 100 times
// its ape time shows every node at 100 times its ape time.
TEST_F(TreeViewFormTest, RecalibratingATimeTreeThroughTheCalibrationEditor) {
  ShowVelocronBLenResults(test::BLensRun());
  ASSERT_FALSE(Windows.empty());
  TTreeViewForm& w = *Windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.Action("ActionRecalibrateDivizezo")->trigger();
  TCalibrationDlg* dlg = w.CalibrationDlg();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(dlg->isAncestorOf(w.OriTree));
  dlg->Action("CloseAction")->trigger();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.isAncestorOf(w.OriTree));

  w.Action("ActionRecalibrateDivizezo")->trigger();
  TCalibrations list;
  auto c = std::make_unique<TCalibrationTime>();
  c->NodeA = "t3";
  c->NodeB = "t5";
  c->SetCalibrationCategory(ccFixedTime);
  c->SetMinTime(14.400517869034396);
  c->SetMaxTime(14.400517869034396);
  // As the editor's commands place it: on its node of the lent tree.
  ASSERT_TRUE(w.OriTree->FinalizeCalibration(*c));
  list.Add(std::move(c));
  dlg->Editor().SetCalibrations(list);
  dlg->Editor().SetTreeData(*w.OriTree->GetTreeList()->Items(0), w.OriTree->GetTreeList()->OTUNameList());
  dlg->Action("CreateChronoraAction")->trigger();
  EXPECT_TRUE(Dialogs_.Shown().empty()) << Dialogs_.Shown().front().Msg;
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(w.isAncestorOf(w.OriTree));
  ASSERT_TRUE(w.IsShowingVelocronTree());
  const auto ape = test::ApeTimes();
  int32_t checked = 0;
  for (int32_t i = w.VelocronTree->NoOfOTUs() + 1; i <= w.VelocronTree->GetNoOfNodes(); ++i) {
    const std::string clade = test::Clade(*w.VelocronTree, i);
    if (!ape.count(clade)) continue;
    EXPECT_NEAR(w.VelocronTree->GetDivergenceTime(i), 100 * ape.at(clade), 1e-6) << clade;
    ++checked;
  }
  EXPECT_EQ(checked, 7);
  EXPECT_EQ(w.VelocronTree->TimeUnit, "Divergence Time");
}

TEST_F(TreeViewFormTest, BackOnTheCondensedOriginalTabTheTreeIsShownWholeAgain) {
  ShowDistBootTree(test::NJBootResult(20));
  TTreeViewForm& w = *Windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_EQ(w.TreeTabControl->count(), 2);
  w.Options->ComputeFrame->CondensedTreeCutoffSpinEdit->setValue(80);
  w.Options->ComputeFrame->CondensedTreeBtn->click();
  ASSERT_TRUE(w.OriTree->GetIsCondensed());
  w.TreeTabControl->setCurrentIndex(1);
  EXPECT_EQ(w.Tree(), w.BootTree);
  EXPECT_TRUE(w.OriTree->GetIsCondensed()) << "the other tab leaves it as it is";
  w.TreeTabControl->setCurrentIndex(0);
  EXPECT_EQ(w.Tree(), w.OriTree);
  EXPECT_FALSE(w.OriTree->GetIsCondensed());
  EXPECT_FALSE(w.Action("ActionCondensed")->isChecked());
  // Shown on its tab by a caller, the condensed tree stays condensed.
  w.Options->ComputeFrame->CondensedTreeBtn->click();
  ASSERT_TRUE(w.OriTree->GetIsCondensed());
  w.ShowBootTree();
  w.ShowOriTree();
  EXPECT_TRUE(w.OriTree->GetIsCondensed());
}

// Leaving a radiation drawing for a tab drawn otherwise, the new tree's own
// style is applied again: its check mark, and the bootstrap pair takes it.
TEST_F(TreeViewFormTest, LeavingARadiationTreeAppliesTheNewTreesStyle) {
  ShowDistBootTree(test::NJBootResult(20));
  TTreeViewForm& w = *Windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_EQ(w.TreeTabControl->count(), 2);
  w.Action("ActionRadial")->trigger();
  ASSERT_EQ(w.OriTree->GetTreeStyle(), tsRadiation);
  ASSERT_TRUE(w.Action("ActionRadial")->isChecked());
  w.TreeTabControl->setCurrentIndex(1);
  EXPECT_EQ(w.Tree(), w.BootTree);
  EXPECT_EQ(w.BootTree->GetTreeStyle(), tsTraditional);
  EXPECT_FALSE(w.Action("ActionRadial")->isChecked());
  EXPECT_TRUE(w.Action("ActionRectangular")->isChecked());
  EXPECT_EQ(w.OriTree->GetTreeStyle(), tsTraditional) << "the original tree takes the bootstrap tree's style";
  EXPECT_EQ(w.OriTree->GetBranchStyle(), bsRectangular);
}

TEST_F(TreeViewFormTest, CancellingTheCloseQuestionKeepsTheWindowAndAsksAgain) {
  TTreeViewForm& w = ShowNJ();
  Dialogs_.PushReply(mrCancel);
  w.close();
  QTest::qWait(50);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.SessionPromptShown);
  Dialogs_.Clear();
  Dialogs_.PushReply(mrYes);
  NextSaveFile = Dir / "on_close.ztsx";
  QPointer<TTreeViewForm> guard(&w);
  w.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 3000));
  EXPECT_TRUE(std::filesystem::exists(NextSaveFile)) << "Yes saves before closing";
}

TEST_F(TreeViewFormTest, ImagesAreWrittenAndAFailedExportIsReported) {
  TTreeViewForm& w = ShowNJ();
  for (const char* a : {"ActionSaveImageToPng", "ActionSaveImageToSvg", "ActionSaveImageToPdf"}) {
    NextSaveFile = Dir / (std::string(a) + ".x");
    w.Action(a)->trigger();
  }
  // The written format follows the extension the user chose.
  NextSaveFile = Dir / "tree.svg";
  w.Action("ActionSaveImageToPng")->trigger();
  EXPECT_EQ(test::FileBytes(Dir / "tree.svg").rfind("<svg", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(Dir / "ActionSaveImageToPng.x.png"));
  EXPECT_TRUE(std::filesystem::exists(Dir / "ActionSaveImageToPdf.x.pdf"));
  EXPECT_EQ(Proposals[0], "/data/woodmouse.png");
  EXPECT_TRUE(Dialogs_.Shown().empty());
  // A folder that does not exist: the user hears of it.
  NextSaveFile = Dir / "missing/tree.png";
  w.Action("ActionSaveImageToPng")->trigger();
  ASSERT_EQ(Dialogs_.Shown().size(), 1u);
  EXPECT_EQ(Dialogs_.Shown()[0].Msg.rfind("An error has occurred: ", 0), 0u) << Dialogs_.Shown()[0].Msg;
  EXPECT_FALSE(std::filesystem::exists(Dir / "missing"));
}

TEST_F(TreeViewFormTest, PrintingWritesPages) {
  TTreeViewForm& w = ShowNJ();
  w.Action("ActionPrint")->trigger();
  ASSERT_TRUE(std::filesystem::exists(Dir / "print.pdf"));
  EXPECT_EQ(test::FileBytes(Dir / "print.pdf").rfind("%PDF", 0), 0u);
  EXPECT_GE(w.OriTree->LastPrintPageCount(), 1);
  std::filesystem::remove(Dir / "print.pdf");
  w.Action("ActionPrintSmall")->trigger();
  EXPECT_EQ(w.OriTree->LastPrintPageCount(), 1);
  EXPECT_TRUE(Dialogs_.Shown().empty());
}

TEST_F(TreeViewFormTest, NewickExportsReadBackAsTheSameTree) {
  TTreeViewForm& w = ShowNJ();
  w.Action("ActionExportCurrentTree")->trigger();
  ASSERT_EQ(Pages.size(), 1u);
  EXPECT_EQ(Pages[0].first, "Newick Export.nwk");
  ASSERT_EQ(Pages[0].second.size(), 1u);
  TTreeList back;
  ASSERT_TRUE(back.ImportFromNewick(Pages[0].second[0]));
  TTreeList shown;
  w.OriTree->AssignTreeList(shown);
  ASSERT_EQ(back.NoOfOTUs(), 15);
  // Same unrooted tree (Robinson-Foulds distance 0), whatever the order of names.
  TStringList names = shown.OTUNameList();
  TTreeList reread;
  ASSERT_TRUE(reread.ImportFromNewick(Pages[0].second[0], &names));
  EXPECT_EQ(TRobinsonFouldsMetric().Compute_RF_Distance(*reread[0], *shown[0]), 0.0);
}

// A Tree Explorer freed while its Newick options wait takes the options
// dialog along: the export ends without freeing it a second time and shows
// nothing.
TEST_F(TreeViewFormTest, ANewickExportWhoseWindowIsFreedWhileItsOptionsWaitEndsQuietly) {
  for (const char* action : {"ActionExportCurrentTree", "ActionExportAllTrees"}) {
    SCOPED_TRACE(action);
    Pages.clear();
    TTreeViewForm& w = ShowNJ();
    w.AskNewickOptions = nullptr;  // the real options dialog
    const QPointer<TTreeViewForm> window(&w);
    bool freed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* options = qobject_cast<TNewickExportOptionsForm*>(QApplication::activeModalWidget());
      if (freed || !options || !options->isVisible()) return;
      freed = true;
      window->Release();
      EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000)) << "the window was not freed";
    });
    poll.start(5);
    w.Action(action)->trigger();
    EXPECT_TRUE(freed) << "the options dialog did not come";
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(Pages.empty());
    Windows.clear();
  }
}

TEST_F(TreeViewFormTest, PairwiseDistancesOpenAMatrixWindow) {
  TTreeViewForm& w = ShowNJ();
  w.Action("ExportPairwiseDistancesAction")->trigger();
  TDisplayMatrixDlg* matrix = nullptr;
  for (QWidget* x : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<TDisplayMatrixDlg*>(x); m && m->isVisible()) matrix = m;
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->NumTaxa(), 15);
  EXPECT_EQ(matrix->windowTitle().toStdString(), "Z12: Patristic Distances (woodmouse.fas)");
  matrix->close();
}

TEST_F(TreeViewFormTest, DamagedSessionsOpenNoWindow) {
  const std::string bad = Dir / "bad.ztsx";
  std::ofstream(bad) << "#ZTS" << std::string(20, '\x7f');
  EXPECT_EQ(ShowTreeFromFile(bad), nullptr);
  ASSERT_EQ(Dialogs_.Shown().size(), 1u);
  EXPECT_EQ(Dialogs_.Shown()[0].Msg.rfind("This tree session was written by a newer version", 0), 0u)
      << Dialogs_.Shown()[0].Msg;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* x : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<TTreeViewForm*>(x) && x->isVisible());
}

// Launch Ophrix: a focus that cannot be a target says why; a clade of a
// rooted tree opens the Ophrix settings window with the tree (the target
// named in it), the clade's size and the node's own name kept; an unrooted
// tree first offers the rooting tool.

// An internal node other than the root with exactly (or, AtLeast, at least) Tips tips.
int32_t TreeViewOphrixNode(TTreeBox& T, int32_t Tips, bool AtLeast) {
  for (int32_t i = T.NoOfOTUs() + 1; i <= T.GetNoOfNodes(); ++i) {
    const TpNode n = T.GetNode(i);
    if (n != T.Root() && (AtLeast ? n->Size >= Tips : n->Size == Tips)) return i;
  }
  return -1;
}

std::vector<std::string> TreeViewOphrixMessages(const TRecordingDialogs& D) {
  std::vector<std::string> m;
  for (const TRecordedDialog& d : D.Shown())
    m.push_back(d.Kind == TRecordedDialog::TKind::Question ? "?" + d.Caption : d.Msg);
  return m;
}

TEST_F(TreeViewFormTest, AFocusThatCannotBeATargetSaysWhy) {
  TTreeViewForm& w = ShowNJ();
  struct TCloseOphrixDlg {
    ~TCloseOphrixDlg() { delete QvlOptionsDlg(); }
  } closeDlg;
  TTreeBox& t = *w.Tree();
  t.ClearFocus();
  w.OphrixActionExecute();
  t.FocusOnNode(1);
  w.OphrixActionExecute();
  t.FocusOnNode(t.Root()->Index);
  w.OphrixActionExecute();
  const int32_t pair = TreeViewOphrixNode(t, 2, false);
  ASSERT_GT(pair, 0);
  t.FocusOnNode(pair);
  w.OphrixActionExecute();
  const std::vector<std::string> M = TreeViewOphrixMessages(Dialogs_);
  ASSERT_EQ(M.size(), 4u);
  EXPECT_EQ(M[0].rfind("No node in the tree is selected.", 0), 0u) << M[0];
  EXPECT_EQ(M[1].rfind("The Ophrix analysis is only available for internal nodes.", 0), 0u) << M[1];
  EXPECT_EQ(M[2].rfind("Ophrix cannot be applied to the root node", 0), 0u) << M[2];
  EXPECT_EQ(M[3].rfind("The Ophrix analysis requires a clade with at least 3 tips.", 0), 0u) << M[3];
  EXPECT_EQ(QvlOptionsDlg(), nullptr);
}

TEST_F(TreeViewFormTest, ACladeOpensTheSettingsWithTheNamedTreeAndItsSize) {
  TTreeViewForm& w = ShowNJ();
  struct TCloseOphrixDlg {
    ~TCloseOphrixDlg() { delete QvlOptionsDlg(); }
  } closeDlg;
  TTreeBox& t = *w.Tree();
  const int32_t node = TreeViewOphrixNode(t, 3, true);
  ASSERT_GT(node, 0);
  const int32_t tips = t.GetNode(node)->Size;
  // An unrooted tree offers the rooting tool first.
  t.IsRooted = false;
  t.FocusOnNode(node);
  Dialogs_.PushReply(mrCancel);
  w.OphrixActionExecute();
  EXPECT_EQ(QvlOptionsDlg(), nullptr);
  ASSERT_GE(TreeViewOphrixMessages(Dialogs_).size(), 2u);
  EXPECT_EQ(TreeViewOphrixMessages(Dialogs_)[0], "?Verify Tree Rooting");
  EXPECT_EQ(TreeViewOphrixMessages(Dialogs_)[1].rfind("The rooting tool has been activated.", 0), 0u);

  t.IsRooted = true;
  t.FocusOnNode(node);
  const std::string label = t.GetNodeLabelForFocusedNode(true);
  w.OphrixActionExecute();
  TQvlOptionsDlg* dlg = QvlOptionsDlg();
  ASSERT_NE(dlg, nullptr) << TreeViewOphrixMessages(Dialogs_).back();
  EXPECT_EQ(dlg->TargetNodeName, label);
  EXPECT_EQ(dlg->CladeSize, tips);
  EXPECT_EQ(dlg->NumTaxaInTree, t.NoOfOTUs());
  EXPECT_EQ(dlg->OphNumTaxaSpinEdit->value(), tips);
  EXPECT_EQ(dlg->OphNumTaxaSpinEdit->maximum(), tips);
  // The tree names the target; the node itself keeps its own (empty) name.
  EXPECT_NE(dlg->NewickText().find(")'" + label + "'"), std::string::npos) << dlg->NewickText();
  EXPECT_EQ(dlg->NewickText().find(' '), std::string::npos);
  EXPECT_EQ(t.GetInternalNodeLabel(node), "");
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The tree on screen that the clock test's options offer comes from the
// window of a run as the program makes it (one that keeps its preferences),
// whether or not the user activated it since it opened.
TEST(TreeViewOnScreenTree, TheWindowOfARunGivesItsTreeToTheAnalyses) {
  InstallTreeViewForms();
  std::vector<TTreeViewForm*> windows;
  TTreeViewWindowFactory previous = SetTreeViewWindowFactory([&windows]() -> ITreeViewWindow* {
    auto* w = new TTreeViewForm(nullptr, false);
    windows.push_back(w);
    return w;
  });
  TScopedRecordingDialogs dialogs;
  TOnScreenTree none;
  EXPECT_FALSE(GetOnScreenTree(none)) << "no Tree Explorer yet";
  TStringList seqs;
  // The windows share a title; what made each tree tells them apart.
  const std::tuple<const char*, std::function<void()>, const char*> runs[] = {
      {"neighbor-joining", [] { ShowDistTree(test::NJResult()); }, "NJ tree"},
      {"maximum likelihood", [&seqs] { ShowMLTree(test::MLResult(seqs)); }, "ML tree"},
      {"time tree", [] { ShowVelocronBLenResults(test::BLensRun()); }, "time tree"}};
  for (const auto& [name, show, analysis] : runs) {
    SCOPED_TRACE(name);
    const size_t before = windows.size();
    show();
    ASSERT_EQ(windows.size(), before + 1);
    TTreeViewForm& w = *windows.back();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TOnScreenTree shown;
    ASSERT_TRUE(GetOnScreenTree(shown)) << "the last window shown";
    EXPECT_EQ(shown.Analysis, analysis);
    TTreeList read;
    ASSERT_TRUE(read.ImportFromNewick(shown.Newick)) << shown.Newick;
    EXPECT_EQ(read.NoOfOTUs(), w.Model().OriTree->NoOfOTUs());
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
    TOnScreenTree active;
    ASSERT_TRUE(GetOnScreenTree(active)) << "the window used last";
    EXPECT_EQ(active.Newick, shown.Newick);
  }
  test::ReleaseOpenTreeViewWindows();
  QCoreApplication::processEvents();
  SetTreeViewWindowFactory(std::move(previous));
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The compute section's time-tree row: a sign on the button and the
// command's caption once, on the label; the button follows the command's
// enabled state.
TEST_F(TreeViewFormTest, TheComputeSectionNamesTheTimeTreeCommandOnce) {
  ShowDistBootTree(test::NJBootResult(20));
  TTreeViewForm& w = *Windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TComputeFrame& f = *w.Options->ComputeFrame;
  QAction* op = w.Action("ActionVelocron");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(f.OperationLabel->text(), "Compute Divizezo");
  EXPECT_NE(f.ComputeDivizezoBtn->text().remove('&'), f.OperationLabel->text());
  op->setEnabled(false);
  EXPECT_FALSE(f.ComputeDivizezoBtn->isEnabled());
  op->setEnabled(true);
  EXPECT_TRUE(f.ComputeDivizezoBtn->isEnabled());
  EXPECT_EQ(f.ComputeDivizezoBtn->toolTip(), "Compute Divizezo");
}

}  // namespace
}  // namespace zova
