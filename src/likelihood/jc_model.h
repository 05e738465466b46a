#pragma once
// TJCModel: the Jukes-Cantor (1969) nucleotide model ("JC"): the HKY model
// with frequencies 0.25 and kappa fixed at 1, so only the gamma shape and the
// invariant proportion are estimated. Its composite likelihood tells only
// identical from different pairs. Threads: one thread per model object.

#include "likelihood/hky_model.h"

namespace zova {

class TJCModel : public THKYModel {
 public:
  TJCModel(long double Gamma, bool UseInvar, int32_t NoOfRates) : THKYModel(Gamma, UseInvar, NoOfRates) {}

  std::string GetName() const override { return "JC"; }
  // The HKY record renamed "JC" / "Jukes-Cantor (1969) model" without parameters.
  void GetInfo(TModelInfo* MI) const override;
  // The base's gamma start and invariant proportion; frequencies 0.25 and
  // kappa 1 whatever the data.
  void SetParamsFromSeqs(const TStringList& Seqs) override;
  // Kappa stays 1: the fit moves only shape and invariant proportion, and
  // reports as "Optimizing JC parameters".
  void AddFitParams(std::vector<TFitParam>& /*Params*/) override {}
  std::string FitStatus() const override { return "Optimizing JC parameters"; }
  void OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) override {
    OptimizeAllParameters(Tree, CheckCancel);
  }
  // Composite log likelihood of a 4 x 4 pair table from two classes:
  // identical and different pairs.
  long double CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D) override;
};

}  // namespace zova
