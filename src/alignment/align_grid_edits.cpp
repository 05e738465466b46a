// The block edits of the alignment grid.

#include <algorithm>
#include <new>

#include "alignment/align_grid.h"
#include "alignment/align_grid_operation.h"
#include "alignment/align_grid_wait.h"
#include "platform/dialogs.h"

namespace zova {
namespace {

// Edits the text and the order of the rows, and records the edits for undo. InsertBlock and
// DeleteBlock only change text, so their callers add the record; InsertBasesAt and DeleteBasesAt
// change one row and record it themselves. Several block edits use one block record when the
// selected rows reach far enough and per-row records when they do not, because undo of a block
// treats its rows alike. Sites count from 1 and rows from 0, while FCol, FRow and FSelection are
// grid cells that include the fixed ones. Row text changes under FRowsLock.
char UpperOf(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

bool InSet(const char* Set, char C) {
  const char u = UpperOf(C);
  for (const char* p = Set; *p; ++p)
    if (*p == u) return true;
  return false;
}

}  // namespace

// The gap is accepted for both data types, and lower-case letters pass because InSet folds them.
bool TAlignGrid::IsAcceptedChar(char Ch) const {
  if (Ch == '-') return true;
  return GetIsDNA() ? InSet(NucleotideChars, Ch) : InSet(AminoChars, Ch);
}

// ---- Text primitives (no records) ----

void TAlignGrid::InsertBlock(int32_t Site, int32_t Row, const TLines& Lines) {
  if (Lines.empty() || Row < 0 || Row >= GetNoOfSeqs()) return;
  // Lines that would fall below the last row are dropped: three lines at row 2 of a four-row grid
  // fill rows 2 and 3 only.
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(Lines.size()), GetNoOfSeqs() - Row);
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    for (int32_t i = 0; i < n; ++i) {
      TSequence& seq = *FSeqList.GetItems(Row + i);
      const std::string& line = Lines[static_cast<size_t>(i)];
      // A Site beyond the end of a row appends the line without filling the space between, so
      // callers that need the text at an exact site must pad the row first.
      const size_t pos = std::min<size_t>(static_cast<size_t>(std::max(Site, 1) - 1), seq.RawData.size());
      seq.RawData.insert(pos, line);
      // The text has already grown here, so the old length is worked out by subtracting the line.
      RowLengthChanged(seq.RawData.size() - line.size(), seq.RawData.size());
      // A mark at or after the insertion point moves along, so it stays on the same base.
      if (seq.MarkedSite >= Site) seq.MarkedSite += static_cast<int32_t>(line.size());
    }
  }
  FModified = true;
}

void TAlignGrid::DeleteBlock(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  if (Bottom < Top || Top < 0 || Bottom >= GetNoOfSeqs() || Right < Left || Left > GetMaxNoOfSites() || Left < 1)
    return;
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    for (int32_t r = Top; r <= Bottom; ++r) {
      TSequence& seq = *FSeqList.GetItems(r);
      const auto len = static_cast<int32_t>(seq.RawData.size());
      // Right may lie beyond the end of a row: with Left 4, Right 9 and 6 sites, erase(3, 3)
      // removes sites 4 to 6. A row that ends before Left keeps its text.
      if (Left <= len) seq.RawData.erase(static_cast<size_t>(Left - 1), static_cast<size_t>(std::min(Right, len) - Left + 1));
      RowLengthChanged(static_cast<size_t>(len), seq.RawData.size());
      // A mark to the right of the block follows its base to the left; a mark inside the block
      // loses its base and becomes 0.
      if (seq.MarkedSite > Right)
        seq.MarkedSite -= Right - Left + 1;
      else if (seq.MarkedSite >= Left)
        seq.MarkedSite = 0;
    }
  }
  FModified = true;
}

void TAlignGrid::InsertBasesAt(int32_t Row, int32_t Site, const std::string& Text) {
  if (Row < 0 || Row >= GetNoOfSeqs() || Text.empty()) return;
  TSequence& seq = *FSeqList.GetItems(Row);
  // The site is held between 1 and one past the end of the row. The record and the mark below must
  // use p and not Site, or undo would look for the text in the wrong place.
  const int32_t p = std::max(1, std::min(Site, seq.GetNoOfSites() + 1));
  auto info = NewUndoInfo(upInsert);
  info->X0 = p;
  // X1 is the last inserted site, not the one after it: three letters at site 4 give 4 to 6.
  info->X1 = p + static_cast<int32_t>(Text.size()) - 1;
  info->Y0 = info->Y1 = Row;
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    seq.RawData.insert(static_cast<size_t>(p - 1), Text);
    RowLengthChanged(seq.RawData.size() - Text.size(), seq.RawData.size());
    if (seq.MarkedSite >= p) seq.MarkedSite += static_cast<int32_t>(Text.size());
  }
  FModified = true;
  AddUndo(std::move(info));
}

void TAlignGrid::DeleteBasesAt(int32_t Row, int32_t Site, int32_t Count) {
  if (Row < 0 || Row >= GetNoOfSeqs() || Site < 1 || Site > GetNoOfSites(Row) || Count <= 0) return;
  TSequence& seq = *FSeqList.GetItems(Row);
  // Keeps the record equal to what is really removed: 5 sites from site 8 of a 10-site row become
  // 3.
  Count = std::min(Count, seq.GetNoOfSites() - Site + 1);
  // Scrolls just far enough to show the cursor cell: with 20 columns visible from column 5, cursor
  // column 30 makes 11 the first one.
  if (FCol < FLeftCol) FLeftCol = FCol;
  if (FCol >= FLeftCol + VisibleColCount) FLeftCol = FCol - VisibleColCount + 1;
  if (FRow < FTopRow) FTopRow = FRow;
  if (FRow >= FTopRow + VisibleRowCount) FTopRow = FRow - VisibleRowCount + 1;
  auto info = NewUndoInfo(upDelete);
  info->X0 = Site;
  info->X1 = Site + Count - 1;
  info->Y0 = info->Y1 = Row;
  // The text must be saved before the erase, since undo has no other source for it.
  info->Data.push_back(seq.RawData.substr(static_cast<size_t>(Site - 1), static_cast<size_t>(Count)));
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    seq.RawData.erase(static_cast<size_t>(Site - 1), static_cast<size_t>(Count));
    RowLengthChanged(seq.RawData.size() + static_cast<size_t>(Count), seq.RawData.size());
    if (seq.MarkedSite >= Site + Count)
      seq.MarkedSite -= Count;
    else if (seq.MarkedSite >= Site)
      seq.MarkedSite = 0;
  }
  FModified = true;
  if (FBatchEdit && FOpDepth == 0) {
    // The record is added with Notify taken off the list, and Notify is put back afterwards. It is
    // set to nullptr explicitly because a moved-from object need not be empty.
    auto notify = std::move(FUndoList.Notify);
    FUndoList.Notify = nullptr;
    AddUndo(std::move(info));
    FUndoList.Notify = std::move(notify);
  } else {
    AddUndo(std::move(info));
  }
}

// ---- Paste, gaps, replace ----

void TAlignGrid::Insert(TLines Lines) {
  if (!EditEnabled || Lines.empty() || Empty()) return;
  TGridOperation op(*this);
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  first = std::max(first, 1);
  const int32_t n = GetNoOfSeqs();
  // Lines is a copy, so it can be cut to the rows available: four lines at row 3 of a five-row
  // grid become two, and bottom becomes 4.
  if (top + static_cast<int32_t>(Lines.size()) > n) {
    bottom = n - 1;
    Lines.resize(static_cast<size_t>(n - top));
  } else {
    bottom = top + static_cast<int32_t>(Lines.size()) - 1;
  }
  size_t width = Lines[0].size();
  if (Lines.size() > 1) {
    for (const auto& line : Lines) width = std::max(width, line.size());
    // Short lines are filled with gaps so that the text to the right of the block shifts equally
    // in these rows: "ACG" and "T" go in as "ACG" and "T--". A row that ends before first has no
    // text there to keep in line, so its line stays short.
    for (size_t i = 0; i < Lines.size(); ++i)
      if (Lines[i].size() < width && GetNoOfSites(top + static_cast<int32_t>(i)) >= first)
        Lines[i].append(width - Lines[i].size(), '-');
  }
  if (width == 0) return;
  for (int32_t r = top; r <= bottom; ++r) {
    const int32_t len = GetNoOfSites(r);
    // Rows that end early are filled up to the site before first, as InsertBlock would otherwise
    // append too far left. With 2 sites and first 6, three gaps go in at site 3. These gaps get
    // records of their own, ahead of the block record.
    if (len < first - 1) InsertBasesAt(r, len + 1, std::string(static_cast<size_t>(first - len - 1), '-'));
  }
  auto info = NewUndoInfo(upInsert);
  info->X0 = first;
  info->X1 = first + static_cast<int32_t>(width) - 1;
  info->Y0 = top;
  info->Y1 = bottom;
  InsertBlock(first, top, Lines);
  ResetColCount();
  // Selects the inserted block. info->X1 has to be read before AddUndo takes info over.
  SetSelection({SiteIndexToColumn(first), top + FFixedRows, SiteIndexToColumn(info->X1), bottom + FFixedRows});
  FCol = FSelection.Right;
  FRow = FSelection.Bottom;
  AddUndo(std::move(info));
  Changed();
}

void TAlignGrid::InsertGaps() {
  if (!AlignEnabled || SequenceSelected() || Empty()) return;
  // Gaps need only AlignEnabled, but Insert refuses to work without EditEnabled. The flag is
  // therefore switched on for the call and put back on both the normal and the exception path.
  const bool wasEnabled = EditEnabled;
  EditEnabled = true;
  try {
    if (BlockSelected()) {
      const auto width = static_cast<size_t>(FSelection.Right - FSelection.Left + 1);
      TLines lines(static_cast<size_t>(FSelection.Bottom - FSelection.Top + 1), std::string(width, '-'));
      Insert(lines);
      ResetColCount();
      FCol = FSelection.Right;
    } else {
      TGridOperation op(*this);
      const int32_t row = FRow - FFixedRows;
      InsertBasesAt(row, FCol - FFixedCols + 1, "-");
      ResetColCount();
      // The cursor steps past the new gap, but no further than one cell beyond the last site of
      // the row.
      FCol = std::min(FCol + 1, SiteIndexToColumn(GetNoOfSites(row) + 1));
      FSelection = {FCol, FRow, FCol, FRow};
    }
  } catch (...) {
    EditEnabled = wasEnabled;
    throw;
  }
  EditEnabled = wasEnabled;
  Changed();
}

bool TAlignGrid::TypeChar(char Ch) {
  if (Empty() || FRow < FFixedRows || FCol < FFixedCols) return false;
  // A typed space is one gap, inserted like any other character.
  if (Ch == ' ') Ch = '-';
  if (!EditEnabled || !IsAcceptedChar(Ch)) return false;
  TGridOperation op(*this);
  const int32_t row = FRow - FFixedRows;
  const int32_t site = FCol - FFixedCols + 1;
  const int32_t len = GetNoOfSites(row);
  // Typing beyond the end of a row first fills the space with gaps: with 3 sites and the cursor on
  // site 6, two gaps go to sites 4 and 5, and the character then lands on site 6.
  if (len < site - 1) InsertBasesAt(row, len + 1, std::string(static_cast<size_t>(site - 1 - len), '-'));
  InsertBasesAt(row, site, std::string(1, Ch));
  ResetColCount();
  FCol = std::min(FCol + 1, FColCount - 1);
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
  return true;
}

void TAlignGrid::Replace(const TLines& Lines) {
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  if (first == 0 || Empty()) return;
  TGridOperation op(*this);
  bool someShort = false;
  for (int32_t r = top; r <= bottom; ++r) someShort = someShort || GetNoOfSites(r) < first;
  // One block record pair only when every row gets a line of one length;
  // otherwise undo of a block would remove text the short lines never added.
  bool uniform = static_cast<int32_t>(Lines.size()) >= bottom - top + 1;
  // Two lines "AC" and "G" for two rows are not uniform and go in row by row. An empty Lines has
  // already failed the count test above, so the block branch can rely on Lines[0].
  for (const auto& line : Lines) uniform = uniform && line.size() == Lines[0].size();
  if (someShort || !uniform) {
    for (int32_t r = top; r <= bottom; ++r) {
      if (GetNoOfSites(r) < first) continue;
      // A row without a line, or with an empty one, just loses its selected sites.
      DeleteBasesAt(r, first, last - first + 1);
      const auto k = static_cast<size_t>(r - top);
      if (k < Lines.size() && !Lines[k].empty()) InsertBasesAt(r, first, Lines[k]);
    }
  } else {
    auto del = NewUndoInfo(upDelete);
    del->X0 = first;
    del->Y0 = top;
    del->X1 = last;
    del->Y1 = bottom;
    for (int32_t r = top; r <= bottom; ++r) {
      const std::string& text = RowText(r);
      del->Data.push_back(text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
    }
    // The deletion is recorded ahead of the insertion, in the order the text changes, so undo in
    // reverse takes out the new text before the old text returns.
    AddUndo(std::move(del));
    DeleteBlock(first, top, last, bottom);
    auto ins = NewUndoInfo(upInsert);
    ins->X0 = first;
    ins->X1 = first + static_cast<int32_t>(Lines[0].size()) - 1;
    ins->Y0 = top;
    ins->Y1 = bottom;
    ins->Col = first;
    ins->Row = top + 1;
    InsertBlock(first, top, Lines);
    AddUndo(std::move(ins));
  }
  ResetColCount();
  Changed();
}

// ---- Deleting ----

void TAlignGrid::Delete() {
  // With only alignment allowed, deleting removes gaps and leaves the letters alone.
  if (!EditEnabled) {
    if (AlignEnabled) DeleteGaps();
    return;
  }
  if (Empty()) return;
  TGridOperation op(*this);
  // Lasts for this call only; the catch block clears it as well, so a failed delete does not leave
  // batch mode on.
  FBatchEdit = true;
  try {
    if (SequenceSelected()) {
      DeleteSequence();
    } else if (BlockSelected()) {
      int32_t first = 0, last = 0, top = 0, bottom = 0;
      GetRangeOfSelectedSites(first, last);
      GetRangeOfSelectedSeqs(top, bottom);
      bool someShort = false;
      for (int32_t r = top; r <= bottom; ++r) someShort = someShort || GetNoOfSites(r) < first;
      if (someShort) {
        // Rows that end before the block are passed over, and each remaining row gets a record
        // with its own text and length.
        for (int32_t r = top; r <= bottom; ++r)
          if (GetNoOfSites(r) >= first) DeleteBasesAt(r, first, last - first + 1);
      } else if (first >= 1) {
        auto info = NewUndoInfo(upDelete);
        info->X0 = first;
        info->Y0 = top;
        info->X1 = last;
        info->Y1 = bottom;
        for (int32_t r = top; r <= bottom; ++r)
          info->Data.push_back(RowText(r).substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
        AddUndo(std::move(info));
        DeleteBlock(first, top, last, bottom);
      }
      // Puts the cursor on the first cell of the deleted block. The column count may shrink with
      // the text, so the cursor is limited again after ResetColCount.
      FCol = FFixedCols + std::max(first, 1) - 1;
      FRow = FFixedRows + top;
      ResetColCount();
      FCol = std::min(FCol, FColCount - 1);
      FSelection = {FCol, FRow, FCol, FRow};
    } else {
      DeleteBasesAt(FRow - FFixedRows, FCol - FFixedCols + 1, 1);
      ResetColCount();
    }
  } catch (...) {
    FBatchEdit = false;
    throw;
  }
  FBatchEdit = false;
  Changed();
}

void TAlignGrid::DeleteGaps() {
  if (!AlignEnabled || Empty()) return;
  TGridOperation op(*this);
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  if (BlockSelected() || SequenceSelected()) {
    TGridWait wait("Deleting Gaps...");
    for (int32_t r = top; r <= bottom; ++r) {
      wait.Step([r, bottom] { return "Deleting Gaps " + std::to_string(r) + "/" + std::to_string(bottom + 1); });
      if (GetNoOfSites(r) < first || first < 1) continue;
      // The selected part is taken out and its letters put back without gaps: "A-C-" is deleted as
      // four sites and "AC" inserted, so the text to its right moves two sites left. A row without
      // gaps in the range is not touched and gets no record.
      const std::string t = RowText(r).substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
      std::string u;
      u.reserve(t.size());
      for (char c : t)
        if (c != '-') u.push_back(c);
      if (u.size() < t.size()) {
        DeleteBasesAt(r, first, static_cast<int32_t>(t.size()));
        if (!u.empty()) InsertBasesAt(r, first, u);
      }
    }
  } else {
    const int32_t row = FRow - FFixedRows;
    const int32_t site = FCol - FFixedCols + 1;
    if (site < 1 || site > GetNoOfSites(row) || RowText(row)[static_cast<size_t>(site - 1)] != '-') return;
    DeleteBasesAt(row, site, 1);
  }
  FCol = FFixedCols + std::max(first, 1) - 1;
  FRow = FFixedRows + top;
  ResetColCount();
  FCol = std::min(FCol, FColCount - 1);
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
}

void TAlignGrid::ToUpper() {
  if (!AlignEnabled || Empty()) return;
  TGridOperation op(*this);
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  if (BlockSelected() || SequenceSelected()) {
    TGridWait wait("Capitalizing...");
    auto info = NewUndoInfo(upReplace);
    info->X0 = first;
    info->Y0 = top;
    info->X1 = last;
    info->Y1 = bottom;
    for (int32_t r = top; r <= bottom; ++r) {
      wait.Step([r, bottom] { return "Capitalizing " + std::to_string(r) + "/" + std::to_string(bottom); });
      if (GetNoOfSites(r) < first || first < 1) {
        // A row that ends before the block still gets an empty entry, so that Data[r - top]
        // belongs to row r.
        info->Data.emplace_back();
        continue;
      }
      // The lock is taken for one row at a time, after wait.Step, so it is not held while progress
      // is shown.
      std::lock_guard<std::mutex> lock(FRowsLock);
      std::string& text = Text(r);
      const auto from = static_cast<size_t>(first - 1);
      // Limits the range to the row: sites 3 to 8 of a five-site row give from 2 and count 3.
      const size_t count = std::min(static_cast<size_t>(last - first + 1), text.size() - from);
      info->Data.push_back(text.substr(from, count));
      for (size_t k = from; k < from + count; ++k) text[k] = UpperOf(text[k]);
    }
    AddUndo(std::move(info));
    // The letters are changed in place without the insert and delete methods, so the modified flag
    // and the edit generation are updated here.
    FModified = true;
    ++FEditGeneration;
  } else {
    const int32_t row = FRow - FFixedRows;
    const int32_t site = FCol - FFixedCols + 1;
    if (site < 1 || site > GetNoOfSites(row)) return;
    // Not recorded: the saved state cannot be reached by undo any more.
    {
      std::lock_guard<std::mutex> lock(FRowsLock);
      char& c = Text(row)[static_cast<size_t>(site - 1)];
      c = UpperOf(c);
    }
    LoseSavedState();
    NoteChangedSite(site);
  }
  FCol = FFixedCols + std::max(first, 1) - 1;
  FRow = FFixedRows + top;
  ResetColCount();
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
}

// ---- Sliding blocks ----

void TAlignGrid::MoveRight() {
  if (!AlignEnabled || SequenceSelected() || Empty()) return;
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  bool anyReaches = false, someShort = false, allGapAfter = true;
  for (int32_t r = top; r <= bottom; ++r) {
    const std::string& t = RowText(r);
    anyReaches = anyReaches || static_cast<int32_t>(t.size()) >= first;
    someShort = someShort || static_cast<int32_t>(t.size()) < first;
    // t[last] is site last + 1, the one just right of the block, because the string counts from 0.
    allGapAfter = allGapAfter && static_cast<int32_t>(t.size()) > last && t[static_cast<size_t>(last)] == '-';
  }
  if (!anyReaches || first < 1) return;
  TGridOperation op(*this);
  // Using up the gap after the block leaves the text beyond it in place: moving CG in "ACG-T"
  // deletes site 4, giving "ACGT", and a gap at site 2 then gives "A-CGT", with T still at site 5.
  if (allGapAfter) {
    auto info = NewUndoInfo(upDelete);
    info->X0 = info->X1 = last + 1;
    info->Y0 = top;
    info->Y1 = bottom;
    info->Data.assign(static_cast<size_t>(bottom - top + 1), "-");
    AddUndo(std::move(info));
    DeleteBlock(last + 1, top, last + 1, bottom);
  } else {
    for (int32_t r = top; r <= bottom; ++r) {
      const std::string& t = RowText(r);
      // A row without a gap here gives up nothing, so the new gap makes it one site longer and
      // pushes its later text to the right.
      if (static_cast<int32_t>(t.size()) > last && t[static_cast<size_t>(last)] == '-') DeleteBasesAt(r, last + 1, 1);
    }
  }
  if (someShort) {
    // Rows that end before the block get no gap; InsertBlock would append one to them.
    for (int32_t r = top; r <= bottom; ++r)
      if (GetNoOfSites(r) >= first) InsertBasesAt(r, first, "-");
  } else {
    auto info = NewUndoInfo(upInsert);
    info->X0 = info->X1 = first;
    info->Y0 = top;
    info->Y1 = bottom;
    InsertBlock(first, top, TLines(static_cast<size_t>(bottom - top + 1), "-"));
    AddUndo(std::move(info));
  }
  ResetColCount();
  FSelection.Left = std::min(FSelection.Left + 1, FColCount - 1);
  FSelection.Right = std::min(FSelection.Right + 1, FColCount - 1);
  FCol = FSelection.Right;
  Changed();
}

void TAlignGrid::MoveLeft() {
  if (!AlignEnabled || SequenceSelected() || Empty()) return;
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  if (first <= 1) return;
  bool someShort = false, someBeforeGap = false;
  // All rows are checked before the first change, so a row with a letter in the way, or an empty
  // row, stops the move with nothing altered.
  for (int32_t r = top; r <= bottom; ++r) {
    const std::string& t = RowText(r);
    if (t.empty()) return;
    const bool shortRow = static_cast<int32_t>(t.size()) < first - 1;
    if (!shortRow && t[static_cast<size_t>(first - 2)] != '-') return;
    someShort = someShort || static_cast<int32_t>(t.size()) <= last;
    someBeforeGap = someBeforeGap || shortRow;
  }
  TGridOperation op(*this);
  // The gap after the block goes in first, as this does not renumber the site before it: with CG
  // selected in "A-CGT", a gap at site 5 gives "A-CG-T", and deleting site 2 gives "ACG-T". A row
  // that does not go on beyond the block needs no gap.
  if (someShort) {
    for (int32_t r = top; r <= bottom; ++r)
      if (GetNoOfSites(r) > last) InsertBasesAt(r, last + 1, "-");
  } else {
    auto info = NewUndoInfo(upInsert);
    info->X0 = info->X1 = last + 1;
    info->Y0 = top;
    info->Y1 = bottom;
    InsertBlock(last + 1, top, TLines(static_cast<size_t>(bottom - top + 1), "-"));
    AddUndo(std::move(info));
  }
  std::unique_ptr<TUndoInfo> del;
  if (someBeforeGap) {
    // Rows that end before the gap lose nothing; a block record would give them a gap on undo.
    for (int32_t r = top; r <= bottom; ++r)
      if (GetNoOfSites(r) >= first - 1) DeleteBasesAt(r, first - 1, 1);
  } else {
    del = NewUndoInfo(upDelete);
    del->X0 = del->X1 = first - 1;
    del->Y0 = top;
    del->Y1 = bottom;
    del->Data.assign(static_cast<size_t>(bottom - top + 1), "-");
    DeleteBlock(first - 1, top, first - 1, bottom);
  }
  FSelection.Left = std::max(FSelection.Left - 1, FFixedCols);
  FSelection.Right = std::max(FSelection.Right - 1, FSelection.Left);
  ResetColCount();
  FCol = FSelection.Left;
  // Added after the insertion record, which matches the order of the two text changes.
  if (del) AddUndo(std::move(del));
  Changed();
}

// ---- Gap-only sites ----

void TAlignGrid::Pack() {
  if (Empty()) return;
  bool undoLost = false;
  {
    TGridOperation op(*this);
    const int32_t start = FUndoList.Count();
    const int32_t n = GetNoOfSeqs();
    // Runs from right to left, so that deleting a site does not renumber those still to be tested.
    for (int32_t s = GetMaxNoOfSites(); s >= 1; --s) {
      // A row that ends before the site does not prevent its removal; it only sets someShort. For
      // "A-C-" and "A-C", site 4 is taken from the first row alone, and site 2 goes as one block.
      bool gapOnly = true, someShort = false;
      for (int32_t r = 0; r < n && gapOnly; ++r) {
        const std::string& t = RowText(r);
        if (static_cast<int32_t>(t.size()) < s)
          someShort = true;
        else if (t[static_cast<size_t>(s - 1)] != '-')
          gapOnly = false;
      }
      if (!gapOnly) continue;
      if (someShort && !undoLost) {
        for (int32_t r = 0; r < n; ++r)
          if (GetNoOfSites(r) >= s) DeleteBasesAt(r, s, 1);
        continue;
      }
      if (!undoLost) {
        try {
          auto info = NewUndoInfo(upDelete);
          info->X0 = info->X1 = s;
          info->Y0 = 0;
          info->Y1 = n - 1;
          info->Data.assign(static_cast<size_t>(n), "-");
          // The record is added before the text changes, so running out of memory here leaves this
          // site intact for the unrecorded delete below.
          AddUndo(std::move(info));
        } catch (const std::bad_alloc&) {
          // No room to record: the pack goes on without undo.
          while (FUndoList.Count() > start) FUndoList.Delete(FUndoList.Count() - 1);
          // This pack's records are gone, back to the count in start, while older ones stay. From
          // now on ragged sites also take the unrecorded path.
          undoLost = true;
        }
      }
      NoteChangedSite(s);
      if (someShort) {
        for (int32_t r = 0; r < n; ++r)
          if (GetNoOfSites(r) >= s) DeleteBlock(s, r, s, r);
      } else {
        DeleteBlock(s, 0, s, n - 1);
      }
    }
    if (undoLost) LoseSavedState();
    ResetColCount();
    FCol = std::min(FCol, FColCount - 1);
  }
  // The inner block has closed the operation before the message appears.
  if (undoLost) Dialogs().MessageDlg(MsgPackUndoLost, TMsgDlgType::mtError, {mbOK}, 0);
  Changed();
}

// ---- Row moves ----

void TAlignGrid::MoveRowAt(int32_t From, int32_t To) {
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    FSeqList.Move(From, To);
  }
  // While translated, the saved nucleotide text travels with its row.
  if (static_cast<int32_t>(FDNASequences.size()) == GetNoOfSeqs()) {
    // To is the index after the row has been taken out: moving 0 to 2 in A, B, C leaves B, C, and
    // inserting at 2 gives B, C, A. The line is moved out first because erase destroys its
    // element.
    std::string line = std::move(FDNASequences[static_cast<size_t>(From)]);
    FDNASequences.erase(FDNASequences.begin() + From);
    FDNASequences.insert(FDNASequences.begin() + To, std::move(line));
  }
  // The marks are kept row by row too, so they make the same move as the text.
  if (static_cast<int32_t>(FDNAMarks.size()) == GetNoOfSeqs()) {
    const int32_t mark = FDNAMarks[static_cast<size_t>(From)];
    FDNAMarks.erase(FDNAMarks.begin() + From);
    FDNAMarks.insert(FDNAMarks.begin() + To, mark);
  }
}

void TAlignGrid::MoveRowRecorded(int32_t From, int32_t To, int32_t SelectedRow) {
  MoveRowAt(From, To);
  auto info = NewUndoInfo(upSeqMove);
  // Keeps the sort order from before the move, so it has to be read before NameSortOrder is reset
  // at the end.
  info->X0 = NameSortOrder;
  info->Y0 = From;
  info->Y1 = To;
  info->Col = SelectionAnchor.X;
  info->Row = SelectionAnchor.Y;
  // A negative SelectedRow leaves the selection in the record as it is.
  if (SelectedRow >= 0) info->Selection.Top = info->Selection.Bottom = SelectedRow;
  AddUndo(std::move(info));
  SetModified(true);
  NameSortOrder = soNone;
}

void TAlignGrid::ColRowMoved(bool IsColumn, int32_t FromIndex, int32_t ToIndex) {
  if (IsColumn) return;
  if (FixedOrder) {
    ClearSelection();
    return;
  }
  if (FromIndex > GetNoOfSeqs() || ToIndex > GetNoOfSeqs() || FromIndex < FFixedRows || ToIndex < FFixedRows) return;
  // The indexes arrive as grid rows and are turned into row numbers from 0. FromIndex is passed on
  // unchanged because the recorded selection uses grid rows.
  MoveRowRecorded(FromIndex - FFixedRows, ToIndex - FFixedRows, FromIndex);
  if (SequenceSelected()) SelectionAnchor = {FFixedCols, FSelection.Top};
  UpdateHeaderString(1);
  Changed();
}

// FromRow and ToRow count from 1, unlike the row numbers of the text methods.
void TAlignGrid::MoveRow(int32_t FromRow, int32_t ToRow) {
  if (FixedOrder || FromRow > GetNoOfSeqs() || ToRow > GetNoOfSeqs() || FromRow < 1 || ToRow < 1) return;
  MoveRowRecorded(FromRow - 1, ToRow - 1, -1);
  if (FOpDepth == 0) UpdateHeaderString(1);
}

void TAlignGrid::MoveSequenceUp() {
  if (!SequenceSelected() || FSelection.Top <= 1) return;
  TGridOperation op(*this);
  NoteChangedSite(1);
  // Instead of moving each selected row, the one row above them goes below them, so a single
  // record covers a selection of whatever size. With rows 3 to 5 selected, row 2 moves to 5 and
  // the selection becomes 2 to 4.
  MoveRow(FSelection.Top - 1, FSelection.Bottom);
  FSelection.Top -= 1;
  FSelection.Bottom -= 1;
  SelectionAnchor = {0, FSelection.Top};
  Changed();
}

void TAlignGrid::MoveSequenceDown() {
  if (!SequenceSelected() || FSelection.Bottom >= FRowCount - 1) return;
  TGridOperation op(*this);
  NoteChangedSite(1);
  // The mirror case: with rows 2 and 3 selected, row 4 moves to 2 and the selection becomes 3 to
  // 4.
  MoveRow(FSelection.Bottom + 1, FSelection.Top);
  FSelection.Top += 1;
  FSelection.Bottom += 1;
  SelectionAnchor = {0, FSelection.Top};
  Changed();
}

}  // namespace zova
