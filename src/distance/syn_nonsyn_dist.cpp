// TSynNonsynDist: code tables, dispatch, error setters, the Nei-Gojobori and
// Ina methods and the codon-based tests.

#include "distance/syn_nonsyn_dist.h"

#include <algorithm>
#include <cmath>

#include "analysis/dist_pack.h"
#include "common/error_handling.h"
#include "common/stat_functions.h"

namespace zova {

TSynNonsynDist::TSynNonsynDist() = default;

// The copy shares the code table object through its pointer and gets its own copy of the
// redundancy values. A change made to the table through one object is therefore seen by the
// others.
std::unique_ptr<TSeqDistBase> TSynNonsynDist::CreateWorkerCopy() const {
  auto copy = std::make_unique<TSynNonsynDist>();
  copy->Assign(*this);
  copy->FInaR = FInaR;
  copy->FCodonInfo = FCodonInfo;
  copy->FRedundancy = FRedundancy;
  return copy;
}

// Hands a worker the table, redundancies and ratio that ComputeDistances prepared. The cast is
// unchecked, so Worker has to be a TSynNonsynDist.
void TSynNonsynDist::ShareSiteDataWith(TSeqDistBase& Worker) const {
  TSeqDistBase::ShareSiteDataWith(Worker);
  auto& w = static_cast<TSynNonsynDist&>(Worker);
  w.FCodonInfo = FCodonInfo;
  w.FRedundancy = FRedundancy;
  w.FInaR = FInaR;
}

void TSynNonsynDist::SetCodeTable(const std::string& CodeTable) {
  // The old table goes first and the new one is stored only once it is complete. After a failure
  // FCodonInfo is null, which ComputeDistances reports, and no half-built table can be used.
  FCodonInfo.reset();
  try {
    auto info = std::make_shared<TCodonInfo>();
    info->SetCodeTable(CodeTable);
    FCodonInfo = std::move(info);
  } catch (const std::exception& e) {
    throw EZovaError("An error has occured when attempting to set the Code Table (SetCodeTable(" + CodeTable +
                     ")).\n\r" + UserErrorText(e));
  }
}

// Brings the tables up to date for the chosen method before the base class runs the pairs, since
// the pair analyses only read them.
bool TSynNonsynDist::ComputeDistances() {
  if (!FCodonInfo) SetErrorStatus(HC_Unexpected_Error, "No genetic code table was set for the codon distances.");
  TCodonInfo& info = *FCodonInfo;
  if (FDistModel == gdIna) {
    // The site table depends on TsWeight, so it is rebuilt when the ratio has changed and reused
    // otherwise. A ratio of 1.5 gives a weight of 3, and 0.5 gives the weight 1 of the other
    // methods.
    FInaR = FDistPack->InaRValue;
    // Transitions weigh 2R when counting sites.
    if (!info.SynSitesGenerated || info.TsWeight != 2 * FInaR) {
      info.TsWeight = 2 * FInaR;
      info.GenerateSynSiteTable();
    }
  } else if (!info.SynSitesGenerated || info.TsWeight != 1) {
    info.TsWeight = 1;
    info.GenerateSynSiteTable();
  }
  if (!info.DsDnGenerated) info.GenerateDsDnMatrices();
  // Looks up the redundancy of all 64 codons at their 3 positions in advance, so the pair loops
  // need not derive it again.
  for (int32_t c = 0; c < 64; ++c)
    for (int32_t p = 0; p < 3; ++p)
      FRedundancy[static_cast<size_t>(c)][static_cast<size_t>(p)] =
          info.GetExtendedRedundancy(static_cast<uint8_t>(c), p);
  return TSeqDistBase::ComputeDistances();
}

// Left empty because UnimplementedOptions answers a simultaneous request with a message.
void TSynNonsynDist::DoSimultaneousAnalysis(PDistanceMatrix& /*D*/, bool /*IsMainEstimate*/) {}

// Returns an empty string when the combination of model, correction, test and component can be
// computed, otherwise the message for the first option that cannot.
std::string TSynNonsynDist::UnimplementedOptions(bool Simultaneous) const {
  constexpr const char* Data = "coding sequences";
  const auto isOneOf = [](TDistType t, std::initializer_list<TDistType> Set) {
    return std::find(Set.begin(), Set.end(), t) != Set.end();
  };
  if (Simultaneous) return NotImplementedMessage(Data, gdMCL);
  switch (FDistModel) {
    case gdNeiGojobori:
    case gdIna: {
      const bool ina = FDistModel == gdIna;
      // Kimura's correction is accepted for gdIna alone, since the Nei-Gojobori sums do not keep
      // transitions and transversions apart.
      if (!isOneOf(FDistCorrection, {gdNoOfDiff, gdPropDist, gdJukesCantor}) &&
          !(ina && FDistCorrection == gdKimura2para))
        return NotImplementedMessage(Data, FDistCorrection, FDistModel);
      // With a selection test set, FinishPair chooses what to compute from the test, so the
      // component is not checked against the list below.
      if (FSelectionTest != gdNone) return {};
      if (!isOneOf(FDistComponent, {gdSynOnly, gdNonsynOnly, gdRatioSynNonsyn, gdRatioNonsynSyn, gdDiffSynNonsyn,
                                    gdDiffNonsynSyn, gdNoOfSynSites, gdNoOfNonsynSites}))
        return NotImplementedMessage(Data, FDistComponent, FDistModel);
      return {};
    }
    case gdLWL:
    case gdPBL:
    case gdComeronKumar:
      // The Z-test's hypothesis arrives as the component; Fisher's test has no degeneracy form.
      if (FSelectionTest == gdExactTest || FSelectionTest == gdMcdonaldKreitmanTest)
        return NotImplementedMessage(Data, FSelectionTest, FDistModel);
      if (!isOneOf(FDistComponent, {gdSynOnly, gdNonsynOnly, gdRatioSynNonsyn, gdRatioNonsynSyn, gdDiffSynNonsyn,
                                    gdDiffNonsynSyn, gdPurifySelTest, gdNeutralEvolTest, gdPosSelTest, gdNonsyn0Fold,
                                    gdSyn4Fold, gdNoOf0FoldSites, gdNoOf4FoldSites}))
        return NotImplementedMessage(Data, FDistComponent, FDistModel);
      return {};
    default:
      return NotImplementedMessage(Data, FDistModel);
  }
}

// Computes one pair into FCurD. The result starts as invalid and the error state as clear, so a
// method that stores nothing leaves an invalid distance and an earlier pair's error does not carry
// over.
void TSynNonsynDist::DoPairwiseAnalysis(int32_t i, int32_t j) {
  FCurD = InvalidDistValue;
  FErrorCode = 0;
  FErrorMessage.clear();
  switch (FDistModel) {
    case gdNeiGojobori:
      NeiGojoboriAnalysis(i, j);
      break;
    case gdIna:
      InaAnalysis(i, j);
      break;
    case gdLWL:
    case gdPBL:
    case gdComeronKumar:
      LiWuLouTypeAnalysis(i, j);
      break;
    default:
      break;
  }
  // The analyses just record an error and return; it is passed on here, after the distance has
  // been made invalid.
  if (FErrorCode >= 1) {
    FCurD = InvalidDistValue;
    SetErrorStatus(FErrorCode, FErrorMessage);
  }
}

// ---- Error setters ----

void TSynNonsynDist::SetPairError(int32_t Code, const char* Msg) {
  FErrorCode = Code;
  FErrorMessage = Msg;
}

// Like the setters below, it returns true when it has set an error, so callers can chain the
// checks with || and keep the first failure. The test is written so that a NaN also ends in the
// error.
bool TSynNonsynDist::SetTooSmallSErr(long double S) {
  if (S >= 1) return false;
  SetPairError(HC_NoCommonSites, "Less than 1 total synonymous sites");
  return true;
}

bool TSynNonsynDist::SetTooSmallNErr(long double N) {
  if (N >= 1) return false;
  SetPairError(HC_NoCommonSites, "Less than 1 total nonsynonymous sites");
  return true;
}

// Also catches the stand-by value 10 that the analyses use when there are no sites to divide by.
bool TSynNonsynDist::SetPSMoreThan1Err(long double pS) {
  if (pS <= 1) return false;
  SetPairError(HC_ProportionAbove100, "Proportion of synonymous sites different is more than 100%.");
  return true;
}

bool TSynNonsynDist::SetPNMoreThan1Err(long double pN) {
  if (pN <= 1) return false;
  SetPairError(HC_ProportionAbove100, "Proportion of nonsynonymous sites different is more than 100%.");
  return true;
}

// The logarithm of 1 - 4p / 3 has no value from p = 0.75 on. Stopping at 0.74 keeps its argument
// at 0.0133 or more and the distance at about 3.24 or less.
bool TSynNonsynDist::SetJCFailedErr(long double p) {
  if (p <= 0.74L) return false;
  SetPairError(HC_JukesCantorFailed, "Jukes-Cantor (1969) correction failed.");
  return true;
}

// Takes the two logarithm arguments of Kimura's formula. Both must exceed 0.01, which also bounds
// the variance terms that divide by them.
bool TSynNonsynDist::SetK2FailedErr(long double a, long double b) {
  if (a > 0.01L && b > 0.01L) return false;
  SetPairError(HC_Kimura2ParaFailed, "Kimura 2-parameter (1980) correction failed.");
  return true;
}

// ---- Corrections and results ----

TSynNonsynDist::TCorrected TSynNonsynDist::CorrectProportion(long double p, long double n) {
  // Kimura's correction needs transitions and transversions apart.
  if (FDistCorrection == gdKimura2para) return {};
  // The other corrections use just the sum of both kinds of change, so the whole proportion can be
  // passed as transitions.
  return CorrectTriple(p * n, 0, n);
}

// Corrects Ts transitions and Tv transversions over L sites by FDistCorrection. L must not be 0,
// which FinishPair ensures by requiring at least 1 site before it calls for a correction. The
// early returns leave Valid unset, and the store methods then write nothing.
TSynNonsynDist::TCorrected TSynNonsynDist::CorrectTriple(long double Ts, long double Tv, long double L) {
  TCorrected r;
  const long double P = Ts / L, Q = Tv / L, p = P + Q;
  switch (FDistCorrection) {
    case gdNoOfDiff:
      r.d = Ts + Tv;
      break;
    case gdPropDist:
      r.d = p;
      break;
    case gdJukesCantor:
      if (SetJCFailedErr(p)) return r;
      // For p = 0.3 this is -0.75 * ln(0.6) = 0.383.
      r.d = -0.75L * std::log(1 - 4 * p / 3);
      if (r.d < 0) {
        SetPairError(HC_JukesCantorFailed, "Jukes-Cantor (1969) correction failed.");
        return r;
      }
      break;
    case gdKimura2para:
      if (SetK2FailedErr(1 - 2 * P - Q, 1 - 2 * Q)) return r;
      r.d = -0.5L * std::log(1 - 2 * P - Q) - 0.25L * std::log(1 - 2 * Q);
      if (r.d < 0) {
        SetPairError(HC_Kimura2ParaFailed, "Kimura 2-parameter (1980) correction failed.");
        return r;
      }
      break;
    default:
      return r;
  }
  r.Valid = true;
  if (FVarType == gdAnalyticalVar) {
    switch (FDistCorrection) {
      case gdNoOfDiff:
        // The count and the proportion differ by the factor L, so their variances differ by its
        // square: p = 0.1 and L = 100 give 9 for the count and 0.0009 for the proportion.
        r.v = p * (1 - p) * L;
        break;
      case gdPropDist:
        r.v = p * (1 - p) / L;
        break;
      case gdJukesCantor:
        r.v = p * (1 - p) / ((1 - 4 * p / 3) * (1 - 4 * p / 3) * L);
        break;
      default: {
        // These are the weights of P and Q in the variance. Both divisors exceed 0.01 here,
        // because SetK2FailedErr has already let the values pass.
        const long double c1 = 1 / (1 - 2 * P - Q), c2 = 1 / (1 - 2 * Q), c3 = (c1 + c2) / 2;
        r.v = DeltaVar({c1, P, c3, Q, L});
        break;
      }
    }
  }
  return r;
}

void TSynNonsynDist::StoreSingle(const TCorrected& c) {
  // An invalid result leaves FCurD at the invalid value set by DoPairwiseAnalysis.
  if (!c.Valid) return;
  FCurD = static_cast<double>(c.d);
  if (FVarType == gdAnalyticalVar) FCurV = static_cast<double>(c.v);
}

// Combines two distances as First / Second or First - Second, so the caller's argument order
// decides the direction. A variance is stored for the difference but not for the ratio.
void TSynNonsynDist::StoreCombination(const TCorrected& First, const TCorrected& Second, bool Ratio) {
  if (!First.Valid || !Second.Valid) return;
  if (Ratio) {
    if (Second.d == 0) {  // a ratio over no distance has no value
      SetPairError(HC_Unexpected_Error, "The ratio could not be computed because its second distance is 0.");
      return;
    }
    FCurD = static_cast<double>(First.d / Second.d);
    return;
  }
  FCurD = static_cast<double>(First.d - Second.d);
  // The variances are added, with no covariance term between the two distances.
  if (FVarType == gdAnalyticalVar) FCurV = static_cast<double>(First.v + Second.v);
}

void TSynNonsynDist::FisherTest(long double S, long double N, long double Sd, long double Nd, bool SynAbove) {
  // The test on whole numbers: sites and synonymous differences rounded up,
  // nonsynonymous differences down. S + N is a whole number of sites that the
  // sums of fractional sites leave a hair below or above it, so it is rounded
  // before the nonsynonymous sites are taken from it.
  const long double sR = std::ceil(S), nR = std::round(S + N) - sR, sdR = std::ceil(Sd), ndR = std::floor(Nd);
  // The test is one-tailed towards more nonsynonymous change, so a larger synonymous proportion is
  // answered with 1 and no test is run.
  if (SynAbove) {
    FCurD = 1;
    return;
  }
  try {
    FCurD = FisherExactTestOneTailed(static_cast<int32_t>(std::floor(sdR)), static_cast<int32_t>(std::floor(sR)),
                                     static_cast<int32_t>(std::floor(ndR)), static_cast<int32_t>(std::floor(nR)));
  } catch (const std::exception&) {
    SetPairError(HC_FisherExactTestFailed, "Fisher's exact test failed.");
  }
}

// ---- Nei-Gojobori ----

void TSynNonsynDist::NeiGojoboriAnalysis(int32_t i, int32_t j) {
  FIterateLen = ComputeIterateLen();
  const uint8_t* seq1 = FSequences[static_cast<size_t>(i)];
  const uint8_t* seq2 = FSequences[static_cast<size_t>(j)];
  const TCodonInfo& info = *FCodonInfo;
  long double S = 0, N = 0, Sd = 0, Nd = 0;
  for (int32_t k = 0; k < FIterateLen; ++k) {
    const uint8_t c1 = seq1[k], c2 = seq2[k];
    // Larger codes are not codons and cannot index the 64-codon tables.
    if (c1 > 63 || c2 > 63) continue;
    const int32_t w = SiteWeight(k);
    if (w <= 0) continue;
    // Sites are summed over both sequences and halved after the loop, while a difference belongs
    // to the pair and is counted once. With w = 2 and 0.5 and 1 synonymous sites, S grows by 3,
    // which is 1.5 after halving.
    S += w * (info.GetSynSites(c1) + info.GetSynSites(c2));
    N += w * (info.GetNonSynSites(c1) + info.GetNonSynSites(c2));
    if (c1 != c2) {
      Sd += w * info.GetSynDiff(c1, c2);
      Nd += w * info.GetNonSynDiff(c1, c2);
    }
  }
  S /= 2;
  N /= 2;
  // Without sites the proportion becomes 10, which avoids a division by 0 and fails the limit of 1
  // in FinishPair.
  const long double pS = S > 0 ? Sd / S : 10;
  const long double pN = N > 0 ? Nd / N : 10;
  // The corrections are passed as functions so that FinishPair can check sites and proportions
  // first and run just those it needs.
  FinishPair(
      S, N, Sd, Nd, pS, pN, true, pS > pN, [&] { return CorrectProportion(pS, S); },
      [&] { return CorrectProportion(pN, N); });
}

// ---- Ina ----

void TSynNonsynDist::InaAnalysis(int32_t i, int32_t j) {
  FIterateLen = ComputeIterateLen();
  const uint8_t* seq1 = FSequences[static_cast<size_t>(i)];
  const uint8_t* seq2 = FSequences[static_cast<size_t>(j)];
  const TCodonInfo& info = *FCodonInfo;
  // Unlike NeiGojoboriAnalysis, this keeps transitions and transversions apart, as CorrectTriple
  // needs them for Kimura's formula.
  long double S = 0, N = 0, TsS = 0, TsN = 0, TvS = 0, TvN = 0;
  for (int32_t k = 0; k < FIterateLen; ++k) {
    const uint8_t c1 = seq1[k], c2 = seq2[k];
    if (TCodons::IsAmbiguousCodon(c1) || TCodons::IsAmbiguousCodon(c2) || IsStopCodon(c1) || IsStopCodon(c2)) continue;
    const int32_t w = SiteWeight(k);
    if (w <= 0) continue;
    S += w * (info.GetSynSites(c1) + info.GetSynSites(c2));
    N += w * (info.GetNonSynSites(c1) + info.GetNonSynSites(c2));
    if (c1 != c2) {
      TsS += w * info.GetTsSynDiff(c1, c2);
      TsN += w * info.GetTsNonSynDiff(c1, c2);
      TvS += w * info.GetTvSynDiff(c1, c2);
      TvN += w * info.GetTvNonSynDiff(c1, c2);
    }
  }
  S /= 2;
  N /= 2;
  // The site minimums and the Fisher test work on the two kinds of change together.
  const long double Sd = TsS + TvS, Nd = TsN + TvN;
  const long double pS = S > 0 ? Sd / S : 10;
  const long double pN = N > 0 ? Nd / N : 10;
  // The Fisher test runs when the rounded nonsynonymous proportion is not the smaller.
  const long double sR = std::ceil(S), nR = std::round(S + N) - sR, sdR = std::ceil(Sd), ndR = std::floor(Nd);
  // The direction is judged on the rounded numbers that FisherTest uses. When S is 0 the quotient
  // is NaN, but FinishPair rejects the pair for too few sites before it reads this value.
  FinishPair(
      S, N, Sd, Nd, pS, pN, false, !(ndR / nR >= sdR / sR), [&] { return CorrectTriple(TsS, TvS, S); },
      [&] { return CorrectTriple(TsN, TvN, N); });
}

// Shared ending of both analyses: it checks the sums, then stores the test or component asked for.
// Syn and Nonsyn are called after the checks, so they can divide by S and N. The template is
// defined in this source file, so its callers have to be here too.
template <class TSyn, class TNonsyn>
void TSynNonsynDist::FinishPair(long double S, long double N, long double Sd, long double Nd, long double pS,
                                long double pN, bool CheckCombinedProportions, bool SynAbove, TSyn Syn,
                                TNonsyn Nonsyn) {
  const TDistType test = FSelectionTest;
  if (test != gdNone) {
    // The order matters: too few sites is reported before a proportion above 1, which can be a
    // mere result of having no sites.
    if (SetTooSmallSErr(S) || SetTooSmallNErr(N) || SetPSMoreThan1Err(pS) || SetPNMoreThan1Err(pN)) return;
    if (test == gdExactTest || test == gdMcdonaldKreitmanTest) {
      FisherTest(S, N, Sd, Nd, SynAbove);
    } else if (test == gdZSelectionTest) {
      const TCorrected dS = Syn();
      // Stopping here keeps the second correction from replacing the first error.
      if (FErrorCode > 0) return;
      const TCorrected dN = Nonsyn();
      if (FErrorCode > 0) return;
      // Purifying selection is tested as dS - dN; the other hypotheses use dN - dS.
      const bool purifying = FDistComponent == gdPurifySelTest;
      StoreCombination(purifying ? dS : dN, purifying ? dN : dS, false);
    }
    return;
  }
  switch (FDistComponent) {
    case gdSynOnly:
      if (SetTooSmallSErr(S) || SetPSMoreThan1Err(pS)) return;
      StoreSingle(Syn());
      break;
    case gdNonsynOnly:
      if (SetTooSmallNErr(N) || SetPNMoreThan1Err(pN)) return;
      StoreSingle(Nonsyn());
      break;
    case gdRatioSynNonsyn:
    case gdRatioNonsynSyn:
    case gdDiffSynNonsyn:
    case gdDiffNonsynSyn: {
      if (SetTooSmallSErr(S) || SetTooSmallNErr(N)) return;
      // Nei-Gojobori pairs are held to proportions of at most 1 here. Ina pairs skip this check
      // and depend on the limits inside CorrectTriple.
      if (CheckCombinedProportions && (SetPSMoreThan1Err(pS) || SetPNMoreThan1Err(pN))) return;
      const TCorrected dS = Syn();
      if (FErrorCode > 0) return;
      const TCorrected dN = Nonsyn();
      if (FErrorCode > 0) return;
      const bool synFirst = FDistComponent == gdRatioSynNonsyn || FDistComponent == gdDiffSynNonsyn;
      const bool ratio = FDistComponent == gdRatioSynNonsyn || FDistComponent == gdRatioNonsynSyn;
      StoreCombination(synFirst ? dS : dN, synFirst ? dN : dS, ratio);
      break;
    }
    case gdNoOfSynSites:
      // Site counts are stored without a minimum, so values below 1 are valid answers here.
      FCurD = static_cast<double>(S);
      break;
    case gdNoOfNonsynSites:
      FCurD = static_cast<double>(N);
      break;
    default:
      break;
  }
}

}  // namespace zova
