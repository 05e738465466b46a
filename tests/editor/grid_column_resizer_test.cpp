/*
 * Checks how column widths are worked out from sample texts and how the last column takes up the
 * remaining room. The resizer reaches the grid only through an interface, so a fake with fixed
 * metrics stands in for a real one and the expected widths can be computed by hand.
 */
#include "editor/grid_column_resizer.h"

#include <gtest/gtest.h>

#include "common/string_list.h"

namespace zova {
namespace {

// A grid whose font is 10 pixels per character.
class TFakeGrid : public IResizableGrid {
 public:
  // Columns start 64 wide, which lets a test recognise columns that were never resized.
  TFakeGrid(int32_t Cols, int32_t Width) : Widths(static_cast<size_t>(Cols), 64), Client(Width) {}
  int32_t ColCount() const override { return static_cast<int32_t>(Widths.size()); }
  int32_t ColWidth(int32_t C) const override { return Widths[static_cast<size_t>(C)]; }
  void SetColWidth(int32_t C, int32_t W) override { Widths[static_cast<size_t>(C)] = W; }
  int32_t ClientWidth() const override { return Client; }
  int32_t TextWidth(const std::string& T) const override { return static_cast<int32_t>(T.size()) * 10; }
  void Invalidate() override { ++Repaints; }
  std::vector<int32_t> Widths;
  int32_t Client;
  int Repaints = 0;
};

TEST(GridColumnResizer, WidthsFromTextsAndTheLastColumnFillsTheRoom) {
  TGridColumnResizer resizer;
  TFakeGrid grid(3, 400);
  // Empty text: the minimum 24; a 100-pixel text: 100 + 2 x 8 = 116.
  resizer.ResizeGridColumns(grid, TStringList{"", "abcdefghij", "ab"});
  // The resizer keeps the widths the texts ask for, 20 + 16 = 36 for the last, while the grid's
  // last column is stretched to 260.
  EXPECT_EQ(resizer.ColumnWidths(), (std::vector<int32_t>{24, 116, 36}));
  EXPECT_EQ(grid.Widths, (std::vector<int32_t>{24, 116, 400 - 24 - 116}));
  EXPECT_GE(grid.Repaints, 1);
  // Wider than the grid: left as they are.
  TFakeGrid narrow(2, 50);
  resizer.ResizeGridColumns(narrow, TStringList{"abcdefghij", "abcdefghij"});
  EXPECT_EQ(narrow.Widths, (std::vector<int32_t>{116, 116}));
  // A text per column is required.
  TFakeGrid other(2, 300);
  resizer.ResizeGridColumns(other, TStringList{"a"});
  EXPECT_EQ(other.Widths, (std::vector<int32_t>{64, 64}));
}

TEST(GridColumnResizer, BestFitShrinksTheLastColumnDownToItsText) {
  TGridColumnResizer resizer;
  TFakeGrid grid(2, 200);
  grid.Widths = {100, 150};
  // 100 + 150 exceeds the target of 200 by 50, and 150 - 50 = 100 still holds the 50-pixel text.
  resizer.AdjustLastColumnToBestFit(grid, "abcde", 200);  // overflow 50
  EXPECT_EQ(grid.Widths[1], 100);
  grid.Widths = {100, 150};
  // Taking off 50 would leave 100, but fourteen characters need 140. The 16 pixels of padding are
  // not added here.
  resizer.AdjustLastColumnToBestFit(grid, "abcdefghijklmn", 200);  // not below 140
  EXPECT_EQ(grid.Widths[1], 140);
  grid.Widths = {50, 50};
  // The columns sum to 100, below 150. The last one grows to 200 - 50 = 150, measured by the
  // client width and not by the target.
  resizer.AdjustLastColumnToBestFit(grid, "x", 150);  // below the target: fills the grid
  EXPECT_EQ(grid.Widths[1], 150);
  grid.Widths = {100, 100};
  // The sum equals the target, so nothing changes.
  resizer.AdjustLastColumnToBestFit(grid, "x", 200);
  EXPECT_EQ(grid.Widths[1], 100);
  EXPECT_EQ(resizer.SumColumnWidths(grid), 200);
}

}  // namespace
}  // namespace zova
