// The calibration editor over a woodmouse tree lent by a Tree Explorer box:
// creating node calibrations and tip dates from the tree and from the
// editor's own commands, the numbering the list's checks rely on, the
// shortcuts' category, deleting, the tip-date fields and their checks,
// importing calibration-file lines (all or nothing), exporting, and the
// Finished and Quit protocol with its driver.

#include "divtime/calibration_editor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "common/errors.h"
#include "common/string_list.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/calibration_tree.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

std::string Woodmouse() {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/treeexplorer/woodmouse_iqtree.treefile");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return s;
}

// An editor with the woodmouse tree of a Tree Explorer box lent to it.
struct TLent {
  TTreeBoxDrawing Box{tttOriTree};
  TCalibrationTreeBox Tree{Box};
  TCalibrationEditor Editor;
  TScopedRecordingDialogs Dialogs;
  std::vector<std::string> Saved;  // names of the list the driver received
  int32_t Cancelled = 0;
  explicit TLent(TCalibrationTarget Target = ctInternalNode) {
    auto list = std::make_unique<TTreeList>();
    EXPECT_TRUE(list->ImportFromNewick(Woodmouse())) << list->ErrorMsg;
    EXPECT_TRUE(Box.SetTreeList(std::move(list), true));
    Editor.CurrentYear = 2020;
    Editor.SetCalibrationType(Target);
    const TTreeList& l = *Box.GetTreeList();
    Editor.SetAnalysisTaxa(l.OTUNameList(), false);
    Editor.SetTreeData(*l.Items(0), l.OTUNameList());
    LendTreeToCalibrationEditor(Editor, &Tree);
    Editor.SaveChangesCallBack = [this](TCalibrations& C) {
      for (int32_t i = 0; i < C.Count(); ++i) Saved.push_back(C.GetCalibration(i)->GetCalibrationName());
    };
    Editor.CancelCallBack = [this] { ++Cancelled; };
  }
  int32_t Mrca(const std::string& A, const std::string& B) const { return Box.FindMRCA(A, B); }
  int32_t Taxon(const std::string& Name) const { return Box.FindNodeId(Name); }
  // Bounds the parameters dialog would give the next calibrations.
  void Answer(double Min, double Max, std::string A = {}, std::string B = {}) {
    Editor.ParamsPrompt = [=](TCalibrationTime& c, TCalibrationCategory) {
      if (!A.empty()) {
        c.NodeA = A;
        c.NodeB = B;
      }
      c.SetCalibrationCategory(ccMinMaxTime);
      c.SetMinTime(Min);
      c.SetMaxTime(Max);
      return true;
    };
  }
  TCalibrationTime& At(int32_t i) { return *Editor.GetCalibrations().GetCalibration(i); }
  // Two nodes calibrated from the tree: 1 to 2 and 3 to 5.
  void CalibrateTwoNodes() {
    Answer(1, 2);
    Box.FocusOnNode(Mrca("No304", "No0913S"));
    Editor.CalibrateSelectedNode(TCalibrationMenuKind::MinTime);
    Answer(3, 5);
    Box.FocusOnNode(Mrca("No0909S", "No1208S"));
    Editor.CalibrateSelectedNode(TCalibrationMenuKind::MinTime);
  }
  std::string LastMessage() const {
    const auto shown = Dialogs.Shown();
    return shown.empty() ? std::string() : shown.back().Msg;
  }
};

TEST(CalibrationEditor, NewCalibrationsAreNumberedByTheirPlaceSoTheChecksRejectTheRightOne) {
  TLent x;
  // From the tree first (the Tree Explorer's path), then the editor's own
  // MRCA command: the second one has its bounds the wrong way round.
  x.Answer(10, 20);
  const int32_t node = x.Mrca("No304", "No0913S");
  x.Box.FocusOnNode(node);
  x.Editor.CalibrateSelectedNode(TCalibrationMenuKind::MinTime);
  x.Answer(50, 30, "No0909S", "No1208S");
  x.Editor.AddCalibration(TCalibrationMenuKind::MinTime);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 2);
  EXPECT_EQ(x.At(0).Index, 1);
  EXPECT_EQ(x.At(1).Index, 2);
  EXPECT_EQ(x.At(0).GetTreeViewFormIndex(), node);
  EXPECT_EQ(x.At(1).GetTreeViewFormIndex(), x.Mrca("No0909S", "No1208S"));

  x.Editor.Finished();
  EXPECT_TRUE(x.Saved.empty()) << "the checks failed: nothing is handed over";
  EXPECT_TRUE(x.At(0).IsValid && x.At(0).IsSelected) << "the good calibration stays";
  EXPECT_FALSE(x.At(1).IsValid || x.At(1).IsSelected) << "the reversed one is rejected";
  EXPECT_NE(x.LastMessage().find("Invalid calibration"), std::string::npos) << x.LastMessage();
  EXPECT_FALSE(x.Editor.Rows()[1].Checked);

  // Deleting the first renumbers the rest.
  x.Editor.DoRemoveCalibration(0);
  EXPECT_EQ(x.At(0).Index, 1);
}

TEST(CalibrationEditor, TheShortcutsCreateAMinAndMaxCalibrationAndEveryMenuKindItsCategory) {
  const std::pair<TCalibrationMenuKind, TCalibrationCategory> kinds[] = {
      {TCalibrationMenuKind::Normal, ccDensityNormal},   {TCalibrationMenuKind::LogNormal, ccDensityLogNormal},
      {TCalibrationMenuKind::Exponential, ccDensityExponential}, {TCalibrationMenuKind::Uniform, ccDensityUniform},
      {TCalibrationMenuKind::MinTime, ccMinTimeOnly},    {TCalibrationMenuKind::MaxTime, ccMaxTimeOnly},
      {TCalibrationMenuKind::FixedTime, ccFixedTime},    {TCalibrationMenuKind::Default, ccMinMaxTime}};
  for (const auto& [kind, category] : kinds) EXPECT_EQ(MenuKindToCalibrationCategory(kind), category);
  TLent x;
  TCalibrationCategory asked = ccNone;
  x.Editor.ParamsPrompt = [&](TCalibrationTime&, TCalibrationCategory c) {
    asked = c;
    return true;
  };
  x.Editor.AddCalibration(TCalibrationMenuKind::Default);
  EXPECT_EQ(asked, ccMinMaxTime);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 1);
  EXPECT_TRUE(x.Dialogs.Shown().empty()) << x.LastMessage();
  // Cancelling the parameters of a new calibration leaves the list as it was.
  x.Editor.ParamsPrompt = [](TCalibrationTime&, TCalibrationCategory) { return false; };
  x.Box.FocusOnNode(x.Mrca("No304", "No0913S"));
  x.Editor.CalibrateSelectedNode(TCalibrationMenuKind::Default);
  EXPECT_EQ(x.Editor.GetNumCalibrations(), 1);
}

TEST(CalibrationEditor, TheFocusedNodeIsCheckedAndAnExistingCalibrationReplacedOnlyWhenAsked) {
  TLent x;
  x.Answer(10, 20);
  const int32_t root = x.Box.GetNoOfNodes();
  x.Box.FocusOnNode(root);
  x.Editor.CalibrateSelectedNode(TCalibrationMenuKind::MinTime);
  EXPECT_EQ(x.LastMessage(), "Calibrations are only allowed for ingroup nodes but the root node is currently selected");
  x.Box.FocusOnNode(x.Taxon("No305"));
  x.Editor.CalibrateSelectedNode(TCalibrationMenuKind::MinTime);
  EXPECT_EQ(x.LastMessage(), "Please select an internal node in the tree for adding calibration time constraints");
  EXPECT_EQ(x.Editor.GetNumCalibrations(), 0);

  const int32_t node = x.Mrca("No304", "No0913S");
  x.Box.FocusOnNode(node);
  x.Editor.CalibrateSelectedNode(TCalibrationMenuKind::MinTime);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 1);
  EXPECT_EQ(x.Box.CalibratedNodeIndices, std::vector<int32_t>{node});
  // Cancel keeps it; Yes replaces it with a new one of other bounds.
  x.Dialogs.PushReply(mrCancel);
  x.Editor.CalibrateSelectedNode(TCalibrationMenuKind::MinTime);
  EXPECT_EQ(x.Editor.GetNumCalibrations(), 1);
  x.Answer(30, 40);
  x.Dialogs.PushReply(mrYes);
  x.Editor.CalibrateSelectedNode(TCalibrationMenuKind::MinTime);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 1);
  EXPECT_EQ(x.At(0).GetMinTime(), 30);
  // The tree shows the bounds beside the node while calibrations are edited.
  double lo = 0, hi = 0;
  bool selected = false;
  EXPECT_TRUE(x.Box.CalibrationFunc && x.Box.CalibrationFunc(node, lo, hi, selected));
  EXPECT_EQ(CalibrationBoundsText(lo, hi, 2), "30 - 40");
  EXPECT_TRUE(x.Box.IsDoingCalibrations());
  LendTreeToCalibrationEditor(x.Editor, nullptr);
  EXPECT_FALSE(x.Box.IsDoingCalibrations());
  EXPECT_FALSE(x.Box.CalibrationFunc);
}

// A second calibration on a calibrated node is refused when it is made, not
// at Finished, and the message points to the density that takes both
// bounds: from the editor's MRCA command, from the Tree Explorer's node,
// and an edit that moves a calibration onto the node (undone).
TEST(CalibrationEditor, ASecondCalibrationOnANodeIsRefusedWhenItIsMade) {
  TLent x;
  const int32_t node = x.Mrca("No304", "No0913S");
  auto bound = [&x](TCalibrationCategory Kind, double Time, std::string A = {}, std::string B = {}) {
    x.Editor.ParamsPrompt = [=](TCalibrationTime& c, TCalibrationCategory) {
      if (!A.empty()) {
        c.NodeA = A;
        c.NodeB = B;
      }
      c.SetCalibrationCategory(Kind);
      if (Kind == ccMinTimeOnly) c.SetMinTime(Time);
      else c.SetMaxTime(Time);
      return true;
    };
  };
  bound(ccMinTimeOnly, 6);
  x.Box.FocusOnNode(node);
  x.Editor.CalibrateSelectedNode(TCalibrationMenuKind::MinTime);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 1);
  const std::string first = x.At(0).GetCalibrationName();
  const std::function<void()> seconds[] = {
      [&] {
        bound(ccMaxTimeOnly, 8, "No304", "No0913S");
        x.Editor.AddCalibration(TCalibrationMenuKind::MaxTime);
      },
      [&] {
        bound(ccMaxTimeOnly, 8);
        x.Editor.NewCalibrationExternal(TCalibrationMenuKind::MaxTime, node);
      },
  };
  for (const auto& second : seconds) {
    SCOPED_TRACE(&second - seconds);
    const size_t shown = x.Dialogs.Shown().size();
    second();
    EXPECT_EQ(x.Editor.GetNumCalibrations(), 1);
    ASSERT_EQ(x.Dialogs.Shown().size(), shown + 1);
    const std::string msg = x.LastMessage();
    EXPECT_EQ(msg.rfind(first + " already calibrates this node", 0), 0u) << msg;
    EXPECT_NE(msg.find("Uniform density"), std::string::npos) << msg;
  }
  // Elsewhere a node takes its own; moved onto the first node it goes back.
  bound(ccMaxTimeOnly, 8, "No0909S", "No1208S");
  x.Editor.AddCalibration(TCalibrationMenuKind::MaxTime);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 2);
  const int32_t elsewhere = x.Mrca("No0909S", "No1208S");
  EXPECT_EQ(x.At(1).GetTreeViewFormIndex(), elsewhere);
  x.Editor.ListClick(1);
  bound(ccMaxTimeOnly, 9, "No304", "No0913S");
  x.Editor.EditCalibration();
  EXPECT_NE(x.LastMessage().find("already calibrates this node"), std::string::npos) << x.LastMessage();
  EXPECT_EQ(x.At(1).GetTreeViewFormIndex(), elsewhere);
  EXPECT_EQ(x.At(1).GetMaxTime(), 8);
  // An unchecked calibration does not hold its node.
  x.Editor.ListCheckClick(0, false);
  bound(ccMaxTimeOnly, 8);
  x.Editor.NewCalibrationExternal(TCalibrationMenuKind::MaxTime, node);
  EXPECT_EQ(x.Editor.GetNumCalibrations(), 3);
}

// The tree's context menu follows the focus: a calibration is created on
// an ingroup node (not its branch, not the root), edited and deleted where
// there is one; tip dates on leaves outside the outgroup. A double click
// edits a calibrated node, refuses the root, opens the menu elsewhere.
TEST(CalibrationEditor, TheTreeMenuAndDoubleClickFollowTheFocus) {
  TLent w;
  w.CalibrateTwoNodes();
  int menus = 0;
  w.Editor.OpenTreeMenu = [&menus] { ++menus; };
  const int32_t calibrated = w.Mrca("No304", "No0913S");
  const int32_t plain = w.Mrca("No0909S", "No0910S");
  const int32_t root = w.Box.GetNoOfNodes();
  struct TFocus {
    const char* Why;
    int32_t Node;
    bool Branch;
    bool Info, Create, Edit;
  } focus[] = {
      {"nothing", 0, false, false, false, false},
      {"a leaf", w.Taxon("No304"), false, true, false, false},
      {"an inner node", plain, false, true, true, false},
      {"its branch", plain, true, true, false, false},
      {"the root", root, false, true, false, false},
      {"a calibrated node", calibrated, false, true, true, true},
  };
  for (const TFocus& f : focus) {
    SCOPED_TRACE(f.Why);
    if (f.Node <= 0)
      w.Box.FocusOnNode(-1);
    else if (f.Branch)
      w.Box.FocusOnBranch(f.Node);
    else
      w.Box.FocusOnNode(f.Node);
    const TCalibrationTreeMenuState m = w.Editor.TreeMenuState();
    EXPECT_EQ(m.ShowInfo, f.Info);
    EXPECT_EQ(m.CreateCalibration, f.Create);
    EXPECT_EQ(m.EditCalibration, f.Edit);
    EXPECT_EQ(m.DeleteCalibration, f.Edit);
    EXPECT_FALSE(m.CreateTipDate);
  }
  // Double clicks.
  bool edited = false;
  w.Editor.ParamsPrompt = [&edited](TCalibrationTime&, TCalibrationCategory) { return edited = true; };
  w.Box.FocusOnNode(calibrated);
  w.Editor.TreeDblClick();
  EXPECT_TRUE(edited);
  EXPECT_EQ(menus, 0);
  w.Box.FocusOnNode(plain);
  w.Editor.TreeDblClick();
  EXPECT_EQ(menus, 1);
  w.Box.FocusOnNode(root);
  w.Editor.TreeDblClick();
  EXPECT_EQ(w.LastMessage(), "Calibrations are only supported for ingroup nodes");
  w.Box.FocusOnNode(w.Taxon("No304"));
  w.Editor.TreeDblClick();
  EXPECT_EQ(menus, 1);
  // Tip dates: a leaf outside the outgroup.
  TLent t(ctLeafNode);
  t.Box.FocusOnNode(t.Taxon("No304"));
  EXPECT_TRUE(t.Editor.TreeMenuState().CreateTipDate);
  EXPECT_FALSE(t.Editor.TreeMenuState().CreateCalibration);
  t.Box.FocusOnNode(t.Mrca("No304", "No0913S"));
  EXPECT_FALSE(t.Editor.TreeMenuState().CreateTipDate);
}

// The directional fits: the traditional tree only; the widest name and
// three scroll bars beside the tree; rows that fill the panel.
TEST(CalibrationEditor, TheDirectionalFitsOfTheTree) {
  TCalibrationTreeFitInput in;
  in.Taxa = 10;
  in.PanelWidth = 600;
  in.PanelHeight = 530;
  in.ScrollBarWidth = 15;
  in.WidestName = 100;
  in.ScaleBarHeight = 40;
  EXPECT_EQ(CalibrationTreeHorizontalFitWidth(in), 600 - 45 - 100 - 40);
  EXPECT_EQ(CalibrationTreeVerticalFitPixels(in), (530 - 30 - 40) / 10 + 1);
  in.PanelHeight = 20;
  EXPECT_EQ(CalibrationTreeVerticalFitPixels(in), 1);
  EXPECT_EQ(CalibrationTreeDirectionalFitRefusal(tsTraditional), "");
  EXPECT_EQ(CalibrationTreeDirectionalFitRefusal(tsRadiation), "Auto fit is not available for radiation trees.");
  EXPECT_EQ(CalibrationTreeDirectionalFitRefusal(tsCircle), "Auto fit is not available for circle trees.");
}

TEST(CalibrationEditor, TipDatesFromTheTreeAndTheEditorWithTheirFieldsAndChecks) {
  TLent x(ctLeafNode);
  EXPECT_THROW(x.Editor.NewCalibrationExternal(TCalibrationMenuKind::MinTime, 20), EZovaError);
  x.Box.FocusOnNode(x.Taxon("No305"));
  x.Editor.CalibrateSelectedNode(TCalibrationMenuKind::Default);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 1);
  EXPECT_EQ(x.At(0).NodeA, "No305");
  EXPECT_EQ(x.Editor.NameField(), "No305-sample_time");
  // A sample time that is no positive number keeps the old time and says so.
  struct TCase {
    const char* Text;
    bool Error;
    double Time;
  } times[] = {{"0", true, -1}, {"abc", true, -1}, {"0.5", false, 0.5}, {"-3", true, 0.5}, {"2019.25", false, 2019.25}};
  for (const auto& t : times) {
    x.Editor.SampleTimeChanged(t.Text);
    EXPECT_EQ(x.Editor.SampleTimeErrorShown(), t.Error) << t.Text;
    EXPECT_EQ(x.At(0).GetMinTime(), t.Time) << t.Text;
  }
  // The checks of the fields: the next year is accepted, a later one not.
  struct TCheck {
    const char* Time;
    const char* Msg;
  } checks[] = {{"2021", ""},
                {"2021.5", "Please provide a valid integer or floating point value (0 < y < 2020) for Sample Time"},
                {"x", "Please provide a valid integer or floating point value (0 < y < 2021) for Sample Time"},
                {" ", "Please provide a valid integer or floating point value (greater than zero) for the Sample Time"}};
  for (const auto& c : checks) {
    x.Dialogs.Clear();
    x.Editor.SampleTimeChanged(c.Time);
    EXPECT_EQ(x.Editor.ValidateFormDataForSampleTimes(), std::string(c.Msg).empty()) << c.Time;
    EXPECT_EQ(x.LastMessage(), c.Msg);
  }
  // The editor's own command takes the first taxon without a tip date.
  x.Editor.AddCalibration(TCalibrationMenuKind::Default);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 2);
  EXPECT_NE(x.At(1).NodeA, "No305");
  EXPECT_TRUE(x.Editor.TaxonBoxEnabled());
  EXPECT_EQ(x.At(0).Index, 1);
  EXPECT_EQ(x.At(1).Index, 2);
  // Deleting the last tip dates empties and disables the taxon box.
  x.Editor.DoRemoveCalibration(1);
  x.Editor.DoRemoveCalibration(0);
  EXPECT_EQ(x.Editor.TaxonIndex(), -1);
  EXPECT_FALSE(x.Editor.TaxonBoxEnabled());
  EXPECT_TRUE(x.Editor.NameField().empty());
}

TEST(CalibrationEditor, ImportsAddEverythingOrNothing) {
  TLent x;
  TStringList good;
  good.Add("!MRCA='a-b' TaxonA='No304' TaxonB='No0913S' MinTime=6.00000000 MaxTime=8.00000000 calibrationName='first';");
  good.Add("!MRCA='c-d' TaxonA='No0909S' TaxonB='No1208S' Distribution=normal mean=10.00000000 stddev=1.00000000;");
  EXPECT_TRUE(x.Editor.TryLoadData(good, false)) << x.LastMessage();
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 2);
  EXPECT_EQ(x.Editor.Rows()[0].Caption, "first");
  EXPECT_EQ(x.At(1).GetTreeViewFormIndex(), x.Mrca("No0909S", "No1208S"));
  EXPECT_EQ(x.At(1).Index, 2);

  // A line the reader refuses, or a taxon not in the tree: nothing of the
  // lines is added.
  for (const char* bad : {"!MRCA='e-f' TaxonA='No305' TaxonB='No306' MinTime=abc;",
                          "!MRCA='e-f' TaxonA='No305' TaxonB='Nobody' MinTime=3 MaxTime=4;"}) {
    x.Dialogs.Clear();
    TStringList lines;
    lines.Add("!MRCA='g-h' TaxonA='No1007S' TaxonB='No1114S' MinTime=1 MaxTime=2;");
    lines.Add(bad);
    EXPECT_FALSE(x.Editor.TryLoadData(lines, false)) << bad;
    EXPECT_EQ(x.Editor.GetNumCalibrations(), 2) << bad;
    EXPECT_EQ(x.LastMessage().rfind("An error occurred while parsing calibration data: ", 0), 0u) << x.LastMessage();
  }
  // A line for a node already calibrated: "Ignore Duplicates" keeps the old one.
  TStringList again;
  again.Add("!MRCA='x' TaxonA='No304' TaxonB='No0913S' MinTime=1 MaxTime=2 calibrationName='second';");
  x.Dialogs.PushReply(mrNo);
  x.Editor.TryLoadData(again, false);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 2);
  EXPECT_EQ(x.At(0).GetCalibrationName(), "first");
  // "Overwrite Existing" replaces it in place.
  x.Dialogs.PushReply(mrYes);
  x.Editor.TryLoadData(again, false);
  ASSERT_EQ(x.Editor.GetNumCalibrations(), 2);
  EXPECT_EQ(x.At(0).GetCalibrationName(), "second");
  EXPECT_EQ(x.At(0).GetMaxTime(), 2);

  // The export gives the lines back.
  std::vector<std::string> exported;
  x.Editor.OpenTextPage = [&](const std::vector<std::string>& Lines, const std::string& Title) {
    exported = Lines;
    EXPECT_EQ(Title, "Calibrations Export");
  };
  x.Editor.ExportCalibrations();
  ASSERT_EQ(exported.size(), 2u);
  TLent y;
  TStringList back;
  for (const auto& l : exported) back.Add(l);
  EXPECT_TRUE(y.Editor.TryLoadData(back, false)) << y.LastMessage();
  ASSERT_EQ(y.Editor.GetNumCalibrations(), 2);
  EXPECT_EQ(y.At(0).GetCalibrationName(), "second");
  EXPECT_EQ(y.At(0).GetMinTime(), 1);
  EXPECT_EQ(y.At(0).GetMaxTime(), 2);
  EXPECT_TRUE(y.At(1).IsStatisticalDensity());
}

TEST(CalibrationEditor, FinishedHandsTheListOverQuitAndCloseCancel) {
  TLent x;
  x.Editor.Finished();
  EXPECT_EQ(x.LastMessage(),
            "Please create at least one calibration constraint or close this window to abort the operation.");
  x.CalibrateTwoNodes();
  x.Editor.Finished();
  EXPECT_EQ(x.Saved.size(), 2u) << x.LastMessage();
  EXPECT_TRUE(x.Box.CalibratedNodeIndices.empty()) << "the marks go with the hand-over";
  // A second Finished before the editor is shown again only cancels.
  int32_t cancelled = 0;
  x.Editor.CancelledCallBack = [&] { ++cancelled; };
  x.Editor.Finished();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(x.Saved.size(), 2u);

  // Closing before a tree exists does not cancel; after, it does.
  TLent y;
  y.Editor.SetDisplayMode(cdmBeforeConstructTree);
  y.Editor.FormClose();
  EXPECT_EQ(y.Cancelled, 0);
  y.Editor.SetDisplayMode(cdmAfterConstructTree);
  y.Editor.FormClose();
  EXPECT_EQ(y.Cancelled, 1);
  // Quit under a wizard leaves the driver's cancel alone.
  y.Editor.DrivenByWizard = true;
  y.Editor.Quit();
  EXPECT_EQ(y.Cancelled, 1);
}

TEST(CalibrationEditor, JustGeneratingCalibrationsSavesToAFileBeforeItIsDone) {
  TLent x;
  test::TTempDir dir;
  x.Editor.SetDisplayMode(cdmJustGeneratingCalibrations);
  int32_t done = 0;
  x.Editor.DoneCallBack = [&] { ++done; };
  x.CalibrateTwoNodes();
  // Cancel in the file dialog: not saved, the editor stays.
  x.Editor.AskSaveFile = [](const std::string&) { return std::string(); };
  x.Dialogs.PushReply(mrYes);
  x.Editor.Finished();
  EXPECT_EQ(x.LastMessage(), "Calibrations have NOT been saved.");
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(x.Editor.IsFinishing());
  const std::string file = dir / "calibrations.txt";
  x.Editor.AskSaveFile = [&](const std::string& Proposed) {
    EXPECT_EQ(Proposed, "calibrations.txt");
    return file;
  };
  x.Dialogs.PushReply(mrYes);
  x.Editor.Finished();
  EXPECT_EQ(done, 1);
  TStringList lines;
  lines.LoadFromFile(file);
  EXPECT_EQ(lines.Count(), 2);
}

}  // namespace
}  // namespace zova
