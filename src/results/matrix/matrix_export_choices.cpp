/*
 * Turns the choices of a matrix export into an options record and works out whether a worksheet
 * has room for the result. Activate runs once the allowed outputs and the table size are set; it
 * drops formats that are not allowed and ends in Refresh, which brings the dependent controls into
 * line. ChosenOptions then copies the state into a record, from which the free functions count
 * blocks and rows. GetExportOptions adds a file location to that record where one is needed.
 */
#include "results/matrix/matrix_export_choices.h"

#include <algorithm>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "data/input_dist_data.h"
#include "results/tables/output_choice.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

bool StdErrOnSameSide(const TDistExportOptions& O) { return O.AllowStdErr && O.IsStdErr && O.MatrixFormatIndex != 0; }

}  // namespace

// One cell goes to the row name: an xls row leaves 255 cells, or 127 columns when standard errors
// sit beside the values. A ColsPerBlock of 0 or 1 stands for the whole table and is returned
// unchanged when RowCount fits.
int32_t WorkbookColsPerBlock(const TDistExportOptions& Options, int32_t RowCount) {
  const int32_t cells = (Options.OutputFormat == ExportExcel ? 256 : TExcelWrite::MaxRowCells) - 1;
  const int32_t fit = cells / (StdErrOnSameSide(Options) ? 2 : 1);
  const int32_t wanted = Options.ColsPerBlock <= 1 ? RowCount : Options.ColsPerBlock;
  return wanted > fit ? fit : Options.ColsPerBlock;
}

// Counts in 64 bits because pairs grow with the square of the rows: 363 rows give 1 + 363 * 362 /
// 2 = 65704, already too many for an xls sheet.
int64_t WorkbookRowsNeeded(const TDistExportOptions& Options, int32_t RowCount) {
  const int64_t n = std::max(RowCount, 0);
  if (Options.IsColumnar) return n + 1;
  if (Options.IsPairsInColumns && Options.OutputFormat != ExportZova) return 1 + n * (n - 1) / 2;
  int64_t rows = 0;
  if (n <= 1) return 1;  // the names
  const int32_t perBlock = WorkbookColsPerBlock(Options, RowCount);
  const bool opposite = Options.AllowStdErr && Options.IsStdErr && Options.MatrixFormatIndex == 0;
  for (int64_t b = 0;; ++b) {
    const int64_t first = b * perBlock;
    int64_t last = std::min<int64_t>((b + 1) * perBlock - 1, n - 1);
    // A perBlock of 0 or 1 gives last <= first at once, and a single block then takes in all
    // columns; without this the loop would not end for 0.
    if (last <= first) last = n - 1;
    rows += 1;  // the names of the block's columns
    // Lower-left blocks get shorter and upper-right blocks longer. With n = 5 and 2 columns per
    // block the value rows are 5, 3 and 1, or 2, 4 and 5; with opposite sides each block has all
    // 5.
    if (opposite)
      rows += n;
    else
      rows += Options.IsLowerLeft ? n - first : last + 1;
    rows += 1;  // the empty row after the block
    if (last >= n - 1) break;
  }
  return rows;
}

int64_t WorksheetRowLimit(TOutputFileType Format) {
  switch (Format) {
    case ExportExelXML:
    case ExportODS:
      return 1048576;
    case ExportExcel:
      return 65536;
    default:
      return 0;
  }
}

// ---- TMatrixExportChoices ----

TMatrixExportChoices::TMatrixExportChoices()
    : FormatItems{XlsxFormatText, XlsFormatText, OdsFormatText, CsvFormatText, TextFormatText, ZovaFormatText} {
  SelectFormat(CsvFormatText);
  PrevMatrixFormat = MatrixFormatIndex;
}

void TMatrixExportChoices::SetAllowStandardError(bool Value) {
  FAllowStandardError = Value;
  StdErrEnabled = Value;
}

void TMatrixExportChoices::SelectFormat(const std::string& Text) {
  const auto it = std::find(FormatItems.begin(), FormatItems.end(), Text);
  if (it != FormatItems.end()) FormatIndex = static_cast<int32_t>(it - FormatItems.begin());
}

void TMatrixExportChoices::SetExportToXL() {
  SelectFormat(XlsxFormatText);
  TypeIndex = TypeColumn;
}

std::string TMatrixExportChoices::SelectedFormatText() const {
  if (FormatIndex < 0 || FormatIndex >= static_cast<int32_t>(FormatItems.size())) return {};
  return FormatItems[static_cast<size_t>(FormatIndex)];
}

// Goes by the text, since positions shift when Activate removes items.
TOutputFileType TMatrixExportChoices::SelectedFormat() const {
  const std::string t = SelectedFormatText();
  if (t == XlsxFormatText) return ExportExelXML;
  if (t == XlsFormatText) return ExportExcel;
  if (t == OdsFormatText) return ExportODS;
  if (t == CsvFormatText) return ExportCSV;
  if (t == TextFormatText) return ExportText;
  if (t == ZovaFormatText) return ExportZova;
  return ExportInvalid;
}

void TMatrixExportChoices::Activate() {
  ColsPerBlock = RowCount;
  // The text is kept before items go and looked up again afterwards; if it was removed, the first
  // remaining format stays selected. Removed items are not put back, so the allow flags must be
  // set before this call.
  const std::string selected = SelectedFormatText();
  auto remove = [&](const char* Text, bool Allowed) {
    if (!Allowed) std::erase(FormatItems, std::string(Text));
  };
  remove(ZovaFormatText, AllowMatrixOutput);
  remove(XlsxFormatText, AllowExcelOutput);
  remove(CsvFormatText, AllowCsvOutput);
  remove(TextFormatText, AllowTextOutput);
  FormatIndex = FormatItems.empty() ? -1 : 0;
  SelectFormat(selected);
  MatrixSideIndex = 0;
  UseStdErr = FAllowStandardError;
  StdErrEnabled = FAllowStandardError;
  DecimalPlaces = std::clamp(Precision, 0, MaxPrecision);
  Refresh();
}

void TMatrixExportChoices::Refresh() {
  const bool own = IsExportToZova();
  if (own) TypeIndex = TypeMatrix;
  TypeEnabled = !own;
  MatrixFormatIndex = PrevMatrixFormat;
  const TOutputFileType format = SelectedFormat();
  // Comes after the rule for the ZOVA format and can override its type; ChosenOptions still leaves
  // IsPairsInColumns off for that format. An xlsx or ods sheet has 16384 columns, so a wider table
  // goes out as a column.
  if ((ColCount > 16384 && (format == ExportExelXML || format == ExportODS)) || ColCount == 1 || ForceColumnExport) {
    TypeIndex = TypeColumn;
    TypeEnabled = false;
  }
  const bool matrix = TypeIndex == TypeMatrix;
  MatrixSideEnabled = matrix && AllowMatrixOutput;
  MatrixFormatEnabled = UseStdErr && AllowMatrixOutput && FAllowStandardError && matrix;
}

std::unique_ptr<TDistExportOptions> TMatrixExportChoices::ChosenOptions() const {
  auto o = std::make_unique<TDistExportOptions>();
  o->OutputFormat = SelectedFormat();
  if (o->OutputFormat == ExportInvalid || o->OutputFormat == ExportNone)
    RaiseErrorMessage(HC_Unexpected_Error, "Invalid export format");
  o->AllowStdErr = FAllowStandardError;
  o->ColumnCaption = ValueLabel;
  o->StdErrColumnCaption = StdErrLabel;
  o->NoOfRows = RowCount;
  o->Precision = DecimalPlaces;
  o->IsPairsInColumns = TypeIndex == TypeColumn && o->OutputFormat != ExportZova;
  o->IsColumnar = OneColumnData;
  o->AllowNegative = AllowNegative;
  o->IsLowerLeft = MatrixSideIndex == 0;
  o->IsStdErr = UseStdErr;
  o->ColsPerBlock = OneColumnData ? RowCount : ColsPerBlock;
  o->MatrixFormatIndex = MatrixFormatIndex;
  return o;
}

std::unique_ptr<TDistExportOptions> TMatrixExportChoices::GetExportOptions() const {
  auto o = ChosenOptions();
  if (IsWorkbookFormat(o->OutputFormat) && (o->OutputFormat != ExportCSV || CsvToFile))
    o->SaveLocation = GetSaveLocation(o->OutputFormat);
  return o;
}

// Uses ChosenOptions so that the check reserves no file; an invalid format raises the error here
// too.
bool TMatrixExportChoices::ChosenWorkbookHoldsRows() const {
  const auto o = ChosenOptions();
  const int64_t limit = WorksheetRowLimit(o->OutputFormat);
  return limit == 0 || WorkbookRowsNeeded(*o, RowCount) <= limit;
}

}  // namespace zova
