#pragma once
// TAlignGridView: the drawn alignment grid. The engine's TAlignGrid keeps the
// rows, the selection, the cursor and the first visible cell; this widget
// paints the visible cells straight from it (5,000 rows by 30,000 sites cost
// what one screen costs), sets the grid's visible counts from its size, and
// turns keys and mouse presses into the grid's operations. Data cells are
// copied from a small cache of rendered cells (one per character and look).
//
// Row 0 is the header (column titles, the header string, sort arrows); the
// fixed columns (names, groups) stay in place; everything else scrolls. A
// double click on a name or group cell opens an in-place editor.
// User-interface thread only.

#include <QHash>
#include <QPixmap>
#include <functional>

#include "alignment/align_undo.h"
#include "alignment/explorer_rules.h"
#include "explorers/ui/cell_grid_area.h"

class QLineEdit;

namespace zova {

class TAlignGrid;

class TAlignGridView : public TCellGridArea {
  Q_OBJECT
 public:
  // Name is the object name; the bars get theirs.
  TAlignGridView(TAlignGrid& Grid, const char* Name, const char* HorizBarName, const char* VertBarName,
                 QWidget* Parent = nullptr);
  ~TAlignGridView() override;

  TAlignGrid& Grid() { return FGrid; }
  const TAlignGrid& Grid() const { return FGrid; }

  // The grid's counts or sizes changed: visible counts, bars and a repaint.
  // Reset puts the bars at their start.
  void SyncFromGrid(bool Reset = false);
  // Font changed: cell sizes and the rendered cells follow.
  void FontChanged();
  int RowHeight() const { return FRowHeight; }
  int ColWidth() const { return FColWidth; }
  int FixedColWidth(int Col) const;
  QRect CellRect(int Col, int Row) const;
  bool CellAt(const QPoint& Pos, int& Col, int& Row) const override;
  // Cells drawn by the last paint.
  int PaintedCells() const { return FPaintedCells; }

  // Look (the translated page uses magenta and white for motif hits).
  uint32_t HighlightColor = AlignYellow;
  uint32_t HighlightFontColor = AlignRed;
  bool ShowFullSeqNames = false;

  // In-place editing of a name (row index 0-based) or group.
  void EditSeqName(int32_t Index);
  void EditGrpName(int32_t Index);
  bool EditorVisible() const;
  // Applies or refuses the open edit; false when the editor stays open.
  bool HideEditor();

  // Window hooks: every press (before the grid handles it, with the cell
  // under the pointer), a right click, a release, a selection change, a
  // typed character on an empty grid, and a name edit to apply (false and a
  // message keep the editor open).
  std::function<void(QMouseEvent* Event, int Col, int Row)> OnMouseDown;
  std::function<void(QMouseEvent* Event, int Col, int Row)> OnMouseUp;
  std::function<void(QMouseEvent* Event, int Col, int Row)> OnMouseMove;
  std::function<void(int Col, int Row, const QPoint& GlobalPos)> OnContextMenu;
  std::function<void()> OnSelectionChanged;
  std::function<void(QChar Ch)> OnKeyOnEmptyGrid;
  std::function<bool(int32_t Index, bool Group, const std::string& Text)> OnNameEdited;

  // The grid's own key handling for a key the window passes on.
  void DoKeyDown(QKeyEvent* Event);

  // Row dragging: a press on a row's name starts it, the release over another
  // row moves the row there (one undo step). The row the dragged one would
  // land on, -1 while no drag is under way.
  int DropRow() const { return FDropRow; }

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool focusNextPrevChild(bool Next) override;

 private:
  void BarsMoved(int HorizPosition, int VertPosition) override;
  void ViewportResized() override;
  void CellContextMenu(int Col, int Row, const QPoint& GlobalPos) override;
  void PaintHeaderCell(QPainter& P, int Col, const QRect& R, int32_t& HeaderRequest);
  void PaintNameCell(QPainter& P, int Col, int Row, const QRect& R);
  void PaintDataCell(QPainter& P, int Col, int Row, const QRect& R, const std::string& Text, int32_t Longest);
  const QPixmap& CellImage(char Ch, const TAlignCellLook& Look);
  bool HandleKey(QKeyEvent* Event);
  void Typed(const QString& Text);
  void PressLeft(QMouseEvent* Event, int Col, int Row);
  void OpenEditor(int32_t Index, bool Group);
  void UpdateVisibleCounts();
  void Changed();

  TAlignGrid& FGrid;
  int FRowHeight = 16;
  int FColWidth = 10;
  int FPaintedCells = 0;
  QHash<quint64, QPixmap> FCellCache;
  QLineEdit* FEditBox = nullptr;
  int32_t FEditIndex = -1;
  bool FEditGroup = false;
  // The pressed row of a possible row drag and, once the pointer has left
  // it, the row it would move to (grid rows).
  int FDragRow = -1;
  int FDropRow = -1;
  void DragRowTo(const QPoint& Pos);
  void PaintDropLine(QPainter& P);
};

}  // namespace zova
