#pragma once
// The rules of the matrix export options dialog without the dialog: what the
// caller allows, the choices shown (format, export type, triangle, matrix
// format, standard errors, decimal places), which of them are enabled, and
// the export options record they give. TOutputMatrixDlg shows this state and
// writes the user's changes back into it; the tests drive it directly.
//
// A workbook holds a limited number of rows (1,048,576 for xlsx and ods,
// 65,536 for xls): WorkbookRowsNeeded counts the rows an export writes, and
// the dialog refuses a workbook that cannot hold them, offering CSV instead.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TDistExportOptions;

inline constexpr char XlsxFormatText[] = "XLSX: MS Excel workbook (2007+)";
inline constexpr char XlsFormatText[] = "XLS: MS Excel Workbook (all versions)";
inline constexpr char OdsFormatText[] = "ODS: Open/Libre Office Workbook";
inline constexpr char CsvFormatText[] = "CSV: Comma-Separated-Values";
inline constexpr char TextFormatText[] = "Unformatted text";
inline constexpr char ZovaFormatText[] = "ZOVA format";

// Columns per block of a workbook matrix: a worksheet row holds at most
// TExcelWrite::MaxRowCells cells (an xls sheet 256 columns), one of them the
// row name, so wider matrices are written in blocks that fit and no value is
// dropped. Options.ColsPerBlock when it fits.
int32_t WorkbookColsPerBlock(const TDistExportOptions& Options, int32_t RowCount);
// Rows an export of RowCount display rows writes into a worksheet, as laid
// out by the matrix writers (header rows, blocks and their empty rows, pairs).
int64_t WorkbookRowsNeeded(const TDistExportOptions& Options, int32_t RowCount);
// The most rows a worksheet of the format holds; 0 for formats without a limit.
int64_t WorksheetRowLimit(TOutputFileType Format);

class TMatrixExportChoices {
 public:
  static constexpr int32_t TypeMatrix = 0;
  static constexpr int32_t TypeColumn = 1;
  static constexpr int32_t MaxPrecision = 20;

  TMatrixExportChoices();

  // ---- Set by the caller ----
  int32_t RowCount = 0;
  int32_t ColCount = 0;
  int32_t Precision = 2;  // put into the decimal places on activation
  bool AllowNegative = false;
  bool OneColumnData = false;
  bool AllowMatrixOutput = true;
  bool AllowExcelOutput = true;
  bool AllowCsvOutput = true;
  bool AllowTextOutput = true;
  std::string ValueLabel;
  std::string StdErrLabel;
  bool ForceColumnExport = false;
  // False when the caller shows CSV as text rather than writing a file: no
  // file is reserved for it (an unused reservation would stay behind empty).
  bool CsvToFile = true;
  int32_t ColsPerBlock = 0;  // RowCount on activation
  void SetAllowStandardError(bool Value);
  bool AllowStandardError() const { return FAllowStandardError; }

  // ---- Preselection and queries of the format ----
  void SetExportToZova() { SelectFormat(ZovaFormatText); }
  // Also "Column" when the export type offers it.
  void SetExportToXL();
  void SetExportToODS() { SelectFormat(OdsFormatText); }
  void SetExportToCSV() { SelectFormat(CsvFormatText); }
  void SetExportToText() { SelectFormat(TextFormatText); }
  bool IsExportToZova() const { return SelectedFormatText() == ZovaFormatText; }
  bool IsExportToXL() const { return SelectedFormatText() == XlsxFormatText; }
  bool IsExportToODS() const { return SelectedFormatText() == OdsFormatText; }
  bool IsExportToCSV() const { return SelectedFormatText() == CsvFormatText; }
  bool IsExportToText() const { return SelectedFormatText() == TextFormatText; }

  // ---- The controls' state ----
  std::vector<std::string> FormatItems;
  int32_t FormatIndex = -1;
  int32_t TypeIndex = TypeMatrix;
  int32_t MatrixSideIndex = 0;    // 0 lower-left, 1 upper-right
  int32_t MatrixFormatIndex = 0;  // 0 opposite sides, 1 "Distance [Std. Err.]"
  bool UseStdErr = false;         // "Distances and Std Err" rather than "Distances"
  int32_t DecimalPlaces = 2;
  bool TypeEnabled = true;
  bool MatrixSideEnabled = true;
  bool MatrixFormatEnabled = false;
  bool StdErrEnabled = false;
  // The matrix format the dialog had when it was created (stored choices applied).
  int32_t PrevMatrixFormat = 0;

  std::string SelectedFormatText() const;
  // ExportInvalid when nothing valid is selected.
  TOutputFileType SelectedFormat() const;

  // Before showing: block width, allowed formats, lower-left, the
  // standard-error choice, the decimal places; then Refresh.
  void Activate();
  // After every change of format, export type or standard-error choice.
  void Refresh();
  // The options of the choices made (FileName a fresh temporary path for
  // workbooks, and for CSV unless CsvToFile is off). Raises error 4523 "Invalid export format" for an
  // unknown format text.
  std::unique_ptr<TDistExportOptions> GetExportOptions() const;
  // The options as GetExportOptions gives them, without reserving a file.
  std::unique_ptr<TDistExportOptions> ChosenOptions() const;
  // Whether the chosen workbook holds the rows the export writes.
  bool ChosenWorkbookHoldsRows() const;

 private:
  void SelectFormat(const std::string& Text);
  bool FAllowStandardError = false;
};

}  // namespace zova
