/*
 * Turns the option lines of an analysis into a set of flags and answers questions about that set.
 * ConstructPack clears the pack, then adds the operation and scope, the data kind and model, the
 * rate options and the variance options, in that order, because later steps test flags set by
 * earlier ones. Texts become flags through AddTypeByStr and the OptionTexts table. The getters and
 * capability tests change nothing: they search the flags through FirstContained, where the order
 * of the candidates decides between several flags that are present.
 */
#include "analysis/dist_pack.h"

#include <fmt/format.h>

#include <random>

#include "analysis/analysis_host.h"
#include "analysis/option_lines.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/random.h"
#include "common/string_utils.h"

namespace zova {

// ---- Flag set ----

void TDistPack::Clear() {
  // All slots are reset, not just those below Where, because DoesContain scans the whole array and
  // a leftover flag would still count as chosen.
  DistType.fill(gdNone);
  Where = 0;
  GammaParameter = 0;
  BootReps = 1000;
}

// Keeps the flags free of duplicates and filled without gaps from slot 0. Where must stand on the
// first free slot here, so an Unwind has to be followed by GetNext calls up to gdNone before a new
// flag is added; otherwise the flag would overwrite a used slot.
bool TDistPack::AddType(TDistType t) {
  // Tested before the capacity, so a full pack still accepts a flag it already holds.
  if (DoesContain(t)) return true;
  if (Where >= MaxDistTypes)
    throw EZovaError(fmt::format("Application Error: a distance option pack holds at most {} options; {} was refused",
                                 MaxDistTypes, DistTypeName(t)));
  DistType[static_cast<size_t>(Where)] = t;
  ++Where;
  return true;
}

bool TDistPack::DoesContain(TDistType t) const {
  // Scans all the slots instead of stopping at Where, since Where is also the read position and
  // may be 0 after Unwind while the flags are still there.
  for (TDistType d : DistType)
    if (d == t) return true;
  return false;
}

bool TDistPack::Replace(TDistType Old, TDistType New) {
  // Free slots hold gdNone, so a search for it would put New into a free slot without advancing
  // Where, and the next AddType would overwrite it. With Old equal to gdNone the call is therefore
  // a plain AddType.
  if (Old != gdNone) {
    for (TDistType& d : DistType) {
      if (d == Old) {
        d = New;
        return true;
      }
    }
  }
  AddType(New);
  return false;
}

// Call Unwind first to read from slot 0, because after building, Where stands behind the last
// flag.
TDistType TDistPack::GetNext() {
  // In a full pack Where reaches 201, one past the last slot; that counts as the end of the flags.
  if (Where < 0 || Where >= MaxDistTypes) return gdNone;
  const TDistType t = DistType[static_cast<size_t>(Where)];
  // Staying on the free slot leaves Where equal to the number of flags once the walk is complete,
  // so AddType can append again. With three flags the fourth call returns gdNone and Where stays
  // 3.
  if (t != gdNone) ++Where;
  return t;
}

// The order of Members decides, not the order in which flags were added: with gdPropDist added
// before gdNoOfDiff, a search for {gdNoOfDiff, gdPropDist} gives gdNoOfDiff. Members must not hold
// gdNone, which would match any free slot and is also the result for nothing found.
TDistType TDistPack::FirstContained(std::initializer_list<TDistType> Members) const {
  for (TDistType t : Members)
    if (DoesContain(t)) return t;
  return gdNone;
}

bool TDistPack::ContainsAny(std::initializer_list<TDistType> Members) const {
  return FirstContained(Members) != gdNone;
}

// ---- Building from option lines ----

namespace {

// Seeds of the replicates: 0 .. Below - 1.
int32_t DrawSeed(int32_t Below) {
  // Both bounds of uniform_int_distribution are inclusive, hence the - 1: Below = 100 draws 0 to
  // 99. Below must be at least 1, or the range is empty.
  std::uniform_int_distribution<int32_t> Dist(0, Below - 1);
  return Dist(GeneralRandom());
}

// Compared as the options dialog always compared these rows: trimmed, in lower case.
bool SameChoice(const std::string& Value, const char* Text) { return LowerCase(Trim(Value)) == LowerCase(Text); }

}  // namespace

// Clear leaves InaRValue, NoOfGammaCategories and RandSeed alone, so on a reused pack they keep
// their earlier values unless the option lines of this run set them.
void TDistPack::ConstructPack(TDistTreeDlgOption Kind, const TStringList& Options, bool IsCodingData) {
  Clear();
  AddOperationTypeAndScope(Kind, Options, IsCodingData);
  AddPrimaryModelType(Options, IsCodingData);
  // Has to follow AddPrimaryModelType, because it reads the fixed ratio only when the model has
  // already set gdIna.
  AddExtendedModelInfo(Options);
  AddDistAnalysisPrefs(Options);
}

// Adds one flag for the operation, then those of the scope and hypothesis rows. The selection
// tests get no scope flag from the switch: for dtdoSelectionZTest with Scope "Overall Average" the
// pack holds gdZSelectionTest and gdOverallMean, the second coming from the Scope row.
void TDistPack::AddOperationTypeAndScope(TDistTreeDlgOption Kind, const TStringList& Options, bool IsCodingData) {
  switch (Kind) {
    case dtdoOverallMean:
      AddType(gdOverallMean);
      break;
    case dtdoWithinGroupMean:
      AddType(gdWithinGroupMean);
      break;
    case dtdoBetweenGroupMean:
      AddType(gdBetweenGroupMean);
      break;
    case dtdoNetGroupMean:
      AddType(gdNetGroupMean);
      break;
    case dtdoAvgDiversityWithinSubPops:
      AddType(gdAvgDiversityWithinSubPops);
      break;
    case dtdoAvgDiversityForEntirePop:
      AddType(gdAvgDiversityForEntirePop);
      break;
    case dtdoInterPopDiversity:
      AddType(gdInterPopDiversity);
      break;
    case dtdoPropOfInterPopDiversity:
      AddType(gdPropOfInterPopDiversity);
      break;
    case dtdoSelectionExactTest:
      AddType(gdExactTest);
      break;
    case dtdoSelectionZTest:
      AddType(gdZSelectionTest);
      break;
    case dtdoTajimaNeutralityTest:
      AddType(gdTajimaNeutralityTest);
      break;
    case dtdoTajimaClockTest:
      AddType(gdTajimaClockTest);
      break;
    case dtdoCompositionDistance:
      AddType(gdCompositionDistance);
      break;
    case dtdoDisparityIndex:
      AddType(gdDisparityIndex);
      break;
    case dtdoDisparityIndexTest:
      AddType(gdDisparityIndexTest);
      break;
    case dtdoMCLComputePattern:
      AddType(gdMCLComputePattern);
      break;
    case dtdoMCLTsTvBias:
      AddType(gdMCLTsTvBias);
      break;
    // Kinds without a case of their own, tree building among them, work on pairwise distances.
    default:
      AddType(gdPairwise);
      break;
  }
  for (const char* Name : {"Scope", "Test Hypothesis (HA: alternative)"})
    if (HasOption(Options, Name)) AddTypeByStr(Options.Values(Name), IsCodingData);
  // Gives these analyses a counting method. gdNoOfDiff comes first for nucleotides and amino acids
  // in GetDistModel, so that getter returns it whatever other model is present.
  if (ContainsAny({gdCompositionDistance, gdDisparityIndex, gdDisparityIndexTest})) AddType(gdNoOfDiff);
}

// The result of AddTypeByStr is ignored on purpose of the rows: a kind of data such as
// "Nucleotide" sets its flag and still returns false.
void TDistPack::AddPrimaryModelType(const TStringList& Options, bool IsCodingData) {
  for (const char* Name : {"Substitutions Type", "Model/Method", "Substitutions to Include"})
    if (HasOption(Options, Name)) AddTypeByStr(Options.Values(Name), IsCodingData);
}

void TDistPack::AddExtendedModelInfo(const TStringList& Options) {
  // A missing or unreadable number gives -1. Without gdIna the field is not touched.
  if (DoesContain(gdIna)) InaRValue = StrToFloatWithInvalid(Options.Values("Fixed Transition/Transversion Ratio"), -1);
  // The gamma parameter and the categories are read only when this row exists; without it
  // GammaParameter stays at the 0 set by Clear.
  if (HasOption(Options, "Rates among Sites")) {
    const std::string Rates = Options.Values("Rates among Sites");
    // The combined choice sets both gdGamma and gdInvar, which is what
    // GetComputeGammaAndInvarParameters tests for.
    const bool GammaInvar = SameChoice(Rates, "Gamma Distributed With Invariant Sites (G+I)");
    if (SameChoice(Rates, "Gamma Distributed (G)") || GammaInvar) AddType(gdGamma);
    if (SameChoice(Rates, "Has Invariant Sites (I)") || GammaInvar) AddType(gdInvar);
    if (HasOption(Options, "Gamma Parameter"))
      GammaParameter = StrToFloatWithInvalid(Options.Values("Gamma Parameter"), -1);
    if (HasOption(Options, "No of Discrete Gamma Categories"))
      NoOfGammaCategories = StrToIntWithInvalid(Options.Values("No of Discrete Gamma Categories"), -1);
  }
  if (HasOption(Options, "Pattern among Lineages") &&
      SameChoice(Options.Values("Pattern among Lineages"), "Different (Heterogeneous)"))
    AddType(gdHetero);
}

// The variance row excludes the Monte Carlo row: when the first exists, the second is not looked
// at. A pack therefore gets at most one variance flag here, and none when the method is neither of
// the two known texts; GetVarType then gives gdNone.
void TDistPack::AddDistAnalysisPrefs(const TStringList& Options) {
  if (HasOption(Options, "Variance Estimation Method")) {
    const std::string Method = Options.Values("Variance Estimation Method");
    if (Method == "Bootstrap method") {
      AddType(gdBootstrapVar);
      BootReps = StrToIntWithInvalid(Options.Values("Bootstrap Replicates"), -1);
      // A new seed is drawn at each build, so two packs built from the same options can differ in
      // RandSeed. The range is 0 to 99 here and 0 to 999 for the Monte Carlo test.
      RandSeed = DrawSeed(100);
    } else if (Method == "Analytical method") {
      AddType(gdAnalyticalVar);
    }
  } else if (HasOption(Options, "No. of Monte Carlo Replications")) {
    AddType(gdMonteCarloTest);
    BootReps = StrToIntWithInvalid(Options.Values("No. of Monte Carlo Replications"), -1);
    RandSeed = DrawSeed(1000);
  }
  // GeneticCode is assigned on either path, so no name survives from an earlier build; "Not
  // Applicable" is treated like a missing row and takes the host's code table name.
  if (HasOption(Options, "Genetic Code Table") && Options.Values("Genetic Code Table") != "Not Applicable")
    GeneticCode = Options.Values("Genetic Code Table");
  else
    GeneticCode = AnalysisHost().GetCodeTableName();
}

namespace {
// The option texts of the options dialog and the flags each one sets.
struct TTextFlags {
  // Compared exactly, case and blanks included, so it has to equal the dialog's text to the
  // letter.
  const char* Text;
  TDistType First;
  // The correction that comes with a codon method, or gdNone when the text sets one flag alone.
  TDistType Second;
};
// Searched in both directions: AddTypeByStr goes from text to flags, DistOptionText from flag to
// text. Texts must be unique, and a flag should stand alone in one row only, because both searches
// stop at the first match.
constexpr TTextFlags OptionTexts[] = {
    {"No. of differences", gdNoOfDiff, gdNone},
    {"p-distance", gdPropDist, gdNone},
    {"Jukes-Cantor model", gdJukesCantor, gdNone},
    {"Kimura 2-parameter model", gdKimura2para, gdNone},
    {"Tajima-Nei model", gdTajimaNei, gdNone},
    {"Felsenstein 1981 model", gdFelsenstein81, gdNone},
    {"Tamura 3-parameter model", gdTamura, gdNone},
    {"Tamura-Nei model", gdTamuraNei, gdNone},
    {"Hasegawa-Kishino-Yano model", gdHKY, gdNone},
    {"Maximum Composite Likelihood", gdMCL, gdNone},
    {"General Time Reversible model", gdREV, gdNone},
    {"LogDet (Tamura-Kumar)", gdLogDet, gdNone},
    {"Nei-Gojobori method (No. of Differences)", gdNeiGojobori, gdNoOfDiff},
    {"Nei-Gojobori method (Proportion)", gdNeiGojobori, gdPropDist},
    {"Nei-Gojobori method (Jukes-Cantor)", gdNeiGojobori, gdJukesCantor},
    {"Modified Nei-Gojobori method (Proportion)", gdIna, gdPropDist},
    {"Modified Nei-Gojobori method (Jukes-Cantor)", gdIna, gdJukesCantor},
    {"Li-Wu-Luo method (Kimura 2-para)", gdLWL, gdNone},
    {"Pamilo-Bianchi-Li method (Kimura 2-para)", gdPBL, gdNone},
    {"Kumar method (Kimura 2-para)", gdComeronKumar, gdNone},
    {"Poisson model", gdPoisson, gdNone},
    {"Equal input model", gdEqualInput, gdNone},
    {"Dayhoff model", gdDayhoff, gdNone},
    {"Dayhoff model with Freqs. (+F)", gdDayhoffPi, gdNone},
    {"Jones-Taylor-Thornton (JTT) model", gdJones, gdNone},
    {"JTT with Freqs. (+F) model", gdJonesPi, gdNone},
    {"WAG model", gdWAG, gdNone},
    {"WAG with Freqs. (+F) model", gdWAGPi, gdNone},
    {"LG model", gdLG, gdNone},
    {"LG with Freqs. (+F) model", gdLGPi, gdNone},
    {"General Reversible Mitochondrial (mtREV)", gdMtRev24, gdNone},
    {"mtREV with Freqs. (+F) model", gdMtRev24Pi, gdNone},
    {"General Reversible Chloroplast (cpREV)", gdCpRev, gdNone},
    {"cpREV with Freqs. (+F) model", gdCpRevPi, gdNone},
    {"General Reverse Transcriptase model (rtREV)", gdRtRev, gdNone},
    {"rtREV with Freqs. (+F) model", gdRtRevPi, gdNone},
    {"Allele Frequency Distance", gdAlleleFreqDist, gdNone},
    {"L: No. of Valid Common Sites", gdCommonSites, gdNone},
    {"All", gdAll, gdNone},
    {"s: Transitions only", gdNucTsOnly, gdNone},
    {"v: Transversions only", gdNucTvOnly, gdNone},
    {"Use s and v separately", gdNucSeparateTsTv, gdNone},
    {"R = s/v", gdNucRatioTsTv, gdNone},
    {"s: Synonymous only", gdSynOnly, gdNone},
    {"n: Nonsynonymous only", gdNonsynOnly, gdNone},
    {"S: No. of synonymous sites", gdNoOfSynSites, gdNone},
    {"N: No. of nonsynonymous sites", gdNoOfNonsynSites, gdNone},
    {"Difference (s - n)", gdDiffSynNonsyn, gdNone},
    {"Difference (n - s)", gdDiffNonsynSyn, gdNone},
    {"At 4-fold degenerate sites only", gdSyn4Fold, gdNone},
    {"At 0-fold degenerate sites only", gdNonsyn0Fold, gdNone},
    {"No. of 4-fold degenerate sites", gdNoOf4FoldSites, gdNone},
    {"No. of 0-fold degenerate sites", gdNoOf0FoldSites, gdNone},
    {"Bhattacharya Angular (1946) Distance", gdBhattacharyaDist, gdNone},
    {"Provosti (1975) Distance", gdProvostiDist, gdNone},
    {"Rogers (1972) Distance", gdRogersDist, gdNone},
    {"Nei (1983)", gdNei1983Dist, gdNone},
    {"Kumar-Gadagkar (2001) Distance", gdKumarGadagkarDist, gdNone},
    {"Kumar-Gadagkar (2001) Disparity Index", gdKumarGadagkarDisparityDist, gdNone},
};
}  // namespace

// Rows with a second flag are passed over. gdKimura2para gives "Kimura 2-parameter model", while
// gdNeiGojobori gives an empty text, since each of its three rows also sets a correction.
std::string DistOptionText(TDistType t) {
  for (const TTextFlags& Row : OptionTexts)
    if (Row.First == t && Row.Second == gdNone) return Row.Text;
  return {};
}

// The blocks before the table set flags but do not affect the result, so "Amino acid" returns
// false although it adds gdAmino, and also gdThreeNuc on coding data. "Syn-Nonsynonymous" adds
// gdThreeNuc and gdSynNonSyn whatever IsCodingData says. An unknown text adds nothing and returns
// false.
bool TDistPack::AddTypeByStr(const std::string& Text, bool IsCodingData) {
  // Kind of data.
  if (Text == "Syn-Nonsynonymous" || (IsCodingData && (Text == "Amino acid" || Text == "Codon"))) AddType(gdThreeNuc);
  if (Text == "Nucleotide" || Text == "SNV")
    AddType(gdOneNuc);
  else if (Text == "Syn-Nonsynonymous")
    AddType(gdSynNonSyn);
  else if (Text == "Amino acid")
    AddType(gdAmino);
  // Hypothesis of the selection tests.
  if (Text == "Neutrality (HA: dN =/= dS)")
    AddType(gdNeutralEvolTest);
  else if (Text == "Positive selection (HA: dN  > dS)")
    AddType(gdPosSelTest);
  else if (Text == "Purifying selection (HA: dN < dS)")
    AddType(gdPurifySelTest);
  // Scope.
  if (Text == "In Sequence Pairs")
    AddType(gdPairwise);
  else if (Text == "Average within Groups")
    AddType(gdWithinGroupMean);
  else if (Text == "Overall Average")
    AddType(gdOverallMean);

  for (const TTextFlags& Row : OptionTexts) {
    if (Text == Row.Text) {
      AddType(Row.First);
      // "Nei-Gojobori method (Jukes-Cantor)" adds gdNeiGojobori and gdJukesCantor. In a
      // gdSynNonSyn pack GetDistModel then finds the first and GetDistCorrection the second.
      if (Row.Second != gdNone) AddType(Row.Second);
      return true;
    }
  }
  return false;
}

// ---- Getters ----

TDistType TDistPack::GetBasicAnalysisType() const {
  // gdThreeNuc stands before gdAmino and gdSynNonSyn, so packs that hold it beside one of them
  // report gdThreeNuc. Ask DoesContain to tell those two apart.
  return FirstContained({gdOneNuc, gdThreeNuc, gdAmino, gdSynNonSyn});
}

TDistType TDistPack::GetComputationType() const {
  return FirstContained({gdPairwise, gdOverallMean, gdWithinGroupMean, gdBetweenGroupMean, gdNetGroupMean,
                         gdAvgDiversityWithinSubPops, gdAvgDiversityForEntirePop, gdInterPopDiversity,
                         gdPropOfInterPopDiversity});
}

// The kind of data picks the candidates, so a model flag without gdOneNuc, gdSynNonSyn or gdAmino
// gives gdNone; gdThreeNuc alone is not enough. For codons only the methods are candidates;
// counting flags such as gdPropDist are left to GetDistCorrection.
TDistType TDistPack::GetDistModel() const {
  if (DoesContain(gdOneNuc))
    return FirstContained({gdNoOfDiff, gdPropDist, gdTestRandom, gdJukesCantor, gdTajimaNei, gdKimura2para, gdTamura,
                           gdTamuraNei, gdMCL, gdLogDet, gdGlobalPara, gdREV, gdHKY, gdEmbryoWhole, gdEmbryoExpression,
                           gdEmbryoWtd, gdAlleleFreqDist});
  if (DoesContain(gdSynNonSyn))
    return FirstContained(
        {gdNeiGojobori, gdIna, gdLWL, gdPBL, gdComeronKumar, gdTamuraNei, gdFelsenstein81, gdREV, gdHKY});
  if (DoesContain(gdAmino))
    return FirstContained({gdNoOfDiff,  gdPropDist,  gdPoisson, gdEqualInput, gdTestRandom, gdJones,         gdJonesPi,
                           gdDayhoff,   gdDayhoffPi, gdWAG,     gdWAGPi,      gdLG,         gdLGPi,          gdMtRev24,
                           gdMtRev24Pi, gdCpRev,     gdCpRevPi, gdRtRev,      gdRtRevPi,    gdAlleleFreqDist});
  return gdNone;
}

// For nucleotides and amino acids the model is itself the correction. Codon methods such as gdLWL,
// whose text brings no second flag, give gdNone.
TDistType TDistPack::GetDistCorrection() const {
  if (DoesContain(gdOneNuc) || DoesContain(gdAmino)) return GetDistModel();
  if (DoesContain(gdSynNonSyn)) return FirstContained({gdNoOfDiff, gdPropDist, gdJukesCantor, gdKimura2para});
  return gdNone;
}

TDistType TDistPack::GetDistComponent() const {
  // Asked before the kind of data, because with allele frequencies the component is the distance
  // measure and not a class of substitutions.
  if (DoesContain(gdAlleleFreqDist))
    return FirstContained({gdBhattacharyaDist, gdManhattanDist, gdProvostiDist, gdRogersDist, gdNei1983Dist,
                           gdKumarGadagkarDist, gdKumarGadagkarDisparityDist});
  if (DoesContain(gdOneNuc))
    return FirstContained({gdAll, gdNucTsOnly, gdNucTvOnly, gdNucRatioTsTv, gdNucSeparateTsTv, gdCommonSites});
  // The hypothesis flags come last, so they are returned only when no real component was chosen.
  if (DoesContain(gdSynNonSyn))
    return FirstContained({gdSynOnly, gdNonsynOnly, gdRatioSynNonsyn, gdRatioNonsynSyn, gdDiffSynNonsyn,
                           gdDiffNonsynSyn, gdNonsyn0Fold, gdSyn4Fold, gdNoOfSynSites, gdNoOfNonsynSites,
                           gdNoOf0FoldSites, gdNoOf4FoldSites, gdNeutralEvolTest, gdPosSelTest, gdPurifySelTest});
  if (DoesContain(gdAmino)) return FirstContained({gdCommonSites, gdAll});
  return gdNone;
}

TDistType TDistPack::GetSelectionTestType() const {
  if (!DoesContain(gdSynNonSyn)) return gdNone;
  return FirstContained({gdExactTest, gdZSelectionTest, gdMcdonaldKreitmanTest});
}

TDistType TDistPack::GetVarType() const {
  return FirstContained({gdBootstrapVar, gdAnalyticalVar, gdJacknifeVar, gdMonteCarloTest});
}

// gdZSelectionTest counts as a difference even when no difference component is in the pack.
bool TDistPack::HasDifference() const { return ContainsAny({gdDiffSynNonsyn, gdDiffNonsynSyn, gdZSelectionTest}); }

// ---- Capabilities ----

bool TDistPack::CanCorrectForGammaRates() const {
  if (DoesContain(gdOneNuc))
    return ContainsAny({gdJukesCantor, gdKimura2para, gdTamura, gdHKY, gdTajimaNei, gdTamuraNei, gdMCL, gdREV});
  if (DoesContain(gdAmino))
    return ContainsAny({gdPoisson, gdEqualInput, gdDayhoff, gdDayhoffPi, gdJones, gdJonesPi, gdMtRev24, gdMtRev24Pi,
                        gdCpRev, gdCpRevPi, gdWAG, gdWAGPi, gdLG, gdLGPi, gdRtRev, gdRtRevPi});
  return false;
}

// A narrower set than in CanCorrectForGammaRates: gdHKY, gdREV and the amino acid models with data
// frequencies are among those left out.
bool TDistPack::CanCorrectForOnlyGammaRates() const {
  if (DoesContain(gdOneNuc))
    return ContainsAny({gdJukesCantor, gdKimura2para, gdTamura, gdTajimaNei, gdTamuraNei, gdMCL});
  if (DoesContain(gdAmino)) return ContainsAny({gdPoisson, gdDayhoff, gdJones, gdEqualInput});
  return false;
}

// Needs a model that takes gamma rates and a kind from the cases below. A new kind falls to the
// default and is refused until it gets a case.
bool TDistPack::CanCorrectForGammaRatesPlusInv(TDistTreeDlgOption Kind) const {
  if (!CanCorrectForGammaRates()) return false;
  switch (Kind) {
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoMLModelTest:
    case dtdoMLTree:
    case dtdoMLInferAncSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoMLComputePattern:
    case dtdoMLTsTvBias:
    case dtdoMLGammRates:
    case dtdoMLInferSiteBySiteRates:
    case dtdoMLComputeUserTreeBLens:
    case dtdoVelocronML:
    case dtdoMLInferAncSeqQuenby:
    case dtdoRatelinkML:
    case dtdoEpML:
    case dtdoMLIQTree:
    case dtdoVcdtML:
    case dtdoVIMP:
    case dtdoMLPruvex:
      return true;
    default:
      return false;
  }
}

bool TDistPack::CanCorrectForPatternHeterogeneity() const {
  // gdCommonSites asks for a count of sites, so no model correction applies.
  if (DoesContain(gdCommonSites)) return false;
  if (DoesContain(gdOneNuc))
    return ContainsAny({gdTajimaNei, gdTamura, gdTamuraNei, gdMCL, gdLogDet}) && !DoesContain(gdNucRatioTsTv);
  if (DoesContain(gdAmino)) return DoesContain(gdEqualInput);
  return false;
}

bool TDistPack::HasOnlyPatternHeterogeneity() const { return DoesContain(gdOneNuc) && DoesContain(gdLogDet); }

// Tests only for models that rule it out; an empty pack gives true.
bool TDistPack::CanSeparateTsTv() const { return !ContainsAny({gdTajimaNei, gdJukesCantor, gdLogDet}); }

// Also true for packs without any codon method, so the answer has meaning only together with
// gdSynNonSyn.
bool TDistPack::IsNeiGojoboriType() const { return !ContainsAny({gdLWL, gdPBL, gdComeronKumar}); }

bool TDistPack::CanComputeVar() const {
  return !ContainsAny({gdCommonSites, gdNoOfSynSites, gdNoOfNonsynSites, gdNonsyn0Fold, gdSyn4Fold, gdNoOf0FoldSites,
                       gdNoOf4FoldSites});
}

// The scope comes first: anything but pairwise is refused. A pairwise nucleotide pack with
// gdKimura2para gives true, with gdMCL false, and adding gdHetero turns the first to false as
// well.
bool TDistPack::CanComputeAnalyticalVar() const {
  if (GetComputationType() != gdPairwise) return false;
  if (ContainsAny({gdCommonSites, gdHetero})) return false;
  if (DoesContain(gdOneNuc))
    return ContainsAny({gdNoOfDiff, gdPropDist, gdJukesCantor, gdTajimaNei, gdKimura2para, gdTamura, gdTamuraNei});
  if (DoesContain(gdSynNonSyn))
    return ContainsAny({gdNeiGojobori, gdIna, gdLWL, gdPBL, gdComeronKumar}) &&
           !ContainsAny({gdRatioSynNonsyn, gdRatioNonsynSyn, gdNoOfSynSites, gdNoOfNonsynSites, gdNoOf0FoldSites,
                         gdNoOf4FoldSites});
  if (DoesContain(gdAmino)) return ContainsAny({gdNoOfDiff, gdPropDist, gdPoisson, gdEqualInput});
  return false;
}

}  // namespace zova
