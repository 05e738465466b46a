#include "alignment/align_explorer_state.h"

#include <algorithm>

#include "alignment/align_grid.h"

namespace zova {

namespace {

int32_t LastSiteCol(const TAlignGrid& G) { return G.SiteIndexToColumn(std::max(1, G.GetMaxNoOfSites())); }
int32_t LastSeqRow(const TAlignGrid& G) { return G.FixedRows() + std::max(1, G.GetNoOfSeqs()) - 1; }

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
  G.SetLeftCol(site + G.FixedCols() - 1);
}

void PageRowsTo(TAlignGrid& G, int32_t Row) {
  SelectRow(G, Row);
  const int32_t seq = AlignPageScroll(Row - G.FixedRows() + 1, G.TopRow() - G.FixedRows() + 1, G.VisibleRowCount,
                                      G.GetNoOfSeqs());
  G.SetTopRow(seq + G.FixedRows() - 1);
}

void ShiftSelection(TAlignGrid& G, int32_t Dx, int32_t Dy) {
  TGridRect s = G.Selection();
  s.Left += Dx;
  s.Right += Dx;
  s.Top += Dy;
  s.Bottom += Dy;
  G.SetCursor(G.Col() + Dx, G.Row() + Dy);
  G.SetSelection(s);
  if (Dx < 0 && s.Left < G.LeftCol()) G.SetLeftCol(s.Left);
  if (Dx > 0 && s.Right >= G.LeftCol() + G.VisibleColCount) G.SetLeftCol(s.Right - G.VisibleColCount + 1);
  if (Dy < 0 && s.Top < G.TopRow()) G.SetTopRow(s.Top);
  if (Dy > 0 && s.Bottom >= G.TopRow() + G.VisibleRowCount) G.SetTopRow(s.Bottom - G.VisibleRowCount + 1);
}

void CursorTo(TAlignGrid& G, int32_t Col, int32_t Row) {
  G.SetCursor(Col, Row);
  G.ClearSelection();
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

bool AlignCopyEnabled(const TAlignGrid& G) {
  if (G.Empty()) return false;
  if (G.SequenceSelected()) return true;
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  G.GetRangeOfSelectedSites(first, last);
  G.GetRangeOfSelectedSeqs(top, bottom);
  for (int32_t r = top; r <= bottom; ++r)
    if (G.GetNoOfSites(r) >= first && first > 0) return true;
  return false;
}

bool AlignDeleteEnabled(const TAlignGrid& G) { return G.EditEnabled && AlignCopyEnabled(G); }

bool AlignDelGapEnabled(const TAlignGrid& G) {
  if (G.Empty() || !G.AlignEnabled) return false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  G.SelectedBlock(left, top, right, bottom);
  for (int32_t r = std::max(0, top); r <= bottom && r < G.GetNoOfSeqs(); ++r) {
    const std::string& t = G.RowText(r);
    const int32_t end = std::min<int32_t>(right, static_cast<int32_t>(t.size()));
    for (int32_t s = std::max(1, left); s <= end; ++s)
      if (t[static_cast<size_t>(s - 1)] == '-') return true;
  }
  return false;
}

bool AlignPasteEnabled(const TAlignGrid& G, bool ClipboardHasText) { return G.EditEnabled && ClipboardHasText; }

bool AlignAnyMarked(const TAlignGrid& G) {
  for (int32_t i = 0; i < G.GetNoOfSeqs(); ++i)
    if (G.GetSequence(i)->MarkedSite > 0) return true;
  return false;
}

TAlignExplorerState GatherAlignExplorerState(const TAlignGrid& Cur, const TAlignGrid& Data, bool Analyzing,
                                             bool ClipboardHasText) {
  TAlignExplorerState s;
  s.HasData = !Cur.Empty();
  s.OnNucleotidePage = &Cur == &Data;
  s.Analyzing = Analyzing;
  s.UndoEnabled = Cur.UndoEnabled();
  s.CopyEnabled = AlignCopyEnabled(Cur);
  s.DeleteEnabled = AlignDeleteEnabled(Cur);
  s.PasteEnabled = AlignPasteEnabled(Cur, ClipboardHasText);
  s.DelGapEnabled = AlignDelGapEnabled(Cur);
  s.EditEnabled = Cur.EditEnabled;
  s.SequenceSelected = Cur.SequenceSelected();
  s.BlockSelected = Cur.BlockSelected();
  const TSequence* current = Cur.GetSequence(Cur.Row() - Cur.FixedRows());
  s.CurrentRowHasAccession = current && !current->Accession.empty();
  s.SelectedSites = Cur.GetNoOfSelectedSites();
  s.SelectedSeqs = Cur.GetNoOfSelectedSeqs();
  s.IsDNA = Cur.GetIsDNA();
  s.IsProteinCoding = Cur.GetIsProteinCoding();
  s.ForceAlignment = Cur.ForceAlignment;
  s.HighlightSearchBox = Cur.HighlightSearchBox;
  s.Marked = AlignAnyMarked(Cur);
  s.ShowColor = Cur.ShowColor;
  s.ShowBGColor = Cur.ShowBGColor;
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
      if (s.Left > fixedCols) PageColumnsTo(G, std::max(fixedCols, s.Left - G.VisibleColCount));
      break;
    case C::PageColumnsRight:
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
    case C::CollapseSelection: CursorTo(G, G.Col(), G.Row()); break;
  }
}

void AlignToggleMark(TAlignGrid& G) {
  TSequence* seq = G.GetSequence(G.Row() - G.FixedRows());
  const int32_t site = G.Col() - G.FixedCols() + 1;
  if (!seq || site < 1 || site > seq->GetNoOfSites()) return;
  seq->MarkedSite = seq->MarkedSite == site ? 0 : site;
  G.SetModified(true);
}

bool AlignSiteConserved(const TAlignGrid&, char, int32_t) { return false; }

bool AlignCellInMotifHit(const TAlignGrid&, int32_t, int32_t) { return false; }

bool AlignRenameRow(TAlignGrid& G, int32_t Index, bool Group, const std::string& Text, std::string& Error) {
  TSequence* seq = G.GetSequence(Index);
  if (!seq) return true;
  if (!Group && Text.empty()) {
    Error = "Sequence name cannot be empty";
    return false;
  }
  std::string& target = Group ? seq->GroupName : seq->SeqName;
  if (target == Text) return true;
  target = Text;
  G.SetModified(true);
  return true;
}

}  // namespace zova
