#pragma once
// TTraceEdit: the chromatogram control. It paints a TTraceEditState (the
// read, selection, cursor, masks) as a row of base numbers, a row of base
// letters and the four traces below, scrolls horizontally in units of
// Width div NoOfBases pixels, and turns the mouse and keyboard into the
// state's operations. It computes nothing of its own beyond the picture.
//
// Unscrolled x = a pixel of the whole read at the current scale; the view
// shows HorzPosition() to HorzPosition() + viewport width. Only the visible
// samples are drawn. User-interface thread only.

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>

#include "traces/trace_edit.h"

class QPainter;

namespace zova {

class TTraceEdit : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TTraceEdit(QWidget* Parent = nullptr);

  TTraceEditState& State() { return FState; }
  const TTraceEditState& State() const { return FState; }
  // Shows Data (owned); clears selection, cursor and undo.
  void SetData(std::unique_ptr<TTraceData> Data);
  void SetHorzScale(double X);
  void SetVertScale(double X);
  int32_t HorzPosition() const;
  void SetHorzPosition(int32_t X);
  int32_t LineWidth() const { return FLineWidth; }
  void SetLineWidth(int32_t W);
  QColor MaskColor() const { return FMaskColor; }
  void SetMaskColor(QColor C);
  // Draws unscrolled x Left..Right so that Left lands at Dx and the top at
  // Dy; no selection, cursor or hover line.
  void DrawTraceData(QPainter& P, int32_t Left, int32_t Right, int32_t Dx, int32_t Dy) const;
  // Recomputes the scroll range after a change of data, scale or size.
  void UpdateScrollRange();
  // The letter row's height (the font's pixel height).
  int32_t RowHeight() const;

 signals:
  // The selection or the cursor changed.
  void Moved();
  // A base was deleted, changed or inserted.
  void Changed();

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void scrollContentsBy(int Dx, int Dy) override;
  bool focusNextPrevChild(bool Next) override;

 private:
  void DrawPicture(QPainter& P, int32_t Left, int32_t Right, int32_t Shift, int32_t Dy, bool Marks) const;
  int32_t TopMargin() const { return static_cast<int32_t>(2.5 * RowHeight()); }
  int32_t TraceHeight() const;
  void DragSelectionTo(int32_t X);

  TTraceEditState FState;
  QColor FMaskColor{192, 192, 192};
  int32_t FLineWidth = 1;
  QPoint FPointer{-1, -1};  // unscrolled x, y
  QPoint FDragStart;
  QPoint FDragEnd;
  bool FBandDrag = false;
  bool FSelectionDrag = false;
  int32_t FAnchor = -1;
};

}  // namespace zova
