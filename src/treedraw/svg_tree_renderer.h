#pragma once
// TSvgTreeRenderer: the renderer of the SVG export. Every drawing primitive
// becomes one element, one line of text, in the output file; pen, brush and
// font are read from the canvas at each call, coordinates are written as
// the integers received (no scaling). The document is open between
// Initialize and Finalize; primitives called while it is closed write
// nothing. The primitives' elements sit in one group shifted by half a unit,
// so that coordinates name pixel centres as on the screen.
//
// Failures: Initialize raises EFileError when the file cannot be created;
// a failed write (a full disk) is noticed when the buffered text reaches
// the file and Finalize then raises EFileError naming the file and the
// reason, after closing it. The renderer never removes files: the export
// decides what happens to a file that failed. User-interface thread only.

#include <cstdint>
#include <cstdio>
#include <string>

#include "treedraw/tree_renderer.h"

namespace zova {

class TSvgTreeRenderer : public TAbstractTreeRenderer {
 public:
  explicit TSvgTreeRenderer(TTreeCanvas* ACanvas) : TAbstractTreeRenderer(ACanvas) {}
  ~TSvgTreeRenderer() override;

  // Creates or truncates FileName and writes the root element and the white
  // background of a Width x Height document. The document is named after
  // DocumentName's file part, FileName's when empty (the export writes a
  // temporary file that takes the target's place when complete).
  void Initialize(const std::string& FileName, int32_t Width, int32_t Height, const std::string& DocumentName = {});
  // Closes the root element and the file; nothing when not open.
  void Finalize();
  bool FileOpen() const { return FFile != nullptr; }
  const std::string& FileName() const { return FFileName; }

  void OpenSVG(const std::string& Name, int32_t Width, int32_t Height, int32_t Y, const std::string& Id);
  void DrawBackground(int32_t Width, int32_t Height);
  void CloseSVG();
  // "#RRGGBB"; "" for the none colour.
  static std::string ColorStr(TGraphicsColor Color);
  static std::string LineStyleToStrokeDashArrayString(TFPPenStyle Style);
  void CubicBezier(std::span<const TPoint> Points, size_t StartIndex, bool Filled);

  ZOVA_TREE_RENDERER_PRIMITIVES

 private:
  // The stroke colour: "none" for a clear pen, which draws no line.
  std::string Stroke() const;
  void WriteLine(const std::string& Line);
  void Flush();
  std::FILE* FFile = nullptr;
  std::string FFileName;
  std::string FBuffer;
  int FWriteError = 0;
};

}  // namespace zova
