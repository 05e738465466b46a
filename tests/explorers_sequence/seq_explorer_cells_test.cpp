// What the Sequence Data Explorer's cells show: the identical symbol, the
// selection and highlight colours, residue colours, motif marks, names,
// group labels with their sizes, codon brackets, and the summary strip.

#include <gtest/gtest.h>

#include "sde_test_support.h"

namespace zova::test {
namespace {

using SeqExplorerCells = SeqExplorerTest;

std::string RowText(const TSeqExplorerCore& Core, int32_t Row, int32_t Sites) {
  std::string text;
  for (int32_t s = 0; s < Sites; ++s) text += Core.CellLook(Core.FixedCols() + s, Row, false).Text;
  return text;
}

TEST_F(SeqExplorerCells, IdenticalSymbolStandsForTheFirstRowsResidues) {
  OpenRows({"ACG-T?", "ACGATC", "TCG-TA"});
  ASSERT_TRUE(View->UseIdenticalSymbol);
  EXPECT_EQ(RowText(*Core, 0, 6), "ACG-T?");  // the header carries the reference
  EXPECT_EQ(RowText(*Core, 1, 6), "...-.?");  // gaps and missing data stay
  EXPECT_EQ(RowText(*Core, 2, 6), "...A.C");
  EXPECT_EQ(RowText(*Core, 3, 6), "T..-.A");
  Core->ToggleUseIdenticalSymbol();
  EXPECT_EQ(RowText(*Core, 2, 6), "ACGATC");
  EXPECT_EQ(RowText(*Core, 0, 6), "      ");
}

TEST_F(SeqExplorerCells, ColoursFollowSelectionHighlightAndResidues) {
  OpenRows({"AACGTT", "AACGTA", "AACGTA"});
  Core->ToggleColorCells();
  // A "." cell takes the colour of the residue it stands for (A).
  TSeqCellLook look = Core->CellLook(ColOfSite(0), 2, false);
  EXPECT_EQ(look.Text, ".");
  EXPECT_EQ(look.Background, 0x3CC63Cu);
  EXPECT_EQ(look.TextColor, 0x000000u);
  EXPECT_EQ(Core->CellLook(ColOfSite(5), 2, false).Background, 0x3CC63Cu);
  EXPECT_EQ(Core->CellLook(ColOfSite(5), 1, false).Background, 0xF46060u);  // T
  // With a highlight on, colours give way to it.
  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  EXPECT_EQ(Core->CellLook(ColOfSite(5), 2, false).Background, 0xFFFF00u);
  EXPECT_EQ(Core->CellLook(ColOfSite(0), 2, false).Background, 0xFFFFFFu);
  // An unselected taxon stays white with grey text, highlighted or not.
  Taxon(1).IsUsed = false;
  look = Core->CellLook(ColOfSite(5), 2, false);
  EXPECT_EQ(look.Background, 0xFFFFFFu);
  EXPECT_EQ(look.TextColor, 0x808080u);
  // The focused cell is navy with white text.
  look = Core->CellLook(ColOfSite(1), 1, true);
  EXPECT_EQ(look.Background, 0x000080u);
  EXPECT_EQ(look.TextColor, 0xFFFFFFu);
  EXPECT_TRUE(look.FocusRect);
}

TEST_F(SeqExplorerCells, MotifHitsShowInGreenOrFuchsiaWhileThePanelIsOpen) {
  OpenRows({"TTACGTT", "TTTTTTT"});
  Core->ToggleUseIdenticalSymbol();
  View->MotifQuery = "ACG";
  EXPECT_EQ(Core->CellLook(ColOfSite(2), 1, false).Background, 0xFFFFFFu);
  Core->ShowFind(true);
  EXPECT_EQ(Core->CellLook(ColOfSite(2), 1, false).Background, 0x00FF00u);
  EXPECT_EQ(Core->CellLook(ColOfSite(5), 1, false).Background, 0xFFFFFFu);
  // A red highlight shows hits in fuchsia.
  Core->SetHighlightColor(0x0000FF);
  Core->HighlightActionExecute(TSeqHighlightKind::Variable);
  EXPECT_EQ(Core->CellLook(ColOfSite(3), 1, false).Background, 0xFF00FFu);
  // Hidden results are not marked.
  Core->ToggleHideMotifSearchResults();
  EXPECT_EQ(Core->CellLook(ColOfSite(3), 1, false).Background, 0xFF0000u);
}

TEST_F(SeqExplorerCells, NamesGroupsAndMarkedRows) {
  OpenRows({"AC", "AC", "AC", "AC", "AG"});
  for (int i = 0; i < 3; ++i) Taxon(i).SetGpName("g1");
  Taxon(3).SetGpName("g2");
  Core->ResetGroupCounts();
  Core->ToggleShowGroupNames();
  ASSERT_EQ(Core->FixedCols(), 2);
  EXPECT_EQ(Core->CellLook(1, 1, false).Text, "g1 (3 taxa)");
  EXPECT_EQ(Core->CellLook(1, 4, false).Text, "g2 (1 taxon)");
  EXPECT_EQ(Core->CellLook(1, 5, false).Text, "");
  Core->ToggleShowGroupSize();
  EXPECT_EQ(Core->CellLook(1, 1, false).Text, "g1");

  TSeqCellLook names = Core->CellLook(0, 2, false);
  EXPECT_EQ(names.Text, "2. t2");
  EXPECT_TRUE(names.CheckBox && names.Checked);
  EXPECT_EQ(names.Background, TSeqCellLook::FixedColour);
  Core->FixedCellClick(2, false);
  EXPECT_EQ(Core->CellLook(0, 2, false).Background, 0x00FFFFu);
  EXPECT_EQ(Core->CellLook(ColOfSite(0), 2, false).Background, 0x00FFFFu);
  Core->ToggleShowNames();
  EXPECT_EQ(Core->CellLook(0, 2, false).Text, "2. ");
  // The names header's box is ticked while every taxon is selected.
  EXPECT_TRUE(Core->CellLook(0, 0, false).Checked);
  Taxon(4).IsUsed = false;
  EXPECT_FALSE(Core->CellLook(0, 0, false).Checked);
}

TEST_F(SeqExplorerCells, CodonPositionsAreBracketedInTheHeader) {
  OpenCoding({"ATGGCC", "ATGGCA"});
  EXPECT_EQ(Core->CellLook(ColOfSite(0), 0, false).CodonBracket, 1);
  EXPECT_EQ(Core->CellLook(ColOfSite(1), 0, false).CodonBracket, 2);
  EXPECT_EQ(Core->CellLook(ColOfSite(5), 0, false).CodonBracket, 3);
  // GCA codes alanine.
  EXPECT_EQ(Core->CellHint(ColOfSite(4), 2), "A (ALA)");
  EXPECT_TRUE(Core->CellLook(ColOfSite(0), 1, false).DomainBoundary);
  EXPECT_FALSE(Core->CellLook(ColOfSite(1), 1, false).DomainBoundary);
}

// 1,000 sites with one gene over sites 101 to 900: three strip columns 100 : 800 : 100.
TEST_F(SeqExplorerCells, SummaryStripIsProportional) {
  auto data = testing_data::MakeSeqDataOf({std::string(1000, 'A'), std::string(1000, 'C')});
  testing_data::AddDomains(*data, {{100, 899, false, "", "cytb"}});
  Open(std::move(data));
  const std::vector<TBirdColumn> columns = Core->BirdColumns(500);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].Width, 50);
  EXPECT_EQ(columns[1].Width, 400);
  EXPECT_EQ(columns[2].Width, 50);
  EXPECT_TRUE(columns[0].Placeholder);
  EXPECT_EQ(columns[1].GeneText, "cytb");
  EXPECT_EQ(TSeqExplorerCore::BirdHint(0, "cytb"), "Gene: cytb");
  EXPECT_EQ(TSeqExplorerCore::BirdHint(0, ""), "");
  // Clicking near the right end never scrolls past the last column.
  Core->FocusBirdWindowOn(499, 500);
  EXPECT_LE(Core->LeftCol() + Core->VisibleColCount(), Core->ColCount());
  EXPECT_GE(Core->Col(), Core->ColCount() - 3);
  EXPECT_LT(Core->Col(), Core->ColCount());
}

}  // namespace
}  // namespace zova::test
