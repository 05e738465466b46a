// The formatting of the Tree Explorer's views: the layout helpers that carry
// one value to every view, the scripts that fill the five HTML option
// dialogs, and their answers read back into the views (whole or not at all).

#include "treeexplorer/tree_view_formatter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/display_styles.h"
#include "common/html_escape.h"
#include "scratch_dir.h"
#include "treedraw/session_blocks.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/treeexplorer_test_support.h"

namespace zova {
namespace {

using test::TTestExplorer;

// A host that keeps what the formatter tells the window.
struct TRecordingHost : ITreeFormatHost {
  // ShowMessage appends here in call order, so a test can check how many texts the user would see
  // and which came first.
  std::vector<std::string> Messages;
  // Each call is kept as a short name plus its value, "sep 33" for a separation of 33, so
  // comparing one vector checks the calls, their values and their order together.
  std::vector<std::string> Calls;
  std::map<std::string, bool> Enabled;
  std::map<std::string, bool> Checked;
  std::map<std::string, std::string> CaptionData;
  std::string SaveAnswer;
  std::vector<std::string> Saved;
  std::vector<std::string> SavedGroups;
  std::string Preview;
  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  void UpdateInfoBox() override { Calls.push_back("UpdateInfoBox"); }
  void UpdateSidePanel() override { Calls.push_back("UpdateSidePanel"); }
  void TreeSectionSetTaxonSeparation(int32_t V) override { Calls.push_back("sep " + std::to_string(V)); }
  void TreeSectionSetTreeWidth(int32_t V) override { Calls.push_back("width " + std::to_string(V)); }
  void TreeSectionSetRadius(int32_t V) override { Calls.push_back("radius " + std::to_string(V)); }
  void TreeSectionSetStartAngle(int32_t V) override { Calls.push_back("angle " + std::to_string(V)); }
  void TreeSectionSetCenterMargin(int32_t V) override { Calls.push_back("hole " + std::to_string(V)); }
  void TreeSectionSetHorizTaxaNames(bool V) override { Calls.push_back(std::string("horiz ") + (V ? "1" : "0")); }
  // An action that was not put in Enabled counts as disabled. The lookup uses find because the
  // method is const and operator[] on a map would insert the missing name.
  bool ActionEnabled(std::string_view Name) const override {
    auto it = Enabled.find(std::string(Name));
    return it != Enabled.end() && it->second;
  }
  void SetActionChecked(std::string_view Name, bool C) override { Checked[std::string(Name)] = C; }
  void AssignCaptionData(const std::string& N, const std::string& V) override { CaptionData[N] = V; }
  std::string PreviewImageFile() const override { return Preview; }
  std::string AskSaveImageFile(const std::string&) override { return SaveAnswer; }
  // The path is noted first and the call then goes on to the base class, which does the writing.
  // The picture test needs both: it compares Saved and also looks for the exported file on disk.
  void SaveImageFile(const TTreeImage& Image, const std::string& File) override {
    Saved.push_back(File);
    ITreeFormatHost::SaveImageFile(Image, File);
  }
  void SaveGroupOption(const TNodeAttrib& A) override { SavedGroups.push_back(A.Name); }
};

// Four tips under two inner nodes and a root. The tests address the two inner nodes as 5 and 6
// when they set or read subtree attributes, so a tree of another shape here would break those
// numbers.
constexpr char Four[] = "((A:0.1,B:0.2):0.05,(C:0.3,D:0.4):0.06);";

// F is built from X.Model and Host, and members are constructed in the order they are declared, so
// both must stay above F. They are also destroyed after it.
struct TFixture {
  TTestExplorer X;
  TRecordingHost Host;
  TTreeViewFormatter F{X.Model, Host};
  explicit TFixture(const std::string& Newick = Four) {
    // gtest's fatal assertions cannot be used in a constructor, so a failed import is recorded as
    // a failure and the test body still runs.
    EXPECT_TRUE(X.Model.ImportFromNewickString(Newick));
    X.Ori.Refresh();
  }
  // The pointer is read again at every call, so after Model.SetTree the same expression gives the
  // new current view.
  TTreeBoxDrawing& Cur() { return *X.Model.Tree; }
};

// A tree answer: nine positions, the values that Set gives changed.
TAnswerArgs TreeAnswer(std::initializer_list<std::pair<size_t, std::string>> Set) {
  // Positions the tests rely on: 0 is the taxon separation and 1 the tree width, used by the
  // traditional style; 4 is the radius and 5 the centre hole, used by the circle.
  TAnswerArgs a{"80", "400", "false", "3", "300", "20", "false", "100", "0"};
  // Overrides go in after the defaults, and each position must be one of the nine above. If a
  // position is given twice, the later value wins.
  for (auto& [p, v] : Set) a[p] = v;
  return a;
}

TEST(TreeViewLayout, EachHelperReachesTheViewsItsRuleNames) {
  TFixture f;
  // The bootstrap and time views hold no tree here.
  ASSERT_EQ(f.X.Boot.NoOfOTUs(), 0);
  // 7 is a value the helper is never given, so finding it again after UpdateRadius(444) shows that
  // the empty bootstrap view was passed over.
  f.X.Boot.Radius = 7;
  f.F.UpdateRadius(444);
  EXPECT_EQ(f.X.Ori.Radius, 444);
  EXPECT_EQ(f.X.Boot.Radius, 7) << "a radius reaches only views that hold a tree";
  f.F.UpdateStartAngle(5);
  EXPECT_EQ(f.X.Boot.StartAngle, 5) << "a start angle reaches every view";
  EXPECT_EQ(f.X.Velocron.StartAngle, 5);
  // 90 is above the upper bound, yet the view reads 20 afterwards and not 80, so the value is not
  // pulled to the nearest bound. The host is still told the raw number, hence "hole 90" in the
  // expected list.
  f.F.UpdateCenterMargin(90);
  EXPECT_EQ(f.X.Ori.GetCenterMargin(), 20) << "a view keeps 20..80";
  f.F.UpdateCenterMargin(35);
  EXPECT_EQ(f.X.Boot.GetCenterMargin(), 35);
  f.F.UpdateHorizTaxaNames(true);
  EXPECT_TRUE(f.X.Velocron.HorzTaxonName);
  f.F.UpdateTreePPU(33);
  EXPECT_EQ(f.X.Ori.GetPixelsPerOTU(), 33);
  const std::vector<std::string> expected{"radius 444", "angle 5", "hole 90", "hole 35", "horiz 1", "sep 33"};
  EXPECT_EQ(f.Host.Calls, expected) << "the Tree section is told each value";
}

// An attribute follows the tree when its width equals the width the tree had before the change.
// With the tree going from 2 to 4, the attribute at 2 becomes 4 and the one at 5 stays. The
// comparison therefore needs the old pen width, not the new one.
TEST(TreeViewLayout, LineWidthCarriesAttributesThatFollowedTheTree) {
  TFixture f;
  TTreeBoxDrawing& t = f.Cur();
  // The pen and the tree's first attribute are both set to 2 by hand, so the test does not depend
  // on the default width.
  t.BranchPen.Width = 2;
  t.AttribList[0]->SetLineWidth(2);
  TNodeAttrib follows, own;
  follows.SetLineWidth(2);
  own.SetLineWidth(5);
  t.SetSubtreeAttrib(follows, 5);
  t.SetSubtreeAttrib(own, 6);
  f.F.SetTreeLineWidth(4);
  EXPECT_EQ(t.BranchPen.Width, 4);
  EXPECT_EQ(t.AttribList[0]->GetLineWidth(), 4);
  TNodeAttrib a;
  t.GetSubtreeAttrib(a, 5);
  EXPECT_EQ(a.GetLineWidth(), 4) << "had the tree's width";
  t.GetSubtreeAttrib(a, 6);
  EXPECT_EQ(a.GetLineWidth(), 5) << "a width of its own stays";
}

TEST(TreeViewLayout, TreeStyleNeverGivesRadiationToTheBootstrapView) {
  TFixture f;
  // Only the flag is set; Boot gets no tree list, because the test reads nothing of it but its
  // style.
  f.X.Model.HasBootTree = true;
  f.Cur().SetTreeStyle(tsRadiation);
  ASSERT_EQ(f.Cur().GetTreeStyle(), tsRadiation);
  f.F.PropagateTreeStyleChange();
  EXPECT_EQ(f.X.Boot.GetTreeStyle(), tsTraditional);
  // The second round shows that the style does travel to Boot. Without it, the check for
  // tsTraditional above would also pass if nothing were propagated at all.
  f.Cur().SetTreeStyle(tsCircle);
  f.F.PropagateTreeStyleChange();
  EXPECT_EQ(f.X.Boot.GetTreeStyle(), tsCircle);
}

TEST(TreeOptionsDialog, ScriptOpensTheSectionOfTheStyle) {
  TFixture f;
  const std::string rect = f.F.TreeOptionsScript();
  // The text searched for stops at the opening quote of the value, so it pins the element and the
  // call but not the number.
  EXPECT_NE(rect.find("$(\"#tree_options_rect_taxon_separation\").spinner(\"value\", \""), std::string::npos);
  EXPECT_NE(rect.find("$(\"#tree_options_tree_taxon_name_circle\").attr(\"ischecked\", \"False\");\n"
                      "$(\"#tree_options_tree_taxon_name_circle\").prop(\"checked\", false);\n"),
            std::string::npos);
  EXPECT_EQ(rect.find("accordion"), std::string::npos) << "no section line for the traditional style";
  f.Cur().SetTreeStyle(tsRadiation);
  // The section index follows the style: 2 for radiation, 1 for circle, and no accordion line at
  // all for the traditional style.
  EXPECT_NE(f.F.TreeOptionsScript().find("$(\"#accordion\").accordion(\"option\", \"active\", 2);"), std::string::npos);
  f.Cur().SetTreeStyle(tsCircle);
  EXPECT_NE(f.F.TreeOptionsScript().find("$(\"#accordion\").accordion(\"option\", \"active\", 1);"), std::string::npos);
}

TEST(TreeOptionsDialog, AnswersReachTheViewsOfTheCurrentStyleOnly) {
  // The four numbers are what the current view must hold after the answer. Width, separation and
  // radius start at 400, 18 and 300, so a field equal to its start was left alone or sent
  // unchanged.
  struct TCase {
    const char* Name;
    TTreeStyle Style;
    TAnswerArgs Answer;
    int32_t Width, Separation, Hole, Radius;
  };
  // A number out of range does not fail the answer. A width of 50 becomes 80, a separation of 3000
  // is dropped and 18 stays, a hole of 90 gives 20, and the other fields still apply. In the last
  // case "x" and "y" are not numbers at all, but a circle does not use those positions, so the
  // answer is still accepted.
  const TCase cases[] = {
      {"width below the minimum", tsTraditional, TreeAnswer({{1, "50"}, {0, "30"}}), 80, 30, 20, 300},
      {"separation outside 0..2047", tsTraditional, TreeAnswer({{0, "3000"}, {1, "500"}}), 500, 18, 20, 300},
      {"circle hole outside 20..80", tsCircle, TreeAnswer({{5, "90"}, {4, "250"}}), 400, 18, 20, 250},
      {"traditional fields ignored on a circle", tsCircle, TreeAnswer({{0, "x"}, {1, "y"}, {5, "60"}}), 400, 18, 60,
       300},
  };
  for (const TCase& c : cases) {
    TFixture f;
    // 18 differs from the 80 that TreeAnswer sends by default, so a circle case that ends at 18
    // shows that the separation was not applied.
    f.Cur().SetPixelsPerOTU(18);
    f.Cur().SetTreeWidth(400);
    f.Cur().Radius = 300;
    f.Cur().SetTreeStyle(c.Style);
    EXPECT_TRUE(f.F.ApplyTreeOptions(c.Answer)) << c.Name;
    EXPECT_EQ(f.Cur().GetTreeWidth(), c.Width) << c.Name;
    EXPECT_EQ(f.Cur().GetPixelsPerOTU(), c.Separation) << c.Name;
    EXPECT_EQ(f.Cur().GetCenterMargin(), c.Hole) << c.Name;
    EXPECT_EQ(f.Cur().Radius, c.Radius) << c.Name;
    EXPECT_TRUE(f.Host.Messages.empty()) << c.Name;
    // The size is asserted because back() on an empty vector is undefined. The side panel must be
    // the last call, after the values have been set.
    ASSERT_GE(f.Host.Calls.size(), 2u);
    EXPECT_EQ(f.Host.Calls.back(), "UpdateSidePanel") << c.Name;
  }
}

TEST(TreeOptionsDialog, ABadValueOrAFailedPageChangesNothing) {
  // In the first answer the separation of 80 is good and stands before the bad width, yet 18 must
  // survive. That holds only if the whole answer is converted before anything is written to a
  // view. The last answer has a single position, so the error text must be noticed before the
  // others are read.
  for (const TAnswerArgs& answer : {TreeAnswer({{1, "wide"}}), TreeAnswer({{0, "RENDER_PROCESS_ERROR: gone"}}),
                                    TAnswerArgs{"RENDER_PROCESS_ERROR: gone"}}) {
    TFixture f;
    f.Cur().SetTreeWidth(400);
    f.Cur().SetPixelsPerOTU(18);
    EXPECT_FALSE(f.F.ApplyTreeOptions(answer));
    EXPECT_EQ(f.Cur().GetTreeWidth(), 400);
    EXPECT_EQ(f.Cur().GetPixelsPerOTU(), 18);
    ASSERT_EQ(f.Host.Messages.size(), 1u);
    EXPECT_TRUE(f.Host.Messages[0].starts_with("Application error when applying format updates: "))
        << f.Host.Messages[0];
  }
}

// A branch answer of twenty positions.
TAnswerArgs BranchAnswer(std::initializer_list<std::pair<size_t, std::string>> Set) {
  // Positions the tests rely on: 0 line width, 2 placement of the statistics (1 above, 2 below), 3
  // their horizontal margin, 5 and 6 the hide-lower box and its cut-off, 9 length decimals, 10 and
  // 11 the hide-shorter box and its cut-off, 17 the statistics font. An empty font text is
  // accepted without a message.
  TAnswerArgs a{"2",     "true", "1",    "5", "3", "true", "40", "true", "2", "3",
                "false", "0.5",  "true", "0", "2", "10",   "12", "",     "",  ""};
  for (auto& [p, v] : Set) a[p] = v;
  return a;
}

TEST(BranchOptionsDialog, ScriptDisablesWhatTheTreeDoesNotHave) {
  TFixture f;
  f.Cur().SetPixelsPerOTU(20);
  const std::string s = f.F.BranchOptionsScript();
  // No statistics and no times on a plain Newick tree.
  for (const char* id :
       {"tree_options_branch_display_stats", "tree_options_branch_stat_placement",
        "tree_options_branch_statistics_font", "tree_options_branch_horizontal", "tree_options_branch_vertical",
        "tree_options_branch_hide_lower", "tree_options_branch_hide_values", "tree_options_branch_display_divergence"})
    EXPECT_NE(s.find(std::string("$(\"#") + id + "\").prop(\"disabled\", true);"), std::string::npos) << id;
  EXPECT_NE(s.find("$(\"#tree_options_branch_lines\").val(\"1\").trigger(\"change\");"), std::string::npos);
  // The cut-off carries the decimals the lengths are shown with.
  f.Cur().BLenDecimals = 4;
  f.Cur().SetBLenCutoff(0.15);
  EXPECT_NE(f.F.BranchOptionsScript().find("$(\"#tree_options_hide_shorter\").val(\"0.1500\");"), std::string::npos);
}

TEST(BranchOptionsDialog, StatisticsRangesFollowTheTaxonSeparation) {
  // The inner node labels 90 and 70 are read as support values. Without them GetIsStats is false
  // and the statistics controls are disabled, as in the plain tree of the test before.
  TFixture f("((A:0.1,B:0.2)90:0.05,(C:0.3,D:0.4)70:0.06);");
  ASSERT_TRUE(f.Cur().GetIsStats());
  f.Cur().SetPixelsPerOTU(20);
  const std::string s = f.F.BranchOptionsScript();
  // With 20 pixels per taxon the horizontal offset may go a full separation either way, -20 to 20,
  // while the vertical one ends at half of it, 10.
  EXPECT_NE(s.find("$(\"#tree_options_branch_horizontal\").spinner({min: -20, max: 20, step: 1});"), std::string::npos);
  EXPECT_NE(s.find("$(\"#tree_options_branch_vertical\").spinner({min: 1, max: 10, step: 1});"), std::string::npos);
}

TEST(BranchOptionsDialog, CutoffsFollowTheirCheckBoxes) {
  TFixture f("((A:0.1,B:0.2)90:0.05,(C:0.3,D:0.4)70:0.06);");
  // The cut-offs 77 and 0.5 are still in the answer although both boxes are unchecked, so the
  // results 0 and 0.05 show that the boxes decide. 0.05 is the smallest of the tree's lengths
  // 0.05, 0.06 and 0.1 to 0.4.
  ASSERT_TRUE(f.F.ApplyBranchOptions(BranchAnswer({{5, "false"}, {6, "77"}, {10, "false"}})));
  EXPECT_EQ(f.Cur().GetStatsCutoff(), 0) << "hide lower unchecked: no statistics cut-off";
  EXPECT_DOUBLE_EQ(f.Cur().GetBLenCutoff(), 0.05) << "hide shorter unchecked: the smallest positive length";
  EXPECT_EQ(f.Cur().StatsPosition, bipAboveBranch);
  EXPECT_EQ(f.Cur().StatsMargin.X, 5);
  EXPECT_EQ(f.Cur().BLenDecimals, 3);
  EXPECT_EQ(f.Cur().BranchPen.Width, 2);
  ASSERT_TRUE(f.F.ApplyBranchOptions(BranchAnswer({{5, "true"}, {6, "77"}, {10, "true"}, {11, "0.25"}})));
  EXPECT_EQ(f.Cur().GetStatsCutoff(), 77);
  EXPECT_DOUBLE_EQ(f.Cur().GetBLenCutoff(), 0.25);
}

TEST(BranchOptionsDialog, AFontThatCannotBeUsedIsReportedAndTheRestApplies) {
  TFixture f("((A:0.1,B:0.2)90:0.05,(C:0.3,D:0.4)70:0.06);");
  const TTreeFont before = f.Cur().StatsFont();
  // An unusable font does not fail the answer: the call returns true, the old font stays, one
  // message is shown and the new placement applies. A bad number, by contrast, rejects everything.
  ASSERT_TRUE(f.F.ApplyBranchOptions(BranchAnswer({{17, "font-size: big;"}, {2, "2"}})));
  EXPECT_EQ(f.Cur().StatsFont(), before);
  EXPECT_EQ(f.Cur().StatsPosition, bipBelowBranch);
  ASSERT_EQ(f.Host.Messages.size(), 1u);
  EXPECT_EQ(f.Host.Messages[0], MsgBranchFontFailed);
  ASSERT_TRUE(f.F.ApplyBranchOptions(BranchAnswer({{17, "font-family: 'Courier'; font-size: 14px;"}})));
  EXPECT_EQ(f.Cur().StatsFont().Size, 14);
}

TEST(BranchOptionsDialog, BadValuesAndPlacementsLeaveTheTreeAsItWas) {
  // One answer for each way to fail: a placement that does not exist, a negative number of
  // decimals, a text that is no boolean, and a page error in the first position.
  for (const TAnswerArgs& answer : {BranchAnswer({{2, "7"}}), BranchAnswer({{9, "-1"}}), BranchAnswer({{1, "maybe"}}),
                                    BranchAnswer({{0, "RENDER_PROCESS_ERROR: x"}})}) {
    TFixture f("((A:0.1,B:0.2)90:0.05,(C:0.3,D:0.4)70:0.06);");
    const int32_t width = f.Cur().BranchPen.Width;
    const bool stats = f.Cur().GetShowStats();
    EXPECT_FALSE(f.F.ApplyBranchOptions(answer));
    EXPECT_EQ(f.Cur().BranchPen.Width, width);
    EXPECT_EQ(f.Cur().GetShowStats(), stats);
    // The default answer would have set bipAboveBranch, so bipAutomatic shows that the placement
    // was never written.
    EXPECT_EQ(f.Cur().StatsPosition, bipAutomatic);
    ASSERT_EQ(f.Host.Messages.size(), 1u);
    EXPECT_TRUE(f.Host.Messages[0].starts_with("Application error: ")) << f.Host.Messages[0];
  }
}

TEST(BranchOptionsDialog, TheBootstrapViewTakesNoBranchLengthSettings) {
  TFixture f("((A:0.1,B:0.2)90:0.05,(C:0.3,D:0.4)70:0.06);");
  ASSERT_TRUE(f.X.Boot.SetTreeList(test::ListOf(Four), true));
  f.X.Model.HasBootTree = true;
  // Both views start at 1, so a later 5 or 2 can only come from an answer.
  f.X.Ori.BLenDecimals = 1;
  f.X.Boot.BLenDecimals = 1;
  ASSERT_TRUE(f.F.ApplyBranchOptions(BranchAnswer({{9, "5"}})));
  EXPECT_EQ(f.X.Ori.BLenDecimals, 5);
  EXPECT_EQ(f.X.Boot.BLenDecimals, 5) << "the bootstrap view has branch lengths";
  // From here the bootstrap view is the current one, and that alone decides the outcome: the same
  // position 9 that reached both views before is now ignored, and 5 stays instead of 2.
  f.X.Model.SetTree(&f.X.Boot);
  ASSERT_TRUE(f.F.ApplyBranchOptions(BranchAnswer({{9, "2"}, {7, "false"}})));
  EXPECT_EQ(f.X.Boot.BLenDecimals, 5) << "no precision applied on the bootstrap tab";
}

TEST(LabelOptionsDialog, ScriptKeepsTaxonNamesInertText) {
  TFixture f("((A:0.1,B:0.2):0.05,(C:0.3,D:0.4):0.06);");
  // The name holds characters with a meaning in one of the layers it passes through: the single
  // quote would end the script string, the double quote the value attribute, and the angle
  // brackets and ampersand would be read as HTML.
  f.Cur().SetOTUName(2, "O'Neil \"x\" <b>&");
  const std::string s = f.F.LabelOptionsScript();
  // The row is one single-quoted script string; the name is HTML text in it.
  EXPECT_NE(s.find("value=\\\"O&#39;Neil &quot;x&quot; &lt;b&gt;&amp;\\\""), std::string::npos) << s;
  EXPECT_EQ(s.find("<b>"), std::string::npos);
  EXPECT_EQ(s.find("O'Neil"), std::string::npos);
  EXPECT_EQ(s.back(), ';') << "the script is trimmed";
}

TEST(LabelOptionsDialog, NameFontFollowsOnlyAttributesThatHadIt) {
  TFixture f;
  TTreeBoxDrawing& t = f.Cur();
  TNodeAttrib same, other;
  same.Font = t.OTU_Font();
  other.Font = t.OTU_Font();
  // Only the size differs from the tree's name font, and that is enough for the attribute to count
  // as having a font of its own.
  other.Font.Size = 30;
  t.SetSubtreeAttrib(same, 5);
  t.SetSubtreeAttrib(other, 6);
  // Position 3 is the name font, 4 the marker rows, one taxon to a line, and 5 the name colour.
  // The second row has blanks after its commas and must be read like the first.
  TAnswerArgs a{"true",
                "true",
                "",
                "font-family: 'Courier'; font-size: 9px;",
                "name=A,shape=msFilledCircle,color=#FF0000\nname=B, shape=msOpenSquare, color=#00FF00\n",
                "#0000FF"};
  ASSERT_TRUE(f.F.ApplyLabelsOptions(a));
  EXPECT_EQ(t.OTU_Font().Size, 9);
  EXPECT_EQ(t.OTU_Font().Color, RGBToColor(0, 0, 255));
  TNodeAttrib r;
  t.GetSubtreeAttrib(r, 5);
  EXPECT_EQ(r.Font.Size, 9);
  t.GetSubtreeAttrib(r, 6);
  EXPECT_EQ(r.Font.Size, 30) << "a font of its own stays";
  // Rows are read by position: row k is taxon k + 1.
  EXPECT_EQ(t.GetMarker(1).Shape, msFilledCircle);
  EXPECT_EQ(t.GetMarker(1).Color, RGBToColor(255, 0, 0));
  EXPECT_EQ(t.GetMarker(2).Shape, msOpenSquare);
  EXPECT_EQ(t.GetMarker(3).Shape, msNone) << "no row: unchanged";
}

TEST(ScaleOptionsDialog, LengthSpinnerRangeAndStepFromTheScaleText) {
  struct TCase {
    const char* Text;
    const char* Line;
  };
  // Longest root-to-tip path 35: minimum 10^floor(log10(0.35)) = 0.1.
  const TCase cases[] = {
      {"5", "spinner({min: 0.10, max: 35.00, step: 1.00});"},
      {"0.05", "spinner({min: 0.10, max: 35.00, step: 0.01});"},
      {"0.125", "spinner({min: 0.10, max: 35.00, step: 0.01});"},
      {"0.5", "spinner({min: 0.10, max: 35.00, step: 0.10});"},
  };
  for (const TCase& c : cases) {
    TFixture f("((A:10,B:5):10,(C:10,D:5):5);");
    // 35 is the way from A to C across the root, 10 + 10 + 5 + 10. The spinner's maximum is this
    // length, and its minimum is the power of ten at or below a hundredth of it.
    ASSERT_DOUBLE_EQ(f.Cur().GetLongestPath(), 35.0);
    f.Cur().ScaleText = c.Text;
    const std::string s = f.F.ScaleOptionsScript();
    EXPECT_NE(s.find(std::string("$(\"#tree_options_distance_scale_length\").") + c.Line), std::string::npos)
        << c.Text << "\n"
        << s;
  }
}

TEST(ScaleOptionsDialog, ASmallScaleKeepsItsDigitsOnThePage) {
  // A tree of short branches: a scale of 0.005 must not be written as 0.00.
  TFixture f("((A:0.001,B:0.002):0.001,(C:0.003,D:0.001):0.001);");
  f.Cur().ScaleText = "0.005";
  f.Cur().SetScaleText("0.005");
  const std::string s = f.F.ScaleOptionsScript();
  EXPECT_NE(s.find("$(\"#tree_options_distance_scale_length\").spinner(\"value\", 0.005);"), std::string::npos) << s;
  // The longest path is 0.002 + 0.001 + 0.001 + 0.003 = 0.007. A hundredth of that is 0.00007, and
  // the power of ten below it is 1e-05.
  EXPECT_NE(s.find("spinner({min: 1e-05, max: 0.007, step: 0.01});"), std::string::npos) << s;
}

TAnswerArgs ScaleAnswer(std::initializer_list<std::pair<size_t, std::string>> Set) {
  // Positions the tests rely on: 0 is the line width of the scale, 2 its unit, 3 its length and 9
  // whether error bars are shown.
  TAnswerArgs a{"2", "true", "subst", "0.05", "0.01", "false", "Ma", "10", "1", "true", ""};
  for (auto& [p, v] : Set) a[p] = v;
  return a;
}

TEST(ScaleOptionsDialog, AnswerReachesTheScaleViewsAndErrorBars) {
  TFixture f;
  // The time view is not the current one, so its flag is switched on first to show that the answer
  // reaches it as well.
  f.X.Velocron.ShowHeightErrBar = true;
  ASSERT_TRUE(f.F.ApplyScaleOptions(ScaleAnswer({{9, "false"}, {2, "units"}})));
  EXPECT_EQ(f.Cur().ScaleUnit, "units");
  EXPECT_EQ(f.Cur().ScalePen.Width, 2);
  EXPECT_DOUBLE_EQ(f.Cur().ScaleValue, 0.05);
  EXPECT_FALSE(f.Cur().ShowHeightErrBar);
  EXPECT_FALSE(f.X.Velocron.ShowHeightErrBar);
  EXPECT_EQ(f.Host.Checked["ActionDisplayErrorBars"], false);
  EXPECT_EQ(f.Host.CaptionData["DisplayingErrorBars"], "False");
}

TEST(ScaleOptionsDialog, BadNumbersChangeNothing) {
  // The empty text at position 4 is refused like "long" is; it is not taken as zero.
  for (const TAnswerArgs& answer :
       {ScaleAnswer({{3, "long"}}), ScaleAnswer({{1, "yes please"}}), ScaleAnswer({{4, ""}})}) {
    TFixture f;
    f.Cur().ScaleUnit = "before";
    EXPECT_FALSE(f.F.ApplyScaleOptions(answer));
    EXPECT_EQ(f.Cur().ScaleUnit, "before");
    ASSERT_EQ(f.Host.Messages.size(), 1u);
    EXPECT_TRUE(f.Host.Messages[0].starts_with("Application error: "));
  }
}

// A subtree answer of 33 positions for node Node.
TAnswerArgs SubtreeAnswer(int32_t Node, std::initializer_list<std::pair<size_t, std::string>> Set) {
  // All 33 positions start empty and only those with a needed value are filled. An empty font at 0
  // and an empty picture at 26 are accepted and mean that none was sent.
  TAnswerArgs a(33);
  a[2] = "Clade X";
  a[3] = "msFilledSquare";
  a[4] = "#FF0000";
  a[5] = "false";
  a[6] = "boFullBranch";
  a[7] = "#0000FF";
  a[8] = "3";
  a[9] = "psSolid";
  // These positions are check boxes, and an empty text is not a valid boolean, so each needs an
  // explicit "false".
  for (size_t p : {10, 11, 12, 16, 17, 18, 19, 22, 24}) a[p] = "false";
  a[13] = "brsLine";
  a[14] = "#000000";
  a[15] = "2";
  a[20] = "6";
  a[21] = "bsSolid";
  a[23] = "gaLeft";
  a[29] = "#000000";
  a[30] = "";
  // The node travels as text. -1 stands for the focused node in a subtree answer; a group answer
  // also carries -1 and names its group at position 30.
  a[31] = std::to_string(Node);
  for (auto& [p, v] : Set) a[p] = v;
  return a;
}

TEST(SubtreeOptionsDialog, AnAnswerBecomesTheNodesAttribute) {
  TFixture f;
  ASSERT_TRUE(f.F.ApplySubtreeOptions(SubtreeAnswer(5, {{11, "true"}})));
  TNodeAttrib a;
  EXPECT_TRUE(f.Cur().GetSubtreeAttrib(a, 5));
  EXPECT_EQ(a.Caption, "Clade X");
  EXPECT_EQ(a.Marker.Shape, msFilledSquare);
  EXPECT_EQ(a.Marker.Color, RGBToColor(255, 0, 0));
  EXPECT_EQ(a.BranchOption, boFullBranch);
  EXPECT_EQ(a.GetLineWidth(), 3);
  EXPECT_EQ(a.BracketStyle, brsLine);
  EXPECT_EQ(a.GraphicAlign, gaLeft);
  // Caption alignment and the vertical unit belong to the view, not to the node's attribute,
  // though they arrive in the same answer.
  EXPECT_TRUE(f.Cur().AlignCaption);
  EXPECT_EQ(f.Cur().GetPixelsPerGroupMember(), 6);
  // -1 stands for the focused node.
  f.Cur().FocusOnNode(6);
  ASSERT_TRUE(f.F.ApplySubtreeOptions(SubtreeAnswer(-1, {{2, "Focused"}})));
  EXPECT_TRUE(f.Cur().GetSubtreeAttrib(a, 6));
  EXPECT_EQ(a.Caption, "Focused");
}

TEST(SubtreeOptionsDialog, BadAnswersChangeNothingAndSayWhy) {
  struct TCase {
    const char* Name;
    TAnswerArgs Answer;
    const char* Detail;
  };
  const TCase cases[] = {
      {"unknown branch option", SubtreeAnswer(5, {{6, "boSomething"}}), "invalid branch option string"},
      {"font text that cannot be used", SubtreeAnswer(5, {{0, "font-size: huge;"}}), "failed to update subtree font"},
      {"picture that does not decode", SubtreeAnswer(5, {{26, "bm90IGEgcGljdHVyZQ=="}}), "picture cannot be read"},
      {"vertical unit not a number", SubtreeAnswer(5, {{20, "six"}}), "'six' is not a valid integer"},
  };
  for (const TCase& c : cases) {
    TFixture f;
    f.Cur().SetPixelsPerGroupMember(8);
    EXPECT_FALSE(f.F.ApplySubtreeOptions(c.Answer)) << c.Name;
    TNodeAttrib a;
    EXPECT_FALSE(f.Cur().GetSubtreeAttrib(a, 5)) << c.Name << ": no attribute made";
    // The first three answers carry a valid vertical unit of 6, so a remaining 8 shows that view
    // settings are written only once the whole answer has been accepted.
    EXPECT_EQ(f.Cur().GetPixelsPerGroupMember(), 8) << c.Name << ": the view is untouched";
    // The detailed reason comes first and the general failure second. A page error, checked after
    // the loop, gives a single message with the page's own text.
    ASSERT_EQ(f.Host.Messages.size(), 2u) << c.Name;
    EXPECT_TRUE(f.Host.Messages[0].starts_with(MsgNodeAttribError)) << f.Host.Messages[0];
    EXPECT_NE(f.Host.Messages[0].find(c.Detail), std::string::npos) << f.Host.Messages[0];
    EXPECT_EQ(f.Host.Messages[1], "Application error: failed to retrieve node attribute values");
  }
  TFixture f;
  EXPECT_FALSE(f.F.ApplySubtreeOptions(SubtreeAnswer(5, {{0, "RENDER_PROCESS_ERROR: page gone"}})));
  ASSERT_EQ(f.Host.Messages.size(), 1u);
  EXPECT_EQ(f.Host.Messages[0], "Application error: RENDER_PROCESS_ERROR: page gone");
}

TEST(SubtreeOptionsDialog, PicturesAreReadByWhatTheyAreAndExportedAsAsked) {
  // The decoder is a global setting that outlives the test, so the previous one is kept and put
  // back at the end.
  const TTreeImageDecoder previous =
      SetTreeImageDecoder([](const std::vector<uint8_t>& Data, TTreeImage& Image, std::string&) {
        return session_blocks::DecodeBmp(Data, Image);
      });
  TTreeImage pic;
  pic.Width = 2;
  pic.Height = 1;
  // The two pixels differ, so a swapped order or mixed-up colour channels would fail the
  // comparison with the decoded picture.
  pic.Pixels = {0xFFFF0000u, 0xFF00FF00u};
  const std::vector<uint8_t> bmp = session_blocks::EncodeBmp(pic);
  static constexpr char A[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  for (size_t i = 0; i < bmp.size(); i += 3) {
    // Three bytes are packed into 24 bits and cut into four groups of six, highest first. At the
    // end, missing bytes count as zero and their characters become "=": one byte left over gives
    // two signs, two bytes give one.
    const uint32_t n =
        (bmp[i] << 16) | (i + 1 < bmp.size() ? bmp[i + 1] << 8 : 0) | (i + 2 < bmp.size() ? bmp[i + 2] : 0);
    b64 += A[(n >> 18) & 63];
    b64 += A[(n >> 12) & 63];
    b64 += i + 1 < bmp.size() ? A[(n >> 6) & 63] : '=';
    b64 += i + 2 < bmp.size() ? A[n & 63] : '=';
  }
  test::TTempDir dir;
  TFixture f;
  f.Host.Preview = dir.Path().string() + "/preview.bmp";
  f.Host.SaveAnswer = dir.Path().string() + "/export.png";
  ASSERT_TRUE(f.F.ApplySubtreeOptions(SubtreeAnswer(5, {{26, b64}, {28, "true"}})));
  TNodeAttrib a;
  f.Cur().GetSubtreeAttrib(a, 5);
  EXPECT_TRUE(a.ShowImage);
  EXPECT_EQ(a.Bitmap, pic);
  // The picture goes to the window's own preview file, and the export to a
  // bitmap file as the filter says.
  const std::vector<std::string> saved{f.Host.Preview, dir.Path().string() + "/export.bmp"};
  EXPECT_EQ(f.Host.Saved, saved);
  EXPECT_TRUE(std::filesystem::exists(dir.Path().string() + "/export.bmp"));
  // The script shows the attribute's own picture, inside the page.
  const std::string s = f.F.SubtreeOptionsScript(a, 5, false);
  // The expected text is the same base64 that was sent in, so the picture must come through
  // decoding, storing and encoding again without a changed byte.
  EXPECT_NE(s.find("$(\"#subtree_options_image\").attr(\"src\", \"data:image/bmp;base64," + b64 + "\");"),
            std::string::npos);
  EXPECT_EQ(s.find("subtree_options_defaults"), std::string::npos) << "only a group may save defaults";
  SetTreeImageDecoder(previous);
}

TEST(GroupOptionsDialog, AnswerKeepsWhatThePageDoesNotSendAndSavesOnRequest) {
  TFixture f;
  TStringList groups;
  // Each line is taxon=group. Two taxa with the same group name make one group, which the count
  // below confirms.
  groups.Add("A=g1");
  groups.Add("B=g1");
  f.Cur().SetGroupInfo(groups);
  ASSERT_EQ(f.Cur().NumGroups(), 1);
  TNodeAttrib g;
  f.Cur().GetGroupAttrib(g, "g1");
  g.Name = "g1";
  g.ShowSpeciesName = true;
  g.Bitmap.Width = g.Bitmap.Height = 1;
  g.Bitmap.Pixels = {0xFF123456u};
  f.Cur().SetGroupAttrib(g, "g1");
  const std::string script = f.F.SubtreeOptionsScript(g, -1, true);
  EXPECT_TRUE(script.starts_with("$(\"#subtree_options_defaults\").removeAttr(\"disabled\");\n"));
  // The group is found by its name at position 30, and "true" at position 32 asks for its options
  // to be saved as defaults.
  ASSERT_TRUE(f.F.ApplyGroupOptions(SubtreeAnswer(-1, {{30, "g1"}, {2, "Group one"}, {32, "true"}})));
  TNodeAttrib after;
  f.Cur().GetGroupAttrib(after, "g1");
  EXPECT_EQ(after.Caption, "Group one");
  EXPECT_TRUE(after.ShowSpeciesName) << "not on the page: kept";
  EXPECT_EQ(after.Bitmap, g.Bitmap) << "no new picture sent: kept";
  EXPECT_EQ(f.Host.SavedGroups, std::vector<std::string>{"g1"});
  // A failure is reported, not swallowed.
  EXPECT_FALSE(f.F.ApplyGroupOptions(SubtreeAnswer(-1, {{30, "g1"}, {8, "wide"}})));
  ASSERT_FALSE(f.Host.Messages.empty());
  EXPECT_EQ(f.Host.Messages.back(), "Application error: failed to retrieve group attribute values");
  EXPECT_FALSE(f.F.ApplyGroupOptions(SubtreeAnswer(-1, {{0, "RENDER_PROCESS_ERROR: x"}})));
  EXPECT_EQ(f.Host.Messages.back(), "Application error: RENDER_PROCESS_ERROR: x");
}

TEST(OptionsAnswers, ValueReadersFollowTheProgramsConversions) {
  EXPECT_TRUE(TextToBool("TRUE"));
  EXPECT_FALSE(TextToBool("False"));
  EXPECT_TRUE(TextToBool("-1"));
  EXPECT_FALSE(TextToBool("0"));
  EXPECT_THROW(TextToBool("yes"), EConvertError);
  // An empty text raises an error and is not read as false, so a check box the page left out
  // cannot pass for an unchecked one.
  EXPECT_THROW(TextToBool(""), EConvertError);
  const TAnswerArgs a{"12", " 3.5", "x"};
  EXPECT_EQ(AnswerInt(a, 0), 12);
  EXPECT_DOUBLE_EQ(AnswerReal(a, 1), 3.5);
  EXPECT_THROW(AnswerInt(a, 2), EConvertError);
  EXPECT_THROW(AnswerInt(a, 7), EConvertError) << "a position never sent";
  // The "<" is written as \x3C, so a value holding "</script>" cannot close the script element it
  // stands in. Backslash, both quotes and the line break are escaped to keep the string literal
  // whole.
  EXPECT_EQ(ScriptString("a\\b\"c'd\ne</script>"), "a\\\\b\\\"c\\'d\\ne\\x3C/script>");
  EXPECT_EQ(EscapeHtml("<a href='x'>&"), "&lt;a href=&#39;x&#39;&gt;&amp;");
}

}  // namespace
}  // namespace zova
