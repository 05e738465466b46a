// Matrix exports into workbooks and CSV, read back by independent readers.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/string_utils.h"
#include "data/input_dist_data.h"
#include "platform/recording_dialogs.h"
#include "results/caption_engine/legend_generator.h"
#include "results/matrix/display_matrix.h"
#include "results/matrix/matrix_export_choices.h"
#include "results/result_recorders.h"
#include "results/scratch_private_dir.h"
#include "results/workbook_reader.h"
#include "results_matrix/matrix_test_support.h"
#include "scratch_dir.h"
#include "table_writer/excel_write.h"

namespace zova {
namespace {

using nlohmann::json;
using test::FindCell;
using test::PairwiseMatrix;
using test::ReadWithIndependentReader;
using test::TTempDir;

// Rows and columns count from 0. A cell the reader did not report becomes a shared null value
// instead of a null pointer; the reference otherwise points into Sheet, which must outlive it.
const json& Cell(const json& Sheet, int r, int c) {
  static const json none;
  const json* cell = FindCell(Sheet, r, c);
  return cell ? *cell : none;
}

// As many columns per block as rows asks for a single block. Standard errors and the layout are
// left to the caller, which sets them after this call.
TDistExportOptions WorkbookOptions(TOutputFileType Format, const std::string& File, int32_t Rows) {
  TDistExportOptions o;
  o.OutputFormat = Format;
  o.SaveLocation = File;
  o.Precision = 3;
  o.NoOfRows = Rows;
  o.ColsPerBlock = Rows;
  o.AllowNegative = false;
  return o;
}

// Homo sapiens and Pongo have neither a distance nor a standard error. The other standard errors
// encode their pair as 0.001 * i + 0.0001 * j, so Pongo with Pan (3 and 1) has 0.0031 and a
// misplaced cell can be recognised.
std::unique_ptr<TD_DisplayMatrix> Apes() {
  const double v[4][4] = {
      {0, 0, 0, 0}, {0.0123, 0, 0, 0}, {0.0234, 0.0211, 0, 0}, {InvalidDistValue, 0.0445, 0.0432, 0}};
  auto m = PairwiseMatrix(
      {"Homo sapiens", "Pan", "Gorilla", "Pongo"}, [v](int i, int j) { return v[i][j]; }, {"", "", "", "Ponginae"},
      [v](int i, int j) { return IsInvalidDist(v[i][j]) ? v[i][j] : 0.001 * i + 0.0001 * j; });
  // The exports below work on the matrix directly, without a window that would initialize it, so
  // it is done here.
  m->Initialize();
  return m;
}

TEST(MatrixWorkbooks, XlsxMatrixWithStandardErrorsBesideTheirValues) {
  TTempDir dir;
  auto m = Apes();
  TDistExportOptions o = WorkbookOptions(ExportExelXML, dir / "apes.xlsx", 4);
  // Both flags are needed: the first permits standard errors and the second asks for them.
  // MatrixFormatIndex 1 then places them beside their values.
  o.AllowStdErr = o.IsStdErr = true;
  o.MatrixFormatIndex = 1;
  bool saved = false;
  const auto lines = m->WriteExportToFile(o, &saved);
  EXPECT_TRUE(saved);
  // For a workbook the result is the file, so the returned list has no lines. These checks stand
  // before the reader is needed and so run without it.
  EXPECT_TRUE(lines->IsEmpty());
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json s = ReadWithIndependentReader("xlsx", dir / "apes.xlsx")["sheets"][0];
  EXPECT_EQ(s["name"], "MatrixOutput");
  // Header row: a blank corner and the names as in the own format.
  EXPECT_EQ(Cell(s, 0, 1)["v"], "Homo_sapiens");
  EXPECT_EQ(Cell(s, 0, 4)["v"], "Pongo_{Ponginae}");
  // Row 1 of the block (the first taxon) holds only its diagonal cell.
  EXPECT_EQ(Cell(s, 1, 0)["v"], "Homo_sapiens");
  EXPECT_EQ(Cell(s, 2, 0)["v"], "Pan");
  EXPECT_EQ(Cell(s, 2, 1)["v"], 0.0123);
  // The cell stores the full 0.0123; the precision of 3 affects the number format alone. In text
  // exports the digits themselves are rounded.
  EXPECT_EQ(Cell(s, 2, 1)["numfmt"], "0.000");
  EXPECT_EQ(Cell(s, 2, 1)["font_color"], nullptr);
  // Each taxon takes two cells in a row, the value and then its standard error in blue. For the
  // second taxon these are cells 3 and 4, hence 0.0445 and 0.0031 in the last row.
  EXPECT_EQ(Cell(s, 2, 2)["v"], 0.001);
  EXPECT_EQ(Cell(s, 2, 2)["font_color"], "0000FF");
  // The missing pair and its missing standard error.
  EXPECT_EQ(Cell(s, 4, 1)["v"], "?");
  EXPECT_EQ(Cell(s, 4, 2)["v"], "?");
  EXPECT_EQ(Cell(s, 4, 3)["v"], 0.0445);
  EXPECT_EQ(Cell(s, 4, 4)["v"], 0.0031);
}

TEST(MatrixWorkbooks, XlsAndOdsMatricesWithStandardErrorsOppositeTheValues) {
  TTempDir dir;
  auto m = Apes();
  ZOVA_SKIP_WITHOUT_READER("xlrd", "odf");
  for (const auto& [format, kind] : {std::pair{ExportExcel, "xls"}, std::pair{ExportODS, "ods"}}) {
    const std::string file = dir / (std::string("apes.") + kind);
    // MatrixFormatIndex is left at its default here, which puts the standard errors in the
    // triangle opposite the values.
    TDistExportOptions o = WorkbookOptions(format, file, 4);
    o.AllowStdErr = o.IsStdErr = true;
    bool saved = false;
    m->WriteExportToFile(o, &saved);
    ASSERT_TRUE(saved) << kind;
    const json s = ReadWithIndependentReader(kind, file)["sheets"][0];
    // Row of Homo sapiens: its diagonal, then the standard errors to the others.
    EXPECT_EQ(Cell(s, 1, 2)["v"], 0.001) << kind;
    EXPECT_EQ(Cell(s, 1, 2)["font_color"], "0000FF") << kind;
    EXPECT_EQ(Cell(s, 1, 4)["v"], "?") << kind;
    EXPECT_EQ(Cell(s, 2, 1)["v"], 0.0123) << kind;
    // Row Gorilla and column Pongo lie above the diagonal, so this is the standard error 0.001 * 3
    // + 0.0001 * 2. The distance of the same pair is in the mirrored cell (4,3).
    EXPECT_EQ(Cell(s, 3, 4)["v"], 0.0032) << kind;
    EXPECT_EQ(Cell(s, 4, 3)["v"], 0.0432) << kind;
    EXPECT_EQ(Cell(s, 4, 1)["v"], "?") << kind;
  }
}

TEST(MatrixWorkbooks, OneColumnTableMarksMissingValuesRed) {
  TTempDir dir;
  // South has no value but does have a standard error, which must still reach the file.
  auto m = test::ColumnMatrix(gdWithinGroupMean, {"north", "south", "east"}, {0.125, InvalidDistValue, 0.5},
                              {0.01, 0.02, 0.03});
  m->Initialize();
  ZOVA_SKIP_WITHOUT_READER("openpyxl", "odf");
  for (const auto& [format, kind] : {std::pair{ExportExelXML, "xlsx"}, std::pair{ExportODS, "ods"}}) {
    const std::string file = dir / (std::string("within.") + kind);
    TDistExportOptions o = WorkbookOptions(format, file, 3);
    // The two captions become the headings of the value column and the standard error column.
    o.ColumnCaption = "d";
    o.StdErrColumnCaption = "S.E.";
    o.AllowStdErr = o.IsStdErr = true;
    bool saved = false;
    m->WriteExportToFile(o, &saved);
    ASSERT_TRUE(saved);
    const json s = ReadWithIndependentReader(kind, file)["sheets"][0];
    EXPECT_EQ(s["name"], "Tab1");
    EXPECT_EQ(Cell(s, 0, 1)["v"], "d");
    EXPECT_EQ(Cell(s, 0, 2)["v"], "S.E.");
    EXPECT_EQ(Cell(s, 1, 0)["v"], "north");
    EXPECT_EQ(Cell(s, 1, 1)["v"], 0.125);
    // A one-column table marks a missing value with "n/c" on a red fill, whereas the matrices
    // above write "?".
    EXPECT_EQ(Cell(s, 2, 1)["v"], "n/c");
    EXPECT_EQ(Cell(s, 2, 1)["fill"], "FF0000");
    EXPECT_EQ(Cell(s, 2, 1)["font_color"], "C0C0C0");
    EXPECT_EQ(Cell(s, 2, 2)["v"], 0.02);
    EXPECT_EQ(Cell(s, 3, 2)["v"], 0.03);
  }
}

TEST(MatrixWorkbooks, CsvPairsAreReturnedAndSaved) {
  TTempDir dir;
  auto m = Apes();
  TDistExportOptions o = WorkbookOptions(ExportCSV, dir / "pairs.csv", 4);
  o.IsPairsInColumns = true;
  bool saved = false;
  const auto lines = m->WriteExportToFile(o, &saved);
  EXPECT_TRUE(saved);
  // Four taxa make six pairs, and the heading is the seventh line. For CSV the lines are returned
  // as well as saved.
  ASSERT_EQ(lines->Count(), 7);
  EXPECT_EQ((*lines)[0], "Species 1,Species 2,Dist");
  ZOVA_SKIP_WITHOUT_READER("");
  const json rows = ReadWithIndependentReader("csv", dir / "pairs.csv")["rows"];
  ASSERT_EQ(rows.size(), 7u);
  // The pairs follow the lower triangle row by row, so the three pairs with Pongo come last.
  // Values are rounded text here (0.0123 becomes 0.012), and names keep their blanks while a group
  // is still joined with an underscore.
  EXPECT_EQ(rows[1], json::array({"Homo sapiens", "Pan", "0.012"}));
  EXPECT_EQ(rows[4], json::array({"Homo sapiens", "Pongo_{Ponginae}", " n/c"}));
  EXPECT_EQ(rows[6], json::array({"Gorilla", "Pongo_{Ponginae}", "0.043"}));
}

TEST(MatrixWorkbooks, AMatrixWiderThanAWorksheetRowIsSplitNotCut) {
  // More columns than fit: a worksheet row holds the name and up to 1,023 values, so 1,100 taxa
  // need a second block.
  const int n = 1100;
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("t" + std::to_string(i));
  auto m = PairwiseMatrix(names, [](int i, int j) { return (i + j) % 97 / 100.0; });
  m->Initialize();
  TTempDir dir;
  TDistExportOptions o = WorkbookOptions(ExportCSV, dir / "wide.csv", n);
  bool saved = false;
  const auto lines = m->WriteExportToFile(o, &saved);
  ASSERT_TRUE(saved);
  int64_t numbers = 0;
  size_t widest = 0;
  for (int i = 0; i < lines->Count(); ++i) {
    TStringList fields;
    SplitStr((*lines)[i], ",", fields, false);
    widest = std::max(widest, static_cast<size_t>(fields.Count()));
    // Field 0 is the row name or the blank corner and is skipped. The rest counts distances and
    // also the column names in the block headings, which explains the extra n below: 604,450
    // distances and 1,100 names.
    for (int f = 1; f < fields.Count(); ++f) numbers += !fields[f].empty();
  }
  // Each block is headed by the names of its columns; every value is there once.
  EXPECT_EQ(numbers, static_cast<int64_t>(n) * (n - 1) / 2 + n);
  EXPECT_LE(widest, static_cast<size_t>(TExcelWrite::MaxRowCells));
  // Two blocks (1,023 and 77 columns): names, rows from the block's first column on, an empty row.
  EXPECT_EQ(WorkbookRowsNeeded(o, n), (1 + n + 1) + (1 + (n - 1023) + 1));
  // The blocks need 1,102 and 79 rows, 1,181 together, so 1,180 lines are expected.
  EXPECT_EQ(static_cast<int64_t>(lines->Count()), WorkbookRowsNeeded(o, n) - 1);  // no line for the last empty row
}

TEST(MatrixWorkbooks, AFailedSaveSaysSoAndReportsNothingWritten) {
  TTempDir dir;
  TScopedRecordingDialogs dialogs;
  auto m = Apes();
  TDistExportOptions o = WorkbookOptions(ExportExelXML, dir / "no-such-folder/apes.xlsx", 4);
  // It starts as true so that the check below proves the export cleared it.
  bool saved = true;
  const auto lines = m->WriteExportToFile(o, &saved);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(lines->IsEmpty());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  // Finding the text at position 0 tests the beginning of the message and leaves its ending open.
  EXPECT_EQ(dialogs.Shown()[0].Msg.rfind("Unable to save the distances to " + (dir / "no-such-folder/apes.xlsx"), 0),
            0u)
      << dialogs.Shown()[0].Msg;
}

TEST(MatrixWorkbooks, TheCaptionIsAWorksheetOfItsOwn) {
  // The scratch directory has to exist, with both templates written, before the matrix loads its
  // template.
  test::TScratchPrivateDir priv;
  priv.Write("Templates/matrix.htm",
             "<p>Distances of {TLegendGenerator.MajorVersion}"
             "{if TLegendGenerator.ExportDataAsColumn = True}, one pair a row{endif} .</p>\n");
  priv.Write("Templates/disclaimer.snippet", "<p id=\"disclaimer\">Disclaimer: none.</p>");
  TScopedRecordingDialogs dialogs;
  TTempDir dir;
  auto m = Apes();
  ASSERT_TRUE(m->LegendGenerator().LoadTemplateFromFile("matrix.htm"));
  TDistExportOptions o = WorkbookOptions(ExportExelXML, dir / "apes.xlsx", 4);
  // Writing pairs in rows makes the condition in the template true, so the sentence in the caption
  // depends on this export's choice.
  o.IsPairsInColumns = true;
  bool saved = false;
  m->WriteExportToFile(o, &saved);
  ASSERT_TRUE(saved);
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json book = ReadWithIndependentReader("xlsx", dir / "apes.xlsx");
  ASSERT_EQ(book["sheets"].size(), 2u);
  EXPECT_EQ(book["sheets"][0]["name"], "MatrixOutput");
  const json& caption = book["sheets"][1];
  EXPECT_EQ(caption["name"], "Caption");
  std::vector<std::string> lines;
  // Just the text in the first column is collected, since the caption is written there line by
  // line.
  for (const auto& cell : caption["cells"])
    if (cell["c"] == 0 && cell["v"].is_string()) lines.push_back(cell["v"]);
  // The version placeholder is filled in, and the blank before the full stop in the template is
  // gone from the result.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Distances of ZOVA 12, one pair a row."), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Disclaimer: none."), lines.end());
  EXPECT_TRUE(dialogs.Shown().empty());
}

// The shipped caption says where the file puts the standard errors: beside
// the values in a list of pairs or a one-column table, in the other
// triangle or next to each value in a matrix, and nothing where the file
// holds none (a text list of pairs never has them).
TEST(MatrixWorkbooks, TheShippedCaptionSaysWhereTheStandardErrorsAre) {
  TScopedRecordingDialogs dialogs;
  TTempDir dir;
  const std::string sentence = "Standard error estimates are shown ";
  struct TCase {
    const char* Name;
    TOutputFileType Format;
    bool Pairs;
    bool StdErr;
    // This goes to MatrixFormatIndex: 0 for the opposite triangle, 1 for beside the values. In
    // lists of pairs and one-column tables it does not decide the place.
    int32_t Placement;
    bool OneColumn;
    std::string Where;  // empty: no sentence about standard errors
  };
  const TCase cases[] = {
      {"xlsx pairs", ExportExelXML, true, true, 0, false, "in the column after the estimates."},
      {"text pairs", ExportText, true, true, 0, false, ""},
      {"text matrix, opposite", ExportText, false, true, 0, false, "in the opposite triangle."},
      {"text matrix, same side", ExportText, false, true, 1, false, "next to the estimates."},
      {"text matrix, values only", ExportText, false, false, 0, false, ""},
      {"text one-column table", ExportText, false, true, 0, true, "in the column after the estimates."},
  };
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = c.OneColumn ? test::ColumnMatrix(gdWithinGroupMean, {"north", "south"}, {0.0123, 0.0345}, {0.002, 0.003})
                         : Apes();
    // Apes returns an initialized matrix, while the one-column table still needs this call.
    if (c.OneColumn) m->Initialize();
    ASSERT_TRUE(m->LegendGenerator().LoadTemplateFromFile("Distance_Matrix.htm"));
    const std::string file = dir / (std::string("apes") + (c.Format == ExportText ? ".txt" : ".xlsx"));
    TDistExportOptions o = WorkbookOptions(c.Format, file, m->NoOfRows());
    // Permission is given in all the cases, so the presence of standard errors depends on IsStdErr
    // and on the layout.
    o.AllowStdErr = true;
    o.IsStdErr = c.StdErr;
    o.IsPairsInColumns = c.Pairs;
    o.MatrixFormatIndex = c.Placement;
    bool saved = false;
    const auto lines = m->WriteExportToFile(o, &saved);
    ASSERT_TRUE(saved);
    std::string caption;
    // A text export appends the caption to its lines, while a workbook has it on the second sheet.
    // Both are gathered into one string so the same checks apply.
    if (c.Format == ExportText) {
      for (int32_t i = 0; i < lines->Count(); ++i) caption += (*lines)[i] + "\n";
    } else {
      const json sheets = ReadWithIndependentReader("xlsx", file)["sheets"];
      ASSERT_EQ(sheets.size(), 2u);
      for (const auto& cell : sheets[1]["cells"])
        if (cell["v"].is_string()) caption += cell["v"].get<std::string>() + "\n";
    }
    // This proves that a caption was produced at all; without it the check for an absent sentence
    // would also pass on an empty caption.
    ASSERT_NE(caption.find("The distances"), std::string::npos) << caption;
    if (c.Where.empty())
      EXPECT_EQ(caption.find(sentence), std::string::npos) << caption;
    else
      EXPECT_NE(caption.find(sentence + c.Where), std::string::npos) << caption;
  }
  EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
}  // namespace zova
