#pragma once
// The engine of the SPR/TBR parsimony analysis with bootstrap: the search of
// TMPTree on the given data, then bootstrap replicates of it spread over
// worker threads (bootstrap_runner.h), their splits joined into the
// analysis's bootstrap table and the supports (replicate counts) with their
// expected precision written onto the trees of the first search. The thread
// of the analysis runs it and hands the result to the user interface.
//
// Every replicate is searched the same way whichever thread takes it: the
// analysis's search method and level, one random-addition starting tree
// (drawn from the replicate's own generator) and one kept tree. Weights come
// from a resampling of all sites of which the informative ones are kept.

#include <atomic>
#include <cstdint>
#include <memory>

#include "parsimony/bootstrap_runner.h"
#include "parsimony/mp_tree.h"

namespace zova {

class TPartitionList;
class TTreeData;
class TTreeList;

struct TMPSearchOptions {
  int32_t MaxNoOfTrees = 1;
  int32_t NoOfInitTrees = 1;
  int32_t SearchLevel = 3;
  TSearchMethod SearchMethod = TSearchMethod::SPR;
};

struct TMPBootstrapResult {
  bool Cancelled = false;
  // Replicates whose search finished (the support denominator).
  int32_t RepsCompleted = 0;
  int32_t NoOfTreesSearched = 0;
  int32_t TreeLength = 0;
};

class TMPTreeBootstrap {
 public:
  // The rows must outlive the object.
  TMPTreeBootstrap(const TParsimMapRows& SeqData, const TMPSearchOptions& Search, const TBootstrapOptions& Boot);
  ~TMPTreeBootstrap();

  // TreeList receives the trees of the given data with supports; BootPartitions the replicates' splits.
  TMPBootstrapResult Run(TTreeList& TreeList, TPartitionList& BootPartitions, const TCheckCancelFunc& CheckCancel,
                         const std::atomic<bool>* Stop = nullptr);
  // New settings for the next Run; the search settings also go to the engine.
  void SetOptions(const TMPSearchOptions& Search, const TBootstrapOptions& Boot);
  // The engine of the search on the given data.
  TMPTree& Engine() { return *FEngine; }

 private:
  const TParsimMapRows& FRows;
  TMPSearchOptions FSearch;
  TBootstrapOptions FBoot;
  std::unique_ptr<TMPTree> FEngine;
};

// Draws one bootstrap replicate of all NoOfTotalSites sites into Weights (one
// per informative site; draws of other sites are dropped); returns their sum.
int32_t BootstrapSites(const TMPTree& Tree, std::vector<int32_t>& Weights, TGeneralRandom& Rng);

// Support deviations of Tree's branches from the table's replicate count.
void ComputeBCLStdDev(TTreeData& Tree, const TPartitionList& BootPartitions);

// Writes each internal branch's split frequency into the trees' statistics.
void WriteSupports(TTreeList& TreeList, TPartitionList& BootPartitions);

}  // namespace zova
