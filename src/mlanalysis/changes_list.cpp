/*
 * Builds the changes-list workbook and turns finished workbooks into aligned text, saved files or
 * displayed pages. TChangesListBuilder writes legend and headings in its constructor, takes the
 * sites through AddSiteRow and gives the workbook away in Finish, after which no row can be added.
 * DeliverTable works on any workbook and picks the route by output kind, using
 * WorkbookAsAlignedText for the plain-text kinds.
 */
#include "mlanalysis/changes_list.h"

#include <algorithm>
#include <fstream>

#include "common/csv_line.h"
#include "common/export_kinds.h"
#include "common/string_list.h"
#include "platform/replace_file.h"
#include "platform/result_display.h"
#include "results/tables/output_choice.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

// Characters of a UTF-8 text (continuation bytes not counted).
size_t CharCount(const std::string& S) {
  // Each UTF-8 character has exactly one byte that is not of the form 10xxxxxx. "A → G" is 7 bytes
  // long but counts as 5, because the arrow alone takes 3 bytes.
  return static_cast<size_t>(
      std::count_if(S.begin(), S.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

TChangesListBuilder::TChangesListBuilder(const TChangesListLayout& Layout,
                                         const std::vector<TChangesListColumn>& Columns)
    : FLayout(Layout), FBook(std::make_unique<TExcelWrite>(Layout.SheetName)) {
  TExcelWrite& b = *FBook;
  b.SetIsExcelOutput(true);
  b.Add("Probability of inference < 0.9 (90%)", ChangesYellow);
  b.WriteLine(0);
  int32_t row = b.LastCellWriteXY(0).Top;
  b.MergeCells({0, row, 4, row}, aNone, aNone);
  b.Add("Probability of inference < 0.5 (50%)", ChangesRed);
  b.WriteLine(0);
  row = b.LastCellWriteXY(0).Top;
  b.MergeCells({0, row, 4, row}, aNone, aNone);

  b.Add(Layout.FirstCellText);
  b.Add("Taxa", ChangesOrange);
  b.WriteLine(0);
  row = b.LastCellWriteXY(0).Top;
  // With TaxaLastColumn at 1 the heading covers column 1 alone, so there is nothing to merge.
  if (Layout.TaxaLastColumn > 1) b.MergeCells({1, row, Layout.TaxaLastColumn, row}, aTop, aNone);

  b.Add(Layout.FirstCellText);
  // This loop and the two below walk Columns in the same order. The cells given to AddSiteRow must
  // follow it too, since they are matched to branches by position only.
  for (const TChangesListColumn& c : Columns) b.Add(c.Heading, ChangesOrange, TExcelWrite::White, 90);
  b.WriteLine(0);
  b.Add(Layout.FirstCellText);
  for (size_t i = 0; i < Columns.size(); ++i) b.Add(ChangeArrow, ChangesOrange, TExcelWrite::White, 90);
  b.WriteLine(0);
  b.Add(Layout.FirstCellText);
  for (const TChangesListColumn& c : Columns) b.Add(c.Parent, ChangesOrange, TExcelWrite::White, 90);
  b.WriteLine(0);

  b.Add("Site", ChangesSiteBlue);
  // Empty texts rather than blank cells: a blank cell keeps the rotation of
  // the heading cell that used its slot before.
  for (int32_t i = 0; i < Layout.SiteRowOrangeCells; ++i) b.Add(std::string(), ChangesOrange);
  b.WriteLine(0);
}

TChangesListBuilder::~TChangesListBuilder() = default;

void TChangesListBuilder::AddSiteRow(int32_t SitePosition, const std::vector<TChangeCell>& Cells) {
  const bool any = std::any_of(Cells.begin(), Cells.end(), [](const TChangeCell& c) { return !c.Text.empty(); });
  if (!any) return;
  TExcelWrite& b = *FBook;
  b.Add(SitePosition, ChangesSiteBlue);
  for (const TChangeCell& c : Cells) {
    // An unchanged branch still takes up a cell; skipping it would shift later changes left, under
    // the wrong branch.
    if (c.Text.empty())
      b.Add(std::string());
    else
      b.Add(c.Text, c.Color);
  }
  b.WriteLine(0);
  ++FRows;
}

std::unique_ptr<TExcelWrite> TChangesListBuilder::Finish() {
  // Counted from 0, the legend is rows 0 and 1, "Taxa" row 2, the column headings rows 3 to 5,
  // "Site" row 6 and the first site row 7. A last row below 7 therefore means no site rows, and
  // the vertical rule is left out.
  if (FLayout.RuleLastRow >= 7) FBook->ColorCells({0, 7, 0, FLayout.RuleLastRow}, ChangesRuleGrey, xlBorderRight);
  if (FLayout.RuleLastColumn >= 1)
    FBook->ColorCells({1, 6, FLayout.RuleLastColumn, 6}, ChangesRuleGrey, xlBorderBottom);
  // FBook is null from here on, so this has to be the last call on the builder.
  return std::move(FBook);
}

std::string ChangeText(const std::string& ParentState, const std::string& NodeState) {
  return ParentState + " " + ChangeArrow + " " + NodeState;
}

std::vector<std::string> WorkbookAsAlignedText(const TExcelWrite& Book) {
  const std::unique_ptr<TStringList> csv = Book.GetCSVList();
  std::vector<std::vector<std::string>> rows;
  std::vector<size_t> widths;
  for (int32_t i = 0; i < csv->Count(); ++i) {
    TStringList cells;
    ParseCsvLine(csv->Get(i), cells, ',');
    rows.push_back(cells.ToVector());
    for (size_t c = 0; c < rows.back().size(); ++c) {
      // Rows may differ in length, so the width table grows whenever a longer one turns up.
      if (widths.size() <= c) widths.resize(c + 1, 0);
      widths[c] = std::max(widths[c], CharCount(rows.back()[c]));
    }
  }
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const auto& cells : rows) {
    std::string line;
    for (size_t c = 0; c < cells.size(); ++c) {
      line += cells[c];
      const size_t width = widths[c] + 3;
      const size_t have = CharCount(cells[c]);
      // The limit applies to the column, not the cell. If the widest cell has 5 characters, the
      // width is 8 and an empty cell gets 8 blanks; from 1021 characters on, the width reaches
      // 1024 and no cell of that column is padded.
      if (width < 1024 && have < width) line.append(width - have, ' ');
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool SaveLinesToFile(const std::vector<std::string>& Lines, const std::string& FileName) {
  std::string text;
  for (const std::string& l : Lines) text += l + '\n';
  std::string error;
  // The error text is dropped; callers learn only whether the write succeeded.
  return ReplaceFileText(FileName, text, error);
}

bool DeliverTable(TExcelWrite& Book, TExportType Kind, const std::string& FileName, const std::string& PageTitle,
                  bool CsvDisplayOnPage) {
  switch (Kind) {
    case EXtext:
      ResultDisplay().ShowTextPage(WorkbookAsAlignedText(Book), PageTitle);
      return true;
    case EXtextSave:
      return SaveLinesToFile(WorkbookAsAlignedText(Book), FileName);
    case EXcsvDisp:
      if (CsvDisplayOnPage) {
        ResultDisplay().ShowTextPage(Book.GetCSVList()->ToVector(), PageTitle);
        return true;
      }
      [[fallthrough]];
    case EXexcelDisp:
    case EXexcelXmlDisp:
    case EXodsDisp:
    case EXcsvSave:
    case EXexcelSave:
    case EXexcelXmlSave:
    case EXodsSave: {
      const TOutputFileType type = ExcelExportToFileType(Kind);
      // A failed save returns before any application is started.
      if (!Book.SaveFile(FileName, type)) return false;
      if (ExportIsWorkbookDisplay(Kind)) RunAProgram(TExcelWrite::ChangeFileExtForOutputFileType(FileName, type));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace zova
