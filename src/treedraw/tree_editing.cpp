// In-place editing of names, branch lengths and divergence times: the label
// boxes that give a time focus, where the edit box opens and how it grows,
// applying what was typed, and the highlight flags of names. The edit box
// itself is the window's (ShowEditBox, HideEditBox).

#include <fmt/format.h>

#include <cmath>

#include "common/number_format.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_proc.h"

namespace zova {

// The box is in the drawing's own coordinates, as is the point FirstNodeHitAt hands to its test. A
// null node gives the empty rectangle. The font is set after GetCoordsForDivTime, so the size is
// that of the times font whatever that call left on the canvas.
TRect TTreeDrawing::GetDivTimeBoundingBox(TpNode Node) const {
  if (!Node) return TRect{};
  const std::string text = FormatFixed(Node->Height, DivTimeDecimals);
  int32_t x = 0;
  int32_t y = 0;
  GetCoordsForDivTime(Node, text, x, y);
  FCanvas->Font = TimesFont();
  return TRect{x, y, x + TextWidth(text), y + TextHeight(text)};
}

// The root has no branch above it, so like a null node it gets the empty rectangle.
TRect TTreeDrawing::GetBlenBoundingBox(TpNode Node) const {
  if (!Node || !Node->Anc) return TRect{};
  const std::string text = FormatFixed(Node->Branch.Length, BLenDecimals);
  // The position is measured in the branch-length font, as drawn.
  FCanvas->Font = BLensFont();
  const TPoint p = GetBestBLenPosition(Node, text);
  return TRect{p.X, p.Y, p.X + TextWidth(text), p.Y + TextHeight(text)};
}

namespace {

// Points on the edge count as outside, so an empty rectangle is never hit: X > 0 and X < 0 cannot
// both hold.
bool StrictlyInside(const TRect& R, int32_t X, int32_t Y) {
  return X > R.Left && X < R.Right && Y > R.Top && Y < R.Bottom;
}

}  // namespace

int32_t TTreeDrawing::GetNodeAtDivTimeCoords(int32_t X, int32_t Y) const {
  return FirstNodeHitAt(X, Y, 1, [&](TpNode n, int32_t bx, int32_t by) {
    return n != FRoot && !n->Hidden && !n->IsOTU && StrictlyInside(GetDivTimeBoundingBox(n), bx, by);
  });
}

int32_t TTreeDrawing::GetBranchAtBlenCoords(int32_t X, int32_t Y) const {
  return FirstNodeHitAt(X, Y, 1, [&](TpNode n, int32_t bx, int32_t by) {
    // A length the last pass left out is not there to be clicked.
    const size_t i = static_cast<size_t>(n->Index);
    // The flags come from the last drawing pass and may be fewer than the nodes; a node beyond
    // their end counts as having its label shown.
    if (i < FPass.BLenLabelLeftOut.size() && FPass.BLenLabelLeftOut[i]) return false;
    return n != FRoot && !n->Hidden && StrictlyInside(GetBlenBoundingBox(n), bx, by);
  });
}

bool TTreeDrawing::FocusTime(int32_t X, int32_t Y) {
  if (GetNoOfNodes() == 0) return false;
  if (X < 1 && Y < 1) {
    ClearFocus();
    return false;
  }
  // Branch lengths win over divergence times when both are switched on, as in StartUserEditingTime
  // and EndUserEditsTime. With neither shown, or no label hit, index stays 0 and FocusOnTime drops
  // the old focus.
  int32_t index = 0;
  if (GetShowBLen())
    index = GetBranchAtBlenCoords(X, Y);
  else if (ShowDivergenceTimes)
    index = GetNodeAtDivTimeCoords(X, Y);
  FocusOnTime(index);
  if (FTimeFocused) {
    if (EditBoxVisible()) HideEditBox();
    Invalidate();
  }
  return FTimeFocused;
}

void TTreeDrawing::StartUserEditingName() {
  InitEditBox(false);
  if (FocusedNameIndex == 0 || !AllowNameEdit) return;
  TpNode N = GetNode(FocusedNameIndex);
  if (!N) return;
  const TNodeAttrib& A = *GetNodeAttrib(N);
  TEditBoxPlacement p;
  p.Font = A.Font;
  if (N->Hilighted) p.Font.Color = FDefaultHilightColor;
  // An empty name is edited as a single space, and EditBoxStartText takes the same space, so the
  // start text matches what the box shows.
  p.Text = N->Name.empty() ? std::string(" ") : N->Name;
  // A compressed group has its label beside the outer corners of its shape, which are its two
  // children: with children at y 40 and 60 the box is centred on 50.
  const bool corners = N->Compressed && !N->IsOTU && N->Des1;
  int32_t left =
      (corners ? N->Des1->Position.X : N->Position.X) + FLeftMargin + StrLength(" ", A.Font) + A.GetLineWidth() / 2;
  // A marker takes five font heights in front of the name: 60 pixels for a font 12 high.
  if (GetTaxonMarker(N).Shape != msNone) left += 5 * A.Font.AbsHeight();
  if (GetShowCharState()) left += StrLength(N->CharState, CharStateFont()) + CharStateFont().AbsHeight();
  const int32_t y = corners ? (N->Des1->Position.Y + N->Des2->Position.Y) / 2 : N->Position.Y;
  const int32_t top = y + FTopMargin - std::abs(p.Font.Height() / 2);
  const TPoint at = BoxToClient(TPoint{left, top});
  p.Left = at.X;
  p.Top = at.Y;
  // The box stops at the control's right edge.
  p.Width = std::min(N->NameSize.X + N->NameSize.Y, ClientWidth() - p.Left);
  p.ForTime = false;
  EditBoxStartText = p.Text;
  FEditPlacement = p;
  ShowEditBox(p);
}

void TTreeDrawing::StartUserEditingTime() {
  InitEditBox(true);
  if (FFocusedTimeIndex == 0 || !AllowTimeEdit) return;
  TpNode N = GetNode(FFocusedTimeIndex);
  if (!N) return;
  TEditBoxPlacement p;
  TPoint at{-1, -1};
  if (GetShowBLen()) {
    p.Font = BLensFont();
    p.Text = FormatFixed(N->Branch.Length, BLenDecimals);
    FCanvas->Font = BLensFont();
    at = GetBestBLenPosition(N, p.Text);
  } else if (ShowDivergenceTimes) {
    p.Font = TimesFont();
    p.Text = FormatFixed(N->Height, DivTimeDecimals);
    GetCoordsForDivTime(N, p.Text, at.X, at.Y);
  }
  const TPoint c = BoxToClient(TPoint{at.X, at.Y - 5});
  p.Left = c.X;
  p.Top = c.Y;
  // The extra "9.9" leaves room for about three more characters before the box has to grow.
  p.Width = std::min(StrLength(p.Text + "9.9", p.Font), ClientWidth() - p.Left);
  p.ForTime = true;
  EditBoxStartText = p.Text;
  FEditPlacement = p;
  ShowEditBox(p);
}

// The name box grows to the right and does not shrink. With Left 500, Width 80, 120 needed and a
// client width of 600, the result is 100, which ends at the control's edge.
int32_t TTreeDrawing::NameEditWidthFor(const std::string& Text, int32_t Left, int32_t Width) const {
  const int32_t needed = StrLength(Text + "00", FEditPlacement.Font);
  if (Width >= needed) return Width;
  return Left + needed > ClientWidth() ? ClientWidth() - Left : needed;
}

void TTreeDrawing::TimeEditBoundsFor(const std::string& Text, int32_t& Left, int32_t& Width) const {
  const int32_t old = Width;
  Width = StrLength(Text + "00", FEditPlacement.Font);
  // Half of the growth goes to the left, so the box stays centred on its label: from 40 to 60
  // wide, Left moves 10 to the left. When the text gets shorter the difference is negative and
  // Left moves right. A result of 0 or less leaves Left as it was.
  const int32_t left = Left - static_cast<int32_t>(std::trunc((Width - old) * 0.5));
  if (left > 0) Left = left;
}

// The name is stored before EditBoxOnExit, which clears FocusedNameIndex through ClearFocus.
void TTreeDrawing::EndUserEditsOTUName(const std::string& Text) {
  if (FocusedNameIndex > 0) SetOTUName(FocusedNameIndex, Text);
  EditBoxOnExit();
}

void TTreeDrawing::EndUserEditsTime(const std::string& Text) {
  if (FFocusedTimeIndex > 0) {
    double value = 0;
    // Text that is not a number changes nothing; the edit still ends and the old value stays.
    const bool valid = TryStrToFloat(Text, value);
    if (GetShowBLen()) {
      if (valid) SetBranchLength(FFocusedTimeIndex, value);
    } else if (ShowDivergenceTimes && valid) {
      FNode[static_cast<size_t>(FFocusedTimeIndex)]->Height = value;
    }
  }
  EditBoxOnExit();
}

void TTreeDrawing::EditBoxOnExit() {
  SetAttrIndex();
  HideEditBox();
  ClearFocus();
  Invalidate();
}

void TTreeDrawing::SetOTUName(int32_t Index, const std::string& Name) {
  if (TpNode n = GetNode(Index)) n->Name = Name;
}

void TTreeDrawing::SetBranchLength(int32_t Index, double Value) {
  TpNode n = GetNode(Index);
  if (!n) return;
  n->Branch.Length = Value;
  // The new value may exceed the longest length or replace it, so the maximum is worked out again
  // from the root.
  SetMaxLength(FRoot);
}

bool TTreeDrawing::GetHilightOTUName(int32_t Index) const {
  return Index >= 1 && Index <= FNoOfOTUs && FNode[static_cast<size_t>(Index)]->Hilighted;
}

void TTreeDrawing::SetHilightOTUName(int32_t Index, bool Value) {
  if (Index >= 1 && Index <= FNoOfOTUs) FNode[static_cast<size_t>(Index)]->Hilighted = Value;
}

void TTreeDrawing::SetCustomHilightColorOTUName(int32_t Index, bool Value, TGraphicsColor Color) {
  TpNode n = GetNode(Index);
  if (!n) return;
  n->Hilighted = Value;
  // Switching the highlight off keeps the node's last colour.
  if (Value) n->HilightColor = Color;
}

}  // namespace zova
