/*
 * Links the scroll bars of a cell grid to the derived class through virtual hooks. FSyncingBars is
 * raised while the code itself moves a bar, so that scrollContentsBy, which Qt calls on such a
 * move, does not report it as the user's.
 */
#include "explorers/ui/cell_grid_area.h"

#include <QContextMenuEvent>
#include <QScrollBar>

namespace zova {

TCellGridArea::TCellGridArea(QWidget* Parent, const char* HorizBarName, const char* VertBarName)
    : QAbstractScrollArea(Parent) {
  setObjectName(QStringLiteral("DataGrid"));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  horizontalScrollBar()->setObjectName(QString::fromLatin1(HorizBarName));
  verticalScrollBar()->setObjectName(QString::fromLatin1(VertBarName));
}

void TCellGridArea::SetBars(const TBarRange& Horiz, const TBarRange& Vert) {
  FSyncingBars = true;
  for (const auto& [Bar, R] : {std::pair{horizontalScrollBar(), Horiz}, {verticalScrollBar(), Vert}}) {
    // The range goes before the value because a bar clamps its value: with an old maximum of 5, a
    // position of 20 would end at 5.
    Bar->setRange(R.Min, R.Max);
    Bar->setPageStep(R.Page);
    Bar->setSingleStep(1);
    Bar->setValue(R.Position);
  }
  FSyncingBars = false;
}

void TCellGridArea::SetBarPosition(QScrollBar* Bar, int Position) {
  FSyncingBars = true;
  Bar->setValue(Position);
  FSyncingBars = false;
}

void TCellGridArea::scrollContentsBy(int, int) {
  if (!FSyncingBars) BarsMoved(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TCellGridArea::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  ViewportResized();
}

void TCellGridArea::contextMenuEvent(QContextMenuEvent* Event) {
  int Col = 0, Row = 0;
  // Col and Row hold a cell only when CellAt returns true.
  if (!CellAt(Event->pos(), Col, Row)) return;
  CellContextMenu(Col, Row, Event->globalPos());
  Event->accept();
}

}  // namespace zova
