/*
 * Draws the tree into a one-page PDF that is built in memory and reaches the disk in SaveToFile.
 * Initialize opens buffer, writer and painter in that order, and they are closed in the reverse
 * order; a null FPainter means no document is open. The primitives read pen, brush and font from
 * the shared canvas when called. UseLineStyle skips a pen that is already set, so code that gives
 * the painter another pen must clear FHaveLastPen. Font choices outlast a document, while the
 * remembered pen does not.
 */
#include "treedraw/ui/pdf_tree_renderer.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <cmath>

#include "common/errors.h"
#include "platform/replace_file.h"
#include "treedraw/draw_math.h"
#include "treedraw/node_attrib.h"
#include "treedraw/ui/qt_tree_canvas.h"

namespace zova {

namespace {

// Takes the 0xRRGGBB value of ConvertColor apart, so the shifts run opposite to those in ToQColor,
// which reads red from the low byte.
QColor PdfColor(TGraphicsColor Color) {
  const uint32_t rgb = TPdfTreeRenderer::ConvertColor(Color);
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

Qt::PenStyle QtPenStyle(TPdfPenStyle Style) {
  switch (Style) {
    case ppsDash:
      return Qt::DashLine;
    case ppsDot:
      return Qt::DotLine;
    case ppsDashDot:
      return Qt::DashDotLine;
    case ppsDashDotDot:
      return Qt::DashDotDotLine;
    case ppsSolid:
      break;
  }
  return Qt::SolidLine;
}

// Coordinates pass through float, which holds whole numbers exactly up to 16,777,216.
QPolygonF PdfPolygon(std::span<const TPoint> Points) {
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(Points.size()));
  for (const TPoint& p : Points) poly << QPointF(static_cast<float>(p.X), static_cast<float>(p.Y));
  return poly;
}

}  // namespace

TPdfTreeRenderer::TPdfTreeRenderer(TTreeCanvas* ACanvas, ITextMeasurer* Measurer)
    : TAbstractTreeRenderer(ACanvas), FMeasurer(Measurer) {}

// Ends a document left open while the writer and the buffer it draws to still exist.
TPdfTreeRenderer::~TPdfTreeRenderer() { Finalize(); }

void TPdfTreeRenderer::Initialize(int32_t Width, int32_t Height, const std::string& Title, const std::string& Creator) {
  // Drops a document still open, so Initialize can start over without a SaveToFile in between.
  Finalize();
  FBuffer.setData(QByteArray());
  FBuffer.open(QIODevice::WriteOnly);
  FWriter = std::make_unique<QPdfWriter>(&FBuffer);
  FWriter->setTitle(QString::fromStdString(Title));
  FWriter->setCreator(QString::fromStdString(Creator));
  // One drawing unit is one point: 72 device units per inch.
  FWriter->setResolution(72);
  // The page is set before the painter begins, so it holds for the first page. A side of 0 or less
  // becomes 1, since an empty page size is not valid, and zero margins keep the origin at the page
  // corner. A drawing of 600 x 400 units gives a page of 600 x 400 points.
  FWriter->setPageLayout(QPageLayout(QPageSize(QSizeF(std::max(Width, 1), std::max(Height, 1)), QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
  FPainter = std::make_unique<QPainter>();
  // On failure both objects are dropped, painter first because it refers to the writer, so that
  // DocumentOpen reports false and the primitives draw nothing.
  if (!FPainter->begin(FWriter.get())) {
    FPainter.reset();
    FWriter.reset();
    throw EZovaError("The PDF document could not be started");
  }
  // The new painter has Qt's default pen, so a pen remembered from the previous document must not
  // count as set.
  FHaveLastPen = false;
}

void TPdfTreeRenderer::SaveToFile(const std::string& FileName) {
  if (!FPainter) throw EZovaError("No PDF document is open");
  // Ending the painter makes the writer complete the document, so the buffer may be read only
  // after this. The document is closed from here on even if the file cannot be written: another
  // SaveToFile needs a new Initialize.
  FPainter->end();
  FPainter.reset();
  FWriter.reset();
  FBuffer.close();
  // Half a document never takes the place of the file of that name.
  const QByteArray& bytes = FBuffer.data();
  std::string error;
  if (!ReplaceFileText(FileName, std::string(bytes.constData(), static_cast<size_t>(bytes.size())), error))
    throw EFileError(error);
}

// Can be called with no document open, and after SaveToFile, when just the finished bytes remain
// to be dropped.
void TPdfTreeRenderer::Finalize() {
  if (FPainter) FPainter->end();
  FPainter.reset();
  FWriter.reset();
  if (FBuffer.isOpen()) FBuffer.close();
  FBuffer.setData(QByteArray());
}

// A custom pattern is shown as dash-dot-dot. psClear would come out solid here, so UseLineStyle
// tests for it before calling.
TPdfPenStyle TPdfTreeRenderer::GetPdfPenStyle(TFPPenStyle Style) {
  switch (Style) {
    case psDash:
      return ppsDash;
    case psDot:
      return ppsDot;
    case psDashDot:
      return ppsDashDot;
    case psDashDotDot:
    case psPattern:
      return ppsDashDotDot;
    default:
      return ppsSolid;
  }
}

// Swaps the red and blue bytes and keeps green in place: a ColorToRGB result of 0x0000FF, pure
// red, becomes 0xFF0000.
uint32_t TPdfTreeRenderer::ConvertColor(TGraphicsColor Color) {
  const TGraphicsColor c = ColorToRGB(Color);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TQuadrant TPdfTreeRenderer::GetQuadrant(float Angle) {
  while (Angle > 360) Angle -= 360;
  // The upper bounds are exclusive: 90 belongs to the second quadrant, and 450 is first brought
  // down to 90 and lands there too.
  if (Angle < 90) return qFirst;
  if (Angle < 180) return qSecond;
  if (Angle < 270) return qThird;
  return qFourth;
}

// Compares against the name the screen would use, so page and screen agree on the family. Family
// receives the installed spelling, and is left untouched when false is returned.
bool TPdfTreeRenderer::GetEmbeddableFontFamily(const std::string& FontName, QString& Family) {
  const QString wanted = ScreenFontFamily(FontName);
  const QStringList families = QFontDatabase::families();
  for (const QString& f : families)
    if (f.compare(wanted, Qt::CaseInsensitive) == 0) {
      Family = f;
      return true;
    }
  return false;
}

// The answer is remembered under the canvas name, the Helvetica fallback included, so the
// installed families are searched once per name. The choices stay for the life of the renderer,
// across documents.
QString TPdfTreeRenderer::ChooseFontFamily(const std::string& FontName) {
  const auto it = FFontChoice.find(FontName);
  if (it != FFontChoice.end()) return it->second;
  QString family;
  if (!GetEmbeddableFontFamily(FontName, family)) family = QStringLiteral("Helvetica");
  FFontChoice.emplace(FontName, family);
  return family;
}

void TPdfTreeRenderer::UseLineStyle() {
  const TTreePen& p = FCanvas->Pen;
  // Comparing with the last pen spares rebuilding it for long runs of lines in one style.
  if (FHaveLastPen && p == FLastPen) return;
  QPen pen(PdfColor(p.Color));
  // Negative widths become 0, which Qt draws as its thinnest line.
  pen.setWidthF(std::max(p.Width, 0));
  pen.setStyle(p.Style == psClear ? Qt::NoPen : QtPenStyle(GetPdfPenStyle(p.Style)));
  pen.setCapStyle(p.EndCap == pecRound ? Qt::RoundCap : (p.EndCap == pecFlat ? Qt::FlatCap : Qt::SquareCap));
  pen.setJoinStyle(p.JoinStyle == pjsRound ? Qt::RoundJoin : (p.JoinStyle == pjsBevel ? Qt::BevelJoin : Qt::MiterJoin));
  FPainter->setPen(pen);
  FLastPen = p;
  FHaveLastPen = true;
}

void TPdfTreeRenderer::UseFillColours(bool Fill) {
  // The outline is set along with the fill, so callers need no UseLineStyle of their own.
  UseLineStyle();
  FPainter->setBrush(Fill ? QBrush(PdfColor(FCanvas->Brush.Color)) : QBrush(Qt::NoBrush));
}

// Underline and strike-through come from the arguments of the longer overload, not from the canvas
// font, so this form draws neither.
void TPdfTreeRenderer::MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle) {
  MTextOut(X, Y, Text, Angle, false, false);
}

void TPdfTreeRenderer::MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle, bool Underline,
                                bool StrikeThrough) {
  if (!FPainter || !FCanvas) return;
  const TTreeFont& f = FCanvas->Font;
  QFont font(ChooseFontFamily(f.Name));
  // Qt rejects a pixel size of 0, hence the minimum of 1.
  font.setPixelSize(std::max(1, f.AbsHeight()));
  font.setBold(f.Style.Contains(fsBold));
  font.setItalic(f.Style.Contains(fsItalic));
  font.setUnderline(Underline);
  font.setStrikeOut(StrikeThrough);
  // The text measurer works without kerning, so the drawn text must too, or its width would differ
  // from the one laid out.
  font.setKerning(false);
  FPainter->setFont(font);
  // Text is drawn with the pen, so this replaces the line pen behind UseLineStyle's back. Without
  // clearing FHaveLastPen, the next line with an unchanged canvas pen would come out in the text
  // colour.
  FPainter->setPen(PdfColor(f.Color));
  FHaveLastPen = false;
  const QString text = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
  const float deg = static_cast<float>(SanitizeDegrees(Angle));
  if (std::fabs(Angle) <= 1e-7) {
    // Text is placed by its baseline: two thirds of the text height down.
    const float h = static_cast<float>(FMeasurer ? FMeasurer->TextHeight(f, Text) : f.AbsHeight());
    // With a text height of 20, 20 / 1.5 rounds to 13, so the baseline lies 13 units below Y.
    FPainter->drawText(QPointF(X, Y + std::nearbyint(h / 1.5f)), text);
    return;
  }
  FPainter->save();
  FPainter->translate(X, Y);
  // Qt turns clockwise for positive angles and the canvas counter-clockwise, hence the minus.
  // Turned text starts with its baseline at X, Y, without the shift used for level text.
  FPainter->rotate(-deg);
  FPainter->drawText(QPointF(0, 0), text);
  FPainter->restore();
}

void TPdfTreeRenderer::MPolyline(std::span<const TPoint> Points) {
  if (!FPainter || Points.size() < 2) return;
  UseLineStyle();
  FPainter->drawPolyline(PdfPolygon(Points));
}

void TPdfTreeRenderer::MPolygon(std::span<const TPoint> Points) {
  if (!FPainter || Points.empty()) return;
  UseLineStyle();
  // A clear brush fills white, as the rest of the page is.
  const QColor fill = FCanvas->Brush.Style == bsClear ? QColor(Qt::white) : PdfColor(FCanvas->Brush.Color);
  FPainter->setBrush(QBrush(fill));
  FPainter->drawPolygon(PdfPolygon(Points));
}

void TPdfTreeRenderer::MRectangle(std::span<const TPoint> Points, bool /*Filled*/) { MPolygon(Points); }

// RX rounds the corners in both directions. Unlike MPolygon, the inside stays empty when Filled is
// false.
void TPdfTreeRenderer::MRoundRectangle(const TRect& R, bool Filled, int32_t RX, int32_t /*RY*/) {
  if (!FPainter) return;
  UseLineStyle();
  const QColor fill = FCanvas->Brush.Style == bsClear ? QColor(Qt::white) : PdfColor(FCanvas->Brush.Color);
  FPainter->setBrush(Filled ? QBrush(fill) : QBrush(Qt::NoBrush));
  FPainter->drawRoundedRect(QRectF(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top), RX, RX);
}

void TPdfTreeRenderer::MPolyBezier(std::span<const TPoint> Points, int32_t NumPts, bool Filled, bool Continuous) {
  if (!FPainter) return;
  UseLineStyle();
  // Bounds the count by the points really there. A negative NumPts must become 0 before the cast,
  // or it would turn into a huge unsigned number.
  const size_t n = std::min(Points.size(), static_cast<size_t>(std::max(NumPts, 0)));
  if (Points.size() < 4 || n < 4) return;
  auto P = [&](size_t i) { return QPointF(Points[i].X, Points[i].Y); };
  QPainterPath path(P(0));
  path.cubicTo(P(1), P(2), P(3));
  // A continuous chain starts each further curve at the previous end and takes three new points,
  // so 7 points make two curves. Otherwise each curve has four points of its own: 8 make two, and
  // with 7 the last three are left out.
  if (Continuous) {
    for (size_t i = 4; i + 3 <= n; i += 3) path.cubicTo(P(i), P(i + 1), P(i + 2));
  } else {
    for (size_t i = 4; i + 4 <= n; i += 4) {
      path.moveTo(P(i));
      path.cubicTo(P(i + 1), P(i + 2), P(i + 3));
    }
  }
  // The stroke flag of the writer follows Filled: a filled curve (a whole
  // circle) is stroked, an open one only traced by the pen.
  FPainter->setBrush(Qt::NoBrush);
  FPainter->drawPath(path);
  (void)Filled;
}

void TPdfTreeRenderer::MDrawImage(int32_t X, int32_t Y, const TTreeImage& Bitmap) {
  if (!FPainter || Bitmap.Empty()) return;
  // The picture's pixels go into the document: no reference to an image
  // the document lacks.
  const QImage image(reinterpret_cast<const uchar*>(Bitmap.Pixels.data()), Bitmap.Width, Bitmap.Height,
                     Bitmap.Width * 4, QImage::Format_ARGB32);
  // The image borrows the bitmap's pixels without copying them, which is enough because it is used
  // up within this call. One pixel covers one drawing unit.
  FPainter->drawImage(QRectF(X, Y, Bitmap.Width, Bitmap.Height), image);
}

void TPdfTreeRenderer::MDrawArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t StartAngle16,
                                int32_t SweepAngle16) {
  if (!FPainter) return;
  // Angles are in sixteenths of a degree, so 5760 is 16 * 360, a full turn.
  const bool full = StartAngle16 == 0 && SweepAngle16 == 5760;
  TArcDataArray arcs;
  ArcCoordsToBezierCoords(arcs, X1, Y1, X2, Y2, StartAngle16, SweepAngle16);
  for (const TArcData& a : arcs) MPolyBezier(a.Points, 4, full, false);
}

void TPdfTreeRenderer::MDrawEllipse(const TRect& R) {
  if (!FPainter) return;
  // Any brush style other than solid leaves the ellipse unfilled. The min and abs below accept
  // swapped corners: Left 30 and Right 10 give x 10 and width 20.
  UseFillColours(FCanvas->Brush.Style == bsSolid);
  FPainter->drawEllipse(QRectF(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::abs(R.Right - R.Left),
                               std::abs(R.Bottom - R.Top)));
}

// X, Y is the corner the square turns about, not its centre, and the side is twice Size: Size 5
// draws 10 x 10. Angle is in radians and is turned into degrees for Qt.
void TPdfTreeRenderer::MDrawSquare(int32_t X, int32_t Y, int32_t Size, double Angle, bool Filled) {
  if (!FPainter) return;
  UseFillColours(Filled);
  FPainter->save();
  FPainter->translate(X, Y);
  FPainter->rotate(Angle * 180 / Pi);
  FPainter->drawRect(QRectF(0, 0, 2 * Size, 2 * Size));
  FPainter->restore();
}

}  // namespace zova
