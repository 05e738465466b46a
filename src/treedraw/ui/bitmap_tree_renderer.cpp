/*
 * Draws tree shapes, text and images through a QPainter, reading pen, brush and font from the
 * attached canvas at each call. Outline and shape methods go through Prepare, which loads the
 * painter and returns false when painter or canvas is missing, so the call then draws nothing.
 * Callers therefore set up the canvas before drawing.
 */
#include "treedraw/ui/bitmap_tree_renderer.h"

#include <QImage>
#include <QPainterPath>
#include <vector>

#include "treedraw/node_attrib.h"
#include "treedraw/ui/qt_tree_canvas.h"

namespace zova {

namespace {

QPolygonF ToPolygon(std::span<const TPoint> Points) {
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(Points.size()));
  for (const TPoint& p : Points) poly << QPointF(p.X, p.Y);
  return poly;
}

}  // namespace

// The painter keeps its state between calls, so pen and brush are set anew each time. Without
// UseBrush the fill is switched off, or a polyline could inherit the brush of an earlier shape.
bool TBitmapTreeRenderer::Prepare(bool UseBrush) {
  if (!FPainter || !FCanvas) return false;
  FPainter->setRenderHint(QPainter::Antialiasing, true);
  FPainter->setPen(ToQPen(FCanvas->Pen));
  FPainter->setBrush(UseBrush ? ToQBrush(FCanvas->Brush) : QBrush(Qt::NoBrush));
  return true;
}

void TBitmapTreeRenderer::MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t /*Angle*/) {
  if (!FPainter || !FCanvas) return;
  const QFont font = ToQFont(FCanvas->Font);
  FPainter->setFont(font);
  FPainter->setPen(ToQColor(FCanvas->Font.Color));
  const QFontMetrics metrics(font);
  const QString text = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
  FPainter->save();
  FPainter->translate(X, Y);
  // Orientation is in tenths of a degree counterclockwise, while QPainter turns clockwise, hence
  // the sign: 900 becomes rotate(-90). Translating first makes the text turn about (X, Y).
  if (FCanvas->Font.Orientation != 0) FPainter->rotate(-FCanvas->Font.Orientation / 10.0);
  if (FCanvas->Brush.Style == bsSolid)
    FPainter->fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), ToQBrush(FCanvas->Brush));
  // drawText places the baseline, so the ascent is added to make Y the top of the text.
  FPainter->drawText(QPointF(0, metrics.ascent()), text);
  FPainter->restore();
}

void TBitmapTreeRenderer::MPolyline(std::span<const TPoint> Points) {
  if (Points.size() < 2 || !Prepare(false)) return;
  // The half-pixel shift centres a one-pixel line on its pixels: at y = 10 it covers 10 to 11
  // instead of smearing over 9.5 to 10.5.
  FPainter->drawPolyline(ToPolygon(Points).translated(0.5, 0.5));
}

void TBitmapTreeRenderer::MPolygon(std::span<const TPoint> Points) {
  if (Points.size() < 2 || !Prepare(true)) return;
  FPainter->drawPolygon(ToPolygon(Points).translated(0.5, 0.5));
}

void TBitmapTreeRenderer::MRectangle(std::span<const TPoint> Points, bool /*Filled*/) { MPolygon(Points); }

void TBitmapTreeRenderer::MRoundRectangle(const TRect& R, bool Filled, int32_t RX, int32_t RY) {
  if (!FCanvas) return;
  // Must precede Prepare, which copies the brush. The style stays changed on the canvas
  // afterwards.
  FCanvas->Brush.Style = Filled ? bsSolid : bsClear;
  if (!Prepare(true)) return;
  // RX and RY are corner diameters, while Qt takes radii.
  FPainter->drawRoundedRect(QRectF(R.Left + 0.5, R.Top + 0.5, R.Right - R.Left, R.Bottom - R.Top), RX / 2.0, RY / 2.0);
}

void TBitmapTreeRenderer::MPolyBezier(std::span<const TPoint> Points, int32_t NumPts, bool Filled,
                                      bool /*Continuous*/) {
  // A negative NumPts becomes 0 before the cast, which would otherwise turn it into a huge count.
  const size_t n = std::min(Points.size(), static_cast<size_t>(std::max(NumPts, 0)));
  if (n < 4 || !Prepare(Filled)) return;
  QPainterPath path(QPointF(Points[0].X + 0.5, Points[0].Y + 0.5));
  // Each curve takes three points after the start: seven points give two curves, and with six the
  // last two are left out.
  for (size_t i = 1; i + 2 < n; i += 3)
    path.cubicTo(QPointF(Points[i].X + 0.5, Points[i].Y + 0.5), QPointF(Points[i + 1].X + 0.5, Points[i + 1].Y + 0.5),
                 QPointF(Points[i + 2].X + 0.5, Points[i + 2].Y + 0.5));
  if (Filled) path.closeSubpath();
  FPainter->drawPath(path);
}

void TBitmapTreeRenderer::MDrawImage(int32_t X, int32_t Y, const TTreeImage& Bitmap) {
  if (!FPainter || Bitmap.Empty()) return;
  // QImage wraps the pixels without copying them, so Bitmap must stay alive until the drawing is
  // done.
  const QImage image(reinterpret_cast<const uchar*>(Bitmap.Pixels.data()), Bitmap.Width, Bitmap.Height,
                     Bitmap.Width * 4, QImage::Format_ARGB32);
  FPainter->drawImage(QPoint(X, Y), image);
}

void TBitmapTreeRenderer::MDrawArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t StartAngle16,
                                   int32_t SweepAngle16) {
  if (!Prepare(false)) return;
  // Qt counts arc angles in sixteenths of a degree, so a quarter circle is 1440.
  FPainter->drawArc(QRectF(X1 + 0.5, Y1 + 0.5, X2 - X1, Y2 - Y1), StartAngle16, SweepAngle16);
}

void TBitmapTreeRenderer::MDrawEllipse(const TRect& R) {
  if (!Prepare(true)) return;
  FPainter->drawEllipse(QRectF(R.Left + 0.5, R.Top + 0.5, R.Right - R.Left, R.Bottom - R.Top));
}

// X and Y give the top left corner, not the centre. The canvas brush alone decides the fill.
void TBitmapTreeRenderer::MDrawSquare(int32_t X, int32_t Y, int32_t Size, double /*Angle*/, bool /*Filled*/) {
  if (!Prepare(true)) return;
  FPainter->drawRect(QRectF(X + 0.5, Y + 0.5, Size, Size));
}

}  // namespace zova
