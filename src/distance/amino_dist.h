#pragma once
// TAminoDist: the distance computer of protein sequences (residue codes A 0,
// C 1, ... Y 19 alphabetical by one-letter code; 20, X, and anything above is
// not compared). Per pair it counts the compared sites and differences on
// packed sequences and turns them into the number of differences,
// p-distance, Poisson and equal-input corrections (with gamma rates and, for
// equal input, heterogeneous patterns), the maximum-likelihood distance of an
// empirical model (Dayhoff, JTT and the other published tables, with their
// own or the data's frequencies) by Newton's method, the test of random
// similarity and the composition measures, with analytical variances where
// they exist.
//
// A pair that cannot be computed raises EDistComputationError through
// SetErrorStatus; the base decides whether that stops the run. A Newton
// iteration that runs away gives no distance (error 4523), never a number.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "distance/amino_model_eigen.h"
#include "distance/pair_counts.h"
#include "distance/seq_dist_base.h"

namespace zova {

// Counts of residue pairs in matrix order, [first][second].
using TAminoPairMatrix = std::array<std::array<int32_t, 20>, 20>;

class TAminoDist : public TSeqDistBase {
 public:
  TAminoDist();
  std::unique_ptr<TSeqDistBase> CreateWorkerCopy() const override;
  void DoPairwiseAnalysis(int32_t i, int32_t j) override;
  // Raises: only the nucleotide computer estimates all pairs at once.
  void DoSimultaneousAnalysis(PDistanceMatrix& D, bool IsMainEstimate) override;

  // Maximum-likelihood distance (substitutions per site) of the pair counts
  // F under the empirical model in use; InvalidDistValue when the iteration
  // runs away.
  double ComputeMatrixDist(const TAminoPairMatrix& F, int32_t L);
  // The same with the Dayhoff and JTT systems selected.
  double ComputePAMDist(const TAminoPairMatrix& F, int32_t L);
  double ComputeJTTDist(const TAminoPairMatrix& F, int32_t L);

  std::array<int32_t, 20> FResFreq{};
  std::array<int32_t, 20> FSeqResCount1{};
  std::array<int32_t, 20> FSeqResCount2{};

 protected:
  void PrepareSiteData() override;
  void ShareSiteDataWith(TSeqDistBase& Worker) const override;
  // The models of the table above and the empirical models with a published
  // table; the composition measures and the count of compared sites with any.
  std::string UnimplementedOptions(bool Simultaneous) const override;

 private:
  // The model distance of the pair; false with the failure code in Code.
  bool ComputeModelDistance(long double p, int32_t L, int32_t& Code);

  std::shared_ptr<const TPackedAminoSeqs> FPacked;
  TAminoPairCountKernel FKernel;
  // The empirical model in use (the model's or, for "+F", built from the data).
  std::shared_ptr<const TAminoModelEigen> FModel;
  TAminoPairMatrix FPairMatrix{};
  // Non-zero cells of the pair matrix, for the Newton iteration.
  std::vector<std::array<int32_t, 3>> FCells;
};

}  // namespace zova
