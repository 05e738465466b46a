// TAnalysisInfo: the phrases that caption templates insert.

#include <fmt/format.h>

#include <mutex>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "likelihood/model_info.h"
#include "common/export_kinds.h"
#include "common/number_format.h"

namespace zova {

namespace {

// Turns the settings of an analysis into the English phrases used in captions: title, unit, model,
// rates, codon positions and data subset. The distance captions read MyDistPack and give an empty
// string when it is absent, while the rates caption also needs the ML analyzer for its fitted
// numbers. Unit wording is delegated to three helpers, one per kind of data, which look up a
// phrase by component and by model or correction. The subset summary comes from a callback shared
// by the whole process, which has to be installed before the summary can have text; CaptionLock
// guards that callback.
std::mutex CaptionLock;
// The function-local static is built on first use, so a caller running during static
// initialization still finds a constructed object. The reference gives direct access to shared
// state, so hold CaptionLock while reading or assigning through it.
TDataSubsetCaptionFunc& InstalledSubsetCaption() {
  static TDataSubsetCaptionFunc f;
  return f;
}

// The component picks the group of phrases and the model picks the wording within it. For example,
// gdPropDist with gdNucTvOnly gives column 1, "number of transversional differences per site".
const char* NucleotideUnit(TDistType Model, TDistType Component) {
  // Column 0 is a count per sequence, 1 a proportion per site, and 2 takes every other model, so a
  // newly added model is worded as substitutions per site unless it is handled here.
  const int Column = Model == gdNoOfDiff ? 0 : Model == gdPropDist ? 1 : 2;
  switch (Component) {
    case gdNucTsOnly: {
      static const char* Units[] = {"number of transitional differences per sequence",
                                    "number of transitional differences per site",
                                    "number of transitional substitutions per site"};
      return Units[Column];
    }
    case gdNucTvOnly: {
      static const char* Units[] = {"number of transversional differences per sequence",
                                    "number of transversional differences per site",
                                    "number of transversional substitutions per site"};
      return Units[Column];
    }
    // A ratio has no per-sequence form, so columns 0 and 1 share the wording about differences.
    case gdNucRatioTsTv:
      return Column == 2 ? "ratio of transitional to transversional distances per site (R)"
                         : "ratio of transitional to transversional differences";
    case gdCommonSites:
      return "number of comparable sites between sequences";
    // Components without a case of their own are described as plain base differences or
    // substitutions.
    default: {
      static const char* Units[] = {"number of base differences per sequence", "number of base differences per site",
                                    "number of base substitutions per site"};
      return Units[Column];
    }
  }
}

// The amino-acid correction never is gdCommonSites; the component says when
// common sites were counted.
const char* AminoUnit(TDistType Correction, TDistType Component) {
  if (Component == gdCommonSites) return "number of comparable sites between sequences";
  // Past the common-sites check the component no longer matters; the correction alone selects the
  // phrase, and any correction not listed counts as substitutions.
  switch (Correction) {
    case gdNoOfDiff:
      return "number of amino acid differences per sequence";
    case gdPropDist:
      return "number of amino acid differences per site";
    case gdCommonSites:
      return "number of comparable sites between sequences";
    default:
      return "number of amino acid substitutions per site";
  }
}

// Same column scheme as NucleotideUnit, but driven by the correction and a table. For example,
// gdSynOnly with gdPropDist reads column 1 of the first row, "number of synonymous differences per
// synonymous site".
const char* CodonUnit(TDistType Correction, TDistType Component) {
  const int Column = Correction == gdNoOfDiff ? 0 : Correction == gdPropDist ? 1 : 2;
  struct TRow {
    TDistType Component;
    const char* Units[3];
  };
  // The three phrases in a row must stay in column order: count, proportion, substitutions.
  // Site-count rows repeat one phrase because the correction does not alter what is being counted.
  static const TRow Rows[] = {
      {gdSynOnly,
       {"number of synonymous differences per sequence", "number of synonymous differences per synonymous site",
        "number of synonymous substitutions per synonymous site"}},
      {gdNonsynOnly,
       {"number of nonsynonymous differences per sequence",
        "number of nonsynonymous differences per nonsynonymous site",
        "number of nonsynonymous substitutions per nonsynonymous site"}},
      {gdDiffSynNonsyn,
       {"", "difference between the synonymous and nonsynonymous differences per site",
        "difference between the synonymous and nonsynonymous distances per site"}},
      {gdDiffNonsynSyn,
       {"", "difference between the nonsynonymous and synonymous differences per site",
        "difference between the nonsynonymous and synonymous distances per site"}},
      {gdNoOfSynSites, {"number of synonymous sites", "number of synonymous sites", "number of synonymous sites"}},
      {gdNoOfNonsynSites,
       {"number of nonsynonymous sites", "number of nonsynonymous sites", "number of nonsynonymous sites"}},
      {gdNonsyn0Fold,
       {"number of differences at the zerofold-degenerate codon positions",
        "number of differences per site at the zerofold-degenerate codon positions",
        "number of substitutions per site at the zerofold-degenerate codon positions"}},
      {gdSyn4Fold,
       {"number of differences at the fourfold-degenerate codon positions",
        "number of differences per site at the fourfold-denegrate codon positions",
        "number of substitutions per site at the fourfold-degenerate codon positons"}},
      {gdNoOf0FoldSites,
       {"number of zerofold-degenerate sites", "number of zerofold-degenerate sites",
        "number of zerofold-degenerate sites"}},
      {gdNoOf4FoldSites,
       {"number of fourfold-degenerate sites", "number of fourfold-degenerate sites",
        "number of fourfold-degenerate sites"}},
  };
  for (const TRow& r : Rows)
    if (r.Component == Component) return r.Units[Column];
  // A component without a row yields an empty literal rather than null, which lets DistUnitCaption
  // build a std::string from the result unconditionally.
  return "";
}

}  // namespace

void SetDataSubsetCaptionGenerator(TDataSubsetCaptionFunc Func) {
  std::lock_guard Guard(CaptionLock);
  // The new callback replaces the previous one; there is a single slot, not a list.
  InstalledSubsetCaption() = std::move(Func);
}

std::string TAnalysisInfo::DistComputationTypeTitleCaption() const {
  if (!MyDistPack) return {};
  // Site-count components are settled first and override the computation type: gdNoOfSynSites with
  // gdOverallMean still gets the synonymous sites title, not the one about average divergence.
  switch (MyDistPack->GetDistComponent()) {
    case gdCommonSites:
      return "Numbers of Common Sites used";
    case gdNoOfSynSites:
      return "Estimates of the numbers of Synonymous Sites";
    case gdNoOfNonsynSites:
      return "Estimates of the Numbers of Nonsynonymous Sites";
    case gdNoOf0FoldSites:
      return "Estimates of the Numbers of Zerofold Degenerate Sites";
    case gdNoOf4FoldSites:
      return "Estimates of the Numbers of Fourfold Degenerate Sites";
    default:
      break;
  }
  // Codon data translated to amino acids contain both flags and must take the plain wording, in
  // step with the unit chosen in DistUnitCaption.
  const bool Codon = MyDistPack->DoesContain(gdThreeNuc) && !MyDistPack->DoesContain(gdAmino);
  switch (MyDistPack->GetComputationType()) {
    case gdPairwise:
      return Codon ? "Estimates of Codon-based Evolutionary Divergence between Sequences"
                   : "Estimates of Evolutionary Divergence between Sequences";
    case gdOverallMean:
      return Codon ? "Estimates of Average Codon-based Evolutionary Divergence over all Sequence Pairs"
                   : "Estimate of Average Evolutionary Divergence over all Sequence Pairs";
    case gdWithinGroupMean:
      return Codon ? "Estimates of Average Codon-based Evolutionary Divergence over Sequence Pairs within Groups"
                   : "Estimates of Average Evolutionary Divergence over Sequence Pairs within Groups";
    case gdBetweenGroupMean:
      return Codon ? "Estimates of Codon-based Evolutionary Divergence over Sequence Pairs between Groups"
                   : "Estimates of Evolutionary Divergence over Sequence Pairs between Groups";
    case gdNetGroupMean:
      return Codon ? "Estimates of Codon-based Net Evolutionary Divergence between Groups of Sequences"
                   : "Estimates of Net Evolutionary Divergence between Groups of Sequences";
    case gdAvgDiversityWithinSubPops:
      return Codon ? "Estimates of Mean Codon-based Evolutionary Diversity within Subpopulations"
                   : "Estimates of the Mean Evolutionary Diversity within Subpopulations";
    case gdAvgDiversityForEntirePop:
      return Codon ? "Estimate of the Mean Codon-based Evolutionary Diversity for the Entire Population"
                   : "Estimate of the Mean Evolutionary Diversity for the Entire Population";
    case gdInterPopDiversity:
      return Codon ? "Estimates of Mean Codon-based Interpopulational Evolutionary Diversity"
                   : "Estimates of the Mean Interpopulational Evolutionary Diversity";
    case gdPropOfInterPopDiversity:
      return Codon ? "Estimate of Codon-based Coefficient of Evolutionary Differentiation"
                   : "Estimate of the Coefficient of Evolutionary Differentiation";
    default:
      return {};
  }
}

// Depends on the computation type alone, so unlike the title it is the same for codon data and for
// site-count components.
std::string TAnalysisInfo::DistComputationTypeShortCaption() const {
  if (!MyDistPack) return {};
  switch (MyDistPack->GetComputationType()) {
    case gdPairwise:
      return "between sequences";
    case gdOverallMean:
      return "averaging over all sequence pairs";
    case gdWithinGroupMean:
      return "averaging over all sequence pairs within each group";
    case gdBetweenGroupMean:
      return "averaging over all sequence pairs between groups";
    case gdNetGroupMean:
      return "estimation of net average between groups of sequences";
    case gdAvgDiversityWithinSubPops:
      return "mean diversity calculations within subpopulations";
    case gdAvgDiversityForEntirePop:
      return "mean diversity calculations for the entire population";
    case gdInterPopDiversity:
      return "mean interpopulational diversity calculations";
    case gdPropOfInterPopDiversity:
      return "estimation of coefficient of evolutionary differentiation";
    default:
      return {};
  }
}

std::string TAnalysisInfo::DistUnitCaption() const {
  if (!MyDistPack) return {};
  const TDistPack& p = *MyDistPack;
  // Nucleotide units are keyed on the distance model, whereas amino acid and codon units are keyed
  // on the correction.
  switch (p.GetBasicAnalysisType()) {
    case gdOneNuc:
      return NucleotideUnit(p.GetDistModel(), p.GetDistComponent());
    case gdAmino:
      return AminoUnit(p.GetDistCorrection(), p.GetDistComponent());
    case gdThreeNuc:
      // Codon data translated to amino acids carry gdAmino too.
      if (p.DoesContain(gdAmino)) return AminoUnit(p.GetDistCorrection(), p.GetDistComponent());
      return CodonUnit(p.GetDistCorrection(), p.GetDistComponent());
    default:
      return {};
  }
}

std::string TAnalysisInfo::DistGammaParaCaption() const {
  // Writing the test as a negated comparison also rejects NaN, along with zero and negative
  // values.
  if (!MyDistPack || !(MyDistPack->GammaParameter > 0)) return {};
  return "The rate variation among sites was modeled with a gamma distribution";
}

std::string TAnalysisInfo::DistHeteroPatternCaption() const {
  if (!MyDistPack || !MyDistPack->DoesContain(gdHetero)) return {};
  return "The differences in the composition bias among sequences were considered in evolutionary comparisons";
}

std::string TAnalysisInfo::DisparityInfoCaption() const {
  if (!MyDistPack) return {};
  // The first match wins, so a pack holding both the test and the index is captioned as the test.
  if (MyDistPack->DoesContain(gdDisparityIndexTest)) return "Disparity Index Test";
  if (MyDistPack->DoesContain(gdDisparityIndex)) return "Disparity Index";
  if (MyDistPack->DoesContain(gdCompositionDistance)) return "Composition Distance";
  return {};
}

std::string TAnalysisInfo::DistModelName() const {
  if (!MyDistPack) return {};
  const TDistType Model = MyDistPack->GetDistModel();
  // Plain counts and proportions are reported without a model name.
  if (Model == gdNoOfDiff || Model == gdPropDist) return {};
  std::string Name = MyDistPack->GetSimpleName();
  // The assumed bias is an input to this method's result, so its value is appended to the name.
  if (MyDistPack->DoesContain(gdIna))
    Name += " (assumed transition/transversion bias = " + FloatToStr(MyDistPack->InaRValue) + ")";
  return Name;
}

std::string TAnalysisInfo::MLRatesCaption() const {
  if (!MyMLAnalyzer) return "N/A";
  if (!MyDistPack) return {};
  // Only the first fitted model supplies the numbers. The count is checked before index 0 is
  // requested, and without a fitted model both values stay 0.
  const TModelInfo* Model = MyMLAnalyzer->NumFittedModels() > 0 ? MyMLAnalyzer->FittedModel(0) : nullptr;
  const double Shape = Model ? Model->Gamma : 0;
  // Invar is a fraction and is shown as a percentage: 0.25 prints as 25.00%.
  const double Invariant = Model ? Model->Invar * 100 : 0;
  // Built ahead of the branches because two of them begin with it. It has no closing punctuation,
  // so each of those branches must finish the sentence.
  const std::string Gamma = fmt::format(
      "The evolutionary rate differences among sites were modeled using a discrete Gamma distribution across {} "
      "categories (<i>+G</i>, parameter = {:.4f})",
      NoOfGammaCat, Shape);
  // The combined case is tested first so that the invariant share is not dropped if the gamma
  // getter is also true.
  if (MyDistPack->GetComputeGammaAndInvarParameters())
    return Gamma + fmt::format(", with {:.2f}% of sites deemed evolutionarily invariant (<i>+I</i>).", Invariant);
  if (MyDistPack->GetIsComputeGamma()) return Gamma + ".";
  if (MyDistPack->GetIsComputeInvar())
    return fmt::format("The rate model allowed for {:.2f}% of sites to be evolutionarily invariable (<i>I</i>).",
                       Invariant);
  return "N/A";
}

std::string TAnalysisInfo::CodonPositions() const {
  if (!IsCoding()) return {};
  // The tests run in a fixed order, which sets the order of the words in the phrase.
  std::vector<std::string> Words;
  if (SubsetOptions.Contains(dsoUse1stPos)) Words.push_back("1st");
  if (SubsetOptions.Contains(dsoUse2ndPos)) Words.push_back("2nd");
  if (SubsetOptions.Contains(dsoUse3rdPos)) Words.push_back("3rd");
  if (SubsetOptions.Contains(dsoUseNonCod)) Words.push_back("non-coding");
  switch (Words.size()) {
    case 0:
      return {};
    case 1:
      return Words[0];
    case 2:
      return Words[0] + " and " + Words[1];
    default: {
      std::string s;
      // Every word but the last gets a trailing comma and space. With three words s becomes "1st,
      // 2nd, "; cutting two characters and adding the last word gives "1st, 2nd, and 3rd".
      for (size_t i = 0; i + 1 < Words.size(); ++i) s += Words[i] + ", ";
      return s.substr(0, s.size() - 2) + ", and " + Words.back();
    }
  }
}

std::string TAnalysisInfo::DataSubsetSummary() const {
  TDataSubsetCaptionFunc f;
  {
    // The callback is copied under the lock and called after its release. Calling it while locked
    // would deadlock if it installed another generator, since std::mutex is not recursive, and
    // would make other threads wait for it.
    std::lock_guard Guard(CaptionLock);
    f = InstalledSubsetCaption();
  }
  return f ? f(*this) : std::string();
}

TStringList TAnalysisInfo::SubsetOptionsToStringList() const {
  TStringList List;
  List.Add("\n");
  List.Add("MyType=SubsetOptions");
  // Walks the enum by number, which relies on its values running from 0 without gaps. Options that
  // are off are written too, as "=False", so the list states every option explicitly.
  for (size_t i = 0; i < EnumMemberCount<dsoDataSubsetOption>; ++i) {
    const auto o = static_cast<dsoDataSubsetOption>(i);
    List.Add("TAnalysisInfo." + DataSubsetOptionName(o) + (SubsetOptions.Contains(o) ? "=True" : "=False"));
  }
  return List;
}

}  // namespace zova
