/*
 * Reduces the HKY model to fixed equal frequencies and a kappa of 1, leaving just the gamma start
 * to take from the data and two pair classes to score.
 */
#include "likelihood/jc_model.h"

#include <cmath>

#include "likelihood/likelihood_tree_link.h"
#include "likelihood/model_info.h"

namespace zova {

void TJCModel::GetInfo(TModelInfo* MI) const { GetConstrainedInfo(MI, "JC", "Jukes-Cantor (1969)", 0); }

void TJCModel::SetParamsFromSeqs(const TStringList& Seqs) {
  InitGammaParamFromSeqs(Seqs);
  Kappa = 1.0L;
  SetFreqs(0.25L, 0.25L, 0.25L, 0.25L);
  FParamsInitialized = true;
}

long double TJCModel::CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D) {
  const PMatrixOfExtended& P = PairProbabilities(UseGamma, D);
  long double pSame = 0.0L, pDiff = 0.0L, nSame = 0.0L, nDiff = 0.0L;
  for (int32_t i = 0; i < 4; ++i) {
    const long double f = GetFreq(i);
    for (int32_t j = 0; j < 4; ++j) {
      if (i == j) {
        pSame += f * P[i][i];
        nSame += N[i][i];
      } else {
        pDiff += f * P[i][j];
        nDiff += N[i][j];
      }
    }
  }
  // Invariant sites can only show identical pairs. With FInvar 0.2, class probabilities 0.9 and
  // 0.1 become 0.92 and 0.08, still summing to 1.
  pSame = FInvar + (1.0L - FInvar) * pSame;
  pDiff *= 1.0L - FInvar;
  long double L = 0.0L;
  // An empty class adds nothing, and the test keeps log away from 0.
  if (pSame > 0.0L && nSame > 0.0L) L += nSame * std::log(pSame);
  if (pDiff > 0.0L && nDiff > 0.0L) L += nDiff * std::log(pDiff);
  return L;
}

}  // namespace zova
