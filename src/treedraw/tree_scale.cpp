// Scale bars and time scales: the length, decimals and texts of the distance
// and time scales, and the scale drawn for each tree style.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/numeric_utils.h"
#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_walk.h"
#include "treedraw/tree_proc.h"

namespace zova {

namespace {

// More ticks than this cannot be told apart on any screen; a scale step that
// asks for them (a tiny typed value) draws its axis without ticks.
constexpr double MaxTicks = 10000;

// "0.050" gives 3, trailing zero included; "5." and "5" give 0.
int32_t DecimalsAfterDot(const std::string& Text) {
  const size_t dot = Text.find('.');
  return dot == std::string::npos ? 0 : static_cast<int32_t>(Text.size() - dot - 1);
}

// Callers parse before they store anything, so a text that is not a number throws and leaves the
// scale unchanged.
double ParseScaleText(const std::string& Text) {
  double value = 0;
  if (!TryStrToFloat(Text, value)) throw EConvertError("'" + Text + "' is not a valid floating point value");
  return value;
}

}  // namespace

// Rounds to 1, 2, 5 or 10 times a power of ten. 0.0234 is 2.34 units of 0.01 and gives 0.02;
// mantissas from 1.5 up to 3 give 2, from 3 up to 7.5 give 5, and from 7.5 on the next power of
// ten.
double TTreeDrawing::NiceStep(double Value) {
  // Written as a negated comparison so that NaN is caught along with zero and negative values;
  // callers read 0 as no step.
  if (!(Value > 0) || !std::isfinite(Value)) return 0.0;
  const double p = std::floor(std::log10(Value));
  const double unit = std::pow(10.0, p);
  const double m = Value / unit;
  if (std::trunc(m + 0.5) >= 8) return std::pow(10.0, p + 1);
  if (std::trunc(m) >= 3) return 5 * unit;
  if (std::trunc(m) == 2 || std::trunc(m + 0.5) == 2) return 2 * unit;
  return unit;
}

int32_t TTreeDrawing::StepDecimals(double Value) {
  const int32_t order = Order(std::fabs(Value));
  return order < 1 ? std::abs(order) : 0;
}

// Finds the fewest decimals that write the step exactly: 0.25 becomes 2.5 and then 25, so 2. The
// tolerance is relative because repeated multiplication by 10 carries binary rounding error along.
// Steps needing more than 8 decimals get 8.
int32_t TTreeDrawing::DecimalsShowingStep(double Step) {
  constexpr int32_t MaxDecimals = 8;
  const double v = std::fabs(Step);
  if (!(v > 0) || !std::isfinite(v)) return 0;
  double scaled = v;
  for (int32_t d = 0; d < MaxDecimals; ++d, scaled *= 10)
    if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * scaled) return d;
  return MaxDecimals;
}

// The user's decimals are a minimum: with ScaleDecimals 1 and a step of 0.25, labels get 2
// decimals, so the tick values are not rounded away.
int32_t TTreeDrawing::ScaleLabelDecimals() const { return std::max(ScaleDecimals, DecimalsShowingStep(ScaleValue)); }

int32_t TTreeDrawing::TimeLabelDecimals() const { return std::max(ScaleDecimals, DecimalsShowingStep(TimeValue)); }

void TTreeDrawing::InitScale() {
  const double height = FRoot ? FRoot->Height : 0.0;
  // Aims at a fifth of the tree height: a height of 1.2 gives 0.24, which NiceStep turns into 0.2.
  // A height of 0 leaves ScaleValue at 0 and the other scale fields as they were.
  ScaleValue = 2 * height / 10;
  if (ScaleValue == 0) return;
  ScaleValue = NiceStep(ScaleValue);
  if (ScaleValue == 0) return;
  // A tick equal to the scale step means no minor ticks, since the drawing code asks for a tick
  // smaller than the step.
  ScaleTick = ScaleValue;
  // The time step was derived from the former distance step, so the time scale is switched off
  // until SetTimeFactor is called again.
  TimeTick = 0;
  TimeFactor = 0;
  TimeText.clear();
  TimeValue = 0;
  SetScaleText(FormatFixed(ScaleValue, StepDecimals(ScaleValue)));
}

void TTreeDrawing::SetScaleText(const std::string& Text) {
  const double value = ParseScaleText(Text);
  ScaleValue = value;
  ScaleText = FormatScaleNumber(ScaleValue, ScaleDecimals);
}

void TTreeDrawing::SetScaleValue(double Value) {
  ScaleValue = Value;
  ScaleText = FormatScaleNumber(Value, ScaleDecimals);
}

void TTreeDrawing::SetTimeFactor(double Value) {
  if (!FTreeLoaded || !GetIsBranchLength()) return;
  TimeFactor = Value;
  // A factor of practically 0 switches the time scale off, because GetIsTimeScale tests TimeValue.
  if (std::fabs(Value) < 1e-14) {
    TimeValue = 0;
    return;
  }
  // With a factor of -120 and a distance step of 0.02, the product 2.4 rounds to a step of 2 and
  // the sign makes TimeValue -2. Labels then fall towards the root: with LatestTime 2020 they read
  // 2020, 2018, 2016. NiceStep needs the absolute value, as it returns 0 for negative input.
  TimeValue = NiceStep(std::fabs(Value) * ScaleValue);
  if (Value < 0) TimeValue = -TimeValue;
  TimeTick = TimeValue;
  TimeText = FormatFixed(TimeValue + LatestTime, StepDecimals(TimeValue));
}

void TTreeDrawing::SetLatestTime(double Value) {
  LatestTime = Value;
  TimeText = FormatFixed(TimeValue + LatestTime, StepDecimals(TimeValue));
}

void TTreeDrawing::SetTimeText(const std::string& Text) {
  const double value = ParseScaleText(Text);
  TimeText = Text;
  TimeValue = value;
}

bool TTreeDrawing::GetIsTimeScale() const { return GetIsScale() && std::fabs(TimeValue) >= 1e-15; }

// Until a drawing pass has stored a positive height, an estimate from the font size is used.
int32_t TTreeDrawing::ScaleBarHeight() const {
  return FPass.ScaleBarHeight > 0 ? FPass.ScaleBarHeight : 10 * ScaleFont().AbsHeight() + 16;
}

void TTreeDrawing::DrawScale() {
  if (FLayout.TopologyLayout || (!ShowTimeScale && !ShowScale)) return;
  // Pen and brush must be set before the first line, since the renderers read them from the canvas
  // at each call.
  FCanvas->Pen = ScalePen;
  FCanvas->Brush.Style = bsClear;
  // Linearized trees get an axis along the whole depth of the tree, other trees a single bar one
  // scale step long.
  if (IsLinearized || ForceLinearized || ShowSamplingTimeScale)
    DrawScaleForLinearized();
  else
    DrawScaleForNonLinearized();
}

void TTreeDrawing::DrawScaleForNonLinearized() {
  if (!ShowScale) return;
  const int32_t x0 = (IsRooted && ShowRoot) ? 160 : 60;
  const int32_t L = RoundToInt(ScaleValue * FLayout.XUnit);
  const int32_t y = FLayout.YMax + 2 * OTU_Font().AbsHeight() + 24;
  DrawLine(ToClient(x0, y), ToClient(x0 + L, y));
  DrawLine(ToClient(x0, y - 4), ToClient(x0, y + 4));
  DrawLine(ToClient(x0 + L, y - 4), ToClient(x0 + L, y + 4));
  FCanvas->Font = ScaleFont();
  std::string text = ScaleText;
  if (!ScaleUnit.empty()) text += " " + ScaleUnit;
  // Centres the text under the bar: with x0 60, L 100 and a text 40 wide, it starts at (100 + 120
  // - 40) / 2 = 90 and its middle is 110, that of the bar. The font is set beforehand so that the
  // measured width belongs to it.
  const TPoint at = ToClient((L + 2 * x0 - TextWidth(text)) / 2, y + 19);
  MTextOut(at.X, at.Y, text, 0);
  // From the tick tops at y - 4 to the text bottom at y + 19 plus the font height, hence 23.
  FPass.ScaleBarHeight = 23 + FCanvas->Font.AbsHeight();
}

// Gives Des1 also when no outgroup is marked, and null when the root lacks two children; the axis
// then spans from the left margin.
TpNode TTreeDrawing::TimeAxisRoot() const {
  if (!FRoot || !FRoot->Des1 || !FRoot->Des2) return nullptr;
  // The outgroup may be either lineage (a sort by cluster size puts the
  // larger one first): the axis spans the other.
  return OutgroupIsDes1() ? FRoot->Des2 : FRoot->Des1;
}

void TTreeDrawing::DrawScaleForLinearized() {
  const bool timeScale = GetIsTimeScale();
  if (!ShowScale && !(timeScale && (ShowTimeScale || ShowSamplingTimeScale))) return;
  const int32_t span = RoundToInt(FLayout.MaxPathLength * FLayout.XUnit);
  int32_t xL;
  int32_t xR;
  if (const TpNode ingroup = timeScale ? TimeAxisRoot() : nullptr) {
    xL = ingroup->Position.X + FLeftMargin;
    // The labels count from the youngest ingroup tip: with tip dates an
    // outgroup tip sampled later lies farther right, and an axis ending there
    // read every time off by the difference.
    int32_t youngest = INT32_MIN;
    WalkPreOrder(ingroup, [&youngest](TNode* n) {
      if (n->IsOTU && !n->Hidden) youngest = std::max(youngest, n->Position.X);
    });
    // With all ingroup tips hidden, the right end falls back to the root's position plus the
    // longest path.
    xR = youngest != INT32_MIN ? youngest + FLeftMargin : xL + span - (ingroup->Position.X - FRoot->Position.X);
  } else {
    xL = FLeftMargin;
    xR = span + xL;
  }
  constexpr int32_t h = 6;
  FCanvas->Font = ScaleFont();
  const int32_t sh = FCanvas->Font.AbsHeight();
  // Time units per unit of branch length. Dividing a time by u gives a length, which XUnit turns
  // into pixels: 2 / 100 * 5000 = 100.
  double u = IsUPGMA ? 1.0 : std::fabs(TimeFactor);
  if (u < 1e-14) u = 1.0;  // a time step typed without a time factor counts in branch units
  const int32_t y = FLayout.YMax + FTopMargin + 3 * sh;
  DrawLine(ToClient(xL, y), ToClient(xR, y));
  const bool distanceTicks = ShowScale && ScaleValue > 0;
  const bool timeTicks = timeScale && ShowTimeScale;
  int32_t firstTickTop = INT32_MAX;
  int32_t lastLabelBottom = INT32_MIN;
  int32_t lastTickTop = y;
  int32_t lastTickBottom = y;
  // Major ticks go through this helper so that the top of the scale is recorded for its height;
  // minor ticks are drawn directly and do not count.
  auto tick = [&](int32_t x, int32_t top, int32_t bottom) {
    DrawLine(ToClient(x, top), ToClient(x, bottom));
    firstTickTop = std::min(firstTickTop, top);
  };
  auto label = [&](int32_t x, int32_t ly, const std::string& Text) {
    const TPoint at = ToClient(x - TextWidth(Text) / 2, ly);
    MTextOut(at.X, at.Y, Text, 0);
    lastLabelBottom = std::max(lastLabelBottom, ly + sh);
  };
  // The limit is tested before the quotient is cast to int32_t, which keeps the cast in range as
  // well as the number of ticks.
  if (distanceTicks && FLayout.MaxPathLength / ScaleValue <= MaxTicks) {
    const int32_t distanceDecimals = ScaleLabelDecimals();
    const int32_t count = static_cast<int32_t>(std::trunc(FLayout.MaxPathLength / ScaleValue));
    // When both scales are shown they share the axis line: distance ticks hang below it and time
    // ticks rise above it.
    const int32_t top = timeTicks ? y : y - h;
    std::string last;
    for (int32_t k = 0; k <= count; ++k) {
      // Distance is counted from the tips, so 0 stands at the right and values grow leftwards. A
      // longest path of 1.1 with a step of 0.5 gives ticks at 0, 0.5 and 1.0.
      const int32_t x = xL + RoundToInt((FLayout.MaxPathLength - k * ScaleValue) * FLayout.XUnit);
      tick(x, top, y + h);
      lastTickTop = top;
      lastTickBottom = y + h;
      if (ScaleTick > 0 && ScaleTick < ScaleValue && ScaleValue / ScaleTick <= MaxTicks) {
        const int32_t minor = static_cast<int32_t>(std::trunc(ScaleValue / ScaleTick));
        for (int32_t j = 1; j <= minor; ++j) {
          const double at = j * ScaleTick + k * ScaleValue;
          // The last major tick may lie less than a full step from the end of the path, so its
          // minor ticks are cut off there.
          if (at > FLayout.MaxPathLength) break;
          const int32_t mx = xL + RoundToInt((FLayout.MaxPathLength - at) * FLayout.XUnit);
          DrawLine(ToClient(mx, timeTicks ? y : y - 2), ToClient(mx, y + 2));
        }
      }
      last = FormatFixed(k * ScaleValue, distanceDecimals);
      label(x, y + h + 5, last);
    }
    if (!ScaleUnit.empty()) {
      // The zero label is centred on the right end, so the unit starts a whole label width farther
      // on to clear it.
      const TPoint at = ToClient(xL + span + TextWidth(last), y + h + 5);
      MTextOut(at.X, at.Y, ScaleUnit, 0);
    }
  }
  if (timeTicks) {
    const double step = std::fabs(TimeValue);
    const int32_t labelDecimals = TimeLabelDecimals();
    // Marks the right end with the extent of the last distance tick. If no distance ticks were
    // drawn, both ends are still y and the tick has no length.
    tick(xR, lastTickTop, lastTickBottom);
    // Time labels move above the axis when the distance labels take the place below it.
    const int32_t labelY = distanceTicks ? y - h - sh - 5 : y + h + 5;
    std::string last;
    if (FLayout.MaxPathLength * u / step <= MaxTicks) {
      const int32_t count = static_cast<int32_t>(std::trunc(FLayout.MaxPathLength * u / step));
      for (int32_t k = 0; k <= count; ++k) {
        // Times count back from xR, the youngest visible ingroup tip, which therefore carries the
        // LatestTime label.
        const int32_t x = xR - RoundToInt(k * step / u * FLayout.XUnit);
        // Ticks left of xL would lie beyond the ingroup's own node, where the axis has ended.
        if (static_cast<float>(x) < static_cast<float>(xL) - 1e-12f) break;
        if (distanceTicks)
          tick(x, y - h, y);
        else
          tick(x, y, y + h);
        if (TimeTick > 0 && TimeTick < step && step / TimeTick <= MaxTicks) {
          const int32_t minor = static_cast<int32_t>(std::trunc(step / TimeTick));
          for (int32_t j = 1; j <= minor; ++j) {
            const int32_t mx = RoundToInt(x - j * TimeTick / u * FLayout.XUnit);
            if (mx < xL) break;
            DrawLine(ToClient(mx, y - (distanceTicks ? 2 : 0)), ToClient(mx, y + (distanceTicks ? 0 : 2)));
          }
        }
        last = FormatFixed(k * TimeValue + LatestTime, labelDecimals);
        label(x, labelY, last);
      }
    }
    if (!TimeUnit.empty()) {
      // Centred under the axis; a unit wider than the axis starts at xL instead of running out to
      // the left.
      const int32_t tx = xL + std::max(0, RoundToInt((xR - xL - TextWidth(TimeUnit)) * 0.5));
      const int32_t ty = labelY + TextHeight(last) + 6;
      const TPoint at = ToClient(tx, ty);
      MTextOut(at.X, at.Y, TimeUnit, 0);
    }
  }
  // The two sentinels tell that no tick or no label was drawn. The height is then 0, and
  // ScaleBarHeight goes back to its estimate.
  const int32_t height =
      (firstTickTop == INT32_MAX || lastLabelBottom == INT32_MIN) ? 0 : lastLabelBottom - firstTickTop;
  FPass.ScaleBarHeight = height > 0 ? height : 0;
}

void TTreeDrawing::DrawScaleCircle() {
  if (FLayout.TopologyLayout || !ShowScale || ScaleValue == 0 || !FRoot) return;
  FCanvas->Pen = ScalePen;
  FCanvas->Font = ScaleFont();
  FCanvas->Brush.Style = bsClear;
  // StartAngle counts in steps of 30 degrees clockwise from the top: 0 gives Pi / 2, straight up,
  // and 3 gives 0, to the right.
  const double theta = (0.5 - StartAngle / 6.0) * Pi;
  const double B = FCanvas->Font.AbsHeight();
  const int32_t decimals = DecimalsAfterDot(ScaleText);
  // The scale is placed beside the first leaf, reached along Des1. A compressed cluster ends the
  // descent early, so its first child is taken for the position.
  TpNode leaf = FRoot;
  while (!leaf->IsLeafLike() && leaf->Des1) leaf = leaf->Des1;
  if (leaf->Compressed && !leaf->IsOTU) leaf = leaf->Des1;
  // Sideways gap between the scale and the leaf's ray: one tip font height, or one and a half when
  // the leaf is hidden.
  const double o = leaf->Hidden ? RoundToInt(6 * OTU_Font().AbsHeight() * 0.25) : OTU_Font().AbsHeight();
  const double ct = std::cos(theta);
  const double st = std::sin(theta);
  const double cp = std::cos(theta + Pi / 2);
  const double sp = std::sin(theta + Pi / 2);
  if (IsLinearized) {
    // The axis runs from the tips' circle to the root's, as the circle
    // layout places them.
    const double R = Radius;
    const double r0 = Radius * FDisplay.CenterMargin / 100.0;
    // rho runs outwards along the axis and s at right angles to it. The y term is subtracted
    // because theta is measured with y upward while the page grows downward.
    auto at = [&](double rho, double s) {
      return ToClient(FLayout.CenterX + FLeftMargin + RoundToInt(rho * ct + s * cp),
                      FLayout.CenterY + FTopMargin - RoundToInt(rho * st + s * sp));
    };
    // With the root branch drawn the axis reaches a tenth of the radius past
    // the root's circle, into the root branch.
    const double inner = (IsRooted && ShowRoot) ? r0 - 0.1 * Radius : r0;
    DrawLine(at(R, o), at(inner, o));
    if (FLayout.MaxPathLength <= 0 || FLayout.MaxPathLength / ScaleValue > MaxTicks) return;
    const int32_t count = static_cast<int32_t>(std::trunc(FLayout.MaxPathLength / ScaleValue));
    for (int32_t k = 0; k <= count; ++k) {
      // Distance 0 lies on the tips' circle R and MaxPathLength on the root's circle r0. With R
      // 200, r0 20, a path of 1 and a step of 0.5, the second tick is at 200 - 180 * 0.5 = 110.
      const double rho = R - k * (R - r0) * ScaleValue / FLayout.MaxPathLength;
      DrawLine(at(rho, o + B), at(rho, o));
      if (ScaleTick > 0 && ScaleTick < ScaleValue && ScaleValue / ScaleTick <= MaxTicks) {
        const int32_t minor = static_cast<int32_t>(std::trunc(ScaleValue / ScaleTick));
        for (int32_t j = 1; j <= minor; ++j) {
          const double v = j * ScaleTick + k * ScaleValue;
          if (v > FLayout.MaxPathLength) break;
          const double r = R - v * (R - r0) / FLayout.MaxPathLength;
          DrawLine(at(r, o + 2 * B / 3), at(r, o));
        }
      }
      const std::string text = FormatFixed(k * ScaleValue, decimals);
      const double w = TextWidth(text);
      // Text is anchored at its left edge. In the upper half the sideways direction points left,
      // so the text's own width is added to make it end before the ticks; in the lower half it
      // points right and the text simply starts there.
      const TPoint p = st < 0 ? at(rho + B, 1.5 * B + o) : at(rho - B, w + 1.5 * B + o);
      MTextOut(p.X, p.Y, text, 0);
    }
    return;
  }
  const double len = FLayout.XUnit * ScaleValue;
  // t runs from the leaf towards the centre and s sideways, so the bar lies parallel to the leaf's
  // ray and is one scale step long.
  auto Q = [&](double t, double s) {
    return TPoint{leaf->Position.X + FLeftMargin - RoundToInt(t * ct - s * cp),
                  leaf->Position.Y + FTopMargin + RoundToInt(t * st - s * sp)};
  };
  const TPoint b0 = Q(0, o);
  const TPoint b1 = Q(len, o);
  DrawLine(ToClient(b0.X, b0.Y), ToClient(b1.X, b1.Y));
  const TPoint t0 = Q(0, o + B);
  const TPoint t1 = Q(len, o + B);
  DrawLine(ToClient(t0.X, t0.Y), ToClient(b0.X, b0.Y));
  DrawLine(ToClient(b1.X, b1.Y), ToClient(t1.X, t1.Y));
  const std::string text = FormatFixed(ScaleValue, decimals);
  const double w = TextWidth(text);
  const double a = st < 0 ? len - 2 * B : len + 2 * B;
  const double c = st < 0 ? B / 2 + o : w + B / 2 + o;
  int32_t lx = leaf->Position.X + FLeftMargin - RoundToInt(a * ct * 0.5 - c * cp);
  int32_t ly = leaf->Position.Y + FTopMargin + RoundToInt(a * st * 0.5 - c * sp);
  // Horizontal and vertical bars get their label centred exactly along the bar; other directions
  // keep the approximate place computed above.
  if (std::fabs(std::fabs(st) - 1) > 1e-5 && std::fabs(std::fabs(ct) - 1) <= 1e-5)
    lx = b0.X + RoundToInt((b1.X - b0.X - w) * 0.5);
  if (std::fabs(std::fabs(st) - 1) <= 1e-5) ly = b0.Y + RoundToInt((b1.Y - b0.Y - TextHeight(text)) * 0.5);
  const TPoint p = ToClient(lx, ly);
  MTextOut(p.X, p.Y, text, 0);
}

void TTreeDrawing::DrawScaleRadiation() {
  if (FLayout.TopologyLayout || !ShowScale || ScaleValue == 0 || !FRoot) return;
  FCanvas->Pen = ScalePen;
  FCanvas->Font = ScaleFont();
  FCanvas->Brush.Style = bsClear;
  std::string text = ScaleText;
  if (!ScaleUnit.empty()) text += " " + ScaleUnit;
  const int32_t L = RoundToInt(ScaleValue * FLayout.XUnit);
  constexpr int32_t h = 4;
  const int32_t tw = TextWidth(text);
  const int32_t th = TextHeight(text);
  const int32_t W = std::max(L, tw);
  // Clearing keeps the capacity, so repeated passes reuse the same storage.
  FPass.OccupiedRects.clear();
  if (FPass.OccupiedRects.capacity() < static_cast<size_t>(GetNoOfNodes())) FPass.OccupiedRects.reserve(GetNoOfNodes());
  const int32_t oh = OTU_Font().AbsHeight();
  TRect E{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  auto occupy = [&](TRect r) {
    FPass.OccupiedRects.push_back(r);
    E.Left = std::min(E.Left, r.Left);
    E.Top = std::min(E.Top, r.Top);
    E.Right = std::max(E.Right, r.Right);
    E.Bottom = std::max(E.Bottom, r.Bottom);
  };
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n->Hidden || !NeedsPainting(n)) continue;
    const int32_t d = std::max(GetLineWidth(n), 2) + 12;
    const TPoint a{n->Position.X + FLeftMargin, n->Position.Y + FTopMargin};
    const TPoint b = n->Anc ? TPoint{n->Anc->Position.X + FLeftMargin, n->Anc->Position.Y + FTopMargin} : a;
    // The box round a branch's two ends, widened by the line width plus 12. The root has no
    // ancestor and gets a square round its own point.
    occupy({std::min(a.X, b.X) - d, std::min(a.Y, b.Y) - d, std::max(a.X, b.X) + d, std::max(a.Y, b.Y) + d});
    if (n->IsLeafLike()) {
      // Labels may point in any direction here, so the larger name dimension is reserved on all
      // four sides.
      const int32_t half = std::max(n->NameSize.X, n->NameSize.Y) + 2 * oh;
      occupy({a.X - half, a.Y - half, a.X + half, a.Y + half});
    }
  }
  if (FPass.OccupiedRects.empty()) return;
  // Boxes that merely touch along an edge do not count as overlapping.
  auto free = [&](const TRect& r) {
    for (const TRect& o : FPass.OccupiedRects)
      if (r.Left < o.Right && o.Left < r.Right && r.Top < o.Bottom && o.Top < r.Bottom) return false;
    return true;
  };
  // Keeps the bar near the right edge of the drawing, but never left of twice the left margin.
  const int32_t x = std::max(E.Right - W - 24, 2 * FLeftMargin);
  const int32_t mid = (E.Top + E.Bottom) / 2;
  int32_t t = 0;
  int32_t y;
  TRect chosen;
  // Tries the middle height first, then 8 below, 8 above, 16 below, 16 above and so on. Once the
  // offset exceeds the drawing's height the bar goes under the whole drawing, which also
  // guarantees that the loop ends.
  while (true) {
    if (std::abs(t) > E.Bottom - E.Top) {
      y = E.Bottom + th + 12;
      chosen = {x, y - h, x + W, y + h + th};
      break;
    }
    y = mid + t;
    // The tested box includes 12 pixels of clearance above, below and to the right of the bar and
    // its text.
    chosen = {x, y - h - 12, x + W + 12, y + h + th + 12};
    if (free(chosen)) break;
    t = t > 0 ? -t : std::abs(t) + 8;
  }
  DrawLine(ToClient(x, y), ToClient(x + L, y));
  DrawLine(ToClient(x, y - 4), ToClient(x, y + 4));
  DrawLine(ToClient(x + L, y - 4), ToClient(x + L, y + 4));
  const TPoint at = ToClient(x + (L - tw) / 2, y + 8);
  MTextOut(at.X, at.Y, text, 0);
  FPass.ScaleBarHeight = chosen.Bottom - chosen.Top;
}

}  // namespace zova
