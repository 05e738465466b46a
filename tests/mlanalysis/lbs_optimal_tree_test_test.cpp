// The table of candidate trees of little-bootstrap replicates.
#include "mlanalysis/lbs_optimal_tree_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/errors.h"
#include "scratch_dir.h"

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
  test::TTempDir Dir;
  const std::string File = Dir / "best_trees.txt";
  ASSERT_TRUE(BestTreesToFile({&I}, File));
  ASSERT_TRUE(BestTreesToFile({&I}, File));  // appends a second header and the lines
  const std::string Header = TLbsCandidateTreeInfo::InfoHeaderString() + "\n";
  const std::string Line = I.GetInfoString() + "\n";
  EXPECT_EQ(ReadAll(File), Header + Line + Header + Line);
  // The whole-table writers replace what was there.
  TLbsOptimalTreeTest Table(2, 3);
  Table.Add(T, 0, 1, 2, false, -10.5);
  ASSERT_TRUE(Table.InfoToFile(File));
  // Upsample number 2 + 1 x 2: the stride is the number of subsamples.
  EXPECT_EQ(ReadAll(File), Header + "-10.50                     1        2            3        4    False\n");
  ASSERT_TRUE(ArrayOfInfoListToFile({{&I}, {}, {&I}}, File));
  EXPECT_EQ(ReadAll(File), Header + Line + Line);
  EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"best_trees.txt"});
}

// A write that fails (a full disk) is an error naming the file and why, not
// a success.
TEST(LbsOptimalTreeTest, AFailedWriteRaisesInsteadOfAnsweringTrue) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TTreeData T(4, true, false, false);
  TLbsCandidateTreeInfo I(T, 0, 1, 2, -10.5, 7);
  TLbsOptimalTreeTest Table(2, 3);
  Table.Add(T, 0, 1, 2, false, -10.5);
  const std::vector<std::pair<const char*, std::function<bool()>>> Writers = {
      {"InfoToFile", [&] { return Table.InfoToFile("/dev/full"); }},
      {"BestTreesToFile", [&] { return BestTreesToFile({&I}, "/dev/full"); }},
      {"ArrayOfInfoListToFile", [&] { return ArrayOfInfoListToFile({{&I}}, "/dev/full"); }},
  };
  for (const auto& [Name, Write] : Writers) {
    SCOPED_TRACE(Name);
    try {
      Write();
      ADD_FAILURE() << "the write to a full disk was answered as done";
    } catch (const EFileError& E) {
      EXPECT_EQ(std::string(E.what()), "Unable to write /dev/full: No space left on device");
    }
    // The device is still one: nothing was put in its place.
    EXPECT_FALSE(std::filesystem::is_regular_file("/dev/full"));
  }
}

}  // namespace
}  // namespace zova
