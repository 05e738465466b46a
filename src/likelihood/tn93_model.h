#pragma once
// TTN93Model: the Tamura-Nei (1993) nucleotide model: four equilibrium
// frequencies, one rate ratio for purine transitions (A<->G, kappa_R) and one
// for pyrimidine transitions (C<->T, kappa_Y), both relative to the
// transversion rate, with the gamma categories and invariant sites of its
// base. The rate from i to j is kappa_R pi_j, kappa_Y pi_j or pi_j, scaled by
// 1 / (2 X), X = piA piG kappa_R + piC piT kappa_Y + piR piY, so that branch
// lengths are expected substitutions per site. Transition probabilities have
// a closed form. The model also supplies the starting values of the general
// time-reversible model.
//
// States A 0, T 1, C 2, G 3. The frequencies, the closed-form probabilities
// and the record's rates are the Tamura-Nei family's (tamura_nei_family.h).
// Threads: one thread per model object; threads that compute in parallel
// work on copies.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "likelihood/tamura_nei_family.h"

namespace zova {

inline constexpr int32_t TN93ModelBlockVersion = 1;

// The model's estimates from the sequences (GetParamsFromSeqs, then
// InitGamma: frequencies, invariant proportion, gamma start) and the 4 x 4
// table of weighted neighbour pairs of every chain position, as extended
// matrices (rows and columns A, T, C, G).
std::vector<PMatrixOfExtended> NeighbourPairTables(TGammaRateVariationModel& Model, const TStringList& Seqs);

// The moment terms of the two transition ratios from each neighbour-pair table,
// for the frequencies F: Use(aR, aY, v), where the estimates are the sums of aR
// and of aY over the sum of v. Tables without pairs, and every table when a
// purine or pyrimidine frequency is 0, give nothing; so do saturated tables.
void ForEachTransitionMoment(const std::vector<PMatrixOfExtended>& M, const TNucleotideFreqs& F,
                             const std::function<void(long double aR, long double aY, long double v)>& Use);

// The summed composite log likelihood of the tables under the model's current
// parameters, each table at its distance under the parameters the sum was made
// with: what the starting ratios are refined on.
class TSummedCompositeLikelihood {
 public:
  TSummedCompositeLikelihood(TGammaRateVariationModel& Model, const std::vector<PMatrixOfExtended>& M);
  long double operator()() const;

 private:
  TGammaRateVariationModel& FModel;
  const std::vector<PMatrixOfExtended>& FM;
  std::vector<long double> FD;
};

class TTN93Model : public TTamuraNeiFamilyModel {
 public:
  // A fresh model is the Jukes-Cantor process: frequencies 0.25, ratios 1.
  TTN93Model(long double Gamma, bool UseInvar, int32_t NoOfRates);

  // The family's state; from another TTN93Model also the ratios.
  void Assign(const TGammaRateVariationModel& Source) override;
  std::string GetName() const override { return "TN93"; }
  // The base's record, then "TN93" and "Tamura-Nei (1993) model" in front of
  // the suffixes, "DNA", 5 parameters, the frequencies, the unscaled rates
  // (diagonal not written) and the Ts/Tv ratio R.
  void GetInfo(TModelInfo* MI) const override;

  void SetParams(long double NewKappaR, long double NewKappaY) {
    KappaR = NewKappaR;
    KappaY = NewKappaY;
  }
  void GetParams(long double& OutKappaR, long double& OutKappaY) const {
    OutKappaR = KappaR;
    OutKappaY = KappaY;
  }
  long double GetKappaR() const { return KappaR; }
  long double GetKappaY() const { return KappaY; }
  // ((0.25 - piA)^2 + (0.25 - piG)^2) kappa_R + ((0.25 - piT)^2 + (0.25 - piC)^2) kappa_Y.
  long double PatternBias() const;

  // Frequencies, gamma start and invariant proportion (the base's estimates)
  // and starting ratios: moment estimates over the neighbour-pair tables,
  // refined by Newton steps on their summed composite likelihoods. Tables
  // without comparable sites, with a zero frequency product or saturated
  // proportions are skipped; without usable transversions both ratios start
  // at 1. A ratio whose frequency product is 0 is left alone.
  void SetParamsFromSeqs(const TStringList& Seqs) override;

  // Composite log likelihood of a 4 x 4 pair table from four classes: purine
  // transitions, pyrimidine transitions, transversions and identical pairs.
  long double CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D) override;

  // kappa_R, then kappa_Y, are fitted with the shape and invariant
  // proportion (a ratio of 0, or one whose bases are absent, stays).
  void AddFitParams(std::vector<TFitParam>& Params) override;

  void WriteToFile(std::ostream& F) const override;
  // False, with the model unchanged, for a damaged block.
  bool ReadFromFile(std::istream& F, bool IsExtended) override;

 protected:
  long double PurineRatio() const override { return KappaR; }
  long double PyrimidineRatio() const override { return KappaY; }

 private:
  // One guarded Newton step of the ratio K on the tree; h is its step size.
  void KappaStage(ILikelihoodTree& Tree, long double& K, long double& h);

  long double KappaR = 1.0L;
  long double KappaY = 1.0L;
};

}  // namespace zova
