/*
 * Checks the exact text that the diagnostic dump functions write, including column widths,
 * separators and line ends. Each test writes into a temporary directory of its own and reads the
 * file back as raw bytes, or looks at the returned list. The fixture also records dialogs, so a
 * failed write can be checked both by its false result and by the message shown.
 */
#include "common/diagnostic_dumps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/errors.h"
#include "common/string_list.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

class DiagnosticDumps : public ::testing::Test {
 protected:
  // Gives a path inside the fixture's temporary directory; the file need not exist yet.
  std::string File(const std::string& Name) const { return FDir / Name; }
  static std::string Read(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TScopedRecordingDialogs Dialogs;

 private:
  test::TTempDir FDir;
};

TEST_F(DiagnosticDumps, ArraysOfNumbers) {
  EXPECT_TRUE(ArrayOfDoubleToFile(std::vector<double>{1, 2.5}, File("d.txt")));
  // The comma follows every value, the last one included.
  EXPECT_EQ(Read(File("d.txt")), "1.0000,2.5000,\n");

  EXPECT_TRUE(DebugArrayOfExtToFile(std::vector<long double>{0.5L, -2}, File("e.txt")));
  // The first line numbers the columns from 1; numbers and values are both right-aligned to 12
  // characters.
  EXPECT_EQ(Read(File("e.txt")), "           1           2\n  0.50000000 -2.00000000\n");
  // An empty array still succeeds and leaves one empty line, whereas OneDArrayOfExtendedToFile
  // below returns false for it.
  EXPECT_TRUE(DebugArrayOfExtToFile({}, File("e0.txt")));
  EXPECT_EQ(Read(File("e0.txt")), "\n");

  EXPECT_TRUE(OneDArrayOfExtendedToFile(std::vector<long double>{3.14159L}, File("o.txt"), "pi"));
  EXPECT_EQ(Read(File("o.txt")), "pi\n  3.1416\n");
  EXPECT_FALSE(OneDArrayOfExtendedToFile({}, File("o0.txt"), "none"));

  const int32_t raw[] = {7, -1, 42};
  // A bare pointer carries no length, so the count decides: 2 leaves out the 42.
  EXPECT_TRUE(PArrayOfIntToFile(raw, File("p.txt"), 2));
  EXPECT_EQ(Read(File("p.txt")), "7\n-1\n");
  EXPECT_TRUE(DumpIntArrayToFile(std::vector<int32_t>{1, 2}, File("i.txt")));
  EXPECT_EQ(Read(File("i.txt")), "1\n2\n");
  EXPECT_EQ(ArrayOfIntToList(std::vector<int32_t>{5})->Text(), "5\n");
}

TEST_F(DiagnosticDumps, TwoDimensionalLists) {
  // Rows may differ in length. Each line starts with the row number from 1, then its values after
  // tabs.
  auto ext = TwoDArrayOfExtendedToList({{1, 0.5L}, {2}}, "title");
  EXPECT_EQ(ext->Text(), "title\n1\t1.00000000\t0.50000000\n2\t2.00000000\n");
  auto ints = TwoDArrayOfIntToList({{3, 14}}, "t");
  EXPECT_EQ(ints->Text(), "t\n1\t   3\t  14\n");
  // With no rows even the title is left out.
  EXPECT_EQ(TwoDArrayOfExtendedToList({}, "title")->Count(), 0);
  EXPECT_EQ(TwoDArrayOfIntToList({}, "title")->Count(), 0);
  EXPECT_TRUE(TwoDArrayOfIntToFile({{1}}, File("t.txt"), "x"));
  EXPECT_EQ(Read(File("t.txt")), "x\n1\t   1\n");
}

TEST_F(DiagnosticDumps, NodesStateAndAppendedLines) {
  const TNodeData nodes[] = {{3, 4}};
  EXPECT_TRUE(DumpPArrayOfNodeData(nodes, 1, File("n.txt")));
  EXPECT_EQ(Read(File("n.txt")), "    Des1     Des2\n       3        4\n");

  EXPECT_TRUE(WriteDebugStringToFile("first", File("w.txt")));
  // The second call adds to the file instead of replacing it.
  EXPECT_TRUE(WriteDebugStringToFile("second", File("w.txt")));
  EXPECT_EQ(Read(File("w.txt")), "first\nsecond\n");

  TStringList state{"a=1", "longer=two"};
  EXPECT_TRUE(DumpStateToFile(state, File("s.txt"), false, "Header"));
  // The false flag appends to what the first call wrote, and a header of just a blank adds no
  // header line. Values line up three characters past the longest name: 6 + 3 for "longer".
  EXPECT_TRUE(DumpStateToFile(state, File("s.txt"), false, " "));
  EXPECT_EQ(Read(File("s.txt")), "Header\na        1\nlonger   two\na        1\nlonger   two\n");
  // With true the earlier content is replaced.
  EXPECT_TRUE(DumpStateToFile(state, File("s.txt"), true, ""));
  EXPECT_EQ(Read(File("s.txt")), "a        1\nlonger   two\n");
}

TEST_F(DiagnosticDumps, SiteComposition) {
  // Case is ignored, u counts as T and N as ?. The second sequence is one site short, so site 5
  // counts two gaps and puts the absent character under "other". Each row therefore adds up to 3,
  // the number of sequences.
  TStringList seqs{"AuN?-", "tcrx", "GCYQ-"};
  EXPECT_TRUE(DebugNucSiteCompositionToFile(seqs, File("c.csv")));
  const std::string expected =
      ",site: ,A,T,C,G,R,Y,M,K,S,W,H,B,V,D,-,?,other\n"
      "1: ,1,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
      "2: ,0,1,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
      "3: ,0,0,0,0,1,1,0,0,0,0,0,0,0,0,0,1,0\n"
      "4: ,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,2\n"
      "5: ,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,0,1\n";
  EXPECT_EQ(Read(File("c.csv")), expected);
  EXPECT_FALSE(DebugNucSiteCompositionToFile(TStringList{""}, File("c0.csv")));
  EXPECT_FALSE(DebugNucSiteCompositionToFile(TStringList{}, File("c0.csv")));
}

TEST_F(DiagnosticDumps, LowCoverageSitesLeftOutOfFasta) {
  // Site 2 has coverage 1, below the minimum of 2, so it is dropped from both sequences: ACGT
  // becomes AGT and AC-T becomes A-T.
  EXPECT_TRUE(DebugRemoveLowCoverageSitesAndWriteToFasta(TStringList{"ACGT", "AC-T"}, TStringList{"a", "b"},
                                                         std::vector<int32_t>{2, 1, 2, 2}, 2, File("f.fas")));
  EXPECT_EQ(Read(File("f.fas")), ">a\nAGT\n>b\nA-T\n");
  EXPECT_THROW(DebugRemoveLowCoverageSitesAndWriteToFasta(TStringList{"A"}, TStringList{}, {}, 1, File("x")),
               EZovaError);
  try {
    DebugRemoveLowCoverageSitesAndWriteToFasta(TStringList{}, TStringList{}, {}, 1, File("x"));
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "no data available");
  }
}

TEST_F(DiagnosticDumps, FailuresAreShownAndReported) {
  // The parent directories do not exist, so opening the file for writing fails.
  const std::string nowhere = File("missing/dir/x.txt");
  EXPECT_FALSE(OneDArrayOfExtendedToFile(std::vector<long double>{1}, nowhere, "t"));
  EXPECT_FALSE(WriteDebugStringToFile("x", nowhere));
  EXPECT_FALSE(ArrayOfIntToFile(std::vector<int32_t>{1}, nowhere));
  const auto shown = Dialogs.Shown();
  // One dialog per failed call, in call order. The assertion stops the test here if any is absent,
  // before the elements are indexed.
  ASSERT_EQ(shown.size(), 3u);
  // A result of 0 from rfind with start 0 means the message begins with this text; what follows it
  // is left open.
  EXPECT_EQ(shown[0].Msg.rfind("Failed to export array of double", 0), 0u);
  EXPECT_EQ(shown[1].Msg.rfind("The diagnostic file could not be written: ", 0), 0u);
  EXPECT_EQ(shown[1].Msg.find("EInOutError"), std::string::npos);  // no class name
  EXPECT_EQ(shown[2].Msg.rfind("Failed to export array of integer: ", 0), 0u);
}

}  // namespace
}  // namespace zova
