// The minimum-evolution search against ape's fastme.ols, and the contracts
// of the computer: tree values, alternative trees and last-taxon placement.
#include "distance/trees/me_search.h"

#include <gtest/gtest.h>

#include <string>

#include "distance/trees/tree_est_func.h"
#include "distance_trees/dtrees_test_support.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using namespace dtrees_test;

double SumOfLengths(const TTreeData& Tree) {
  double sum = 0;
  for (int32_t i = 0; i < Tree.NumBranches(); ++i) sum += Tree.GetBLen(i);
  return sum;
}

class MinimumEvolutionVsApe : public ::testing::TestWithParam<const char*> {};

// From the NJ start the search reaches fastme.ols's OLS tree length (with
// NNI) or a shorter one, and the tree's value is its length.
TEST_P(MinimumEvolutionVsApe, ReachesFastMELengthOrShorter) {
  TDtreesCase c = LoadCase(GetParam());
  const int32_t n = c.Names.Count();
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(n, true, false, false));
  TMETreeComputer computer(&list, &c.D);
  computer.MakeTree();
  ASSERT_EQ(1, list.NoOfTrees());
  const TTreeData& best = *list.Items(0);
  const double length = SumOfLengths(best);
  EXPECT_NEAR(length, best.Value, 1e-9 * std::max(1.0, length));
  EXPECT_LE(length, c.FastMEOLSLength + 1e-9 * c.FastMEOLSLength);
  // The lengths are the OLS lengths of the topology found.
  auto check = best.Clone();
  EXPECT_NEAR(length, FastOLSBranchLength(*check, c.D), 1e-9 * std::max(1.0, length));

  // The routine form runs the same passes.
  TTreeData routine(n, true, false, false);
  EXPECT_NEAR(length, MakeMETree(routine, c.D, false), 1e-9 * std::max(1.0, length));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MinimumEvolutionVsApe,
                         ::testing::Values("dtrees_woodmouse.txt", "dtrees_laurasiatherian.txt",
                                           "dtrees_noisy120.txt", "dtrees_additive40.txt", "dtrees_random20.txt"));

TEST(MinimumEvolution, ThreeTaxaGiveTheStarRootedOnTheLastTaxon) {
  PDistanceMatrix D(3, true);
  D[0][1] = D[1][0] = 0.3;
  D[0][2] = D[2][0] = 0.5;
  D[1][2] = D[2][1] = 0.6;
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(3, true, false, false));
  TMETreeComputer computer(&list, &D);
  computer.MakeTree();
  const TTreeData& t = *list.Items(0);
  const TSplitLengths s = SplitsOf(t);
  EXPECT_NEAR(0.1, s.at("100"), 1e-12);  // (0.3 + 0.5 - 0.6) / 2
  EXPECT_NEAR(0.2, s.at("010"), 1e-12);  // (0.3 + 0.6 - 0.5) / 2
  EXPECT_NEAR(0.4, s.at("110"), 1e-12);  // taxon 2's edge
  EXPECT_EQ(2, t.GetNode(1).des1);       // the root's first child is taxon 2
  EXPECT_EQ(0.0, t.GetBLen(2));
}

// ComputeBLens keeps the topology it is given and sets its value.
TEST(MinimumEvolution, ComputeBLensKeepsTheTopology) {
  TDtreesCase c = LoadCase("dtrees_noisy120.txt");
  const TTopologyFit& random = c.OLS[1];
  TTreeList list;
  list.Add(TreeFromNewick(random.Newick, c.Names));
  // The computer expects its root at 2n-2 as the joining routines write it.
  TTreeData& tree = *list.Items(0);
  const int32_t n = tree.NoOfOTUs();
  ASSERT_EQ(2 * n - 2, tree.RootIndex());
  TMETreeComputer computer(&list, &c.D);
  computer.ComputeBLens();
  ExpectSameSplits(random.Lengths, SplitsOf(*list.Items(0)), 1e-8);
  EXPECT_NEAR(SumOfLengths(*list.Items(0)), list.Items(0)->Value, 1e-8);
}

// Alternatives: sorted by length, none longer than (1 + Threshold) times the
// best, at most MaxNoOfTrees; the first is the ME tree itself.
TEST(MinimumEvolution, AlternativeTreesAreSortedAndBounded) {
  TDtreesCase c = LoadCase("dtrees_random20.txt");
  const int32_t n = c.Names.Count();
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(n, true, false, false));
  TMETreeComputer computer(&list, &c.D);
  computer.MaxNoOfTrees = 10;
  computer.Threshold = 0.05;
  computer.MakeTree();
  ASSERT_GE(list.NoOfTrees(), 2);
  ASSERT_LE(list.NoOfTrees(), 10);
  const double best = list.Items(0)->Value;
  EXPECT_LE(best, c.FastMEOLSLength + 1e-9);
  for (int32_t i = 1; i < list.NoOfTrees(); ++i) {
    EXPECT_LE(list.Items(i - 1)->Value, list.Items(i)->Value);
    EXPECT_LE(list.Items(i)->Value, best * 1.05 + 1e-12);
    // The value of a kept tree is its OLS length.
    auto t = list.Items(i)->Clone();
    EXPECT_NEAR(list.Items(i)->Value, FastOLSBranchLength(*t, c.D), 1e-9);
  }
}

// Every placement of the last taxon on a tree of n-1 taxa: 2n-5 trees, the
// shortest first; on an additive matrix the shortest is the true tree.
TEST(MinimumEvolution, LastTaxonIsPlacedOnEveryBranch) {
  const int32_t n = 10;
  std::unique_ptr<TTreeData> generating;
  PDistanceMatrix D = RandomAdditiveMatrix(n, 9, 0.1, 1.0, &generating);
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(n, true, false, false));
  MakeNJTree(*list.Items(0), D, false);
  TMETreeComputer computer(&list, &D);
  computer.SearchLastOTUPosition();
  ASSERT_EQ(2 * n - 5, list.NoOfTrees());
  for (int32_t i = 1; i < list.NoOfTrees(); ++i) EXPECT_LE(list.Items(i - 1)->Value, list.Items(i)->Value);
  ExpectSameSplits(SplitsOf(*generating), SplitsOf(*list.Items(0)), 1e-9);
}

TEST(MinimumEvolution, StopKeepsTheBestTreeSoFar) {
  TDtreesCase c = LoadCase("dtrees_noisy120.txt");
  const int32_t n = c.Names.Count();
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(n, true, false, false));
  TMETreeComputer computer(&list, &c.D);
  int32_t calls = 0;
  computer.ProgressCallback = [&](const std::string& Status, int32_t, int32_t) {
    EXPECT_EQ("Searching ME Tree", Status);
    return ++calls >= 5;
  };
  computer.MakeTree();
  EXPECT_EQ(5, calls);
  ASSERT_EQ(1, list.NoOfTrees());
  auto t = list.Items(0)->Clone();
  EXPECT_NEAR(list.Items(0)->Value, FastOLSBranchLength(*t, c.D), 1e-8);
}

}  // namespace
}  // namespace zova
