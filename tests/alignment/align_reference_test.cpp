// The grid against independent references: Biopython's translation and
// reverse complement, and Python re over gap-stripped rows for motif hits
// (tests/fixtures/alignment/make_alignment_fixtures.py made the files).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alignment/align_grid.h"
#include "alignment/align_motif.h"
#include "common/genetic_codes.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

std::vector<std::vector<std::string>> ReadTsv(const std::string& Name) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/alignment/" + Name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) fields.push_back(f);
    // Reading up to the separator yields no field after a final tab. A line of two fields and a
    // closing tab would give 2 fields, and this adds the empty third one.
    if (line.back() == '\t') fields.emplace_back();
    rows.push_back(fields);
  }
  return rows;
}

// Returns without waiting for the header, so a test that needs it settled calls WaitForHeader
// itself.
std::unique_ptr<TAlignGrid> OneRowGrid(const std::string& Row) {
  auto grid = std::make_unique<TAlignGrid>();
  TSequenceList list;
  auto seq = std::make_unique<TSequence>();
  seq->SeqName = "r";
  seq->RawData = Row;
  list.Add(std::move(seq));
  grid->SetSeqData(list);
  return grid;
}

// Every code of the shipped code-table file translates the 64 codons as Biopython does.
TEST(AlignReference, TranslationMatchesBiopythonForEveryCode) {
  const auto rows = ReadTsv("translation.tsv");
  const std::string file = std::string(ZOVA_SOURCE_DIR) + "/Private/Ini/ZCodetables.ini";
  // The reference file needs one line per code table, in the same order, since both are read with
  // the same index.
  ASSERT_EQ(static_cast<int32_t>(rows.size()), GetNoOfDefaultCodeTables(file));
  // Holds the 64 codons in the order TTT, TTC, TTA, TTG, TCT and so on, 192 bases in one row. The
  // translated row therefore compares as one text with the 64 residues in the third field.
  std::string codons;
  for (char a : std::string("TCAG"))
    for (char b : std::string("TCAG"))
      for (char c : std::string("TCAG")) codons += {a, b, c};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i][0]);
    ASSERT_EQ(GetDefaultCodeTableName(static_cast<int32_t>(i), file), rows[i][0]);
    auto grid = OneRowGrid(codons);
    // The table has to be set before Translate, which reads it for the residues.
    grid->CodeTable = GetDefaultCodeTable(static_cast<int32_t>(i), file);
    grid->Translate();
    EXPECT_EQ(grid->RowText(0), rows[i][2]);
    // Lower case and U translate alike.
    std::string rna = codons;
    // T becomes u and the other bases their lower case letter, so one row tests both variations
    // together.
    for (char& ch : rna) ch = ch == 'T' ? 'u' : static_cast<char>(ch - 'A' + 'a');
    auto lower = OneRowGrid(rna);
    lower->CodeTable = grid->CodeTable;
    lower->Translate();
    EXPECT_EQ(lower->RowText(0), rows[i][2]);
  }
}

TEST(AlignReference, ReverseComplementMatchesBiopythonAndUndoes) {
  const auto rows = ReadTsv("revcomp.tsv");
  // Guards against an empty or truncated reference file, with which the loops below would pass
  // without comparing anything.
  ASSERT_GT(rows.size(), 10u);
  auto grid = std::make_unique<TAlignGrid>();
  TSequenceList list;
  for (const auto& r : rows) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = "r";
    seq->RawData = r[0];
    list.Add(std::move(seq));
  }
  grid->SetSeqData(list);
  grid->SelectAll();
  // Turns the selection of all sites into one of whole sequences.
  grid->SelectSequence();
  ASSERT_TRUE(grid->SequenceSelected());
  grid->ReverseCompliment();
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(grid->RowText(static_cast<int32_t>(i)), rows[i][1]) << i;
  // One record covers the whole set of rows, not one for each row.
  EXPECT_EQ(grid->UndoList().Count(), 1);
  grid->Undo();
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(grid->RowText(static_cast<int32_t>(i)), rows[i][0]) << i;
  grid->WaitForHeader();
}

TEST(AlignReference, ReverseAndComplementOfLowerCaseAndUUndoExactly) {
  // Mixes both cases, U, a gap, an unknown and an ambiguity code, which swapping the letters back
  // could not restore exactly.
  auto grid = OneRowGrid("acgUU-nX?rA");
  grid->SelectSequenceAt(0);
  for (auto op : {&TAlignGrid::ReverseCompliment, &TAlignGrid::ReverseSelection, &TAlignGrid::ComplimentSelection}) {
    grid->SetSelection({grid->SiteIndexToColumn(2), 1, grid->SiteIndexToColumn(9), 1});
    // The full reverse complement is tested on the whole sequence, so it replaces the block of
    // sites 2 to 9 that the other two operations use.
    if (op == &TAlignGrid::ReverseCompliment) grid->SelectSequenceAt(0);
    (grid.get()->*op)();
    // Makes sure that the operation changed the row; otherwise the check after Undo would prove
    // nothing.
    EXPECT_NE(grid->RowText(0), "acgUU-nX?rA");
    grid->Undo();
    EXPECT_EQ(grid->RowText(0), "acgUU-nX?rA");
  }
  grid->SetSelection({grid->SiteIndexToColumn(2), 1, grid->SiteIndexToColumn(4), 1});
  grid->ReverseSelection();
  // Sites 2 to 4 held c, g, U and now read U, G, C. The reversed letters come out in upper case,
  // so reversing once more would not give back the old text.
  EXPECT_EQ(grid->RowText(0), "aUGCU-nX?rA");
  grid->WaitForHeader();
}

TEST(AlignReference, MotifHitsMatchPythonReOverGapStrippedRows) {
  const auto rows = ReadTsv("motifs.tsv");
  ASSERT_GT(rows.size(), 20u);
  for (const auto& r : rows) {
    const std::string& motif = r[0];
    const std::string& row = r[1];
    std::string hits;
    // Continuing one site after the last hit also finds overlapping hits, and a result of 0 ends
    // the loop.
    for (int32_t h = MotifFindFrom(motif, row, 1, true, false); h > 0; h = MotifFindFrom(motif, row, h + 1, true, false))
      hits += (hits.empty() ? "" : ",") + std::to_string(h);
    EXPECT_EQ(hits, r.size() > 2 ? r[2] : "") << motif << " in " << row;
    // Backwards from the end finds the last hit.
    const int32_t last = MotifFindBackFrom(motif, row, static_cast<int32_t>(row.size()), true, false);
    // The last hit is what follows the final comma: 7 for "3,7". A single hit has no comma and is
    // read from the start, and an empty list stands for 0.
    const auto comma = hits.rfind(',');
    EXPECT_EQ(last, hits.empty() ? 0 : std::stoi(hits.substr(comma == std::string::npos ? 0 : comma + 1)));
  }
}

TEST(AlignReference, MotifRulesOfTheTable) {
  struct Case {
    const char* Motif;
    const char* Text;
    bool IsDNA;
    bool Match;
  };
  // R accepts A or G, and Y accepts C, T or U, so AC matches RY and CA does not. N and X in the
  // motif accept a gap or an unknown too, but it works one way: an X in the text does not satisfy
  // an A in the motif.
  const Case cases[] = {{"RY", "AC", true, true},  {"RY", "GT", true, true},   {"RY", "GU", true, true},
                        {"RY", "CA", true, false}, {"N", "-", true, true},     {"N", "?", true, true},
                        {"WXW", "WAW", false, true}, {"WXW", "W-W", false, true}, {"WAW", "WXW", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(MotifMatchesAt(c.Motif, c.Text, c.IsDNA), c.Match) << c.Motif << " " << c.Text;
  }
  // The search passes over gaps, so W-AW is read as WAW, and the hit is given by its site in the
  // row with gaps.
  EXPECT_EQ(MotifFindFrom("WXW", "W-AW", 1, false, false), 1);
  EXPECT_EQ(MotifFindFrom("WXW", "W-WA", 1, false, false), 0);  // window WWA
  // Without the gap two residues are left, too few for a motif of three.
  EXPECT_EQ(MotifFindFrom("WXW", "W-W", 1, false, false), 0);
  // The hit runs from site 2 to site 5 and the gap at site 3 lies inside it. In the next check the
  // hit ends at site 4, so the gap at site 5 is outside.
  EXPECT_TRUE(MotifCoversSite("ACG", "TA-CGT", 3, true));
  EXPECT_FALSE(MotifCoversSite("ACG", "TACG-T", 5, true));
}

TEST(AlignReference, FindNextSkipsTheHitUnderTheSelection) {
  auto grid = OneRowGrid("ACGTACGTACGT");
  // The search box drops the blank and turns the letters to upper case before they are used as a
  // motif.
  grid->SetSearchBox("ac gt");
  EXPECT_EQ(grid->SearchBox(), "ACGT");
  grid->SetCursor(grid->SiteIndexToColumn(1), 1);
  ASSERT_TRUE(grid->Find());
  EXPECT_EQ(grid->Selection().Left, grid->SiteIndexToColumn(1));
  EXPECT_EQ(grid->Selection().Right, grid->SiteIndexToColumn(4));
  // The selection still covers sites 1 to 4, so the search has to go on behind its start or it
  // would return the same hit.
  ASSERT_TRUE(grid->FindNext());
  EXPECT_EQ(grid->Selection().Left, grid->SiteIndexToColumn(5));
  ASSERT_TRUE(grid->FindPrev());
  EXPECT_EQ(grid->Selection().Left, grid->SiteIndexToColumn(1));
  // There is no hit before site 1, and the search does not wrap round to the end of the row.
  EXPECT_FALSE(grid->FindPrev());
}

}  // namespace
}  // namespace zova
