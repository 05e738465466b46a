/*
 * Computes column widths from one text per column and writes them to a grid reached through an
 * interface. A resize binds the grid and the texts to the object, computes all widths into a
 * vector, copies them to the grid and then stretches the last column over the free room. The
 * helpers without a grid parameter read the bound grid, so outside a resize they see no columns.
 */
#include "editor/grid_column_resizer.h"

#include <algorithm>

#include "common/string_list.h"

namespace zova {

namespace {
// Holds the grid and contents for one operation and forgets them after it.
class THeldGrid {
 public:
  // FSlot refers to the resizer's own grid pointer, so the destructor clears it on every way out,
  // exceptions included.
  THeldGrid(IResizableGrid*& Slot, IResizableGrid& Grid) : FSlot(Slot) { FSlot = &Grid; }
  ~THeldGrid() { FSlot = nullptr; }
  THeldGrid(const THeldGrid&) = delete;
  THeldGrid& operator=(const THeldGrid&) = delete;

 private:
  IResizableGrid*& FSlot;
};
}  // namespace

int32_t TGridColumnResizer::ColumnCount() const { return FGrid ? FGrid->ColCount() : 0; }

int32_t TGridColumnResizer::TextWidth(const std::string& Text) const { return FGrid ? FGrid->TextWidth(Text) : 0; }

bool TGridColumnResizer::CellContentsAreValid() const {
  return ColumnCount() > 0 && FCellContents && FCellContents->Count() == ColumnCount();
}

void TGridColumnResizer::CalculateNewColumnWidths() {
  // Starts at the minimum for every column, so ColumnWidths has one entry per column even when the
  // texts don't fit the grid and nothing is applied.
  FColumnWidths.assign(static_cast<size_t>(std::max(ColumnCount(), 0)), FMinColumnWidth);
  if (!CellContentsAreValid()) return;
  // With padding 8 and minimum 24, a text of 50 pixels gives 66, and one of 5 gives 21, raised to
  // 24.
  for (int32_t i = 0; i < ColumnCount(); ++i)
    FColumnWidths[static_cast<size_t>(i)] =
        std::max(TextWidth((*FCellContents)[i]) + 2 * FCellPadding, FMinColumnWidth);
}

void TGridColumnResizer::UpdateGridColumnWidths() {
  if (!FGrid) return;
  for (int32_t i = 0; i < ColumnCount() && i < static_cast<int32_t>(FColumnWidths.size()); ++i)
    FGrid->SetColWidth(i, FColumnWidths[static_cast<size_t>(i)]);
}

void TGridColumnResizer::ResizeGridColumns(IResizableGrid& Grid, const TStringList& CellContents) {
  THeldGrid held(FGrid, Grid);
  FCellContents = &CellContents;
  CalculateNewColumnWidths();
  if (CellContentsAreValid()) {
    UpdateGridColumnWidths();
    // Must follow the update, because the gap is measured from the widths already set on the grid.
    AdjustLastColumnWidthIfNeeded(Grid);
  }
  FCellContents = nullptr;
}

int32_t TGridColumnResizer::SumColumnWidths(const IResizableGrid& Grid) const {
  int32_t sum = 0;
  for (int32_t i = 0; i < Grid.ColCount(); ++i) sum += Grid.ColWidth(i);
  return sum;
}

void TGridColumnResizer::AdjustLastColumnWidthIfNeeded(IResizableGrid& Grid) {
  const int32_t n = Grid.ColCount();
  if (n <= 0) return;
  const int32_t gap = Grid.ClientWidth() - SumColumnWidths(Grid);
  if (gap > 0) Grid.SetColWidth(n - 1, Grid.ColWidth(n - 1) + gap);
  Grid.Invalidate();
}

void TGridColumnResizer::AdjustLastColumnToBestFit(IResizableGrid& Grid, const std::string& Text, int32_t Target) {
  const int32_t n = Grid.ColCount();
  if (n <= 0) return;
  const int32_t sum = SumColumnWidths(Grid);
  if (sum < Target) {
    AdjustLastColumnWidthIfNeeded(Grid);
    return;
  }
  if (sum > Target) {
    const int32_t overflow = sum - Target;
    // Columns of 320 for a target of 300 ask a last column of 50 to shrink to 30; if Text needs 40
    // it stops there, and the total stays above the target.
    Grid.SetColWidth(n - 1, std::max(Grid.ColWidth(n - 1) - overflow, Grid.TextWidth(Text)));
  }
  Grid.Invalidate();
}

}  // namespace zova
