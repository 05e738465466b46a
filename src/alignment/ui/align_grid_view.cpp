/*
 * Draws a sequence alignment as a grid of fixed-size cells and turns keys, mouse and a small name
 * editor into calls on the TAlignGrid behind it. The grid holds the rows, cursor, selection and
 * scroll position; the view keeps just its cell sizes, a cache of painted cells and the state of a
 * running row drag or name edit. Input handlers change the grid and then call Changed, which
 * matches the scroll bars to it, asks for a repaint and tells the listener. Painting and hit
 * testing both use the grid's LeftCol and TopRow with FColWidth and FRowHeight, so the sizes must
 * be set before either runs.
 */
#include "alignment/ui/align_grid_view.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "alignment/align_explorer_state.h"
#include "alignment/align_grid.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// Splits a colour packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Bits above the
// low 24 are ignored.
QColor Rgb(uint32_t C) { return QColor((C >> 16) & 0xFF, (C >> 8) & 0xFF, C & 0xFF); }

const QColor Silver(192, 192, 192);

}  // namespace

// The grid is kept by reference and must outlive the view, whose destructor still writes to it.
// WA_OpaquePaintEvent stops Qt from clearing the viewport, which is why paintEvent fills all of it
// itself. FontChanged runs here so that the cell sizes are set before anything divides by them.
TAlignGridView::TAlignGridView(TAlignGrid& Grid, const char* Name, const char* HorizBarName, const char* VertBarName,
                               QWidget* Parent)
    : TCellGridArea(Parent, HorizBarName, VertBarName), FGrid(Grid) {
  setObjectName(QString::fromLatin1(Name));
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFrameShape(QFrame::NoFrame);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  QFont f(QStringLiteral("Open Sans"));
  f.setPointSize(8);
  setFont(f);
  FontChanged();
  // While a name is being typed, undo takes back the typing and nothing of
  // the grid: the grid's undo could move the edited row under the editor.
  FGrid.OnEditorUndo = [this] {
    if (!EditorVisible() || FEditBox->window()->focusWidget() != FEditBox) return false;
    FEditBox->undo();
    return true;
  };
}

// The undo hook captures this, so a grid that lives longer must not keep it. The TextWidth hook
// holds its own copy of the font metrics and needs no such reset.
TAlignGridView::~TAlignGridView() { FGrid.OnEditorUndo = nullptr; }

// Everything measured from the font is renewed here, so it must run after each change of font. The
// sizes come first because UpdateVisibleCounts divides by them. The cell cache has to be emptied
// because its keys hold neither font nor size, and old images would be found again.
void TAlignGridView::FontChanged() {
  const QFontMetrics fm(font());
  FRowHeight = fm.height() + 4;
  FColWidth = fm.horizontalAdvance(QLatin1Char('W')) + 2;
  FGrid.DefaultColWidth = FColWidth;
  FGrid.TextWidth = [fm](const std::string& S) { return fm.horizontalAdvance(ToQString(S)); };
  FCellCache.clear();
  UpdateVisibleCounts();
  viewport()->update();
}

// Width of a fixed column in pixels, 0 when no visible column stands at Col. Column 0 of the full
// list is the name column, which the grid sizes; others use their own width or, when that is not
// set, their default but at least 20: a default of 12 gives 20.
int TAlignGridView::FixedColWidth(int Col) const {
  TCol* c = FGrid.ColList().GetVisibleCol(Col);
  if (!c) return 0;
  if (FGrid.ColList().GetIndex(c) == 0) return FGrid.NameColWidth();
  return c->GetWidth() > 0 ? c->GetWidth() : std::max(c->DefaultWidth, 20);
}

// Hands the grid the pixel sizes and cell counts it can't measure itself. The counts cover whole
// cells and never fall below 1, even in a viewport narrower than the fixed columns.
void TAlignGridView::UpdateVisibleCounts() {
  int fixedWidth = 0;
  for (int c = 0; c < FGrid.FixedCols(); ++c) fixedWidth += FixedColWidth(c);
  // A hidden page has no width of its own yet: the window's stands in, so
  // the name column is not sized for a few pixels.
  FGrid.ClientWidth = viewport()->isVisible() ? viewport()->width() : std::max(viewport()->width(), window()->width());
  FGrid.ScrollBarWidth = verticalScrollBar()->sizeHint().width();
  // With a viewport of 500, fixed columns of 200 and cells of 12 pixels, 300 / 12 gives 25
  // columns.
  FGrid.VisibleColCount = std::max(1, (viewport()->width() - fixedWidth) / std::max(1, FColWidth));
  FGrid.VisibleRowCount = std::max(1, (viewport()->height() - FGrid.FixedRows() * FRowHeight) / FRowHeight);
}

// Brings the scroll bars in line with the grid, the opposite direction to BarsMoved. The visible
// counts are renewed first because the bar set-up is worked out from them. Without Reset the first
// visible row and column are left as the grid has them.
void TAlignGridView::SyncFromGrid(bool Reset) {
  UpdateVisibleCounts();
  if (Reset) {
    // LeftCol and TopRow count the fixed columns and rows too, so the first scrollable position is
    // FixedCols() and FixedRows(), not 0.
    FGrid.SetLeftCol(FGrid.FixedCols());
    FGrid.SetTopRow(FGrid.FixedRows());
  }
  const TAlignBarSetup h =
      AlignScrollBarSetup(FGrid.FixedCols(), FGrid.VisibleColCount, FGrid.ColCount(), FGrid.LeftCol());
  const TAlignBarSetup v =
      AlignScrollBarSetup(FGrid.FixedRows(), FGrid.VisibleRowCount, FGrid.RowCount(), FGrid.TopRow());
  // A bar that isn't needed gets an empty range, 0 to 0.
  SetBars(TBarRange{0, h.Shown ? h.Max : 0, h.PageStep, h.Position},
          TBarRange{0, v.Shown ? v.Max : 0, v.PageStep, v.Position});
  viewport()->update();
}

// Takes bar positions, which start at 0, back to grid columns and rows, which start after the
// fixed ones. The bars already stand where the user put them, so a repaint is enough.
void TAlignGridView::BarsMoved(int HorizPosition, int VertPosition) {
  FGrid.SetLeftCol(AlignFirstVisibleForBar(FGrid.FixedCols(), HorizPosition));
  FGrid.SetTopRow(AlignFirstVisibleForBar(FGrid.FixedRows(), VertPosition));
  viewport()->update();
}

void TAlignGridView::ViewportResized() { SyncFromGrid(false); }

// Runs after handled input, even when a key turned out to do nothing, so a listener can't take the
// call as proof that the selection differs. The grid's scroll position must be final before this,
// as the bars are set from it.
void TAlignGridView::Changed() {
  SyncFromGrid(false);
  if (OnSelectionChanged) OnSelectionChanged();
}

// Viewport rectangle of a cell, or an empty one when the cell is scrolled out or lies beyond the
// right or bottom edge; the painters skip empty ones. A cell that is partly cut off still gets its
// full size. With one fixed column of 100 pixels, LeftCol 5 and cells of 12, column 7 starts at
// 100 + 2 * 12 = 124.
QRect TAlignGridView::CellRect(int Col, int Row) const {
  const int fixedCols = FGrid.FixedCols(), fixedRows = FGrid.FixedRows();
  int x = 0, w = 0;
  if (Col < fixedCols) {
    for (int c = 0; c < Col; ++c) x += FixedColWidth(c);
    w = FixedColWidth(Col);
  } else {
    if (Col < FGrid.LeftCol()) return {};
    for (int c = 0; c < fixedCols; ++c) x += FixedColWidth(c);
    x += (Col - FGrid.LeftCol()) * FColWidth;
    w = FColWidth;
  }
  int y = 0;
  if (Row >= fixedRows) {
    if (Row < FGrid.TopRow()) return {};
    // Scrolled rows follow directly below the fixed ones: with one fixed row and TopRow 10, row 12
    // is drawn in band 1 + 12 - 10 = 3.
    y = (fixedRows + Row - FGrid.TopRow()) * FRowHeight;
  } else {
    y = Row * FRowHeight;
  }
  if (x >= viewport()->width() || y >= viewport()->height() || w <= 0) return {};
  return QRect(x, y, w, FRowHeight);
}

// The inverse of CellRect. Col and Row may be filled in although the result is false, as for a
// point below the last row, and stay untouched for a negative position; callers therefore start
// them at 0 and test the result before using them as a cell.
bool TAlignGridView::CellAt(const QPoint& Pos, int& Col, int& Row) const {
  if (Pos.x() < 0 || Pos.y() < 0) return false;
  const int fixedRows = FGrid.FixedRows();
  const int band = Pos.y() / FRowHeight;
  // With rows of 18 pixels, one fixed row and TopRow 10, y = 40 falls in band 2, which is row 10 +
  // 2 - 1 = 11.
  Row = band < fixedRows ? band : FGrid.TopRow() + band - fixedRows;
  int x = 0;
  for (int c = 0; c < FGrid.FixedCols(); ++c) {
    x += FixedColWidth(c);
    if (Pos.x() < x) {
      Col = c;
      return Row < FGrid.RowCount();
    }
  }
  Col = FGrid.LeftCol() + (Pos.x() - x) / FColWidth;
  return Row < FGrid.RowCount() && Col < FGrid.ColCount();
}

// ---- Painting ----

const QPixmap& TAlignGridView::CellImage(char Ch, const TAlignCellLook& Look) {
  // Packs all that decides a cell's picture into one number without overlap: background in bits 0
  // to 23, text colour in 24 to 47, italic 48, bold 49, character from 50 up. The cast to unsigned
  // char keeps a negative char from spreading its sign over the other fields. A new property of
  // the look needs bits here too, or cells that differ in it would share an image.
  const quint64 key = (static_cast<quint64>(static_cast<unsigned char>(Ch)) << 50) |
                      (static_cast<quint64>(Look.Bold) << 49) | (static_cast<quint64>(Look.Italic) << 48) |
                      (static_cast<quint64>(Look.Text & 0xFFFFFF) << 24) | (Look.Background & 0xFFFFFF);
  auto it = FCellCache.find(key);
  if (it != FCellCache.end()) return *it;
  QPixmap image(FColWidth, FRowHeight);
  image.fill(Rgb(Look.Background));
  QPainter p(&image);
  QFont f = font();
  f.setBold(Look.Bold);
  f.setItalic(Look.Italic);
  p.setFont(f);
  p.setPen(Rgb(Look.Text));
  const QFontMetrics fm(f);
  const QString s(QChar::fromLatin1(Ch));
  // Centred with the cell size; no cell is measured while painting.
  p.drawText((FColWidth - fm.horizontalAdvance(s) + 1) / 2, (FRowHeight - fm.height() + 1) / 2 + fm.ascent(), s);
  p.end();
  // The result refers into the cache, so it is to be used before the next call can insert another
  // image; the painters draw it at once.
  return *FCellCache.insert(key, image);
}

void TAlignGridView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), Qt::white);
  FPaintedCells = 0;
  if (!isVisible()) return;
  p.setFont(font());
  const int fixed = FGrid.FixedCols();
  // One column and one row more than the whole ones that fit are painted, to fill the cut-off
  // strip at the edge: LeftCol 1 with 25 visible columns paints 1 to 26, if the grid has that
  // many.
  const int lastCol = std::min(FGrid.ColCount() - 1, FGrid.LeftCol() + FGrid.VisibleColCount);
  const int lastRow = std::min(FGrid.RowCount() - 1, FGrid.TopRow() + FGrid.VisibleRowCount);
  const int32_t longest = FGrid.GetMaxNoOfSites();
  if (FGrid.FixedRows() > 0) {
    // The header cells lower this to the first visible site still without a header mark; 0 means
    // that none is missing.
    int32_t headerRequest = 0;
    for (int c = 0; c < fixed; ++c) PaintHeaderCell(p, c, CellRect(c, 0), headerRequest);
    for (int c = FGrid.LeftCol(); c <= lastCol; ++c) PaintHeaderCell(p, c, CellRect(c, 0), headerRequest);
    // One request for the first site the header does not reach; the grid
    // computes it in the background.
    if (headerRequest > 0) FGrid.UpdateHeaderString(headerRequest);
  }
  for (int r = std::max(FGrid.TopRow(), FGrid.FixedRows()); r <= lastRow; ++r) {
    for (int c = 0; c < fixed; ++c) PaintNameCell(p, c, r, CellRect(c, r));
    const std::string& text = FGrid.RowText(r - FGrid.FixedRows());
    for (int c = FGrid.LeftCol(); c <= lastCol; ++c) PaintDataCell(p, c, r, CellRect(c, r), text, longest);
  }
  // Comes last so that the cells don't paint over the line.
  PaintDropLine(p);
}

void TAlignGridView::PaintDropLine(QPainter& P) {
  // A drop row of -1 means that the pointer hasn't left the dragged row yet. Back on that row both
  // are equal, and there is nothing to show because a release would move nothing.
  if (FDropRow < 0 || FDropRow == FDragRow) return;
  // The row lands above the target when it moves up, below it when it moves down.
  const QRect r = CellRect(0, FDropRow);
  if (r.isEmpty()) return;
  const int y = FDropRow < FDragRow ? r.top() : r.bottom();
  P.setPen(QPen(Qt::black, 3));
  P.drawLine(0, y, viewport()->width(), y);
}

void TAlignGridView::PaintHeaderCell(QPainter& P, int Col, const QRect& R, int32_t& HeaderRequest) {
  if (R.isEmpty()) return;
  ++FPaintedCells;
  const QColor fixedColour = palette().color(QPalette::Button);
  const bool isFixed = Col < FGrid.FixedCols();
  P.fillRect(R, fixedColour);
  P.setPen(Qt::black);
  const int left = R.left(), top = R.top(), right = R.left() + R.width(), bottom = R.top() + R.height();
  if (isFixed) {
    TCol* c = FGrid.ColList().GetVisibleCol(Col);
    if (!c) return;
    // The text gives up 16 pixels of the width, since the sort triangle takes the strip from 14 to
    // 6 pixels before the right edge.
    P.drawText(QRect(left + 2, top, R.width() - 16, R.height()), Qt::AlignLeft | Qt::AlignVCenter, ToQString(c->Name));
    if (c->SortOrder != soNone) {
      const bool up = c->SortOrder == soAscending;
      P.setBrush(Qt::white);
      P.drawPolygon(
          up ? QPolygon({QPoint(right - 14, bottom - 6), QPoint(right - 6, bottom - 6), QPoint(right - 10, top + 6)})
             : QPolygon({QPoint(right - 14, top + 6), QPoint(right - 6, top + 6), QPoint(right - 10, bottom - 6)}));
      P.setBrush(Qt::NoBrush);
    }
    // Framed as a button, sunk while pressed.
    P.setPen(QPen(c->HeaderPressed ? Silver : QColor(Qt::white), 2));
    P.drawLine(left + 1, top + 1, right - 1, top + 1);
    P.setPen(QPen(c->HeaderPressed ? Silver : QColor(Qt::white), 1));
    P.drawLine(left, top, left, bottom);
    if (!c->HeaderPressed) {
      P.setPen(QPen(Silver, 2));
      P.drawLine(left, bottom - 1, right, bottom - 1);
      P.drawLine(right - 1, top, right - 1, bottom);
    }
    return;
  }
  // Sites count from 1 and the first data column is site 1, so site n is found at index n - 1 of
  // the header string.
  const int32_t site = Col - FGrid.FixedCols() + 1;
  const std::string& header = FGrid.HeaderString();
  if (static_cast<int32_t>(header.size()) >= site) {
    // Sites without a mark hold a control character: nothing is drawn.
    const char ch = header[static_cast<size_t>(site - 1)];
    if (static_cast<unsigned char>(ch) > ' ') P.drawText(R, Qt::AlignCenter, QString(QChar::fromLatin1(ch)));
  } else if (site <= FGrid.GetMaxNoOfSites() && (HeaderRequest == 0 || site < HeaderRequest)) {
    // Keeps the lowest missing site, whatever the order of the calls. Sites beyond the longest
    // sequence are not asked for.
    HeaderRequest = site;
  }
  P.setPen(palette().color(QPalette::Mid));
  P.drawLine(left, bottom - 1, right, bottom - 1);
  P.drawLine(right - 1, top, right - 1, bottom);
}

void TAlignGridView::PaintNameCell(QPainter& P, int Col, int Row, const QRect& R) {
  if (R.isEmpty()) return;
  ++FPaintedCells;
  const int32_t index = Row - FGrid.FixedRows();
  const TSequence* seq = FGrid.GetSequence(index);
  const TGridRect& sel = FGrid.Selection();
  // A row counts as selected when the selection reaches over all data columns: with 2 fixed
  // columns out of 50, from column 2 or less to column 49. A block that covers part of the row
  // leaves the name plain.
  const bool rowSelected =
      sel.Left <= FGrid.FixedCols() && sel.Right >= FGrid.ColCount() - 1 && Row >= sel.Top && Row <= sel.Bottom;
  P.fillRect(R, rowSelected ? palette().color(QPalette::Midlight) : palette().color(QPalette::Button));
  if (seq) {
    TCol* c = FGrid.ColList().GetVisibleCol(Col);
    // Visible positions shift when columns are hidden, so the test uses the place in the full
    // list: 0 is the name column, any other shows the group name.
    const bool group = c && FGrid.ColList().GetIndex(c) != 0;
    std::string text;
    if (group) {
      text = seq->GroupName;
    } else {
      text = std::to_string(Row) + ". " + seq->SeqName;
      if (ShowFullSeqNames && !seq->SeqInfo.empty()) text += " " + seq->SeqInfo;
    }
    if (rowSelected) {
      QFont f = font();
      f.setBold(true);
      P.setFont(f);
    }
    P.setPen(rowSelected ? QColor(0, 0, 255) : QColor(Qt::black));
    P.drawText(QRect(R.left() + 2, R.top(), R.width() - 4, R.height()), Qt::AlignLeft | Qt::AlignVCenter,
               ToQString(text));
    // The painter is shared by all cells of this paint, so the bold font must not stay set.
    if (rowSelected) P.setFont(font());
  }
  P.setPen(palette().color(QPalette::Mid));
  P.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
  P.drawLine(R.right(), R.top(), R.right(), R.bottom());
}

// Paints one site of a row. Behind the end of the row's text the cell is blank or, with
// ForceAlignment, a dash up to the longest sequence: a row of 8 sites beside one of 10 shows
// dashes at 9 and 10 and white from 11 on. These dashes are only drawn; the text isn't changed.
void TAlignGridView::PaintDataCell(QPainter& P, int Col, int Row, const QRect& R, const std::string& Text,
                                   int32_t Longest) {
  if (R.isEmpty()) return;
  ++FPaintedCells;
  const int32_t site = Col - FGrid.FixedCols() + 1;
  const int32_t index = Row - FGrid.FixedRows();
  const bool selected = FGrid.Selected(Col, Row);
  const bool editor = EditorVisible();
  if (site > static_cast<int32_t>(Text.size())) {
    if (FGrid.ForceAlignment && site <= Longest) {
      P.drawPixmap(R.left(), R.top(), CellImage('-', AlignFillerCellLook(selected && !editor)));
    } else {
      P.fillRect(R, Qt::white);
    }
  } else {
    const char ch = Text[static_cast<size_t>(site - 1)];
    const TSequence* seq = FGrid.GetSequence(index);
    // AlignDataCellLook decides the colours from these inputs alone, so whatever should affect the
    // look of a cell has to be passed in here.
    TAlignCellInput in;
    in.Ch = ch;
    in.IsDNA = FGrid.GetIsDNA();
    in.GridEnabled = isEnabled();
    in.Selected = selected;
    in.EditorVisible = editor;
    in.ShowColor = FGrid.ShowColor;
    in.ShowBGColor = FGrid.ShowBGColor;
    in.Conserved = AlignSiteConserved(FGrid, ch, site);
    in.MarkedSite = seq && seq->MarkedSite == site;
    in.InMotifHit = AlignCellInMotifHit(FGrid, index, site);
    in.HighlightColor = HighlightColor;
    in.HighlightFontColor = HighlightFontColor;
    P.drawPixmap(R.left(), R.top(), CellImage(ch, AlignDataCellLook(in)));
  }
  // The cursor's column is framed in every row; the cursor cell is dotted.
  if (Col == FGrid.Col()) {
    // The frame is drawn over the cached image and not into it, so that moving the cursor needs no
    // new images.
    P.setPen(Qt::black);
    P.drawLine(R.left(), R.top(), R.left(), R.bottom());
    P.drawLine(R.right(), R.top(), R.right(), R.bottom());
    if (Row == FGrid.Row()) {
      P.setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
      P.drawRect(R.adjusted(0, 0, -1, -1));
    }
  }
}

// ---- Keys ----

bool TAlignGridView::focusNextPrevChild(bool) { return false; }

// Keys are offered in a fixed order: edit commands first, then printable text, then cursor
// movement. On an empty grid there is no row to work on, and printable characters go to
// OnKeyOnEmptyGrid instead.
void TAlignGridView::keyPressEvent(QKeyEvent* Event) {
  if (FGrid.Empty()) {
    if (OnKeyOnEmptyGrid && !Event->text().isEmpty() && Event->text()[0].isPrint()) OnKeyOnEmptyGrid(Event->text()[0]);
    return;
  }
  if (HandleKey(Event)) {
    Changed();
    return;
  }
  const QString text = Event->text();
  // With Ctrl or Alt held a key is a shortcut and must not end up in the sequence as a letter.
  if (!text.isEmpty() && text[0].isPrint() && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    Typed(text);
    Changed();
    return;
  }
  DoKeyDown(Event);
}

// Characters outside ASCII are dropped, so the cast to char can't lose anything.
void TAlignGridView::Typed(const QString& Text) {
  // Every character counts, spaces included: two spaces make two gaps.
  for (const QChar q : Text)
    if (q.unicode() < 128) FGrid.TypeChar(static_cast<char>(q.unicode()));
}

// Gathers the state around the cursor, lets AlignKeyCommand choose and runs the choice. True means
// that the key is used up, also when the command is Nothing; false leaves it to the caller. The
// grid must not be empty, which both callers check first.
bool TAlignGridView::HandleKey(QKeyEvent* Event) {
  TAlignKey key = TAlignKey::Other;
  switch (Event->key()) {
    case Qt::Key_Left:
      key = TAlignKey::Left;
      break;
    case Qt::Key_Right:
      key = TAlignKey::Right;
      break;
    case Qt::Key_Up:
      key = TAlignKey::Up;
      break;
    case Qt::Key_Down:
      key = TAlignKey::Down;
      break;
    case Qt::Key_Delete:
      key = TAlignKey::Delete;
      break;
    case Qt::Key_Backspace:
      key = TAlignKey::Backspace;
      break;
    case Qt::Key_Escape:
      key = TAlignKey::Escape;
      break;
    default:
      return false;
  }
  const Qt::KeyboardModifiers m = Event->modifiers();
  TAlignKeyState s;
  s.Shift = m & Qt::ShiftModifier;
  s.Ctrl = m & Qt::ControlModifier;
  s.Alt = m & Qt::AltModifier;
  s.WholeCols = FGrid.SiteSelected();
  s.WholeRows = FGrid.SequenceSelected();
  s.BlockSelected = FGrid.BlockSelected();
  s.EditorVisible = EditorVisible();
  s.EditEnabled = FGrid.EditEnabled;
  s.AlignEnabled = FGrid.AlignEnabled;
  const int32_t site = FGrid.Col() - FGrid.FixedCols() + 1;
  const int32_t index = FGrid.Row() - FGrid.FixedRows();
  const std::string& text = FGrid.RowText(index);
  // True also right behind the last site, where Backspace still has a character before it: with 4
  // sites the cursor may stand at 2 to 5, but not at 1 or 6.
  s.CursorPastFirstSite = site > 1 && site - 1 <= static_cast<int32_t>(text.size());
  // The character before the cursor is at index site - 2. The flag is tested first because it
  // keeps that index inside the text.
  s.GapBeforeCursor = s.CursorPastFirstSite && text[static_cast<size_t>(site - 2)] == '-';
  const TAlignKeyCmd cmd = AlignKeyCommand(key, s);
  if (cmd == TAlignKeyCmd::Default) return false;
  if (cmd != TAlignKeyCmd::Nothing) RunAlignKeyCommand(FGrid, cmd);
  return true;
}

// Tries HandleKey again before moving the cursor, so that it also works when called without
// keyPressEvent. The cursor is held to the data cells and never enters the fixed columns or rows.
void TAlignGridView::DoKeyDown(QKeyEvent* Event) {
  if (FGrid.Empty()) return;
  if (HandleKey(Event)) {
    Changed();
    return;
  }
  // Cursor movement, Shift extending the selection from the anchor.
  int col = FGrid.Col(), row = FGrid.Row();
  switch (Event->key()) {
    case Qt::Key_Left:
      col = std::max(FGrid.FixedCols(), col - 1);
      break;
    case Qt::Key_Right:
      col = std::min(FGrid.ColCount() - 1, col + 1);
      break;
    case Qt::Key_Up:
      row = std::max(FGrid.FixedRows(), row - 1);
      break;
    case Qt::Key_Down:
      row = std::min(FGrid.RowCount() - 1, row + 1);
      break;
    case Qt::Key_Home:
      col = FGrid.FixedCols();
      break;
    case Qt::Key_End:
      // End goes one column behind the row's last site, where typing would append: site 9 for a
      // row of 8.
      col = FGrid.SiteIndexToColumn(FGrid.GetNoOfSites(row - FGrid.FixedRows()) + 1);
      break;
    case Qt::Key_PageUp:
      row = std::max(FGrid.FixedRows(), row - FGrid.VisibleRowCount);
      break;
    case Qt::Key_PageDown:
      row = std::min(FGrid.RowCount() - 1, row + FGrid.VisibleRowCount);
      break;
    default:
      TCellGridArea::keyPressEvent(Event);
      return;
  }
  if (Event->modifiers() & Qt::ShiftModifier) {
    // The anchor is copied before the cursor moves and isn't changed under Shift, so the selection
    // shrinks again when the cursor turns back. Anchor (5, 2) and cursor (3, 4) select columns 3
    // to 5 and rows 2 to 4.
    const TGridCoord a = FGrid.SelectionAnchor;
    FGrid.SetCursor(col, row);
    FGrid.SetSelection(TGridRect{std::min(a.X, col), std::min(a.Y, row), std::max(a.X, col), std::max(a.Y, row)});
  } else {
    FGrid.SetCursor(col, row);
    FGrid.ClearSelection();
    FGrid.SelectionAnchor = TGridCoord{col, row};
  }
  // Scrolling has to come before Changed, which sets the bars from the new LeftCol and TopRow.
  AlignScrollCursorIntoView(FGrid);
  Changed();
}

// ---- Mouse ----

void TAlignGridView::mousePressEvent(QMouseEvent* Event) {
  int col = 0, row = 0;
  const bool onCell = CellAt(Event->pos(), col, row);
  // The listener runs before the cursor shape is tested and also gets presses beside the cells,
  // where col and row may be 0 or past the end.
  if (OnMouseDown) OnMouseDown(Event, col, row);
  // A press on a name column's border starts a resize, not a selection.
  if (FGrid.Empty() || cursor().shape() == Qt::SplitHCursor) return;
  // When the typed name is refused the editor stays open and the press does nothing more, so the
  // selection can't move away from the row being edited.
  if (EditorVisible() && !HideEditor()) return;
  setFocus();
  if (!onCell) return;
  if (Event->button() == Qt::LeftButton) PressLeft(Event, col, row);
  Changed();
}

// Ctrl marks a site, Shift extends from the anchor, and a plain press selects a column, a row or a
// cell. The modifiers are compared as a whole, so Ctrl and Shift together count as a plain press.
void TAlignGridView::PressLeft(QMouseEvent* Event, int Col, int Row) {
  const Qt::KeyboardModifiers m = Event->modifiers();
  const int32_t noOfSeqs = FGrid.GetNoOfSeqs();
  const int fixed = FGrid.FixedCols();
  const bool seqRow = Row >= FGrid.FixedRows() && Row < FGrid.FixedRows() + noOfSeqs;
  const int32_t longestCol = FGrid.SiteIndexToColumn(FGrid.GetMaxNoOfSites());
  if (m == Qt::ControlModifier) {
    if (seqRow && Col >= fixed) {
      FGrid.SetCursor(Col, Row);
      FGrid.ClearSelection();
      FGrid.MarkSite();
    }
    return;
  }
  if (m == Qt::ShiftModifier) {
    const TGridCoord a = FGrid.SelectionAnchor;
    if (Col < fixed && seqRow) {
      // Rows are extended only if whole rows are selected already; otherwise the pressed row is
      // selected alone. The header branch below does the same for columns.
      if (FGrid.SequenceSelected() && a.Y > 0)
        FGrid.SetSelection(
            TGridRect{fixed, std::min<int32_t>(a.Y, Row), FGrid.ColCount() - 1, std::max<int32_t>(a.Y, Row)});
      else
        FGrid.SelectSequenceAt(Row - FGrid.FixedRows());
    } else if (Row == 0 && Col >= fixed && Col <= longestCol && a.X > 0) {
      if (FGrid.SiteSelected())
        FGrid.SetSelection(
            TGridRect{std::min<int32_t>(a.X, Col), 0, std::max<int32_t>(a.X, Col), FGrid.RowCount() - 1});
      else
        FGrid.SelectSiteAt(Col);
    } else if (seqRow && Col >= fixed) {
      FGrid.SetCursor(Col, Row);
      FGrid.SetSelection(TGridRect{std::min<int32_t>(a.X, Col), std::min<int32_t>(a.Y, Row),
                                   std::max<int32_t>(a.X, Col), std::max<int32_t>(a.Y, Row)});
    }
    return;
  }
  // A plain press may also pick the column right behind the longest sequence; with Shift the limit
  // is the longest sequence itself.
  if (Row == 0 && Col >= fixed && Col <= longestCol + 1) {
    FGrid.SelectSiteAt(Col);
    return;
  }
  if (Col < fixed && seqRow) {
    // A press on a name may start dragging its row (not on the translated
    // page, whose rows keep the data page's order).
    if (!FGrid.FixedOrder) FDragRow = Row;
    const TGridRect& s = FGrid.Selection();
    // A press on a row that is already selected takes the selection back and puts the cursor in
    // the first visible column of that row. The drag may still start, as FDragRow is already set.
    if (FGrid.SequenceSelected() && Row >= s.Top && Row <= s.Bottom) {
      FGrid.SetCursor(FGrid.LeftCol(), Row);
      FGrid.ClearSelection();
      FGrid.SelectionAnchor = TGridCoord{FGrid.LeftCol(), Row};
    } else {
      FGrid.SelectSequenceAt(Row - FGrid.FixedRows());
    }
    return;
  }
  if (seqRow) {
    FGrid.SetCursor(Col, Row);
    FGrid.ClearSelection();
    FGrid.SelectionAnchor = TGridCoord{Col, Row};
  }
}

void TAlignGridView::mouseDoubleClickEvent(QMouseEvent* Event) {
  int col = 0, row = 0;
  // CellAt must run before the tests below, which need the col and row it fills in.
  if (Event->button() != Qt::LeftButton || !CellAt(Event->pos(), col, row) || FGrid.Empty()) return;
  const bool seqRow = row >= FGrid.FixedRows() && row < FGrid.FixedRows() + FGrid.GetNoOfSeqs();
  if (!seqRow || !FGrid.EditEnabled || col >= FGrid.FixedCols()) return;
  TCol* c = FGrid.ColList().GetVisibleCol(col);
  OpenEditor(row - FGrid.FixedRows(), c && FGrid.ColList().GetIndex(c) != 0);
}

void TAlignGridView::mouseMoveEvent(QMouseEvent* Event) {
  int col = 0, row = 0;
  const bool onCell = CellAt(Event->pos(), col, row);
  if (OnMouseMove) OnMouseMove(Event, col, row);
  if (cursor().shape() == Qt::SplitHCursor) return;
  // A row drag goes before any selecting, so the selection stays as the press left it until the
  // row is dropped.
  if (FDragRow >= 0 && (Event->buttons() & Qt::LeftButton)) {
    DragRowTo(Event->pos());
    return;
  }
  if (!onCell || FGrid.Empty() || !(Event->buttons() & Qt::LeftButton)) return;
  const TGridCoord a = FGrid.SelectionAnchor;
  const bool anchorOnSeq = a.Y >= FGrid.FixedRows();
  if (FGrid.SiteSelected() && a.Y == 0 && col >= FGrid.FixedCols()) {
    // Dragging over the header widens the column selection, scrolling at the edges.
    if (Event->pos().x() >= viewport()->width() - FColWidth &&
        FGrid.LeftCol() + FGrid.VisibleColCount < FGrid.ColCount())
      FGrid.SetLeftCol(FGrid.LeftCol() + 1);
    else if (col < FGrid.LeftCol() && FGrid.LeftCol() > FGrid.FixedCols())
      FGrid.SetLeftCol(FGrid.LeftCol() - 1);
    const int32_t last = FGrid.SiteIndexToColumn(FGrid.GetMaxNoOfSites());
    // The pointer may be beyond the longest sequence, but the column selection ends at its last
    // site.
    const int32_t c = std::min(col, last);
    FGrid.SetSelection(TGridRect{std::min<int32_t>(a.X, c), 0, std::max<int32_t>(a.X, c), FGrid.RowCount() - 1});
    Changed();
    return;
  }
  if (anchorOnSeq && col >= FGrid.FixedCols() && row >= FGrid.FixedRows() && !FGrid.SequenceSelected()) {
    // Dragging over data cells selects a block.
    FGrid.SetCursor(col, row);
    FGrid.SetSelection(TGridRect{std::min<int32_t>(a.X, col), std::min<int32_t>(a.Y, row), std::max<int32_t>(a.X, col),
                                 std::max<int32_t>(a.Y, row)});
    AlignScrollCursorIntoView(FGrid);
    Changed();
  }
}

// Follows the pointer with the drop row, held between the first and last sequence. The grid's
// order isn't touched until mouseReleaseEvent makes the move.
void TAlignGridView::DragRowTo(const QPoint& Pos) {
  const int first = FGrid.FixedRows(), last = FGrid.FixedRows() + FGrid.GetNoOfSeqs() - 1;
  if (last < first) return;
  // Near the top or bottom edge the rows scroll under the pointer.
  const int y = Pos.y();
  // With rows of 18 pixels and one fixed row, y below 18 + 9 = 27 scrolls up. Each mouse move
  // scrolls one row at most, so the pointer has to keep moving to scroll on.
  if (y < first * FRowHeight + FRowHeight / 2 && FGrid.TopRow() > first)
    FGrid.SetTopRow(FGrid.TopRow() - 1);
  else if (y > viewport()->height() - FRowHeight / 2 && FGrid.TopRow() + FGrid.VisibleRowCount <= last)
    FGrid.SetTopRow(FGrid.TopRow() + 1);
  int row = y < first * FRowHeight ? FGrid.TopRow() : FGrid.TopRow() + (y - first * FRowHeight) / FRowHeight;
  row = std::clamp(row, first, last);
  // Until the pointer first leaves its row, the press remains a plain click. Later the start row
  // is recorded as well, which cancels the drop.
  if (FDropRow < 0 && row == FDragRow) return;
  FDropRow = row;
  SyncFromGrid(false);
}

void TAlignGridView::mouseReleaseEvent(QMouseEvent* Event) {
  int col = 0, row = 0;
  CellAt(Event->pos(), col, row);
  // The drag state is copied and cleared before anything else, so the calls below and the repaint
  // find no drag running.
  const int from = FDragRow, to = FDropRow;
  FDragRow = FDropRow = -1;
  if (Event->button() == Qt::LeftButton && to >= 0 && to != from) {
    // One move, one undo record; the moved row stays selected.
    FGrid.ColRowMoved(false, from, to);
    FGrid.SelectSequenceAt(to - FGrid.FixedRows());
    Changed();
  }
  if (OnMouseUp) OnMouseUp(Event, col, row);
  viewport()->update();
}

void TAlignGridView::CellContextMenu(int Col, int Row, const QPoint& GlobalPos) {
  if (OnContextMenu) OnContextMenu(Col, Row, GlobalPos);
}

// ---- In-place editor ----

void TAlignGridView::EditSeqName(int32_t Index) { OpenEditor(Index, false); }
void TAlignGridView::EditGrpName(int32_t Index) { OpenEditor(Index, true); }

// False until the first edit creates the box.
bool TAlignGridView::EditorVisible() const { return FEditBox && FEditBox->isVisible(); }

void TAlignGridView::OpenEditor(int32_t Index, bool Group) {
  const TSequence* seq = FGrid.GetSequence(Index);
  if (!seq || !FGrid.EditEnabled) return;
  if (!FEditBox) {
    FEditBox = new QLineEdit(viewport());
    FEditBox->setObjectName(QStringLiteral("FEditBox"));
    FEditBox->setMaxLength(1024);
    FEditBox->setFrame(false);
    // The box is made once and reused, so the signal is connected here and not at each opening;
    // otherwise one Return would submit the name several times. The viewport is its parent and
    // deletes it.
    connect(FEditBox, &QLineEdit::returnPressed, this, [this] {
      if (HideEditor()) setFocus();
    });
  }
  int col = 0;
  for (int c = 0; c < FGrid.FixedCols(); ++c) {
    // Finds the visible column that shows the wanted text, by the same test as PaintNameCell. If
    // none matches, column 0 is used.
    TCol* tc = FGrid.ColList().GetVisibleCol(c);
    if (tc && (FGrid.ColList().GetIndex(tc) != 0) == Group) col = c;
  }
  const int row = Index + FGrid.FixedRows();
  // A row out of view is scrolled to the top first, because CellRect has no rectangle for it and
  // the box takes its place from there.
  if (row < FGrid.TopRow() || row >= FGrid.TopRow() + FGrid.VisibleRowCount) FGrid.SetTopRow(row);
  const QRect r = CellRect(col, row);
  // HideEditor submits the text for this row and kind, whatever is selected by then.
  FEditIndex = Index;
  FEditGroup = Group;
  FEditBox->setGeometry(r);
  FEditBox->setText(ToQString(Group ? seq->GroupName : seq->SeqName));
  FEditBox->selectAll();
  FEditBox->show();
  FEditBox->setFocus();
  viewport()->update();
}

// Submits the typed name and closes the editor; true means that no editor is open any more. If
// OnNameEdited refuses the text, the box stays open with the focus and false tells the caller to
// stop. The text is submitted even when it wasn't changed.
bool TAlignGridView::HideEditor() {
  if (!EditorVisible()) return true;
  const std::string text = (FEditBox->text()).toStdString();
  if (OnNameEdited && !OnNameEdited(FEditIndex, FEditGroup, text)) {
    FEditBox->setFocus();
    return false;
  }
  FEditBox->hide();
  viewport()->update();
  return true;
}

}  // namespace zova
