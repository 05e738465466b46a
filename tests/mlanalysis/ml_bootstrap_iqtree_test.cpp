// The ML bootstrap end to end (tree searches included) against IQ-TREE 2's
// supports of the same data and model: the proportion of our replicates that
// contain each split of IQ-TREE's ML tree lies within 3.5 standard errors of
// IQ-TREE's support plus a margin for the differences of the two programs'
// fits and searches. And a seed repeats the supports, run after run and
// whatever the number of threads. Woodmouse under GTR+G4 with 100 replicates
// is the benchmark's (bench_ml_bootstrap).
#include <gtest/gtest.h>

#include <vector>

#include "mlanalysis/boot_fixtures.h"

namespace zova::test {
namespace {

// HKY+G4, twelve mammals over 1,000 sites, 30 replicates from neighbor-joining
// start trees on their own weighted distances (no start tree carries the
// original data into a replicate); 10 points for shape bounds and search
// depth. Near ten seconds.
TEST(MLBootstrapAgainstIqTree, TwelveMammalsSupportsAreWithinSamplingError) {
  TBootRun Run("mlanalysis/laura12.fasta", "HKY+G4", 30, 2, 12, 0);
  ASSERT_TRUE(Run.Success) << Run.Log;
  const std::vector<TBootBranch> Branches = CompareWithIqTree(Run, "mlanalysis/laura12_iqtree_boot100.nwk");
  for (const TBootBranch& b : Branches)
    EXPECT_NEAR(b.Ours, b.IqTree, 3.5 * b.SE + 10) << "branch above node " << b.Node;
  EXPECT_GE(Branches.size(), 8u);
}

// A seed repeats every support: twice on one thread, on two threads (batches
// of eight replicates, the last cut short at the run's twelve) and on three
// (one batch).
// Woodmouse has near-identical sequences, so resamples give tied distances
// and tied parsimony lengths; their order must come from the seed (the
// neighbor-joining ties once came from the thread's clock-seeded generator).
TEST(MLBootstrapAgainstIqTree, TheSeedRepeatsTheSupportsRunToRun) {
  std::vector<std::vector<double>> Supports;
  for (int32_t Threads : {1, 1, 2, 3}) {
    TBootRun Run("likelihood/tree/woodmouse.fasta", "HKY+G4", 12, Threads, 31, 4);
    ASSERT_TRUE(Run.Success) << Run.Log;
    auto Iq = ReadBootTrees("mlanalysis/woodmouse_iqtree_boot100.nwk", Run.Names);
    ASSERT_TRUE(Iq);
    Supports.push_back(Run.Counts(*(*Iq)[0]));
  }
  EXPECT_EQ(Supports[1], Supports[0]) << "run to run on one thread";
  EXPECT_EQ(Supports[2], Supports[0]) << "on two threads";
  EXPECT_EQ(Supports[3], Supports[0]) << "on three threads";
}

}  // namespace
}  // namespace zova::test
