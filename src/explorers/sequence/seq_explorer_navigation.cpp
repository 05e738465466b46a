// TSeqExplorerCore: the current cell and its echo in the site box, page
// moves, the scroll bars, clicks on the fixed columns, resizing and hiding
// them, and rows moved by dragging. A click's edit keeps the taxon of its
// row, so that it acts on what the user clicked also when it is put off
// behind edits that move rows. (The fixed columns keep their places: the
// names first, the groups second.)

#include <algorithm>

#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "platform/dialogs.h"

namespace zova {

int32_t TSeqExplorerCore::SelectableCol(int32_t Value) const {
  // The lower bound is cut to the last column because std::clamp needs ordered bounds. With 2
  // fixed columns and 2 in all, both bounds are 1.
  return std::clamp(Value, std::min(FFixedCols, FColCount - 1), FColCount - 1);
}

int32_t TSeqExplorerCore::SelectableRow(int32_t Value) const {
  // Row 0 is the header and is chosen only when there is no other row; the bounds are then both 0.
  return std::clamp(Value, std::min(1, FRowCount - 1), FRowCount - 1);
}

void TSeqExplorerCore::SetCurrentCol(int32_t Value) {
  FCol = SelectableCol(Value);
  FView.GridCol = FCol;
}

void TSeqExplorerCore::SetCurrentRow(int32_t Value) {
  FRow = SelectableRow(Value);
  FView.GridRow = FRow;
}

// Unlike SetCurrentCol and SetCurrentRow, this accepts the header row and the fixed columns. It
// scrolls just far enough to show the cell: with left column 2 and 10 visible, column 15 makes 6
// the left one, so 15 comes last.
bool TSeqExplorerCore::SelectCell(int32_t ACol, int32_t ARow) {
  if (ACol < 0 || ARow < 0) return false;
  FCol = std::min(ACol, FColCount - 1);
  FRow = std::min(ARow, FRowCount - 1);
  FView.GridCol = FCol;
  FView.GridRow = FRow;
  FView.ViewChanged = true;
  UpdateCurStatisticsStrings(FCol, FRow);
  // Sites count from 1 in the box; a cell in a fixed column shows 1.
  FSiteBoxValue = std::max(FCol - FFixedCols + 1, 1);
  // Scroll so that the cell is seen.
  if (FCol >= FFixedCols && (FCol < FLeftCol || FCol >= FLeftCol + FVisibleCols))
    FLeftCol = FCol < FLeftCol ? FCol : FCol - FVisibleCols + 1;
  if (FRow >= 1 && (FRow < FTopRow || FRow >= FTopRow + FVisibleRows))
    FTopRow = FRow < FTopRow ? FRow : FRow - FVisibleRows + 1;
  ClampScroll();
  Changed();
  return true;
}

void TSeqExplorerCore::PageMove(char Key) {
  // A viewport too small for a whole column still moves by one, so the key keeps working.
  const int32_t pageCols = std::max(1, FVisibleCols);
  const int32_t pageRows = std::max(1, FVisibleRows);
  switch (Key) {
    case 'L': {
      SetLeftCol(FLeftCol - pageCols);
      // The move is one short of a page because of the arrow step that follows: with a page of 10,
      // column 30 goes to 21 and the step makes it 20.
      SetCurrentCol(FCol - pageCols + 1);
      break;
    }
    case 'R': {
      // SetLeftCol changes FLeftCol, so the old value is kept for the comparison. A cell at or
      // before the old left column goes to the new left one; any other moves along by a page less
      // one.
      const int32_t oldLeft = FLeftCol;
      SetLeftCol(FLeftCol + pageCols);
      SetCurrentCol(FCol <= oldLeft ? FLeftCol : FCol + pageCols - 1);
      break;
    }
    case 'U': {
      SetTopRow(FTopRow - pageRows);
      SetCurrentRow(FRow - pageRows + 1);
      break;
    }
    case 'D': {
      // As for columns, the old top row is needed after the scroll: a cell on it, or on the
      // header, lands on the new top row.
      const int32_t oldTop = FTopRow;
      SetTopRow(FTopRow + pageRows);
      SetCurrentRow(FRow <= oldTop ? FTopRow : FRow + pageRows - 1);
      break;
    }
    default:
      return;
  }
  // The grid's own arrow handling follows: one step in the key's direction.
  FSiteBoxValue = std::max(FCol - FFixedCols + 1, 1);
  Changed();
}

void TSeqExplorerCore::SiteBoxChanged(int32_t Value) {
  // With 2 fixed columns, site 1 is column 2. A value outside the sites is ignored and not
  // clipped, so the current cell stays put while a number is being typed.
  const int32_t col = Value + FFixedCols - 1;
  if (col < FFixedCols || col >= FColCount) return;
  FSiteBoxValue = Value;
  FCol = col;
  FView.GridCol = FCol;
  // The view scrolls only when the site is out of sight, and then places it about halfway across.
  if (FCol < FLeftCol || FCol >= FLeftCol + FVisibleCols) SetLeftCol(FCol - FVisibleCols / 2);
  UpdateCurStatisticsStrings(FCol, FRow);
  Changed();
}

void TSeqExplorerCore::SiteBoxEnter() {
  // Typed digits must not trigger the degeneracy highlights.
  for (const std::string& name : DigitKeyActions()) FActions.SetEnabled(name, false);
  Changed();
}

void TSeqExplorerCore::SiteBoxExit() {
  const TD_InputSeqData* d = Data();
  // The state is worked out anew instead of being restored, so it is right even if the data or the
  // translated display changed while the box was in use.
  const bool codingNuc = d && d->GetIsNuc() && d->GetIsCoding() && !FView.DispTranslated;
  for (const std::string& name : DigitKeyActions()) FActions.SetEnabled(name, codingNuc);
  if (FCol > FFixedCols) FSiteBoxValue = FCol - FFixedCols + 1;
  Changed();
}

TSeqExplorerCore::TScrollSetup TSeqExplorerCore::HorizScroll() const {
  TScrollSetup bar;
  bar.Visible = FFixedCols + FVisibleCols < FColCount;
  bar.LargeChange = std::max(1, FVisibleCols);
  bar.Page = FFixedCols + FVisibleCols >= FColCount ? 1 : std::max(1, FVisibleCols - 1);
  bar.Min = FFixedCols;
  // The largest left column still fills the page: with 100 columns and 20 visible it is 80, which
  // shows 80 to 99. It is never less than Min, even when everything fits.
  bar.Max = std::max(FFixedCols, FColCount - FVisibleCols);
  bar.Position = FLeftCol;
  return bar;
}

// Works as HorizScroll does, with the header row in place of the fixed columns: 51 rows with 10
// visible scroll as far as row 41.
TSeqExplorerCore::TScrollSetup TSeqExplorerCore::VertScroll() const {
  TScrollSetup bar;
  bar.Visible = 1 + FVisibleRows < FRowCount;
  bar.LargeChange = std::max(1, FVisibleRows);
  bar.Page = 1 + FVisibleRows >= FRowCount ? 1 : std::max(1, FVisibleRows - 1);
  bar.Min = 1;
  bar.Max = std::max(1, FRowCount - FVisibleRows);
  bar.Position = FTopRow;
  return bar;
}

// ---- Clicks on rows, kept as the taxa they were made on ----

TOtuInfo* TSeqExplorerCore::TaxonAtRow(int32_t ARow) const {
  const TD_InputSeqData* d = Data();
  return d ? d->GetOtuInfoAtRow(ARow - 1) : nullptr;
}

std::vector<TOtuInfo*> TSeqExplorerCore::MarkedTaxa() const {
  std::vector<TOtuInfo*> taxa;
  // A start below 1 means that nothing is marked. The pointers returned belong to the data, so a
  // caller that keeps them for later must check them with HoldsTaxon.
  if (FView.FNameRangeStart < 1) return taxa;
  for (int32_t r = FView.FNameRangeStart; r <= FView.FNameRangeEnd; ++r)
    if (TOtuInfo* info = TaxonAtRow(r)) taxa.push_back(info);
  return taxa;
}

// Searches by address without following Taxon, so it may be called with a pointer to a taxon that
// has been removed. Put-off edits rely on this before they touch their taxa.
bool TSeqExplorerCore::HoldsTaxon(const TOtuInfo* Taxon) const {
  const TD_InputSeqData* d = Data();
  if (!Taxon || !d || !d->GetOtuInfos()) return false;
  const auto& items = d->GetOtuInfos()->Items();
  return std::any_of(items.begin(), items.end(), [Taxon](const auto& Info) { return Info.get() == Taxon; });
}

// Returns 0, the header's row, for a taxon that is null or not shown, so callers must test for a
// row below 1.
int32_t TSeqExplorerCore::RowOfTaxon(const TOtuInfo* Taxon) const {
  if (!Taxon) return 0;
  for (int32_t r = 1; r < FRowCount; ++r)
    if (TaxonAtRow(r) == Taxon) return r;
  return 0;
}

void TSeqExplorerCore::NamesHeaderCheckClick() { KeepOnlyOrSelectAll(TaxonAtRow(1)); }

void TSeqExplorerCore::KeepOnlyOrSelectAll(TOtuInfo* First) {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  if (FView.ShowsSelectedTaxaOnly()) {
    Dialogs().MessageDlg(MsgSelectAllNotAvailable, TMsgDlgType::mtWarning, {mbOK}, 0);
    return;
  }
  if (!EditNowOrLater([this, First] { KeepOnlyOrSelectAll(First); })) return;
  FView.FNamesHeaderCheckPressed = false;
  TAllOtuInfo& taxa = *d->GetOtuInfos();
  // Both counts are read before the loop below changes any IsUsed flag; the loop depends on the
  // state at the start.
  const bool allSelected = taxa.GetNoOfSelOtus() == taxa.GetNoOfOtus();
  // With every taxon selected, all but the one shown first at the click are unselected.
  const TOtuInfo* kept = HoldsTaxon(First) ? First : TaxonAtRow(1);
  const int32_t rows = FRowCount - 1;
  for (int32_t r = 0; r < rows; ++r)
    if (TOtuInfo* info = d->GetOtuInfoAtRow(r)) info->IsUsed = allSelected ? info == kept : true;
  // The mark is up while ApplyUpdate runs and comes down after it; left up, it would make
  // EditGroups apply the same change again.
  taxa.IsDirty = true;
  ApplyUpdate();
  taxa.IsDirty = false;
}

void TSeqExplorerCore::HeaderClick(int32_t ACol) {
  TD_InputSeqData* d = Data();
  TCol* col = FColList.GetVisibleCol(ACol);
  if (!d || !col || !d->GetOtuInfos()) return;
  if (col->HeaderPressed) {
    // The edit may be put off only before SwapSort: the repeated call runs the method from its
    // start and would otherwise swap the order twice.
    if (!EditNowOrLater([this, ACol] { HeaderClick(ACol); })) return;
    col->SwapSort();
    TAllOtuInfo& taxa = *d->GetOtuInfos();
    // Read after the swap, so this is the new direction and not the one shown at the click.
    const bool ascending = col->SortOrder == soAscending;
    if (col->Name == "Name" && FView.DispTaxaNames) {
      ascending ? taxa.SortByTaxaNameAsc() : taxa.SortByTaxaNameDes();
    } else if (col->Name == "Group" && FView.DispGroupNames) {
      ascending ? taxa.SortByGroupNameAsc() : taxa.SortByGroupNameDes();
    }
    for (int32_t c = 0; c < FColList.GetVisibleCount(); ++c)
      if (TCol* other = FColList.GetVisibleCol(c); other && other != col) other->SortOrder = soNone;
    RebuildDisplayOrder();
  }
  // Every header is released whether or not a sort took place, so a press on one header cannot
  // turn a later click into a sort.
  for (int32_t c = 0; c < FColList.GetVisibleCount(); ++c)
    if (TCol* other = FColList.GetVisibleCol(c)) other->HeaderPressed = false;
  Changed();
}

void TSeqExplorerCore::TaxonCheckClick(int32_t ARow) { ToggleTaxonUsed(TaxonAtRow(ARow)); }

void TSeqExplorerCore::ToggleTaxonUsed(TOtuInfo* Taxon) {
  TD_InputSeqData* d = Data();
  if (!HoldsTaxon(Taxon)) return;
  TAllOtuInfo& taxa = *d->GetOtuInfos();
  // The last taxon in use cannot be unselected. The test runs again when the edit was put off,
  // since other edits may have changed the count by then.
  if (taxa.GetNoOfSelOtus() == 1 && Taxon->IsUsed) {
    Dialogs().MessageDlg(MsgCannotUnselectAll, TMsgDlgType::mtInformation, {mbOK}, 0);
    return;
  }
  if (!EditNowOrLater([this, Taxon] { ToggleTaxonUsed(Taxon); })) return;
  Taxon->IsUsed = !Taxon->IsUsed;
  taxa.IsDirty = true;
  HighlightSitesClick(TSeqHighlightKind::None);
  ApplyUpdate();
  taxa.IsDirty = false;
}

void TSeqExplorerCore::FixedCellClick(int32_t ARow, bool Shift) {
  if (ARow < 1) return;
  // A plain click on the first marked row clears the whole range, even one of several rows.
  if (!Shift && ARow == FView.FNameRangeStart) {
    FView.ClearNameRange();
  } else if (Shift) {
    // Shift with nothing marked extends from row 1. From a mark on row 5, Shift on 8 gives 5 to 8,
    // then Shift on 3 gives 3 to 8, and Shift on 6 cuts that to 3 to 6.
    if (FView.FNameRangeStart < 1) FView.FNameRangeStart = 1;
    if (ARow < FView.FNameRangeStart) {
      FView.FNameRangeEnd = std::max(FView.FNameRangeEnd, FView.FNameRangeStart);
      FView.FNameRangeStart = ARow;
    } else {
      FView.FNameRangeEnd = ARow;
    }
  } else {
    FView.FNameRangeStart = FView.FNameRangeEnd = ARow;
  }
  Changed();
}

void TSeqExplorerCore::RightClickRow(int32_t ARow) {
  // A right click inside the marked range keeps it, so the menu acts on all its rows; outside it,
  // only the clicked row becomes marked.
  if (ARow >= 1 && !FView.RowInHighlightRange(ARow)) FView.FNameRangeStart = FView.FNameRangeEnd = ARow;
  Changed();
}

// False means that one of the first two columns was dragged to no more than the width of the check
// box. The width is then left as it was, and HideFixedCol takes the same two columns.
bool TSeqExplorerCore::ResizeFixedCol(int32_t ACol, int32_t NewWidth) {
  TCol* col = FColList.GetVisibleCol(ACol);
  if (!col) return true;
  if (NewWidth > Host().CheckBoxWidth()) {
    col->SetWidth(NewWidth);
    FView.ViewChanged = true;
    // The size is the same as before; the call is repeated because a changed fixed column leaves a
    // different width for the sites.
    SetViewport(FViewportWidth, FViewportHeight);
    Changed();
    return true;
  }
  // Only the names and group columns can be hidden this way.
  return ACol > 1;
}

void TSeqExplorerCore::HideFixedCol(int32_t ACol) {
  // The toggles are reached only while the column is shown, so this can hide a column but not
  // bring it back.
  if (ACol == 0 && FView.DispTaxaNames) ToggleShowNames();
  if (ACol == 1 && FView.DispGroupNames) ToggleShowGroupNames();
}

void TSeqExplorerCore::MoveRow(int32_t From, int32_t To) {
  TD_InputSeqData* d = Data();
  // Row 0 is refused at both ends, as the header can neither be dragged nor be a place to drop on.
  if (!d || !d->GetOtuInfos() || From == To || From < 1 || To < 1 || From >= FRowCount || To >= FRowCount) return;
  MoveTaxonToRow(TaxonAtRow(From), To);
}

void TSeqExplorerCore::MoveTaxonToRow(TOtuInfo* Taxon, int32_t To) {
  TD_InputSeqData* d = Data();
  if (!HoldsTaxon(Taxon)) return;
  if (!EditNowOrLater([this, Taxon, To] { MoveTaxonToRow(Taxon, To); })) return;
  // The dragged taxon goes to the row it was dropped on, wherever earlier edits have put it.
  const int32_t from = RowOfTaxon(Taxon);
  // There may be fewer rows now than when the taxon was dropped, so the target is cut to the last
  // row.
  const int32_t to = std::min(To, FRowCount - 1);
  if (from < 1 || to < 1 || from == to) return;
  // Takes the grid rows of the move and comes before the order changes, while both numbers still
  // refer to the old display.
  d->UpdateSearchResults(from, to);
  const TLongintList* order = d->GetDispTaxaList();
  // The display list turns shown rows into taxon positions, which differ once some taxa are
  // hidden. If rows 1 to 3 show the taxa 0, 2 and 5, dragging row 3 to row 1 moves 5 to 0. Both
  // are read before the list is rebuilt.
  d->GetOtuInfos()->Move(order->Get(from - 1), order->Get(to - 1));
  RebuildDisplayOrder();
  FView.ViewChanged = true;
  Changed();
}

}  // namespace zova
