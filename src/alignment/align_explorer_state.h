#pragma once
// What the Alignment Explorer's window reads of its grids and the grid
// commands its keys run, as plain functions over TAlignGrid: the state the
// enabling rules take, the key commands of the grid (page moves, shifting
// whole-row and whole-column selections, Backspace), keeping the cursor in
// view, the mark toggle of a Ctrl+click, and the cell questions of the
// painter. User-interface thread only (they read and change a grid).

#include <cstdint>
#include <string>

#include "alignment/explorer_rules.h"

namespace zova {

class TAlignGrid;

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

}  // namespace zova
