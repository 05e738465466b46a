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
// States A 0, T 1, C 2, G 3. FreqA..FreqG always equal the base's frequency
// array; frequencies are stored as given. A zero purine or pyrimidine
// frequency gives non-finite probabilities. Threads: one thread per model
// object; threads that compute in parallel work on copies.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "likelihood/gamma_model.h"
#include "likelihood/nucleotide_pairs.h"

namespace zova {

inline constexpr int32_t TN93ModelBlockVersion = 1;

// The Tamura-Nei transition probabilities for branch length Len, frequencies
// Pi (A, T, C, G) and ratios KR, KY into P; Decay(y) is exp(-y), or its mean
// over a continuous gamma. Each diagonal entry is 1 minus the rest of its row.
template <class TDecay>
void FillTamuraNeiProb(PMatrixOfExtended& P, long double Len, const std::array<long double, 4>& Pi, long double KR,
                       long double KY, TDecay Decay) {
  using namespace nuc;
  const long double PiR = Pi[A] + Pi[G], PiY = Pi[T] + Pi[C];
  const long double X = Pi[A] * Pi[G] * KR + Pi[C] * Pi[T] * KY + PiR * PiY;
  const long double e1 = Decay(2.0L * Len / (4.0L * X));
  const long double eR = Decay(2.0L * Len * (KR * PiR + PiY) / (4.0L * X));
  const long double eY = Decay(2.0L * Len * (KY * PiY + PiR) / (4.0L * X));
  const long double fR = (PiY * e1 + PiR - eR) / PiR;
  const long double fY = (PiR * e1 + PiY - eY) / PiY;
  const long double g = 1.0L - e1;
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) P[i][j] = IsTransversion(i, j) ? g * Pi[static_cast<size_t>(j)] : 0.0L;
  P[A][G] = fR * Pi[G];
  P[G][A] = fR * Pi[A];
  P[T][C] = fY * Pi[C];
  P[C][T] = fY * Pi[T];
  for (int32_t i = 0; i < 4; ++i) {
    long double Off = 0.0L;
    for (int32_t j = 0; j < 4; ++j)
      if (j != i) Off += P[i][j];
    P[i][i] = 1.0L - Off;
  }
}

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

class TTN93Model : public TGammaRateVariationModel, protected TNucleotideFreqs {
 public:
  // A fresh model is the Jukes-Cantor process: frequencies 0.25, ratios 1.
  TTN93Model(long double Gamma, bool UseInvar, int32_t NoOfRates);

  // The base's state; from another TTN93Model also frequencies and ratios.
  void Assign(const TGammaRateVariationModel& Source) override;
  std::string GetName() const override { return "TN93"; }
  // The base's record, then "TN93" and "Tamura-Nei (1993) model" in front of
  // the suffixes, "DNA", 5 parameters, the frequencies, the unscaled rates
  // (diagonal not written) and the Ts/Tv ratio R.
  void GetInfo(TModelInfo* MI) const override;

  // Frequencies of A, T, C, G, stored as given.
  void SetFreqs(long double A, long double T, long double C, long double G);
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

  // Closed form for branch length T; T = 0 gives the identity.
  void ComputeProb(PMatrixOfExtended& P, long double T) override;
  bool ReentrantProbOfNode() const override { return true; }
  bool ComputeProbBlocks(double* P, const long double* t, int32_t n) override;
  void ComputeProbWithGamma(PMatrixOfExtended& P, long double T) override;
  // Composite log likelihood of a 4 x 4 pair table from four classes: purine
  // transitions, pyrimidine transitions, transversions and identical pairs.
  long double CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D) override;

  // kappa_R, then kappa_Y, are fitted with the shape and invariant
  // proportion (a ratio of 0, or one whose bases are absent, stays).
  void AddFitParams(std::vector<TFitParam>& Params) override;
  // The own parameters with shape and invariant proportion, in rounds.
  void OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) override {
    OptimizeAllParameters(Tree, CheckCancel);
  }

  void WriteToFile(std::ostream& F) const override;
  // False, with the model unchanged, for a damaged block.
  bool ReadFromFile(std::istream& F, bool IsExtended) override;

 private:
  void TakeFreqsFromBase();
  // One guarded Newton step of the ratio K on the tree; h is its step size.
  void KappaStage(ILikelihoodTree& Tree, long double& K, long double& h);

  long double KappaR = 1.0L;
  long double KappaY = 1.0L;
};

}  // namespace zova
