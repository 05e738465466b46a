/*
 * Builds a workbook in memory row by row and saves it as a spreadsheet or CSV file, or returns its
 * first worksheet as delimited text. Cells collect in a reusable row buffer until WriteLine sends
 * them to the chosen worksheet, at the row held in that worksheet's counter, and moves the counter
 * on. Text widths gather in one set of running widths shared by the worksheets; each written row
 * copies them into the recorded widths of its worksheet, and SaveFile applies those just before
 * writing. Buffer slots, row counters and running widths count from 1, while worksheet cells and
 * recorded widths count from 0, so the code shifts by one wherever they meet.
 */
#include "table_writer/excel_write.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/string_list.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Running widths are kept for every column a worksheet has.
constexpr int32_t SheetColumns = static_cast<int32_t>(MaxSheetCols);
// Last cell column of a merged row written from column A.
constexpr int32_t MergeRowLimit = 16382;
// In characters; it serves both as the width of a caption column and as the line length from which
// FillCaption estimates row heights.
constexpr int32_t CaptionColumnWidth = 150;
constexpr TSheetColor DisclaimerGrey = 0x646464;
constexpr int32_t DisclaimerFontSize = 8;

// Characters (not bytes) of a UTF-8 text.
int32_t TextLength(const std::string& s) {
  int32_t n = 0;
  // In UTF-8 each byte after the first of a character has the form 10xxxxxx, so counting the other
  // bytes counts characters: "é" is C3 A9 and counts as 1.
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Length of the text of Value with Decimals fixed decimals ("%.Nf"), without building a string.
int32_t FixedTextLength(double Value, int32_t Decimals) {
  // The clamp to 60 decimals keeps the longest result inside the buffer: a sign, 309 integer
  // digits, a point and 60 decimals make 371 characters. Should the conversion fail, the length is
  // 0, which widens nothing.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, std::clamp(Decimals, 0, 60));
  return r.ec == std::errc() ? static_cast<int32_t>(r.ptr - buf) : 0;
}

// Length of the general text of Value with 15 significant digits ("%.15g").
int32_t GeneralTextLength(double Value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::general, 15);
  return r.ec == std::errc() ? static_cast<int32_t>(r.ptr - buf) : 0;
}

// Gives a 1-based sheet column, so 'C' or 'c' gives 3. Only single letters are understood, which
// limits a start column to 26; any other character falls back to column 1.
int32_t ColumnOfLetter(char Letter) {
  if (Letter >= 'A' && Letter <= 'Z') return Letter - 'A' + 1;
  if (Letter >= 'a' && Letter <= 'z') return Letter - 'a' + 1;
  return 1;
}

// Splits at '\n' only. A closing newline adds no empty last line, but empty lines in between are
// kept: "a\n\nb\n" gives "a", "" and "b". An empty text gives an empty list.
std::unique_ptr<TStringList> LinesOf(const std::string& Text) {
  auto list = std::make_unique<TStringList>();
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find('\n', start);
    if (end == std::string::npos) end = Text.size();
    list->Add(Text.substr(start, end - start));
    start = end + 1;
  }
  return list;
}

// TAlign mixes both directions, so a value that has no horizontal meaning (aTop, aBottom) keeps
// the cell's current alignment, whereas aNone resets it to the default.
THorAlignment HorizontalOf(TAlign Align, THorAlignment Current) {
  switch (Align) {
    case aCenter:
      return THorAlignment::haCenter;
    case aLeft:
      return THorAlignment::haLeft;
    case aRight:
      return THorAlignment::haRight;
    case aNone:
      return THorAlignment::haDefault;
    default:
      return Current;
  }
}

// The vertical counterpart: aLeft and aRight leave the current alignment alone, and aCenter is
// valid in both directions.
TVertAlignment VerticalOf(TAlign Align, TVertAlignment Current) {
  switch (Align) {
    case aTop:
      return TVertAlignment::vaTop;
    case aCenter:
      return TVertAlignment::vaCenter;
    case aBottom:
      return TVertAlignment::vaBottom;
    case aNone:
      return TVertAlignment::vaDefault;
    default:
      return Current;
  }
}

}  // namespace

TExcelWrite::TExcelWrite(const std::string& SheetName)
    : FWorkbook(std::make_unique<TWorkbook>()),
      FSlots(MaxRowCells + 1),
      FNextRow(MaxSheetIndex + 1, 1),
      FRunningWidths(SheetColumns + 1, 0) {
  // The delimiter is shared by the whole process, so creating a writer also changes what
  // GetCSVText of an existing writer returns.
  SetCSVDelimiter(',');
  FWorkbook->SetShortDateFormat("mmm/yy");
  try {
    // The workbook rejects an unusable name with std::invalid_argument; it is turned into
    // EZovaError so that callers have one error type to handle.
    FWorkbook->AddWorksheet(SheetName);
  } catch (const std::invalid_argument& e) {
    throw EZovaError(UserErrorText(e));
  }
  PrepareColumnWidths(0);
}

TExcelWrite::TExcelWrite(const void* /*AOwner*/, const std::string& SheetName) : TExcelWrite(SheetName) {}

TExcelWrite::~TExcelWrite() = default;

// ---------------------------------------------------------------------------
// Building a row

bool TExcelWrite::Add(const TCellValue& Value, TSheetColor BgColor, TSheetColor FontColor, int32_t Rotation) {
  // The switch is tested before the capacity, so a writer that is off answers true however many
  // cells it is offered.
  if (!FIsExcelOutput) return true;
  if (FCurrentColumn > MaxRowCells) return false;
  TSlot& slot = FSlots[FCurrentColumn];
  slot.Value = Value;
  slot.BgColor = BgColor;
  slot.FontColor = FontColor;
  // Only the low byte counts: 90 stays 90, and -1 becomes 255, the code for stacked text.
  slot.Rotation = static_cast<uint8_t>(Rotation & 0xFF);
  // Slots are reused from row to row and are not cleared by WriteLine or Empty. Without this
  // reset, a number could take over the decimals of an AddFixed cell that stood at the same place
  // in an earlier row.
  slot.FixedDecimals = -1;
  // Doubles are measured as the single-precision value prints.
  Widen(FCurrentColumn, Value.VarType() == varDouble
                            ? GeneralTextLength(static_cast<double>(static_cast<float>(Value.AsDouble())))
                            : TextLength(Value.AsString()));
  ++FCurrentColumn;
  return true;
}

// The estimate here comes from Precision alone, so a Precision of 4 asks for 6 characters.
// WriteLine measures the value itself later, and the larger width wins.
bool TExcelWrite::AddP(const TCellValue& Value, int32_t Precision, TSheetColor BgColor, TSheetColor FontColor) {
  if (!FIsExcelOutput) return true;
  if (FCurrentColumn > MaxRowCells) return false;
  TSlot& slot = FSlots[FCurrentColumn];
  slot.Value = Value;
  slot.BgColor = BgColor;
  slot.FontColor = FontColor;
  // Clears a rotation left in the reused slot by an earlier row.
  slot.Rotation = 0;
  slot.Precision = Precision;
  slot.FixedDecimals = -1;
  Widen(FCurrentColumn, Precision + 2);
  ++FCurrentColumn;
  return true;
}

bool TExcelWrite::AddFixed(double Value, int32_t Decimals) {
  if (!FIsExcelOutput) return true;
  if (FCurrentColumn > MaxRowCells) return false;
  TSlot& slot = FSlots[FCurrentColumn];
  slot.Value = TCellValue(Value);
  slot.BgColor = White;
  slot.FontColor = White;
  slot.Rotation = 0;
  // A negative count becomes 0 because WriteLine reads any value below 0 as "no format of its
  // own"; 0 is a real format that shows whole numbers.
  slot.FixedDecimals = std::max(0, Decimals);
  Widen(FCurrentColumn, FixedTextLength(Value, slot.FixedDecimals));
  ++FCurrentColumn;
  return true;
}

// Does not touch the width estimate, so a blank cell never widens its column at this point.
bool TExcelWrite::AddBlankCell(TSheetColor BgColor) {
  if (!FIsExcelOutput) return true;
  if (FCurrentColumn > MaxRowCells) return false;
  TSlot& slot = FSlots[FCurrentColumn];
  slot.Value = TCellValue(std::string());
  slot.BgColor = BgColor;  // only the background: the slot keeps its other settings
  ++FCurrentColumn;
  return true;
}

// Cells added before a refusal stay in the buffer. A zero or negative Count adds nothing and
// returns true.
bool TExcelWrite::AddBlankCells(int32_t Count) {
  for (int32_t i = 0; i < Count; ++i)
    if (!AddBlankCell(White)) return false;
  return true;
}

// Widths only grow, whichever worksheet the text was meant for. Columns outside the sheet are
// ignored, which keeps the array access in range when a long row starts far to the right.
void TExcelWrite::Widen(int32_t SheetColumn, int32_t Width) {
  if (SheetColumn < 1 || SheetColumn > SheetColumns) return;
  int32_t& w = FRunningWidths[SheetColumn];
  if (Width > w) w = Width;
  // Keeps the upper bound for CopyRunningWidths, which then need not walk every column of the
  // sheet after each row.
  if (w > 0) FLastRunningWidth = std::max(FLastRunningWidth, SheetColumn);
}

// ---------------------------------------------------------------------------
// Worksheets

void TExcelWrite::CheckSheetIndex(int32_t SheetIndex) const {
  // FNextRow holds one counter for each index from 0 to MaxSheetIndex, so this check must come
  // before any use of SheetIndex as a subscript there.
  if (SheetIndex < 0 || SheetIndex > MaxSheetIndex)
    throw EZovaError(fmt::format("Worksheet index {} is out of range (0 to {})", SheetIndex, MaxSheetIndex));
}

// Negative indexes are caught before the cast, which would turn them into huge unsigned values.
// The formatting methods test the result for null and then do nothing.
TWorksheet* TExcelWrite::Sheet(int32_t SheetIndex) const {
  return SheetIndex < 0 ? nullptr : FWorkbook->GetWorksheetByIndex(static_cast<size_t>(SheetIndex));
}

// A workbook can run out of worksheets through RemoveWorksheet, so the formatting calls tied to
// the first worksheet raise an error here.
TWorksheet& TExcelWrite::FirstSheet() const {
  TWorksheet* sheet = FWorkbook->GetFirstWorksheet();
  if (!sheet) throw EZovaError("The workbook has no worksheet");
  return *sheet;
}

TWorksheet& TExcelWrite::EnsureWorksheet(int32_t SheetIndex) {
  CheckSheetIndex(SheetIndex);
  // Appends until SheetIndex exists. With one worksheet and SheetIndex 2 it adds "Sheet 1" and
  // "Sheet 2". Numbering restarts at 1 on each call, so a later call can ask for a name already
  // taken; the true argument has such a name made unique.
  for (int n = 1; static_cast<int32_t>(FWorkbook->GetWorksheetCount()) <= SheetIndex; ++n) {
    FWorkbook->AddWorksheet("Sheet " + std::to_string(n), true);
    PrepareColumnWidths(static_cast<int32_t>(FWorkbook->GetWorksheetCount()) - 1);
  }
  return *Sheet(SheetIndex);
}

// May be called repeatedly: widths already recorded are kept, and only an empty list is filled
// with -1. Growing the outer list can leave empty lists for lower indexes, which
// GetRecordedColumnWidth and AutoSizeColumns both tolerate.
void TExcelWrite::PrepareColumnWidths(int32_t SheetIndex) {
  if (static_cast<int32_t>(FColumnWidths.size()) <= SheetIndex) FColumnWidths.resize(SheetIndex + 1);
  auto& widths = FColumnWidths[SheetIndex];
  if (widths.empty()) widths.assign(SheetColumns, -1);
}

int32_t TExcelWrite::GetWorksheetCount() const { return static_cast<int32_t>(FWorkbook->GetWorksheetCount()); }

int32_t TExcelWrite::AddWorksheet(const std::string& Name) {
  if (!FIsExcelOutput) return -1;
  std::string name = Trim(Name);
  // The count is taken before the worksheet is added, so a blank name in a workbook with one
  // worksheet becomes "Sheet1".
  if (name.empty()) name = "Sheet" + std::to_string(FWorkbook->GetWorksheetCount());
  try {
    FWorkbook->AddWorksheet(name, true);
  } catch (const std::invalid_argument& e) {
    throw EZovaError(UserErrorText(e));
  }
  const int32_t index = GetWorksheetCount() - 1;
  PrepareColumnWidths(index);
  return index;
}

// Works even while the output switch is off, and an index without a worksheet is ignored. The
// running widths stay as they are, since they belong to no single worksheet.
void TExcelWrite::RemoveWorksheet(int32_t Index) {
  if (Index < 0 || Index >= GetWorksheetCount()) return;
  FWorkbook->RemoveWorksheet(static_cast<size_t>(Index));
  // The row counters and widths follow their worksheets to their new indexes.
  if (Index < static_cast<int32_t>(FColumnWidths.size())) FColumnWidths.erase(FColumnWidths.begin() + Index);
  if (Index <= MaxSheetIndex) {
    // Erasing one counter moves the later ones down, and the fresh counter at the end keeps the
    // list at MaxSheetIndex + 1 entries, as CheckSheetIndex relies on. The condition is needed
    // because AddWorksheet can create worksheets beyond MaxSheetIndex, which have no counter.
    FNextRow.erase(FNextRow.begin() + Index);
    FNextRow.push_back(1);
  }
}

int32_t TExcelWrite::GetRecordedColumnWidth(int32_t SheetIndex, int32_t Col) const {
  if (SheetIndex < 0 || SheetIndex >= static_cast<int32_t>(FColumnWidths.size())) return -1;
  const auto& widths = FColumnWidths[SheetIndex];
  if (Col < 0 || Col >= static_cast<int32_t>(widths.size())) return -1;
  return widths[Col];
}

// ---------------------------------------------------------------------------
// Writing rows

void TExcelWrite::WriteText(TWorksheet& Sheet, uint32_t Row, uint32_t Col, const std::string& Text) {
  // Texts written with a number format were given a rich-text run of the
  // default font from their first character. The run changes nothing when
  // written, but it would override fonts set on the cell later (bold header
  // rows would not show bold), so the text is written plainly.
  Sheet.WriteText(Row, Col, Text);
}

// Shifts from 1-based running columns to 0-based recorded ones and records at least 2 characters.
// A column with a running width has its recorded width replaced, even one set by SetColumnWidth; a
// column without one keeps its record.
void TExcelWrite::CopyRunningWidths(int32_t SheetIndex) {
  PrepareColumnWidths(SheetIndex);
  auto& widths = FColumnWidths[SheetIndex];
  for (int32_t k = 1; k <= FLastRunningWidth; ++k)
    if (FRunningWidths[k] > 0) widths[k - 1] = std::max(FRunningWidths[k], 2);
}

void TExcelWrite::WriteLine(int32_t SheetIndex, char StartCol, const std::string& NumFormat, bool Merge) {
  if (!FIsExcelOutput) return;
  // Comes first because it checks the index before FNextRow is read with it. If it raises, the
  // buffered cells and the counters are unchanged.
  TWorksheet& sheet = EnsureWorksheet(SheetIndex);
  const int32_t start = ColumnOfLetter(StartCol);
  const auto row = static_cast<uint32_t>(FNextRow[SheetIndex] - 1);
  const TNumberFormatKind kind = GetNumberFormat(NumFormat);
  // Decimals of the width estimate of formatted floating values.
  const int32_t formatDecimals = std::max(0, static_cast<int32_t>(NumFormat.size()) - 2);
  // An empty buffer skips the loop, yet the row counter still advances, which leaves an empty row.
  for (int32_t i = 1; i < FCurrentColumn; ++i) {
    const TSlot& slot = FSlots[i];
    const int32_t k = start + i - 1;
    const auto col = static_cast<uint32_t>(k - 1);
    const TVarType type = slot.Value.VarType();
    int32_t width;
    if (IsNumericType(type)) {
      const double v = slot.Value.AsDouble();
      // A format given for the row goes before the decimals set by AddFixed. Any non-empty string
      // counts here, even one made of blanks.
      if (!NumFormat.empty()) {
        sheet.WriteNumber(row, col, v, kind, NumFormat);
        width =
            (IsFloatingPointType(type) ? FixedTextLength(v, formatDecimals) : TextLength(slot.Value.IntegerText())) + 1;
      } else if (slot.FixedDecimals >= 0) {
        sheet.WriteNumber(row, col, v, TNumberFormatKind::nfFixed, slot.FixedDecimals);
        width = FixedTextLength(v, slot.FixedDecimals) + 1;
      } else {
        sheet.WriteNumber(row, col, v);
        // Without a format, a double is measured with 4 decimals, so 2.5 counts as "2.5000" and
        // one more, 7 characters. Other numeric types are measured by their integer text.
        width = type == varDouble ? FixedTextLength(v, 4) + 1 : TextLength(slot.Value.IntegerText());
      }
    } else {
      const std::string text = slot.Value.AsString();
      WriteText(sheet, row, col, text);
      width = TextLength(text);
    }
    Widen(k, width);
    // The three settings are written only when they differ from the neutral value, so default
    // cells get no formatting of their own.
    if (slot.Rotation != 0) sheet.WriteTextRotation(row, col, ByteToRotationType(slot.Rotation));
    if (slot.BgColor != White) sheet.WriteBackgroundColor(row, col, slot.BgColor);
    if (slot.FontColor != White) sheet.WriteFontColor(row, col, slot.FontColor);
  }
  if (Merge) sheet.MergeCells(row, static_cast<uint32_t>(start - 1), row, static_cast<uint32_t>(MergeRowLimit - start));
  CopyRunningWidths(SheetIndex);
  // Empties the buffer by resetting the position only; the old slot contents remain until
  // overwritten.
  FCurrentColumn = 1;
  ++FNextRow[SheetIndex];
}

void TExcelWrite::WriteLine(const TCellValue& Value, int32_t SheetIndex, char /*StartCol*/,
                            const std::string& NumFormat, TSheetColor BgColor) {
  // Leaves the row buffer alone: cells already added stay there for the next buffered WriteLine.
  if (!FIsExcelOutput) return;
  TWorksheet& sheet = EnsureWorksheet(SheetIndex);
  const auto row = static_cast<uint32_t>(FNextRow[SheetIndex] - 1);
  // Here a format of blanks counts as none, unlike in the buffered WriteLine.
  const bool formatted = !Trim(NumFormat).empty();
  const TVarType type = Value.VarType();
  // Every numeric kind is written as a number, not only 4-byte integers and doubles.
  if (IsNumericType(type) && !IsFloatingPointType(type)) {
    if (formatted) {
      sheet.WriteNumber(row, 0, Value.AsDouble(), GetNumberFormat(NumFormat), 0);
      Widen(1, TextLength(Value.IntegerText()));
    } else {
      sheet.WriteNumber(row, 0, Value.AsDouble());
    }
  } else if (IsFloatingPointType(type)) {
    if (formatted) {
      sheet.WriteNumber(row, 0, Value.AsDouble(), GetNumberFormat(NumFormat),
                        std::max(0, static_cast<int32_t>(NumFormat.size()) - 2));
      Widen(1, TextLength(NumFormat));
    } else {
      sheet.WriteNumber(row, 0, Value.AsDouble());
    }
  } else {
    // The text is not measured, so a long caption or heading written this way does not widen
    // column A.
    WriteText(sheet, row, 0, Value.AsString());
  }
  if (BgColor != White) sheet.WriteBackgroundColor(row, 0, BgColor);
  CopyRunningWidths(SheetIndex);
  ++FNextRow[SheetIndex];
}

void TExcelWrite::WriteKeyPair(const TCellValue& Key, const TCellValue& Value, int32_t SheetIndex, char StartCol) {
  // The pair goes through the row buffer, so cells already waiting there are written in front of
  // it, in the same row.
  Add(Key, White, White, 0);
  Add(Value, White, White, 0);
  WriteLine(SheetIndex, StartCol, "", false);
}

// Only moves the counter: no worksheet is created for the index, and buffered cells stay for the
// next WriteLine.
void TExcelWrite::NewLine(int32_t SheetIndex) {
  if (!FIsExcelOutput) return;
  CheckSheetIndex(SheetIndex);
  ++FNextRow[SheetIndex];
}

int32_t TExcelWrite::GetLineLvl(int32_t SheetIndex) const {
  CheckSheetIndex(SheetIndex);
  return FNextRow[SheetIndex];
}

TCellRect TExcelWrite::LastCellWriteXY(int32_t SheetIndex) const {
  CheckSheetIndex(SheetIndex);
  const int32_t buffered = FCurrentColumn - 1;
  // The counter is 1-based and points at the next row. After one WriteLine on a fresh worksheet it
  // is 2, giving row 0; with three cells then buffered the result is column 3, row 1. Before
  // anything is written or buffered the row is -1, which ForEachCell turns into no cells at all.
  const int32_t row = FNextRow[SheetIndex] - (buffered == 0 ? 2 : 1);
  return TCellRect{buffered, row, buffered, row};
}

// ---------------------------------------------------------------------------
// Captions

void TExcelWrite::AddCaptionAsWorksheet(const TStringList& Caption, const std::string& SheetName) {
  if (!FIsExcelOutput) return;
  FillCaption(Caption, AddWorksheet(SheetName));
}

void TExcelWrite::AddCaptionAsWorksheet(const TStringList& Caption, int32_t SheetIndex) {
  if (!FIsExcelOutput) return;
  EnsureWorksheet(SheetIndex);
  FillCaption(Caption, SheetIndex);
}

// Formats each row before writing it, because WriteLine advances the counter from which the row
// number comes.
void TExcelWrite::FillCaption(const TStringList& Caption, int32_t SheetIndex) {
  CheckSheetIndex(SheetIndex);
  for (int32_t i = 0; i < Caption.Count(); ++i) {
    const std::string& line = Caption[i];
    // The row the line goes to (on a fresh worksheet, row i).
    const int32_t row = FNextRow[SheetIndex] - 1;
    if (line.rfind("Disclaimer:", 0) == 0) {
      SetFontSize(SheetIndex, 0, row, DisclaimerFontSize);
      SetFontColor(SheetIndex, 0, row, DisclaimerGrey);
    }
    WrapRow(SheetIndex, row, 1);
    if (!Trim(line).empty()) {
      const int32_t length = TextLength(line);
      // Rounds the line count up and adds one spare line: 150 characters give 2 and 151 give 3.
      // Blank lines keep the default height.
      SetRowHeight(SheetIndex, row, (length + CaptionColumnWidth - 1) / CaptionColumnWidth + 1);
    }
    WriteLine(TCellValue(line), SheetIndex, 'A', "", White);
  }
  PrepareColumnWidths(SheetIndex);
  // Must follow the loop, since each WriteLine may copy a running width over column A. Preparing
  // the list first also covers a caption without lines.
  FColumnWidths[SheetIndex][0] = CaptionColumnWidth;
}

// ---------------------------------------------------------------------------
// Formatting

template <class F>
void TExcelWrite::ForEachCell(const TCellRect& Rect, F&& Do) {
  // Clips the rectangle to the sheet, so oversized ones are cut off and inverted ones visit no
  // cell. The bounds here are inclusive and 0-based.
  const int32_t left = std::max(Rect.Left, 0), top = std::max(Rect.Top, 0);
  const int32_t right = std::min(Rect.Right, SheetColumns - 1);
  const int32_t bottom = std::min(Rect.Bottom, static_cast<int32_t>(MaxSheetRows) - 1);
  for (int32_t r = top; r <= bottom; ++r)
    for (int32_t c = left; c <= right; ++c) Do(static_cast<uint32_t>(r), static_cast<uint32_t>(c));
}

void TExcelWrite::BoldCells(const TCellRect& Rect) {
  if (!FIsExcelOutput) return;
  TWorksheet& sheet = FirstSheet();
  ForEachCell(Rect, [&](uint32_t r, uint32_t c) { sheet.WriteFontStyle(r, c, sfsBold); });
}

void TExcelWrite::ItalicizeCells(const TCellRect& Rect) {
  if (!FIsExcelOutput) return;
  TWorksheet& sheet = FirstSheet();
  ForEachCell(Rect, [&](uint32_t r, uint32_t c) { sheet.WriteFontStyle(r, c, sfsItalic); });
}

void TExcelWrite::BoldItalicizeCells(const TCellRect& Rect) {
  if (!FIsExcelOutput) return;
  TWorksheet& sheet = FirstSheet();
  ForEachCell(Rect, [&](uint32_t r, uint32_t c) { sheet.WriteFontStyle(r, c, sfsBold | sfsItalic); });
}

void TExcelWrite::AlignCells(const TCellRect& Rect, TAlign HorzAlign, TAlign VertAlign, int32_t SheetIndex) {
  if (!FIsExcelOutput) return;
  TWorksheet* sheet = Sheet(SheetIndex);
  if (!sheet) return;
  ForEachCell(Rect, [&](uint32_t r, uint32_t c) {
    const TCellFormat& f = sheet->GetCellFormat(r, c);
    // Both alignments are worked out before either is written, because f may refer to format data
    // that the first write changes.
    const THorAlignment h = HorizontalOf(HorzAlign, f.HorAlignment);
    const TVertAlignment v = VerticalOf(VertAlign, f.VertAlignment);
    sheet->WriteHorAlignment(r, c, h);
    sheet->WriteVertAlignment(r, c, v);
  });
}

void TExcelWrite::MergeCells(const TCellRect& Rect, TAlign HorzAlign, TAlign VertAlign) {
  if (!FIsExcelOutput) return;
  // An invalid rectangle is ignored as a whole rather than clipped as in ForEachCell.
  if (Rect.Left < 0 || Rect.Top < 0 || Rect.Right < Rect.Left || Rect.Bottom < Rect.Top) return;
  TWorksheet& sheet = FirstSheet();
  const auto top = static_cast<uint32_t>(Rect.Top), left = static_cast<uint32_t>(Rect.Left);
  sheet.MergeCells(top, left, static_cast<uint32_t>(Rect.Bottom), static_cast<uint32_t>(Rect.Right));
  // A merged block shows its top left cell, so the alignment is set on that cell alone.
  const TCellFormat& f = sheet.GetCellFormat(top, left);
  const THorAlignment h = HorizontalOf(HorzAlign, f.HorAlignment);
  const TVertAlignment v = VerticalOf(VertAlign, f.VertAlignment);
  sheet.WriteHorAlignment(top, left, h);
  sheet.WriteVertAlignment(top, left, v);
}

void TExcelWrite::ColorCells(const TCellRect& Rect, TSheetColor Color, TCellBorderIndex BorderIndex,
                             int32_t SheetIndex) {
  if (!FIsExcelOutput) return;
  TWorksheet* sheet = Sheet(SheetIndex);
  if (!sheet) return;
  const TCellBorders borders = GetCellBorder(BorderIndex);
  ForEachCell(Rect, [&](uint32_t r, uint32_t c) {
    // Borders add up, so that a box drawn edge by edge keeps its corners.
    sheet->WriteBorders(r, c, sheet->GetCellFormat(r, c).Borders | borders);
    // Bit s of the set stands for side s. Only the chosen sides get a new style, so an edge drawn
    // earlier keeps its own colour.
    for (int s = 0; s < 4; ++s)
      if (borders & (1u << s))
        sheet->WriteBorderStyle(r, c, static_cast<TCellBorderSide>(s), TBorderLineStyle::lsMedium, Color);
  });
}

// Uses only the column range of Rect; its rows play no part.
void TExcelWrite::ColWidth(const TCellRect& Rect, int32_t Width, int32_t SheetIndex) {
  if (!FIsExcelOutput) return;
  for (int32_t c = std::max(Rect.Left, 0); c <= std::min(Rect.Right, SheetColumns - 1); ++c)
    SetColumnWidth(SheetIndex, c, Width);
}

// Call it after the worksheet's rows are written. If 40 is set and a row is then written while the
// column's running width is 12, the record becomes 12 and the fit at saving applies that.
void TExcelWrite::SetColumnWidth(int32_t SheetIndex, int32_t Col, int32_t Width) {
  if (!FIsExcelOutput) return;
  TWorksheet* sheet = Sheet(SheetIndex);
  if (!sheet || Col < 0 || Col >= SheetColumns) return;
  sheet->WriteColWidth(static_cast<uint32_t>(Col), Width);
  // Recorded too, so that the automatic fit at saving keeps a width set on purpose.
  PrepareColumnWidths(SheetIndex);
  FColumnWidths[SheetIndex][Col] = Width;
}

void TExcelWrite::SetRowHeight(int32_t SheetIndex, int32_t Row, int32_t Height) {
  TWorksheet* sheet = Sheet(SheetIndex);
  if (!sheet || Row < 0) return;
  sheet->WriteRowHeight(static_cast<uint32_t>(Row), Height);
}

// Takes the column before the row, while the worksheet calls take the row first; SetFontColor does
// the same.
void TExcelWrite::SetFontSize(int32_t SheetIndex, int32_t Col, int32_t Row, int32_t Size) {
  if (!FIsExcelOutput) return;
  TWorksheet* sheet = Sheet(SheetIndex);
  if (!sheet || Col < 0 || Row < 0) return;
  sheet->WriteFontSize(static_cast<uint32_t>(Row), static_cast<uint32_t>(Col), Size);
}

void TExcelWrite::SetFontColor(int32_t SheetIndex, int32_t Col, int32_t Row, TSheetColor Color) {
  if (!FIsExcelOutput) return;
  TWorksheet* sheet = Sheet(SheetIndex);
  if (!sheet || Col < 0 || Row < 0) return;
  sheet->WriteFontColor(static_cast<uint32_t>(Row), static_cast<uint32_t>(Col), Color);
}

void TExcelWrite::WrapRow(int32_t SheetIndex, int32_t Row, int32_t ColCount) {
  if (!FIsExcelOutput) return;
  TWorksheet* sheet = Sheet(SheetIndex);
  if (!sheet || Row < 0) return;
  for (int32_t c = 0; c < std::min(ColCount, SheetColumns); ++c)
    sheet->WriteWordwrap(static_cast<uint32_t>(Row), static_cast<uint32_t>(c), true);
}

void TExcelWrite::ApplyFormat(int32_t /*FirstCol*/, int32_t /*FirstRow*/, int32_t /*LastCol*/, int32_t /*LastRow*/,
                              const std::string& /*Format*/, int32_t /*SheetIndex*/) {}

// ---------------------------------------------------------------------------
// Saving and text output

void TExcelWrite::AutoSizeColumns() {
  // Bounded by both counts, since the list of widths and the workbook can differ in length.
  // Recorded widths of 0 or -1 leave the column as it is.
  for (int32_t s = 0; s < GetWorksheetCount() && s < static_cast<int32_t>(FColumnWidths.size()); ++s) {
    TWorksheet* sheet = Sheet(s);
    const auto& widths = FColumnWidths[s];
    for (int32_t c = 0; c < static_cast<int32_t>(widths.size()); ++c)
      if (widths[c] > 0) sheet->WriteColWidth(static_cast<uint32_t>(c), widths[c]);
  }
}

bool TExcelWrite::IsLargeFile() const {
  const TWorksheet* sheet = FWorkbook->GetFirstWorksheet();
  return sheet && (sheet->ColsWithOwnWidth() > 100 || sheet->RowsWithOwnHeight() > 1000);
}

bool TExcelWrite::SaveFile(const std::string& FileName, TOutputFileType OutputFileType, bool ShowProgress) {
  // Runs first, so an unsupported type raises before any width is changed or the last error is
  // cleared.
  UpdateOutputFormat(OutputFileType);
  FLastSaveError.clear();
  // Judged before the automatic fit, which gives columns widths of their own and could by itself
  // push a wide table over the limit of 100.
  const bool large = ShowProgress && IsLargeFile();
  if (FAutoFitColumns && OutputFileType != ExportCSV) AutoSizeColumns();
  const std::string target = ChangeFileExtForOutputFileType(FileName, OutputFileType);
  std::string error;
  if (FWorkbook->WriteToFile(target, FSpreadsheetFormat, true, error)) return true;
  FLastSaveError = error;
  if (large) RaiseErrorMessage(-1, "Unable to write Excel file.  The following error occured: " + error);
  return false;
}

std::string TExcelWrite::GetCSVText() const { return FWorkbook->GetDelimitedText(GetCSVDelimiter()); }

std::unique_ptr<TStringList> TExcelWrite::GetCSVList() const { return LinesOf(GetCSVText()); }

std::unique_ptr<TStringList> TExcelWrite::GetAsTabDelimitedList() const {
  // The delimiter has to be set before the text is built, because GetCSVText reads the
  // process-wide value at that moment.
  SetCSVDelimiter('\t');
  return GetCSVList();
}

std::string TExcelWrite::GetAsTabDelimitedText() const {
  SetCSVDelimiter('\t');
  return GetCSVText();
}

// ---------------------------------------------------------------------------
// Fixed tables

TNumberFormatKind TExcelWrite::GetNumberFormat(const std::string& NumFormat) {
  // "0.00" and "#,##0.0" count as fixed, while "0" and an empty text are general.
  return NumFormat.find("0.0") != std::string::npos ? TNumberFormatKind::nfFixed : TNumberFormatKind::nfGeneral;
}

TCellBorders TExcelWrite::GetCellBorder(TCellBorderIndex Index) {
  switch (Index) {
    case xlBorderLeft:
      return BorderBit(cbWest);
    case xlBorderRight:
      return BorderBit(cbEast);
    case xlBorderTop:
      return BorderBit(cbNorth);
    case xlBorderBottom:
      return BorderBit(cbSouth);
    case xlBorderAll:
      return cbAllSides;
  }
  return 0;
}

TTextRotation TExcelWrite::ByteToRotationType(uint8_t Code) {
  switch (Code) {
    case 90:
      return TTextRotation::rt90DegreeCounterClockwise;
    case 180:
      return TTextRotation::rt90DegreeClockwise;
    case 255:
      return TTextRotation::rtStacked;
    default:
      return TTextRotation::trHorizontal;
  }
}

// Decides in WriteLine between a number and text: a type not listed is written as its text.
bool TExcelWrite::IsNumericType(TVarType Type) {
  switch (Type) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varDecimal:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
      return true;
    default:
      return false;
  }
}

// Must stay a subset of IsNumericType. The buffered WriteLine asks that one first, so a type
// listed only here would be written there as text.
bool TExcelWrite::IsFloatingPointType(TVarType Type) {
  switch (Type) {
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varDecimal:
      return true;
    default:
      return false;
  }
}

void TExcelWrite::UpdateOutputFormat(TOutputFileType Type) {
  switch (Type) {
    case ExportExelXML:
      FSpreadsheetFormat = TSpreadsheetFormat::sfOOXML;
      break;
    case ExportExcel:
      FSpreadsheetFormat = TSpreadsheetFormat::sfExcel8;
      break;
    case ExportODS:
      FSpreadsheetFormat = TSpreadsheetFormat::sfOpenDocument;
      break;
    case ExportCSV:
      FSpreadsheetFormat = TSpreadsheetFormat::sfCSV;
      break;
    default:
      // Raised before any assignment, so the previously chosen format stays in force.
      throw EZovaError("invalid spreadsheet format");
  }
}

std::string TExcelWrite::ChangeFileExtForOutputFileType(const std::string& FileName, TOutputFileType Type) {
  // Only a dot in the file-name part starts an extension.
  const size_t slash = FileName.find_last_of('/');
  const size_t dot = FileName.find_last_of('.');
  // Comparing the positions keeps dots in folder names out of it: "out/v1.2/report" has no
  // extension and is only appended to, while "out/report.txt" loses ".txt" first.
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? FileName.substr(0, dot) : FileName) + FileExtensionForOutputFileType(Type);
}

}  // namespace zova
