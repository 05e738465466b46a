#pragma once
// The genetic-code dialogs without their windows. TGeneticCodeChoice is the
// select dialog's list of code tables (names and 64-letter tables in
// parallel, one checked row that is the user's choice, one highlighted row
// that the list's commands work on), with the rules of adding, editing and
// deleting tables for as long as the dialog lives, and the two texts it
// writes: the codon chart of a table and its synonymous-sites table. The
// code-table editor's mapping between table letters and its 64 lists is
// here too.
//
// A table is 64 amino-acid letters ("*" for stop) with the codon (a, b, c)
// at 16a + 4b + c, bases numbered U (or T) 0, C 1, A 2, G 3. Rows are
// 0-based. Nothing is written to the code-table file. Failures raise
// EZovaError with the dialog's message; the list is then unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TExcelWrite;
class TStringList;

inline constexpr char MsgCannotDeleteAllCodeTables[] = "Sorry, you cannot delete all code tables.";
inline constexpr char MsgSelectAnotherCodeTable[] = "Select another code table before deleting this one.";
inline constexpr char MsgInvalidCodeTableName[] = "Invalid Codon Table Name.  Try again!";
// "Error: Duplicate name - " + name + " . Try again!"
std::string DuplicateCodeTableNameMessage(const std::string& Name);

class TGeneticCodeChoice {
 public:
  // The tables of the code-table file (or the four built-in ones); row 0 checked and highlighted.
  TGeneticCodeChoice();
  // The given tables (tests; names and tables of equal count, at least one).
  TGeneticCodeChoice(std::vector<std::string> Names, std::vector<std::string> Tables);

  int32_t Count() const { return static_cast<int32_t>(FNames.size()); }
  const std::string& Name(int32_t Row) const { return FNames.at(static_cast<size_t>(Row)); }
  const std::string& Table(int32_t Row) const { return FTables.at(static_cast<size_t>(Row)); }

  // Checks the first row whose name matches Name (both trimmed, blanks as
  // underscores, letter case ignored); raises "Code Table : " + Name + " was not found."
  void SetCodeTableName(const std::string& Name);
  std::string GetCodeTableName() const { return Name(FCheckedIndex); }
  std::string GetCodeTable() const { return Table(FCheckedIndex); }
  int32_t CheckedIndex() const { return FCheckedIndex; }
  // Makes Row the only checked row (and highlights it).
  void SetCheckedBox(int32_t Row);
  // The highlighted row; -1 for none.
  int32_t Highlighted() const { return FHighlighted; }
  void Highlight(int32_t Row) { FHighlighted = Row >= 0 && Row < Count() ? Row : -1; }
  // The row the commands work on: the highlighted one, else the fallback row.
  int32_t CommandRow();

  // A new table at the end (highlighted, not checked); raises the duplicate
  // message when a row has that name, letter case ignored.
  void AddTable(const std::string& Name, const std::string& Table);
  // Replaces a row's name and table; its own name in other letter case is
  // accepted, another row's name raises the duplicate message.
  void EditTable(int32_t Row, const std::string& Name, const std::string& Table);
  // Removes a row; raises for the last row left and for the checked row.
  void DeleteTable(int32_t Row);

  // The codon chart: "Code Table: " + name, a rule, four lines per first base
  // (one per third base) each listing the four second bases, the rule after
  // each block. 22 lines.
  std::vector<std::string> CodonChartLines(int32_t Row) const;
  // The chart's codon lines as rows of four cells ("UUU  Phe"), without rules.
  std::vector<std::vector<std::string>> CodonChartCells(int32_t Row) const;
  // The title, the method and the numbers of synonymous and nonsynonymous
  // sites of every codon (Nei and Gojobori 1986, every change weighing the same).
  std::vector<std::string> SynSitesLines(int32_t Row) const;
  // The same as workbook rows with the heading cells merged.
  void WriteSynSitesSheet(int32_t Row, TExcelWrite& Writer) const;

  // The chart or the sites table of Row in an output kind: a spreadsheet
  // kind shown on screen is saved to a fresh results file and opened, a
  // saved one goes to FileName in the kind's file type, saved text to
  // FileName; anything else opens a text page ("Code Table: " + name, or
  // "Syn/Nonsyn sites"). Raises when a file cannot be written.
  void ViewSelectedCode(int32_t Row, TExportType Kind, const std::string& FileName) const;
  void StatsSelectedCode(int32_t Row, TExportType Kind, const std::string& FileName) const;

 private:
  std::vector<std::string> FNames;
  std::vector<std::string> FTables;
  int32_t FCheckedIndex = 0;
  int32_t FHighlighted = 0;
  int32_t FFallbackRow = 0;
};

// ---- The code-table editor ----
// The 21 entries of each codon list: "***" then the three-letter names of
// A, R, N, D, C, Q, E, G, H, I, L, K, M, F, P, S, T, W, Y, V.
const std::vector<std::string>& CodeEditorEntries();
// 1..20 give those letters; every other index gives "*".
char IndexToAminoChar(int32_t Index);
// The inverse for the 20 letters; every other letter 0 (stop).
int32_t AminoCharToIndex(char Letter);
// The number (1..64) of the list that edits codon (a, b, c): 16a + 4c + b + 1.
int32_t CodeEditorListNumber(int32_t First, int32_t Second, int32_t Third);
// The entries the editor's lists show for a table (a table of other length: -1, no choice).
std::vector<int32_t> CodeEditorSelection(const std::string& Table);
// The table read back from the lists' entries, by codon.
std::string CodeTableFromSelection(const std::vector<int32_t>& Entries);
// The editor's name check: letters and digits only, runs of blanks reduced,
// at most 40 characters; empty when nothing is left.
std::string CleanCodeTableName(const std::string& Name);

}  // namespace zova
