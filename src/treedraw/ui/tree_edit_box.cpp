/*
 * Turns left-button gestures on the viewport into subtree moves in the tree. A press focuses a
 * time, branch or name and may start a drag, moves keep DropTargetIndex up to date, and the
 * release or a modified click hands over to DropOnTarget. The handlers share the focused index,
 * BranchDragging and DropTargetIndex, where 0 means no target.
 */
#include "treedraw/ui/tree_edit_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace zova {

// TTreeDrawing is a virtual base, so this most derived class constructs it; the BoxType given
// there is the one that reaches it.
TTreeEditBox::TTreeEditBox(QWidget* Parent, TTreeboxType BoxType)
    : TTreeDrawing(BoxType), TTreeCustomControl(Parent, BoxType), TTreeEditDrawing(BoxType) {
  setObjectName(QStringLiteral("TreeEditBox"));
}

TTreeEditBox::~TTreeEditBox() = default;

QCursor TTreeEditBox::BranchImageCursor(bool Highlight) const {
  // A small picture of what is dragged: the parent's diamond and the branch,
  // red while looking for a target, aqua over one.
  QPixmap Picture(32, 24);
  Picture.fill(Qt::transparent);
  QPainter P(&Picture);
  P.setRenderHint(QPainter::Antialiasing, true);
  const QColor Color = Highlight ? QColor(0, 255, 255) : QColor(255, 0, 0);
  P.setPen(QPen(Color, 2));
  const QPoint Diamond[4] = {{6, 2}, {1, 7}, {6, 12}, {11, 7}};
  P.drawPolygon(Diamond, 4);
  P.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
  P.drawLine(6, 12, 6, 20);
  P.drawLine(6, 20, 30, 20);
  // The painter must be finished before the cursor takes the pixmap. The hot spot (6, 2) is the
  // top corner of the diamond.
  P.end();
  return QCursor(Picture, 6, 2);
}

bool TTreeEditBox::DropOnTarget() {
  // The move comes first because ClearFocus drops the focused index it needs. OnTreeEdited runs
  // last, when focus and target are already reset.
  const bool Moved = DropTargetIndex > 0 && MoveNode(FocusedIndex(), DropTargetIndex);
  ClearFocus();
  DropTargetIndex = 0;
  Refresh();
  viewport()->update();
  if (Moved && OnTreeEdited) OnTreeEdited();
  return Moved;
}

void TTreeEditBox::mousePressEvent(QMouseEvent* Event) {
  if (!EditEnabled || Event->button() != Qt::LeftButton || FormIsClosing || GetTreeStyle() != tsTraditional) {
    TTreeCustomControl::mousePressEvent(Event);
    return;
  }
  const int32_t X = static_cast<int32_t>(Event->position().x());
  const int32_t Y = static_cast<int32_t>(Event->position().y());
  // A modified click without a valid target falls through and is treated as a plain press.
  if (Event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) {
    if (BranchFocused()) {
      const int32_t Target = GetBranchIndexAtCoords(X, Y);
      DropTargetIndex = IsDropTarget(FocusedIndex(), Target) ? Target : 0;
    }
    if (BranchFocused() && DropTargetIndex > 0) {
      DropOnTarget();
      return;
    }
  }
  ClearFocus();
  // Hits are tried in the order time, branch, name; the name is tried only while nothing has the
  // focus.
  if (!FocusTime(X, Y)) FocusBranch(X, Y);
  if (FocusedIndex() > 0 && BranchFocused()) {
    BranchDragging = true;
    FDragCursor = BranchImageCursor(false);
    FDropCursor = BranchImageCursor(true);
    viewport()->setCursor(FDragCursor);
  }
  if (FocusedIndex() == 0) FocusName(X, Y);
  setFocus();
  viewport()->update();
}

void TTreeEditBox::mouseMoveEvent(QMouseEvent* Event) {
  if (EditEnabled && BranchFocused() && BranchDragging && (Event->buttons() & Qt::LeftButton)) {
    const int32_t Target = GetBranchIndexAtCoords(static_cast<int32_t>(Event->position().x()),
                                                  static_cast<int32_t>(Event->position().y()));
    DropTargetIndex = IsDropTarget(FocusedIndex(), Target) ? Target : 0;
    viewport()->setCursor(DropTargetIndex > 0 ? FDropCursor : FDragCursor);
  }
  TTreeCustomControl::mouseMoveEvent(Event);
  viewport()->update();
}

void TTreeEditBox::mouseReleaseEvent(QMouseEvent* Event) {
  if (BranchDragging) {
    BranchDragging = false;
    viewport()->unsetCursor();
    if (ShowSelection && BranchFocused() && DropTargetIndex > 0) DropOnTarget();
  }
  TTreeCustomControl::mouseReleaseEvent(Event);
}

}  // namespace zova
