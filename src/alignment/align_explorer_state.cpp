#include "alignment/align_explorer_state.h"

#include <algorithm>

#include "alignment/align_grid.h"
#include "alignment/alignment_session.h"
#include "common/string_utils.h"
#include "data/sequence_list.h"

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

namespace zova {

namespace {

// Rebuilds the grid's rows from List, keeping its flags and cursor and
// marking the work unsaved.
void ReplaceRows(TAlignGrid& G, TSequenceList& List) {
  List.IsDNA = G.GetIsDNA();
  List.IsProteinCoding = G.GetIsProteinCoding();
  List.Title = G.GetTitle();
  const int32_t col = G.Col(), row = G.Row();
  if (List.IsEmpty()) {
    G.Clear();
  } else {
    G.TransferSeqData(List);
    G.SetCursor(std::min(col, G.ColCount() - 1), std::min(std::max(row, G.FixedRows()), G.RowCount() - 1));
  }
  G.SetModified(true);
}

void CopyRows(const TAlignGrid& G, TSequenceList& List) {
  for (int32_t i = 0; i < G.GetNoOfSeqs(); ++i) List.Add(std::make_unique<TSequence>(*G.GetSequence(i)));
}

void ParseFasta(const std::string& Text, TSequenceList& List) {
  TSequence* cur = nullptr;
  std::string data;
  auto flush = [&] {
    if (cur) cur->SetSeqData(data);
    data.clear();
  };
  size_t pos = 0;
  while (pos <= Text.size()) {
    size_t end = Text.find('\n', pos);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '>') {
      flush();
      auto seq = std::make_unique<TSequence>();
      seq->SeqName = Trim(line.substr(1));
      cur = seq.get();
      List.Add(std::move(seq));
    } else if (cur) {
      for (char c : line)
        if (c != ' ' && c != '\t') data += c;
    }
    pos = end + 1;
  }
  flush();
}

}  // namespace

std::string AlignGridCopyText(const TAlignGrid& G) {
  std::string out;
  if (G.Empty()) return out;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  G.SelectedBlock(left, top, right, bottom);
  const bool rows = G.SequenceSelected();
  for (int32_t r = std::max(0, top); r <= bottom && r < G.GetNoOfSeqs(); ++r) {
    const std::string& t = G.RowText(r);
    if (rows) {
      out += ">" + G.GetSequence(r)->SeqName + "\n" + t + "\n";
    } else {
      const size_t from = static_cast<size_t>(std::max(0, left - 1));
      if (from < t.size()) out += t.substr(from, static_cast<size_t>(right - left + 1));
      out += "\n";
    }
  }
  return out;
}

void AlignGridInsertFastaText(TAlignGrid& G, const std::string& Text) {
  TSequenceList parsed;
  ParseFasta(Text, parsed);
  if (parsed.IsEmpty()) return;
  TSequenceList list;
  CopyRows(G, list);
  while (!parsed.IsEmpty()) list.Add(parsed.Extract(0));
  ReplaceRows(G, list);
}

void AlignGridPasteText(TAlignGrid& G, const std::string& Text) {
  if (!G.EditEnabled || Text.empty()) return;
  if (Text[0] == '>') {
    AlignGridInsertFastaText(G, Text);
    return;
  }
  TLines lines;
  size_t pos = 0;
  while (pos < Text.size()) {
    size_t end = Text.find('\n', pos);
    if (end == std::string::npos) end = Text.size();
    std::string line = Text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  if (!G.Empty()) G.Insert(lines);
}

void AlignGridInsertBlankSequence(TAlignGrid& G) {
  TSequenceList list;
  CopyRows(G, list);
  auto seq = std::make_unique<TSequence>();
  seq->SeqName = "Untitled " + std::to_string(list.Count() + 1);
  list.Add(std::move(seq));
  ReplaceRows(G, list);
}

void AlignGridAppendSequence(TAlignGrid& G, const TSequence& Seq) {
  TSequenceList list;
  CopyRows(G, list);
  list.Add(std::make_unique<TSequence>(Seq));
  ReplaceRows(G, list);
}

void AlignGridDeleteSequences(TAlignGrid& G) {
  if (G.SequenceSelected()) G.Delete();
}

char ComplementBase(char Ch) {
  const bool lower = Ch >= 'a' && Ch <= 'z';
  const char up = lower ? static_cast<char>(Ch - 32) : Ch;
  char r = up;
  switch (up) {
    case 'A': r = 'T'; break;
    case 'T': case 'U': r = 'A'; break;
    case 'C': r = 'G'; break;
    case 'G': r = 'C'; break;
    case 'R': r = 'Y'; break;
    case 'Y': r = 'R'; break;
    case 'K': r = 'M'; break;
    case 'M': r = 'K'; break;
    case 'B': r = 'V'; break;
    case 'V': r = 'B'; break;
    case 'D': r = 'H'; break;
    case 'H': r = 'D'; break;
    default: break;
  }
  return lower ? static_cast<char>(r + 32) : r;
}

void AlignGridReverseComplement(TAlignGrid& G, bool Reverse, bool Complement) {
  if (G.Empty() || !G.GetIsDNA() || !(G.SequenceSelected() || G.BlockSelected())) return;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  G.SelectedBlock(left, top, right, bottom);
  TLines lines;
  for (int32_t r = std::max(0, top); r <= bottom && r < G.GetNoOfSeqs(); ++r) {
    const std::string& t = G.RowText(r);
    const size_t from = static_cast<size_t>(std::max(0, left - 1));
    std::string part = from < t.size() ? t.substr(from, static_cast<size_t>(right - left + 1)) : std::string();
    if (Reverse) std::reverse(part.begin(), part.end());
    if (Complement)
      for (char& c : part) c = ComplementBase(c);
    lines.push_back(part);
  }
  G.Replace(lines);
}

void AlignGridSortByName(TAlignGrid& G, int Order) {
  if (G.FixedOrder || G.Empty()) return;
  TSequenceList list;
  CopyRows(G, list);
  std::vector<std::unique_ptr<TSequence>> rows;
  while (!list.IsEmpty()) rows.push_back(list.Extract(0));
  std::stable_sort(rows.begin(), rows.end(), [Order](const auto& A, const auto& B) {
    return Order == soDescending ? B->SeqName < A->SeqName : A->SeqName < B->SeqName;
  });
  for (auto& r : rows) list.Add(std::move(r));
  ReplaceRows(G, list);
}

bool AlignFindMark(TAlignGrid& G) {
  const TSequence* seq = G.GetSequence(G.Row() - G.FixedRows());
  if (!seq || seq->MarkedSite <= 0) return false;
  G.JumpToSite(seq->MarkedSite, true);
  return true;
}

void AlignUnmarkAll(TAlignGrid& G) {
  bool any = false;
  for (int32_t i = 0; i < G.GetNoOfSeqs(); ++i) {
    TSequence* s = G.GetSequence(i);
    any = any || s->MarkedSite != 0;
    s->MarkedSite = 0;
  }
  if (any) G.SetModified(true);
}

void AlignSetConservedLevel(TAlignGrid&, bool, int32_t) {}

}  // namespace zova

namespace zova {

void AlignGridSessionState(const TAlignGrid& G, TAlignGridSessionState& S, std::vector<const TSequence*>& Rows) {
  S.Title = G.GetTitle();
  S.IsDNA = G.GetIsDNA();
  S.IsProteinCoding = G.GetIsProteinCoding();
  S.CodeTableName = G.CodeTableName;
  S.CodeTable = G.CodeTable;
  S.HighlightSearchBox = G.HighlightSearchBox;
  S.EditEnabled = G.EditEnabled;
  S.AlignEnabled = G.AlignEnabled;
  S.ForceAlignment = G.ForceAlignment;
  S.ShowColor = G.ShowColor;
  S.ShowBGColor = G.ShowBGColor;
  S.LeftCol = G.LeftCol();
  S.TopRow = G.TopRow();
  const TGridRect& sel = G.Selection();
  S.SelLeft = sel.Left;
  S.SelRight = sel.Right;
  S.SelTop = sel.Top;
  S.SelBottom = sel.Bottom;
  Rows.clear();
  for (int32_t i = 0; i < G.GetNoOfSeqs(); ++i) Rows.push_back(G.GetSequence(i));
}

void AlignGridApplySession(TAlignGrid& G, TAlignSessionContent& C) {
  const TAlignGridSessionState& S = C.Grid;
  G.Clear();
  if (C.Sequences && !C.Sequences->IsEmpty()) {
    C.Sequences->IsDNA = S.IsDNA;
    C.Sequences->IsProteinCoding = S.IsProteinCoding;
    C.Sequences->Title = S.Title;
    G.TransferSeqData(*C.Sequences);
  }
  G.SetIsDNA(S.IsDNA);
  G.SetIsProteinCoding(S.IsProteinCoding);
  G.SetTitle(S.Title);
  if (!S.CodeTable.empty()) {
    G.CodeTableName = S.CodeTableName;
    G.CodeTable = S.CodeTable;
  }
  G.HighlightSearchBox = S.HighlightSearchBox;
  G.EditEnabled = S.EditEnabled;
  G.AlignEnabled = S.AlignEnabled;
  G.ForceAlignment = S.ForceAlignment;
  G.ShowColor = S.ShowColor;
  G.ShowBGColor = S.ShowBGColor;
  if (!G.Empty()) {
    G.SetLeftCol(std::max(S.LeftCol, G.FixedCols()));
    G.SetTopRow(std::max(S.TopRow, G.FixedRows()));
    G.SetCursor(std::max(S.SelLeft, G.FixedCols()), std::max(S.SelTop, G.FixedRows()));
    G.SetSelection(TGridRect{S.SelLeft, S.SelTop, S.SelRight, S.SelBottom});
  }
  G.MarkSaved();
}

}  // namespace zova
