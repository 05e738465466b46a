// TNucDist: packing, pair counting, the dispatch by model and the simple
// measures (differences, p-distance, Jukes-Cantor, Tajima-Nei, LogDet,
// embryo measures, test of randomness, composition hooks).

#include "distance/nuc_dist.h"

#include <cmath>
#include <string>

#include "analysis/dist_pack.h"

namespace zova {

TNucDist::TNucDist() : FKernel(NucPairCountKernel()) {}

std::unique_ptr<TSeqDistBase> TNucDist::CreateWorkerCopy() const {
  auto copy = std::make_unique<TNucDist>();
  copy->Assign(*this);
  return copy;
}

void TNucDist::PrepareSiteData() { PackSequences(true); }

// Builds the rows in a fresh object and stores it in FPacked only once they are all packed, so an
// exception on the way leaves the previous packing in place. A row is packed independently of the
// others, which lets the workers take blocks of rows.
void TNucDist::PackSequences(bool OnWorkers) {
  FIterateLen = ComputeIterateLen();
  auto packed = std::make_shared<TPackedNucSeqs>();
  packed->Prepare(FNoOfSeqs, FIterateLen, HasFreqTable() ? &FFreqTable : nullptr);
  const auto packRows = [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i) packed->PackRow(static_cast<int32_t>(i), FSequences[static_cast<size_t>(i)]);
  };
  if (OnWorkers)
    ParallelBlocks(FNoOfSeqs, 16, packRows);
  else
    packRows(0, FNoOfSeqs);
  FPacked = std::move(packed);
}

// Worker must be a TNucDist, as CreateWorkerCopy makes it, for the cast to hold. The packed rows
// are shared by pointer, not duplicated per worker.
void TNucDist::ShareSiteDataWith(TSeqDistBase& Worker) const {
  TSeqDistBase::ShareSiteDataWith(Worker);
  static_cast<TNucDist&>(Worker).FPacked = FPacked;
}

// Fills FPairCounts[x][y] with the number of sites showing x in sequence i and y in sequence j. On
// a bad code it returns false and leaves the counts of the previous pair, so the caller must not
// go on to use them.
bool TNucDist::CountPair(int32_t i, int32_t j) {
  if (!FPacked) PackSequences(false);  // a pair asked for outside a computation
  const TPackedNucSeqs& packed = *FPacked;
  if (packed.HasBadCode(i) || packed.HasBadCode(j)) return false;
  TNucPairCells cells;
  FKernel(packed.Row(i), packed.Row(j), packed.NoOfWords(), cells);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) FPairCounts[x][y] = cells[x][y];
  // Base totals are needed by ComputeTestRandom alone, so other models skip them.
  if (FDistModel == gdTestRandom)
    for (int c = 0; c < 5; ++c) FBaseCounts[c] = packed.CodeCount(i, c) + packed.CodeCount(j, c);
  return true;
}

// Derives the site total, differences, base frequencies and substitution proportions from
// FPairCounts, so CountPair must have run for the pair. With 90 sites A/A, 6 A/G and 4 A/C, L is
// 100, nd 10, P1 0.06, P2 0 and Q 0.04.
TNucDist::TPairStats TNucDist::PairStats() const {
  TPairStats s;
  const auto& N = FPairCounts;
  long double diag = 0;
  for (int x = 0; x < 4; ++x) {
    diag += N[x][x];
    for (int y = 0; y < 4; ++y) {
      s.L += N[x][y];
      s.f1[x] += N[x][y];
      s.f2[y] += N[x][y];
    }
  }
  s.nd = s.L - diag;
  if (s.L > 0) {
    for (int x = 0; x < 4; ++x) {
      s.f1[x] /= s.L;
      s.f2[x] /= s.L;
    }
    // The two kinds of transition stay apart, purines (A, G) in P1 and pyrimidines (T, C) in P2;
    // the eight transversion cells are pooled in Q.
    s.P1 = (N[gdBaseA][gdBaseG] + N[gdBaseG][gdBaseA]) / s.L;
    s.P2 = (N[gdBaseT][gdBaseC] + N[gdBaseC][gdBaseT]) / s.L;
    s.Q = (N[gdBaseA][gdBaseT] + N[gdBaseT][gdBaseA] + N[gdBaseA][gdBaseC] + N[gdBaseC][gdBaseA] + N[gdBaseG][gdBaseT] +
           N[gdBaseT][gdBaseG] + N[gdBaseG][gdBaseC] + N[gdBaseC][gdBaseG]) /
          s.L;
  }
  return s;
}

// Frequency of Base over both sequences together. The diagonal cell is added twice, once per
// sequence, hence the divisor 2L: 3 identical sites and 1 differing site with Base among 10 sites
// give 7 / 20 = 0.35.
long double TNucDist::GetBaseFreq(int32_t Base, long double L) const {
  long double count = 0;
  for (int y = 0; y < 4; ++y) count += FPairCounts[Base][y] + FPairCounts[y][Base];
  return count / (2 * L);
}

// Only records the failure. For errors set by a model method, DoPairwiseAnalysis checks FErrorCode
// afterwards and passes them to SetErrorStatus.
void TNucDist::SetPairError(int32_t Code, const char* Msg, const char* Reason) {
  FErrorCode = Code;
  FErrorMessage = Msg;
  FErrorReason = Reason ? Reason : "";
}

// Returns an empty string when the options can be computed, otherwise the message to show. The
// model list has to match the switch in DoPairwiseAnalysis: a model accepted here but not handled
// there would end with InvalidDistValue and no error.
std::string TNucDist::UnimplementedOptions(bool Simultaneous) const {
  constexpr const char* Data = "nucleotide sequences";
  if (FDistComponent == gdCommonSites) return {};  // counted before any model
  if (Simultaneous) {
    if (FDistModel != gdMCL && FDistModel != gdTamuraNei) return NotImplementedMessage(Data, FDistModel);
    if (FDistComponent == gdNucSeparateTsTv) return NotImplementedMessage(Data, FDistComponent, FDistModel);
    return {};
  }
  switch (FDistModel) {
    case gdNoOfDiff:
      // The composition measures ignore the component.
      if (FCompositionMeasure == gdDisparityIndexTest || FCompositionMeasure == gdDisparityIndex ||
          FCompositionMeasure == gdCompositionDistance)
        return {};
      [[fallthrough]];
    case gdPropDist:
    case gdKimura2para:
    case gdTamura:
    case gdTamuraNei:
      if (FDistComponent == gdNucSeparateTsTv) return NotImplementedMessage(Data, FDistComponent, FDistModel);
      return {};
    case gdJukesCantor:
    case gdTajimaNei:
    case gdLogDet:
    case gdEmbryoWhole:
    case gdEmbryoExpression:
    case gdEmbryoWtd:
    case gdTestRandom:
    case gdAlleleFreqDist:
      return {};
    default:
      // Maximum composite likelihood estimates all pairs at once (ComputeDistancesSE).
      return NotImplementedMessage(Data, FDistModel);
  }
}

// Computes one pair and leaves the result in FCurD. Error state and distance are reset first, so
// nothing from the previous pair survives a model that sets neither.
void TNucDist::DoPairwiseAnalysis(int32_t i, int32_t j) {
  FErrorCode = 0;
  FErrorMessage.clear();
  FErrorReason.clear();
  FCurD = InvalidDistValue;
  FIterateLen = ComputeIterateLen();
  if (!CountPair(i, j)) {
    SetPairError(1, "Improperly reading in FSequences.");
    return;
  }
  // A true return ends the pair here; on false the extended-precision route below computes it.
  if (FDistModel == gdTamuraNei && FIsGamma && !FIsHetero && IsWholeDistance() && TamNeiGammaInDouble()) return;
  const TPairStats s = PairStats();
  // Answered before the check for an empty overlap, so a pair without common sites reports 0
  // instead of an error.
  if (FDistComponent == gdCommonSites) {
    FCurD = static_cast<double>(s.L);
    return;
  }
  if (s.L < 1)
    SetErrorStatus(HC_NoCommonSites, "No common sites were found for the sequence pair (" + std::to_string(i + 1) +
                                         "," + std::to_string(j + 1) + ")." + NoCommonSitesExplanation);
  const uint8_t* seq1 = FSequences[static_cast<size_t>(i)];
  const uint8_t* seq2 = FSequences[static_cast<size_t>(j)];
  const int32_t nd = static_cast<int32_t>(s.nd);
  const int32_t L = static_cast<int32_t>(s.L);
  switch (FDistModel) {
    case gdNoOfDiff:
      // A composition measure takes precedence over the plain count of differences. These routines
      // read the unpacked sequences and treat gdBaseN as missing.
      if (FCompositionMeasure == gdDisparityIndexTest)
        ComputeDisparityIndexTest(nd, L, seq1, seq2, 4, gdBaseN);
      else if (FCompositionMeasure == gdDisparityIndex)
        ComputeDisparityIndex(nd, L, seq1, seq2, 4, gdBaseN);
      else if (FCompositionMeasure == gdCompositionDistance)
        ComputeCompDist(nd, L, seq1, seq2, 4, gdBaseN);
      else
        ComputeNoOfDiff(s);
      break;
    case gdPropDist:
      ComputePDist(s);
      break;
    case gdJukesCantor:
      ComputeJCDist(s);
      break;
    case gdTajimaNei:
      FIsHetero ? ComputeTjmNeiHeteroDist(s) : ComputeTjmNeiDist(s);
      break;
    case gdKimura2para:
      FIsGamma ? ComputeKimuraGammaDist(s) : ComputeKimuraDist(s);
      break;
    case gdTamura:
      FIsHetero ? ComputeTamuraHeteroDist(s) : ComputeTamuraDist(s);
      break;
    case gdTamuraNei:
      FIsHetero ? ComputeTamNeiHeteroDist(s) : ComputeTamNeiDist(s);
      break;
    case gdLogDet:
      ComputeTamKumLogDetDist(s);
      break;
    case gdEmbryoWhole:
    case gdEmbryoExpression:
    case gdEmbryoWtd:
      ComputeEmbryoDist(s);
      break;
    case gdTestRandom:
      ComputeTestRandom(s);
      break;
    case gdAlleleFreqDist:
      ComputeCompDist(nd, L, seq1, seq2, 4, gdBaseN);
      break;
    default:
      break;  // gdMCL and others: nothing here
  }
  if (FErrorCode > 0) {
    // The distance is invalidated before SetErrorStatus, so it is already in place should that
    // call raise.
    FCurD = InvalidDistValue;
    SetErrorStatus(FErrorCode, FErrorMessage, FErrorReason);
  }
}

// ---- Differences and p-distance ----

void TNucDist::ComputePDist(const TPairStats& s) {
  const long double P = s.P(), Q = s.Q, L = s.L;
  const bool var = FVarType == gdAnalyticalVar;
  // Variances of the proportions are binomial: P = 0.06, Q = 0.04 and L = 100 give distance 0.1
  // and variance 0.9 * 0.1 / 100 = 0.0009.
  if (IsWholeDistance()) {
    FCurD = static_cast<double>(P + Q);
    if (var) FCurV = static_cast<double>((1 - P - Q) * (P + Q) / L);
  } else if (FDistComponent == gdNucTsOnly) {
    FCurD = static_cast<double>(P);
    if (var) FCurV = static_cast<double>((1 - P) * P / L);
  } else if (FDistComponent == gdNucTvOnly) {
    FCurD = static_cast<double>(Q);
    if (var) FCurV = static_cast<double>((1 - Q) * Q / L);
  } else if (FDistComponent == gdNucRatioTsTv) {
    if (Q <= 0) {
      SetPairError(HC_Unexpected_Error, "Transition/transversion ratio could not be computed: no transversions.");
      return;
    }
    FCurD = static_cast<double>(P / Q);
    // 1/Q and -P/Q² are the derivatives of P/Q by P and by Q. For P = 0.06 and Q = 0.04 the ratio
    // is 1.5 and the derivatives are 25 and -37.5.
    if (var) FCurV = static_cast<double>(DeltaVar({1 / Q, P, -P / (Q * Q), Q, L}));
  }
}

void TNucDist::ComputeNoOfDiff(const TPairStats& s) {
  ComputePDist(s);
  if (FErrorCode > 0) return;
  if (IsWholeDistance() || FDistComponent == gdNucTsOnly || FDistComponent == gdNucTvOnly) {
    FCurD = static_cast<double>(FCurD * s.L);
    if (FVarType == gdAnalyticalVar) FCurV = static_cast<double>(FCurV * s.L * s.L);
  }
}

// ---- Jukes-Cantor ----

void TNucDist::ComputeJCDist(const TPairStats& s) {
  const long double p = s.nd / s.L;
  // The logarithm diverges as p reaches 0.75. Stopping at 0.74 keeps w at 0.0133 or more and the
  // distance without gamma at about 3.24 or less.
  if (p > 0.74L) {
    SetPairError(HC_JukesCantorFailed, "Jukes-Cantor distance incalculable.");
    return;
  }
  const long double w = 1 - p / 0.75L;
  const bool var = FVarType == gdAnalyticalVar;
  if (!FIsGamma) {
    FCurD = static_cast<double>(-0.75L * std::log(w));
    if (var) FCurV = static_cast<double>(p * (1 - p) / (w * w * s.L));
    return;
  }
  const long double a = FGammaPara;
  // The power replaces the logarithm when rates vary by a gamma distribution with shape a. For a =
  // 1 and p = 0.3, w is 0.6 and the distance 0.75 * (1 / 0.6 - 1) = 0.5.
  FCurD = static_cast<double>(0.75L * a * (std::pow(w, -1 / a) - 1));
  if (var) FCurV = static_cast<double>(std::pow(w, -2 * (1 / a + 1)) * p * (1 - p) / s.L);
}

// ---- Tajima-Nei ----

void TNucDist::ComputeTjmNeiDist(const TPairStats& s) {
  // Identical sequences must leave here: if they consist of a single base, b would be 0 and p / b
  // undefined.
  if (s.nd == 0) {
    FCurD = 0;
    FCurV = 0;
    return;
  }
  const long double L = s.L;
  const long double p = s.nd / L;
  std::array<long double, 4> g{};
  for (int x = 0; x < 4; ++x) g[x] = GetBaseFreq(x, L);
  const long double sumSq = g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + g[3] * g[3];
  long double b = 1 - sumSq;
  if (!FIsGamma) {
    // The uniform form halves b and adds the pair term of the base pairs.
    long double h = -1;
    // A base missing from both sequences would put 0 in the divisor, so h stays -1 and the pair
    // term is left out.
    if (g[0] > 0 && g[1] > 0 && g[2] > 0 && g[3] > 0) {
      h = 0;
      for (int x = 0; x < 4; ++x)
        for (int y = x + 1; y < 4; ++y) {
          const long double f = (FPairCounts[x][y] + FPairCounts[y][x]) / L;
          h += f * f / (2 * g[x] * g[y]);
        }
    }
    b /= 2;
    // With equal base frequencies and p = 0.3 spread evenly over the six base pairs, h is 0.12 and
    // b becomes 0.375 + 0.09 / 0.24 = 0.75, the Jukes-Cantor constant.
    if (h > 0) b += p * p / (2 * h);
  }
  if (p / b > 0.99L) {
    SetPairError(HC_TajimaNeiFailed, "Tajima-Nei distance incalculable.");
    return;
  }
  const long double w = 1 - p / b;
  const bool var = FVarType == gdAnalyticalVar;
  if (!FIsGamma) {
    FCurD = static_cast<double>(-b * std::log(w));
    if (var) FCurV = static_cast<double>(p * (1 - p) / (w * w * L));
    return;
  }
  const long double a = FGammaPara;
  FCurD = static_cast<double>(a * b * (std::pow(w, -1 / a) - 1));
  if (var) FCurV = static_cast<double>(std::pow(w, -2 * (1 / a + 1)) * p * (1 - p) / L);
}

void TNucDist::ComputeTjmNeiHeteroDist(const TPairStats& s) {
  if (s.nd == 0) {
    FCurD = 0;
    FCurV = 0;
    return;
  }
  long double cross = 0, sumSq = 0;
  for (int x = 0; x < 4; ++x) {
    cross += s.f1[x] * s.f2[x];
    const long double m = (s.f1[x] + s.f2[x]) / 2;
    sumSq += m * m;
  }
  // 1 - cross is the share of differences expected between unrelated sequences with these two
  // compositions. It is 0 only when both consist of the same single base, and then nd = 0 has
  // already returned.
  const long double H = s.nd / s.L / (1 - cross), b = 1 - sumSq;
  if (H > 0.99L) {
    SetPairError(HC_TajimaNeiFailed, "Tajima-Nei distance incalculable.");
    return;
  }
  const long double a = FGammaPara;
  FCurD = static_cast<double>(FIsGamma ? a * b * (std::pow(1 - H, -1 / a) - 1) : -b * std::log(1 - H));
}

// ---- LogDet (Tamura-Kumar) ----

namespace {
// Determinant by Crout's LU decomposition with implicit row scaling and
// partial pivoting (ties to the later row); a row without an entry of at
// least 1e-15 gives 0, an exactly zero pivot is taken as 1e-15.
long double CroutDeterminant4(std::array<std::array<long double, 4>, 4> a) {
  constexpr long double Tiny = 1e-15L;
  std::array<long double, 4> scale{};
  for (int i = 0; i < 4; ++i) {
    long double big = 0;
    for (int j = 0; j < 4; ++j) big = std::max(big, std::fabs(a[i][j]));
    if (big < Tiny) return 0;
    // Pivots are compared relative to the largest entry of their row, so a row of small
    // frequencies is not passed over for its scale alone.
    scale[i] = 1 / big;
  }
  long double sign = 1;
  for (int j = 0; j < 4; ++j) {
    // Entries above the diagonal come first, because the sums for the rest of the column use them.
    for (int i = 0; i < j; ++i) {
      long double sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    long double big = 0;
    int imax = j;
    for (int i = j; i < 4; ++i) {
      long double sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const long double merit = scale[i] * std::fabs(sum);
      if (merit >= big) {
        big = merit;
        imax = i;
      }
    }
    if (j != imax) {
      // Each exchange of rows flips the sign of the determinant. The scale is copied one way only,
      // as the scale of the row now at j is not read again.
      std::swap(a[imax], a[j]);
      sign = -sign;
      scale[imax] = scale[j];
    }
    if (a[j][j] == 0) a[j][j] = Tiny;
    if (j != 3) {
      const long double inv = 1 / a[j][j];
      for (int i = j + 1; i < 4; ++i) a[i][j] *= inv;
    }
  }
  long double det = sign;
  for (int j = 0; j < 4; ++j) det *= a[j][j];
  return det;
}
}  // namespace

void TNucDist::ComputeTamKumLogDetDist(const TPairStats& s) {
  std::array<std::array<long double, 4>, 4> F{}, Pi{};
  long double sumM2 = 0;
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) F[x][y] = FPairCounts[x][y] / s.L;
    // Pi is diagonal, with the product of the two sequences' frequencies for each base. A base
    // absent from either sequence makes its row zero, so the determinant is 0 and the distance
    // fails below.
    Pi[x][x] = s.f1[x] * s.f2[x];
    const long double m = (s.f1[x] + s.f2[x]) / 2;
    sumM2 += m * m;
  }
  const long double detF = CroutDeterminant4(F);
  const long double detPi = CroutDeterminant4(Pi);
  // Also rejects negative determinants, for which the logarithms below are undefined.
  if (detF < 1e-15L || detPi < 1e-15L) {
    SetPairError(HC_LogDetFailed, "LogDet distance could not be computed");
    return;
  }
  // Identical sequences with equal base frequencies give detF = 1/256 and detPi = 1/65536; half
  // the logarithm of the second equals that of the first, so the distance is 0.
  FCurD = static_cast<double>((1 - sumM2) / 3 * (0.5L * std::log(detPi) - std::log(detF)));
}

// ---- Embryo measures and the test of randomness ----

void TNucDist::ComputeEmbryoDist(const TPairStats& s) {
  const long double nAA = FPairCounts[gdBaseA][gdBaseA], nTT = FPairCounts[gdBaseT][gdBaseT];
  // Sites where one sequence has A and the other T. With sw = 2, nAA = 6, nTT = 2 and L = 22,
  // whole is 2 / 10 = 0.2, expression 2 / 20 = 0.1, and the remaining model returns their mean,
  // 0.15.
  const long double sw = FPairCounts[gdBaseA][gdBaseT] + FPairCounts[gdBaseT][gdBaseA];
  const long double wholeDenominator = sw + nAA + nTT;
  const long double whole = wholeDenominator > 0 ? sw / wholeDenominator : 0;
  // If every common site is T in both sequences the divisor would be 0, and the measure is set to
  // 0.
  const long double expression = s.L == nTT ? 0 : sw / (s.L - nTT);
  if (FDistModel == gdEmbryoWhole)
    FCurD = static_cast<double>(whole);
  else if (FDistModel == gdEmbryoExpression)
    FCurD = static_cast<double>(expression);
  else
    FCurD = static_cast<double>((whole + expression) / 2);
}

// Observed share of identical sites minus the share expected by chance from the pooled base
// frequencies. With 10 differences in 100 sites and equal frequencies this is 0.9 - 0.25 = 0.65.
// The fifth count, for ambiguous codes, is left out of the total.
void TNucDist::ComputeTestRandom(const TPairStats& s) {
  long double nb = 0;
  for (int x = 0; x < 4; ++x) nb += FBaseCounts[x];
  long double expected = 0;
  if (nb > 0)
    for (int x = 0; x < 4; ++x) {
      const long double f = FBaseCounts[x] / nb;
      expected += f * f;
    }
  FCurD = static_cast<double>((s.L - s.nd) / s.L - expected);
}

}  // namespace zova
