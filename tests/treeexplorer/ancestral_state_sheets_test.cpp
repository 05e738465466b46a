// The ancestral-state workbooks on tables made by hand: the most probable
// sequences in blocks of 80 sites with their legends, site numbers and
// colours, and the states of every node at the current site. Apart from the
// tree tests: the table writer's font styles and the tree drawing's share
// their names.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/spreadsheet.h"
#include "scratch_dir.h"
#include "table_writer/excel_write.h"
#include "treeexplorer/ancestral_state_exports.h"

namespace zova {
namespace {

TEST(AncestralStateSheets, MostProbableSequencesIn81SitesMakeTwoBlocks) {
  // Two nodes, 81 sites: node 1 certain, node 2 at 0.49, 0.5 and 0.9 on its
  // first three sites and without an answer at the last.
  TMostProbableRows rows;
  rows.Sites = 81;
  rows.Nodes = 2;
  rows.Label = [](int32_t Node) { return Node == 1 ? std::string("1. A") : std::string("2. (1,3)"); };
  rows.CellsOf = [](int32_t Node, int32_t First, int32_t Last, std::vector<TMostProbableCell>& Cells) {
    Cells.clear();
    for (int32_t s = First; s <= Last; ++s) {
      if (Node == 1) {
        Cells.push_back({'A', 1.0});
        continue;
      }
      const double p = s == 1 ? 0.49 : s == 2 ? 0.5 : s == 3 ? 0.9 : 0.99;
      Cells.push_back(s == 81 ? TMostProbableCell{'-', 0.0} : TMostProbableCell{'C', p});
    }
  };
  std::vector<int32_t> numbers;
  for (int32_t s = 1; s <= 81; ++s) numbers.push_back(100 + s);
  TExcelWrite x("Most Probable Seqs");
  x.SetIsExcelOutput(true);
  MostProbableSequencesSheet(x, rows, numbers);
  const TWorksheet& sheet = *x.Workbook().GetFirstWorksheet();
  // Legend row, then per block: site numbers, two nodes, a separator.
  // Column A's right border reaches past the last block, to the row its layout names.
  ASSERT_GE(sheet.RowCount(), 1u + 2 * 4);
  EXPECT_EQ(sheet.GetCellText(8, 0), " ");
  EXPECT_EQ(sheet.GetCellText(9, 0), "");
  EXPECT_EQ(sheet.GetCellText(0, 0), "Sites with Maximum Probability < 0.9 for any state are shown in yellow");
  EXPECT_EQ(sheet.GetCellFormat(0, 0).FillColor, 0x00FFFFu);
  EXPECT_EQ(sheet.GetCellText(0, 1), "Site");
  EXPECT_EQ(sheet.GetCellFormat(0, 1).FillColor, 0xE2E6A0u);
  ASSERT_EQ(sheet.MergedRanges().size(), 1u);
  EXPECT_EQ(sheet.MergedRanges()[0].Col1, 1u);
  EXPECT_EQ(sheet.MergedRanges()[0].Col2, 81u) << "B to CD";
  EXPECT_EQ(sheet.GetCellText(1, 0), "Sites with Maximum Probability < 0.5 for any state are shown in red");
  EXPECT_EQ(sheet.GetCellFormat(1, 0).FillColor, 0x0000FFu);
  ASSERT_NE(sheet.FindCell(1, 1), nullptr);
  EXPECT_EQ(sheet.FindCell(1, 1)->Number, 101);
  EXPECT_EQ(sheet.FindCell(1, 80)->Number, 180) << "80 site columns in the first block";
  EXPECT_NE(sheet.GetCellFormat(1, 1).Rotation, TTextRotation::trHorizontal);
  EXPECT_EQ(sheet.GetCellText(2, 0), "1. A");
  EXPECT_EQ(sheet.GetCellText(3, 0), "2. (1,3)");
  for (uint32_t col = 1; col <= 4; ++col) EXPECT_EQ(sheet.GetCellText(3, col), "C") << col;
  EXPECT_EQ(sheet.GetCellFormat(3, 1).FillColor, 0x0000FFu) << "0.49 red";
  EXPECT_EQ(sheet.GetCellFormat(3, 2).FillColor, 0x00FFFFu) << "0.5 yellow";
  EXPECT_NE(sheet.GetCellFormat(3, 3).FillColor, 0x00FFFFu) << "0.9 unfilled";
  EXPECT_NE(sheet.GetCellFormat(3, 3).FillColor, 0x0000FFu);
  EXPECT_EQ(sheet.GetCellText(4, 0), " ");
  // The second block: one site, no legend.
  EXPECT_EQ(sheet.GetCellText(5, 0), "");
  EXPECT_EQ(sheet.FindCell(5, 1)->Number, 181);
  EXPECT_EQ(sheet.FindCell(5, 2), nullptr);
  EXPECT_EQ(sheet.GetCellText(7, 1), "-") << "no probability";
  // Column A's right border runs down the blocks; row 2 has a bottom border.
  EXPECT_NE(sheet.GetCellFormat(2, 0).Borders, 0);
  EXPECT_NE(sheet.GetCellFormat(1, 1).Borders, 0);

  // The same rows as text: no legends or site numbers; an empty line parts the blocks.
  rows.LongestTaxonName = 1;
  const TStringList text = MostProbableSequencesText(rows);
  ASSERT_EQ(text.Count(), 6);
  EXPECT_EQ(text[0].substr(0, 7), "1. A:  ") << "label and colon padded to the longest name + 5";
  EXPECT_EQ(text[2], "");
  EXPECT_EQ(text[4], "2. (1,3): -") << "a label longer than the width keeps its length";
}

TEST(AncestralStateSheets, CurrentSiteSheetOfNucleotides) {
  TSiteAncestorTable t;
  t.Likelihood = true;
  t.SiteNumber = 7;
  t.States = {"A", "C", "G", "T"};
  t.Rows.push_back({5, "A", "B", {0.95, 0.00012, 0.04988, 0}, ""});
  t.Rows.push_back({6, "5", "C", {0.123456, 0.876524, 0.00002, 0}, ""});
  TExcelWrite x("Ancestral States");
  x.SetIsExcelOutput(true);
  CurrentSiteAncestorsSheet(x, t);
  const TWorksheet& s = *x.Workbook().GetFirstWorksheet();
  EXPECT_EQ(s.GetCellText(0, 0), "Character State Probabilities for Inferred Ancestral Sequences at Site #7");
  EXPECT_EQ(s.GetCellText(1, 0), "Parent Node");
  EXPECT_EQ(s.GetCellText(1, 3), "Probability");
  EXPECT_EQ(s.GetCellText(2, 3), "A");
  EXPECT_EQ(s.GetCellText(2, 6), "T/U") << "T of nucleotide data";
  ASSERT_NE(s.FindCell(3, 3), nullptr);
  EXPECT_DOUBLE_EQ(s.FindCell(3, 3)->Number, 0.95);
  EXPECT_DOUBLE_EQ(s.FindCell(3, 4)->Number, 0.0001) << "four decimals";
  EXPECT_TRUE(s.FindCell(3, 6) == nullptr || s.FindCell(3, 6)->Content == TCellContent::ccEmpty) << "0 left empty";
  EXPECT_DOUBLE_EQ(s.FindCell(4, 3)->Number, 0.1235);
  EXPECT_TRUE(s.FindCell(4, 5) == nullptr || s.FindCell(4, 5)->Content == TCellContent::ccEmpty)
      << "0.00002 rounds to 0: left empty";
  EXPECT_EQ(s.GetCellFormat(3, 0).FillColor, 0xC3E5EBu) << "odd node numbers shaded";
  EXPECT_NE(s.GetCellFormat(4, 0).FillColor, 0xC3E5EBu);
}

TEST(AncestralStateSheets, PredictedLivingSequenceSheetReadsBack) {
  TLivingSequenceTable t;
  t.TaxonName = "No305";
  t.Likelihood = true;
  t.States = {"A", "C", "G", "T/U"};
  t.Probs = {{0.9, 0.1, 0, 0}, {0, 0, 0.25, 0.75}};
  test::TTempDir dir;
  SavePredictedLivingSequenceSheet(t, dir / "living", EXcsvSave);
  std::ifstream in(dir / "living.csv");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("Predicted Living Sequence for No305", 0), 0u);
  EXPECT_EQ(lines[1].rfind("Site #,Probability", 0), 0u);
  EXPECT_EQ(lines[2], ",A,C,G,T/U");
  EXPECT_EQ(lines[3], "1,0.9,0.1,-,-");
  EXPECT_EQ(lines[4], "2,-,-,0.25,0.75");
}

}  // namespace
}  // namespace zova
