#pragma once
// TSeqGrid: the drawn grid of the Sequence Data Explorer. The explorer's core
// (TSeqExplorerCore) owns the geometry (counts, fixed columns, first visible
// column and row, current cell) and says what each cell shows; this widget
// paints the visible cells straight from it, so 5,000 taxa by 30,000 sites
// cost what one screen costs, and turns the user's keys and mouse into the
// core's commands. Cells are painted from a small cache of rendered cells
// (one per character, text colour and background), so a screen is mostly
// a run of image copies.
//
// The row 0 is the header; the fixed columns stay in place; everything else
// scrolls. Rows are moved by dragging a names cell; a fixed column's right
// edge can be dragged. User-interface thread only.

#include <QHash>
#include <QPixmap>
#include <functional>

#include "explorers/sequence/seq_explorer_core.h"
#include "explorers/ui/cell_grid_area.h"

namespace zova {

class TSeqGrid : public TCellGridArea {
  Q_OBJECT
 public:
  TSeqGrid(TSeqExplorerCore& Core, QWidget* Parent = nullptr);

  // The core's counts or sizes changed: scroll bars and the viewport follow.
  void SyncFromCore();
  // Drops the rendered cells (font or sizes changed).
  void ClearCellCache();
  // A cell's rectangle in the viewport; empty when not shown.
  QRect CellRect(int Col, int Row) const;
  bool CellAt(const QPoint& Pos, int& Col, int& Row) const override;
  // Cells drawn by the last paint.
  int PaintedCells() const { return FPaintedCells; }
  // The check boxes (checked, unchecked).
  void SetCheckImages(const QPixmap& Checked, const QPixmap& Unchecked);
  int CheckBoxWidth() const { return FChecked.width(); }
  // The fixed column whose right edge lies within 5 pixels of x; -1 for none.
  int FixedEdgeAt(int X) const;

  // Window hooks: a left click on a fixed cell of a data row (names cells
  // outside the check box), the check box of a taxon or of the names header,
  // a header of a fixed column, a context menu, a row dragged elsewhere, a
  // fixed column that would become narrower than its check box, the cell
  // under the mouse (for the delayed hints) and any change of the view.
  std::function<void(int Row, bool Shift)> OnFixedCellClick;
  std::function<void(int Row)> OnTaxonCheckClick;
  std::function<void()> OnNamesHeaderCheckClick;
  std::function<void(int Col)> OnHeaderClick;
  std::function<void(int Col, int Row, const QPoint& GlobalPos)> OnContextMenu;
  std::function<void(int FromRow, int ToRow)> OnRowMoved;
  std::function<void(int Col)> OnHideFixedCol;
  std::function<void(int Col, int Row, const QPoint& Pos)> OnMouseOverCell;
  std::function<void()> OnViewChanged;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;

 private:
  void BarsMoved(int HorizPosition, int VertPosition) override;
  void ViewportResized() override;
  void CellContextMenu(int Col, int Row, const QPoint& GlobalPos) override;
  void PaintCell(QPainter& Painter, int Col, int Row, const QRect& Rect);
  const QPixmap& DataCellImage(char Ch, uint32_t Text, uint32_t Background, int W, int H);
  void Changed();
  TSeqExplorerCore& FCore;
  QPixmap FChecked;
  QPixmap FUnchecked;
  QHash<quint64, QPixmap> FCellCache;
  int FPaintedCells = 0;
  // A fixed column being resized; the row being dragged and where it would go.
  int FResizedCol = -1;
  int FDragRow = -1;
  int FDragTarget = -1;
  QPoint FPressPos;
  bool FCheckBoxPressed = false;
};

}  // namespace zova
