// Where branch lengths go beside support values: the record of written
// labels, lengths that would cover a support value or another length left
// out (and not clickable), slanted branches keeping their lengths beside
// them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "common/number_format.h"
#include "treedraw/label_occupancy.h"
#include "treedraw_test_support.h"

namespace zova::test {
namespace {

// Boxes are given as left, top, right, bottom. Sharing an edge is not meeting, so labels may be
// placed flush against each other.
TEST(LabelOccupancy, LabelsMeetOnlyWhereTheyShareAnInnerPoint) {
  struct TCase {
    TRect A, B;
    bool Meet;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, true},     // corners overlap
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false},   // side by side, touching
      {{0, 0, 10, 10}, {0, 10, 10, 20}, false},   // stacked, touching
      {{0, 0, 10, 10}, {2, 2, 4, 4}, true},       // one inside the other
      {{0, 0, 10, 10}, {-5, 4, 20, 6}, true},     // a bar across
      {{0, 0, 10, 10}, {3, 3, 3, 8}, false},      // empty: no width
      {{-20, -9, -1, -1}, {-10, -5, 0, 0}, true}, // negative coordinates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LabelRectsMeet(c.A, c.B), c.Meet) << c.B.Left << "," << c.B.Top;
    // A fresh record for each case holds only A, so its answer must agree with the direct test of
    // the two boxes.
    TLabelOccupancy o;
    o.Add(c.A);
    EXPECT_EQ(o.Meets(c.B), c.Meet) << c.B.Left << "," << c.B.Top;
  }
}

TEST(LabelOccupancy, FirstClaimWinsAndTallLabelsAreFoundFromBelowTheirTop) {
  TLabelOccupancy o;
  EXPECT_TRUE(o.Claim({0, 0, 10, 100}));  // a tall label
  // Starts exactly where the tall label ends and is accepted, since touching is allowed.
  EXPECT_TRUE(o.Claim({0, 100, 10, 110}));
  // Its top is 90 above this one; a search by nearby tops alone would miss it.
  EXPECT_FALSE(o.Claim({5, 90, 15, 95}));
  EXPECT_TRUE(o.Claim({20, 90, 30, 95}));
  // Meets only asks; unlike Claim it leaves nothing in the record.
  EXPECT_FALSE(o.Meets({0, 200, 10, 210}));
  EXPECT_FALSE(o.Claim({25, 92, 40, 99})) << "the label claimed before is there";
  o.Clear();
  EXPECT_TRUE(o.Empty());
  // The same box was refused above while the tall label was still recorded.
  EXPECT_TRUE(o.Claim({5, 90, 15, 95}));
}

// A text the pass wrote, with its box in client coordinates.
struct TLabelPlacementText {
  std::string Text;
  TRect Box;
};

std::vector<TLabelPlacementText> LabelPlacementTexts(const TRecordedDrawing& d) {
  std::vector<TLabelPlacementText> all;
  for (const auto& c : d.CallsOf("text")) {
    const TPoint p = c.Points[0];
    // The point of a text call is the upper left corner; the size is measured with the font the
    // text was written in.
    all.push_back({c.Text, {p.X, p.Y, p.X + d.StrLength(c.Text, c.Font), p.Y + d.StrHeight(c.Text, c.Font)}});
  }
  return all;
}

// Lengths are told from support values by their decimal point, as 0.101 from 91. This works only
// while the tests show lengths with decimals and support as whole numbers.
bool LabelPlacementIsLength(const std::string& Text) { return Text.find('.') != std::string::npos; }
// The cast is needed because isdigit is undefined for negative values, which a plain char may
// hold.
bool LabelPlacementIsSupport(const std::string& Text) {
  return !Text.empty() && std::isdigit(static_cast<unsigned char>(Text[0])) && !LabelPlacementIsLength(Text);
}

std::string LabelPlacementBootstrap36() {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/treedraw/bootstrap36.nwk");
  EXPECT_TRUE(in.good()) << "bootstrap36.nwk is missing";
  std::string text;
  std::getline(in, text);
  return text;
}

// Inner branches of 0.001 to 0.007 under tips of about 0.1: a crowded
// consensus in small. Every length differs, so a text names its branch.
constexpr char LabelPlacementCrowded[] =
    "(((((a:0.101,b:0.102)91:0.001,c:0.103)82:0.002,d:0.104)73:0.003,(e:0.105,f:0.106)64:0.004)55:0.005,"
    "((g:0.107,h:0.108)46:0.006,i:0.109)37:0.007);";

TEST(BranchLengthLabels, NeverCoverASupportValueOrAnotherLength) {
  struct TCase {
    const char* Name;
    bool Bootstrap36;
    int32_t PixelsPerOTU;
    int32_t StatsSize, BLensSize;
    TBranchStyle Style;
  } cases[] = {
      {"crowded", false, 20, 9, 9, bsRectangular},
      {"crowded, large lengths", false, 20, 8, 14, bsRectangular},
      {"crowded, large support", false, 24, 16, 8, bsRectangular},
      {"crowded, slanted", false, 20, 9, 9, bsStraight},
      {"crowded, curved", false, 20, 9, 9, bsCurved},
      {"36 taxa", true, 24, 9, 9, bsRectangular},
      {"36 taxa, tight", true, 14, 9, 9, bsRectangular},
      {"36 taxa, slanted", true, 24, 9, 12, bsStraight},
      {"36 taxa, curved", true, 24, 12, 9, bsCurved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordedDrawing d;
    LoadNewick(d, c.Bootstrap36 ? LabelPlacementBootstrap36() : LabelPlacementCrowded, true);
    d.SetPixelsPerOTU(c.PixelsPerOTU);
    d.StatsFont().Size = c.StatsSize;
    d.BLensFont().Size = c.BLensSize;
    d.SetBranchStyle(c.Style);
    d.SetShowStats(true);
    d.SetShowBLen(true);
    d.BLenDecimals = 3;
    // The scale would write a number of its own, which would be taken for a label here.
    d.ShowScale = false;
    d.DrawAll();
    std::vector<TRect> support;
    std::vector<TRect> lengths;
    for (const auto& t : LabelPlacementTexts(d)) {
      if (LabelPlacementIsSupport(t.Text)) support.push_back(t.Box);
      if (LabelPlacementIsLength(t.Text)) lengths.push_back(t.Box);
    }
    // Support values are never given up for lengths. A tree of 9 tips has 8 inner nodes, and
    // without the root that makes 7 values.
    EXPECT_EQ(support.size(), static_cast<size_t>(d.NoOfOTUs() - 2));  // inner nodes but the root
    const size_t branches = static_cast<size_t>(d.GetNoOfNodes() - 1);
    // Proves that the case is crowded at all; if every length fitted, the checks below would show
    // little.
    EXPECT_LT(lengths.size(), branches) << "some lengths do not fit";
    for (size_t i = 0; i < lengths.size(); ++i) {
      for (const TRect& s : support) EXPECT_FALSE(LabelRectsMeet(lengths[i], s)) << "length " << i;
      // Starting at i + 1 compares each pair once and no length with itself.
      for (size_t j = i + 1; j < lengths.size(); ++j)
        EXPECT_FALSE(LabelRectsMeet(lengths[i], lengths[j])) << "lengths " << i << " and " << j;
    }
  }
}

TEST(BranchLengthLabels, AreAllDrawnWhereThereIsRoom) {
  for (const TBranchStyle style : {bsRectangular, bsStraight, bsCurved}) {
    TRecordedDrawing d;
    LoadNewick(d, "(((a:0.31,b:0.47)90:0.23,c:0.52)75:0.29,(d:0.59,e:0.71)80:0.43);", true);
    d.SetPixelsPerOTU(60);
    d.SetBranchStyle(style);
    d.SetShowStats(true);
    d.SetShowBLen(true);
    d.BLenDecimals = 2;
    d.ShowScale = false;
    d.DrawAll();
    int32_t lengths = 0;
    for (const auto& t : LabelPlacementTexts(d)) lengths += LabelPlacementIsLength(t.Text) ? 1 : 0;
    // Five tips and four inner nodes give 8 branches, and with 60 pixels per tip none of their
    // lengths may be dropped.
    EXPECT_EQ(lengths, d.GetNoOfNodes() - 1) << style;
  }
}

TEST(BranchLengthLabels, ALengthLeftOutCannotBeClickedAndADrawnOneCan) {
  TRecordedDrawing d;
  LoadNewick(d, LabelPlacementCrowded, true);
  d.SetShowStats(true);
  d.SetShowBLen(true);
  d.BLenDecimals = 3;
  d.ShowScale = false;
  d.DrawAll();
  std::set<std::string> drawn;
  // The lengths of this tree all differ at three decimals, so looking up the text tells whether
  // this very branch got its label.
  for (const auto& t : LabelPlacementTexts(d)) drawn.insert(t.Text);
  int32_t leftOut = 0;
  for (int32_t i = 1; i <= d.GetNoOfNodes(); ++i) {
    TpNode n = d.GetNode(i);
    if (n == d.Root()) continue;
    // The box is computed for a length that was left out too, so the test can click where it would
    // have been.
    const TRect box = d.GetBlenBoundingBox(n);
    const bool shown = drawn.count(FormatFixed(n->Branch.Length, 3)) > 0;
    leftOut += shown ? 0 : 1;
    // For a length left out the click may still hit a neighbour whose label covers the point, so
    // the check asks only that it is not branch i.
    const int32_t hit = d.GetBranchAtBlenCoords((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    if (shown)
      EXPECT_EQ(hit, i) << n->Branch.Length;
    else
      EXPECT_NE(hit, i) << n->Branch.Length;
  }
  // At least one length must be missing, or the second half of the test would never run.
  EXPECT_GT(leftOut, 0);
}

TEST(BranchLengthLabels, SlantedBranchesKeepTheirLengthsBesideThem) {
  TRecordedDrawing d;
  LoadNewick(d, "(((a:0.31,b:0.47)90:0.23,c:0.52)75:0.29,(d:0.59,e:0.71)80:0.43);", true);
  d.SetPixelsPerOTU(40);
  d.SetBranchStyle(bsStraight);
  d.SetShowStats(true);  // lengths go below their branches
  d.SetShowBLen(true);
  d.BLenDecimals = 2;
  d.ShowScale = false;
  d.DrawAll();
  // At two decimals the eight lengths are all different, so no branch overwrites another in the
  // map.
  std::map<std::string, TpNode> byLength;
  for (int32_t i = 1; i <= d.GetNoOfNodes(); ++i)
    if (d.GetNode(i) != d.Root()) byLength[FormatFixed(d.GetNode(i)->Branch.Length, 2)] = d.GetNode(i);
  const int32_t hf = d.BLensFont().AbsHeight();
  int32_t checked = 0;
  for (const auto& t : LabelPlacementTexts(d)) {
    if (!LabelPlacementIsLength(t.Text)) continue;
    const TpNode n = byLength.at(t.Text);
    // The branch's height (client coordinates) under the middle of the text.
    const double ax = d.GetLeftMargin() + n->Anc->Position.X, ay = d.GetTopMargin() + n->Anc->Position.Y;
    const double nx = d.GetLeftMargin() + n->Position.X, ny = d.GetTopMargin() + n->Position.Y;
    // A text can reach past the end of its branch; the nearest end is then used.
    const double mid = std::clamp((t.Box.Left + t.Box.Right) / 2.0, ax, nx);
    // The height of the slanted line at mid. From (10, 40) to (50, 20) with mid 30 it is 40 - 20 *
    // 20 / 40 = 30. A branch without width would divide by zero, so the node's height is taken.
    const double lineY = nx == ax ? ny : ay + (ny - ay) * (mid - ax) / (nx - ax);
    EXPECT_GT(t.Box.Bottom, lineY) << t.Text << " is below its branch";
    EXPECT_LT(t.Box.Top - lineY, 2 * hf) << t.Text << " stays next to its branch";
    ++checked;
  }
  // Every branch must have been checked; a length that was not drawn would otherwise go unnoticed.
  EXPECT_EQ(checked, d.GetNoOfNodes() - 1);
}

}  // namespace
}  // namespace zova::test
