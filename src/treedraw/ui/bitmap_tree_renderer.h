#pragma once
// The renderers that draw on a screen or an image through a QPainter: the
// bitmap renderer, and the EMF renderer, which draws exactly like it (there
// is no metafile here; the EMF export only says the format is unavailable).
//
// The painter is set by whoever paints (the control's paint event, an image
// export) and cleared afterwards; without one the primitives draw nothing.
// Pen, brush and font come from the canvas at each call. Text is placed by
// its top-left corner and turned by the canvas font's orientation (tenths of
// a degree, counter-clockwise), as on the canvases the drawing code was made
// for. Lines are antialiased with pixel centres on whole coordinates, so
// one-unit lines stay crisp. User-interface thread only.

#include <QPainter>
#include <string>

#include "treedraw/tree_renderer.h"

namespace zova {

class TBitmapTreeRenderer : public TAbstractTreeRenderer {
 public:
  explicit TBitmapTreeRenderer(TTreeCanvas* ACanvas) : TAbstractTreeRenderer(ACanvas) {}
  void SetPainter(QPainter* Painter) { FPainter = Painter; }
  QPainter* Painter() const { return FPainter; }

  ZOVA_TREE_RENDERER_PRIMITIVES

 private:
  // Applies the canvas pen and brush (and the pixel-centre offset).
  bool Prepare(bool UseBrush);
  QPainter* FPainter = nullptr;
};

class TEmfTreeRenderer : public TBitmapTreeRenderer {
 public:
  using TBitmapTreeRenderer::TBitmapTreeRenderer;
  void Initialize(const std::string& FileName, int32_t /*Width*/, int32_t /*Height*/) {
    FFileName = FileName;
    FInitialized = true;
  }
  void Finalize() { FInitialized = false; }
  bool Initialized() const { return FInitialized; }

 private:
  bool FInitialized = false;
  std::string FFileName;
};

}  // namespace zova
