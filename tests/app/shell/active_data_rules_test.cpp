/*
 * Checks the rules that turn facts about the active data into words, questions, filter entries and
 * headings, and the clean-up of numbered result files. Most checks pass plain values in and
 * compare the returned text or number, so no window or loaded data set is needed. The clean-up
 * test alone touches the disk, in a scratch directory it makes and removes itself. The expected
 * strings are compared exactly, so a change of wording in the rules must be made here too.
 */
#include "app/shell/active_data_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir.h"

namespace zova {
namespace {

TEST(ActiveDataRules, DataTypeWords) {
  // The braces fill the facts by position: sequence data, distance data, then the nucleotide,
  // amino-acid and codon flags. In the coding row the amino-acid flag is false, yet amino-acid
  // data are expected, because the codon flag alone implies them.
  const struct {
    TActiveDataFacts Facts;
    const char* Word;
    bool Nuc, Amino, Codon;
  } cases[] = {
      {{}, "", false, false, false},
      {{true, false, true, false, false}, "nucleotide", true, false, false},
      // Coding data count as nucleotides and as amino acids, but the word is "coding".
      {{true, false, true, false, true}, "coding", true, true, true},
      {{true, false, false, true, false}, "protein", false, true, false},
      {{false, true, false, false, false}, "distances", false, false, false},
      // Flags without a sequence data set mean nothing.
      {{false, false, true, true, true}, "", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataTypeString(c.Facts), c.Word);
    EXPECT_EQ(HasNucleotideData(c.Facts), c.Nuc) << c.Word;
    EXPECT_EQ(HasAminoAcidData(c.Facts), c.Amino) << c.Word;
    EXPECT_EQ(HasCodonData(c.Facts), c.Codon) << c.Word;
  }
}

TEST(ActiveDataRules, SaveQuestions) {
  EXPECT_TRUE(SaveSessionQuestion(false, false, "/d/a.zov", false).empty());
  // From a session file: save back, no cancel.
  const auto back = SaveSessionQuestion(true, false, "/d/a.zdsx", false);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0], "Save Data Changes?");
  EXPECT_EQ(back[3], "Discard Changes");
  // Only an exact ".zdsx" counts.
  EXPECT_EQ(SaveSessionQuestion(false, true, "/d/a.ZDSX", false).size(), 5u);
  // The last argument silences a question about the view alone, but not one about a changed
  // subset: with it true, this call still gives five strings, while the same file with only the
  // view changed gives none.
  const auto subset = SaveSessionQuestion(true, true, "/d/a.fas", true);
  ASSERT_EQ(subset.size(), 5u);
  EXPECT_EQ(subset[1],
            "Your data subset selection can be preserved by creating a session file. Would you like to create one?");
  EXPECT_EQ(subset[4], "Cancel");
  EXPECT_EQ(SaveSessionQuestion(false, true, "/d/a.fas", false)[1],
            "You can preserve your data view by creating a session file. Would you like to create one?");
  EXPECT_TRUE(SaveSessionQuestion(false, true, "/d/a.fas", true).empty());

  EXPECT_EQ(SaveQuestionSizeError(4), "");
  EXPECT_EQ(SaveQuestionSizeError(3), "expected 4 or 5 parameters in \"CheckSaveDataSession\" but got 3");
}

TEST(ActiveDataRules, OpenDialogFilter) {
  EXPECT_EQ(DataFileOpenFilter(),
            "ZOVA file|*.zov; *.zdsx|ZOVA Session file|*.zdsx; *.zov|Fasta file|*.fasta; *.fas|NEXUS file|*.nex; "
            "*.nexus; *.nexorg|PHYLIP file|*.phy; *.phylip; *.phylip2|All files|*.*");
  // Indexes count from 1 in the filter's order and ignore case. Both ZOVA entries list .zov and
  // .zdsx, so each extension must pick the entry that names it first; an unknown or absent
  // extension falls to 6, all files.
  for (const auto& [name, index] :
       {std::pair{"a.zov", 1}, std::pair{"a.zdsx", 2}, std::pair{"a.fasta", 3}, std::pair{"a.FAS", 3},
        std::pair{"a.fas", 3}, std::pair{"a.nex", 4}, std::pair{"a.NEXUS", 4}, std::pair{"a.phy", 5},
        std::pair{"a.PHYLIP", 5}, std::pair{"a.nwk", 6}, std::pair{"a", 6}})
    EXPECT_EQ(DataFileFilterIndex(name), index) << name;
  EXPECT_EQ(ReuseActiveDataQuestion("/x/y/woodmouse.fas"),
            "Would you like to use the currently active data (woodmouse.fas)?");
}

// The heading names the file the data came from, a reopened session
// included; the reader's own word for the format is no title.
TEST(ActiveDataRules, TheHeadingNamesTheFile) {
  const struct {
    const char* Title;
    const char* File;
    const char* Heading;
    bool TitleShown;
  } cases[] = {
      {"fasta file", "/d/woodmouse.zdsx", "woodmouse.zdsx", false},
      {"fasta file", "/d/woodmouse.fas", "woodmouse.fas", false},
      {"NEXUS file", "/d/primates.nex", "primates.nex", false},
      {"Three primates", "/d/open_dna.zov", "open_dna.zov", true},
      {"Concatenated alignments", "", "Concatenated alignments", true},
      {"", "/d/distances.zov", "distances.zov", false},
  };
  // The title serves as heading only when there is no file name, as for the concatenated
  // alignments.
  for (const auto& c : cases) {
    EXPECT_EQ(ActiveDataHeading(c.Title, c.File), c.Heading) << c.File;
    EXPECT_EQ(ShowsDataTitle(c.Title), c.TitleShown) << c.Title;
  }
}

TEST(ActiveDataRules, TemporaryResultsUpToTheFirstGap) {
  namespace fs = std::filesystem;
  const fs::path dir = test::ScratchDir() / ("zova_tmpresults" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const char* name : {"ZOVA-result0.xls", "ZOVA-result2.xls", "ZOVA-result0.xlsx", "ZOVA-result1.xlsx"})
    std::ofstream(dir / name) << "x";
  // Each extension is counted from 0 on its own: .xls loses number 0 and stops at the missing 1,
  // .xlsx loses 0 and 1, which makes 3.
  EXPECT_EQ(CleanUpTempResultFiles(dir.string()), 3);
  EXPECT_TRUE(fs::exists(dir / "ZOVA-result2.xls"));
  EXPECT_FALSE(fs::exists(dir / "ZOVA-result1.xlsx"));
  EXPECT_EQ(CleanUpTempResultFiles((dir / "missing").string()), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zova
