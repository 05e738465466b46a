// Decorations the branch pass hands over: the shape of a compressed
// cluster, the bracket and caption of a subtree or group, a subtree's
// picture, and the dotted lines that lead to names aligned in one column.
// Captions and pictures go into the caption rectangle the placement of the
// attributes left in the node (box coordinates without the margins).

#include <fmt/format.h>

#include <cmath>

#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"

namespace zova {

void TTreeDrawing::DrawCompressedArea(TpNode Node, TNodeAttrib& Attrib) {
  if (!Node->Des1 || !Node->Des2) return;
  FCanvas->Pen = FEdgePen;
  FCanvas->Brush.Color = FCanvas->Pen.Color;
  FCanvas->Brush.Style = Attrib.GetFillStyle();
  const int32_t w = Attrib.GetLineWidth();
  const int32_t x = FLeftMargin + Node->Position.X;
  const int32_t y = FTopMargin + Node->Position.Y;
  const TPoint pts[4] = {ToClient(x, y + w), ToClient(x, y - w),
                         ToClient(FLeftMargin + Node->Des1->Position.X, FTopMargin + Node->Des1->Position.Y),
                         ToClient(FLeftMargin + Node->Des2->Position.X, FTopMargin + Node->Des2->Position.Y)};
  MPolygon(pts);
}

void TTreeDrawing::DrawCompressedAreaRadiation(TpNode Node, TNodeAttrib& /*Attrib*/) {
  if (!Node->Des1 || !Node->Des2) return;
  FCanvas->Pen = FEdgePen;
  // Filled in the colour of the cluster's lines, as the traditional style does.
  FCanvas->Brush.Color = FCanvas->Pen.Color;
  FCanvas->Brush.Style = GetNodeAttrib(Node)->GetFillStyle();
  const int32_t w = FPass.CurAttrib ? FPass.CurAttrib->GetLineWidth() : 1;
  const double t = Node->Angle;
  const int32_t sx = RoundToInt(std::sin(t) * w);
  const int32_t cy = RoundToInt(std::cos(t) * w);
  const int32_t x = FLeftMargin + Node->Position.X;
  const int32_t y = FTopMargin + Node->Position.Y;
  const TPoint pts[4] = {ToClient(x + sx, y + cy), ToClient(x - sx, y - cy),
                         ToClient(FLeftMargin + Node->Des1->Position.X, FTopMargin + Node->Des1->Position.Y),
                         ToClient(FLeftMargin + Node->Des2->Position.X, FTopMargin + Node->Des2->Position.Y)};
  MPolygon(pts);
}

void TTreeDrawing::DrawCaption(TpNode Node, TNodeAttrib& Attrib) {
  const TRect R{Node->CaptionRect.Left + FLeftMargin, Node->CaptionRect.Top + FTopMargin,
                Node->CaptionRect.Right + FLeftMargin, Node->CaptionRect.Bottom + FTopMargin};
  FCanvas->Font = Attrib.CaptionFont;
  int32_t H = Attrib.CaptionFont.AbsHeight();
  if (!Attrib.Caption.empty()) H = TextHeight(Attrib.Caption);
  const int32_t S = R.Bottom - R.Top;
  const int32_t MID = RoundToInt((R.Top + R.Bottom) / 2.0);
  FCanvas->Pen = ScalePen;
  FCanvas->Brush.Style = bsClear;
  int32_t X = R.Left;
  int32_t IDW = 0;
  if (FDisplay.ShowNodeIds) IDW = TextWidth(fmt::format("({})", Node->Index));
  if (Attrib.ShowBracket) {
    const int32_t bw = Attrib.GetBracketLineWidth();
    FCanvas->Pen.Width = bw;
    FCanvas->Pen.Color = Attrib.GetBracketLineColor();
    X += 2 * bw;
    if (Attrib.BracketStyle == brsSquare) {
      const int32_t B = R.Left + bw;
      const int32_t third = RoundToInt(H / 3.0);
      const TPoint pts[4] = {ToClient(B, R.Top), ToClient(B + third, R.Top), ToClient(B + third, R.Bottom),
                             ToClient(B, R.Bottom)};
      MPolyline(pts);
    } else if (Attrib.BracketStyle == brsLine) {
      const int32_t lx = R.Left + bw + IDW + RoundToInt(H / 3.0);
      DrawLine(ToClient(lx, R.Top), ToClient(lx, R.Bottom));
    }
  }
  if (!Attrib.ShowLabel()) return;
  const bool picture = Attrib.IsImage() && Attrib.ShowImage;
  const int32_t PW = picture ? Attrib.Bitmap.Width : 0;
  const int32_t PH = picture ? Attrib.Bitmap.Height : 0;
  int32_t Y = 0;
  if (!picture) {
    X += H;
    Y = MID - RoundToInt(H / 2.0);
    if (S == H) Y -= RoundToInt((2 * FCanvas->Pen.Width + S - TextHeight(Attrib.Caption)) / 2.0);
  } else {
    switch (Attrib.GraphicAlign) {
      case gaLeft:
        X += 2 * H + PW;
        Y = MID - RoundToInt(H / 2.0);
        break;
      case gaRight:
        X += H;
        Y = MID - RoundToInt(H / 2.0);
        break;
      case gaTop:
      case gaBottom:
        X += Node->NameSize.X < PW ? H + RoundToInt(PW / 2.0) - RoundToInt(Node->NameSize.X / 2.0) : H;
        if (Attrib.GraphicAlign == gaTop)
          Y = S < H + PH ? R.Top + PH + H : MID + RoundToInt(PH / 2.0) + H;
        else
          Y = S < PH + H ? R.Top + H : MID - RoundToInt(PH / 2.0);
        break;
    }
  }
  const TPoint at = ToClient(X, Y);
  MTextOut(at.X, at.Y, Attrib.Caption, 0);
}

void TTreeDrawing::DrawBitmap(TpNode Node, TNodeAttrib& Attrib) {
  if (Attrib.Bitmap.Empty()) return;
  const TRect R{Node->CaptionRect.Left + FLeftMargin, Node->CaptionRect.Top + FTopMargin,
                Node->CaptionRect.Right + FLeftMargin, Node->CaptionRect.Bottom + FTopMargin};
  const int32_t PW = Attrib.Bitmap.Width;
  const int32_t PH = Attrib.Bitmap.Height;
  const int32_t S = R.Bottom - R.Top;
  const int32_t MID = RoundToInt((R.Top + R.Bottom) / 2.0);
  const int32_t F = Attrib.CaptionFont.AbsHeight();
  int32_t X = R.Left;
  if (!Attrib.IsCompressed() && Attrib.ShowBracket) X += 2 * Attrib.GetBracketLineWidth();
  const bool label = Attrib.ShowLabel();
  if (!label || Attrib.GraphicAlign == gaLeft)
    X += F;
  else if (Attrib.GraphicAlign == gaRight)
    X += Node->NameSize.X + F;
  else if (PW < Node->NameSize.X)
    X += RoundToInt((Node->NameSize.X - PW) / 2.0);
  if (Attrib.IsCompressed() && Attrib.ShowTaxonMarker && Attrib.Marker.Shape != msNone) X += F;
  int32_t Y;
  if (Node->IsOTU || Node->Compressed) {
    Y = S < PH ? R.Top : FTopMargin + Node->Position.Y - RoundToInt(PH / 2.0);
  } else if (!label || Attrib.GraphicAlign == gaLeft || Attrib.GraphicAlign == gaRight) {
    Y = S < PH ? R.Top : MID - RoundToInt(PH / 2.0);
  } else if (Attrib.GraphicAlign == gaTop) {
    Y = S < PH + F ? R.Top : MID - (PH + F);
  } else {
    Y = S < PH + F ? R.Top + F : MID - PH + F;
  }
  const TPoint at = ToClient(X, Y);
  MDrawImage(at.X, at.Y, Attrib.Bitmap);
}

void TTreeDrawing::DrawExtendedLinesToOTUNames() {
  if (!FAlignTaxaNames || FDisplay.TopologyOnly || FTreeStyle != tsTraditional) return;
  FCanvas->Pen = TTreePen{psDot, 1, 0xC0C0C0, FCanvas->Pen.EndCap, FCanvas->Pen.JoinStyle, pmCopy};
  const int32_t end =
      FLeftMargin +
      (FDisplay.MakeBranchesEqualLength ? FLayout.EqualLengthMaxX : RoundToInt(FLayout.MaxPathLength * FLayout.XUnit));
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n->Hidden) continue;
    const int32_t y = FTopMargin + n->Position.Y;
    DrawLine(ToClient(FLeftMargin + n->Position.X + GetMarkerWidth(n), y), ToClient(end, y));
  }
}

}  // namespace zova
