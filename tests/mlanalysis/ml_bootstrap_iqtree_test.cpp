// The ML bootstrap end to end (tree searches included) against IQ-TREE 2's
// supports of the same data and model: the proportion of our replicates that
// contain each split of IQ-TREE's ML tree lies within 3.5 standard errors of
// IQ-TREE's support plus a margin for the differences of the two programs'
// fits and searches. And a seed repeats the supports, run after run and
// whatever the number of threads; and each replicate's tree is as likely as
// a search of its weights finds. Woodmouse under GTR+G4 with 100 replicates
// is the benchmark's (bench_ml_bootstrap).
#include <gtest/gtest.h>

#include <vector>

#include "analysis/analysis_model_factory.h"
#include "mlanalysis/boot_fixtures.h"
#include "mlanalysis/ml_bootstrap_replicates.h"
#include "mlanalysis/ml_tree_analyzer.h"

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

// Under its own site weights (GTR+G4), the log likelihood of a replicate's
// tree, fitted fully.
double WeightedFit(TBootRun& Run, const PArrayOfInt& Table, std::unique_ptr<TTreeData> Tree) {
  TMLTreeAnalyzer A(std::make_unique<TStringList>(Run.Seqs), std::move(Tree),
                    CreateSubstitutionModel(Run.Info, nullptr));
  A.Model->SetBootTable(&Table);
  A.Model->SetParamsFromSeqs(*A.Seqs);
  A.Optimize();
  return static_cast<double>(A.GetLogLikelihood());
}

// Each replicate's search is a full search: the replicate's tree is as likely
// under its site weights as the tree a search of those weights finds by
// itself from the other start tree (neighbor-joining) with the extensive
// rearrangements and no swap filter. A descriptor made without the options
// once held a swap filter of 0, which kept every rearrangement from growing:
// each replicate kept its start tree (woodmouse supports then sat near a
// neighbor-joining bootstrap's; these three resamples' start trees were 2.0,
// 4.2 and 2.9 log units below).
TEST(MLBootstrapAgainstIqTree, ReplicateTreesAreAsLikelyAsASearchOfTheirWeights) {
  for (uint64_t Seed : {2u, 7u, 11u}) {
    SCOPED_TRACE(Seed);
    TBootRun Run("likelihood/tree/woodmouse.fasta", "GTR+G4", 1, 1, Seed, 4, 1, true);
    ASSERT_TRUE(Run.Success) << Run.Log;
    ASSERT_EQ(Run.Info.MyBootPartitionList->GetNoOfTrees(), 1);
    Run.Info.MySeqStrings = &Run.Seqs;  // for the models and the search below
    PArrayOfInt Table;
    BootstrapReplicate(Table, static_cast<int32_t>(Run.Seqs[0].size()), Seed, 0);
    const double Replicate = WeightedFit(Run, Table, Run.Info.MyBootPartitionList->ExtractTreeData(0));

    TMLTreeAnalyzer Ref(std::make_unique<TStringList>(Run.Seqs), nullptr, CreateSubstitutionModel(Run.Info, nullptr));
    Ref.Model->SetBootTable(&Table);
    Ref.Model->SetParamsFromSeqs(*Ref.Seqs);
    Run.Info.MyInitialTreeMethod = 0;
    Run.Info.MLSearchFilter = -1;  // the analyzer's own: no filter
    Run.Info.MyTreePack->AddType(ttSPRExtensive);
    TQuietBootProgress Progress(&Run.Info);
    Ref.ProgressDlg = &Progress;
    ASSERT_TRUE(Ref.SearchMLTree(true, true, &Progress, 1));
    auto RefTree = std::make_unique<TTreeData>(Ref.GetNoOfSeqs(), true, false, false);
    Ref.GetTreeData(*RefTree);
    EXPECT_GT(Replicate, WeightedFit(Run, Table, std::move(RefTree)) - 0.01);
  }
}

}  // namespace
}  // namespace zova::test
