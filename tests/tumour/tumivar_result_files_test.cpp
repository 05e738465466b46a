// Result files of a clone analysis read back: trees renamed and rooted on the
// normal sample, frequency tables and their p-values (a bad file changes
// nothing), clone sequences, and the texts the user sees on failure.

#include <gtest/gtest.h>

#include <fstream>

#include "common/errors.h"
#include "scratch_dir.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "tumour/clone_frequencies.h"
#include "tumour/tumivar_result_files.h"
#include "tumour/tumivar_window_rules.h"

namespace zova {
namespace {

// Checks what the readers return for small text files that each test writes into the fixture's
// scratch directory. ReadCloneTrees reports trouble in the Failure text of its result, while the
// table and sequence readers throw. The frequency table has to be read first, because
// ReadClonePValues writes into that same list and matches its rows by tumour name.
class TumivarResultFiles : public ::testing::Test {
 protected:
  std::string Write(const std::string& Name, const std::string& Text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader opens it.
    std::ofstream(FDir / Name, std::ios::binary) << Text;
    return FDir / Name;
  }
  test::TTempDir FDir;
};

TEST_F(TumivarResultFiles, CloneTreesAreRootedOnTheNormalSample) {
  const auto file = ReadCloneTrees(Write("trees.nwk", "((Clone1,Clone2),(hg19,Clone3));\n(Clone1,(Clone2,(Clone3,hg19)));\n"));
  ASSERT_NE(file.Trees, nullptr) << file.Failure;
  const TTreeList& trees = *file.Trees;
  ASSERT_EQ(trees.NoOfTrees(), 2);
  // Stays -1 when no OTU is called "Normal", so the assertion after the loop stops the test before
  // the index is used. Both inputs say hg19, so a match also proves the renaming.
  int32_t normal = -1;
  for (int32_t i = 0; i < trees.NoOfOTUs(); ++i)
    if (trees.GetOTUName(i) == "Normal") normal = i;
  ASSERT_GE(normal, 0);
  EXPECT_TRUE(trees.IsOutgroupMember("Normal"));
  EXPECT_TRUE(trees.isRooted());
  for (int32_t t = 0; t < 2; ++t) {
    // A rooted binary tree of 4 leaves has 3 internal nodes, numbered 0 to 2 here, and index 4 - 2
    // = 2 is taken as the root. In both inputs hg19 is paired with Clone3 below the root, so this
    // holds only after rerooting.
    const TNodeData root = trees[t]->GetNode(trees.NoOfOTUs() - 2);
    EXPECT_TRUE(root.des1 == normal || root.des2 == normal) << "tree " << t;
  }
}

TEST_F(TumivarResultFiles, CloneTreeFailuresReadAsTheUserSeesThem) {
  EXPECT_EQ(ReadCloneTrees(FDir / "none.nwk").Failure, "Oh no! The specified newick file does not exist");
  const auto bad = ReadCloneTrees(Write("bad.nwk", "((a,b),(c;\n"));
  EXPECT_EQ(bad.Trees, nullptr);
  // rfind from position 0 can match only at the start, so this is a prefix test. The next two
  // checks want a reason after that heading and no line end behind it.
  EXPECT_EQ(bad.Failure.rfind("Oh no! Failed to load the newick tree.\n", 0), 0u) << bad.Failure;
  EXPECT_GT(bad.Failure.size(), std::string("Oh no! Failed to load the newick tree.\n").size());
  EXPECT_NE(bad.Failure.back(), '\n');
}

TEST_F(TumivarResultFiles, PValuesThatFailLeaveTheTableAsItWas) {
  auto list = ReadCloneFrequencies(Write("f.txt", "Tumor C1 C2\nT1 0.6 0.4\nT2 0 1\n"));
  ASSERT_EQ(list->Count(), 2);
  EXPECT_DOUBLE_EQ(list->GetCloneFrequency(0, 0), 0.6);
  // The second row is bad after the first was written: nothing may stay.
  EXPECT_THROW(ReadClonePValues(Write("p_bad.txt", "Tumor C1 C2\nT1 0.01 0.02\nT9 0.1 0.2\n"), *list), EZovaError);
  // T1 came before the bad T9 row, so a reader that stored values row by row would have left
  // "0.010" here.
  EXPECT_EQ(list->GetItem(0)->GetCloneFrequency(0).PValue, "");
  ReadClonePValues(Write("p.txt", "Tumor C1 C2\nT1 0.01 0.02\nT2 0.5 NA\n"), *list);
  EXPECT_EQ(list->GetItem(0)->GetCloneFrequency(0).PValue, "0.010");
  EXPECT_EQ(list->GetItem(1)->GetCloneFrequency(1).PValue, "NA");
  EXPECT_DOUBLE_EQ(list->GetCloneFrequency(1, 1), 1.0);
  // The window's cells show them beside the frequencies.
  EXPECT_EQ(CloneFrequencyCellText(*list->GetItem(0), 0), "0.60000 (p = 0.010)");
  TTumorCloneFrequencies plain;
  plain.SetNumClones(1);
  // With an empty p-value the cell shows the frequency alone, without the bracketed part.
  plain.SetCloneFrequency(0, {"C1", 0.25, ""});
  EXPECT_EQ(CloneFrequencyCellText(plain, 0), "0.25000");
  try {
    ReadCloneFrequencies(Write("f_bad.txt", "Sample C1\n"));
    FAIL();
  } catch (const EZovaError& e) {
    // The parsers end their messages with a line feed; the exception text carries none.
    EXPECT_STREQ(e.what(), "Invalid header. Expected 'Tumor' but found Sample");
  }
}

TEST_F(TumivarResultFiles, CloneSequencesCallTheFirstHg19Normal) {
  // The name is matched without regard to case, so "#HG19" becomes "#Normal". The later "#hg19"
  // keeps its name, which leaves just one normal sequence.
  const auto lines = ReadCloneSequences(Write("s.zov", "#zova\n#HG19\nAAAA\n#Clone1\nTTAA\n#hg19\n"));
  EXPECT_EQ(lines, (std::vector<std::string>{"#zova", "#Normal", "AAAA", "#Clone1", "TTAA", "#hg19"}));
  EXPECT_THROW(ReadCloneSequences(FDir / "none.zov"), std::exception);
}

}  // namespace
}  // namespace zova
