// Maximum-likelihood distances of sequence pairs under a model's current
// parameters (TGammaRateVariationModel, declared in gamma_model.h).

#include <fmt/format.h>

#include <cmath>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/gamma_model.h"

namespace zova {

// The result refers to FScratch, which the next call overwrites, so finish reading one matrix
// before asking for another length.
const PMatrixOfExtended& TGammaRateVariationModel::PairProbabilities(bool UseGamma, long double d) {
  if (FScratch.Order() != FNoOfStates) FScratch.Resize(FNoOfStates);
  // d is the mean over all sites and invariant ones add nothing, so the variable sites carry more:
  // d 0.4 with FInvar 0.2 gives 0.5.
  const long double b = d / (1.0L - FInvar);
  if (UseGamma && FGamma > 0.001L)
    ComputeProbWithGamma(FScratch, b);
  else
    ComputeProb(FScratch, b);
  return FScratch;
}

long double TGammaRateVariationModel::CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double d) {
  const int32_t n = FNoOfStates;
  const PMatrixOfExtended& P = PairProbabilities(UseGamma, d);
  long double L = 0.0L;
  for (int32_t i = 0; i < n; ++i) {
    const long double f = FFreq[static_cast<size_t>(i)];
    // An identical pair may come from an invariant site or from a variable one showing no change,
    // hence the mixture. Cells without count or probability are skipped, so the logarithm never
    // takes 0.
    if (f * P[i][i] > 0.0L && N[i][i] > 0.0L) L += N[i][i] * std::log(f * ((1.0L - FInvar) * P[i][i] + FInvar));
  }
  // A differing pair cannot come from an invariant site; the two orders of a
  // pair are pooled, so the first sequence of the pair does not matter.
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      const long double x =
          (FFreq[static_cast<size_t>(i)] * P[i][j] + FFreq[static_cast<size_t>(j)] * P[j][i]) * (1.0L - FInvar);
      const long double c = N[i][j] + N[j][i];
      if (x > 0.0L && c > 0.0L) L += c * std::log(x);
    }
  return L;
}

long double TGammaRateVariationModel::ComputeDistance(const PMatrixOfExtended& N, bool UseGamma) {
  const int32_t n = FNoOfStates;
  long double T = 0.0L, Same = 0.0L;
  for (int32_t i = 0; i < n; ++i) {
    Same += N[i][i];
    for (int32_t j = 0; j < n; ++j) T += N[i][j];
  }
  if (T < 10.0L) return 0.0L;
  long double p = (T - Same) / T;
  if (p < 1e-12L) return 0.0L;
  long double B = 1.0L;
  for (long double f : FFreq) B -= f * f;
  // Keeps 1 - p / B at 1 / T or more, so the logarithm stays finite for saturated pairs. With four
  // equal frequencies B is 0.75, and p 0.3 starts at -0.75 ln 0.6, about 0.38.
  if (p > B * (T - 1.0L) / T) p = B * (T - 1.0L) / T;
  long double d = -B * std::log(1.0L - p / B);  // equal-input start
  if (d > 2.0L) d = 2.0L;

  auto CL = [&](long double x) { return CompositeLikelihood(N, UseGamma, x); };
  long double L = CL(d);
  long double x = d;
  long double h = d / 1000.0L;
  int32_t It = 0;
  long double L0;
  do {
    const long double x0 = x;
    L0 = L;
    const long double L1 = CL(x + h);
    const long double L2 = CL(x - h);
    // Second difference: h squared times the curvature. At 0 there is no Newton step to take, and
    // x and L stay as they are.
    const long double c = (L1 - L0) - (L0 - L2);
    if (std::fabs(c) > 0.0L) {
      const long double Step = (L1 - L2) * h * 0.5L / c;  // f' / f''
      const long double s0 = std::sqrt(std::fabs(h * h / c));
      x = Step > x ? 0.0L : x - Step;
      L = CL(x);
      if (std::fabs(Step) / 10.0L < h) h = std::fabs(Step) / 10.0L;
      // Where the curve bends upward the Newton step leads downhill. Restoring the old point also
      // makes the gain 0, the value the loop's end test looks at.
      if (L < L0) {
        x = x0;
        L = L0;
      } else if (x > 1.0L) {
        // Far out, keep a step only while the standard error does not grow
        // by more than the step itself.
        const long double c1 = (CL(x + h) - L) - (L - CL(x - h));
        if (c1 == 0.0L || std::fabs(Step) < std::sqrt(std::fabs(h * h / c1)) - s0) {
          x = x0;
          L = L0;
        }
      }
    }
    ++It;
  } while (!(std::fabs(L0 - L) < FDeltaL || It >= FMaxIter));
  return x;
}

// Total sums weights, not positions: four columns of weight 3 give 12 and pass. ComputeDistance
// has the same limit of 10, so an accepted pair does not get 0 there for lack of data.
bool TGammaRateVariationModel::CountSitePairs(const TStringList& Seqs, int32_t i, int32_t j,
                                              PMatrixOfExtended& N) const {
  const int32_t n = FNoOfStates;
  for (int32_t x = 0; x < n; ++x)
    for (int32_t y = 0; y < n; ++y) N[x][y] = 0.0L;
  const std::string& a = Seqs[i];
  const std::string& b = Seqs[j];
  const size_t L = Seqs[0].size();
  // Positions count from 1 and entry 0 of FSiteCover is not read, hence size - 1. An empty cover
  // gives length 0, and the pair is refused.
  const size_t Len = std::min({L, a.size(), b.size(), FSiteCover.empty() ? size_t{0} : FSiteCover.size() - 1});
  long double Total = 0.0L;
  for (size_t k = 1; k <= Len; ++k) {
    const int32_t w = SiteWeight(static_cast<int32_t>(k));
    if (FBootTable && w == 0) continue;
    if (FSiteCover[k] < FSiteCoverage) continue;
    const int32_t x = SeqCharCode(FSeqDataType, a[k - 1]);
    const int32_t y = SeqCharCode(FSeqDataType, b[k - 1]);
    if (x < 0 || y < 0) continue;
    N[x][y] += w;
    Total += w;
  }
  return Total >= 10.0L;
}

bool TGammaRateVariationModel::ComputeDistMatrixCustom(const TStringList& Seqs, PDistanceMatrix& D, bool UseGamma,
                                                       int32_t FromPair, int32_t ToPair) {
  const int32_t n = Seqs.Count();
  if (!D.Assigned() || D.NoOfTaxa() < n || !D.IsSquare())
    throw EZovaError("Developer error: the distance matrix must be square and hold every sequence");
  bool Result = true;
  SetSiteCover(Seqs);
  CheckBootTable(n > 0 ? static_cast<int64_t>(Seqs[0].size()) : 0);
  PMatrixOfExtended N(FNoOfStates);
  int32_t Pair = 0;
  for (int32_t i = 1; i < n && Pair <= ToPair; ++i)
    for (int32_t j = 0; j < i && Pair <= ToPair; ++j, ++Pair) {
      // Pairs are numbered row by row below the diagonal: (1,0) is 0, (2,0) is 1, (2,1) is 2,
      // (3,0) is 3. Both ends of the range are included; cells outside it keep their contents.
      if (Pair < FromPair) continue;
      CheckAbort();
      if (CountSitePairs(Seqs, i, j, N)) {
        D[i][j] = static_cast<double>(ComputeDistance(N, UseGamma));
      } else {
        // Marks too little data, as distinct from a real distance of 0; later pairs are still
        // computed.
        D[i][j] = -1.0;
        Result = false;
      }
      D[j][i] = D[i][j];
    }
  return Result;
}

}  // namespace zova
