// Site marks and motif search of the alignment grid.

#include <algorithm>

#include "alignment/align_grid.h"
#include "alignment/align_grid_operation.h"
#include "alignment/align_motif.h"

namespace zova {

// ---- Marks ----

bool TAlignGrid::Marked() const {
  for (const auto& seq : FSeqList.Items())
    if (seq->MarkedSite > 0) return true;
  return false;
}

// Writes the mark straight into the row, with no undo record, no range check on Site and no
// Changed() call. A row for which GetSequence gives null is passed over.
void TAlignGrid::MarkSiteAt(int32_t Row, int32_t Site) {
  if (TSequence* seq = GetSequence(Row)) seq->MarkedSite = Site;
}

void TAlignGrid::MarkSite() {
  // Marking needs a selection one column wide; it may span several rows, and each of them is
  // handled below.
  if (Empty() || FSelection.Left != FSelection.Right) return;
  const int32_t c = FSelection.Left;
  // Column FFixedCols holds site 1, so with FFixedCols 2 column 5 is site 4.
  const int32_t s = c - FFixedCols + 1;
  int32_t first = 0, last = 0;
  GetRangeOfSelectedSeqs(first, last);
  {
    TGridOperation op(*this);
    for (int32_t i = first; i <= last && i < GetNoOfSeqs(); ++i) {
      TSequence& seq = *GetSequence(i);
      const std::string& t = seq.GetSeqData();
      // A row that ends before the site, or has a gap there, keeps its old mark. The range tests
      // must come before the character is read.
      if (s < 1 || s > static_cast<int32_t>(t.size()) || t[static_cast<size_t>(s - 1)] == '-') continue;
      auto info = NewUndoInfo(upMark);
      // The old mark goes into the record before the row is changed; 0 stands for no mark.
      info->X0 = seq.MarkedSite;
      info->Y0 = i;
      info->Col = c;
      info->Row = i + FFixedRows;
      info->Selection = {c, i + FFixedRows, c, i + FFixedRows};
      AddUndo(std::move(info));
      // Marking works as a toggle for each row: a second call on the same site sets the mark back
      // to 0, while a different site replaces the old one.
      seq.MarkedSite = seq.MarkedSite == s ? 0 : s;
    }
  }
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
}

void TAlignGrid::UnmarkSite() {
  {
    TGridOperation op(*this);
    for (int32_t i = 0; i < GetNoOfSeqs(); ++i) {
      TSequence& seq = *GetSequence(i);
      // Unmarked rows are skipped so that they add no empty steps to the undo chain.
      if (seq.MarkedSite <= 0) continue;
      auto info = NewUndoInfo(upMark);
      info->X0 = seq.MarkedSite;
      info->Y0 = i;
      AddUndo(std::move(info));
      seq.MarkedSite = 0;
    }
  }
  Changed();
}

// Marks[k] belongs to row top + k and counts sites from the start of the replaced block, not from
// the start of the row; 0 or a missing entry means no mark.
void TAlignGrid::ReplaceKeepingMarks(const TLines& Lines, const std::vector<int32_t>& Marks) {
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  if (first == 0 || Empty()) return;
  // The frame opens before the first setMark, so the marks taken off, the replacement and the
  // marks put on make one undo step.
  TGridOperation op(*this);
  auto setMark = [this](int32_t Row, int32_t Site) {
    TSequence& seq = *GetSequence(Row);
    if (seq.MarkedSite == Site) return;
    auto info = NewUndoInfo(upMark);
    info->X0 = seq.MarkedSite;
    info->Y0 = Row;
    AddUndo(std::move(info));
    seq.MarkedSite = Site;
  };
  // The replaced text would drop a mark inside it; taken off first with a
  // record of its own, undo puts it back where it was.
  for (int32_t r = top; r <= bottom && r < GetNoOfSeqs(); ++r) {
    const int32_t m = GetSequence(r)->MarkedSite;
    if (m >= first && m <= last) setMark(r, 0);
  }
  Replace(Lines);
  for (int32_t r = top; r <= bottom && r < GetNoOfSeqs(); ++r) {
    const auto k = static_cast<size_t>(r - top);
    // The row length is read after Replace, since the new text may be shorter or longer. With
    // first 11, a mark of 3 becomes site 13, provided the row now has at least 13 sites.
    if (k < Marks.size() && Marks[k] > 0 && Marks[k] <= GetNoOfSites(r) - first + 1) setMark(r, first - 1 + Marks[k]);
  }
  Changed();
}

bool TAlignGrid::FindMark() {
  const TSequence* seq = GetSequence(FRow - FFixedRows);
  if (Empty() || !seq || seq->MarkedSite == 0) return false;
  FCol = SiteIndexToColumn(seq->MarkedSite);
  // The view scrolls just when the marked column lies outside the visible range.
  if (FCol < FLeftCol || FCol >= FLeftCol + VisibleColCount) {
    // Puts the mark near the middle, then limits the scroll at the right end. With 20 visible
    // columns and FCol 50, left is 40; if FColCount is 52 it falls back to 33. FFixedCols is the
    // lower bound in both cases.
    int32_t left = std::max(FCol - VisibleColCount / 2, FFixedCols);
    if (left > FColCount - VisibleColCount + 1) left = std::max(FColCount - VisibleColCount + 1, FFixedCols);
    FLeftCol = left;
  }
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
  return true;
}

void TAlignGrid::AlignMakedSites() {
  if (!AlignEnabled || Empty()) return;
  int32_t target = 0, markedRows = 0;
  for (const auto& seq : FSeqList.Items()) {
    if (seq->MarkedSite <= 0) continue;
    ++markedRows;
    const std::string& t = seq->GetSeqData();
    // p walks left over the gaps directly before the mark, which gives the leftmost site the mark
    // could reach by removing gaps alone. In "A--C" with mark 4, p ends at 2.
    int32_t p = seq->MarkedSite;
    while (p > 1 && p - 1 <= static_cast<int32_t>(t.size()) && t[static_cast<size_t>(p - 2)] == '-') --p;
    // The largest of these sites is the common target, so no row has to lose a base to reach it.
    target = std::max(target, p);
  }
  if (markedRows < 2) return;
  target = std::max(target, 1);
  {
    TGridOperation op(*this);
    for (int32_t i = 0; i < GetNoOfSeqs(); ++i) {
      const int32_t m = GetSequence(i)->MarkedSite;
      if (m <= 0 || m == target) continue;
      // Sites target to m - 1 are all gaps here, because target is not less than this row's own p.
      // With marks at 4 in "A--C" and 3 in "ACGT" the target is 3, and the first row loses one
      // gap.
      if (m > target)
        DeleteBasesAt(i, target, m - target);
      else
        InsertBasesAt(i, m, std::string(static_cast<size_t>(target - m), '-'));
    }
  }
  FSelection = {FCol, FRow, FCol, FRow};
  // Row lengths may have changed, so the column count is renewed before the cursor moves to the
  // common site.
  ResetColCount();
  FCol = SiteIndexToColumn(target);
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
}

// ---- Motif search ----

void TAlignGrid::SetSearchBox(const std::string& Value) {
  // Spaces are dropped and ASCII letters raised, so "acg t" is stored as "ACGT". A '-' is kept,
  // and its presence switches the searches to literal gaps.
  FSearchBox.clear();
  for (char c : Value)
    if (c != ' ') FSearchBox.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
}

bool TAlignGrid::MatchSearchBox(std::string_view Text) const { return MotifMatchesAt(FSearchBox, Text, GetIsDNA()); }

// Differs from FindFromWithGap in the last flag alone; callers choose between the two by whether
// the motif itself contains '-'.
int32_t TAlignGrid::FindFrom(int32_t Row, int32_t First) const {
  return MotifFindFrom(FSearchBox, RowText(Row), First, GetIsDNA(), false);
}

int32_t TAlignGrid::FindBackFrom(int32_t Row, int32_t From) const {
  return MotifFindBackFrom(FSearchBox, RowText(Row), From, GetIsDNA(), false);
}

int32_t TAlignGrid::FindFromWithGap(int32_t Row, int32_t First) const {
  return MotifFindFrom(FSearchBox, RowText(Row), First, GetIsDNA(), true);
}

int32_t TAlignGrid::FindBackFromWithGap(int32_t Row, int32_t From) const {
  return MotifFindBackFrom(FSearchBox, RowText(Row), From, GetIsDNA(), true);
}

bool TAlignGrid::SiteInSearchBox(int32_t Row, int32_t Site) const {
  return MotifCoversSite(FSearchBox, RowText(Row), Site, GetIsDNA());
}

void TAlignGrid::SelectHit(int32_t Row, int32_t Hit, bool LiteralGaps) {
  const std::string& t = RowText(Row);
  const auto L = static_cast<int32_t>(FSearchBox.size());
  int32_t lastSite = Hit + L - 1;
  // Without literal gaps the hit may span gaps of the row, so its end is found by counting L
  // characters that are not gaps: "ACG" found at site 1 of "A-CG" ends at site 4, not 3.
  if (!LiteralGaps) {
    int32_t count = 0;
    for (int32_t s = Hit; s <= static_cast<int32_t>(t.size()); ++s)
      if (t[static_cast<size_t>(s - 1)] != '-' && ++count == L) {
        lastSite = s;
        break;
      }
  }
  const int32_t row = Row + FFixedRows;
  FSelection = {SiteIndexToColumn(Hit), row, SiteIndexToColumn(lastSite), row};
  // The cursor goes to the left end of the hit, the same column from which FindNext and FindPrev
  // work out their start.
  FCol = FSelection.Left;
  FRow = row;
}

bool TAlignGrid::Find() {
  if (FSearchBox.empty() || Empty()) return false;
  const bool literal = FSearchBox.find('-') != std::string::npos;
  const int32_t row = FRow - FFixedRows;
  const int32_t hit = literal ? FindFromWithGap(row, 1) : FindFrom(row, 1);
  if (hit > 0) SelectHit(row, hit, literal);
  SetCursorCenter();
  Changed();
  return hit > 0;
}

bool TAlignGrid::FindNext() {
  if (FSearchBox.empty() || Empty()) return false;
  const bool literal = FSearchBox.find('-') != std::string::npos;
  const int32_t row = FRow - FFixedRows;
  // This is the site just after the left end of the selection, not after its right end, so
  // overlapping hits are found too: "AA" in "AAA" gives 1, then 2.
  const int32_t start = FSelection.Left - FFixedCols + 2;
  const int32_t hit = literal ? FindFromWithGap(row, start) : FindFrom(row, start);
  if (hit > 0) SelectHit(row, hit, literal);
  SetCursorCenter();
  Changed();
  return hit > 0;
}

bool TAlignGrid::FindPrev() {
  if (FSearchBox.empty() || Empty()) return false;
  const bool literal = FSearchBox.find('-') != std::string::npos;
  const int32_t row = FRow - FFixedRows;
  // This is the site just before the left end of the selection, and 0 when the selection starts at
  // site 1.
  const int32_t start = FSelection.Left - FFixedCols;
  const int32_t hit = literal ? FindBackFromWithGap(row, start) : FindBackFrom(row, start);
  if (hit > 0) SelectHit(row, hit, literal);
  SetCursorCenter();
  Changed();
  return hit > 0;
}

}  // namespace zova
