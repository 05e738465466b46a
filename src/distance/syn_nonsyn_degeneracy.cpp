// TSynNonsynDist: the Li-Wu-Luo, Pamilo-Bianchi-Li and Kumar methods, which
// classify codon positions by degeneracy (0-, 2- and 4-fold; 1 and 3 are
// complex), count transitions and transversions per class, correct each
// class by Kimura's formula and combine the classes into Ks and Ka.

#include <cmath>
#include <tuple>

#include "distance/syn_nonsyn_dist.h"

namespace zova {

namespace {

// Kimura results of one degeneracy class.
struct TDegenClass {
  // The zeros also serve a class without sites: its correction is skipped and its terms drop out
  // of the weighted sums.
  long double P = 0, Q = 0, A = 0, B = 0, K = 0, VA = 0, VB = 0, VK = 0;
};

// The covariance term of the Pamilo-Bianchi-Li variance.
long double PblCovariance(const TDegenClass& c, long double Sites) {
  // Both denominators must be above 0. The class correction has already rejected values of 0.01 or
  // less, and an empty class with P = Q = 0 gives a = b = 1 and a term of 0.
  const long double a = 1 / (1 - 2 * c.P - c.Q), b = 1 / (1 - 2 * c.Q), cc = (a - b) / 2;
  return (2 * a * c.P - (1 - c.Q) * cc) * b * c.Q / Sites;
}

using TPosCounts = TSynNonsynDist::TPosCounts;

// Judges by the classes of the two observed codons, even for a step that touches an intermediate
// codon, so a position is treated alike on every pathway.
bool IsComplexPosition(const TPosCounts& Classes1, const TPosCounts& Classes2, int32_t p) {
  return TSynNonsynDist::ComplexDegen(Classes1[static_cast<size_t>(p)]) ||
         TSynNonsynDist::ComplexDegen(Classes2[static_cast<size_t>(p)]);
}

// The four tallies of a pathway routine, zeroed on creation; Add takes
// Times the counts of one sub-pathway at one position.
struct TPathwayTally {
  // References to the caller's arrays, so the totals land there directly. The arrays a to d must
  // be separate from them, because the routines that fill a to d clear them first.
  TPosCounts &TsSyn, &TsNonsyn, &TvSyn, &TvNonsyn;
  TPosCounts a{}, b{}, c{}, d{};  // the sub-pathway's counts
  TPathwayTally(TPosCounts& W, TPosCounts& X, TPosCounts& Y, TPosCounts& Z)
      : TsSyn(W), TsNonsyn(X), TvSyn(Y), TvNonsyn(Z) {
    TsSyn.fill(0);
    TsNonsyn.fill(0);
    TvSyn.fill(0);
    TvNonsyn.fill(0);
  }
  void Add(int32_t p, int32_t Times) {
    const size_t q = static_cast<size_t>(p);
    TsSyn[q] += Times * a[q];
    TsNonsyn[q] += Times * b[q];
    TvSyn[q] += Times * c[q];
    TvNonsyn[q] += Times * d[q];
  }
};

}  // namespace

// Classifies one step between two codons that differ at Position. One tally gets a 1 there, or
// none does and the result is 0 when neither observed codon is complex at that position. Stop
// codons are not tested here, so callers screen them out first.
int32_t TSynNonsynDist::GetOnePathwayCounts(uint8_t FromCodon, uint8_t ToCodon, int32_t Position,
                                            const TPosCounts& Classes1, const TPosCounts& Classes2, TPosCounts& TsSyn,
                                            TPosCounts& TsNonsyn, TPosCounts& TvSyn, TPosCounts& TvNonsyn) const {
  TsSyn.fill(0);
  TsNonsyn.fill(0);
  TvSyn.fill(0);
  TvNonsyn.fill(0);
  const size_t p = static_cast<size_t>(Position);
  if (!ComplexDegen(Classes1[p]) && !ComplexDegen(Classes2[p])) return 0;
  // In the standard code TTA to CTA keeps leucine, so this T to C change is a synonymous
  // transition.
  const bool syn = FCodonInfo->GetAminoAcid(FromCodon) == FCodonInfo->GetAminoAcid(ToCodon);
  if (FCodonInfo->IsTsDiff(FromCodon, ToCodon, Position))
    (syn ? TsSyn : TsNonsyn)[p] = 1;
  else
    (syn ? TvSyn : TvNonsyn)[p] = 1;
  return 1;
}

// Follows both orders in which two differences can arise and returns how many avoid a stop codon.
// Each kept order adds one step at each complex position, so the four tallies there sum to the
// returned number.
int32_t TSynNonsynDist::GetTwoPathwayCounts(uint8_t Codon1, uint8_t Codon2, const std::array<int32_t, 2>& Positions,
                                            const TPosCounts& Classes1, const TPosCounts& Classes2, TPosCounts& TsSyn,
                                            TPosCounts& TsNonsyn, TPosCounts& TvSyn, TPosCounts& TvNonsyn) const {
  TPathwayTally tally(TsSyn, TsNonsyn, TvSyn, TvNonsyn);
  int32_t K = 0;
  for (int order = 0; order < 2; ++order) {
    const int32_t first = Positions[static_cast<size_t>(order)];
    const int32_t second = Positions[static_cast<size_t>(1 - order)];
    const uint8_t m = FCodonInfo->MutateTo(Codon1, Codon2, first);
    // The pathway is dropped before either step is counted. From TGG to TAC in the standard code,
    // the order through TAG is dropped and the one through TGC stays, so K is 1.
    if (IsStopCodon(m)) continue;
    ++K;
    for (const auto& [from, to, p] : {std::tuple{Codon1, m, first}, std::tuple{m, Codon2, second}}) {
      if (!IsComplexPosition(Classes1, Classes2, p)) continue;
      GetOnePathwayCounts(from, to, p, Classes1, Classes2, tally.a, tally.b, tally.c, tally.d);
      tally.Add(p, 1);
    }
  }
  return K;
}

// Tries each position as the first step and leaves the other two to GetTwoPathwayCounts, which
// makes up to 3 * 2 = 6 pathways. Returns how many of them avoid stop codons.
int32_t TSynNonsynDist::GetThreePathwayCounts(uint8_t Codon1, uint8_t Codon2, const TPosCounts& Classes1,
                                              const TPosCounts& Classes2, TPosCounts& TsSyn, TPosCounts& TsNonsyn,
                                              TPosCounts& TvSyn, TPosCounts& TvNonsyn) const {
  TPathwayTally tally(TsSyn, TsNonsyn, TvSyn, TvNonsyn);
  int32_t K = 0;
  for (int32_t e = 0; e < 3; ++e) {
    const uint8_t m = FCodonInfo->MutateTo(Codon1, Codon2, e);
    if (IsStopCodon(m)) continue;
    const std::array<int32_t, 2> others = e == 0   ? std::array<int32_t, 2>{1, 2}
                                          : e == 1 ? std::array<int32_t, 2>{0, 2}
                                                   : std::array<int32_t, 2>{0, 1};
    const int32_t t = GetTwoPathwayCounts(m, Codon2, others, Classes1, Classes2, tally.a, tally.b, tally.c, tally.d);
    if (t == 0) continue;
    K += t;
    // These positions must be added before the call to GetOnePathwayCounts below, which clears and
    // refills the same arrays.
    for (int32_t p : others)
      if (IsComplexPosition(Classes1, Classes2, p)) tally.Add(p, 1);
    if (IsComplexPosition(Classes1, Classes2, e)) {
      GetOnePathwayCounts(Codon1, m, e, Classes1, Classes2, tally.a, tally.b, tally.c, tally.d);
      // The first step is shared by the t pathways that continue from it, so it counts t times.
      // This keeps the tallies of a complex position summing to K.
      tally.Add(e, t);
    }
  }
  return K;
}

// The sites of each degeneracy class in either sequence and the transitions
// and transversions counted in each class (1 and 3, the complex classes, take
// the nonsynonymous and synonymous parts of changes at complex positions).
struct TSynNonsynDist::TDegenCounts {
  std::array<long double, 5> Lc1{}, Lc2{}, Praw{}, Qraw{};
};

void TSynNonsynDist::LiWuLouTypeAnalysis(int32_t i, int32_t j) {
  // The length has to be set first, as CountByDegeneracy loops up to it.
  FIterateLen = ComputeIterateLen();
  TDegenCounts Counts;
  CountByDegeneracy(i, j, Counts);
  StoreDegeneracyDistances(Counts);
}

void TSynNonsynDist::CountByDegeneracy(int32_t i, int32_t j, TDegenCounts& Counts) {
  const uint8_t* seq1 = FSequences[static_cast<size_t>(i)];
  const uint8_t* seq2 = FSequences[static_cast<size_t>(j)];
  const TCodonInfo& info = *FCodonInfo;
  std::array<long double, 5>&Lc1 = Counts.Lc1, &Lc2 = Counts.Lc2, &Praw = Counts.Praw, &Qraw = Counts.Qraw;
  TPosCounts tsSyn, tsNonsyn, tvSyn, tvNonsyn;

  for (int32_t k = 0; k < FIterateLen; ++k) {
    const int32_t w = SiteWeight(k);
    if (HasFreqTable() && w < 1) continue;
    const uint8_t c1 = seq1[k], c2 = seq2[k];
    // Codes above 63 are none of the 64 codons. A skipped codon pair adds neither sites nor
    // changes, so the proportions rest on the same codons throughout.
    if (c1 > 63 || c2 > 63 || IsStopCodon(c1) || IsStopCodon(c2)) continue;
    TPosCounts f, g;
    for (int32_t p = 0; p < 3; ++p) {
      f[static_cast<size_t>(p)] = Redundancy(c1, p);
      g[static_cast<size_t>(p)] = Redundancy(c2, p);
      if (f[static_cast<size_t>(p)] < 0 || g[static_cast<size_t>(p)] < 0)
        SetErrorStatus(HC_Unexpected_Error, "Invalid degeneracy values.");
      // Each sequence counts its sites by its own classes, since the two codons can give one
      // position different classes. The two counts are averaged later.
      Lc1[static_cast<size_t>(f[static_cast<size_t>(p)])] += w;
      Lc2[static_cast<size_t>(g[static_cast<size_t>(p)])] += w;
    }
    if (c1 == c2) continue;

    std::array<int32_t, 3> D{};
    int32_t n = 0;
    bool anyComplex = false;
    for (int32_t p = 0; p < 3; ++p)
      if (info.IsDifferent(c1, c2, p)) {
        D[static_cast<size_t>(n++)] = p;
        if (ComplexDegen(f[static_cast<size_t>(p)]) || ComplexDegen(g[static_cast<size_t>(p)])) anyComplex = true;
      }
    // Adds a change to the class it has in each sequence, so it counts twice in all, and the 2 in
    // divisors such as 2 * L4 evens this out. One change of weight 1 between 4-fold positions puts
    // 2 into Praw[4]; with L4 = 10, P is 2 / 20 = 0.1.
    const auto countDirect = [&](int32_t p) {
      auto& target = info.IsTvDiff(c1, c2, p) ? Qraw : Praw;
      target[static_cast<size_t>(f[static_cast<size_t>(p)])] += w;
      target[static_cast<size_t>(g[static_cast<size_t>(p)])] += w;
    };
    if (!anyComplex) {
      for (int32_t m = 0; m < n; ++m) countDirect(D[static_cast<size_t>(m)]);
      continue;
    }
    int32_t K = 0;
    if (n == 1)
      K = GetOnePathwayCounts(c1, c2, D[0], f, g, tsSyn, tsNonsyn, tvSyn, tvNonsyn);
    else if (n == 2)
      K = GetTwoPathwayCounts(c1, c2, {D[0], D[1]}, f, g, tsSyn, tsNonsyn, tvSyn, tvNonsyn);
    else
      K = GetThreePathwayCounts(c1, c2, f, g, tsSyn, tsNonsyn, tvSyn, tvNonsyn);
    for (int32_t m = 0; m < n; ++m) {
      const int32_t p = D[static_cast<size_t>(m)];
      const size_t q = static_cast<size_t>(p);
      // A simple position beside a complex one is counted directly, even when no pathway is left.
      if (!ComplexDegen(f[q]) && !ComplexDegen(g[q])) {
        countDirect(p);
        continue;
      }
      if (K <= 0) continue;  // every pathway passes a stop codon
      const int32_t T = tsSyn[q] + tsNonsyn[q] + tvSyn[q] + tvNonsyn[q];
      if (T < 1) SetErrorStatus(HC_Unexpected_Error, "Internal program exception.");
      // Spreads the weight over the kept pathways. If one of two orders makes a synonymous and the
      // other a nonsynonymous transition, w = 1 gives u = 0.5, and a complex class adds 0.5 to
      // both Praw[3] and Praw[1].
      const long double u = static_cast<long double>(w) / T;
      for (int32_t cls : {f[q], g[q]}) {
        if (!ComplexDegen(cls)) {
          Praw[static_cast<size_t>(cls)] += (tsSyn[q] + tsNonsyn[q]) * u;
          Qraw[static_cast<size_t>(cls)] += (tvSyn[q] + tvNonsyn[q]) * u;
        } else {
          Praw[3] += tsSyn[q] * u;
          Praw[1] += tsNonsyn[q] * u;
          Qraw[3] += tvSyn[q] * u;
          Qraw[1] += tvNonsyn[q] * u;
        }
      }
    }
  }
}

// Kimura's correction of each class, then Ks and Ka combined from the classes
// as the method says, stored as the component asked for.
void TSynNonsynDist::StoreDegeneracyDistances(const TDegenCounts& Counts) {
  const std::array<long double, 5>&Lc1 = Counts.Lc1, &Lc2 = Counts.Lc2, &Praw = Counts.Praw, &Qraw = Counts.Qraw;
  long double L0 = (Lc1[0] + Lc2[0]) / 2, L2 = (Lc1[2] + Lc2[2]) / 2;
  long double L3 = (Lc1[1] + Lc2[1] + Lc1[3] + Lc2[3]) / 2, L4 = (Lc1[4] + Lc2[4]) / 2;
  // Site counts return before the corrections, so a pair whose correction would fail still gets
  // them.
  if (FDistComponent == gdNoOf0FoldSites) {
    FCurD = static_cast<double>(L0);
    return;
  }
  if (FDistComponent == gdNoOf4FoldSites) {
    FCurD = static_cast<double>(L4);
    return;
  }

  const bool var = FVarType == gdAnalyticalVar;
  TDegenClass c0, c2, c4;
  const auto classResult = [&](TDegenClass& c, long double Sites) {
    // These are the arguments of the logarithms. P = Q = 0.1 gives a0 = 0.7 and b0 = 0.8, hence A
    // = 0.1226, B = 0.1116 and K = 0.2341. On failure the class keeps its zeros and the error code
    // ends the work after the last class.
    const long double a0 = 1 - 2 * c.P - c.Q, b0 = 1 - 2 * c.Q;
    if (SetK2FailedErr(a0, b0)) return;
    const long double a = 1 / a0, b = 1 / b0;
    c.A = std::log(a) / 2 - std::log(b) / 4;
    c.B = std::log(b) / 2;
    c.K = c.A + c.B;
    // A class without sites of its own has no variance.
    if (var && Sites > 0) {
      c.VA = DeltaVar({a, c.P, (a - b) / 2, c.Q, Sites});
      c.VB = b * b * c.Q * (1 - c.Q) / Sites;
      c.VK = DeltaVar({a, c.P, (a + b) / 2, c.Q, Sites});
    }
  };
  const bool kumar = FDistModel == gdComeronKumar;
  if (!kumar) {
    if (L0 > 0) {
      c0.P = Praw[0] / (2 * L0);
      c0.Q = Qraw[0] / (2 * L0);
      classResult(c0, L0);
    }
    if (L4 > 0) {
      c4.P = Praw[4] / (2 * L4);
      c4.Q = Qraw[4] / (2 * L4);
      classResult(c4, L4);
    }
    // Here the complex sites join the 2-fold class. Ks takes A and Ka takes B from that class, so
    // synonymous changes at complex sites go into P and nonsynonymous ones into Q, whether they
    // are transitions or transversions.
    L2 += L3;
    L3 = 0;
    if (L2 > 0) {
      c2.P = (Praw[2] + Praw[3] + Qraw[3]) / (2 * L2);
      c2.Q = (Qraw[2] + Qraw[1] + Praw[1]) / (2 * L2);
      classResult(c2, L2);
    }
  } else {
    // Here the complex sites stay apart and are lent to the other classes. Nonsynonymous
    // transitions join the 0-fold class and synonymous transversions the 4-fold class, with L3
    // added to the divisor of just that proportion.
    if (L0 + L3 > 0) {
      c0.P = (Praw[0] + Praw[1]) / (2 * (L0 + L3));
      if (L0 > 0) c0.Q = Qraw[0] / (2 * L0);
      classResult(c0, L0);
    }
    if (L4 + L3 > 0) {
      if (L4 > 0) c4.P = Praw[4] / (2 * L4);
      c4.Q = (Qraw[4] + Qraw[3]) / (2 * (L4 + L3));
      classResult(c4, L4);
    }
    if (L2 + L3 > 0) {
      c2.P = (Praw[2] + Praw[3]) / (2 * (L2 + L3));
      c2.Q = (Qraw[2] + Qraw[1]) / (2 * (L2 + L3));
      classResult(c2, L2 + L3);
    }
  }
  if (FErrorCode > 0) return;

  // Synonymous and nonsynonymous distances; a combination without any site
  // of its classes has no value.
  long double Ks, VKs, Ka, VKa;
  const long double L2x = L2 + L3;
  if (FDistModel == gdLWL) {
    if (L2 + 3 * L4 <= 0) {
      // Passing 0 forces the error, as the setter rejects values below 1.
      SetTooSmallSErr(0);
      return;
    }
    if (2 * L2 + 3 * L0 <= 0) {
      SetTooSmallNErr(0);
      return;
    }
    // The formula counts a third of the 2-fold sites as synonymous and two thirds as
    // nonsynonymous, multiplied through by 3. L0 = 60, L2 = 30 and L4 = 20 mean 10 + 20 = 30
    // synonymous and 60 + 20 = 80 nonsynonymous sites.
    Ks = 3 * (L2 * c2.A + L4 * c4.K) / (L2 + 3 * L4);
    VKs = 9 * (L2 * L2 * c2.VA + L4 * L4 * c4.VK) / ((L2 + 3 * L4) * (L2 + 3 * L4));
    Ka = 3 * (L2 * c2.B + L0 * c0.K) / (2 * L2 + 3 * L0);
    VKa = 9 * (L2 * L2 * c2.VB + L0 * L0 * c0.VK) / ((3 * L0 + 2 * L2) * (3 * L0 + 2 * L2));
  } else {
    if (L2x + L4 <= 0) {
      SetTooSmallSErr(0);
      return;
    }
    if (L0 + L2x <= 0) {
      SetTooSmallNErr(0);
      return;
    }
    // Averages A over the 2-fold and 4-fold sites and adds B of the 4-fold class. With 30 and 20
    // sites, A of 0.1 and 0.2 and B of 0.05, Ks is 7 / 50 + 0.05 = 0.19.
    Ks = (L2x * c2.A + L4 * c4.A) / (L2x + L4) + c4.B;
    VKs = (L2x * L2x * c2.VA + L4 * L4 * c4.VA) / ((L2x + L4) * (L2x + L4)) + c4.VB;
    // A and B of the 4-fold class come from the same P and Q, so their variances cannot simply be
    // added.
    if (var) VKs -= PblCovariance(c4, L2x + L4);
    Ka = (L2x * c2.B + L0 * c0.B) / (L0 + L2x) + c0.A;
    VKa = (L0 * L0 * c0.VB + L2x * L2x * c2.VB) / ((L0 + L2x) * (L0 + L2x)) + c0.VA;
    if (var) VKa -= PblCovariance(c0, L0 + L2x);
  }
  // A falls below 0 when transversions far outweigh transitions: P = 0 and Q = 0.2 give 0.1116 -
  // 0.1277 = -0.0161.
  if (Ks < 0 || Ka < 0) {
    SetPairError(HC_Kimura2ParaFailed, "Kimura 2-parameter (1980) correction failed.");
    return;
  }

  TCorrected s{Ks, VKs, true}, a{Ka, VKa, true};
  switch (FDistComponent) {
    case gdSynOnly:
      StoreSingle(s);
      break;
    case gdNonsynOnly:
      StoreSingle(a);
      break;
    case gdRatioSynNonsyn:
      StoreCombination(s, a, true);
      break;
    case gdRatioNonsynSyn:
      StoreCombination(a, s, true);
      break;
    case gdDiffSynNonsyn:
    // The order of the arguments sets the sign: this test takes Ks - Ka, the neutral and positive
    // selection tests Ka - Ks.
    case gdPurifySelTest:
      StoreCombination(s, a, false);
      break;
    case gdDiffNonsynSyn:
    case gdNeutralEvolTest:
    case gdPosSelTest:
      StoreCombination(a, s, false);
      break;
    case gdNonsyn0Fold:
      StoreSingle({c0.K, c0.VK, true});
      break;
    case gdSyn4Fold:
      StoreSingle({c4.K, c4.VK, true});
      break;
    default:
      break;
  }
}

}  // namespace zova
