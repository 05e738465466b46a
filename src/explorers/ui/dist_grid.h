#pragma once
// TDistGrid: the drawn grid of the Distance Data Explorer. Column 0 (the
// names) stays in place; everything else scrolls, the number row included.
// The grid paints nothing itself: for each visible cell it calls OnDrawCell,
// and only visible cells are drawn, so a matrix of thousands of taxa costs
// what one screen costs. The names column can be widened by dragging its
// right edge and rows can be dragged to new places; the owner does the rest
// through the callbacks. Coordinates are grid coordinates (column 0 and row
// 0 included). User-interface thread only.

#include <functional>

#include "explorers/ui/cell_grid_area.h"

namespace zova {

class TDistGrid : public TCellGridArea {
  Q_OBJECT
 public:
  explicit TDistGrid(QWidget* Parent = nullptr);

  void SetRowCount(int Value);
  void SetColCount(int Value);
  int RowCount() const { return FRowCount; }
  int ColCount() const { return FColCount; }
  void SetDefaultColWidth(int Value);
  void SetDefaultRowHeight(int Value);
  void SetNamesColWidth(int Value);
  int DefaultColWidth() const { return FColWidth; }
  int DefaultRowHeight() const { return FRowHeight; }
  int NamesColWidth() const { return FNamesWidth; }
  // The first scrolled row and column shown.
  int TopRow() const { return FTopRow; }
  int LeftCol() const { return FLeftCol; }
  void SetTopRow(int Value);
  void SetLeftCol(int Value);
  // Whole rows and data columns that fit.
  int VisibleRowCount() const;
  int VisibleColCount() const;
  // The current cell.
  int Row() const { return FRow; }
  int Col() const { return FCol; }
  void SetCurrent(int Col, int Row);
  // A cell's rectangle in the viewport (empty when not shown).
  QRect CellRect(int Col, int Row) const;
  bool CellAt(const QPoint& Pos, int& Col, int& Row) const override;
  // Whether a viewport point lies within 5 pixels of the names column's edge.
  bool OnNamesEdge(const QPoint& Pos) const;
  // Cells drawn by the last paint.
  int PaintedCells() const { return FPaintedCells; }

  std::function<void(QPainter& Painter, int Col, int Row, const QRect& Rect, bool Focused)> OnDrawCell;
  std::function<void(int Col, int Row)> OnCurrentChanged;
  // A left-button release on a label cell (row > 0), at Pos within the cell.
  std::function<void(int Row, const QPoint& Pos, const QSize& CellSize)> OnLabelClick;
  std::function<void(int FromRow, int ToRow)> OnRowMoved;
  std::function<void(int Row, const QPoint& GlobalPos)> OnNamesContextMenu;
  std::function<void()> OnNamesColumnResized;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void BarsMoved(int HorizPosition, int VertPosition) override;
  void ViewportResized() override;
  void CellContextMenu(int Col, int Row, const QPoint& GlobalPos) override;
  void UpdateScrollBars();
  void EnsureVisible(int Col, int Row);
  int FRowCount = 1;
  int FColCount = 1;
  int FColWidth = 64;
  int FRowHeight = 18;
  int FNamesWidth = 150;
  int FTopRow = 0;
  int FLeftCol = 1;
  // A new grid's current cell is in the number row, so no data cell shows
  // the focus until the user picks one.
  int FRow = 0;
  int FCol = 1;
  int FPaintedCells = 0;
  bool FResizing = false;
  int FDragRow = -1;
  int FDragTarget = -1;
};

}  // namespace zova
