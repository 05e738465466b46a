#pragma once
// The scroll boxes of the tree drawing on Qt: a window onto a large virtual
// area whose bookkeeping (scroll position, box size, clamping, scroll-bar
// ranges) is TVirtualScrollState's, shown in a QAbstractScrollArea.
//
// TVirtualScrollBox maps the state's window hooks onto the viewport and the
// two scroll bars: the bars' actions become the state's scroll messages, so
// positions are clamped and stepped as the state says, and moving the box
// moves the viewport's contents and repaints only the uncovered strip.
// TEmfScrollbox adds an offscreen image, dragging with the left button,
// arrow-key scrolling and the pixel-format choice for large images.
// User-interface thread only.

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>

#include "treedraw/virtual_scroll_state.h"

namespace zova {

class TVirtualScrollBox : public QAbstractScrollArea, public virtual TVirtualScrollState {
  Q_OBJECT
 public:
  explicit TVirtualScrollBox(QWidget* Parent = nullptr);

  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;
  bool HandleAllocated() const override { return true; }
  void SetScrollBarInfo(int32_t Bar, const TScrollBarInfo& Info) override;
  int32_t GetScrollBarPosition(int32_t Bar) const override;
  void SetScrollBarPosition(int32_t Bar, int32_t Pos) override;
  void ScrollWindowBy(int32_t DX, int32_t DY) override;
  void Invalidate() override;
  void Repaint() override;

  // Lets the owner paint the box: called from the paint event.
  std::function<void(QPainter& Painter, const QRect& Clip)> OnVirtualPaint;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  // The box moves itself (ScrollWindowBy); Qt's own scrolling is not used.
  void scrollContentsBy(int /*DX*/, int /*DY*/) override {}
  // Fills the parts of Clip outside the box with the window colour.
  void PaintOutsideBox(QPainter& Painter, const QRect& Clip);

 private:
  void BarAction(int32_t Bar, int Action);
  bool FSettingBars = false;
};

class TEmfScrollbox : public TVirtualScrollBox {
  Q_OBJECT
 public:
  explicit TEmfScrollbox(QWidget* Parent = nullptr);

  bool AllowMouseDrag = false;
  bool AllowArrowKeys = false;

  // A new offscreen image of R's size in the best pixel format; failures are
  // reported by message box and leave the previous image.
  void LoadFromCanvas(const QRect& R);
  // The format an image of R's size can have: pfDevice when it can be made as
  // it is; raises EZovaError when even a 4-bit image would exceed 2 GB.
  TPixelFormat GetOptimalPixelFormat(const QRect& R) const;
  const QImage& Offscreen() const { return FOffscreen; }
  virtual void CopyToClipboard(const QImage& Image, const QRect& R);
  // A left press with AllowMouseDrag starts dragging the view; the release
  // ends it. EndDrag ends it at once (later moves no longer scroll).
  bool Dragging() const { return FDragging; }
  virtual void EndDrag() { FDragging = false; }

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  QImage FOffscreen;
  bool FDragging = false;
  int32_t FLastMouseX = 0;
  int32_t FLastMouseY = 0;
};

}  // namespace zova
