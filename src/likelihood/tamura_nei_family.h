#pragma once
// TTamuraNeiFamilyModel: what the closed-form nucleotide models of the
// Tamura-Nei family share (TTN93Model with its two transition ratios;
// THKYModel with one, and the models built on it): four equilibrium
// frequencies kept as named fields beside the base's array, the rate from i
// to j kappa_R pi_j (A<->G), kappa_Y pi_j (C<->T) or pi_j (a transversion),
// scaled by 1 / (2 X), X = piA piG kappa_R + piC piT kappa_Y + piR piY, so
// that branch lengths are expected substitutions per site, its transition
// probabilities in closed form, the record's rates, and the model block's
// ratios. A member answers its two ratios (PurineRatio, PyrimidineRatio);
// everything it estimates or fits of them is its own.
//
// States A 0, T 1, C 2, G 3. FreqA..FreqG always equal the base's frequency
// array; frequencies are stored as given, never renormalised. Data without
// purines or without pyrimidines give the limit of the closed form as that
// class's frequency goes to 0 (its terms drop out); one base alone, no
// substitution at all (the rate term exactly 0), gives rows of the
// frequencies; a ratio or frequency that is not a number gives matrices of
// NaN, which fail the likelihood as a program error. Threads: one
// thread per model object; threads that compute in parallel work on copies.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <string>

#include "likelihood/gamma_model.h"
#include "likelihood/nucleotide_pairs.h"

namespace zova {

// The Tamura-Nei transition probabilities for branch length Len, frequencies
// Pi (A, T, C, G) and ratios KR, KY into P; Decay(y) is exp(-y), or its mean
// over a continuous gamma. Each diagonal entry is 1 minus the rest of its row.
template <class TDecay>
void FillTamuraNeiProb(PMatrixOfExtended& P, long double Len, const std::array<long double, 4>& Pi, long double KR,
                       long double KY, TDecay Decay) {
  using namespace nuc;
  const long double PiR = Pi[A] + Pi[G], PiY = Pi[T] + Pi[C];
  const long double X = Pi[A] * Pi[G] * KR + Pi[C] * Pi[T] * KY + PiR * PiY;
  long double e1 = 1.0L, eR = 1.0L, eY = 1.0L;
  if (X > 0.0L) {
    e1 = Decay(2.0L * Len / (4.0L * X));
    eR = Decay(2.0L * Len * (KR * PiR + PiY) / (4.0L * X));
    eY = Decay(2.0L * Len * (KY * PiY + PiR) / (4.0L * X));
  } else if (X == 0.0L) {
    // No substitution among the bases present (one base alone): the limit
    // of rates that grow without bound, every row the frequencies.
    if (Len > 0.0L) e1 = eR = eY = 0.0L;
  } else {
    // A ratio or frequency that is not a number, or a negative ratio: a
    // fault, which the matrix carries (never the limit above).
    e1 = eR = eY = std::numeric_limits<long double>::quiet_NaN();
  }
  // A class of frequency 0: its factor's terms are products with its zero
  // frequencies and drop out (the limit of the closed form), so 0 stands
  // for the factor's 0 / 0.
  const long double fR = PiR == 0.0L ? 0.0L : (PiY * e1 + PiR - eR) / PiR;
  const long double fY = PiY == 0.0L ? 0.0L : (PiR * e1 + PiY - eY) / PiY;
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

class TTamuraNeiFamilyModel : public TGammaRateVariationModel, protected TNucleotideFreqs {
 public:
  // The base's state, the frequency fields following its array.
  void Assign(const TGammaRateVariationModel& Source) override;

  // Frequencies of A, T, C, G, stored as given.
  void SetFreqs(long double A, long double T, long double C, long double G);

  // Closed form for branch length T; T = 0 gives the identity.
  void ComputeProb(PMatrixOfExtended& P, long double T) override;
  bool ReentrantProbOfNode() const override { return true; }
  bool ComputeProbBlocks(double* P, const long double* t, int32_t n) override;
  // The same averaged over a continuous gamma of the model's shape.
  void ComputeProbWithGamma(PMatrixOfExtended& P, long double T) override;
  // The own parameters with shape and invariant proportion, in rounds.
  void OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) override {
    OptimizeAllParameters(Tree, CheckCancel);
  }

 protected:
  // A fresh model is the Jukes-Cantor process: frequencies 0.25.
  TTamuraNeiFamilyModel(long double Gamma, bool UseInvar, int32_t NoOfRates);

  // The ratios of the A<->G and the C<->T rates to a transversion's.
  virtual long double PurineRatio() const = 0;
  virtual long double PyrimidineRatio() const = 0;
  // Copies the base's frequency array into FreqA..FreqG, FreqR, FreqY.
  void TakeFreqsFromBase();
  // The base's record, then ShortName and Description in front of the
  // suffixes, "DNA", NoOfParams, the frequencies, the unscaled rates
  // (diagonal not written) and the Ts/Tv ratio R.
  void FillFamilyInfo(TModelInfo* MI, const char* ShortName, const char* Description, int32_t NoOfParams) const;
  // The composite log likelihood of a 4 x 4 pair table N at distance D:
  // sum of n log p over the classes of pairs, the transitions as one class
  // (MergedTransitions) or as purine and pyrimidine ones, then the
  // transversions and the identical pairs (those also with the invariant
  // proportion).
  long double FamilyCompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D,
                                        bool MergedTransitions);
  // The model block: the base's, the block version, the ratios in order.
  void WriteFamilyBlock(std::ostream& F, int32_t Version, std::initializer_list<long double> Ratios) const;
  // Reads that block into Ratios; false, with the model unchanged, for a
  // damaged block.
  bool ReadFamilyBlock(std::istream& F, bool IsExtended, std::initializer_list<long double*> Ratios);
};

}  // namespace zova
