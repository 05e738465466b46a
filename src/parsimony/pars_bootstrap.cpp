/*
 * Creates the packed-state search engines and runs them on the given data or on bootstrap
 * replicates. For a run, the random generator and stop callbacks are lent to an engine, Search is
 * called, the loans are withdrawn and the counters are copied into the result. A bootstrap needs
 * the trees of the given data in the list first: it sets them aside, searches resampled weights,
 * gathers the replicates' splits, then returns the trees and writes supports on them.
 */
#include "parsimony/pars_bootstrap.h"

#include "parsimony/branch_bound.h"
#include "parsimony/cni_search.h"
#include "parsimony/mp_bootstrap.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

std::unique_ptr<TParsimSearch> CreatePackedSearch(const TPackedSearchOptions& Options, const TParsimMapRows& Rows,
                                                  TTreeList* TreeList) {
  std::unique_ptr<TParsimSearch> S;
  // A new kind needs its own case, because S is dereferenced right after the switch.
  switch (Options.Kind) {
    case TParsimSearchKind::BranchBound:
      S = std::make_unique<TBranchBoundSearch>(Rows, TreeList);
      break;
    case TParsimSearchKind::MiniMini:
      S = std::make_unique<TMiniMini_CNISearch>(Rows, TreeList, Options.SearchLevel, Options.SearchFactor);
      break;
    case TParsimSearchKind::RandomAddition:
      S = std::make_unique<TRBA_CNISearch>(Rows, TreeList, Options.SearchLevel, Options.NoOfInitTrees);
      break;
  }
  S->MaxNoOfTrees = Options.MaxNoOfTrees;
  return S;
}

namespace {

class TPackedReplicate : public IBootstrapReplicate {
 public:
  // The null list makes the engine own its trees, so replicates do not write into a shared list.
  TPackedReplicate(const TParsimMapRows& Rows, const TPackedSearchOptions& Options)
      : FSearch(CreatePackedSearch(Options, Rows, nullptr)) {}
  bool Run(TGeneralRandom& Rng, TTreeList& Trees, const std::function<bool()>& Stop) override {
    // The new weights replace those of the previous Run, so one engine can serve many replicates
    // without packing the sites again.
    FSearch->ResampleSiteWeights(Rng);
    FSearch->Random = &Rng;
    FSearch->Terminated = Stop;
    const bool Done = FSearch->Search();
    // Rng and Stop belong to the caller, so the engine must not keep them after this call.
    FSearch->Terminated = nullptr;
    FSearch->Random = nullptr;
    TTreeList& Found = FSearch->TreeList();
    if (!Done) {
      // Trees of a stopped search are dropped; otherwise they would still be in the engine's list
      // at the next Run.
      Found.DeleteAll();
      return false;
    }
    while (Found.NoOfTrees() > 0) Trees.Add(Found.Remove(0));
    // The trees share a total weight of 1, so a replicate with 4 trees counts no more than one
    // with a single tree: 0.25 each.
    Trees.SetTotalFrequency(1.0);
    return true;
  }

 private:
  std::unique_ptr<TParsimSearch> FSearch;
};

}  // namespace

TPackedParsimAnalysis::TPackedParsimAnalysis(const TParsimMapRows& Rows, const TPackedSearchOptions& Search)
    : FRows(Rows), FSearch(Search) {}

TPackedSearchResult TPackedParsimAnalysis::Run(TTreeList& TreeList, const TCheckCancelFunc& CheckCancel,
                                               const std::atomic<bool>* Stop) {
  auto S = CreatePackedSearch(FSearch, FRows, &TreeList);
  return RunSearch(*S, CheckCancel, Stop);
}

TPackedSearchResult TPackedParsimAnalysis::RunSearch(TParsimSearch& S, const TCheckCancelFunc& CheckCancel,
                                                     const std::atomic<bool>* Stop) const {
  TPackedSearchResult R;
  // The generator is local and built from the seed, so the same seed repeats the search. S.Random
  // must be cleared before this function returns.
  TGeneralRandom Rng = ReplicateRandom(FSearch.Seed, 0);
  S.Random = &Rng;
  S.CheckCancelFunc = CheckCancel;
  // The lambda holds the bare pointer, so the flag must live until Search returns.
  if (Stop) S.Terminated = [Stop] { return Stop->load(); };
  R.Cancelled = !S.Search();
  S.Random = nullptr;
  S.CheckCancelFunc = nullptr;
  S.Terminated = nullptr;
  R.NoOfTreesExamined = S.NoOfTreesExamined;
  R.TreeLength = S.GetTreeLength();
  return R;
}

TPackedSearchResult TPackedParsimAnalysis::RunBootstrap(TTreeList& TreeList, TPartitionList& BootPartitions,
                                                        const TBootstrapOptions& Boot,
                                                        const TCheckCancelFunc& CheckCancel,
                                                        const std::atomic<bool>* Stop) {
  TPackedSearchResult R = Run(TreeList, CheckCancel, Stop);
  // After a stop the bootstrap is skipped and the result keeps the length and tree count reached
  // so far.
  if (R.Cancelled) return R;
  const TPackedSearchResult B = Bootstrap(TreeList, BootPartitions, Boot, CheckCancel, Stop);
  // Only the replicate count and the stop are taken over; the length and trees examined remain
  // those of the given data.
  R.RepsCompleted = B.RepsCompleted;
  R.Cancelled = B.Cancelled;
  return R;
}

TPackedSearchResult TPackedParsimAnalysis::Bootstrap(TTreeList& TreeList, TPartitionList& BootPartitions,
                                                     const TBootstrapOptions& Boot, const TCheckCancelFunc& CheckCancel,
                                                     const std::atomic<bool>* Stop) const {
  TPackedSearchResult R;
  // The trees wait here while the replicates run and go back through AddParsimonyTree before
  // supports are written, also after a stop.
  TTreeList Shown;
  while (TreeList.NoOfTrees() > 0) Shown.Add(TreeList.Remove(0));
  const TParsimMapRows& Rows = FRows;
  const TPackedSearchOptions Options = FSearch;
  TBootstrapRun Run = RunBootstrapReplicates(
      Boot, [&](int32_t) { return std::make_unique<TPackedReplicate>(Rows, Options); }, CheckCancel, Stop);
  // Empty entries are skipped, so only replicates that delivered trees add splits.
  for (auto& Trees : Run.Replicates)
    if (Trees) BootPartitions.AddTreeList(*Trees, false);
  R.RepsCompleted = Run.RepsCompleted;
  R.Cancelled = Run.Cancelled;
  // A stop before any replicate was complete leaves nothing to summarise.
  if (Run.RepsCompleted > 0) BootPartitions.BuildPartitionsSummary(Run.RepsCompleted, 0.5);
  BootPartitions.SortTreeByFreq();
  while (Shown.NoOfTrees() > 0) TreeList.AddParsimonyTree(Shown.Remove(0));
  WriteSupports(TreeList, BootPartitions);
  return R;
}

}  // namespace zova
