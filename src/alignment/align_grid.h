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
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "alignment/align_header.h"
#include "alignment/align_undo.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "explorers/sequence/col_list.h"

namespace zova {

// One line of text per row, line 0 for the first row of a block.
using TLines = std::vector<std::string>;

inline constexpr char MsgInvalidReplacementNames[] = "invalid replacement names list";
inline constexpr char MsgPackUndoLost[] =
    "You can NOT undo this delete gaps operation. ZOVA tried to save the previous state but there was not "
    "enough memory to do so.";

// Characters the grid accepts (compared in upper case); '-' is always accepted.
inline constexpr char NucleotideChars[] = "?ABCDGHKMNRSTUVWY";
inline constexpr char AminoChars[] = "*?ACDEFGHIKLMNPQRSTVWXY";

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
  // SetModified(false) marks the present state as the saved one (after a
  // successful write), as MarkSaved does: undo reports it unmodified only there.
  void SetModified(bool Value);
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
  // Recounts the longest row and the columns; call it after changing row texts
  // directly (through GetSequence) rather than through the grid's operations.
  void RowsChanged();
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
  // True while an edit runs (its wait window lets other events through).
  bool InOperation() const { return FOpDepth > 0; }
  bool UndoEnabled() const { return FUndoList.Count() > 0; }
  // One undo step; when OnEditorUndo answers true (the view's name editor
  // has the focus and undid its own typing) nothing else happens.
  void Undo();
  std::function<bool()> OnEditorUndo;
  TUndoInfoList& UndoList() { return FUndoList; }

  // ---- Header row ----
  const std::string& HeaderString() const { return FHeaderString; }
  void SetHeaderString(const std::string& Value);
  // Asks for the header to be recomputed from SiteIndex on, in the background.
  void UpdateHeaderString(int64_t SiteIndex);
  bool HeaderRunning() const;
  // Waits until no header computation runs or is pending and takes its result
  // over (tests, closing, a loader that needs the header at once).
  void WaitForHeader();
  // Takes over the result of a finished computation, if any; the view may call
  // it when the queued notice did not reach it (the notice normally does).
  void PollHeader();
  std::function<void()> OnHeaderChanged;

  // ---- Rows ----
  void InsertSequenceAt(int32_t Index, std::unique_ptr<TSequence> Seq);  // no record
  void DeleteSequenceAt(int32_t Index);                                  // no record
  void InsertSequence(std::unique_ptr<TSequence> Seq);
  // Takes List's sequences over (List is left empty).
  void InsertSequenceList(TSequenceList& List);
  void InsertBlankSequence();
  void AppendSequence(std::unique_ptr<TSequence> Seq);
  void AppendSequenceList(TSequenceList& List);
  void AppendBlankSequence();
  void DeleteSequence();
  // Reverse and complement of the selected rows (whole rows) or sites; one undo step each.
  void ReverseCompliment();
  void ReverseSelection();
  void ComplimentSelection();
  void GetSelectedData(TSequenceList& List) const;
  void GetAllData(TSequenceList& List) const;
  bool CanAlignSelectedData() const;

  // ---- Clipboard (the view moves the text to and from the system clipboard) ----
  // The text Copy puts on the clipboard; empty when there is nothing to copy.
  std::string CopyText() const;
  // Cut: returns CopyText and deletes the selection (EditEnabled only).
  std::string CutText();
  // Pastes clipboard text by its format; questions go through Dialogs().
  void PasteText(const std::string& Text);
  void InsertSequenceFromClipboard(const std::string& Text);
  void InsertFastaSequenceFromClipboard(const std::string& Text);
  // One sequence per FASTA record of Lines; with CheckChars refused characters
  // are asked about (Cancel empties List and returns false).
  bool ParseFasta(const TLines& Lines, TSequenceList& List, bool CheckChars) const;
  bool CopyEnabled() const;
  bool DeleteEnabled() const { return EditEnabled && CopyEnabled(); }
  bool DelGapEnabled() const;
  bool PasteEnabled(const std::string& ClipboardText) const;

  // ---- Names and groups ----
  int32_t CheckSeqName(const std::string& Name) const;
  // 0 when Name obeys the name rules, else the 1-based position of the first offending character.
  static int32_t CheckZovaSeqName(const std::string& Name);
  void FilterSeqName(TSequence& Seq) const;
  void ChangeSeqName(int32_t Index, const std::string& Name);
  void ChangeGrpName(int32_t Index, const std::string& Name);
  // The in-place editor's exit rule: empty when Text was applied (or unchanged),
  // else the message to show; BadPos is the 1-based offending character (0: select all).
  std::string ApplyEditedName(int32_t Index, const std::string& Text, bool IsGroup, int32_t& BadPos);
  void SortByName(TColumnsSortOrder Order);
  TColumnsSortOrder NameSortOrder = soNone;

  // ---- Conserved sites ----
  bool ShowConservedSites = false;
  int32_t ConservedLevel = 100;
  void UpdateConsensusSequence();
  bool IsConsensusBase(char Ch, int32_t Index) const;

  // ---- Marks ----
  bool Marked() const;
  void MarkSiteAt(int32_t Row, int32_t Site);
  void MarkSite();
  void UnmarkSite();
  bool FindMark();
  void AlignMakedSites();
  // Replace (the selected block gets Lines), with each row's mark set to
  // Marks' entry for it (a site within its line, 1-based; 0 none) in the same
  // undo step; undo restores the marks the block had.
  void ReplaceKeepingMarks(const TLines& Lines, const std::vector<int32_t>& Marks);

  // ---- Motif search ----
  void SetSearchBox(const std::string& Value);
  const std::string& SearchBox() const { return FSearchBox; }
  bool MatchSearchBox(std::string_view Text) const;
  bool SiteInSearchBox(int32_t Row, int32_t Site) const;
  int32_t FindFrom(int32_t Row, int32_t First) const;
  int32_t FindBackFrom(int32_t Row, int32_t From) const;
  int32_t FindFromWithGap(int32_t Row, int32_t First) const;
  int32_t FindBackFromWithGap(int32_t Row, int32_t From) const;
  bool Find();
  bool FindNext();
  bool FindPrev();

  // ---- Translation ----
  char GetAA(const char* Codon) const;
  void Translate();
  void Untranslate();
  const TLines& DNASequences() const { return FDNASequences; }

 private:
  friend class THeaderComputation;
  friend class TGridOperation;
  std::unique_ptr<TUndoInfo> NewUndoInfo(TUndoProc Proc) const;
  // Adds a record; inside an operation every record after its first continues the chain.
  void AddUndo(std::unique_ptr<TUndoInfo> Info);
  // Notes that site Site onwards changed during the running operation.
  void NoteChangedSite(int64_t Site);
  void UndoOne(TUndoInfo& Info);
  // Moves the sequence at From (0-based) to To, with its saved nucleotide
  // text while translated; no record.
  void MoveRowAt(int32_t From, int32_t To);
  // MoveRowAt and its upSeqMove record (the selection's rows stored as
  // SelectedRow unless it is negative); the grid counts as modified.
  void MoveRowRecorded(int32_t From, int32_t To, int32_t SelectedRow);
  void RestoreView(const TUndoInfo& Info);
  void Changed();
  void TextChanged();
  void LoseSavedState();
  // Keeps the cached longest row length up to date when one row changes length.
  void RowLengthChanged(size_t Before, size_t After);
  // Row text for writing; callers hold the rows lock (TRowsWrite).
  std::string& Text(int32_t Row);
  void ApplyTransform(int32_t Row, int32_t From, int32_t To, TRowTransform Transform);
  void TransformRows(TRowTransform Transform);
  void InsertNewSequence(std::unique_ptr<TSequence> Seq, int32_t Index, bool Select);
  void WidenNameColumn(const std::string& Name);
  std::string NewBlankName() const;
  bool CheckPastePieces(const TLines& Pieces) const;
  void SelectHit(int32_t Row, int32_t Hit, bool LiteralGaps);
  void HeaderDone(uint64_t RunId);
  // Stops a running computation at its next block: an edit is coming, and the
  // computation goes on from where it stopped once the edit asks for it.
  void PauseHeader();

  TSequenceList FSeqList;
  TColList FColList;
  TUndoInfoList FUndoList;
  TLines FDNASequences;
  // While translated: each row's marked site in its nucleotide text (0: none).
  std::vector<int32_t> FDNAMarks;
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
  // The running operation (TGridOperation): nesting depth, undo count at its
  // start, first changed site, and the detached notification.
  int32_t FOpDepth = 0;
  int32_t FOpStart = 0;
  int64_t FOpMinSite = INT64_MAX;
  TColumnEditedNotify FOpNotify;
  bool FTranslated = false;
  std::string FSearchBox;
  mutable int32_t FMaxSites = -1;  // cached longest row; -1 when it must be counted
  // Conserved-site counters, CountsWidth per site; rebuilt when the rows changed.
  std::vector<int32_t> FSiteCounts;
  uint64_t FEditGeneration = 0;
  uint64_t FCountsGeneration = UINT64_MAX;
  bool FCountsDNA = true;
  std::string FHeaderString;
  // Guards the row texts and the row list against the header worker: the
  // user-interface thread takes it to change them, the worker to read them.
  mutable std::mutex FRowsLock;
  std::unique_ptr<THeaderComputation> FHeader;
};

}  // namespace zova
