// ods: an OpenDocument spreadsheet, a zip of XML parts. The uncompressed
// "mimetype" comes first so that readers recognise the file by its first
// bytes; then content.xml (cells and their automatic styles), styles.xml
// (the default cell style) and the manifest. The cell table is streamed as
// text because a document tree of a million cells would be too large; the
// small parts are built with pugixml.

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/markup_escape.h"
#include "platform/spreadsheet_internal.h"

namespace zova::spreadsheet_detail {

namespace {

// Used twice: BuildOdsBytes stores it as the first zip entry and Manifest gives it as the media
// type of the root path, so both state the same type.
constexpr char MimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

// Both content.xml and styles.xml declare this whole list on their root element. A prefix used in
// either part has to be listed here, or that part is no longer valid XML with namespaces.
const char* const Namespaces[][2] = {
    {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xmlns:number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
};

// A sheet colour keeps red in its lowest byte, while the XML notation puts red first, so the bytes
// are taken from low to high. 0x336699 has red 0x99, green 0x66 and blue 0x33 and becomes #996633.
std::string Hex(TSheetColor c) {
  static const char digits[] = "0123456789abcdef";
  const uint8_t rgb[3] = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                          static_cast<uint8_t>((c >> 16) & 0xFF)};
  std::string s = "#";
  for (uint8_t v : rgb) s += digits[v >> 4], s += digits[v & 15];
  return s;
}

// Formats with four decimals and then trims: 11 goes from 11.0000 over 11. to 11pt. The trimming
// relies on the decimals being there, since a bare 10 would lose its own zero.
std::string Length(double value, const char* unit) {
  std::string s = NumberText(value, TNumberFormatKind::nfFixed, 4);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s + unit;
}

// XML text; the characters XML 1.0 cannot carry are dropped.
constexpr TMarkupEscapeRules XmlText{.DropControls = true};

// One paragraph of cell text, with runs of blanks, tabs and line breaks in
// the elements the format uses for them.
void AppendParagraphText(std::string& out, std::string_view text) {
  // The text is consumed in runs of one kind: blanks, a tab, or anything else. Readers collapse
  // white space inside a paragraph, so two blanks between a and b would come back as one; here
  // they become a single text:s element with count 2.
  size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == ' ') {
      size_t n = 1;
      while (i + n < text.size() && text[i + n] == ' ') ++n;
      // A single blank inside the text stays as it is; others are counted.
      const bool keep = n == 1 && i > 0 && i + 1 < text.size();
      // A blank at either end of the piece becomes an element too. WriteCellValue passes the text
      // before a span and inside it separately, so a blank right at the split counts as an end and
      // is kept.
      if (keep) {
        out += ' ';
      } else {
        out += "<text:s text:c=\"" + std::to_string(n) + "\"/>";
      }
      i += n;
    } else if (ch == '\t') {
      out += "<text:tab/>";
      ++i;
    } else {
      size_t j = i;
      while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
      AppendMarkupEscaped(out, text.substr(i, j - i), XmlText);
      i = j;
    }
  }
}

std::string SerializeXml(const pugi::xml_document& doc) {
  std::ostringstream s;
  doc.save(s, "", pugi::format_raw, pugi::encoding_utf8);
  return s.str();
}

// Turns a workbook into the XML parts of the archive. While Content writes the cells, it records
// in the style maps and in FUsedFormats which styles they refer to, and AutomaticStyles then
// defines just those. Styles and Manifest do not read that record, so their place in the call
// order is free. The workbook is held by reference and must outlive the writer.
class TOdsWriter {
 public:
  explicit TOdsWriter(const TWorkbook& Book) : FBook(Book) {}

  // content.xml in three pieces (head, tables, tail), so that the large
  // middle piece is never copied.
  std::vector<std::string> Content() {
    // The tables first, collecting the styles they need; the head with the
    // styles is then built around them.
    std::string tables;
    // WriteTable fills the style maps as a side effect, so this loop has to finish before
    // AutomaticStyles runs below. In the other order the head would define no styles and the cells
    // would name missing ones.
    for (size_t i = 0; i < FBook.GetWorksheetCount(); ++i) WriteTable(*FBook.GetWorksheetByIndex(i), tables);
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
    for (const auto& ns : Namespaces) head += std::string(" ") + ns[0] + "=\"" + ns[1] + "\"";
    head += " office:version=\"1.2\">";
    head += FontFaces();
    head += "<office:automatic-styles>" + AutomaticStyles() + "</office:automatic-styles>";
    head += "<office:body><office:spreadsheet>";
    std::vector<std::string> parts;
    // BuildOdsBytes picks these pieces by position, so their number and order are fixed. Together
    // they form one document; the head leaves elements open that the tail closes.
    parts.push_back(std::move(head));
    parts.push_back(std::move(tables));
    parts.push_back("</office:spreadsheet></office:body></office:document-content>");
    return parts;
  }

  std::string Styles() const {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child("office:document-styles");
    for (const auto& ns : Namespaces) root.append_attribute(ns[0]) = ns[1];
    root.append_attribute("office:version") = "1.2";
    auto faces = root.append_child("office:font-face-decls");
    for (const std::string& name : FontNames()) {
      auto face = faces.append_child("style:font-face");
      face.append_attribute("style:name") = name.c_str();
      face.append_attribute("svg:font-family") = name.c_str();
    }
    auto styles = root.append_child("office:styles");
    auto def = styles.append_child("style:default-style");
    def.append_attribute("style:family") = "table-cell";
    auto text = def.append_child("style:text-properties");
    text.append_attribute("style:font-name") = DefaultSheetFontName;
    text.append_attribute("fo:font-size") = Length(DefaultSheetFontSize, "pt").c_str();
    // This style sets nothing itself but has to exist: CellStyle names it as the parent, and
    // WriteTable as the default cell style of the columns.
    auto normal = styles.append_child("style:style");
    normal.append_attribute("style:name") = "Default";
    normal.append_attribute("style:family") = "table-cell";
    return SerializeXml(doc);
  }

  static std::string Manifest() {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child("manifest:manifest");
    root.append_attribute("xmlns:manifest") = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
    root.append_attribute("manifest:version") = "1.2";
    auto entry = [&](const char* path, const char* type) {
      auto e = root.append_child("manifest:file-entry");
      e.append_attribute("manifest:full-path") = path;
      if (std::string(path) == "/") e.append_attribute("manifest:version") = "1.2";
      e.append_attribute("manifest:media-type") = type;
    };
    // The paths have to match the entry names given in BuildOdsBytes. The mimetype and the
    // manifest itself are not listed, as the package format expects.
    entry("/", MimeType);
    entry("content.xml", "text/xml");
    entry("styles.xml", "text/xml");
    return SerializeXml(doc);
  }

 private:
  // The default font comes first, then each further name once, in index order. Fonts that differ
  // only in size, style or colour share a declaration, because a face is declared by name.
  std::vector<std::string> FontNames() const {
    std::vector<std::string> names{DefaultSheetFontName};
    for (uint32_t i = 0; i < FBook.GetFontCount(); ++i)
      if (std::find(names.begin(), names.end(), FBook.GetFont(i).Name) == names.end())
        names.push_back(FBook.GetFont(i).Name);
    return names;
  }

  std::string FontFaces() const {
    std::string out = "<office:font-face-decls>";
    for (const std::string& name : FontNames()) {
      out += "<style:font-face style:name=\"";
      AppendMarkupEscaped(out, name, XmlText);
      out += "\" svg:font-family=\"";
      AppendMarkupEscaped(out, name, XmlText);
      out += "\"/>";
    }
    return out + "</office:font-face-decls>";
  }

  static std::string TextProperties(const TSheetFont& f) {
    std::string out = "<style:text-properties style:font-name=\"";
    AppendMarkupEscaped(out, f.Name, XmlText);
    out += "\" fo:font-size=\"" + Length(f.Size, "pt") + "\"";
    if (f.Style & sfsBold) out += " fo:font-weight=\"bold\"";
    if (f.Style & sfsItalic) out += " fo:font-style=\"italic\"";
    if (IsSheetColor(f.Color)) out += " fo:color=\"" + Hex(f.Color) + "\"";
    return out + "/>";
  }

  // Thin, medium, thick and hair lines are all solid here, so the width alone tells them apart.
  static std::string BorderText(const TCellBorderLine& line) {
    switch (line.Style) {
      case TBorderLineStyle::lsThin:
        return "0.74pt solid " + Hex(line.Color);
      case TBorderLineStyle::lsMedium:
        return "1.76pt solid " + Hex(line.Color);
      case TBorderLineStyle::lsDashed:
        return "0.74pt dashed " + Hex(line.Color);
      case TBorderLineStyle::lsDotted:
        return "0.74pt dotted " + Hex(line.Color);
      case TBorderLineStyle::lsThick:
        return "2.49pt solid " + Hex(line.Color);
      case TBorderLineStyle::lsDouble:
        return "2.01pt double " + Hex(line.Color);
      case TBorderLineStyle::lsHair:
        return "0.06pt solid " + Hex(line.Color);
    }
    // Reached for a style value that the switch does not name; the border is then drawn as a thin
    // line.
    return "0.74pt solid " + Hex(line.Color);
  }

  // The name is ce plus the format index, the same name WriteTable puts on the cells, so no table
  // of names is needed. The child elements keep the order cell, paragraph, text properties that
  // the format prescribes.
  std::string CellStyle(uint32_t index) const {
    const TCellFormat& f = FBook.GetCellFormat(index);
    std::string out = "<style:style style:name=\"ce" + std::to_string(index) +
                      "\" style:family=\"table-cell\" style:parent-style-name=\"Default\"";
    int32_t decimals = 0, integers = 0;
    bool grouping = false;
    // The cell style refers to data style N plus index under the same condition under which
    // AutomaticStyles defines it. Both tests have to change together, or the reference points at
    // nothing.
    if (f.NumberFormat == TNumberFormatKind::nfFixed &&
        ParseFixedFormat(f.NumberFormatText, decimals, integers, grouping))
      out += " style:data-style-name=\"N" + std::to_string(index) + "\"";
    out += ">";
    std::string cell;
    if (IsSheetColor(f.FillColor)) cell += " fo:background-color=\"" + Hex(f.FillColor) + "\"";
    // The position in this list is both the bit number in Borders and the index into BorderLines:
    // 0 top, 1 left, 2 right, 3 bottom. Borders equal to 9, bits 0 and 3, gives a top and a bottom
    // line.
    static const char* const sides[4] = {"fo:border-top", "fo:border-left", "fo:border-right", "fo:border-bottom"};
    for (int s = 0; s < 4; ++s)
      if (f.Borders & (1u << s)) cell += std::string(" ") + sides[s] + "=\"" + BorderText(f.BorderLines[s]) + "\"";
    if (f.WordWrap) cell += " fo:wrap-option=\"wrap\"";
    switch (f.VertAlignment) {
      case TVertAlignment::vaTop:
        cell += " style:vertical-align=\"top\"";
        break;
      case TVertAlignment::vaCenter:
        cell += " style:vertical-align=\"middle\"";
        break;
      case TVertAlignment::vaBottom:
        cell += " style:vertical-align=\"bottom\"";
        break;
      case TVertAlignment::vaDefault:
        break;
    }
    switch (f.Rotation) {
      case TTextRotation::rt90DegreeCounterClockwise:
        cell += " style:rotation-angle=\"90\"";
        break;
      case TTextRotation::rt90DegreeClockwise:
        // The angle counts counterclockwise, so a quarter turn clockwise is 270.
        cell += " style:rotation-angle=\"270\"";
        break;
      case TTextRotation::rtStacked:
        cell += " style:direction=\"ttb\"";
        break;
      case TTextRotation::trHorizontal:
        break;
    }
    // Without the fixed source a reader aligns by value type, numbers to the right and text to the
    // left, and passes over the paragraph alignment written below.
    if (f.HorAlignment != THorAlignment::haDefault) cell += " style:text-align-source=\"fix\"";
    if (!cell.empty()) out += "<style:table-cell-properties" + cell + "/>";
    switch (f.HorAlignment) {
      case THorAlignment::haLeft:
        out += "<style:paragraph-properties fo:text-align=\"start\"/>";
        break;
      case THorAlignment::haCenter:
        out += "<style:paragraph-properties fo:text-align=\"center\"/>";
        break;
      case THorAlignment::haRight:
        out += "<style:paragraph-properties fo:text-align=\"end\"/>";
        break;
      case THorAlignment::haDefault:
        break;
    }
    out += TextProperties(FBook.GetFont(f.FontIndex));
    out += "</style:style>";
    return out;
  }

  std::string AutomaticStyles() const {
    std::string out;
    // The keys are whole thousandths, of an inch for columns and of a point for rows. Dividing by
    // 1000 gives the length back: key 635 is written as 0.635in.
    for (const auto& [key, name] : FColumnStyles)
      out += "<style:style style:name=\"" + name +
             "\" style:family=\"table-column\"><style:table-column-properties fo:break-before=\"auto\" "
             "style:column-width=\"" +
             Length(key / 1000.0, "in") + "\"/></style:style>";
    for (const auto& [key, name] : FRowStyles)
      out += "<style:style style:name=\"" + name +
             "\" style:family=\"table-row\"><style:table-row-properties style:row-height=\"" +
             Length(key / 1000.0, "pt") +
             "\" style:use-optimal-row-height=\"false\" fo:break-before=\"auto\"/></style:style>";
    // Format 0 is skipped because WriteTable puts no style name on such cells and the column
    // default applies. The vector is empty when no cell has a format of its own, and the loop then
    // does nothing.
    for (uint32_t index = 1; index < FUsedFormats.size(); ++index) {
      if (!FUsedFormats[index]) continue;
      const TCellFormat& f = FBook.GetCellFormat(index);
      int32_t decimals = 0, integers = 0;
      bool grouping = false;
      if (f.NumberFormat == TNumberFormatKind::nfFixed &&
          ParseFixedFormat(f.NumberFormatText, decimals, integers, grouping)) {
        out += "<number:number-style style:name=\"N" + std::to_string(index) +
               "\"><number:number number:decimal-places=\"" + std::to_string(decimals) +
               "\" number:min-integer-digits=\"" + std::to_string(std::max(integers, 1)) + "\"" +
               (grouping ? " number:grouping=\"true\"" : "") + "/></number:number-style>";
      }
      out += CellStyle(index);
    }
    for (const auto& [font, name] : FTextStyles)
      out += "<style:style style:name=\"" + name + "\" style:family=\"text\">" + TextProperties(FBook.GetFont(font)) +
             "</style:style>";
    return out;
  }

  // Equal widths share one style, and rounding makes the key comparable: 8 characters are 61
  // pixels, at 96 to the inch 0.6354, so the key is 635. A new name takes the map size before
  // insertion plus one, giving co1, co2 and so on; for a known key the name built here is dropped.
  std::string ColumnStyle(double width) {
    const auto key = static_cast<long>(std::lround(ColumnWidthPixels(width) / 96.0 * 1000.0));
    auto [it, added] = FColumnStyles.try_emplace(key, "co" + std::to_string(FColumnStyles.size() + 1));
    return it->second;
  }

  std::string RowStyle(double lines) {
    const auto key = static_cast<long>(std::lround(lines * SheetLineHeightPt * 1000.0));
    auto [it, added] = FRowStyles.try_emplace(key, "ro" + std::to_string(FRowStyles.size() + 1));
    return it->second;
  }

  // Keyed by font index, so runs in the same font share a span style. The font itself is written
  // later, by AutomaticStyles.
  std::string TextStyle(uint32_t font) {
    auto [it, added] = FTextStyles.try_emplace(font, "T" + std::to_string(FTextStyles.size() + 1));
    return it->second;
  }

  // Decimals of a cell format with a fixed number format; -1 for general.
  int32_t FixedDecimals(uint32_t index) {
    // Sized for all formats at once. -2 marks an entry not parsed yet and -1 one known not to be
    // fixed, so a format text is parsed here once, however many cells use it.
    if (FDecimals.size() <= index) FDecimals.resize(FBook.GetCellFormatCount(), -2);
    int32_t& d = FDecimals[index];
    if (d == -2) {
      const TCellFormat& f = FBook.GetCellFormat(index);
      int32_t decimals = 0, integers = 0;
      bool grouping = false;
      d = f.NumberFormat == TNumberFormatKind::nfFixed &&
                  ParseFixedFormat(f.NumberFormatText, decimals, integers, grouping)
              ? decimals
              : -1;
    }
    return d;
  }

  void UseFormat(uint32_t index) {
    if (FUsedFormats.size() <= index) FUsedFormats.resize(FBook.GetCellFormatCount(), false);
    FUsedFormats[index] = true;
  }

  // Called while the cell's opening tag is still open in out. Each branch adds its attributes,
  // closes that tag and writes the content; the end tag is left to WriteTable.
  void WriteCellValue(std::string& out, const TWorksheet& sheet, uint32_t r, uint32_t c, const TWorksheetCell& cell) {
    if (cell.Content == TCellContent::ccNumber) {
      const int32_t decimals = FixedDecimals(cell.FormatIndex);
      const bool fixed = decimals >= 0;
      out += " office:value-type=\"float\" office:value=\"";
      // The attribute carries the number in general form, which programs calculate with, and the
      // paragraph carries the displayed text. With two decimals, 3.14159 goes into the attribute
      // and 3.14 into the paragraph.
      out += NumberText(cell.Number, TNumberFormatKind::nfGeneral, 0);
      out += "\"><text:p>";
      out += NumberText(cell.Number, fixed ? TNumberFormatKind::nfFixed : TNumberFormatKind::nfGeneral, decimals);
      out += "</text:p>";
    } else if (cell.Content == TCellContent::ccText) {
      out += " office:value-type=\"string\">";
      const std::string& text = FBook.GetString(cell.TextIndex);
      // Without a run the split stays at the end of the text, so it is never before a line's end
      // and no span is written. A run in the cell's own font is passed over, as a span would
      // change nothing.
      size_t split = text.size();
      uint32_t runFont = 0;
      if (const TRichTextRun* run = sheet.FindRichTextRun(r, c)) {
        if (run->FontIndex != FBook.GetCellFormat(cell.FormatIndex).FontIndex) {
          split = Utf8Offset(text, run->FirstChar);
          runFont = run->FontIndex;
        }
      }
      // Each line of the text is a paragraph; the run's part sits in a span.
      size_t start = 0;
      for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == '\r') --lineEnd;
        out += "<text:p>";
        if (split >= lineEnd) {
          AppendParagraphText(out, std::string_view(text).substr(start, lineEnd - start));
        } else {
          // For the lines ab and cd with the run starting at b, the first line gives a plain and b
          // in a span. The second line begins past the split, so from is raised to its start and
          // cd lies wholly in a span.
          const size_t from = std::max(split, start);
          AppendParagraphText(out, std::string_view(text).substr(start, from - start));
          out += "<text:span text:style-name=\"" + TextStyle(runFont) + "\">";
          AppendParagraphText(out, std::string_view(text).substr(from, lineEnd - from));
          out += "</text:span>";
        }
        out += "</text:p>";
        // Tested after the paragraph is written, so an empty text still gives one paragraph and a
        // final line break gives a last, empty one.
        if (end == text.size()) break;
        start = end + 1;
      }
    } else {
      out += ">";
    }
  }

  // Writes a sheet as one table element. Empty rows and plain cells are folded into repeat counts,
  // which keeps sparse sheets small, but the cells of each row must still add up to the full
  // column count.
  void WriteTable(const TWorksheet& sheet, std::string& out) {
    out += "<table:table table:name=\"";
    AppendMarkupEscaped(out, sheet.Name(), XmlText);
    out += "\">";
    // Columns: one element per run of equal widths.
    std::map<uint32_t, double> widths(sheet.ColWidths().begin(), sheet.ColWidths().end());
    uint32_t columns = sheet.ColCount();
    // The grid has to reach everything placed on it: stored cells, the last column with a width
    // and the right edge of each merge. A width on column 6 alone makes 7 columns.
    if (!widths.empty()) columns = std::max(columns, widths.rbegin()->first + 1);
    for (const TCellRange& m : sheet.MergedRanges()) columns = std::max(columns, m.Col2 + 1);
    columns = std::max<uint32_t>(columns, 1);
    for (uint32_t c = 0; c < columns;) {
      auto it = widths.find(c);
      uint32_t n = 1;
      if (it == widths.end()) {
        auto next = widths.lower_bound(c);
        // Columns without a width are taken in one step, up to the next one that has a width. With
        // 10 columns and a width on column 3 alone, the elements stand for 3, 1 and 6 columns.
        n = (next == widths.end() ? columns : next->first) - c;
        out += "<table:table-column";
      } else {
        out += "<table:table-column table:style-name=\"" + ColumnStyle(it->second) + "\"";
      }
      if (n > 1) out += " table:number-columns-repeated=\"" + std::to_string(n) + "\"";
      out += " table:default-cell-style-name=\"Default\"/>";
      c += n;
    }

    uint32_t rows = sheet.RowCount();
    for (const auto& [row, lines] : sheet.RowHeights()) rows = std::max(rows, row + 1);
    for (const TCellRange& m : sheet.MergedRanges()) rows = std::max(rows, m.Row2 + 1);
    // The merges that meet each row (merges never overlap).
    std::map<uint32_t, std::vector<const TCellRange*>> mergesByRow;
    for (const TCellRange& m : sheet.MergedRanges())
      for (uint32_t r = m.Row1; r <= m.Row2; ++r) mergesByRow[r].push_back(&m);
    // The order by first column, together with the absence of overlaps, lets the cell loop pass
    // through the list once with nextMerge instead of searching it for each cell.
    for (auto& [r, list] : mergesByRow)
      std::sort(list.begin(), list.end(), [](const TCellRange* a, const TCellRange* b) { return a->Col1 < b->Col1; });

    uint32_t pendingEmpty = 0;  // empty rows not yet written
    // Three empty rows between two filled ones become a single row element repeated 3 times. This
    // has to run before a row is written, or the rows after the gap would move up.
    auto flushEmpty = [&] {
      if (pendingEmpty == 0) return;
      out += "<table:table-row";
      if (pendingEmpty > 1) out += " table:number-rows-repeated=\"" + std::to_string(pendingEmpty) + "\"";
      out += "><table:table-cell table:number-columns-repeated=\"" + std::to_string(columns) + "\"/></table:table-row>";
      pendingEmpty = 0;
    };
    static const std::vector<TWorksheetCell> noCells;
    static const std::vector<const TCellRange*> noMerges;
    for (uint32_t r = 0; r < rows; ++r) {
      const auto& row = r < sheet.RowCount() ? sheet.Row(r) : noCells;
      const auto height = sheet.RowHeights().find(r);
      const auto mergeList = mergesByRow.find(r);
      const auto& rowMerges = mergeList == mergesByRow.end() ? noMerges : mergeList->second;
      // A column past the end of the stored row counts as plain, so short rows need no padding. An
      // empty cell with a format is not plain, because its fill or borders still have to be
      // written.
      auto plain = [&](uint32_t c) {
        return c >= row.size() || (row[c].Content == TCellContent::ccEmpty && row[c].FormatIndex == 0);
      };
      bool hasCells = false;
      for (uint32_t c = 0; c < row.size() && !hasCells; ++c) hasCells = !plain(c);
      // A row that meets a merge or has its own height is written even without cells: its covered
      // cells and its row style cannot be part of the repeated empty row.
      if (!hasCells && rowMerges.empty() && height == sheet.RowHeights().end()) {
        ++pendingEmpty;
        continue;
      }
      flushEmpty();
      out += "<table:table-row";
      if (height != sheet.RowHeights().end()) out += " table:style-name=\"" + RowStyle(height->second) + "\"";
      out += ">";
      size_t nextMerge = 0;  // the first merge of the row that ends at or after the column
      uint32_t c = 0;
      while (c < columns) {
        while (nextMerge < rowMerges.size() && rowMerges[nextMerge]->Col2 < c) ++nextMerge;
        // The loop above has passed the merges that end left of c. The one at nextMerge therefore
        // either contains c or is still to come.
        const TCellRange* merge =
            nextMerge < rowMerges.size() && rowMerges[nextMerge]->Col1 <= c ? rowMerges[nextMerge] : nullptr;
        const bool start = merge && merge->Row1 == r && merge->Col1 == c;
        const bool covered = merge && !start;
        // Take 8 columns, a value in column 0 alone and a merge over columns 2 to 4 of this row.
        // It comes out as the value, one plain cell up to the merge, the spanning cell, a covered
        // cell repeated twice and a plain cell repeated 3 times: 1 + 1 + 1 + 2 + 3 = 8.
        if (plain(c) && !start) {
          // A run of plain cells up to the next cell, merge edge or the end.
          uint32_t end = c + 1;
          while (end < row.size() && plain(end)) ++end;
          if (end >= row.size()) end = columns;
          if (merge)
            end = std::min(end, merge->Col2 + 1);
          else if (nextMerge < rowMerges.size())
            end = std::min(end, rowMerges[nextMerge]->Col1);
          const uint32_t n = end - c;
          out += covered ? "<table:covered-table-cell" : "<table:table-cell";
          if (n > 1) out += " table:number-columns-repeated=\"" + std::to_string(n) + "\"";
          out += "/>";
          c = end;
          continue;
        }
        // Null when a merge starts past the end of the stored row. The cell then carries its span
        // but neither style nor value.
        const TWorksheetCell* cell = c < row.size() ? &row[c] : nullptr;
        out += covered ? "<table:covered-table-cell" : "<table:table-cell";
        if (cell && cell->FormatIndex != 0) {
          UseFormat(cell->FormatIndex);
          out += " table:style-name=\"ce";
          out += std::to_string(cell->FormatIndex);
          out += '"';
        }
        if (start)
          out += " table:number-columns-spanned=\"" + std::to_string(merge->Col2 - merge->Col1 + 1) +
                 "\" table:number-rows-spanned=\"" + std::to_string(merge->Row2 - merge->Row1 + 1) + "\"";
        if (cell) {
          WriteCellValue(out, sheet, r, c, *cell);
        } else {
          out += ">";
        }
        out += covered ? "</table:covered-table-cell>" : "</table:table-cell>";
        ++c;
      }
      out += "</table:table-row>";
    }
    // A table holds at least one row.
    if (rows == 0) pendingEmpty = 1;
    flushEmpty();
    out += "</table:table>";
  }

  const TWorkbook& FBook;
  std::map<long, std::string> FColumnStyles;
  std::map<long, std::string> FRowStyles;
  std::map<uint32_t, std::string> FTextStyles;
  std::vector<bool> FUsedFormats;  // by cell format
  std::vector<int32_t> FDecimals;  // by cell format; -2 not yet known
};

// Builds the zip in memory; libzip keeps the order in which entries are added.
// An entry of the archive: its name and its data in pieces.
struct TZipPart {
  std::string Name;
  // Pointers to the caller's strings, which have to live until Zip returns.
  std::vector<const std::string*> Pieces;
};

// Fills Bytes with the whole archive. When it returns false, Error is set and Bytes is not to be
// used. The first part has to be the mimetype, because entry 0 is the one stored uncompressed.
bool Zip(const std::vector<TZipPart>& Parts, std::string& Bytes, std::string& Error) {
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  if (!buffer) {
    Error = std::string("Cannot create the ods archive: ") + zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    return false;
  }
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
  if (!archive) {
    Error = std::string("Cannot create the ods archive: ") + zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    zip_source_free(buffer);
    return false;
  }
  zip_error_fini(&zerr);
  // The archive owns one reference to the buffer and gives it up when closed or discarded. This
  // second reference keeps the buffer alive for reading it afterwards, and each way out below
  // frees it.
  zip_source_keep(buffer);
  // The message is taken first because it belongs to the archive, which the next call destroys.
  auto fail = [&](const std::string& why) {
    Error = why + ": " + zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(buffer);
    return false;
  };
  for (size_t i = 0; i < Parts.size(); ++i) {
    const std::string& name = Parts[i].Name;
    std::vector<zip_buffer_fragment_t> fragments;
    for (const std::string* piece : Parts[i].Pieces)
      if (!piece->empty())
        fragments.push_back({reinterpret_cast<zip_uint8_t*>(const_cast<char*>(piece->data())), piece->size()});
    // The last argument leaves the pieces with their owner, and libzip reads them during
    // zip_close, not here. Passing fragments avoids joining the large table text with its head and
    // tail.
    zip_source_t* part = zip_source_buffer_fragment(archive, fragments.data(), fragments.size(), 0);
    if (!part) return fail("Cannot add " + name + " to the ods archive");
    const zip_int64_t index = zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive takes over a part only when the add succeeds, so after a failure it has to be
      // freed here.
      zip_source_free(part);
      return fail("Cannot add " + name + " to the ods archive");
    }
    const bool stored = i == 0;  // the mimetype
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : 1) != 0)
      return fail("Cannot set the compression of " + name);
  }
  // The entries are compressed and written here. A failed close leaves the archive open, which is
  // why fail still discards it.
  if (zip_close(archive) != 0) return fail("Cannot write the ods archive");
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) {
    Error = "Cannot read back the ods archive";
    zip_source_free(buffer);
    return false;
  }
  Bytes.resize(st.size);
  const zip_int64_t got = zip_source_read(buffer, Bytes.data(), st.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
    Error = "Cannot read back the ods archive";
    return false;
  }
  return true;
}

}  // namespace

bool BuildOdsBytes(const TWorkbook& Book, std::string& Bytes, std::string& Error) {
  TOdsWriter writer(Book);
  // Zip works on pointers to these strings, so they are locals that live through the call.
  const std::string mimetype = MimeType;
  const std::vector<std::string> content = writer.Content();
  const std::string styles = writer.Styles();
  const std::string manifest = TOdsWriter::Manifest();
  return Zip({{"mimetype", {&mimetype}},
              {"content.xml", {&content[0], &content[1], &content[2]}},
              {"styles.xml", {&styles}},
              {"META-INF/manifest.xml", {&manifest}}},
             Bytes, Error);
}

}  // namespace zova::spreadsheet_detail
