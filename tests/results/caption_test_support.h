/*
 * Lets a test describe an analysis result or a tree window in plain public fields and hand it to
 * the caption code through the interfaces that code reads. Several fields feed two routes, a typed
 * getter and a lookup by published name, so one assignment changes both. Names are compared
 * exactly, and an unknown one gives nullopt. Related fields are not kept in step with each other,
 * so a test has to set each one its caption depends on.
 */
#pragma once
// Shared by the caption tests: a private folder of their own (templates,
// citations, constants written by the test), stand-ins for the Tree
// Explorer's views and for the likelihood analyzer, and a published object
// with settable values.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>

#include "analysis/analysis_info.h"
#include "common/private_files.h"
#include "common/published_properties.h"
#include "likelihood/model_info.h"
#include "results/captions/caption_sources.h"
#include "results/scratch_private_dir.h"

namespace zova::test {

// A citation marker as the caption sentences write it.
inline std::string M(const std::string& Key) { return "[{POST_PROCESS_CITATION:" + Key + "}]"; }
// Case-sensitive, and true for an empty Part, because find then reports position 0.
inline bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// An object publishing whatever the test sets, under any class name.
class TFakePublished : public IPublishedProperties {
 public:
  explicit TFakePublished(std::string ClassName) : FClassName(std::move(ClassName)) {}
  std::string PublishedClassName() const override { return FClassName; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override {
    // The map is keyed by std::string with the default ordering, which cannot search by
    // string_view, hence the temporary string.
    const auto it = Values.find(std::string(Name));
    if (it == Values.end()) return std::nullopt;
    return it->second;
  }
  bool PublishesProperty(std::string_view Name) const override { return Values.count(std::string(Name)) > 0; }
  std::vector<std::string> PublishedPropertyNames() const override {
    std::vector<std::string> n;
    for (const auto& [k, v] : Values) n.push_back(k);
    return n;
  }
  // Lookup, presence test and name list all read this one map, so they cannot disagree. Being a
  // std::map, it lists the names in sorted order, whatever order the test added them in.
  std::map<std::string, TPublishedValue> Values;

 private:
  std::string FClassName;
};

// The likelihood analyzer as the captions read it.
class TFakeAnalyzer : public IMLAnalyzerInfo {
 public:
  int32_t NumFittedModels() const override { return 1; }
  // Ignores the index, so even one outside the count of 1 gets the same fit. The pointer refers to
  // the member itself: later changes to Fit show through it, and it lasts only as long as this
  // object.
  const TModelInfo* FittedModel(int32_t) const override { return &Fit; }
  // Hands out a copy, unlike FittedModel, so later edits of Fit do not reach a caller that already
  // has its Info.
  void GetModelInfo(TModelInfo& Info) const override { Info = Fit; }
  long double GetLogLikelihood() const override { return LogLikelihood; }
  bool GetIsUserSuppliedTree() const override { return UserTree; }
  int32_t GetAnalyzerVersion() const override { return Version; }
  TDistType GetInitialTreeDistType() const override { return InitialTreeDistType; }

  TModelInfo Fit;
  // Separate from the likelihood stored in Fit. A test must set the one its caption reads, since
  // neither is derived from the other.
  long double LogLikelihood = 0;
  bool UserTree = false;
  int32_t Version = 4;
  TDistType InitialTreeDistType = gdNone;
};

// The tree box on screen, with plain settable fields.
class TFakeTreeBox : public ICaptionTreeBox {
 public:
  std::string PublishedClassName() const override { return "TTreeBox"; }
  // Of the many fields below only these three can be reached by name; the rest are visible through
  // the typed getters alone.
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override {
    if (Name == "isAncState") return TPublishedValue::Boolean(AncState);
    if (Name == "SiteIndex") return TPublishedValue::Integer(SiteIndex);
    if (Name == "NoOfTrees") return TPublishedValue::Integer(Trees);
    return std::nullopt;
  }
  // Asks the lookup itself, so the two always agree. The name list that follows is written out by
  // hand and has to be extended together with the lookup.
  bool PublishesProperty(std::string_view Name) const override { return GetPublishedValue(Name).has_value(); }
  std::vector<std::string> PublishedPropertyNames() const override { return {"isAncState", "SiteIndex", "NoOfTrees"}; }

  TTreeboxType TreeboxType() const override { return BoxType; }
  TTreeStyle TreeStyle() const override { return Style; }
  int32_t NoOfTrees() const override { return Trees; }
  int32_t TreeIndex() const override { return Index; }
  // The tree index is ignored: every tree of the box reports the same sum.
  double GetSBL(int32_t) const override { return SBL; }
  int32_t ConsensusValue() const override { return Consensus; }
  int32_t CondenseValue() const override { return Condense; }
  bool IsConsensus() const override { return Consensus_; }
  bool IsCondensed() const override { return Condensed; }
  bool IsStats() const override { return Stats; }
  bool ShowStats() const override { return ShowStats_; }
  bool ShowStatsRange() const override { return StatsRange; }
  TBranchInfoPosition StatsPosition() const override { return StatsPos; }
  bool IsBranchLength() const override { return BranchLength; }
  bool ShowBLen() const override { return ShowBLen_; }
  TBranchInfoPosition BLenPosition() const override { return BLenPos; }
  bool ShowTopologyOnly() const override { return TopologyOnly; }
  bool IsLinearized() const override { return Linearized; }
  bool IsTimeScale() const override { return TimeScale; }
  double TimeFactor() const override { return Factor; }
  bool ShowDataCoverage() const override { return DataCoverage; }
  bool IsGeneDups() const override { return GeneDups; }
  std::string NumDupsBreakdown() const override { return DupsBreakdown; }
  bool ShowHeightErrBar() const override { return ErrBars; }
  bool ShowDivergenceTimes() const override { return DivTimes; }
  bool ShowCharState() const override { return CharState; }
  bool IsAncState() const override { return AncState; }
  // Counts from one, while the published SiteIndex gives the stored number unchanged: a field of 0
  // is published as 0 and reads "1" here.
  std::string SiteIndexForCaption() const override { return std::to_string(SiteIndex + 1); }
  std::string TreeCI() const override { return "0.60"; }
  std::string TreeRI() const override { return "0.70"; }
  // The fixed indices fit together, as the rescaled index is the product of the other two: 0.60 x
  // 0.70 = 0.42, and for the informative sites 0.50 x 0.70 = 0.35.
  std::string TreeRCI() const override { return "0.42"; }
  std::string TreeCIInfoSites() const override { return "0.50"; }
  std::string TreeRIInfoSites() const override { return "0.70"; }
  std::string TreeRCIInfoSites() const override { return "0.35"; }

  TTreeboxType BoxType = tttOriTree;
  TTreeStyle Style = tsTraditional;
  // The percentages and the flags are independent. Changing Consensus or Condense does not make
  // IsConsensus or IsCondensed true.
  int32_t Trees = 1, Index = 1, Consensus = 50, Condense = 50, SiteIndex = 0;
  double SBL = 0, Factor = 1;
  // The trailing underscore keeps a flag apart from a name already taken: Consensus is the
  // percentage above, and ShowStats and ShowBLen are methods, which cannot share a name with a
  // field.
  bool Consensus_ = false, Condensed = false, Stats = false, ShowStats_ = false, BranchLength = true, ShowBLen_ = false;
  TBranchInfoPosition StatsPos = bipAutomatic, BLenPos = bipAboveBranch;
  bool TopologyOnly = false, Linearized = false, TimeScale = false, DataCoverage = false, GeneDups = false;
  // Returned whether or not GeneDups is set, so a caption that should stay silent about
  // duplications has to check the flag.
  std::string DupsBreakdown = "2 gene duplications and 3 speciations were found.";
  bool ErrBars = false, DivTimes = false, CharState = false, AncState = false;
  bool StatsRange = false;
};

class TFakeTreeInfo : public ICaptionTreeInfo {
 public:
  std::string PublishedClassName() const override { return "TTreeInfoForm"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override {
    if (Name == "TreeLength") return TPublishedValue::Float(Length);
    return std::nullopt;
  }
  // The name is repeated in three places here, unlike in the tree box, so a new published property
  // must be added to each of them.
  bool PublishesProperty(std::string_view Name) const override { return Name == "TreeLength"; }
  std::vector<std::string> PublishedPropertyNames() const override { return {"TreeLength"}; }
  double TreeLength() const override { return Length; }
  double Length = 0;
};

class TFakeTreeView : public ICaptionTreeView {
 public:
  std::string PublishedClassName() const override { return "TTreeViewForm"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override {
    if (Name == "ActiveTabName") return TPublishedValue::String(Tab);
    return std::nullopt;
  }
  bool PublishesProperty(std::string_view Name) const override { return Name == "ActiveTabName"; }
  std::vector<std::string> PublishedPropertyNames() const override { return {"ActiveTabName"}; }
  std::string ActiveTabName() const override { return Tab; }
  std::string DivizezoTypeStr() const override { return DivizezoType; }
  std::string BLenCaption() const override { return BLen; }
  std::string StatPosCaption() const override { return StatPos; }
  // Yields text rather than a bool, in lower case.
  std::string IsMLStr() const override { return IsML ? "true" : "false"; }
  bool HasCalibrations() const override { return Calibrations; }
  TStrictClockSettings StrictClock() const override { return Clock; }
  const ICaptionTreeBox* CurrentTreeBox() const override { return Box; }
  const ICaptionTreeInfo* TreeInfo() const override { return Info; }

  std::string Tab, DivizezoType = "tttNone", BLen, StatPos;
  bool IsML = false, Calibrations = false;
  TStrictClockSettings Clock;
  // Both pointers are borrowed. They start as null, meaning a view without a tree box or info, and
  // whatever a test assigns must outlive the use of the view.
  const ICaptionTreeBox* Box = nullptr;
  const ICaptionTreeInfo* Info = nullptr;
};

}  // namespace zova::test
