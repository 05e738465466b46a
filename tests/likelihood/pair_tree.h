#pragma once
// A likelihood "tree" of two sequences joined by one branch of fixed length,
// for testing the models' parameter steps without the likelihood tree:
// log L = sum over site pairs (x, y) of
//   N[x][y] log( (1 - I) sum_k pi_x P_k[x][y] / K + I pi_x [x == y] ).
// The matrices come from the model's ComputeProbOfNode, as in a real tree.

#include <cmath>
#include <vector>

#include "likelihood/gamma_model.h"
#include "likelihood/likelihood_tree_link.h"

namespace zova::test {

class TPairTree : public ILikelihoodTree {
 public:
  TPairTree(TGammaRateVariationModel& Model, const PMatrixOfExtended& N, long double BLen)
      : FModel(Model), FN(N), FBLen(BLen) {
    ResetProb();
    FLnL = ResetL1();
  }

  long double LogLikelihood() const override { return FLnL; }
  void SetLogLikelihood(long double Value) override { FLnL = Value; }
  void ResetProb() override {
    const size_t S = static_cast<size_t>(FModel.NoOfStates());
    FProb.assign(S * S * static_cast<size_t>(FModel.NoOfRates()), 0.0);
    FModel.ComputeProbOfNode(FProb, FBLen);
    ++ResetProbCalls;
  }
  long double ResetL1() override {
    const int32_t S = FModel.NoOfStates(), K = FModel.NoOfRates();
    const long double I = FModel.Invar();
    long double L = 0.0L;
    for (int32_t x = 0; x < S; ++x)
      for (int32_t y = 0; y < S; ++y) {
        if (FN[x][y] == 0.0L) continue;
        long double Sum = 0.0L;
        for (int32_t k = 0; k < K; ++k) Sum += FProb[static_cast<size_t>((k * S + x) * S + y)];
        const long double Site = FModel.GetFreq(x) * ((1.0L - I) * Sum / K + (x == y ? I : 0.0L));
        L += FN[x][y] * std::log(Site);
      }
    return L;
  }

  int32_t ResetProbCalls = 0;

 private:
  TGammaRateVariationModel& FModel;
  const PMatrixOfExtended& FN;
  long double FBLen;
  long double FLnL = 0.0L;
  std::vector<double> FProb;
};

}  // namespace zova::test
