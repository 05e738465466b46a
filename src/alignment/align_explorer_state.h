#pragma once
// What the Alignment Explorer's window reads of its grids and the grid
// commands its keys run, as plain functions over TAlignGrid: the state the
// enabling rules take, the key commands of the grid (page moves, shifting
// whole-row and whole-column selections, Backspace), keeping the cursor in
// view, the cell questions of the painter, and the motif search over all
// rows. User-interface thread only (they read and change a grid).

#include <cstdint>
#include <string>
#include <vector>

#include "alignment/explorer_rules.h"

namespace zova {

class TAlignGrid;
class TSequence;

// The state of the enabling rules: Cur is the grid of the active page, Data
// the data page's grid.
TAlignExplorerState GatherAlignExplorerState(const TAlignGrid& Cur, const TAlignGrid& Data, bool Analyzing,
                                             const std::string& ClipboardText);

// Runs a key command of the grid (not Default or Nothing).
void RunAlignKeyCommand(TAlignGrid& G, TAlignKeyCmd Cmd);
// Scrolls so the cursor cell is in view.
void AlignScrollCursorIntoView(TAlignGrid& G);
// The painter's questions about one cell: conserved at the grid's level,
// inside a highlighted motif hit.
bool AlignSiteConserved(const TAlignGrid& G, char Ch, int32_t Site);
bool AlignCellInMotifHit(const TAlignGrid& G, int32_t Index, int32_t Site);
// The motif searches of the window over all rows: Find from the cursor's
// row on, wrapping to the rows above it; Next and Previous from the
// selection to the last (first) row without wrapping. False (cursor back
// where it was) when no row holds the motif.
enum class TAlignFindKind { First, Next, Previous };
bool AlignFindInRows(TAlignGrid& G, TAlignFindKind Kind);
// Conserved-site marking on or off at a level (percent).
void AlignSetConservedLevel(TAlignGrid& G, bool On, int32_t Level);

}  // namespace zova
