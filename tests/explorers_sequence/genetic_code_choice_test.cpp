// The genetic-code dialogs' rules: choosing, adding, editing and deleting
// tables, the codon chart, the synonymous sites (against Biopython's
// Nei-Gojobori counts) and the editor's lists.

#include "explorers/sequence/genetic_code_choice.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/genetic_codes.h"
#include "results/result_recorders.h"
#include "scratch_dir.h"
#include "sde_test_support.h"

namespace zova::test {
namespace {

// Builds a choice from the first four default tables, in the rows 0 to 3 that the tests refer to.
// The path is meant to name no existing file, which keeps a user's own settings out of the
// results.
TGeneticCodeChoice BuiltInChoice() {
  std::vector<std::string> names, tables;
  for (int32_t i = 0; i < 4; ++i) {
    names.push_back(GetDefaultCodeTableName(i, "/nonexistent/ZCodetables.ini"));
    tables.push_back(GetDefaultCodeTable(i, "/nonexistent/ZCodetables.ini"));
  }
  return TGeneticCodeChoice(names, tables);
}

// Returns the message of the error raised by Call, or an empty string if none was. Other kinds of
// exception pass through and fail the test.
std::string ErrorOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const EZovaError& e) {
    return e.what();
  }
  return {};
}

TEST(GeneticCodeChoice, ChoosingByNameAndHighlighting) {
  TGeneticCodeChoice choice = BuiltInChoice();
  EXPECT_EQ(choice.CheckedIndex(), 0);
  EXPECT_EQ(choice.GetCodeTableName(), "Standard");
  EXPECT_EQ(choice.GetCodeTable(), GetStandardGeneticCode());
  // The look-up ignores case and takes blanks for underscores, but the stored spelling is what
  // comes back.
  choice.SetCodeTableName("vertebrate mitochondrial");
  EXPECT_EQ(choice.GetCodeTableName(), "Vertebrate_Mitochondrial");
  choice.Highlight(2);
  // Highlighting a row is separate from checking it, and the chosen table is the checked one.
  EXPECT_EQ(choice.GetCodeTableName(), "Vertebrate_Mitochondrial");
  EXPECT_EQ(ErrorOf([&] { choice.SetCodeTableName("Martian"); }), "Code Table : Martian was not found.");
  EXPECT_EQ(choice.CheckedIndex(), 1);
}

TEST(GeneticCodeChoice, AddEditAndDeleteKeepNamesUniqueAndTheChoice) {
  TGeneticCodeChoice choice = BuiltInChoice();
  choice.SetCheckedBox(2);
  EXPECT_EQ(ErrorOf([&] { choice.AddTable("standard", GetStandardGeneticCode()); }),
            "Error: Duplicate name - standard . Try again!");
  EXPECT_EQ(choice.Count(), 4);
  choice.AddTable("Mine", GetStandardGeneticCode());
  // The new table goes to the end and is highlighted, while the checked row stays at 2.
  EXPECT_EQ(choice.Highlighted(), 4);
  EXPECT_EQ(choice.CheckedIndex(), 2);
  // A table may take its own name in another case, since its own row is not counted as a
  // duplicate.
  choice.EditTable(4, "MINE", GetVertebrateMtGeneticCode());
  EXPECT_EQ(choice.Name(4), "MINE");
  EXPECT_EQ(ErrorOf([&] { choice.EditTable(4, "Standard", GetStandardGeneticCode()); }),
            "Error: Duplicate name - Standard . Try again!");
  // The checked table cannot be deleted; another has to be checked first.
  EXPECT_EQ(ErrorOf([&] { choice.DeleteTable(2); }), MsgSelectAnotherCodeTable);
  const std::string chosen = choice.GetCodeTableName();
  choice.DeleteTable(0);
  EXPECT_EQ(choice.GetCodeTableName(), chosen);
  // Deleting row 0 shifts the rest up, so the checked index drops from 2 to 1 to stay on the same
  // table.
  EXPECT_EQ(choice.CheckedIndex(), 1);
  EXPECT_EQ(choice.CommandRow(), 1);
  TGeneticCodeChoice single({"Only"}, {GetStandardGeneticCode()});
  EXPECT_EQ(ErrorOf([&] { single.DeleteTable(0); }), MsgCannotDeleteAllCodeTables);
}

TEST(GeneticCodeChoice, CodonChartOfTheStandardCode) {
  const std::vector<std::string> lines = BuiltInChoice().CodonChartLines(0);
  // One title, one border, and four blocks of four codon rows with a closing border: 1 + 1 + 4 * 5
  // = 22.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "Code Table: Standard");
  EXPECT_EQ(lines[1], " +----------+----------+----------+----------+");
  EXPECT_EQ(lines[2], " | UUU  Phe | UCU  Ser | UAU  Tyr | UGU  Cys | ");
  // First base G, third base A.
  EXPECT_EQ(lines[2 + 3 * 5 + 2], " | GUA  Val | GCA  Ala | GAA  Glu | GGA  Gly | ");
  EXPECT_EQ(lines[21], lines[1]);
}

TEST(GeneticCodeChoice, SynonymousSitesEqualBiopythonsNeiGojoboriCounts) {
  TGeneticCodeChoice choice = BuiltInChoice();
  // Maps the table numbers used in the fixture to rows of the choice. A number not listed here
  // makes at() throw.
  const std::map<std::string, int32_t> builtIn = {{"1", 0}, {"2", 1}, {"3", 2}, {"5", 3}};
  std::map<int32_t, std::vector<std::string>> linesOf;
  int checked = 0;
  for (const auto& row : ReadTsvFixture("explorers/sde_ng86_sites.tsv")) {
    const int32_t table = builtIn.at(row[0]);
    if (!linesOf.count(table)) linesOf[table] = choice.SynSitesLines(table);
    const std::vector<std::string>& lines = linesOf[table];
    // Two heading lines, seven more before the codons, 64 codon lines and one closing line.
    ASSERT_EQ(lines.size(), 2u + 7u + 64u + 1u);
    EXPECT_EQ(lines[1], "Method:     Nei-Gojobori (1986) methodology");
    // Codon lines begin with the codon; S is the first number after ")".
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& L) { return L.rfind(row[1], 0) == 0; });
    ASSERT_NE(it, lines.end()) << row[1];
    const double s = std::stod(it->substr(it->find(')') + 1));
    EXPECT_NEAR(s, std::stod(row[2]), 5e-4) << row[0] << " " << row[1];
    ++checked;
  }
  // Guards against a fixture that is empty or cut short, with which the loop would pass without
  // checking much.
  EXPECT_GT(checked, 150);
}

TEST(GeneticCodeEditor, ListsMapToTableLetters) {
  EXPECT_EQ(CodeEditorEntries().size(), 21u);
  EXPECT_EQ(CodeEditorEntries()[0], "***");
  EXPECT_EQ(CodeEditorEntries()[2], "Arg");
  // The list has the stop entry at 0 and then the twenty amino acids by their three-letter names,
  // so Ala is 1, Arg 2 and Val 20.
  EXPECT_EQ(IndexToAminoChar(2), 'R');
  EXPECT_EQ(IndexToAminoChar(0), '*');
  // No selection and an unknown letter both fall back to the stop entry.
  EXPECT_EQ(IndexToAminoChar(-1), '*');
  EXPECT_EQ(AminoCharToIndex('V'), 20);
  EXPECT_EQ(AminoCharToIndex('X'), 0);
  // Rows by first and third base, columns by the second.
  EXPECT_EQ(CodeEditorListNumber(0, 1, 0), 2);
  EXPECT_EQ(CodeEditorListNumber(3, 3, 3), 64);
  const std::string standard = GetStandardGeneticCode();
  EXPECT_EQ(CodeTableFromSelection(CodeEditorSelection(standard)), standard);
  std::string withX = standard;
  withX[0] = 'X';
  EXPECT_EQ(CodeTableFromSelection(CodeEditorSelection(withX))[0], '*');
  // A table of the wrong length is not read in part; all 64 codons become stops.
  EXPECT_EQ(CodeTableFromSelection(CodeEditorSelection("short")), std::string(64, '*'));
  EXPECT_EQ(CleanCodeTableName(std::string(50, 'a')), std::string(40, 'a'));
  // The ends are trimmed, the hyphen turns into a blank and runs of blanks shrink to one.
  EXPECT_EQ(CleanCodeTableName("  my   code-2 "), "my code 2");
  EXPECT_EQ(CleanCodeTableName("!?*"), "");
}

}  // namespace
}  // namespace zova::test

namespace zova::test {
namespace {

TEST(GeneticCodeOutput, ChartAndSitesGoWhereTheKindSays) {
  TRecordingResultDisplay pages;
  const TGeneticCodeChoice choice = BuiltInChoice();
  // The plain text kind goes to the recorded pages and needs no file name, whereas the saving
  // kinds below write to the given path.
  choice.ViewSelectedCode(0, EXtext, "");
  choice.StatsSelectedCode(1, EXtext, "");
  ASSERT_EQ(pages.TextPages.size(), 2u);
  EXPECT_EQ(pages.TextPages[0].Title, "Code Table: Standard");
  EXPECT_EQ(pages.TextPages[0].Lines.size(), 22u);
  EXPECT_EQ(pages.TextPages[1].Title, "Syn/Nonsyn sites");
  EXPECT_EQ(pages.TextPages[1].Lines[0], "Code Table: Vertebrate_Mitochondrial");
  TTempDir dir;
  choice.ViewSelectedCode(0, EXtextSave, dir / "chart.txt");
  std::ifstream in(dir / "chart.txt");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "Code Table: Standard");
  choice.StatsSelectedCode(0, EXexcelXmlSave, dir / "sites.xlsx");
  EXPECT_GT(std::filesystem::file_size(dir / "sites.xlsx"), 1000u);
  // Exactly the two requested files are there, so no temporary file is left behind.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"chart.txt", "sites.xlsx"}));
  // The count is still two, which shows that saving to a file does not open a page as well.
  EXPECT_EQ(pages.TextPages.size(), 2u);
}

}  // namespace
}  // namespace zova::test
