#pragma once
// The replicate side of the maximum-likelihood bootstrap: the site tables of
// the resamples, the replicate loop with its fixed and adaptive phases, the
// counting of replicate trees into the bootstrap partition list, and the
// precision of each branch's bootstrap confidence level (BCL).
//
// Site tables: NoOfSites + 1 integers; entry i (1 .. NoOfSites) counts how
// often site i was drawn, entry 0 stays 0. Replicate r (0-based) is drawn
// from ReplicateRandom(Seed, r + 1), so its table depends only on the seed and
// its number: not on the clock, not on the replicates before it, not on the
// number of threads. The resampling of saved replicates behind the adaptive
// precision estimate is seeded the same way from the seed and the number of
// replicates saved, so a seed reproduces the whole run.
//
// Trees are TTreeData (taxa 0..n-1, internal node n+i = NodeArray[i], the
// per-branch arrays indexed by the node below the branch). BclPrecision has
// n-2 entries, entry k for the branch above internal node n+k.
//
// Replicate loop (Run): the fixed phase runs NoOfBootReps replicates; in the
// adaptive mode (25 replicates to start with) one replicate follows another
// while some branch's precision, in percentage points, exceeds the threshold
// by more than 1e-12, until CurrentRep reaches 500 (501 replicates at most).
// A replicate whose search reports a stop ends both phases; it is not
// counted, the replicates complete at the stop are kept (of a batch searched
// side by side, every one complete at the stop, whatever its place in the
// batch) and NoOfBootReps becomes their number, so the supports, their
// summary and their precision stand for the replicates that were run.
//
// Ownership: the partition list belongs to the analysis descriptor (not
// owned); the saved replicates and the site table belong to this object; the
// table's address stays fixed once sized, so a model may refer to it. Used by
// one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/random.h"
#include "common/zova_consts.h"

namespace zova {

class TPartitionList;
class TTreeData;

// Sets BootTable to NoOfSites + 1 entries: entry 0 is 0, entries 1..NoOfSites
// count how often each site was drawn in NoOfSites uniform draws (they sum to
// NoOfSites). NoOfSites below 1 leaves one entry, 0.
void Bootstrap(PArrayOfInt& BootTable, int32_t NoOfSites, TGeneralRandom& Rng);
// The table of replicate Rep (0-based) of a run seeded with Seed.
void BootstrapReplicate(PArrayOfInt& BootTable, int32_t NoOfSites, uint64_t Seed, int32_t Rep);

// One replicate's tree search. The model already refers to the site table
// of the replicate; the search fills RepTree (same number of taxa, branch
// lengths) and answers false when it was stopped.
//
// A search that can take several replicates at once answers
// ReplicatesAtOnce above 1: the loop then asks SearchReplicates for the
// replicates ahead in batches, and counts them one by one in their order, so
// the result is the same as one at a time. In the fixed phase a batch holds
// every replicate still to run, up to the loop's limit on the trees ahead;
// in the adaptive phase, where some may go unused, ReplicatesAtOnce.
class IMLReplicateSearch {
 public:
  virtual ~IMLReplicateSearch() = default;
  virtual bool SearchReplicate(const PArrayOfInt& BootTable, TTreeData& RepTree) = 0;
  virtual int32_t ReplicatesAtOnce() const { return 1; }
  // Replicates First .. First + Trees.size() - 1 (0-based), each on its own
  // site table (BootstrapReplicate of Seed and its number over NoOfSites
  // sites), into Trees; false when stopped, with Trees[k] then null for each
  // replicate not complete at the stop (cut short or never begun).
  // ReplicateComplete runs on the calling thread as each replicate of the
  // batch completes (in the order they complete, none for one cut short),
  // so that the window follows the batch.
  virtual bool SearchReplicates(int32_t /*First*/, uint64_t /*Seed*/, int32_t /*NoOfSites*/,
                                std::vector<std::unique_ptr<TTreeData>>& /*Trees*/,
                                const std::function<void()>& /*ReplicateComplete*/) {
    return false;
  }
};

// What the loop reports: progress with a status text (the answer is not
// consulted; a stop shows through the next search), rows of the progress
// window, and the stop request polled before each replicate. The gauge and
// the row "Replicate No.  " count the replicates complete, as the notice
// after a stop does: "k of R" in the fixed phase, "k - adaptive" in the
// adaptive one, raised as each replicate completes (one at a time: as it is
// counted; side by side: as it ends, whichever replicate of the batch it is).
// Side by side the sub-task bar (SubTask) counts them too, under the same
// status; one at a time it is the replicate search's own, for its steps.
struct TMLBootstrapReporter {
  std::function<bool(int32_t Progress, const std::string& Status)> CheckCancel;
  std::function<bool(int32_t Progress, const std::string& Status)> SubTask;
  std::function<void(const std::string& Name, const std::string& Value)> RunStatus;
  std::function<bool()> StopRequested;
};

// The adaptive mode's first replicates and the bound on CurrentRep.
inline constexpr int32_t AdaptiveStartReps = 25;
inline constexpr int32_t AdaptiveMaxRep = 500;
// Resamples of the saved replicates behind each precision estimate.
inline constexpr int32_t BclPrecisionResamples = 100;

class TMLBootstrapReplicates {
 public:
  TMLBootstrapReplicates();
  ~TMLBootstrapReplicates();
  TMLBootstrapReplicates(const TMLBootstrapReplicates&) = delete;
  TMLBootstrapReplicates& operator=(const TMLBootstrapReplicates&) = delete;

  // ---- Settings (set before Run) ----
  bool IsAdaptive = false;
  // The requested count; in the adaptive mode 25, raised by each extra
  // replicate; after a stop, the replicates counted.
  int32_t NoOfBootReps = 0;
  // 0-based index of the replicate being run.
  int32_t CurrentRep = 0;
  // The descriptor's bootstrap partition list; not owned. Required by Run,
  // AddBootTree and the precision estimates.
  TPartitionList* PartitionList = nullptr;
  uint64_t Seed = 0;
  // Precision threshold of the adaptive mode, in percentage points.
  double PrecisionThreshold = 0;
  // The most replicate trees searched ahead in the fixed phase, when the
  // search takes several at once; 0: as many as some 64 MiB hold (every
  // replicate of a usual run, hundreds at a thousand taxa).
  int32_t MaxTreesAhead = 0;
  // Latest resampling estimate per internal branch (n-2 entries).
  std::vector<long double> BclPrecision;
  PArrayOfInt BootTable;

  // Sizes BootTable for a model of NoOfSites sites (all zero).
  void AllocBootTable(int32_t NoOfSites);
  int32_t NoOfSites() const { return static_cast<int32_t>(BootTable.size()) - 1; }
  // Draws the table of replicate CurrentRep.
  void DrawBootTable();

  // ---- The loop ----
  // Runs the fixed and then the adaptive replicates (see the header comment)
  // with RepTree as the replicate's tree (allocated by the caller, n taxa,
  // branch lengths). OrigTree: the tree whose branch precisions decide the
  // adaptive stop. True when a stop ended it early. Exceptions of the search
  // pass through.
  bool Run(IMLReplicateSearch& Search, const TTreeData& OrigTree, TTreeData& RepTree,
           const TMLBootstrapReporter& Reporter);
  // After the loop: the partitions summary, the support count of each
  // internal branch of OrigTree (Stats from node n) and their binomial
  // precision (StatsStdDev, switched on here).
  void Finish(TTreeData& OrigTree);

  // ---- Replicates ----
  // Keeps a copy of Tree (branch lengths and SE as Tree has them, statistics on).
  void SaveReplicate(const TTreeData& Tree);
  void ClearSavedReplicates();
  int32_t NoOfSavedReplicates() const { return static_cast<int32_t>(FSavedReplicates.size()); }
  const TTreeData& SavedReplicate(int32_t i) const { return *FSavedReplicates[static_cast<size_t>(i)]; }
  // The replicate tree counted Freq times into the partition list with value 0.
  void AddBootTree(const TNodeData* Tree, int32_t Freq);
  // SaveReplicate, then the tree counted once into the partition list.
  void AddReplicate(const TTreeData& Tree);

  // ---- Precision ----
  // True at once (NumStable 0) outside the adaptive mode. Otherwise the
  // resampling estimate for Tree's branches: false while any branch's
  // precision exceeds the threshold by more than 1e-12; NumStable = the
  // branches that do not.
  bool PrecisionHasStabilized(const TTreeData& Tree, int32_t& NumStable);
  // BclPrecision := for each internal branch of Tree, 100 x the spread of
  // its support over 100 resamples (R saved replicates drawn with
  // replacement) around its support among all R; Tree's Stats hold the
  // support counts among all replicates. Zeros without saved replicates.
  void ComputeTempBclPrecision(const TTreeData& Tree);
  // StatsStdDev of each internal branch := the binomial precision of
  // trunc(100 x Stats / NoOfBootReps) over NoOfBootReps replicates (0 when
  // NoOfBootReps is not positive).
  static void ComputeFinalBclPrecision(TTreeData& Tree, int32_t NoOfBootReps);

 private:
  // The fixed phase's batch for trees of NoOfTaxa taxa (see MaxTreesAhead).
  int32_t TreesAheadLimit(int32_t NoOfTaxa) const;
  // Which internal branches of Tree each saved replicate contains, one row
  // of n-2 flags per replicate; rows are added for new replicates and all
  // redone when the reference topology changes.
  void UpdateContainment(const TTreeData& Tree);

  std::vector<std::unique_ptr<TTreeData>> FSavedReplicates;
  std::vector<uint8_t> FContains;
  int32_t FContainsRows = 0;
  std::vector<TNodeData> FContainsRef;
  std::unique_ptr<TPartitionList> FScratchList;
  std::vector<double> FScratchSupport;
};

}  // namespace zova
