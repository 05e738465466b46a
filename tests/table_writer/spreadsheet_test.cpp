// The workbook layer and its writers, checked by reading the files back with
// independent readers (openpyxl, xlrd, odfpy, Python's csv module).

#include "platform/spreadsheet.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>

#include "results/workbook_reader.h"

namespace zova {
namespace {

using nlohmann::json;
using test::FindCell;
using test::ReadWithIndependentReader;
using test::TTempDir;

// Kind serves three ends: it is the file extension, the key that picks the independent reader, and
// the suffix of the test's name.
struct TFormatCase {
  const char* Kind;
  TSpreadsheetFormat Format;
};

const TFormatCase FormatCases[] = {
    {"xlsx", TSpreadsheetFormat::sfOOXML},
    {"xls", TSpreadsheetFormat::sfExcel8},
    {"ods", TSpreadsheetFormat::sfOpenDocument},
};

// Width in characters as spreadsheet programs store it: the padding of 5
// pixels added to 7 pixels a character.
double StoredWidth(double chars) { return (chars * 7 + 5) / 7; }

// A workbook that uses every operation of the layer.
void FillSample(TWorkbook& book) {
  // Rows and columns count from 0 throughout, so row 1, column 3 is cell D2. The test that reads
  // this workbook back repeats these positions, so a cell moved here must be moved there too.
  TWorksheet& s = book.AddWorksheet("Data");
  s.WriteText(0, 0, "Name");
  s.WriteFontStyle(0, 0, sfsBold);
  s.WriteText(0, 1, "Value");
  s.WriteFontStyle(0, 1, sfsItalic);
  // The literal is split before "code" because a hex escape takes every hex digit after it:
  // "\xAFc" would be read as one escape. The text mixes accented Latin letters, a symbol and
  // Greek, so no single-byte character set covers it.
  s.WriteText(0, 2,
              "\xC3\x9Cn\xC3\xAF"
              "code \xE2\x9C\x93 \xCE\xB1\xCE\xB2\xCE\xB3");
  s.WriteFontColor(0, 2, 0x646464);
  s.WriteFontSize(0, 2, 8);

  s.WriteText(1, 0, "a");
  s.WriteBackgroundColor(1, 0, 0x0000FF);  // red
  s.WriteNumber(1, 1, 0.5, TNumberFormatKind::nfFixed, "0.0000");
  // Colours are passed as 0xBBGGRR. This one has blue 12, green 34 and red 56, so the reader,
  // which reports RRGGBB, must give 563412.
  s.WriteBackgroundColor(1, 1, 0x123456);  // no standard colour
  s.WriteNumber(1, 2, 42);
  s.WriteNumber(1, 3, -0.125);
  s.WriteNumber(1, 4, 1.234567890123e20);
  s.WriteNumber(1, 5, 1.0 / 3.0);
  // The last argument may be a format string, as for the 0.5 above, or a count of decimals; 2 must
  // come out as the format "0.00" while the stored value stays 3.14159.
  s.WriteNumber(1, 6, 3.14159, TNumberFormatKind::nfFixed, 2);

  s.WriteText(2, 0, "Merged title");
  // The arguments are first row, first column, last row and last column, the last ones included:
  // this joins A3 to D3.
  s.MergeCells(2, 0, 2, 3);
  s.WriteHorAlignment(2, 0, THorAlignment::haCenter);

  s.WriteText(3, 0, "ccw");
  s.WriteTextRotation(3, 0, TTextRotation::rt90DegreeCounterClockwise);
  s.WriteText(3, 1, "cw");
  s.WriteTextRotation(3, 1, TTextRotation::rt90DegreeClockwise);
  s.WriteText(3, 2, "stk");
  s.WriteTextRotation(3, 2, TTextRotation::rtStacked);

  s.WriteText(4, 0, "wrap me please");
  s.WriteWordwrap(4, 0, true);
  s.WriteText(4, 1, "c");
  s.WriteHorAlignment(4, 1, THorAlignment::haCenter);
  s.WriteVertAlignment(4, 1, TVertAlignment::vaTop);
  // The height is given in text lines, not points; it reads back as 3 * SheetLineHeightPt.
  s.WriteRowHeight(4, 3);

  s.WriteNumber(5, 1, 7);
  // WriteBorders chooses which sides have a line and WriteBorderStyle sets the look of one side,
  // so the style is written once for each side.
  s.WriteBorders(5, 1, cbAllSides);
  for (auto side : {cbNorth, cbWest, cbEast, cbSouth})
    s.WriteBorderStyle(5, 1, side, TBorderLineStyle::lsMedium, 0x0000FF);
  s.WriteText(5, 2, "thin");
  s.WriteBorders(5, 2, BorderBit(cbSouth));
  s.WriteBorderStyle(5, 2, cbSouth, TBorderLineStyle::lsThin, scBlack);

  // Leading, trailing and doubled spaces, line breaks, tabs and markup characters have to be
  // encoded in XML-based formats, or a reader collapses them or misparses the file.
  s.WriteText(6, 0, "  two  spaces ");
  s.WriteText(6, 1, "line1\nline2");
  s.WriteText(6, 2, "a\tb & <c> \"d\"");

  // The empty text must not read back as a string: the reader has to report a blank cell that
  // still carries its fill.
  s.WriteText(7, 0, "");
  s.WriteBackgroundColor(7, 0, 0x00FF00);  // a filled empty cell

  s.WriteText(8, 0, "Block");
  s.MergeCells(8, 0, 9, 1);
  s.WriteColWidth(0, 20);

  TWorksheet& second = book.AddWorksheet("Second sheet");
  second.WriteNumber(0, 0, 1.5);
}

class WorkbookFormatTest : public ::testing::TestWithParam<TFormatCase> {};

// Saves the sample in one format, reads it back with a reader that shares no code with the writer,
// and compares values, merges, formats and sizes. The same expectations hold for xlsx, xls and
// ods.
TEST_P(WorkbookFormatTest, IndependentReaderSeesValuesMergesAndFormats) {
  const TFormatCase& fc = GetParam();
  TTempDir dir;
  TWorkbook book;
  FillSample(book);
  const std::string file = dir / (std::string("sample.") + fc.Kind);
  std::string error;
  ASSERT_TRUE(book.WriteToFile(file, fc.Format, false, error)) << error;

  // The skip stands after the save, so a machine without the Python reader still checks that
  // writing succeeds.
  ZOVA_SKIP_WITHOUT_READER(test::WorkbookReaderModule(fc.Kind));
  const json got = ReadWithIndependentReader(fc.Kind, file);
  ASSERT_TRUE(got.contains("sheets"));
  ASSERT_EQ(got["sheets"].size(), 2u);
  const json& sheet = got["sheets"][0];
  EXPECT_EQ(sheet["name"], "Data");
  EXPECT_EQ(got["sheets"][1]["name"], "Second sheet");

  // A cell the reader did not report is recorded as a failure and stands in as an empty object.
  // That object is static because the lambda returns a reference, which must outlive the call.
  auto cell = [&](int r, int c) -> const json& {
    static const json none = json::object();
    const json* p = FindCell(sheet, r, c);
    EXPECT_NE(p, nullptr) << "cell " << r << "," << c << " missing in " << fc.Kind;
    return p ? *p : none;
  };
  auto text = [&](int r, int c, const std::string& want) {
    const json& x = cell(r, c);
    EXPECT_EQ(x.value("t", ""), "s") << r << "," << c;
    // A value that is not a string compares as empty text, so a wrong type shows as a failed
    // comparison instead of an exception from get.
    EXPECT_EQ(x.value("v", json()).is_string() ? x["v"].get<std::string>() : "", want) << r << "," << c;
  };
  // The type check comes first because a number stored as text would make get<double> throw.
  // ASSERT leaves only this lambda, so the checks after the call still run. The tolerance is
  // relative: for 42 it is 4.2e-14.
  auto number = [&](int r, int c, double want) {
    const json& x = cell(r, c);
    ASSERT_EQ(x.value("t", ""), "n") << r << "," << c << " is not a number in " << fc.Kind;
    EXPECT_NEAR(x["v"].get<double>(), want, std::fabs(want) * 1e-15) << r << "," << c;
  };

  // Values, numbers as numbers.
  text(0, 0, "Name");
  text(0, 2,
       "\xC3\x9Cn\xC3\xAF"
       "code \xE2\x9C\x93 \xCE\xB1\xCE\xB2\xCE\xB3");
  number(1, 1, 0.5);
  number(1, 2, 42);
  number(1, 3, -0.125);
  number(1, 4, 1.234567890123e20);
  number(1, 5, 1.0 / 3.0);
  number(1, 6, 3.14159);
  text(2, 0, "Merged title");
  text(6, 0, "  two  spaces ");
  text(6, 1, "line1\nline2");
  text(6, 2, "a\tb & <c> \"d\"");
  EXPECT_EQ(cell(7, 0).value("t", ""), "blank");
  const json* second = FindCell(got["sheets"][1], 0, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ((*second)["v"], 1.5);

  // Merged ranges, exactly.
  EXPECT_EQ(sheet["merges"], json::parse("[[2,0,2,3],[8,0,9,1]]"));

  // Formats.
  EXPECT_TRUE(cell(0, 0)["bold"]);
  // The neighbouring cells have one style each, so a style that leaks from one cell to the next is
  // caught.
  EXPECT_FALSE(cell(0, 0)["italic"]);
  EXPECT_TRUE(cell(0, 1)["italic"]);
  EXPECT_EQ(cell(0, 2)["font_color"], "646464");
  EXPECT_EQ(cell(0, 2)["size"], 8.0);
  // No size was written for this cell, so it shows the default font size, 11, next to the 8 set
  // above.
  EXPECT_EQ(cell(1, 2)["size"], 11.0);
  EXPECT_EQ(cell(1, 0)["fill"], "FF0000");
  EXPECT_EQ(cell(1, 1)["fill"], "563412");
  EXPECT_EQ(cell(7, 0)["fill"], "00FF00");
  // A cell without a background must give null, not white or black.
  EXPECT_EQ(cell(1, 2)["fill"], nullptr);
  EXPECT_EQ(cell(1, 1)["numfmt"], "0.0000");
  EXPECT_EQ(cell(1, 6)["numfmt"], "0.00");
  EXPECT_EQ(cell(1, 2)["numfmt"], "General");
  EXPECT_EQ(cell(2, 0)["halign"], "center");
  EXPECT_EQ(cell(3, 0)["rotation"], 90);
  // The sign gives the direction: counterclockwise reads as 90 and clockwise as -90. Stacked text
  // has no angle and is reported by name.
  EXPECT_EQ(cell(3, 1)["rotation"], -90);
  EXPECT_EQ(cell(3, 2)["rotation"], "stacked");
  EXPECT_EQ(cell(0, 0)["rotation"], 0);
  EXPECT_TRUE(cell(4, 0)["wrap"]);
  EXPECT_FALSE(cell(4, 1)["wrap"]);
  EXPECT_EQ(cell(4, 1)["halign"], "center");
  EXPECT_EQ(cell(4, 1)["valign"], "top");
  EXPECT_EQ(cell(5, 1)["borders"], json::parse(R"({"left":["medium","FF0000"],"right":["medium","FF0000"],)"
                                               R"("top":["medium","FF0000"],"bottom":["medium","FF0000"]})"));
  // Sides without a line are left out of the object, so this also proves that the other three
  // sides stayed empty.
  EXPECT_EQ(cell(5, 2)["borders"], json::parse(R"({"bottom":["thin","000000"]})"));

  // Sizes.
  ASSERT_TRUE(sheet["col_widths"].contains("0"));
  // For 20 characters the stored width is (20 * 7 + 5) / 7, about 20.71.
  EXPECT_NEAR(sheet["col_widths"]["0"].get<double>(), StoredWidth(20), 0.01);
  ASSERT_TRUE(sheet["row_heights"].contains("4"));
  EXPECT_NEAR(sheet["row_heights"]["4"].get<double>(), 3 * SheetLineHeightPt, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookFormatTest, ::testing::ValuesIn(FormatCases),
                         [](const auto& info) { return std::string(info.param.Kind); });

// A text with a font change inside, followed by plain texts: a wrongly coded
// run would shift every later shared string.
TEST_P(WorkbookFormatTest, RichTextRunKeepsTheTextAndTheTextsAfterIt) {
  const TFormatCase& fc = GetParam();
  TTempDir dir;
  TWorkbook book;
  TWorksheet& s = book.AddWorksheet("Runs");
  TSheetFont bold;
  bold.Style = sfsBold;
  // The run starts at character 6, after the six characters of "plain ", and gives "BOLD" the
  // other font.
  s.WriteText(0, 0, "plain BOLD", TRichTextRun{6, book.AddFont(bold)});
  s.WriteText(0, 1, "after");
  // A run that starts at 0 covers the whole text, and the Greek letters need two-byte characters
  // in xls, so the run is also tried with the wider coding.
  s.WriteText(1, 0, "\xCE\xB1\xCE\xB2 whole", TRichTextRun{0, book.AddFont(bold)});
  s.WriteText(1, 1, "last");
  const std::string file = dir / (std::string("runs.") + fc.Kind);
  std::string error;
  ASSERT_TRUE(book.WriteToFile(file, fc.Format, false, error)) << error;
  ZOVA_SKIP_WITHOUT_READER(test::WorkbookReaderModule(fc.Kind));
  const json got = ReadWithIndependentReader(fc.Kind, file);
  const json& sheet = got["sheets"][0];
  EXPECT_EQ((*FindCell(sheet, 0, 0))["v"], "plain BOLD");
  EXPECT_EQ((*FindCell(sheet, 0, 1))["v"], "after");
  EXPECT_EQ((*FindCell(sheet, 1, 0))["v"], "\xCE\xB1\xCE\xB2 whole");
  EXPECT_EQ((*FindCell(sheet, 1, 1))["v"], "last");
}

// Invalid UTF-8 and values no spreadsheet holds must still give a readable file.
TEST_P(WorkbookFormatTest, UnusualValuesGiveAReadableFile) {
  const TFormatCase& fc = GetParam();
  TTempDir dir;
  TWorkbook book;
  TWorksheet& s = book.AddWorksheet("Odd");
  // Split like the Greek text above, since "b" is a hex digit. The byte FF can never occur in
  // UTF-8 and must come back as the replacement character U+FFFD.
  s.WriteText(0, 0,
              "a\xFF"
              "b");
  s.WriteText(0, 1,
              std::string("ctl\x01\x1F"
                          "end"));
  // Cells cannot hold NaN or infinity as numbers, so these two are expected back as the texts
  // "NaN" and "-Inf".
  s.WriteNumber(0, 2, std::nan(""));
  s.WriteNumber(0, 3, -INFINITY);
  s.WriteNumber(0, 4, -0.0, TNumberFormatKind::nfFixed, "0.00");
  const std::string file = dir / (std::string("odd.") + fc.Kind);
  std::string error;
  ASSERT_TRUE(book.WriteToFile(file, fc.Format, false, error)) << error;
  ZOVA_SKIP_WITHOUT_READER(test::WorkbookReaderModule(fc.Kind));
  const json got = ReadWithIndependentReader(fc.Kind, file);
  const json& sheet = got["sheets"][0];
  EXPECT_EQ((*FindCell(sheet, 0, 0))["v"],
            "a\xEF\xBF\xBD"
            "b");
  const std::string control = (*FindCell(sheet, 0, 1))["v"];
  // Only the ends of the text are compared; what takes the place of the two control characters may
  // differ between the formats.
  EXPECT_EQ(control.substr(0, 3), "ctl");
  EXPECT_EQ(control.substr(control.size() - 3), "end");
  EXPECT_EQ((*FindCell(sheet, 0, 2))["v"], "NaN");
  EXPECT_EQ((*FindCell(sheet, 0, 3))["v"], "-Inf");
  // -0.0 and 0.0 compare equal, so either sign passes here.
  EXPECT_EQ((*FindCell(sheet, 0, 4))["v"], 0.0);
}

// Every stored number reads back as the same double, also where 16
// significant digits do not hold it.
TEST_P(WorkbookFormatTest, NumbersReadBackExactly) {
  const TFormatCase& fc = GetParam();
  TTempDir dir;
  TWorkbook book;
  // 0.1 + 0.2 needs 17 significant digits (0.30000000000000004), and 4.9e-324 is the smallest
  // positive double, which is lost if a writer or reader flushes tiny values to zero.
  const double values[] = {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, 123456.78901234567, -9.87654321098765e-30, 4.9e-324,
                           1e300 / 7, 0.5,       42};
  // Cells A1 .. A9 and A10 .. in a second sheet, so a reference is never
  // taken for the start of a longer one.
  TWorksheet& first = book.AddWorksheet("Exact");
  // The loop below still writes through first, so a worksheet reference has to stay valid when
  // another sheet is added.
  TWorksheet& second = book.AddWorksheet("More");
  for (uint32_t i = 0; i < std::size(values); ++i) {
    first.WriteNumber(i, 0, values[i]);
    // The offset 9 is the number of values: rows 0 to 8 hold them and rows 9 to 17 their
    // negatives. A value added to the list needs a larger offset here and in the reading loop.
    first.WriteNumber(i + 9, 0, -values[i]);
    // Column 25 is Z and column 26 is AA, so the references pass from one letter to two. The
    // format shows two decimals, yet the full double must be stored.
    second.WriteNumber(0, i + 25, values[i], TNumberFormatKind::nfFixed, 2);
  }
  const std::string file = dir / (std::string("exact.") + fc.Kind);
  std::string error;
  ASSERT_TRUE(book.WriteToFile(file, fc.Format, false, error)) << error;
  ZOVA_SKIP_WITHOUT_READER(test::WorkbookReaderModule(fc.Kind));
  const json got = ReadWithIndependentReader(fc.Kind, file);
  for (uint32_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    const json* a = FindCell(got["sheets"][0], static_cast<int>(i), 0);
    const json* b = FindCell(got["sheets"][0], static_cast<int>(i + 9), 0);
    const json* c = FindCell(got["sheets"][1], 0, static_cast<int>(i + 25));
    ASSERT_TRUE(a && b && c);
    // These comparisons are exact on purpose: a tolerance would hide a lost last digit.
    EXPECT_EQ((*a)["v"].get<double>(), values[i]);
    EXPECT_EQ((*b)["v"].get<double>(), -values[i]);
    EXPECT_EQ((*c)["v"].get<double>(), values[i]);
  }
}

TEST_P(WorkbookFormatTest, EmptyWorksheetsReadBack) {
  const TFormatCase& fc = GetParam();
  TTempDir dir;
  TWorkbook book;
  book.AddWorksheet("Empty");
  book.AddWorksheet("Also empty");
  const std::string file = dir / (std::string("empty.") + fc.Kind);
  std::string error;
  ASSERT_TRUE(book.WriteToFile(file, fc.Format, false, error)) << error;
  ZOVA_SKIP_WITHOUT_READER(test::WorkbookReaderModule(fc.Kind));
  const json got = ReadWithIndependentReader(fc.Kind, file);
  ASSERT_EQ(got["sheets"].size(), 2u);
  EXPECT_EQ(got["sheets"][1]["name"], "Also empty");
  // A sheet without cells must still be written and listed, with its cell list empty.
  EXPECT_TRUE(got["sheets"][0]["cells"].empty());
}

// ---------------------------------------------------------------------------
// CSV

TEST(WorkbookCsv, QuotesWhatNeedsQuotingAndWritesNumbersAsFormatted) {
  TWorkbook book;
  TWorksheet& s = book.AddWorksheet("T");
  s.WriteText(0, 0, "plain");
  s.WriteText(0, 1, "with,comma");
  s.WriteText(0, 2, "say \"hi\"");
  s.WriteText(0, 3, "two\nlines");
  s.WriteNumber(1, 0, 0.5, TNumberFormatKind::nfFixed, "0.000");
  s.WriteNumber(1, 1, 1e-7);
  s.WriteNumber(1, 2, -3);
  s.WriteText(2, 1, "x");
  s.WriteBackgroundColor(4, 6, 0x00FF00);  // a format alone adds no field
  // Each row is filled up to the width of the widest one, four fields, so the single "x" becomes
  // ",x,,". The number 0.5 appears as its format shows it, and 1e-7, which has no format, in its
  // general form.
  const std::string expected =
      "plain,\"with,comma\",\"say \"\"hi\"\"\",\"two\nlines\"\n"
      "0.500,1e-07,-3,\n"
      ",x,,\n";
  EXPECT_EQ(book.GetDelimitedText(','), expected);
  // Quoting depends on the delimiter: with tabs the text "with,comma" needs no quotes, while
  // quotes and line breaks inside a field still do.
  EXPECT_EQ(book.GetDelimitedText('\t'),
            "plain\twith,comma\t\"say \"\"hi\"\"\"\t\"two\nlines\"\n0.500\t1e-07\t-3\t\n\tx\t\t\n");

  TTempDir dir;
  std::string error;
  // The delimiter is a setting of the whole process, so it is kept here and put back after the
  // loop. A skip on the next line returns before it has been changed.
  const char previous = GetCSVDelimiter();
  ZOVA_SKIP_WITHOUT_READER("");
  for (char delimiter : {',', '\t'}) {
    SetCSVDelimiter(delimiter);
    const std::string file = dir / (delimiter == ',' ? "t.csv" : "t.txt");
    ASSERT_TRUE(book.WriteToFile(file, TSpreadsheetFormat::sfCSV, false, error)) << error;
    const json got = ReadWithIndependentReader("csv", file, std::string(1, delimiter));
    EXPECT_EQ(got["rows"], json::parse(R"([["plain","with,comma","say \"hi\"","two\nlines"],)"
                                       R"(["0.500","1e-07","-3",""],["","x","",""]])"));
  }
  SetCSVDelimiter(previous);
}

TEST(WorkbookCsv, WritesTheFirstWorksheetOnly) {
  TWorkbook book;
  book.AddWorksheet("One").WriteText(0, 0, "first");
  book.AddWorksheet("Two").WriteText(0, 0, "second");
  EXPECT_EQ(book.GetDelimitedText(','), "first\n");
  // A workbook without worksheets gives an empty text rather than an error.
  EXPECT_EQ(TWorkbook().GetDelimitedText(','), "");
}

// ---------------------------------------------------------------------------
// Saving safely

std::string FormatName(TSpreadsheetFormat f) {
  // The table is indexed by the enumerator's value, so its order must follow that of
  // TSpreadsheetFormat.
  static const char* const names[] = {"xlsx", "xls", "ods", "csv"};
  return names[static_cast<int>(f)];
}

class WorkbookSaveTest : public ::testing::TestWithParam<TSpreadsheetFormat> {
 protected:
  // Writes 5000 numbers, all square roots with long fractions, which compress badly. The file must
  // exceed the 1 KB limit of the failing-write test in the zipped formats as well.
  static void FillLarge(TWorkbook& book) {
    TWorksheet& s = book.AddWorksheet("Numbers");
    for (uint32_t r = 0; r < 200; ++r)
      for (uint32_t c = 0; c < 25; ++c) s.WriteNumber(r, c, std::sqrt(r * 25.0 + c + 0.5));
  }
};

TEST_P(WorkbookSaveTest, RefusesPathsItCannotWriteAndSaysWhy) {
  TTempDir dir;
  TWorkbook book;
  book.AddWorksheet("S").WriteNumber(0, 0, 1);
  std::string error;
  EXPECT_FALSE(book.WriteToFile(dir / "missing/out.file", GetParam(), true, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  // Here the target is the folder itself; permission to overwrite must not extend to replacing a
  // folder.
  EXPECT_FALSE(book.WriteToFile(dir.Path().string(), GetParam(), true, error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;

  const std::string existing = dir / "existing.file";
  { std::ofstream(existing) << "old"; }
  EXPECT_FALSE(book.WriteToFile(existing, GetParam(), false, error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  EXPECT_EQ(test::ReadFileBytes(existing), "old");
  // Checked after all three refusals, so none of them may have left a partial or temporary file in
  // the folder.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"existing.file"});
}

// Runs Save in a child process, after Prepare has restricted the child; returns
// the child's exit code (0 when Save succeeded) and Save's error text.
int SaveInChild(const std::function<bool()>& Prepare, const std::function<bool(std::string&)>& Save,
                std::string& Error) {
  // The pipe carries the error text, since the child's memory is its own and an exit code holds
  // only a small number.
  int fds[2];
  if (pipe(fds) != 0) return -1;
  // The restrictions are put on a forked child because a lowered hard limit or a dropped user id
  // cannot be undone, and would spoil the tests that follow.
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    // Code 2 means the restriction could not be set up, which a caller can tell from a failed
    // save, code 1.
    if (!Prepare()) _exit(2);
    std::string error;
    const bool ok = Save(error);
    (void)!write(fds[1], error.data(), error.size());
    // _exit ends the child without running destructors or exit handlers. A normal return would
    // carry on the test in a second process and remove the temporary folder the parent still uses.
    _exit(ok ? 0 : 1);
  }
  // The parent has to close its own write end, or the reading loop would never see the end of the
  // data.
  close(fds[1]);
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) Error.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading: a child blocked on a full pipe would never exit. A child killed
  // by a signal gives -1.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(WorkbookSaveTest, AFailedWriteLeavesTheOlderFileAndNoTemporaryFile) {
  TTempDir dir;
  const std::string target = dir / "result.file";
  { std::ofstream(target) << "older good file"; }
  TWorkbook book;
  FillLarge(book);
  // The child may write only 1 KB per file: its writes fail as on a full disk.
  std::string error;
  const int code = SaveInChild(
      [] {
        // By default SIGXFSZ kills a process that exceeds its file size limit; once it is ignored,
        // write fails with an error that the save can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024, 1024};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      [&](std::string& e) { return book.WriteToFile(target, GetParam(), true, e); }, error);
  EXPECT_EQ(code, 1) << "the save should have failed";
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(test::ReadFileBytes(target), "older good file");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"result.file"});
}

TEST_P(WorkbookSaveTest, WithoutWritePermissionTheSaveFailsAndSaysWhy) {
  TTempDir dir;
  const std::string target = dir / "result.file";
  { std::ofstream(target) << "old"; }
  // Neither the file nor its folder may be written: a writable file in a
  // closed folder would be saved over itself.
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  TWorkbook book;
  FillLarge(book);
  std::string error;
  // The superuser ignores permissions, so the child then runs as "nobody".
  const int code = SaveInChild([] { return geteuid() != 0 || setuid(65534) == 0; },
                               [&](std::string& e) { return book.WriteToFile(target, GetParam(), true, e); }, error);
  // Write permission on the folder returns before any check can leave the test, because removing
  // the folder's files needs it.
  chmod(dir.Path().c_str(), 0700);
  if (code == 2) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(code, 1);
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_EQ(test::ReadFileBytes(target), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"result.file"});
}

TEST_P(WorkbookSaveTest, ReplacesAnExistingFileKeepingItsPermissions) {
  TTempDir dir;
  const std::string target = dir / "result.file";
  { std::ofstream(target) << "old"; }
  // 0640 differs from the modes new files usually get, 0644 or 0600, so finding it afterwards
  // shows that it was carried over from the old file.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  TWorkbook book;
  FillLarge(book);
  std::string error;
  ASSERT_TRUE(book.WriteToFile(target, GetParam(), true, error)) << error;
  EXPECT_NE(test::ReadFileBytes(target), "old");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"result.file"});
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookSaveTest,
                         ::testing::Values(TSpreadsheetFormat::sfOOXML, TSpreadsheetFormat::sfExcel8,
                                           TSpreadsheetFormat::sfOpenDocument, TSpreadsheetFormat::sfCSV),
                         [](const auto& info) { return FormatName(info.param); });

// ---------------------------------------------------------------------------
// Numbers stay numbers whatever the locale

// Builds a German locale (decimal comma) in a private folder; false when the
// system cannot.
bool InstallCommaLocale(const TTempDir& dir) {
  std::string out, err;
  const int code = test::RunProgram({"/usr/bin/localedef", "-i", "de_DE", "-f", "UTF-8", dir / "de_DE.UTF-8"}, out, err,
                                    dir / "localedef.log");
  if (code != 0 && code != 1) return false;  // 1: warnings only
  // LOCPATH tells glibc where to look for locales, so it must be set before setlocale is called.
  setenv("LOCPATH", dir.Path().c_str(), 1);
  // The name alone is not enough: the decimal point is checked too, or the test could pass without
  // ever meeting a comma.
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && std::string(localeconv()->decimal_point) == ",";
}

TEST(WorkbookLocale, NumbersAreWrittenTheSameUnderADecimalCommaLocale) {
  TTempDir dir;
  if (access("/usr/bin/localedef", X_OK) != 0 || !InstallCommaLocale(dir)) {
    // InstallCommaLocale may have changed the environment before it failed, so both settings are
    // reset before the skip.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    GTEST_SKIP() << "no locale with a decimal comma can be made here";
  }
  TWorkbook book;
  TWorksheet& s = book.AddWorksheet("L");
  s.WriteNumber(0, 0, 0.5);
  s.WriteNumber(0, 1, 1234.25, TNumberFormatKind::nfFixed, "0.00");
  std::string error;
  // Failures are collected in a flag and not asserted at once, since an ASSERT would leave the
  // test with the German locale still active for later tests.
  bool saved = true;
  for (const TFormatCase& fc : FormatCases)
    saved = book.WriteToFile(dir / (std::string("l.") + fc.Kind), fc.Format, false, error) && saved;
  // With ';' between the fields a decimal comma would be plain to see, as "0,5;1234,25".
  const std::string csv = book.GetDelimitedText(';');
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(csv, "0.5;1234.25\n");
  ZOVA_SKIP_WITHOUT_READER("openpyxl", "xlrd", "odf");
  for (const TFormatCase& fc : FormatCases) {
    const json got = ReadWithIndependentReader(fc.Kind, dir / (std::string("l.") + fc.Kind));
    const json& sheet = got["sheets"][0];
    EXPECT_EQ((*FindCell(sheet, 0, 0))["t"], "n") << fc.Kind;
    EXPECT_EQ((*FindCell(sheet, 0, 0))["v"], 0.5) << fc.Kind;
    EXPECT_EQ((*FindCell(sheet, 0, 1))["v"], 1234.25) << fc.Kind;
  }
}

// ---------------------------------------------------------------------------
// The xls container and its limits

uint32_t ReadU32(const std::string& bytes, size_t at) {
  // The bytes are stored lowest first: 6D 00 00 00 gives 109. Each passes through uint8_t because
  // a signed char of 0x80 or more would otherwise spread its sign over the higher bits.
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// Long texts split over CONTINUE records in both character widths, in a file
// large enough to need extra allocation-table sectors (DIFAT).
TEST(WorkbookXls, LargeFileWithLongTextsReadsBackExactly) {
  TTempDir dir;
  TWorkbook book;
  TWorksheet& s = book.AddWorksheet("Long texts");
  std::vector<std::string> texts;
  for (int i = 0; i < 1200; ++i) {
    // The row number makes every text different, so the shared string table cannot merge them and
    // the file reaches its full size.
    std::string t = "row " + std::to_string(i) + " ";
    while (t.size() < 4000) t += static_cast<char>('a' + (t.size() * 7 + i) % 26);
    texts.push_back(t);
  }
  for (int i = 0; i < 600; ++i) {
    std::string t = "\xCE\xB1 " + std::to_string(i) + " ";  // a Greek letter forces two-byte characters
    while (t.size() < 5000) t += (t.size() % 3 == 0) ? "\xCE\xB2" : "x";
    texts.push_back(t);
  }
  for (size_t i = 0; i < texts.size(); ++i) s.WriteText(static_cast<uint32_t>(i), 0, texts[i]);
  s.WriteNumber(static_cast<uint32_t>(texts.size()), 0, 2.5);
  const std::string file = dir / "large.xls";
  std::string error;
  ASSERT_TRUE(book.WriteToFile(file, TSpreadsheetFormat::sfExcel8, false, error)) << error;

  const std::string bytes = test::ReadFileBytes(file);
  // The container's header has room for 109 FAT sectors. Each maps 128 sectors of 512 bytes, so
  // they cover about 7 MB; the texts take nearly 9 MB, and the positions of the further FAT
  // sectors must go into DIFAT sectors.
  EXPECT_GT(ReadU32(bytes, 0x2C), 109u) << "FAT sectors";
  EXPECT_GT(ReadU32(bytes, 0x48), 0u) << "DIFAT sectors";

  ZOVA_SKIP_WITHOUT_READER("xlrd");
  const json got = ReadWithIndependentReader("xls", file);
  const json& cells = got["sheets"][0]["cells"];
  // One text stands in each row, with the number in the row after the last, so a cell's index in
  // the list is also its row.
  ASSERT_EQ(cells.size(), texts.size() + 1);
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(cells[i]["v"], texts[i]) << "row " << i;
  EXPECT_EQ(cells[texts.size()]["v"], 2.5);
}

TEST(WorkbookXls, RefusesValuesBeyondItsSheetSizeAndClipsMerges) {
  TTempDir dir;
  std::string error;
  TWorkbook wide;
  // An xls sheet has the columns 0 to 255, so 256 is the first one that does not fit.
  wide.AddWorksheet("Wide").WriteNumber(0, 256, 1);
  const std::string file = dir / "wide.xls";
  EXPECT_FALSE(wide.WriteToFile(file, TSpreadsheetFormat::sfExcel8, true, error));
  EXPECT_NE(error.find("column 256"), std::string::npos) << error;
  EXPECT_TRUE(dir.Entries().empty());

  TWorkbook merged;
  TWorksheet& s = merged.AddWorksheet("Merged");
  s.WriteText(0, 0, "title");
  // A merge holds no value outside its first cell, so it is cut at column 255 and the save goes
  // on, unlike the number above.
  s.MergeCells(0, 0, 0, 16381);
  ASSERT_TRUE(merged.WriteToFile(file, TSpreadsheetFormat::sfExcel8, true, error)) << error;
  ZOVA_SKIP_WITHOUT_READER("xlrd");
  EXPECT_EQ(ReadWithIndependentReader("xls", file)["sheets"][0]["merges"], json::parse("[[0,0,0,255]]"));
}

TEST(WorkbookXls, ManyColoursShareThePalette) {
  TTempDir dir;
  TWorkbook book;
  TWorksheet& s = book.AddWorksheet("Colours");
  // 70 colours: more than the 56 palette entries, so later ones take the nearest.
  for (uint32_t i = 0; i < 70; ++i) {
    // The number identifies the row when the file is read back, and the expected colour is worked
    // out from it again.
    s.WriteNumber(i, 0, i);
    s.WriteBackgroundColor(i, 0, (i * 3) << 16 | (255 - i) << 8 | 17);
  }
  const std::string file = dir / "colours.xls";
  std::string error;
  ASSERT_TRUE(book.WriteToFile(file, TSpreadsheetFormat::sfExcel8, false, error)) << error;
  ZOVA_SKIP_WITHOUT_READER("xlrd");
  const json got = ReadWithIndependentReader("xls", file);
  int exact = 0;
  for (const auto& cell : got["sheets"][0]["cells"]) {
    const uint32_t i = static_cast<uint32_t>(cell["v"].get<double>());
    char want[7];
    // Written as 0xBBGGRR, compared as RRGGBB: row 10 has red 17, green 245 and blue 30 and is
    // expected as 11F51E.
    snprintf(want, sizeof want, "%02X%02X%02X", 17u, 255 - i, i * 3);
    if (cell["fill"] == want) ++exact;
    EXPECT_TRUE(cell["fill"].is_string());
  }
  // All 70 colours differ, so exactly as many can be matched as the palette has entries; the other
  // 14 get a neighbouring colour but must still have a fill.
  EXPECT_EQ(exact, 56);
}

// ---------------------------------------------------------------------------
// Worksheets and merges in the model

TEST(WorkbookModel, WorksheetNamesAreCheckedAndMadeUnique) {
  TWorkbook book;
  for (const char* bad :
       {"", "a[b", "a]b", "a:b", "a*b", "a?b", "a/b", "a\\b", "'quoted'", "this name is far longer than 31 chars"})
    EXPECT_THROW(book.AddWorksheet(bad), std::invalid_argument) << bad;
  book.AddWorksheet("Data");
  // Names are compared without regard to case, so "DATA" clashes with "Data". Without the second
  // argument a clash throws; with true the name gets a number.
  EXPECT_THROW(book.AddWorksheet("DATA"), std::invalid_argument);
  EXPECT_EQ(book.AddWorksheet("DATA", true).Name(), "DATA_1");
  // "Data_1" would clash with the existing "DATA_1", so the count goes on to 2.
  EXPECT_EQ(book.AddWorksheet("Data", true).Name(), "Data_2");
  const std::string longName(31, 'n');
  book.AddWorksheet(longName);
  // A name may have at most 31 characters, so the base is cut to 29 to make room for "_1".
  EXPECT_EQ(book.AddWorksheet(longName, true).Name(), std::string(29, 'n') + "_1");
  EXPECT_EQ(book.GetFirstWorksheet()->Name(), "Data");
  book.RemoveWorksheet(0);
  EXPECT_EQ(book.GetFirstWorksheet()->Name(), "DATA_1");
}

TEST(WorkbookModel, AMergeReplacesTheMergesItOverlaps) {
  TWorkbook book;
  TWorksheet& s = book.AddWorksheet("M");
  s.MergeCells(0, 0, 0, 3);
  s.MergeCells(2, 0, 3, 1);
  // Shares cell (0,1) with the first merge and (2,1) with the second. Both are dropped whole, and
  // the new range stays as given instead of growing to cover them.
  s.MergeCells(0, 1, 2, 1);  // overlaps both
  s.MergeCells(5, 5, 5, 5);  // a single cell merges nothing
  ASSERT_EQ(s.MergedRanges().size(), 1u);
  const TCellRange& m = s.MergedRanges()[0];
  EXPECT_EQ((std::array<uint32_t, 4>{m.Row1, m.Col1, m.Row2, m.Col2}), (std::array<uint32_t, 4>{0, 1, 2, 1}));
  // Rows and columns count from 0, so the limits themselves are the first positions outside the
  // sheet.
  EXPECT_THROW(s.WriteNumber(MaxSheetRows, 0, 1), std::out_of_range);
  EXPECT_THROW(s.WriteNumber(0, MaxSheetCols, 1), std::out_of_range);
}

}  // namespace
}  // namespace zova
