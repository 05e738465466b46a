#pragma once
// TK2Model: the Kimura (1980) 2-parameter nucleotide model ("K2"): the HKY
// model with all frequencies 0.25 and an estimated transition/transversion
// ratio kappa. Everything else is that of THKYModel. Threads: one thread per
// model object.

#include "likelihood/hky_model.h"

namespace zova {

class TK2Model : public THKYModel {
 public:
  TK2Model(long double Gamma, bool UseInvar, int32_t NoOfRates) : THKYModel(Gamma, UseInvar, NoOfRates) {}

  std::string GetName() const override { return "K2"; }
  // The HKY record renamed "K2" / "Kimura (1980) 2-parameter model" with 1 parameter.
  void GetInfo(TModelInfo* MI) const override;
  // The base's gamma start and invariant proportion, frequencies 0.25
  // whatever the data, and a starting kappa (the Kimura moment estimate,
  // then the HKY refinement).
  void SetParamsFromSeqs(const TStringList& Seqs) override;
};

}  // namespace zova
