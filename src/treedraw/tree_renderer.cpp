/*
 * Turns canvas arc angles into chains of cubic Bezier pieces and rounds text angles from tenths to
 * whole degrees. ArcCoordsToBezierCoords drives the arc path: ConvertOrientationOfDegrees yields
 * clockwise degrees, CreateArcData cuts the sweep into pieces, and CreateSmallArc fits a curve to
 * one piece. The functions work on their arguments alone and touch neither the canvas nor any
 * shared state.
 */
#include "treedraw/tree_renderer.h"

#include <cmath>
#include <numbers>

#include "common/numeric_utils.h"
#include "treedraw/draw_math.h"

namespace zova {

int32_t TAbstractTreeRenderer::SanitizeDegrees(int32_t Degrees) {
  if (Degrees == 0) return 0;
  int32_t d = Degrees;
  while (d > 3600) d -= 3600;
  while (d < -3600) d += 3600;
  return static_cast<int32_t>(RoundEven(d / 10.0));
}

// Start 1440 and Sweep 720 are 90 and 45 degrees, so the arc becomes 360 - 90 - 45 = 225 to 270.
// With Sweep -720 it runs from 270 to 315. The end is never below the start, so CreateArcData
// steps forwards.
void TAbstractTreeRenderer::ConvertOrientationOfDegrees(double& Start, double& Sweep) {
  const bool neg = Sweep < 0;
  const double s = Start * 0.0625;
  const double w = std::fabs(Sweep * 0.0625);
  double start;
  if (s >= 0)
    start = neg ? 360 - s : 360 - s - w;
  else
    start = Sweep * 0.0625 >= 0 ? std::fabs(s) + (360 - w) : std::fabs(s);
  Start = start;
  Sweep = start + w;
}

void TAbstractTreeRenderer::ArcCoordsToBezierCoords(TArcDataArray& Arcs, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                                                    int32_t StartAngle16, int32_t SweepAngle16) {
  const TPoint centre{X1 + static_cast<int32_t>(RoundEven((X2 - X1) * 0.5)),
                      Y1 + static_cast<int32_t>(RoundEven((Y2 - Y1) * 0.5))};
  const double r = ((Y2 - Y1) * 0.5 + (X2 - X1) * 0.5) * 0.5;
  double a = StartAngle16;
  double b = SweepAngle16;
  ConvertOrientationOfDegrees(a, b);
  CreateArcData(Arcs, centre, r, a * Pi / 180, b * Pi / 180);
}

void TAbstractTreeRenderer::CreateArcData(TArcDataArray& Arcs, TPoint Centre, double R, double A1, double A2) {
  Arcs.clear();
  const double dir = A2 > A1 ? 1.0 : -1.0;
  double cur = A1;
  double rest = std::fabs(A2 - A1);
  constexpr double quarterPi = Pi / 4;
  // Runs until the whole sweep is covered, whatever the sign of the angles.
  while (rest > 1e-5) {
    const double step = rest < quarterPi ? rest : quarterPi;
    const double next = cur + dir * step;
    Arcs.push_back(CreateSmallArc(Centre, R, cur, next));
    rest -= std::fabs(next - cur);
    cur = next;
  }
}

TArcData TAbstractTreeRenderer::CreateSmallArc(TPoint Centre, double R, double A1, double A2) {
  TArcData arc;
  arc.Center = Centre;
  // The piece is laid out symmetric about the x axis, where the second control point mirrors the
  // first, and then turned by its middle angle phi. The end points come straight from A1 and A2,
  // so neighbouring pieces round to the same joint.
  const double h = (A2 - A1) / 2;
  const double x0 = R * std::cos(h);
  const double y0 = R * std::sin(h);
  // Control points of a cubic that matches the circle at both ends and in
  // the middle of the piece.
  const double k = 4.0 / 3.0 * std::tan(h / 2);
  const double x1 = x0 + k * y0;
  const double y1 = -y0 + k * x0;
  const double phi = A1 + h;
  const double c = std::cos(phi);
  const double s = std::sin(phi);
  auto at = [&](double dx, double dy) {
    return TPoint{Centre.X + static_cast<int32_t>(RoundEven(dx)), Centre.Y + static_cast<int32_t>(RoundEven(dy))};
  };
  arc.Points[0] = at(R * std::cos(A1), R * std::sin(A1));
  arc.Points[1] = at(x1 * c - y1 * s, x1 * s + y1 * c);
  arc.Points[2] = at(x1 * c + y1 * s, x1 * s - y1 * c);
  arc.Points[3] = at(R * std::cos(A2), R * std::sin(A2));
  return arc;
}

}  // namespace zova
