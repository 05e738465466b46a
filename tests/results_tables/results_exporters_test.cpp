/*
 * Runs the result exporters from data to file: each is filled, DoResultsExport writes the format
 * that the kind asks for, and a reader independent of the writer returns the file as JSON with its
 * sheets, cells and formatting. A recording opener shows which path would have been opened, so no
 * real program starts. Checks placed before ZOVA_SKIP_WITHOUT_READER still run where that reader
 * is absent. Row and column indexes start at 0, headers included.
 */
#include "results/tables/results_exporters.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "common/errors.h"
#include "results/result_recorders.h"
#include "results/tables/output_choice.h"
#include "results/workbook_reader.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using nlohmann::json;
using test::FindCell;
using test::ReadWithIndependentReader;
using test::TTempDir;

// A cell that is not there gives a shared null value, static so that the returned reference stays
// valid. Asking that constant null for a key such as "v" throws, so a missing cell fails the test
// instead of following a null pointer.
const json& Cell(const json& Sheet, int r, int c) {
  static const json none;
  const json* cell = FindCell(Sheet, r, c);
  return cell ? *cell : none;
}

TEST(PatternExport, DnaTableIsFiveByFiveInPercentWithFourHalfEvenDecimals) {
  TTempDir dir;
  test::TRecordingDocumentOpener opener;
  TPatternTestMatrixExport e;
  // Row j, column k holds the rate from state j to k.
  const std::array<double, 4> rows[] = {
      {0.0, 0.123456, 2.5e-6, 3.5e-6}, {0.1, 0.0, 0.2, 0.3}, {0.25, 0.125, 0.0, 0.5}, {1.0, 0.0, 0.75, 0.0}};
  for (int j = 0; j < 4; ++j) e.SetPatternDataRow(rows[j], j, "DNA");
  const std::string target = dir / "pattern.xlsx";
  e.DoResultsExport(EXexcelXmlSave, target);
  // This exporter opens the file even for a save kind, unlike TModelTestMatrixExport further down.
  ASSERT_EQ(opener.Opened, std::vector<std::string>{target});

  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json sheets = ReadWithIndependentReader("xlsx", target)["sheets"];
  ASSERT_EQ(sheets.size(), 1u);
  const json& s = sheets[0];
  EXPECT_EQ(s["name"], "Data Matrix");
  const char* header[] = {"From\\To", "A", "T", "C", "G"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(Cell(s, 0, c)["v"], header[c]) << c;
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(Cell(s, j + 1, 0)["v"], std::string(1, "ATCG"[j]));
    // The header row and the name column shift everything by one, so state j stands at j + 1. The
    // diagonal shows a dash although 0.0 was passed in.
    EXPECT_EQ(Cell(s, j + 1, j + 1)["v"], "-");
  }
  // The rate 0.123456 times 100 is 12.3456, stored as a number with a four-decimal format and not
  // as text.
  EXPECT_EQ(Cell(s, 1, 2)["v"], 12.3456);
  EXPECT_EQ(Cell(s, 1, 2)["numfmt"], "0.0000");
  // 0.00025 % and 0.00035 % are ties at the fourth decimal: to the even digit.
  EXPECT_EQ(Cell(s, 1, 3)["v"], 0.0002);
  // The two ties work together: rounding halves up would turn 0.00025 into 0.0003, and cutting
  // digits off would turn 0.00035 into 0.0003.
  EXPECT_EQ(Cell(s, 1, 4)["v"], 0.0004);
  EXPECT_EQ(Cell(s, 3, 4)["v"], 50.0);
  // Nothing lies beyond index 4 in either direction, which fixes the size at five by five.
  EXPECT_FALSE(FindCell(s, 5, 0));
  EXPECT_FALSE(FindCell(s, 0, 5));
  // Centred, a line under the header row and right of the first column.
  EXPECT_EQ(Cell(s, 2, 3)["halign"], "center");
  EXPECT_EQ(Cell(s, 0, 3)["borders"]["bottom"], json::array({"medium", "000000"}));
  EXPECT_EQ(Cell(s, 3, 0)["borders"]["right"], json::array({"medium", "000000"}));
  // The vertical line belongs to the first column alone; an inner cell has none on its right.
  EXPECT_FALSE(Cell(s, 3, 2)["borders"].contains("right"));
}

TEST(PatternExport, ProteinTableIsTwentyOneSquareAndTheCaptionASecondSheet) {
  TTempDir dir;
  test::TRecordingDocumentOpener opener;
  TPatternTestMatrixExport e;
  std::array<double, 20> row{};
  row.fill(0.05);
  for (int j = 0; j < 20; ++j) e.SetPatternDataRow(row, j, "Protein");
  e.SetCaption(TStringList{"Maximum Likelihood estimate of substitution matrix.", "Disclaimer: none"});
  // The target has no extension here; the one that fits the kind is added, so the file opened is
  // pattern.ods.
  e.DoResultsExport(EXodsSave, dir / "pattern");
  ASSERT_EQ(opener.Opened, std::vector<std::string>{dir / "pattern.ods"});
  ZOVA_SKIP_WITHOUT_READER("odf");
  const json sheets = ReadWithIndependentReader("ods", dir / "pattern.ods")["sheets"];
  ASSERT_EQ(sheets.size(), 2u);
  const json& s = sheets[0];
  EXPECT_EQ(Cell(s, 0, 20)["v"], "V");
  EXPECT_EQ(Cell(s, 20, 0)["v"], "V");
  // The diagonal was passed as 0.05 like the rest of the row, yet it shows a dash; its neighbour
  // shows 5.0, the same rate in percent.
  EXPECT_EQ(Cell(s, 20, 20)["v"], "-");
  EXPECT_EQ(Cell(s, 20, 19)["v"], 5.0);
  EXPECT_FALSE(FindCell(s, 21, 0));
  EXPECT_EQ(sheets[1]["name"], "Caption");
  // Each caption line takes a row of its own in the first column, so the second line is at row 1.
  EXPECT_EQ(Cell(sheets[1], 1, 0)["v"], "Disclaimer: none");
  // Protein rows run from 0 to 19; index 20 is refused with an exception and does not enlarge the
  // table.
  EXPECT_THROW(e.SetPatternDataRow(row, 20, "Protein"), EZovaError);
}

// Likelihoods and rates are ready-made text, while the parameter counts are numbers, and the cells
// keep that difference. All rates are filled in, so an "n/a" in the table does not come from a
// missing value.
TClockTestValues ClockValues() {
  TClockTestValues v;
  v.LogLikelihoodWithClock = "-1234.567";
  v.LogLikelihoodWithoutClock = "-1220.125";
  v.ParametersOfClockModel = 17;
  v.ParametersOfNoClockModel = 31;
  v.GammaWithClock = "0.45";
  v.GammaWithoutClock = "0.47";
  v.InvarWithClock = "0.10";
  v.InvarWithoutClock = "0.12";
  return v;
}

TEST(ClockTestExport, TableShowsBothModelsAndNotApplicableRates) {
  TTempDir dir;
  test::TRecordingDocumentOpener opener;
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  for (const bool gamma : {false, true}) {
    TClockTestExport e;
    TClockTestValues v = ClockValues();
    v.HasGamma = gamma;
    e.Initialize(v, TStringList{"The molecular clock hypothesis was tested."});
    const std::string file = dir / (gamma ? "clock_g.xlsx" : "clock.xlsx");
    e.DoResultsExport(EXexcelXmlSave, file);
    const json sheets = ReadWithIndependentReader("xlsx", file)["sheets"];
    ASSERT_EQ(sheets.size(), 2u);
    const json& s = sheets[0];
    EXPECT_EQ(s["name"], "Molecular Clock Test");
    EXPECT_EQ(Cell(s, 0, 0)["v"], "Results from a test of molecular clocks using the Maximum Likelihood method");
    // The numbers are first row, first column, last row and last column: the title spans all five
    // columns of row 0.
    EXPECT_EQ(s["merges"], json::array({json::array({0, 0, 0, 4})}));
    EXPECT_TRUE(Cell(s, 0, 0)["bold"]);
    EXPECT_EQ(Cell(s, 0, 0)["halign"], "center");
    EXPECT_EQ(Cell(s, 0, 0)["borders"]["bottom"], json::array({"medium", "000000"}));
    const char* header[] = {"lnL", "Parameters", "(+G)", "(+I)"};
    for (int c = 1; c <= 4; ++c) {
      EXPECT_EQ(Cell(s, 1, c)["v"], header[c - 1]);
      EXPECT_TRUE(Cell(s, 1, c)["bold"]);
    }
    EXPECT_EQ(Cell(s, 2, 0)["v"], "With Clock");
    EXPECT_TRUE(Cell(s, 2, 0)["bold"]);
    EXPECT_EQ(Cell(s, 2, 1)["v"], "-1234.567");
    EXPECT_EQ(Cell(s, 2, 2)["v"], 17.0);
    EXPECT_EQ(Cell(s, 3, 0)["v"], "Without Clock");
    EXPECT_EQ(Cell(s, 3, 2)["v"], 31.0);
    // HasGamma alone decides this column: the same value 0.45 is present in both turns, but the
    // first shows "n/a".
    EXPECT_EQ(Cell(s, 2, 3)["v"], gamma ? "0.45" : "n/a");
    EXPECT_EQ(Cell(s, 3, 3)["v"], gamma ? "0.47" : "n/a");
    EXPECT_EQ(Cell(s, 2, 4)["v"], "n/a");
    EXPECT_EQ(Cell(s, 3, 4)["v"], "n/a");
    // The expected width is 110 / 7, about 15.71, and is the same for all five columns.
    for (int c = 0; c < 5; ++c) EXPECT_NEAR(s["col_widths"][std::to_string(c)].get<double>(), (15 * 7 + 5) / 7.0, 0.01);
    EXPECT_EQ(sheets[1]["name"], "Note");
  }
}

TEST(MatrixExport, AnEmptyTargetSavesToTheTemporaryFolderAndOpensThatFile) {
  test::TRecordingDocumentOpener opener;
  // Removing the folder restarts the numbering, so the file name expected below can be
  // ZOVA-result0.csv.
  RemoveResultsTempFolder();
  TClockTestExport e;
  e.Initialize(ClockValues(), TStringList{"caption"});
  e.DoResultsExport(EXcsvDisp, "");
  const std::string expected = ResultsTempFolder() + "ZOVA-result0.csv";
  ASSERT_EQ(opener.Opened, std::vector<std::string>{expected});
  ZOVA_SKIP_WITHOUT_READER("");
  const json csv = ReadWithIndependentReader("csv", expected);
  // The CSV keeps the layout of the sheet: row 0 is the title, row 1 the header, and row 2 the
  // model with a clock.
  EXPECT_EQ(csv["rows"][2][0], "With Clock");
  RemoveResultsTempFolder();
}

TEST(MatrixExport, AFailedSaveSaysSoAndOpensNothing) {
  TTempDir dir;
  test::TRecordingDocumentOpener opener;
  TTajimaClockTestExport e;
  // This exporter has its workbook from construction on, so it can be filled directly; the model
  // test exporter has none until it needs one.
  e.Workbook()->Add("x");
  e.Workbook()->WriteLine();
  try {
    e.DoResultsExport(EXexcelXmlSave, dir / "missing-folder/out.xlsx");
    FAIL() << "no error";
  } catch (const EZovaError& err) {
    // The message must contain the full target path, so the user can tell which place failed.
    EXPECT_NE(std::string(err.what()).find("Unable to save the results to " + (dir / "missing-folder/out.xlsx")),
              std::string::npos)
        << err.what();
  }
  // Opening comes after a successful save, so an error leaves the opener untouched.
  EXPECT_TRUE(opener.Opened.empty());
  // A text kind is no spreadsheet format.
  EXPECT_THROW(e.DoResultsExport(EXtext, dir / "out.txt"), EZovaError);
  EXPECT_TRUE(opener.Opened.empty());
}

TEST(ModelTestExport, BuildsItsSheetOnceFromTheDataLines) {
  TTempDir dir;
  test::TRecordingDocumentOpener opener;
  test::TRecordingResultDisplay display;
  TModelTestMatrixExport e;
  // Two commas in a row make an empty field, and so does a comma at the end of a line.
  e.SetDataAsCsvStringList(TStringList{"Model,Parameters,BIC,,Note", "GTR+G+I,36,12345.5,,best", "JC,27,1.5e3,x,"});
  // Text shows the data lines and writes no table.
  e.DoResultsExport(EXtext, "");
  ASSERT_EQ(display.TextPages.size(), 1u);
  EXPECT_EQ(display.TextPages[0].Title, "*Model Selection Data");
  EXPECT_EQ(display.TextPages[0].Lines.size(), 3u);
  EXPECT_EQ(e.Workbook(), nullptr);

  e.DoResultsExport(EXexcelXmlSave, dir / "models.xlsx");
  // The address is kept to show that the later CSV export uses the same workbook and does not
  // build a second one.
  const TExcelWrite* built = e.Workbook();
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(opener.Opened.empty());  // save kinds are only saved
  e.DoResultsExport(EXcsvDisp, dir / "models.csv");
  EXPECT_EQ(e.Workbook(), built);
  // Only the display kind opened its file; the workbook saved before it is not in the list.
  EXPECT_EQ(opener.Opened, std::vector<std::string>{dir / "models.csv"});

  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json s = ReadWithIndependentReader("xlsx", dir / "models.xlsx")["sheets"][0];
  EXPECT_EQ(s["name"], "Tab1");
  EXPECT_EQ(Cell(s, 1, 0)["v"], "GTR+G+I");
  EXPECT_EQ(Cell(s, 1, 1)["v"], 36.0);
  EXPECT_EQ(Cell(s, 1, 2)["v"], 12345.5);
  // Text that reads as a number is stored as one, exponent included: "1.5e3" becomes 1500.
  EXPECT_EQ(Cell(s, 2, 2)["v"], 1500.0);
  EXPECT_EQ(Cell(s, 1, 4)["v"], "best");
  EXPECT_EQ(Cell(s, 2, 3)["v"], "x");
  // Empty fields keep their columns.
  EXPECT_EQ(Cell(s, 0, 4)["v"], "Note");

  TModelTestMatrixExport copy;
  // Assign takes over the data lines but not the workbook already built from them, so the two
  // exporters share no sheet.
  copy.Assign(e);
  EXPECT_TRUE(copy.DataLines().Equals(e.DataLines()));
  EXPECT_EQ(copy.Workbook(), nullptr);
}

TEST(ModelTestExport, ASuppliedWorkbookIsWrittenAsItIs) {
  TTempDir dir;
  test::TRecordingDocumentOpener opener;
  TModelTestMatrixExport e;
  auto w = std::make_unique<TExcelWrite>("Models");
  w->SetIsExcelOutput(true);
  w->Add("from the analysis");
  w->WriteLine();
  // The exporter takes ownership here, and w is null afterwards.
  e.SetWorkbook(std::move(w));
  // A supplied workbook wins even over data lines that are set after it: the file holds the
  // workbook's text and its sheet name.
  e.SetDataAsCsvStringList(TStringList{"not,used"});
  e.DoResultsExport(EXodsDisp, dir / "m.ods");
  EXPECT_EQ(opener.Opened, std::vector<std::string>{dir / "m.ods"});
  ZOVA_SKIP_WITHOUT_READER("odf");
  const json s = ReadWithIndependentReader("ods", dir / "m.ods")["sheets"][0];
  EXPECT_EQ(s["name"], "Models");
  EXPECT_EQ(Cell(s, 0, 0)["v"], "from the analysis");
}

// CSV does not count as a spreadsheet kind here, although DoResultsExport writes it from the same
// table. The function therefore does not tell whether a kind can be exported.
TEST(MatrixExport, SpreadsheetKindsAndDefaultNames) {
  for (TExportType k : {EXexcelDisp, EXexcelSave, EXexcelXmlDisp, EXexcelXmlSave, EXodsDisp, EXodsSave})
    EXPECT_TRUE(TMatrixExport::IsSpreadsheetExport(k));
  for (TExportType k : {EXcsvDisp, EXcsvSave, EXtext, EXtextSave, EXnone, EXfasta})
    EXPECT_FALSE(TMatrixExport::IsSpreadsheetExport(k));
  EXPECT_EQ(TTajimaClockTestExport().ExportProcedureString(), "tajima_clock_test");
  // The sheet already has its name right after construction, before any data is given.
  EXPECT_EQ(TTajimaNeutralityTestExport().Workbook()->Workbook().GetWorksheetByIndex(0)->Name(),
            "Tajima Neutrality Test");
  EXPECT_EQ(TPatternTestMatrixExport().ExportProcedureString(), "gamma_parameter_for_site_rates");
}

}  // namespace
}  // namespace zova
