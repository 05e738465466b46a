/*
 * Turns the window state into what Qt's table classes ask for. The model, delegate and header each
 * hold a reference to the same TMatrixWindowState and keep no copy of its contents, so the state
 * must outlive them. A command changes the state first and Refresh then makes the views ask again:
 * the model supplies texts, the delegate paints cells from CellLook, and the header marks the
 * search hit. Qt counts rows and columns from 0 while CellLook counts from 1, so indexes are
 * shifted on the way.
 */
#include "results/ui/display_matrix_model.h"

#include <QApplication>
#include <QPainter>

#include "platform_qt/qt_text.h"

namespace zova {

// The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor MatrixColour(uint32_t BGR) { return QColor(BGR & 0xFF, (BGR >> 8) & 0xFF, (BGR >> 16) & 0xFF); }

// ---- Model ----

TDisplayMatrixModel::TDisplayMatrixModel(TMatrixWindowState& State, QObject* Parent)
    : QAbstractTableModel(Parent), FState(State) {}

// A table's cells have no children, so a valid parent must report 0 rows; columnCount does the
// same.
int TDisplayMatrixModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : FState.Data().NoOfRows();
}

int TDisplayMatrixModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : FState.Data().NoOfCols();
}

QVariant TDisplayMatrixModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return {};
  if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) {
    // The model knows neither selection nor focus and passes false for both; only the text is used
    // here. The tool tip repeats it, which helps where a column cuts it off.
    const TMatrixCellLook look = FState.CellLook(Index.row() + 1, Index.column() + 1, false, false);
    return ToQString(look.Text);
  }
  return {};
}

QVariant TDisplayMatrixModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Role == Qt::DisplayRole) {
    if (Orientation == Qt::Horizontal) return ToQString(FState.Data().GetColName(Section));
    return ToQString(FState.RowLabel(Section + 1));
  }
  if (Role == Qt::TextAlignmentRole)
    return Orientation == Qt::Horizontal ? QVariant(Qt::AlignHCenter | Qt::AlignTop)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

// Announces changed contents without a model reset, so selection and scroll position survive. That
// holds only while the numbers of rows and columns stay the same. An empty table has no corner
// cells to name and returns early.
void TDisplayMatrixModel::Refresh() {
  if (rowCount() == 0 || columnCount() == 0) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// ---- Delegate ----

TDisplayMatrixDelegate::TDisplayMatrixDelegate(TMatrixWindowState& State, QObject* Parent)
    : QStyledItemDelegate(Parent), FState(State) {}

// The base class is not called, so whatever a cell is to show, selection and focus included, must
// be drawn here. The background is filled first, as it would cover the text and the focus frame.
void TDisplayMatrixDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                   const QModelIndex& Index) const {
  const bool selected = Option.state & QStyle::State_Selected;
  const bool focused = Option.state & QStyle::State_HasFocus;
  const TMatrixCellLook look = FState.CellLook(Index.row() + 1, Index.column() + 1, selected, focused);
  const QPalette& pal = Option.palette;
  QColor background;
  switch (look.Background) {
    case TMatrixCellLook::TBackground::Highlight:
      background = pal.color(QPalette::Highlight);
      break;
    case TMatrixCellLook::TBackground::Fixed:
      background = pal.color(QPalette::Button);
      break;
    case TMatrixCellLook::TBackground::Colour:
      background = MatrixColour(look.Colour);
      break;
  }
  Painter->fillRect(Option.rect, background);
  if (!look.Text.empty()) {
    Painter->setFont(Option.font);
    Painter->setPen(look.HighlightText ? pal.color(QPalette::HighlightedText) : MatrixColour(look.FontColour));
    const QRect r = Option.rect.adjusted(2, 0, -2, 0);
    Qt::Alignment align = Qt::AlignVCenter;
    align |= look.Align == TMatrixCellLook::TAlign::Right    ? Qt::AlignRight
             : look.Align == TMatrixCellLook::TAlign::Center ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
    Painter->drawText(r, static_cast<int>(align), ToQString(look.Text));
  }
  if (focused) {
    QPen pen(pal.color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    Painter->setPen(pen);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, so the
    // frame is made one smaller to stay inside the cell.
    Painter->drawRect(Option.rect.adjusted(0, 0, -1, -1));
  }
}

// ---- Header ----

TDisplayMatrixHeader::TDisplayMatrixHeader(Qt::Orientation Orientation, TMatrixWindowState& State, QWidget* Parent)
    : QHeaderView(Orientation, Parent), FState(State) {}

// The zero-based logical index is compared, so the mark stays with its row when the section is
// dragged elsewhere. Other sections keep the normal style; the hit is drawn by hand between save
// and restore, so its pens do not leak into the next section.
void TDisplayMatrixHeader::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const {
  if (LogicalIndex != FState.SearchResultIndex) {
    QHeaderView::paintSection(Painter, Rect, LogicalIndex);
    return;
  }
  Painter->save();
  Painter->fillRect(Rect, MatrixColour(MatrixAqua));
  Painter->setPen(palette().color(QPalette::Mid));
  Painter->drawRect(Rect.adjusted(0, 0, -1, -1));
  Painter->setPen(palette().color(QPalette::ButtonText));
  const QVariant align = model()->headerData(LogicalIndex, orientation(), Qt::TextAlignmentRole);
  Painter->drawText(Rect.adjusted(2, 2, -2, 0), align.toInt(),
                    model()->headerData(LogicalIndex, orientation(), Qt::DisplayRole).toString());
  Painter->restore();
}

// ---- View ----

TDisplayMatrixView::TDisplayMatrixView(QWidget* Parent) : QTableView(Parent) {}

QModelIndex TDisplayMatrixView::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) {
  const bool paging = Modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
  const QModelIndex current = currentIndex();
  if (!paging || !current.isValid() || !model()) return QTableView::moveCursor(Action, Modifiers);
  const int rows = model()->rowCount(), cols = model()->columnCount();
  // With rows 10 to 29 in view the step is 19, so one row of the old page stays visible. rowAt
  // gives -1 below the last row, and the lower bound of 1 keeps the cursor moving.
  const int pageRows = std::max(1, rowAt(viewport()->height() - 1) - rowAt(0));
  const int pageCols = std::max(1, columnAt(viewport()->width() - 1) - columnAt(0));
  int r = current.row(), c = current.column();
  switch (Action) {
    case MoveLeft:
      c -= pageCols;
      break;
    case MoveRight:
      c += pageCols;
      break;
    case MoveUp:
      r -= pageRows;
      break;
    case MoveDown:
      r += pageRows;
      break;
    default:
      return QTableView::moveCursor(Action, Modifiers);
  }
  // A valid current cell means at least one row and column, so the clamp bounds are in order. In
  // 100 rows, row 95 plus 19 stops at 99.
  return model()->index(std::clamp(r, 0, rows - 1), std::clamp(c, 0, cols - 1));
}

}  // namespace zova
