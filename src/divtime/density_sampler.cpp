/*
 * Samples calibration densities and carries each sampled set of limits through a time tree.
 * DoSampling draws a minimum and maximum for the calibrations in each replicate and repairs
 * conflicts between ancestors and descendants; DoVelocron then reads those limits, so it must run
 * second. Its worker threads take replicate numbers from a shared counter and store the node times
 * under that number, and the calibrations are finalized after the threads have joined. The cancel
 * flag is shared by both phases and also stops the other workers when one fails.
 */
#include "divtime/density_sampler.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "common/errors.h"
#include "common/zova_thread.h"
#include "divtime/velocron_computer.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// The limit applies to each ancestor and descendant pair, not to a whole replicate.
constexpr int32_t MaxRedraws = 1000;

// The generator depends only on Seed and r, so a replicate draws the same numbers whatever ran
// before it. The unsigned arithmetic wraps around without harm.
std::mt19937_64 ReplicateRandom(uint64_t Seed, int32_t r) {
  return std::mt19937_64(Seed + 0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(r + 1));
}

// Nodes in post-order (children first), by an explicit stack.
std::vector<TSimpleTreeNode*> PostOrder(TSimpleTreeNode* Root) {
  // Nodes are collected parent first with the Des2 side ahead, and the reversal puts children
  // before parents: a root with tips A (Des1) and B (Des2) is collected as root, B, A and returned
  // as A, B, root.
  std::vector<TSimpleTreeNode*> Out, Stack{Root};
  while (!Stack.empty()) {
    TSimpleTreeNode* v = Stack.back();
    Stack.pop_back();
    Out.push_back(v);
    if (v->IsOtu) continue;
    Stack.push_back(v->Des1);
    Stack.push_back(v->Des2);
  }
  return {Out.rbegin(), Out.rend()};
}

}  // namespace

void CalibrationsAsInternalNodes(TCalibrations& Calibrations, int32_t NoOfOtus) {
  for (int32_t i = 0; i < Calibrations.Count(); ++i) {
    TCalibrationTime& c = *Calibrations.GetCalibration(i);
    if (c.IsSamplingTime() || dynamic_cast<TIngroupRootCalibration*>(&c)) continue;
    c.NumTaxa = NoOfOtus;
    // With 5 taxa, NodeID 7 becomes 2. Smaller numbers count as internal-node numbers already, so
    // a second call leaves them alone.
    if (c.NodeID >= NoOfOtus) c.SetNodeId(c.NodeID - NoOfOtus);
  }
}

TCalibrationDensitySampler::TCalibrationDensitySampler(TCalibrations& Calibrations, const TTreeData& Tree,
                                                       const TStringList& Names, bool IsBLensOnly)
    : FCalibrations(Calibrations), FNames(Names), FIsBLensOnly(IsBLensOnly) {
  FAdapter.SetTreeData(Tree, true, Names);
  FNodes = FAdapter.GetSimpleTreeReference();
  FNodeCalibration.assign(FNodes.size(), nullptr);
  FPostOrder = PostOrder(FAdapter.Root());
  for (int32_t i = 0; i < Calibrations.Count(); ++i) {
    TCalibrationTime* c = Calibrations.GetCalibration(i);
    const int32_t p = c->GetVelocronTreeIndex();
    // A calibration without a valid tree index takes no part in the repairs, though
    // SampleReplicate still draws for it. If two share a node, the later one takes the entry.
    if (p >= 0 && p < static_cast<int32_t>(FNodes.size())) FNodeCalibration[static_cast<size_t>(p)] = c;
  }
}

void TCalibrationDensitySampler::Report(int32_t Done) {
  // The divisor is kept at 1 or more so that NumSamples of 0 cannot divide by zero; 2500 of 10000
  // gives 25.
  const int32_t Percent = static_cast<int32_t>(std::lround(100.0 * Done / std::max(1, NumSamples)));
  if (CheckCancel && CheckCancel(Percent, "Status", StatusText)) Cancel();
}

void TCalibrationDensitySampler::SampleReplicate(int32_t r) {
  // All draws and redraws of the replicate use this one generator, so changing the order of the
  // calibrations or of the repairs changes the results.
  std::mt19937_64 Rng = ReplicateRandom(Seed, r);
  for (int32_t i = 0; i < FCalibrations.Count(); ++i)
    FCalibrations.GetCalibration(i)->DoCalibrationDensitySample(r, Rng);
  // Descendants are redrawn only if redrawing ancestors left a conflict.
  if (!CorrectUp(r, Rng)) CorrectDown(r, Rng);
}

bool TCalibrationDensitySampler::CorrectUp(int32_t r, std::mt19937_64& Rng) {
  // An ancestor whose maximum lies below a descendant's minimum draws again.
  bool All = true;
  // Children come first, so a node has had its last redraw here by the time its own minimum is
  // held against its ancestors.
  for (TSimpleTreeNode* v : FPostOrder) {
    const TCalibrationTime* c = CalibrationOf(v);
    if (!c) continue;
    for (TSimpleTreeNode* a = v->Ancestor; a; a = a->Ancestor) {
      TCalibrationTime* ca = CalibrationOf(a);
      if (!ca) continue;
      // Redrawing starts only when the maximum is below this minimum. A successful redraw ends at
      // or above it, and therefore still clears the lower minima that the old maximum had passed.
      for (int32_t k = 0; k < MaxRedraws && ca->GetSamplingMaxTime(r) < c->GetSamplingMinTime(r); ++k)
        ca->DoCalibrationDensitySample(r, Rng);
      All = All && ca->GetSamplingMaxTime(r) >= c->GetSamplingMinTime(r);
    }
  }
  return All;
}

void TCalibrationDensitySampler::CorrectDown(int32_t r, std::mt19937_64& Rng) {
  // Then descendants whose minimum lies above an ancestor's maximum.
  for (auto it = FPostOrder.rbegin(); it != FPostOrder.rend(); ++it) {
    // Parents come first here, the mirror of CorrectUp: an ancestor's limits are settled before
    // its descendants are fitted to them.
    TSimpleTreeNode* a = *it;
    const TCalibrationTime* ca = CalibrationOf(a);
    if (!ca || a->IsOtu) continue;
    // The member vector is reused so that its memory is kept between nodes and replicates.
    std::vector<TSimpleTreeNode*>& Stack = FStack;
    Stack.assign({a->Des2, a->Des1});
    while (!Stack.empty()) {
      TSimpleTreeNode* d = Stack.back();
      Stack.pop_back();
      if (TCalibrationTime* c = CalibrationOf(d)) {
        for (int32_t k = 0; k < MaxRedraws && ca->GetSamplingMaxTime(r) < c->GetSamplingMinTime(r); ++k)
          c->DoCalibrationDensitySample(r, Rng);
        if (ca->GetSamplingMaxTime(r) < c->GetSamplingMinTime(r))
          throw EZovaError(
              fmt::format("calibration sampling failed because after 1000 attempts, the max time for "
                          "ancestral node {} is less than the min time for descendant node {}",
                          a->NodeIndex, d->NodeIndex));
      }
      // The walk goes on below calibrated and uncalibrated nodes alike, so the whole subtree is
      // held against this ancestor.
      if (!d->IsOtu) {
        Stack.push_back(d->Des2);
        Stack.push_back(d->Des1);
      }
    }
  }
}

bool TCalibrationDensitySampler::DoSampling() {
  for (int32_t r = 0; r < NumSamples; ++r) {
    if (Cancelled()) return false;
    SampleReplicate(r);
  }
  // Checked again because a stop may arrive during the last replicate.
  return !Cancelled();
}

bool TCalibrationDensitySampler::DoVelocron(const TTreeData& Tree, long double MaxRateRatio, int32_t Threads) {
  const int32_t n = Tree.NoOfOTUs();
  if (FIsBLensOnly)
    for (int32_t i = 0; i < FCalibrations.Count(); ++i) {
      TCalibrationTime& c = *FCalibrations.GetCalibration(i);
      // Turns an internal-node number into an index over all nodes: with 5 taxa, NodeID 2 becomes
      // 7. Ingroup roots keep their NodeID.
      c.IndexBLens = dynamic_cast<TIngroupRootCalibration*>(&c) ? c.NodeID : n + c.NodeID;
    }
  // The sampled times are written by replicate: make every array first.
  for (int32_t i = 0; i < FCalibrations.Count(); ++i) FCalibrations.GetCalibration(i)->SetSamplingDivTime(0, 0);
  std::atomic<int32_t> Next{0}, Done{0};
  std::exception_ptr Failure;
  std::mutex FailureLock;
  // Each thread has its own engine; the reporting one (this thread) also
  // calls the progress callback between its replicates.
  std::vector<int32_t> Nodes;
  // Nodes, and later Times, follow the order of the calibrations; the store loop relies on
  // matching positions.
  for (int32_t i = 0; i < FCalibrations.Count(); ++i)
    Nodes.push_back(FCalibrations.GetCalibration(i)->GetVelocronTreeIndex());
  auto Work = [&](bool Reports) {
    // The relative heights are the same in every replicate: computed once
    // per thread, and again only after a replicate had to re-estimate them.
    TVelocronComputer E;
    bool Fresh = false;
    TDivTimesArray Min, Max;
    std::vector<long double> Times(Nodes.size());
    int32_t Reported = 0;
    for (;;) {
      // Reports when the count of finished replicates enters another hundred, not after each
      // replicate.
      if (Reports && Done.load() / 100 != Reported) {
        Reported = Done.load() / 100;
        Report(Done.load());
      }
      // Each number is handed out once, so no two threads store times for the same replicate.
      const int32_t r = Next.fetch_add(1);
      if (r >= NumSamples || Cancelled()) return;
      try {
        if (!Fresh && !E.ComputeVelocronBLens(Tree, MaxRateRatio))
          throw EZovaError(E.GetMessages().Count() ? E.GetMessages().Get(E.GetMessages().Count() - 1)
                                                   : "Velocron analysis failed");
        Fresh = true;
        FCalibrations.PrepareSamplingDivTimeArrays(Min, Max, n, FIsBLensOnly, r);
        if (!E.AnchoredTimesByFactor(Min, Max, Nodes, Times)) {
          // The limits are filled in again so that the full computation starts from this
          // replicate's own values.
          FCalibrations.PrepareSamplingDivTimeArrays(Min, Max, n, FIsBLensOnly, r);
          E.ComputeDensityDistributionTree(Tree, Min, Max, MaxRateRatio);
          // The full computation replaces the engine's state, so the next replicate must compute
          // the relative heights again.
          Fresh = false;
          for (size_t i = 0; i < Nodes.size(); ++i) Times[i] = E.DivTime(Nodes[i]);
        }
        for (int32_t i = 0; i < FCalibrations.Count(); ++i)
          FCalibrations.GetCalibration(i)->SetSamplingDivTime(r, Times[static_cast<size_t>(i)]);
      } catch (...) {
        // An exception leaving a std::thread would end the program. The first one is kept for the
        // caller, and Cancel makes the other workers stop at their next replicate.
        std::lock_guard<std::mutex> Lock(FailureLock);
        if (!Failure) Failure = std::current_exception();
        Cancel();
        return;
      }
      Done.fetch_add(1);
    }
  };
  const int32_t Count = std::max(1, Threads > 0 ? Threads : GetNoOfProcessors());
  // The start is reported before any helper runs, so progress begins at 0
  // however the threads are scheduled.
  Report(0);
  if (Cancelled()) return false;
  std::vector<std::thread> Pool;
  // Starts at 1 because the calling thread is itself a worker.
  for (int32_t t = 1; t < Count; ++t) Pool.emplace_back(Work, false);
  Work(true);
  for (std::thread& t : Pool) t.join();
  // Must come before the Cancelled test: a failure also sets the cancel flag, and the error would
  // otherwise be reported as a plain stop. After the joins Failure can be read without the lock.
  if (Failure) std::rethrow_exception(Failure);
  if (Cancelled()) return false;
  for (int32_t i = 0; i < FCalibrations.Count(); ++i)
    FCalibrations.GetCalibration(i)->FinalizeCalibrationDensity(NumSamples);
  return true;
}

}  // namespace zova
