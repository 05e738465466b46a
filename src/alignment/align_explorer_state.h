#pragma once
// What the Alignment Explorer's window reads of its grids and the grid
// commands its keys run, as plain functions over TAlignGrid: the state the
// enabling rules take, the key commands of the grid (page moves, shifting
// whole-row and whole-column selections, Backspace), keeping the cursor in
// view, the mark toggle of a Ctrl+click, and the cell questions of the
// painter. User-interface thread only (they read and change a grid).

#include <cstdint>
#include <string>
#include <vector>

#include "alignment/explorer_rules.h"

namespace zova {

class TAlignGrid;
class TSequence;
struct TAlignGridSessionState;
struct TAlignSessionContent;

// The state of the enabling rules: Cur is the grid of the active page, Data
// the data page's grid.
TAlignExplorerState GatherAlignExplorerState(const TAlignGrid& Cur, const TAlignGrid& Data, bool Analyzing,
                                             bool ClipboardHasText);

// Selection questions of the rules.
bool AlignCopyEnabled(const TAlignGrid& G);
bool AlignDeleteEnabled(const TAlignGrid& G);
bool AlignDelGapEnabled(const TAlignGrid& G);
bool AlignPasteEnabled(const TAlignGrid& G, bool ClipboardHasText);
bool AlignAnyMarked(const TAlignGrid& G);

// Runs a key command of the grid (not Default or Nothing).
void RunAlignKeyCommand(TAlignGrid& G, TAlignKeyCmd Cmd);
// Scrolls so the cursor cell is in view.
void AlignScrollCursorIntoView(TAlignGrid& G);
// Marks the cursor's site in the cursor's row, or takes the mark away.
void AlignToggleMark(TAlignGrid& G);
// The painter's questions about one cell: conserved at the grid's level,
// inside a highlighted motif hit.
bool AlignSiteConserved(const TAlignGrid& G, char Ch, int32_t Site);
bool AlignCellInMotifHit(const TAlignGrid& G, int32_t Index, int32_t Site);
// Renames row Index (its group with Group); false with Error for a name the
// grid does not take.
bool AlignRenameRow(TAlignGrid& G, int32_t Index, bool Group, const std::string& Text, std::string& Error);

// ---- Row and clipboard edits the window needs ----
// The selection as clipboard text: FASTA for whole rows, else one line of
// the block per row.
std::string AlignGridCopyText(const TAlignGrid& G);
// FASTA text (it begins with '>') adds its sequences; other text goes in
// at the selection, one line per row.
void AlignGridPasteText(TAlignGrid& G, const std::string& Text);
void AlignGridInsertFastaText(TAlignGrid& G, const std::string& Text);
void AlignGridInsertBlankSequence(TAlignGrid& G);
void AlignGridAppendSequence(TAlignGrid& G, const TSequence& Seq);
// Deletes the selected whole rows.
void AlignGridDeleteSequences(TAlignGrid& G);
// Reverses and/or complements (IUPAC, case kept) the selected rows or block.
void AlignGridReverseComplement(TAlignGrid& G, bool Reverse, bool Complement);
char ComplementBase(char Ch);
// Sorts the rows by name (soAscending or soDescending).
void AlignGridSortByName(TAlignGrid& G, int Order);
// Puts the cursor on the marked site of its row; false when the row has none.
bool AlignFindMark(TAlignGrid& G);
void AlignUnmarkAll(TAlignGrid& G);
// Conserved-site marking on or off at a level (percent).
void AlignSetConservedLevel(TAlignGrid& G, bool On, int32_t Level);

// ---- Sessions ----
// The grid's state and rows (a view) for the session writer.
void AlignGridSessionState(const TAlignGrid& G, TAlignGridSessionState& State, std::vector<const TSequence*>& Rows);
// Puts a session's rows and state into the grid; the result counts as saved.
void AlignGridApplySession(TAlignGrid& G, TAlignSessionContent& Content);

}  // namespace zova
