// TNucDist::DoSimultaneousAnalysis: Tamura-Nei distances of all pairs
// estimated jointly by maximum composite likelihood. The two rate ratios
// (purine transitions k1, pyrimidine transitions k2) are shared by all pairs;
// each pair has its own divergence parameter b. Each iteration takes one
// Newton step of every pair's b, one Newton step of k1 and k2, and stops when
// the composite log likelihood gains less than its tolerance.
//
// Pairs are numbered k = i(i - 1)/2 + j. The per-pair work runs on the worker
// threads in fixed blocks whose partial sums are added in block order, so the
// estimate is the same for any number of threads. Expected proportions and
// their derivatives are computed in double (the x87 power function would
// make the estimate several times slower); the sums over pairs, the rate
// ratios and the likelihood are kept in extended precision.

#include <cmath>
#include <string>

#include "analysis/dist_pack.h"
#include "distance/nuc_dist.h"

namespace zova {

// Named (not anonymous) because the estimator class below holds these types.
namespace mcl_detail {

constexpr int64_t MclBlock = 2048;

// Observed proportions and the parameter of one pair.
struct TMclPair {
  double P1 = 0, P2 = 0, Q = 0;
  double b = 0;
  double p() const { return P1 + P2 + Q; }
};

// The coefficients of the expected proportions of one pair:
// E1 = c1 (a1 + b1 F(2b) - F(x1 b)), x1 = 2 (R k1 + Y);
// E2 = c2 (a2 + b2 F(2b) - F(x2 b)), x2 = 2 (Y k2 + R); EQ = cQ (1 - F(2b)).
struct TMclCoefs {
  double c1 = 0, a1 = 0, b1 = 0, c2 = 0, a2 = 0, b2 = 0, cQ = 0, R = 0, Y = 0;
  // Products of the pair's (or overall) frequencies for the distance.
  double AG = 0, TC = 0, RY = 0;
};

// Expected proportions of one pair and their derivatives.
struct TMclExpected {
  double E[3] = {};    // E1, E2, EQ
  double Eb[3] = {};   // d/db
  double Ebb[3] = {};  // d2/db2
  double E1k = 0, E1kk = 0, E2k = 0, E2kk = 0;
};

// F, F' and F'' (by u) of F(u) = exp(-u) or (1 + u/a)^-a.
struct TMclRateFunc {
  bool Gamma = false;
  double a = 1;
  void Eval(double u, double& F, double& F1, double& F2) const {
    if (!Gamma) {
      F = std::exp(-u);
      F1 = -F;
      F2 = F;
      return;
    }
    const double t = 1 + u / a;
    F = std::exp(-a * std::log1p(u / a));
    F1 = -F / t;
    F2 = (a + 1) / a * F / (t * t);
  }
};

TMclExpected Expected(const TMclCoefs& c, const TMclRateFunc& f, double b, double k1, double k2) {
  TMclExpected e;
  const double x1 = 2 * (c.R * k1 + c.Y), x2 = 2 * (c.Y * k2 + c.R);
  double F0, F0d, F0dd, F1, F1d, F1dd, F2, F2d, F2dd;
  f.Eval(2 * b, F0, F0d, F0dd);
  f.Eval(x1 * b, F1, F1d, F1dd);
  f.Eval(x2 * b, F2, F2d, F2dd);
  e.E[0] = c.c1 * (c.a1 + c.b1 * F0 - F1);
  e.Eb[0] = c.c1 * (2 * c.b1 * F0d - x1 * F1d);
  e.Ebb[0] = c.c1 * (4 * c.b1 * F0dd - x1 * x1 * F1dd);
  e.E[1] = c.c2 * (c.a2 + c.b2 * F0 - F2);
  e.Eb[1] = c.c2 * (2 * c.b2 * F0d - x2 * F2d);
  e.Ebb[1] = c.c2 * (4 * c.b2 * F0dd - x2 * x2 * F2dd);
  e.E[2] = c.cQ * (1 - F0);
  e.Eb[2] = -2 * c.cQ * F0d;
  e.Ebb[2] = -4 * c.cQ * F0dd;
  const double s1 = 2 * c.R * b, s2 = 2 * c.Y * b;
  e.E1k = -c.c1 * s1 * F1d;
  e.E1kk = -c.c1 * s1 * s1 * F1dd;
  e.E2k = -c.c2 * s2 * F2d;
  e.E2kk = -c.c2 * s2 * s2 * F2dd;
  return e;
}

// The pair's term of the composite log likelihood.
double PairLogLikelihood(const TMclPair& p, const TMclExpected& e) {
  const double o[3] = {p.P1, p.P2, p.Q};
  double ll = 0, sumPos = 0;
  for (int k = 0; k < 3; ++k)
    if (e.E[k] > 0) {
      if (o[k] > 0) ll += o[k] * std::log(e.E[k]);
      sumPos += e.E[k];
    }
  const double same = 1 - p.p();
  const double E0 = 1 - sumPos;
  ll += E0 > 0 ? (same > 0 ? same * std::log(E0) : 0) : same;
  return ll;
}

// First and second derivatives of the pair's term by b.
void PairDerivativesByB(const TMclPair& p, const TMclExpected& e, double& d1, double& d2) {
  const double o[3] = {p.P1, p.P2, p.Q};
  d1 = d2 = 0;
  double sumPos = 0, e0d1 = 0, e0d2 = 0;
  for (int k = 0; k < 3; ++k) {
    if (e.E[k] <= 0) continue;
    sumPos += e.E[k];
    e0d1 -= e.Eb[k];
    e0d2 -= e.Ebb[k];
    if (o[k] <= 0) continue;
    d1 += o[k] * e.Eb[k] / e.E[k];
    d2 += o[k] * (e.Ebb[k] - e.Eb[k] * e.Eb[k] / e.E[k]) / e.E[k];
  }
  const double E0 = 1 - sumPos;
  const double same = 1 - p.p();
  if (E0 > 0) {
    d1 += same * e0d1 / E0;
    d2 += same * (e0d2 - e0d1 * e0d1 / E0) / E0;
  }
}

// The estimation over all pairs; lives for one call of DoSimultaneousAnalysis.
class TMclEstimator {
 public:
  TMclEstimator(TNucDist& Owner, std::vector<TMclPair>& Pairs, bool Hetero, bool Gamma, bool ShowProgress)
      : FOwner(Owner), FPairs(Pairs), FHetero(Hetero), FShowProgress(ShowProgress) {
    FRate.Gamma = Gamma;
    FRate.a = Owner.FGammaPara;
    const long double gA = Owner.FGA, gT = Owner.FGT, gC = Owner.FGC, gG = Owner.FGG;
    const long double gR = gA + gG, gY = gT + gC;
    FShared.c1 = gR > 0 ? 2 * gA * gG / gR : 0;
    FShared.a1 = gR;
    FShared.b1 = gY;
    FShared.c2 = gY > 0 ? 2 * gT * gC / gY : 0;
    FShared.a2 = gY;
    FShared.b2 = gR;
    FShared.cQ = 2 * gR * gY;
    FShared.R = gR;
    FShared.Y = gY;
    FShared.AG = gA * gG;
    FShared.TC = gT * gC;
    FShared.RY = gR * gY;
  }

  // Returns false when the user stopped the computation.
  bool Run(PDistanceMatrix& D);

 private:
  TMclCoefs Coefs(int32_t i, int32_t j) const;
  // Calls Body(k, i, j) for the pairs of block [Begin, End).
  template <class TBody>
  void ForPairsIn(int64_t Begin, int64_t End, TBody&& Body) const;
  long double LogLikelihood();
  void UpdateB();
  void UpdateRatios();
  long double DistanceScale(const TMclCoefs& c, long double k1, long double k2) const {
    return 4 * (c.RY + c.AG * k1 + c.TC * k2);
  }
  void Status(const char* Text) {
    if (FShowProgress) FOwner.UpdateProgress(0, "Status", Text);
  }

  TNucDist& FOwner;
  std::vector<TMclPair>& FPairs;
  bool FHetero;
  bool FShowProgress;
  TMclRateFunc FRate;
  TMclCoefs FShared;
  long double FK1 = 1, FK2 = 1;
  std::vector<long double> FBlockSums;
};

TMclCoefs TMclEstimator::Coefs(int32_t i, int32_t j) const {
  if (!FHetero) return FShared;
  const auto& fi = FOwner.FSeqBaseFreqs[static_cast<size_t>(i)];
  const auto& fj = FOwner.FSeqBaseFreqs[static_cast<size_t>(j)];
  const long double Ai = fi[gdBaseA], Ti = fi[gdBaseT], Ci = fi[gdBaseC], Gi = fi[gdBaseG];
  const long double Aj = fj[gdBaseA], Tj = fj[gdBaseT], Cj = fj[gdBaseC], Gj = fj[gdBaseG];
  TMclCoefs c;
  const long double R = (Ai + Gi + Aj + Gj) / 2, Y = (Ti + Ci + Tj + Cj) / 2;
  const long double H = (Ti + Ci) * (Aj + Gj) + (Tj + Cj) * (Ai + Gi);
  c.R = R;
  c.Y = Y;
  if (R > 0) {
    const long double hR = H / (2 * R);
    c.c1 = (Aj * Gi + Ai * Gj) / R;
    c.a1 = 1 - hR;
    c.b1 = hR;
  }
  if (Y > 0) {
    const long double hY = H / (2 * Y);
    c.c2 = (Tj * Ci + Ti * Cj) / Y;
    c.a2 = 1 - hY;
    c.b2 = hY;
  }
  c.cQ = H;
  c.AG = (Ai + Aj) / 2 * ((Gi + Gj) / 2);
  c.TC = (Ti + Tj) / 2 * ((Ci + Cj) / 2);
  c.RY = R * Y;
  return c;
}

template <class TBody>
void TMclEstimator::ForPairsIn(int64_t Begin, int64_t End, TBody&& Body) const {
  // The pair numbered Begin: i(i - 1)/2 <= Begin < i(i + 1)/2.
  int32_t i = static_cast<int32_t>((1 + std::sqrt(1.0 + 8.0 * static_cast<double>(Begin))) / 2);
  while (static_cast<int64_t>(i) * (i - 1) / 2 > Begin) --i;
  while (static_cast<int64_t>(i + 1) * i / 2 <= Begin) ++i;
  int32_t j = static_cast<int32_t>(Begin - static_cast<int64_t>(i) * (i - 1) / 2);
  for (int64_t k = Begin; k < End; ++k) {
    Body(k, i, j);
    if (++j == i) {
      ++i;
      j = 0;
    }
  }
}

long double TMclEstimator::LogLikelihood() {
  const int64_t count = static_cast<int64_t>(FPairs.size());
  FBlockSums.assign(static_cast<size_t>((count + MclBlock - 1) / MclBlock), 0);
  FOwner.ParallelBlocks(count, MclBlock, [&](int64_t Begin, int64_t End) {
    long double sum = 0;
    ForPairsIn(Begin, End, [&](int64_t k, int32_t i, int32_t j) {
      const TMclPair& p = FPairs[static_cast<size_t>(k)];
      sum += PairLogLikelihood(p, Expected(Coefs(i, j), FRate, p.b, FK1, FK2));
    });
    FBlockSums[static_cast<size_t>(Begin / MclBlock)] = sum;
  });
  long double total = 0;
  for (long double s : FBlockSums) total += s;
  return total;
}

void TMclEstimator::UpdateB() {
  const long double noOfSites = FOwner.FNoOfSites;
  FOwner.ParallelBlocks(static_cast<int64_t>(FPairs.size()), MclBlock, [&](int64_t Begin, int64_t End) {
    ForPairsIn(Begin, End, [&](int64_t k, int32_t i, int32_t j) {
      TMclPair& p = FPairs[static_cast<size_t>(k)];
      if (p.b <= 1e-12) return;
      const TMclCoefs c = Coefs(i, j);
      double d1, d2;
      PairDerivativesByB(p, Expected(c, FRate, p.b, FK1, FK2), d1, d2);
      if (std::fabs(d2) <= 1e-12L) return;
      const long double step = d1 / d2;
      const long double bOld = p.b;
      const long double bNew = bOld < step ? 0 : bOld - step;
      if (!FHetero && DistanceScale(c, FK1, FK2) * bNew > 1) {
        // A large jump on a flat likelihood is kept only when it stays within
        // the parameter's standard error.
        double n1, n2;
        PairDerivativesByB(p, Expected(c, FRate, bNew, FK1, FK2), n1, n2);
        if (std::fabs(n2) <= 1e-12L) return;
        const auto se = [&](long double x) { return std::sqrt(std::fabs(1 / (x * noOfSites))); };
        if (se(n2) - se(d2) > std::fabs(bNew - bOld)) return;
      }
      p.b = static_cast<double>(bNew);
    });
  });
}

void TMclEstimator::UpdateRatios() {
  const int64_t count = static_cast<int64_t>(FPairs.size());
  const size_t blocks = static_cast<size_t>((count + MclBlock - 1) / MclBlock);
  std::vector<std::array<long double, 4>> sums(blocks);
  FOwner.ParallelBlocks(count, MclBlock, [&](int64_t Begin, int64_t End) {
    std::array<long double, 4> s{};  // G1, H1, G2, H2
    ForPairsIn(Begin, End, [&](int64_t k, int32_t i, int32_t j) {
      const TMclPair& p = FPairs[static_cast<size_t>(k)];
      const TMclExpected e = Expected(Coefs(i, j), FRate, p.b, FK1, FK2);
      long double sumPos = 0;
      for (long double E : e.E)
        if (E > 0) sumPos += E;
      const long double E0 = 1 - sumPos;
      const long double same = 1 - p.p();
      const long double obs[2] = {p.P1, p.P2};
      const long double Ek[2] = {e.E1k, e.E2k}, Ekk[2] = {e.E1kk, e.E2kk};
      for (int c = 0; c < 2; ++c) {
        if (e.E[c] <= 0) continue;
        s[2 * c] += obs[c] * Ek[c] / e.E[c];
        s[2 * c + 1] += obs[c] * (Ekk[c] - Ek[c] * Ek[c] / e.E[c]) / e.E[c];
        if (E0 > 0) {
          s[2 * c] -= same * Ek[c] / E0;
          s[2 * c + 1] -= same * (Ekk[c] + Ek[c] * Ek[c] / E0) / E0;
        }
      }
    });
    sums[static_cast<size_t>(Begin / MclBlock)] = s;
  });
  std::array<long double, 4> t{};
  for (const auto& s : sums)
    for (int m = 0; m < 4; ++m) t[m] += s[m];
  // One Newton step each; a step that would cross zero is not taken.
  if (t[1] != 0 && std::fabs(t[0] / t[1]) < FK1) FK1 -= t[0] / t[1];
  if (t[3] != 0 && std::fabs(t[2] / t[3]) < FK2) FK2 -= t[2] / t[3];
  FK1 = std::min<long double>(FK1, 1000);
  FK2 = std::min<long double>(FK2, 1000);
}

bool TMclEstimator::Run(PDistanceMatrix& D) {
  const long double gA = FOwner.FGA, gT = FOwner.FGT, gC = FOwner.FGC, gG = FOwner.FGG;
  const long double gR = gA + gG, gY = gT + gC;

  // Starting values: b = p, the ratios from the pairs' proportions.
  long double S1 = 0, S2 = 0, SQ = 0;
  ForPairsIn(0, static_cast<int64_t>(FPairs.size()), [&](int64_t k, int32_t i, int32_t j) {
    TMclPair& p = FPairs[static_cast<size_t>(k)];
    p.b = p.p();
    const long double pp = p.p();
    if (pp <= 0) return;
    if (FHetero) {
      const TMclCoefs c = Coefs(i, j);
      if (!(c.c1 > 0 && c.c2 > 0 && c.cQ > 0)) return;
    }
    S1 += p.P1 / (pp * pp);
    S2 += p.P2 / (pp * pp);
    SQ += p.Q / (pp * pp);
  });
  FK1 = FK2 = 1;
  if (SQ > 0 && gR > 0 && gY > 0) {
    if (gA > 0 && gG > 0) FK1 = (S1 / (gA * gG)) / (SQ / (gR * gY));
    if (gT > 0 && gC > 0) FK2 = (S2 / (gT * gC)) / (SQ / (gR * gY));
  }
  Status("Updating distance matrix");
  ForPairsIn(0, static_cast<int64_t>(FPairs.size()), [&](int64_t k, int32_t i, int32_t j) {
    TMclPair& p = FPairs[static_cast<size_t>(k)];
    const long double scale = DistanceScale(Coefs(i, j), FK1, FK2);
    // Only purines or only pyrimidines leave no scale; such pairs are identical.
    p.b = scale > 0 ? static_cast<double>(p.p() / scale) : 0.0;
  });

  long double ll = LogLikelihood();
  if (static_cast<float>(ll) < -1e-12f) {
    if (FRate.Gamma || FHetero) Status("Iterating distances");
    // The gain that ends the iteration, relative to the likelihood's size. A
    // looser limit (1e-8) leaves the distances up to 1e-4 short of the
    // maximum, since the alternating steps converge only linearly.
    const long double tolerance = std::pow(10.0L, std::floor(std::log10(-ll)) - 14);
    for (int32_t iteration = 0; iteration <= 1000; ++iteration) {
      if (FShowProgress) FOwner.UpdateProgress(0);
      UpdateB();
      UpdateRatios();
      const long double next = LogLikelihood();
      const long double delta = next - ll;
      if (std::isnan(delta)) break;
      ll = next;
      if (FOwner.CheckAbort()) return false;
      if (delta < tolerance) break;
    }
  }

  Status("Finalizing");
  FOwner.FK1 = static_cast<double>(FK1);
  FOwner.FK2 = static_cast<double>(FK2);
  const TDistType component = FOwner.FDistComponent;
  ForPairsIn(0, static_cast<int64_t>(FPairs.size()), [&](int64_t k, int32_t i, int32_t j) {
    const TMclPair& p = FPairs[static_cast<size_t>(k)];
    const TMclCoefs c = Coefs(i, j);
    long double d;
    if (component == gdNone || component == gdAll)
      d = 4 * p.b * (c.RY + c.AG * FK1 + c.TC * FK2);
    else if (component == gdNucTsOnly)
      d = 4 * p.b * (c.AG * FK1 + c.TC * FK2);
    else if (component == gdNucTvOnly)
      d = 4 * p.b * c.RY;
    else if (component == gdNucRatioTsTv)
      // Without both purines and pyrimidines the ratio has no value.
      d = c.RY < 1e-12L ? std::numeric_limits<long double>::quiet_NaN() : (c.AG * FK1 + c.TC * FK2) / c.RY;
    else
      return;
    // + 0.0: a zero estimate is stored as +0, never as -0.
    D[i][j] = std::isfinite(d) ? static_cast<double>(d) + 0.0 : InvalidDistValue;
  });
  return true;
}

}  // namespace mcl_detail

void TNucDist::DoSimultaneousAnalysis(PDistanceMatrix& D, bool IsMainEstimate) {
  FErrorCode = 0;
  FErrorMessage.clear();
  const bool showProgress = IsMainEstimate && FShowProgress;
  if (showProgress) UpdateProgress(0, "Status", FIsHetero ? "Computing TN hetero distances" : "Computing TN distances");
  const int32_t n = FNoOfSeqs;
  FSeqBaseFreqs.assign(static_cast<size_t>(n), {0, 0, 0, 0});
  std::vector<mcl_detail::TMclPair> pairs(static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2);
  const bool commonSites = FDistComponent == gdCommonSites;

  // The pair pass: counts, proportions and each sequence's frequencies (those
  // of sequence i come from its pair with i - 1, sequence 0's from (1, 0)).
  try {
    ForEachPair(
        [&](int32_t, TSeqDistBase& c, int32_t i, int32_t j) {
          TNucDist& nuc = static_cast<TNucDist&>(c);
          if (!nuc.CountPair(i, j)) throw EDistComputationError("Improperly reading in FSequences.", 1);
          const auto& N = nuc.FPairCounts;
          long double L = 0;
          std::array<long double, 4> rows{}, cols{};
          for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y) {
              L += N[x][y];
              rows[x] += N[x][y];
              cols[y] += N[x][y];
            }
          if (commonSites) D[i][j] = static_cast<double>(L);
          if (L < 1)
            throw EDistComputationError("No common sites found for the sequence pair (" + std::to_string(i + 1) + "," +
                                            std::to_string(j + 1) + ")." + NoCommonSitesExplanation,
                                        HC_NoCommonSites);
          mcl_detail::TMclPair& p = pairs[static_cast<size_t>(i) * (i - 1) / 2 + static_cast<size_t>(j)];
          p.P1 = static_cast<double>((N[gdBaseA][gdBaseG] + N[gdBaseG][gdBaseA]) / L);
          p.P2 = static_cast<double>((N[gdBaseT][gdBaseC] + N[gdBaseC][gdBaseT]) / L);
          p.Q = static_cast<double>((N[gdBaseA][gdBaseT] + N[gdBaseT][gdBaseA] + N[gdBaseA][gdBaseC] +
                                     N[gdBaseC][gdBaseA] + N[gdBaseG][gdBaseT] + N[gdBaseT][gdBaseG] +
                                     N[gdBaseG][gdBaseC] + N[gdBaseC][gdBaseG]) /
                                    L);
          if (j == i - 1)
            for (int x = 0; x < 4; ++x) FSeqBaseFreqs[static_cast<size_t>(i)][x] = static_cast<double>(rows[x] / L);
          if (i == 1 && j == 0)
            for (int x = 0; x < 4; ++x) FSeqBaseFreqs[0][x] = static_cast<double>(cols[x] / L);
        },
        showProgress);
  } catch (const EDistComputationError& e) {
    FErrorCode = e.ErrorCode();
    FErrorMessage = e.what();
    FCurD = InvalidDistValue;
    throw;
  }
  if (commonSites) return;

  std::array<long double, 4> mean{};
  for (const auto& f : FSeqBaseFreqs)
    for (int x = 0; x < 4; ++x) mean[x] += f[x];
  FGA = static_cast<double>(mean[gdBaseA] / n);
  FGT = static_cast<double>(mean[gdBaseT] / n);
  FGC = static_cast<double>(mean[gdBaseC] / n);
  FGG = static_cast<double>(mean[gdBaseG] / n);
  if (FDistModel != gdTamuraNei && FDistModel != gdMCL) return;

  mcl_detail::TMclEstimator estimator(*this, pairs, FIsHetero, FIsGamma, showProgress);
  if (!estimator.Run(D)) {
    FCurD = InvalidDistValue;
    RaiseUserStop();
  }
}

}  // namespace zova
