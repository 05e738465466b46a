#pragma once
// TProteinGTRModel ("Protein GTR"): the general time-reversible model for
// amino acids: 190 free exchangeabilities, one per unordered pair of
// different amino acids, optimised on a tree together with the gamma shape
// and the invariant proportion, with frequencies counted from the data (+F
// always on at creation). It starts at the WAG rate matrix and frequencies
// (exchangeabilities scaled so that the largest is 1).
//
// Exchangeability of the pair (i, j), i > j, at index i (i - 1) / 2 + j: the
// pairs run (1,0), (2,0), (2,1), (3,0) ... (19,18). The model's default
// frequencies are those of WAG, so that a copy without +F never computes
// with zero frequencies. Its block carries the exchangeabilities after the
// protein block. Threads: one thread per model object.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "likelihood/aa_empirical_model.h"

namespace zova {

inline constexpr int32_t ProteinGTRModelBlockVersion = 1;
inline constexpr int32_t ProteinGTRNoOfPairs = 190;

class TProteinGTRModel : public TProteinMatrixModel {
 public:
  using TExchangeabilities = std::array<long double, ProteinGTRNoOfPairs>;

  TProteinGTRModel(long double Gamma, bool UseInvar, int32_t NoOfRates);

  // The protein model's state; from another TProteinGTRModel also the
  // exchangeabilities.
  void Assign(const TGammaRateVariationModel& Source) override;
  std::string GetName() const override { return "Protein GTR"; }
  void GetMatrix(PMatrixOfExtended& Q) const override;

  // Exchangeability of amino acids i and j (i != j, either order).
  long double Exchangeability(int32_t i, int32_t j) const { return FExchange[PairIndex(i, j)]; }
  const TExchangeabilities& Exchangeabilities() const { return FExchange; }
  // Stores the 190 values and decomposes.
  void SetExchangeabilities(const TExchangeabilities& r);
  static size_t PairIndex(int32_t i, int32_t j) {
    if (i < j) std::swap(i, j);
    return static_cast<size_t>(i * (i - 1) / 2 + j);
  }

  // Sweeps of guarded Newton steps over the 190 exchangeabilities (each
  // bounded below by 1e-12; a step that lowers the likelihood is undone)
  // until a sweep gains less than DeltaL or MaxIter sweeps are done, then the
  // base's shape and invariant steps. CheckCancel only reports.
  void OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) override;
  // One sweep over the exchangeabilities, then the base's round.
  void FitParametersRound(ILikelihoodTree& Tree) override;

  void WriteToFile(std::ostream& F) const override;
  bool ReadFromFile(std::istream& F, bool IsExtended) override;

 private:
  // One guarded Newton step on every exchangeability in turn; the probe
  // sizes carry over between sweeps of one fit.
  void SweepExchangeabilities(ILikelihoodTree& Tree);
  TExchangeabilities FExchange{};
  std::vector<long double> FDelta;
};

}  // namespace zova
