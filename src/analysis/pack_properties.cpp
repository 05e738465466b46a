// The published properties of the option packs and of the little-bootstraps
// summary, read by name by the caption templates.

#include <string>

#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/tree_pack.h"
#include "common/zova_consts.h"

namespace zova {

namespace {

// These wrappers fix the kind under which a value is published. The table entries choose one by
// the meaning of the property, so a flag goes out as a Boolean and not as the integer 0 or 1.
TPublishedValue PackInt(int32_t v) { return TPublishedValue::Integer(v); }
TPublishedValue PackReal(double v) { return TPublishedValue::Float(v); }
TPublishedValue PackFlag(bool v) { return TPublishedValue::Boolean(v); }
// Takes the text by value and moves it on, so the temporary string of a getter is not copied here.
TPublishedValue PackText(std::string v) { return TPublishedValue::String(std::move(v)); }
// An enumeration goes out together with its members, built from DistTypeName and the member count
// of the type, so that the value can be matched to a name. A new TDistType member needs its name
// in DistTypeName too.
TPublishedValue DistTypeValue(TDistType t) {
  return TPublishedValue::Enumeration(
      t, EnumMembersOf<TDistType>(DistTypeName, static_cast<int32_t>(EnumMemberCount<TDistType>)));
}
// The same for TTreeType, with names from TreeTypeName. TestType is the one property that uses it.
TPublishedValue TreeTypeValue(TTreeType t) {
  return TPublishedValue::Enumeration(
      t, EnumMembersOf<TTreeType>(TreeTypeName, static_cast<int32_t>(EnumMemberCount<TTreeType>)));
}

// Makes one table entry: the property name as text and a lambda without captures that computes the
// value. Expr has to call the object p, the lambda's parameter. Name is only turned into text and
// never checked against a member, so ComputeGammaParameter can read GetIsComputeGamma(). Renaming
// a getter therefore leaves the published name alone, while changing Name changes the key that
// lookups use. A comma in Expr must stand inside parentheses, or the preprocessor takes it for a
// further argument.
#define ZOVA_PACK_PROP(Class, Name, Expr)                         \
  {                                                               \
#Name, [](const Class& p) -> TPublishedValue { return Expr; } \
  }

// The one list behind the three TDistPack methods at the end, so a property added here is found,
// tested for and listed at once. The lambdas sit in a free function and can use only what
// TDistPack makes accessible to it.
const TPublishedPropertyTable<TDistPack>& DistPackProperties() {
  // Built on the first call and then shared by all packs. The language makes this initialisation
  // safe against simultaneous first calls. The entries hold code and no pack values, so the table
  // does not go stale when a pack changes.
  static const TPublishedPropertyTable<TDistPack> Table = {
      ZOVA_PACK_PROP(TDistPack, IsValid, PackFlag(p.GetIsValid())),
      ZOVA_PACK_PROP(TDistPack, Acronym, PackText(p.GetAcronym())),
      ZOVA_PACK_PROP(TDistPack, Name, PackText(p.GetName())),
      ZOVA_PACK_PROP(TDistPack, NameWithoutDistComponent, PackText(p.GetNameWithoutDistComponent())),
      ZOVA_PACK_PROP(TDistPack, SimpleName, PackText(p.GetSimpleName())),
      ZOVA_PACK_PROP(TDistPack, FullDescription, PackText(p.GetFullDescription())),
      ZOVA_PACK_PROP(TDistPack, MethodCitation, PackText(p.GetMethodCitation())),
      ZOVA_PACK_PROP(TDistPack, PatternAssumption, PackText(p.GetPatternAssumption())),
      ZOVA_PACK_PROP(TDistPack, BootReps, PackInt(p.BootReps)),
      ZOVA_PACK_PROP(TDistPack, RandSeed, PackInt(p.RandSeed)),
      ZOVA_PACK_PROP(TDistPack, ComputeGammaParameter, PackFlag(p.GetIsComputeGamma())),
      ZOVA_PACK_PROP(TDistPack, ComputeInvarParameter, PackFlag(p.GetIsComputeInvar())),
      ZOVA_PACK_PROP(TDistPack, ComputeGammaAndInvarParameters, PackFlag(p.GetComputeGammaAndInvarParameters())),
      ZOVA_PACK_PROP(TDistPack, NoOfGammaCategories, PackInt(p.NoOfGammaCategories)),
      ZOVA_PACK_PROP(TDistPack, GammaParameter, PackReal(p.GammaParameter)),
      ZOVA_PACK_PROP(TDistPack, InaRValue, PackReal(p.InaRValue)),
      ZOVA_PACK_PROP(TDistPack, GeneticCode, PackText(p.GetGeneticCode())),
      ZOVA_PACK_PROP(TDistPack, ComputationType, DistTypeValue(p.GetComputationType())),
      ZOVA_PACK_PROP(TDistPack, DistModel, DistTypeValue(p.GetDistModel())),
      ZOVA_PACK_PROP(TDistPack, DistCorrection, DistTypeValue(p.GetDistCorrection())),
      ZOVA_PACK_PROP(TDistPack, DistComponent, DistTypeValue(p.GetDistComponent())),
      ZOVA_PACK_PROP(TDistPack, VarType, DistTypeValue(p.GetVarType())),
      ZOVA_PACK_PROP(TDistPack, SelectionTestType, DistTypeValue(p.GetSelectionTestType())),
      ZOVA_PACK_PROP(TDistPack, BasicAnalysisType, DistTypeValue(p.GetBasicAnalysisType())),
  };
  return Table;
}

// Works like the TDistPack table. BootReps and RandSeed occur in both, and each table reads them
// from its own pack. Names such as IsInfered are lookup keys and have to match what the readers
// ask for. The ML initial tree method is published twice, as a number (MLInitialTreesMethod) and
// as text (MLInitialTreeMethodStr).
const TPublishedPropertyTable<TTreePack>& TreePackProperties() {
  static const TPublishedPropertyTable<TTreePack> Table = {
      ZOVA_PACK_PROP(TTreePack, IsValid, PackFlag(p.GetIsValid())),
      ZOVA_PACK_PROP(TTreePack, IsInfered, PackFlag(p.GetIsInfered())),
      ZOVA_PACK_PROP(TTreePack, IsAncesteral, PackFlag(p.GetIsAncesteral())),
      ZOVA_PACK_PROP(TTreePack, IsDoubleOptimized, PackFlag(p.GetIsDoubleOptimized())),
      ZOVA_PACK_PROP(TTreePack, MaxTrees, PackInt(p.MaxTrees)),
      ZOVA_PACK_PROP(TTreePack, SearchFactor, PackReal(p.SearchFactor)),
      ZOVA_PACK_PROP(TTreePack, SearchLevel, PackInt(p.SearchLevel)),
      ZOVA_PACK_PROP(TTreePack, RandomAddReps, PackInt(p.RandomAddReps)),
      ZOVA_PACK_PROP(TTreePack, BootReps, PackInt(p.BootReps)),
      ZOVA_PACK_PROP(TTreePack, RandSeed, PackInt(p.RandSeed)),
      ZOVA_PACK_PROP(TTreePack, TvWeight, PackInt(p.TvWeight)),
      ZOVA_PACK_PROP(TTreePack, TreeFile, PackText(p.TreeFile)),
      ZOVA_PACK_PROP(TTreePack, NameAcronym, PackText(p.GetNameAcronym())),
      ZOVA_PACK_PROP(TTreePack, TreeMethodName, PackText(p.GetTreeMethodName())),
      ZOVA_PACK_PROP(TTreePack, TreeMethodCitation, PackText(p.GetTreeMethodCitation())),
      ZOVA_PACK_PROP(TTreePack, QuenbyTreeMethodCitation, PackText(p.GetQuenbyTreeMethodCitation())),
      ZOVA_PACK_PROP(TTreePack, SearchName, PackText(p.GetSearchName())),
      ZOVA_PACK_PROP(TTreePack, HeuristicMethod, PackText(p.GetHeuristicMethod())),
      ZOVA_PACK_PROP(TTreePack, FullName, PackText(p.GetFullName())),
      ZOVA_PACK_PROP(TTreePack, TestAttributes, PackText(p.GetTestAttributes())),
      ZOVA_PACK_PROP(TTreePack, TestType, TreeTypeValue(p.GetTestType())),
      ZOVA_PACK_PROP(TTreePack, MPInitialTreesMethod, PackText(p.GetMPInitialTreesMethod())),
      ZOVA_PACK_PROP(TTreePack, MPSearchName, PackText(p.GetMPSearchName())),
      ZOVA_PACK_PROP(TTreePack, MLInitialTreesMethod, PackInt(p.GetMLInitialTreesMethod())),
      ZOVA_PACK_PROP(TTreePack, MLInitialTreeMethodStr, PackText(p.GetMLInitialTreeMethodStr())),
      ZOVA_PACK_PROP(TTreePack, GlobalClock, PackFlag(p.GetGlobalClock())),
      ZOVA_PACK_PROP(TTreePack, GlobalClockLevel, PackInt(p.GetGlobalClockLevel())),
      ZOVA_PACK_PROP(TTreePack, KeepUserTreeBLens, PackFlag(p.GetKeepUserTreeBLens())),
  };
  return Table;
}

// Publishes the summary's fields directly, except ActualFinalPercentPatternsUsed, which a getter
// supplies at the moment of reading.
const TPublishedPropertyTable<TLittleBootstrapsSummary>& LbsSummaryProperties() {
  using S = TLittleBootstrapsSummary;
  // NumSitePatterns bypasses PackInt and goes out as Int64, since PackInt takes an int32_t and
  // could not carry a count above 2147483647.
  static const TPublishedPropertyTable<S> Table = {
      ZOVA_PACK_PROP(S, InitialNumSamples, PackInt(p.InitialNumSamples)),
      ZOVA_PACK_PROP(S, FinalNumSamples, PackInt(p.FinalNumSamples)),
      ZOVA_PACK_PROP(S, InitialNumReps, PackInt(p.InitialNumReps)),
      ZOVA_PACK_PROP(S, FinalNumReps, PackInt(p.FinalNumReps)),
      ZOVA_PACK_PROP(S, InitialTargetPercentSitePatterns, PackReal(p.InitialTargetPercentSitePatterns)),
      ZOVA_PACK_PROP(S, FinalTargetPercentSitePatterns, PackReal(p.FinalTargetPercentSitePatterns)),
      ZOVA_PACK_PROP(S, AvgBcl, PackReal(p.AvgBcl)),
      ZOVA_PACK_PROP(S, NumSitePatterns, TPublishedValue::Int64(p.NumSitePatterns)),
      ZOVA_PACK_PROP(S, PercentBcl_95, PackReal(p.PercentBcl_95)),
      ZOVA_PACK_PROP(S, AvgNumConfigsUsed, PackInt(p.AvgNumConfigsUsed)),
      ZOVA_PACK_PROP(S, AvgPrecision_BCL95, PackReal(p.AvgPrecision_BCL95)),
      ZOVA_PACK_PROP(S, IsPartialResult, PackFlag(p.IsPartialResult)),
      ZOVA_PACK_PROP(S, InitialSubsampleSize, PackInt(p.InitialSubsampleSize)),
      ZOVA_PACK_PROP(S, FinalSubsampleSize, PackInt(p.FinalSubsampleSize)),
      ZOVA_PACK_PROP(S, AvgBlensMeanSqErr, PackReal(p.AvgBlensMeanSqErr)),
      ZOVA_PACK_PROP(S, NumSampleSizeIncreases, PackInt(p.NumSampleSizeIncreases)),
      ZOVA_PACK_PROP(S, FullAlignmentWasForciblyUsed, PackFlag(p.FullAlignmentWasForciblyUsed)),
      ZOVA_PACK_PROP(S, ActualFinalPercentPatternsUsed, PackReal(p.GetActualFinalPercentPatternsUsed())),
      ZOVA_PACK_PROP(S, MeanSitePatternsPerSample, PackInt(p.MeanSitePatternsPerSample)),
      ZOVA_PACK_PROP(S, MLAnalyzerVersion, PackInt(p.MLAnalyzerVersion)),
  };
  return Table;
}

#undef ZOVA_PACK_PROP

}  // namespace

// The table knows no object, so the pack passes itself and the value is read or computed during
// this call. The result is optional: a caller has to test it before use.
std::optional<TPublishedValue> TDistPack::GetPublishedValue(std::string_view Name) const {
  return DistPackProperties().Get(*this, Name);
}
// Needs no pack values: the answer depends on the table alone and is the same for every TDistPack,
// whatever its settings.
bool TDistPack::PublishesProperty(std::string_view Name) const { return DistPackProperties().Has(Name); }
std::vector<std::string> TDistPack::PublishedPropertyNames() const { return DistPackProperties().Names(); }

// Reads from the TTreePack table. A name that only TDistPack publishes, such as GeneticCode, has
// no entry there.
std::optional<TPublishedValue> TTreePack::GetPublishedValue(std::string_view Name) const {
  return TreePackProperties().Get(*this, Name);
}
bool TTreePack::PublishesProperty(std::string_view Name) const { return TreePackProperties().Has(Name); }
// Returns a vector of its own, so a caller may sort or change it without touching the table.
std::vector<std::string> TTreePack::PublishedPropertyNames() const { return TreePackProperties().Names(); }

// Reads the summary as it stands at the call, so a value fetched while the fields are still being
// filled shows that moment's state.
std::optional<TPublishedValue> TLittleBootstrapsSummary::GetPublishedValue(std::string_view Name) const {
  return LbsSummaryProperties().Get(*this, Name);
}
// Tells whether a name belongs to the summary without computing its value.
bool TLittleBootstrapsSummary::PublishesProperty(std::string_view Name) const {
  return LbsSummaryProperties().Has(Name);
}
std::vector<std::string> TLittleBootstrapsSummary::PublishedPropertyNames() const {
  return LbsSummaryProperties().Names();
}

}  // namespace zova
