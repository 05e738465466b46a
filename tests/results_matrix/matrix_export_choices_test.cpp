/*
 * Tests the rules that tie together the choices of the matrix export dialog: file format, matrix
 * or column layout, triangle side, and standard errors. A test sets the table's size and any
 * earlier choices, then Activate settles the starting state. After a later change Refresh applies
 * the rules again, and GetExportOptions turns the state into the options for the export. The final
 * cases check row limits of workbook formats.
 */
#include "results/matrix/matrix_export_choices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/errors.h"
#include "data/input_dist_data.h"
#include "results/tables/output_choice.h"

namespace zova {
namespace {

// Preselect runs before Activate, so its choices count as made before the dialog opens and may be
// overruled. It may be null, and as a plain function pointer it takes only lambdas without
// captures.
TMatrixExportChoices Activated(int32_t Rows, int32_t Cols, bool StdErr, void (*Preselect)(TMatrixExportChoices&)) {
  TMatrixExportChoices c;
  c.RowCount = Rows;
  c.ColCount = Cols;
  c.SetAllowStandardError(StdErr);
  if (Preselect) Preselect(c);
  c.Activate();
  return c;
}

TEST(MatrixExportChoices, StartsWithCsvAndAMatrixInTheLowerLeft) {
  TMatrixExportChoices c;
  EXPECT_EQ(c.FormatItems.size(), 6u);
  EXPECT_TRUE(c.IsExportToCSV());
  EXPECT_EQ(c.TypeIndex, TMatrixExportChoices::TypeMatrix);
  EXPECT_EQ(c.Precision, 2);
  c.MatrixSideIndex = 1;  // as stored from an earlier run
  c.RowCount = c.ColCount = 5;
  c.Activate();
  // Activate discards the stored side, takes the block width from the column count and the decimal
  // places from Precision.
  EXPECT_EQ(c.MatrixSideIndex, 0);
  EXPECT_EQ(c.ColsPerBlock, 5);
  EXPECT_EQ(c.DecimalPlaces, 2);
}

TEST(MatrixExportChoices, OwnFormatForcesAMatrix) {
  TMatrixExportChoices c = Activated(10, 10, false, [](TMatrixExportChoices& x) { x.TypeIndex = 1; });
  c.SetExportToZova();
  // Setting the format does not by itself settle the dependent choices; the checks follow a
  // Refresh.
  c.Refresh();
  EXPECT_EQ(c.TypeIndex, TMatrixExportChoices::TypeMatrix);
  EXPECT_FALSE(c.TypeEnabled);
  EXPECT_TRUE(c.MatrixSideEnabled);
  c.SetExportToText();
  c.Refresh();
  EXPECT_TRUE(c.TypeEnabled);
}

TEST(MatrixExportChoices, ColumnIsForcedForOneColumnTablesAndPreselectedWithExcel) {
  TMatrixExportChoices one = Activated(4, 1, false, nullptr);
  EXPECT_EQ(one.TypeIndex, TMatrixExportChoices::TypeColumn);
  EXPECT_FALSE(one.TypeEnabled);
  EXPECT_FALSE(one.MatrixSideEnabled);
  TMatrixExportChoices forced = Activated(4, 4, false, [](TMatrixExportChoices& x) { x.ForceColumnExport = true; });
  EXPECT_EQ(forced.TypeIndex, TMatrixExportChoices::TypeColumn);
  TMatrixExportChoices xl = Activated(4, 4, false, [](TMatrixExportChoices& x) { x.SetExportToXL(); });
  EXPECT_TRUE(xl.IsExportToXL());
  EXPECT_EQ(xl.TypeIndex, TMatrixExportChoices::TypeColumn);
  // Excel only suggests the column layout, so the user can still change it. A one-column table, or
  // one too wide for a sheet, locks it.
  EXPECT_TRUE(xl.TypeEnabled);
  // Too many columns for a worksheet.
  TMatrixExportChoices wide = Activated(20000, 20000, false, [](TMatrixExportChoices& x) { x.SetExportToODS(); });
  EXPECT_EQ(wide.TypeIndex, TMatrixExportChoices::TypeColumn);
  EXPECT_FALSE(wide.TypeEnabled);
}

TEST(MatrixExportChoices, StandardErrorChoicesFollowWhatTheTableHas) {
  TMatrixExportChoices none = Activated(5, 5, false, nullptr);
  EXPECT_FALSE(none.StdErrEnabled);
  EXPECT_FALSE(none.UseStdErr);
  EXPECT_FALSE(none.MatrixFormatEnabled);
  TMatrixExportChoices with = Activated(5, 5, true, nullptr);
  EXPECT_TRUE(with.StdErrEnabled);
  EXPECT_TRUE(with.UseStdErr);
  EXPECT_TRUE(with.MatrixFormatEnabled);
  with.MatrixFormatIndex = 1;
  // The matrix format says how distances and standard errors share the matrix, so it is disabled
  // once standard errors are turned off.
  with.UseStdErr = false;
  with.Refresh();
  EXPECT_FALSE(with.MatrixFormatEnabled);
  // A refresh returns the matrix format to the dialog's first choice.
  EXPECT_EQ(with.MatrixFormatIndex, with.PrevMatrixFormat);
}

TEST(MatrixExportChoices, DisallowedFormatsAreNotOffered) {
  TMatrixExportChoices c = Activated(2, 2, false, [](TMatrixExportChoices& x) {
    x.AllowMatrixOutput = false;
    x.AllowTextOutput = false;
    // This selects a format that Activate then drops from the list, so the selection falls back to
    // the first entry, xlsx.
    x.SetExportToZova();
  });
  EXPECT_EQ(c.FormatItems, (std::vector<std::string>{XlsxFormatText, XlsFormatText, OdsFormatText, CsvFormatText}));
  EXPECT_TRUE(c.IsExportToXL());  // the own format was selected and is gone
  EXPECT_FALSE(c.MatrixSideEnabled);
}

TEST(MatrixExportChoices, OptionsCarryTheChoices) {
  TMatrixExportChoices c = Activated(7, 7, true, [](TMatrixExportChoices& x) {
    x.SetExportToText();
    x.AllowNegative = true;
    x.ValueLabel = "d";
    x.StdErrLabel = "S.E.";
  });
  // Set after Activate, which would put the side back to the lower left.
  c.DecimalPlaces = 3;
  c.MatrixSideIndex = 1;
  c.MatrixFormatIndex = 1;
  auto o = c.GetExportOptions();
  EXPECT_EQ(o->OutputFormat, ExportText);
  EXPECT_EQ(o->Precision, 3);
  EXPECT_FALSE(o->IsLowerLeft);
  EXPECT_TRUE(o->IsStdErr);
  EXPECT_TRUE(o->AllowStdErr);
  EXPECT_TRUE(o->AllowNegative);
  EXPECT_EQ(o->MatrixFormatIndex, 1);
  EXPECT_EQ(o->NoOfRows, 7);
  EXPECT_EQ(o->ColsPerBlock, 7);
  EXPECT_EQ(o->ColumnCaption, "d");
  EXPECT_EQ(o->StdErrColumnCaption, "S.E.");
  EXPECT_FALSE(o->IsPairsInColumns);
  EXPECT_TRUE(o->SaveLocation.empty());  // text goes to the editor

  c.SetExportToZova();
  // There is no Refresh here, so the layout stays on column and GetExportOptions itself has to
  // rule out pairs. The same index gives pairs once the format is CSV.
  c.TypeIndex = TMatrixExportChoices::TypeColumn;  // the own format holds no pairs
  EXPECT_FALSE(c.GetExportOptions()->IsPairsInColumns);
  c.SetExportToCSV();
  o = c.GetExportOptions();
  EXPECT_TRUE(o->IsPairsInColumns);
  // A reverse search limited to position 0 tests for a prefix.
  EXPECT_EQ(o->SaveLocation.rfind(ResultsTempFolder() + "ZOVA-result", 0), 0u);
  EXPECT_EQ(o->SaveLocation.substr(o->SaveLocation.size() - 4), ".csv");
  // CSV shown as text reserves no file, so none is left behind empty.
  const auto reserved = std::distance(std::filesystem::directory_iterator(ResultsTempFolder()), {});
  c.CsvToFile = false;
  EXPECT_EQ(c.GetExportOptions()->SaveLocation, "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ResultsTempFolder()), {}), reserved);

  c.FormatIndex = -1;
  try {
    c.GetExportOptions();
    FAIL() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Invalid export format");
  }
  // Clears away the folder with the file reserved for the CSV export.
  RemoveResultsTempFolder();
}

TEST(MatrixExportChoices, WorkbooksThatCannotHoldTheRowsAreRefused) {
  // Type 0 is a matrix and 1 a column of pairs. An xlsx sheet has 1,048,576 rows: 1,448 taxa need
  // 1,448 * 1,447 / 2 + 1 = 1,047,629 and fit, while one more taxon does not. CSV has no such
  // limit, and a matrix needs only about one row per taxon.
  const struct {
    int32_t Rows;
    void (*Choose)(TMatrixExportChoices&);
    int32_t Type;
    bool Holds;
  } cases[] = {
      // Pairs: n (n - 1) / 2 rows and a header.
      {1448, [](TMatrixExportChoices& c) { c.SetExportToXL(); }, 1, true},   // 1,047,629
      {1449, [](TMatrixExportChoices& c) { c.SetExportToXL(); }, 1, false},  // 1,049,077
      {1450, [](TMatrixExportChoices& c) { c.SetExportToCSV(); }, 1, true},
      {1450, [](TMatrixExportChoices& c) { c.SetExportToODS(); }, 1, false},
      {363, [](TMatrixExportChoices& c) { c.FormatIndex = 1; }, 1, false},  // xls: 65,704 > 65,536
      {362, [](TMatrixExportChoices& c) { c.FormatIndex = 1; }, 1, true},   // 65,342
      {1450, [](TMatrixExportChoices& c) { c.SetExportToXL(); }, 0, true},  // a matrix of 1,450 rows
  };
  for (const auto& k : cases) {
    TMatrixExportChoices c = Activated(k.Rows, k.Rows, false, k.Choose);
    // Set after Activate, because a preselected Excel format moves the layout to column and would
    // undo the matrix case.
    c.TypeIndex = k.Type;
    EXPECT_EQ(c.ChosenWorkbookHoldsRows(), k.Holds) << k.Rows << " " << c.SelectedFormatText() << " " << k.Type;
  }
}

}  // namespace
}  // namespace zova
