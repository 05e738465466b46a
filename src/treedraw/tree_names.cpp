// Taxon name labels: horizontal labels of tips and compressed clusters in
// every style, labels turned along the branch in the radial styles, private
// names, highlights and the hiding of overlapping names.

#include <cmath>
#include <numbers>

#include "common/error_handling.h"
#include "common/number_format.h"
#include "treedraw/draw_math.h"
#include "treedraw/label_occupancy.h"
#include "treedraw/tree_drawing.h"

namespace zova {

namespace {

// The cosine of 45 degrees: below it in absolute value a branch runs steeper than it runs
// sideways, and the radial labels are placed differently.
constexpr double HalfSqrt2 = 0.7071067811865476;

// These two private names get no dotted box and are drawn even when ShowMappedTreeNames is off.
bool IsPlaceholderName(const std::string& Name) { return Name == "<user added>" || Name == "<unmapped>"; }

}  // namespace

void TTreeDrawing::DrawOTUName(TpNode Node) {
  try {
    DrawOTUNameInner(Node);
  } catch (const std::exception& e) {
    // Reported once after the pass (DrawTree); the other names still draw.
    if (FPass.LabelError.empty())
      FPass.LabelError = std::string(UserErrorText(e)) +
                         "; DrawOTUName has encountered an error, please report this to ZOVA's authors";
  }
}

// Works out position and text first, then drops the label if it would overlap, and draws last. X
// and Y stay in layout units until ToClient. FPass carries the extent of the last drawn name from
// one call to the next, so the order of calls affects which names are hidden.
void TTreeDrawing::DrawOTUNameInner(TpNode Node) {
  const TNodeAttrib& A = *GetNodeAttrib(Node);
  if (!A.ShowTaxonName && !A.ShowSpeciesName) return;
  // A compressed cluster that counts as a single taxon keeps the ordinary tip font.
  const TTreeFont& F = (Node->Compressed && GetCompressedClusterSize(Node) != 1) ? A.CaptionFont : A.Font;
  FCanvas->Font = F;
  FCanvas->Brush.Style = bsClear;
  const bool radial = FTreeStyle != tsTraditional;
  // True for a compressed inner node, whose label is placed by its two children; both must exist.
  const bool corners = Node->Compressed && !Node->IsOTU;
  const bool marker = GetTaxonMarker(Node).Shape != msNone;
  const double c = std::cos(Node->Angle);
  const double s = std::sin(Node->Angle);
  int32_t G = 2 * GetLineWidth(Node);
  int32_t X;
  int32_t Y;
  if (radial) {
    X = corners ? (Node->Des1->Position.X + Node->Des2->Position.X) / 2 : Node->Position.X;
    // On a branch pointing left the name must end at the tip, so it starts one name width earlier.
    if (c < 0) X -= Node->NameSize.X;
    if (marker) {
      G += RoundToInt(F.AbsHeight() * (std::fabs(c) + 1));
      if (std::fabs(c) <= 1e-5)
        X -= RoundToInt(Node->NameSize.X * 0.5);
      else if (c < 0)
        X -= G;
      else
        X += G;
    } else if (std::fabs(c) < HalfSqrt2) {
      // On steep branches the name slides towards the middle of the tip. For a width of 80, D is
      // 40 on a vertical branch, 17 at 60 degrees and 0 at 45, where it meets the plain case
      // below. s cannot be 0 here because |c| is below HalfSqrt2.
      const int32_t D = RoundToInt((1 - std::fabs(c / s)) * Node->NameSize.X * 0.5);
      X = c < 0 ? X + D - G : X - D + G;
    } else {
      X = c < 0 ? X - G : X + G;
    }
    Y = corners ? (Node->Des1->Position.Y + Node->Des2->Position.Y) / 2 : Node->Position.Y;
    const double H = F.Height();
    if (marker) {
      if (s < 0)
        Y += RoundToInt(std::fabs(H * s * 2));
      else
        Y -= RoundToInt(std::fabs(H * s * 3));
    } else if (std::fabs(c) < HalfSqrt2) {
      // y grows downward, so a branch pointing down lowers the name and one pointing up lifts it
      // by its height as well. With |H| = 12, straight down adds 6 and straight up subtracts 24.
      if (s < 0)
        Y += RoundToInt(std::fabs(H) * (1 - std::fabs(c / s)) * 0.5);
      else
        Y -= RoundToInt(std::fabs(H) * (2 - std::fabs(c / s)));
    } else {
      Y -= RoundToInt(std::fabs(H * (s / c)) * 2);
    }
  } else {
    // DrawMarker centres the marker two line widths plus one font height from the tip, so two
    // heights leave one between that centre and the name. With a line width of 2 and a height of
    // 12 the marker is at 16 and the name at 28.
    if (marker) G += 2 * F.AbsHeight();
    if (GetShowCharState()) G += TextWidth(Node->CharState) + CharStateFont().AbsHeight();
    X = (corners && !FLayout.TopologyLayout) ? Node->Des1->Position.X + G : Node->Position.X + G;
    if (FIsDoingCalibrations && ShowCalibratedNodeMarkers) X += 4;
    // Alignment discards the X worked out above, gap included: names start in one column at the
    // longest path, moved right by the node's marker width.
    if (FAlignTaxaNames && !FDisplay.TopologyOnly)
      X = GetMarkerWidth(Node) + (FDisplay.MakeBranchesEqualLength ? FLayout.EqualLengthMaxX
                                                                   : RoundToInt(FLayout.MaxPathLength * FLayout.XUnit));
    if (corners)
      Y = (Node->Des1->Position.Y + Node->Des2->Position.Y) / 2 - RoundToInt(TextHeight(A.Caption) * 0.5);
    else
      Y = Node->Position.Y - RoundToInt(TextHeight(Node->Name) * 0.5);
  }
  std::string text;
  const std::string& shown = A.ShowSpeciesName ? Node->SpeciesName : Node->Name;
  if (radial) {
    // The leading space keeps the name off a tip on its left. A name on a left-pointing branch
    // ends at the tip and gets none.
    text = c < 0 ? shown : " " + shown;
  } else if (Node->Compressed && Node->IsOTU) {
    text = Node->Name;
  } else if (corners) {
    text = ShowCompressedClusterSize
               ? " " + A.Caption + " (" + FormatFloatN(GetCompressedClusterSize(Node), 0) + " taxa)"
               : A.Caption;
  } else {
    // With node numbers shown, node 7 named Alpha reads "(7) Alpha".
    text = FDisplay.ShowNodeIds ? "(" + std::to_string(Node->Index) + ") " + shown : " " + shown;
  }
  // A highlight colour of 0xFFFFFF is replaced by the default one. The change is made to the
  // canvas font, after F was assigned to it.
  if (Node->Hilighted) FCanvas->Font.Color = Node->HilightColor == 0xFFFFFF ? FDefaultHilightColor : Node->HilightColor;
  const TPoint at = ToClient(FLeftMargin + X, FTopMargin + Y);
  const bool twoParts = !Node->PrivateName.empty();
  const bool editBox = FTreeboxType == tttEditBox;
  if (HideOverlappingTaxa) {
    if (!radial) {
      // This test relies on names arriving from top to bottom. A hidden name leaves LastNameBottom
      // alone: with tops at 0, 8 and 16 and a height of 12, the second is dropped and the third
      // drawn.
      if (at.Y < FPass.LastNameBottom) return;
    } else {
      const std::string& measured = twoParts ? Node->PrivateName : text;
      const int32_t top = twoParts ? at.Y : at.Y + 1;
      const int32_t height = twoParts ? TextHeight(measured) : TextHeight(measured) - 2;
      FPass.NameRect = {at.X, top, at.X + TextWidth(measured), top + height};
      // The comparison is with the last name drawn, not with all earlier ones. Returning before
      // the assignment keeps a hidden name from blocking the next.
      if (LabelRectsMeet(FPass.NameRect, FPass.LastNameRect)) return;
      FPass.LastNameRect = FPass.NameRect;
    }
  }
  auto drawBox = [&](TFPPenStyle Style) {
    FCanvas->Brush.Style = bsClear;
    // Reuses the end cap and join of the current canvas pen. The pen and the clear brush stay on
    // the canvas afterwards.
    FCanvas->Pen = TTreePen{Style, 2, 0xFF0000, FCanvas->Pen.EndCap, FCanvas->Pen.JoinStyle, pmCopy};
    const int32_t right = at.X + TextWidth(text) + 4;
    const int32_t bottom = at.Y + TextHeight(text) + 2;
    // The corners are client points already.
    const TPoint pts[4] = {{at.X, at.Y - 2}, {right, at.Y - 2}, {right, bottom}, {at.X, bottom}};
    MRectangle(pts);
  };
  // Times drawn after the names give way to them where overlapping times
  // are hidden: a time beside a node close to the tips ran over its names.
  if (!radial && ShowDivergenceTimes && FHideOverlappingDivTimes)
    FPass.WrittenLabels.Add(LabelRect(TPoint{FLeftMargin + X, FTopMargin + Y}, twoParts ? Node->PrivateName : text));
  if (!twoParts) {
    if (FDisplay.DrawBoxForHighlightedNames && Node->Hilighted) drawBox(psSolid);
    MTextOut(at.X, at.Y, text, 0);
    FPass.LastNameBottom = at.Y + F.AbsHeight();
    return;
  }
  // In the edit box the private name leads and the tree's own name follows; elsewhere the order is
  // reversed.
  const std::string& first = editBox ? Node->PrivateName : text;
  const std::string& second = editBox ? text : Node->PrivateName;
  TTreeFont bold = F;
  bold.Style.Include(fsBold);
  // R is where the second part starts, in layout units, so it takes X and the margin rather than
  // at.X. The space measured after the name accounts for the one that text has before it.
  int32_t R = FLeftMargin + X + StrLength((editBox ? Node->PrivateName : Node->Name) + " ", bold);
  if (FDisplay.ShowNodeIds) R += TextWidth("(" + std::to_string(Node->Index) + ")");
  if (FDisplay.DrawBoxForHighlightedNames && Node->Hilighted && !IsPlaceholderName(Node->PrivateName)) drawBox(psDot);
  MTextOut(at.X, at.Y, first, 0);
  FPass.LastNameBottom = at.Y + F.AbsHeight();
  if (!ShowMappedTreeNames && !IsPlaceholderName(Node->PrivateName)) return;
  // A highlighted node keeps its highlight colour for both parts.
  if (!Node->Hilighted) FCanvas->Font.Color = editBox ? 0xC0C0C0 : 0x3232CB;
  const TPoint p = ToClient(R, FTopMargin + Y);
  MTextOut(p.X, p.Y, second, 0);
}

// Draws the name turned along its branch. FPass.CurAttrib and FPass.FlipNames must be set for this
// node beforehand; without an attribute nothing is drawn.
void TTreeDrawing::DrawOTUNameRadiation(TpNode Node) {
  if (!FPass.CurAttrib || !FPass.CurAttrib->ShowTaxonName) return;
  const bool corners = Node->Compressed && !Node->IsOTU;
  const TTreeFont& F = corners ? FPass.CurAttrib->CaptionFont : FPass.CurAttrib->Font;
  FCanvas->Font = F;
  const double H = F.AbsHeight();
  double G = H + 2 * GetLineWidth(Node);
  // A marker turns the gap negative, which moves the name outward. With a height of 12 and a line
  // width of 2, G goes from 16 to -32 and U from -8 to 16, two font heights further along the
  // branch.
  if (GetTaxonMarker(Node).Shape != msNone) G -= std::fabs(4.0 * F.Height());
  const double U = -RoundToInt(G * 0.5);
  const double V = -RoundToInt(2 * H / 3);
  const double theta = FPass.FlipNames ? Node->Angle + Pi : Node->Angle;
  // The angle in tenths of a degree: Pi / 2 gives 900. A flipped name on a branch at Pi has theta
  // 2 * Pi and T = 3600, a full turn, so it reads level.
  const int32_t T = RoundToInt((theta * 0.5) / Pi * 3600);
  const int32_t PX = corners ? (Node->Des1->Position.X + Node->Des2->Position.X) / 2 : Node->Position.X;
  const int32_t PY = corners ? (Node->Des1->Position.Y + Node->Des2->Position.Y) / 2 : Node->Position.Y;
  const double NX = Node->NameSize.X;
  const double NY = Node->NameSize.Y;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  auto R = [](double v) { return RoundToInt(v); };
  int32_t X;
  int32_t Y;
  if (!FPass.FlipNames) {
    if (FDrawingTarget == tdtCanvas) {
      // At theta 0 with U = V = -8 and NY = 14 the name starts 6 right of the tip and 8 above it.
      X = PX + FLeftMargin + R(c * U + s * V) + R(NY * c);
      Y = PY + FTopMargin - R(s * U - c * V) - R(NY * s);
    } else {
      X = PX + FLeftMargin + R(c * U + s * V) + R(s * NY) + R(c * NY);
      Y = PY + FTopMargin + R(c * NY) - R(s * U - c * V) - R(s * NY);
    }
  } else if (FDrawingTarget == tdtCanvas) {
    // A flipped name reads towards the tip, so its start lies a whole name length further out. On
    // a branch at Pi with U = -8, NX = 80 and NY = 14 it starts 86 left of the tip and ends 6
    // short of it.
    X = PX + FLeftMargin - R(c * U - s * V) - R(c * NX) - R(c * NY);
    Y = PY + FTopMargin + R(s * U + c * V) + R(s * NX) + R(s * NY);
  } else if (FDrawingTarget == tdtPdf) {
    // For PDF the anchor is set back by half the name length instead of the whole.
    X = PX + FLeftMargin - R(c * NX * 0.5) - R(c * NY);
    Y = PY + FTopMargin + R(s * NX * 0.5) + R(s * NY);
  } else {
    X = PX + FLeftMargin - R(c * NX) - R(c * NY);
    Y = PY + FTopMargin + R(s * NX) + R(s * NY);
  }
  const std::string& text = Node->Compressed ? FPass.CurAttrib->Caption : Node->Name;
  const TPoint at = ToClient(X, Y);
  FCanvas->Brush.Style = bsClear;
  const int32_t L = StrLength(text, FCanvas->Font);
  RotateText(TRect{at.X, at.Y, at.X + L, at.Y + L}, text, rtCustom, T);
}

void TTreeDrawing::UpdateOTUFont(const TNodeAttrib& Attrib) {
  TTreeFont& f = *FFonts.OTU;
  if (f.Size != Attrib.Font.Size) f.Size = Attrib.Font.Size;
  if (!(f.Style == Attrib.Font.Style)) f.Style = Attrib.Font.Style;
  if (f.Name != Attrib.Font.Name) f.Name = Attrib.Font.Name;
  if (f.Color != Attrib.Font.Color) f.Color = Attrib.Font.Color;
}

void TTreeDrawing::UpdatePrivateFont(const TNodeAttrib& Attrib) {
  TTreeFont& f = *FFonts.Private;
  // Bold is added to a copy, so the attribute's own style stays unchanged.
  TFontStyles style = Attrib.Font.Style;
  style.Include(fsBold);
  if (f.Size != Attrib.Font.Size) f.Size = Attrib.Font.Size;
  if (!(f.Style == style)) f.Style = style;
  if (f.Name != Attrib.Font.Name) f.Name = Attrib.Font.Name;
  if (f.Color != Attrib.Font.Color) f.Color = Attrib.Font.Color;
}

void TTreeDrawing::UpdateCaptionFont(const TNodeAttrib& Attrib) {
  TTreeFont& f = *FFonts.Caption;
  f.Size = Attrib.CaptionFont.Size;
  f.Style = Attrib.CaptionFont.Style;
  f.Name = Attrib.CaptionFont.Name;
  f.Color = Attrib.CaptionFont.Color;
}

}  // namespace zova
