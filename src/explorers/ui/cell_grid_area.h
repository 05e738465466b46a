#pragma once
// TCellGridArea: what the explorers' drawn grids (distance and sequence
// data) share. A scroll area whose viewport shows cells and whose scroll
// bars count cells, not pixels. The grid sets the bars from its own state
// through SetBars / SetBarPosition, which never read back as a user's
// scroll: BarsMoved hears only the user's. A resize of the viewport reaches
// ViewportResized, and a context menu the cell under the pointer.
// User-interface thread only.

#include <QAbstractScrollArea>

class QScrollBar;

namespace zova {

class TCellGridArea : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // The bars get the given object names.
  TCellGridArea(QWidget* Parent, const char* HorizBarName, const char* VertBarName);

  // The cell under a viewport point; false outside the cells.
  virtual bool CellAt(const QPoint& Pos, int& Col, int& Row) const = 0;

 protected:
  struct TBarRange {
    int Min = 0;
    int Max = 0;
    int Page = 1;
    int Position = 0;
  };
  void SetBars(const TBarRange& Horiz, const TBarRange& Vert);
  void SetBarPosition(QScrollBar* Bar, int Position);

  void scrollContentsBy(int Dx, int Dy) final;
  void resizeEvent(QResizeEvent* Event) final;
  void contextMenuEvent(QContextMenuEvent* Event) final;

 private:
  // The user moved a bar: the first visible column and row it shows.
  virtual void BarsMoved(int HorizPosition, int VertPosition) = 0;
  virtual void ViewportResized() = 0;
  virtual void CellContextMenu(int Col, int Row, const QPoint& GlobalPos) = 0;
  bool FSyncingBars = false;
};

}  // namespace zova
