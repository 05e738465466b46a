#pragma once
// TExcelWrite: the one table writer behind every spreadsheet, CSV and text
// table the program exports. A producer switches it on, fills it row by row
// (cells into a row buffer, then WriteLine into a worksheet's next row),
// formats rectangles of cells, and at the end saves the workbook as xlsx,
// xls, ods or CSV or takes the first worksheet back as CSV or tab-delimited
// text. The writer tracks the widest text of every column and sets column
// widths from it before saving.
//
// While the output switch is off every cell, row and formatting call does
// nothing and answers as if it had succeeded, so a producer can fill a writer
// unconditionally; HadError turns the switch off for good after a failure.
//
// Colours are $00BBGGRR; white ($FFFFFF) means no fill or the default font
// colour. Rectangles are (Left, Top, Right, Bottom): columns in Left and
// Right, rows in Top and Bottom, 0-based and inclusive. Not thread-safe.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"
#include "platform/spreadsheet.h"
#include "table_writer/cell_value.h"

namespace zova {

class TStringList;

// One enumeration serves horizontal and vertical alignment.
enum TAlign : uint8_t { aTop, aCenter, aBottom, aLeft, aRight, aNone };
enum TCellBorderIndex : uint8_t { xlBorderLeft, xlBorderRight, xlBorderTop, xlBorderBottom, xlBorderAll };

// A rectangle of cells.
struct TCellRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend constexpr bool operator==(const TCellRect&, const TCellRect&) = default;
};

class TExcelWrite {
 public:
  // Cells a row may hold, and the highest worksheet index rows may be written to.
  static constexpr int32_t MaxRowCells = 1024;
  static constexpr int32_t MaxSheetIndex = 200;
  static constexpr TSheetColor White = scWhite;

  // A workbook with one worksheet named SheetName (a name no spreadsheet
  // accepts raises EZovaError). Sets the process-wide CSV delimiter back to a
  // comma. The owner is not used.
  explicit TExcelWrite(const std::string& SheetName);
  TExcelWrite(const void* AOwner, const std::string& SheetName);
  ~TExcelWrite();
  TExcelWrite(const TExcelWrite&) = delete;
  TExcelWrite& operator=(const TExcelWrite&) = delete;

  // ---- Switches ----
  void SetIsExcelOutput(bool Value) { FIsExcelOutput = Value; }
  bool IsExcelOutput() const { return FIsExcelOutput; }
  // Called by a producer that failed: its later rows are ignored.
  void HadError() { FIsExcelOutput = false; }
  // When on (the default), SaveFile sets column widths before writing (not for CSV).
  void SetAutoFitColumns(bool Value) { FAutoFitColumns = Value; }
  bool GetAutoFitColumns() const { return FAutoFitColumns; }

  // ---- Building a row ----
  // Rotation is a code in its low byte: 0 none, 90, 180, 255 (see ByteToRotationType).
  // False, nothing stored, once the row holds MaxRowCells cells.
  bool Add(const TCellValue& Value, TSheetColor BgColor = White, TSheetColor FontColor = White, int32_t Rotation = 0);
  // As Add without rotation; Precision only widens the column estimate.
  bool AddP(const TCellValue& Value, int32_t Precision, TSheetColor BgColor = White, TSheetColor FontColor = White);
  // A number the cell keeps whole and shows with Decimals decimals (a fixed
  // format, which delimited text follows too), as a report's text writes it.
  // A row's own number format (WriteLine) takes its place.
  bool AddFixed(double Value, int32_t Decimals);
  bool AddBlankCell(TSheetColor BgColor = White);
  // AddBlankCell(White) Count times; stops at the first refusal.
  bool AddBlankCells(int32_t Count);
  // Drops the buffered cells.
  void Empty() { FCurrentColumn = 1; }

  // ---- Writing rows ----
  // Writes the buffered row into the worksheet's next row from column StartCol
  // (a letter, A for the first) and empties the buffer. Worksheets missing up
  // to SheetIndex are appended first ("Sheet 1", "Sheet 2", ...). Numbers are
  // written as numbers, with NumFormat when it is given; other values as
  // text. Merge merges the row's cells across the sheet. SheetIndex outside 0
  // to MaxSheetIndex raises EZovaError.
  void WriteLine(int32_t SheetIndex = 0, char StartCol = 'A', const std::string& NumFormat = "", bool Merge = false);
  // Writes Value alone into column A of the worksheet's next row (StartCol is not used).
  void WriteLine(const TCellValue& Value, int32_t SheetIndex = 0, char StartCol = 'A',
                 const std::string& NumFormat = "", TSheetColor BgColor = White);
  void WriteKeyPair(const TCellValue& Key, const TCellValue& Value, int32_t SheetIndex = 0, char StartCol = 'A');
  // Leaves one empty row.
  void NewLine(int32_t SheetIndex = 0);
  // The 1-based row at which the worksheet's next row goes.
  int32_t GetLineLvl(int32_t SheetIndex) const;
  // Right after WriteLine: column 0 of the row just written. In general Left =
  // Right = the number of buffered cells, Top = Bottom = the last written row
  // (the row being built when cells are buffered).
  TCellRect LastCellWriteXY(int32_t SheetIndex) const;

  // ---- Worksheets and captions ----
  // -1 while the output switch is off. A blank name becomes "Sheet" and the
  // current worksheet count; a name in use is made unique.
  int32_t AddWorksheet(const std::string& Name);
  void RemoveWorksheet(int32_t Index);
  int32_t GetWorksheetCount() const;
  // Caption lines as rows of a new worksheet (or of worksheet SheetIndex):
  // word wrap in column A, taller rows for long lines, "Disclaimer:" lines
  // small and grey, column A 150 characters wide at the next AutoSizeColumns.
  void AddCaptionAsWorksheet(const TStringList& Caption, const std::string& SheetName);
  void AddCaptionAsWorksheet(const TStringList& Caption, int32_t SheetIndex);

  // ---- Formatting rectangles ----
  // On the first worksheet.
  void BoldCells(const TCellRect& Rect);
  void ItalicizeCells(const TCellRect& Rect);
  void BoldItalicizeCells(const TCellRect& Rect);
  void MergeCells(const TCellRect& Rect, TAlign HorzAlign, TAlign VertAlign);
  // On worksheet SheetIndex.
  void AlignCells(const TCellRect& Rect, TAlign HorzAlign, TAlign VertAlign, int32_t SheetIndex = 0);
  // Adds the chosen border of every cell as a medium line in Color (no fill).
  void ColorCells(const TCellRect& Rect, TSheetColor Color, TCellBorderIndex BorderIndex, int32_t SheetIndex = 0);
  void ColWidth(const TCellRect& Rect, int32_t Width, int32_t SheetIndex = 0);
  void SetColumnWidth(int32_t SheetIndex, int32_t Col, int32_t Width);
  // In lines; applies even while the output switch is off.
  void SetRowHeight(int32_t SheetIndex, int32_t Row, int32_t Height);
  void SetFontSize(int32_t SheetIndex, int32_t Col, int32_t Row, int32_t Size);
  void SetFontColor(int32_t SheetIndex, int32_t Col, int32_t Row, TSheetColor Color);
  // Word wrap on columns 0 to ColCount - 1 of the row.
  void WrapRow(int32_t SheetIndex, int32_t Row, int32_t ColCount);
  // Accepted for the producers' sake; number formats come from WriteLine only.
  void ApplyFormat(int32_t FirstCol, int32_t FirstRow, int32_t LastCol, int32_t LastRow, const std::string& Format,
                   int32_t SheetIndex = 0);

  // ---- Saving and text output ----
  // Writes the workbook as OutputFileType (xlsx, xls, ods or CSV) to FileName
  // with its extension replaced by the type's. A type that is no spreadsheet
  // format raises "invalid spreadsheet format". A failed write returns false
  // (LastSaveError says why) and leaves an existing file as it was; with
  // ShowProgress and a large workbook it raises the error instead.
  bool SaveFile(const std::string& FileName, TOutputFileType OutputFileType, bool ShowProgress = false);
  const std::string& LastSaveError() const { return FLastSaveError; }
  // Every column of every worksheet with a recorded width above 0 gets that width.
  void AutoSizeColumns();
  // The first worksheet as comma-separated text (the process-wide delimiter),
  // one line per row.
  std::string GetCSVText() const;
  std::unique_ptr<TStringList> GetCSVList() const;
  // The same with TAB, which stays the process-wide delimiter until the next
  // TExcelWrite is created.
  std::unique_ptr<TStringList> GetAsTabDelimitedList() const;
  std::string GetAsTabDelimitedText() const;
  // More than 100 columns with a width of their own or more than 1,000 rows
  // with a height of their own on the first worksheet.
  bool IsLargeFile() const;

  // ---- Fixed tables ----
  // Fixed decimals when the text contains "0.0", else general.
  static TNumberFormatKind GetNumberFormat(const std::string& NumFormat);
  static TCellBorders GetCellBorder(TCellBorderIndex Index);
  // 90: 90 degrees counter-clockwise; 180: 90 degrees clockwise; 255: stacked; else horizontal.
  static TTextRotation ByteToRotationType(uint8_t Code);
  static bool IsNumericType(TVarType Type);
  static bool IsFloatingPointType(TVarType Type);
  // Sets the format of the next save; raises "invalid spreadsheet format" for
  // a type that is no spreadsheet format.
  void UpdateOutputFormat(TOutputFileType Type);
  TSpreadsheetFormat GetSpreadsheetFormat() const { return FSpreadsheetFormat; }
  static std::string ChangeFileExtForOutputFileType(const std::string& FileName, TOutputFileType Type);

  // The workbook as built so far.
  const TWorkbook& Workbook() const { return *FWorkbook; }
  // The width (characters) that the next AutoSizeColumns gives a column; -1 for none.
  int32_t GetRecordedColumnWidth(int32_t SheetIndex, int32_t Col) const;

 private:
  struct TSlot {
    TCellValue Value;
    TSheetColor BgColor = White;
    TSheetColor FontColor = White;
    uint8_t Rotation = 0;
    int32_t Precision = -1;
    int32_t FixedDecimals = -1;  // AddFixed's decimals; -1: no format of its own
  };

  void CheckSheetIndex(int32_t SheetIndex) const;
  TWorksheet& EnsureWorksheet(int32_t SheetIndex);
  TWorksheet* Sheet(int32_t SheetIndex) const;
  TWorksheet& FirstSheet() const;
  void PrepareColumnWidths(int32_t SheetIndex);
  void Widen(int32_t SheetColumn, int32_t Width);
  void CopyRunningWidths(int32_t SheetIndex);
  void WriteText(TWorksheet& Sheet, uint32_t Row, uint32_t Col, const std::string& Text);
  void FillCaption(const TStringList& Caption, int32_t SheetIndex);
  template <class F>
  void ForEachCell(const TCellRect& Rect, F&& Do);

  bool FIsExcelOutput = false;
  bool FAutoFitColumns = true;
  TSpreadsheetFormat FSpreadsheetFormat = TSpreadsheetFormat::sfOOXML;
  std::unique_ptr<TWorkbook> FWorkbook;
  std::vector<TSlot> FSlots;  // numbered from 1
  int32_t FCurrentColumn = 1;
  std::vector<int32_t> FNextRow;                    // by worksheet index
  std::vector<int32_t> FRunningWidths;              // by sheet column, numbered from 1
  int32_t FLastRunningWidth = 0;                    // highest sheet column with a running width
  std::vector<std::vector<int32_t>> FColumnWidths;  // by worksheet, then column from 0; -1 = none
  std::string FLastSaveError;
};

}  // namespace zova
