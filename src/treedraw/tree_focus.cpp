// Focus: what holds it (a node, the branch above a node, a tip's name, a
// divergence time), hit tests that turn a client point into a node, branch
// or name, mouse presses, double clicks and arrow keys, label positions,
// and the focus mark.

#include <algorithm>
#include <cmath>

#include "common/numeric_utils.h"
#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_walk.h"

namespace zova {

namespace {

constexpr TGraphicsColor FocusMarkColor = 0x00FF00;

TPoint RoundedMid(TPoint A, TPoint B) { return {RoundToInt((A.X + B.X) * 0.5), RoundToInt((A.Y + B.Y) * 0.5)}; }

}  // namespace

// The curve is two elliptical arcs that meet a third of the way from S to E. From (0,0) to (30,30)
// the joint is at (10,10); X = 5 gives about 1.97 on the first arc and X = 20 about 26.06 on the
// second, so the branch leaves S flat, climbs steeply at the joint and flattens towards E.
double CurvedBranchY(TPoint S, TPoint E, double X) {
  const double sx = S.X;
  const double sy = S.Y;
  const double ex = E.X;
  const double ey = E.Y;
  const double a = ex - sx;
  const double b = std::abs(ey - sy);
  // A vertical chord has no horizontal extent to divide by, so the factor is 0.
  const double k = a != 0 ? std::sqrt(3.0) * b / a : 0.0;
  const int32_t xs = RoundToInt((2 * sx + ex) / 3);
  if (X == xs) return RoundToInt((2 * sy + ey) / 3);
  // Radicands can dip below 0 by rounding near the ends of the arcs.
  const double r1 = std::sqrt(std::max(0.0, 4.0 / 9.0 * b * b - k * k * (X - sx) * (X - sx)));
  const double r2 = std::sqrt(std::max(0.0, 16.0 / 9.0 * b * b - k * k * (X - ex) * (X - ex)));
  // Screen y grows downwards, so ey < sy is a branch going up; the two returns are mirror images
  // of each other.
  if (ey < sy) return X < xs ? r1 + 2.0 / 3 * ey + 1.0 / 3 * sy : 4.0 / 3 * sy - 1.0 / 3 * ey - r2;
  return X < xs ? 2.0 / 3 * ey + 1.0 / 3 * sy - r1 : r2 + 4.0 / 3 * sy - 1.0 / 3 * ey;
}

// ---- focus setters ----

void TTreeDrawing::NotifyFocusChange() {
  if (OnNodeFocusedChange) OnNodeFocusedChange();
  if (OnChange) OnChange();
}

// The old focus is cleared before the node is looked up, so an index without a node ends with
// nothing focused. FocusNode relies on this when its hit test returns 0.
void TTreeDrawing::FocusOnNode(int32_t Index) {
  if (Index == FFocusedIndex && FNodeFocused) return;
  ClearFocus();
  TpNode n = GetNode(Index);
  if (!n) return;
  FFocusedIndex = Index;
  FNodeFocused = true;
  FocusedPoint = n->Position;
  NotifyFocusChange();
  DrawFocus();
}

void TTreeDrawing::FocusOnBranch(int32_t Index) {
  TpNode n = GetNode(Index);
  // Unlike FocusOnNode, an index without a node, or the root, leaves the present focus untouched.
  if (!n || (Index == FFocusedIndex && FBranchFocused) || !n->Anc) return;
  ClearFocus();
  FFocusedIndex = Index;
  FBranchFocused = true;
  // The point is kept without the margins; FocusBranch replaces this midpoint with the place that
  // was pressed.
  FocusedPoint = {(n->Anc->Position.X + n->Position.X) / 2, (n->Anc->Position.Y + n->Position.Y) / 2};
  NotifyFocusChange();
  DrawFocus();
}

// A time focus also sets the branch focus and FFocusedIndex, so the branch queries and the arrow
// keys work from it. No mark is drawn for it, since DrawFocus returns while FTimeFocused is set.
void TTreeDrawing::FocusOnTime(int32_t Index) {
  if (Index == FFocusedTimeIndex && FTimeFocused) return;
  ClearFocus();
  TpNode n = GetNode(Index);
  if (!n || !n->Anc) return;
  FFocusedTimeIndex = Index;
  FFocusedIndex = Index;
  FTimeFocused = true;
  FBranchFocused = true;
  NotifyFocusChange();
}

void TTreeDrawing::FocusOnName(int32_t Index) {
  if (Index < 1 || Index > FNoOfOTUs) return;
  TpNode n = FNode[static_cast<size_t>(Index)];
  // The tip's own position goes through the same hit test as a mouse press, so the edit box opens
  // only in the traditional style with names shown and a name found at that point.
  const TPoint p = BoxToClient(TPoint{FLeftMargin + n->Position.X, FTopMargin + n->Position.Y});
  if (FocusName(p.X, p.Y)) StartUserEditingName();
}

void TTreeDrawing::FocusOnRoot() {
  if (FTreeLoaded && FRoot) FocusOnNode(FRoot->Index);
}

void TTreeDrawing::FocusOnOutgroup() {
  // Searched from the last tip down, so with several outgroup tips the highest number gets the
  // focus.
  for (int32_t i = FNoOfOTUs; i >= 1; --i)
    if (FNode[static_cast<size_t>(i)]->Outgroup) {
      FocusOnNode(i);
      return;
    }
}

void TTreeDrawing::ClearFocus() {
  // The old mark goes with the next paint.
  if (FNodeFocused || FBranchFocused) Invalidate();
  FNodeFocused = false;
  FBranchFocused = false;
  FTimeFocused = false;
  FFocusedIndex = 0;
  FFocusedTimeIndex = 0;
  FocusedNameIndex = 0;
}

// ---- hit tests ----

bool TTreeDrawing::SkipsForNodeHit(TpNode n) const {
  if (n->Hidden) return true;
  // The root has no ancestor to coincide with, so it stays available for a hit.
  if (n == FRoot || !n->Anc) return false;
  // A node drawn where its ancestor is (a zero-length branch) is not offered.
  if (FTreeStyle == tsCircle) return n->Radius == n->Anc->Radius;
  return n->Position.X == n->Anc->Position.X;
}

// The client point is converted once and the nodes are tried in index order from First, so where
// several overlap the lowest number wins. 0 means no hit, an empty tree or one not loaded.
int32_t TTreeDrawing::FirstNodeHitAt(int32_t X, int32_t Y, int32_t First,
                                     const std::function<bool(TpNode, int32_t, int32_t)>& Hit) const {
  if (GetNoOfNodes() == 0 || !FTreeLoaded) return 0;
  int32_t bx = 0;
  int32_t by = 0;
  ClientToBox(X, Y, bx, by);
  for (int32_t i = First; i <= GetNoOfNodes(); ++i)
    if (Hit(FNode[static_cast<size_t>(i)], bx, by)) return i;
  return 0;
}

int32_t TTreeDrawing::GetNodeIndexAtCoords(int32_t X, int32_t Y) const {
  // The same reach as the unscaled focus mark in DrawFocus: a pen 2 wide gives 8 pixels.
  const double r = BranchPen.Width / 2 + 7;
  // Starting after the last tip leaves tips out; they get a node focus through FocusName or
  // FocusOnNode.
  return FirstNodeHitAt(X, Y, FNoOfOTUs + 1, [&](TpNode n, int32_t bx, int32_t by) {
    return !SkipsForNodeHit(n) &&
           DistanceFormula(TPoint{FLeftMargin + n->Position.X, FTopMargin + n->Position.Y}, TPoint{bx, by}) < r;
  });
}

bool TTreeDrawing::SkipsForBranchHit(TpNode n) const {
  if (n == FRoot || !n->Anc || n->Hidden) return true;
  // A tip stays selectable by its branch even when that has no length, while an inner node lying
  // on its ancestor is passed over below.
  if (n->IsOTU) return false;
  if (FTreeStyle == tsCircle) return n->Radius == n->Anc->Radius;
  if (FTreeStyle == tsTraditional) return n->Position.X == n->Anc->Position.X;
  return false;
}

// Each style reduces the branch to a box, centre (cx, cy) with half sizes hx and hy, which the
// last line tests. The tolerance t widens thin branches: a pen 2 wide gives 6 pixels to each side.
bool TTreeDrawing::BranchHit(TpNode N, int32_t bx, int32_t by) const {
  const int32_t t = BranchPen.Width / 2 + 5;
  const TpNode Anc = N->Anc;
  int32_t cx = 0;
  int32_t cy = 0;
  int32_t hx = t;
  int32_t hy = t;
  const TPoint E{FLeftMargin + N->Position.X, FTopMargin + N->Position.Y};
  TPoint A{FLeftMargin + Anc->Position.X, FTopMargin + Anc->Position.Y};
  if (FTreeStyle == tsTraditional && FDisplay.BranchStyle == bsRectangular) {
    // Only the horizontal part belongs to the branch.
    cx = RoundToInt((2.0 * FLeftMargin + Anc->Position.X + N->Position.X) * 0.5);
    // A short branch keeps the tolerance as its half width: from x 100 to 160 it is 30, from 100
    // to 104 it is 6 rather than 2.
    hx = std::max(RoundToInt((N->Position.X - Anc->Position.X) * 0.5), t);
    cy = E.Y;
  } else if (FTreeStyle != tsTraditional || FDisplay.BranchStyle == bsStraight) {
    if (FTreeStyle == tsCircle) {
      // The branch runs along the node's ray from the ancestor's circle.
      const double d = N->Radius - Anc->Radius;
      // Angles turn anticlockwise while screen y grows downwards, hence the plus: at 90 degrees
      // with d = 20 the start lies 20 pixels below the node.
      A = {E.X - RoundToInt(std::cos(N->Angle) * d), E.Y + RoundToInt(std::sin(N->Angle) * d)};
    }
    const int32_t dx = std::abs(E.X - A.X);
    const int32_t dy = std::abs(E.Y - A.Y);
    const TPoint mid = RoundedMid(A, E);
    cx = mid.X;
    cy = mid.Y;
    if (dx > 2 * t && dy > 2 * t) {
      // A point outside this enlarged box keeps the box at the middle of the line with half sizes
      // t, and fails the last test because the line is longer than 2 * t both ways.
      if (std::abs(bx - mid.X) <= RoundToInt(dx * 0.5) + t && std::abs(by - mid.Y) <= RoundToInt(dy * 0.5) + t) {
        // The box follows the point to its foot on the slanted line.
        const double vx = E.X - A.X;
        const double vy = E.Y - A.Y;
        // u is how far along the line the foot lies, 0 at A and 1 at E. From (0,0) to (40,40), the
        // point (24,16) gives u = 0.5 and the foot (20,20), 4 pixels away both ways. The divisor
        // is not 0, as dx and dy both exceed 2 * t here.
        const double u = ((bx - A.X) * vx + (by - A.Y) * vy) / (vx * vx + vy * vy);
        cx = RoundToInt(A.X + u * vx);
        cy = RoundToInt(A.Y + u * vy);
      }
    } else if (dx > 2 * t) {
      hx = RoundToInt(dx * 0.5);
    } else {
      hy = RoundToInt(dy * 0.5);
    }
  } else {
    // Curved branches of the traditional style.
    const int32_t dx = E.X - A.X;
    const int32_t dy = std::abs(E.Y - A.Y);
    const TPoint mid = RoundedMid(A, E);
    // With so little width the curve is treated as an upright bar around the chord's middle. It
    // also keeps dx well above 0 for the divisions in the other case.
    if (dx < 2 * t) {
      cx = mid.X;
      cy = mid.Y;
      hy = std::max(RoundToInt(dy * 0.5), t);
    } else {
      // The curve has no y outside its ends, so the point's x must lie between them before
      // CurvedBranchY is asked.
      if (bx < A.X || bx > E.X) return false;
      TpNode cs = Anc;
      TpNode ce = N;
      CurveEnds(N, cs, ce);
      const TPoint S{FLeftMargin + cs->Position.X, FTopMargin + cs->Position.Y};
      const TPoint F{FLeftMargin + ce->Position.X, FTopMargin + ce->Position.Y};
      cy = RoundToInt(CurvedBranchY(S, F, bx));
      cx = mid.X;
      hx = std::max(RoundToInt(dx * 0.5), t);
      // On a steep curve y changes fast with x, so a fixed height would be hard to hit. With dx
      // 12, dy 120 and t 6, hy becomes 60, then is cut so that the box does not pass the upper or
      // lower end of the branch.
      if (dy / dx >= 5) {
        hy = dy * t / dx;
        const int32_t top = std::min(A.Y, E.Y);
        const int32_t bottom = std::max(A.Y, E.Y);
        hy = std::min({hy, cy - top, bottom - cy});
        hy = std::max(hy, 0);
      }
    }
  }
  return std::abs(by - cy) <= hy && std::abs(bx - cx) <= hx;
}

int32_t TTreeDrawing::GetBranchIndexAtCoords(int32_t X, int32_t Y) const {
  return FirstNodeHitAt(
      X, Y, 1, [&](TpNode n, int32_t bx, int32_t by) { return !SkipsForBranchHit(n) && BranchHit(n, bx, by); });
}

// The early return leaves the focus alone when names cannot be hit at all. After it the old focus
// is gone and OnChange has run, even if no name is found.
bool TTreeDrawing::FocusName(int32_t X, int32_t Y) {
  if (!FTreeLoaded || !GetShowOTUName() || FTreeStyle != tsTraditional) return false;
  int32_t bx = 0;
  int32_t by = 0;
  ClientToBox(X, Y, bx, by);
  ClearFocus();
  if (OnChange) OnChange();
  if (X <= 0 && Y <= 0) return false;
  const TTreeFont& cs = CharStateFont();
  const int32_t csHalf = cs.AbsHeight() / 2;
  const bool showChar = GetShowCharState();
  FocusedNameIndex = 0;
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        // The first name hit is kept; nodes visited after it change nothing.
        if (!n->IsOTU || FocusedNameIndex > 0) return;
        const TNodeAttrib& A = *GetNodeAttrib(n);
        int32_t left = FLeftMargin + n->Position.X;
        int32_t right = left + n->NameSize.X + csHalf;
        // The marker widens the target on both sides, so pressing the marker itself selects the
        // tip.
        if (GetShowOTUMarker() && A.ShowTaxonMarker && GetTaxonMarker(n).Shape != msNone) {
          left -= 5 * A.Font.AbsHeight();
          right += 5 * A.Font.AbsHeight();
        }
        if (showChar) {
          const int32_t w = StrLength(n->CharState, cs);
          left += csHalf - w;
          right += w + csHalf;
        }
        const int32_t h = StrHeight(n->Name, cs);
        const int32_t top = FTopMargin + n->Position.Y - h / 2;
        const int32_t bottom = FTopMargin + n->Position.Y + h / 2;
        if (bx >= left && bx <= right && by >= top && by <= bottom) FocusedNameIndex = n->Index;
      },
      [&](TNode* n) {
        // The walk does not go below a compressed group or a node whose attributes hide names, and
        // it ends its descent once a name is found.
        return FocusedNameIndex == 0 && GetNodeAttrib(n)->ShowTaxonName && !(n->Compressed && !n->IsOTU);
      });
  if (FocusedNameIndex == 0) {
    if (EditBoxVisible()) HideEditBox();
    return false;
  }
  // FFocusedIndex is set first so that the OnNameClick handler can read it. ClickName then calls
  // FocusOnNode, whose ClearFocus sets FocusedNameIndex to 0, so the name index is put back from
  // FFocusedIndex afterwards. A focused name is thus a focused node with FocusedNameIndex set as
  // well.
  FFocusedIndex = FocusedNameIndex;
  ClickName();
  FocusedNameIndex = FFocusedIndex;
  Invalidate();
  return true;
}

bool TTreeDrawing::FocusNode(int64_t X, int64_t Y) {
  if (GetNoOfNodes() == 0) return false;
  if (X < 1 && Y < 1) {
    ClearFocus();
    return false;
  }
  // A miss passes 0, which clears the focus, so the result is then false.
  FocusOnNode(GetNodeIndexAtCoords(static_cast<int32_t>(X), static_cast<int32_t>(Y)));
  if (FNodeFocused) {
    if (EditBoxVisible()) HideEditBox();
    Invalidate();
  }
  return FNodeFocused;
}

bool TTreeDrawing::FocusBranch(int32_t X, int32_t Y) {
  if (GetNoOfNodes() == 0) return false;
  if (X <= 0 && Y <= 0) {
    ClearFocus();
    return false;
  }
  const int32_t index = GetBranchIndexAtCoords(X, Y);
  FocusOnBranch(index);
  if (index > 0 && FBranchFocused) {
    int32_t bx = 0;
    int32_t by = 0;
    ClientToBox(X, Y, bx, by);
    // Taken back to the coordinates of node positions, without the margins, as FocusOnBranch
    // stores its midpoint.
    FocusedPoint = {bx - FLeftMargin, by - FTopMargin};
    if (EditBoxVisible()) HideEditBox();
    Invalidate();
  }
  return FBranchFocused;
}

bool TTreeDrawing::FocusOnPoint(TPoint P) {
  // The order decides between overlapping targets: a name before a node, a node before a branch, a
  // branch before a time label. Evaluation stops at the first that takes the focus, so a later
  // test cannot clear it again.
  return FocusName(P.X, P.Y) || FocusNode(P.X, P.Y) || FocusBranch(P.X, P.Y) || FocusTime(P.X, P.Y);
}

// ---- queries ----

bool TTreeDrawing::IsFocusedOnRoot() const { return FRoot && FFocusedIndex == FRoot->Index; }

bool TTreeDrawing::FocusedOnOTUNode() const { return FNodeFocused && FFocusedIndex >= 1 && FFocusedIndex <= FNoOfOTUs; }

bool TTreeDrawing::FocusedOnOTUBranch() const {
  return FBranchFocused && FFocusedIndex >= 1 && FFocusedIndex <= FNoOfOTUs;
}

bool TTreeDrawing::FocusedOnOutgroup() const {
  TpNode n = GetNode(FFocusedIndex);
  return (FNodeFocused || FBranchFocused) && n && n->Outgroup;
}

bool TTreeDrawing::FocusedOnGeneDup() const {
  TpNode n = GetNode(FFocusedIndex);
  return FNodeFocused && n && n->IsGeneDup;
}

bool TTreeDrawing::FocusedOnSpeciation() const {
  TpNode n = GetNode(FFocusedIndex);
  return FNodeFocused && n && n->IsSpeciation;
}

// Goes by FFocusedIndex alone, so a node focus and a branch focus answer alike.
bool TTreeDrawing::FocusedOnCalibratedNode() const {
  return !CalibratedNodeIndices.empty() && FFocusedIndex > 0 &&
         std::find(CalibratedNodeIndices.begin(), CalibratedNodeIndices.end(), FFocusedIndex) !=
             CalibratedNodeIndices.end();
}

bool TTreeDrawing::FocusedOTUHasChronoraData() const {
  return FFocusedIndex >= 1 && FFocusedIndex <= FNoOfOTUs && FNode[static_cast<size_t>(FFocusedIndex)]->ChronoraData;
}

// ---- mouse and keys ----

bool TTreeDrawing::MouseDownAt(int32_t X, int32_t Y, bool LeftButton, bool& TakeKeyboardFocus) {
  TakeKeyboardFocus = false;
  if (FormIsClosing) return false;
  if (!ShowSelection) return true;
  // Another button does not reach FocusOnPoint, so the focus stays as it was.
  const bool baseHandling = !LeftButton || !FocusOnPoint(TPoint{X, Y});
  TakeKeyboardFocus = FNodeFocused || FBranchFocused || FTimeFocused;
  return baseHandling;
}

TDblClickAction TTreeDrawing::DblClickAction() const {
  if (FormIsClosing) return dcaNone;
  // DblClickNotifyOnly is tested before the edit rights, so it overrides both; a name is tested
  // before a time.
  if (DblClickNotifyOnly) return dcaNotify;
  if (AllowNameEdit && NameFocused()) return dcaEditName;
  if (AllowTimeEdit && FFocusedTimeIndex > 0) return dcaEditTime;
  return dcaNotify;
}

void TTreeDrawing::DblClick() {
  switch (DblClickAction()) {
    case dcaEditName:
      StartUserEditingName();
      break;
    case dcaEditTime:
      StartUserEditingTime();
      break;
    case dcaNotify:
      if (OnDblClickNotify) OnDblClickNotify();
      break;
    case dcaNone:
      break;
  }
}

void TTreeDrawing::ClickName() {
  // The handler runs first and may change FocusedNameIndex, so the index is read again after it.
  if (OnNameClick) OnNameClick();
  if (FocusedNameIndex > 0) FocusOnNode(FocusedNameIndex);
}

// True means the key was dealt with. While the form closes each key is swallowed; without a focus,
// or with a modifier held, the key is left to others.
bool TTreeDrawing::KeyDown(TTreeKey Key, bool ModifierHeld) {
  if (FormIsClosing) return true;
  if (FFocusedIndex < 1 || ModifierHeld) return false;
  TpNode N = GetNode(FFocusedIndex);
  if (!N) return false;
  // Follows the first or the second children through hidden inner nodes to the first visible node
  // or tip.
  auto firstVisibleDown = [](TpNode c, bool First) {
    while (c->Hidden && !c->IsOTU) c = First ? c->Des1 : c->Des2;
    return c;
  };
  // Read before the switch because the focus setters change the flag. Movement alternates between
  // nodes and branches: Left goes from a node to its branch, and a second Left to the ancestor.
  const bool branch = FBranchFocused;
  switch (Key) {
    case tkHome:
      FocusOnRoot();
      break;
    case tkLeft:
      if (!branch) {
        FocusOnBranch(N->Index);
      } else if (N->Anc) {
        TpNode a = N->Anc;
        while (a->Hidden && a->Anc) a = a->Anc;
        FocusOnNode(a->Index);
      }
      break;
    case tkUp:
    case tkDown:
      if (branch)
        FocusOnNode(N->Index);
      else if (!N->IsOTU && !N->Compressed && N->Des1)
        FocusOnBranch(firstVisibleDown(Key == tkUp ? N->Des1 : N->Des2, Key == tkUp)->Index);
      break;
    case tkRight:
      if (branch) FocusOnNode(N->Index);
      break;
    case tkOther:
      break;
  }
  Invalidate();
  return true;
}

// ---- label positions and scrolling ----

TRect TTreeDrawing::NodeCoords(int32_t Index) const {
  TpNode n = GetNode(Index);
  if (!n) return TRect{};
  const TNodeAttrib& A = *GetNodeAttrib(n);
  const bool corners = n->Compressed && !n->IsOTU && n->Des1;
  int32_t x =
      FLeftMargin + (corners ? n->Des1->Position.X : n->Position.X) + StrLength(" ", A.Font) + A.GetLineWidth() / 2;
  if (GetTaxonMarker(n).Shape != msNone) x += 5 * A.Font.AbsHeight();
  if (GetShowCharState()) x += StrLength(n->CharState, CharStateFont()) + CharStateFont().AbsHeight() / 2;
  const int32_t y = (corners ? (n->Des1->Position.Y + n->Des2->Position.Y) / 2 : n->Position.Y) + FTopMargin -
                    std::abs(OTU_Font().Height() / 2);
  return TRect{x, y, x, y};
}

void TTreeDrawing::BringOTUNameIntoView(const std::string& Name) {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
    // With duplicate names the tip with the lowest number is brought into view.
    if (FNode[static_cast<size_t>(i)]->Name != Name) continue;
    const TRect p = NodeCoords(i);
    // Each axis is judged by itself: one that already shows the label keeps its scroll position,
    // the other scrolls to the label.
    const int32_t tx = XCoordInView(p.Left) ? FScrollX : p.Left;
    const int32_t ty = YCoordInView(p.Top) ? FScrollY : p.Top;
    if (!IsVisible(TPoint{tx, ty})) ScrollTo(tx, ty);
    Invalidate();
    return;
  }
}

bool TTreeDrawing::PointNearRect(const TRect& R, TPoint P) {
  // Left and top reach 200 pixels outwards but not below 0: a left edge of 150 gives 0, one of 350
  // gives 150.
  const int32_t left = std::max(0, R.Left - 200);
  const int32_t top = std::max(0, R.Top - 200);
  return P.X >= left && P.X < R.Right + 200 && P.Y >= top && P.Y < R.Bottom + 200;
}

// ---- the focus mark ----

void TTreeDrawing::DrawFocus() {
  // Marks belong to the window, so a drawing made for another target carries none.
  if (FDrawingTarget != tdtCanvas || !FTreeLoaded || FFocusedIndex == 0 || FTimeFocused) return;
  TpNode n = GetNode(FFocusedIndex);
  if (!n || n->Hidden) return;
  if (!FPass.InPaint) {
    // Marks are drawn by the paint; outside it the view is only invalidated.
    Invalidate();
    return;
  }
  // The paint goes on with the same canvas after the mark, so its pen and brush are put back at
  // the end.
  const TTreePen savedPen = FCanvas->Pen;
  const TTreeBrush savedBrush = FCanvas->Brush;
  FCanvas->Pen = TTreePen{psSolid, 3, FocusMarkColor, pecSquare, pjsMiter, pmCopy};
  FCanvas->Brush.Style = bsClear;
  // With a pen 2 wide and a scale of 1.5, c goes from 8 to 12, and a branch band gets 9 to each
  // side.
  int32_t c = BranchPen.Width / 2 + 7;
  const double factor = ScreenScalingFactor();
  if (factor > 1) c = RoundToInt(c * factor);
  if (FNodeFocused)
    DrawFocusedNode(n, c);
  else if (FBranchFocused)
    DrawFocusedBranch(n, c - 3);
  FCanvas->Pen = savedPen;
  FCanvas->Brush = savedBrush;
}

void TTreeDrawing::DrawFocusedNode(TpNode n, int32_t c) {
  const int32_t x = FLeftMargin + n->Position.X;
  const int32_t y = FTopMargin + n->Position.Y;
  // A diamond whose corners lie c + 1 from the node.
  const TPoint pts[4] = {ToClient(x, y - c - 1), ToClient(x + c + 1, y), ToClient(x, y + c + 1),
                         ToClient(x - c - 1, y)};
  MPolygon(pts);
}

void TTreeDrawing::DrawFocusBand(TPoint A, TPoint E, int32_t C, TpNode Node) {
  const double dx = E.X - A.X;
  const double dy = E.Y - A.Y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // (ox, oy) is C long and at right angles to the line. From (0,0) to (30,40) with C = 5 it is
  // (-4, 3), and the band's sides run 5 pixels away on either side. A line without length has no
  // direction; a horizontal offset is used and nothing is divided by 0.
  const int32_t ox = len > 0 ? RoundToInt(-dy / len * C) : C;
  const int32_t oy = len > 0 ? RoundToInt(dx / len * C) : 0;
  if (Node) Node->HitOffset = ox;
  const TPoint pts[4] = {ToClient(A.X + ox, A.Y + oy), ToClient(E.X + ox, E.Y + oy), ToClient(E.X - ox, E.Y - oy),
                         ToClient(A.X - ox, A.Y - oy)};
  MPolygon(pts);
}

// The shape follows the style: a band along the ray in the circle, a box in the rectangular style,
// a slanted band for straight branches, and a shifted curve for curved ones. The root has no
// ancestor and is handled apart in each style.
void TTreeDrawing::DrawFocusedBranch(TpNode n, int32_t C) {
  const int32_t lm = FLeftMargin;
  const int32_t tm = FTopMargin;
  const int32_t x = lm + n->Position.X;
  const int32_t y = tm + n->Position.Y;
  auto rect = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    const TPoint pts[4] = {ToClient(l, t), ToClient(r, t), ToClient(r, b), ToClient(l, b)};
    MPolygon(pts);
  };
  TpNode A = n->Anc;
  if (FTreeStyle == tsCircle) {
    if (A) {
      const double d = n->Radius - A->Radius;
      const TPoint start{x - RoundToInt(std::cos(n->Angle) * d), y + RoundToInt(std::sin(n->Angle) * d)};
      DrawFocusBand(start, TPoint{x, y}, C, n);
    } else if (IsRooted && ShowRoot) {
      // The root's own stub is marked over 100 pixels along its ray, as there is no ancestor to
      // measure from.
      const TPoint start{x - RoundToInt(100 * std::cos(n->Angle)), y + RoundToInt(100 * std::sin(n->Angle))};
      DrawFocusBand(start, TPoint{x, y}, C, n);
    } else if (n->Des1) {
      // Two arcs around the root's circle, between the first nodes off it.
      auto firstOff = [n](bool First) {
        TpNode c = First ? n->Des1 : n->Des2;
        while (!c->IsLeafLike() && c->Radius == n->Radius && (First ? c->Des1 : c->Des2)) c = First ? c->Des1 : c->Des2;
        return c;
      };
      const double a1 = firstOff(true)->Angle;
      const double a2 = firstOff(false)->Angle;
      // Angles are passed in sixteenths of a degree: a quarter turn is 1440. The sweep is taken
      // from the two rounded ends, so the arc stops at the rounded second angle.
      const int32_t start = RoundToInt(a1 * 16 * 180 / Pi);
      const int32_t sweep = RoundToInt(a2 * 16 * 180 / Pi) - start;
      const int32_t cx = lm + FLayout.CenterX;
      const int32_t cy = tm + FLayout.CenterY;
      const double r = n->Radius;
      for (const double rr : {r + C, r - C}) {
        const int32_t ri = RoundToInt(rr);
        const TPoint tl = ToClient(cx - ri, cy - ri);
        const TPoint br = ToClient(cx + ri, cy + ri);
        MDrawArc(tl.X, tl.Y, br.X, br.Y, start, sweep);
      }
      // Two short lines join the inner and the outer arc at each end and close the outline.
      for (const double a : {a1, a2}) {
        const TPoint p1 = ToClient(cx + RoundToInt((r + C) * std::cos(a)), cy - RoundToInt((r + C) * std::sin(a)));
        const TPoint p2 = ToClient(cx + RoundToInt((r - C) * std::cos(a)), cy - RoundToInt((r - C) * std::sin(a)));
        DrawLine(p1, p2);
      }
    }
    return;
  }
  if (!A) {
    // The root: only reachable by setting the focus fields directly.
    if (IsRooted && ShowRoot) {
      rect(lm - 25 - C, y - C, x + C, y + C);
    } else if (FTreeStyle == tsRadiation || FDisplay.BranchStyle != bsRectangular) {
      rect(x - C, y - C, x + C, y + C);
    } else if (n->Des1) {
      auto firstOff = [n](bool First) {
        TpNode c = First ? n->Des1 : n->Des2;
        while (!c->IsOTU && c->Position.X == n->Position.X) c = First ? c->Des1 : c->Des2;
        return c;
      };
      // The root is marked along its upright line, from the first node to the right of it on the
      // upper side to the first on the lower side.
      rect(x - C, tm + firstOff(true)->Position.Y - C, x + C, tm + firstOff(false)->Position.Y + C);
    }
    return;
  }
  const TPoint from{lm + A->Position.X, tm + A->Position.Y};
  const TPoint to{x, y};
  if (FTreeStyle == tsTraditional && FDisplay.BranchStyle == bsRectangular) {
    rect(lm + A->Position.X - C, y - C, x + C, y + C);
    return;
  }
  const int32_t dx = to.X - from.X;
  const int32_t dy = std::abs(to.Y - from.Y);
  // Where the branch is narrower or flatter than the band is wide, the curve would fold over
  // itself, so a straight band is drawn. It also ensures that len is not 0 below.
  if (FTreeStyle == tsRadiation || FDisplay.BranchStyle == bsStraight || dy < C || dx < C) {
    DrawFocusBand(from, to, C, n);
    return;
  }
  // A curved branch: the curve shifted across the chord by +C and -C.
  const int32_t segments = std::clamp(static_cast<int32_t>(std::ceil(3.0 * dx / 25)), 3, 15);
  const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(to.Y - from.Y) * (to.Y - from.Y));
  const double px = -(to.Y - from.Y) / len;
  const double py = dx / len;
  for (const int32_t side : {1, -1}) {
    // A Bezier chain needs its start and three points for each segment, hence 3 * segments + 1: 37
    // points for 12 segments.
    std::vector<TPoint> pts(static_cast<size_t>(3 * segments + 1));
    for (int32_t i = 0; i <= 3 * segments; ++i) {
      const double cxv = from.X + static_cast<double>(i) * dx / (3 * segments);
      // The two ends are taken as they are, so rounding in the arc formula cannot pull the outline
      // off the nodes.
      const double cyv = i == 0 ? from.Y : (i == 3 * segments ? to.Y : CurvedBranchY(from, to, cxv));
      pts[static_cast<size_t>(i)] = ToClient(RoundToInt(cxv + side * C * px), RoundToInt(cyv + side * C * py));
    }
    MPolyBezier(pts, 3 * segments + 1, false, true);
  }
  // The curves are open, so a line across the branch at each end closes the outline.
  for (const TPoint& e : {from, to})
    DrawLine(ToClient(RoundToInt(e.X + C * px), RoundToInt(e.Y + C * py)),
             ToClient(RoundToInt(e.X - C * px), RoundToInt(e.Y - C * py)));
}

}  // namespace zova
