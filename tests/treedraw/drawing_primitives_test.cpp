// Drawing attributes, the renderer's arc geometry and the scroll-box
// bookkeeping.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/errors.h"
#include "treedraw/node_attrib.h"
#include "treedraw/tree_renderer.h"
#include "treedraw/virtual_scroll_state.h"

namespace zova {
namespace {

constexpr double Pi = std::numbers::pi;

TEST(NodeAttrib, NewAttributeDefaults) {
  TNodeAttrib a;
  EXPECT_EQ(a.Font.Name, "Arial");
  EXPECT_EQ(a.Font.Size, 12);
  // Height is in pixels and negative for a positive point size: 12 points at 96 pixels per inch
  // give 12 x 96 / 72 = 16, stored as -16.
  EXPECT_EQ(a.Font.Height(), -16);
  EXPECT_EQ(a.CaptionFont.Size, 12);
  EXPECT_TRUE(a.ShowTaxonName && a.ShowTaxonMarker && a.ShowNodeMarker);
  EXPECT_FALSE(a.ShowSpeciesName || a.ShowCaption || a.ShowBracket || a.ShowImage);
  EXPECT_EQ(a.BranchOption, boHalfBranch);
  EXPECT_EQ(a.GraphicAlign, gaRight);
  EXPECT_EQ(a.BracketStyle, brsSquare);
  EXPECT_EQ(a.Marker.Shape, msNone);
  EXPECT_FALSE(a.IsCompressed());
  EXPECT_FALSE(a.ShowLabel());
  EXPECT_FALSE(a.IsImage());
}

// The pixel height is size x 96 / 72 with the sign of the size ignored, so 12 and -12 both give
// -16, and 1000 gives 1333.3, rounded to -1333.
TEST(TreeFont, PixelHeightsOfAnySizeStayInRange) {
  // Points at 96 pixels per inch, half away from zero; sizes a damaged
  // setting may hold are pinned instead of overflowing.
  const std::pair<int32_t, int32_t> Cases[] = {
      {12, -16}, {-12, -16}, {0, 0}, {1, -1}, {1000, -1333}, {INT32_MAX, -INT32_MAX}, {INT32_MIN, -INT32_MAX},
  };
  for (const auto& [size, height] : Cases) {
    TTreeFont f("Arial", size);
    EXPECT_EQ(f.Height(), height) << size;
    // Pinning at -INT32_MAX rather than INT32_MIN matters here: the negated height still fits in
    // an int32_t.
    EXPECT_EQ(f.AbsHeight(), -height) << size;
  }
  TTreeFont f;
  // The inverse conversion takes a positive height as well: 16 x 72 / 96 = 12 points.
  f.SetHeight(16);
  EXPECT_EQ(f.Size, 12);
  f.SetHeight(INT32_MIN);
  EXPECT_EQ(f.Size, 1610612736);  // 2^31 x 72 / 96
}

// Assign copies everything checked here except Name, which identifies the target, while
// AssignGraphAttrib takes over the look of the lines but not caption, node index, marker or
// compression.
TEST(NodeAttrib, CopiesKeepTheTargetsNameAndOwnObjects) {
  TNodeAttrib source;
  source.Name = "source";
  source.Caption = "clade";
  source.NodeIndex = 7;
  source.SetLineColor(0x00FF00);
  source.Marker = {msFilledSquare, 0x0000FF};
  source.ManualCompressed = true;
  TNodeAttrib target;
  target.Name = "target";
  target.Assign(source);
  EXPECT_EQ(target.Name, "target");
  EXPECT_EQ(target.Caption, "clade");
  EXPECT_EQ(target.NodeIndex, 7);
  EXPECT_EQ(target.FillBrush.Color, 0x00FF00u);  // the fill follows the line colour
  // Changing the copy must not reach back into the source, so the font has to be held by value or
  // cloned.
  target.Font.Size = 30;
  EXPECT_EQ(source.Font.Size, 12);

  TNodeAttrib look;
  look.AssignGraphAttrib(source);
  EXPECT_EQ(look.GetLineColor(), 0x00FF00u);
  EXPECT_EQ(look.Caption, "");
  EXPECT_EQ(look.NodeIndex, 0);
  EXPECT_EQ(look.Marker.Shape, msNone);
  EXPECT_FALSE(look.ManualCompressed);

  // Only the line colour drives the fill; the bracket has its own colour and leaves the fill at
  // 0x00FF00.
  source.SetBracketLineColor(0x123456);
  EXPECT_EQ(source.FillBrush.Color, 0x00FF00u);
}

// A caption normally shows whatever ShowTaxonName says. Once the subtree is compressed by hand,
// the label also needs ShowTaxonName, so the same attribute goes from shown to hidden and back.
TEST(NodeAttrib, LabelFollowsTaxonNamesOnlyForManuallyCompressedSubtrees) {
  TNodeAttrib a;
  a.Caption = "clade";
  a.ShowCaption = true;
  a.ShowTaxonName = false;
  EXPECT_TRUE(a.ShowLabel());
  a.ManualCompressed = true;
  EXPECT_FALSE(a.ShowLabel());
  a.ShowTaxonName = true;
  EXPECT_TRUE(a.ShowLabel());
}

TEST(NodeAttrib, PicturesFromJpegAndBitmaps) {
  TTreeImageDecoder previous =
      SetTreeImageDecoder([](const std::vector<uint8_t>& Data, TTreeImage& Image, std::string&) {
        Image = TTreeImage{static_cast<int32_t>(Data.size()), 1, std::vector<uint32_t>(Data.size(), 0xFF000000u)};
        return true;
      });
  TNodeAttrib a;
  a.AssignJPEG(TJPEGImage{{1, 2, 3}});
  EXPECT_TRUE(a.IsJPEG);
  EXPECT_EQ(a.Bitmap.Width, 3);
  // A bitmap replaces a JPEG completely: the flag is reset and the old JPEG bytes are dropped, so
  // the two kinds of picture never disagree.
  a.AssignBitmap(TTreeImage{2, 2, std::vector<uint32_t>(4)});
  EXPECT_FALSE(a.IsJPEG);
  EXPECT_TRUE(a.JPEGImage.Empty());
  a.ClearImage();
  EXPECT_FALSE(a.IsImage());
  EXPECT_THROW(a.LoadBitmapFromFile("/nonexistent/picture.png"), EFileError);
  SetTreeImageDecoder(std::move(previous));
}

TEST(NodeAttrib, ListLooksNamesUpExactly) {
  TNodeAttribList list;
  EXPECT_EQ(list.IndexOfName("a"), -1);
  auto a = std::make_unique<TNodeAttrib>();
  a->Name = "Group";
  list.Add(std::move(a));
  EXPECT_EQ(list.IndexOfName("Group"), 0);
  EXPECT_EQ(list.IndexOfName("group"), -1);
  // The list holds one entry, so index 1 is just past the end and must raise.
  EXPECT_THROW(list.Items(1), EZovaError);
  EXPECT_EQ(list.GetNames().Count(), 1);
}

// Input is in tenths of a degree. Exactly one full turn stays 360, but anything beyond it is
// reduced first: 3605 becomes 5, then 0.5, then 0. Halves round to the even neighbour, so 25 gives
// 2 and 35 gives 4.
TEST(TreeRenderer, SanitizeDegrees) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 0},      {3600, 360}, {3605, 0}, {-3600, -360},
                                               {-3615, -2}, {7215, 2},   {25, 2},   {35, 4}};
  for (auto [in, out] : cases) EXPECT_EQ(TAbstractTreeRenderer::SanitizeDegrees(in), out) << in;
}

// Both arguments are changed in place. They go in as start and sweep in sixteenths of a degree,
// counter-clockwise, and come out as clockwise start and end in degrees. Start 90 with sweep 90
// reaches 180, so the result runs from 360 - 180 = 180 to 360 - 90 = 270.
TEST(TreeRenderer, CanvasAnglesBecomeClockwiseDegrees) {
  double start = 90 * 16;
  double sweep = 90 * 16;
  TAbstractTreeRenderer::ConvertOrientationOfDegrees(start, sweep);
  EXPECT_DOUBLE_EQ(start, 180);
  EXPECT_DOUBLE_EQ(sweep, 270);
  start = 0;
  sweep = 360 * 16;
  TAbstractTreeRenderer::ConvertOrientationOfDegrees(start, sweep);
  EXPECT_DOUBLE_EQ(start, 0);
  EXPECT_DOUBLE_EQ(sweep, 360);
}

// Every piece starts where the one before ended, the whole sweep is covered,
// and the middle of every piece lies on the circle.
void ExpectArcCovers(const TArcDataArray& Arcs, TPoint Centre, double R, double A1, double A2) {
  ASSERT_FALSE(Arcs.empty());
  // Expected end points are rounded to whole pixels, since the pieces hold integer points and are
  // compared exactly.
  auto on = [&](double a) {
    return TPoint{Centre.X + static_cast<int32_t>(std::nearbyint(R * std::cos(a))),
                  Centre.Y + static_cast<int32_t>(std::nearbyint(R * std::sin(a)))};
  };
  EXPECT_EQ(Arcs.front().Points[0], on(A1));
  EXPECT_EQ(Arcs.back().Points[3], on(A2));
  for (size_t i = 1; i < Arcs.size(); ++i) EXPECT_EQ(Arcs[i].Points[0], Arcs[i - 1].Points[3]);
  for (const TArcData& p : Arcs) {
    const auto& q = p.Points;
    // A cubic Bezier curve at its half-way parameter is (P0 + 3 P1 + 3 P2 + P3) / 8; rounding the
    // control points to pixels explains the tolerance of 1.
    const double mx = (q[0].X + 3.0 * q[1].X + 3.0 * q[2].X + q[3].X) / 8 - Centre.X;
    const double my = (q[0].Y + 3.0 * q[1].Y + 3.0 * q[2].Y + q[3].Y) / 8 - Centre.Y;
    EXPECT_NEAR(std::hypot(mx, my), R, 1.0);
  }
}

TEST(TreeRenderer, ArcsAreExactCircularBezierPieces) {
  const TPoint c{5000, 5000};
  const double R = 4000;
  TArcDataArray arcs;
  // The counts fit pieces of at most 45 degrees: 360 gives 8, 90 gives 2 and 120 gives 3. The same
  // array is reused, so each call must replace its contents.
  TAbstractTreeRenderer::ArcCoordsToBezierCoords(arcs, 1000, 1000, 9000, 9000, 0, 360 * 16);
  EXPECT_EQ(arcs.size(), 8u);
  ExpectArcCovers(arcs, c, R, 0, 2 * Pi);
  TAbstractTreeRenderer::ArcCoordsToBezierCoords(arcs, 1000, 1000, 9000, 9000, 0, 90 * 16);
  EXPECT_EQ(arcs.size(), 2u);
  // Counter-clockwise 90 degrees from three o'clock runs clockwise from 270 to 360.
  ExpectArcCovers(arcs, c, R, 1.5 * Pi, 2 * Pi);
  // A start beyond the full turn converts to a negative angle: the whole
  // sweep is still covered.
  TAbstractTreeRenderer::ArcCoordsToBezierCoords(arcs, 1000, 1000, 9000, 9000, 300 * 16, 120 * 16);
  EXPECT_EQ(arcs.size(), 3u);
  ExpectArcCovers(arcs, c, R, -Pi / 3, Pi / 3);
}

// Counts the requests to move the window contents instead of moving anything.
class TScrollProbe : public TVirtualScrollState {
 public:
  int32_t Moves = 0;
  void ScrollWindowBy(int32_t, int32_t) override { ++Moves; }
};

TEST(VirtualScroll, ScrollBarsStayBelow30000) {
  TScrollProbe s;
  s.SetClientSize(500, 400);
  s.SetScrollBounds(0, 0, 30000, 20000);
  EXPECT_FLOAT_EQ(s.ScrollFactor(), 1.0f);
  // One pixel over the limit scales the bar by 30000 / 30001, so its maximum stays at 30000.
  s.SetScrollBounds(0, 0, 30001, 20000);
  EXPECT_FLOAT_EQ(s.ScrollFactor(), 30000.0f / 30001.0f);
  EXPECT_EQ(s.ScrollBarInfo[0].Max, 30000);
}

TEST(VirtualScroll, ThumbPositionsOfSmallBoxes) {
  TScrollProbe s;
  s.SetClientSize(500, 400);
  s.SetScrollBounds(0, 0, 300, 1000);
  s.BoxPlacement = bpCenter;
  // A box smaller than the window cannot scroll: whatever is wanted, centring gives -(500 - 300) /
  // 2 = -100, a margin of 100 on the left.
  for (int32_t wanted : {-50, 0, 77, 400}) EXPECT_EQ(s.CalculateThumbPosition(wanted, 300, 500), -100);
  s.BoxPlacement = bpLeftTop;
  for (int32_t wanted : {-50, 0, 77, 400}) EXPECT_EQ(s.CalculateThumbPosition(wanted, 300, 500), 0);
  // A larger box stops at box size minus client size, 1000 - 400 = 600.
  EXPECT_EQ(s.CalculateThumbPosition(900, 1000, 400), 600);
}

TEST(VirtualScroll, ScrollByStopsAtTheEndAndSaysHowFarItWent) {
  TScrollProbe s;
  s.BoxPlacement = bpLeftTop;
  s.SetClientSize(500, 400);
  s.SetScrollBounds(0, 0, 2000, 1000);
  // The distances are passed by reference and come back as what was really scrolled: 1800 is cut
  // to 2000 - 500 = 1500, and -5 to 0 because the box is already at the top.
  int32_t dx = 1800;
  int32_t dy = -5;
  s.ScrollBy(dx, dy);
  EXPECT_EQ(dx, 1500);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(s.ScrollX(), 1500);
  EXPECT_EQ(s.ScrollBarInfo[0].Position, 1500);
  int32_t cx = 0, cy = 0;
  EXPECT_TRUE(s.BoxToClient(1600, 10, cx, cy));
  EXPECT_EQ(cx, 100);
}

TEST(VirtualScroll, ScrollMessages) {
  TScrollProbe s;
  s.BoxPlacement = bpLeftTop;
  s.SetClientSize(500, 400);
  s.SetScrollBounds(0, 0, 2000, 1000);
  // The first argument selects the bar, 1 for vertical and 0 for horizontal. A page is the client
  // height, so 9 + 400 = 409, and the bottom is 1000 - 400 = 600.
  s.HandleScrollMessage(1, scLineDown, 0);
  EXPECT_EQ(s.ScrollY(), 9);
  s.HandleScrollMessage(1, scPageDown, 0);
  EXPECT_EQ(s.ScrollY(), 409);
  s.HandleScrollMessage(1, scBottom, 0);
  EXPECT_EQ(s.ScrollY(), 600);
  // Without Tracking, thumb drags are ignored; without AutoScroll, the scTop message is ignored
  // too and the position stays at 600.
  s.Tracking = false;
  s.HandleScrollMessage(0, scTrack, 700);
  EXPECT_EQ(s.ScrollX(), 0);
  s.AutoScroll = false;
  s.HandleScrollMessage(1, scTop, 0);
  EXPECT_EQ(s.ScrollY(), 600);
}

TEST(VirtualScroll, ScrollToTheCurrentPositionNotifiesButMovesNothing) {
  TScrollProbe s;
  int32_t notified = 0;
  s.OnUpdateScrollPosition = [&] { ++notified; };
  s.SetClientSize(500, 400);
  s.ScrollTo(0, 0);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(s.Moves, 0);
}

// The deepest format whose pixels fit in 2 GB is chosen. 20000 x 20000 at 4 bytes is 1.6 billion
// bytes and fits; 30000 x 20000 would need 2.4 billion, so it drops to 3 bytes and 1.8 billion.
// The larger areas exceed a signed 32-bit integer, so the product needs a wider type.
TEST(VirtualScroll, PixelFormatsOfLargeImages) {
  EXPECT_EQ(PixelFormatForLargeArea(20000, 20000), pf32bit);
  EXPECT_EQ(PixelFormatForLargeArea(30000, 20000), pf24bit);
  EXPECT_EQ(PixelFormatForLargeArea(40000, 20000), pf16bit);
  EXPECT_EQ(PixelFormatForLargeArea(60000, 30000), pf8bit);
  EXPECT_EQ(PixelFormatForLargeArea(80000, 40000), pf4bit);
  try {
    // Even at 4 bits this area takes 5 billion bytes, and no shallower format is tried.
    PixelFormatForLargeArea(100000, 100000);
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "The memory required to draw the image exceeds the 2 GB limit");
  }
  EXPECT_EQ(PixelFormatToString(pf24bit), "24 bit");
}

}  // namespace
}  // namespace zova
