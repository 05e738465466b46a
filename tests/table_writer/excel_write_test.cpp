// TExcelWrite: the row buffer, worksheets, formatting, saving and text output,
// with saved files read back by independent readers.

#include "table_writer/excel_write.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "common/string_list.h"
#include "results/workbook_reader.h"

namespace zova {
namespace {

using nlohmann::json;
using test::FindCell;
using test::ReadWithIndependentReader;
using test::TTempDir;

// The red part sits in the lowest byte, so Red is 0x0000FF here while a reader of a saved file
// reports the same fill as "FF0000". White works as "not set": a cell added with a white fill or a
// white font ends up with no sheet colour for it.
constexpr TSheetColor White = TExcelWrite::White, Red = 0x0000FF, Blue = 0xFF0000, Silver = 0xC0C0C0, Black = 0x000000;

// A writer starts with its output off, and while it is off rows are accepted but dropped, so the
// switch has to come before the first Add.
std::unique_ptr<TExcelWrite> NewWriter(const std::string& sheet = "Sheet") {
  auto w = std::make_unique<TExcelWrite>(nullptr, sheet);
  w->SetIsExcelOutput(true);
  return w;
}

// The reference points into the writer's own workbook and lasts no longer than the writer. The
// result of the lookup is dereferenced unchecked, so the index must be that of an existing
// worksheet.
const TWorksheet& SheetOf(const TExcelWrite& w, int index = 0) { return *w.Workbook().GetWorksheetByIndex(index); }

// ---------------------------------------------------------------------------
// Output switch

TEST(ExcelWriteSwitch, WhileOffEverythingSucceedsAndNothingIsWritten) {
  // Constructing from a name alone leaves the output off, and the workbook already has its one
  // worksheet.
  TExcelWrite w("Off");
  EXPECT_FALSE(w.IsExcelOutput());
  EXPECT_TRUE(w.Add("value"));
  EXPECT_TRUE(w.AddP(1.5, 3));
  EXPECT_TRUE(w.AddBlankCell(Red));
  // 2000 values are more than the 1024 a row can hold, so their success shows that nothing is
  // buffered while the output is off.
  for (int i = 0; i < 2000; ++i) EXPECT_TRUE(w.Add(i));
  w.WriteLine(0, 'A', "", true);
  w.WriteLine("single", 0, 'A', "", Red);
  w.NewLine(0);
  w.BoldCells({0, 0, 5, 5});
  // -1 stands for "no worksheet added"; the count of 1 below is the worksheet made by the
  // constructor.
  EXPECT_EQ(w.AddWorksheet("More"), -1);
  EXPECT_EQ(w.GetWorksheetCount(), 1);
  EXPECT_EQ(SheetOf(w).RowCount(), 0u);
  // The line level is the number of the next row counted from 1, so 1 means that neither WriteLine
  // nor NewLine has moved it.
  EXPECT_EQ(w.GetLineLvl(0), 1);
  EXPECT_EQ(w.GetCSVText(), "");
}

TEST(ExcelWriteSwitch, HadErrorIgnoresTheProducersLaterRows) {
  auto w = NewWriter();
  w->Add("kept");
  w->WriteLine(0);
  // HadError turns the output off but leaves the rows written so far, which can still be read as
  // text.
  w->HadError();
  EXPECT_FALSE(w->IsExcelOutput());
  w->Add("dropped");
  w->WriteLine(0);
  EXPECT_EQ(w->GetCSVText(), "kept\n");
}

// ---------------------------------------------------------------------------
// The row buffer

TEST(ExcelWriteRow, ARowHoldsAtMost1024Cells) {
  auto w = NewWriter();
  for (int i = 0; i < TExcelWrite::MaxRowCells; ++i) ASSERT_TRUE(w->Add(i));
  // The loop has filled cells 0 to 1023. From here each way of adding a cell is refused by its
  // return value and not by an exception.
  EXPECT_FALSE(w->Add(1024));
  EXPECT_FALSE(w->AddP(1.0, 2));
  EXPECT_FALSE(w->AddBlankCell());
  EXPECT_FALSE(w->AddBlankCells(1));
  // Adding no cells needs no room, so it succeeds even on a full row.
  EXPECT_TRUE(w->AddBlankCells(0));
  w->WriteLine(0);
  const auto& row = SheetOf(*w).Row(0);
  ASSERT_EQ(row.size(), 1024u);
  // The last cell still holds 1023, so the refused values neither replaced it nor followed it.
  EXPECT_EQ(row[1023].Number, 1023);
}

TEST(ExcelWriteRow, AnEmptyValueKeepsItsColumn) {
  auto w = NewWriter();
  w->Add("left");
  w->Add("");
  w->Add(3);
  w->AddBlankCell(Red);
  w->Add("right");
  w->WriteLine(0);
  // An empty text and a coloured blank cell both come out as an empty field, which keeps 3 and
  // "right" in columns 2 and 4.
  EXPECT_EQ(w->GetCSVText(), "left,,3,,right\n");
  EXPECT_EQ(SheetOf(*w).GetCellFormat(0, 3).FillColor, Red);
}

TEST(ExcelWriteRow, StartColumnColoursAndRotationFollowEachCell) {
  auto w = NewWriter();
  // After the value come the fill colour, the font colour and the rotation code.
  w->Add("c", Red, White, 0);
  w->Add(2.5, White, Blue, 90);
  w->Add("e", Silver, Black, 255);
  // The start column is a letter: 'C' puts the three cells at column indexes 2 to 4.
  w->WriteLine(0, 'C');
  w->Add("x");
  w->Add("y", White, White, 180);
  // A lower-case letter works as well: 'b' starts this row at index 1.
  w->WriteLine(0, 'b');
  const TWorksheet& s = SheetOf(*w);
  EXPECT_EQ(s.GetCellText(0, 2), "c");
  EXPECT_EQ(s.FindCell(0, 3)->Number, 2.5);
  EXPECT_EQ(s.GetCellText(0, 4), "e");
  // Columns before the start column still get a cell, with empty content, so the lookup finds one
  // to dereference.
  EXPECT_EQ(s.FindCell(0, 1)->Content, TCellContent::ccEmpty);
  const TWorkbook& book = w->Workbook();
  EXPECT_EQ(s.GetCellFormat(0, 2).FillColor, Red);
  EXPECT_FALSE(IsSheetColor(book.GetFont(s.GetCellFormat(0, 2).FontIndex).Color));
  EXPECT_EQ(s.GetCellFormat(0, 2).Rotation, TTextRotation::trHorizontal);
  EXPECT_FALSE(IsSheetColor(s.GetCellFormat(0, 3).FillColor));
  EXPECT_EQ(book.GetFont(s.GetCellFormat(0, 3).FontIndex).Color, Blue);
  EXPECT_EQ(s.GetCellFormat(0, 3).Rotation, TTextRotation::rt90DegreeCounterClockwise);
  EXPECT_EQ(s.GetCellFormat(0, 4).FillColor, Silver);
  EXPECT_EQ(book.GetFont(s.GetCellFormat(0, 4).FontIndex).Color, Black);
  EXPECT_EQ(s.GetCellFormat(0, 4).Rotation, TTextRotation::rtStacked);
  EXPECT_EQ(s.GetCellText(1, 1), "x");
  EXPECT_EQ(s.GetCellFormat(1, 2).Rotation, TTextRotation::rt90DegreeClockwise);
}

TEST(ExcelWriteRow, NumbersOfEveryKindAreNumbersAndOtherValuesText) {
  auto w = NewWriter();
  w->Add(int16_t{-7});
  w->Add(int32_t{42});
  // 2^40 does not fit in 32 bits but is exact as a double, so it must read back as 1099511627776.
  w->Add(int64_t{1} << 40);
  w->Add(uint8_t{200});
  w->Add(uint64_t{18});
  w->Add(0.25f);
  w->Add(1.0 / 3.0);
  w->Add(2.5L);
  w->Add(TCellValue::Currency(9.99));
  // bool and char are integer types in C++, yet they have to become the texts "True" and "Q" and
  // not the numbers 1 and 81.
  w->Add(true);
  w->Add('Q');
  w->Add(std::string("text"));
  w->WriteLine(0);
  // This form writes a row of one value directly, without a preceding Add. It takes the worksheet,
  // start column, number format and colour after the value.
  w->WriteLine(int64_t{123456789012}, 0, 'A', "", White);
  w->WriteLine(0.125f, 0, 'A', "0.000", White);
  w->WriteLine(false, 0, 'A', "", White);
  const TWorksheet& s = SheetOf(*w);
  const double numbers[] = {-7, 42, 1099511627776.0, 200, 18, 0.25, 1.0 / 3.0, 2.5, 9.99};
  for (uint32_t c = 0; c < 9; ++c) {
    ASSERT_EQ(s.FindCell(0, c)->Content, TCellContent::ccNumber) << c;
    // The comparison is exact: 1.0 / 3.0 must keep its full double precision, and 0.25 and 2.5
    // lose nothing as float or long double.
    EXPECT_EQ(s.FindCell(0, c)->Number, numbers[c]) << c;
  }
  EXPECT_EQ(s.GetCellText(0, 9), "True");
  EXPECT_EQ(s.GetCellText(0, 10), "Q");
  EXPECT_EQ(s.GetCellText(0, 11), "text");
  ASSERT_EQ(s.FindCell(1, 0)->Content, TCellContent::ccNumber);
  EXPECT_EQ(s.FindCell(1, 0)->Number, 123456789012.0);
  ASSERT_EQ(s.FindCell(2, 0)->Content, TCellContent::ccNumber);
  EXPECT_EQ(s.GetCellFormat(2, 0).NumberFormatText, "0.000");
  EXPECT_EQ(s.GetCellText(3, 0), "False");
}

TEST(ExcelWriteRow, NumberFormatKindComesFromTheFormatText) {
  struct TCase {
    std::string Format;
    TNumberFormatKind Kind;
    std::string Text;
  };
  // Only a format with decimals gives a fixed kind. "0" falls back to the general kind, and its
  // text is then dropped too.
  const TCase cases[] = {{"0.0000", TNumberFormatKind::nfFixed, "0.0000"},
                         {"0.0", TNumberFormatKind::nfFixed, "0.0"},
                         {"0", TNumberFormatKind::nfGeneral, ""},
                         {"", TNumberFormatKind::nfGeneral, ""}};
  for (const TCase& c : cases) {
    auto w = NewWriter();
    w->Add(0.5);
    // The row's number format must leave a text cell beside the number as it is.
    w->Add("label");
    w->WriteLine(0, 'A', c.Format);
    const TCellFormat& f = SheetOf(*w).GetCellFormat(0, 0);
    EXPECT_EQ(f.NumberFormat, c.Kind) << c.Format;
    EXPECT_EQ(f.NumberFormatText, c.Text) << c.Format;
    EXPECT_EQ(SheetOf(*w).GetCellText(0, 1), "label");
    EXPECT_EQ(TExcelWrite::GetNumberFormat(c.Format), c.Kind);
  }
}

TEST(ExcelWriteRow, KeyPairsAndEmptyingTheBuffer) {
  auto w = NewWriter();
  // A key pair becomes a row of its own at once, so the Empty call below cannot remove it.
  w->WriteKeyPair("No. of sites", 1234);
  w->Add("discarded");
  w->Empty();
  w->Add("after");
  w->WriteLine(0);
  // Each line is filled up to the widest row of the worksheet, here two columns, hence the comma
  // after "after".
  EXPECT_EQ(w->GetCSVText(), "No. of sites,1234\nafter,\n");
}

// ---------------------------------------------------------------------------
// Rows, worksheets and positions

TEST(ExcelWriteSheets, WritingBeyondTheLastWorksheetAppendsNumberedOnes) {
  auto w = NewWriter("Main");
  w->Add("deep");
  // Only worksheet 0 exists, so writing to index 3 first appends 1, 2 and 3, each named after its
  // index.
  w->WriteLine(3);
  ASSERT_EQ(w->GetWorksheetCount(), 4);
  EXPECT_EQ(SheetOf(*w, 1).Name(), "Sheet 1");
  EXPECT_EQ(SheetOf(*w, 2).Name(), "Sheet 2");
  EXPECT_EQ(SheetOf(*w, 3).Name(), "Sheet 3");
  EXPECT_EQ(SheetOf(*w, 3).GetCellText(0, 0), "deep");
  // Each worksheet counts its own rows: the one written row moves only the level of worksheet 3.
  EXPECT_EQ(w->GetLineLvl(3), 2);
  EXPECT_EQ(w->GetLineLvl(0), 1);
}

TEST(ExcelWriteSheets, AddWorksheetNamesAndIndexes) {
  auto w = NewWriter("Info");
  EXPECT_EQ(w->AddWorksheet("Caption"), 1);
  // A name of blanks alone is replaced by "Sheet" and the index, without the space used for
  // worksheets appended by WriteLine.
  EXPECT_EQ(w->AddWorksheet("  "), 2);
  EXPECT_EQ(SheetOf(*w, 2).Name(), "Sheet2");
  // A name already in use is accepted and made unique with a suffix, while a name with a forbidden
  // character raises an error, in the constructor too.
  EXPECT_EQ(w->AddWorksheet("Info"), 3);
  EXPECT_EQ(SheetOf(*w, 3).Name(), "Info_1");
  EXPECT_THROW(w->AddWorksheet("bad/name"), EZovaError);
  EXPECT_THROW(TExcelWrite("a:b"), EZovaError);
  w->Add("x");
  w->WriteLine(1);
  w->RemoveWorksheet(0);
  // An index beyond the last worksheet is ignored, so the four worksheets lose only the first.
  w->RemoveWorksheet(99);
  EXPECT_EQ(w->GetWorksheetCount(), 3);
  EXPECT_EQ(SheetOf(*w, 0).Name(), "Caption");
  // "Caption" had index 1 when its row was written. Removing worksheet 0 moves it to index 0, and
  // its level of 2 has to move along.
  EXPECT_EQ(w->GetLineLvl(0), 2) << "the counter follows its worksheet";
}

TEST(ExcelWriteSheets, WorksheetIndexesOutsideTheCountersAreRefused) {
  auto w = NewWriter();
  w->Add(1);
  EXPECT_THROW(w->WriteLine(TExcelWrite::MaxSheetIndex + 1), EZovaError);
  EXPECT_THROW(w->WriteLine(-1), EZovaError);
  EXPECT_THROW(w->NewLine(500), EZovaError);
  // The refused indexes must not leave appended worksheets behind.
  EXPECT_EQ(w->GetWorksheetCount(), 1);
}

TEST(ExcelWriteSheets, LastCellWriteXYAndLineLevel) {
  auto w = NewWriter();
  w->Add("a");
  w->WriteLine(0);
  // A rectangle gives column before row: first column, first row, last column, last row.
  EXPECT_EQ(w->LastCellWriteXY(0), (TCellRect{0, 0, 0, 0}));
  w->NewLine(0);
  EXPECT_EQ(w->GetLineLvl(0), 3);
  w->Add("b");
  w->Add("c");
  // With "b" and "c" still waiting the column is 2, one past the last of them, and the row is 2,
  // where the next WriteLine puts them. Once they are written the column goes back to 0 and the
  // row stays 2.
  EXPECT_EQ(w->LastCellWriteXY(0), (TCellRect{2, 2, 2, 2}));
  w->WriteLine(0);
  EXPECT_EQ(w->LastCellWriteXY(0), (TCellRect{0, 2, 0, 2}));
  // The row made by NewLine is empty but is still filled up to two columns.
  EXPECT_EQ(w->GetCSVText(), "a,\n,\nb,c\n");
}

// ---------------------------------------------------------------------------
// Formatting

TEST(ExcelWriteFormat, MergedRowsAndRectangles) {
  auto w = NewWriter();
  w->Add("Title spanning the row");
  w->WriteLine(0, 'A', "", true);
  w->Add("B-start");
  w->WriteLine(0, 'B', "", true);
  w->Add("x");
  w->Add("y");
  w->WriteLine(0);
  // Columns 0 to 1 and rows 2 to 3; the stored range checked below lists the row before the
  // column.
  w->MergeCells({0, 2, 1, 3}, aCenter, aTop);
  const auto& merges = SheetOf(*w).MergedRanges();
  ASSERT_EQ(merges.size(), 3u);
  // The title merge runs far past the filled cells. Starting at 'A' it ends at index 16381, and
  // starting one column further right it ends one column earlier.
  EXPECT_EQ(merges[0].Col2, 16381u);
  EXPECT_EQ(merges[1].Col1, 1u);
  EXPECT_EQ(merges[1].Col2, 16380u);
  EXPECT_EQ((std::array<uint32_t, 4>{merges[2].Row1, merges[2].Col1, merges[2].Row2, merges[2].Col2}),
            (std::array<uint32_t, 4>{2, 0, 3, 1}));
  EXPECT_EQ(SheetOf(*w).GetCellFormat(2, 0).HorAlignment, THorAlignment::haCenter);
  EXPECT_EQ(SheetOf(*w).GetCellFormat(2, 0).VertAlignment, TVertAlignment::vaTop);
}

TEST(ExcelWriteFormat, AlignmentMapping) {
  struct TCase {
    TAlign H, V;
    THorAlignment WantH;
    TVertAlignment WantV;
  };
  const TCase cases[] = {
      {aCenter, aCenter, THorAlignment::haCenter, TVertAlignment::vaCenter},
      {aLeft, aTop, THorAlignment::haLeft, TVertAlignment::vaTop},
      {aRight, aBottom, THorAlignment::haRight, TVertAlignment::vaBottom},
      {aNone, aNone, THorAlignment::haDefault, TVertAlignment::vaDefault},
      // Members that mean nothing in one direction leave it unchanged.
      {aTop, aLeft, THorAlignment::haRight, TVertAlignment::vaBottom},
  };
  for (const TCase& c : cases) {
    auto w = NewWriter();
    w->Add("v");
    w->WriteLine(0);
    // Beginning with right and bottom tells two outcomes apart: aNone puts the default back, while
    // a member of the other direction leaves these values standing.
    w->AlignCells({0, 0, 0, 0}, aRight, aBottom, 0);
    w->AlignCells({0, 0, 0, 0}, c.H, c.V, 0);
    EXPECT_EQ(SheetOf(*w).GetCellFormat(0, 0).HorAlignment, c.WantH);
    EXPECT_EQ(SheetOf(*w).GetCellFormat(0, 0).VertAlignment, c.WantV);
  }
}

TEST(ExcelWriteFormat, BordersAddUpSoABoxKeepsItsCorners) {
  auto w = NewWriter();
  // This borders row 0 over columns 0 to 2, and the next call borders column 0 over rows 0 to 2.
  // They meet in cell (0, 0), where the second call must add its side without clearing the first.
  // No row has been written, so formatting alone is enough to give a cell a format.
  w->ColorCells({0, 0, 2, 0}, Black, xlBorderBottom, 0);
  w->ColorCells({0, 0, 0, 2}, Red, xlBorderRight, 0);
  const TCellFormat& corner = SheetOf(*w).GetCellFormat(0, 0);
  EXPECT_EQ(corner.Borders, BorderBit(cbSouth) | BorderBit(cbEast));
  // Each side keeps its own colour, so the red call must not recolour the bottom line.
  EXPECT_EQ(corner.BorderLines[cbSouth].Color, Black);
  EXPECT_EQ(corner.BorderLines[cbEast].Color, Red);
  EXPECT_EQ(corner.BorderLines[cbEast].Style, TBorderLineStyle::lsMedium);
  EXPECT_EQ(TExcelWrite::GetCellBorder(xlBorderAll), cbAllSides);
  EXPECT_EQ(TExcelWrite::GetCellBorder(xlBorderLeft), BorderBit(cbWest));
}

TEST(ExcelWriteFormat, FontStylesFollowTheCellsWrittenWithANumberFormat) {
  auto w = NewWriter();
  w->Add("Header");
  w->Add("Second");
  w->WriteLine(0, 'A', "0.00");
  w->BoldCells({0, 0, 1, 0});
  // Column 1 was made bold just before. The later style replaces the earlier one, so this cell is
  // read back italic and no longer bold.
  w->ItalicizeCells({1, 0, 1, 0});
  TTempDir dir;
  ASSERT_TRUE(w->SaveFile(dir / "bold.xlsx", ExportExelXML)) << w->LastSaveError();
  // Saving is checked before this point, so a machine without the reader still tests that much and
  // skips only the reading back.
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json sheet = ReadWithIndependentReader("xlsx", dir / "bold.xlsx")["sheets"][0];
  EXPECT_TRUE((*FindCell(sheet, 0, 0))["bold"]);
  EXPECT_TRUE((*FindCell(sheet, 0, 1))["italic"]);
  EXPECT_FALSE((*FindCell(sheet, 0, 1))["bold"]);
}

TEST(ExcelWriteFormat, RotationCodes) {
  EXPECT_EQ(TExcelWrite::ByteToRotationType(90), TTextRotation::rt90DegreeCounterClockwise);
  // These are codes and not plain angles: 180 means a quarter turn clockwise, and a value without
  // a meaning, such as 45, gives horizontal text.
  EXPECT_EQ(TExcelWrite::ByteToRotationType(180), TTextRotation::rt90DegreeClockwise);
  EXPECT_EQ(TExcelWrite::ByteToRotationType(255), TTextRotation::rtStacked);
  EXPECT_EQ(TExcelWrite::ByteToRotationType(45), TTextRotation::trHorizontal);
  EXPECT_EQ(TExcelWrite::ByteToRotationType(0), TTextRotation::trHorizontal);
}

// ---------------------------------------------------------------------------
// Widths and captions

TEST(ExcelWriteWidths, ColumnsTakeTheWidestTextSeen) {
  auto w = NewWriter();
  w->Add("abcdefghij");        // 10 characters
  w->Add("\xCE\xB1\xCE\xB2");  // 2 characters, 4 bytes
  // Six decimals make "1.500000", which is 8 characters.
  w->AddP(1.5, 6);             // at least 8
  // A "0", the point and 15 decimals make the 17 characters expected below.
  w->Add(1.0 / 3.0);
  w->WriteLine(0);
  w->Add("a");
  // The shorter text in the second row must not narrow the 10 recorded for column 0.
  w->WriteLine(0);
  EXPECT_EQ(w->GetRecordedColumnWidth(0, 0), 10);
  EXPECT_EQ(w->GetRecordedColumnWidth(0, 1), 2);
  EXPECT_EQ(w->GetRecordedColumnWidth(0, 2), 8);
  // Adding measures a double as its single-precision value prints: 0.333333343267441.
  EXPECT_EQ(w->GetRecordedColumnWidth(0, 3), 17);
  // -1 marks a column for which no width was recorded.
  EXPECT_EQ(w->GetRecordedColumnWidth(0, 4), -1);

  // Writing measures formatted numbers: floating ones with the format's
  // decimals, integers as their digits, each plus one.
  auto f = NewWriter();
  f->Add(2.0);
  f->Add(5);
  f->Add(2.0);
  f->WriteLine(0, 'A', "0.000000000");
  EXPECT_EQ(f->GetRecordedColumnWidth(0, 0), static_cast<int32_t>(std::string("2.000000000").size()) + 1);
  // "5" is one digit, plus one; the decimals of the format do not count for an integer.
  EXPECT_EQ(f->GetRecordedColumnWidth(0, 1), 2);
  // Unformatted doubles are measured with four decimals, plus one.
  f->AddBlankCells(3);
  // The three blanks move this number to column 3, which has no earlier width that could hide the
  // new one.
  f->Add(12345.5);
  f->WriteLine(0);
  EXPECT_EQ(f->GetRecordedColumnWidth(0, 3), static_cast<int32_t>(std::string("12345.5000").size()) + 1);
}

TEST(ExcelWriteWidths, WidthsSetOnPurposeSurviveTheFitAtSaving) {
  auto w = NewWriter();
  // This text has 27 characters and the next one 5, so a fit at saving would widen the first
  // column beyond 15 and narrow the second below it.
  w->Add("a rather long piece of text");
  w->Add("short");
  w->WriteLine(0);
  w->AutoSizeColumns();
  w->ColWidth({0, 0, 1, 0}, 15, 0);
  TTempDir dir;
  ASSERT_TRUE(w->SaveFile(dir / "widths.xlsx", ExportExelXML));
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json sheet = ReadWithIndependentReader("xlsx", dir / "widths.xlsx")["sheets"][0];
  // The file stores a width of n characters as (7n + 5) / 7, so 15 becomes 110 / 7, about 15.71.
  EXPECT_NEAR(sheet["col_widths"]["0"].get<double>(), (15 * 7 + 5) / 7.0, 0.01);
  EXPECT_NEAR(sheet["col_widths"]["1"].get<double>(), (15 * 7 + 5) / 7.0, 0.01);
}

TEST(ExcelWriteWidths, CaptionWorksheetWithDisclaimer) {
  auto w = NewWriter("Data");
  TStringList caption{"Table 1. Estimates of divergence.", "",
                      "Disclaimer: Although every care was taken, the results come without warranty."};
  w->AddCaptionAsWorksheet(caption, "Caption");
  ASSERT_EQ(w->GetWorksheetCount(), 2);
  const TWorksheet& s = SheetOf(*w, 1);
  EXPECT_EQ(s.Name(), "Caption");
  EXPECT_EQ(s.GetCellText(0, 0), caption[0]);
  EXPECT_EQ(s.GetCellText(2, 0), caption[2]);
  // The caption column has a set width of 150 characters, although its longest line is shorter.
  EXPECT_EQ(w->GetRecordedColumnWidth(1, 0), 150);

  TTempDir dir;
  ASSERT_TRUE(w->SaveFile(dir / "caption.xlsx", ExportExelXML)) << w->LastSaveError();
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json sheet = ReadWithIndependentReader("xlsx", dir / "caption.xlsx")["sheets"][1];
  const json& disclaimer = *FindCell(sheet, 2, 0);
  // Only the disclaimer line is small and grey; the first caption line keeps size 11.
  EXPECT_EQ(disclaimer["font_color"], "646464");
  EXPECT_EQ(disclaimer["size"], 8.0);
  EXPECT_EQ((*FindCell(sheet, 0, 0))["size"], 11.0);
  for (int r : {0, 1, 2}) EXPECT_TRUE((*FindCell(sheet, r, 0))["wrap"]) << r;
  EXPECT_NEAR(sheet["col_widths"]["0"].get<double>(), (150 * 7 + 5) / 7.0, 0.01);
  // Lines of up to 150 characters take two lines; the blank line keeps the default height.
  EXPECT_NEAR(sheet["row_heights"]["0"].get<double>(), 2 * SheetLineHeightPt, 0.01);
  EXPECT_FALSE(sheet["row_heights"].contains("1"));
}

TEST(ExcelWriteWidths, CaptionIntoAWorksheetThatHasRowsFormatsTheRowsItWrites) {
  auto w = NewWriter("Data");
  w->Add("table row");
  w->WriteLine(0);
  // Given an index instead of a name, the caption goes below the rows already there. The
  // disclaimer lands in row 1, so formatting counted from row 0 would hit the table row.
  w->AddCaptionAsWorksheet(TStringList{"Disclaimer: note"}, 0);
  const TWorksheet& s = SheetOf(*w);
  EXPECT_EQ(s.GetCellText(1, 0), "Disclaimer: note");
  EXPECT_EQ(w->Workbook().GetFont(s.GetCellFormat(1, 0).FontIndex).Size, 8.0);
  EXPECT_EQ(w->Workbook().GetFont(s.GetCellFormat(0, 0).FontIndex).Size, DefaultSheetFontSize);
}

TEST(ExcelWriteWidths, LargeFileTest) {
  auto w = NewWriter();
  EXPECT_FALSE(w->IsLargeFile());
  // 101 set widths make the workbook large although no cell was written; 1001 set row heights do
  // the same for the second writer.
  for (int c = 0; c <= 100; ++c) w->SetColumnWidth(0, c, 5);
  EXPECT_TRUE(w->IsLargeFile());
  auto rows = NewWriter();
  for (int r = 0; r <= 1000; ++r) rows->SetRowHeight(0, r, 2);
  EXPECT_TRUE(rows->IsLargeFile());
}

// ---------------------------------------------------------------------------
// Saving and text output

TEST(ExcelWriteSave, ExtensionFollowsTheFileTypeAndTextIsNoSpreadsheet) {
  TTempDir dir;
  auto w = NewWriter();
  w->Add("v");
  w->WriteLine(0);
  // The extension given is replaced by that of the file type, so no "result.txt" may appear in the
  // folder.
  ASSERT_TRUE(w->SaveFile(dir / "result.txt", ExportCSV));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"result.csv"});
  EXPECT_EQ(test::ReadFileBytes(dir / "result.csv"), "v\n");
  // These types are no spreadsheet formats, and asking for one raises an error where a failed
  // write of a small workbook would return false.
  for (TOutputFileType t : {ExportText, ExportZova, ExportFasta, ExportNone, ExportInvalid}) {
    try {
      w->SaveFile(dir / "result.txt", t);
      ADD_FAILURE() << "no error for type " << static_cast<int>(t);
    } catch (const EZovaError& e) {
      EXPECT_STREQ(e.what(), "invalid spreadsheet format");
    }
  }
  // The dot in the folder name "a.b" is not taken for an extension, so ".ods" is appended. In the
  // next case only the last extension, ".xls", is replaced.
  EXPECT_EQ(TExcelWrite::ChangeFileExtForOutputFileType("/a.b/c", ExportODS), "/a.b/c.ods");
  EXPECT_EQ(TExcelWrite::ChangeFileExtForOutputFileType("/x/r.v1.xls", ExportExelXML), "/x/r.v1.xlsx");
}

TEST(ExcelWriteSave, AFailedSaveSaysWhyOrRaisesForLargeWorkbooks) {
  TTempDir dir;
  auto w = NewWriter();
  w->Add(1);
  w->WriteLine(0);
  // The workbook is small, so even with true as the last argument the failure is returned and its
  // reason kept in LastSaveError.
  EXPECT_FALSE(w->SaveFile(dir / "no/such/folder/out.xlsx", ExportExelXML, true));
  EXPECT_NE(w->LastSaveError().find("no/such/folder"), std::string::npos) << w->LastSaveError();
  // The 101 widths turn the same workbook into a large one, so the same call now raises.
  for (int c = 0; c <= 100; ++c) w->SetColumnWidth(0, c, 5);
  try {
    w->SaveFile(dir / "no/such/folder/out.xlsx", ExportExelXML, true);
    ADD_FAILURE() << "a large workbook raises its save error";
  } catch (const EZovaError& e) {
    // Searching backwards from position 0 can match only there, so this checks that the message
    // starts with the given text.
    EXPECT_EQ(std::string(e.what()).rfind("Unable to write Excel file.  The following error occured: ", 0), 0u)
        << e.what();
  }
  // With false as the last argument, a large workbook also reports the failure by its return
  // value.
  EXPECT_FALSE(w->SaveFile(dir / "no/such/folder/out.xlsx", ExportExelXML, false));
}

TEST(ExcelWriteSave, TheDelimiterIsOneSettingForTheProcess) {
  auto w = NewWriter();
  w->Add("a");
  w->Add(1.5);
  w->WriteLine(0);
  EXPECT_EQ(w->GetCSVText(), "a,1.5\n");
  // This call switches the shared delimiter to TAB and does not switch it back, which is why the
  // CSV list below comes out with TABs.
  auto tabbed = w->GetAsTabDelimitedList();
  ASSERT_EQ(tabbed->Count(), 1);
  EXPECT_EQ((*tabbed)[0], "a\t1.5");
  EXPECT_EQ((*w->GetCSVList())[0], "a\t1.5") << "TAB stays until a new writer is made";
  EXPECT_EQ(w->GetAsTabDelimitedText(), "a\t1.5\n");
  // Making any writer sets the delimiter back to a comma, and this changes the output of the first
  // writer too.
  TExcelWrite another("Other");
  EXPECT_EQ((*w->GetCSVList())[0], "a,1.5");
}

// A producer's table saved in every format and read back by the independent readers.
struct TSaveCase {
  // Serves as the extension of the saved file, the format name given to the reader and the name of
  // the test case.
  const char* Kind;
  TOutputFileType Type;
};

class ExcelWriteFormatTest : public ::testing::TestWithParam<TSaveCase> {};

TEST_P(ExcelWriteFormatTest, ATypicalTableReadsBack) {
  const TSaveCase& sc = GetParam();
  auto w = NewWriter("Distances");
  w->Add("Pairwise distances");
  w->WriteLine(0, 'A', "", true);
  w->AddBlankCell();
  w->Add("A");
  w->Add("B");
  w->WriteLine(0);
  w->Add("A");
  w->AddBlankCell();
  // The 4 affects only how the number is shown: the spreadsheet formats must give back 0.123456,
  // while CSV holds the rounded 0.1235.
  w->AddP(0.123456, 4);
  w->WriteLine(0, 'A', "0.0000");
  w->Add("B");
  w->Add("n/c", Red, Silver);
  w->AddBlankCell();
  w->WriteLine(0, 'A', "0.0000");
  // Columns 0 to 2 of row 1, the header row under the title.
  w->BoldCells({0, 1, 2, 1});
  w->AddCaptionAsWorksheet(TStringList{"Caption line."}, "Caption");
  TTempDir dir;
  ASSERT_TRUE(w->SaveFile(dir / "table.out", sc.Type)) << w->LastSaveError();
  // The file was saved as "table.out", so finding it under this name also checks the replaced
  // extension.
  const std::string file = dir / (std::string("table.") + sc.Kind);
  ZOVA_SKIP_WITHOUT_READER(test::WorkbookReaderModule(sc.Kind));
  const json got = ReadWithIndependentReader(sc.Kind, file);
  // CSV has no formats or second worksheet, so only the rows of the first worksheet are compared,
  // and the caption must not appear among them.
  if (sc.Type == ExportCSV) {
    EXPECT_EQ(got["rows"], json::parse(R"([["Pairwise distances","",""],["","A","B"],["A","","0.1235"],)"
                                       R"(["B","n/c",""]])"));
    return;
  }
  ASSERT_EQ(got["sheets"].size(), 2u);
  const json& sheet = got["sheets"][0];
  EXPECT_EQ(sheet["name"], "Distances");
  EXPECT_EQ(got["sheets"][1]["name"], "Caption");
  EXPECT_EQ((*FindCell(got["sheets"][1], 0, 0))["v"], "Caption line.");
  EXPECT_EQ((*FindCell(sheet, 0, 0))["v"], "Pairwise distances");
  // An xls worksheet has 256 columns, so there the title merge is cut at index 255.
  const int lastMergedColumn = sc.Type == ExportExcel ? 255 : 16381;
  EXPECT_EQ(sheet["merges"], json::array({json::array({0, 0, 0, lastMergedColumn})}));
  EXPECT_EQ((*FindCell(sheet, 1, 1))["v"], "A");
  EXPECT_TRUE((*FindCell(sheet, 1, 1))["bold"]);
  const json& value = *FindCell(sheet, 2, 2);
  EXPECT_EQ(value["t"], "n");
  EXPECT_DOUBLE_EQ(value["v"].get<double>(), 0.123456);
  EXPECT_EQ(value["numfmt"], "0.0000");
  const json& missing = *FindCell(sheet, 3, 1);
  EXPECT_EQ(missing["v"], "n/c");
  EXPECT_EQ(missing["fill"], "FF0000");
  EXPECT_EQ(missing["font_color"], "C0C0C0");
  // Column A fits "Pairwise distances" (18 characters).
  EXPECT_NEAR(sheet["col_widths"]["0"].get<double>(), (18 * 7 + 5) / 7.0, 0.01);
}

// The last argument names each case by its Kind, which must stay unique and free of characters
// that GoogleTest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Formats, ExcelWriteFormatTest,
                         ::testing::Values(TSaveCase{"xlsx", ExportExelXML}, TSaveCase{"xls", ExportExcel},
                                           TSaveCase{"ods", ExportODS}, TSaveCase{"csv", ExportCSV}),
                         [](const auto& info) { return std::string(info.param.Kind); });

}  // namespace
}  // namespace zova
