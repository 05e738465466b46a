#pragma once
// TCalibrationDensitySampler: with probability densities among the
// calibrations, the time tree is anchored once per replicate (10,000):
// each calibration draws a minimum and a maximum time, draws are repaired
// so that no ancestor's maximum lies below a descendant's minimum, a
// Velocron time tree is anchored on them, and each calibration records the
// time of its node. Finally every calibration turns its sampled times into
// its finalized interval.
//
// Replicate r draws from its own generator (seeded from Seed and r), so
// the results are the same on any number of threads. A stop (Cancel, or
// the progress callback answering true) ends the replicates within one
// replicate per thread; the run then reports false and finalizes nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "trees/simple_tree_data_adapter.h"

namespace zova {

class TCalibrations;
class TCalibrationTime;
class TTreeData;

// Node calibrations of a tree of NoOfOtus taxa whose NodeID is an engine
// node index (n..2n-2) get the internal-node NodeID (0..n-2) that the
// density sampler reads; ingroup roots and tip dates are left as they are.
void CalibrationsAsInternalNodes(TCalibrations& Calibrations, int32_t NoOfOtus);

class TCalibrationDensitySampler {
 public:
  // (percent, "Status", status text) -> stop.
  using TCheckCancel = std::function<bool(int32_t, const std::string&, const std::string&)>;

  // Calibrations are resolved on Tree (their Velocron tree indices).
  TCalibrationDensitySampler(TCalibrations& Calibrations, const TTreeData& Tree, const TStringList& Names,
                             bool IsBLensOnly);

  // Draws and repairs every replicate. Raises "calibration sampling failed
  // because after 1000 attempts, the max time for ancestral node %d is less
  // than the min time for descendant node %d" for a replicate that cannot be
  // repaired. False when stopped.
  bool DoSampling();
  // One anchored time tree per replicate on Threads threads (0: every
  // processor), then the finalization. Engine errors pass to the caller.
  // False when stopped.
  bool DoVelocron(const TTreeData& Tree, long double MaxRateRatio, int32_t Threads = 0);
  // May be called from any thread.
  void Cancel() { FCancelled.store(true); }
  bool Cancelled() const { return FCancelled.load(); }

  // Replicates (at most the records' 10,000).
  int32_t NumSamples = 10000;
  uint64_t Seed = 20240611;
  TCheckCancel CheckCancel;
  const std::string StatusText = "Computing Velocron Density Trees";

 private:
  void Report(int32_t Done);
  void SampleReplicate(int32_t r);
  bool CorrectUp(int32_t r, std::mt19937_64& Rng);
  void CorrectDown(int32_t r, std::mt19937_64& Rng);
  TCalibrationTime* CalibrationOf(const TSimpleTreeNode* v) const {
    return FNodeCalibration[static_cast<size_t>(v->NodeIndex)];
  }

  TCalibrations& FCalibrations;
  const TStringList& FNames;
  bool FIsBLensOnly;
  TSimpleTreeDataAdapter FAdapter;
  TSimpleTreeNodeArray FNodes;
  std::vector<TCalibrationTime*> FNodeCalibration;  // by node index; null where none
  std::vector<TSimpleTreeNode*> FPostOrder, FStack;
  std::atomic<bool> FCancelled{false};
};

}  // namespace zova
