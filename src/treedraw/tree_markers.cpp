// Node markers: whether a taxon marker is shown, the room it takes beside a
// name, the marker passes of the traditional and radial styles, the gene
// duplication and speciation markers, and the shape primitives.

#include <cmath>
#include <numbers>

#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_walk.h"

namespace zova {

namespace {

// Half the side of a square times Sqrt2 is the distance from its centre to a corner, which
// DrawSquare needs.
const double Sqrt2 = std::sqrt(2.0);
// Sets the half side of a diamond to H / Sqrt6: a font height of 24 gives 9.8, rounded to 10.
const double Sqrt6 = std::sqrt(6.0);

// Picks the brush in DrawOneMarker. An open shape left out of this list would be filled with the
// marker colour.
bool IsOpenShape(TNodeMarkerShape s) {
  return s == msOpenCircle || s == msOpenSquare || s == msOpenUpTriangle || s == msOpenDownTriangle ||
         s == msOpenDiamond;
}

}  // namespace

// Tips and compressed nodes can have a taxon marker; an uncompressed inner node gets msNone. A
// node without an attribute of its own is first checked against its group, whose marker must be
// equivalent to the node's and switched on. If that fails, the attribute in force decides.
TNodeMarker TTreeDrawing::GetTaxonMarker(TpNode Node) const {
  const TNodeMarker none{msNone, 0};
  if (!Node || !(Node->Index <= FNoOfOTUs || Node->Compressed) || Node->Marker.Shape == msNone) return none;
  if (FDisplay.UseGroupAttrib && Node->AttrIndex < 0 && Node->GroupAttrIndex >= 0 &&
      Node->GroupAttrIndex < GroupAttrib.Count()) {
    const TNodeAttrib& g = *GroupAttrib[Node->GroupAttrIndex];
    if (g.ShowTaxonMarker && EquivalentMarkers(g.Marker, Node->Marker)) return Node->Marker;
  }
  // A negative AttrIndex means the attribute is inherited, so the walk climbs to the nearest
  // ancestor that has one. It can end at the root with the index still negative, which the range
  // test below turns into msNone.
  TpNode n = Node;
  while (n->AttrIndex < 0 && n->Anc) n = n->Anc;
  if (n->AttrIndex >= 0 && n->AttrIndex < AttribList.Count() && AttribList[n->AttrIndex]->ShowTaxonMarker)
    return Node->Marker;
  return none;
}

// Returns the same size that DrawOneMarker passes on as R, so the two switches must change
// together. For a font height of 24 a circle gives 6, a diamond 10, and a square or triangle 12.
int32_t TTreeDrawing::GetMarkerWidth(TpNode Node) const {
  const TNodeMarker m = GetTaxonMarker(Node);
  if (m.Shape == msNone) return 0;
  const TNodeAttrib& a = *GetNodeAttrib(Node);
  const int32_t H = (Node->IsOTU && !Node->Compressed) ? a.Font.AbsHeight() : a.CaptionFont.AbsHeight();
  switch (m.Shape) {
    case msOpenCircle:
    case msFilledCircle:
      return H / 4;
    case msOpenDiamond:
    case msFilledDiamond:
      return RoundToInt(H / Sqrt6);
    case msNone:
      return 0;
    default:
      return H / 2;
  }
}

// H is the font height that the marker scales with. FillBrush and FOpenBrush are shared state and
// must be set for this node before the call. Angle counts only when Radial is true.
void TTreeDrawing::DrawOneMarker(int32_t X, int32_t Y, TNodeMarkerShape Shape, int32_t H, const TTreePen& Pen,
                                 bool Radial, double Angle) {
  const TTreeBrush& brush = IsOpenShape(Shape) ? FOpenBrush : FillBrush;
  switch (Shape) {
    case msOpenCircle:
    case msFilledCircle:
      DrawCircle(X, Y, H / 4, Pen, brush);
      break;
    case msOpenSquare:
    case msFilledSquare:
      DrawSquare(X, Y, H / 2, Radial ? Angle : 0.0, Pen, brush);
      break;
    case msOpenUpTriangle:
    case msFilledUpTriangle:
      // The upright triangle is moved down by H / 6 to centre its height on Y. With H = 24, R is
      // 12 and the shift 4: the tip lies at Y + 4 - 16 = Y - 12 and the base at Y + 4 + 8 = Y +
      // 12, the same span as the square.
      if (Radial)
        DrawTriangle(X, Y, H / 2, Angle - Pi / 2, Pen, brush);
      else
        DrawTriangle(X, Y + RoundToInt(H / 6.0), H / 2, -Pi / 2, Pen, brush);
      break;
    case msOpenDownTriangle:
    case msFilledDownTriangle:
      if (Radial)
        DrawTriangle(X, Y, H / 2, Angle + Pi / 2, Pen, brush);
      else
        DrawTriangle(X, Y - RoundToInt(H / 6.0), H / 2, Pi / 2, Pen, brush);
      break;
    case msOpenDiamond:
    case msFilledDiamond:
      // A diamond is a square turned by a further 45 degrees.
      DrawSquare(X, Y, RoundToInt(H / Sqrt6), (Radial ? Angle : 0.0) + Pi / 4, Pen, brush);
      break;
    case msNone:
      break;
  }
}

void TTreeDrawing::DrawMarker() {
  // Font and brush are set before the GetHasMarkers test, so the canvas is left in this state even
  // when no marker is drawn.
  FCanvas->Font = CharStateFont();
  FCanvas->Brush.Style = bsClear;
  if (!GetHasMarkers()) return;
  const bool showChar = GetShowCharState();
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        if (n->Marker.Shape == msNone || !NeedsPainting(n)) return;
        const TNodeAttrib& a = *GetNodeAttrib(n);
        const bool leaf = n->IsLeafLike();
        // Tips and compressed clusters follow the taxon marker rules, other inner nodes the
        // ShowNodeMarker switch of their attribute.
        if (leaf ? GetTaxonMarker(n).Shape == msNone : !a.ShowNodeMarker) return;
        // Event nodes belong to DrawGeneDupMarker. Their user marker is skipped here even when the
        // event markers are switched off.
        if (IsGeneDups && (n->IsGeneDup || n->IsSpeciation)) return;
        const TTreeFont& deciding = (n->IsOTU && !n->Compressed) ? a.Font : a.CaptionFont;
        const int32_t H = deciding.AbsHeight();
        // Integer division truncates: H = 24 gives a pen width of 2, or 5 for a bold font, and a
        // plain font below 9 gives 0.
        int32_t pw = deciding.IsBold() ? (2 * H) / 9 : H / 9;
        if (n->Marker.Shape == msOpenDiamond && n->IsSpeciation) pw *= 2;
        UpdatePen(FMarkerPen, psSolid, pw, n->Marker.Color, pecSquare, pjsMiter);
        UpdateBrush(FillBrush, bsSolid, n->Marker.Color);
        UpdateBrush(FOpenBrush, bsSolid, 0xFFFFFF);
        int32_t x = n->Position.X;
        int32_t y = n->Position.Y;
        if (leaf) {
          // The marker's centre sits two line widths plus one font height right of the tip, 28 for
          // a line width of 2 and H = 24. A character state drawn at the tip pushes it further
          // out.
          int32_t o = 2 * GetLineWidth(n) + H;
          if (n->IsOTU && showChar) o += TextWidth(n->CharState) + 2 * CharStateFont().AbsHeight();
          // A compressed inner node is placed by its two children, so both must exist. In the
          // topology layout its own X is used instead, while Y stays midway between the children.
          const bool corners = n->Compressed && !n->IsOTU;
          x = o + (corners && !FLayout.TopologyLayout ? n->Des1->Position.X : n->Position.X);
          if (corners) y = (n->Des1->Position.Y + n->Des2->Position.Y) / 2;
        }
        const TPoint c = ToClient(FLeftMargin + x, FTopMargin + y);
        DrawOneMarker(c.X, c.Y, n->Marker.Shape, H, FMarkerPen, false, 0.0);
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

void TTreeDrawing::DrawMarkerAngle() {
  if (!GetHasMarkers()) return;
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        if (!NeedsPainting(n)) return;
        // Since GetTaxonMarker gives msNone for uncompressed inner nodes, this pass draws no
        // markers on them.
        const TNodeMarker m = GetTaxonMarker(n);
        if (m.Shape == msNone) return;
        const TNodeAttrib& a = *GetNodeAttrib(n);
        const int32_t H = (n->IsOTU && !n->Compressed) ? a.Font.AbsHeight() : a.CaptionFont.AbsHeight();
        const int32_t pw = a.Font.IsBold() ? (2 * H) / 9 : H / 9;
        UpdatePen(FMarkerPen, psSolid, pw, m.Color, pecRound, pjsMiter);
        UpdateBrush(FillBrush, bsSolid, m.Color);
        UpdateBrush(FOpenBrush, bsSolid, 0xFFFFFF);
        const double o = 2 * GetLineWidth(n) + H;
        const double t = n->Angle;
        int32_t x = n->Position.X;
        int32_t y = n->Position.Y;
        if (n->Compressed && !n->IsOTU) {
          x = (n->Des1->Position.X + n->Des2->Position.X) / 2;
          y = (n->Des1->Position.Y + n->Des2->Position.Y) / 2;
        }
        // The offset follows the branch direction. Y is subtracted because angles run
        // counterclockwise while y grows downward: with o = 28 and t = Pi / 2 the marker moves 28
        // up.
        x += RoundToInt(std::cos(t) * o);
        y -= RoundToInt(std::sin(t) * o);
        const TPoint c = ToClient(FLeftMargin + x, FTopMargin + y);
        DrawOneMarker(c.X, c.Y, m.Shape, H, FMarkerPen, true, t);
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

void TTreeDrawing::DrawGeneDupMarker() {
  FCanvas->Font = CharStateFont();
  FCanvas->Brush.Style = bsClear;
  if (!ShowGeneDupMarkers && !ShowSpeciationMarkers) return;
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        if (n->IsOTU || !NeedsPainting(n)) return;
        const bool dup = n->IsGeneDup && ShowGeneDupMarkers;
        // A duplication takes precedence: a node flagged as both never gets the speciation
        // diamond, even with ShowGeneDupMarkers off.
        const bool speciation = !n->IsGeneDup && n->IsSpeciation && ShowSpeciationMarkers;
        if (!dup && !speciation) return;
        // The event's diamond is drawn from a marker of its own: the node's
        // user marker stays as it was.
        const TNodeMarker m = dup ? TNodeMarker{msFilledDiamond, 0xFF0000} : TNodeMarker{msOpenDiamond, 0x0000FF};
        const TTreeFont& f = GetNodeAttrib(n)->CaptionFont;
        const int32_t H = f.AbsHeight();
        // One is added so that small fonts still give a visible width: H = 24 in a plain font
        // gives 3, doubled to 6 for a speciation.
        int32_t pw = f.IsBold() ? (2 * H) / 9 + 1 : H / 9 + 1;
        if (speciation) pw *= 2;
        UpdatePen(FMarkerPen, psSolid, pw, m.Color, pecRound, pjsMiter);
        FCanvas->Pen = FMarkerPen;
        UpdateBrush(FillBrush, bsSolid, m.Color);
        UpdateBrush(FOpenBrush, bsSolid, 0xFFFFFF);
        const TPoint c = ToClient(FLeftMargin + n->Position.X, FTopMargin + n->Position.Y);
        DrawSquare(c.X, c.Y, RoundToInt(H / Sqrt6), Pi / 4, FMarkerPen, speciation ? FOpenBrush : FillBrush);
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

void TTreeDrawing::DrawCircle(int32_t X, int32_t Y, int32_t R, const TTreePen& Pen, const TTreeBrush& Brush) {
  FCanvas->Pen = Pen;
  FCanvas->Brush = Brush;
  // The box reaches R + 4 from the centre on each side, so R = 6 gives a box 20 across.
  MDrawCircle(TRect{X - R - 4, Y - R - 4, X + R + 4, Y + R + 4});
}

void TTreeDrawing::DrawSquare(int32_t X, int32_t Y, int32_t R, double Angle, const TTreePen& Pen,
                              const TTreeBrush& Brush) {
  FCanvas->Pen = Pen;
  FCanvas->Brush = Brush;
  TPoint pts[4];
  // The corners lie on the diagonals at Sqrt2 * R, which makes R half the side. At Angle 0 and R =
  // 10 the first corner is (X + 10, Y - 10); at Pi / 4 it is (X, Y - 14), straight above the
  // centre.
  const double angles[4] = {Angle + Pi / 4, Angle + 3 * Pi / 4, Angle - 3 * Pi / 4, Angle - Pi / 4};
  for (int k = 0; k < 4; ++k)
    pts[k] = {RoundToInt(X + Sqrt2 * R * std::cos(angles[k])), RoundToInt(Y - Sqrt2 * R * std::sin(angles[k]))};
  MPolygon(pts);
}

void TTreeDrawing::DrawTriangle(int32_t X, int32_t Y, int32_t R, double Angle, const TTreePen& Pen,
                                const TTreeBrush& Brush) {
  FCanvas->Pen = Pen;
  FCanvas->Brush = Brush;
  TPoint pts[3];
  // The middle corner points away from Angle, which is why an upward triangle is requested with
  // -Pi / 2. With R = 12 that corner lies 16 above Y and the other two 8 below it, 14 to either
  // side.
  const double angles[3] = {Angle + Pi / 3, Angle + Pi, Angle - Pi / 3};
  for (int k = 0; k < 3; ++k)
    pts[k] = {RoundToInt(X + R * (1.0 / 3 * std::cos(Angle) + 4.0 / 3 * std::cos(angles[k]))),
              RoundToInt(Y - 4.0 / 3 * R * std::sin(angles[k]))};
  MPolygon(pts);
}

}  // namespace zova
