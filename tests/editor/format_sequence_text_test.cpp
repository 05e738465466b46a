#include "editor/format_sequence_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zova {
namespace {

TEST(FormatSequenceText, CommandsOnSmallSelections) {
  struct TCase {
    const char* Source;
    int32_t Mode;
    const char* Expected;
  };
  const TCase cases[] = {
      // Merge joins the lines without separators.
      {"ACGT\nTTGA\r\nCC", fsCmdMergeLines, "ACGTTTGACC"},
      // Cleaning keeps one line per line of the selection.
      {"1 ACG TAC,GT\n11\tAAA 12", fsCmdRemoveSpacesDigits, "ACGTACGT\nAAA"},
      // A space after every third residue, the last one too.
      {"ACGTAC", fsCmdSpacesEvery3, "ACG TAC "},
      // The residue count runs on across the line break.
      {"ACGT\nACGT", fsCmdSpacesEvery3, "ACG T\nAC GT"},
      {"ACGTACGTACGTA", fsCmdSpacesEvery10, "ACGTACGTAC GTA"},
      // Digits and blanks go before grouping.
      {"AC 1G2T", fsCmdSpacesEvery3, "ACG T"},
      {"AACGTU", fsCmdReverseComplement, "AACGTT"},
      {"acgtu", fsCmdReverseComplement, "aacgt"},
      // Characters that are no bases stay, in reversed position.
      {"AN-G", fsCmdReverseComplement, "C-NT"},
      // Two CR LF lines: the lines in reverse order, CR LF kept.
      {"AAC\r\nGGT", fsCmdReverseComplement, "ACC\r\nGTT"},
      // Surrounding blanks and breaks go.
      {"  \r\n ACG \n ", fsCmdMergeLines, "ACG"},
      {" \n\t ", fsCmdSpacesEvery10, ""},
      {"", fsCmdReverseComplement, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FormatSequenceText(c.Source, c.Mode), c.Expected) << c.Source << " mode " << c.Mode;
}

// Independent reference: Biopython's reverse_complement over IUPAC text
// (tests/fixtures/editor/make_revcomp_fixture.py).
TEST(FormatSequenceText, ReverseComplementAgreesWithBiopython) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/editor/revcomp_biopython.tsv");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    const std::string source = line.substr(0, tab), expected = line.substr(tab + 1);
    // The command trims the selection; the fixture's texts have no blanks at the ends.
    EXPECT_EQ(FormatSequenceText(source, fsCmdReverseComplement), expected) << source;
    ++cases;
  }
  EXPECT_GT(cases, 20);
}

}  // namespace
}  // namespace zova
