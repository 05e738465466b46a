// The drawing passes seen through a recording renderer: what is drawn, where
// and with which pen, brush and font.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/errors.h"
#include "platform/recording_dialogs.h"
#include "treedraw_test_support.h"

namespace zova::test {
namespace {

// Matches the whole recorded text, not a part of it, so a tip name has to be asked for with its
// leading blank (" ok1"). Calls holds just the latest DrawAll, as the size comparison in the first
// test shows, which is why absence can be checked after a redraw.
bool Contains(const std::vector<TRecordedCall>& Calls, const std::string& Text) {
  for (const auto& c : Calls)
    if (c.Text == Text) return true;
  return false;
}

TEST(TreePasses, GeneDuplicationMarkersLeaveTheUserMarkerAlone) {
  TRecordedDrawing d;
  LoadNewick(d, "(((a:1,b:1):1,c:2):1,(d:1,e:1):2);", true);
  TpNode dup = NodeByName(d, "a")->Anc;
  TpNode speciation = NodeByName(d, "d")->Anc;
  dup->IsGeneDup = true;
  speciation->IsSpeciation = true;
  d.IsGeneDups = true;
  d.ShowGeneDupMarkers = true;
  d.ShowSpeciationMarkers = true;
  d.SetAttrIndex();
  // The user marker is set after SetAttrIndex and before the draw, so the check that follows shows
  // that DrawAll paints the duplication diamond without writing to the node's own marker.
  dup->Marker = {msFilledCircle, 0x00FF00};
  d.DrawAll();
  EXPECT_EQ(dup->Marker, (TNodeMarker{msFilledCircle, 0x00FF00}));
  EXPECT_EQ(speciation->Marker.Shape, msNone);
  // Two diamonds: the duplication's filled blue, the speciation's open red
  // with twice the pen width.
  std::vector<TRecordedCall> diamonds;
  // A diamond is picked out by shape: four corners, the first and third on the same x, one above
  // the other. The checks by index rely on the duplication's diamond being recorded before the
  // speciation's.
  for (const auto& c : d.CallsOf("polygon"))
    if (c.Points.size() == 4 && c.Points[0].X == c.Points[2].X) diamonds.push_back(c);
  ASSERT_EQ(diamonds.size(), 2u);
  // Colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x0000FF is
  // red.
  EXPECT_EQ(diamonds[0].Brush.Color, 0xFF0000u);
  EXPECT_EQ(diamonds[1].Brush.Color, 0xFFFFFFu);
  EXPECT_EQ(diamonds[1].Pen.Color, 0x0000FFu);
  EXPECT_EQ(diamonds[1].Pen.Width, 2 * diamonds[0].Pen.Width);
  // Drawing again gives the same markers: nothing was consumed.
  const size_t before = d.Calls.size();
  d.DrawAll();
  EXPECT_EQ(d.Calls.size(), before);
}

TEST(TreePasses, DashedSubtreesAreDrawnOneUnitWideAndKeepTheirWidth) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1):1,(c:1,d:1):1);", true);
  auto sub = std::make_unique<TNodeAttrib>();
  sub->NodeIndex = NodeByName(d, "c")->Anc->Index;
  sub->SetLineStyle(psDash);
  sub->SetLineWidth(5);
  sub->SetLineColor(0x00AA00);
  sub->BranchOption = boFullBranch;
  d.AttribList.Add(std::move(sub));
  // Must follow the Add: the nodes below the clade are matched to the new entry here, and the draw
  // uses that match.
  d.SetAttrIndex();
  d.DrawAll();
  bool sawDashed = false;
  for (const auto& c : d.CallsOf("polyline"))
    if (c.Pen.Style == psDash) {
      sawDashed = true;
      // The entry asks for width 5 but the dashed pen gets 1. The reduction applies to the pen
      // alone, so the entry still reads 5 after the draw.
      EXPECT_EQ(c.Pen.Width, 1);
      EXPECT_EQ(c.Pen.Color, 0x00AA00u);
    }
  EXPECT_TRUE(sawDashed);
  // The added entry is found at position 1 because the list already holds an entry at 0.
  EXPECT_EQ(d.AttribList[1]->GetLineWidth(), 5);
}

class TFailingMeasurer : public TEstimatingTextMeasurer {
 public:
  // Off until the tree is loaded, so that any measuring before DrawAll succeeds and the error can
  // come only from drawing.
  bool Fail = false;
  int32_t TextHeight(const TTreeFont& Font, std::string_view Text) override {
    // The name arrives here without the leading blank it is drawn with, so the prefix test works
    // on "bad1" and the message names it the same way.
    if (Fail && Text.starts_with("bad")) throw EZovaError("no glyphs for " + std::string(Text));
    return TEstimatingTextMeasurer::TextHeight(Font, Text);
  }
};

TEST(TreePasses, AFailingLabelIsReportedOnceAndTheOthersStillDraw) {
  TScopedRecordingDialogs dialogs;
  // Declared before the drawing, which is given its address, so it is destroyed after the drawing.
  TFailingMeasurer measurer;
  TRecordedDrawing d;
  d.SetTextMeasurer(&measurer);
  LoadNewick(d, "(((bad1:1,ok1:1):1,bad2:2):1,(bad3:1,ok2:1):2);", true);
  measurer.Fail = true;
  d.DrawAll();
  d.DrawAll();
  const auto shown = dialogs.Shown();
  // Three names fail in each of two draws, six failures in all, yet one message is expected, and
  // it names the first failing tip, bad1. Reporting per label or per draw would give more.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Msg,
            "no glyphs for bad1; DrawOTUName has encountered an error, please report this to ZOVA's authors");
  EXPECT_TRUE(Contains(d.Calls, " ok1"));
  EXPECT_TRUE(Contains(d.Calls, " ok2"));
}

// Trees that once made undefined numbers: zero, negative and equal lengths,
// one and two taxa, zero-length compressed clusters.
TEST(TreePasses, DegenerateTreesDrawInsideTheirBoxInEveryStyle) {
  const char* trees[] = {
      "((a:0,b:0):0,(c:0,d:0):0);",
      "((a:1,b:-2):-1,(c:1,d:1):1);",
      "((a:1,b:1):1,(c:1,d:1):1);",
      "(a:1,b:1);",
      "(a:0,b:0);",
      "((a,b),((c,d),(e,f)));",
      "(((a:1,b:1):0,c:1):0,(d:0,e:3):0);",
      "(a:1e-20,(b:1e-20,c:1e-20):1e-20);",
  };
  struct TStyle {
    TTreeStyle Tree;
    TBranchStyle Branch;
  } styles[] = {{tsTraditional, bsRectangular},
                {tsTraditional, bsCurved},
                {tsTraditional, bsStraight},
                {tsRadiation, bsRectangular},
                {tsCircle, bsRectangular}};
  // Eight trees in five styles, each rooted and unrooted, make 80 drawings. Support values and
  // branch lengths are switched on so that the label placement runs on the degenerate lengths too.
  for (const char* newick : trees) {
    for (const auto& style : styles) {
      for (bool rooted : {false, true}) {
        SCOPED_TRACE(std::string(newick) + " " + TreeStyleString(style.Tree) + " " + BranchStyleString(style.Branch));
        TRecordedDrawing d;
        LoadNewick(d, newick, rooted);
        d.ShowRoot = true;
        d.SetTreeStyle(style.Tree);
        d.SetBranchStyle(style.Branch);
        d.SetShowStats(true);
        d.SetShowBLen(true);
        d.DrawAll();
        const int32_t w = d.BoxWidth();
        const int32_t h = d.BoxHeight();
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        for (const auto& c : d.Calls) {
          if (c.Kind == "arc") continue;  // the third point holds angles
          for (const TPoint& p : c.Points) {
            // The limits are wide on purpose, because labels and markers may stick out of the box.
            // With a box 400 wide, x may run from -1000 to 1400; a coordinate from a division by a
            // zero length would be expected far beyond that.
            EXPECT_GT(p.X, -2 * w - 200) << c.Kind;
            EXPECT_LT(p.X, 3 * w + 200) << c.Kind;
            EXPECT_GT(p.Y, -2 * h - 200) << c.Kind;
            EXPECT_LT(p.Y, 3 * h + 200) << c.Kind;
          }
        }
      }
    }
  }
}

TEST(TreePasses, ASingleTaxonIsDrawnAsItsName) {
  for (TTreeStyle style : {tsTraditional, tsRadiation, tsCircle}) {
    TRecordedDrawing d;
    // Built by hand, as there is no clade to join. The order matters: the taxon count sizes the
    // node array, InitMem makes the nodes, and only then can GetNode(1) be named and InitTree run.
    d.SetNoOfOTUs(1);
    d.InitMem();
    d.GetNode(1)->Name = "alone";
    d.InitTree();
    d.SetClusterWidth(d.Root());
    d.SetAttrIndex();
    d.SetTreeStyle(style);
    d.DrawAll();
    EXPECT_TRUE(Contains(d.Calls, " alone") || Contains(d.Calls, "alone")) << TreeStyleString(style);
    EXPECT_GT(d.GetNode(1)->NameSize.X, 0);
  }
}

TEST(TreePasses, TimeAxisCountsFromTheLatestSampleTowardsTheRoot) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  d.IsLinearized = true;
  d.Refresh();
  // The root height is 2, a fifth of it is 0.4, and the rounded step is 0.5. Times the factor 10
  // this gives a time step of 5, hence the labels 2020, 2025 and 2030.
  ASSERT_DOUBLE_EQ(d.ScaleValue, 0.5);  // a fifth of the root height, rounded
  d.SetTimeFactor(10);
  d.SetLatestTime(2020);
  ASSERT_DOUBLE_EQ(d.TimeValue, 5);
  d.DrawAll();
  std::map<std::string, int32_t> x;
  // A text call records the left edge of the label, so half its width is added to get the centre,
  // which is what sits on the tick.
  for (const auto& c : d.CallsOf("text")) x[c.Text] = c.Points[0].X + d.TextWidth(c.Text) / 2;
  for (const char* label : {"2020.00", "2025.00", "2030.00"}) ASSERT_TRUE(x.count(label)) << label;
  // The latest sample sits at the tips, on the right; times grow towards the
  // root, and the time axis ends at the root's first child (time 10).
  EXPECT_NEAR(x["2020.00"], d.GetLeftMargin() + NodeByName(d, "a")->Position.X, 1);
  EXPECT_NEAR(x["2030.00"], d.GetLeftMargin() + NodeByName(d, "a")->Anc->Position.X, 1);
  EXPECT_GT(x["2025.00"], x["2030.00"]);
  // The root lies at time 20, so a tick at 15 would still fit the tree; it is absent because the
  // axis ends at the (a, b) node.
  EXPECT_FALSE(x.count("2035.00"));
}

class TLabelledDrawing : public TRecordedDrawing {
 public:
  std::string GetInternalNodeLabel(int32_t Index) const override {
    // The root is the last node of the array, so it alone gets an empty label, and the drawing has
    // to fall back to its name.
    return Index == GetNoOfNodes() ? "" : "label" + std::to_string(Index);
  }
};

TEST(TreePasses, NodeLabelsFallBackToNodeNames) {
  TLabelledDrawing d;
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  d.ShowRoot = true;
  d.Root()->Name = "the root";
  d.ShowNodeLabels = true;
  d.DrawAll();
  EXPECT_TRUE(Contains(d.Calls, "label" + std::to_string(NodeByName(d, "a")->Anc->Index)));
  EXPECT_TRUE(Contains(d.Calls, "the root"));
}

TEST(TreePasses, CharacterStatesAtTipsOnly) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  d.SetShowCharState(true);
  NodeByName(d, "a")->CharState = "A";
  NodeByName(d, "a")->Anc->CharState = "G";
  d.DrawAll();
  EXPECT_TRUE(Contains(d.Calls, "A"));
  EXPECT_TRUE(Contains(d.Calls, "G"));
  d.CharStateTipsOnly = true;
  d.DrawAll();
  EXPECT_TRUE(Contains(d.Calls, "A"));
  EXPECT_FALSE(Contains(d.Calls, "G"));
}

TEST(TreePasses, OneDrawingTakesAnothersSettings) {
  TTreeFont sharedNames("Arial", 14);
  TRecordedDrawing source;
  LoadNewick(source, "((a:1,b:1):1,c:2);", true);
  source.Refresh();
  // Set after Refresh, which fits the scale to the tree width and would otherwise replace a value
  // given earlier.
  source.SetPixelsPerUnit(120);
  source.SetPixelsPerOTU(33);
  source.SetTreeStyle(tsCircle);
  source.SetShowBLen(true);
  source.SetOTU_Font(&sharedNames);
  TRecordedDrawing target;
  LoadNewick(target, "((x:2,y:2):1,z:3);", true);
  // Gives the target a fitted scale of its own first, so the checks show that the source's
  // settings replace existing ones.
  target.Refresh();
  target.AssignTreeAttrib(source);
  EXPECT_DOUBLE_EQ(target.GetPixelsPerUnit(), 120);
  EXPECT_EQ(target.GetPixelsPerOTU(), 33);
  EXPECT_EQ(target.GetTreeStyle(), tsCircle);
  EXPECT_EQ(target.OTU_Font().Size, 14);  // the font's settings, not the font itself
  EXPECT_NE(&target.OTU_Font(), &sharedNames);
}

TEST(TreePasses, ACompressedClusterOnItsParentsXKeepsItsY) {
  // Straight branches move a compressed node onto the line from its parent
  // to its triangle; with both on the parent's x there is no such line.
  TRecordedDrawing d;
  // The branch above (a, b) has length 0, which puts the compressed node on the root's x.
  // Interpolating y along the line between them would divide by a zero distance.
  LoadNewick(d, "((a:0,b:0):0,c:1);", true);
  d.SetBranchStyle(bsStraight);
  TpNode ab = NodeByName(d, "a")->Anc;
  d.CompressCluster(ab->Index);
  d.SetClusterWidth(d.Root());
  d.DrawAll();
  // It stays where the layout put it, then joins its parent as every node on
  // a zero-length branch does.
  EXPECT_EQ(ab->Position.Y, d.Root()->Position.Y);
}

TEST(TreePasses, LargeTreesPaintOnlyNearTheVisibleArea) {
  // The two sizes straddle the limit: with 499 taxa all 997 nodes count as drawn, with 500 fewer
  // than half of the 999 do.
  for (int32_t n : {499, 500}) {
    std::string newick = "t1:1";
    for (int32_t i = 2; i <= n; ++i) newick = "(" + newick + ",t" + std::to_string(i) + ":1):0.01";
    TRecordedDrawing d;
    LoadNewick(d, newick + ";", true);
    d.Refresh();
    d.SetClientSize(400, 300);
    d.Canvas().ClipRect = {0, 0, 400, 300};
    // Must come after the layout, the client size and the clip rectangle, since the painted area
    // is worked out from them.
    d.UpdatePaintingAreaCoords();
    if (n < 500)
      EXPECT_EQ(d.NumNodesDrawn(), d.GetNoOfNodes());
    else
      EXPECT_LT(d.NumNodesDrawn(), d.GetNoOfNodes() / 2);
  }
}

TEST(TreePasses, RefreshWhileResizingSendsNoNotifications) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  int32_t begin = 0, end = 0, status = 0;
  d.OnBeginRefresh = [&] { ++begin; };
  d.OnEndRefresh = [&] { ++end; };
  d.OnRefreshStatus = [&](TTreeRebuildPhase) { ++status; };
  d.BeginResize();
  d.Refresh();
  EXPECT_EQ(begin + end + status, 0);
  d.EndResize();
  d.Refresh();
  // Exactly one of each: the refresh made during the resize is not replayed by EndResize, and its
  // notifications are not sent late.
  EXPECT_EQ(begin, 1);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(status, 1);
}

TEST(TreePasses, ResizingALargeTreeParksItsLabelsAndRestoresThem) {
  std::string newick = "t1:1";
  for (int32_t i = 2; i <= 201; ++i) newick = "(" + newick + ",t" + std::to_string(i) + ":1):0.1";
  TRecordedDrawing d;
  LoadNewick(d, newick + ";", true);
  d.SetShowBLen(true);
  d.ShowDivergenceTimes = true;
  d.BeginResize();
  EXPECT_FALSE(d.GetShowBLen() || d.ShowDivergenceTimes || d.ShowScale || d.GetShowStats());
  d.EndResize();
  // The scale and the support values are not switched on in this test, so this also relies on
  // their being on after loading.
  EXPECT_TRUE(d.GetShowBLen() && d.ShowDivergenceTimes && d.ShowScale && d.GetShowStats());
}

TEST(TreePasses, MarkersOfTaxa) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  EXPECT_EQ(d.GetMarkerWidth(NodeByName(d, "a")), 0);
  d.SetMarker(NodeByName(d, "a")->Index, {msOpenCircle, 0x0000FF});
  EXPECT_EQ(d.GetMarkerWidth(NodeByName(d, "a")), 16 / 4);
  d.DrawAll();
  const auto ellipses = d.CallsOf("ellipse");
  ASSERT_EQ(ellipses.size(), 1u);
  // A 16-unit font gives radius 16 div 4 + 4 = 8.
  EXPECT_EQ(ellipses[0].Points[1].X - ellipses[0].Points[0].X, 16);
  EXPECT_EQ(ellipses[0].Brush.Color, 0xFFFFFFu);  // open shapes are filled white
  EXPECT_EQ(ellipses[0].Pen.Color, 0x0000FFu);
}

TEST(TreePasses, NamesStartWithABlankOrTheNodeNumber) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  NodeByName(d, "b")->Hilighted = true;
  // White would vanish on the white background, so a white highlight is expected to be drawn in
  // the default highlight colour instead.
  NodeByName(d, "b")->HilightColor = 0xFFFFFF;
  d.DrawAll();
  EXPECT_TRUE(Contains(d.Calls, " a"));
  for (const auto& c : d.CallsOf("text"))
    if (c.Text == " b") EXPECT_EQ(c.Font.Color, d.DefaultHilightColor());
  d.SetShowNodeIds(true);
  d.DrawAll();
  EXPECT_TRUE(Contains(d.Calls, "(" + std::to_string(NodeByName(d, "a")->Index) + ") a"));
}

TEST(TreePasses, SupportValueTexts) {
  TRecordedDrawing d;
  LoadNewick(d, "(((a:1,b:1)100:1,(c:1,d:1)5:1)60:1,(e:1,(f:1,g:1)-7:1)80:1);", true);
  d.IsRooted = true;
  d.ShowRoot = true;
  d.SetShowStats(true);
  d.DrawAll();
  EXPECT_TRUE(Contains(d.Calls, "100"));
  for (const auto& c : d.CallsOf("text"))
    if (c.Text == "-7") EXPECT_EQ(c.Font.Color, 0x0000FFu);  // negative values in red
  // Ranges from the standard deviation, clamped to 0..100.
  NodeByName(d, "a")->Anc->Branch.StatsStdDev = 0.3;
  NodeByName(d, "c")->Anc->Branch.StatsStdDev = 10;
  d.SetShowStatsRange(true);
  d.DrawAll();
  EXPECT_TRUE(Contains(d.Calls, "100"));
  EXPECT_TRUE(Contains(d.Calls, "0-15"));
}

TEST(TreePasses, SupportOfTheTwoRootBranchesIsShownOnce) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1)70:1,(c:1,d:1)70:2);", true);
  // With the root hidden, the two branches at the root read as one branch carrying one support
  // value, so the second 70 would be a repeat.
  d.ShowRoot = false;
  d.SetShowStats(true);
  d.DrawAll();
  int32_t shown = 0;
  for (const auto& c : d.CallsOf("text")) shown += c.Text == "70" ? 1 : 0;
  EXPECT_EQ(shown, 1);
}

TEST(TreePasses, BranchLengthColoursAndCutoff) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:-0.5):0.5,(c:0.25,d:0.00000001):1);", true);
  d.SetShowStats(false);
  d.SetShowBLen(true);
  d.BLenDecimals = 2;
  d.DrawAll();
  std::map<std::string, TGraphicsColor> colours;
  for (const auto& c : d.CallsOf("text")) colours[c.Text] = c.Font.Color;
  EXPECT_EQ(colours.at("-0.50"), 0xFF0000u);
  EXPECT_EQ(colours.at("0.25"), d.BLensFont().Color);
  // The length 0.00000001 prints as 0.00 at two decimals and is greyed.
  EXPECT_EQ(colours.at("0.00"), 0x808080u);
  // The cutoff compares signed values: -0.5 is below 0.3 and is hidden although its size is
  // larger, while 1 stays.
  d.SetBLenCutoff(0.3);
  d.DrawAll();
  EXPECT_FALSE(Contains(d.Calls, "0.25"));
  EXPECT_FALSE(Contains(d.Calls, "-0.50"));
  EXPECT_TRUE(Contains(d.Calls, "1.00"));
}

TEST(TreePasses, HeightErrorBarsStopAtTheTips) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:1):1,c:2);", true);
  d.IsLinearized = true;
  d.ShowHeightErrBar = true;
  d.HeightErrBarProc = [](int32_t, double& e0, double& e1) {
    // The inner nodes have heights 1 and 2, so an error of 5 towards the tips would reach heights
    // of -4 and -3, right of the tips, unless the bar is cut off.
    e0 = 0.5;
    e1 = 5;  // far beyond the tips
  };
  d.DrawAll();
  const int32_t tipsX = d.GetLeftMargin() + NodeByName(d, "a")->Position.X;
  const auto bars = d.CallsOf("rectangle");
  ASSERT_GE(bars.size(), 2u);  // the background and at least one bar
  for (size_t i = 1; i < bars.size(); ++i)
    for (const TPoint& p : bars[i].Points) EXPECT_LE(p.X, tipsX);
}

TEST(TreePasses, RootStubs) {
  for (TTreeStyle style : {tsTraditional, tsCircle}) {
    TRecordedDrawing d;
    LoadNewick(d, "((a:1,b:1):1,c:2);", true);
    d.SetTreeStyle(style);
    d.ShowRoot = true;
    d.DrawAll();
    const TPoint root =
        d.BoxToClient(TPoint{d.GetLeftMargin() + d.Root()->Position.X, d.GetTopMargin() + d.Root()->Position.Y});
    bool found = false;
    for (const auto& c : d.CallsOf("polyline")) {
      if (c.Points.size() != 2 || c.Pen.Width == 0) continue;
      if (style == tsTraditional && c.Points[0] == TPoint{d.GetLeftMargin() - 25, root.Y} &&
          c.Points[1] == TPoint{d.GetLeftMargin(), root.Y})
        found = true;
      // In the circle the stub may point in any direction, so its length of 100 is checked instead
      // of its start; the tolerance absorbs the rounding of both ends to whole units.
      if (style == tsCircle && c.Points[1] == root &&
          std::abs(std::hypot(c.Points[0].X - root.X, c.Points[0].Y - root.Y) - 100) < 1.5)
        found = true;
    }
    EXPECT_TRUE(found) << TreeStyleString(style);
  }
}

TEST(TreePasses, CircleScaleSpansTheTipsAndTheRoot) {
  TRecordedDrawing d;
  // Both sides have paths of 2 (1 + 1 and 0.5 + 1.5), so all tips lie on one circle and any tip
  // can stand for the outer end of the scale.
  LoadNewick(d, "((a:1,b:1):1,(c:1.5,d:1.5):0.5);", true);
  d.IsLinearized = true;
  d.SetTreeStyle(tsCircle);
  d.DrawAll();
  const TPoint centre = d.BoxToClient(TPoint{d.CenterX() + d.GetLeftMargin(), d.CenterY() + d.GetTopMargin()});
  const TPoint root = {d.Root()->Position.X + d.GetLeftMargin(), d.Root()->Position.Y + d.GetTopMargin()};
  const TPoint tip = {NodeByName(d, "a")->Position.X + d.GetLeftMargin(),
                      NodeByName(d, "a")->Position.Y + d.GetTopMargin()};
  d.ShowRoot = false;
  d.DrawAll();
  // The centre margin is a percentage of the radius: the root's circle leaves that share of the
  // disc empty around the centre.
  EXPECT_NEAR(std::hypot(root.X - centre.X, root.Y - centre.Y), d.Radius * d.GetCenterMargin() / 100.0, 1.0);
  // The axis is the longest line drawn with the scale pen.
  double longest = 0;
  TRecordedCall axis;
  for (const auto& c : d.CallsOf("polyline")) {
    if (c.Points.size() != 2) continue;
    const double len = std::hypot(c.Points[1].X - c.Points[0].X, c.Points[1].Y - c.Points[0].Y);
    // The pen separates the axis from branches of similar length, and taking the longest line
    // leaves out the shorter tick marks.
    if (len > longest && c.Pen == d.ScalePen) {
      longest = len;
      axis = c;
    }
  }
  ASSERT_GT(longest, 0);
  auto radius = [&](TPoint p) {
    // The axis runs beside the radius at a small sideways offset.
    const double along = std::hypot(p.X - centre.X, p.Y - centre.Y);
    return along;
  };
  const double tipRadius = std::hypot(tip.X - centre.X, tip.Y - centre.Y);
  const double rootRadius = d.Radius * d.GetCenterMargin() / 100.0;
  const double offset = d.OTU_Font().AbsHeight();
  // The axis is shifted at a right angle by one font height, so its ends lie slightly further from
  // the centre than the tips and the root do. At radius 200 and a shift of 16, the distance would
  // be about 200.6.
  EXPECT_NEAR(radius(axis.Points[0]), std::hypot(tipRadius, offset), 1.5);
  EXPECT_NEAR(radius(axis.Points[1]), std::hypot(rootRadius, offset), 1.5);
}

}  // namespace
}  // namespace zova::test
