#pragma once
// Replicate distances of a bootstrap of distance trees, computed by the
// program's own distance computers: each replicate runs the computer over the
// analysis data with the replicate's site weights, so the trees of the
// replicates use exactly the distance the user chose for the full data.

#include <cstdint>
#include <memory>
#include <vector>

#include "distance/trees/dist_bootstrap.h"

namespace zova {

class TDistPack;
class TSeqDistBase;

class TSeqDistReplicates : public IReplicateDistances {
 public:
  // Computer: set up as for the full-data distances (sequences, counts,
  // pack). It is taken over; its outputs, callbacks and progress are not used.
  // A replicate needs distances only, so the variance option of the pack is
  // left out, and each replicate runs on its worker's thread alone.
  explicit TSeqDistReplicates(std::unique_ptr<TSeqDistBase> Computer);
  ~TSeqDistReplicates() override;

  int32_t NoOfSites() const override;
  // False when the computer fails or any pair has no distance (a tree cannot
  // be made from such a matrix).
  bool Compute(const std::vector<int32_t>& Weights, PDistanceMatrix& D, const std::function<bool()>& Stopped) override;
  std::unique_ptr<IReplicateDistances> Clone() const override;

 private:
  TSeqDistReplicates(std::unique_ptr<TSeqDistBase> Computer, std::shared_ptr<const TDistPack> Pack);
  void Prepare();

  std::unique_ptr<TSeqDistBase> FComputer;
  // Shared read-only by the clones; the computers keep a pointer to it.
  std::shared_ptr<const TDistPack> FPack;
};

}  // namespace zova
