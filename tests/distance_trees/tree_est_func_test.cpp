// Neighbor-joining, BioNJ, UPGMA and OLS branch lengths against ape and
// phangorn, and the contracts of the joining routines and computers.
#include "distance/trees/tree_est_func.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/errors.h"
#include "distance/trees/tree_computer.h"
#include "distance_trees/dtrees_test_support.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

using namespace dtrees_test;

const char* const DtreesFixtures[] = {"dtrees_woodmouse.txt", "dtrees_laurasiatherian.txt", "dtrees_noisy120.txt",
                                      "dtrees_additive40.txt", "dtrees_random20.txt"};

class DistanceTreesVsR : public ::testing::TestWithParam<const char*> {};

TEST_P(DistanceTreesVsR, NeighborJoiningEqualsApe) {
  TDtreesCase c = LoadCase(GetParam());
  const int32_t n = c.Names.Count();
  TTreeData tree(n, true, false, false);
  MakeNJTree(tree, c.D, false);
  ExpectSameSplits(c.NJ, SplitsOf(tree), 1e-10);
}

// ape's BioNJ keeps its working distances in single precision, which moves
// short branches by up to 1e-4: its splits must match exactly, the lengths
// to a double-precision run of the published recurrences
// (make_bionj_double.py) and to ape within single-precision noise.
TEST_P(DistanceTreesVsR, BioNJEqualsApe) {
  TDtreesCase c = LoadCase(GetParam());
  TTreeData tree(c.Names.Count(), true, false, false);
  MakeBioNJTree(tree, c.D, false);
  const TSplitLengths ours = SplitsOf(tree);
  ExpectSameSplits(c.BioNJ, ours, 2e-4);
  ExpectSameSplits(LoadBioNJDouble(GetParam()), ours, 1e-12);
}

TEST_P(DistanceTreesVsR, UPGMAEqualsPhangorn) {
  TDtreesCase c = LoadCase(GetParam());
  const int32_t n = c.Names.Count();
  TTreeData tree(n, true, false, false);
  TUPGMATreeComputer computer(&tree, &c.D);
  computer.MakeTree();
  const PDistanceMatrix P = PathLengths(tree);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) ASSERT_NEAR(c.UPGMACophenetic[i][j], P[i][j], 1e-10) << i << "," << j;
}

TEST_P(DistanceTreesVsR, OLSBranchLengthsEqualLeastSquaresFit) {
  TDtreesCase c = LoadCase(GetParam());
  for (const TTopologyFit& fit : c.OLS) {
    SCOPED_TRACE(fit.Newick);
    auto tree = TreeFromNewick(fit.Newick, c.Names);
    const double total = FastOLSBranchLength(*tree, c.D);
    ExpectSameSplits(fit.Lengths, SplitsOf(*tree), 1e-9);
    double written = 0;
    for (int32_t i = 0; i < tree->NumBranches(); ++i) written += tree->GetBLen(i);
    EXPECT_NEAR(total, written, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DistanceTreesVsR, ::testing::ValuesIn(DtreesFixtures));

// The joining routines hand the matrix back as they got it, and the NJ
// computer builds the routine's tree.
TEST(DistanceTreeJoins, RestoreTheMatrixAndAgreeWithTheComputers) {
  const int32_t n = 57;
  PDistanceMatrix D = RandomMatrix(n, 11);
  const PDistanceMatrix before = D.Clone();
  TTreeData routine(n, true, false, false), viaComputer(n, true, false, false), bio(n, true, false, false),
      up(n, true, false, false);
  MakeNJTree(routine, D, false);
  EXPECT_TRUE(SameMatrix(before, D, n));
  MakeBioNJTree(bio, D, false);
  EXPECT_TRUE(SameMatrix(before, D, n));
  TNJTreeComputer nj(&viaComputer, &D);
  nj.MakeTree();
  EXPECT_TRUE(SameMatrix(before, D, n));
  TUPGMATreeComputer upgma(&up, &D);
  upgma.MakeTree();
  EXPECT_TRUE(SameMatrix(before, D, n));
  EXPECT_TRUE(routine.Identical(viaComputer));
}

// All distances equal: the pair met last in the scan wins every tie.
TEST(DistanceTreeJoins, TiesGoToThePairMetLast) {
  const int32_t n = 6;
  PDistanceMatrix D(n, true);
  D.Fill(1.0);
  for (int32_t i = 0; i < n; ++i) D[i][i] = 0;
  TTreeData nj(n, true, false, false), bio(n, true, false, false), up(n, true, false, false);
  MakeNJTree(nj, D, false);
  MakeBioNJTree(bio, D, false);
  TUPGMATreeComputer(&up, &D).MakeTree();
  for (const TTreeData* t : {&nj, &bio, &up}) {
    EXPECT_EQ(t->GetNode(0).des1, n - 2);
    EXPECT_EQ(t->GetNode(0).des2, n - 1);
  }
  // UPGMA then always joins the last two active positions: the new cluster
  // (at position n-2) with the taxon before it.
  for (int32_t k = 1; k < n - 1; ++k) {
    EXPECT_EQ(up.GetNode(k).des1, n - 2 - k) << k;
    EXPECT_EQ(up.GetNode(k).des2, n + k - 1) << k;
  }
}

TEST(DistanceTreeJoins, TwoTaxaAreOneJoinWithHalfTheDistanceEach) {
  PDistanceMatrix D(2, true);
  D[0][1] = D[1][0] = 0.3;
  TTreeData nj(2, true, false, false), up(2, true, false, false);
  MakeNJTree(nj, D, false);
  TUPGMATreeComputer(&up, &D).MakeTree();
  for (const TTreeData* t : {&nj, &up}) {
    EXPECT_EQ(t->GetNode(0).des1, 0);
    EXPECT_EQ(t->GetNode(0).des2, 1);
    EXPECT_DOUBLE_EQ(t->GetBLen(0), 0.15);
    EXPECT_DOUBLE_EQ(t->GetBLen(1), 0.15);
  }
}

// An ultrametric matrix: every root-to-taxon path is half the last join.
TEST(DistanceTreeJoins, UPGMAOfAnUltrametricMatrixIsClocklike) {
  const int32_t n = 9;
  // Heights of a caterpillar: taxa i and j meet at height max(i, j).
  PDistanceMatrix D(n, true);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) D[i][j] = D[j][i] = 2.0 * i;
  TTreeData tree(n, true, false, false);
  TUPGMATreeComputer(&tree, &D).MakeTree();
  const PDistanceMatrix P = PathLengths(tree);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) EXPECT_NEAR(P[i][j], D[i][j], 1e-12);
  std::vector<int32_t> parent(2 * n - 1, -1);
  for (int32_t k = 0; k < n - 1; ++k) parent[tree.GetNode(k).des1] = parent[tree.GetNode(k).des2] = n + k;
  for (int32_t i = 0; i < n; ++i) {
    double h = 0;
    for (int32_t x = i; parent[x] >= 0; x = parent[x]) h += tree.GetBLen(x);
    EXPECT_NEAR(h, D[n - 1][0] / 2, 1e-12);
  }
}

// Progress counts rise to n(n-1); a stop ends the joins, the matrix still
// comes back whole.
TEST(DistanceTreeJoins, ComputersReportProgressAndStop) {
  const int32_t n = 12;
  PDistanceMatrix D = RandomMatrix(n, 5);
  const PDistanceMatrix before = D.Clone();
  TTreeData tree(n, true, false, false);
  TNJTreeComputer computer(&tree, &D);
  std::vector<int32_t> counts;
  computer.ProgressCallback = [&](const std::string& Status, int32_t Unused, int32_t Count) {
    EXPECT_EQ(Status, "Searching NJ Tree");
    EXPECT_EQ(Unused, 0);
    counts.push_back(Count);
    return false;
  };
  EXPECT_EQ(computer.MaxProgress(), n * (n - 1));
  computer.MakeTree();
  ASSERT_EQ(counts.size(), static_cast<size_t>(n));  // one per join and the last
  EXPECT_EQ(counts.front(), n * (n - 1) - (n - 1) * (n - 2));
  EXPECT_EQ(counts[n - 2], n * (n - 1));
  EXPECT_EQ(counts.back(), n * (n - 1));

  int32_t calls = 0;
  TTreeData stopped(n, true, false, false);
  TUPGMATreeComputer upgma(&stopped, &D);
  upgma.ProgressCallback = [&](const std::string&, int32_t, int32_t) { return ++calls == 3; };
  upgma.MakeTree();
  EXPECT_EQ(calls, 4);  // three joins and the closing report
  EXPECT_EQ(stopped.GetNode(n - 2).des1, 0);  // the last join never happened
  EXPECT_EQ(stopped.GetNode(n - 2).des2, 0);
  EXPECT_TRUE(SameMatrix(before, D, n));
}

// Random order only reorders the scan: without ties it builds the same tree.
TEST(DistanceTreeJoins, RandomOrderFindsTheSameTreeWithoutTies) {
  const int32_t n = 30;
  PDistanceMatrix D = RandomMatrix(n, 3);
  TTreeData plain(n, true, false, false), shuffled(n, true, false, false);
  MakeNJTree(plain, D, false);
  MakeNJTree(shuffled, D, true);
  // The last four clusters tie in complementary pairs, so only the unrooted
  // trees must agree.
  ExpectSameSplits(SplitsOf(plain), SplitsOf(shuffled), 1e-12);
  TTreeData up1(n, true, false, false), up2(n, true, false, false);
  TUPGMATreeComputer a(&up1, &D), b(&up2, &D);
  b.RandomOrder = true;
  a.MakeTree();
  b.MakeTree();
  EXPECT_TRUE(up1.Identical(up2));
}

TEST(DistanceTreeJoins, RefuseAMatrixTooSmallForTheTree) {
  PDistanceMatrix D(4, true);
  TTreeData tree(5, true, false, false);
  EXPECT_THROW(MakeNJTree(tree, D, false), EZovaError);
  PDistanceMatrix lower(5, false);
  EXPECT_THROW(MakeBioNJTree(tree, lower, false), EZovaError);
  EXPECT_THROW(FastOLSBranchLength(tree, D), EZovaError);
}

// Many taxa: exercises the compaction of finished rows.
TEST(DistanceTreeJoins, RecoverTheTreeOfAnAdditiveMatrix) {
  std::unique_ptr<TTreeData> truth;
  PDistanceMatrix D = RandomAdditiveMatrix(300, 21, 0.05, 1.0, &truth);
  TTreeData nj(300, true, false, false), bio(300, true, false, false);
  MakeNJTree(nj, D, false);
  MakeBioNJTree(bio, D, false);
  ExpectSameSplits(SplitsOf(*truth), SplitsOf(nj), 1e-9);
  ExpectSameSplits(SplitsOf(*truth), SplitsOf(bio), 1e-9);
}

TEST(FastOLSBranchLengths, ThreeTaxaGetTheStarLengthsRootedOnTheLastTaxon) {
  PDistanceMatrix D(3, true);
  D[0][1] = D[1][0] = 3;
  D[0][2] = D[2][0] = 4;
  D[1][2] = D[2][1] = 5;
  D[1][1] = 7;  // the diagonal is cleared first
  TTreeData tree(3, true, false, false);
  tree.SetNode(0, 0, 1);
  tree.SetNode(1, 3, 2);
  const double total = FastOLSBranchLength(tree, D);
  EXPECT_DOUBLE_EQ(tree.GetBLen(0), 1.0);  // (3 + 4 - 5) / 2
  EXPECT_DOUBLE_EQ(tree.GetBLen(1), 2.0);  // (3 + 5 - 4) / 2
  EXPECT_DOUBLE_EQ(tree.GetBLen(3), 3.0);  // taxon 2's edge on the root's other branch
  EXPECT_DOUBLE_EQ(tree.GetBLen(2), 0.0);
  EXPECT_DOUBLE_EQ(total, 6.0);
  EXPECT_EQ(D[1][1], 0.0);
}

TEST(CorrectDistanceMatrix, LeavesACompleteMatrixAlone) {
  PDistanceMatrix D = RandomMatrix(6, 9);
  const PDistanceMatrix before = D.Clone();
  CorrectDistanceMatrix(D, 6);
  EXPECT_TRUE(SameMatrix(before, D, 6));
}

// Taxon 3 lacks its distance to taxon 1; the estimate comes from the nearer
// of the two taxa's nearest neighbours.
TEST(CorrectDistanceMatrix, TakesTheDistanceThroughANearestNeighbour) {
  struct TCase {
    double D32;       // distance of taxa 3 and 2
    double Expected;  // repaired distance of taxa 3 and 1
  } cases[] = {
      {5.0, 3.0},  // taxon 1's neighbour 0 is nearer: D[3][0]
      {0.5, 4.0},  // taxon 3's neighbour 2 is nearer: D[2][1]
  };
  for (const TCase& t : cases) {
    PDistanceMatrix D(4, true);
    const double rows[4][4] = {{0, 1, 2, 3}, {1, 0, 4, -1}, {2, 4, 0, t.D32}, {3, -1, t.D32, 0}};
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t j = 0; j < 4; ++j) D[i][j] = rows[i][j];
    D[3][1] = D[1][3] = InvalidDistValue;
    CorrectDistanceMatrix(D, 4);
    EXPECT_EQ(D[3][1], t.Expected) << t.D32;
    EXPECT_EQ(D[1][3], t.Expected) << t.D32;
  }
}

// No distance of 10 or less: column 0 serves as the neighbour.
TEST(CorrectDistanceMatrix, FarTaxaUseTheFirstColumn) {
  PDistanceMatrix D(3, true);
  D.Fill(20.0);
  for (int32_t i = 0; i < 3; ++i) D[i][i] = 0;
  D[2][1] = D[1][2] = InvalidDistValue;
  CorrectDistanceMatrix(D, 3);
  EXPECT_EQ(D[2][1], 20.0);
  EXPECT_EQ(D[1][2], 20.0);
}

}  // namespace
}  // namespace zova
