/*
 * Gives the flags and whole packs their texts: names, acronyms, citation keys and a dump of the
 * state. The single-flag functions look a flag up in the Texts table, where an empty text is a
 * valid answer and nullptr leads to MissingCase. The pack functions choose a flag with the getters
 * of TDistPack and join the texts of the single-flag functions, with GetNameWithoutDistComponent
 * as the base of GetName and GetName as the base of GetFullDescription. Tests for the composition
 * and disparity flags come before those for the kind of data, since these analyses have fixed
 * names.
 */
#include <fmt/format.h>

#include <array>
#include <cstdlib>

#include "analysis/citation_keys.h"
#include "analysis/dist_pack.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/zova_switches.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// Indexed by the value of the enumerator, so the names must stand in the exact order of TDistType.
// A new member needs its name at the same position, or each later name shifts to the wrong flag. A
// surplus name fails to compile, but a forgotten one only leaves a null pointer at the end, which
// DistTypeName must not meet.
constexpr std::array<const char*, EnumMemberCount<TDistType>> DistTypeNames = {
    "gdNone",
    "gdOneNuc",
    "gdThreeNuc",
    "gdAmino",
    "gdSynNonSyn",
    "gdNeiGojobori",
    "gdIna",
    "gdLWL",
    "gdPBL",
    "gdComeronKumar",
    "gdGamma",
    "gdInvar",
    "gdHetero",
    "gdNoOfDiff",
    "gdPropDist",
    "gdJukesCantor",
    "gdTajimaNei",
    "gdFelsenstein81",
    "gdKimura2para",
    "gdTamura",
    "gdHKY",
    "gdREV",
    "gdTamuraNei",
    "gdLogDet",
    "gdMCL",
    "gdGlobalPara",
    "gdEmbryoWhole",
    "gdEmbryoExpression",
    "gdEmbryoWtd",
    "gdModel",
    "gdPoisson",
    "gdEqualInput",
    "gdJones",
    "gdJonesPi",
    "gdDayhoff",
    "gdDayhoffPi",
    "gdMtRev24",
    "gdMtRev24Pi",
    "gdCpRev",
    "gdCpRevPi",
    "gdRtRev",
    "gdRtRevPi",
    "gdWAG",
    "gdWAGPi",
    "gdLG",
    "gdLGPi",
    "gdModelAAFreq",
    "gdDataAAFreq",
    "gdNJ",
    "gdUserSpecified",
    "gdAll",
    "gdNucTsOnly",
    "gdNucTvOnly",
    "gdNucRatioTsTv",
    "gdNucSeparateTsTv",
    "gdCommonSites",
    "gdTestRandom",
    "gdSynOnly",
    "gdNonsynOnly",
    "gdRatioSynNonsyn",
    "gdRatioNonsynSyn",
    "gdDiffSynNonsyn",
    "gdDiffNonsynSyn",
    "gdNoOfSynSites",
    "gdNoOfNonsynSites",
    "gdNonsyn0Fold",
    "gdSyn4Fold",
    "gdNoOf0FoldSites",
    "gdNoOf4FoldSites",
    "gdAlleleFreqDist",
    "gdBhattacharyaDist",
    "gdManhattanDist",
    "gdProvostiDist",
    "gdRogersDist",
    "gdNei1983Dist",
    "gdKumarGadagkarDist",
    "gdKumarGadagkarDisparityDist",
    "gdChordDist",
    "gdFstDist",
    "gdNei1972Dist",
    "gdDeltaMuSqrDist",
    "gdPairwise",
    "gdOverallMean",
    "gdUpdate",
    "gdWithinGroupMean",
    "gdBetweenGroupMean",
    "gdNetGroupMean",
    "gdAvgDiversityWithinSubPops",
    "gdAvgDiversityForEntirePop",
    "gdInterPopDiversity",
    "gdPropOfInterPopDiversity",
    "gdAnalyticalVar",
    "gdBootstrapVar",
    "gdJacknifeVar",
    "gdMonteCarloTest",
    "gdExactTest",
    "gdZSelectionTest",
    "gdMcdonaldKreitmanTest",
    "gdNeutralEvolTest",
    "gdPosSelTest",
    "gdPurifySelTest",
    "gdChiSqrTajimaClockTest",
    "gdBinomialSelectionTest",
    "gdChiSqrSelectionTest",
    "gdTajimaNeutralityTest",
    "gdTajimaClockTest",
    "gdDisparityIndexTest",
    "gdCompositionDistance",
    "gdDisparityIndex",
    "gdMCLComputePattern",
    "gdMCLTsTvBias",
};

// The four texts of one member; nullptr marks a missing case.
struct TDistTypeTexts {
  // Key of the row. TextsOf takes the first match, so a member should have one row.
  TDistType Member;
  // Must not be nullptr, because DistModelName turns it into a string without a test. Use "" where
  // the name comes from CorrectionName instead.
  const char* ModelName;
  // Used for nucleotide and amino acid names, and in parentheses behind a codon method.
  const char* CorrectionName;
  const char* ModelCitation;
  // Key used for nucleotide and amino acid packs; "" means that there is nothing to cite and
  // raises no missing case.
  const char* CorrectionCitation;
};

namespace cite = citation;

// Found by search, so the order of rows is free. The gdNone row is needed: the getters return
// gdNone when nothing fits, and its empty texts let names and citations go on without a missing
// case. A nullptr marks a combination that is not expected, such as gdNeiGojobori as a correction.
constexpr TDistTypeTexts Texts[] = {
    {gdNone, "", "", "", ""},
    {gdNeiGojobori, "Nei-Gojobori", nullptr, cite::NeiGojobori, nullptr},
    {gdIna, "Modified Nei-Gojobori", nullptr, cite::ModifiedNeiGojobori, nullptr},
    {gdLWL, "Li-Wu-Luo", "Li-Wu-Luo", cite::LiWuLuo, cite::LiWuLuo},
    {gdPBL, "Pamilo-Bianchi-Li", "Pamilo-Bianchi-Li", cite::PamiloBianchiLi, cite::PamiloBianchiLi},
    {gdComeronKumar, "Kumar", "Kumar", cite::NeiKumar2000, cite::NeiKumar2000},
    {gdGamma, "Gamma", "Gamma", "", ""},
    {gdHetero, "Heterogeneous", "Heterogeneous", "", ""},
    {gdNoOfDiff, "", "Number of differences", cite::NeiKumar2000, cite::NeiKumar2000},
    {gdPropDist, "", "p-distance", cite::NeiKumar2000, cite::NeiKumar2000},
    {gdJukesCantor, "", "Jukes-Cantor", nullptr, cite::JukesCantor},
    {gdTajimaNei, "", "Tajima-Nei", cite::TajimaNei, cite::TajimaNei},
    {gdFelsenstein81, "Felsenstein 1981", nullptr, cite::Felsenstein1981, cite::Felsenstein1981},
    {gdKimura2para, "", "Kimura 2-parameter", nullptr, cite::Kimura2Parameter},
    {gdTamura, "", "Tamura 3-parameter", nullptr, cite::Tamura3Parameter},
    {gdHKY, "Hasegawa-Kishino-Yano", "Hasegawa-Kishino-Yano", cite::HKY, cite::HKY},
    {gdREV, "General Time Reversible", "Data specific", cite::NeiKumar2000, cite::NeiKumar2000},
    {gdTamuraNei, "Tamura-Nei", "Tamura-Nei", cite::TamuraNei, cite::TamuraNei},
    {gdLogDet, "", "LogDet (Tamura-Kumar)", nullptr, cite::LogDet},
    {gdMCL, "", "Maximum Composite Likelihood", nullptr, cite::MCL},
    {gdGlobalPara, "", "Global Parameters", nullptr, ""},
    {gdPoisson, "", "Poisson correction", cite::Poisson, cite::Poisson},
    {gdEqualInput, "", "Equal Input ", cite::TajimaNei, cite::TajimaNei},
    {gdJones, "", "JTT matrix-based", cite::JTT, cite::JTT},
    {gdJonesPi, "", "JTT matrix-based + Freq.", cite::JTT, cite::JTT},
    {gdDayhoff, "", "Dayhoff Matrix", cite::Dayhoff, cite::Dayhoff},
    {gdDayhoffPi, "", "Dayhoff + Freq.", cite::Dayhoff, cite::Dayhoff},
    {gdMtRev24, "", "General Reversible Mitochondrial", cite::MtREV, cite::MtREV},
    {gdMtRev24Pi, "", "General Reversible Mitochondrial + Freq.", cite::MtREV, cite::MtREV},
    {gdCpRev, "", "General Reversible Chloroplast", cite::CpREV, cite::CpREV},
    {gdCpRevPi, "", "General Reversible Chloroplast + Freq.", cite::CpREV, cite::CpREV},
    {gdRtRev, "", "General Reverse Transcriptase", cite::RtREV, cite::RtREV},
    {gdRtRevPi, "", "General Reverse Transcriptase + Freq.", cite::RtREV, cite::RtREV},
    {gdWAG, "", "Whelan And Goldman", cite::WAG, cite::WAG},
    {gdWAGPi, "", "Whelan And Goldman + Freq.", cite::WAG, cite::WAG},
    {gdLG, "", "Le And Gascuel", cite::LG, cite::LG},
    {gdLGPi, "", "Le And Gascuel + Freq.", cite::LG, cite::LG},
    {gdTestRandom, "", "Test Randomness", nullptr, ""},
    {gdAlleleFreqDist, "", "Allele Frequencies", nullptr, ""},
};

// Every member the table does not list: no model name, missing elsewhere.
constexpr TDistTypeTexts Unlisted = {gdNone, "", nullptr, nullptr, nullptr};

// Never fails: a member without a row gets Unlisted, whose nullptr fields send the caller to
// MissingCase. The reference is to constant data with static lifetime, so the caller may keep it.
const TDistTypeTexts& TextsOf(TDistType t) {
  for (const TDistTypeTexts& e : Texts)
    if (e.Member == t) return e;
  return Unlisted;
}

// Begins with the closing quote of the member's name; MissingCase puts the opening one before it.
const char* const MissingCaseTail = "\" : TDistType was not found (missing case?)";

// A member a function does not handle: an error for developers, a note to
// the user otherwise.
std::string MissingCase(const char* DeveloperPrefix, const char* UserPrefix, TDistType t) {
  // For gdInvar this reads "gdInvar" : TDistType was not found (missing case?), with the name in
  // quotes. A value outside the enumeration shows an empty name.
  const std::string Tail = "\"" + DistTypeName(t) + MissingCaseTail;
  if (IsDeveloper) throw EZovaError(DeveloperPrefix + Tail);
  Dialogs().MessageDlg(std::string("ZOVA has encountered an error in retrieving a citation for your caption.\n"
                                   "Please report this to the authors by the bug report form on our webpage.\n"
                                   "Technical Info: ") +
                           UserPrefix + Tail,
                       TMsgDlgType::mtInformation, {mbOK}, 0);
  // The empty text lets the caller finish its name or citation after the message.
  return {};
}

// The text of a component in names.
std::string ComponentText(TDistType t) {
  // Components without a case, among them gdAll, gdNucSeparateTsTv and the hypothesis flags, have
  // no text of their own in a name.
  switch (t) {
    case gdNucTsOnly:
      return "(transitional substitutions only)";
    case gdNucTvOnly:
      return "(transversional substitutions only)";
    case gdNucRatioTsTv:
      return "(transition/transversion)";
    case gdCommonSites:
      return "(Common valid pairwise sites)";
    case gdSynOnly:
      return "[synonymous substitutions]";
    case gdNonsynOnly:
      return "[nonsynonymous substitutions]";
    case gdRatioSynNonsyn:
      return "[syn/nonsyn ratio]";
    case gdRatioNonsynSyn:
      return "[nonsyn/syn ratio]";
    case gdDiffSynNonsyn:
      return "[syn-nonsyn difference]";
    case gdDiffNonsynSyn:
      return "[nonsyn-syn difference]";
    case gdNonsyn0Fold:
      return "(nonsynonymous subst. at 0-fold degenerate sites)";
    case gdSyn4Fold:
      return "(synonymous subst. at 4-fold degenerate sites)";
    case gdNoOf0FoldSites:
      return "(No. of 0-fold redundant sites)";
    case gdNoOf4FoldSites:
      return "(No. of 4-fold redundant sites)";
    default:
      return {};
  }
}

// Fixed notation with four decimals of the value rounded to Digits significant digits.
std::string RoundedFixed4(double Value, int Digits) {
  // Scientific notation with Digits - 1 decimals keeps exactly Digits significant digits, and
  // reading it back gives the rounded number. With Digits = 2, 0.4567 becomes 4.6e-01 and prints
  // as 0.4600, and 12.34 becomes 1.2e+01 and prints as 12.0000. Digits must be at least 1, since a
  // precision cannot be negative.
  const double Rounded = std::strtod(fmt::format("{:.{}e}", Value, Digits - 1).c_str(), nullptr);
  return FormatFixed(Rounded, 4);
}

}  // namespace

// The bound test makes a value past the last member give an empty text instead of reading beyond
// the table.
std::string DistTypeName(TDistType t) { return t < DistTypeNames.size() ? DistTypeNames[t] : std::string(); }

std::string DistModelName(TDistType t) { return TextsOf(t).ModelName; }

// An empty text is returned as it is; only nullptr counts as missing. For gdNone the result is
// empty, for gdInvar, which has no row, MissingCase takes over.
std::string DistCorrectionName(TDistType t) {
  const char* s = TextsOf(t).CorrectionName;
  if (s) return s;
  return MissingCase("TDistPack.DistCorrectionName; The value ", "TDistPack.DistCorrectionName; The value ", t);
}

// Many nucleotide models have no key here, gdJukesCantor for one, because GetMethodCitation asks
// DistCorrectionCitation for nucleotide packs.
std::string DistModelCitation(TDistType t) {
  const char* s = TextsOf(t).ModelCitation;
  if (s) return s;
  return MissingCase("TDistPack.GetMethodCitation.DistModelName; The value ", "DistModelName; The value ", t);
}

std::string DistCorrectionCitation(TDistType t) {
  const char* s = TextsOf(t).CorrectionCitation;
  if (s) return s;
  return MissingCase("TDistPack.GetMethodCitation.DistCorrectionName; The value ",
                     "TDistPack.GetMethodCitation.DistCorrectionName; The value ", t);
}

// ---- Names of a pack ----

std::string TDistPack::GetAcronym() const {
  // The special analyses are tested before the kind of data, as their packs hold such a flag too
  // and would otherwise come out as "d".
  if (DoesContain(gdTestRandom)) return "Test Random";
  if (DoesContain(gdCompositionDistance)) return "Dc";
  if (DoesContain(gdDisparityIndex) || DoesContain(gdDisparityIndexTest)) return "ID";
  if (DoesContain(gdOneNuc)) {
    // The ratio wins over the number of sites when both flags are present.
    if (DoesContain(gdNucRatioTsTv)) return "R";
    if (DoesContain(gdCommonSites)) return "L";
    return "d";
  }
  if (DoesContain(gdSynNonSyn)) {
    // The hypothesis flags are not among these candidates, so a codon pack with a test but no
    // component falls to the default "d".
    switch (FirstContained({gdSynOnly, gdNonsynOnly, gdRatioSynNonsyn, gdRatioNonsynSyn, gdDiffSynNonsyn,
                            gdDiffNonsynSyn, gdNoOfSynSites, gdNoOfNonsynSites, gdNonsyn0Fold, gdSyn4Fold,
                            gdNoOf0FoldSites, gdNoOf4FoldSites})) {
      case gdSynOnly:
        return "dS";
      case gdNonsynOnly:
        return "dN";
      case gdRatioSynNonsyn:
        return "dS/dN";
      case gdRatioNonsynSyn:
        return "dN/dS";
      case gdDiffSynNonsyn:
        return "dS-dN";
      case gdDiffNonsynSyn:
        return "dN-dS";
      case gdNoOfSynSites:
        return "Lsyn";
      case gdNoOfNonsynSites:
        return "Lnonsyn";
      case gdNonsyn0Fold:
        return "d0f";
      case gdSyn4Fold:
        return "d4f";
      case gdNoOf0FoldSites:
        return "L0";
      case gdNoOf4FoldSites:
        return "L4";
      default:
        return "d";
    }
  }
  if (DoesContain(gdAmino)) return DoesContain(gdCommonSites) ? "L" : "d";
  // Without a kind of data there is no acronym, and StateToStringList then leaves the line out.
  return {};
}

// Builds the kind of data, the model and the rate suffix. A pack with gdOneNuc, gdTamuraNei,
// gdGamma and gdHetero gives "Nucleotide: Tamura-Nei (Gamma,Heterogeneous)". Without a kind of
// data the result is empty, whatever model is set.
std::string TDistPack::GetNameWithoutDistComponent() const {
  if (DoesContain(gdCompositionDistance)) return "Composition Distance per site";
  if (DoesContain(gdDisparityIndex)) return "Disparity Index per site";
  if (DoesContain(gdDisparityIndexTest)) return "Disparity Index Test";
  std::string RateSuffix;
  if (DoesContain(gdGamma) && DoesContain(gdHetero))
    RateSuffix = " (" + DistModelName(gdGamma) + "," + DistModelName(gdHetero) + ")";
  else if (DoesContain(gdGamma))
    RateSuffix = " (" + DistModelName(gdGamma) + ")";
  else if (DoesContain(gdHetero))
    RateSuffix = " (" + DistModelName(gdHetero) + ")";
  if (DoesContain(gdOneNuc)) return "Nucleotide: " + DistCorrectionName(GetDistCorrection()) + RateSuffix;
  if (DoesContain(gdSynNonSyn)) {
    // Codon names carry no rate suffix, in line with CanCorrectForGammaRates and
    // CanCorrectForPatternHeterogeneity, which are false for packs whose only kind of data is
    // gdSynNonSyn.
    std::string Name = "Codon: " + DistModelName(GetDistModel());
    const std::string Correction = DistCorrectionName(GetDistCorrection());
    // gdNeiGojobori with gdJukesCantor gives "Codon: Nei-Gojobori (Jukes-Cantor)". For gdLWL the
    // correction is gdNone, its name is empty, and "Codon: Li-Wu-Luo" stays without parentheses.
    if (!Correction.empty()) Name += " (" + Correction + ")";
    return Name;
  }
  if (DoesContain(gdAmino)) return "Amino: " + DistCorrectionName(GetDistCorrection()) + RateSuffix;
  return {};
}

std::string TDistPack::GetName() const {
  std::string Name = GetNameWithoutDistComponent();
  // Amino acid names get no component text. A codon pack with gdNeiGojobori, gdJukesCantor and
  // gdSynOnly reads "Codon: Nei-Gojobori (Jukes-Cantor) [synonymous substitutions]".
  if (DoesContain(gdOneNuc) || DoesContain(gdSynNonSyn)) Name += " " + ComponentText(GetDistComponent());
  return Name;
}

std::string TDistPack::GetSimpleName() const {
  if (DoesContain(gdCompositionDistance)) return "Composition Distance per site";
  if (DoesContain(gdDisparityIndex)) return "Disparity Index per site";
  if (DoesContain(gdDisparityIndexTest)) return "Disparity Index Test";
  // Tested before the kind of data because the correction name of gdREV is "Data specific"; the
  // model name gives "General Time Reversible" instead.
  if (DoesContain(gdREV)) return DistModelName(GetDistModel());
  if (DoesContain(gdOneNuc) || DoesContain(gdAmino)) return DistCorrectionName(GetDistCorrection());
  // Only the counting method is named; its correction is left to GetNameWithoutDistComponent.
  if (DoesContain(gdSynNonSyn)) return DistModelName(GetDistModel());
  return {};
}

// Appends the scope and the replicates to GetName. A pairwise pack with gdOneNuc, gdKimura2para,
// gdNucTsOnly and gdBootstrapVar, 500 replicates and seed 42 gives "Nucleotide: Kimura 2-parameter
// (transitional substitutions only) [Pairwise distances] Standard Error estimated by bootstrap
// method (Replications = 500 and random number seed = 42)".
std::string TDistPack::GetFullDescription() const {
  std::string s = GetName();
  // The composition and disparity flags lead, because their packs may also hold gdPairwise from
  // the Scope row. The diversity scopes are not candidates and add nothing.
  switch (FirstContained({gdCompositionDistance, gdDisparityIndex, gdDisparityIndexTest, gdPairwise, gdOverallMean,
                          gdWithinGroupMean, gdBetweenGroupMean, gdNetGroupMean})) {
    case gdCompositionDistance:
      s += " [Pairwise Composition Distance per site]";
      break;
    case gdDisparityIndex:
      s += " [Pairwise Disparity Index per site]";
      break;
    case gdDisparityIndexTest:
      s += " [Pairwise Disparity Index Test]";
      break;
    case gdPairwise:
      s += " [Pairwise distances]";
      break;
    case gdOverallMean:
      s += " [Overall average]";
      break;
    case gdWithinGroupMean:
      s += " [Within group average]";
      break;
    case gdBetweenGroupMean:
      s += " [Between group average]";
      break;
    case gdNetGroupMean:
      s += " [Net between group average]";
      break;
    default:
      break;
  }
  const TDistType Var = GetVarType();
  // Only these two methods use BootReps and RandSeed; an analytical variance adds no text.
  if (Var == gdBootstrapVar || Var == gdMonteCarloTest) {
    s += Var == gdBootstrapVar ? " Standard Error estimated by bootstrap method" : " Monte Carlo Test ";
    s += fmt::format(" (Replications = {} and random number seed = {})", BootReps, RandSeed);
  }
  return s;
}

// The kind of data decides whether the key comes from the correction, the model or both. An empty
// result from any branch ends as "None", so callers need not test for an empty text.
std::string TDistPack::GetMethodCitation() const {
  std::string s;
  if (ContainsAny({gdCompositionDistance, gdDisparityIndex, gdDisparityIndexTest})) {
    // these have no citation
  } else if (DoesContain(gdOneNuc)) {
    s = DistCorrectionCitation(GetDistCorrection());
  } else if (DoesContain(gdThreeNuc)) {
    // Asked before gdSynNonSyn and gdAmino, so a pack that also holds gdThreeNuc gives the key of
    // its model alone, without a correction in parentheses.
    s = DistModelCitation(GetDistModel());
  } else if (DoesContain(gdSynNonSyn)) {
    s = DistModelCitation(GetDistModel());
    const std::string Correction = DistCorrectionCitation(GetDistCorrection());
    // A codon method without a separate correction has gdNone here, whose key is empty, and the
    // parentheses are left out.
    if (!Correction.empty()) s += " (" + Correction + ")";
  } else if (DoesContain(gdAmino)) {
    s = DistCorrectionCitation(GetDistCorrection());
  }
  return s.empty() ? "None" : s;
}

std::string TDistPack::GetPatternAssumption() const { return DoesContain(gdHetero) ? "heterogeneous" : "homogeneous"; }

std::string TDistPack::GetGeneticCode() const { return GeneticCode.empty() ? "N/A" : GeneticCode; }

// Writes the pack as label=value lines. All the name and citation getters run, so a flag with a
// missing text raises here in developer mode, or shows the information box otherwise.
TStringList TDistPack::StateToStringList(const std::string& Comment) const {
  TStringList List;
  if (!Comment.empty()) List.Add(Comment);
  List.Add("TDistPack=MyName");
  // Only positive numbers are written, so neither a 0 nor the -1 that stands for an unreadable
  // option appears. Where is the read position too: after Unwind it is 0 and its line is missing.
  for (const auto& [Label, Value] :
       {std::pair{"BootReps=", BootReps}, std::pair{"RandSeed=", RandSeed},
        std::pair{"NoOfGammaCategories=", NoOfGammaCategories}, std::pair{"Where=", Where}})
    if (Value > 0) List.Add(Label + std::to_string(Value));
  // Hides the table of the same name inside this function only; the getters called here still use
  // the table.
  const std::pair<const char*, std::string> Texts[] = {
      {"Acronym=", GetAcronym()},
      {"Name=", GetName()},
      {"NameWithoutDistComponent=", GetNameWithoutDistComponent()},
      {"SimpleName=", GetSimpleName()},
      {"FullDescription=", GetFullDescription()},
      {"MethodCitation=", GetMethodCitation()},
      {"PatternAssumption=", GetPatternAssumption()},
      {"[GeneticCode=", GetGeneticCode()},
  };
  for (const auto& [Label, Text] : Texts)
    if (!Text.empty()) List.Add(Label + Text);
  // Two significant digits only, so close values can print alike: 0.4567 and 0.4612 both give
  // 0.4600. The unset ratio of -1 prints as -1.0000.
  List.Add("GammaParameter=" + RoundedFixed4(GammaParameter, 2));
  List.Add("InaRValue=" + RoundedFixed4(InaRValue, 2));
  // Booleans are written as -1 for true and 0 for false in these three lines.
  List.Add(std::string("ComputeGammaParameter=") + (GetIsComputeGamma() ? "-1" : "0"));
  List.Add(std::string("ComputeInvarParameter=") + (GetIsComputeInvar() ? "-1" : "0"));
  List.Add(std::string("IsValid=") + (GetIsValid() ? "-1" : "0"));
  // Unlike the texts above, these lines are always present: a getter that finds nothing gives
  // gdNone, which is written by name.
  List.Add("ComputationType=" + DistTypeName(GetComputationType()));
  List.Add("DistModel=" + DistTypeName(GetDistModel()));
  List.Add("DistCorrection=" + DistTypeName(GetDistCorrection()));
  List.Add("DistComponent=" + DistTypeName(GetDistComponent()));
  List.Add("VarType=" + DistTypeName(GetVarType()));
  List.Add("SelectionTestType=" + DistTypeName(GetSelectionTestType()));
  List.Add("BasicAnalysisType=" + DistTypeName(GetBasicAnalysisType()));
  // Goes over all the slots by index and does not use GetNext, which would move Where and cannot
  // be called on a const pack.
  for (int32_t i = 0; i < MaxDistTypes; ++i)
    if (DistType[static_cast<size_t>(i)] != gdNone)
      List.Add(fmt::format("DistType[{}]={}", i, DistTypeName(DistType[static_cast<size_t>(i)])));
  return List;
}

}  // namespace zova
