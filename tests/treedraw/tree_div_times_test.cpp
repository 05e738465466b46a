// Divergence-time labels, calibration bounds and calibrated-node marks of the
// tree drawing, and the texts of times and dates.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/number_format.h"

#include "treedraw/label_occupancy.h"
#include "treedraw/tree_box.h"
#include "treedraw/tree_drawing.h"
#include "trees/tree_list.h"
#include "treedraw_test_support.h"

namespace zova {
namespace {

using namespace test;

constexpr char FiveTaxa[] = "(((a:1,b:1):1,c:2):1,(d:1,e:1):2);";

TEST(CalibrationBounds, OneNumberOneSidedOrARangeWithoutTrailingZeros) {
  struct TCase {
    double Min, Max;
    int32_t Decimals;
    const char* Text;
  } cases[] = {
      {10, 10, 2, "10"},          {10.5, -1, 2, "≥ 10.5"},     {-1, 20.25, 2, "≤ 20.25"},
      {10, 20, 2, "10 - 20"},     {1.234, 5.6, 2, "1.23 - 5.6"}, {0, 7, 1, "0 - 7"},
      {12.5, 12.5 + 1e-13, 3, "12.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(CalibrationBoundsText(c.Min, c.Max, c.Decimals), c.Text) << c.Min << " " << c.Max;
}

TEST(CalibrationBounds, DatesOfDecimalYearsAndYearsBeforeZero) {
  EXPECT_EQ(VcdtTimeToDateString(2020.5), "Jul 01, 2020");
  EXPECT_EQ(VcdtTimeToDateString(-350.7), "-350");
  TRecordedDrawing d;
  d.DivTimeDecimals = 3;
  EXPECT_EQ(d.GetFormattedDivergenceTimeString(12.34567, false), "12.346");
  EXPECT_EQ(d.GetFormattedDivergenceTimeString(std::nan(""), false), "?");
}

// Every inner node below the root calibrated at (10 x node, 20 x node),
// except that the callback fills nothing for FillNothingFor.
struct TCalibrated {
  TRecordedDrawing d;
  int32_t FillNothingFor = -1;
  int32_t Unselected = -1;
  TCalibrated() {
    LoadNewick(d, FiveTaxa, true);
    d.SetShowCalibrationTimes(true);
    d.CalibrationFunc = [this](int32_t Index, double& Min, double& Max, bool& Selected) {
      if (Index <= d.NoOfOTUs()) return false;
      if (Index == Unselected) Selected = false;
      if (Index == FillNothingFor) return true;
      Min = 10.0 * Index;
      Max = 20.0 * Index;
      return true;
    };
  }
  std::map<std::string, TGraphicsColor> Labels() {
    d.DrawAll();
    std::map<std::string, TGraphicsColor> texts;
    for (const auto& c : d.CallsOf("text"))
      if (c.Text.find(" - ") != std::string::npos) texts[c.Text] = c.Font.Color;
    return texts;
  }
};

TEST(CalibrationLabels, EachNodeShowsItsOwnBoundsAndNeverThePreviousNodes) {
  TCalibrated x;
  const int32_t n = x.d.NoOfOTUs();
  auto labels = x.Labels();
  // Inner nodes n+1 .. 2n-2 (the root, 2n-1, gets no label).
  EXPECT_EQ(labels.size(), static_cast<size_t>(n - 2));
  for (int32_t i = n + 1; i <= 2 * n - 2; ++i)
    EXPECT_TRUE(labels.count(CalibrationBoundsText(10.0 * i, 20.0 * i, 2))) << i;

  // A node whose callback leaves the bounds alone has nothing to show.
  x.FillNothingFor = n + 2;
  labels = x.Labels();
  EXPECT_EQ(labels.size(), static_cast<size_t>(n - 3));
  EXPECT_FALSE(labels.count(CalibrationBoundsText(10.0 * (n + 2), 20.0 * (n + 2), 2)));
}

TEST(CalibrationLabels, BlueWhenSelectedGreyWhenNotWhileCalibrationsAreEdited) {
  TCalibrated x;
  const int32_t n = x.d.NoOfOTUs();
  x.Unselected = n + 1;
  x.d.SetIsDoingCalibrations(true);
  auto labels = x.Labels();
  EXPECT_EQ(labels[CalibrationBoundsText(10.0 * (n + 1), 20.0 * (n + 1), 2)], 0x808080u);
  EXPECT_EQ(labels[CalibrationBoundsText(10.0 * (n + 2), 20.0 * (n + 2), 2)], 0xFF0000u);
  x.d.SetIsDoingCalibrations(false);
  labels = x.Labels();
  EXPECT_EQ(labels[CalibrationBoundsText(10.0 * (n + 1), 20.0 * (n + 1), 2)], x.d.TimesFont().Color);
  // Without a callback nothing is written.
  x.d.CalibrationFunc = nullptr;
  EXPECT_TRUE(x.Labels().empty());
}

TEST(DivergenceTimeLabels, HidingOverlappingTimesLeavesNoTwoLabelsOnEachOther) {
  TRecordedDrawing d;
  // A ladder of 12 taxa drawn 4 pixels apart: long time labels of
  // neighbouring nodes cover each other.
  std::string newick = "t0:1";
  for (int i = 1; i < 12; ++i) newick = "(" + newick + ",t" + std::to_string(i) + ":1):1";
  LoadNewick(d, newick + ";", true);
  d.ShowDivergenceTimes = true;
  d.DivTimeFunc = [](int32_t Index) { return 123456.0 + Index; };
  d.SetPixelsPerOTU(4);
  auto drawn = [&] {
    d.DrawAll();
    std::vector<TRect> rects;
    for (const auto& c : d.CallsOf("text"))
      if (c.Text.rfind("1234", 0) == 0)
        rects.push_back({c.Points[0].X, c.Points[0].Y, c.Points[0].X + d.TextWidth(c.Text),
                         c.Points[0].Y + d.TextHeight(c.Text)});
    return rects;
  };
  d.SetHideOverlappingDivTimes(false);
  const auto all = drawn();
  EXPECT_EQ(all.size(), 10u);  // inner nodes below the root
  d.SetHideOverlappingDivTimes(true);
  const auto kept = drawn();
  EXPECT_LT(kept.size(), all.size());
  EXPECT_GT(kept.size(), 1u);
  for (size_t i = 0; i < kept.size(); ++i)
    for (size_t j = i + 1; j < kept.size(); ++j) EXPECT_FALSE(LabelRectsMeet(kept[i], kept[j])) << i << " " << j;
  // Spread apart, every label is written again.
  d.SetPixelsPerOTU(40);
  EXPECT_EQ(drawn().size(), all.size());
}

// A time tree drawn close: the node of a and b lies a hair left of the tips,
// so its time, placed right of the node, runs over their names; the node of
// c and d lies far from them. The outgroup (e, f) has no time of its own.
TEST(DivergenceTimeLabels, TimesGiveWayToTheNamesAndAnOutgroupWithoutATimeShowsNone) {
  TRecordedDrawing d;
  LoadNewick(d, "(((a:0.01,b:0.01):1,(c:1,d:1):0.01):1,(e:1,f:1):1);", true);
  d.ShowDivergenceTimes = true;
  d.SetPixelsPerOTU(16);
  const int32_t nearTips = NodeByName(d, "a")->Anc->Index;
  const int32_t farFromTips = NodeByName(d, "c")->Anc->Index;
  const TpNode outgroup = NodeByName(d, "e")->Anc;
  outgroup->Outgroup = true;
  double outgroupTime = 0;
  d.DivTimeFunc = [&](int32_t Index) { return Index == outgroup->Index ? outgroupTime : 1000.0 + Index; };
  auto drawn = [&] {
    d.DrawAll();
    std::map<std::string, TGraphicsColor> texts;
    for (const auto& c : d.CallsOf("text")) texts[c.Text] = c.Font.Color;
    return texts;
  };
  const std::string nearText = FormatFixed(1000.0 + nearTips, d.DivTimeDecimals);
  const std::string farText = FormatFixed(1000.0 + farFromTips, d.DivTimeDecimals);
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide);
    d.SetHideOverlappingDivTimes(hide);
    const auto texts = drawn();
    for (const char* name : {" a", " b", " c", " d"}) EXPECT_TRUE(texts.count(name)) << name;
    EXPECT_EQ(texts.count(nearText), hide ? 0u : 1u);
    EXPECT_EQ(texts.count(farText), 1u);
    EXPECT_FALSE(texts.count(FormatFixed(0.0, d.DivTimeDecimals)));
  }
  // An outgroup node that has a time shows it, greyed.
  outgroupTime = 3;
  const auto texts = drawn();
  ASSERT_TRUE(texts.count("3.00"));
  EXPECT_EQ(texts.at("3.00"), 0xC0C0C0u);
}

// The root of a time tree has no time of its own and stands level with the
// ingroup root; that node still shows its time and its calibration mark.
// Elsewhere a node level with its parent draws as part of a polytomy.
TEST(DivergenceTimeLabels, TheIngroupRootLevelWithTheRootShowsItsTimeAndMark) {
  for (const bool times : {true, false}) {
    SCOPED_TRACE(times);
    TRecordedDrawing d;
    LoadNewick(d, "(((a:1,b:1):1,c:2):0,(o:1,p:1):1);", true);
    d.SetIsTimes(times);
    d.ShowDivergenceTimes = true;
    const TpNode ingroupRoot = NodeByName(d, "c")->Anc;
    ASSERT_EQ(ingroupRoot->Anc, d.GetNode(d.GetNoOfNodes()));
    d.DivTimeFunc = [](int32_t Index) { return 100.0 + Index; };
    const std::vector<int32_t> marked{ingroupRoot->Index, -1};
    d.SetCalibratedNodeIndices(marked);
    d.ShowCalibratedNodeMarkers = true;
    d.SetHideOverlappingDivTimes(false);
    d.DrawAll();
    std::set<std::string> texts;
    for (const auto& c : d.CallsOf("text")) texts.insert(c.Text);
    const std::string own = FormatFixed(100.0 + ingroupRoot->Index, d.DivTimeDecimals);
    EXPECT_EQ(texts.count(own), times ? 1u : 0u);
    EXPECT_EQ(texts.count(FormatFixed(100.0 + NodeByName(d, "a")->Anc->Index, d.DivTimeDecimals)), 1u);
    d.Calls.clear();
    d.DrawCalibratedNodeMarkers();
    EXPECT_EQ(d.CallsOf("ellipse").size(), times ? 1u : 0u);
    // Its interval: the one error bar of the tree.
    d.IsLinearized = true;
    d.ShowHeightErrBar = true;
    d.HeightErrBarProc = [&](int32_t Index, double& Upper, double& Lower) {
      Upper = Lower = Index == ingroupRoot->Index ? 0.5 : 0.0;
    };
    d.DrawAll();
    int32_t bars = 0;
    const int32_t y = d.GetTopMargin() + ingroupRoot->Position.Y;
    for (const auto& c : d.CallsOf("rectangle"))
      if (c.Points.size() == 4 && (c.Points[0].Y + c.Points[1].Y) / 2 == y && c.Points[0].X < c.Points[2].X) ++bars;
    EXPECT_EQ(bars, times ? 1 : 0);
  }
}

TEST(CalibratedNodeMarks, FocusedFilledGreenOthersOpenBlueOrGreyNoneOnTheRootOrTipDatedTrees) {
  TCalibrated x;
  TRecordedDrawing& d = x.d;
  const int32_t n = d.NoOfOTUs();
  x.Unselected = n + 2;
  const int32_t root = d.GetNoOfNodes();
  const std::vector<int32_t> marked{n + 1, n + 2, n + 3, root, -1, n + 1};
  d.SetCalibratedNodeIndices(marked);
  d.ShowCalibratedNodeMarkers = true;
  d.FocusOnNode(n + 1);
  d.DrawAll();
  d.Calls.clear();
  d.DrawCalibratedNodeMarkers();
  const auto circles = d.CallsOf("ellipse");
  // n+1, n+2, n+3; the root and everything after the -1 are skipped.
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[0].Brush.Style, bsSolid);
  EXPECT_EQ(circles[0].Brush.Color, 0x00FF00u);
  EXPECT_EQ(circles[0].Pen.Width, 3);
  EXPECT_EQ(circles[1].Pen.Color, 0x808080u);
  EXPECT_EQ(circles[1].Pen.Width, 2);
  EXPECT_EQ(circles[1].Brush.Style, bsClear);
  EXPECT_EQ(circles[2].Pen.Color, 0xFF0000u);
  // Centred on the node, radius branch width / 2 + 2 (and 4 around it).
  const TpNode node = d.GetNode(n + 3);
  // The whole box is in view: client and box coordinates agree.
  const TPoint c{d.GetLeftMargin() + node->Position.X, d.GetTopMargin() + node->Position.Y};
  const int32_t r = d.BranchPen.Width / 2 + 2 + 4;
  EXPECT_EQ(circles[2].Points[0].X, c.X - r);
  EXPECT_EQ(circles[2].Points[1].Y, c.Y + r);

  d.IsSamplingTimes = true;
  d.Calls.clear();
  d.DrawCalibratedNodeMarkers();
  EXPECT_TRUE(d.CallsOf("ellipse").empty());
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {
// A time tree set up as the Tree Explorer's time-tree tab sets it up draws
// one axis, the time axis, whose labels carry the decimals its step needs:
// relative times near 0.005 once read "0.0 0.0 0.0". The distance axis of a
// linearized tree follows the same rule.
TEST(TimeTreeAxis, OnlyTheTimeAxisIsDrawnWithTheDecimalsOfItsStep) {
  struct TBox : TTreeBoxDrawing {
    TBox() : TTreeDrawing(tttVelocronTree), TTreeBoxDrawing(tttVelocronTree) {
      InstallRenderer(tdtCanvas, std::make_unique<test::TRecordingRenderer>(&Calls));
      SetPixelsPerOTU(20);
    }
    std::vector<test::TRecordedCall> Calls;
  };
  constexpr char Tenths[] = "(((a:0.1,b:0.1):0.1,c:0.2):0.1,(d:0.1,e:0.1):0.2);";
  constexpr char Thousandths[] = "(((a:0.004,b:0.004):0.004,c:0.008):0.004,(d:0.004,e:0.004):0.008);";
  struct TCase {
    const char* Newick;
    double TimeFactor;  // time units per substitution per site; 0: the distance axis
    int32_t ScaleDecimals;
    std::map<std::string, int32_t> Axis;
  };
  const TCase Cases[] = {
      {Tenths, 2000, 1, {{"0.0", 1}, {"100.0", 1}, {"200.0", 1}, {"300.0", 1}, {"400.0", 1}}},
      {Tenths, 0.05, 1, {{"0.000", 1}, {"0.002", 1}, {"0.004", 1}, {"0.006", 1}, {"0.008", 1}, {"0.010", 1}}},
      // A precision the user chose above the step's is kept.
      {Tenths, 0.05, 4, {{"0.0000", 1}, {"0.0020", 1}, {"0.0040", 1}, {"0.0060", 1}, {"0.0080", 1}, {"0.0100", 1}}},
      {Thousandths,
       0,
       1,
       {{"0.000", 1}, {"0.002", 1}, {"0.004", 1}, {"0.006", 1}, {"0.008", 1}, {"0.010", 1}, {"0.012", 1}}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.TimeFactor);
    TBox d;
    auto L = std::make_unique<TTreeList>();
    ASSERT_TRUE(L->ImportFromNewick(c.Newick));
    ASSERT_TRUE(d.SetTreeList(std::move(L), true));
    d.ShowRoot = false;
    d.IsRooted = true;
    d.ForceLinearized = true;
    d.ShowHeightErrBar = true;
    d.ShowScale = c.TimeFactor == 0;
    d.ShowTimeScale = c.TimeFactor != 0;
    d.ScaleDecimals = c.ScaleDecimals;
    if (c.TimeFactor != 0) d.SetTimeFactor(c.TimeFactor);
    d.Refresh();
    d.Calls.clear();
    d.SetClientSize(std::max(d.BoxWidth(), 1), std::max(d.BoxHeight(), 1));
    d.Canvas().ClipRect = TRect{0, 0, std::max(d.BoxWidth(), 1), std::max(d.BoxHeight(), 1)};
    d.DrawTree();
    std::map<std::string, int32_t> below;
    for (const auto& call : d.Calls)
      if (call.Kind == "text" && call.Text[0] != ' ') ++below[call.Text];  // names start with a blank
    EXPECT_EQ(below, c.Axis);
  }
}
// Tip dates: the outgroup tip o was sampled after every ingroup tip, so it
// lies right of the youngest ingroup tip b, where the time axis counts from
// (the run's latest time). Each label stands where its time is: "0.0" at b,
// "10.0" one branch unit (ten time units) left of it.
TEST(TimeTreeAxis, WithTipDatesTheAxisCountsFromTheYoungestIngroupTip) {
  struct TBox : TTreeBoxDrawing {
    TBox() : TTreeDrawing(tttVelocronTree), TTreeBoxDrawing(tttVelocronTree) {
      InstallRenderer(tdtCanvas, std::make_unique<test::TRecordingRenderer>(&Calls));
      SetPixelsPerOTU(20);
    }
    std::vector<test::TRecordedCall> Calls;
  };
  TBox d;
  auto L = std::make_unique<TTreeList>();
  ASSERT_TRUE(L->ImportFromNewick("((a:1,b:3):1,o:6);"));
  ASSERT_TRUE(d.SetTreeList(std::move(L), true));
  d.ShowRoot = false;
  d.IsRooted = true;
  d.ForceLinearized = true;
  d.ShowScale = false;
  d.ShowTimeScale = true;
  d.SetTimeFactor(10);
  d.Refresh();
  NodeByName(d, "o")->Outgroup = true;
  d.Calls.clear();
  d.SetClientSize(std::max(d.BoxWidth(), 1), std::max(d.BoxHeight(), 1));
  d.Canvas().ClipRect = TRect{0, 0, std::max(d.BoxWidth(), 1), std::max(d.BoxHeight(), 1)};
  d.DrawTree();
  const TpNode b = NodeByName(d, "b");
  ASSERT_GT(NodeByName(d, "o")->Position.X, b->Position.X);
  const double unit = b->Position.X - b->Anc->Position.X;  // pixels of 3 branch units
  std::map<std::string, int32_t> centre;
  for (const auto& call : d.Calls)
    if (call.Kind == "text" && call.Text[0] != ' ') centre[call.Text] = call.Points[0].X + d.TextWidth(call.Text) / 2;
  ASSERT_TRUE(centre.count("0.0")) << ::testing::PrintToString(centre);
  ASSERT_TRUE(centre.count("10.0")) << ::testing::PrintToString(centre);
  EXPECT_NEAR(centre["0.0"], d.GetLeftMargin() + b->Position.X, 1);
  EXPECT_NEAR(centre["10.0"], d.GetLeftMargin() + b->Position.X - unit / 3, 1);
}

}  // namespace
}  // namespace zova
