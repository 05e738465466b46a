/*
 * Paints the part of the sequence table that fits the viewport and turns mouse, key and scroll bar
 * input into calls on the core. Positions, counts and cell looks come from FCore; the grid itself
 * keeps the state of a running gesture (column resize, row drag, check box press) and a hash of
 * rendered data cells. SyncFromCore carries the core's sizes and positions to the scroll bars, and
 * BarsMoved carries the bars' positions back. A gesture begins in mousePressEvent, is followed in
 * mouseMoveEvent and ends in mouseReleaseEvent, which calls most of the window's hooks.
 * FResizedCol and FDragRow are -1 while no such gesture runs.
 */
#include "explorers/ui/seq_grid.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "explorers/sequence/seq_explorer_state.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// Unpacks 0xRRGGBB, so 0xFF8000 gives (255, 128, 0). The FixedColour marker is no colour of its
// own: the caller's Fixed stands in for it.
QColor SeqCellColour(uint32_t Rgb, const QColor& Fixed) {
  if (Rgb == TSeqCellLook::FixedColour) return Fixed;
  return QColor((Rgb >> 16) & 0xFF, (Rgb >> 8) & 0xFF, Rgb & 0xFF);
}

const QColor SeqSilver(192, 192, 192);
const QColor SeqGray(128, 128, 128);

}  // namespace

TSeqGrid::TSeqGrid(TSeqExplorerCore& Core, QWidget* Parent)
    : TCellGridArea(Parent, "HorizScrollbar", "VertScrollbar"), FCore(Core) {
  // Qt no longer clears the viewport before a paint, so paintEvent has to fill the whole exposed
  // rectangle itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFrameShape(QFrame::NoFrame);
}

// CheckBoxWidth, and with it the hit tests of the mouse handlers, measures the checked image
// alone, so both images need the same width. Until this has run the width is 0.
void TSeqGrid::SetCheckImages(const QPixmap& Checked, const QPixmap& Unchecked) {
  FChecked = Checked;
  FUnchecked = Unchecked;
  viewport()->update();
}

// Needed after a change of font or cell size, because neither is part of the cache key and old
// images would go on being drawn.
void TSeqGrid::ClearCellCache() { FCellCache.clear(); }

void TSeqGrid::SyncFromCore() {
  // A bar the core does not show keeps one position.
  auto Range = [](const TSeqExplorerCore::TScrollSetup& S, int Position) {
    // A range with Max equal to Min leaves the bar nothing to scroll.
    return TBarRange{S.Min, S.Visible ? S.Max : S.Min, S.LargeChange, Position};
  };
  // First pass: the bars take the core's present ranges. Showing or hiding a bar changes the
  // viewport's size, which the check below catches.
  SetBars(Range(FCore.HorizScroll(), FCore.HorizScroll().Position),
          Range(FCore.VertScroll(), FCore.VertScroll().Position));
  // The bars may have appeared or gone, which changes what fits.
  if (FCore.ViewportWidth() != viewport()->width() || FCore.ViewportHeight() != viewport()->height()) {
    // The core works out anew what fits, and the bars are set once more from the result. This is
    // done once and not in a loop, so two bars that depend on each other cannot keep switching.
    FCore.SetViewport(viewport()->width(), viewport()->height());
    SetBars(Range(FCore.HorizScroll(), FCore.LeftCol()), Range(FCore.VertScroll(), FCore.TopRow()));
  }
  viewport()->update();
}

void TSeqGrid::Changed() {
  if (OnViewChanged) OnViewChanged();
}

// The positions come from the bars, so they are not written back to them; only the core, the
// picture and the window's hook follow.
void TSeqGrid::BarsMoved(int HorizPosition, int VertPosition) {
  FCore.SetLeftCol(HorizPosition);
  FCore.SetTopRow(VertPosition);
  viewport()->update();
  Changed();
}

void TSeqGrid::ViewportResized() {
  FCore.SetViewport(viewport()->width(), viewport()->height());
  SyncFromCore();
}

// A cell that is not shown gives a null rectangle, which PaintCell and the drag line test with
// isEmpty.
QRect TSeqGrid::CellRect(int Col, int Row) const {
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (!FCore.CellRect(Col, Row, x, y, w, h)) return {};
  return QRect(x, y, w, h);
}

// Col and Row are written only on a hit; after false they keep the caller's values.
bool TSeqGrid::CellAt(const QPoint& Pos, int& Col, int& Row) const {
  int32_t c = 0, r = 0;
  if (!FCore.CellAt(Pos.x(), Pos.y(), c, r)) return false;
  Col = c;
  Row = r;
  return true;
}

// Adds up the fixed widths from the left and takes the first edge less than 5 pixels away. With
// widths 100 and 60 the edges lie at 100 and 160: x = 97 gives 0, x = 163 gives 1, and x = 105
// gives -1.
int TSeqGrid::FixedEdgeAt(int X) const {
  int right = 0;
  for (int c = 0; c < FCore.FixedCols(); ++c) {
    right += FCore.FixedColWidth(c);
    if (std::abs(X - right) < 5) return c;
  }
  return -1;
}

// ---- Painting ----

const QPixmap& TSeqGrid::DataCellImage(char Ch, uint32_t Text, uint32_t Background, int W, int H) {
  // Only a handful of letters and colours occur: each look is rendered once.
  const quint64 key = (static_cast<quint64>(static_cast<unsigned char>(Ch)) << 48) |
                      (static_cast<quint64>(Text & 0xFFFFFF) << 24) | (Background & 0xFFFFFF);
  // The key holds the character from bit 48 up, the text colour in bits 24 to 47 and the
  // background in bits 0 to 23. W and H are left out, so cached images fit only while all data
  // cells have one size.
  auto it = FCellCache.find(key);
  if (it != FCellCache.end()) return *it;
  QPixmap image(W, H);
  image.fill(SeqCellColour(Background, Qt::white));
  QPainter p(&image);
  p.setFont(font());
  p.setPen(SeqCellColour(Text, Qt::black));
  const QFontMetrics fm(font());
  const QString s(QChar::fromLatin1(Ch));
  // Centred across the cell: a letter 8 wide in a cell of 16 starts at 4. drawText takes the
  // baseline, hence the ascent below a margin of 2.
  p.drawText((W - fm.horizontalAdvance(s)) / 2, 2 + fm.ascent(), s);
  // Painting must end before the pixmap goes into the hash, since copying a pixmap that is still
  // being painted on makes a deep copy.
  p.end();
  // The reference points into the hash and holds only until the next insert or clear, so the
  // caller has to draw it at once.
  return *FCellCache.insert(key, image);
}

void TSeqGrid::paintEvent(QPaintEvent* Event) {
  QPainter p(viewport());
  p.fillRect(Event->rect(), Qt::white);
  FPaintedCells = 0;
  if (!isVisible() || !FCore.Data()) return;
  const int fixed = FCore.FixedCols();
  // The range includes TopRow + VisibleRowCount, one row more than fits, so that a row cut off at
  // the bottom is painted too. With TopRow 1 and 20 visible rows, rows 1 to 21 are tried; lastCol
  // works the same way.
  const int lastRow = std::min(FCore.RowCount() - 1, FCore.TopRow() + FCore.VisibleRowCount());
  const int lastCol = std::min(FCore.ColCount() - 1, FCore.LeftCol() + FCore.VisibleColCount());
  p.setFont(font());
  auto paintRow = [&](int Row) {
    for (int c = 0; c < fixed; ++c) PaintCell(p, c, Row, CellRect(c, Row));
    for (int c = FCore.LeftCol(); c <= lastCol; ++c) PaintCell(p, c, Row, CellRect(c, Row));
  };
  paintRow(0);
  for (int r = FCore.TopRow(); r <= lastRow; ++r) paintRow(r);
  // Where a dragged row would go.
  if (FDragRow > 0 && FDragTarget > 0 && FDragTarget != FDragRow) {
    // The line lies on the target row's top edge. A target that is scrolled out of view has an
    // empty rectangle and gets no line.
    const QRect target = CellRect(0, FDragTarget);
    if (!target.isEmpty()) {
      p.setPen(QPen(Qt::black, 2));
      p.drawLine(0, target.top(), viewport()->width(), target.top());
    }
  }
}

// Draws one cell in two layers: the body by kind, then the lines that lie over it. The painter is
// shared by all cells of a paint, so a font or brush changed here must be put back.
void TSeqGrid::PaintCell(QPainter& P, int Col, int Row, const QRect& Rect) {
  if (Rect.isEmpty()) return;
  // The header row and the fixed columns never take the focus look, even if the core's current
  // cell lies there.
  const bool focused = Col == FCore.Col() && Row == FCore.Row() && Row > 0 && Col >= FCore.FixedCols();
  const TSeqCellLook look = FCore.CellLook(Col, Row, focused);
  if (look.Kind == TSeqCellLook::TKind::None) return;
  ++FPaintedCells;
  const QColor fixedColour = palette().color(QPalette::Button);
  // right and bottom lie one pixel past the cell, unlike QRect::right() and QRect::bottom(): left
  // 10 and width 20 give 30, not 29. The offsets below count on this.
  const int left = Rect.left(), top = Rect.top(), right = Rect.left() + Rect.width(),
            bottom = Rect.top() + Rect.height();
  switch (look.Kind) {
    case TSeqCellLook::TKind::Data: {
      // One cell shows one character: an empty text is drawn as a blank, and anything after the
      // first character is ignored.
      const char ch = look.Text.empty() ? ' ' : look.Text[0];
      P.drawPixmap(left, top, DataCellImage(ch, look.TextColor, look.Background, Rect.width(), Rect.height()));
      if (look.FocusRect) {
        P.setPen(QPen(Qt::white, 1, Qt::DotLine));
        // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's width, hence -2:
        // in a cell 20 wide the frame covers pixels 1 to 18 and keeps a pixel free on both sides.
        P.drawRect(Rect.adjusted(1, 1, -2, -2));
      }
      break;
    }
    case TSeqCellLook::TKind::DataHeader: {
      P.fillRect(Rect, fixedColour);
      P.setPen(Qt::black);
      P.drawText(Rect, Qt::AlignHCenter | Qt::AlignVCenter, ToQString(look.Text));
      // The three header cells of a codon read as one bracket.
      if (look.CodonBracket == 1) {
        // Position 1 is open to the right, 2 has just the top and bottom lines and 3 is open to
        // the left, so that three neighbouring cells join. Any other value draws no bracket.
        P.setPen(SeqSilver);
        P.drawPolyline(QPolygon({QPoint(right, bottom - 2), QPoint(left + 2, bottom - 2), QPoint(left + 2, top + 1),
                                 QPoint(right, top + 1)}));
      } else if (look.CodonBracket == 2) {
        P.setPen(SeqGray);
        P.drawLine(left, bottom - 2, right, bottom - 2);
        P.drawLine(left, top + 1, right, top + 1);
      } else if (look.CodonBracket == 3) {
        P.setPen(SeqSilver);
        P.drawPolyline(QPolygon({QPoint(left, bottom - 2), QPoint(right - 2, bottom - 2), QPoint(right - 2, top + 1),
                                 QPoint(left, top + 1)}));
      }
      break;
    }
    case TSeqCellLook::TKind::FixedHeader: {
      P.fillRect(Rect, fixedColour);
      P.setPen(Qt::black);
      int textLeft = left + 4;
      if (look.CheckBox) {
        const QPixmap& image = look.Checked ? FChecked : FUnchecked;
        P.drawPixmap(left + 1, top + (Rect.height() - image.height()) / 2, image);
        textLeft = left + image.width() + 3;
      }
      P.drawText(QRect(textLeft, top + 1, right - textLeft, Rect.height() - 1), Qt::AlignLeft | Qt::AlignVCenter,
                 ToQString(look.Text));
      P.setBrush(Qt::black);
      // Ascending puts the triangle's tip at the top, descending at the bottom. The black brush
      // set above fills it and is dropped again afterwards, or later outlines would be filled.
      if (look.SortMark == soAscending)
        P.drawPolygon(
            QPolygon({QPoint(right - 14, bottom - 6), QPoint(right - 6, bottom - 6), QPoint(right - 10, top + 6)}));
      else if (look.SortMark == soDescending)
        P.drawPolygon(
            QPolygon({QPoint(right - 14, top + 6), QPoint(right - 6, top + 6), QPoint(right - 10, bottom - 6)}));
      P.setBrush(Qt::NoBrush);
      // A button: raised, or sunk while pressed.
      P.setPen(QPen(look.HeaderPressed ? SeqSilver : QColor(Qt::white), 2));
      P.drawLine(left + 1, top + 1, right - 1, top + 1);
      P.setPen(QPen(look.HeaderPressed ? SeqSilver : QColor(Qt::white), 1));
      P.drawLine(left, top, left, bottom);
      // The shadow on the right and bottom edges makes the raised look; a pressed header leaves it
      // out and has silver instead of white at the top and left.
      if (!look.HeaderPressed) {
        P.setPen(QPen(SeqSilver, 2));
        P.drawLine(left, bottom - 1, right, bottom - 1);
        P.drawLine(right - 1, top, right - 1, bottom);
      }
      break;
    }
    case TSeqCellLook::TKind::Names:
    case TSeqCellLook::TKind::Group: {
      P.fillRect(Rect, SeqCellColour(look.Background, fixedColour));
      int textLeft = left + 1;
      if (look.CheckBox) {
        const QPixmap& image = look.Checked ? FChecked : FUnchecked;
        P.drawPixmap(left + 1, top + (Rect.height() - image.height()) / 2, image);
        textLeft = left + 1 + image.width() + 2;
      }
      QFont f = font();
      if (look.Bold) {
        f.setBold(true);
        P.setFont(f);
      }
      P.setPen(Qt::black);
      // In a very narrow column the text width would turn negative; it is held at 0.
      P.drawText(QRect(textLeft, top, std::max(right - textLeft - 2, 0), Rect.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, ToQString(look.Text));
      if (look.Bold) P.setFont(font());
      break;
    }
    case TSeqCellLook::TKind::None:
      break;
  }
  // After the cell: boundaries of genes and domains, fixed-column lines, the current column's frame.
  if (look.DomainBoundary) {
    P.setPen(QPen(Qt::blue, 2));
    P.drawLine(left + 2, top + (Row == 0 ? 1 : 0), left + 2, bottom);
  }
  // While a fixed column is being resized, the data rows leave out these lines and only the header
  // keeps them.
  if (Col < FCore.FixedCols() && !(Row > 0 && FResizedCol >= 0)) {
    P.setPen(SeqSilver);
    P.drawLine(right - 1, top, right - 1, bottom);
    P.drawLine(left, bottom - 1, right, bottom - 1);
  }
  if (look.CurrentColumn) {
    P.setPen(Qt::black);
    P.setBrush(Qt::NoBrush);
    // Each cell of the current column draws its own two sides; only the cells marked FrameTop or
    // FrameBottom close the frame, so the column reads as one box.
    P.drawLine(left, top, left, bottom - 1);
    P.drawLine(right - 1, top, right - 1, bottom - 1);
    if (look.FrameTop) P.drawLine(left, top, right - 1, top);
    if (look.FrameBottom) P.drawLine(left, bottom - 1, right - 1, bottom - 1);
  }
}

// ---- Keys ----

void TSeqGrid::keyPressEvent(QKeyEvent* Event) {
  const bool page = Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  const int key = Event->key();
  char pageKey = 0;
  int dc = 0, dr = 0;
  switch (key) {
    case Qt::Key_Left:
      pageKey = 'L';
      dc = -1;
      break;
    case Qt::Key_Right:
      pageKey = 'R';
      dc = 1;
      break;
    case Qt::Key_Up:
      pageKey = 'U';
      dr = -1;
      break;
    case Qt::Key_Down:
      pageKey = 'D';
      dr = 1;
      break;
    case Qt::Key_PageUp:
      // Moves at least one row, even when the viewport is too low to hold a whole one.
      dr = -std::max(FCore.VisibleRowCount(), 1);
      break;
    case Qt::Key_PageDown:
      dr = std::max(FCore.VisibleRowCount(), 1);
      break;
    // Home and End go to the first and last site of the row; with Ctrl,
    // also to the first and last taxon.
    case Qt::Key_Home:
      // Overshoots on purpose and leaves the rest to the clamp below. With 100 columns, 2 of them
      // fixed, and column 40 current, Home gives -60, which becomes 2, and End gives 140, which
      // becomes 99.
      dc = -FCore.ColCount();
      if (Event->modifiers() & Qt::ControlModifier) dr = -FCore.RowCount();
      break;
    case Qt::Key_End:
      dc = FCore.ColCount();
      if (Event->modifiers() & Qt::ControlModifier) dr = FCore.RowCount();
      break;
    default:
      QAbstractScrollArea::keyPressEvent(Event);
      return;
  }
  // With Shift or Ctrl an arrow first moves a page; the step of the arrow itself follows.
  if (page && pageKey) FCore.PageMove(pageKey);
  // std::clamp needs a lower bound that is not above the upper one. The max keeps this true
  // without any data column, and the min in the next line does so when the header is the only row.
  const int col = std::clamp(FCore.Col() + dc, FCore.FixedCols(), std::max(FCore.ColCount() - 1, FCore.FixedCols()));
  const int row = std::clamp(FCore.Row() + dr, std::min(1, FCore.RowCount() - 1), FCore.RowCount() - 1);
  FCore.SelectCell(col, row);
  Changed();
}

// ---- Mouse ----

void TSeqGrid::mousePressEvent(QMouseEvent* Event) {
  setFocus();
  const QPoint pos = Event->position().toPoint();
  FPressPos = pos;
  int col = 0, row = 0;
  const bool inCell = CellAt(pos, col, row);
  TVS_SeqDataExplorer& view = FCore.View();
  if (Event->button() == Qt::LeftButton) {
    // The edge test comes before the cell tests, so a press near a fixed column's edge starts a
    // resize in any row, even over a check box or header.
    const int edge = FixedEdgeAt(pos.x());
    if (edge >= 0) {
      FResizedCol = edge;
      view.FResizingFixedCol = true;
      view.FResizedCol = edge;
      return;
    }
  }
  if (!inCell) return;
  if (Event->button() == Qt::LeftButton && row == 0 && col < FCore.FixedCols()) {
    const QRect rect = CellRect(col, row);
    // Only marks what is pressed. The click itself is reported on release, so the user can still
    // move away and cancel it.
    if (col == 0 && pos.x() - rect.left() <= CheckBoxWidth() + 1) {
      view.FNamesHeaderCheckPressed = true;
    } else if (TCol* c = FCore.ColList().GetVisibleCol(col)) {
      c->HeaderPressed = true;
    }
    viewport()->update();
    return;
  }
  if (Event->button() == Qt::LeftButton && col == 0 && row > 0) {
    const QRect rect = CellRect(col, row);
    // A click on a check box never starts a row drag.
    if (pos.x() - rect.left() <= CheckBoxWidth() + 5)
      FCheckBoxPressed = true;
    else
      FDragRow = row;
    return;
  }
  if (Event->button() == Qt::LeftButton && col >= FCore.FixedCols()) {
    // Data cells are selected on the press; fixed cells wait for the release, because a press
    // there may become a row drag.
    FCore.SelectCell(col, row);
    Changed();
  }
}

void TSeqGrid::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  if (FResizedCol >= 0) {
    int before = 0;
    for (int c = 0; c < FResizedCol; ++c) before += FCore.FixedColWidth(c);
    // The new width is the pointer's distance from the column's left edge: with widths 100 and 60,
    // dragging the second column's edge to x = 180 asks for 80.
    const int width = pos.x() - before;
    if (!FCore.ResizeFixedCol(FResizedCol, width)) {
      // Narrower than its check box: the names or group column may go.
      const int col = FResizedCol;
      // The gesture is ended before the hook runs, so the hook finds no resize going on and later
      // moves do not resize the hidden column.
      FResizedCol = -1;
      FCore.View().FResizingFixedCol = false;
      if (OnHideFixedCol) OnHideFixedCol(col);
    }
    SyncFromCore();
    return;
  }
  viewport()->setCursor(FixedEdgeAt(pos.x()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
  int col = 0, row = 0;
  if (!CellAt(pos, col, row)) return;
  // The names header's check box is no longer pressed once the mouse leaves it.
  if (FCore.View().FNamesHeaderCheckPressed && (row != 0 || col != 0 || pos.x() > CheckBoxWidth() + 1)) {
    FCore.View().FNamesHeaderCheckPressed = false;
    viewport()->update();
  }
  if (FDragRow > 0 && (Event->buttons() & Qt::LeftButton) && row > 0 && row != FDragTarget) {
    // Set only when the pointer enters another row, so resting in one row does not go on
    // scrolling. With TopRow 10 and the pointer in row 13 the distance is 3, and the view goes up
    // two rows.
    FDragTarget = row;
    // Near the top or the bottom the view follows the pointer.
    if (row - FCore.TopRow() < 5) FCore.SetTopRow(FCore.TopRow() - 2);
    if (FCore.TopRow() + FCore.VisibleRowCount() - row < 5) FCore.SetTopRow(FCore.TopRow() + 2);
    SyncFromCore();
  }
  if (OnMouseOverCell) OnMouseOverCell(col, row, pos);
}

void TSeqGrid::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  // Copied and cleared first, so that no early return leaves the flag set for the next click.
  const bool checkPressed = FCheckBoxPressed;
  FCheckBoxPressed = false;
  if (FResizedCol >= 0) {
    FResizedCol = -1;
    FCore.View().FResizingFixedCol = false;
    SyncFromCore();
    return;
  }
  const int from = FDragRow, to = FDragTarget;
  FDragRow = FDragTarget = -1;
  // A plain click on a names cell never set a target (-1), so it falls through to the click
  // handling below.
  if (from > 0 && to > 0 && from != to) {
    if (OnRowMoved) OnRowMoved(from, to);
    return;
  }
  int col = 0, row = 0;
  const bool inCell = CellAt(pos, col, row);
  TVS_SeqDataExplorer& view = FCore.View();
  if (Event->button() == Qt::LeftButton && inCell && row == 0 && col < FCore.FixedCols()) {
    const QRect rect = CellRect(col, row);
    if (col == 0 && view.FNamesHeaderCheckPressed && pos.x() - rect.left() <= CheckBoxWidth() + 1) {
      // The box must be both pressed and released upon. OnHeaderClick(0) still follows, so its
      // receiver is told of clicks on the box as well.
      if (OnNamesHeaderCheckClick) OnNamesHeaderCheckClick();
      view.FNamesHeaderCheckPressed = false;
    }
    if (OnHeaderClick) OnHeaderClick(col);
  } else {
    // Released anywhere but on a fixed header: the pressed marks are taken back without a click,
    // and a repaint is asked for only if there were any.
    bool anyPressed = view.FNamesHeaderCheckPressed;
    view.FNamesHeaderCheckPressed = false;
    for (int c = 0; c < FCore.FixedCols(); ++c)
      if (TCol* header = FCore.ColList().GetVisibleCol(c); header && header->HeaderPressed) {
        header->HeaderPressed = false;
        anyPressed = true;
      }
    if (anyPressed) viewport()->update();
    if (inCell && row > 0 && Event->button() == Qt::LeftButton && col == 0 && checkPressed) {
      const QRect rect = CellRect(col, row);
      // Narrower than the zone of the press, which reaches to width + 5. With a box 16 wide,
      // offsets up to 17 toggle the taxon; 18 to 21 neither toggle nor drag and count as a click
      // on the cell.
      if (pos.x() - rect.left() <= CheckBoxWidth() + 1) {
        if (OnTaxonCheckClick) OnTaxonCheckClick(row);
        Changed();
        return;
      }
    }
    if (inCell && row > 0 && Event->button() == Qt::LeftButton && col < FCore.FixedCols()) {
      if (OnFixedCellClick) OnFixedCellClick(row, Event->modifiers() & Qt::ShiftModifier);
    } else if (inCell && row > 0 && Event->button() == Qt::RightButton) {
      FCore.RightClickRow(row);
    }
  }
  Changed();
}

void TSeqGrid::CellContextMenu(int Col, int Row, const QPoint& GlobalPos) {
  // The core learns the row before the menu opens, so the menu's commands can act on it.
  if (Row > 0) FCore.RightClickRow(Row);
  if (OnContextMenu) OnContextMenu(Col, Row, GlobalPos);
}

bool TSeqGrid::viewportEvent(QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(Event);
    int col = 0, row = 0;
    std::string hint;
    if (CellAt(help->pos(), col, row)) hint = FCore.CellHint(col, row);
    // Hides a hint left over from the cell before.
    if (hint.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), ToQString(hint), viewport(), CellRect(col, row));
    // The event is consumed, so the base class shows no tooltip of its own.
    return true;
  }
  return QAbstractScrollArea::viewportEvent(Event);
}

}  // namespace zova
