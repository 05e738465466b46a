#pragma once
// TGridColumnResizer: sets the column widths of a drawn grid from one
// representative text per column (its longest entry or its header), and
// widens or fits the last column to the grid. The grid is reached through
// IResizableGrid, which the windows implement over their table views, so the
// arithmetic is tested without one. Widths are pixels; columns count from 0.
// The grid is held only during an operation. Not thread safe.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

class TStringList;

class IResizableGrid {
 public:
  virtual ~IResizableGrid() = default;
  virtual int32_t ColCount() const = 0;
  virtual int32_t ColWidth(int32_t Col) const = 0;
  virtual void SetColWidth(int32_t Col, int32_t Width) = 0;
  // The width the columns may fill.
  virtual int32_t ClientWidth() const = 0;
  // Pixel width of Text in the grid's font.
  virtual int32_t TextWidth(const std::string& Text) const = 0;
  virtual void Invalidate() {}
};

class TGridColumnResizer {
 public:
  TGridColumnResizer() = default;
  virtual ~TGridColumnResizer() = default;

  void SetCellPadding(int32_t Value) { FCellPadding = Value; }
  int32_t CellPadding() const { return FCellPadding; }
  int32_t MinColumnWidth() const { return FMinColumnWidth; }
  void SetMinColumnWidth(int32_t Value) { FMinColumnWidth = Value; }

  // The column count of the grid held, 0 without one.
  virtual int32_t ColumnCount() const;
  // Pixel width of Text on the grid held, 0 without one.
  virtual int32_t TextWidth(const std::string& Text) const;
  // Columns exist and one content text is given per column.
  bool CellContentsAreValid() const;
  // Each column: max(text width + 2 x padding, minimum width); then the last
  // column takes up any room left (AdjustLastColumnWidthIfNeeded). The
  // caller gives exactly one text per column; a different count changes
  // nothing.
  virtual void ResizeGridColumns(IResizableGrid& Grid, const TStringList& CellContents);
  // Sum of the grid's column widths (0 without columns).
  virtual int32_t SumColumnWidths(const IResizableGrid& Grid) const;
  // When the columns leave room in the grid, the last column grows by it.
  virtual void AdjustLastColumnWidthIfNeeded(IResizableGrid& Grid);
  // Fits the columns to Target: below it, as AdjustLastColumnWidthIfNeeded;
  // above it the last column shrinks by the overflow, but not below the
  // width of Text.
  virtual void AdjustLastColumnToBestFit(IResizableGrid& Grid, const std::string& Text, int32_t Target);
  // The widths computed by the last ResizeGridColumns.
  const std::vector<int32_t>& ColumnWidths() const { return FColumnWidths; }

 protected:
  virtual void CalculateNewColumnWidths();
  virtual void UpdateGridColumnWidths();

 private:
  IResizableGrid* FGrid = nullptr;
  const TStringList* FCellContents = nullptr;
  int32_t FMinColumnWidth = 24;
  int32_t FCellPadding = 8;
  std::vector<int32_t> FColumnWidths;
};

}  // namespace zova
