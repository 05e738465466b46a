#pragma once
// The replicate loop of every parsimony bootstrap.
//
// Replicate numbers 1..NoOfBootReps are handed out from an atomic counter to
// NoOfThreads workers; worker 0 is the calling thread, the others are threads
// started for the run. Each worker owns its search engine (made by the
// factory on the worker's own thread) and draws every replicate's weights
// from a generator seeded by (Seed, replicate number), so the same seed gives
// the same replicate trees whatever the number of threads. Each finished
// replicate leaves its trees in its own slot; the trees are reduced in
// replicate order by the caller, so supports do not depend on timing.
//
// Only the calling thread calls CheckCancel (never under a lock); its true
// answer, or Stop, makes every worker stop taking replicates and cut its
// search short; replicates cut short are not counted. The first exception of
// any worker stops the others and is raised again on the calling thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/random.h"
#include "platform/callbacks.h"

namespace zova {

class TTreeList;

// One worker's replicate search.
class IBootstrapReplicate {
 public:
  virtual ~IBootstrapReplicate() = default;
  // Searches one replicate with weights drawn from Rng; its trees go into
  // Trees (empty on entry). Stop is polled by the search. False when the
  // search was cut short.
  virtual bool Run(TGeneralRandom& Rng, TTreeList& Trees, const std::function<bool()>& Stop) = 0;
};

struct TBootstrapOptions {
  int32_t NoOfBootReps = 100;
  int32_t NoOfThreads = 1;
  uint64_t Seed = 0;
  // When given: set to 0 as the replicates start, then raised as each one
  // finishes (read by progress displays on other threads).
  std::atomic<int32_t>* RepsDone = nullptr;
  // When given: the replicates being searched now (the window's notice
  // while a stopped run ends).
  std::atomic<int32_t>* InFlight = nullptr;
};

struct TBootstrapRun {
  // Slot r-1: the trees of replicate r, null when it did not finish.
  std::vector<std::unique_ptr<TTreeList>> Replicates;
  int32_t RepsCompleted = 0;
  bool Cancelled = false;
};

using TReplicateFactory = std::function<std::unique_ptr<IBootstrapReplicate>(int32_t WorkerIndex)>;

// CheckCancel receives the percentage of replicates finished and "Bootstrapping".
TBootstrapRun RunBootstrapReplicates(const TBootstrapOptions& Options, const TReplicateFactory& Factory,
                                     const TCheckCancelFunc& CheckCancel, const std::atomic<bool>* Stop = nullptr);

}  // namespace zova
