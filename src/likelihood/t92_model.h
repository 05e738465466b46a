#pragma once
// TT3Model: the Tamura (1992) 3-parameter nucleotide model ("T92"): the HKY
// model with frequencies tied to the GC content theta of the data (A and T
// (1 - theta) / 2 each, C and G theta / 2 each) and an estimated
// transition/transversion ratio kappa. Everything else (closed-form
// probabilities, composite likelihood, kappa steps on a tree, model block,
// Assign) is that of THKYModel. Threads: one thread per model object.

#include <vector>

#include "likelihood/hky_model.h"

namespace zova {

// The moment estimate of kappa over 4 x 4 pair tables for GC content Theta:
// per table, with P and Q the transition and transversion proportions and
// h = 2 Theta (1 - Theta), s = -ln(1 - P / h - Q) / 2 + ln(1 - 2Q) / 4 adds to
// kappa when positive and v = -ln(1 - 2Q) / 4 to V; tables without sites,
// with Theta outside (0, 1) or saturated proportions are skipped. Kappa is
// the sum over V, or 1 when V is 0. Theta 0.5 gives the Kimura estimate.
long double TamuraStartKappa(const std::vector<PMatrixOfExtended>& M, long double Theta);

class TT3Model : public THKYModel {
 public:
  TT3Model(long double Gamma, bool UseInvar, int32_t NoOfRates) : THKYModel(Gamma, UseInvar, NoOfRates) {}

  std::string GetName() const override { return "T92"; }
  // The HKY record renamed "T92" / "Tamura (1992) model" with 2 parameters.
  void GetInfo(TModelInfo* MI) const override;
  // A and T (1 - Theta) / 2, C and G Theta / 2, purines and pyrimidines 0.5;
  // Theta is taken as given.
  void SetFreqs(long double Theta);
  // The base's estimates, frequencies from the GC content of the data and a
  // starting kappa (TamuraStartKappa, then the HKY refinement).
  void SetParamsFromSeqs(const TStringList& Seqs) override;
};

}  // namespace zova
