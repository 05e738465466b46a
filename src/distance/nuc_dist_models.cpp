// TNucDist: Kimura 2-parameter, Tamura 3-parameter and Tamura-Nei distances,
// uniform or gamma rates, homogeneous or heterogeneous patterns.

#include <cmath>

#include "distance/nuc_dist.h"

namespace zova {

namespace {
// Lowest argument the models pass to a logarithm or a negative power. It is tested before the log
// or power is taken, so a zero or negative w, which very different sequences give, becomes a
// reported pair error instead of a NaN or infinity.
constexpr long double MinLogArgument = 0.01L;
constexpr const char* KimuraFailed = "Kimura (1980) distance incalculable.";
constexpr const char* TamuraGcFailed = "G+C content is 0% or 100% for a given pair.";
constexpr const char* TamuraFailed = "Tamura-distance incalculable for some pairs.";
// The message of every Tamura-Nei refusal; the constants that follow give SetPairError the reason
// that goes with it.
constexpr const char* TamNeiFailed = "Tamura-Nei distance could not be computed";
// Why a pair has no Tamura-Nei distance.
constexpr const char* TamNeiLacksABase =
    "the pair lacks one of the bases A, G, T and C, which the model's frequencies need";
constexpr const char* TamNeiTooDifferent = "the two sequences differ too much for the model's correction";
constexpr const char* TamNeiNoTransversions =
    "the pair has transitions but no transversions, so the ratio has no value";

// w^(-1/a) - 1 in double through expm1 and log1p, which keep its digits where
// w is near 1 and the power near 1; long double where the power leaves
// double's range.
long double PowerMinusOne(long double w, long double a) {
  // log1p(w - 1) is ln w. A small shape overflows double: w = 0.01 and a = 0.005 give an exponent
  // of about 921, past the limit of about 709, so the long double power takes over.
  const double y = std::expm1(-std::log1p(static_cast<double>(w - 1)) / static_cast<double>(a));
  return std::isfinite(y) ? y : std::pow(w, -1 / a) - 1;
}
}  // namespace

// ---- Kimura 2-parameter ----

void TNucDist::ComputeKimuraDist(const TPairStats& s) {
  // P lowers w1 alone and Q lowers both. With P = Q = 0.1, w1 = 0.7 and w2 = 0.8, so the
  // transitions are 0.1226, the transversions 0.1116, the whole distance 0.2341 and the ratio
  // 1.098. The first two parts add up to the whole, which any change to one branch has to keep.
  const long double P = s.P(), Q = s.Q, L = s.L;
  const long double w1 = 1 - 2 * P - Q, w2 = 1 - 2 * Q;
  // SetPairError may come back when the run goes on after a failed pair, so the return is needed
  // to keep the logarithms from running on a refused w.
  if (w1 < MinLogArgument || w2 < MinLogArgument) {
    SetPairError(HC_Kimura2ParaFailed, KimuraFailed);
    return;
  }
  const bool var = FVarType == gdAnalyticalVar;
  const long double l1 = std::log(w1), l2 = std::log(w2);
  if (IsWholeDistance()) {
    FCurD = static_cast<double>(-l1 / 2 - l2 / 4);
    // DeltaVar takes pairs of a coefficient and its proportion, then the number of sites. The
    // coefficients are the derivatives of the distance in this branch: 1/w1 by P, and the mean of
    // 1/w1 and 1/w2 by Q.
    if (var) FCurV = static_cast<double>(DeltaVar({1 / w1, P, (1 / w1 + 1 / w2) / 2, Q, L}));
  } else if (FDistComponent == gdNucTsOnly) {
    FCurD = static_cast<double>(-l1 / 2 + l2 / 4);
    if (var) FCurV = static_cast<double>(DeltaVar({1 / w1, P, (1 / w1 - 1 / w2) / 2, Q, L}));
  } else if (FDistComponent == gdNucTvOnly) {
    FCurD = static_cast<double>(-l2 / 2);
    // This part depends on Q alone, with derivative 1/w2, so the variance is the binomial Q(1 -
    // Q)/L times that derivative squared.
    if (var) FCurV = static_cast<double>(Q * (1 - Q) / (w2 * w2 * L));
  } else if (FDistComponent == gdNucRatioTsTv) {
    // The exact comparison works because Q = 0 makes w2 exactly 1 and its logarithm exactly 0.
    if (l2 == 0) {  // no transversions: the ratio has no value
      SetPairError(HC_Kimura2ParaFailed, KimuraFailed);
      return;
    }
    FCurD = static_cast<double>(l1 / l2 - 0.5L);
    if (var) {
      // Quotient rule on l1/l2: P moves only l1, while Q moves both logarithms, hence the two
      // terms of c2.
      const long double c1 = -2 / (w1 * l2);
      const long double c2 = 2 * l1 / (w2 * l2 * l2) - 1 / (w1 * l2);
      FCurV = static_cast<double>(DeltaVar({c1, P, c2, Q, L}));
    }
  }
}

// Same w's and branches as the uniform form, with each -ln w replaced by a(w^(-1/a) - 1). For P =
// Q = 0.1 and a = 1, X1 = 1.4286 and X2 = 1.25 give 0.2768, against 0.2341 with uniform rates.
void TNucDist::ComputeKimuraGammaDist(const TPairStats& s) {
  const long double P = s.P(), Q = s.Q, L = s.L, a = FGammaPara;
  const long double w1 = 1 - 2 * P - Q, w2 = 1 - 2 * Q;
  if (w1 < MinLogArgument || w2 < MinLogArgument) {
    SetPairError(HC_Kimura2ParaFailed, KimuraFailed);
    return;
  }
  const long double X1 = std::pow(w1, -1 / a), X2 = std::pow(w2, -1 / a);
  // The w's are already in range here, so an infinite power comes from a very small gamma shape;
  // that is why this message points to the options.
  if (!std::isfinite(X1) || !std::isfinite(X2)) {
    SetPairError(HC_Kimura2ParaFailed, "Kimura (1980) distance incalculable. Please check your option parameters.");
    return;
  }
  const bool var = FVarType == gdAnalyticalVar;
  // w^(-1/a - 1) = w^(-1/a) / w; the variance alone reads them.
  const long double Z1 = var ? X1 / w1 : 0, Z2 = var ? X2 / w2 : 0;
  if (IsWholeDistance()) {
    // The 1.5 is the value of X1 + X2/2 when both powers are 1, so identical sequences get 0. The
    // constant 0.5 of the transitions has the same role.
    FCurD = static_cast<double>(a / 2 * (X1 + X2 / 2 - 1.5L));
    if (var) FCurV = static_cast<double>(DeltaVar({Z1, P, (Z1 + Z2) / 2, Q, L}));
  } else if (FDistComponent == gdNucTsOnly) {
    FCurD = static_cast<double>(a / 2 * (X1 - X2 / 2 - 0.5L));
    if (var) FCurV = static_cast<double>(DeltaVar({Z1, P, (Z1 - Z2) / 2, Q, L}));
  } else if (FDistComponent == gdNucTvOnly) {
    FCurD = static_cast<double>(a / 2 * (X2 - 1));
    if (var) FCurV = static_cast<double>(Q * (1 - Q) * Z2 * Z2 / L);
  } else if (FDistComponent == gdNucRatioTsTv) {
    // Tests the divisor itself and not Q, since a very large a can round the power to 1 even when
    // there are transversions.
    if (X2 == 1) {
      SetPairError(HC_Kimura2ParaFailed, KimuraFailed);
      return;
    }
    FCurD = static_cast<double>((X1 - 1) / (X2 - 1) - 0.5L);
    if (var) {
      const long double c1 = 2 * Z1 / (a * (X2 - 1));
      const long double c2 = (Z1 * (X2 - 1) - 2 * Z2 * (X1 - 1)) / (a * (X2 - 1) * (X2 - 1));
      FCurV = static_cast<double>(DeltaVar({c1, P, c2, Q, L}));
    }
  }
}

// ---- Tamura 3-parameter ----

void TNucDist::ComputeTamuraDist(const TPairStats& s) {
  // theta is the G+C content of both sequences pooled. h is 0 at a content of 0 or 1 and at most
  // 0.5, reached at theta = 0.5, where w1 becomes 1 - 2P - Q and the result equals Kimura's.
  const long double theta = GetBaseFreq(gdBaseG, s.L) + GetBaseFreq(gdBaseC, s.L);
  const long double h = 2 * theta * (1 - theta);
  if (h <= 0) {
    SetPairError(HC_Tamura3ParaFailed, TamuraGcFailed);
    return;
  }
  TamuraFromH(s, h, 1 - s.P() / h - s.Q, 1 - 2 * s.Q, false);
}

void TNucDist::ComputeTamuraHeteroDist(const TPairStats& s) {
  // The G+C contents of the two sequences.
  const long double t1 = s.f1[gdBaseC] + s.f1[gdBaseG];
  const long double t2 = s.f2[gdBaseC] + s.f2[gdBaseG];
  // This is 2m(1 - m) for the mean content m. It is 0 only when both contents are 0 or both are 1,
  // which is also when the divisor t1(1 - t2) + t2(1 - t1) vanishes, so the one test covers both.
  // Contents of 0.4 and 0.6 give h = 0.5 and a divisor of 0.52; with equal contents the two are
  // the same.
  const long double h = (1 - (t1 + t2) / 2) * (t1 + t2);
  if (h <= 0) {
    SetPairError(HC_Tamura3ParaFailed, TamuraGcFailed);
    return;
  }
  TamuraFromH(s, h, 1 - s.P() / (t1 * (1 - t2) + t2 * (1 - t1)) - s.Q, 1 - 2 * s.Q, true);
}

// The callers must have refused h <= 0 and computed the w's. This method checks the range of the
// w's, then picks the rate form and the component. Hetero changes nothing but the variance, which
// is then left unset.
void TNucDist::TamuraFromH(const TPairStats& s, long double h, long double w1, long double w2, bool Hetero) {
  if (w1 < MinLogArgument || w2 < MinLogArgument) {
    SetPairError(HC_Tamura3ParaFailed, TamuraFailed);
    return;
  }
  const long double P = s.P(), Q = s.Q, L = s.L;
  const bool var = FVarType == gdAnalyticalVar && !Hetero;
  if (!FIsGamma) {
    const long double l1 = std::log(w1), l2 = std::log(w2);
    if (IsWholeDistance()) {
      FCurD = static_cast<double>(-h * l1 - (1 - h) / 2 * l2);
      // The derivative by P is 1/w1 without h, because the factor h of the logarithm cancels the
      // 1/h inside w1. The variance treats h as a constant.
      if (var) FCurV = static_cast<double>(DeltaVar({1 / w1, P, (1 / w1 - 1 / w2) * h + 1 / w2, Q, L}));
    } else if (FDistComponent == gdNucTsOnly) {
      FCurD = static_cast<double>(-h * l1 + h / 2 * l2);
      if (var) FCurV = static_cast<double>(DeltaVar({1 / w1, P, (1 / w1 - 1 / w2) * h, Q, L}));
    } else if (FDistComponent == gdNucTvOnly) {
      FCurD = static_cast<double>(-l2 / 2);
      if (var) FCurV = static_cast<double>(Q * (1 - Q) / (w2 * w2 * L));
    } else if (FDistComponent == gdNucRatioTsTv) {
      if (l2 == 0) {
        SetPairError(HC_Tamura3ParaFailed, TamuraFailed);
        return;
      }
      // Transitions over transversions, (-h l1 + h l2 / 2) / (-l2 / 2), simplified.
      FCurD = static_cast<double>(2 * h * l1 / l2 - h);
      if (var) {
        const long double c1 = -2 / (w1 * l2);
        const long double c2 = h * (c1 + 4 * l1 / (w2 * l2 * l2));
        FCurV = static_cast<double>(DeltaVar({c1, P, c2, Q, L}));
      }
    }
    return;
  }
  const long double a = FGammaPara;
  const long double X1 = std::pow(w1, -1 / a), X2 = std::pow(w2, -1 / a);
  // w^(-1/a - 1) = w^(-1/a) / w; the variance alone reads them.
  const long double Z1 = var ? X1 / w1 : 0, Z2 = var ? X2 / w2 : 0;
  if (IsWholeDistance()) {
    // With both powers at 1 the sum 2h + (1 - h) equals the h + 1 taken away, so a pair without
    // differences gets 0.
    FCurD = static_cast<double>(a / 2 * (2 * h * X1 + (1 - h) * X2 - h - 1));
    if (var) FCurV = static_cast<double>(DeltaVar({Z1, P, (Z1 - Z2) * h + Z2, Q, L}));
  } else if (FDistComponent == gdNucTsOnly) {
    FCurD = static_cast<double>(a / 2 * (2 * h * X1 - h * X2 - h));
    if (var) FCurV = static_cast<double>(DeltaVar({Z1, P, (Z1 - Z2) * h, Q, L}));
  } else if (FDistComponent == gdNucTvOnly) {
    FCurD = static_cast<double>(a / 2 * (X2 - 1));
    if (var) FCurV = static_cast<double>(Q * (1 - Q) * Z2 * Z2 / L);
  } else if (FDistComponent == gdNucRatioTsTv) {
    if (X2 == 1) {
      SetPairError(HC_Tamura3ParaFailed, TamuraFailed);
      return;
    }
    const long double R = 2 * h * (X1 - 1) / (X2 - 1) - h;
    FCurD = static_cast<double>(R);
    if (var) {
      const long double c1 = 2 * Z1 / (a * (X2 - 1));
      // Quotient rule by Q, shortened by putting R + h in place of 2h(X1 - 1)/(X2 - 1). It
      // therefore needs R as computed just before, with its -h included.
      const long double c2 = 2 * ((Z1 - Z2) * h - R * Z2) / (a * (X2 - 1));
      FCurV = static_cast<double>(DeltaVar({c1, P, c2, Q, L}));
    }
  }
}

// ---- Tamura-Nei ----

void TNucDist::ComputeTamNeiDist(const TPairStats& s) {
  // The three zeros are never read: with Hetero false, TamNeiFromFreqs computes the w's from the
  // frequencies.
  TamNeiFromFreqs(s, GetBaseFreq(gdBaseA, s.L), GetBaseFreq(gdBaseT, s.L), GetBaseFreq(gdBaseC, s.L),
                  GetBaseFreq(gdBaseG, s.L), 0, 0, 0, false);
}

// Works on whatever pair FPairCounts holds and tests neither FIsGamma nor FDistComponent, so it
// fits only a whole distance with gamma rates and a homogeneous pattern. FCurD and FCurV are
// written after the last test that can return false.
bool TNucDist::TamNeiGammaInDouble() {
  const auto& N = FPairCounts;
  int64_t L = 0, Base[4] = {0, 0, 0, 0};
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) {
      L += N[x][y];
      // Each site counts once for the first sequence's base and once for the second's, so Base
      // sums to 2L. This is why the frequencies divide by Two.
      Base[x] += N[x][y];
      Base[y] += N[x][y];
    }
  if (L < 1) return false;
  const double Ld = static_cast<double>(L), Two = 2.0 * Ld;
  const double gA = Base[gdBaseA] / Two, gT = Base[gdBaseT] / Two, gC = Base[gdBaseC] / Two, gG = Base[gdBaseG] / Two;
  const double gR = gA + gG, gY = gT + gC;
  // Written as a negated comparison so that a NaN is refused as well; the divisions by gR and gY
  // below rely on it.
  if (!(gR > 0) || !(gY > 0)) return false;
  const double kA = 2 * gA * gG / gR, kY = 2 * gT * gC / gY, RY = gR * gY;
  if (!(kA > 0) || !(kY > 0)) return false;
  // At most half of RY is taken away (gA gG <= gR^2 / 4, gT gC <= gY^2 / 4).
  const double k3 = 2 * (RY - gA * gG * gY / gR - gT * gC * gR / gY);
  const double P1 = (N[gdBaseA][gdBaseG] + N[gdBaseG][gdBaseA]) / Ld;
  const double P2 = (N[gdBaseT][gdBaseC] + N[gdBaseC][gdBaseT]) / Ld;
  const double Q = (N[gdBaseA][gdBaseT] + N[gdBaseT][gdBaseA] + N[gdBaseA][gdBaseC] + N[gdBaseC][gdBaseA] +
                    N[gdBaseG][gdBaseT] + N[gdBaseT][gdBaseG] + N[gdBaseG][gdBaseC] + N[gdBaseC][gdBaseG]) /
                   Ld;
  // u = 1 - w of each class, as its own sum.
  const double u[3] = {P1 / kA + Q / (2 * gR), P2 / kY + Q / (2 * gY), Q / (2 * RY)};
  const double a = FGammaPara;
  double Y[3], Z[3];
  for (int k = 0; k < 3; ++k) {
    const double w = 1 - u[k];
    if (!(w >= static_cast<double>(MinLogArgument))) return false;
    Y[k] = std::expm1(-std::log1p(-u[k]) / a);
    if (!std::isfinite(Y[k])) return false;
    // w^(-1/a - 1), the derivative of a Y by u, obtained without a second power.
    Z[k] = (1 + Y[k]) / w;
  }
  // With all frequencies 1/4, kA, kY and k3 are each 0.25. P1 = P2 = 0.05 and Q = 0.1 give u =
  // 0.3, 0.3, 0.2; for a = 1, Y = 0.4286, 0.4286, 0.25 and the distance is 0.2768.
  FCurD = a * (kA * Y[0] + kY * Y[1] + k3 * Y[2]);
  if (FVarType == gdAnalyticalVar) {
    // The delta method over (P1, P2, Q): sum c^2 p - (sum c p)^2, over L.
    const double c3 = kA * Z[0] / (2 * gR) + kY * Z[1] / (2 * gY) + k3 * Z[2] / (2 * RY);
    // The first two coefficients are plain Z's because kA and kY cancel the divisions by them in
    // u. Q enters all three classes, so c3 has three terms.
    const double c[3] = {Z[0], Z[1], c3}, p[3] = {P1, P2, Q};
    double SumSq = 0, Sum = 0;
    for (int k = 0; k < 3; ++k) {
      SumSq += c[k] * c[k] * p[k];
      Sum += c[k] * p[k];
    }
    FCurV = (SumSq - Sum * Sum) / Ld;
  }
  return true;
}

void TNucDist::ComputeTamNeiHeteroDist(const TPairStats& s) {
  const auto& f1 = s.f1;
  const auto& f2 = s.f2;
  const long double R1 = f1[gdBaseA] + f1[gdBaseG], Y1 = f1[gdBaseT] + f1[gdBaseC];
  const long double R2 = f2[gdBaseA] + f2[gdBaseG], Y2 = f2[gdBaseT] + f2[gdBaseC];
  const long double Rm = (R1 + R2) / 2, Ym = (Y1 + Y2) / 2;
  // Cross products between the sequences. When both have the same frequencies, ag / Rm equals kA,
  // tc / Ym equals kY and ry equals 2 gR gY, so the w's below become the homogeneous ones. ag can
  // be 0 while the mean frequencies of A and G are positive, as when one sequence has no purines,
  // so the later test of the means would not catch it.
  const long double ag = f2[gdBaseA] * f1[gdBaseG] + f1[gdBaseA] * f2[gdBaseG];
  const long double tc = f2[gdBaseT] * f1[gdBaseC] + f1[gdBaseT] * f2[gdBaseC];
  const long double ry = R2 * Y1 + R1 * Y2;
  // Without purines, pyrimidines or one of the bases a denominator is 0.
  if (Rm <= 0 || Ym <= 0 || ag <= 0 || tc <= 0 || ry <= 0) {
    SetPairError(HC_TamuraNeiFailed, TamNeiFailed, TamNeiLacksABase);
    return;
  }
  const long double w1 = 1 - s.P1 * Rm / ag - s.Q / (2 * Rm);
  const long double w2 = 1 - s.P2 * Ym / tc - s.Q / (2 * Ym);
  const long double w3 = 1 - s.Q / ry;
  // The indices follow the base codes A, T, C, G, the order of the parameters. The means serve as
  // frequencies, while the w's keep the differences between the sequences.
  TamNeiFromFreqs(s, (f1[0] + f2[0]) / 2, (f1[1] + f2[1]) / 2, (f1[2] + f2[2]) / 2, (f1[3] + f2[3]) / 2, w1, w2, w3,
                  true);
}

// Expects frequencies that sum to 1. It checks the bases first, then the w's, and then computes
// the chosen component with uniform or gamma rates; each refusal returns before FCurD is set.
void TNucDist::TamNeiFromFreqs(const TPairStats& s, long double gA, long double gT, long double gC, long double gG,
                               long double w1, long double w2, long double w3, bool Hetero) {
  const long double gR = gA + gG, gY = gT + gC;
  // A pair without purines or pyrimidines, or without one of the bases,
  // leaves a denominator of 0.
  if (gR <= 0 || gY <= 0) {
    SetPairError(HC_TamuraNeiFailed, TamNeiFailed, TamNeiLacksABase);
    return;
  }
  const long double kA = 2 * gA * gG / gR, kY = 2 * gT * gC / gY;
  const long double RY = gR * gY;
  const long double k3 = 2 * (RY - gA * gG * gY / gR - gT * gC * gR / gY);
  // Has to come after the test of gR and gY, which kA and kY divide by. It catches a pair that has
  // purines and pyrimidines but lacks, say, G.
  if (kA <= 0 || kY <= 0) {
    SetPairError(HC_TamuraNeiFailed, TamNeiFailed, TamNeiLacksABase);
    return;
  }
  const long double P1 = s.P1, P2 = s.P2, Q = s.Q, L = s.L;
  if (!Hetero) {
    w1 = 1 - P1 / kA - Q / (2 * gR);
    w2 = 1 - P2 / kY - Q / (2 * gY);
    w3 = 1 - Q / (2 * RY);
  }
  if (w1 < MinLogArgument || w2 < MinLogArgument || w3 < MinLogArgument) {
    SetPairError(HC_TamuraNeiFailed, TamNeiFailed, TamNeiTooDifferent);
    return;
  }
  const bool var = FVarType == gdAnalyticalVar && !Hetero;
  if (!FIsGamma) {
    const long double l1 = std::log(w1), l2 = std::log(w2), l3 = std::log(w3);
    const long double d = -kA * l1 - kY * l2 - k3 * l3;
    // sv and vv split d into transitions and transversions, so sv + vv = d. k3 - 2 RY is negative,
    // so the last term lowers sv, which can fall below 0 when transitions are few.
    long double sv = -kA * l1 - kY * l2 - (k3 - 2 * RY) * l3;
    long double vv = -2 * RY * l3;
    const long double e1 = kA / (2 * gR * w1) + kY / (2 * gY * w2);
    // Derivative of sv by Q; that of vv is 1/w3. The variance of the ratio uses both.
    const long double cs = e1 + (k3 - 2 * RY) / (2 * RY * w3);
    if (IsWholeDistance()) {
      FCurD = static_cast<double>(d);
      if (var) FCurV = static_cast<double>(DeltaVar({1 / w1, P1, 1 / w2, P2, e1 + k3 / (2 * RY * w3), Q, L}));
    } else if (FDistComponent == gdNucTsOnly) {
      FCurD = static_cast<double>(sv);
      if (var) FCurV = static_cast<double>(DeltaVar({1 / w1, P1, 1 / w2, P2, cs, Q, L}));
    } else if (FDistComponent == gdNucTvOnly) {
      FCurD = static_cast<double>(vv);
      if (var) FCurV = static_cast<double>(Q * (1 - Q) / (w3 * w3 * L));
    } else if (FDistComponent == gdNucRatioTsTv) {
      if (!Hetero) {
        // For frequencies of 1/4, P = 0 and Q = 0.2, sv is about -0.016; it is raised to 0 and the
        // ratio becomes 0.
        sv = std::max<long double>(sv, 0);
        vv = std::max<long double>(vv, 0);
      }
      // In the homogeneous case identical sequences have sv = vv = 0 and pass with a ratio of 0;
      // the heterogeneous case reports any pair without transversions.
      if (vv == 0 && (sv != 0 || Hetero)) {  // transitions without transversions: no ratio
        SetPairError(HC_TamuraNeiFailed, TamNeiFailed, TamNeiNoTransversions);
        return;
      }
      const long double R = sv != 0 ? sv / vv : 0;
      FCurD = static_cast<double>(R);
      // A pair accepted with vv = 0 has no finite derivative, so its variance is left unset.
      if (var && vv > 0)
        FCurV = static_cast<double>(DeltaVar({1 / (w1 * vv), P1, 1 / (w2 * vv), P2, (cs - R / w3) / vv, Q, L}));
    }
    return;
  }
  const long double a = FGammaPara;
  // Y = w^(-1/a) - 1 per class. The transitions alone subtract nearly equal
  // terms and keep long double; the whole distance, the transversions and
  // the variances add terms of one sign, and double gives their digits
  // (within 2e-13 relative over a grid of frequencies, counts and shapes)
  // at a fraction of the cost of long double's powers.
  const bool Long = FDistComponent == gdNucTsOnly || FDistComponent == gdNucRatioTsTv;
  const long double W[3] = {w1, w2, w3};
  long double X[3], Y[3];  // X = w^(-1/a)
  for (int k = 0; k < 3; ++k) {
    if (Long) {
      X[k] = std::pow(W[k], -1 / a);
      Y[k] = X[k] - 1;
    } else {
      Y[k] = PowerMinusOne(W[k], a);
      X[k] = 1 + Y[k];
    }
  }
  const long double X1 = X[0], X2 = X[1], X3 = X[2], Y1 = Y[0], Y2 = Y[1], Y3 = Y[2];
  // w^(-1/a - 1) = w^(-1/a) / w, two fewer powers per pair; the variance
  // alone reads them.
  const long double Z1 = var ? X1 / w1 : 0, Z2 = var ? X2 / w2 : 0, Z3 = var ? X3 / w3 : 0;
  const long double k4 = 2 * (RY + gA * gG + gT * gC);
  // kA + kY + k3 = k4 (the frequencies sum to 1): no 1 to subtract.
  const long double d = a * (kA * Y1 + kY * Y2 + k3 * Y3);
  // The constant k4 - 2 RY is the sum of the three coefficients, which makes sv 0 when all powers
  // are 1. As in the uniform form, sv + vv = d.
  const long double sv = a * (kA * X1 + kY * X2 + (k3 - 2 * RY) * X3 - (k4 - 2 * RY));
  const long double vv = 2 * a * RY * Y3;
  const long double e1 = kA * Z1 / (2 * gR) + kY * Z2 / (2 * gY);
  const long double cs = e1 + (k3 - 2 * RY) * Z3 / (2 * RY);
  if (IsWholeDistance()) {
    FCurD = static_cast<double>(d);
    if (var) FCurV = static_cast<double>(DeltaVar({Z1, P1, Z2, P2, e1 + k3 * Z3 / (2 * RY), Q, L}));
  } else if (FDistComponent == gdNucTsOnly) {
    FCurD = static_cast<double>(sv);
    if (var) FCurV = static_cast<double>(DeltaVar({Z1, P1, Z2, P2, cs, Q, L}));
  } else if (FDistComponent == gdNucTvOnly) {
    FCurD = static_cast<double>(vv);
    if (var) FCurV = static_cast<double>(Q * (1 - Q) * Z3 * Z3 / L);
  } else if (FDistComponent == gdNucRatioTsTv) {
    if (vv == 0) {
      SetPairError(HC_TamuraNeiFailed, TamNeiFailed, TamNeiNoTransversions);
      return;
    }
    const long double R = sv / vv;
    FCurD = static_cast<double>(R);
    // The derivative of vv by Q is Z3, so the quotient rule gives (cs - R Z3) / vv; P1 and P2 do
    // not enter vv and need only a division by it.
    if (var) FCurV = static_cast<double>(DeltaVar({Z1 / vv, P1, Z2 / vv, P2, (cs - R * Z3) / vv, Q, L}));
  }
}

}  // namespace zova
