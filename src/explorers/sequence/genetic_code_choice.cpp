/*
 * Manages a list of genetic code tables, with one checked and one highlighted row, and writes a
 * table as a codon chart or as synonymous site statistics to a workbook, a text file or a text
 * page. Names and tables are parallel vectors, so each change must touch both, and the list never
 * becomes empty. A table is a string of 64 letters in which a codon's position is 16 * first + 4 *
 * second + third base. The chart reads that order, and the editor functions at the end convert it
 * to and from list entries.
 */
#include "explorers/sequence/genetic_code_choice.h"

#include <algorithm>
#include <array>

#include "common/char_codes.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/genetic_codes.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/codons.h"
#include "platform/result_display.h"
#include "results/tables/output_choice.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

// A base's position here is its digit in the table index, so reordering the letters would mislabel
// every codon.
constexpr char CodeBaseOrder[4] = {'U', 'C', 'A', 'G'};
// Entry i of the editor lists stands for the letter at i - 1, because entry 0 is the stop.
constexpr char EditorLetters[] = "ARNDCQEGHILKMFPSTWYV";
// Ten dashes span one cell: three bases, two blanks, a three-letter name and a blank on either
// side.
constexpr char ChartRule[] = " +----------+----------+----------+----------+";

std::string ThreeLetterName(char Letter) {
  // The three-letter names of the twenty amino acids; "***" for a stop or anything else.
  return GetThreeLetterCode(Letter);
}

std::string ChartCell(const std::string& Table, int32_t A, int32_t B, int32_t C) {
  std::string cell{CodeBaseOrder[A], CodeBaseOrder[B], CodeBaseOrder[C]};
  // For AUG the digits are 2, 0 and 3, which gives position 35. Table must hold all 64 letters,
  // since the position runs up to 63.
  return cell + "  " + ThreeLetterName(Table[static_cast<size_t>(16 * A + 4 * B + C)]);
}

}  // namespace

std::string DuplicateCodeTableNameMessage(const std::string& Name) {
  return "Error: Duplicate name - " + Name + " . Try again!";
}

TGeneticCodeChoice::TGeneticCodeChoice() {
  const int32_t n = GetNoOfDefaultCodeTables();
  for (int32_t i = 0; i < n; ++i) {
    FNames.push_back(GetDefaultCodeTableName(i));
    FTables.push_back(GetDefaultCodeTable(i));
  }
}

TGeneticCodeChoice::TGeneticCodeChoice(std::vector<std::string> Names, std::vector<std::string> Tables)
    : FNames(std::move(Names)), FTables(std::move(Tables)) {
  // CommandRow relies on at least one table being present, because its clamp needs an upper bound
  // of 0 or more.
  if (FNames.empty() || FNames.size() != FTables.size()) throw EZovaError("Developer error: code tables do not match");
}

void TGeneticCodeChoice::SetCodeTableName(const std::string& Name) {
  // Both names go through the same conversion, so spellings that convert alike match. The first
  // match wins.
  const std::string wanted = OtuNameToZovaStr(Name);
  for (int32_t i = 0; i < Count(); ++i)
    if (SameText(OtuNameToZovaStr(FNames[static_cast<size_t>(i)]), wanted)) {
      SetCheckedBox(i);
      return;
    }
  throw EZovaError("Code Table : " + Name + " was not found.");
}

void TGeneticCodeChoice::SetCheckedBox(int32_t Row) {
  // An invalid row is ignored and the earlier choice stays, whereas an unknown name in
  // SetCodeTableName raises.
  if (Row < 0 || Row >= Count()) return;
  FCheckedIndex = Row;
  FHighlighted = Row;
}

int32_t TGeneticCodeChoice::CommandRow() {
  // A negative highlight means none, as after a deletion. The fallback row is then clamped into
  // the list and stored, so later calls return the same row.
  if (FHighlighted < 0) FHighlighted = std::clamp(FFallbackRow, 0, Count() - 1);
  return FHighlighted;
}

void TGeneticCodeChoice::AddTable(const std::string& Name, const std::string& Table) {
  // The name is checked before anything is stored, so a duplicate leaves both vectors unchanged.
  for (const std::string& existing : FNames)
    if (SameText(existing, Name)) throw EZovaError(DuplicateCodeTableNameMessage(Name));
  FNames.push_back(Name);
  FTables.push_back(Table);
  FHighlighted = Count() - 1;
}

void TGeneticCodeChoice::EditTable(int32_t Row, const std::string& Name, const std::string& Table) {
  if (Row < 0 || Row >= Count()) return;
  // The row itself is skipped, so a table can keep its name or change only its case.
  for (int32_t i = 0; i < Count(); ++i)
    if (i != Row && SameText(FNames[static_cast<size_t>(i)], Name))
      throw EZovaError(DuplicateCodeTableNameMessage(Name));
  FNames[static_cast<size_t>(Row)] = Name;
  FTables[static_cast<size_t>(Row)] = Table;
  FHighlighted = Row;
}

void TGeneticCodeChoice::DeleteTable(int32_t Row) {
  // This test comes first, so a sole table that is also the checked one gets this message and not
  // the advice to select another.
  if (Count() <= 1) throw EZovaError(MsgCannotDeleteAllCodeTables);
  if (Row == FCheckedIndex) throw EZovaError(MsgSelectAnotherCodeTable);
  if (Row < 0 || Row >= Count()) return;
  // Rows behind the deleted one move up by one: with row 5 checked, deleting row 2 makes it row 4.
  FNames.erase(FNames.begin() + Row);
  FTables.erase(FTables.begin() + Row);
  // The checked table stays the chosen one.
  if (Row < FCheckedIndex) --FCheckedIndex;
  // With the highlight dropped, the next CommandRow call lands on the checked table.
  FFallbackRow = FCheckedIndex;
  FHighlighted = -1;
}

std::vector<std::string> TGeneticCodeChoice::CodonChartLines(int32_t Row) const {
  const std::string& table = Table(Row);
  std::vector<std::string> lines{"Code Table: " + Name(Row), ChartRule};
  for (int32_t a = 0; a < 4; ++a) {
    // The third base runs down and the second across, as in the usual codon chart. The first line
    // therefore shows UUU, UCU, UAU and UGU, from table positions 0, 4, 8 and 12.
    for (int32_t c = 0; c < 4; ++c) {
      std::string line = " | ";
      for (int32_t b = 0; b < 4; ++b) line += ChartCell(table, a, b, c) + " | ";
      lines.push_back(line);
    }
    lines.push_back(ChartRule);
  }
  return lines;
}

std::vector<std::vector<std::string>> TGeneticCodeChoice::CodonChartCells(int32_t Row) const {
  const std::string& table = Table(Row);
  std::vector<std::vector<std::string>> rows;
  for (int32_t a = 0; a < 4; ++a)
    for (int32_t c = 0; c < 4; ++c) {
      std::vector<std::string> row;
      for (int32_t b = 0; b < 4; ++b) row.push_back(ChartCell(table, a, b, c));
      rows.push_back(std::move(row));
    }
  return rows;
}

std::vector<std::string> TGeneticCodeChoice::SynSitesLines(int32_t Row) const {
  TCodonInfo info;
  // WriteSynSitesSheet repeats this setup and the same two flags, so a change here belongs there
  // too if text and workbook are to agree.
  info.TsWeight = 1.0;
  info.SetCodeTable(Table(Row));
  info.GenerateSynSiteTable();
  TStringList list;
  list.Add("Code Table: " + Name(Row));
  list.Add("Method:     Nei-Gojobori (1986) methodology");
  info.WriteIntrinsicTables(list, true, false);
  std::vector<std::string> lines;
  for (int32_t i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

void TGeneticCodeChoice::WriteSynSitesSheet(int32_t Row, TExcelWrite& Writer) const {
  TCodonInfo info;
  info.TsWeight = 1.0;
  info.SetCodeTable(Table(Row));
  info.GenerateSynSiteTable();
  Writer.SetIsExcelOutput(true);
  Writer.WriteLine(TCellValue("Code Table: " + Name(Row)), 0);
  Writer.WriteLine(TCellValue(std::string("Method:  Nei-Gojobori (1986) methodology")), 0);
  // The merges below use fixed cell ranges, so they depend on the two lines written above and on
  // the layout this call produces.
  info.WriteIntrinsicTablesExcel(Writer, true, false);
  // The headings over the two site columns and over the three position columns.
  Writer.MergeCells(TCellRect{1, 5, 2, 5}, aCenter, aCenter);
  Writer.MergeCells(TCellRect{3, 5, 5, 5}, aCenter, aCenter);
}

namespace {

// Sends a finished text or workbook where the output kind says.
void WriteCodeOutput(TExportType Kind, const std::string& FileName, const std::vector<std::string>& Lines,
                     TExcelWrite& Writer, const std::string& PageTitle) {
  // A displayed workbook goes to a location from GetSaveLocation and ignores FileName. It must be
  // written before RunAProgram receives it, and a failed save raises first. Kinds that match no
  // branch end up as a text page.
  if (ExportIsWorkbookDisplay(Kind)) {
    const std::string file = GetSaveLocation(Kind);
    if (!Writer.SaveFile(file, ExcelExportToFileType(Kind))) throw EFileError("Unable to write " + file);
    RunAProgram(file);
  } else if (ExportIsWorkbookSave(Kind)) {
    if (!Writer.SaveFile(FileName, ExcelExportToFileType(Kind))) throw EFileError("Unable to write " + FileName);
  } else if (Kind == EXtextSave) {
    TStringList list(Lines);
    list.SaveToFile(FileName);
  } else {
    ResultDisplay().ShowTextPage(Lines, PageTitle);
  }
}

}  // namespace

void TGeneticCodeChoice::ViewSelectedCode(int32_t Row, TExportType Kind, const std::string& FileName) const {
  TExcelWrite writer(nullptr, "Code Table " + Name(Row));
  writer.SetIsExcelOutput(true);
  // The writer is filled only for workbook kinds, but the text lines are built for every kind and
  // go unused by the workbook branches.
  if (ExportIsWorkbookDisplay(Kind) || ExportIsWorkbookSave(Kind)) {
    writer.WriteLine(TCellValue("Code Table: " + Name(Row)), 0);
    for (const auto& cells : CodonChartCells(Row)) {
      for (const std::string& cell : cells) writer.Add(TCellValue(cell), TExcelWrite::White, TExcelWrite::White, 0);
      writer.WriteLine(0);
    }
  }
  WriteCodeOutput(Kind, FileName, CodonChartLines(Row), writer, "Code Table: " + Name(Row));
}

void TGeneticCodeChoice::StatsSelectedCode(int32_t Row, TExportType Kind, const std::string& FileName) const {
  TExcelWrite writer(nullptr, "Syn Nonsyn sites");
  if (ExportIsWorkbookDisplay(Kind) || ExportIsWorkbookSave(Kind)) WriteSynSitesSheet(Row, writer);
  WriteCodeOutput(Kind, FileName, SynSitesLines(Row), writer, "Syn/Nonsyn sites");
}

// ---- The editor ----

const std::vector<std::string>& CodeEditorEntries() {
  static const std::vector<std::string> entries = [] {
    std::vector<std::string> e{"***"};
    for (const char* p = EditorLetters; *p; ++p) e.push_back(GetThreeLetterCode(*p));
    return e;
  }();
  return entries;
}

// Index 1 gives 'A' and 20 gives 'V'. Anything else, including -1 for no selection, gives the
// stop.
char IndexToAminoChar(int32_t Index) { return Index >= 1 && Index <= 20 ? EditorLetters[Index - 1] : '*'; }

int32_t AminoCharToIndex(char Letter) {
  for (int32_t i = 0; i < 20; ++i)
    if (EditorLetters[i] == Letter) return i + 1;
  // Letters outside the twenty, lower case included, count as a stop, so converting back yields
  // '*' for them.
  return 0;
}

int32_t CodeEditorListNumber(int32_t First, int32_t Second, int32_t Third) {
  // The second and third bases swap weights compared with a table position, so numbers run along
  // the chart's rows from 1 to 64. AUG is list 32 + 12 + 0 + 1 = 45 but table position 35.
  return 16 * First + 4 * Third + Second + 1;
}

std::vector<int32_t> CodeEditorSelection(const std::string& Table) {
  // -1 means nothing selected, unlike 0 for a stop. A table of the wrong length selects nothing at
  // all.
  std::vector<int32_t> entries(64, -1);
  if (Table.size() != 64) return entries;
  for (size_t i = 0; i < 64; ++i) entries[i] = AminoCharToIndex(Table[i]);
  return entries;
}

std::string CodeTableFromSelection(const std::vector<int32_t>& Entries) {
  // Entries are in table order, not by CodeEditorListNumber. Positions missing from a short list
  // stay stops, and entries past 64 are ignored.
  std::string table(64, '*');
  for (size_t i = 0; i < 64 && i < Entries.size(); ++i) table[i] = IndexToAminoChar(Entries[i]);
  return table;
}

std::string CleanCodeTableName(const std::string& Name) {
  // The trimming function edits its argument, so it works on a copy.
  std::string cleaned = Name;
  TrimNameWithAllowAlphaNum(cleaned, 40);
  return cleaned;
}

}  // namespace zova
