#pragma once
// TPdfTreeRenderer: the renderer of the PDF export, over Qt's PDF writer.
// Initialize opens a document of one page of Width x Height points, drawn
// in memory; one drawing unit is one point, the origin at the top-left
// corner, no scaling. SaveToFile writes the finished document; Finalize
// drops it. Fonts are found by name through fontconfig ("Arial" is shown
// as Liberation Sans, as on the screen) and embedded as subsets by the
// writer; a name that no installed font carries is written in Helvetica
// (whatever font fontconfig gives for it). Pictures are embedded in the
// document. Font choices and pens are cached between primitives.
//
// Primitives called without an open document draw nothing. SaveToFile
// raises EFileError when the file cannot be written. User-interface thread.

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <map>
#include <memory>
#include <string>

#include "treedraw/text_measurer.h"
#include "treedraw/tree_renderer.h"

namespace zova {

enum TPdfPenStyle : uint8_t { ppsSolid, ppsDash, ppsDot, ppsDashDot, ppsDashDotDot };
enum TQuadrant : uint8_t { qFirst, qSecond, qThird, qFourth };

class TPdfTreeRenderer : public TAbstractTreeRenderer {
 public:
  TPdfTreeRenderer(TTreeCanvas* ACanvas, ITextMeasurer* Measurer);
  ~TPdfTreeRenderer() override;

  void Initialize(int32_t Width, int32_t Height, const std::string& Title, const std::string& Creator);
  // Ends the page and writes the document to FileName (replacing it).
  void SaveToFile(const std::string& FileName);
  void Finalize();
  bool DocumentOpen() const { return FPainter != nullptr; }

  static TPdfPenStyle GetPdfPenStyle(TFPPenStyle Style);
  // 0xRRGGBB.
  static uint32_t ConvertColor(TGraphicsColor Color);
  static TQuadrant GetQuadrant(float Angle);
  // The family a canvas font is written in: the installed family of that
  // name (case ignored), else Helvetica.
  QString ChooseFontFamily(const std::string& FontName);
  // The installed family matching FontName without regard to case; false
  // when none does.
  static bool GetEmbeddableFontFamily(const std::string& FontName, QString& Family);

  void MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle) override;
  void MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle, bool Underline, bool StrikeThrough);
  void MPolyline(std::span<const TPoint> Points) override;
  void MPolygon(std::span<const TPoint> Points) override;
  void MRectangle(std::span<const TPoint> Points, bool Filled) override;
  void MRoundRectangle(const TRect& R, bool Filled, int32_t RX, int32_t RY) override;
  void MPolyBezier(std::span<const TPoint> Points, int32_t NumPts, bool Filled, bool Continuous) override;
  void MDrawImage(int32_t X, int32_t Y, const TTreeImage& Bitmap) override;
  void MDrawArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t StartAngle16, int32_t SweepAngle16) override;
  void MDrawEllipse(const TRect& R) override;
  void MDrawSquare(int32_t X, int32_t Y, int32_t Size, double Angle, bool Filled) override;

 private:
  // The canvas pen as the writer's pen (style mapped, colour converted).
  void UseLineStyle();
  void UseFillColours(bool Fill);
  ITextMeasurer* FMeasurer;
  QBuffer FBuffer;
  std::unique_ptr<QPdfWriter> FWriter;
  std::unique_ptr<QPainter> FPainter;
  std::map<std::string, QString> FFontChoice;
  TTreePen FLastPen;
  bool FHaveLastPen = false;
};

}  // namespace zova
