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

  ZOVA_TREE_RENDERER_PRIMITIVES
  void MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle, bool Underline, bool StrikeThrough);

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
