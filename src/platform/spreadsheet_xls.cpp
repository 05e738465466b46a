// xls: a BIFF8 workbook stream inside a compound document (the container
// format of the older Office files). Only what the model holds is written:
// fonts, number formats, cell formats (XF), a colour palette, shared strings,
// numbers, merges, column widths and row heights. Every field is written
// little-endian, one by one.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/spreadsheet_internal.h"

namespace zova::spreadsheet_detail {

namespace {

// Limits of the format.
constexpr uint32_t XlsMaxRows = 65536;
constexpr uint32_t XlsMaxCols = 256;
// The most data a record may hold, without its 4-byte header. WriteSst splits longer data into
// CONTINUE records; the other records stay below the limit by their size.
constexpr size_t XlsMaxRecordData = 8224;
constexpr size_t XlsMaxXfs = 4050;
constexpr size_t XlsMaxTextLength = 32767;
// Numbers below this one belong to the built-in number formats.
constexpr uint16_t FirstCustomNumberFormat = 164;
// XF 0 to 14 are style XFs, and 15 is the cell XF of workbook format 0, so format i is XF 15 + i.
constexpr uint16_t DefaultCellXf = 15;

// Record identifiers.
enum : uint16_t {
  rtEOF = 0x000A,
  rtCalcCount = 0x000C,
  rtCalcMode = 0x000D,
  rtPrecision = 0x000E,
  rtRefMode = 0x000F,
  rtDelta = 0x0010,
  rtIteration = 0x0011,
  rtProtect = 0x0012,
  rtPassword = 0x0013,
  rtWindowProtect = 0x0019,
  rtDateMode = 0x0022,
  rtPrintHeaders = 0x002A,
  rtPrintGridlines = 0x002B,
  rtFont = 0x0031,
  rtContinue = 0x003C,
  rtWindow1 = 0x003D,
  rtBackup = 0x0040,
  rtCodePage = 0x0042,
  rtDefColWidth = 0x0055,
  rtWriteAccess = 0x005C,
  rtSaveRecalc = 0x005F,
  rtColInfo = 0x007D,
  rtGuts = 0x0080,
  rtWsBool = 0x0081,
  rtGridSet = 0x0082,
  rtBoundSheet = 0x0085,
  rtHideObj = 0x008D,
  rtPalette = 0x0092,
  rtMms = 0x00C1,
  rtBookBool = 0x00DA,
  rtXf = 0x00E0,
  rtInterfaceHdr = 0x00E1,
  rtInterfaceEnd = 0x00E2,
  rtMergedCells = 0x00E5,
  rtSst = 0x00FC,
  rtLabelSst = 0x00FD,
  rtExtSst = 0x00FF,
  rtUsesElfs = 0x0160,
  rtDsf = 0x0161,
  rtDimensions = 0x0200,
  rtBlank = 0x0201,
  rtNumber = 0x0203,
  rtRow = 0x0208,
  rtDefaultRowHeight = 0x0225,
  rtWindow2 = 0x023E,
  rtStyle = 0x0293,
  rtFormat = 0x041E,
  rtBof = 0x0809
};

// The standard colours of palette entries 8 to 63, as 0xRRGGBB.
constexpr std::array<uint32_t, 56> DefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
constexpr uint16_t FirstPaletteIndex = 8;
constexpr uint16_t AutomaticFontColor = 0x7FFF;

// A little-endian byte buffer, used for the whole stream and for the bodies of single records. The
// U methods append. The Patch methods overwrite lengths and offsets that become known later, and
// the bytes they touch must already exist.
class TBytes {
 public:
  std::string Data;
  void U8(uint8_t v) { Data.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void F64(double v) {
    uint64_t bits;
    // The bits of the double are copied as they are and written low half first: 1.0 is
    // 0x3FF0000000000000 and comes out as six zero bytes, F0 and 3F.
    std::memcpy(&bits, &v, sizeof bits);
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
  }
  void Zeros(size_t n) { Data.append(n, '\0'); }
  void Append(const std::string& s) { Data += s; }
  size_t Size() const { return Data.size(); }
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) Data[at + i] = static_cast<char>(v >> (8 * i));
  }
  void Patch16(size_t at, uint16_t v) {
    Data[at] = static_cast<char>(v);
    Data[at + 1] = static_cast<char>(v >> 8);
  }
};

bool FitsLatin1(const std::u16string& s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x100; });
}

// Characters of a BIFF8 string: one byte each when they all fit, else UTF-16.
void PutChars(TBytes& b, const std::u16string& s, bool compressed) {
  for (char16_t c : s) compressed ? b.U8(static_cast<uint8_t>(c)) : b.U16(c);
}

// A string with a one-byte length (font and sheet names).
void PutShortString(TBytes& b, const std::u16string& s) {
  const bool compressed = FitsLatin1(s);
  // The length counts UTF-16 units in one byte, so callers shorten the text with Truncated first;
  // 256 units would be written as length 0.
  b.U8(static_cast<uint8_t>(s.size()));
  b.U8(compressed ? 0 : 1);
  PutChars(b, s, compressed);
}

// A string with a two-byte length.
void PutString(TBytes& b, const std::u16string& s) {
  const bool compressed = FitsLatin1(s);
  b.U16(static_cast<uint16_t>(s.size()));
  b.U8(compressed ? 0 : 1);
  PutChars(b, s, compressed);
}

std::u16string Truncated(const std::string& utf8, size_t maxUnits) {
  std::u16string s = Utf8ToUtf16(utf8);
  if (s.size() > maxUnits) s.resize(maxUnits);
  return s;
}

// The length is taken from the body, so the body has to be complete before the call. It has 16
// bits and nothing is split here.
void Record(TBytes& out, uint16_t type, const TBytes& body) {
  out.U16(type);
  out.U16(static_cast<uint16_t>(body.Size()));
  out.Append(body.Data);
}

void Record16(TBytes& out, uint16_t type, uint16_t value) {
  TBytes b;
  b.U16(value);
  Record(out, type, b);
}

// A shared string: the text and, for rich texts, the font of its one run.
struct TSstKey {
  uint32_t TextIndex;
  uint32_t RunFirstChar;  // UTF-16 units; only with a run
  uint32_t RunFont;       // workbook font index + 1; 0 for no run
  bool operator==(const TSstKey&) const = default;
};
struct TSstKeyHash {
  size_t operator()(const TSstKey& k) const {
    // The fields may overlap in the mixed value. That costs at most a collision, since equality
    // compares all three.
    return std::hash<uint64_t>()((static_cast<uint64_t>(k.TextIndex) << 32) ^ (uint64_t{k.RunFont} << 20) ^
                                 k.RunFirstChar);
  }
};

// Writes the workbook stream: a global part with fonts, formats, palette and strings, then one
// part for each sheet. The steps in Build depend on their order through the members: ColorIndex
// reads FPalette, CellXf reads FNumberFormats, and the cells read FSstIndex. An object serves for
// one Build, because the stream is moved out at the end and the collected lists are not reset.
class TXlsWriter {
 public:
  explicit TXlsWriter(const TWorkbook& Book) : FBook(Book) {}

  bool Build(std::string& Stream, std::string& Error) {
    if (!CheckLimits(Error)) return false;
    BuildPalette();
    // Strings are numbered before anything is written, because the string table stands in the
    // global part, ahead of the cells that refer to it.
    if (!CollectStrings(Error)) return false;
    WriteGlobals();
    for (size_t i = 0; i < FBook.GetWorksheetCount(); ++i) {
      // The sheet's records begin here. This fills in the zero that WriteGlobals left in the
      // BOUNDSHEET record, through which a reader finds the sheet.
      FOut.Patch32(FSheetOffsetFields[i], static_cast<uint32_t>(FOut.Size()));
      WriteSheet(*FBook.GetWorksheetByIndex(i), i == 0);
    }
    Stream = std::move(FOut.Data);
    return true;
  }

 private:
  bool CheckLimits(std::string& Error) {
    // Format 0 is XF 15, so n formats make n + 15 XF records. With the limit of 4050, up to 4035
    // formats fit.
    if (FBook.GetCellFormatCount() + DefaultCellXf > XlsMaxXfs) {
      Error = "The workbook uses more cell formats than an xls file holds (" + std::to_string(XlsMaxXfs) + ")";
      return false;
    }
    for (size_t i = 0; i < FBook.GetWorksheetCount(); ++i) {
      const TWorksheet& sheet = *FBook.GetWorksheetByIndex(i);
      for (uint32_t r = 0; r < sheet.RowCount(); ++r) {
        const auto& row = sheet.Row(r);
        for (uint32_t c = 0; c < row.size(); ++c) {
          // A cell with a format but no content does not fail the check; beyond the limits it is
          // left out when the cells are written.
          if (row[c].Content == TCellContent::ccEmpty) continue;
          if (r >= XlsMaxRows || c >= XlsMaxCols) {
            Error = "The worksheet \"" + sheet.Name() + "\" has values beyond row 65,536 or column 256, " +
                    "more than an xls file holds; save it as xlsx or ods instead";
            return false;
          }
        }
      }
    }
    return true;
  }

  // Every colour in use gets a palette entry: an equal standard colour, else
  // a standard entry that no colour in use matches is replaced; once all are
  // taken, the nearest entry serves.
  void BuildPalette() {
    FPalette = DefaultPalette;
    std::vector<uint32_t> used;
    auto use = [&](TSheetColor c) {
      if (!IsSheetColor(c)) return;
      // The palette keeps red in the high byte and a sheet colour in the low one, so red and blue
      // change places: 0x0000FF becomes 0xFF0000. ColorIndex converts in the same way.
      const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      if (std::find(used.begin(), used.end(), rgb) == used.end()) used.push_back(rgb);
    };
    for (uint32_t i = 0; i < FBook.GetFontCount(); ++i) use(FBook.GetFont(i).Color);
    for (uint32_t i = 0; i < FBook.GetCellFormatCount(); ++i) {
      const TCellFormat& f = FBook.GetCellFormat(i);
      use(f.FillColor);
      for (int s = 0; s < 4; ++s)
        if (f.Borders & (1u << s)) use(f.BorderLines[s].Color);
    }
    std::array<bool, 56> taken{};
    std::vector<uint32_t> missing;
    // Equal standard colours are reserved for all used colours before an entry is replaced, or a
    // new colour could overwrite one that is needed. The search marks the first of equal entries,
    // so 0x000080, at positions 10 and 24, leaves its second place free.
    for (uint32_t rgb : used) {
      auto it = std::find(FPalette.begin(), FPalette.end(), rgb);
      if (it != FPalette.end())
        taken[static_cast<size_t>(it - FPalette.begin())] = true;
      else
        missing.push_back(rgb);
    }
    size_t slot = FPalette.size();
    // Entries are replaced from the end: if entry 55 is not taken, the first missing colour goes
    // there and gets colour index 63. Once slot reaches 0, the remaining colours get no entry and
    // ColorIndex approximates them.
    for (uint32_t rgb : missing) {
      while (slot > 0 && taken[slot - 1]) --slot;
      if (slot == 0) break;
      FPalette[--slot] = rgb;
      taken[slot] = true;
    }
  }

  // Finds an equal entry or else the one with the smallest squared distance over red, green and
  // blue; on a tie the earlier entry wins. Pure red in use matches entry 2 and gives 8 + 2 = 10.
  // BuildPalette has to run first.
  uint16_t ColorIndex(TSheetColor c) const {
    const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    size_t best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < FPalette.size(); ++i) {
      const long dr = static_cast<long>((FPalette[i] >> 16) & 0xFF) - static_cast<long>((rgb >> 16) & 0xFF);
      const long dg = static_cast<long>((FPalette[i] >> 8) & 0xFF) - static_cast<long>((rgb >> 8) & 0xFF);
      const long db = static_cast<long>(FPalette[i] & 0xFF) - static_cast<long>(rgb & 0xFF);
      const long d = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
      if (d == 0) break;
    }
    return static_cast<uint16_t>(FirstPaletteIndex + best);
  }

  // Font records 0 to 3 are the default font; index 4 does not exist in the format.
  static uint16_t BiffFontIndex(uint32_t font) { return font == 0 ? 0 : static_cast<uint16_t>(font + 4); }

  // Numbers each distinct pair of text and run in order of first use. WriteSheet builds its keys
  // in the same way and within the same row and column limits; if the two differed, its lookup
  // would throw.
  bool CollectStrings(std::string& Error) {
    for (size_t i = 0; i < FBook.GetWorksheetCount(); ++i) {
      const TWorksheet& sheet = *FBook.GetWorksheetByIndex(i);
      for (uint32_t r = 0; r < sheet.RowCount() && r < XlsMaxRows; ++r) {
        const auto& row = sheet.Row(r);
        for (uint32_t c = 0; c < row.size() && c < XlsMaxCols; ++c) {
          const TWorksheetCell& cell = row[c];
          if (cell.Content != TCellContent::ccText) continue;
          TSstKey key{cell.TextIndex, 0, 0};
          if (const TRichTextRun* run = sheet.FindRichTextRun(r, c)) {
            const std::string& text = FBook.GetString(cell.TextIndex);
            const size_t split = Utf8Offset(text, run->FirstChar);
            // A run that starts at or past the end of the text covers nothing, so the cell shares
            // the entry of the plain text.
            if (split < text.size()) {
              // The file counts the start of the run in UTF-16 units. The prefix né has 3 bytes in
              // UTF-8 but 2 units, so 2 is stored.
              key.RunFirstChar = static_cast<uint32_t>(Utf8ToUtf16(std::string_view(text).substr(0, split)).size());
              key.RunFont = run->FontIndex + 1;
            }
          }
          auto [it, added] = FSstIndex.try_emplace(key, static_cast<uint32_t>(FSst.size()));
          if (added) {
            if (Utf8ToUtf16(FBook.GetString(cell.TextIndex)).size() > XlsMaxTextLength) {
              Error = "A text in worksheet \"" + sheet.Name() + "\" is longer than the 32,767 characters a cell holds";
              return false;
            }
            FSst.push_back(key);
          }
          // Counts each use, while the size of FSst counts the distinct entries. The string table
          // states both numbers.
          ++FSstTotal;
        }
      }
    }
    return true;
  }

  void WriteGlobals() {
    TBytes b;
    b.U16(0x0600), b.U16(0x0005), b.U16(0x0DBB), b.U16(0x07CC), b.U32(0), b.U32(6);
    Record(FOut, rtBof, b);
    Record16(FOut, rtInterfaceHdr, 1200);
    Record16(FOut, rtMms, 0);
    Record(FOut, rtInterfaceEnd, TBytes());
    {
      TBytes w;
      PutString(w, u"ZOVA");
      // The field has a fixed length of 112 bytes: 7 for the string with its length and option
      // byte, then 105 blanks.
      w.Data.resize(112, ' ');
      Record(FOut, rtWriteAccess, w);
    }
    Record16(FOut, rtCodePage, 1200);  // UTF-16
    Record16(FOut, rtDsf, 0);
    Record16(FOut, rtWindowProtect, 0);
    Record16(FOut, rtProtect, 0);
    Record16(FOut, rtPassword, 0);
    Record16(FOut, rtBackup, 0);
    Record16(FOut, rtHideObj, 0);
    {
      TBytes w;
      w.U16(0x0168), w.U16(0x001E), w.U16(0x3A5C), w.U16(0x2328), w.U16(0x0038), w.U16(0), w.U16(0), w.U16(1),
          w.U16(0x0258);
      Record(FOut, rtWindow1, w);
    }
    Record16(FOut, rtDateMode, 0);
    Record16(FOut, rtPrecision, 1);
    Record16(FOut, rtBookBool, 0);
    WriteFonts();
    // Has to come before WriteXfs, because it fills the map in which CellXf looks up the number of
    // a format.
    WriteNumberFormats();
    WriteXfs();
    {
      TBytes s;
      s.U16(0x8000), s.U8(0), s.U8(0xFF);  // the built-in Normal style on XF 0
      Record(FOut, rtStyle, s);
    }
    {
      TBytes p;
      p.U16(static_cast<uint16_t>(FPalette.size()));
      // Written as single bytes, red first and a zero last; U32 would put blue first.
      for (uint32_t rgb : FPalette) p.U8((rgb >> 16) & 0xFF), p.U8((rgb >> 8) & 0xFF), p.U8(rgb & 0xFF), p.U8(0);
      Record(FOut, rtPalette, p);
    }
    Record16(FOut, rtUsesElfs, 1);
    for (size_t i = 0; i < FBook.GetWorksheetCount(); ++i) {
      TBytes s;
      // The offset field opens the record's body, 4 bytes past the current end, behind the type
      // and length that Record is about to append. The position therefore has to be taken before
      // that call.
      FSheetOffsetFields.push_back(FOut.Size() + 4);
      s.U32(0);  // stream offset of the sheet, patched later
      s.U16(0);  // visible worksheet
      PutShortString(s, Truncated(FBook.GetWorksheetByIndex(i)->Name(), MaxWorksheetNameLength));
      Record(FOut, rtBoundSheet, s);
    }
    WriteSst();
    Record(FOut, rtEOF, TBytes());
  }

  void WriteFonts() {
    auto font = [&](const TSheetFont& f) {
      TBytes b;
      // The height is in twentieths of a point, so 11 points are written as 220.
      b.U16(static_cast<uint16_t>(std::lround(f.Size * 20)));
      b.U16(static_cast<uint16_t>(((f.Style & sfsBold) ? 0x0001 : 0) | ((f.Style & sfsItalic) ? 0x0002 : 0)));
      b.U16(IsSheetColor(f.Color) ? ColorIndex(f.Color) : AutomaticFontColor);
      b.U16((f.Style & sfsBold) ? 700 : 400);
      b.U16(0), b.U8(0), b.U8(2), b.U8(0), b.U8(0);  // no script, no underline, swiss family, ANSI
      PutShortString(b, Truncated(f.Name, 255));
      Record(FOut, rtFont, b);
    };
    // The default font fills records 0 to 3. Workbook font 1 is then the fifth record, which the
    // format addresses as 5 because it skips 4; BiffFontIndex takes the same step.
    for (int i = 0; i < 4; ++i) font(FBook.GetFont(0));
    for (uint32_t i = 1; i < FBook.GetFontCount(); ++i) font(FBook.GetFont(i));
  }

  void WriteNumberFormats() {
    for (uint32_t i = 0; i < FBook.GetCellFormatCount(); ++i) {
      const TCellFormat& f = FBook.GetCellFormat(i);
      // CellXf passes over the same formats. One left out here but looked up there would make
      // FNumberFormats.at throw.
      if (f.NumberFormat == TNumberFormatKind::nfGeneral || f.NumberFormatText.empty()) continue;
      // Equal texts share a number. It comes from the map size before insertion, so the first text
      // gets 164 and the next one 165.
      auto [it, added] = FNumberFormats.try_emplace(
          f.NumberFormatText, static_cast<uint16_t>(FirstCustomNumberFormat + FNumberFormats.size()));
      if (!added) continue;
      TBytes b;
      b.U16(it->second);
      PutString(b, Truncated(f.NumberFormatText, 255));
      Record(FOut, rtFormat, b);
    }
  }

  void WriteXfs() {
    for (int i = 0; i < 16; ++i) {
      TBytes b;
      const bool style = i < 15;
      b.U16(0), b.U16(0);
      b.U16(style ? 0xFFF5 : 0x0001);  // style XFs: locked, no parent; the cell XF: parent 0
      b.U8(0x20), b.U8(0), b.U8(0);    // bottom-aligned
      b.U8(style && i > 0 ? 0xF4 : 0x00);
      b.U32(0), b.U32(0), b.U16(0x20C0);  // no borders, no fill
      Record(FOut, rtXf, b);
    }
    // Format 0 is already there as the last of the 16 records above, so this starts at 1 and
    // format i lands on XF 15 + i, where Xf expects it.
    for (uint32_t i = 1; i < FBook.GetCellFormatCount(); ++i) Record(FOut, rtXf, CellXf(FBook.GetCellFormat(i)));
  }

  TBytes CellXf(const TCellFormat& f) const {
    TBytes b;
    b.U16(BiffFontIndex(f.FontIndex));
    uint16_t numberFormat = 0;
    if (f.NumberFormat != TNumberFormatKind::nfGeneral && !f.NumberFormatText.empty())
      numberFormat = FNumberFormats.at(f.NumberFormatText);
    b.U16(numberFormat);
    b.U16(0x0001);  // locked, parent style XF 0
    uint8_t horizontal = 0, vertical = 2;
    switch (f.HorAlignment) {
      case THorAlignment::haLeft:
        horizontal = 1;
        break;
      case THorAlignment::haCenter:
        horizontal = 2;
        break;
      case THorAlignment::haRight:
        horizontal = 3;
        break;
      case THorAlignment::haDefault:
        break;
    }
    switch (f.VertAlignment) {
      case TVertAlignment::vaTop:
        vertical = 0;
        break;
      case TVertAlignment::vaCenter:
        vertical = 1;
        break;
      case TVertAlignment::vaBottom:
      case TVertAlignment::vaDefault:
        vertical = 2;
        break;
    }
    // Bits 0 to 2 hold the horizontal alignment, bit 3 the wrap flag, and the vertical alignment
    // starts at bit 4. Centred, wrapped and top-aligned is 2 + 8 + 0 = 0x0A; all defaults give
    // 0x20, as in the predefined XFs.
    b.U8(static_cast<uint8_t>(horizontal | (f.WordWrap ? 0x08 : 0) | (vertical << 4)));
    uint8_t rotation = 0;
    switch (f.Rotation) {
      case TTextRotation::rt90DegreeCounterClockwise:
        rotation = 90;
        break;
      case TTextRotation::rt90DegreeClockwise:
        // Values up to 90 turn counterclockwise, and a clockwise turn is written as 90 plus its
        // degrees, so a quarter turn clockwise is 180.
        rotation = 180;
        break;
      case TTextRotation::rtStacked:
        rotation = 255;
        break;
      case TTextRotation::trHorizontal:
        break;
    }
    b.U8(rotation);
    b.U8(0);
    b.U8(0xFC);  // number format, font, alignment, border, fill and protection are the cell's own
    auto line = [&](TCellBorderSide s) -> uint32_t {
      // A side whose bit is not set gets style 0, no line, whatever BorderLines holds for it.
      if (!(f.Borders & BorderBit(s))) return 0;
      switch (f.BorderLines[s].Style) {
        case TBorderLineStyle::lsThin:
          return 1;
        case TBorderLineStyle::lsMedium:
          return 2;
        case TBorderLineStyle::lsDashed:
          return 3;
        case TBorderLineStyle::lsDotted:
          return 4;
        case TBorderLineStyle::lsThick:
          return 5;
        case TBorderLineStyle::lsDouble:
          return 6;
        case TBorderLineStyle::lsHair:
          return 7;
      }
      return 1;
    };
    auto color = [&](TCellBorderSide s) -> uint32_t {
      return (f.Borders & BorderBit(s)) ? ColorIndex(f.BorderLines[s].Color) : 0;
    };
    // Four line styles of 4 bits each, then the left colour from bit 16 and the right colour from
    // bit 23, 7 bits each. A thin black left border alone is 1 + (8 << 16) = 0x00080001.
    b.U32(line(cbWest) | line(cbEast) << 4 | line(cbNorth) << 8 | line(cbSouth) << 12 | color(cbWest) << 16 |
          color(cbEast) << 23);
    const bool filled = IsSheetColor(f.FillColor);
    // The top and bottom colours take 7 bits each, and the fill pattern starts at bit 26, where 1
    // is a solid fill.
    b.U32(color(cbNorth) | color(cbSouth) << 7 | (filled ? 1u : 0u) << 26);
    // A solid pattern shows its foreground colour, so the fill colour goes into the low 7 bits.
    // Without a fill, 64 and 65 are the system colours, and together they make the 0x20C0 of the
    // predefined XFs.
    b.U16(static_cast<uint16_t>((filled ? ColorIndex(f.FillColor) : 64) | 65 << 7));
    return b;
  }

  // The shared strings, split into CONTINUE records where a record is full,
  // and the index of every eighth-or-so string for fast lookup.
  void WriteSst() {
    // The table is written directly into FOut, because the lookup index needs the stream position
    // of the strings and the length of a record is known only when it is full. Each record starts
    // with length 0, which finishRecord patches.
    size_t recordStart = 0;
    auto startRecord = [&](uint16_t type) {
      recordStart = FOut.Size();
      FOut.U16(type);
      FOut.U16(0);
    };
    auto finishRecord = [&] { FOut.Patch16(recordStart + 2, static_cast<uint16_t>(FOut.Size() - recordStart - 4)); };
    auto room = [&] { return XlsMaxRecordData - (FOut.Size() - recordStart - 4); };
    auto nextRecord = [&] {
      finishRecord();
      startRecord(rtContinue);
    };
    // Keeps the index to at most 128 entries: 1000 strings are indexed every 8, giving 125
    // entries, and 10000 strings every 79, giving 127.
    const size_t perBucket = std::max<size_t>(8, FSst.size() / 128 + 1);
    std::vector<std::pair<uint32_t, uint16_t>> buckets;
    startRecord(rtSst);
    FOut.U32(FSstTotal);
    FOut.U32(static_cast<uint32_t>(FSst.size()));
    for (size_t i = 0; i < FSst.size(); ++i) {
      const TSstKey& key = FSst[i];
      const std::u16string text = Utf8ToUtf16(FBook.GetString(key.TextIndex));
      const bool compressed = FitsLatin1(text);
      const size_t charSize = compressed ? 1 : 2;
      const bool rich = key.RunFont != 0;
      const size_t header = rich ? 5 : 3;
      // A string's header and its first character have to stand in the same record.
      if (room() < header + charSize) nextRecord();
      // Taken after a possible change of record, so the position is where the string really
      // begins. The second number counts from the start of the record with its header, which makes
      // it 12 for the first string: 4 bytes of header and two 4-byte counts.
      if (i % perBucket == 0)
        buckets.emplace_back(static_cast<uint32_t>(FOut.Size()), static_cast<uint16_t>(FOut.Size() - recordStart));
      FOut.U16(static_cast<uint16_t>(text.size()));
      FOut.U8(static_cast<uint8_t>((compressed ? 0 : 1) | (rich ? 0x08 : 0)));
      if (rich) FOut.U16(1);
      size_t done = 0;
      while (done < text.size()) {
        // The division rounds down, so one spare byte before a two-byte character gives 0 and
        // starts a new record instead of cutting the character in half. After the option byte a
        // fresh record has 8223 bytes left, enough for 4111 such characters.
        size_t n = room() / charSize;
        if (n == 0) {
          nextRecord();
          FOut.U8(compressed ? 0 : 1);  // a continued string repeats its option byte
          continue;
        }
        n = std::min(n, text.size() - done);
        for (size_t k = 0; k < n; ++k)
          compressed ? FOut.U8(static_cast<uint8_t>(text[done + k])) : FOut.U16(text[done + k]);
        done += n;
      }
      if (rich) {
        // The 4 bytes of the run stay together. A record started here continues with the run and
        // not with characters, so it gets no option byte.
        if (room() < 4) nextRecord();
        FOut.U16(static_cast<uint16_t>(key.RunFirstChar));
        FOut.U16(BiffFontIndex(key.RunFont - 1));
      }
    }
    finishRecord();
    TBytes ext;
    ext.U16(static_cast<uint16_t>(perBucket));
    for (const auto& [offset, inRecord] : buckets) ext.U32(offset), ext.U16(inRecord), ext.U16(0);
    Record(FOut, rtExtSst, ext);
  }

  uint16_t Xf(uint32_t formatIndex) const { return static_cast<uint16_t>(DefaultCellXf + formatIndex); }

  // Appends the records of one sheet to FOut. The string numbers and XF numbers used in its cells
  // come from CollectStrings and WriteXfs, so the global part has to be finished first.
  void WriteSheet(const TWorksheet& Sheet, bool First) {
    TBytes b;
    b.U16(0x0600), b.U16(0x0010), b.U16(0x0DBB), b.U16(0x07CC), b.U32(0), b.U32(6);
    Record(FOut, rtBof, b);
    Record16(FOut, rtCalcMode, 1);
    Record16(FOut, rtCalcCount, 100);
    Record16(FOut, rtRefMode, 1);
    Record16(FOut, rtIteration, 0);
    {
      TBytes d;
      d.F64(0.001);
      Record(FOut, rtDelta, d);
    }
    Record16(FOut, rtSaveRecalc, 1);
    Record16(FOut, rtPrintHeaders, 0);
    Record16(FOut, rtPrintGridlines, 0);
    Record16(FOut, rtGridSet, 1);
    {
      TBytes g;
      g.U16(0), g.U16(0), g.U16(0), g.U16(0);
      Record(FOut, rtGuts, g);
    }
    {
      TBytes h;
      h.U16(0), h.U16(static_cast<uint16_t>(SheetLineHeightPt * 20));
      Record(FOut, rtDefaultRowHeight, h);
    }
    Record16(FOut, rtWsBool, 0x04C1);
    Record16(FOut, rtDefColWidth, 8);
    // Sorted by column, so the records come out in ascending order and the loop can stop at the
    // first column past the limit.
    std::map<uint32_t, double> widths(Sheet.ColWidths().begin(), Sheet.ColWidths().end());
    for (const auto& [col, width] : widths) {
      if (col >= XlsMaxCols) break;
      TBytes c;
      c.U16(static_cast<uint16_t>(col)), c.U16(static_cast<uint16_t>(col));
      // The unit is 1/256 of a character 7 pixels wide: 8 characters are 61 pixels, 61 / 7 * 256 =
      // 2230.86, written as 2231.
      c.U16(width > 0 ? static_cast<uint16_t>(std::lround(ColumnWidthPixels(width) / 7.0 * 256.0)) : 0);
      c.U16(DefaultCellXf);
      c.U16(width > 0 ? 0x0002 : 0x0003);  // width set by the user; hidden when 0
      c.U16(0);
      Record(FOut, rtColInfo, c);
    }

    // Rows that carry cells or a height of their own.
    const uint32_t rowLimit = std::min(Sheet.RowCount(), XlsMaxRows);
    std::map<uint32_t, double> heights;
    for (const auto& [row, lines] : Sheet.RowHeights())
      if (row < XlsMaxRows) heights.emplace(row, lines);
    auto rowHasCells = [&](uint32_t r) {
      if (r >= rowLimit) return false;
      const auto& row = Sheet.Row(r);
      for (uint32_t c = 0; c < row.size() && c < XlsMaxCols; ++c)
        if (row[c].Content != TCellContent::ccEmpty || row[c].FormatIndex != 0) return true;
      return false;
    };
    // A firstRow still at UINT32_MAX after the loop means that the sheet has no cell to write.
    uint32_t firstRow = UINT32_MAX, lastRow = 0, firstCol = UINT32_MAX, lastCol = 0;
    for (uint32_t r = 0; r < rowLimit; ++r) {
      const auto& row = Sheet.Row(r);
      for (uint32_t c = 0; c < row.size() && c < XlsMaxCols; ++c)
        if (row[c].Content != TCellContent::ccEmpty || row[c].FormatIndex != 0) {
          firstRow = std::min(firstRow, r), lastRow = std::max(lastRow, r);
          firstCol = std::min(firstCol, c), lastCol = std::max(lastCol, c);
        }
    }
    {
      TBytes d;
      if (firstRow == UINT32_MAX) {
        d.U32(0), d.U32(0), d.U16(0), d.U16(0);
      } else {
        // The ends are exclusive: cells from row 1 to 4 and column 1 to 3 give 1, 5, 1 and 4.
        d.U32(firstRow), d.U32(lastRow + 1), d.U16(static_cast<uint16_t>(firstCol)),
            d.U16(static_cast<uint16_t>(lastCol + 1));
      }
      d.U16(0);
      Record(FOut, rtDimensions, d);
    }

    // The cell table in blocks of 32 rows: the block's ROW records, then its cells.
    const uint32_t rowEnd = std::max(rowLimit, heights.empty() ? 0u : heights.rbegin()->first + 1);
    for (uint32_t block = 0; block < rowEnd; block += 32) {
      const uint32_t blockEnd = std::min(block + 32, rowEnd);
      for (uint32_t r = block; r < blockEnd; ++r) {
        const auto height = heights.find(r);
        const bool cells = rowHasCells(r);
        // No ROW record is needed here, as the default row height applies.
        if (!cells && height == heights.end()) continue;
        uint16_t colFirst = 0, colLast = 0;
        if (cells) {
          const auto& row = Sheet.Row(r);
          const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(row.size()), XlsMaxCols);
          uint32_t c0 = 0;
          while (c0 < n && row[c0].Content == TCellContent::ccEmpty && row[c0].FormatIndex == 0) ++c0;
          uint32_t c1 = n;
          while (c1 > c0 && row[c1 - 1].Content == TCellContent::ccEmpty && row[c1 - 1].FormatIndex == 0) --c1;
          // The last column is exclusive too, and plain empty cells at both ends are trimmed:
          // cells in columns 1 and 3 give 1 and 4.
          colFirst = static_cast<uint16_t>(c0), colLast = static_cast<uint16_t>(c1);
        }
        TBytes w;
        w.U16(static_cast<uint16_t>(r)), w.U16(colFirst), w.U16(colLast);
        if (height != heights.end()) {
          w.U16(static_cast<uint16_t>(std::lround(height->second * SheetLineHeightPt * 20)));
          w.U16(0), w.U16(0), w.U16(0x0140);  // height set by the user
        } else {
          w.U16(static_cast<uint16_t>(SheetLineHeightPt * 20));
          w.U16(0), w.U16(0), w.U16(0x0100);
        }
        w.U16(DefaultCellXf);
        Record(FOut, rtRow, w);
      }
      // Rows from rowLimit on have a height but no stored cells, so they end with their ROW record
      // and Sheet.Row is not asked for them.
      for (uint32_t r = block; r < blockEnd && r < rowLimit; ++r) {
        const auto& row = Sheet.Row(r);
        for (uint32_t c = 0; c < row.size() && c < XlsMaxCols; ++c) {
          const TWorksheetCell& cell = row[c];
          switch (cell.Content) {
            case TCellContent::ccNumber: {
              // Cell records bypass Record, so the length has to be kept in step with the fields
              // by hand: row, column and XF take 6 bytes, to which a number adds 8 and a string
              // index 4.
              FOut.U16(rtNumber), FOut.U16(14);
              FOut.U16(static_cast<uint16_t>(r)), FOut.U16(static_cast<uint16_t>(c)), FOut.U16(Xf(cell.FormatIndex));
              FOut.F64(cell.Number);
              break;
            }
            case TCellContent::ccText: {
              TSstKey key{cell.TextIndex, 0, 0};
              if (const TRichTextRun* run = Sheet.FindRichTextRun(r, c)) {
                const std::string& text = FBook.GetString(cell.TextIndex);
                const size_t split = Utf8Offset(text, run->FirstChar);
                if (split < text.size()) {
                  key.RunFirstChar = static_cast<uint32_t>(Utf8ToUtf16(std::string_view(text).substr(0, split)).size());
                  key.RunFont = run->FontIndex + 1;
                }
              }
              FOut.U16(rtLabelSst), FOut.U16(10);
              FOut.U16(static_cast<uint16_t>(r)), FOut.U16(static_cast<uint16_t>(c)), FOut.U16(Xf(cell.FormatIndex));
              FOut.U32(FSstIndex.at(key));
              break;
            }
            case TCellContent::ccEmpty:
              // An empty cell is written only for the sake of its format; one with format 0 leaves
              // no record.
              if (cell.FormatIndex != 0) {
                FOut.U16(rtBlank), FOut.U16(6);
                FOut.U16(static_cast<uint16_t>(r)), FOut.U16(static_cast<uint16_t>(c)), FOut.U16(Xf(cell.FormatIndex));
              }
              break;
          }
        }
      }
    }

    {
      TBytes w;
      w.U16(First ? 0x06B6 : 0x00B6);  // grid, headers, zeros, outline symbols; the first sheet selected
      w.U16(0), w.U16(0), w.U16(64), w.U16(0), w.U16(0), w.U16(0), w.U32(0);
      Record(FOut, rtWindow2, w);
    }
    // Merges, clipped to the sheet size of the format.
    std::vector<TCellRange> merges;
    for (TCellRange m : Sheet.MergedRanges()) {
      // A merge that starts outside the limits is dropped and one that reaches out is cut: columns
      // 250 to 300 become 250 to 255. If a single cell remains, as for columns 255 to 300 of one
      // row, there is nothing left to merge.
      if (m.Row1 >= XlsMaxRows || m.Col1 >= XlsMaxCols) continue;
      m.Row2 = std::min(m.Row2, XlsMaxRows - 1);
      m.Col2 = std::min(m.Col2, XlsMaxCols - 1);
      if (m.Row1 == m.Row2 && m.Col1 == m.Col2) continue;
      merges.push_back(m);
    }
    // A record holds up to 1026 ranges, 2 + 1026 * 8 = 8210 bytes, which stays below the record
    // limit. 2000 merges are written as 1026 and 974.
    for (size_t i = 0; i < merges.size(); i += 1026) {
      const size_t n = std::min<size_t>(1026, merges.size() - i);
      TBytes m;
      m.U16(static_cast<uint16_t>(n));
      for (size_t k = i; k < i + n; ++k)
        m.U16(static_cast<uint16_t>(merges[k].Row1)), m.U16(static_cast<uint16_t>(merges[k].Row2)),
            m.U16(static_cast<uint16_t>(merges[k].Col1)), m.U16(static_cast<uint16_t>(merges[k].Col2));
      Record(FOut, rtMergedCells, m);
    }
    Record(FOut, rtEOF, TBytes());
  }

  const TWorkbook& FBook;
  TBytes FOut;
  std::array<uint32_t, 56> FPalette{};
  std::map<std::string, uint16_t> FNumberFormats;
  // The distinct strings in the order of their numbers; FSstIndex leads from a key back to its
  // number.
  std::vector<TSstKey> FSst;
  std::unordered_map<TSstKey, uint32_t, TSstKeyHash> FSstIndex;
  uint32_t FSstTotal = 0;
  // Positions in FOut of the sheet offset fields, by sheet index, noted in WriteGlobals and
  // patched in Build.
  std::vector<size_t> FSheetOffsetFields;
};

// ---------------------------------------------------------------------------
// The compound document: a 512-byte header, the "Workbook" stream, one
// directory sector, the sector allocation table (FAT) and, for large files,
// the sectors that list FAT sectors beyond the 109 the header holds (DIFAT).

constexpr uint32_t SectorSize = 512;
// The markers lie at the top of the number range, away from real sector numbers. FreeSector and
// NoStream have the same value but stand in different places, the first in sector tables and the
// second in directory links.
constexpr uint32_t FreeSector = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSector = 0xFFFFFFFD, DifatSector = 0xFFFFFFFC,
                   NoStream = 0xFFFFFFFF;
constexpr uint32_t MiniStreamCutoff = 4096;

// An entry is 128 bytes, so the four written by CompoundDocument fill one sector. The name may
// have up to 31 units, as the zeros after it also end it; its length is in bytes with that end, 18
// for Workbook.
void DirectoryEntry(TBytes& b, const std::u16string& name, uint8_t type, uint32_t child, uint32_t start,
                    uint32_t size) {
  for (char16_t c : name) b.U16(c);
  b.Zeros(64 - name.size() * 2);
  b.U16(name.empty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
  b.U8(type);
  b.U8(1);  // black
  b.U32(NoStream), b.U32(NoStream), b.U32(child);
  b.Zeros(16 + 4 + 8 + 8);  // class id, state bits, creation and modification times
  b.U32(start), b.U32(size), b.U32(0);
}

std::string CompoundDocument(std::string Stream) {
  // Streams below the cutoff would belong in the mini stream; padding avoids it.
  if (Stream.size() < MiniStreamCutoff) Stream.resize(MiniStreamCutoff, '\0');
  // Rounded up to whole sectors: 5000 bytes take 10.
  const uint32_t streamSectors = static_cast<uint32_t>((Stream.size() + SectorSize - 1) / SectorSize);
  uint32_t fatSectors = 1, difatSectors = 0;
  // The tables have entries for their own sectors, so their sizes are repeated until they settle.
  // A stream of 127 sectors with the directory and one FAT sector makes 129, which needs 2 FAT
  // sectors; the next round counts 130, still needs 2 and stops.
  for (;;) {
    const uint32_t total = streamSectors + 1 + fatSectors + difatSectors;
    const uint32_t needFat = (total + 127) / 128;
    const uint32_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
    if (needFat == fatSectors && needDifat == difatSectors) break;
    fatSectors = needFat, difatSectors = needDifat;
  }
  // Sectors are numbered after the header: the stream from 0, then the directory, the FAT and the
  // DIFAT. The parts have to be appended below in this same order.
  const uint32_t dirSector = streamSectors;
  const uint32_t firstFat = dirSector + 1;
  const uint32_t firstDifat = firstFat + fatSectors;

  TBytes out;
  out.Data.reserve((1 + streamSectors + 1 + fatSectors + difatSectors) * SectorSize);
  // Header.
  const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (uint8_t s : signature) out.U8(s);
  out.Zeros(16);
  // The 9 gives the sector size as a power of two, 2^9 = 512, and has to agree with SectorSize.
  out.U16(0x003E), out.U16(0x0003), out.U16(0xFFFE), out.U16(9), out.U16(6);
  out.Zeros(6);
  out.U32(0);  // directory sectors (always 0 with 512-byte sectors)
  out.U32(fatSectors);
  out.U32(dirSector);
  out.U32(0);
  out.U32(MiniStreamCutoff);
  out.U32(EndOfChain), out.U32(0);  // no mini FAT
  out.U32(difatSectors ? firstDifat : EndOfChain), out.U32(difatSectors);
  // The 109 numbers fill the header up to 512 bytes: 76 bytes of fields and 436 of numbers.
  for (uint32_t i = 0; i < 109; ++i) out.U32(i < fatSectors ? firstFat + i : FreeSector);
  // The stream.
  out.Append(Stream);
  out.Zeros(static_cast<size_t>(streamSectors) * SectorSize - Stream.size());
  // Directory: root, the stream, two unused entries.
  DirectoryEntry(out, u"Root Entry", 5, 1, EndOfChain, 0);
  DirectoryEntry(out, u"Workbook", 2, NoStream, 0, static_cast<uint32_t>(Stream.size()));
  DirectoryEntry(out, u"", 0, NoStream, 0, 0);
  DirectoryEntry(out, u"", 0, NoStream, 0, 0);
  // FAT.
  const uint32_t entries = fatSectors * 128;
  // Entry i tells what follows sector i. A stream of 10 sectors has entries 0 to 8 pointing to the
  // next sector and 9 ending the chain; the directory is sector 10 with a chain of its own, and
  // the FAT begins at 11.
  for (uint32_t i = 0; i < entries; ++i) {
    uint32_t v = FreeSector;
    if (i < streamSectors)
      v = i + 1 == streamSectors ? EndOfChain : i + 1;
    else if (i == dirSector)
      v = EndOfChain;
    else if (i >= firstFat && i < firstDifat)
      v = FatSector;
    else if (i >= firstDifat && i < firstDifat + difatSectors)
      v = DifatSector;
    out.U32(v);
  }
  // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
  for (uint32_t d = 0; d < difatSectors; ++d) {
    for (uint32_t k = 0; k < 127; ++k) {
      // The list goes on after the 109 numbers in the header: the first DIFAT sector covers FAT
      // sectors 109 to 235, and unused places are marked free.
      const uint32_t fat = 109 + d * 127 + k;
      out.U32(fat < fatSectors ? firstFat + fat : FreeSector);
    }
    out.U32(d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
  }
  // Data is a member, which a plain return would copy.
  return std::move(out.Data);
}

}  // namespace

bool BuildXlsBytes(const TWorkbook& Book, std::string& Bytes, std::string& Error) {
  std::string stream;
  TXlsWriter writer(Book);
  // On failure Error holds the reason and Bytes is left as it was.
  if (!writer.Build(stream, Error)) return false;
  Bytes = CompoundDocument(std::move(stream));
  return true;
}

}  // namespace zova::spreadsheet_detail
