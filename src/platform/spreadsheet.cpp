/*
 * Keeps a workbook as sheets of small cells that refer by index to tables of fonts, formats and
 * strings owned by the workbook, and turns it into files. A value write stores into a cell, while
 * a style write copies the cell's format, changes the copy and looks up or appends the result, so
 * cells sharing a format do not affect each other. The tables only grow, which keeps each index
 * held by a cell valid for the workbook's life. Saving chooses a builder by format and lets it
 * fill a temporary path that ReplaceFileFromPath provides. The UTF-8 and number helpers in
 * spreadsheet_detail support both the model and the text output.
 */
#include "platform/spreadsheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/replace_file.h"
#include "platform/spreadsheet_internal.h"

namespace zova {

namespace {

std::atomic<char> GCsvDelimiter{','};

// Indexes are 0-based but the messages count from 1, so row index 1048576, the first one refused,
// is reported as row 1048577.
void CheckCellIndex(uint32_t Row, uint32_t Col) {
  if (Row >= MaxSheetRows)
    throw std::out_of_range("Row " + std::to_string(Row + 1) + " is beyond the last row a worksheet holds (" +
                            std::to_string(MaxSheetRows) + ")");
  if (Col >= MaxSheetCols)
    throw std::out_of_range("Column " + std::to_string(Col + 1) + " is beyond the last column a worksheet holds (" +
                            std::to_string(MaxSheetCols) + ")");
}

// Row fills the high 32 bits and column the low 32, so no two cells share a key: row 2, column 3
// gives 0x200000003. The cast must come before the shift, since shifting a 32-bit value by 32 is
// undefined.
uint64_t CellKey(uint32_t Row, uint32_t Col) { return (static_cast<uint64_t>(Row) << 32) | Col; }

// ASCII letters folded, which is how spreadsheet programs compare sheet names
// closely enough for uniqueness.
std::string FoldCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// A carriage return counts as well as a line feed, because either one would otherwise end the
// record for a reader.
bool NeedsQuoting(std::string_view Text, char Delimiter) {
  for (char c : Text)
    if (c == Delimiter || c == '"' || c == '\n' || c == '\r') return true;
  return false;
}

// Decodes one UTF-8 character at Text[i]; returns its length, or 0 when the
// bytes there are no valid character.
size_t DecodeUtf8(std::string_view Text, size_t i, char32_t& cp) {
  // The caller must ensure i < Text.size(). The lead byte gives the length and the first bits, and
  // each continuation byte adds six more: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9. On a return
  // of 0, cp may be unset or half built and must not be used.
  const auto b0 = static_cast<unsigned char>(Text[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop so that a character cut off at the end of the text is refused instead
  // of being read past the end.
  if (i + len > Text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(Text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogate values
  // and anything above 0x10FFFF are no characters either.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

namespace spreadsheet_detail {

std::string NumberText(double Value, TNumberFormatKind Kind, int32_t Decimals) {
  if (std::isnan(Value)) return "NaN";
  if (std::isinf(Value)) return Value > 0 ? "Inf" : "-Inf";
  // Negative zero compares equal to zero, so this assignment replaces it with positive zero.
  if (Value == 0) Value = 0;  // no "-0"
  // Large enough for the longest fixed result: a sign, 309 integer digits for the largest double,
  // a point and 30 decimals make 341 characters. This depends on the clamp of Decimals below.
  char buf[512];
  std::to_chars_result r;
  if (Kind == TNumberFormatKind::nfFixed)
    r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, std::clamp(Decimals, 0, 30));
  else
    r = std::to_chars(buf, buf + sizeof buf, Value);
  std::string s(buf, r.ptr);
  // -0.001 with two decimals comes out as "-0.00". Finding nothing but sign, zeros and point means
  // that no digit survived the rounding, so the sign goes; "-0.01" keeps it.
  if (Kind == TNumberFormatKind::nfFixed && s.size() > 1 && s[0] == '-' &&
      s.find_first_not_of("-0.") == std::string::npos)
    s.erase(0, 1);  // a value that rounds to zero shows no sign
  return s;
}

// "#,##0.00" gives one integer digit, two decimals and grouping. A '#' or ',' after the point, a
// second point or any other character such as '%' returns false, and the outputs may then hold
// partial counts, so callers must test the result first.
bool ParseFixedFormat(const std::string& FormatText, int32_t& Decimals, int32_t& IntegerDigits, bool& Grouping) {
  Decimals = 0;
  IntegerDigits = 0;
  Grouping = false;
  bool afterPoint = false;
  for (char c : FormatText) {
    if (c == '0') {
      afterPoint ? ++Decimals : ++IntegerDigits;
    } else if (c == '#') {
      if (afterPoint) return false;
    } else if (c == ',') {
      if (afterPoint) return false;
      Grouping = true;
    } else if (c == '.') {
      if (afterPoint) return false;
      afterPoint = true;
    } else {
      return false;
    }
  }
  // Texts without a single '0', such as "." or "###", are refused unless a comma asked for
  // grouping.
  return IntegerDigits + Decimals > 0 || Grouping;
}

std::string SanitizeUtf8(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    char32_t cp;
    const size_t len = DecodeUtf8(Text, i, cp);
    // Decoding resumes one byte after a bad one, so each undecodable byte gets its own U+FFFD: a
    // text cut off after E2 82 ends in two of them. The result can thus be longer than the input,
    // and the reserve is only a starting size.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(Text.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view Text) {
  std::u16string out;
  out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    char32_t cp;
    size_t len = DecodeUtf8(Text, i, cp);
    if (len == 0) cp = 0xFFFD, len = 1;
    // Characters beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper
    // bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

// An invalid byte counts as one character, just as in SanitizeUtf8, so positions agree before and
// after cleaning. In "aéb" character 2 starts at byte 3, because the é takes two bytes.
size_t Utf8Offset(std::string_view Text, uint32_t CharIndex) {
  size_t i = 0;
  for (uint32_t n = 0; n < CharIndex && i < Text.size(); ++n) {
    char32_t cp;
    const size_t len = DecodeUtf8(Text, i, cp);
    i += len == 0 ? 1 : len;
  }
  return std::min(i, Text.size());
}

namespace {

std::string ErrnoText(const std::string& What, const std::string& Path, int Err) {
  return What + " \"" + Path + "\": " + std::strerror(Err);
}

}  // namespace

bool WriteBytesToPath(const std::string& Path, const std::string& Bytes, std::string& Error) {
  // Without O_CREAT the file must already exist; a missing path is reported as an open error. Its
  // old content is dropped at once.
  const int fd = ::open(Path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    Error = ErrnoText("Cannot open", Path, errno);
    return false;
  }
  size_t done = 0;
  while (done < Bytes.size()) {
    // write may accept fewer bytes than offered, so the loop continues from what is done, and a
    // call interrupted by a signal is simply repeated.
    const ssize_t n = ::write(fd, Bytes.data() + done, Bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The message is built before close, which may itself change errno.
      Error = ErrnoText("Cannot write", Path, errno);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result decides success too.
  if (::close(fd) != 0) {
    Error = ErrnoText("Cannot write", Path, errno);
    return false;
  }
  return true;
}

}  // namespace spreadsheet_detail

void SetCSVDelimiter(char Delimiter) { GCsvDelimiter.store(Delimiter); }
char GetCSVDelimiter() { return GCsvDelimiter.load(); }

// ---------------------------------------------------------------------------
// TWorksheet

TWorksheetCell& TWorksheet::Cell(uint32_t Row, uint32_t Col) {
  // The check comes before any resize, so an index out of range throws without growing the sheet.
  // The returned reference lasts only until a later call enlarges this row or the row table.
  CheckCellIndex(Row, Col);
  if (Row >= FRows.size()) FRows.resize(Row + 1);
  auto& row = FRows[Row];
  if (Col >= row.size()) {
    // Doubling the capacity keeps filling a row from left to right cheap. With capacity 4, a write
    // to column 5 reserves 8 cells and then sizes the row to 6.
    if (Col >= row.capacity()) row.reserve(std::max<size_t>(Col + 1, row.capacity() * 2));
    row.resize(Col + 1);
  }
  FColCount = std::max(FColCount, Col + 1);
  return row[Col];
}

// Cells passed over when a later column of the same row was written exist as well, with no content
// and format 0. The pointer is subject to the same lifetime as the reference from Cell.
const TWorksheetCell* TWorksheet::FindCell(uint32_t Row, uint32_t Col) const {
  if (Row >= FRows.size() || Col >= FRows[Row].size()) return nullptr;
  return &FRows[Row][Col];
}

const TCellFormat& TWorksheet::GetCellFormat(uint32_t Row, uint32_t Col) const {
  const TWorksheetCell* cell = FindCell(Row, Col);
  return FWorkbook->GetCellFormat(cell ? cell->FormatIndex : 0);
}

std::string TWorksheet::GetCellText(uint32_t Row, uint32_t Col) const {
  const TWorksheetCell* cell = FindCell(Row, Col);
  if (!cell || cell->Content != TCellContent::ccText) return {};
  return FWorkbook->GetString(cell->TextIndex);
}

const TRichTextRun* TWorksheet::FindRichTextRun(uint32_t Row, uint32_t Col) const {
  auto it = FRichRuns.find(CellKey(Row, Col));
  return it == FRichRuns.end() ? nullptr : &it->second;
}

template <class F>
void TWorksheet::ChangeFormat(uint32_t Row, uint32_t Col, F&& Change) {
  TWorksheetCell& cell = Cell(Row, Col);
  // The format must be a copy: other cells may share the stored one, and AddCellFormat can
  // reallocate the table that GetCellFormat refers into.
  TCellFormat format = FWorkbook->GetCellFormat(cell.FormatIndex);
  Change(format);
  cell.FormatIndex = FWorkbook->AddCellFormat(format);
}

template <class F>
void TWorksheet::ChangeFont(uint32_t Row, uint32_t Col, F&& Change) {
  // A font change is a format change too: the edited font gets its index first, and that index
  // then leads to a matching format. As above, the font is copied because the table may move and
  // the entry may be shared.
  ChangeFormat(Row, Col, [&](TCellFormat& f) {
    TSheetFont font = FWorkbook->GetFont(f.FontIndex);
    Change(font);
    f.FontIndex = FWorkbook->AddFont(font);
  });
}

void TWorksheet::WriteNumber(uint32_t Row, uint32_t Col, double Value) {
  if (!std::isfinite(Value)) {
    WriteText(Row, Col, spreadsheet_detail::NumberText(Value, TNumberFormatKind::nfGeneral, 0));
    return;
  }
  TWorksheetCell& cell = Cell(Row, Col);
  cell.Content = TCellContent::ccNumber;
  cell.Number = Value;
  // Runs are kept by position apart from the cells, so one left behind would apply to whatever
  // text is written here next.
  FRichRuns.erase(CellKey(Row, Col));
}

void TWorksheet::WriteNumber(uint32_t Row, uint32_t Col, double Value, TNumberFormatKind Kind,
                             const std::string& FormatText) {
  WriteNumber(Row, Col, Value);
  TWorksheetCell& cell = Cell(Row, Col);
  auto& last = FLastNumberFormat;
  // Formats are never altered or removed once stored, so the same starting index, kind and text
  // must lead to the same result, and copying and hashing the format can be skipped. The initial
  // From of UINT32_MAX matches no real format.
  if (cell.FormatIndex == last.From && Kind == last.Kind && FormatText == last.Text) {
    cell.FormatIndex = last.To;
    return;
  }
  const uint32_t from = cell.FormatIndex;
  ChangeFormat(Row, Col, [&](TCellFormat& f) {
    f.NumberFormat = Kind;
    // General always carries an empty text, and an empty text always means General. Without this,
    // formats that mean the same would differ and take separate entries.
    f.NumberFormatText = Kind == TNumberFormatKind::nfGeneral ? std::string() : FormatText;
    if (Kind != TNumberFormatKind::nfGeneral && f.NumberFormatText.empty())
      f.NumberFormat = TNumberFormatKind::nfGeneral;
  });
  // cell is still valid here: it existed before ChangeFormat, so the Cell call inside did not
  // resize anything, and it now holds the new index. from had to be saved beforehand because that
  // index was overwritten.
  last.From = from;
  last.Kind = Kind;
  last.Text = FormatText;
  last.To = cell.FormatIndex;
}

void TWorksheet::WriteNumber(uint32_t Row, uint32_t Col, double Value, TNumberFormatKind Kind, int32_t Decimals) {
  Decimals = std::clamp(Decimals, 0, 30);
  std::string text = "0";
  if (Decimals > 0) text += "." + std::string(static_cast<size_t>(Decimals), '0');
  WriteNumber(Row, Col, Value, Kind, text);
}

void TWorksheet::WriteText(uint32_t Row, uint32_t Col, std::string_view Text) {
  TWorksheetCell& cell = Cell(Row, Col);
  // An empty text clears the value but leaves the format, so a cell can be blank and still have
  // borders or a fill.
  if (Text.empty()) {
    cell.Content = TCellContent::ccEmpty;
    cell.Number = 0;
  } else {
    const uint32_t index = FWorkbook->AddString(spreadsheet_detail::SanitizeUtf8(Text));
    cell.Content = TCellContent::ccText;
    cell.TextIndex = index;
  }
  FRichRuns.erase(CellKey(Row, Col));
}

void TWorksheet::WriteText(uint32_t Row, uint32_t Col, std::string_view Text, const TRichTextRun& Run) {
  WriteText(Row, Col, Text);
  // This must follow the plain WriteText, which erases any run at this position. A run naming an
  // unknown font is dropped and the text stays in the cell's own font.
  if (!Text.empty() && Run.FontIndex < FWorkbook->GetFontCount()) FRichRuns[CellKey(Row, Col)] = Run;
}

void TWorksheet::WriteFontStyle(uint32_t Row, uint32_t Col, uint8_t Styles) {
  ChangeFont(Row, Col, [&](TSheetFont& f) { f.Style = Styles & (sfsBold | sfsItalic); });
}

void TWorksheet::WriteFontSize(uint32_t Row, uint32_t Col, double Size) {
  // Written as a negation so that NaN, for which every comparison is false, is refused as well.
  if (!(Size > 0) || Size > 409) throw std::invalid_argument("Font size out of range");
  ChangeFont(Row, Col, [&](TSheetFont& f) { f.Size = Size; });
}

void TWorksheet::WriteFontColor(uint32_t Row, uint32_t Col, TSheetColor Color) {
  // Any value with a high byte set is stored as the one constant scNoColor, so that fonts without
  // a colour compare equal and share an index.
  ChangeFont(Row, Col, [&](TSheetFont& f) { f.Color = IsSheetColor(Color) ? Color : scNoColor; });
}

void TWorksheet::WriteBackgroundColor(uint32_t Row, uint32_t Col, TSheetColor Color) {
  ChangeFormat(Row, Col, [&](TCellFormat& f) { f.FillColor = IsSheetColor(Color) ? Color : scNoColor; });
}

void TWorksheet::WriteBorders(uint32_t Row, uint32_t Col, TCellBorders Borders) {
  ChangeFormat(Row, Col, [&](TCellFormat& f) {
    f.Borders = Borders & cbAllSides;
    // Lines of sides no longer shown do not make otherwise equal formats differ.
    for (int s = 0; s < 4; ++s)
      if (!(f.Borders & (1u << s))) f.BorderLines[s] = TCellBorderLine{};
  });
}

void TWorksheet::WriteBorderStyle(uint32_t Row, uint32_t Col, TCellBorderSide Side, TBorderLineStyle Style,
                                  TSheetColor Color) {
  ChangeFormat(Row, Col, [&](TCellFormat& f) {
    // Only the line is stored; the side is drawn once its bit is set through WriteBorders. Either
    // order of the two calls works, but a WriteBorders call that leaves this side out resets the
    // line to its default.
    f.BorderLines[Side] = TCellBorderLine{Style, IsSheetColor(Color) ? Color : scBlack};
  });
}

void TWorksheet::WriteHorAlignment(uint32_t Row, uint32_t Col, THorAlignment Value) {
  ChangeFormat(Row, Col, [&](TCellFormat& f) { f.HorAlignment = Value; });
}

void TWorksheet::WriteVertAlignment(uint32_t Row, uint32_t Col, TVertAlignment Value) {
  ChangeFormat(Row, Col, [&](TCellFormat& f) { f.VertAlignment = Value; });
}

void TWorksheet::WriteWordwrap(uint32_t Row, uint32_t Col, bool Value) {
  ChangeFormat(Row, Col, [&](TCellFormat& f) { f.WordWrap = Value; });
}

void TWorksheet::WriteTextRotation(uint32_t Row, uint32_t Col, TTextRotation Value) {
  ChangeFormat(Row, Col, [&](TCellFormat& f) { f.Rotation = Value; });
}

void TWorksheet::MergeCells(uint32_t Row1, uint32_t Col1, uint32_t Row2, uint32_t Col2) {
  if (Row1 > Row2) std::swap(Row1, Row2);
  if (Col1 > Col2) std::swap(Col1, Col2);
  // After the swaps the second corner holds the larger indexes, so checking it alone covers the
  // whole rectangle.
  CheckCellIndex(Row2, Col2);
  if (Row1 == Row2 && Col1 == Col2) return;
  const TCellRange range{Row1, Col1, Row2, Col2};
  // Earlier merges are dropped whole, not trimmed or joined, which keeps the list free of
  // overlaps. Merging rows 0-1, columns 0-1 and then rows 1-2, columns 1-2 leaves only the second,
  // since both contain cell (1, 1).
  std::erase_if(FMerges, [&](const TCellRange& m) { return m.Overlaps(range); });
  FMerges.push_back(range);
}

void TWorksheet::WriteColWidth(uint32_t Col, double Width) {
  CheckCellIndex(0, Col);
  // NaN would pass through clamp unchanged, so non-finite sizes are ignored and the previous width
  // stays.
  if (!std::isfinite(Width)) return;
  FColWidths[Col] = std::clamp(Width, 0.0, MaxColumnWidthChars);
}

void TWorksheet::WriteRowHeight(uint32_t Row, double Lines) {
  CheckCellIndex(Row, 0);
  if (!std::isfinite(Lines)) return;
  // The limit is converted from points to lines: 409 / 15 is about 27.27 lines.
  FRowHeights[Row] = std::clamp(Lines, 0.0, MaxRowHeightPt / SheetLineHeightPt);
}

// ---------------------------------------------------------------------------
// TWorkbook

size_t TWorkbook::TFormatHash::operator()(const TCellFormat& f) const {
  // Must stay in step with TCellFormat's equality: a field that equality ignores must not be mixed
  // in here, or equal formats would hash apart and be stored twice.
  size_t h = std::hash<std::string>()(f.NumberFormatText);
  auto mix = [&h](uint64_t v) { h ^= std::hash<uint64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(f.FontIndex);
  mix(f.FillColor);
  mix(f.Borders);
  for (const auto& line : f.BorderLines) mix((static_cast<uint64_t>(line.Style) << 32) | line.Color);
  // These are one-byte values, so each gets its own group of bits and none can spill into the
  // next.
  mix(static_cast<uint64_t>(f.HorAlignment) | static_cast<uint64_t>(f.VertAlignment) << 8 |
      static_cast<uint64_t>(f.WordWrap) << 16 | static_cast<uint64_t>(f.Rotation) << 24 |
      static_cast<uint64_t>(f.NumberFormat) << 32);
  return h;
}

TWorkbook::TWorkbook() {
  // Entry 0 of both tables is the default that new cells and formats refer to. The index map needs
  // the entry as well, so that AddCellFormat returns 0 for a default format.
  FFonts.emplace_back();
  FFormats.emplace_back();
  FFormatIndex.emplace(FFormats[0], 0);
}

TWorkbook::~TWorkbook() = default;

bool TWorkbook::ValidWorksheetName(const std::string& Name, std::string* Reason) {
  auto fail = [&](const std::string& why) {
    if (Reason) *Reason = why;
    return false;
  };
  if (Name.empty()) return fail("A worksheet name cannot be empty");
  if (spreadsheet_detail::SanitizeUtf8(Name) != Name) return fail("The worksheet name is not valid UTF-8");
  // Length is counted in UTF-16 units, so a character beyond 16 bits counts twice: 16 such emoji
  // make 32 units and are refused. The UTF-8 check above comes first, so no replacement characters
  // are counted here.
  if (spreadsheet_detail::Utf8ToUtf16(Name).size() > MaxWorksheetNameLength)
    return fail("The worksheet name \"" + Name + "\" is longer than 31 characters");
  if (Name.find_first_of("[]:*?/\\") != std::string::npos)
    return fail("The worksheet name \"" + Name + "\" contains one of the characters [ ] : * ? / \\");
  if (Name.front() == '\'' || Name.back() == '\'')
    return fail("The worksheet name \"" + Name + "\" begins or ends with an apostrophe");
  return true;
}

TWorksheet& TWorkbook::AddWorksheet(const std::string& Name, bool MakeUnique) {
  std::string reason;
  if (!ValidWorksheetName(Name, &reason)) throw std::invalid_argument(reason);
  std::string name = Name;
  if (GetWorksheetByName(name)) {
    if (!MakeUnique) throw std::invalid_argument("A worksheet named \"" + Name + "\" already exists");
    for (int n = 1;; ++n) {
      // Each try starts again from the full Name, as the suffix may have grown. A taken name of 31
      // ASCII letters becomes its first 29 plus "_1", and by the tenth try its first 28 plus
      // "_10".
      const std::string suffix = "_" + std::to_string(n);
      std::string base = Name;
      // Shorten the base so that base and suffix stay within the limit.
      while (spreadsheet_detail::Utf8ToUtf16(base + suffix).size() > MaxWorksheetNameLength) {
        base.pop_back();
        while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
        if (!base.empty() && static_cast<unsigned char>(base.back()) >= 0xC0) base.pop_back();
      }
      name = base + suffix;
      if (ValidWorksheetName(name) && !GetWorksheetByName(name)) break;
    }
  }
  FSheets.push_back(std::unique_ptr<TWorksheet>(new TWorksheet(*this, name)));
  if (!FFirstSheet) FFirstSheet = FSheets.back().get();
  return *FSheets.back();
}

TWorksheet* TWorkbook::GetWorksheetByIndex(size_t Index) const {
  return Index < FSheets.size() ? FSheets[Index].get() : nullptr;
}

TWorksheet* TWorkbook::GetWorksheetByName(const std::string& Name) const {
  // Only ASCII letters are folded, so "Data" and "DATA" clash while "É" and "é" count as different
  // names.
  const std::string folded = FoldCase(Name);
  for (const auto& sheet : FSheets)
    if (FoldCase(sheet->Name()) == folded) return sheet.get();
  return nullptr;
}

TWorksheet* TWorkbook::GetFirstWorksheet() const {
  if (FFirstSheet) return FFirstSheet;
  return FSheets.empty() ? nullptr : FSheets.front().get();
}

void TWorkbook::RemoveWorksheet(size_t Index) {
  if (Index >= FSheets.size()) return;
  // Cleared before the erase below destroys the worksheet, so that the pointer does not dangle.
  // Other pointers to that sheet held by callers become invalid.
  if (FSheets[Index].get() == FFirstSheet) FFirstSheet = nullptr;
  FSheets.erase(FSheets.begin() + static_cast<ptrdiff_t>(Index));
}

uint32_t TWorkbook::AddFont(const TSheetFont& Font) {
  // A linear search, so its cost grows with the number of distinct fonts; formats, which are
  // looked up far more widely, use a hash map instead.
  for (uint32_t i = 0; i < FFonts.size(); ++i)
    if (FFonts[i] == Font) return i;
  FFonts.push_back(Font);
  return static_cast<uint32_t>(FFonts.size() - 1);
}

uint32_t TWorkbook::AddCellFormat(const TCellFormat& Format) {
  auto it = FFormatIndex.find(Format);
  if (it != FFormatIndex.end()) return it->second;
  FFormats.push_back(Format);
  const auto index = static_cast<uint32_t>(FFormats.size() - 1);
  FFormatIndex.emplace(Format, index);
  return index;
}

uint32_t TWorkbook::AddString(std::string_view Utf8Text) {
  auto [it, added] = FStringIndex.try_emplace(std::string(Utf8Text), static_cast<uint32_t>(FStrings.size()));
  // FStrings points at the map's own keys, so each text is stored once. This relies on
  // unordered_map keeping its elements in place when it rehashes, and on no entry ever being
  // erased.
  if (added) FStrings.push_back(&it->first);
  return it->second;
}

std::string TWorkbook::GetDelimitedText(char Delimiter) const {
  std::string out;
  const TWorksheet* sheet = GetWorksheetByIndex(0);
  if (!sheet) return out;
  // The rectangle up to the last row and column holding a value; cells that
  // only carry a format add nothing.
  uint32_t rows = 0, cols = 0;
  for (uint32_t r = 0; r < sheet->RowCount(); ++r) {
    const auto& row = sheet->Row(r);
    // c is a count rather than an index, so the unsigned loop can end at 0 and c can be used
    // directly as the width. Scanning from the right finds the row's last value first.
    for (uint32_t c = static_cast<uint32_t>(row.size()); c > 0; --c)
      if (row[c - 1].Content != TCellContent::ccEmpty) {
        rows = r + 1;
        cols = std::max(cols, c);
        break;
      }
  }
  for (uint32_t r = 0; r < rows; ++r) {
    const auto& row = sheet->Row(r);
    for (uint32_t c = 0; c < cols; ++c) {
      if (c > 0) out += Delimiter;
      // The delimiter is already out, so a row stored shorter than the rectangle is still padded.
      // With 1 in the first cell and x in the third cell of the second row, the comma-separated
      // result is "1,,", then ",,x".
      if (c >= row.size()) continue;
      const TWorksheetCell& cell = row[c];
      if (cell.Content == TCellContent::ccNumber) {
        const TCellFormat& f = GetCellFormat(cell.FormatIndex);
        int32_t decimals = 0, integers = 0;
        bool grouping = false;
        // A format text that ParseFixedFormat refuses falls back to the General form, where
        // decimals plays no part.
        const bool fixed = f.NumberFormat == TNumberFormatKind::nfFixed &&
                           spreadsheet_detail::ParseFixedFormat(f.NumberFormatText, decimals, integers, grouping);
        out += spreadsheet_detail::NumberText(
            cell.Number, fixed ? TNumberFormatKind::nfFixed : TNumberFormatKind::nfGeneral, decimals);
      } else if (cell.Content == TCellContent::ccText) {
        const std::string& text = GetString(cell.TextIndex);
        if (NeedsQuoting(text, Delimiter)) {
          out += '"';
          for (char ch : text) {
            if (ch == '"') out += '"';
            out += ch;
          }
          out += '"';
        } else {
          out += text;
        }
      }
    }
    out += '\n';
  }
  return out;
}

bool TWorkbook::WriteToFile(const std::string& FileName, TSpreadsheetFormat Format, bool Overwrite,
                            std::string& Error) const {
  using namespace spreadsheet_detail;
  Error.clear();
  // Only CSV can be saved without a worksheet; it gives an empty file.
  if (FSheets.empty() && Format != TSpreadsheetFormat::sfCSV) {
    Error = "The workbook has no worksheet";
    return false;
  }
  struct stat old {};
  if (!Overwrite && ::stat(FileName.c_str(), &old) == 0) {
    Error = "The file \"" + FileName + "\" already exists";
    return false;
  }
  // The writers below see only the temporary path. A false return from the callback reports
  // failure, with its reason in why.
  return ReplaceFileFromPath(
      FileName,
      [&](const std::string& temp, std::string& why) {
        std::string bytes;
        switch (Format) {
          case TSpreadsheetFormat::sfOOXML:
            return WriteXlsxFile(*this, temp, why);
          case TSpreadsheetFormat::sfExcel8:
            if (!BuildXlsBytes(*this, bytes, why)) return false;
            break;
          case TSpreadsheetFormat::sfOpenDocument:
            if (!BuildOdsBytes(*this, bytes, why)) return false;
            break;
          case TSpreadsheetFormat::sfCSV:
            // Read once per save, so a change of the process-wide setting during the save cannot
            // mix delimiters in one file.
            bytes = GetDelimitedText(GetCSVDelimiter());
            break;
        }
        return WriteBytesToPath(temp, bytes, why);
      },
      Error);
}

}  // namespace zova
