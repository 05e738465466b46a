/*
 * Derives a starting T92 state from sequences: the pair tables bring the frequencies, their GC
 * content then ties all four together, and a moment estimate of kappa over the same tables is
 * refined on them.
 */
#include "likelihood/t92_model.h"

#include <cmath>

#include "likelihood/model_info.h"
#include "likelihood/tn93_model.h"

namespace zova {

long double TamuraStartKappa(const std::vector<PMatrixOfExtended>& M, long double Theta) {
  using namespace nuc;
  long double K = 0.0L, V = 0.0L;
  const long double h = 2.0L * Theta * (1.0L - Theta);
  for (const PMatrixOfExtended& m : M) {
    long double P = m[A][G] + m[G][A] + m[T][C] + m[C][T];
    long double Q = 0.0L, Total = P;
    for (int32_t i = 0; i < 4; ++i) {
      Total += m[i][i];
      for (int32_t j = 0; j < 4; ++j)
        if (IsTransversion(i, j)) Q += m[i][j];
    }
    Total += Q;
    if (Total == 0.0L) continue;
    P /= Total;
    Q /= Total;
    if (!(Theta > 0.0L && Theta < 1.0L)) continue;
    // Both logarithms need positive arguments, and the negated tests also skip a NaN. With Theta
    // 0.5, P 0.1 and Q 0.1, h is 0.5, s is 0.1226 and the V term 0.0558, so this table alone gives
    // kappa 2.20.
    if (!(P / h + Q < 1.0L) || !(2.0L * Q < 1.0L)) continue;
    const long double s = -0.5L * std::log(1.0L - P / h - Q) + 0.25L * std::log(1.0L - 2.0L * Q);
    if (s > 0.0L) K += s;
    V += -0.25L * std::log(1.0L - 2.0L * Q);
  }
  return V > 0.0L ? K / V : 1.0L;
}

void TT3Model::GetInfo(TModelInfo* MI) const { GetConstrainedInfo(MI, "T92", "Tamura (1992)", 2); }

void TT3Model::SetFreqs(long double Theta) {
  FreqG = FreqC = Theta / 2.0L;
  FreqA = FreqT = (1.0L - Theta) / 2.0L;
  // Kept as the constant, not summed, as the model defines them.
  FreqR = FreqY = 0.5L;
  FFreq = {FreqA, FreqT, FreqC, FreqG};
}

void TT3Model::SetParamsFromSeqs(const TStringList& Seqs) {
  const std::vector<PMatrixOfExtended> M = NeighbourPairTables(*this, Seqs);
  TakeFreqsFromBase();
  // Theta has to be read before SetFreqs, which overwrites FreqG and FreqC.
  const long double Theta = FreqG + FreqC;
  SetFreqs(Theta);
  Kappa = TamuraStartKappa(M, Theta);
  RefineKappa(M);
  FParamsInitialized = true;
}

}  // namespace zova
