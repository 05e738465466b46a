#pragma once
// TTreeCustomControl: the scrolling tree drawing control. The tree, its
// layout and its drawing passes are TTreeDrawing's (engine); this class puts
// them in a scroll box widget, measures text with Qt's font metrics, draws
// through the bitmap renderer onto the viewport, and paints only the part of
// the virtual area that an update asks for (trees of 500 tips or more then
// draw only the nodes near it). The tree box, the time-tree box and the
// editor box derive from it.
//
// Interaction: a left click focuses a name, node, branch or time (the
// engine's hit tests), arrow keys move the focus, a double click opens the
// in-place edit box (a QLineEdit over the label: Enter applies, Esc and
// Ctrl+Z restore the text it started with).
//
// Exports (the whole drawing, 4 x W by 4 x H): PNG, JPEG, TIFF and BMP
// through Qt's image writers, PDF through the PDF renderer (a page 20
// points wider and taller), SVG through the engine; the clipboard gets the
// picture as PNG and the SVG text as image/svg+xml; printing goes through a
// QPrinter. A raster export whose write fails raises EFileError and leaves
// no file; the PDF export reports its error and returns false.
//
// A label that fails to draw is reported after the paint, once, through the
// platform's message box. User-interface thread only.
//
// The drawing is a virtual base: the tree box and the editor box join this
// control with their engine halves, which derive from the same drawing.

#include <QImage>
#include <functional>

#include "treedraw/tree_drawing.h"
#include "treedraw/ui/bitmap_tree_renderer.h"
#include "treedraw/ui/qt_tree_canvas.h"
#include "treedraw/ui/virtual_scroll_box.h"

class QLineEdit;
class QPrinter;

namespace zova {

class TPdfTreeRenderer;

// Pages of a printout at full size: where the whole image goes on each page
// (page order: columns left to right, each top to bottom). PW and PH are
// the image's size in printer pixels.
std::vector<TRect> FullSizePrintPlacements(int32_t PW, int32_t PH, int32_t PageWidth, int32_t PageHeight);
// Where the image goes on the one page of a reduced printout (never enlarged).
TRect SmallPrintPlacement(int32_t PW, int32_t PH, int32_t PageWidth, int32_t PageHeight);

class TTreeCustomControl : public TEmfScrollbox, public virtual TTreeDrawing {
  Q_OBJECT
 public:
  explicit TTreeCustomControl(QWidget* Parent = nullptr, TTreeboxType TreeboxType = tttOriTree);
  ~TTreeCustomControl() override;

  // Creates the bitmap, EMF and PDF renderers and makes the bitmap one current.
  virtual void InitRenderers();
  TBitmapTreeRenderer* BitmapRenderer() const;
  TPdfTreeRenderer* PdfRenderer() const;
  // Draws the area Clip (client coordinates) of the current view onto Painter.
  void PaintOnto(QPainter& Painter, const QRect& Clip);
  // The whole drawing (every node painted) at its full size, on white.
  QImage RenderImage();
  // The screen's pixels per inch over 96 when above 125 dots per inch, else 1.
  double GetDPIRatio() const;
  // pfDevice when an image of R's size can be made, else the widest format
  // that fits; raises EZovaError beyond 2 GB.
  TPixelFormat GetPixelFormat(const QRect& R) const { return GetOptimalPixelFormat(R); }

  // ---- exports ----
  // The raster image of every export: 4 x W by 4 x H, every node painted.
  QImage TreeImage();
  bool SaveToPNG(const std::string& FileName);
  bool SaveToJPEG(const std::string& FileName);
  bool SaveToTIFF(const std::string& FileName);
  bool SaveToBitmap(const std::string& FileName);
  TJPEGImage TreeToJPEG();
  bool SaveToPDF(const std::string& FileName);
  // The name being edited when the edit box has the focus, else the picture.
  void CopyImageToClipboard();
  void Print(QPrinter& Printer);
  void PrintSmall(QPrinter& Printer);
  // The printer pages the last Print or PrintSmall produced.
  int32_t LastPrintPageCount() const { return FLastPrintPages; }

  // ---- in-place edit box ----
  void InitEditBox(bool ForTime) override;
  QLineEdit* GetEditBox();

  // ---- mouse and keys for the owner ----
  // Called, when set, with the button, the modifiers and the client point:
  // OnMouseDown before the control looks at a press, OnMouseUp instead of
  // the control's own handling of a release.
  using TTreeMouseEvent = std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int32_t, int32_t)>;
  TTreeMouseEvent OnMouseDown;
  TTreeMouseEvent OnMouseUp;
  // For owners that route events to the control; each does nothing while
  // FormIsClosing is set. DoDragEnd ends a drag without a drop.
  void DoMouseDown(QMouseEvent* Event) { mousePressEvent(Event); }
  void DoMouseUp(QMouseEvent* Event) { mouseReleaseEvent(Event); }
  void DoMouseMove(QMouseEvent* Event) { mouseMoveEvent(Event); }
  void DoDblClick(QMouseEvent* Event) { mouseDoubleClickEvent(Event); }
  void DoKeyDown(QKeyEvent* Event) { keyPressEvent(Event); }
  void DoDragEnd() {
    if (!FormIsClosing) EndDrag();
  }

 protected:
  void ReloadOffscreen() override;
  int32_t ScreenWorkAreaWidth() const override;
  int32_t ScreenPixelsPerInch() const override;
  void ReportDrawingError(const std::string& Msg) override;
  void ShowEditBox(const TEditBoxPlacement& Placement) override;
  void HideEditBox() override;
  bool EditBoxVisible() const override;
  double ScreenScalingFactor() const override { return GetDPIRatio(); }

  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void SaveRaster(const std::string& FileName, const char* Format);
  // Ends an open edit: applies the box's text through the engine.
  void FinishEditing();
  void EditBoxTextEdited(const QString& Text);
  void DrawWholeTreeInto(QImage& Image);

  TQtTextMeasurer FQtMeasurer;
  QLineEdit* FEditBox = nullptr;
  bool FEditing = false;
  bool FEditingTime = false;
  int32_t FLastPrintPages = 0;
};

}  // namespace zova
