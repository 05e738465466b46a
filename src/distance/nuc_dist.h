#pragma once
// TNucDist: the distance computer of nucleotide sequences (distance codes
// A 0, T 1, C 2, G 3; every other code, 4 for N, gaps and ambiguities, is not
// compared). Per pair it counts the sixteen site patterns on packed sequences
// (pair_counts.h) and turns them into the distance of the chosen model:
// numbers of differences, p-distance, Jukes-Cantor, Tajima-Nei, Kimura
// 2-parameter, Tamura 3-parameter, Tamura-Nei (each with gamma rates where the
// model allows, and heterogeneous patterns), LogDet, the embryo measures, the
// test of randomness and the composition measures; the analytical variance
// where one exists. DoSimultaneousAnalysis estimates Tamura-Nei distances of
// all pairs jointly (maximum composite likelihood).
//
// Counts, frequencies and formulas are in long double; results are stored as
// doubles. A pair that cannot be computed records its code and message and
// raises through SetErrorStatus (the base decides whether that stops the run).
// A variance the model does not define stays InvalidDistValue.
//
// Files: nuc_dist.cpp (counting, dispatch, simple measures), nuc_dist_models.cpp
// (Kimura, Tamura, Tamura-Nei), nuc_dist_mcl.cpp (joint Tamura-Nei estimate).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/char_codes.h"
#include "distance/pair_counts.h"
#include "distance/seq_dist_base.h"

namespace zova {

namespace mcl_detail {
class TMclEstimator;
}

class TNucDist : public TSeqDistBase {
 public:
  TNucDist();
  std::unique_ptr<TSeqDistBase> CreateWorkerCopy() const override;
  void DoPairwiseAnalysis(int32_t i, int32_t j) override;
  void DoSimultaneousAnalysis(PDistanceMatrix& D, bool IsMainEstimate) override;

  // Frequency of Base (0..3) among the compared sites of the current pair:
  // its count in both sequences over 2L.
  long double GetBaseFreq(int32_t Base, long double L) const;

  // Site patterns of the current pair, [first][second] by distance code; the
  // N row and column stay 0.
  std::array<std::array<int32_t, 5>, 5> FPairCounts{};
  // Unweighted occurrences of each code in the two sequences of the pair
  // (test of randomness).
  std::array<int32_t, 5> FBaseCounts{};

 protected:
  void PrepareSiteData() override;
  void ShareSiteDataWith(TSeqDistBase& Worker) const override;
  // Pair by pair: the models of the dispatch, with "s and v separately" only
  // where the model ignores the component. Jointly: Tamura-Nei (and its
  // maximum composite likelihood form) and the number of compared sites.
  std::string UnimplementedOptions(bool Simultaneous) const override;

 private:
  void PackSequences(bool OnWorkers);
  // Counts the pair into FPairCounts; false for a code outside 0..4.
  bool CountPair(int32_t i, int32_t j);
  // Reason: why, when Msg does not say it (may be null).
  void SetPairError(int32_t Code, const char* Msg, const char* Reason = nullptr);
  bool IsWholeDistance() const { return FDistComponent == gdNone || FDistComponent == gdAll; }

  // Quantities of the counted pair.
  struct TPairStats {
    long double L = 0, nd = 0;
    long double P1 = 0, P2 = 0, Q = 0;      // A<->G, T<->C, transversions (both orders), over L
    std::array<long double, 4> f1{}, f2{};  // base frequencies of each sequence
    long double P() const { return P1 + P2; }
  };
  TPairStats PairStats() const;

  // ---- nuc_dist.cpp ----
  void ComputeNoOfDiff(const TPairStats& s);
  void ComputePDist(const TPairStats& s);
  // Uniform or gamma rates by FIsGamma where the two forms share their steps.
  void ComputeJCDist(const TPairStats& s);
  void ComputeTjmNeiDist(const TPairStats& s);
  void ComputeTjmNeiHeteroDist(const TPairStats& s);
  void ComputeTamKumLogDetDist(const TPairStats& s);
  void ComputeEmbryoDist(const TPairStats& s);
  void ComputeTestRandom(const TPairStats& s);

  // ---- nuc_dist_models.cpp ----
  void ComputeKimuraDist(const TPairStats& s);
  void ComputeKimuraGammaDist(const TPairStats& s);
  void ComputeTamuraDist(const TPairStats& s);
  void ComputeTamuraHeteroDist(const TPairStats& s);
  void ComputeTamNeiDist(const TPairStats& s);
  void ComputeTamNeiHeteroDist(const TPairStats& s);
  // Shared steps of the Tamura and Tamura-Nei variants (gamma by FIsGamma;
  // the heterogeneous ones give their w's and compute no variance).
  void TamuraFromH(const TPairStats& s, long double h, long double w1, long double w2, bool Hetero);
  // The whole gamma Tamura-Nei distance (and its analytical variance) of
  // the counted pair in double, straight from the counts; false, nothing
  // set, for any pair the long double steps refuse or report (they then
  // run and say why). Every term is a sum of one sign or computed from one
  // (1 - w as its own sum, w^(-1/a) - 1 through expm1 and log1p), so double
  // keeps the digits of long double (1e-12 relative on the test tables).
  bool TamNeiGammaInDouble();
  void TamNeiFromFreqs(const TPairStats& s, long double gA, long double gT, long double gC, long double gG,
                       long double w1, long double w2, long double w3, bool Hetero);

  // ---- nuc_dist_mcl.cpp ----
  friend class mcl_detail::TMclEstimator;

  std::shared_ptr<const TPackedNucSeqs> FPacked;
  TNucPairCountKernel FKernel;
  // Base frequencies of each sequence (joint estimate).
  std::vector<std::array<double, 4>> FSeqBaseFreqs;
};

}  // namespace zova
