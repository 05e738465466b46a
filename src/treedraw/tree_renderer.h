#pragma once
// The drawing primitives of the tree drawing. All drawing goes through one
// TAbstractTreeRenderer, so that the same drawing code makes a screen image,
// a bitmap, a PDF page or an SVG document. Coordinates are client
// coordinates of the drawing (pixels); pen, brush and font are read from the
// canvas at the time of each call, and renderers keep no drawing state of
// their own. The canvas is not owned.
//
// The base class also holds the geometry that turns a canvas-style arc
// (angles in sixteenths of a degree, counter-clockwise from three o'clock)
// into cubic Bezier pieces for the vector renderers: pieces of at most 45
// degrees, each starting where the one before ended, with the control-point
// factor of an exact circular fit, (4/3) tan(piece angle / 4), and always
// covering the whole sweep. No failures; user-interface thread only.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "treedraw/canvas_state.h"

namespace zova {

struct TTreeImage;

// One cubic Bezier piece of an arc: start, first control, second control, end.
struct TArcData {
  std::array<TPoint, 4> Points{};
  TPoint Center;
};
using TArcDataArray = std::vector<TArcData>;

// The primitives every renderer implements: a renderer class declares them
// with this one line.
#define ZOVA_TREE_RENDERER_PRIMITIVES                                                                                 \
  void MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle) override;                               \
  void MPolyline(std::span<const TPoint> Points) override;                                                            \
  void MPolygon(std::span<const TPoint> Points) override;                                                             \
  void MRectangle(std::span<const TPoint> Points, bool Filled) override;                                              \
  void MRoundRectangle(const TRect& R, bool Filled, int32_t RX, int32_t RY) override;                                 \
  void MPolyBezier(std::span<const TPoint> Points, int32_t NumPts, bool Filled, bool Continuous) override;            \
  void MDrawImage(int32_t X, int32_t Y, const TTreeImage& Bitmap) override;                                           \
  void MDrawArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t StartAngle16, int32_t SweepAngle16) override; \
  void MDrawEllipse(const TRect& R) override;                                                                         \
  void MDrawSquare(int32_t X, int32_t Y, int32_t Size, double Angle, bool Filled) override;

class TAbstractTreeRenderer {
 public:
  explicit TAbstractTreeRenderer(TTreeCanvas* ACanvas) : FCanvas(ACanvas) {}
  virtual ~TAbstractTreeRenderer() = default;
  TAbstractTreeRenderer(const TAbstractTreeRenderer&) = delete;
  TAbstractTreeRenderer& operator=(const TAbstractTreeRenderer&) = delete;

  TTreeCanvas* Canvas() const { return FCanvas; }
  void SetCanvas(TTreeCanvas* ACanvas) {
    if (ACanvas != FCanvas) FCanvas = ACanvas;
  }

  // Degrees in tenths brought into -3600..3600, then whole degrees (halves
  // to even): 3605 gives 0, -3615 gives -2.
  static int32_t SanitizeDegrees(int32_t Degrees);

  // Text with its top-left corner at (X, Y), turned by Angle tenths of a degree.
  virtual void MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle) = 0;
  virtual void MPolyline(std::span<const TPoint> Points) = 0;
  // Closed; pen outline, brush fill.
  virtual void MPolygon(std::span<const TPoint> Points) = 0;
  virtual void MRectangle(std::span<const TPoint> Points, bool Filled) = 0;
  virtual void MRoundRectangle(const TRect& R, bool Filled, int32_t RX, int32_t RY) = 0;
  // A chain of cubic pieces through the first NumPts points.
  virtual void MPolyBezier(std::span<const TPoint> Points, int32_t NumPts, bool Filled, bool Continuous) = 0;
  virtual void MDrawImage(int32_t X, int32_t Y, const TTreeImage& Bitmap) = 0;
  // The arc of the ellipse in (X1, Y1)-(X2, Y2), canvas angles in sixteenths.
  virtual void MDrawArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t StartAngle16, int32_t SweepAngle16) = 0;
  virtual void MDrawEllipse(const TRect& R) = 0;
  virtual void MDrawSquare(int32_t X, int32_t Y, int32_t Size, double Angle, bool Filled) = 0;

  // ---- arc geometry (y grows downward) ----
  // Canvas angles (sixteenths, counter-clockwise) into Start and End degrees
  // measured clockwise, End = Start + |sweep| (returned in Sweep).
  static void ConvertOrientationOfDegrees(double& Start, double& Sweep);
  // The arc of the ellipse in the rectangle as Bezier pieces on the circle
  // whose radius is the mean of the half-axes.
  static void ArcCoordsToBezierCoords(TArcDataArray& Arcs, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                                      int32_t StartAngle16, int32_t SweepAngle16);
  // Pieces from angle A1 to A2 (radians, clockwise on a y-down page).
  static void CreateArcData(TArcDataArray& Arcs, TPoint Centre, double R, double A1, double A2);
  static TArcData CreateSmallArc(TPoint Centre, double R, double A1, double A2);

 protected:
  TTreeCanvas* FCanvas;
};

}  // namespace zova
