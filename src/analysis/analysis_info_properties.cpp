// TAnalysisInfo: the published properties, looked up by name by the caption
// templates. Object-valued properties (the taxon records, the tree list, the
// group record and its name list, the aligned pairs of a Strell run) are read
// through their accessors instead.

#include <algorithm>

#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"

namespace zova {

namespace {

using TProperties = TPublishedPropertyTable<TAnalysisInfo>;

// The enum's number is the index into Names, so the texts must stand in the order in which
// TClockType declares its members; a member moved in the enum without its text would publish a
// wrong name. Value 1, for example, gives "ctLocal".
std::string ClockTypeName(TClockType t) {
  static const char* Names[] = {"ctGlobal", "ctLocal", "ctUnknown"};
  // The bound is the length of Names written by hand. A value behind the last text gives an empty
  // string instead of reading past the array, so a new member needs both a text and a larger
  // bound.
  return t < 3 ? Names[t] : std::string();
}

// Works as ClockTypeName does, with five texts: value 0 gives "clNoStdErr", value 4 "clUnknown",
// and 5 or more an empty string.
std::string ClockLevelName(TClockLevel l) {
  static const char* Names[] = {"clNoStdErr", "clOneStdErr", "clTwoStdErr", "clThreeStdErr", "clUnknown"};
  return l < 5 ? Names[l] : std::string();
}

// Follows the same index rule. The signature has to stay "std::string from one enum value",
// because Enum below takes these functions as plain function pointers.
std::string VarianceMethodName(TVelocronVarianceMethod m) {
  static const char* Names[] = {"vvmNone", "vvmBootstrap", "vvmRates", "vvmSampling", "vvmRatesAndSampling"};
  return m < 5 ? Names[m] : std::string();
}

// Int takes 32 bits, so a 64-bit count such as NumSitePatterns has to go through Int64 instead;
// passed here, a value above 2147483647 would be narrowed without an error.
TPublishedValue Int(int32_t v) { return TPublishedValue::Integer(v); }
TPublishedValue Int64(int64_t v) { return TPublishedValue::Int64(v); }
TPublishedValue Real(double v) { return TPublishedValue::Float(v); }
TPublishedValue Flag(bool v) { return TPublishedValue::Boolean(v); }
// The argument is taken by value and then moved on. A field such as a.DataFilename is therefore
// copied first, and the descriptor keeps its own string.
TPublishedValue Text(std::string v) { return TPublishedValue::String(std::move(v)); }
// Sentences the program built with markup and citation markers.
TPublishedValue Html(std::string v) { return TPublishedValue::Markup(std::move(v)); }
// E is deduced from both arguments, so the value and the name function must belong to the same
// enum; a mismatched pair in the table does not compile.
template <class E>
TPublishedValue Enum(E v, std::string (*NameOf)(E)) {
  // The published value carries the number together with what EnumMembersOf makes from NameOf and
  // the member count. NameOf should therefore have a text for each number below
  // EnumMemberCount<E>, not just for the current value.
  return TPublishedValue::Enumeration(static_cast<int32_t>(v),
                                      EnumMembersOf<E>(NameOf, static_cast<int32_t>(EnumMemberCount<E>)));
}

// The lookup name is the first argument turned into text, so renaming it here renames the property
// for the templates. Expr is compiled inside a lambda whose parameter is called a, which is why
// the entries spell it that way; a is const, so an entry can call const accessors only. A comma in
// Expr must sit inside parentheses, as in Enum(x, y), or the preprocessor would split it into a
// further macro argument.
#define ZOVA_PROP(Name, Expr)                                             \
  {                                                                       \
#Name, [](const TAnalysisInfo& a) -> TPublishedValue { return Expr; } \
  }

// The table sits inside a function so that it is built on the first lookup, not during program
// start, where the order of static objects across source files is not fixed. The language also
// makes that first construction happen once when several threads arrive together.
const TProperties& Properties() {
  // Entries hold functions, not values: each expression is evaluated against the descriptor when
  // its lambda runs, so one table serves all descriptors and a changed field needs no update here.
  // An accessor that throws does so out of its lambda, except where an entry catches it.
  static const TProperties Table = {
      ZOVA_PROP(NumberOfThreads, Int(a.NumberOfThreads)),
      ZOVA_PROP(CodonsTreatedAsMissingData, Flag(a.CodonsTreatedAsMissingData)),
      ZOVA_PROP(NumStartingMpTrees, Int(a.NumStartingMpTrees)),
      ZOVA_PROP(NumBestFitModels, Int(a.NumBestFitModels())),
      ZOVA_PROP(ModelTestBicDelta, Real(a.ModelTestBicDelta)),
      ZOVA_PROP(UseSmartFiltersForModelTest, Flag(a.UseSmartFiltersForModelTest)),
      ZOVA_PROP(PruvexCaption, Html(a.PruvexCaption)),
      ZOVA_PROP(ModelSelectionCaption, Html(a.ModelSelectionCaption)),
      ZOVA_PROP(TransposeData, Flag(a.TransposeData)),
      ZOVA_PROP(OperatingSystem, Text(a.OperatingSystem())),
      ZOVA_PROP(MyBootReps, Int(a.GetMyBootReps())),
      ZOVA_PROP(UseFixedEvolutionaryRate, Flag(a.UseFixedEvolutionaryRate)),
      ZOVA_PROP(FixedEvolutionaryRate, Real(a.FixedEvolutionaryRate)),
      ZOVA_PROP(UserTreeFileNameOnly, Text(a.UserTreeFileNameOnly())),
      ZOVA_PROP(NumCalibrations, Int(a.NumCalibrations())),
      ZOVA_PROP(DataFilename, Text(a.DataFilename)),
      ZOVA_PROP(OutgroupDefined, Flag(a.OutgroupDefined())),
      ZOVA_PROP(IngroupDefined, Flag(a.IngroupDefined())),
      ZOVA_PROP(IsGeneDupsTree, Flag(a.IsGeneDupsTree())),
      ZOVA_PROP(NumSpeciations, Int(a.NumSpeciations())),
      ZOVA_PROP(NumGeneDups, Int(a.NumGeneDups())),
      ZOVA_PROP(GeneDupsRootIndex, Int(a.GeneDupsRootIndex())),
      ZOVA_PROP(UsedSpeciesTree, Flag(a.UsedSpeciesTree())),
      ZOVA_PROP(GeneTreeRooted, Flag(a.GeneTreeRooted())),
      ZOVA_PROP(SpeciesTreeRooted, Flag(a.SpeciesTreeRooted())),
      ZOVA_PROP(NumSpecies, Int(a.NumSpecies())),
      ZOVA_PROP(NumConfigs, Int(a.NumConfigs())),
      ZOVA_PROP(GeneDupsFound, Flag(a.GeneDupsFound())),
      ZOVA_PROP(IsQuenbyAnalysis, Flag(a.IsQuenbyAnalysis)),
      ZOVA_PROP(InitialUsrOperation, Enum(a.InitialUsrOperation, DistTreeDlgOptionName)),
      ZOVA_PROP(NoOfSeqs, Int(a.NoOfSeqs)),
      ZOVA_PROP(NoOfTaxa, Int(a.NoOfTaxa())),
      ZOVA_PROP(NoOfSites, Int(a.NoOfSites)),
      ZOVA_PROP(NoOfStates, Int(a.NoOfStates)),
      ZOVA_PROP(NoOfInfoSites, Int(a.NoOfInfoSites)),
      ZOVA_PROP(NoOfGammaCat, Int(a.NoOfGammaCat)),
      ZOVA_PROP(ConstContribute, Int(a.ConstContribute)),
      ZOVA_PROP(TvWeight, Int(a.TvWeight)),
      ZOVA_PROP(AnalysisPrefsChosen, Text(a.AnalysisPrefsChosen().Text())),
      ZOVA_PROP(RecodeScheme, Text(a.RecodeScheme)),
      ZOVA_PROP(RecodeSchemeName, Text(a.RecodeSchemeName)),
      ZOVA_PROP(SearchFactor, Int(a.SearchFactor)),
      ZOVA_PROP(SearchLevel, Int(a.SearchLevel)),
      ZOVA_PROP(MaxNoOfTrees, Int(a.MaxNoOfTrees)),
      ZOVA_PROP(NoOfGps, Int(a.NoOfGps)),
      ZOVA_PROP(NoOfReps, Int(a.NoOfReps)),
      ZOVA_PROP(ValidReps, Int(a.ValidReps)),
      ZOVA_PROP(IsSubsampling, Flag(a.IsSubsampling)),
      ZOVA_PROP(CanDisplayConsensusTree, Flag(a.CanDisplayConsensusTree())),
      ZOVA_PROP(MaxNumBootstrapSubSamples, Int(a.MaxNumBootstrapSubSamples)),
      ZOVA_PROP(MaxNumRepsPerSubSample, Int(a.MaxNumRepsPerSubSample)),
      ZOVA_PROP(PercentSitesPerSubSample, Real(a.PercentSitesPerSubSample)),
      ZOVA_PROP(PercentSitesPerSubSampleStr, Text(a.PercentSitesPerSubSampleStr())),
      ZOVA_PROP(NumSitesPerSubSample, Int64(a.NumSitesPerSubSample)),
      ZOVA_PROP(MaxNumSitesPerSubSample, Int64(a.MaxNumSitesPerSubSample)),
      ZOVA_PROP(NumRepsPerSubSample, Int(a.NumRepsPerSubSample)),
      ZOVA_PROP(NumSubSamples, Int(a.NumSubSamples)),
      ZOVA_PROP(UseAdaptiveRepsPerSample, Flag(a.UseAdaptiveRepsPerSample)),
      ZOVA_PROP(UseAdaptiveNumSamples, Flag(a.UseAdaptiveNumSamples)),
      ZOVA_PROP(UseAdaptivePercentageOfSites, Flag(a.UseAdaptivePercentageOfSites)),
      ZOVA_PROP(AllLittleBootstrapParamsAreAdaptive, Flag(a.AllLittleBootstrapParamsAreAdaptive())),
      ZOVA_PROP(AllLittleBootstrapParamsAreFixed, Flag(a.AllLittleBootstrapParamsAreFixed())),
      ZOVA_PROP(TargetPrecisionStdDev, Real(a.GetTargetPrecisionStdDev())),
      ZOVA_PROP(DoLbsDoubleCheck, Flag(a.DoLbsDoubleCheck)),
      ZOVA_PROP(SkipReplicateTreeSwapping, Flag(a.SkipReplicateTreeSwapping)),
      ZOVA_PROP(IsPairwiseStyleAnalysis, Flag(a.IsPairwiseStyleAnalysis())),
      ZOVA_PROP(IsCompleteDeletion, Flag(a.IsCompleteDeletion())),
      ZOVA_PROP(IsPairwiseDeletion, Flag(a.IsPairwiseDeletion())),
      ZOVA_PROP(IsPartialDeletion, Flag(a.IsPartialDeletion())),
      ZOVA_PROP(SiteCoverage, Int(a.SiteCoverage())),
      ZOVA_PROP(SiteCoverageReverse, Int(a.SiteCoverageReverse())),
      ZOVA_PROP(DataSubsetSummary, Text(a.DataSubsetSummary())),
      ZOVA_PROP(CodonPositions, Text(a.CodonPositions())),
      ZOVA_PROP(SiteLabelsCaption, Text(a.SiteLabelsCaption())),
      ZOVA_PROP(MLRatesCaption, Html(a.MLRatesCaption())),
      ZOVA_PROP(IsCoding, Flag(a.IsCoding())),
      ZOVA_PROP(HasDistPack, Flag(a.HasDistPack())),
      ZOVA_PROP(HasCalibrations, Flag(a.HasCalibrations())),
      ZOVA_PROP(DistComputationTypeTitleCaption, Text(a.DistComputationTypeTitleCaption())),
      ZOVA_PROP(DistComputationTypeShortCaption, Text(a.DistComputationTypeShortCaption())),
      ZOVA_PROP(DistUnitCaption, Text(a.DistUnitCaption())),
      ZOVA_PROP(DistGammaParaCaption, Text(a.DistGammaParaCaption())),
      ZOVA_PROP(DistHeteroPatternCaption, Text(a.DistHeteroPatternCaption())),
      ZOVA_PROP(DisparityInfoCaption, Text(a.DisparityInfoCaption())),
      ZOVA_PROP(DistModelName, Text(a.DistModelName())),
      ZOVA_PROP(UserTreeFile, Text(a.UserTreeFile)),
      // A descriptor without packs has no data type; a caption reads it as not amino acid.
      {"isAminoAcid",
       [](const TAnalysisInfo& a) -> TPublishedValue {
         // Written out by hand because the macro's body is a single return statement and has no
         // room for a try block. The accessor throws when there is no distance pack, no remembered
         // data type and no analysis kind that settles the question.
         try {
           return Flag(a.isAminoAcid());
         } catch (const std::exception&) {
           return Flag(false);
         }
       }},
      ZOVA_PROP(IsPruvex, Flag(a.IsPruvex())),
      ZOVA_PROP(OrigNumSites, Int(a.OrigNumSites())),
      ZOVA_PROP(IsVcdt, Flag(a.IsVcdt())),
      ZOVA_PROP(UsesCalibrationDensities, Flag(a.UsesCalibrationDensities())),
      ZOVA_PROP(LogLikelihoodWithClock, Text(a.LogLikelihoodWithClock)),
      ZOVA_PROP(LogLikelihoodWithoutClock, Text(a.LogLikelihoodWithoutClock)),
      ZOVA_PROP(MolecularClockTest, Text(a.MolecularClockTest)),
      ZOVA_PROP(InvarWithClock, Text(a.InvarWithClock)),
      ZOVA_PROP(GammaWithClock, Text(a.GammaWithClock)),
      ZOVA_PROP(InvarWithoutClock, Text(a.InvarWithoutClock)),
      ZOVA_PROP(GammaWithoutClock, Text(a.GammaWithoutClock)),
      ZOVA_PROP(DegreesOfFreedom, Text(a.DegreesOfFreedom)),
      ZOVA_PROP(FullModelName, Text(a.FullModelName)),
      ZOVA_PROP(CodonPositionsUsed, Text(a.CodonPositionsUsed)),
      ZOVA_PROP(MLSearchFilter, Real(static_cast<double>(a.MLSearchFilter))),
      ZOVA_PROP(ClockType, Enum(a.ClockType, ClockTypeName)),
      ZOVA_PROP(ClockLevel, Enum(a.ClockLevel, ClockLevelName)),
      ZOVA_PROP(MergeRates, Flag(a.MergeRates)),
      ZOVA_PROP(VelocronVarianceMethod, Enum(a.VelocronVarianceMethod(), VarianceMethodName)),
      ZOVA_PROP(MaxRateRatio, Real(static_cast<double>(a.MaxRateRatio))),
      ZOVA_PROP(NumSitePatterns, Int64(a.NumSitePatterns)),
      ZOVA_PROP(NumSitePatternsUsed, Int64(a.NumSitePatternsUsed)),
      ZOVA_PROP(KeepUserTreeTimes, Flag(a.KeepUserTreeTimes)),
      ZOVA_PROP(MaxPercentSnvDiffForIdentSeqs, Real(a.MaxPercentSnvDiffForIdentSeqs())),
      ZOVA_PROP(StrellTargetSequence, Text(a.StrellTargetSequence)),
      ZOVA_PROP(StrellTargetName, Text(a.StrellTargetName)),
  };
  // The static lives until the program ends, so callers may keep the returned reference.
  return Table;
}

#undef ZOVA_PROP

}  // namespace

// The descriptor goes in as an argument because the shared table knows no object of its own. A
// TStrellAnalysisInfo is read through the same entries, as its base class.
std::optional<TPublishedValue> TAnalysisInfo::GetPublishedValue(std::string_view Name) const {
  return Properties().Get(*this, Name);
}

// Asks by name alone and hands over no descriptor, so the answer is the same for all descriptors
// and does not tell whether the property has a useful value in this one.
bool TAnalysisInfo::PublishesProperty(std::string_view Name) const { return Properties().Has(Name); }

// Like PublishesProperty, this depends on the table and not on the descriptor's state.
std::vector<std::string> TAnalysisInfo::PublishedPropertyNames() const { return Properties().Names(); }

}  // namespace zova
