// The table of candidate trees of little-bootstrap replicates.
#include "mlanalysis/lbs_optimal_tree_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"

namespace zova {
namespace {

std::string ReadAll(const std::string& f) {
  std::ifstream In(f);
  std::stringstream s;
  s << In.rdbuf();
  return s.str();
}

TEST(LbsOptimalTreeTest, CellsBestTreesAndDuplicates) {
  TTreeData T(4, true, false, false);
  TLbsOptimalTreeTest Table(2, 3);  // 2 subsamples, 3 replicates
  TLbsCandidateTreeInfo* Own = Table.Add(T, 2, 1, 2, false, -20.0);
  Table.Add(T, 0, 1, 2, true, -20.0);  // ties with the replicate's own tree
  EXPECT_EQ(Table.BestTreeForReplicate(1, 2), Own);
  TLbsCandidateTreeInfo* Better = Table.Add(T, 1, 1, 2, false, -19.5);
  EXPECT_EQ(Table.BestTreeForReplicate(1, 2), Better);
  EXPECT_EQ(Table.BestTreeForReplicate(0, 0), nullptr);
  try {
    Table.Add(T, 2, 1, 2, false, -1.0);
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "duplicate TLbsCandidateTreeInfo");
  }
  EXPECT_EQ(Table.LogLikelihood(2, 1, 2), -20.0L);
  EXPECT_EQ(Table.LogLikelihood(0, 0, 0), 0.0L);
  Table.Reset(1, 1);
  EXPECT_FALSE(Table.HasTreeInfo(0, 0, 0));
  EXPECT_EQ(BestTreeInList({}), nullptr);
}

TEST(LbsOptimalTreeTest, TextLinesAndFiles) {
  TTreeData T(4, true, false, false);
  TLbsCandidateTreeInfo I(T, 0, 1, 2, -10.5, 7);
  EXPECT_EQ(TLbsCandidateTreeInfo::InfoHeaderString(),
            "log(L)             sourceRep   sample    targetRep upsample   isCopy");
  EXPECT_EQ(I.GetInfoString(), "-10.50                     1        2            3        7    False");
  const std::string File = (std::filesystem::temp_directory_path() / "zova_lbs_best_trees.txt").string();
  std::filesystem::remove(File);
  ASSERT_TRUE(BestTreesToFile({&I}, File));
  ASSERT_TRUE(BestTreesToFile({&I}, File));  // appends a second header and the lines
  const std::string Text = ReadAll(File);
  EXPECT_EQ(Text, TLbsCandidateTreeInfo::InfoHeaderString() + "\n" + I.GetInfoString() + "\n" +
                      TLbsCandidateTreeInfo::InfoHeaderString() + "\n" + I.GetInfoString() + "\n");
  std::filesystem::remove(File);
}

}  // namespace
}  // namespace zova
