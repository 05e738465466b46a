#pragma once
// TAlignGrid: the editing model of the alignment explorer. Rows are the
// sequences of the grid's own TSequenceList, columns are sites. The model keeps
// the grid geometry a view needs (fixed rows and columns, column and row
// counts, cursor, selection, first visible cell), answers every selection
// question in sites (1-based) and rows (0-based), and carries out the block
// edits. Every edit leaves undo records; one Undo takes back one operation.
//
// Cells are (column, row), 0-based: row 0 is the header row while it is shown,
// the fixed columns (names, groups) come first, site s lies in column
// s + FixedCols - 1. The view (src/alignment/ui) draws this state, forwards the
// user's selection and scrolling into it and repaints when OnChanged fires.
//
// Threads: every operation runs on the user-interface thread, except the header
// computation, which works on a snapshot of the rows on a worker thread and
// hands its result back through the main-thread queue.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alignment/align_undo.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "explorers/sequence/col_list.h"

namespace zova {

enum TFixedRowStyle : uint8_t { frConserved, frStrictConsensus, frMajorityConsensus };

// One line of text per row, line 0 for the first row of a block.
using TLines = std::vector<std::string>;

inline constexpr char MsgInvalidReplacementNames[] = "invalid replacement names list";
inline constexpr char MsgPackUndoLost[] =
    "You can NOT undo this delete gaps operation. ZOVA tried to save the previous state but there was not "
    "enough memory to do so.";

class THeaderComputation;

class TAlignGrid {
 public:
  TAlignGrid();
  ~TAlignGrid();
  TAlignGrid(const TAlignGrid&) = delete;
  TAlignGrid& operator=(const TAlignGrid&) = delete;

  // ---- Content and life cycle ----
  // Copies List's sequences (names cleaned by FilterSeqName) and flags; nothing for an empty list.
  void SetSeqData(const TSequenceList& List);
  // As SetSeqData but takes the sequences themselves and empties List.
  void TransferSeqData(TSequenceList& List);
  // Copies of the rows without trailing gaps, padded to the longest when ForceAlignment.
  void GetSeqData(TSequenceList& List) const;
  void Clear();
  void Initialize();
  bool Empty() const { return FSeqList.IsEmpty(); }
  int32_t GetNoOfSeqs() const { return FSeqList.Count(); }
  int32_t GetNoOfSites(int32_t Index) const;
  int32_t GetMaxNoOfSites() const;
  int32_t GetMinNoOfSites() const;
  TSequence* GetSequence(int32_t Index) const { return FSeqList.GetItems(Index); }
  // The text of row Index ("" outside the rows).
  const std::string& RowText(int32_t Index) const;
  const TSequenceList& SeqList() const { return FSeqList; }
  bool HasGroupNames() const { return FSeqList.HasGroupNames(); }
  // Raises EZovaError(MsgInvalidReplacementNames) unless Names has one line per row.
  void ReplaceTaxaNames(const TLines& Names);
  std::string GetTitle() const { return FSeqList.Title; }
  void SetTitle(const std::string& Value) { FSeqList.Title = Value; }
  bool GetIsDNA() const { return FSeqList.IsDNA; }
  void SetIsDNA(bool Value) { FSeqList.IsDNA = Value; }
  bool GetIsProteinCoding() const { return FSeqList.IsDNA && FSeqList.IsProteinCoding; }
  void SetIsProteinCoding(bool Value) { FSeqList.IsProteinCoding = Value; }
  std::string DataTypeString() const { return GetIsDNA() ? "dna" : "protein"; }
  void Polish();
  // Removes every site that is a gap in all rows that reach it; one undo step.
  void Pack();

  // ---- Properties ----
  bool GetShowFixedRow() const { return FShowFixedRow; }
  void SetShowFixedRow(bool Value);
  bool GetShowFixedCol() const { return FShowFixedCol; }
  void SetShowFixedCol(bool Value);
  TFixedRowStyle FixedRowStyle = frConserved;
  bool EditEnabled = true;
  bool AlignEnabled = true;
  bool ForceAlignment = false;
  bool ShowColor = true;
  bool ShowBGColor = false;
  std::string CodeTableName;
  std::string CodeTable;  // 64 letters in TCAG order; the standard code at creation
  bool HighlightSearchBox = false;
  bool FixedOrder = false;  // rows cannot be moved or sorted (translated grid)
  bool Modified() const { return FModified; }
  void SetModified(bool Value);
  // Marks the present state as the saved one (after a successful write).
  void MarkSaved();
  bool Translated() const { return FTranslated; }

  // ---- Layout ----
  TColList& ColList() { return FColList; }
  int32_t FixedRows() const { return FFixedRows; }
  int32_t FixedCols() const { return FFixedCols; }
  int32_t NumFixedCols() const { return FFixedCols; }
  int32_t ColCount() const { return FColCount; }
  int32_t RowCount() const { return FRowCount; }
  int32_t SiteIndexToColumn(int32_t Site) const;
  void ResetColCount();
  void ResetRowCount();
  void ResetColWidth();
  void ResetRowHeight() {}
  void ResetGrid();
  void ResetSize();
  // Width of the name column (pixels); the view measures text through TextWidth.
  int32_t NameColWidth() const { return FNameColWidth; }
  void SetNameColWidth(int32_t Value) { FNameColWidth = Value; }
  std::function<int32_t(const std::string&)> TextWidth;  // default: 8 per character
  int32_t ClientWidth = 800;                              // set by the view
  int32_t ScrollBarWidth = 16;
  int32_t DefaultColWidth = 10;

  // ---- View state (kept by the model, drawn by the view) ----
  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }
  void SetCursor(int32_t ACol, int32_t ARow);
  const TGridRect& Selection() const { return FSelection; }
  // Clamps like a range-selecting grid: never the header row or fixed columns.
  void SetSelection(const TGridRect& Rect);
  int32_t LeftCol() const { return FLeftCol; }
  int32_t TopRow() const { return FTopRow; }
  void SetLeftCol(int32_t Value);
  void SetTopRow(int32_t Value);
  int32_t VisibleColCount = 20;  // set by the view
  int32_t VisibleRowCount = 20;
  bool RangeSelect = true;
  TGridCoord SelectionAnchor;
  // Fired after a change the view must show (text, selection, layout).
  std::function<void()> OnChanged;
  void Invalidate();

  // ---- Selection and cursor ----
  bool Selected(int32_t ACol, int32_t ARow) const;
  bool BlockSelected() const;
  bool SequenceSelected() const;
  bool SiteSelected() const;
  bool AllSelected() const;
  int32_t NumFixedColsSelected() const;
  int32_t GetNoOfSelectedSites() const;
  int32_t GetNoOfSelectedSeqs() const;
  void GetRangeOfSelectedSites(int32_t& First, int32_t& Last) const;
  void GetRangeOfSelectedSeqs(int32_t& First, int32_t& Last) const;
  void SelectedBlock(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const;
  void SelectSequenceAt(int32_t Index);
  void SelectSiteAt(int32_t ACol);
  void SelectSequence();
  void SelectSite();
  void Select(int32_t ACol, int32_t ARow, int32_t BCol, int32_t BRow);
  void SelectBlock(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  void SelectAll();
  void ClearSelection();
  TGridRect CacheSelectionData() const { return FSelection; }
  void SetSelectionFromCachedData(const TGridRect& Rect);
  void JumpToSite(int32_t Site, bool CountGaps);
  int32_t SiteIndex(bool CountGaps) const;
  void SetCursorCenter();

  // ---- Block edits (all recorded for undo unless noted) ----
  void InsertBlock(int32_t Site, int32_t Row, const TLines& Lines);  // no record
  void DeleteBlock(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);  // no record
  void InsertBasesAt(int32_t Row, int32_t Site, const std::string& Text);
  void DeleteBasesAt(int32_t Row, int32_t Site, int32_t Count);
  void Insert(TLines Lines);
  void InsertGaps();
  void Replace(const TLines& Lines);
  void Delete();
  void DeleteGaps();
  void ToUpper();
  void MoveRight();
  void MoveLeft();
  void ColRowMoved(bool IsColumn, int32_t FromIndex, int32_t ToIndex);
  void MoveRow(int32_t FromRow, int32_t ToRow);
  void MoveSequenceUp();
  void MoveSequenceDown();
  // Typing: Ch goes in at the cursor (a space inserts one gap); false when refused.
  bool TypeChar(char Ch);
  bool IsAcceptedChar(char Ch) const;

  // ---- Undo ----
  bool UndoEnabled() const { return FUndoList.Count() > 0; }
  void Undo();
  TUndoInfoList& UndoList() { return FUndoList; }

  // ---- Header row ----
  const std::string& HeaderString() const { return FHeaderString; }
  void SetHeaderString(const std::string& Value);
  // Asks for the header to be recomputed from SiteIndex on, in the background.
  void UpdateHeaderString(int64_t SiteIndex);
  bool HeaderRunning() const;
  // Waits until no header computation runs and delivers its result (tests, closing).
  void WaitForHeader();
  std::function<void()> OnHeaderChanged;

  // ---- Translation ----
  char GetAA(const char* Codon) const;
  void Translate();
  void Untranslate();
  const TLines& DNASequences() const { return FDNASequences; }

 private:
  friend class TAlignGridAccess;
  std::unique_ptr<TUndoInfo> NewUndoInfo(TUndoProc Proc) const;
  void AddUndo(std::unique_ptr<TUndoInfo> Info);
  void UndoOne(TUndoInfo& Info);
  void Changed();
  std::string& Text(int32_t Row);

  TSequenceList FSeqList;
  TColList FColList;
  TUndoInfoList FUndoList;
  TLines FDNASequences;
  bool FShowFixedRow = true;
  bool FShowFixedCol = true;
  int32_t FFixedRows = 1;
  int32_t FFixedCols = 0;
  int32_t FColCount = 1;
  int32_t FRowCount = 2;
  int32_t FCol = 0;
  int32_t FRow = 0;
  int32_t FLeftCol = 0;
  int32_t FTopRow = 0;
  TGridRect FSelection;
  int32_t FNameColWidth = 64;
  bool FColWidthInitialised = false;
  bool FModified = false;
  // Undo depth of the saved state; -1 when no undo walk can return to it.
  int32_t FSavedUndoCount = 0;
  bool FBatchEdit = false;
  bool FTranslated = false;
  std::string FHeaderString;
  std::unique_ptr<THeaderComputation> FHeader;
};

}  // namespace zova
