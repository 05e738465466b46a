#pragma once
// TTreePack: the tree-method options of one analysis as a short list of
// TTreeType flags (slot 0 the method, then whether the tree is inferred or
// given, the search, the test of phylogeny and extras) and the numbers that
// go with them. Built from option lines (caption=chosen text) by
// ConstructPack; asked by launchers, search threads, the display set-up and
// the captions.
//
// Slots: 21 flags, no duplicate check. While unlocked, Where counts the
// filled slots; while locked it is the read position of GetNext. A flag
// beyond the 21 slots is refused with an error. Option texts that are not
// numbers become -1.
//
// Files: tree_pack.cpp (flags, names, ConstructPack), tree_pack_session.cpp
// (the tree-session record). A plain copyable value; no links.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/analysis_kinds.h"
#include "common/published_properties.h"
#include "common/string_list.h"

namespace zova {

// Tree-method flags. Tree sessions store them by ordinal: the order is fixed.
enum TTreeType : uint8_t {
  ttNone,
  ttNJ,
  ttUPGMA,
  ttME,
  ttBioNJ,
  ttMP,
  ttML,
  ttMCL,
  ttInferTree,
  ttUseInitialTree,
  ttUserTree,
  ttBranchBound,
  ttMPMinMini,
  ttRandomAddition,
  ttRzhetskyNei,
  ttPurdomKumar,
  ttLeadingTaxon,
  ttFixedSearchFactor,
  ttPropSearchFactor,
  ttDtSearch,
  ttCNI,
  ttNNI,
  ttSPR,
  ttTBR,
  ttSPRFast,
  ttSPRExtensive,
  ttOptimizePreBLens,
  ttUseOLS,
  ttWtParsim,
  ttTvParsim,
  ttNucParsim,
  ttAminoParsim,
  ttBootstrap,
  ttCPTest,
  ttFourCluster,
  ttClock,
  ttClockTest,
  ttModelTest,
  ttBLens,
  ttAncState,
  ttPattern,
  ttTsTvBias,
  ttCodonOmega,
  ttSiteRates,
  ttGamma,
  ttEstimateVar,
  ttPredictLivingSeq,
  ttKeepUserTreeBLens,
  tt46SpeciesTree,
  ttTumorTree,
  ttEpML,
  ttPruvex
};
ZOVA_ENUM_COUNT(TTreeType, ttPruvex);
static_assert(EnumMemberCount<TTreeType> == 52);
static_assert(ttMP == 5 && ttUserTree == 10 && ttPurdomKumar == 15 && ttCNI == 20 && ttSPRExtensive == 25);
static_assert(ttNucParsim == 30 && ttClock == 35 && ttPattern == 40 && ttEstimateVar == 45 && ttEpML == 50);

// "ttBootstrap"; empty outside the enumeration.
std::string TreeTypeName(TTreeType t);

class TTreePack : public IPublishedProperties {
 public:
  static constexpr int32_t MaxTreeTypes = 21;
  // Record version WriteToFile writes; ReadFromFile reads versions 1 to 3.
  static constexpr int32_t SessionRecordVersion = 3;

  std::array<TTreeType, MaxTreeTypes> TreeType{};  // ttNone at creation
  int32_t Where = 0;
  bool Locked = false;
  int32_t BootReps = -1;
  int32_t RandSeed = -1;
  int32_t RandomAddReps = -1;
  int32_t MaxTrees = 1;
  double SearchFactor = -1;
  int32_t SearchLevel = -1;
  int32_t TvWeight = -1;
  // Not reset by Clear.
  std::string TreeFile;
  bool GlobalClock = false;
  int32_t GlobalClockLevel = 0;

  // ---- Flag list ----
  // Resets the flags and the numbers above; the tree file, the clock fields
  // and the likelihood start method stay.
  void Clear();
  // False, with nothing changed, while locked. Raises when all slots are filled.
  bool AddType(TTreeType t);
  void Lock() { Locked = true; }
  void Unlock() { Locked = false; }
  void Unwind();
  // While locked: the slot at Where, advancing unless it is ttNone; else ttNone.
  TTreeType GetNext();
  // t is in any slot (ttNone while a slot is free).
  bool DoesContain(TTreeType t) const;
  // Every slot holding Old takes New.
  void ReplaceType(TTreeType Old, TTreeType New);
  bool GetIsValid() const { return TreeType[0] != ttNone; }
  bool GetIsInfered() const { return DoesContain(ttInferTree); }
  bool GetIsAncesteral() const { return DoesContain(ttAncState); }
  bool GetIsDoubleOptimized() const { return DoesContain(ttOptimizePreBLens); }
  bool GetKeepUserTreeBLens() const { return DoesContain(ttKeepUserTreeBLens); }
  bool GetGlobalClock() const { return GlobalClock; }
  int32_t GetGlobalClockLevel() const { return GlobalClockLevel; }
  int32_t GetRandSeed() const { return RandSeed; }
  // How the likelihood search makes its start tree: 0 NJ, 1 BioNJ, 2 ME,
  // 3 parsimony, 4 the search's default, 5 the user tree, 6 parsimony.
  int32_t GetMLInitialTreesMethod() const { return FMLInitialTreesMethod; }
  // Accepts 0, 1, 3, 4, 5 and 6; raises for any other value.
  void SetMLInitialTreesMethod(int32_t Value);
  // Copies everything but the likelihood start method.
  void Assign(const TTreePack& Source);

  // ---- Building from option lines ----
  // Rebuilds the pack for Kind; IsCodingData is not used.
  void ConstructPack(TDistTreeDlgOption Kind, const TStringList& Options, bool IsCodingData);

  // ---- Names ----
  std::string GetNameAcronym() const;
  std::string GetTreeMethodName() const;
  // Citation keys; "None" for a method without one.
  std::string GetTreeMethodCitation() const;
  std::string GetQuenbyTreeMethodCitation() const;
  // "nj", "bionj", ...; raises for a method outside 0..6.
  std::string GetMLInitialTreeMethodStr() const;
  std::string GetSearchName() const;
  std::string GetFullName() const;
  std::string GetHeuristicMethod() const;
  TTreeType GetTestType() const;
  std::string GetTestAttributes() const;
  std::string GetMPInitialTreesMethod() const;
  std::string GetMPSearchName() const;
  TStringList StateToStringList(const std::string& Comment) const;
  // The member names of all slots joined by ", ".
  std::string DebugTreeTypes() const;

  // ---- Published properties (pack_properties.cpp) ----
  std::string PublishedClassName() const override { return "TTreePack"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override;
  bool PublishesProperty(std::string_view Name) const override;
  std::vector<std::string> PublishedPropertyNames() const override;

  // ---- Tree-session record (tree_pack_session.cpp) ----
  void WriteToFile(std::ostream& F) const;
  // Reads a record of version 1, 2 or 3 (before 3 only slots 0 to 10 are
  // stored; the others keep their values). A damaged or short record raises
  // EFileError ("Damaged session data: ...") and leaves the pack unchanged.
  void ReadFromFile(std::istream& F);

 private:
  // The steps of ConstructPack. The method of Kind (false for a kind without
  // a pack) and its flags; the initial-tree options, returning the choice
  // made; the search options, which may replace that choice; the tests.
  bool AddMethodOfKind(TDistTreeDlgOption Kind);
  void AddFlagsOfKind(TDistTreeDlgOption Kind);
  std::string AddInitialTreeOptions(const TStringList& Options);
  void AddSearchOptions(const TStringList& Options, std::string& Choice);
  void AddTestOptions(const TStringList& Options, std::string Choice);

  int32_t FMLInitialTreesMethod = 0;
};

}  // namespace zova
