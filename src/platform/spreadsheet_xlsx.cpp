// xlsx through libxlsxwriter. The library formats numbers with the C
// library's printf, so the writing thread runs in the "C" numeric locale
// while it works. It writes 16 significant digits, which do not always read
// back as the same double (0.30000000000000004 would become 0.3): the cells
// whose values need more get their exact text written into the finished
// file's sheets afterwards.

#include <locale.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/spreadsheet_internal.h"

namespace zova::spreadsheet_detail {

namespace {

// Scope guard: the constructor switches the calling thread to the "C" locale and the destructor
// switches it back. uselocale acts on one thread, so the rest of the process keeps its own decimal
// separator.
class TCNumericLocale {
 public:
  // With a null base, the categories outside the mask also come from "C". If newlocale fails,
  // FLocale is null and the thread goes on in the locale it had.
  TCNumericLocale() : FLocale(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))) {
    if (FLocale) FPrevious = uselocale(FLocale);
  }
  ~TCNumericLocale() {
    if (FLocale) {
      // Restore before freeing: a locale must not be freed while a thread still uses it.
      uselocale(FPrevious);
      freelocale(FLocale);
    }
  }
  // A copy would restore and free the same locale a second time.
  TCNumericLocale(const TCNumericLocale&) = delete;
  TCNumericLocale& operator=(const TCNumericLocale&) = delete;

 private:
  locale_t FLocale;
  locale_t FPrevious = LC_GLOBAL_LOCALE;
};

// $00BBGGRR to the library's 0xRRGGBB (with its own code for black).
lxw_color_t ToLxwColor(TSheetColor c) {
  // Swaps the outer bytes and keeps green in place: 0x00C08040 (blue C0, green 80, red 40) becomes
  // 0x4080C0. Bits above the low 24 are dropped.
  const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  // The library reads 0 as "no colour set", so plain black has to go in as its special constant or
  // it would be lost.
  return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

uint8_t ToLxwBorder(TBorderLineStyle s) {
  switch (s) {
    case TBorderLineStyle::lsThin:
      return LXW_BORDER_THIN;
    case TBorderLineStyle::lsMedium:
      return LXW_BORDER_MEDIUM;
    case TBorderLineStyle::lsDashed:
      return LXW_BORDER_DASHED;
    case TBorderLineStyle::lsDotted:
      return LXW_BORDER_DOTTED;
    case TBorderLineStyle::lsThick:
      return LXW_BORDER_THICK;
    case TBorderLineStyle::lsDouble:
      return LXW_BORDER_DOUBLE;
    case TBorderLineStyle::lsHair:
      return LXW_BORDER_HAIR;
  }
  // Reached only by a value outside the enumerators above; it falls back to a thin line.
  return LXW_BORDER_THIN;
}

void ApplyFont(lxw_format* f, const TSheetFont& font) {
  format_set_font_name(f, font.Name.c_str());
  format_set_font_size(f, font.Size);
  if (font.Style & sfsBold) format_set_bold(f);
  if (font.Style & sfsItalic) format_set_italic(f);
  // A value that is not a real colour sets nothing, which leaves the font with the library's
  // default.
  if (IsSheetColor(font.Color)) format_set_font_color(f, ToLxwColor(font.Color));
}

// Whether the library's 16-digit text of Value reads back as another double.
bool NeedsExactText(double Value) {
  // Infinities and NaN have no digits to restore, and NaN compares unequal even to itself, so it
  // would otherwise be reported here.
  if (!std::isfinite(Value)) return false;
  char text[40];
  // Must stay the same conversion as the library uses, otherwise the test judges a text that is
  // not in the file. Both calls follow the thread's locale. The longest result, such as
  // -1.234567890123456E-308, has 23 characters and fits the buffer.
  std::snprintf(text, sizeof text, "%.16G", Value);
  return std::strtod(text, nullptr) != Value;
}

// "A1"-style reference of a 0-based cell.
std::string CellReference(uint32_t Row, uint32_t Col) {
  std::string letters;
  // Column letters are base 26 without a zero digit, hence the c - 1 in both steps; digits come
  // out last first, so each goes to the front. Col 27: c = 28 gives 'B', then c = 1 gives 'A', so
  // "AB"; with Row 4 the result is "AB5". The 64-bit arithmetic keeps the + 1 from wrapping.
  for (uint64_t c = uint64_t{Col} + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(uint64_t{Row} + 1);
}

// A cell whose value gets its exact text: its reference and that text.
struct TExactNumber {
  std::string Reference;
  std::string Text;
};

// Puts the exact texts into sheet Sheet (1-based, as the library numbers its
// parts) of the finished file. Cells are in row order, as the library wrote them.
bool WriteExactNumbers(zip_t* Archive, size_t Sheet, const std::vector<TExactNumber>& Cells,
                       std::vector<std::unique_ptr<std::string>>& Parts, std::string& Error) {
  const std::string name = "xl/worksheets/sheet" + std::to_string(Sheet) + ".xml";
  const zip_int64_t index = zip_name_locate(Archive, name.c_str(), 0);
  zip_stat_t stat;
  // stat is filled only when the name was found and zip_stat_index succeeded; the size used below
  // relies on that.
  zip_file_t* file = index < 0 || zip_stat_index(Archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0
                         ? nullptr
                         : zip_fopen_index(Archive, static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    Error = "The xlsx file lacks its worksheet " + name;
    return false;
  }
  std::string xml(static_cast<size_t>(stat.size), '\0');
  const zip_int64_t read = zip_fread(file, xml.data(), stat.size);
  zip_fclose(file);
  // A short read or an error (-1) both differ from the expected size, so a truncated sheet is
  // never patched.
  if (read != static_cast<zip_int64_t>(stat.size)) {
    Error = "Cannot read back the worksheet " + name + " of the xlsx file";
    return false;
  }
  std::string out;
  // Only a size hint for the few extra digits per cell; the string still grows if they need more.
  out.reserve(xml.size() + Cells.size() * 4);
  size_t at = 0;
  // One forward pass: each search starts where the last replaced value ended, so a cell listed out
  // of sheet order would not be found.
  for (const TExactNumber& cell : Cells) {
    // The closing quote belongs to the pattern, so that A1 does not match A10.
    const size_t start = xml.find("<c r=\"" + cell.Reference + "\"", at);
    const size_t open = start == std::string::npos ? start : xml.find("<v>", start);
    const size_t close = open == std::string::npos ? open : xml.find("</v>", open);
    // If the cell's own end tag comes before the "<v>" that was found, that value belongs to a
    // later cell; replacing it would corrupt the neighbour.
    if (close == std::string::npos || xml.find("</c>", start) < open) {
      Error = "Cannot find cell " + cell.Reference + " in the worksheet " + name + " of the xlsx file";
      return false;
    }
    // Copies everything up to and including "<v>" (3 characters), then the exact text. Continuing
    // at "</v>" skips the old digits: <v>0.3</v> becomes <v>0.30000000000000004</v>.
    out.append(xml, at, open + 3 - at);
    out += cell.Text;
    at = close;
  }
  out.append(xml, at, std::string::npos);
  Parts.push_back(std::make_unique<std::string>(std::move(out)));
  // The final 0 leaves the buffer with us: libzip reads it when the archive is closed, so Parts
  // owns the string, at an address that stays put as the vector grows.
  zip_source_t* source = zip_source_buffer(Archive, Parts.back()->data(), Parts.back()->size(), 0);
  // On success the archive takes over the source; after a failure it is still ours and must be
  // freed.
  if (!source || zip_file_replace(Archive, static_cast<zip_uint64_t>(index), source, 0) < 0) {
    if (source) zip_source_free(source);
    Error = std::string("Cannot rewrite the worksheet ") + name + " of the xlsx file: " + zip_strerror(Archive);
    return false;
  }
  return true;
}

// Rewrites the finished file at Path with the exact texts of its sheets.
bool WriteExactNumbers(const std::string& Path, const std::vector<std::vector<TExactNumber>>& Sheets,
                       std::string& Error) {
  int code = 0;
  zip_t* archive = zip_open(Path.c_str(), 0, &code);
  if (!archive) {
    Error = "Cannot open the written xlsx file \"" + Path + "\" again";
    return false;
  }
  // The new sheet texts must live until the archive is written.
  std::vector<std::unique_ptr<std::string>> parts;
  // Sheets without such cells are left as they are. The part number is the sheet's position plus
  // one, so Sheets needs an entry, possibly empty, for every worksheet.
  for (size_t s = 0; s < Sheets.size(); ++s)
    if (!Sheets[s].empty() && !WriteExactNumbers(archive, s + 1, Sheets[s], parts, Error)) {
      // Discarding drops the pending changes, so the file on disk stays as the library wrote it.
      zip_discard(archive);
      return false;
    }
  if (zip_close(archive) < 0) {
    // A failed zip_close leaves the archive open. Its message is read first, because zip_discard
    // frees the archive that holds it.
    Error = std::string("Cannot rewrite the xlsx file: ") + zip_strerror(archive);
    zip_discard(archive);
    return false;
  }
  return true;
}

// Writes one workbook in a single Run. Book is held by reference and must outlive the writer. The
// lxw_format pointers in both caches belong to the library's workbook and are invalid once it is
// closed.
class TXlsxWriter {
 public:
  TXlsxWriter(const TWorkbook& Book, const std::string& Path) : FBook(Book), FPath(Path) {}
  ~TXlsxWriter() {
    // workbook_close frees the workbook; one left unfinished by an error is freed unwritten.
    if (FWorkbook) lxw_workbook_free(FWorkbook);
  }

  bool Run(std::string& Error) {
    lxw_workbook_options options{};
    FWorkbook = workbook_new_opt(FPath.c_str(), &options);
    if (!FWorkbook) {
      Error = "Cannot create the xlsx workbook \"" + FPath + "\"";
      return false;
    }
    // Sized once for all fonts, so FontFormat can index it directly and hold a reference to an
    // entry.
    FRunFormats.assign(FBook.GetFontCount(), nullptr);
    FExact.assign(FBook.GetWorksheetCount(), {});
    bool exact = false;
    for (size_t i = 0; i < FBook.GetWorksheetCount(); ++i) {
      if (!WriteSheet(*FBook.GetWorksheetByIndex(i), FExact[i], Error)) return false;
      exact = exact || !FExact[i].empty();
    }
    lxw_workbook* wb = FWorkbook;
    // workbook_close frees the workbook even when it fails, so the member is cleared first to keep
    // the destructor from freeing it again.
    FWorkbook = nullptr;
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
      Error = std::string("Writing the xlsx file failed: ") + lxw_strerror(err);
      return false;
    }
    // The file exists only after the close, so the patching comes last; it is skipped when no
    // sheet has collected a cell.
    return !exact || WriteExactNumbers(FPath, FExact, Error);
  }

 private:
  lxw_format* Format(uint32_t Index) {
    // Index 0 is written as the library's default format, which a null pointer selects.
    if (Index == 0) return nullptr;
    return FormatWithFont(Index, FBook.GetCellFormat(Index).FontIndex);
  }

  // The cell format Index shown in font FontIndex (its own font or that of a rich-text run).
  lxw_format* FormatWithFont(uint32_t Index, uint32_t FontIndex) {
    // The key holds the format index in the high 32 bits and the font in the low 32: format 2 with
    // font 5 gives 0x0000000200000005. A new entry starts as null, and the reference lets the
    // format created below land in the cache.
    lxw_format*& f = FFormats[(static_cast<uint64_t>(Index) << 32) | FontIndex];
    if (f) return f;
    const TCellFormat& cf = FBook.GetCellFormat(Index);
    f = workbook_add_format(FWorkbook);
    ApplyFont(f, FBook.GetFont(FontIndex));
    if (IsSheetColor(cf.FillColor)) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, ToLxwColor(cf.FillColor));
    }
    using Setter = void (*)(lxw_format*, uint8_t);
    using ColorSetter = void (*)(lxw_format*, lxw_color_t);
    // The order here must match both the bits of Borders and the entries of BorderLines: Borders =
    // 9 (bits 0 and 3) draws top and bottom.
    static constexpr Setter sides[4] = {format_set_top, format_set_left, format_set_right, format_set_bottom};
    static constexpr ColorSetter colors[4] = {format_set_top_color, format_set_left_color, format_set_right_color,
                                              format_set_bottom_color};
    for (int s = 0; s < 4; ++s)
      if (cf.Borders & (1u << s)) {
        sides[s](f, ToLxwBorder(cf.BorderLines[s].Style));
        colors[s](f, ToLxwColor(cf.BorderLines[s].Color));
      }
    switch (cf.HorAlignment) {
      case THorAlignment::haLeft:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
      case THorAlignment::haCenter:
        format_set_align(f, LXW_ALIGN_CENTER);
        break;
      case THorAlignment::haRight:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
      case THorAlignment::haDefault:
        break;
    }
    // The library keeps horizontal and vertical alignment apart, so this second call does not undo
    // the first.
    switch (cf.VertAlignment) {
      case TVertAlignment::vaTop:
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        break;
      case TVertAlignment::vaCenter:
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        break;
      case TVertAlignment::vaBottom:
        format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        break;
      case TVertAlignment::vaDefault:
        break;
    }
    if (cf.WordWrap) format_set_text_wrap(f);
    switch (cf.Rotation) {
      case TTextRotation::rt90DegreeCounterClockwise:
        format_set_rotation(f, 90);
        break;
      case TTextRotation::rt90DegreeClockwise:
        format_set_rotation(f, -90);
        break;
      case TTextRotation::rtStacked:
        // 270 is the library's special value for stacked letters, not an angle.
        format_set_rotation(f, 270);
        break;
      case TTextRotation::trHorizontal:
        break;
    }
    // Other kinds, or an empty format text, keep the library's general number format.
    if (cf.NumberFormat == TNumberFormatKind::nfFixed && !cf.NumberFormatText.empty())
      format_set_num_format(f, cf.NumberFormatText.c_str());
    return f;
  }

  // A format that holds only a font, for the fragments of rich texts.
  lxw_format* FontFormat(uint32_t FontIndex) {
    lxw_format*& f = FRunFormats[FontIndex];
    if (!f) {
      f = workbook_add_format(FWorkbook);
      ApplyFont(f, FBook.GetFont(FontIndex));
    }
    return f;
  }

  // Turns a library error into a message with 1-based positions: row 0, column 2 reads as (1, 3).
  // Callers setting a column width or row height pass 0 for the other coordinate.
  bool Check(lxw_error err, const TWorksheet& Sheet, uint32_t Row, uint32_t Col, std::string& Error) {
    if (err == LXW_NO_ERROR) return true;
    Error = "Cannot write cell (" + std::to_string(Row + 1) + ", " + std::to_string(Col + 1) + ") of worksheet \"" +
            Sheet.Name() + "\": " + lxw_strerror(err);
    return false;
  }

  bool WriteText(lxw_worksheet* ws, const TWorksheet& Sheet, uint32_t r, uint32_t c, const TWorksheetCell& cell,
                 std::string& Error) {
    const std::string& text = FBook.GetString(cell.TextIndex);
    lxw_format* format = Format(cell.FormatIndex);
    const TRichTextRun* run = Sheet.FindRichTextRun(r, c);
    const uint32_t cellFont = FBook.GetCellFormat(cell.FormatIndex).FontIndex;
    // A run in the cell's own font changes nothing visible, so such a text is written plainly.
    if (run && run->FontIndex != cellFont) {
      const size_t split = Utf8Offset(text, run->FirstChar);
      // A run that starts at or past the end covers no text and falls through to the plain write.
      if (split < text.size()) {
        if (split == 0)  // the run covers the whole text: the cell shows it in the run's font
          return Check(worksheet_write_string(ws, r, c, text.c_str(), FormatWithFont(cell.FormatIndex, run->FontIndex)),
                       Sheet, r, c, Error);
        // Split at a byte offset: "Total 5" with a run from character 6 gives "Total " and "5".
        // Both strings are named because the fragments point into them during the call.
        const std::string head = text.substr(0, split), tail = text.substr(split);
        lxw_rich_string_tuple first{FontFormat(cellFont), const_cast<char*>(head.c_str())};
        lxw_rich_string_tuple second{FontFormat(run->FontIndex), const_cast<char*>(tail.c_str())};
        // The library finds the end of the list by the null pointer and wants at least two
        // fragments, which is why a run over the whole text is handled above.
        lxw_rich_string_tuple* fragments[] = {&first, &second, nullptr};
        return Check(worksheet_write_rich_string(ws, r, c, fragments, format), Sheet, r, c, Error);
      }
    }
    return Check(worksheet_write_string(ws, r, c, text.c_str(), format), Sheet, r, c, Error);
  }

  bool WriteSheet(const TWorksheet& Sheet, std::vector<TExactNumber>& Exact, std::string& Error) {
    lxw_worksheet* ws = workbook_add_worksheet(FWorkbook, Sheet.Name().c_str());
    if (!ws) {
      Error = "Cannot add the worksheet \"" + Sheet.Name() + "\" to the xlsx file";
      return false;
    }
    for (const auto& [col, width] : Sheet.ColWidths())
      if (!Check(worksheet_set_column(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr),
                 Sheet, 0, col, Error))
        return false;
    // Heights are stored in text lines, while the library takes points.
    for (const auto& [row, lines] : Sheet.RowHeights())
      if (!Check(worksheet_set_row(ws, row, lines * SheetLineHeightPt, nullptr), Sheet, row, 0, Error)) return false;
    // Merges first: the library writes nothing into the range when given no
    // text and no format, so the cells written below keep their values.
    for (const TCellRange& m : Sheet.MergedRanges())
      if (!Check(worksheet_merge_range(ws, m.Row1, static_cast<lxw_col_t>(m.Col1), m.Row2,
                                       static_cast<lxw_col_t>(m.Col2), "", nullptr),
                 Sheet, m.Row1, m.Col1, Error))
        return false;
    // Row by row and left to right, which also puts Exact in the order that the patching pass
    // depends on.
    for (uint32_t r = 0; r < Sheet.RowCount(); ++r) {
      const auto& row = Sheet.Row(r);
      for (uint32_t c = 0; c < row.size(); ++c) {
        const TWorksheetCell& cell = row[c];
        const auto col = static_cast<lxw_col_t>(c);
        switch (cell.Content) {
          case TCellContent::ccNumber:
            if (!Check(worksheet_write_number(ws, r, col, cell.Number, Format(cell.FormatIndex)), Sheet, r, c, Error))
              return false;
            if (NeedsExactText(cell.Number))
              Exact.push_back({CellReference(r, c), NumberText(cell.Number, TNumberFormatKind::nfGeneral, 0)});
            break;
          case TCellContent::ccText:
            if (!WriteText(ws, Sheet, r, c, cell, Error)) return false;
            break;
          case TCellContent::ccEmpty:
            // The library ignores a blank without a format, so only formatted empty cells are
            // written, for their fill and borders.
            if (cell.FormatIndex != 0 &&
                !Check(worksheet_write_blank(ws, r, col, Format(cell.FormatIndex)), Sheet, r, c, Error))
              return false;
            break;
        }
      }
    }
    return true;
  }

  const TWorkbook& FBook;
  std::string FPath;
  lxw_workbook* FWorkbook = nullptr;
  std::unordered_map<uint64_t, lxw_format*> FFormats;
  std::vector<lxw_format*> FRunFormats;
  std::vector<std::vector<TExactNumber>> FExact;  // per sheet
};

}  // namespace

bool WriteXlsxFile(const TWorkbook& Book, const std::string& Path, std::string& Error) {
  // Declared before the writer so that it covers all of Run, including the digit test and the
  // patching, and is undone after the writer is destroyed.
  TCNumericLocale locale;
  TXlsxWriter writer(Book, Path);
  return writer.Run(Error);
}

}  // namespace zova::spreadsheet_detail
