/*
 * Turns drawing calls into lines of SVG text, gathered in FBuffer and passed to the file in large
 * chunks. Initialize opens the file and writes the head through OpenSVG, the primitives add their
 * elements through WriteLine, and Finalize writes the closing tags, empties the buffer and closes
 * the file. FFile doubles as the open flag. The first write error is kept in FWriteError, so
 * drawing carries on undisturbed until Finalize reports it.
 */
#include "treedraw/svg_tree_renderer.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/errors.h"
#include "treedraw/draw_math.h"
#include "treedraw/svg_strings.h"

namespace zova {

namespace {

// WriteLine compares after appending, so the buffer can exceed these 65,536 bytes by part of a
// line.
constexpr size_t SvgFlushSize = 1 << 16;

std::string FileErrorText(const std::string& FileName, int Error) {
  return fmt::format("Unable to write the SVG file {}: {}", FileName, std::strerror(Error));
}

}  // namespace

// Closes the file without flushing FBuffer: a document that was not finalized stays incomplete,
// and no error is raised from here.
TSvgTreeRenderer::~TSvgTreeRenderer() {
  if (FFile) std::fclose(FFile);
}

void TSvgTreeRenderer::Initialize(const std::string& FileName, int32_t Width, int32_t Height,
                                  const std::string& DocumentName) {
  // A document still open is abandoned: its buffered text is dropped and its write error
  // forgotten.
  if (FFile) {
    std::fclose(FFile);
    FFile = nullptr;
  }
  FFileName = FileName;
  FBuffer.clear();
  FWriteError = 0;
  FFile = std::fopen(FileName.c_str(), "wb");
  // FFile is null at this point, so primitives called after the failure write nothing.
  if (!FFile) throw EFileError(FileErrorText(FileName, errno));
  OpenSVG(std::filesystem::path(DocumentName.empty() ? FileName : DocumentName).filename().string(), Width, Height, 0,
          "");
}

void TSvgTreeRenderer::Finalize() {
  if (!FFile) return;
  // The closing tags go through WriteLine, so they must come before the flush and while FFile is
  // still set.
  CloseSVG();
  Flush();
  // The C library buffers too, so a full disk may show only in fflush or fclose.
  if (!FWriteError && std::fflush(FFile) != 0) FWriteError = errno;
  // fclose stands first in the condition so that it runs even after an earlier error, whose code
  // is then kept.
  if (std::fclose(FFile) != 0 && !FWriteError) FWriteError = errno;
  // Cleared before the throw, so that the destructor does not close the file a second time.
  FFile = nullptr;
  FBuffer.clear();
  if (FWriteError) throw EFileError(FileErrorText(FFileName, FWriteError));
}

void TSvgTreeRenderer::WriteLine(const std::string& Line) {
  if (!FFile) return;
  FBuffer += Line;
  FBuffer += '\n';
  if (FBuffer.size() >= SvgFlushSize) Flush();
}

void TSvgTreeRenderer::Flush() {
  if (FBuffer.empty() || !FFile) return;
  // After a failure the later chunks are discarded rather than kept, so the buffer does not grow
  // for the rest of the drawing.
  if (!FWriteError && std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile) != FBuffer.size()) FWriteError = errno;
  FBuffer.clear();
}

void TSvgTreeRenderer::OpenSVG(const std::string& Name, int32_t Width, int32_t Height, int32_t Y,
                               const std::string& Id) {
  // The name is a file name, which may hold any character XML reserves.
  std::string s = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
      "width=\"{}\" height=\"{}\" name=\"{}\" y=\"{}\" ",
      Width, Height, HtmlEntities(Name), Y);
  if (!Id.empty()) fmt::format_to(std::back_inserter(s), "id=\"{}\" ", Id);
  // The view box equals the document size, so one drawing unit is one pixel at natural size.
  fmt::format_to(std::back_inserter(s), "viewBox=\"0 0 {} {}\">", Width, Height);
  WriteLine(s);
  // Drawn first because later elements paint over earlier ones, and outside the shifted group so
  // that it covers the document exactly from 0,0.
  DrawBackground(Width, Height);
  // The drawing's coordinates name pixels, whose centres lie half a unit
  // in: one-unit lines then cover whole pixels, as on the screen.
  WriteLine("<g transform=\"translate(0.5,0.5)\">");
}

void TSvgTreeRenderer::DrawBackground(int32_t Width, int32_t Height) {
  WriteLine(fmt::format("<polyline points=\"{0},{1} 0,{1} 0,0 {0},0 {0},{1}\" fill=\"white\" />", Width, Height));
}

// Closes the group and the root element that OpenSVG left open, in reverse order.
void TSvgTreeRenderer::CloseSVG() {
  WriteLine("</g>");
  WriteLine("</svg>");
}

std::string TSvgTreeRenderer::ColorStr(TGraphicsColor Color) { return SColorToHtmlColor(Color); }

// Solid and clear pens both give the empty text; the clear pen is hidden by Stroke instead. SVG
// repeats a list of odd length, so "4 2 2" runs as dash 4, gap 2, dash 2, gap 4, dash 2, gap 2.
std::string TSvgTreeRenderer::LineStyleToStrokeDashArrayString(TFPPenStyle Style) {
  switch (Style) {
    case psDash:
      return "stroke-dasharray=\"4\"";
    case psDot:
      return "stroke-dasharray=\"2\"";
    case psDashDot:
      return "stroke-dasharray=\"4 2\"";
    case psDashDotDot:
      return "stroke-dasharray=\"4 2 2\"";
    default:
      return {};
  }
}

std::string TSvgTreeRenderer::Stroke() const {
  return FCanvas->Pen.Style == psClear ? std::string("none") : ColorStr(FCanvas->Pen.Color);
}

void TSvgTreeRenderer::MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle) {
  if (!FFile) return;
  const TTreeFont& f = FCanvas->Font;
  const int32_t h = f.AbsHeight();
  int32_t x = X;
  int32_t y = Y;
  std::string rotate;
  if (Angle == 0) {
    // To the baseline: SVG places text by it, the drawing by the top-left corner.
    x = X + h / 4;
    // At (100, 50) a font 12 high is written at (103, 62).
    y = Y + h;
  } else {
    // SVG turns clockwise for positive angles, so the subtraction makes Angle count
    // counter-clockwise: 90 becomes 270. The point is used unshifted here, as pivot and as start
    // of the baseline.
    rotate = fmt::format("transform=\"rotate({} {},{})\" ", 360 - SanitizeDegrees(Angle), x, y);
  }
  // The font name is the user's text like any other and is escaped too.
  WriteLine(fmt::format("<text x=\"{}\" y=\"{}\" {}fill=\"{}\" font-size=\"{}\" font-family=\"{}\" >{}</text>", x, y,
                        rotate, ColorStr(f.Color), h, HtmlEntities(f.Name), HtmlEntities(Text)));
}

void TSvgTreeRenderer::MPolyline(std::span<const TPoint> Points) {
  if (!FFile) return;
  std::string dash = LineStyleToStrokeDashArrayString(FCanvas->Pen.Style);
  // The blank separates the dash pattern from the stroke attribute; a solid line inserts nothing
  // at all.
  if (!dash.empty()) dash += ' ';
  const std::string pen = Stroke();
  const int32_t w = FCanvas->Pen.Width;
  if (Points.size() == 2) {
    WriteLine(fmt::format(
        "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" {}stroke=\"{}\" stroke-width=\"{}\" stroke-linecap=\"square\"/>",
        Points[0].X, Points[0].Y, Points[1].X, Points[1].Y, dash, pen, w));
    return;
  }
  std::string pts;
  for (const TPoint& p : Points) fmt::format_to(std::back_inserter(pts), "{},{} ", p.X, p.Y);
  // Removes the last separator. The test is needed because pop_back on an empty string is
  // undefined.
  if (!pts.empty()) pts.pop_back();
  WriteLine(fmt::format(
      "<polyline points=\"{}\" fill=\"none\" {}stroke=\"{}\" stroke-width=\"{}\" stroke-linecap=\"square\"/>", pts,
      dash, pen, w));
}

void TSvgTreeRenderer::MPolygon(std::span<const TPoint> Points) {
  if (!FFile) return;
  std::string pts;
  for (const TPoint& p : Points) fmt::format_to(std::back_inserter(pts), "{},{} ", p.X, p.Y);
  // A clear brush fills with white, so the polygon still covers what was drawn beneath it.
  const std::string fill = FCanvas->Brush.Style == bsClear ? std::string("white") : ColorStr(FCanvas->Brush.Color);
  WriteLine(
      fmt::format("<polygon points=\"{}\" fill=\"{}\" stroke=\"{}\" stroke-width=\"{}\" "
                  "stroke-linecap=\"square\"/>",
                  pts, fill, Stroke(), FCanvas->Pen.Width));
}

// The brush style, not the flag, decides the fill.
void TSvgTreeRenderer::MRectangle(std::span<const TPoint> Points, bool /*Filled*/) { MPolygon(Points); }

void TSvgTreeRenderer::MRoundRectangle(const TRect& R, bool Filled, int32_t RX, int32_t RY) {
  if (!FFile) return;
  // Here the flag decides and the brush style is not consulted; unfilled means white, not
  // transparent.
  const std::string fill = Filled ? ColorStr(FCanvas->Brush.Color) : std::string("white");
  WriteLine(
      fmt::format("<rect x=\"{}\" y=\"{}\" rx=\"{}\" ry=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\" "
                  "stroke=\"{}\" stroke-width=\"{}\" stroke-linecap=\"square\" />",
                  R.Left, R.Top, RX, RY, R.Right - R.Left, R.Bottom - R.Top, fill, Stroke(), FCanvas->Pen.Width));
}

// Draws one curve from P[S] to P[S + 3] with the two points between as controls. The caller must
// make sure that S + 3 is a valid index.
void TSvgTreeRenderer::CubicBezier(std::span<const TPoint> P, size_t S, bool Filled) {
  const std::string fill = Filled ? ColorStr(FCanvas->Brush.Color) : std::string("none");
  WriteLine(fmt::format("<path fill=\"{}\" stroke=\"{}\" stroke-width=\"{}\" d=\"M{},{} C{},{} {},{} {},{}\" />", fill,
                        Stroke(), FCanvas->Pen.Width, P[S].X, P[S].Y, P[S + 1].X, P[S + 1].Y, P[S + 2].X, P[S + 2].Y,
                        P[S + 3].X, P[S + 3].Y));
}

void TSvgTreeRenderer::MPolyBezier(std::span<const TPoint> Points, int32_t NumPts, bool Filled, bool Continuous) {
  if (!FFile || NumPts <= 3) return;
  // The cast is sound because NumPts is above 3 here; the span's own size still caps the count.
  const size_t limit = std::min(Points.size(), static_cast<size_t>(NumPts));
  if (limit < 4) return;
  CubicBezier(Points, 0, Filled);
  // Continuous curves share their end points: 7 points give curves starting at 0 and 3. Separate
  // curves take four points each, so 8 points start at 0 and 4. Points left over that do not
  // complete a curve are ignored.
  const size_t step = Continuous ? 3 : 4;
  for (size_t s = step; s + 3 < limit; s += step) CubicBezier(Points, s, Filled);
}

void TSvgTreeRenderer::MDrawImage(int32_t /*X*/, int32_t /*Y*/, const TTreeImage& /*Bitmap*/) {}

void TSvgTreeRenderer::MDrawArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t StartAngle16,
                                int32_t SweepAngle16) {
  if (!FFile) return;
  TArcDataArray arcs;
  ArcCoordsToBezierCoords(arcs, X1, Y1, X2, Y2, StartAngle16, SweepAngle16);
  // Each piece of the arc is a separate curve of four points, drawn without fill.
  for (const TArcData& a : arcs) MPolyBezier(a.Points, 4, false, false);
}

void TSvgTreeRenderer::MDrawEllipse(const TRect& R) {
  if (!FFile) return;
  const int32_t rx = RoundToInt((R.Right - R.Left) * 0.5);
  const int32_t ry = RoundToInt((R.Bottom - R.Top) * 0.5);
  const std::string fill = FCanvas->Brush.Style == bsClear ? std::string("white") : ColorStr(FCanvas->Brush.Color);
  // The centre is derived from the rounded radii, so the left and top edges stay on the rectangle
  // and any rounding difference falls on the right and bottom.
  WriteLine(fmt::format("<ellipse cx=\"{}\" cy=\"{}\" rx=\"{}\" ry=\"{}\" fill=\"{}\" stroke=\"{}\" />", R.Left + rx,
                        R.Top + ry, rx, ry, fill, Stroke()));
}

void TSvgTreeRenderer::MDrawSquare(int32_t X, int32_t Y, int32_t Size, double /*Angle*/, bool Filled) {
  if (!FFile) return;
  const std::string fill = Filled ? ColorStr(FCanvas->Brush.Color) : std::string("none");
  // Size is half the side: 5 gives a square of 10 by 10 with its top-left corner at (X, Y).
  WriteLine(
      fmt::format("<rect width=\"{}\" height=\"{}\" x=\"{}\" y=\"{}\" fill=\"{}\" />", 2 * Size, 2 * Size, X, Y, fill));
}

}  // namespace zova
