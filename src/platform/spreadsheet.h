#pragma once
// Workbooks in memory and their writers: xlsx (through libxlsxwriter), xls
// (BIFF8 in a compound document, our own), ods (zipped XML parts, our own) and
// CSV or tab-separated text of the first worksheet.
//
// The model keeps what the program's table writer asks for and nothing more:
// named worksheets of numbers and texts, per-cell formats (font, fill,
// borders, alignment, wrap, rotation, number format), merged rectangles,
// column widths in characters and row heights in lines.
//
// Conventions: rows and columns are 0-based. Colours are $00BBGGRR (red in
// the low byte). Texts are UTF-8; invalid sequences become U+FFFD when stored.
// Saving writes a temporary file beside the target and renames it over the
// target, so a failed save never damages an older file. Numbers are written
// the same whatever the process locale.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zova {

// $00BBGGRR; any value with a high byte set means "no colour" (automatic).
using TSheetColor = uint32_t;
inline constexpr TSheetColor scNoColor = 0xFF000000u;
inline constexpr TSheetColor scBlack = 0x000000u;
inline constexpr TSheetColor scWhite = 0xFFFFFFu;
inline constexpr bool IsSheetColor(TSheetColor c) { return (c & 0xFF000000u) == 0; }

enum class TSpreadsheetFormat : uint8_t { sfOOXML, sfExcel8, sfOpenDocument, sfCSV };

// General shows a number as it is; Fixed uses the cell's format text (such as "0.000").
enum class TNumberFormatKind : uint8_t { nfGeneral, nfFixed };

// Bit set.
enum TSheetFontStyle : uint8_t { sfsBold = 1, sfsItalic = 2 };

enum class THorAlignment : uint8_t { haDefault, haLeft, haCenter, haRight };
enum class TVertAlignment : uint8_t { vaDefault, vaTop, vaCenter, vaBottom };
enum class TTextRotation : uint8_t { trHorizontal, rt90DegreeClockwise, rt90DegreeCounterClockwise, rtStacked };

enum TCellBorderSide : uint8_t { cbNorth, cbWest, cbEast, cbSouth };
// Bit set over TCellBorderSide.
using TCellBorders = uint8_t;
inline constexpr TCellBorders BorderBit(TCellBorderSide s) { return static_cast<TCellBorders>(1u << s); }
inline constexpr TCellBorders cbAllSides = 0x0F;

enum class TBorderLineStyle : uint8_t { lsThin, lsMedium, lsDashed, lsDotted, lsThick, lsDouble, lsHair };

// Largest sheet the model holds (the xlsx limits); the xls format holds less
// and refuses to save more (see TWorkbook::WriteToFile).
inline constexpr uint32_t MaxSheetRows = 1048576;
inline constexpr uint32_t MaxSheetCols = 16384;
inline constexpr size_t MaxWorksheetNameLength = 31;
inline constexpr double MaxColumnWidthChars = 255.0;
// Default font and the height of one row "line" in points.
inline constexpr char DefaultSheetFontName[] = "Calibri";
inline constexpr double DefaultSheetFontSize = 11.0;
inline constexpr double SheetLineHeightPt = 15.0;
inline constexpr double MaxRowHeightPt = 409.0;

struct TSheetFont {
  std::string Name = DefaultSheetFontName;
  double Size = DefaultSheetFontSize;  // points
  uint8_t Style = 0;                   // TSheetFontStyle bits
  TSheetColor Color = scNoColor;
  bool operator==(const TSheetFont&) const = default;
};

struct TCellBorderLine {
  TBorderLineStyle Style = TBorderLineStyle::lsThin;
  TSheetColor Color = scBlack;
  bool operator==(const TCellBorderLine&) const = default;
};

// Everything about a cell but its value. Shared by index (see TWorkbook::GetCellFormat).
struct TCellFormat {
  uint32_t FontIndex = 0;             // into the workbook's fonts; 0 is the default font
  TSheetColor FillColor = scNoColor;  // solid fill when a colour
  TCellBorders Borders = 0;
  TCellBorderLine BorderLines[4];  // by TCellBorderSide; used where Borders says
  THorAlignment HorAlignment = THorAlignment::haDefault;
  TVertAlignment VertAlignment = TVertAlignment::vaDefault;
  bool WordWrap = false;
  TTextRotation Rotation = TTextRotation::trHorizontal;
  TNumberFormatKind NumberFormat = TNumberFormatKind::nfGeneral;
  std::string NumberFormatText;  // empty with nfGeneral
  bool operator==(const TCellFormat&) const = default;
};

enum class TCellContent : uint8_t { ccEmpty, ccNumber, ccText };

struct TWorksheetCell {
  TCellContent Content = TCellContent::ccEmpty;
  uint32_t FormatIndex = 0;  // into the workbook's formats; 0 is the default format
  union {
    double Number;
    uint32_t TextIndex;  // into the workbook's strings
  };
  TWorksheetCell() : Number(0) {}
};

// One change of font inside a text: from character FirstChar (0-based, counted
// in Unicode characters) to the end the text uses font FontIndex.
struct TRichTextRun {
  uint32_t FirstChar = 0;
  uint32_t FontIndex = 0;
};

struct TCellRange {
  uint32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;  // inclusive
  bool Contains(uint32_t r, uint32_t c) const { return r >= Row1 && r <= Row2 && c >= Col1 && c <= Col2; }
  bool Overlaps(const TCellRange& o) const {
    return Row1 <= o.Row2 && o.Row1 <= Row2 && Col1 <= o.Col2 && o.Col1 <= Col2;
  }
};

class TWorkbook;

class TWorksheet {
 public:
  TWorksheet(const TWorksheet&) = delete;
  TWorksheet& operator=(const TWorksheet&) = delete;

  const std::string& Name() const { return FName; }
  TWorkbook& Workbook() const { return *FWorkbook; }

  // Values. A non-finite number is stored as the text "NaN", "Inf" or "-Inf"
  // because no spreadsheet format stores one. Writing a value keeps the
  // cell's format, except that the number forms with a kind set its number format.
  void WriteNumber(uint32_t Row, uint32_t Col, double Value);
  void WriteNumber(uint32_t Row, uint32_t Col, double Value, TNumberFormatKind Kind, const std::string& FormatText);
  // Kind with Decimals decimals and at least one integer digit ("0.00" for 2).
  void WriteNumber(uint32_t Row, uint32_t Col, double Value, TNumberFormatKind Kind, int32_t Decimals);
  void WriteText(uint32_t Row, uint32_t Col, std::string_view Text);
  void WriteText(uint32_t Row, uint32_t Col, std::string_view Text, const TRichTextRun& Run);

  // Formats of one cell.
  void WriteFontStyle(uint32_t Row, uint32_t Col, uint8_t Styles);
  void WriteFontSize(uint32_t Row, uint32_t Col, double Size);
  void WriteFontColor(uint32_t Row, uint32_t Col, TSheetColor Color);
  void WriteBackgroundColor(uint32_t Row, uint32_t Col, TSheetColor Color);  // scNoColor clears the fill
  void WriteBorders(uint32_t Row, uint32_t Col, TCellBorders Borders);
  void WriteBorderStyle(uint32_t Row, uint32_t Col, TCellBorderSide Side, TBorderLineStyle Style, TSheetColor Color);
  void WriteHorAlignment(uint32_t Row, uint32_t Col, THorAlignment Value);
  void WriteVertAlignment(uint32_t Row, uint32_t Col, TVertAlignment Value);
  void WriteWordwrap(uint32_t Row, uint32_t Col, bool Value);
  void WriteTextRotation(uint32_t Row, uint32_t Col, TTextRotation Value);

  // Merges the rectangle into one cell (its top-left one). A merge that
  // overlaps earlier ones replaces them; a single cell merges nothing.
  void MergeCells(uint32_t Row1, uint32_t Col1, uint32_t Row2, uint32_t Col2);
  const std::vector<TCellRange>& MergedRanges() const { return FMerges; }

  // Width in characters of the default font (0 to 255); height in lines of it.
  void WriteColWidth(uint32_t Col, double Width);
  void WriteRowHeight(uint32_t Row, double Lines);
  const std::unordered_map<uint32_t, double>& ColWidths() const { return FColWidths; }
  const std::unordered_map<uint32_t, double>& RowHeights() const { return FRowHeights; }
  // The number of columns and rows that carry a size of their own.
  size_t ColsWithOwnWidth() const { return FColWidths.size(); }
  size_t RowsWithOwnHeight() const { return FRowHeights.size(); }

  // Reading back. Rows are stored densely up to the last one touched.
  uint32_t RowCount() const { return static_cast<uint32_t>(FRows.size()); }
  uint32_t ColCount() const { return FColCount; }
  const std::vector<TWorksheetCell>& Row(uint32_t RowIndex) const { return FRows[RowIndex]; }
  // Null when the cell was never written or formatted.
  const TWorksheetCell* FindCell(uint32_t Row, uint32_t Col) const;
  const TCellFormat& GetCellFormat(uint32_t Row, uint32_t Col) const;
  std::string GetCellText(uint32_t Row, uint32_t Col) const;  // empty for numbers and empty cells
  const TRichTextRun* FindRichTextRun(uint32_t Row, uint32_t Col) const;

 private:
  friend class TWorkbook;
  TWorksheet(TWorkbook& Owner, std::string Name) : FWorkbook(&Owner), FName(std::move(Name)) {}
  TWorksheetCell& Cell(uint32_t Row, uint32_t Col);
  template <class F>
  void ChangeFormat(uint32_t Row, uint32_t Col, F&& Change);
  template <class F>
  void ChangeFont(uint32_t Row, uint32_t Col, F&& Change);

  TWorkbook* FWorkbook;
  std::string FName;
  std::vector<std::vector<TWorksheetCell>> FRows;
  uint32_t FColCount = 0;
  std::vector<TCellRange> FMerges;
  std::unordered_map<uint64_t, TRichTextRun> FRichRuns;
  std::unordered_map<uint32_t, double> FColWidths;
  std::unordered_map<uint32_t, double> FRowHeights;
  // The last number-format change (a row's numbers usually share it).
  struct {
    uint32_t From = UINT32_MAX;
    TNumberFormatKind Kind = TNumberFormatKind::nfGeneral;
    std::string Text;
    uint32_t To = 0;
  } FLastNumberFormat;
};

class TWorkbook {
 public:
  TWorkbook();
  ~TWorkbook();
  TWorkbook(const TWorkbook&) = delete;
  TWorkbook& operator=(const TWorkbook&) = delete;

  // True when a worksheet may carry Name: 1 to 31 characters, none of
  // [ ] : * ? / \, not beginning or ending with an apostrophe. Reason says why not.
  static bool ValidWorksheetName(const std::string& Name, std::string* Reason = nullptr);
  // Appends a worksheet. An invalid name throws std::invalid_argument; so does
  // a name already in use (compared without case) unless MakeUnique is true,
  // which appends "_1", "_2", ... to the name.
  TWorksheet& AddWorksheet(const std::string& Name, bool MakeUnique = false);
  size_t GetWorksheetCount() const { return FSheets.size(); }
  TWorksheet* GetWorksheetByIndex(size_t Index) const;
  TWorksheet* GetWorksheetByName(const std::string& Name) const;
  // The worksheet that was added first (the first by index once that one is removed).
  TWorksheet* GetFirstWorksheet() const;
  void RemoveWorksheet(size_t Index);

  // Fonts, formats and strings are shared by index; index 0 is the default.
  uint32_t AddFont(const TSheetFont& Font);
  const TSheetFont& GetFont(uint32_t Index) const { return FFonts[Index]; }
  uint32_t GetFontCount() const { return static_cast<uint32_t>(FFonts.size()); }
  uint32_t AddCellFormat(const TCellFormat& Format);
  const TCellFormat& GetCellFormat(uint32_t Index) const { return FFormats[Index]; }
  uint32_t GetCellFormatCount() const { return static_cast<uint32_t>(FFormats.size()); }
  uint32_t AddString(std::string_view Utf8Text);  // the text must be valid UTF-8
  const std::string& GetString(uint32_t Index) const { return *FStrings[Index]; }
  uint32_t GetStringCount() const { return static_cast<uint32_t>(FStrings.size()); }

  // Format of date cells; kept for the writers, no value here is a date.
  void SetShortDateFormat(const std::string& Value) { FShortDateFormat = Value; }
  const std::string& GetShortDateFormat() const { return FShortDateFormat; }

  // Writes the workbook (CSV: the first worksheet, with the process-wide
  // delimiter). Returns false, with the reason in Error, when the file exists
  // and Overwrite is false, or when writing fails; the target is then left as
  // it was.
  bool WriteToFile(const std::string& FileName, TSpreadsheetFormat Format, bool Overwrite, std::string& Error) const;
  // The first worksheet as delimited text: the rectangle up to the last row
  // and column holding a value, one line per row, each ended by a line feed;
  // numbers as their format shows them; fields holding the delimiter, a quote
  // or a line break are quoted, quotes doubled.
  std::string GetDelimitedText(char Delimiter) const;

 private:
  std::vector<std::unique_ptr<TWorksheet>> FSheets;
  TWorksheet* FFirstSheet = nullptr;
  std::vector<TSheetFont> FFonts;
  std::vector<TCellFormat> FFormats;
  struct TFormatHash {
    size_t operator()(const TCellFormat& f) const;
  };
  std::unordered_map<TCellFormat, uint32_t, TFormatHash> FFormatIndex;
  std::vector<const std::string*> FStrings;
  std::unordered_map<std::string, uint32_t> FStringIndex;
  std::string FShortDateFormat = "mmm/yy";
};

// The CSV field delimiter, one setting for the whole process (a comma at start).
void SetCSVDelimiter(char Delimiter);
char GetCSVDelimiter();

// Helpers the writers share.
namespace spreadsheet_detail {
// Text of a number, the same in every locale: the shortest form that reads
// back exactly with General, Decimals fixed decimals with Fixed.
std::string NumberText(double Value, TNumberFormatKind Kind, int32_t Decimals);
// Decimals and integer digits of a fixed format text such as "0.000"; false when
// the text is no such plain form.
bool ParseFixedFormat(const std::string& FormatText, int32_t& Decimals, int32_t& IntegerDigits, bool& Grouping);
// Replaces invalid UTF-8 with U+FFFD.
std::string SanitizeUtf8(std::string_view Text);
std::u16string Utf8ToUtf16(std::string_view Text);
// Byte offset of the CharIndex-th Unicode character (the length when beyond).
size_t Utf8Offset(std::string_view Text, uint32_t CharIndex);
}  // namespace spreadsheet_detail

}  // namespace zova
