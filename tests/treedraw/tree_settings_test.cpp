// Display settings with their ranges and side effects, style texts, support
// percentages, and the scale steps and texts.

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "treedraw_test_support.h"

namespace zova::test {
namespace {

// Pins the contracts of a drawing's settings by driving the setters on a fresh TTreeDrawing and
// reading the state back. Where a rule depends on the tree, LoadNewick comes first, since the
// presence of branch lengths or support values decides the outcome. The later tests follow the
// scale from a root height through a rounded step to its value, tick and text, then to the time
// step derived from it. Expected strings are compared exactly, so a changed blank or word fails
// here.
TEST(TreeSettings, NodeLabelSwitchesExcludeEachOther) {
  TTreeDrawing d(tttOriTree);
  d.SetShowNodeIds(true);
  d.SetShowStats(true);
  EXPECT_TRUE(d.GetShowStats());
  EXPECT_FALSE(d.GetShowNodeIds());
  d.SetShowNBSValues(true);
  EXPECT_TRUE(d.GetShowStats());  // left alone by the net-bootstrap switch
  d.SetShowStatsRange(true);
  EXPECT_FALSE(d.GetShowStats() || d.GetShowNBSValues() || d.GetShowDataCoverage() || d.GetShowNodeIds());
  d.SetShowDataCoverage(true);
  EXPECT_FALSE(d.GetShowStatsRange());
}

TEST(TreeSettings, SettersIgnoreValuesOutsideTheirRanges) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a,b),c);", true);  // no branch lengths
  // Radiation is refused without branch lengths and the old style stays, while the circle below
  // needs none.
  d.SetTreeStyle(tsRadiation);
  EXPECT_EQ(d.GetTreeStyle(), tsTraditional);
  d.SetTreeStyle(tsCircle);
  EXPECT_EQ(d.GetTreeStyle(), tsCircle);
  // One step outside each end of 20 to 80. The 20 expected after 81 shows that a bad margin is
  // dropped, not clamped, which would give 80.
  for (int32_t m : {19, 81}) {
    d.SetCenterMargin(m);
    EXPECT_EQ(d.GetCenterMargin(), 20);
  }
  d.SetCenterMargin(80);
  EXPECT_EQ(d.GetCenterMargin(), 80);
  d.SetStatsCutoff(101);
  EXPECT_EQ(d.GetStatsCutoff(), 0);

  TTreeDrawing w(tttOriTree);
  LoadNewick(w, "((a:1,b:1):1,c:3);", true);
  w.Refresh();
  w.SetBLenCutoff(-1);
  EXPECT_EQ(w.GetBLenCutoff(), 0);
  // Unlike the margin, too large a cutoff is clamped: c lies 3 from the root, a and b only 1 + 1 =
  // 2, so 10 becomes 3.
  w.SetBLenCutoff(10);
  EXPECT_EQ(w.GetBLenCutoff(), 3);  // the longest root-to-tip path
  w.SetShowBLen(true);
  // Radiation only suppresses the length labels; the switch is remembered and shows again in the
  // traditional style.
  w.SetTreeStyle(tsRadiation);
  EXPECT_FALSE(w.GetShowBLen());
  w.SetTreeStyle(tsTraditional);
  EXPECT_TRUE(w.GetShowBLen());
  w.SetShowCharState(true);
  w.SetBranchStyle(bsCurved);
  EXPECT_FALSE(w.GetShowCharState());
}

TEST(TreeSettings, StyleWords) {
  for (TTreeStyle s : {tsTraditional, tsRadiation, tsCircle}) EXPECT_EQ(StringToTreeStyle(TreeStyleString(s)), s);
  for (TBranchStyle s : {bsRectangular, bsCurved, bsStraight}) EXPECT_EQ(StringToBranchStyle(BranchStyleString(s)), s);
  for (TBranchInfoPosition p : {bipAutomatic, bipAboveBranch, bipBelowBranch})
    EXPECT_EQ(StringToBranchInfoPosition(BranchInfoPositionString(p)), p);
  struct TBad {
    std::function<void()> Read;
    const char* Message;
  } bad[] = {{[] { StringToTreeStyle("Circle"); }, "invalid tree style: Circle"},
             {[] { StringToBranchStyle("wavy"); }, "invalid branch style: wavy"},
             {[] { StringToBranchInfoPosition("left"); }, "invalid branch info position: left"}};
  // Words are case-sensitive, and the message must quote the rejected word. ADD_FAILURE is reached
  // only when a reader returns without throwing.
  for (const auto& b : bad) {
    try {
      b.Read();
      ADD_FAILURE() << b.Message;
    } catch (const EZovaError& e) {
      EXPECT_STREQ(e.what(), b.Message);
    }
  }
  // Writing is lenient where reading throws: a value outside the enumerators gives an empty word.
  EXPECT_EQ(TreeStyleString(static_cast<TTreeStyle>(7)), "");
}

TEST(TreeSettings, SupportValuesBecomeTruncatedPercentages) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "((a,b)950,(c,d)-1);", true);
  // Support is scaled by this maximum: 950 of 1000 gives 95. The negative value stays -1 instead
  // of being scaled.
  d.MaxStatsValue = 1000;
  d.SetStats();
  EXPECT_EQ(NodeByName(d, "a")->Anc->Branch.Stats2, 95);
  EXPECT_EQ(NodeByName(d, "c")->Anc->Branch.Stats2, -1);
  // With no maximum the value counts as a percentage already; 94.9999999 must give 94, where
  // rounding would give 95.
  d.MaxStatsValue = 0;
  NodeByName(d, "a")->Anc->Branch.Stats = 94.9999999;
  d.SetStats();
  EXPECT_EQ(NodeByName(d, "a")->Anc->Branch.Stats2, 94);
}

TEST(TreeSettings, DuplicationSummary) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "(((a,b),c),(d,e));", true);
  EXPECT_EQ(d.GetNumDupsBreakdown(), "");
  NodeByName(d, "a")->Anc->IsGeneDup = true;
  EXPECT_EQ(d.GetNumDupsBreakdown(), "1 gene duplications were found in the tree.");
  NodeByName(d, "c")->Anc->IsGeneDup = true;
  NodeByName(d, "d")->Anc->IsSpeciation = true;
  EXPECT_EQ(d.GetNumDupsBreakdown(), " 2 gene duplications and 1 speciations were found in the tree.");
}

TEST(TreeScale, NiceSteps) {
  // The leading digits pick 1, 2, 5 or 10 times a power of ten: 1400 falls to 1000 but 1.5 rises
  // to 2, and 7.4 falls to 5 but 7.5 rises to 10.
  const std::pair<double, double> cases[] = {{0.074, 0.05}, {0.156, 0.2}, {20, 20}, {7.4, 5},  {9, 10},
                                             {0.12, 0.1},   {1400, 1000}, {1.5, 2}, {2.99, 2}, {7.5, 10}};
  for (auto [value, step] : cases) EXPECT_NEAR(TTreeDrawing::NiceStep(value), step, step * 1e-12) << value;
  EXPECT_EQ(TTreeDrawing::StepDecimals(0.05), 3);
  EXPECT_EQ(TTreeDrawing::StepDecimals(5), 0);
  // The sign is ignored, 0 needs no decimals, and a tiny step such as 2e-12 stops at 8.
  const std::pair<double, int32_t> shown[] = {{0.005, 3}, {20, 0}, {0.1, 1}, {-0.2, 1}, {0.25, 2}, {2e-12, 8}, {0, 0}};
  for (auto [step, decimals] : shown) EXPECT_EQ(TTreeDrawing::DecimalsShowingStep(step), decimals) << step;
}

TEST(TreeScale, InitialScaleIsAFifthOfTheRootHeightRounded) {
  // For example 37 / 5 = 7.4 becomes 5, and 45 / 5 = 9 becomes 10.
  const std::pair<double, double> cases[] = {{100, 20},    {37, 5},      {45, 10},   {0.6, 0.1},
                                             {7000, 1000}, {0.37, 0.05}, {0.78, 0.2}};
  for (auto [height, step] : cases) {
    TTreeDrawing d(tttOriTree);
    const std::string h = std::to_string(height);
    LoadNewick(d, "(a:" + h + ",b:" + h + ");", true);
    d.InitScale();
    EXPECT_NEAR(d.ScaleValue, step, step * 1e-12) << height;
    EXPECT_DOUBLE_EQ(d.ScaleTick, d.ScaleValue);
  }
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "(a:0.37,b:0.37);", true);
  d.InitScale();
  EXPECT_EQ(d.ScaleText, "0.05");
}

TEST(TreeScale, BadScaleAndTimeTextsAreRefusedAndNothingChanges) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "(a:1,b:1);", true);
  d.SetScaleText("0.25");
  EXPECT_EQ(d.ScaleText, "0.25");
  EXPECT_DOUBLE_EQ(d.ScaleValue, 0.25);
  // A decimal comma and NAN are refused along with plain words. Text and value must both survive,
  // so parsing has to succeed before either is assigned.
  for (const char* bad : {"abc", "", "1,5", "NAN"}) {
    EXPECT_THROW(d.SetScaleText(bad), EConvertError) << bad;
    EXPECT_EQ(d.ScaleText, "0.25");
    EXPECT_DOUBLE_EQ(d.ScaleValue, 0.25);
  }
  d.SetTimeText("10");
  EXPECT_THROW(d.SetTimeText("ten"), EConvertError);
  EXPECT_EQ(d.TimeText, "10");
  EXPECT_DOUBLE_EQ(d.TimeValue, 10);
}

TEST(TreeScale, TimeStepFollowsTheTimeFactor) {
  TTreeDrawing d(tttOriTree);
  LoadNewick(d, "(a:1,b:1);", true);
  d.SetScaleValue(0.1);
  // The time step is the scale step times the factor, 0.1 * -2 = -0.2; a factor of 0 turns the
  // time scale off.
  d.SetTimeFactor(-2);
  EXPECT_DOUBLE_EQ(d.TimeValue, -0.2);
  d.SetTimeFactor(0);
  EXPECT_EQ(d.TimeValue, 0);
  EXPECT_FALSE(d.GetIsTimeScale());
}

TEST(TreeScale, BarHeightBeforeAnyScaleIsEstimatedFromTheFont) {
  TTreeDrawing d(tttOriTree);
  TTreeFont font("Arial", 9);  // 12 units high
  d.SetScaleFont(&font);
  EXPECT_EQ(d.ScaleBarHeight(), 136);
}

}  // namespace
}  // namespace zova::test
