#pragma once
// TTreeCustomControl: the scrolling tree drawing control. The tree, its
// layout and its drawing passes are TTreeDrawing's (engine); this class puts
// them in a scroll box widget, measures text with Qt's font metrics, draws
// through the bitmap renderer onto the viewport, and paints only the part of
// the virtual area that an update asks for (trees of 500 tips or more then
// draw only the nodes near it). The tree box, the time-tree box and the
// editor box derive from it.
//
// A label that fails to draw is reported after the paint, once, through the
// platform's message box. RenderImage draws the whole tree into an image, as
// the image exports do. User-interface thread only.

#include <QImage>

#include "treedraw/tree_drawing.h"
#include "treedraw/ui/bitmap_tree_renderer.h"
#include "treedraw/ui/qt_tree_canvas.h"
#include "treedraw/ui/virtual_scroll_box.h"

namespace zova {

class TTreeCustomControl : public TEmfScrollbox, public TTreeDrawing {
  Q_OBJECT
 public:
  explicit TTreeCustomControl(QWidget* Parent = nullptr, TTreeboxType TreeboxType = tttOriTree);
  ~TTreeCustomControl() override;

  // Creates the bitmap and EMF renderers and makes the bitmap one current.
  virtual void InitRenderers();
  TBitmapTreeRenderer* BitmapRenderer() const;
  // Draws the area Clip (client coordinates) of the current view onto Painter.
  void PaintOnto(QPainter& Painter, const QRect& Clip);
  // The whole drawing (every node painted) at its full size, on white.
  QImage RenderImage();
  // The screen's pixels per inch over 96 when above 125 dots per inch, else 1.
  double GetDPIRatio() const;
  // pfDevice when an image of R's size can be made, else the widest format
  // that fits; raises EZovaError beyond 2 GB.
  TPixelFormat GetPixelFormat(const QRect& R) const { return GetOptimalPixelFormat(R); }

 protected:
  void ReloadOffscreen() override;
  int32_t ScreenWorkAreaWidth() const override;
  int32_t ScreenPixelsPerInch() const override;
  void ReportDrawingError(const std::string& Msg) override;

 private:
  TQtTextMeasurer FQtMeasurer;
};

}  // namespace zova
