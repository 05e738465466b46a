/*
 * Keeps the geometry, scrolling, mouse and key handling of a cell grid whose contents the owner
 * draws. CellRect turns a cell into viewport pixels and CellAt does the reverse, so painting and
 * hit testing rest on the same sizes and scroll offsets. Presses on data cells and the movement
 * keys lead to SetCurrent, which scrolls through EnsureVisible and then tells the owner. Anything
 * that alters counts or sizes must also call UpdateScrollBars, because the bar ranges depend on
 * how many cells fit.
 */
#include "explorers/ui/dist_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "explorers/dist_explorer_state.h"

namespace zova {

TDistGrid::TDistGrid(QWidget* Parent) : TCellGridArea(Parent, "GridHorizScrollbar", "GridVertScrollbar") {}

void TDistGrid::SetRowCount(int Value) {
  FRowCount = std::max(Value, 1);
  FRow = std::clamp(FRow, 0, FRowCount - 1);
  FTopRow = std::clamp(FTopRow, 0, std::max(FRowCount - 1, 0));
  UpdateScrollBars();
  viewport()->update();
}

void TDistGrid::SetColCount(int Value) {
  FColCount = std::max(Value, 1);
  // With the names column alone (FColCount 1) the lower bound falls to 0, since std::clamp needs a
  // low bound no greater than the high one; with data columns the current column is at least 1.
  FCol = std::clamp(FCol, std::min(1, FColCount - 1), FColCount - 1);
  FLeftCol = std::clamp(FLeftCol, 1, std::max(FColCount - 1, 1));
  UpdateScrollBars();
  viewport()->update();
}

void TDistGrid::SetDefaultColWidth(int Value) {
  // The floor keeps FColWidth above zero, as VisibleColCount and CellAt divide by it.
  FColWidth = std::max(Value, 4);
  UpdateScrollBars();
  viewport()->update();
}

void TDistGrid::SetDefaultRowHeight(int Value) {
  FRowHeight = std::max(Value, 4);
  UpdateScrollBars();
  viewport()->update();
}

void TDistGrid::SetNamesColWidth(int Value) {
  FNamesWidth = std::max(Value, 15);
  UpdateScrollBars();
  viewport()->update();
}

int TDistGrid::VisibleRowCount() const { return std::max(viewport()->height() / FRowHeight, 1); }

int TDistGrid::VisibleColCount() const { return std::max((viewport()->width() - FNamesWidth) / FColWidth, 1); }

void TDistGrid::SetTopRow(int Value) {
  // The last allowed top row puts the final row at the bottom: 100 rows with 20 visible stop at
  // 80.
  const int top = std::clamp(Value, 0, std::max(FRowCount - VisibleRowCount(), 0));
  if (top == FTopRow) return;
  FTopRow = top;
  SetBarPosition(verticalScrollBar(), FTopRow);
  viewport()->update();
}

void TDistGrid::SetLeftCol(int Value) {
  const int left = std::clamp(Value, 1, std::max(FColCount - VisibleColCount(), 1));
  if (left == FLeftCol) return;
  FLeftCol = left;
  SetBarPosition(horizontalScrollBar(), FLeftCol);
  viewport()->update();
}

void TDistGrid::UpdateScrollBars() {
  const TScrollBarSetup h = DistScrollBar(FColCount, 1, VisibleColCount());
  const TScrollBarSetup v = DistScrollBar(FRowCount, 0, VisibleRowCount());
  // DistScrollBar supplies just the page step; the ranges are worked out here with the same limits
  // as SetTopRow and SetLeftCol.
  SetBars({1, std::max(FColCount - VisibleColCount(), 1), h.LargeChange, FLeftCol},
          {0, std::max(FRowCount - VisibleRowCount(), 0), v.LargeChange, FTopRow});
}

void TDistGrid::BarsMoved(int HorizPosition, int VertPosition) {
  FLeftCol = HorizPosition;
  FTopRow = VertPosition;
  viewport()->update();
}

QRect TDistGrid::CellRect(int Col, int Row) const {
  if (Row < FTopRow || Row >= FRowCount || Col < 0 || Col >= FColCount) return {};
  const int y = (Row - FTopRow) * FRowHeight;
  if (Col == 0) return QRect(0, y, FNamesWidth, FRowHeight);
  if (Col < FLeftCol) return {};
  // With a names width of 150, columns 64 wide and FLeftCol 3, column 5 starts at 150 + 2 * 64 =
  // 278.
  const int x = FNamesWidth + (Col - FLeftCol) * FColWidth;
  if (x >= viewport()->width() || y >= viewport()->height()) return {};
  return QRect(x, y, FColWidth, FRowHeight);
}

// Col and Row may be written even when the result is false, as for a point past the last cell, so
// test the result before using them.
bool TDistGrid::CellAt(const QPoint& Pos, int& Col, int& Row) const {
  if (Pos.x() < 0 || Pos.y() < 0) return false;
  Row = FTopRow + Pos.y() / FRowHeight;
  Col = Pos.x() < FNamesWidth ? 0 : FLeftCol + (Pos.x() - FNamesWidth) / FColWidth;
  return Row < FRowCount && Col < FColCount;
}

bool TDistGrid::OnNamesEdge(const QPoint& Pos) const { return std::abs(Pos.x() - FNamesWidth) <= 5; }

void TDistGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  FPaintedCells = 0;
  // One more than the whole cells that fit, so a partly visible row or column at the far edge is
  // painted too.
  const int rows = std::min(FRowCount - FTopRow, VisibleRowCount() + 1);
  const int cols = std::min(FColCount - FLeftCol, VisibleColCount() + 1);
  for (int r = FTopRow; r < FTopRow + rows; ++r) {
    // Pass -1 stands for column 0, which is drawn in each painted row whatever FLeftCol is.
    for (int c = -1; c < cols; ++c) {
      const int col = c < 0 ? 0 : FLeftCol + c;
      const QRect rect = CellRect(col, r);
      if (rect.isEmpty()) continue;
      painter.save();
      painter.setClipRect(rect);
      if (OnDrawCell) OnDrawCell(painter, col, r, rect, col == FCol && r == FRow && col > 0 && r > 0);
      painter.restore();
      // Grid lines.
      painter.setPen(QColor(192, 192, 192));
      painter.drawLine(rect.topRight(), rect.bottomRight());
      painter.drawLine(rect.bottomLeft(), rect.bottomRight());
      ++FPaintedCells;
    }
  }
  if (FDragTarget >= 0 && FDragRow >= 0) {
    const QRect target = CellRect(0, FDragTarget);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(0, target.top(), viewport()->width(), target.top());
  }
}

void TDistGrid::ViewportResized() { UpdateScrollBars(); }

void TDistGrid::SetCurrent(int Col, int Row) {
  Col = std::clamp(Col, 1, std::max(FColCount - 1, 1));
  Row = std::clamp(Row, 0, std::max(FRowCount - 1, 0));
  // An unchanged cell returns here, so OnCurrentChanged fires for real moves only, and a cell that
  // is already current is not scrolled into view again.
  if (Col == FCol && Row == FRow) return;
  FCol = Col;
  FRow = Row;
  EnsureVisible(Col, Row);
  viewport()->update();
  if (OnCurrentChanged) OnCurrentChanged(FCol, FRow);
}

void TDistGrid::EnsureVisible(int Col, int Row) {
  if (Row < FTopRow) SetTopRow(Row);
  // Scrolls just far enough: with 20 visible rows and top row 10, row 35 gives a top row of 16,
  // showing 16 to 35.
  if (Row >= FTopRow + VisibleRowCount()) SetTopRow(Row - VisibleRowCount() + 1);
  if (Col < FLeftCol) SetLeftCol(Col);
  if (Col >= FLeftCol + VisibleColCount()) SetLeftCol(Col - VisibleColCount() + 1);
}

void TDistGrid::mousePressEvent(QMouseEvent* Event) {
  setFocus();
  const QPoint pos = Event->position().toPoint();
  if (Event->button() != Qt::LeftButton) return;
  if (OnNamesEdge(pos)) {
    FResizing = true;
    return;
  }
  int col = 0, row = 0;
  if (!CellAt(pos, col, row)) return;
  if (col == 0) {
    if (row > 0) FDragRow = row;
    return;
  }
  SetCurrent(col, row);
}

void TDistGrid::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  if (FResizing) {
    if (pos.x() > 15) SetNamesColWidth(pos.x());
    return;
  }
  viewport()->setCursor(OnNamesEdge(pos) ? Qt::SplitHCursor : Qt::ArrowCursor);
  if (FDragRow < 0 || !(Event->buttons() & Qt::LeftButton)) return;
  int col = 0, row = 0;
  if (!CellAt(pos, col, row)) return;
  if (row != FDragTarget) {
    FDragTarget = row;
    // Near the top or the bottom the view follows the pointer.
    if (row - FTopRow < 5 && FTopRow > 0) SetTopRow(FTopRow - 2);
    if (FTopRow + VisibleRowCount() - row < 5) SetTopRow(FTopRow + 2);
    viewport()->update();
  }
}

void TDistGrid::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  if (FResizing) {
    FResizing = false;
    if (OnNamesColumnResized) OnNamesColumnResized();
    return;
  }
  // The drag state is copied and cleared before a callback runs, so an owner that repaints from
  // there does not find a drag still in progress.
  const int from = FDragRow;
  const int to = FDragTarget;
  FDragRow = FDragTarget = -1;
  viewport()->update();
  // Row 0 is neither a source nor a target. A drag that ends on its starting row is not a move and
  // goes on to count as a label click.
  if (from > 0 && to > 0 && to != from) {
    if (OnRowMoved) OnRowMoved(from, to);
    return;
  }
  int col = 0, row = 0;
  if (Event->button() == Qt::LeftButton && CellAt(pos, col, row) && col == 0 && row > 0 && OnLabelClick) {
    const QRect rect = CellRect(0, row);
    OnLabelClick(row, pos - rect.topLeft(), rect.size());
  }
}

void TDistGrid::CellContextMenu(int Col, int Row, const QPoint& GlobalPos) {
  if (Col == 0 && OnNamesContextMenu) OnNamesContextMenu(Row, GlobalPos);
}

void TDistGrid::keyPressEvent(QKeyEvent* Event) {
  const bool page = Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  const int pageRows = VisibleRowCount(), pageCols = VisibleColCount();
  // SetCurrent clamps each request, so the cases need no bounds tests: in 100 rows, Page Down from
  // row 95 with 20 visible asks for 115 and lands on 99.
  switch (Event->key()) {
    case Qt::Key_Left:
      SetCurrent(FCol - (page ? pageCols : 1), FRow);
      break;
    case Qt::Key_Right:
      SetCurrent(FCol + (page ? pageCols : 1), FRow);
      break;
    case Qt::Key_Up:
      SetCurrent(FCol, FRow - (page ? pageRows : 1));
      break;
    case Qt::Key_Down:
      SetCurrent(FCol, FRow + (page ? pageRows : 1));
      break;
    case Qt::Key_PageUp:
      SetCurrent(FCol, FRow - pageRows);
      break;
    case Qt::Key_PageDown:
      SetCurrent(FCol, FRow + pageRows);
      break;
    case Qt::Key_Home:
      SetCurrent(1, FRow);
      break;
    case Qt::Key_End:
      SetCurrent(FColCount - 1, FRow);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(Event);
      return;
  }
}

}  // namespace zova
