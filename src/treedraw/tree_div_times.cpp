// Divergence times beside the inner nodes of a time tree, calibration bounds
// while calibrations are set up, the circles that mark calibrated nodes, and
// the texts of times and dates. The times come from the owner's callbacks;
// nothing here computes one.

#include <cmath>
#include <limits>

#include "common/number_format.h"
#include "common/string_utils.h"
#include "treedraw/tree_drawing.h"

namespace zova {

namespace {

constexpr TGraphicsColor OutgroupTimeColor = 0xC0C0C0;    // silver
constexpr TGraphicsColor SelectedCalibrationColor = 0xFF0000;  // blue ($00BBGGRR)
constexpr TGraphicsColor UnselectedCalibrationColor = 0x808080;
constexpr TGraphicsColor FocusedMarkerFill = 0x00FF00;
constexpr double Tolerance = 1e-12;

std::string BoundText(double t, int32_t Decimals) { return RemoveTrailingZeros(FormatFixed(t, Decimals)); }

}  // namespace

// The test for equal bounds comes first, so a pair of missing bounds (-1, -1) would read "-1";
// callers must sort that pair out beforehand. With two decimals (5, -1) gives "≥ 5", (-1, 12.5)
// gives "≤ 12.5" and (5, 12.5) gives "5 - 12.5".
std::string CalibrationBoundsText(double MinTime, double MaxTime, int32_t Decimals) {
  if (std::fabs(MinTime - MaxTime) <= Tolerance) return BoundText(MinTime, Decimals);
  if (MinTime > Tolerance && MaxTime < -Tolerance) return "≥ " + BoundText(MinTime, Decimals);
  if (MaxTime > Tolerance && MinTime < -Tolerance) return "≤ " + BoundText(MaxTime, Decimals);
  return BoundText(MinTime, Decimals) + " - " + BoundText(MaxTime, Decimals);
}

std::string VcdtTimeToDateString(double Value) {
  // The cut is toward zero, so -44.7 becomes "-44". Values within the tolerance below zero still
  // go through the date conversion.
  if (Value < -Tolerance) return std::to_string(static_cast<int64_t>(std::trunc(Value)));
  return FloatTimeToDateString(Value, "mmm dd, yyyy");
}

bool TTreeDrawing::HasOverlappingDivTime(TpNode /*Node*/, int32_t X, int32_t Y, const std::string& Text) {
  // Claim answers and records in one step, so asking twice about the same label would find it in
  // its own way. Labels asked about earlier keep their place, which in DrawDivergenceTimes means
  // those of the lower node indices.
  return !FPass.WrittenLabels.Claim(LabelRect(TPoint{X, Y}, Text));
}

void TTreeDrawing::DrawDivergenceTimes() {
  if (FTreeStyle != tsTraditional) return;
  FCanvas->Font = TimesFont();
  FCanvas->Brush.Style = bsClear;
  const TGraphicsColor Colour = TimesFont().Color;
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (SkipInnerLabel(n)) continue;
    const double time = GetDivergenceTime(n->Index);
    // An outgroup node without a time of its own (0) shows none: drawn level
    // with the tips, a "0.0" there read as an estimate and ran into the names.
    if (n->Outgroup && std::fabs(time) <= Tolerance) continue;
    const std::string text = FormatFixed(time, DivTimeDecimals);
    // The outgroup's times are no estimates of their own: they are greyed.
    FCanvas->Font.Color = n->Outgroup ? OutgroupTimeColor : Colour;
    int32_t x = 0;
    int32_t y = 0;
    GetCoordsForDivTime(n, text, x, y);
    if (FHideOverlappingDivTimes) {
      if (HasOverlappingDivTime(n, x, y, text)) continue;
      // The overlap test has already recorded this rectangle, so the text is only drawn here.
      // WriteLabel in the other case draws and records together and takes box coordinates, while
      // DrawLabelText wants client ones.
      DrawLabelText(ToClient(x, y), text);
    } else {
      WriteLabel(TPoint{x, y}, text);
    }
  }
}

void TTreeDrawing::DrawCalibrations() {
  if (FTreeStyle != tsTraditional || !CalibrationFunc) return;
  FCanvas->Font = TimesFont();
  FCanvas->Brush.Style = bsClear;
  const TGraphicsColor Colour = TimesFont().Color;
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (SkipInnerLabel(n)) continue;
    // Fresh values for every node: a callback that fills nothing must not
    // show the previous node's bounds.
    double MinTime = -1;
    double MaxTime = -1;
    bool IsSelected = true;
    if (!CalibrationFunc(n->Index, MinTime, MaxTime, IsSelected)) continue;
    // Two negative bounds leave nothing to show; let through, a pair of -1 would count as equal
    // and print as "-1".
    if (MinTime < -Tolerance && MaxTime < -Tolerance) continue;
    const std::string text = CalibrationBoundsText(MinTime, MaxTime, DivTimeDecimals);
    if (FIsDoingCalibrations)
      FCanvas->Font.Color = IsSelected ? SelectedCalibrationColor : UnselectedCalibrationColor;
    else
      FCanvas->Font.Color = Colour;
    int32_t x = 0;
    int32_t y = 0;
    GetCoordsForDivTime(n, text, x, y);
    DrawLabelText(ToClient(x, y), text);
  }
}

void TTreeDrawing::DrawCalibratedNodeMarkers() {
  if (!ShowCalibratedNodeMarkers || !FTreeLoaded || CalibratedNodeIndices.empty() || IsSamplingTimes) return;
  const TTreeBrush KeptBrush = FCanvas->Brush;
  for (const int32_t I : CalibratedNodeIndices) {
    // A negative entry ends the list, while 0 and indices from the root upward are merely stepped
    // over: in a tree of 11 nodes {7, -1, 8} marks node 7 alone.
    if (I < 0) break;
    // The root (the last node) is never marked.
    if (I < 1 || I > GetNoOfNodes() - 1) continue;
    TpNode n = FNode[static_cast<size_t>(I)];
    if (!n || n->Hidden) continue;
    // Half the pen width plus two, in whole numbers: a width of 1 gives a radius of 2, a width of
    // 4 gives 4.
    const int32_t R = BranchPen.Width / 2 + 2;
    double MinTime = -1;
    double MaxTime = -1;
    bool IsSelected = true;
    // The result is ignored, since being in the list is enough to get a marker. Without a callback
    // IsSelected stays true and the marker takes the selected colour.
    if (CalibrationFunc) CalibrationFunc(I, MinTime, MaxTime, IsSelected);
    TTreePen Pen = BranchPen;
    Pen.Color = IsSelected ? SelectedCalibrationColor : UnselectedCalibrationColor;
    TTreeBrush Brush = KeptBrush;
    // FFocusedIndex also names the node below a focused branch, so the branch case has to be ruled
    // out. Focus wins over the outgroup look and leaves the pen colour set by the selection.
    const bool Focused = FNodeFocused && !FBranchFocused && I == FFocusedIndex;
    if (Focused) {
      Brush.Style = bsSolid;
      Brush.Color = FocusedMarkerFill;
      Pen.Width = 3;
    } else if (n->Outgroup) {
      Pen.Color = UnselectedCalibrationColor;
      Pen.Width = 1;
    } else {
      Pen.Width = 2;
      Brush.Style = bsClear;
      Brush.Color = 0xFFFFFF;
    }
    Pen.Style = psSolid;
    const TPoint at = ToClient(FLeftMargin + n->Position.X, FTopMargin + n->Position.Y);
    DrawCircle(at.X, at.Y, R, Pen, Brush);
  }
  FCanvas->Brush = KeptBrush;
}

std::string TTreeDrawing::GetFormattedDivergenceTimeString(double Value, bool IsDate) const {
  try {
    if (IsDate) return VcdtTimeToDateString(Value);
    return Trim(FormatDoubleSafe(Value, DivTimeDecimals, 15, false));
  } catch (const std::exception&) {
    return "?";
  }
}

std::string TTreeDrawing::GetFormattedDivergenceTimeString(bool IsDate) const {
  return GetFormattedDivergenceTimeString(FNodeFocused && FFocusedIndex > 0 ? GetDivergenceTime(FFocusedIndex) : 0.0,
                                          IsDate);
}

int64_t TTreeDrawing::GetDaysElapsed() const {
  const double t = FNodeFocused && FFocusedIndex > 0 ? GetDivergenceTime(FFocusedIndex) : 0.0;
  return VcdtDaysElapsed(LatestSampleTime, t);
}

void TTreeDrawing::GetEarliestAndLatestVcdtTimes(double& Earliest, double& Latest) const {
  // These starting values are also the answer for an empty tree, so a caller must expect Earliest
  // at the largest double. Latest stays at 0 when no node has a positive time.
  Earliest = std::numeric_limits<double>::max();
  Latest = 0;
  if (FNoOfOTUs <= 0) return;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    const double t = GetDivergenceTime(i);
    if (t < Earliest - Tolerance) Earliest = t;
    if (t > Latest + Tolerance) Latest = t;
  }
}

}  // namespace zova
