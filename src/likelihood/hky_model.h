#pragma once
// THKYModel: the Hasegawa-Kishino-Yano (1985) nucleotide model: four
// equilibrium frequencies and one transition/transversion rate ratio kappa,
// with the gamma categories and invariant sites of its base. The rate from i
// to j is kappa pi_j for a transition (A<->G, C<->T) and pi_j for a
// transversion, scaled by 1 / (2 X), X = (piA piG + piC piT) kappa + piR piY,
// so that branch lengths are expected substitutions per site. Transition
// probabilities have a closed form (no eigen decomposition). The Tamura
// 3-parameter, Kimura 2-parameter and Jukes-Cantor models are this model with
// constrained frequencies and kappa.
//
// States A 0, T 1, C 2, G 3. The frequencies, the closed-form probabilities
// and the record's rates are the Tamura-Nei family's (tamura_nei_family.h),
// with both transition ratios kappa. Threads: as the base (one thread per
// model object).

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "likelihood/tamura_nei_family.h"

namespace zova {

inline constexpr int32_t HKYModelBlockVersion = 1;

class THKYModel : public TTamuraNeiFamilyModel {
 public:
  // A fresh model is the Jukes-Cantor process: frequencies 0.25, kappa 1.
  THKYModel(long double Gamma, bool UseInvar, int32_t NoOfRates);

  // The family's state; from another THKYModel also kappa.
  void Assign(const TGammaRateVariationModel& Source) override;
  std::string GetName() const override { return "HKY"; }
  // The base's record, then "HKY" and "Hasegawa-Kishino-Yano (1985) model" in
  // front of the suffixes, "DNA", 4 parameters, the frequencies, the unscaled
  // rates (kappa pi_j or pi_j; diagonal not written) and the Ts/Tv ratio R.
  void GetInfo(TModelInfo* MI) const override;

  void SetParams(long double NewKappa) { Kappa = NewKappa; }
  long double GetKappa() const { return Kappa; }
  long double GetFreqA() const { return FreqA; }
  long double GetFreqT() const { return FreqT; }
  long double GetFreqC() const { return FreqC; }
  long double GetFreqG() const { return FreqG; }

  // Base frequencies counted over every site of the alignment (each
  // sequence's A, C, G, T/U; other characters count nothing), weighted by
  // the site-weight table when one is set. The estimate of SetParamsFromSeqs
  // leaves out sites of low coverage; this one does not. No residue at all
  // gives non-finite frequencies.
  virtual void SetFreqsFromSeqs(const TStringList& Seqs);
  // Frequencies, gamma start, invariant proportion (the base's estimates) and
  // a starting kappa: a moment estimate over the neighbour-pair tables,
  // refined by Newton steps on their summed composite likelihoods.
  void SetParamsFromSeqs(const TStringList& Seqs) override;

  // Composite log likelihood of a 4 x 4 pair table from three classes:
  // transitions, transversions and identical pairs.
  long double CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D) override;

  // Kappa is fitted with the shape and invariant proportion (a kappa of 0
  // stays 0).
  void AddFitParams(std::vector<TFitParam>& Params) override;

  void WriteToFile(std::ostream& F) const override;
  bool ReadFromFile(std::istream& F, bool IsExtended) override;

 protected:
  long double PurineRatio() const override { return Kappa; }
  long double PyrimidineRatio() const override { return Kappa; }
  // Newton steps on kappa over the summed composite likelihoods of the tables
  // at their distances under the starting kappa (nothing when kappa is not
  // above 1e-12); a step that lowers the sum is undone and ends the steps.
  void RefineKappa(const std::vector<PMatrixOfExtended>& M);
  // The HKY record of a constrained model: "HKY" and the 28 characters of
  // "Hasegawa-Kishino-Yano (1985)" give way to ShortName and Description.
  void GetConstrainedInfo(TModelInfo* MI, const char* ShortName, const char* Description, int32_t NoOfParams) const;

  long double Kappa = 1.0L;
};

}  // namespace zova
