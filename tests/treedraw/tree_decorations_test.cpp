// Subtree decorations as drawn: square and line brackets beside a caption,
// the caption text's place, the shape of a compressed cluster, pictures,
// and the dotted lines that lead to names aligned in one column.

#include <gtest/gtest.h>

#include "treedraw_test_support.h"

namespace zova {
namespace {

using namespace test;

// Most tests load the same tree of five tips into a recording drawing, run DrawAll and then search
// the recorded calls by kind, pen or text. The expected points come from the node's Position or
// CaptionRect, which lie in tree coordinates: the margins are added first and BoxToClient then
// turns the sum into client coordinates. AddCaptionedClade builds the attribute that the bracket
// and picture tests share. BracketColor marks the bracket's pen, so that brackets can be told from
// the other polylines.
constexpr TGraphicsColor BracketColor = 0x123456;

// A drawing with a captioned subtree attribute on the (a,b) clade.
TNodeAttrib& AddCaptionedClade(TRecordedDrawing& D, TBracketStyle Style) {
  LoadNewick(D, "(((a:1,b:2):1,c:2):1,(d:1,e:3):2);", true);
  auto sub = std::make_unique<TNodeAttrib>();
  sub->NodeIndex = NodeByName(D, "a")->Anc->Index;
  sub->Caption = "Clade";
  sub->ShowCaption = true;
  sub->ShowBracket = true;
  sub->BracketStyle = Style;
  sub->SetBracketLineWidth(2);
  sub->SetBracketLineColor(BracketColor);
  // The reference is taken before the pointer is moved away; it names the attribute itself, so it
  // outlives the emptied sub and lets a test change the attribute later.
  TNodeAttrib& a = *sub;
  D.AttribList.Add(std::move(sub));
  D.SetAttrIndex();
  return a;
}

TEST(TreeDecorations, SquareBracketAndCaptionText) {
  TRecordedDrawing d;
  TNodeAttrib& A = AddCaptionedClade(d, brsSquare);
  d.DrawAll();
  const TpNode ab = NodeByName(d, "a")->Anc;
  // The right edge is left at 0 because nothing below reads it.
  const TRect R{ab->CaptionRect.Left + d.GetLeftMargin(), ab->CaptionRect.Top + d.GetTopMargin(), 0,
                ab->CaptionRect.Bottom + d.GetTopMargin()};
  const int32_t H = d.StrHeight("Clade", A.CaptionFont);
  std::vector<TRecordedCall> brackets;
  for (const auto& c : d.CallsOf("polyline"))
    if (c.Pen.Color == BracketColor) brackets.push_back(c);
  ASSERT_EQ(brackets.size(), 1u);
  EXPECT_EQ(brackets[0].Pen.Width, 2);
  const int32_t B = R.Left + 2;
  // Rounded to the nearest pixel: a text height of 13 gives arms of 4, one of 14 gives 5.
  const int32_t third = static_cast<int32_t>(std::nearbyint(H / 3.0));
  // The order counts, since whole vectors are compared: along the top arm, down the right side and
  // back along the bottom arm, so the bracket is open to the left.
  const std::vector<TPoint> expected{d.BoxToClient(TPoint{B, R.Top}), d.BoxToClient(TPoint{B + third, R.Top}),
                                     d.BoxToClient(TPoint{B + third, R.Bottom}), d.BoxToClient(TPoint{B, R.Bottom})};
  EXPECT_EQ(brackets[0].Points, expected);
  // The caption: a bracket's room and one text height right of the rectangle's left.
  bool found = false;
  for (const auto& c : d.CallsOf("text")) {
    if (c.Text != "Clade") continue;
    found = true;
    const int32_t mid = static_cast<int32_t>(std::nearbyint((R.Top + R.Bottom) / 2.0));
    int32_t y = mid - static_cast<int32_t>(std::nearbyint(H / 2.0));
    // A rectangle exactly as tall as the text lifts the caption by 2 pixels, half of twice the
    // line width of 2.
    if (R.Bottom - R.Top == H) y -= static_cast<int32_t>(std::nearbyint((2 * 2 + 0) / 2.0));
    EXPECT_EQ(c.Points[0], d.BoxToClient(TPoint{R.Left + 2 * 2 + H, y}));
    EXPECT_EQ(c.Font.Name, A.CaptionFont.Name);
  }
  // Without this, a drawing that wrote no caption would pass, as the checks in the loop would
  // never run.
  EXPECT_TRUE(found);
}

TEST(TreeDecorations, ALineBracketMovesRightByTheNodeNumberText) {
  for (bool ids : {false, true}) {
    TRecordedDrawing d;
    TNodeAttrib& A = AddCaptionedClade(d, brsLine);
    d.SetShowNodeIds(ids);
    d.DrawAll();
    const TpNode ab = NodeByName(d, "a")->Anc;
    const int32_t H = d.StrHeight("Clade", A.CaptionFont);
    // The number is measured in the caption's font and takes no room when hidden. With a margin of
    // 10, a left of 50 and a text height of 12, the line stands at 10 + 50 + 2 + 4 = 66, or at 84
    // if the number is 18 wide.
    const int32_t idw = ids ? d.StrLength("(" + std::to_string(ab->Index) + ")", A.CaptionFont) : 0;
    std::vector<TRecordedCall> lines;
    for (const auto& c : d.CallsOf("polyline"))
      if (c.Pen.Color == BracketColor) lines.push_back(c);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].Points.size(), 2u);
    const int32_t x =
        d.GetLeftMargin() + ab->CaptionRect.Left + 2 + idw + static_cast<int32_t>(std::nearbyint(H / 3.0));
    // Only X is compared, so the 0 passed for Y is a filler.
    EXPECT_EQ(lines[0].Points[0].X, d.BoxToClient(TPoint{x, 0}).X) << ids;
    EXPECT_EQ(lines[0].Points[0].X, lines[0].Points[1].X);
  }
}

TEST(TreeDecorations, CompressedClusterShape) {
  TRecordedDrawing d;
  LoadNewick(d, "(((a:1,b:2):1,c:2):1,(d:1,e:3):2);", true);
  const TpNode de = NodeByName(d, "d")->Anc;
  d.AttribList[0]->SetFillStyle(bsBDiagonal);
  d.CompressCluster(de->Index);
  d.DrawAll();
  std::vector<TRecordedCall> shapes = d.CallsOf("polygon");
  ASSERT_EQ(shapes.size(), 1u);
  const int32_t w = d.AttribList[0]->GetLineWidth();
  auto at = [&](TPoint p) { return d.BoxToClient(TPoint{d.GetLeftMargin() + p.X, d.GetTopMargin() + p.Y}); };
  // The end at the node is blunt: with a line width of 2 and the node at height 40, the first two
  // corners lie at 42 and 38. The other two are the positions of d and e, which must still be laid
  // out while their cluster is compressed.
  EXPECT_EQ(shapes[0].Points,
            (std::vector<TPoint>{at({de->Position.X, de->Position.Y + w}), at({de->Position.X, de->Position.Y - w}),
                                 at(de->Des1->Position), at(de->Des2->Position)}));
  EXPECT_EQ(shapes[0].Brush.Style, bsBDiagonal);
  EXPECT_EQ(shapes[0].Brush.Color, shapes[0].Pen.Color);
}

TEST(TreeDecorations, ATallPictureStartsAtTheCaptionTop) {
  TRecordedDrawing d;
  TNodeAttrib& A = AddCaptionedClade(d, brsNone);
  A.ShowImage = true;
  // The pixel vector must hold width times height entries, here 10 x 400 = 4000.
  A.AssignBitmap(TTreeImage{10, 400, std::vector<uint32_t>(4000, 0xFF000000u)});
  d.SetAttrIndex();
  d.DrawAll();
  const TpNode ab = NodeByName(d, "a")->Anc;
  const auto images = d.CallsOf("image");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Points[0].Y, d.BoxToClient(TPoint{0, ab->CaptionRect.Top + d.GetTopMargin()}).Y);
}

TEST(TreeDecorations, DottedLinesToAlignedNamesStartAfterTheMarker) {
  TRecordedDrawing d;
  LoadNewick(d, "(((a:1,b:2):1,c:2):1,(d:1,e:3):2);", true);
  d.FAlignTaxaNames = true;
  d.SetMarker(NodeByName(d, "a")->Index, TNodeMarker{msFilledCircle, 0});
  d.DrawAll();
  std::vector<TRecordedCall> dots;
  for (const auto& c : d.CallsOf("polyline"))
    if (c.Pen.Style == psDot && c.Pen.Color == 0xC0C0C0u) dots.push_back(c);
  ASSERT_EQ(dots.size(), 5u);
  // The names' column lies at the longest path: e is 2 + 3 = 5 from the root, so at 20 pixels a
  // unit it starts 100 right of the margin.
  const int32_t end =
      d.BoxToClient(TPoint{d.GetLeftMargin() + static_cast<int32_t>(std::nearbyint(d.MaxPathLength() * d.XUnit())), 0})
          .X;
  for (const auto& c : dots) EXPECT_EQ(c.Points[1].X, end);
  const TpNode a = NodeByName(d, "a");
  bool afterMarker = false;
  for (const auto& c : dots)
    if (c.Points[0] == d.BoxToClient(TPoint{d.GetLeftMargin() + a->Position.X + d.GetMarkerWidth(a),
                                            d.GetTopMargin() + a->Position.Y}))
      afterMarker = true;
  EXPECT_TRUE(afterMarker);
  // With a marker of no width, the check above would also accept a line that starts on the node
  // itself.
  EXPECT_GT(d.GetMarkerWidth(a), 0);
  // Neither in the radial styles nor for a topology-only tree.
  for (int k = 0; k < 2; ++k) {
    TRecordedDrawing r;
    LoadNewick(r, "(((a:1,b:2):1,c:2):1,(d:1,e:3):2);", true);
    r.FAlignTaxaNames = true;
    if (k == 0)
      r.SetTreeStyle(tsRadiation);
    else
      r.SetTopologyOnly(true);
    r.DrawAll();
    for (const auto& c : r.CallsOf("polyline")) EXPECT_FALSE(c.Pen.Style == psDot && c.Pen.Color == 0xC0C0C0u);
  }
}

}  // namespace
}  // namespace zova
