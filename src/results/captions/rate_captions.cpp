/*
 * Builds the legends for three likelihood results from an analysis descriptor and a fitted model.
 * Each caption is put together by appending sentences in reading order, with optional ones chosen
 * by tests. The gamma and transition/transversion captions ask the distance pack which rate
 * options were used and share the topology and closing sentences. The substitution-pattern caption
 * asks the model itself and writes its own ending. The free functions at the end wrap each class
 * for a single call.
 */
#include "results/captions/rate_captions.h"

#include <fmt/format.h>

#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "likelihood/model_info.h"
#include "results/captions/caption_facts.h"
#include "results/captions/caption_text.h"
#include "results/captions/shared_sentences.h"

namespace zova {

using namespace caption_text;
using namespace caption_facts;

namespace {

// Without an analyzer the topology counts as automatically computed.
std::string TopologySentence(const TAnalysisInfo& Info) {
  const IMLAnalyzerInfo* a = AnalyzerOf(Info);
  if (a && a->GetIsUserSuppliedTree()) return " For estimating ML values, a user-specified topology was used.";
  return " For estimating ML values, a tree topology was automatically computed " + Marker("ZovaTopologyCitation") +
         ".";
}

bool SubsamplingWasUsed(const TAnalysisInfo& Info) {
  return Info.LittleBootstrapsSummary && Info.LittleBootstrapsSummary->SubsamplingWasUsed();
}

// The subsampling sentence, or the log likelihood unless the kind is one of
// NoLikelihoodKinds. The subsampling sentence starts without a blank.
std::string ClosingSentence(const TAnalysisInfo& Info, double LnL, std::initializer_list<TDistTreeDlgOption> Kinds) {
  // Subsampling takes precedence over the likelihood. If it was used but its sentence is empty, as
  // when the full alignment was forced, the caption ends with neither.
  if (SubsamplingWasUsed(Info)) {
    const std::string sub = GenerateSubsamplingCaption(Info);
    return sub.empty() ? sub : " " + sub;
  }
  // A dtdoLbsGamma run without subsampling therefore ends the gamma caption without a likelihood,
  // because that caption passes this kind in its list.
  for (TDistTreeDlgOption k : Kinds)
    if (Info.InitialUsrOperation == k) return {};
  return " The maximum Log likelihood for this computation was " + Grouped(LnL, 3) + ".";
}

}  // namespace

// Freq holds fractions, so 0.25 becomes "25.00%". The model must have 20 entries for amino acids
// and at least four for nucleotides.
std::string FrequenciesCaption(bool IsAminoAcid, const TModelInfo& ModelInfo) {
  const auto pct = [&](size_t i) { return Fixed(ModelInfo.Freq[i] * 100.0, 2); };
  std::string s;
  if (IsAminoAcid) {
    // The letters stand in the index order of Freq; reordering one without the other would label
    // the percentages wrongly. The last entry, V, is written after the loop because it needs "and"
    // and the full stop.
    static constexpr char Letters[] = "ARNDCQEGHILKMFPSTWYV";
    s = " The amino acid frequencies are";
    for (size_t i = 0; i < 19; ++i) s += fmt::format(" {}% ({}),", pct(i), Letters[i]);
    return s + fmt::format(" and {}% (V).", pct(19));
  }
  // The index order is A, T/U, C, G, not alphabetical.
  return " The nucleotide frequencies are" + fmt::format(" {}% (A),", pct(0)) + fmt::format(" {}% (T/U),", pct(1)) +
         fmt::format(" {}% (C),", pct(2)) + fmt::format(" and {}% (G).", pct(3));
}

// ---- Gamma shape ----

std::string TGammaParameterCaption::CatRates() const { return FModel.CatRatesCaption(); }
// The descriptor, not the model, decides whether amino-acid or nucleotide frequencies are listed.
std::string TGammaParameterCaption::Frequencies() const { return FrequenciesCaption(IsAminoAcidData(FInfo), FModel); }
std::string TGammaParameterCaption::SubsamplingCaption() const { return GenerateSubsamplingCaption(FInfo); }

std::string TGammaParameterCaption::GenerateCaption() const {
  std::string s =
      "The estimated value of the shape parameter for the Gamma Distribution is " + Fixed(FModel.Gamma, 2) + ".";
  // The shape is stated in any case, but the invariant share only if the distance pack has
  // gdInvar.
  if (DistPackHas(FInfo, gdInvar))
    s += " The proportion of sites estimated to be invariant is " + Fixed(FModel.Invar * 100, 2) + "%.";
  s += " Substitution rates were estimated under the " + FModel.FullBaseModelName() + " " +
       Marker(DistCitation(FInfo)) + ".";
  s += fmt::format(
      " A discrete Gamma distribution was used to model evolutionary rate differences among sites ({} categories, "
      "[+<i>G</i>]) ",
      FModel.NoOfRates);
  s += CatRates() + Frequencies();
  s += TopologySentence(FInfo);
  return s + ClosingSentence(FInfo, FModel.LnL, {dtdoLbsGamma, dtdoLbsTsTvBias});
}

// ---- Transition/transversion bias ----

std::string TMLTsTvCaption::GenerateCaption() const {
  // A ratio within 1e-12 of 0.5 is worded as assumed. The test uses the unrounded value: 0.5 gives
  // "assumed" and 0.500001 gives "estimated", though both print as 0.50.
  std::string s = std::fabs(FModel.R - 0.5) <= 1e-12 ? "The assumed Transition/Transversion bias (<i>R</i>) is "
                                                     : "The estimated Transition/Transversion bias (<i>R</i>) is ";
  // Without purines or without pyrimidines no transversion can occur: the ratio has no value.
  s += HasTsTvRatio(FModel.R) ? Fixed(FModel.R, 2) + "."
                              : "n/a, as no transversion can occur under these nucleotide frequencies.";
  // gdGamma is tested twice because the shape value comes before the model name and the category
  // rates after it.
  if (DistPackHas(FInfo, gdGamma))
    s += " The estimated value for the Gamma Distribution shape parameter is " + Fixed(FModel.Gamma, 2) + ".";
  if (DistPackHas(FInfo, gdInvar))
    s += " The proportion of sites estimated to be invariant is " + Fixed(FModel.Invar * 100, 2) + "%.";
  s += " Substitution rates were estimated under the " + FModel.FullBaseModelName() + " " +
       Marker(DistCitation(FInfo)) + ".";
  if (DistPackHas(FInfo, gdGamma))
    s += fmt::format(
             " A discrete Gamma distribution was used to model evolutionary rate differences among sites ({} "
             "categories, [+<i>G</i>]) ",
             FModel.NoOfRates) +
         FModel.CatRatesCaption();
  s += FModel.FrequenciesCaption();
  s += TopologySentence(FInfo);
  return s + ClosingSentence(FInfo, FModel.LnL, {dtdoLbsTsTvBias});
}

// ---- Substitution pattern ----

std::string TMLSubstitutionPatternCaption::GenerateCaption() const {
  std::string s = " Substitution pattern and rates were estimated under the " + FModel.FullBaseModelName() + " " +
                  Marker(DistCitation(FInfo)) + ".";
  // One rate category means no gamma distribution, so the sentence needs at least two. Unlike the
  // captions above, this one does not consult the distance pack.
  if (FModel.NoOfRates > 1)
    s += fmt::format(
        " A discrete Gamma distribution was used to model evolutionary rate differences among sites ({} "
        "categories, [+G], parameter = {}).",
        FModel.NoOfRates, Fixed(FModel.Gamma, 4));
  // Rounded to whole percent. Under the default rounding mode halves go to the even number, so
  // 0.125 gives 12.5 and prints as 12%.
  if (FModel.UseInvar)
    s += fmt::format(
        " The rate variation model allowed for some sites to be evolutionarily invariable ([+I], {}% "
        "sites).",
        static_cast<int64_t>(std::nearbyint(FModel.Invar * 100)));
  // Transitions and transversions exist only between nucleotides, so the key to bold and italics
  // is left out for amino acids.
  if (!IsAminoAcidData(FInfo))
    s += " Rates of different transitional substitutions are shown in <b>bold</b> and those of transversionsal "
         "substitutions are shown in <i>italics</i>.";
  s += " Relative values of instantaneous <i>r</i> should be considered when evaluating them.";
  s += " For simplicity, sum of <i>r</i> values is made equal to 100.";
  s += FrequenciesCaption(IsAminoAcidData(FInfo), FModel);
  s += " For estimating ML values, a tree topology was automatically computed.";
  return s + " The maximum Log likelihood for this computation was " + Fixed(FModel.LnL, 3);
}

// The caption object keeps references to both arguments. It lives only for this expression and the
// text is returned by value, so no reference outlasts the call.
std::string GenerateGammaParameterCaption(const TAnalysisInfo& AnalysisInfo, const TModelInfo& ModelInfo) {
  return TGammaParameterCaption(AnalysisInfo, ModelInfo).GenerateCaption();
}

std::string GenerateMLTsTvCaption(const TAnalysisInfo& AnalysisInfo, const TModelInfo& ModelInfo) {
  return TMLTsTvCaption(AnalysisInfo, ModelInfo).GenerateCaption();
}

std::string GenerateMLSubstitutionPatternCaption(const TAnalysisInfo& AnalysisInfo, const TModelInfo& ModelInfo) {
  return TMLSubstitutionPatternCaption(AnalysisInfo, ModelInfo).GenerateCaption();
}

}  // namespace zova
