#pragma once
// The engines of the packed-state parsimony analyses (branch-and-bound,
// min-mini with interchanges, random addition with interchanges) with and
// without bootstrap. An analysis is an options record, the prepared rows and
// a check-cancel callback; Run leaves the trees of the given data in the
// caller's tree list and, with bootstrap, the replicates' splits in the
// caller's split table and the supports (replicate frequencies) on the trees.
//
// Every replicate is searched the same way on every thread: weights drawn
// among the counted sites with the replicate's own generator, the same
// options and tree limit; a replicate that finds k trees adds each with
// weight 1/k. Supports count only the replicates that finished.

#include <atomic>
#include <cstdint>
#include <memory>

#include "parsimony/bootstrap_runner.h"
#include "parsimony/pars_search.h"

namespace zova {

class TPartitionList;
class TTreeList;

enum class TParsimSearchKind : uint8_t { BranchBound, MiniMini, RandomAddition };

struct TPackedSearchOptions {
  TParsimSearchKind Kind = TParsimSearchKind::BranchBound;
  int32_t MaxNoOfTrees = 0;    // 0: no limit
  int32_t SearchLevel = 1;     // interchange distance 2 x level
  int32_t SearchFactor = 0;    // min-mini
  int32_t NoOfInitTrees = 10;  // random-addition trees
  uint64_t Seed = 0;           // random addition on the given data
};

// A search engine of the chosen kind over the rows (TreeList null: its own list).
std::unique_ptr<TParsimSearch> CreatePackedSearch(const TPackedSearchOptions& Options, const TParsimMapRows& Rows,
                                                  TTreeList* TreeList);

struct TPackedSearchResult {
  bool Cancelled = false;
  int32_t RepsCompleted = 0;
  int64_t NoOfTreesExamined = 0;
  int32_t TreeLength = 0;
};

class TPackedParsimAnalysis {
 public:
  // The rows must outlive the object.
  TPackedParsimAnalysis(const TParsimMapRows& Rows, const TPackedSearchOptions& Search);
  // The search on the given data into TreeList.
  TPackedSearchResult Run(TTreeList& TreeList, const TCheckCancelFunc& CheckCancel,
                          const std::atomic<bool>* Stop = nullptr);
  // The search S (of these options' kind) on the given data, into S's tree list.
  TPackedSearchResult RunSearch(TParsimSearch& S, const TCheckCancelFunc& CheckCancel,
                                const std::atomic<bool>* Stop = nullptr) const;
  // The bootstrap of the trees of the given data already in TreeList: their
  // supports (replicate frequencies) and the replicates' splits in
  // BootPartitions. The result carries the replicate count and the stop.
  TPackedSearchResult Bootstrap(TTreeList& TreeList, TPartitionList& BootPartitions, const TBootstrapOptions& Boot,
                                const TCheckCancelFunc& CheckCancel, const std::atomic<bool>* Stop = nullptr) const;
  // The search on the given data, then the bootstrap.
  TPackedSearchResult RunBootstrap(TTreeList& TreeList, TPartitionList& BootPartitions, const TBootstrapOptions& Boot,
                                   const TCheckCancelFunc& CheckCancel, const std::atomic<bool>* Stop = nullptr);

 private:
  const TParsimMapRows& FRows;
  TPackedSearchOptions FSearch;
};

}  // namespace zova
