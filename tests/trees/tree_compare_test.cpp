/*
 * Tests how branches are matched to split strings, whether two trees share a topology, and how far
 * apart they are by the Robinson-Foulds count. A tree first builds one split per branch, after
 * which it can find the branch for a partition string or export the splits. The identity and
 * distance tests work on pairs of trees and ignore where each is rooted. Distances are finally
 * compared with phangorn's on fixture trees.
 */
#include "trees/tree_compare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "scratch_dir.h"
#include "split_test_helpers.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using testing::Five;
using testing::FiveNNI;
using testing::FiveRootedOnTaxon;
using testing::MakeTree;

std::string TempFile(const std::string& Name) { return (test::ScratchDir() / ("zova_tb_" + Name)).string(); }

// Clade 1 is {0, 2} and clade 2 is {1, 3}. A string matches when each clade has one uniform digit
// and the two digits differ: 1000 breaks up clade 1, and 0000 does not separate the clades.
TEST(TTreeSplitTest, MatchesEitherOrientation) {
  TTreeSplit s;
  s.AddToClade1(0);
  s.AddToClade1(2);
  s.AddToClade2(1);
  s.AddToClade2(3);
  EXPECT_TRUE(s.Matches("1010"));
  EXPECT_TRUE(s.Matches("0101"));
  EXPECT_FALSE(s.Matches("0110"));
  EXPECT_FALSE(s.Matches("1000"));
  EXPECT_FALSE(s.Matches("0000"));
  try {
    s.Matches("0121");
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "invalid partition string - 0121");
  }
  try {
    s.Matches("");
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "invalid call to TTreeSplit.Matches - cannot use an empty string");
  }
}

TEST(TTreeSplitTest, TreeSplitsFindTheBranchOfAPartition) {
  auto t = Five();
  try {
    t->IndexForPartition("11100", 0);
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "tree splits not initialized");
  }
  // IndexForPartition throws until this has run. Five taxa give 2 * 5 - 2 = 8 branches, tips
  // included, indexed by the node at their lower end.
  t->InitTreeSplits();
  ASSERT_EQ(t->TreeSplits.size(), 8u);
  const TTreeSplit& s6 = *t->TreeSplits[6];
  EXPECT_EQ(s6.ancestor, 7);
  EXPECT_TRUE(s6.isDes2);
  EXPECT_EQ(s6.clade1.ToCsvString(), "3,4,");
  EXPECT_EQ(s6.clade2.ToCsvString(), "0,1,2,");
  EXPECT_EQ(s6.DebugStrings(), "       6    False          7      False       True clade1: 3,4, clade2: 0,1,2,");
  EXPECT_TRUE(t->TreeSplits[2]->isOtu);
  EXPECT_EQ(t->IndexForPartition("11100", 0), 6);
  // The two root branches share one edge: the search starts at StartIndex.
  EXPECT_EQ(t->IndexForPartition("11000", 0), 5);
  EXPECT_EQ(t->IndexForPartition("11000", 7), 7);
  EXPECT_EQ(t->IndexForPartition("10100", 0), -1);

  const std::string File = TempFile("splits.txt");
  // Export appends, so a leftover file would spoil the line count. One export writes nine lines,
  // one more than the eight branches, and two exports give 18.
  std::filesystem::remove(File);
  EXPECT_TRUE(t->ExportSplitsToFile(File));
  EXPECT_TRUE(t->ExportSplitsToFile(File));  // appends
  std::ifstream In(File);
  int Lines = 0;
  for (std::string l; std::getline(In, l);) ++Lines;
  EXPECT_EQ(Lines, 2 * 9);
  std::filesystem::remove(File);
}

TEST(TTreeSplitTest, BootstrapValuesBySplit) {
  auto t = Five();
  t->SetStats(5, 50);
  t->SetStats(6, 100);
  t->SetStats(7, 50);
  const std::string File = TempFile("boot.csv");
  // Values are divided by the 100 passed in, so 50 becomes 0.5. Node 7 repeats the edge of node 5,
  // and its row carries a question mark in place of the split.
  ASSERT_TRUE(t->BootstrapValsToCsvFile(File, 100, false));
  std::ifstream In(File);
  std::vector<std::string> Lines;
  for (std::string l; std::getline(In, l);) Lines.push_back(l);
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0], "partition,value");
  EXPECT_EQ(Lines[1], "{ 11000 },5.000e-01,");
  EXPECT_EQ(Lines[2], "{ 11100 },1.000e+00,");
  EXPECT_EQ(Lines[3], "{ ? },5.000e-01");
  std::filesystem::remove(File);
}

TEST(TIdenticalTreeDataTestTest, RootingDoesNotMatter) {
  TIdenticalTreeDataTest Test(5);
  auto a = Five();
  EXPECT_TRUE(Test.TreesAreIdentical(*a, *FiveRootedOnTaxon()));
  EXPECT_FALSE(Test.TreesAreIdentical(*a, *FiveNNI()));
  EXPECT_TRUE(Test.TreesAreIdentical(*FiveNNI(), *FiveNNI()));
  EXPECT_FALSE(Test.TreesAreIdentical(*a, *MakeTree(4, {{0, 1}, {2, 3}, {4, 5}})));
  // The callers' trees are not changed.
  EXPECT_FALSE(a->isStats() && a->GetStats(5) != 0.0);
  a->SetStats(5, 40);
  a->SetStats(6, 60.4);
  a->SetStats(0, 1000);  // a tip: not counted
  // Only the internal nodes count: 40 + 60.4 comes back as the whole number 100, and the 1000 on
  // taxon 0 is left out.
  EXPECT_EQ(Test.TotalFrequency(*a), 100);
}

TEST(TRobinsonFouldsMetricTest, SmallCases) {
  TRobinsonFouldsMetric Rf, Half(true);
  EXPECT_DOUBLE_EQ(Rf.Compute_RF_Distance(*Five(), *FiveRootedOnTaxon()), 0.0);
  // Each tree has one split that the other lacks, 01|234 and 02|134, which makes 2; the instance
  // built with true reports half of that.
  EXPECT_DOUBLE_EQ(Rf.Compute_RF_Distance(*Five(), *FiveNNI()), 2.0);
  EXPECT_DOUBLE_EQ(Half.Compute_RF_Distance(*Five(), *FiveNNI()), 1.0);
  auto a3 = MakeTree(3, {{0, 1}, {3, 2}});
  auto b3 = MakeTree(3, {{1, 2}, {0, 3}});
  EXPECT_DOUBLE_EQ(Rf.Compute_RF_Distance(*a3, *b3), 0.0);
  // Different taxon counts share no split: 2 + 1.
  EXPECT_DOUBLE_EQ(Rf.Compute_RF_Distance(*Five(), *MakeTree(4, {{0, 1}, {2, 3}, {4, 5}})), 3.0);
  auto Broken = MakeTree(5, {{0, 1}, {3, 4}, {2, 2}, {5, 7}});
  EXPECT_THROW(Rf.Compute_RF_Distance(*Five(), *Broken), EZovaError);

  const auto A = TRobinsonFouldsMetric::GetPartitionsForTree(*Five());
  const auto B = TRobinsonFouldsMetric::GetPartitionsForTree(*FiveNNI());
  EXPECT_EQ(A.size(), 2u);
  // The function counts entries of the second list that are absent from the first, so swapping the
  // arguments matters. A full distance needs the sum of both directions.
  EXPECT_EQ(TRobinsonFouldsMetric::CountPartitionsNotInListA(A, B), 1);
  EXPECT_EQ(TRobinsonFouldsMetric::CountPartitionsNotInListA({}, B), 2);
  EXPECT_EQ(TRobinsonFouldsMetric::CountPartitionsNotInListA(A, {}), 0);
}

// Distances agree with phangorn's RF.dist on trees written by ape.
class RFFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(RFFixture, MatchesPhangorn) {
  const std::string Tag = GetParam();
  auto Trees = testing::ReadTrees(testing::ReadFixture("splits_trees_" + Tag + ".nwk"));
  std::istringstream In(testing::ReadFixture("splits_rf_" + Tag + ".txt"));
  TRobinsonFouldsMetric Rf;
  int Pairs = 0;
  for (int i, j; In >> i >> j;) {
    double d;
    In >> d;
    const TTreeData& a = *Trees->Items(i);
    const TTreeData& b = *Trees->Items(j);
    // An ASSERT ends the test at the first wrong pair, and the indices printed identify the two
    // trees.
    ASSERT_DOUBLE_EQ(Rf.Compute_RF_Distance(a, b), d) << i << " " << j;
    if (Pairs % 97 == 0) {
      // The split-list route gives the same count.
      const auto A = TRobinsonFouldsMetric::GetPartitionsForTree(a);
      const auto B = TRobinsonFouldsMetric::GetPartitionsForTree(b);
      EXPECT_DOUBLE_EQ(TRobinsonFouldsMetric::CountPartitionsNotInListA(A, B) +
                           TRobinsonFouldsMetric::CountPartitionsNotInListA(B, A),
                       d);
    }
    ++Pairs;
  }
  const int T = Trees->NoOfTrees();
  // The read loop also ends on malformed input, so the number of pairs is checked: ten trees, for
  // example, must give 10 * 9 / 2 = 45.
  EXPECT_EQ(Pairs, T * (T - 1) / 2);
}

INSTANTIATE_TEST_SUITE_P(ApeTrees, RFFixture, ::testing::Values("a", "b", "c"));

}  // namespace
}  // namespace zova
