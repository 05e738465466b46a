/*
 * Searches the given data once, then repeats the search on resampled site weights and turns the
 * split counts of the replicates into supports. TMPTreeBootstrap::Run drives this: the first
 * search fills the tree list, each replicate gets its own engine from the factory, and the splits
 * are pooled before supports are written. The deviations come last because they are computed from
 * those supports. The replicates share the rows, which must therefore stay unchanged during the
 * run.
 */
#include "parsimony/mp_bootstrap.h"

#include <cmath>

#include "common/stat_functions.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

class TMPReplicate : public IBootstrapReplicate {
 public:
  TMPReplicate(const TParsimMapRows& Rows, const TMPSearchOptions& Options)
      : FTree(Rows, Rows.NoOfSites(), Rows.NoOfBits()) {
    FTree.SearchLevel = Options.SearchLevel;
    FTree.SearchMethod = Options.SearchMethod;
    FTree.RandomAddition = true;
    FTree.SetNoOfInitTrees(1);
    FTree.SetMaxNoOfTrees(1);
  }
  bool Run(TGeneralRandom& Rng, TTreeList& Trees, const std::function<bool()>& Stop) override {
    // Returning true marks the replicate as finished rather than stopped; Trees is left as it
    // came.
    if (BootstrapSites(FTree, FWeights, Rng) == 0) return true;  // no informative site drawn: no tree
    FTree.SetInfoSiteWeights(FWeights);
    FTree.Random = &Rng;
    // Stop is captured by reference and Rng kept by address, so both are cleared after the search;
    // the engine must not hold them beyond this call.
    FTree.CheckCancelFunc = [&Stop](int32_t, const std::string&) { return Stop(); };
    const bool Done = FTree.SearchMPTree();
    FTree.CheckCancelFunc = nullptr;
    FTree.Random = nullptr;
    if (!Done) return false;
    FTree.GetTreeList(Trees, false);
    return true;
  }

 private:
  TMPTree FTree;
  std::vector<int32_t> FWeights;
};

}  // namespace

int32_t BootstrapSites(const TMPTree& Tree, std::vector<int32_t>& Weights, TGeneralRandom& Rng) {
  const int32_t m = Tree.NoOfInfoSites();
  const int32_t N = Tree.NoOfTotalSites();
  Weights.assign(static_cast<size_t>(m), 0);
  if (N <= 0) return 0;
  std::uniform_int_distribution<int32_t> Pick(0, N - 1);
  int32_t Sum = 0;
  for (int32_t i = 0; i < N; ++i) {
    const int32_t r = Pick(Rng);
    // Only the number of draws per site matters, so numbers 0 .. m-1 can stand for the informative
    // sites whatever their real positions. With N = 1000 and m = 200, about 200 draws are kept,
    // and the sum varies between replicates as it should.
    if (r < m) {
      ++Weights[static_cast<size_t>(r)];
      ++Sum;
    }
  }
  return Sum;
}

void ComputeBCLStdDev(TTreeData& Tree, const TPartitionList& BootPartitions) {
  Tree.SetIsStatsStdDev(true);
  const int32_t n = Tree.NoOfOTUs();
  const int32_t R = static_cast<int32_t>(std::lround(BootPartitions.GetTotalFrequency()));
  if (R < 1) return;
  // Covers the internal nodes except the root, which is node 2n-2: for n = 5 these are nodes 5 to
  // 7.
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    // Support becomes a whole percentage, cut and not rounded: 37 of 40 replicates is 92.5 and
    // gives 92.
    const double P = std::trunc(Tree.GetStats(i) / R * 100.0);
    Tree.SetStatsStdDev(i, ExpectedBCLPrecision(std::min(P, 100.0), R));
  }
}

void WriteSupports(TTreeList& TreeList, TPartitionList& BootPartitions) {
  TreeList.SetIsStats(true);
  for (int32_t i = 0; i < TreeList.NoOfTrees(); ++i) {
    TTreeData& T = *TreeList.Items(i);
    T.SetIsStats(true);
    // Statistics are indexed by node number and the taxa come first, so the supports start at
    // entry n, where ComputeBCLStdDev reads them.
    BootPartitions.Compare(T.NodeArray(), T.StatsArray() + T.NoOfOTUs());
  }
}

TMPTreeBootstrap::TMPTreeBootstrap(const TParsimMapRows& SeqData, const TMPSearchOptions& Search,
                                   const TBootstrapOptions& Boot)
    : FRows(SeqData) {
  // The engine must exist before SetOptions, which writes into it.
  FEngine = std::make_unique<TMPTree>(SeqData, SeqData.NoOfSites(), SeqData.NoOfBits());
  SetOptions(Search, Boot);
}

void TMPTreeBootstrap::SetOptions(const TMPSearchOptions& Search, const TBootstrapOptions& Boot) {
  FSearch = Search;
  FBoot = Boot;
  FEngine->SearchLevel = Search.SearchLevel;
  FEngine->SearchMethod = Search.SearchMethod;
  // These two limits shape only the search on the given data; replicates fix both at 1.
  FEngine->SetMaxNoOfTrees(Search.MaxNoOfTrees);
  FEngine->SetNoOfInitTrees(Search.NoOfInitTrees);
}

TMPTreeBootstrap::~TMPTreeBootstrap() = default;

TMPBootstrapResult TMPTreeBootstrap::Run(TTreeList& TreeList, TPartitionList& BootPartitions,
                                         const TCheckCancelFunc& CheckCancel, const std::atomic<bool>* Stop) {
  TMPBootstrapResult R;
  FEngine->CheckCancelFunc = [&](int32_t Progress, const std::string& Status) {
    return (CheckCancel && CheckCancel(Progress, Status)) || (Stop && Stop->load());
  };
  const bool Done = FEngine->SearchMPTree();
  // The callback refers to locals and arguments of this call and must not outlive it.
  FEngine->CheckCancelFunc = nullptr;
  // Length and trees are taken even after a cancelled search, so the caller gets what was found,
  // without supports.
  R.NoOfTreesSearched = FEngine->NoOfTreesSearched();
  R.TreeLength = FEngine->GetTreeLength();
  FEngine->GetTreeList(TreeList, true);
  if (!Done) {
    R.Cancelled = true;
    return R;
  }
  BootPartitions.Reset();
  const TMPSearchOptions Options = FSearch;
  const TParsimMapRows& Rows = FRows;
  TBootstrapRun Run = RunBootstrapReplicates(
      FBoot, [&](int32_t) { return std::make_unique<TMPReplicate>(Rows, Options); }, CheckCancel, Stop);
  for (auto& Trees : Run.Replicates)
    if (Trees) BootPartitions.AddTreeList(*Trees, false);
  R.RepsCompleted = Run.RepsCompleted;
  R.Cancelled = Run.Cancelled;
  // A stop before any replicate was complete leaves nothing to summarise.
  if (Run.RepsCompleted > 0) BootPartitions.BuildPartitionsSummary(Run.RepsCompleted, 0.5);
  WriteSupports(TreeList, BootPartitions);
  for (int32_t i = 0; i < TreeList.NoOfTrees(); ++i) ComputeBCLStdDev(*TreeList.Items(i), BootPartitions);
  return R;
}

}  // namespace zova
