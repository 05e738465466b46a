/*
 * Reduces a transition matrix to one number e, which the two probability methods derive from the
 * branch length and Fill spreads over the 20 states.
 */
#pragma once
// Small concrete models for tests: an equal-rates amino-acid model (the
// Poisson process, closed form) to exercise the 20-state paths of the bases.

#include <cmath>

#include "likelihood/gamma_model.h"

namespace zova::test {

class TEqualRatesProteinModel : public TGammaRateVariationModel {
 public:
  TEqualRatesProteinModel(long double Gamma, bool UseInvar, int32_t NoOfRates)
      : TGammaRateVariationModel(Gamma, UseInvar, NoOfRates) {
    FSeqDataType = TSeqDataType::Protein;
    SetNoOfStates(20);
  }
  TEqualRatesProteinModel(long double Gamma, bool UseInvar, int32_t NoOfRates, int32_t NoOfThreads)
      : TGammaRateVariationModel(Gamma, UseInvar, NoOfRates, NoOfThreads) {
    FSeqDataType = TSeqDataType::Protein;
    SetNoOfStates(20);
  }
  void OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) override {
    TGammaRateVariationModel::OptimizeParameters(Tree, CheckCancel);
  }
  // The 20/19 makes b the expected substitutions per site: near b = 0 the chance of change, 0.95(1
  // - e), grows at rate 1.
  void ComputeProb(PMatrixOfExtended& P, long double b) override { Fill(P, std::exp(-20.0L * b / 19.0L)); }
  void ComputeProbWithGamma(PMatrixOfExtended& P, long double b) override {
    // The exponential averaged over gamma rates of mean 1 and shape FGamma.
    Fill(P, std::pow(FGamma / (FGamma + 20.0L * b / 19.0L), FGamma));
  }

 private:
  static void Fill(PMatrixOfExtended& P, long double e) {
    // Rows sum to 1: 0.05 + 0.95e + 19 * 0.05(1 - e) = 1.
    for (int32_t i = 0; i < 20; ++i)
      for (int32_t j = 0; j < 20; ++j) P[i][j] = (i == j) ? 0.05L + 0.95L * e : 0.05L * (1.0L - e);
  }
};

}  // namespace zova::test
