/*
 * Turns the keys and searches of the alignment grid into cursor, selection and scroll changes, and
 * collects the grid's state for the enabling rules. The grid holds all the state; these functions
 * keep none between calls. Grid columns and rows include the fixed header cells, while sites count
 * from 1 and sequence indexes from 0, so most steps convert between them through FixedCols and
 * FixedRows. Key commands check the edge of the selection first, then move the cursor, and scroll
 * last.
 */
#include "alignment/align_explorer_state.h"

#include <algorithm>

#include "alignment/align_grid.h"
#include "common/string_utils.h"
#include "data/sequence_list.h"

namespace zova {

namespace {

// The floor of 1 gives a grid without sites or sequences a valid last column and row, the first
// one after the headers.
int32_t LastSiteCol(const TAlignGrid& G) { return G.SiteIndexToColumn(std::max(1, G.GetMaxNoOfSites())); }
int32_t LastSeqRow(const TAlignGrid& G) { return G.FixedRows() + std::max(1, G.GetNoOfSeqs()) - 1; }

// The cursor row is raised to the first sequence row if it stood in the header, so the cursor
// stays on a data cell.
void SelectColumn(TAlignGrid& G, int32_t Col) {
  G.SetCursor(Col, std::max(G.Row(), G.FixedRows()));
  G.SelectSiteAt(Col);
}

void SelectRow(TAlignGrid& G, int32_t Row) {
  G.SetCursor(std::max(G.Col(), G.FixedCols()), Row);
  G.SelectSequenceAt(Row - G.FixedRows());
}

// Page moves work in sites and sequences counted from 1.
void PageColumnsTo(TAlignGrid& G, int32_t Col) {
  SelectColumn(G, Col);
  const int32_t site = AlignPageScroll(Col - G.FixedCols() + 1, G.LeftCol() - G.FixedCols() + 1,
                                       G.VisibleColCount, G.GetMaxNoOfSites());
  // Undoes the conversion above: with two fixed columns, site 21 is grid column 22.
  G.SetLeftCol(site + G.FixedCols() - 1);
}

void PageRowsTo(TAlignGrid& G, int32_t Row) {
  SelectRow(G, Row);
  const int32_t seq = AlignPageScroll(Row - G.FixedRows() + 1, G.TopRow() - G.FixedRows() + 1, G.VisibleRowCount,
                                      G.GetNoOfSeqs());
  G.SetTopRow(seq + G.FixedRows() - 1);
}

void ShiftSelection(TAlignGrid& G, int32_t Dx, int32_t Dy) {
  // The selection is copied before the cursor moves and put back shifted afterwards, so the block
  // keeps its size whatever SetCursor does to it. The callers have already checked that there is
  // room for the step.
  TGridRect s = G.Selection();
  s.Left += Dx;
  s.Right += Dx;
  s.Top += Dy;
  s.Bottom += Dy;
  G.SetCursor(G.Col() + Dx, G.Row() + Dy);
  G.SetSelection(s);
  if (Dx < 0 && s.Left < G.LeftCol()) G.SetLeftCol(s.Left);
  // Scrolls just far enough to show the leading edge: with 20 visible columns from column 5, a
  // right edge at 30 makes column 11 the first, showing 11 to 30.
  if (Dx > 0 && s.Right >= G.LeftCol() + G.VisibleColCount) G.SetLeftCol(s.Right - G.VisibleColCount + 1);
  if (Dy < 0 && s.Top < G.TopRow()) G.SetTopRow(s.Top);
  if (Dy > 0 && s.Bottom >= G.TopRow() + G.VisibleRowCount) G.SetTopRow(s.Bottom - G.VisibleRowCount + 1);
}

void CursorTo(TAlignGrid& G, int32_t Col, int32_t Row) {
  G.SetCursor(Col, Row);
  G.ClearSelection();
  // The anchor moves along with the cursor, so the next extended selection starts from this cell
  // and not from the old one.
  G.SelectionAnchor = TGridCoord{Col, Row};
}

void BackspaceDelete(TAlignGrid& G) {
  const int32_t site = G.Col() - G.FixedCols() + 1;
  G.DeleteBasesAt(G.Row() - G.FixedRows(), site - 1, 1);
  CursorTo(G, G.Col() - 1, G.Row());
  G.ResetColCount();
  AlignScrollCursorIntoView(G);
}

}  // namespace

TAlignExplorerState GatherAlignExplorerState(const TAlignGrid& Cur, const TAlignGrid& Data, bool Analyzing,
                                             const std::string& ClipboardText) {
  TAlignExplorerState s;
  s.HasData = !Cur.Empty();
  // Compares addresses, not contents: it is true only when the caller passes the same grid twice.
  s.OnNucleotidePage = &Cur == &Data;
  s.Analyzing = Analyzing;
  s.UndoEnabled = Cur.UndoEnabled();
  s.CopyEnabled = Cur.CopyEnabled();
  s.DeleteEnabled = Cur.DeleteEnabled();
  s.PasteEnabled = Cur.PasteEnabled(ClipboardText);
  s.DelGapEnabled = Cur.DelGapEnabled();
  s.EditEnabled = Cur.EditEnabled;
  s.SequenceSelected = Cur.SequenceSelected();
  s.BlockSelected = Cur.BlockSelected();
  // The cursor may stand on a row that has no sequence, hence the null test below.
  const TSequence* current = Cur.GetSequence(Cur.Row() - Cur.FixedRows());
  s.CurrentRowHasAccession = current && !current->Accession.empty();
  s.SelectedSites = Cur.GetNoOfSelectedSites();
  s.SelectedSeqs = Cur.GetNoOfSelectedSeqs();
  s.IsDNA = Cur.GetIsDNA();
  s.IsProteinCoding = Cur.GetIsProteinCoding();
  s.ForceAlignment = Cur.ForceAlignment;
  s.HighlightSearchBox = Cur.HighlightSearchBox;
  s.Marked = Cur.Marked();
  s.MotifSet = !Cur.SearchBox().empty();
  s.ShowConservedSites = Cur.ShowConservedSites;
  s.ConservedLevel = Cur.ConservedLevel;
  s.ShowColor = Cur.ShowColor;
  s.ShowBGColor = Cur.ShowBGColor;
  // The cast only gives access to the column list, which is read here and not changed. The count
  // is tested before each column is fetched, so a short list reads as not visible.
  TColList& cols = const_cast<TAlignGrid&>(Cur).ColList();
  s.SpeciesColVisible = cols.GetCount() > 0 && cols.GetCol(0) && cols.GetCol(0)->GetVisible();
  s.GroupColVisible = cols.GetCount() > 1 && cols.GetCol(1) && cols.GetCol(1)->GetVisible();
  s.DataIsDNA = Data.GetIsDNA();
  s.DataIsProteinCoding = Data.GetIsProteinCoding();
  return s;
}

void AlignScrollCursorIntoView(TAlignGrid& G) {
  if (G.Col() >= G.FixedCols() && G.Col() < G.LeftCol()) G.SetLeftCol(G.Col());
  if (G.Col() >= G.LeftCol() + G.VisibleColCount) G.SetLeftCol(G.Col() - G.VisibleColCount + 1);
  if (G.Row() >= G.FixedRows() && G.Row() < G.TopRow()) G.SetTopRow(G.Row());
  if (G.Row() >= G.TopRow() + G.VisibleRowCount) G.SetTopRow(G.Row() - G.VisibleRowCount + 1);
}

void RunAlignKeyCommand(TAlignGrid& G, TAlignKeyCmd Cmd) {
  using C = TAlignKeyCmd;
  // Taken once, before any command runs, so the edge tests and the targets below refer to the
  // selection as it was when the key was pressed.
  const TGridRect s = G.Selection();
  const int32_t fixedCols = G.FixedCols(), fixedRows = G.FixedRows();
  switch (Cmd) {
    case C::Default:
    case C::Nothing: break;
    case C::MoveLeft: G.MoveLeft(); break;
    case C::MoveRight: G.MoveRight(); break;
    case C::MoveSequenceUp: G.MoveSequenceUp(); break;
    case C::MoveSequenceDown: G.MoveSequenceDown(); break;
    case C::DeleteGaps: G.DeleteGaps(); break;
    case C::Delete: G.Delete(); break;
    case C::PageColumnsLeft:
      // Clamped to the first site column: from column 15 with 20 visible and one fixed column, the
      // target is max(1, -5) = 1.
      if (s.Left > fixedCols) PageColumnsTo(G, std::max(fixedCols, s.Left - G.VisibleColCount));
      break;
    case C::PageColumnsRight:
      // The step starts from the left edge but the guard looks at the right one, so a block that
      // already touches the last site does not page further.
      if (s.Right < LastSiteCol(G)) PageColumnsTo(G, std::min(s.Left + G.VisibleColCount, LastSiteCol(G)));
      break;
    case C::PageRowsUp:
      if (s.Top > fixedRows) PageRowsTo(G, std::max(fixedRows, s.Top - G.VisibleRowCount));
      break;
    case C::PageRowsDown:
      if (s.Bottom < LastSeqRow(G)) PageRowsTo(G, std::min(s.Top + G.VisibleRowCount, LastSeqRow(G)));
      break;
    case C::ShiftColumnsLeft:
      if (s.Left > fixedCols) ShiftSelection(G, -1, 0);
      break;
    case C::ShiftColumnsRight:
      if (s.Right < LastSiteCol(G)) ShiftSelection(G, 1, 0);
      break;
    case C::ShiftRowsUp:
      if (s.Top > fixedRows) ShiftSelection(G, 0, -1);
      break;
    case C::ShiftRowsDown:
      if (s.Bottom < LastSeqRow(G)) ShiftSelection(G, 0, 1);
      break;
    case C::CursorToLastVisibleCol:
      CursorTo(G, std::min(G.LeftCol() + G.VisibleColCount - 1, G.ColCount() - 1), G.Row());
      break;
    case C::CursorToFirstVisibleCol: CursorTo(G, G.LeftCol(), G.Row()); break;
    case C::CursorToLastVisibleRow:
      CursorTo(G, G.Col(), std::min(G.TopRow() + G.VisibleRowCount - 1, G.RowCount() - 1));
      break;
    case C::CursorToFirstVisibleRow: CursorTo(G, G.Col(), G.TopRow()); break;
    case C::BackspaceDelete: BackspaceDelete(G); break;
    // Moving the cursor to its own cell changes nothing but the selection, which is cleared, and
    // the anchor.
    case C::CollapseSelection: CursorTo(G, G.Col(), G.Row()); break;
  }
}

bool AlignSiteConserved(const TAlignGrid& G, char Ch, int32_t Site) {
  // Site counts from 1 here, while IsConsensusBase is given an index from 0.
  return G.ShowConservedSites && G.IsConsensusBase(Ch, Site - 1);
}

bool AlignCellInMotifHit(const TAlignGrid& G, int32_t Index, int32_t Site) {
  return G.HighlightSearchBox && !G.SearchBox().empty() && G.SiteInSearchBox(Index, Site);
}

bool AlignFindInRows(TAlignGrid& G, TAlignFindKind Kind) {
  if (G.Empty() || G.SearchBox().empty()) return false;
  const int32_t col = G.Col(), row = std::max(G.Row(), G.FixedRows());
  const TGridRect sel = G.Selection();
  const int32_t first = G.FixedRows(), last = G.FixedRows() + G.GetNoOfSeqs() - 1;
  G.SetCursor(std::max(col, G.FixedCols()), row);
  // The row of the cursor is searched first, from the current position; the other rows are tried
  // only if this fails.
  bool found = Kind == TAlignFindKind::First ? G.Find() : Kind == TAlignFindKind::Next ? G.FindNext() : G.FindPrev();
  auto tryRow = [&G, Kind](int32_t R) {
    if (Kind == TAlignFindKind::Previous) {
      // Backwards from the row's end.
      const int32_t endCol = G.SiteIndexToColumn(G.GetNoOfSites(R - G.FixedRows()) + 1);
      G.SetCursor(endCol, R);
      G.ClearSelection();
      return G.FindPrev();
    }
    G.SetCursor(G.FixedCols(), R);
    G.ClearSelection();
    return G.Find();
  };
  if (Kind == TAlignFindKind::Previous) {
    for (int32_t r = row - 1; !found && r >= first; --r) found = tryRow(r);
  } else {
    for (int32_t r = row + 1; !found && r <= last; ++r) found = tryRow(r);
    // Only First wraps, and it takes in the starting row again to catch a hit left of the cursor.
    // With five rows and a start in the third, the order is 3, 4, 5, 1, 2, 3.
    for (int32_t r = first; Kind == TAlignFindKind::First && !found && r <= row; ++r) found = tryRow(r);
  }
  // The attempts above moved the cursor and cleared the selection, so a failed search has to put
  // both back.
  if (!found) {
    G.SetCursor(col, row);
    G.SetSelection(sel);
  }
  return found;
}

void AlignSetConservedLevel(TAlignGrid& G, bool On, int32_t Level) {
  G.ShowConservedSites = On;
  // Switching the marking off keeps the old level, and the Level argument is then ignored.
  if (On) G.ConservedLevel = Level;
  G.UpdateConsensusSequence();
  G.Invalidate();
}

}  // namespace zova


