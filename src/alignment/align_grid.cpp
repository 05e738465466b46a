/*
 * Holds the state of an alignment grid (rows, cursor, selection, first visible cell, saved-state
 * mark) and does its layout arithmetic, selection questions, undo and background header text.
 * Content enters through SetSeqData or TransferSeqData, which end in Initialize; that rebuilds the
 * geometry, empties the undo list and asks for a new header. A header request passes from
 * UpdateHeaderString to a worker thread and comes back through HeaderDone, which takes over the
 * usable part and asks again for the rest. The row list is shared with that worker, so code here
 * takes FRowsLock to add, remove or rewrite row texts. Cached figures such as FMaxSites and the
 * column and row counts must be reset after a change before code that clamps against them runs.
 */
#include "alignment/align_grid.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "alignment/align_grid_wait.h"
#include "common/errors.h"
#include "common/genetic_codes.h"
#include "data/sequence_name_filter.h"
#include "platform/main_thread.h"

namespace zova {

// ---- The background header computation ----
//
// One worker at a time. It reads the rows block of sites by block of sites,
// holding the grid's rows lock for each block, so it never reads a row while
// the user-interface thread changes or frees it. A request made during a run
// stops the run at its next block; the finished part before the first changed
// site is kept and the computation goes on from there with the new columns.
class THeaderComputation {
 public:
  // FAlive is a token without a value of its own: queued notices hold a weak reference to it and
  // do nothing once it is gone.
  explicit THeaderComputation(TAlignGrid& Grid) : FGrid(Grid), FAlive(std::make_shared<int>(0)) {}
  ~THeaderComputation() { Join(); }

  // A run has started and its result has not been taken over yet.
  bool Running() const { return FActive; }

  // Needs the previous run joined, because assigning to a std::thread that is still joinable ends
  // the program. UpdateHeaderString ensures this by calling it while Running is false, and
  // HeaderDone joins before it clears FActive. First and Last are 1-based and inclusive.
  void Start(int64_t First, int64_t Last) {
    FFirst = First;
    FLast = Last;
    // A run stopped before its first block then counts as having done nothing, and HeaderDone
    // resumes at First.
    FDoneUpTo = First - 1;
    // Site s goes to index s - 1, so the string starts at site 1 even when the run does not;
    // HeaderDone copies from FFirst on.
    FResult.assign(static_cast<size_t>(Last), '\0');
    FStop = false;
    FFinished = false;
    FActive = true;
    const uint64_t run = ++FRunId;
    // Style and data type are copied here, on the calling thread, so the worker does not read
    // fields that may change during the run.
    const TFixedRowStyle style = FGrid.FixedRowStyle;
    // With 1,000 rows a block is 1,000 sites; with 100,000 rows the quotient is 10 and is raised
    // to 16. The inner maximum prevents a division by zero.
    const bool isDNA = FGrid.GetIsDNA();
    // About a million characters per lock hold, so an edit waits a millisecond or so at most.
    const int64_t block = std::max<int64_t>(16, 1000000 / std::max<int32_t>(1, FGrid.GetNoOfSeqs()));
    std::weak_ptr<int> alive = FAlive;
    TAlignGrid* grid = &FGrid;
    FThread = std::thread([this, run, style, isDNA, block, alive, grid] {
      // About a million characters per lock hold, so an edit waits at most a millisecond or so.
      for (int64_t a = FFirst; a <= FLast && !FStop.load(); a += block) {
        // The last block is cut at FLast: sites 1 to 2,500 in blocks of 1,000 give 1-1000,
        // 1001-2000 and 2001-2500.
        const int64_t b = std::min(FLast, a + block - 1);
        {
          std::lock_guard<std::mutex> lock(FGrid.FRowsLock);
          ComputeHeaderSites(FGrid.FSeqList, isDNA, style, a, b, FResult);
        }
        // Published after the whole block is written. FStop is read between blocks, so every site
        // up to this number is complete even in a stopped run.
        FDoneUpTo = b;
      }
      {
        // Set after a stopped run too: it says that the worker writes no more results, not that it
        // reached FLast. HeaderDone compares FDoneUpTo with FLast to learn that.
        std::lock_guard<std::mutex> lock(FDoneLock);
        FFinished = true;
      }
      FDoneSignal.notify_all();
      // The notice runs on the user-interface thread; a grid destroyed
      // meanwhile has joined this thread and invalidated its token.
      QueueOnMainThread([alive, grid, run] {
        // The run number lets HeaderDone ignore a notice that arrives after its result was already
        // taken over and another run begun.
        if (alive.lock()) grid->HeaderDone(run);
      });
    });
  }

  // May be called repeatedly, since a joined thread is no longer joinable. The identity test keeps
  // the worker from waiting for itself.
  void Join() {
    if (!FThread.joinable()) return;
    if (FThread.get_id() == std::this_thread::get_id()) return;
    FThread.join();
  }
  bool Finished() {
    std::lock_guard<std::mutex> lock(FDoneLock);
    return FFinished;
  }

  TAlignGrid& FGrid;
  std::shared_ptr<int> FAlive;
  std::thread FThread;
  std::mutex FDoneLock;
  std::condition_variable FDoneSignal;
  bool FFinished = false;
  bool FActive = false;
  // Written by the user-interface thread and read by the worker without a lock, hence atomic;
  // FDoneUpTo goes the other way.
  std::atomic<bool> FStop{false};
  std::atomic<int64_t> FDoneUpTo{0};
  int64_t FFirst = 1;
  int64_t FLast = 0;
  // Belongs to the worker while it runs; HeaderDone joins the thread before reading it.
  std::string FResult;
  uint64_t FRunId = 0;
  // A request made during the run: the first site it changed.
  bool FRestartPending = false;
  // Meaningful while FRestartPending is set; several requests during one run leave the lowest site
  // here.
  int64_t FRestartSite = 0;
  // The thread that created the grid. HeaderDone refuses to work on any other.
  std::thread::id FOwner = std::this_thread::get_id();
};

// ---- Construction and content ----

TAlignGrid::TAlignGrid()
    : FUndoList([this](int64_t Site) { UpdateHeaderString(Site); }),
      FHeader(std::make_unique<THeaderComputation>(*this)) {
  // The raw FASTA loader's first header then matches the grid's own computation.
  static std::once_flag installed;
  std::call_once(installed, InstallAlignmentSiteHeaderFunc);
  CodeTable = GetStandardGeneticCode();
  FSeqList.IsDNA = true;
  FSeqList.IsProteinCoding = true;
  // A stand-alone measure of 8 pixels per character, so ResetColWidth works before a view supplies
  // its own.
  TextWidth = [](const std::string& S) { return static_cast<int32_t>(S.size()) * 8; };
  ResetColCount();
  ResetRowCount();
}

// The stop flag comes first so that Join waits for one block at most. The worker uses this grid's
// rows and lock, so it must have ended before the members are destroyed; a notice it queued
// meanwhile finds the token expired.
TAlignGrid::~TAlignGrid() {
  FHeader->FStop = true;
  FHeader->FAlive.reset();
  FHeader->Join();
}

// Every repaint request refreshes the conserved-site counts first when they
// are shown and the rows changed since they were counted.
void TAlignGrid::Changed() {
  // FCountsGeneration starts at UINT64_MAX and FEditGeneration at 0, so the first request with the
  // counts shown finds them out of date.
  if (ShowConservedSites && (FCountsGeneration != FEditGeneration || FCountsDNA != GetIsDNA()))
    UpdateConsensusSequence();
  if (OnChanged) OnChanged();
}

void TAlignGrid::Invalidate() { Changed(); }

// For edits that have undo records: FSavedUndoCount stays, so Undo can report the grid unmodified
// again. LoseSavedState is the counterpart for changes without a record.
void TAlignGrid::TextChanged() {
  FMaxSites = -1;
  ++FEditGeneration;
  FModified = true;
}

// Avoids a recount where the answer is certain. With a longest row of 500, a row growing from 480
// to 510 sets 510, and one shrinking from 480 to 470 changes nothing. A row shrinking from 500 to
// 490 discards the cache, since another row may still have 500.
void TAlignGrid::RowLengthChanged(size_t Before, size_t After) {
  ++FEditGeneration;
  if (FMaxSites < 0) return;
  if (static_cast<int32_t>(After) > FMaxSites)
    FMaxSites = static_cast<int32_t>(After);
  else if (static_cast<int32_t>(Before) == FMaxSites && After < Before)
    FMaxSites = -1;
}

// Row must exist, because the pointer is used without a test; RowText is the tolerant way to read.
std::string& TAlignGrid::Text(int32_t Row) { return FSeqList.GetItems(Row)->RawData; }

const std::string& TAlignGrid::RowText(int32_t Index) const {
  // Static, so the reference returned for a missing row stays valid after the call.
  static const std::string Empty;
  const TSequence* seq = FSeqList.GetItems(Index);
  return seq ? seq->GetSeqData() : Empty;
}

int32_t TAlignGrid::GetNoOfSites(int32_t Index) const {
  const TSequence* seq = FSeqList.GetItems(Index);
  return seq ? seq->GetNoOfSites() : 0;
}

// Counts the rows once and keeps the result until a change sets FMaxSites to -1; 0 is a valid
// cached answer for rows without text.
int32_t TAlignGrid::GetMaxNoOfSites() const {
  if (FMaxSites >= 0) return FMaxSites;
  int32_t m = 0;
  for (const auto& seq : FSeqList.Items()) m = std::max(m, seq->GetNoOfSites());
  FMaxSites = m;
  return m;
}

int32_t TAlignGrid::GetMinNoOfSites() const {
  // Without this an empty list would answer INT32_MAX.
  if (FSeqList.IsEmpty()) return 0;
  int32_t m = INT32_MAX;
  for (const auto& seq : FSeqList.Items()) m = std::min(m, seq->GetNoOfSites());
  return m;
}

// Setting true drops the cached row length but keeps the saved undo depth, so undoing back to that
// depth clears the flag again.
void TAlignGrid::SetModified(bool Value) {
  if (Value) {
    FMaxSites = -1;
    ++FEditGeneration;
  } else {
    FSavedUndoCount = FUndoList.Count();  // clearing the flag means: this state is saved
  }
  FModified = Value;
}

// A change made outside the undo list: no undo walk returns to the saved state.
void TAlignGrid::LoseSavedState() {
  FMaxSites = -1;
  ++FEditGeneration;
  FModified = true;
  // No list count equals -1, so the comparison in Undo keeps reporting the grid as modified until
  // it is saved.
  FSavedUndoCount = -1;
}

void TAlignGrid::MarkSaved() {
  FModified = false;
  FSavedUndoCount = FUndoList.Count();
}

// List must not be the grid's own list, which is emptied before List is read. An empty List leaves
// the present content untouched.
void TAlignGrid::SetSeqData(const TSequenceList& List) {
  if (List.IsEmpty()) return;
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    FSeqList.Clear();
  }
  // The whole list is cleaned at once, as a FASTA file read for the grid is,
  // so that a repeated name is numbered the same way on every road in.
  TSequenceList incoming;
  for (const auto& item : List.Items()) {
    auto seq = std::make_unique<TSequence>();
    seq->Assign(*item);
    seq->IsTranslated = false;
    incoming.Add(std::move(seq));
  }
  TSequenceNameFilter(incoming, 1024).FilterAll();  // the grid's name limit
  for (auto& seq : incoming.RelinquishSequences()) {
    std::lock_guard<std::mutex> lock(FRowsLock);
    FSeqList.Add(std::move(seq));
  }
  FSeqList.Title = List.Title;
  FSeqList.IsDNA = List.IsDNA;
  FSeqList.IsProteinCoding = List.IsProteinCoding;
  FMaxSites = -1;
  ++FEditGeneration;
  Initialize();
}

// Names are taken as they stand; the name filter of SetSeqData does not run here.
void TAlignGrid::TransferSeqData(TSequenceList& List) {
  if (List.IsEmpty()) return;
  auto items = List.RelinquishSequences();
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    FSeqList.Clear();
    for (auto& seq : items) {
      if (seq->IsTranslated) {
        // The text the sequence presents becomes its raw text before the translated mark is
        // removed, so the row keeps showing what it showed.
        seq->RawData = seq->GetSeqData();
        seq->IsTranslated = false;
      }
      FSeqList.Add(std::move(seq));
    }
  }
  FSeqList.Title = List.Title;
  FSeqList.IsDNA = List.IsDNA;
  FSeqList.IsProteinCoding = List.IsProteinCoding;
  FMaxSites = -1;
  ++FEditGeneration;
  Initialize();
}

// For an empty grid List is left as it was, not cleared.
void TAlignGrid::GetSeqData(TSequenceList& List) const {
  if (Empty()) return;
  List.Clear();
  List.AddSequences(FSeqList);
  List.Polish();
  if (ForceAlignment) {
    // Measured after Polish, so trailing gaps shared by all rows do not come back. Rows of 10 and
    // 7 sites then both get 10, the shorter by three added gaps.
    const int32_t longest = List.GetMaxNoOfSites();
    for (const auto& seq : List.Items())
      if (seq->GetNoOfSites() < longest) seq->RawData.append(static_cast<size_t>(longest - seq->GetNoOfSites()), '-');
  }
  List.IsDNA = FSeqList.IsDNA;
  List.IsProteinCoding = FSeqList.IsProteinCoding;
  List.Title = FSeqList.Title;
}

void TAlignGrid::Clear() {
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    FSeqList.Clear();
  }
  // The records describe positions in rows that are gone; FSavedUndoCount below returns to 0 to
  // match the emptied list.
  FUndoList.Clear();
  FHeaderString.clear();
  FMaxSites = -1;
  ++FEditGeneration;
  ResetColWidth();
  ResetColCount();
  ResetRowCount();
  FModified = false;
  FSavedUndoCount = 0;
  Changed();
}

// The fixed rows and columns are settled first because the counts, the cursor and the selection
// are all derived from them. An empty grid is left alone, undo list included.
void TAlignGrid::Initialize() {
  if (Empty()) return;
  FUndoList.Clear();
  SetShowFixedRow(FShowFixedRow);
  FFixedCols = FShowFixedCol ? std::max<int32_t>(FColList.GetVisibleCount(), 1) : 0;
  ResetColCount();
  ResetRowCount();
  ResetColWidth();
  RangeSelect = true;
  // The cursor, the one-cell selection and the scroll position all start at the first site of the
  // first sequence.
  FCol = FFixedCols;
  FRow = FFixedRows;
  FSelection = {FCol, FRow, FCol, FRow};
  FLeftCol = FFixedCols;
  FTopRow = FFixedRows;
  FModified = false;
  FSavedUndoCount = 0;
  UpdateHeaderString(1);
  Changed();
}

void TAlignGrid::ReplaceTaxaNames(const TLines& Names) {
  // Checked before the first name is written, so a refused list changes nothing.
  if (static_cast<int32_t>(Names.size()) != GetNoOfSeqs()) throw EZovaError(MsgInvalidReplacementNames);
  for (int32_t i = 0; i < GetNoOfSeqs(); ++i) FSeqList.GetItems(i)->SeqName = Names[static_cast<size_t>(i)];
  // The renaming leaves no undo record, so undo cannot lead back to the saved state.
  LoseSavedState();
  Changed();
}

void TAlignGrid::Polish() {
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    FSeqList.Polish();
  }
  RowsChanged();
}

// ---- Layout ----

void TAlignGrid::SetShowFixedRow(bool Value) {
  FShowFixedRow = Value;
  FFixedRows = Value ? 1 : 0;
  ResetRowCount();
}

void TAlignGrid::SetShowFixedCol(bool Value) {
  FShowFixedCol = Value;
  // At least one fixed column remains while they are shown, even if the column list reports none
  // visible.
  FFixedCols = Value ? std::max<int32_t>(FColList.GetVisibleCount(), 1) : 0;
  ResetColCount();
}

// With two fixed columns site 1 lies in column 2 and site 10 in column 11.
int32_t TAlignGrid::SiteIndexToColumn(int32_t Site) const { return Site + FFixedCols - 1; }

void TAlignGrid::RowsChanged() {
  FMaxSites = -1;
  ++FEditGeneration;
  ResetColCount();
}

// Leaves one column free after the longest row, which the cursor can enter. With 100 sites and 2
// fixed columns the count is 103: site 100 is in column 101 and column 102 is the free one.
// SequenceSelected and SiteSelected depend on this extra column.
void TAlignGrid::ResetColCount() {
  if (FShowFixedCol && !Empty()) FFixedCols = std::max<int32_t>(FColList.GetVisibleCount(), 1);
  FColCount = GetMaxNoOfSites() + FFixedCols + 1;
  // More fixed columns (the first sequence's name columns) leave the view's
  // first column among them otherwise: a data cell before site 1.
  FLeftCol = std::max(FLeftCol, FFixedCols);
}

// An empty grid keeps one row below the header, so the cursor has a cell to stand in.
void TAlignGrid::ResetRowCount() { FRowCount = Empty() ? FFixedRows + 1 : GetNoOfSeqs() + FFixedRows; }

void TAlignGrid::ResetGrid() {
  ResetColCount();
  ResetRowCount();
}

void TAlignGrid::ResetSize() {
  ResetColWidth();
  ResetRowHeight();
}

// In an 800 pixel grid at 8 pixels per character, "1. Human" needs 64 pixels plus 40 for five
// spaces, so a 64 pixel column becomes 104. A need of 600 is held to 480.
void TAlignGrid::ResetColWidth() {
  DefaultColWidth = TextWidth("W") + 2;
  if (Empty()) return;
  // Measured as the cells draw it: the row number, ". " and the name; the
  // heading keeps room for its sort mark. The column grows for longer names
  // (a later file, a rename) up to 60 % of the grid and never narrows, so a
  // width the user dragged stays.
  const auto& nameWidth = NameTextWidth ? NameTextWidth : TextWidth;
  int32_t need = 0;
  for (int32_t i = 0; i < GetNoOfSeqs(); ++i)
    need = std::max(need, nameWidth(std::to_string(i + FFixedRows) + ". " + FSeqList[i]->SeqName));
  need += TextWidth("     ");
  if (FColList.GetCount() > 0) need = std::max(need, TextWidth(FColList.GetCol(0)->Name) + 18);
  int32_t h = std::max(FNameColWidth, std::min(need, ClientWidth * 60 / 100));
  // This limit applies to a kept or dragged width as well, leaving room for one site column and
  // the scroll bar: 800 - 8 - 4 - 16 = 772.
  const int32_t limit = ClientWidth - TextWidth("W") - 4 - ScrollBarWidth;
  if (h > limit) h = limit;
  FNameColWidth = h;
}

// ---- View state ----

void TAlignGrid::SetCursor(int32_t ACol, int32_t ARow) {
  FCol = std::clamp(ACol, 0, std::max(FColCount - 1, 0));
  FRow = std::clamp(ARow, 0, std::max(FRowCount - 1, 0));
}

// Accepts corners in any order and does nothing while RangeSelect is off. Repainting is left to
// the caller.
void TAlignGrid::SetSelection(const TGridRect& Rect) {
  if (!RangeSelect) return;
  TGridRect r{std::min(Rect.Left, Rect.Right), std::min(Rect.Top, Rect.Bottom), std::max(Rect.Left, Rect.Right),
              std::max(Rect.Top, Rect.Bottom)};
  r.Right = std::min(r.Right, FColCount - 1);
  r.Bottom = std::min(r.Bottom, FRowCount - 1);
  r.Left = std::max(r.Left, FFixedCols);
  r.Top = std::max(r.Top, FFixedRows);
  // Clamping can push an edge past its opposite. A rectangle in header row 0 alone gets Top 1 and
  // Bottom 0; these last steps make it the single row 1.
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  FSelection = r;
}

void TAlignGrid::SetLeftCol(int32_t Value) {
  FLeftCol = std::clamp(Value, FFixedCols, std::max(FColCount - 1, FFixedCols));
}

void TAlignGrid::SetTopRow(int32_t Value) {
  FTopRow = std::clamp(Value, FFixedRows, std::max(FRowCount - 1, FFixedRows));
}

// ---- Selection ----

bool TAlignGrid::Selected(int32_t ACol, int32_t ARow) const {
  return ACol >= FSelection.Left && ACol <= FSelection.Right && ARow >= FSelection.Top && ARow <= FSelection.Bottom;
}

bool TAlignGrid::BlockSelected() const {
  return RangeSelect && FSelection.Left >= FFixedCols &&
         (FSelection.Right > FSelection.Left || FSelection.Bottom > FSelection.Top);
}

// The right edge must reach the free column after the last site; a selection that ends at the last
// site is not a sequence selection. SiteSelected demands the opposite, so with current counts the
// two exclude each other.
bool TAlignGrid::SequenceSelected() const {
  if (Empty() || FSelection.Top < 1 || FSelection.Bottom > GetNoOfSeqs()) return false;
  return FSelection.Left <= FFixedCols && FSelection.Right == FColCount - 1;
}

bool TAlignGrid::SiteSelected() const {
  return !Empty() && FSelection.Top <= 1 && FSelection.Left >= FFixedCols &&
         FSelection.Right <= SiteIndexToColumn(GetMaxNoOfSites()) && FSelection.Bottom == FRowCount - 1;
}

bool TAlignGrid::AllSelected() const {
  if (Empty()) return false;
  // Matches the right edge SelectAll sets, the column of the last site rather than the free
  // column.
  const int32_t last = GetMaxNoOfSites() > 0 ? SiteIndexToColumn(GetMaxNoOfSites()) : 1;
  return FSelection.Top <= 1 && FSelection.Bottom == FRowCount - 1 && FSelection.Left <= FFixedCols &&
         FSelection.Right == last;
}

int32_t TAlignGrid::NumFixedColsSelected() const {
  if (FFixedCols == 0 || FSelection.Left < 0 || FSelection.Left >= FFixedCols) return 0;
  return FFixedCols - FSelection.Left;
}

// Columns 0 to 6 with two fixed columns give 6 - 0 - 2 + 1 = 5 sites. A single column counts as
// one, whatever column it is.
int32_t TAlignGrid::GetNoOfSelectedSites() const {
  const int32_t l = FSelection.Left, r = FSelection.Right;
  if (l < 0 || r < 0) return 0;
  if (l == r) return 1;
  if (l > r) return 0;
  return r - l - NumFixedColsSelected() + 1;
}

// A header row in the selection is not counted: rows 0 to 3 are 3 sequences.
int32_t TAlignGrid::GetNoOfSelectedSeqs() const {
  return FSelection.Top >= FFixedRows ? FSelection.Bottom - FSelection.Top + 1 : FSelection.Bottom - FSelection.Top;
}

// Sites are 1-based and inclusive. With 100 sites and one fixed column, a right edge in free
// column 101 gives Last 100. A selection wholly in that column gives First 101 and Last 100, so
// callers must treat First > Last as no sites.
void TAlignGrid::GetRangeOfSelectedSites(int32_t& First, int32_t& Last) const {
  First = FSelection.Left == 0 ? 1 : FSelection.Left - FFixedCols + 1;
  First = std::max(First, 1);
  const int32_t maxSites = GetMaxNoOfSites();
  if (FSelection.Right < 2 || FSelection.Right < maxSites + FFixedCols)
    Last = FSelection.Right - FFixedCols + 1;
  else
    Last = maxSites;
  if (Last <= 0) First = Last = 0;
}

// Rows are 0-based and inclusive. A selection that covers no sequence row answers 0 to 0, the same
// as one on the first row.
void TAlignGrid::GetRangeOfSelectedSeqs(int32_t& First, int32_t& Last) const {
  First = FSelection.Top < FFixedRows ? 0 : FSelection.Top - FFixedRows;
  if (Empty() || FSelection.Bottom < GetNoOfSeqs() + FFixedRows)
    Last = FSelection.Bottom - FFixedRows;
  else
    Last = GetNoOfSeqs() - 1;
  if (Last <= 0) {
    Last = std::max(Last, 0);
    if (Last == 0) First = 0;
  }
}

// Answers in the terms of the block edits: sites 1-based, rows 0-based, both ends inclusive. A
// whole-sequence selection is cut to the longest row, which leaves out the free column.
void TAlignGrid::SelectedBlock(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const {
  if (SequenceSelected()) {
    Left = 1;
    Right = GetMaxNoOfSites();
  } else {
    Left = FSelection.Left - FFixedCols + 1;
    Right = FSelection.Right - FFixedCols + 1;
  }
  if (SiteSelected()) {
    Top = 0;
    Bottom = GetNoOfSeqs() - 1;
  } else {
    Top = FSelection.Top - FFixedRows;
    Bottom = FSelection.Bottom - FFixedRows;
  }
}

void TAlignGrid::SelectSequenceAt(int32_t Index) {
  const int32_t row = Index + FFixedRows;
  // Runs to the last column so that SequenceSelected holds; SetSelection moves the left edge 0 to
  // the first site column.
  SetSelection({0, row, FColCount - 1, row});
  SelectionAnchor = {FFixedCols, row};
  Changed();
}

// ACol is a grid column, not a site number.
void TAlignGrid::SelectSiteAt(int32_t ACol) {
  if (!RangeSelect || ACol > GetMaxNoOfSites() + 1) return;
  SetSelection({ACol, 0, ACol, FRowCount - 1});
  SelectionAnchor = {ACol, 0};
  Changed();
}

void TAlignGrid::SelectSequence() {
  const int32_t top = FSelection.Top == 0 ? 1 : FSelection.Top;
  SetSelection({0, top, FColCount - 1, FSelection.Bottom});
  SelectionAnchor = {0, top};
  Changed();
}

void TAlignGrid::SelectSite() {
  const int32_t left = FSelection.Left == 0 ? 1 : FSelection.Left;
  SetSelection({left, 0, FSelection.Right, FRowCount - 1});
  SelectionAnchor = {left, 0};
  Changed();
}

// Takes grid cells, whereas SelectBlock takes sites and 0-based rows. The corners are not swapped:
// a second corner before the first is drawn up to it.
void TAlignGrid::Select(int32_t ACol, int32_t ARow, int32_t BCol, int32_t BRow) {
  if (Empty()) return;
  ACol = std::max(ACol, SiteIndexToColumn(1));
  ARow = std::max(ARow, 0);
  BCol = std::min(BCol, FColCount);
  BRow = std::min(BRow, FRowCount - 1);
  BCol = std::max(BCol, ACol);
  BRow = std::max(BRow, ARow);
  SetSelection({ACol, ARow, BCol, BRow});
  Changed();
}

// With two fixed columns, sites 3 to 5 of rows 0 to 1 become columns 4 to 6 and grid rows 1 to 2.
// The view is scrolled so that the block shows.
void TAlignGrid::SelectBlock(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  const int32_t lastCol = FColCount - 1, lastRow = FRowCount - 1;
  int32_t l = std::clamp(Left + FFixedCols - 1, FFixedCols, std::max(lastCol, FFixedCols));
  int32_t r = std::clamp(Right + FFixedCols - 1, l, std::max(lastCol, l));
  int32_t t = std::clamp(Top + 1, 1, std::max(lastRow, 1));
  int32_t b = std::clamp(Bottom + 1, t, std::max(lastRow, t));
  if (b >= FTopRow + VisibleRowCount) FTopRow = std::max(FFixedRows, b - VisibleRowCount);
  // Tested after the bottom edge, so a block taller than the view shows its first row; the columns
  // follow the same order.
  if (t < FTopRow) FTopRow = t;
  if (r >= FLeftCol + VisibleColCount) FLeftCol = std::max(FFixedCols, r - VisibleColCount);
  if (l < FLeftCol) FLeftCol = l;
  SetSelection({l, t, r, b});
  Changed();
}

void TAlignGrid::SelectAll() {
  const int32_t maxSites = GetMaxNoOfSites();
  const int32_t right = maxSites > 0 ? SiteIndexToColumn(maxSites) : 1;
  const int32_t bottom = Empty() ? FFixedRows : FRowCount - 1;
  SetSelection({FFixedCols, FFixedRows, right, bottom});
  Changed();
}

// The selection shrinks to the cursor's cell rather than becoming empty.
void TAlignGrid::ClearSelection() {
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
}

void TAlignGrid::SetSelectionFromCachedData(const TGridRect& Rect) {
  SetCursor(Rect.Left, Rect.Top);
  Select(Rect.Left, Rect.Top, std::min(Rect.Right, GetMaxNoOfSites()), Rect.Bottom);
}

// Without CountGaps, Site counts letters: in "A--CG" site 2 is the C, which lies at site 4. With
// CountGaps it is site 2 itself. The selected rows stay as they are.
void TAlignGrid::JumpToSite(int32_t Site, bool CountGaps) {
  const std::string& row = RowText(FRow - FFixedRows);
  if (Site <= 0 || Site > static_cast<int32_t>(row.size())) return;
  int32_t target = 0;
  if (CountGaps) {
    target = Site + FFixedCols - 1;
  } else {
    int32_t count = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i] != '-' && ++count == Site) {
        target = SiteIndexToColumn(static_cast<int32_t>(i) + 1);
        break;
      }
    }
  }
  // The target is still 0 when the row has fewer than Site characters that are not gaps.
  if (target == 0) return;
  FSelection.Left = FSelection.Right = target;
  FCol = target;
  SetCursorCenter();
}

// The reverse of JumpToSite: with the cursor at site 4 of "A--CG" it answers 4 with gaps and 2
// without. A cursor past the row's end counts the whole row, and one in a fixed column gives 0.
int32_t TAlignGrid::SiteIndex(bool CountGaps) const {
  if (Empty() || FRow == 0) return 0;
  const std::string& row = RowText(FRow - FFixedRows);
  const int32_t n = std::min<int32_t>(FCol - FFixedCols + 1, static_cast<int32_t>(row.size()));
  int32_t gaps = 0;
  if (!CountGaps)
    for (int32_t i = 0; i < n; ++i) gaps += row[static_cast<size_t>(i)] == '-' ? 1 : 0;
  return std::max(n - gaps, 0);
}

void TAlignGrid::SetCursorCenter() {
  if (FSelection.Left >= FLeftCol && FSelection.Right < FLeftCol + VisibleColCount) return;
  // Selecting column 100 with 20 visible columns gives (200 - 20) / 2 = 90, which puts it in the
  // middle. The following limits keep the view from running far past the last column or into the
  // fixed ones.
  int32_t d = (FSelection.Right + FSelection.Left - VisibleColCount) / 2;
  if (d <= 0) d = 1;
  if (d > FColCount - VisibleColCount + 1) d = FColCount - VisibleColCount + 1;
  FLeftCol = std::max(d, FFixedCols);
  Changed();
}

// ---- Undo ----

std::unique_ptr<TUndoInfo> TAlignGrid::NewUndoInfo(TUndoProc Proc) const {
  // Captures the view as it is now, so it must be called before the edit moves the cursor or
  // selection that Undo is to bring back.
  auto info = std::make_unique<TUndoInfo>();
  info->Proc = Proc;
  info->Col = FCol;
  info->Row = FRow;
  info->LeftCol = FLeftCol;
  info->TopRow = FTopRow;
  info->Selection = FSelection;
  return info;
}

// An operation that starts at 3 records and adds three marks them false, true, true; Undo takes
// records until it meets the false one. A state saved at depth 5 is given up when a record is
// added at depth 3, because depth 5 would then be reached by other edits.
void TAlignGrid::AddUndo(std::unique_ptr<TUndoInfo> Info) {
  Info->Continues = FOpDepth > 0 && FUndoList.Count() > FOpStart;
  if (FOpDepth > 0) {
    // Block records carry their first changed site in X0; the other kinds listed can affect the
    // header from site 1.
    const bool blockKind = Info->Proc == upDelete || Info->Proc == upInsert;
    if (blockKind || Info->Proc == upAddSeq || Info->Proc == upDelSeq || Info->Proc == upReplace ||
        Info->Proc == upTransform)
      NoteChangedSite(blockKind ? Info->X0 : 1);
  }
  // Recording past an undo below the saved state makes that state unreachable.
  if (FSavedUndoCount > FUndoList.Count()) FSavedUndoCount = -1;
  FUndoList.Add(std::move(Info));
}

// The column and row counts must already describe the restored rows, since the cursor is clamped
// against them.
void TAlignGrid::RestoreView(const TUndoInfo& Info) {
  FCol = Info.Col >= FColCount ? FColCount - 1 : Info.Col;
  FRow = Info.Row >= FRowCount ? FRowCount - 1 : Info.Row;
  FSelection = Info.Selection;
  FLeftCol = Info.LeftCol;
  FTopRow = Info.TopRow;
}

void TAlignGrid::Undo() {
  if (OnEditorUndo && OnEditorUndo()) return;
  // Lets the worker release the rows lock after its present block instead of competing for it
  // throughout the undo.
  PauseHeader();
  // The notification asks for a new header. It is detached during the walk so that one request,
  // with the lowest changed site, follows at the end. A moved-from std::function has no specified
  // content, hence the explicit reset.
  auto notify = std::move(FUndoList.Notify);
  FUndoList.Notify = nullptr;
  int64_t firstSite = INT64_MAX;
  // A long chain (a reverse complement of thousands of rows) shows a wait window.
  TGridWait wait("Undoing last operation", FUndoList.Count() > 50);
  int64_t count = 0;
  try {
    // Works from the last record back, because a record's positions fit the rows as they were
    // right after its own edit.
    while (FUndoList.Count() > 0) {
      ++count;
      wait.Step([count] { return "Undoing last operation " + GroupedCount(count); });
      TUndoInfo& r = *FUndoList.Last();
      if (r.Proc == upDelete || r.Proc == upInsert || r.Proc == upReplace)
        firstSite = std::min<int64_t>(firstSite, r.X0);
      if (r.Proc == upAddSeq || r.Proc == upDelSeq || r.Proc == upTransform || r.Proc == upSeqMove) firstSite = 1;
      UndoOne(r);
      // Read before Delete, which ends the life of the record r refers to.
      const bool ends = !r.Continues;
      if (ends) RestoreView(r);
      FUndoList.Delete(FUndoList.Count() - 1);
      if (ends) break;
    }
  } catch (...) {
    FUndoList.Notify = std::move(notify);
    // After a failure it is uncertain how far the rows changed, so the header is recomputed from
    // the start.
    UpdateHeaderString(1);
    throw;
  }
  FUndoList.Notify = std::move(notify);
  // Asked for even when no record carried a site, as after a rename, because PauseHeader may have
  // stopped a run.
  UpdateHeaderString(firstSite == INT64_MAX ? 1 : std::max<int64_t>(firstSite, 1));
  // Back at the saved state only when the undo walk reached its depth.
  FModified = FUndoList.Count() != FSavedUndoCount;
  Invalidate();
}

// Puts back one record through the block and row edits that leave no record of their own, so
// undoing does not lengthen the list.
void TAlignGrid::UndoOne(TUndoInfo& Info) {
  switch (Info.Proc) {
    case upDelete:
      InsertBlock(Info.X0, Info.Y0, Info.Data);
      ResetColCount();
      ResetRowCount();
      break;
    case upInsert:
      DeleteBlock(Info.X0, Info.Y0, Info.X1, Info.Y1);
      ResetColCount();
      ResetRowCount();
      break;
    case upSeqMove:
      // Moves the row from its new place Y1 back to Y0; the bounds skip a move whose rows no
      // longer exist.
      if (Info.Y0 != Info.Y1 && Info.Y1 < GetNoOfSeqs() && Info.Y0 < GetNoOfSeqs()) MoveRowAt(Info.Y1, Info.Y0);
      SelectionAnchor = {Info.Col, Info.Row};
      // For a move, X0 holds the sort order to return to, not a site.
      NameSortOrder = static_cast<TColumnsSortOrder>(Info.X0);
      break;
    case upMark:
      MarkSiteAt(Info.Y0, Info.X0);
      break;
    case upAddSeq:
      DeleteSequenceAt(Info.Y0);
      // For an added or deleted sequence, X0 carries the name column's width, which ResetColWidth
      // alone would not narrow again.
      FNameColWidth = Info.X0;
      ResetColCount();
      ResetRowCount();
      break;
    case upDelSeq: {
      auto seq = std::make_unique<TSequence>();
      // Data holds name, information, identifier, text, group and accession in this order, so code
      // that writes such a record must use the same order. Missing trailing entries become empty
      // strings.
      seq->SeqName = Info.Data.size() > 0 ? Info.Data[0] : std::string();
      seq->SeqInfo = Info.Data.size() > 1 ? Info.Data[1] : std::string();
      seq->UId = Info.Data.size() > 2 ? Info.Data[2] : std::string();
      seq->RawData = Info.Data.size() > 3 ? Info.Data[3] : std::string();
      seq->GroupName = Info.Data.size() > 4 ? Info.Data[4] : std::string();
      seq->Accession = Info.Data.size() > 5 ? Info.Data[5] : std::string();
      seq->MarkedSite = Info.X1;
      InsertSequenceAt(Info.Y0, std::move(seq));
      FNameColWidth = Info.X0;
      ResetColCount();
      ResetRowCount();
      break;
    }
    case upGrpName:
      if (TSequence* seq = GetSequence(Info.X0)) seq->GroupName = Info.Data.empty() ? std::string() : Info.Data[0];
      ResetColWidth();
      break;
    case upSeqName:
      if (TSequence* seq = GetSequence(Info.X0)) seq->SeqName = Info.Data.empty() ? std::string() : Info.Data[0];
      ResetColWidth();
      break;
    case upReplace:
      // The block now in place goes first, then the stored lines return to the same corner.
      DeleteBlock(Info.X0, Info.Y0, Info.X1, Info.Y1);
      InsertBlock(Info.X0, Info.Y0, Info.Data);
      break;
    case upTransform:
      for (int32_t row = Info.Y0; row <= Info.Y1 && row < GetNoOfSeqs(); ++row) {
        // Data needs one entry for each row from Y0 to Y1, even where there is nothing to patch.
        const std::string& patch = Info.Data[static_cast<size_t>(row - Info.Y0)];
        // An X1 of 0 means up to the end of each row, whose lengths may differ.
        const int32_t to = Info.X1 > 0 ? Info.X1 : GetNoOfSites(row);
        ApplyTransform(row, Info.X0, to, Info.Transform);
        // The patch holds (4-byte position, character) pairs the inverse could not restore.
        std::lock_guard<std::mutex> lock(FRowsLock);
        std::string& text = Text(row);
        for (size_t k = 0; k + 5 <= patch.size(); k += 5) {
          uint32_t pos = 0;
          // The position is 0-based with its lowest byte first: bytes 5, 1, 0, 0 give 5 + 256 =
          // 261. The casts keep bytes above 127 from being sign-extended.
          for (int b = 0; b < 4; ++b) pos |= static_cast<uint32_t>(static_cast<uint8_t>(patch[k + b])) << (8 * b);
          if (pos < text.size()) text[pos] = patch[k + 4];
        }
      }
      break;
  }
}

void TAlignGrid::NoteChangedSite(int64_t Site) { FOpMinSite = std::min(FOpMinSite, std::max<int64_t>(Site, 1)); }

// ---- Header requests ----

bool TAlignGrid::HeaderRunning() const { return FHeader->Running(); }

void TAlignGrid::SetHeaderString(const std::string& Value) {
  if (Value == FHeaderString) return;
  FHeaderString = Value;
  if (OnHeaderChanged) OnHeaderChanged();
}

// Either leaves a restart request with the running computation or starts a new one; there is no
// queue beyond the one pending site. Nothing happens while EditEnabled is false.
void TAlignGrid::UpdateHeaderString(int64_t SiteIndex) {
  if (!EditEnabled) return;
  // A running computation may have been started on the other thread's queue
  // notice already; take a finished one over first.
  if (FHeader->Running() && FHeader->Finished()) HeaderDone(FHeader->FRunId);
  const int32_t maxSites = GetMaxNoOfSites();
  // Asked again because HeaderDone above may itself have started the next run. The request noted
  // here is carried out when HeaderDone takes over the stopped run.
  if (FHeader->Running()) {
    // The latest request wins in the bookkeeping, but the restart must cover
    // every site changed since the run began: keep the lowest.
    FHeader->FRestartSite = FHeader->FRestartPending ? std::min(FHeader->FRestartSite, SiteIndex) : SiteIndex;
    FHeader->FRestartPending = true;
    FHeader->FStop = true;
    return;
  }
  // The header always describes the present columns, also when they shrank.
  if (static_cast<int32_t>(FHeaderString.size()) != maxSites) {
    FHeaderString.resize(static_cast<size_t>(maxSites), '\0');
    if (OnHeaderChanged) OnHeaderChanged();
  }
  // A change past the last site, such as a cut at the end of the longest row, needs no more than
  // the resizing above.
  if (SiteIndex > maxSites || Empty()) return;
  bool blank = true;
  for (char c : FHeaderString)
    if (c != ' ' && c != '\0') blank = false;
  // The part before SiteIndex is kept only if there is something in it: a change at site 200
  // recomputes from 200, but from 1 when the header is still blank.
  const int64_t s = (!blank && SiteIndex > 1) ? SiteIndex : 1;
  FHeader->Start(s, maxSites);
}

void TAlignGrid::HeaderDone(uint64_t RunId) {
  THeaderComputation& h = *FHeader;
  // The queued notice, PollHeader, WaitForHeader and UpdateHeaderString can all report the same
  // run; the first to arrive clears FActive and the others stop here.
  if (std::this_thread::get_id() != h.FOwner || RunId != h.FRunId || !h.FActive) return;
  h.Join();
  h.FActive = false;
  // The rows may have been shortened or cleared since the run began, so the present length bounds
  // what is copied.
  const int64_t maxSites = GetMaxNoOfSites();
  // If a run over 1 to 1000 stopped after 600 and site 251 changed meanwhile, sites 1 to 250 are
  // taken over and the next run starts at 251. Without a change, 1 to 600 are kept and it goes on
  // from 601.
  int64_t validTo = std::min<int64_t>(h.FDoneUpTo.load(), maxSites);
  if (h.FRestartPending) validTo = std::min<int64_t>(validTo, h.FRestartSite - 1);
  FHeaderString.resize(static_cast<size_t>(maxSites), '\0');
  for (int64_t s = h.FFirst; s <= validTo; ++s)
    FHeaderString[static_cast<size_t>(s - 1)] = h.FResult[static_cast<size_t>(s - 1)];
  h.FResult.clear();
  h.FResult.shrink_to_fit();
  const bool again = h.FRestartPending || h.FDoneUpTo.load() < h.FLast;
  const int64_t from =
      std::max<int64_t>(1, std::min<int64_t>(h.FRestartPending ? h.FRestartSite : INT64_MAX, h.FDoneUpTo.load() + 1));
  // Cleared before the next request; left set, it would make every following run end in another
  // restart.
  h.FRestartPending = false;
  if (OnHeaderChanged) OnHeaderChanged();
  if (again) UpdateHeaderString(from);
}

// No request has to follow: HeaderDone sees that FDoneUpTo is short of FLast and asks for the
// remaining sites itself.
void TAlignGrid::PauseHeader() {
  if (FHeader->Running()) FHeader->FStop = true;
}

void TAlignGrid::PollHeader() {
  if (FHeader->Running() && FHeader->Finished()) HeaderDone(FHeader->FRunId);
}

// Loops because HeaderDone may start another run for a pending or unfinished part. It must be
// called on the thread that created the grid, since HeaderDone returns at once on another and
// Running would stay true.
void TAlignGrid::WaitForHeader() {
  while (FHeader->Running()) {
    FHeader->Join();
    HeaderDone(FHeader->FRunId);
  }
}

}  // namespace zova
