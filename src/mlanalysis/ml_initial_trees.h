#pragma once
// The pieces of the likelihood analyses' start trees that do not need the
// analyzer: the seeded random addition orders, the ten parallel
// random-addition parsimony searches (TInitMPTreeSearchThread, itself search
// 0, with TInitMPTreeSearchChildThread for the others), the choice among
// their topologies, distance start trees on p-distances, and the Robinson-Foulds coalescence test and log lines of the
// multiple parsimony start trees. TMLTreeAnalyzer's start-tree operations
// (ml_analyzer_initial_trees.cpp, ml_analyzer_parsimony_trees.cpp) put them
// together.
//
// Numbering: taxa 0..n-1 in sequence order, as in TTreeData. Orders are n
// integers: element 0 is 0, element i (1 <= i <= n-1) an exchange partner in
// [0, i] for position i of the taxa in data order, applied from n-1 down to 1.
//
// Threads: the search pair shares the sequences and the orders read-only;
// each search owns its engine and its tree; the list of topologies is filled
// by the coordinator, in search order, after every search is done. The coordinator waits until
// every search it started is done before it ends, whatever happened. Failures
// are kept as exceptions and rethrown by the caller (RethrowFailure).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "common/random.h"
#include <vector>

#include "common/distance_matrix.h"
#include "platform/callbacks.h"

namespace zova {

class TMPTree;
class TPartitionList;
class TStringList;
class TSubstitutionModel;
class TTreeData;
class TTreeList;

// ---- Random addition orders ----

using TAdditionOrders = std::vector<std::vector<int32_t>>;

// A uniform integer in [0, Max] (Max >= 0): the remainder modulo Max + 1 of
// a non-negative 63-bit integer made of two successive 32-bit draws, so the
// stream is the same on every platform and standard library.
int32_t UniformIndex(std::mt19937& Rng, int32_t Max);

// Count orders of n taxa drawn one after another from Rng (in each, element i
// for i from n-1 down to 1).
TAdditionOrders DrawAdditionOrders(std::mt19937& Rng, int32_t NoOfTaxa, int32_t Count);

// ---- The ten start-tree searches ----

class TInitMPTreeSearchThread;

// One random-addition parsimony search on its own thread. It starts running
// when constructed; it is done once its searcher is gone (tree delivered or
// failure recorded). The destructor joins the thread.
class TInitMPTreeSearchChildThread {
 public:
  // Parent's orders must be set already.
  TInitMPTreeSearchChildThread(TInitMPTreeSearchThread* Parent, int32_t ThreadIndex,
                               std::shared_ptr<const std::vector<std::string>> Seqs, int32_t StateWidth);
  virtual ~TInitMPTreeSearchChildThread();
  TInitMPTreeSearchChildThread(const TInitMPTreeSearchChildThread&) = delete;
  TInitMPTreeSearchChildThread& operator=(const TInitMPTreeSearchChildThread&) = delete;

  // Message of the exception that stopped the search ("" until then).
  std::string ErrorMessage;
  bool IsSuccess = true;
  // The exception itself, for the caller to rethrow with its own type.
  std::exception_ptr Error;

  int32_t ThreadIndex() const { return FThreadIndex; }
  int32_t NoOfSeqs() const { return FNoOfSeqs; }
  // The tree this search delivered (empty topology before).
  const TTreeData& Tree() const { return *FTree; }
  // Set with release order when the searcher is released.
  bool Done() const { return FDone.load(std::memory_order_acquire); }

  // The start-tree searcher: SPR, level 5, random addition, one starting
  // tree, one tree kept; StateWidth above 8 selects amino-acid coding. Its
  // searches stop early when the parent's stop request answers true.
  std::unique_ptr<TMPTree> GenerateMPTreeSearcher() const;

 protected:
  // Made by the coordinator for itself: no thread is started here.
  struct TNoStart {};
  TInitMPTreeSearchChildThread(TNoStart, TInitMPTreeSearchThread* Parent, int32_t ThreadIndex,
                               std::shared_ptr<const std::vector<std::string>> Seqs, int32_t StateWidth);
  // Runs the search with the order of ThreadIndex, delivers the tree to the
  // parent and marks the search done; failures are recorded, never thrown.
  void RunSearch();
  // Keeps the exception and its message; the search has failed.
  void RecordFailure(std::exception_ptr Failure);
  // Releases the searcher and publishes the done mark.
  void MarkDone();
  void Join();

  TInitMPTreeSearchThread* FParent;
  std::shared_ptr<const std::vector<std::string>> FSeqs;  // shared by all searches, read-only
  int32_t FStateWidth;
  int32_t FNoOfSeqs;
  int32_t FThreadIndex;
  std::unique_ptr<TTreeData> FTree;
  std::unique_ptr<TMPTree> FMPTree;
  std::atomic<bool> FDone{false};
  std::thread FThread;
};

// The coordinator: search 0 itself, and the owner of searches 1 .. N-1.
// Made suspended; the caller sets AdditionOrders (and optionally
// ProgressCallback and StopRequested), calls Start, then WaitFor. Failures of
// the searches are found in IsSuccess / ErrorMessage / Error after WaitFor: the
// coordinator's own first, then the lowest failed ThreadIndex.
class TInitMPTreeSearchThread : public TInitMPTreeSearchChildThread {
 public:
  // PartitionList (not owned) collects one entry per distinct topology; the
  // searches share one copy of Seqs.
  TInitMPTreeSearchThread(TPartitionList& PartitionList, std::vector<std::string> Seqs, int32_t StateWidth,
                          int32_t NoOfThreads);
  ~TInitMPTreeSearchThread() override;

  TAdditionOrders AdditionOrders;
  // Told (NoOfTreesAdded x 10, "Making MP trees...") under the list lock
  // after each delivered tree; its answer is not acted on. May be empty.
  TCheckCancelFunc ProgressCallback;
  // Polled by the searches between their steps; true stops them, and the
  // stopped searches fail with EAbort. May be empty. Called from all threads.
  std::function<bool()> StopRequested;
  // Site weights of a resample (entry s for site s, from 1; entry 0 unread),
  // read by every search; null for the data as they are. Not owned.
  const int32_t* SiteWeights = nullptr;

  int32_t NoOfThreads() const { return FNoOfThreads; }
  int32_t NoOfTreesAdded() const;
  void Start();
  // Waits until the coordinator has ended (every search done).
  void WaitFor();

  // Called by every search, from its own thread, with its tree: counts it
  // and reports progress. The coordinator enters the delivered topologies
  // into the list once every search is done, in the order of the searches.
  void AddMPTree(const TTreeData& Tree);
  // Wakes the coordinator when a search is done.
  void NotifyDone();
  // Every search is done (true for one search or fewer).
  bool CheckChildThreadDone() const;

 private:
  void Execute();

  TPartitionList& FPartitionList;
  int32_t FNoOfThreads;
  int32_t FNoOfTreesAdded = 0;
  mutable std::mutex FListLock;
  std::mutex FDoneLock;
  std::condition_variable FDoneSignal;
  std::vector<TInitMPTreeSearchChildThread*> FChildren;  // [0] is this
  std::vector<std::unique_ptr<TInitMPTreeSearchChildThread>> FOwnedChildren;
};

// ---- Choosing among parsimony topologies ----

// Scores the distinct topologies of List in list order by the sum of their
// approximate parsimony branch lengths (Engine.ComputeApproxBLens) and leaves
// the first one with the smallest sum in Holder (a tree with branch lengths),
// with those lengths. Returns the index of the chosen topology; -1 (Holder
// unchanged) when List holds no topology.
int32_t ChooseParsimonyTopology(TMPTree& Engine, const TPartitionList& List, TTreeData& Holder);

// ---- Distance start trees ----

// p-distances of Model (its coverage rule and site weights) among Seqs into a
// new square matrix, counted on up to Threads threads; invalid cells are
// repaired when some pair has fewer than 10 comparable sites.
PDistanceMatrix ComputeCorrectedPDistances(TSubstitutionModel& Model, const TStringList& Seqs, int32_t Threads);

// The start tree of a distance option into Tree: 0 neighbor-joining, 1 BioNJ,
// 2 minimum evolution; raises EZovaError for other codes. D keeps its values.
// RandomOrder breaks ties between pairs from Rng (null: the thread's general
// generator).
void MakeDistanceStartTree(int32_t Option, TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder,
                           TGeneralRandom* Rng = nullptr);

// ---- Multiple parsimony start trees ----

// The mean Robinson-Foulds distance (splits in one tree and not the other,
// counted both ways) over all pairs of trees of the list; 0 for fewer than two.
double MeanRobinsonFouldsDistance(const TTreeList& Trees);

// Three equal means in a row (within 1e-12) among the history's last values.
bool RFHistoryHasCoalesced(const std::vector<double>& History);

// "YYYY-MM-DD hh:mm:ss.zzz" of the local time, a blank, then Msg.
std::string TimeStampedLogLine(const std::string& Msg);

}  // namespace zova
