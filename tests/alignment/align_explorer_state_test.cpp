// The grid commands of the explorer's keys and its motif search over rows,
// headless on a real grid.
#include "alignment/align_explorer_state.h"

#include <gtest/gtest.h>

#include "alignment/align_grid.h"
#include "data/sequence_list.h"

namespace zova {
namespace {

void Fill(TAlignGrid& G, const std::vector<std::string>& Rows) {
  if (G.ColList().GetCount() == 0) G.ColList().Add("Species/Abbrv");
  TSequenceList list;
  list.IsDNA = true;
  for (size_t i = 0; i < Rows.size(); ++i) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = "s" + std::to_string(i);
    seq->SetSeqData(Rows[i]);
    list.Add(std::move(seq));
  }
  G.SetSeqData(list);
  G.VisibleColCount = 10;
  G.VisibleRowCount = 2;
}

TEST(AlignExplorerKeys, WholeColumnsMoveAndPage) {
  TAlignGrid g;
  Fill(g, {std::string(100, 'A'), std::string(100, 'C'), std::string(100, 'G')});
  const int32_t c50 = g.SiteIndexToColumn(50);
  g.SetCursor(c50, 1);
  g.SelectSiteAt(c50);
  ASSERT_TRUE(g.SiteSelected());
  RunAlignKeyCommand(g, TAlignKeyCmd::ShiftColumnsRight);
  EXPECT_EQ(g.Selection().Left, c50 + 1);
  EXPECT_EQ(g.Selection().Right, c50 + 1);
  // Ctrl+Right: a page on, and the view follows.
  RunAlignKeyCommand(g, TAlignKeyCmd::PageColumnsRight);
  EXPECT_EQ(g.Selection().Left, c50 + 11);
  EXPECT_GE(g.Selection().Left, g.LeftCol());
  EXPECT_LT(g.Selection().Left, g.LeftCol() + g.VisibleColCount);
  // Ctrl+Left past the start stops at the first site.
  for (int i = 0; i < 20; ++i) RunAlignKeyCommand(g, TAlignKeyCmd::PageColumnsLeft);
  EXPECT_EQ(g.Selection().Left, g.SiteIndexToColumn(1));
  EXPECT_EQ(g.LeftCol(), g.FixedCols());
}

TEST(AlignExplorerKeys, WholeRowsMoveDown) {
  TAlignGrid g;
  Fill(g, {"AAA", "CCC", "GGG", "TTT"});
  g.SelectSequenceAt(0);
  RunAlignKeyCommand(g, TAlignKeyCmd::ShiftRowsDown);
  EXPECT_EQ(g.Selection().Top, g.FixedRows() + 1);
  // The view follows when the selection leaves it (two rows visible).
  RunAlignKeyCommand(g, TAlignKeyCmd::ShiftRowsDown);
  RunAlignKeyCommand(g, TAlignKeyCmd::ShiftRowsDown);
  EXPECT_EQ(g.Selection().Bottom, g.FixedRows() + 3);
  EXPECT_LE(g.TopRow(), g.Selection().Bottom);
  EXPECT_GT(g.TopRow() + g.VisibleRowCount, g.Selection().Bottom);
  // No row below the last.
  RunAlignKeyCommand(g, TAlignKeyCmd::ShiftRowsDown);
  EXPECT_EQ(g.Selection().Bottom, g.FixedRows() + 3);
}

TEST(AlignExplorerKeys, BackspaceDeletesTheCharacterBeforeTheCursor) {
  TAlignGrid g;
  Fill(g, {"AC-GT", "ACGGT"});
  g.SetCursor(g.SiteIndexToColumn(4), g.FixedRows());
  g.ClearSelection();
  RunAlignKeyCommand(g, TAlignKeyCmd::BackspaceDelete);
  EXPECT_EQ(g.RowText(0), "ACGT");
  EXPECT_EQ(g.Col(), g.SiteIndexToColumn(3));
  g.Undo();
  EXPECT_EQ(g.RowText(0), "AC-GT");
}

TEST(AlignExplorerFind, SearchesFollowingRowsAndWrap) {
  TAlignGrid g;
  Fill(g, {"TTGACTT", "AAAAAAA", "CCGACCC"});
  g.SetSearchBox("GAC");
  // From the last row: its hit first.
  g.SetCursor(g.SiteIndexToColumn(1), g.FixedRows() + 2);
  ASSERT_TRUE(AlignFindInRows(g, TAlignFindKind::First));
  EXPECT_EQ(g.Row(), g.FixedRows() + 2);
  // Next from there: no row below holds it, and Next does not wrap.
  EXPECT_FALSE(AlignFindInRows(g, TAlignFindKind::Next));
  EXPECT_EQ(g.Row(), g.FixedRows() + 2);
  // Find from the middle row: the following row comes first.
  g.SetCursor(g.SiteIndexToColumn(1), g.FixedRows() + 1);
  g.ClearSelection();
  ASSERT_TRUE(AlignFindInRows(g, TAlignFindKind::First));
  EXPECT_EQ(g.Row(), g.FixedRows() + 2);
  // A motif only the first row holds: Find from the last row wraps to it.
  g.SetSearchBox("TTG");
  g.SetCursor(g.SiteIndexToColumn(1), g.FixedRows() + 2);
  g.ClearSelection();
  ASSERT_TRUE(AlignFindInRows(g, TAlignFindKind::First));
  EXPECT_EQ(g.Row(), g.FixedRows());
  g.SetSearchBox("GAC");
  g.SetCursor(g.SiteIndexToColumn(1), g.FixedRows() + 2);
  ASSERT_TRUE(AlignFindInRows(g, TAlignFindKind::First));
  // Previous from the third row's hit reaches the first row.
  ASSERT_TRUE(AlignFindInRows(g, TAlignFindKind::Previous));
  EXPECT_EQ(g.Row(), g.FixedRows());
  EXPECT_EQ(g.Selection().Left, g.SiteIndexToColumn(3));
  // A motif no row holds: the cursor stays.
  g.SetSearchBox("TTTT");
  const int32_t col = g.Col(), row = g.Row();
  EXPECT_FALSE(AlignFindInRows(g, TAlignFindKind::First));
  EXPECT_EQ(g.Col(), col);
  EXPECT_EQ(g.Row(), row);
}

}  // namespace
}  // namespace zova
