/*
 * Turns aligned sequences into pairwise distances in three stages run by RunMCL: counting,
 * iterating and writing out. CountTN93PairwiseDifferences reduces each pair to three observed
 * proportions and pools the base frequencies. ComputeTN93MCLDistances then alternates Newton steps
 * on each pair's scaled time with, when asked, steps on the two shared rate ratios, judging
 * progress by the composite log likelihood. Scaled times become distances only at the end, because
 * the conversion factor depends on the final ratios. The public functions differ only in the
 * ratios, gamma shape and frequency rule they pass down. Pairs and scaled times are parallel
 * vectors, so their order must stay the same throughout.
 */
#include "likelihood/mcl_distances.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "common/errors.h"
#include "common/string_list.h"

namespace zova {

namespace {

// Observed proportions of one pair (i > j).
struct TPairObs {
  int32_t i = 0, j = 0;
  double P1 = 0.0;  // purine transitions (A<->G)
  double P2 = 0.0;  // pyrimidine transitions (C<->T)
  double Q = 0.0;   // transversions
  // Test this before using the proportions: a pair without a shared site keeps 0, 0, 0, which
  // would otherwise read as two identical sequences.
  bool Comparable = false;
  double Identical() const { return 1.0 - P1 - P2 - Q; }
};

// The field order A, T, C, G matters, because the brace lists that fill this struct rely on it.
// The 0.25 defaults serve both as the equal-frequency model and as the fallback when no site was
// compared.
struct TBaseFreqs {
  double A = 0.25, T = 0.25, C = 0.25, G = 0.25;
  double R() const { return A + G; }
  double Y() const { return T + C; }
};

// Bases A 0, T 1, C 2, G 3; anything else -1.
constexpr std::array<int8_t, 256> BaseCodes = [] {
  // The table is indexed through unsigned char, so that characters above 127 cannot give a
  // negative index where char is signed.
  std::array<int8_t, 256> t{};
  for (auto& c : t) c = -1;
  const char* Upper = "ATCG";
  const char* Lower = "atcg";
  for (int i = 0; i < 4; ++i) {
    t[static_cast<unsigned char>(Upper[i])] = static_cast<int8_t>(i);
    t[static_cast<unsigned char>(Lower[i])] = static_cast<int8_t>(i);
  }
  t[static_cast<unsigned char>('U')] = 1;
  t[static_cast<unsigned char>('u')] = 1;
  return t;
}();

constexpr int32_t BaseA = 0, BaseT = 1, BaseC = 2, BaseG = 3;

// Pair proportions and observed base frequencies (the bases of both
// sequences at each pair's compared sites). False for fewer than two
// sequences or a pair without any comparable site.
bool CountTN93PairwiseDifferences(const TStringList& Seqs, const PArrayOfInt* SiteWeights, std::vector<TPairObs>& Pairs,
                                  TBaseFreqs& Freqs) {
  const int32_t n = Seqs.Count();
  if (n < 2) return false;
  const size_t L = Seqs[0].size();
  // Weights are indexed from 1, so 100 sites need 101 entries; the message subtracts the unused
  // entry 0.
  if (SiteWeights && SiteWeights->size() < L + 1)
    throw EZovaError(fmt::format("The site-weight table holds {} sites, but the sequences have {}",
                                 static_cast<int64_t>(SiteWeights->size()) - 1, L));
  // Codes of every sequence once; a site beyond a shorter string is not a base.
  std::vector<int8_t> Codes(static_cast<size_t>(n) * L, -1);
  for (int32_t s = 0; s < n; ++s) {
    const std::string& q = Seqs[s];
    const size_t Len = std::min(L, q.size());
    for (size_t k = 0; k < Len; ++k)
      Codes[static_cast<size_t>(s) * L + k] = BaseCodes[static_cast<unsigned char>(q[k])];
  }
  std::vector<int32_t> Weight(L, 1);
  if (SiteWeights)
    for (size_t k = 0; k < L; ++k) Weight[k] = (*SiteWeights)[k + 1];

  bool Result = true;
  std::array<double, 4> Sums{};
  Pairs.clear();
  Pairs.reserve(static_cast<size_t>(n) * (n - 1) / 2);
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      std::array<int64_t, 16> Table{};
      const int8_t* a = Codes.data() + static_cast<size_t>(i) * L;
      const int8_t* b = Codes.data() + static_cast<size_t>(j) * L;
      for (size_t k = 0; k < L; ++k) {
        if (a[k] < 0 || b[k] < 0 || Weight[k] == 0) continue;
        // Rows are the base of sequence i and columns that of j: A against G lands in cell 0 * 4 +
        // 3 = 3, G against A in 3 * 4 + 0 = 12. The proportions below therefore add both cells of
        // each unordered combination.
        Table[static_cast<size_t>(a[k] * 4 + b[k])] += Weight[k];
      }
      int64_t Total = 0;
      for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y) {
          const int64_t v = Table[static_cast<size_t>(x * 4 + y)];
          Total += v;
          // Every compared site counts the bases of both sequences, so an A/G site of weight 3
          // adds 3 to A and 3 to G. A sequence contributes once for each pair it is compared in,
          // not once overall.
          Sums[static_cast<size_t>(x)] += static_cast<double>(v);
          Sums[static_cast<size_t>(y)] += static_cast<double>(v);
        }
      TPairObs p;
      p.i = i;
      p.j = j;
      if (Total < 1) {
        // Counting continues, so the other pairs still get distances; only the overall result
        // becomes false.
        Result = false;
      } else {
        auto Cell = [&](int32_t x, int32_t y) { return static_cast<double>(Table[static_cast<size_t>(x * 4 + y)]); };
        const double t = static_cast<double>(Total);
        p.Comparable = true;
        p.P1 = (Cell(BaseA, BaseG) + Cell(BaseG, BaseA)) / t;
        p.P2 = (Cell(BaseC, BaseT) + Cell(BaseT, BaseC)) / t;
        p.Q = (Cell(BaseA, BaseT) + Cell(BaseT, BaseA) + Cell(BaseA, BaseC) + Cell(BaseC, BaseA) + Cell(BaseT, BaseG) +
               Cell(BaseG, BaseT) + Cell(BaseC, BaseG) + Cell(BaseG, BaseC)) /
              t;
      }
      // Pairs that cannot be compared are stored as well, so that the final loop visits them and
      // marks their matrix cells invalid. The order is (1,0), (2,0), (2,1) and so on.
      Pairs.push_back(p);
    }
  const double All = Sums[0] + Sums[1] + Sums[2] + Sums[3];
  // With nothing compared the division would be 0 / 0, so the caller's frequencies are left as
  // they were.
  if (All > 0.0) Freqs = {Sums[BaseA] / All, Sums[BaseT] / All, Sums[BaseC] / All, Sums[BaseG] / All};
  return Result;
}

// exp(-2 m x), or its mean under a gamma of shape a, with the first and
// second derivatives with respect to x.
struct TDecay {
  double E = 1.0, D1 = 0.0, D2 = 0.0;
};

// A shape of 0 selects the plain exponential. Otherwise the mean is (a / (a + 2 m x))^a: with m =
// 1, x = 0.5 and a = 1, z is 2, E is 0.5, D1 is -0.5 and D2 is 1, while the plain form gives E of
// about 0.368. Both forms have E = 1 and slope -2 m at x = 0, so the same conversion from scaled
// time to distance serves both.
TDecay Decay(double m, double x, double a) {
  TDecay d;
  if (a > 0.0) {
    const double z = a + 2.0 * m * x;
    d.E = std::exp(a * std::log(a / z));
    d.D1 = -2.0 * m * a * d.E / z;
    d.D2 = 4.0 * m * m * a * (a + 1.0) * d.E / (z * z);
  } else {
    d.E = std::exp(-2.0 * m * x);
    d.D1 = -2.0 * m * d.E;
    d.D2 = 4.0 * m * m * d.E;
  }
  return d;
}

// Expected class proportions of a pair at scaled time x, with derivatives.
struct TExpected {
  std::array<double, 3> E{}, D1{}, D2{};  // purine transitions, pyrimidine transitions, transversions
};

// Holds copies of the frequencies and ratios, so an object does not follow later changes to k1 or
// k2: build a new one after each ratio step.
class TTN93Expectation {
 public:
  // With no purines or no pyrimidines the matching factor is 0 instead of 0 / 0. That transition
  // class then has expectation 0, and the likelihood code skips it.
  TTN93Expectation(const TBaseFreqs& F, double K1, double K2, double Shape)
      : FF(F),
        FK1(K1),
        FK2(K2),
        FShape(Shape),
        FCR(F.R() > 0.0 ? 2.0 * F.A * F.G / F.R() : 0.0),
        FCY(F.Y() > 0.0 ? 2.0 * F.T * F.C / F.Y() : 0.0) {}

  // Time is scaled so that transversions decay at unit rate, m = 1. At x = 0 every decay is 1 and
  // gR + gY = 1, so all three classes start at 0.
  TExpected At(double x) const {
    const double gR = FF.R(), gY = FF.Y();
    const TDecay e1 = Decay(1.0, x, FShape);
    const TDecay eR = Decay(gR * FK1 + gY, x, FShape);
    const TDecay eY = Decay(gY * FK2 + gR, x, FShape);
    TExpected r;
    r.E[0] = FCR * (gR + gY * e1.E - eR.E);
    r.D1[0] = FCR * (gY * e1.D1 - eR.D1);
    r.D2[0] = FCR * (gY * e1.D2 - eR.D2);
    r.E[1] = FCY * (gY + gR * e1.E - eY.E);
    r.D1[1] = FCY * (gR * e1.D1 - eY.D1);
    r.D2[1] = FCY * (gR * e1.D2 - eY.D2);
    const double cQ = 2.0 * gR * gY;
    r.E[2] = cQ * (1.0 - e1.E);
    r.D1[2] = -cQ * e1.D1;
    r.D2[2] = -cQ * e1.D2;
    return r;
  }

  // The proportions as the time grows without bound.
  std::array<double, 3> Limit() const { return {FCR * FF.R(), FCY * FF.Y(), 2.0 * FF.R() * FF.Y()}; }

 private:
  TBaseFreqs FF;
  double FK1, FK2, FShape;
  double FCR, FCY;
};

// The order must match the arrays of TExpected, since the likelihood loops pair the two by index.
std::array<double, 3> Observed(const TPairObs& p) { return {p.P1, p.P2, p.Q}; }

// Log likelihood per site, not multiplied by the number of sites, so short and long overlaps weigh
// the same in the composite sum. Classes with expectation 0 are skipped to avoid log(0). At x = 0
// all are skipped, eI stays 1 and the result is 0, which is what an identical pair contributes.
double PairLnLFrom(const TPairObs& p, const std::array<double, 3>& E) {
  const auto o = Observed(p);
  double L = 0.0, eI = 1.0;
  for (size_t c = 0; c < 3; ++c)
    if (E[c] > 0.0) {
      if (o[c] > 0.0) L += o[c] * std::log(E[c]);
      eI -= E[c];
    }
  if (eI > 0.0) L += p.Identical() * std::log(eI);
  return L;
}

double CompositeLnL(const std::vector<TPairObs>& Pairs, const std::vector<double>& X, const TTN93Expectation& M) {
  double L = 0.0;
  for (size_t k = 0; k < Pairs.size(); ++k)
    if (Pairs[k].Comparable) L += PairLnLFrom(Pairs[k], M.At(X[k]).E);
  return L;
}

// One Newton step on the pair's scaled time.
double DistanceStep(const TPairObs& p, double x, const TTN93Expectation& M) {
  const TExpected e = M.At(x);
  const auto o = Observed(p);
  const double oI = p.Identical();
  double l1 = 0.0, l2 = 0.0, eI = 1.0, eI1 = 0.0, eI2 = 0.0;
  for (size_t c = 0; c < 3; ++c) {
    if (!(e.E[c] > 0.0)) continue;
    if (o[c] > 0.0) {
      l1 += o[c] * e.D1[c] / e.E[c];
      l2 += o[c] * (e.D2[c] - e.D1[c] * e.D1[c] / e.E[c]) / e.E[c];
    }
    eI -= e.E[c];
    eI1 -= e.D1[c];
    eI2 -= e.D2[c];
  }
  if (eI > 0.0) {
    l1 += oI * eI1 / eI;
    l2 += oI * (eI2 - eI1 * eI1 / eI) / eI;
  }
  // A nearly flat curve would make the quotient huge, so x stays put. The negated test also
  // catches a NaN.
  if (!(std::fabs(l2) > 1e-12)) return x;
  // At x = 0.1 a step of 0.04 gives 0.06, while a step of 0.15 would pass zero and gives 0.05
  // instead. A negative step raises x.
  const double Step = l1 / l2;
  // A pair that differs has its optimum above 0 (its likelihood falls
  // without bound towards 0), so an overshoot halves x instead of ending there.
  return Step < x ? x - Step : x / 2.0;
}

// One Newton step on each rate ratio over all pairs (no gamma).
void RatioStep(const std::vector<TPairObs>& Pairs, const std::vector<double>& X, const TBaseFreqs& F, double& k1,
               double& k2) {
  const double gR = F.R(), gY = F.Y();
  // The shape is fixed at 0 because the derivatives below use plain exponentials. The one caller
  // that estimates ratios also passes shape 0.
  const TTN93Expectation M(F, k1, k2, 0.0);
  double g1 = 0.0, h1 = 0.0, g2 = 0.0, h2 = 0.0;
  for (size_t k = 0; k < Pairs.size(); ++k) {
    const TPairObs& p = Pairs[k];
    if (!p.Comparable) continue;
    const double x = X[k];
    const TExpected e = M.At(x);
    const double eI =
        1.0 - (e.E[0] > 0.0 ? e.E[0] : 0.0) - (e.E[1] > 0.0 ? e.E[1] : 0.0) - (e.E[2] > 0.0 ? e.E[2] : 0.0);
    const double oI = p.Identical();
    const double ER = std::exp(-2.0 * (gR * k1 + gY) * x);
    const double EY = std::exp(-2.0 * (gY * k2 + gR) * x);
    // Derivatives of the two transition classes in their own ratio.
    const double d1 = e.E[0] > 0.0 ? 4.0 * F.A * F.G * x * ER : 0.0;
    const double dd1 = e.E[0] > 0.0 ? -8.0 * gR * F.A * F.G * x * x * ER : 0.0;
    const double d2 = e.E[1] > 0.0 ? 4.0 * F.T * F.C * x * EY : 0.0;
    const double dd2 = e.E[1] > 0.0 ? -8.0 * gY * F.T * F.C * x * x * EY : 0.0;
    if (e.E[0] > 0.0 && p.P1 > 0.0) {
      g1 += p.P1 * d1 / e.E[0];
      h1 += p.P1 * (dd1 - d1 * d1 / e.E[0]) / e.E[0];
    }
    if (e.E[1] > 0.0 && p.P2 > 0.0) {
      g2 += p.P2 * d2 / e.E[1];
      h2 += p.P2 * (dd2 - d2 * d2 / e.E[1]) / e.E[1];
    }
    // What a transition class gains the identical share loses, hence the same derivatives with the
    // opposite sign.
    if (eI > 0.0) {
      g1 -= oI * d1 / eI;
      h1 -= oI * (dd1 + d1 * d1 / eI) / eI;
      g2 -= oI * d2 / eI;
      h2 -= oI * (dd2 + d2 * d2 / eI) / eI;
    }
  }
  // A step is taken only when it is smaller than the ratio itself, which keeps the ratio positive:
  // k1 = 2 with g1 / h1 = -0.5 becomes 2.5, but with -3 or 3 it stays 2 for this pass. A ratio of
  // 0 therefore stays 0.
  if (h1 != 0.0 && k1 > std::fabs(g1 / h1)) k1 -= g1 / h1;
  if (h2 != 0.0 && k2 > std::fabs(g2 / h2)) k2 -= g2 / h2;
  if (k1 > 100.0) k1 = 100.0;
  if (k2 > 100.0) k2 = 100.0;
}

std::string PairText(const TPairObs& p) { return fmt::format("sequences {} and {}", p.i + 1, p.j + 1); }

// The estimation over all pairs; fills D and returns whether every distance
// was estimated and the iteration converged. Shape 0 means no gamma.
bool ComputeTN93MCLDistances(const std::vector<TPairObs>& Pairs, PDistanceMatrix& D, const TBaseFreqs& F, double& k1,
                             double& k2, double Shape, bool Estimate, TMCLReport& Report) {
  const double gA = F.A, gT = F.T, gC = F.C, gG = F.G, gR = F.R(), gY = F.Y();
  std::vector<double> X(Pairs.size(), 0.0);
  double S1 = 0.0, S2 = 0.0, SQ = 0.0;
  for (size_t k = 0; k < Pairs.size(); ++k) {
    const TPairObs& p = Pairs[k];
    const double pd = p.P1 + p.P2 + p.Q;
    // Identical pairs keep x = 0, which later gives them distance 0, and the test also protects
    // the divisions by pd.
    if (!p.Comparable || !(pd > 0.0)) continue;
    X[k] = pd;
    S1 += p.P1 / (pd * pd);
    S2 += p.P2 / (pd * pd);
    SQ += p.Q / (pd * pd);
  }
  if (Estimate) {
    k1 = k2 = 1.0;
    // For small x the expected classes grow as 4 gA gG k1 x and 4 gR gY x, so dividing observed by
    // frequency products and taking the quotient isolates k1. With equal frequencies and one pair
    // with P1 = Q = 0.1 this gives (0.1 / 0.0625) / (0.1 / 0.25) = 4. Without transversions, or
    // without one of the bases, the start stays 1.
    if (SQ > 0.0 && gR > 0.0 && gY > 0.0) {
      if (gA > 0.0 && gG > 0.0) k1 = (S1 / (gA * gG)) / (SQ / (gR * gY));
      if (gT > 0.0 && gC > 0.0) k2 = (S2 / (gT * gC)) / (SQ / (gR * gY));
    }
  }
  // Captures the ratios by reference, so each call uses their current values. The result times 4
  // is the initial rate at which differences build up per unit of x.
  auto Scale = [&] { return gA * gG * k1 + gT * gC * k2 + gR * gY; };
  double c = Scale();
  // Makes the starting distance equal the observed proportion of differences. With equal
  // frequencies, ratios 1 and pd = 0.3, c is 0.375, x is 0.2 and 4 c x is 0.3 again.
  if (c > 0.0)
    for (double& x : X) x *= 0.25 / c;

  double LnL = CompositeLnL(Pairs, X, TTN93Expectation(F, k1, k2, Shape));
  Report.Converged = true;
  Report.Iterations = 0;
  // A value of 0 means no comparable pair shows a difference, so there is nothing to iterate, and
  // log10 below would have no valid argument.
  if (LnL < 0.0) {
    // The threshold follows the size of the likelihood: for LnL = -523, log10 floors to 2 and Eps
    // is 1e-6; for -0.05 it is 1e-10.
    const double Eps = std::pow(10.0, std::floor(std::log10(-LnL)) - 8.0);
    bool Done = false;
    // Passes go on while the gain reaches Eps, and also while it is positive
    // but the estimates still move: near a flat maximum a small gain can
    // leave distances some 1e-5 short of it.
    while (Report.Iterations < Report.MaxIterations) {
      // Rebuilt in every pass, because the ratio step at the end of the previous one may have
      // changed k1 and k2.
      const TTN93Expectation M(F, k1, k2, Shape);
      double Moved = 0.0;
      for (size_t k = 0; k < Pairs.size(); ++k)
        if (Pairs[k].Comparable && X[k] > 1e-12) {
          const double x = DistanceStep(Pairs[k], X[k], M);
          Moved = std::max(Moved, std::fabs(x - X[k]) / X[k]);
          X[k] = x;
        }
      if (Estimate) {
        const double Old1 = k1, Old2 = k2;
        RatioStep(Pairs, X, F, k1, k2);
        if (Old1 > 0.0) Moved = std::max(Moved, std::fabs(k1 - Old1) / Old1);
        if (Old2 > 0.0) Moved = std::max(Moved, std::fabs(k2 - Old2) / Old2);
      }
      const double NewLnL = CompositeLnL(Pairs, X, TTN93Expectation(F, k1, k2, Shape));
      const double Gain = NewLnL - LnL;
      LnL = NewLnL;
      ++Report.Iterations;
      // With Eps = 1e-6, a gain of 1e-9 goes on while some estimate moves by 1e-4 of its value,
      // and ends once the largest relative change is under 1e-10. A gain of 0 or a loss ends the
      // loop at once.
      if (!(Gain >= Eps) && (!(Gain > 0.0) || Moved < 1e-10)) {
        Done = true;
        break;
      }
    }
    if (!Done) {
      Report.Converged = false;
      Report.Messages.push_back(fmt::format("The composite likelihood estimation did not converge within {} iterations",
                                            Report.MaxIterations));
    }
  }
  Report.LnL = LnL;

  // Must be recomputed here, since the ratios may have moved since the starting values were
  // scaled.
  c = Scale();
  const TTN93Expectation Final(F, k1, k2, Shape);
  const auto Limit = Final.Limit();
  bool AllEstimated = true;
  for (size_t k = 0; k < Pairs.size(); ++k) {
    const TPairObs& p = Pairs[k];
    double d = InvalidDistValue;
    if (!p.Comparable) {
      Report.Messages.push_back(fmt::format("No distance between {}: they share no comparable site", PairText(p)));
    } else {
      const double Here = PairLnLFrom(p, Final.At(X[k]).E);
      // Observed differences at or beyond what any distance produces: the
      // likelihood keeps rising, so there is no estimate.
      const bool Saturated = X[k] > 0.0 && !(Here > PairLnLFrom(p, Limit) + 1e-12);
      const double Value = 4.0 * c * X[k];
      if (Saturated || !std::isfinite(Value))
        Report.Messages.push_back(
            fmt::format("No distance between {}: they differ too much for the model to estimate one", PairText(p)));
      else
        d = Value;
    }
    if (IsInvalidDist(d)) AllEstimated = false;
    // Written even when the iteration did not converge; the return value and the report tell the
    // caller so.
    D[p.i][p.j] = d;
    D[p.j][p.i] = d;
  }
  return AllEstimated && Report.Converged;
}

enum class TFreqRule { Observed, T3, Equal };

bool RunMCL(const TStringList& Seqs, PDistanceMatrix& D, double& k1, double& k2, double Shape, bool Estimate,
            TFreqRule Rule, const PArrayOfInt* SiteWeights, TMCLReport* Report) {
  TMCLReport Local;
  TMCLReport& R = Report ? *Report : Local;
  // The limit is read before the report is reset, as it is the one field that is input. Values
  // below 1 become 1, and messages of an earlier run are dropped.
  const int32_t Limit = std::max(R.MaxIterations, 1);
  R = TMCLReport{};
  R.MaxIterations = Limit;
  const int32_t n = Seqs.Count();
  if (n < 2) {
    R.Messages.push_back("Distances need at least two sequences");
    return false;
  }
  if (!D.Assigned() || D.NoOfTaxa() < n || !D.IsSquare())
    throw EZovaError("Developer error: the distance matrix must be square and hold every sequence");
  // Shape 0 passes because it stands for no gamma; negative, infinite and NaN shapes are refused.
  if (Shape != 0.0 && !(Shape > 0.0 && std::isfinite(Shape)))
    throw EZovaError(fmt::format("The gamma shape parameter must be above 0 (got {})", Shape));
  // Checked only for given ratios, as estimation overwrites them with its own start.
  if (!Estimate && !(k1 >= 0.0 && k2 >= 0.0 && std::isfinite(k1) && std::isfinite(k2)))
    throw EZovaError("The transition/transversion rate ratios must not be negative");
  std::vector<TPairObs> Pairs;
  TBaseFreqs F;
  const bool AllComparable = CountTN93PairwiseDifferences(Seqs, SiteWeights, Pairs, F);
  // The constraint is applied to the pooled frequencies after counting: A 0.4, T 0.2, C 0.1, G 0.3
  // becomes 0.3, 0.3, 0.2, 0.2.
  if (Rule == TFreqRule::T3) {
    const double AT = (F.A + F.T) / 2.0, CG = (F.C + F.G) / 2.0;
    F = {AT, AT, CG, CG};
  } else if (Rule == TFreqRule::Equal) {
    F = TBaseFreqs{};
  }
  const bool AllEstimated = ComputeTN93MCLDistances(Pairs, D, F, k1, k2, Shape, Estimate, R);
  return AllComparable && AllEstimated;
}

bool RunFixed(const TStringList& Seqs, PDistanceMatrix& D, long double k1, long double k2, long double a,
              TFreqRule Rule, const PArrayOfInt* SiteWeights, TMCLReport* Report) {
  // RunMCL takes the ratios by reference, so it gets local copies. With estimation off they are
  // not modified.
  double K1 = static_cast<double>(k1), K2 = static_cast<double>(k2);
  return RunMCL(Seqs, D, K1, K2, static_cast<double>(a), false, Rule, SiteWeights, Report);
}

}  // namespace

bool TN93MCLDistanceParams(const TStringList& Seqs, PDistanceMatrix& D, long double& k1, long double& k2,
                           const PArrayOfInt* SiteWeights, TMCLReport* Report) {
  double K1 = 1.0, K2 = 1.0;
  const bool Ok = RunMCL(Seqs, D, K1, K2, 0.0, true, TFreqRule::Observed, SiteWeights, Report);
  // For fewer than two sequences the caller's ratios stay untouched. Otherwise they receive the
  // last estimates, even when the function returns false, so check the result before using them.
  if (Seqs.Count() >= 2) {
    k1 = K1;
    k2 = K2;
  }
  return Ok;
}

// With the ratios fixed, each pair's optimum depends on the other pairs only through the pooled
// base frequencies.
bool TN93MCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k1, long double k2,
                     const PArrayOfInt* SiteWeights, TMCLReport* Report) {
  return RunFixed(Seqs, D, k1, k2, 0.0L, TFreqRule::Observed, SiteWeights, Report);
}

// Gamma rates slow the decay, so the same differences need more time: with a = 1 the transversion
// decay reaches 0.5 at x = 0.5, against about 0.347 without gamma.
bool TN93GammaMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k1, long double k2, long double a,
                          const PArrayOfInt* SiteWeights, TMCLReport* Report) {
  return RunFixed(Seqs, D, k1, k2, a, TFreqRule::Observed, SiteWeights, Report);
}

// One ratio serves both transition classes, while the four observed frequencies stay free.
bool HKYMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, const PArrayOfInt* SiteWeights,
                    TMCLReport* Report) {
  return RunFixed(Seqs, D, k, k, 0.0L, TFreqRule::Observed, SiteWeights, Report);
}

bool HKYGammaMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, long double a,
                         const PArrayOfInt* SiteWeights, TMCLReport* Report) {
  return RunFixed(Seqs, D, k, k, a, TFreqRule::Observed, SiteWeights, Report);
}

bool T3MCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, const PArrayOfInt* SiteWeights,
                   TMCLReport* Report) {
  return RunFixed(Seqs, D, k, k, 0.0L, TFreqRule::T3, SiteWeights, Report);
}

bool T3GammaMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, long double a,
                        const PArrayOfInt* SiteWeights, TMCLReport* Report) {
  return RunFixed(Seqs, D, k, k, a, TFreqRule::T3, SiteWeights, Report);
}

// With equal frequencies the conversion factor is c = k / 8 + 1 / 4, so k = 2 gives c = 0.5 and a
// distance of 2 x.
bool K2MCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, const PArrayOfInt* SiteWeights,
                   TMCLReport* Report) {
  return RunFixed(Seqs, D, k, k, 0.0L, TFreqRule::Equal, SiteWeights, Report);
}

bool K2GammaMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, long double a,
                        const PArrayOfInt* SiteWeights, TMCLReport* Report) {
  return RunFixed(Seqs, D, k, k, a, TFreqRule::Equal, SiteWeights, Report);
}

}  // namespace zova
