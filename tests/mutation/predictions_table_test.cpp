// The predictions table: cell texts, the find walk, the clipboard, the
// exports (read back by openpyxl, xlrd and Python's csv module) and the
// detail view's rows.

#include "mutation/predictions_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/string_list.h"
#include "results/workbook_reader.h"
#include "table_writer/excel_write.h"

namespace zova {
namespace {

using test::FindCell;
using test::ReadWithIndependentReader;
using test::TTempDir;

// Makes a row that differs from its neighbours only where a test needs it: the rsID and position
// grow with I, row 2 alone is "Deleterious" and row 3 alone has 777. Those two give the find tests
// a single target each. The SIFT score is missing, so it must show as NA.
TMutationDiagnosis Row(int I) {
  TMutationDiagnosis d;
  d.RsID = "rs" + std::to_string(100 + I);
  d.PeptideID = "NP_000050.2";
  d.MRNAID = "NM_000059.3";
  d.AAPos = 76 + I;
  d.WildAllele = "K";
  d.MutantAllele = "E";
  d.ConsPred = I == 2 ? "Deleterious" : "Neutral";
  d.TarselPred = "Neutral";
  d.TarselPVal = 1.2345e-5;
  d.PolyPhenPred = "benign";
  d.PolyPhenPred_Balanced = "benign";
  d.SiftPred = "tolerated";
  d.SiftPred_Balanced = "tolerated";
  d.TarselScore = 0.98765;
  d.PolyPhenScore = 0.25;
  d.SiftScore = MissingValue;
  d.GranthamDist = 56;
  d.Blosum62 = I == 3 ? 777 : 1;
  return d;
}

// The find targets need enough rows: N must be at least 3 for the "Deleterious" one and at least 4
// for the 777.
std::vector<TMutationDiagnosis> Rows(int N) {
  std::vector<TMutationDiagnosis> r;
  for (int i = 0; i < N; ++i) r.push_back(Row(i));
  return r;
}

// Columns count from 1, and the last argument is the number of decimals for scores. The P value
// ignores it: 1.2345e-5 reads 1.234e-05 here with 7, and again in the detail view with 3. Score
// texts end in two blanks, also for NA.
TEST(PredictionsCells, TextsAlignmentAndPrecision) {
  const TMutationDiagnosis d = Row(0);
  EXPECT_EQ(PredictionsCellText(d, 1, 2), "rs100  ");  // right-aligned: two blanks
  EXPECT_EQ(PredictionsCellText(d, 2, 2), "NP_000050.2");
  EXPECT_EQ(PredictionsCellText(d, 4, 2), "76");
  EXPECT_EQ(PredictionsCellText(d, 9, 7), "1.234e-05");
  EXPECT_EQ(PredictionsCellText(d, 14, 2), "0.99  ");
  EXPECT_EQ(PredictionsCellText(d, 14, 6), "0.987650  ");
  EXPECT_EQ(PredictionsCellText(d, 16, 2), "NA  ");
  EXPECT_EQ(PredictionsCellText(d, 18, 0), "1");
  EXPECT_EQ(PredictionsHeader(7), "Consensus");
  EXPECT_EQ(PredictionsHeader(18), "Blosum 62");
  EXPECT_EQ(GridColumnOfSearchValue(3), 3);
  // Search values and grid columns agree up to 3, but by value 6 the grid is one ahead, so the two
  // numberings can't be interchanged.
  EXPECT_EQ(GridColumnOfSearchValue(6), 7);
  EXPECT_EQ(GridColumnOfSearchValue(17), 18);
}

// The state holds where the next search starts, not where the last hit was. A hit in value 6 of
// row 2 leaves row 2, value 7; a hit in the last value, 17, of row 3 moves on to row 4, value 1.
// Matching ignores case, as the lower-case term shows.
TEST(PredictionsFind, WalksForwardAndNeverWraps) {
  const std::vector<TMutationDiagnosis> rows = Rows(5);
  TFindState s;
  // Found in the consensus (value 6) of row index 2: grid column 7; next goes on from value 7.
  TFindHit h = FindFirst(rows, "deleterious", s);
  EXPECT_EQ(h.Row, 2);
  EXPECT_EQ(h.GridColumn, 7);
  EXPECT_EQ(s.Row, 2);
  EXPECT_EQ(s.Col, 7);
  EXPECT_EQ(FindNext(rows, s).Row, -1);
  // Found only in BLOSUM62 (value 17): the next search starts on the next row.
  h = FindFirst(rows, "777", s);
  EXPECT_EQ(h.Row, 3);
  EXPECT_EQ(h.GridColumn, 18);
  EXPECT_EQ(s.Row, 4);
  EXPECT_EQ(s.Col, 1);
  // Every row: one hit a row, then nothing.
  FindFirst(rows, "rs10", s);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(FindNext(rows, s).Row, i);
  EXPECT_EQ(FindNext(rows, s).Row, -1);
  EXPECT_EQ(FindFirst(rows, "   ", s).Row, -1);
  EXPECT_EQ(NotFoundMessage("x"), "The search term \"x\" was not found");
}

// The selection 2 to 3 counts from 1 and includes both ends, so it covers indices 1 and 2, rs101
// and rs102. The newline only separates lines and none follows the last; 18 columns need 17 tabs.
TEST(PredictionsCopy, SelectedRowsAsTabDelimitedLines) {
  const std::vector<TMutationDiagnosis> rows = Rows(4);
  const std::string text = PredictionsClipboardText(rows, 2, 3, 2);
  const size_t nl = text.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_EQ(text.substr(0, text.find('\t')), "rs101  ");  // the texts as drawn
  EXPECT_EQ(text.substr(nl + 1, 5), "rs102");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_EQ(std::count(text.begin(), text.begin() + static_cast<long>(nl), '\t'), 17);
  // An empty table gives an empty text even though the selection names row 1.
  EXPECT_EQ(PredictionsClipboardText({}, 1, 1, 2), "");
}

TEST(PredictionsExport, FileNamesKeepTheChosenKind) {
  EXPECT_EQ(ExportFileName("/d/table.xlsx", false), "/d/table.xlsx");
  EXPECT_EQ(ExportFileName("/d/table.xls", false), "/d/table.xls");
  EXPECT_EQ(ExportFileName("/d/table.txt", false), "/d/table.xlsx");
  EXPECT_EQ(ExportFileName("/d/table", false), "/d/table.xlsx");
  EXPECT_EQ(ExportFileName("/d/table.xlsx", true), "/d/table.csv");
}

// Both formats are saved from one sheet before the loop, so writing is checked even where a reader
// is not installed. Cells here count from 0 with the headers in row 0, so grid column 9 is cell
// column 8 and the second data row is row 2.
TEST(PredictionsExport, SpreadsheetReadBackByOpenpyxlAndXlrd) {
  const std::vector<TMutationDiagnosis> rows = Rows(3);
  TTempDir dir;
  std::unique_ptr<TExcelWrite> sheet = BuildPredictionsSheet(rows, 2);
  ASSERT_TRUE(sheet->SaveFile((dir.Path() / "p.xlsx").string(), ExportExelXML)) << sheet->LastSaveError();
  ASSERT_TRUE(sheet->SaveFile((dir.Path() / "p.xls").string(), ExportExcel)) << sheet->LastSaveError();
  for (const char* kind : {"xlsx", "xls"}) {
    ZOVA_SKIP_WITHOUT_READER(test::WorkbookReaderModule(kind));
    const auto book = ReadWithIndependentReader(kind, (dir.Path() / (std::string("p.") + kind)).string());
    const auto& s = book["sheets"][0];
    EXPECT_EQ((*FindCell(s, 0, 0))["v"], "rsID") << kind;
    EXPECT_EQ((*FindCell(s, 0, 17))["v"], "Blosum 62") << kind;
    EXPECT_EQ((*FindCell(s, 1, 1))["v"], "NP_000050.2") << kind;  // peptide: text
    EXPECT_EQ((*FindCell(s, 1, 7))["v"], "Neutral") << kind;      // Tarsel prediction: text
    EXPECT_EQ((*FindCell(s, 2, 3))["v"].get<double>(), 77) << kind;  // AA Pos: a number
    EXPECT_EQ((*FindCell(s, 1, 14))["v"], "0.25  ") << kind;       // PolyPhen-2 score column: text
    // The P value is exported as a number, but as the rounded one shown in the table, not the
    // stored 1.2345e-5. Scores stay padded texts.
    EXPECT_EQ((*FindCell(s, 1, 8))["v"].get<double>(), 1.234e-05) << kind;
    EXPECT_EQ((*FindCell(s, 1, 15))["v"], "NA  ") << kind;
  }
}

TEST(PredictionsExport, CsvOfAnEmptyTableIsTheHeaderLine) {
  std::unique_ptr<TExcelWrite> sheet = BuildPredictionsSheet({}, 2);
  const std::string csv = sheet->GetCSVText();
  EXPECT_EQ(csv.substr(0, 16), "rsID,Peptide ID,");
  // The bound accepts the header with or without a closing newline, but no further line.
  EXPECT_LE(std::count(csv.begin(), csv.end(), '\n'), 1);
}

// Leading blanks in a label are its indent: one for row 12, two for row 16. Missing values read
// NA, while row 7 has no value at all and stays empty. The last argument sets the decimals, so a
// Grantham distance of 56 becomes 56.000.
TEST(DetailView, RowsLabelsAndValues) {
  TMutationDiagnosis d = Row(0);
  d.TarselScore = MissingValue;
  d.AAPos = MissingValue;
  EXPECT_EQ(DetailLabel(16), "  Tarsel");
  EXPECT_EQ(DetailLabel(12), " PolyPhen-2 Balanced");
  EXPECT_TRUE(IsDetailSectionRow(21));
  EXPECT_FALSE(IsDetailSectionRow(22));
  EXPECT_EQ(DetailValue(d, 16, 2), "NA");
  EXPECT_EQ(DetailValue(d, 30, 2), "NA");
  EXPECT_EQ(DetailValue(d, 19, 3), "56.000");
  EXPECT_EQ(DetailValue(d, 10, 3), "1.234e-05");
  EXPECT_EQ(DetailValue(d, 7, 3), "");
}

}  // namespace
}  // namespace zova
