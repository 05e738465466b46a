// Focus and in-place editing, headless: hit tests of nodes, branches, names
// and labels from a table of points computed from the layout, the events a
// click fires, arrow keys, double clicks, the focus mark, and what an edit
// applies.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/number_format.h"
#include "scratch_dir.h"
#include "treedraw_test_support.h"

namespace zova {
namespace {

using namespace test;

// Five tips and four inner nodes. Summed from the root the tips lie at a 3, b 4, c 3, d 3 and e 5,
// so names start at different X positions, and no branch has length zero.
const char* const SmallTree = "(((a:1,b:2):1,c:2):1,(d:1,e:3):2);";

// A laid-out drawing whose client area shows the whole box from (0, 0).
void Prepare(TRecordedDrawing& D, TTreeStyle Style = tsTraditional, TBranchStyle Branch = bsRectangular) {
  LoadNewick(D, SmallTree, true);
  D.SetTreeStyle(Style);
  D.SetBranchStyle(Branch);
  // The layout is made after both styles are set, so the positions the tests read belong to the
  // style under test and not to the one before.
  D.DrawAll();
  D.ScrollTo(0, 0);
}

// Node positions count from the tree's own corner. Adding the margins gives a point in the
// drawing's box, which BoxToClient turns into the client coordinates that mouse calls take.
TPoint ClientOf(const TTreeDrawing& D, TPoint Tree) {
  return D.BoxToClient(TPoint{D.GetLeftMargin() + Tree.X, D.GetTopMargin() + Tree.Y});
}

// Integer halves: an odd sum loses half a pixel, which stays well within the hit tolerances tested
// here.
TPoint Mid(TPoint A, TPoint B) { return {(A.X + B.X) / 2, (A.Y + B.Y) / 2}; }

TEST(TreeFocus, NodeHitsAtInnerNodesOnly) {
  TRecordedDrawing d;
  Prepare(d);
  for (int32_t i = 1; i <= d.GetNoOfNodes(); ++i) {
    const TpNode n = d.GetNode(i);
    const TPoint p = ClientOf(d, n->Position);
    // The root has no ancestor, so Anc is tested first; the root then counts as an inner node that
    // can be hit. A node drawn on top of its ancestor is expected to give 0, the answer for no
    // node.
    const bool zeroBranch = n->Anc && n->Anc->Position.X == n->Position.X;
    const int32_t expected = (n->IsOTU || zeroBranch) ? 0 : i;
    EXPECT_EQ(d.GetNodeIndexAtCoords(p.X, p.Y), expected) << n->Name << i;
    // Strictly closer than 7 (branch pen 1): 6 away hits, 7 away misses.
    if (!n->IsOTU && !zeroBranch) {
      // The hit is tried downwards and the miss to the right. The miss expects 0, so no other node
      // may lie within reach of that point either.
      EXPECT_EQ(d.GetNodeIndexAtCoords(p.X, p.Y + 6), i);
      EXPECT_EQ(d.GetNodeIndexAtCoords(p.X + 7, p.Y), 0);
    }
  }
}

TEST(TreeFocus, BranchHitsInEveryStyle) {
  struct TCase {
    TTreeStyle Tree;
    TBranchStyle Branch;
  };
  // Branch styles are varied under the traditional tree only; the radial layouts are tried with
  // one each.
  for (const TCase& c :
       {TCase{tsTraditional, bsRectangular}, TCase{tsTraditional, bsStraight}, TCase{tsTraditional, bsCurved},
        TCase{tsRadiation, bsRectangular}, TCase{tsCircle, bsRectangular}}) {
    SCOPED_TRACE(TreeStyleString(c.Tree) + " " + BranchStyleString(c.Branch));
    TRecordedDrawing d;
    Prepare(d, c.Tree, c.Branch);
    // Tips hold the indexes from 1 to NoOfOTUs, and a tip here has an ancestor, so Anc can be
    // followed without a check.
    for (int32_t i = 1; i <= d.NoOfOTUs(); ++i) {
      // A tip's branch, at the middle of the line drawn for it.
      const TpNode n = d.GetNode(i);
      // Straight and radiating branches run directly from ancestor to tip, so the ancestor's
      // position is the right start for them. The two cases below replace it where the drawn line
      // starts elsewhere.
      TPoint from = n->Anc->Position;
      // A rectangular branch has its horizontal part at the tip's height, starting at the
      // ancestor's X.
      if (c.Tree == tsTraditional && c.Branch == bsRectangular) from.Y = n->Position.Y;
      if (c.Tree == tsCircle) {
        const double dist = n->Radius - n->Anc->Radius;
        // In the circle the branch runs along the tip's own angle, from the ancestor's radius out
        // to the tip's. Y grows downwards, hence minus for the cosine and plus for the sine. With
        // angle 0 and radii 60 and 100, the line starts 40 pixels left of the tip and is clicked
        // 20 pixels left of it.
        from = {n->Position.X - static_cast<int32_t>(std::lround(std::cos(n->Angle) * dist)),
                n->Position.Y + static_cast<int32_t>(std::lround(std::sin(n->Angle) * dist))};
      }
      TPoint at = ClientOf(d, Mid(from, n->Position));
      // A curve does not pass through the middle of its chord. The X of that middle is kept and
      // the Y is taken from the curve at that X; the 0 passed as X is not used.
      if (c.Branch == bsCurved && c.Tree == tsTraditional)
        at.Y = ClientOf(d, TPoint{0, static_cast<int32_t>(std::lround(
                                         CurvedBranchY(n->Anc->Position, n->Position, Mid(from, n->Position).X)))})
                   .Y;
      EXPECT_EQ(d.GetBranchIndexAtCoords(at.X, at.Y), i) << n->Name;
    }
  }
}

TEST(TreeFocus, TheVerticalConnectorIsNoBranch) {
  TRecordedDrawing d;
  d.SetPixelsPerOTU(60);
  LoadNewick(d, SmallTree, true);
  d.DrawAll();
  d.ScrollTo(0, 0);
  const TpNode e = NodeByName(d, "e");
  const TpNode de = e->Anc;
  // Half way up the connector from the (d,e) node to e: far from any
  // horizontal part.
  const TPoint p = ClientOf(d, TPoint{de->Position.X, (de->Position.Y + e->Position.Y) / 2});
  // Guards the test itself: with more than 20 pixels between the two heights, the point half way
  // is more than 10 from either horizontal part. A miss then comes from the connector and not from
  // a drawing that is too small.
  ASSERT_GT(std::abs(e->Position.Y - de->Position.Y), 20);
  EXPECT_EQ(d.GetBranchIndexAtCoords(p.X, p.Y), 0);
  // Within the tolerance (5 for a pen of 1) of the horizontal part it hits.
  const TPoint q = ClientOf(d, TPoint{(de->Position.X + e->Position.X) / 2, e->Position.Y + 5});
  EXPECT_EQ(d.GetBranchIndexAtCoords(q.X, q.Y), e->Index);
  EXPECT_EQ(d.GetBranchIndexAtCoords(q.X, q.Y + 1), 0);
}

TEST(TreeFocus, ClickingEmptySpaceClearsTheFocusAndTellsWhenNamesAreTested) {
  for (TTreeStyle style : {tsTraditional, tsRadiation, tsCircle}) {
    TRecordedDrawing d;
    Prepare(d, style);
    d.FocusOnNode(d.Root()->Index);
    int32_t changes = 0;
    // Hooked up after FocusOnNode, so that only events of the click are counted.
    d.OnChange = [&] { ++changes; };
    // Starts as the opposite of what is expected, so the check below proves that the click wrote
    // it.
    bool takeFocus = true;
    // Far below and right of the tree.
    const bool base = d.MouseDownAt(d.BoxWidth() - 2, d.BoxHeight() - 2, true, takeFocus);
    EXPECT_TRUE(base);
    EXPECT_FALSE(takeFocus);
    EXPECT_EQ(d.FocusedIndex(), 0);
    // The focus is cleared in all three styles, but the event fires only where names are tested
    // for a hit, which the radial styles do not do.
    EXPECT_EQ(changes, style == tsTraditional ? 1 : 0) << TreeStyleString(style);
  }
}

TEST(TreeFocus, ClickingANameFocusesTipAndNameAndADoubleClickEditsIt) {
  TRecordedDrawing d;
  Prepare(d);
  const TpNode c = NodeByName(d, "c");
  // The name is written to the right of its tip at the tip's height, so half the name's width from
  // the tip lands inside the text.
  const TPoint p = ClientOf(d, TPoint{c->Position.X + c->NameSize.X / 2, c->Position.Y});
  int32_t nameClicks = 0;
  d.OnNameClick = [&] { ++nameClicks; };
  bool takeFocus = false;
  // False means that the click was used up by the drawing; a click on nothing returns true, as in
  // the test above.
  EXPECT_FALSE(d.MouseDownAt(p.X, p.Y, true, takeFocus));
  EXPECT_TRUE(takeFocus);
  EXPECT_TRUE(d.NodeFocused());
  EXPECT_EQ(d.FocusedIndex(), c->Index);
  EXPECT_EQ(d.FocusedNameIndex, c->Index);
  EXPECT_EQ(nameClicks, 1);
  // Editing needs AllowNameEdit on and DblClickNotifyOnly off. Each switch is turned the wrong way
  // alone and put back, so each is shown to be enough to leave only the notification.
  EXPECT_EQ(d.DblClickAction(), dcaEditName);
  d.DblClickNotifyOnly = true;
  EXPECT_EQ(d.DblClickAction(), dcaNotify);
  d.DblClickNotifyOnly = false;
  d.AllowNameEdit = false;
  EXPECT_EQ(d.DblClickAction(), dcaNotify);
  d.AllowNameEdit = true;
  // The right button never focuses.
  d.ClearFocus();
  EXPECT_TRUE(d.MouseDownAt(p.X, p.Y, false, takeFocus));
  EXPECT_EQ(d.FocusedIndex(), 0);
  // In the radial styles names are not hit.
  d.SetTreeStyle(tsRadiation);
  d.DrawAll();
  EXPECT_FALSE(d.FocusName(p.X, p.Y));
}

TEST(TreeFocus, ArrowKeys) {
  TRecordedDrawing d;
  Prepare(d);
  const TpNode abc = NodeByName(d, "c")->Anc;
  struct TStep {
    TTreeKey Key;
    bool Modifier;
    bool NodeAfter;
    TpNode FocusAfter;
  };
  d.FocusOnNode(abc->Index);
  // The steps run on one drawing and each starts from the focus the one before left, so a row
  // can't be moved or removed without changing those after it.
  const std::vector<TStep> steps = {
      {tkLeft, false, false, abc},        // node -> its branch
      {tkRight, false, true, abc},        // branch -> node
      {tkUp, false, false, abc->Des1},    // node -> branch of the first child
      {tkDown, false, true, abc->Des1},   // branch -> node
      {tkLeft, true, true, abc->Des1},    // a modifier scrolls instead
      {tkLeft, false, false, abc->Des1},  // node -> branch
      {tkLeft, false, true, abc},         // branch -> the ancestor node
      {tkDown, false, false, abc->Des2},  // node -> branch of the second child
      {tkHome, false, true, d.Root()},    // the root
      {tkLeft, false, true, d.Root()},    // the root has no branch
      {tkRight, false, true, d.Root()},   // nothing on a node
  };
  for (size_t k = 0; k < steps.size(); ++k) {
    const TStep& s = steps[k];
    // KeyDown tells whether it took the key, not whether the focus moved: left on the root changes
    // nothing and still returns true.
    EXPECT_EQ(d.KeyDown(s.Key, s.Modifier), !s.Modifier) << k;
    EXPECT_EQ(d.NodeFocused(), s.NodeAfter) << k;
    EXPECT_EQ(d.BranchFocused(), !s.NodeAfter) << k;
    EXPECT_EQ(d.FocusedIndex(), s.FocusAfter->Index) << k;
  }
  d.ClearFocus();
  EXPECT_FALSE(d.KeyDown(tkLeft, false));  // no focus: the scroll box's key
}

TEST(TreeFocus, FocusSettersIgnoreWhatTheyCannotFocus) {
  TRecordedDrawing d;
  Prepare(d);
  int32_t changes = 0;
  d.OnNodeFocusedChange = [&] { ++changes; };
  // The root has no branch and 0 is no node, so both calls leave the drawing without a focus.
  d.FocusOnBranch(d.Root()->Index);
  d.FocusOnBranch(0);
  EXPECT_EQ(d.FocusedIndex(), 0);
  d.FocusOnNode(1);
  d.FocusOnNode(1);  // already focused: no event
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(d.FocusedPoint, d.GetNode(1)->Position);
  // An index past the last node is not simply ignored: it takes away the focus that node 1 had.
  d.FocusOnNode(d.GetNoOfNodes() + 1);
  EXPECT_EQ(d.FocusedIndex(), 0);
  d.FocusOnBranch(1);
  const TpNode n = d.GetNode(1);
  // The focus point of a branch is half way between its two nodes. In the rectangular style that
  // is not the middle of the horizontal part, which lies at the height of node 1.
  EXPECT_EQ(d.FocusedPoint,
            (TPoint{(n->Position.X + n->Anc->Position.X) / 2, (n->Position.Y + n->Anc->Position.Y) / 2}));
  EXPECT_TRUE(d.FocusedOnOTUBranch());
  d.AddOutgroup(NodeByName(d, "d")->Index);
  d.FocusOnOutgroup();
  EXPECT_EQ(d.FocusedIndex(), NodeByName(d, "d")->Index);
  EXPECT_TRUE(d.FocusedOnOutgroup());
}

TEST(TreeFocus, TheMarkIsDrawnOnTheScreenOnly) {
  TRecordedDrawing d;
  Prepare(d);
  const TpNode ab = NodeByName(d, "a")->Anc;
  d.FocusOnNode(ab->Index);
  // Drops the calls recorded by the full drawing, so that only what Paint adds is searched for the
  // mark.
  d.Calls.clear();
  d.Paint();
  std::vector<TRecordedCall> marks;
  for (const auto& c : d.Calls)
    if (c.Pen.Color == 0x00FF00u && c.Pen.Width == 3) marks.push_back(c);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].Kind, "polygon");
  EXPECT_EQ(marks[0].Brush.Style, bsClear);
  const TPoint p = ClientOf(d, ab->Position);
  // With a branch pen of 1 this is 0 + 7 + 1 = 8: the diamond's corners lie 8 pixels from the
  // node, just outside the area that a click hits.
  const int32_t c = d.BranchPen.Width / 2 + 7 + 1;
  EXPECT_EQ(marks[0].Points, (std::vector<TPoint>{{p.X, p.Y - c}, {p.X + c, p.Y}, {p.X, p.Y + c}, {p.X - c, p.Y}}));
  // A branch: the rectangle around its horizontal part.
  d.FocusOnBranch(ab->Index);
  // Without this the diamond of the first Paint would be found again and two marks counted.
  d.Calls.clear();
  d.Paint();
  marks.clear();
  for (const auto& call : d.Calls)
    if (call.Pen.Color == 0x00FF00u && call.Pen.Width == 3) marks.push_back(call);
  ASSERT_EQ(marks.size(), 1u);
  // For a pen of 1 this gives 4. The rectangle spans from the ancestor's X to the node's X at the
  // node's height, and is 4 pixels larger on each side.
  const int32_t C = c - 1 - 3;
  const TPoint a = ClientOf(d, ab->Anc->Position);
  EXPECT_EQ(marks[0].Points,
            (std::vector<TPoint>{{a.X - C, p.Y - C}, {p.X + C, p.Y - C}, {p.X + C, p.Y + C}, {a.X - C, p.Y + C}}));
  // Not in a file.
  test::TTempDir dir;
  // Something must be focused while saving; otherwise a file without the mark's colour would prove
  // nothing.
  d.FocusOnNode(ab->Index);
  ASSERT_TRUE(d.SaveToSVG(dir / "t.svg"));
  std::ifstream in(dir / "t.svg");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("#00FF00"), std::string::npos);
}

TEST(TreeEditing, NameEditOpensOverTheLabelAndApplies) {
  TRecordedDrawing d;
  Prepare(d);
  const TpNode b = NodeByName(d, "b");
  const TPoint p = ClientOf(d, TPoint{b->Position.X + 2, b->Position.Y});
  // The double click acts on what is focused, so the name has to take the focus first.
  ASSERT_TRUE(d.FocusName(p.X, p.Y));
  d.DblClick();
  const TEditBoxPlacement& e = d.LastEditBoxPlacement();
  EXPECT_FALSE(e.ForTime);
  EXPECT_EQ(e.Text, "b");
  EXPECT_EQ(d.EditBoxStartText, "b");
  const TNodeAttrib& A = *d.GetNodeAttrib(b);
  // The box starts where the text does: one space and half the line width right of the tip. It is
  // centred on the tip by half the font height.
  EXPECT_EQ(e.Left, ClientOf(d, b->Position).X + d.StrLength(" ", A.Font) + A.GetLineWidth() / 2);
  EXPECT_EQ(e.Top, ClientOf(d, b->Position).Y - A.Font.AbsHeight() / 2);
  // The name's height is added to its width as room for typing, and the sum is cut at the right
  // edge of the client area.
  EXPECT_EQ(e.Width, std::min(b->NameSize.X + b->NameSize.Y, d.ClientWidth() - e.Left));
  // Typing widens the box up to the control's right edge, never more.
  const int32_t w = d.NameEditWidthFor(std::string(400, 'x'), e.Left, e.Width);
  EXPECT_EQ(w, d.ClientWidth() - e.Left);
  // A text that fits leaves the width as it was.
  EXPECT_EQ(d.NameEditWidthFor("b", e.Left, e.Width), e.Width);
  d.EndUserEditsOTUName("beta");
  EXPECT_EQ(b->Name, "beta");
  EXPECT_EQ(d.FocusedIndex(), 0);
  EXPECT_EQ(d.FocusedNameIndex, 0);
}

TEST(TreeEditing, BranchLengthLabelsGiveATimeFocusAndTakeNumbersOnly) {
  TRecordedDrawing d;
  LoadNewick(d, SmallTree, true);
  d.AllowTimeEdit = true;
  const TpNode e = NodeByName(d, "e");
  const TPoint some = ClientOf(d, e->Position);
  EXPECT_FALSE(d.FocusTime(some.X, some.Y));  // neither lengths nor times shown
  d.SetShowBLen(true);
  d.BLenDecimals = 2;
  d.DrawAll();
  d.ScrollTo(0, 0);
  const TRect box = d.GetBlenBoundingBox(e);
  const TPoint inside = d.BoxToClient(TPoint{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
  const TPoint edge = d.BoxToClient(TPoint{box.Left, (box.Top + box.Bottom) / 2});
  // The left side itself misses, so the test clicks the middle of the box from here on.
  EXPECT_FALSE(d.FocusTime(edge.X, edge.Y));  // the edge is outside
  ASSERT_TRUE(d.FocusTime(inside.X, inside.Y));
  EXPECT_TRUE(d.TimeFocused());
  EXPECT_TRUE(d.BranchFocused());
  EXPECT_EQ(d.FocusedTimeIndex(), e->Index);  // a tip's branch-length label is hit
  EXPECT_EQ(d.DblClickAction(), dcaEditTime);
  d.DblClick();
  EXPECT_EQ(d.LastEditBoxPlacement().Text, "3.00");
  EXPECT_TRUE(d.LastEditBoxPlacement().ForTime);
  // A refused text keeps the old length, but the edit still ends and the focus goes, which is why
  // the label is focused again before the next try.
  d.EndUserEditsTime("not a number");
  EXPECT_EQ(e->Branch.Length, 3.0);
  EXPECT_EQ(d.FocusedIndex(), 0);
  ASSERT_TRUE(d.FocusTime(inside.X, inside.Y));
  d.EndUserEditsTime("4.25");
  // The node above e has a branch of 2, so its longest path through e becomes 6.25.
  EXPECT_EQ(e->Branch.Length, 4.25);
  // The longest paths follow the new length.
  EXPECT_DOUBLE_EQ(e->Anc->Branch.MaxLen2, 2 + 4.25);
}

TEST(TreeEditing, DivergenceTimeLabelsOfTipsAreNeverHit) {
  TRecordedDrawing d;
  LoadNewick(d, SmallTree, true);
  d.ShowDivergenceTimes = true;
  d.DrawAll();
  d.ScrollTo(0, 0);
  for (int32_t i = 1; i <= d.NoOfOTUs(); ++i) {
    const TPoint p = ClientOf(d, d.GetNode(i)->Position);
    EXPECT_EQ(d.GetNodeAtDivTimeCoords(p.X + 2, p.Y), 0);
  }
  const TpNode ab = NodeByName(d, "a")->Anc;
  const TRect box = d.GetDivTimeBoundingBox(ab);
  const TPoint in = d.BoxToClient(TPoint{box.Left + 1, box.Top + 1});
  EXPECT_EQ(d.GetNodeAtDivTimeCoords(in.X, in.Y), ab->Index);
  // Set by hand, so that the value a refused edit must leave alone is known. The text x1 contains
  // a digit and is still refused as a whole.
  ab->Height = 1.0;
  d.AllowTimeEdit = true;
  ASSERT_TRUE(d.FocusTime(in.X, in.Y));
  d.EndUserEditsTime("x1");
  EXPECT_EQ(ab->Height, 1.0);
  ASSERT_TRUE(d.FocusTime(in.X, in.Y));
  d.EndUserEditsTime("2.5");
  EXPECT_EQ(ab->Height, 2.5);
}

TEST(TreeFocus, LabelPointsAndScrollingANameIntoView) {
  TRecordedDrawing d;
  LoadNewick(d, SmallTree, true);
  d.DrawAll();
  // Much smaller than the drawing, so that e, the last and farthest tip, has to be scrolled to.
  d.SetClientSize(60, 40);
  d.ScrollTo(0, 0);
  const TpNode e = NodeByName(d, "e");
  const TRect r = d.NodeCoords(e->Index);
  EXPECT_EQ(r.Left, r.Right);
  EXPECT_EQ(r.Top, d.GetTopMargin() + e->Position.Y - d.OTU_Font().AbsHeight() / 2);
  // Index 0 stands for no node and gives an empty rectangle.
  EXPECT_EQ(d.NodeCoords(0), TRect{});
  d.BringOTUNameIntoView("e");
  EXPECT_TRUE(d.IsVisible(TPoint{r.Left, r.Top}));
  // The reach is 200 pixels, closed on the left and open on the right: 300 - 200 = 100 still
  // counts, while 99 and 400 + 200 = 600 do not.
  EXPECT_TRUE(TTreeDrawing::PointNearRect(TRect{300, 300, 400, 400}, TPoint{100, 100}));
  EXPECT_FALSE(TTreeDrawing::PointNearRect(TRect{300, 300, 400, 400}, TPoint{99, 100}));
  EXPECT_FALSE(TTreeDrawing::PointNearRect(TRect{300, 300, 400, 400}, TPoint{600, 100}));
  EXPECT_TRUE(TTreeDrawing::PointNearRect(TRect{50, 50, 60, 60}, TPoint{0, 0}));
}

}  // namespace
}  // namespace zova
