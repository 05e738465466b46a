#include "treedraw/ui/tree_custom_control.h"

#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "platform/dialogs.h"

namespace zova {

TTreeCustomControl::TTreeCustomControl(QWidget* Parent, TTreeboxType TreeboxType)
    : TEmfScrollbox(Parent), TTreeDrawing(TreeboxType) {
  SetTextMeasurer(&FQtMeasurer);
  InitRenderers();
  OnVirtualPaint = [this](QPainter& Painter, const QRect& Clip) { PaintOnto(Painter, Clip); };
  resize(105, 105);
}

TTreeCustomControl::~TTreeCustomControl() {
  OnVirtualPaint = nullptr;
  FreeRenderers();
}

void TTreeCustomControl::InitRenderers() {
  InstallRenderer(tdtCanvas, std::make_unique<TBitmapTreeRenderer>(&Canvas()));
  InstallRenderer(tdtEmf, std::make_unique<TEmfTreeRenderer>(&Canvas()));
}

TBitmapTreeRenderer* TTreeCustomControl::BitmapRenderer() const {
  return dynamic_cast<TBitmapTreeRenderer*>(Renderer());
}

void TTreeCustomControl::PaintOnto(QPainter& Painter, const QRect& Clip) {
  TBitmapTreeRenderer* renderer = BitmapRenderer();
  if (!renderer) return;
  Canvas().ClipRect = TRect{Clip.left(), Clip.top(), Clip.left() + Clip.width(), Clip.top() + Clip.height()};
  renderer->SetPainter(&Painter);
  Painter.setClipRect(Clip);
  try {
    Paint();
  } catch (...) {
    renderer->SetPainter(nullptr);
    throw;
  }
  renderer->SetPainter(nullptr);
}

QImage TTreeCustomControl::RenderImage() {
  const TRect area = GetDrawingArea();
  QImage image(std::max(1, area.Right), std::max(1, area.Bottom), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  TBitmapTreeRenderer* renderer = BitmapRenderer();
  if (!renderer || !TreeLoaded()) return image;
  QPainter painter(&image);
  TTreeCanvas canvas;
  canvas.ClipRect = TRect{0, 0, image.width(), image.height()};
  const bool whole = PaintWholeTree();
  SetPaintWholeTree(true);
  renderer->SetPainter(&painter);
  DrawTree(canvas);
  renderer->SetPainter(nullptr);
  SetPaintWholeTree(whole);
  return image;
}

double TTreeCustomControl::GetDPIRatio() const {
  const QScreen* s = screen();
  const double dpi = s ? s->logicalDotsPerInch() : 96.0;
  return dpi <= 125 ? 1.0 : dpi / 96.0;
}

void TTreeCustomControl::ReloadOffscreen() { LoadFromCanvas(QRect(0, 0, viewport()->width(), viewport()->height())); }

int32_t TTreeCustomControl::ScreenWorkAreaWidth() const {
  const QScreen* s = screen();
  return s ? s->availableGeometry().width() : 32767;
}

int32_t TTreeCustomControl::ScreenPixelsPerInch() const { return logicalDpiX(); }

void TTreeCustomControl::ReportDrawingError(const std::string& Msg) {
  // Never a modal box inside a paint event: it is shown once the paint is over.
  QPointer<TTreeCustomControl> self(this);
  QTimer::singleShot(0, this, [self, Msg] {
    if (self) Dialogs().ShowMessage(Msg);
  });
}

}  // namespace zova
