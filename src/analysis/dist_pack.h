#pragma once
// TDistPack: the distance options of one analysis as a set of TDistType flags
// (kind of data, model or counting method, corrections, component, scope,
// variance method, test) plus the numbers that go with them. The options
// dialog and the descriptor build it from option lines (caption=chosen text)
// with ConstructPack; the distance computers, launchers and captions ask it
// through getters that search the flags in a fixed order of preference.
//
// Slots: 201 flags filled from slot 0; Where is the number filled (and the
// read position of GetNext). A further flag beyond the 201 slots is refused
// with an error. Option texts that are not numbers become -1 in the numeric
// fields; callers check for it.
//
// Files: dist_pack.cpp (flags, ConstructPack, getters), dist_pack_names.cpp
// (names and citations), dist_pack_session.cpp (the tree-session record).
// A plain value type: copyable, no links, not shared between threads.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/analysis_kinds.h"
#include "common/dist_type.h"
#include "common/published_properties.h"
#include "common/string_list.h"

namespace zova {

// The member's own name ("gdKimura2para"); empty outside the enumeration.
std::string DistTypeName(TDistType t);

// The text of the options dialog that chooses member t alone ("Maximum
// Composite Likelihood", "Use s and v separately"); empty when no option text
// chooses it by itself (the codon methods, which come with a correction).
std::string DistOptionText(TDistType t);

// ---- Names and citation keys of single members (dist_pack_names.cpp) ----
// A member that a function does not handle is a missing case: in developer
// mode it raises; otherwise it tells the user through an information box and
// gives the empty text. DistModelName has no missing case.
std::string DistModelName(TDistType t);
std::string DistCorrectionName(TDistType t);
std::string DistModelCitation(TDistType t);
std::string DistCorrectionCitation(TDistType t);

class TDistPack : public IPublishedProperties {
 public:
  static constexpr int32_t MaxDistTypes = 201;
  // Record version WriteToFile writes; ReadFromFile reads versions 1 and 2.
  static constexpr int32_t SessionRecordVersion = 2;
  // Longest genetic-code name a record holds.
  static constexpr int32_t MaxGeneticCodeLength = 1023;

  std::array<TDistType, MaxDistTypes> DistType{};  // gdNone at creation
  int32_t Where = 0;
  int32_t NoOfGammaCategories = 0;
  double GammaParameter = 0;
  double InaRValue = -1;  // fixed Ts/Tv ratio of the modified Nei-Gojobori method
  std::string GeneticCode;
  int32_t BootReps = 1000;
  int32_t RandSeed = 1;

  // ---- Flag set ----
  // Empties the flags; GammaParameter 0 and BootReps 1000; the seed, the
  // ratio, the categories and the code name stay.
  void Clear();
  // Adds t unless it is there already; true either way. Raises when all
  // slots are taken and t is new.
  bool AddType(TDistType t);
  // t is in any slot, free ones included (gdNone while a slot is free).
  bool DoesContain(TDistType t) const;
  // The first slot holding Old takes New (true); otherwise AddType(New) (false).
  bool Replace(TDistType Old, TDistType New);
  bool GetIsValid() const { return DistType[0] != gdNone; }
  void Unwind() { Where = 0; }
  // The slot at Where, advancing unless it is gdNone.
  TDistType GetNext();
  int32_t GetRandSeed() const { return RandSeed; }
  int32_t GetNoOfGammaCats() const { return NoOfGammaCategories; }
  void Assign(const TDistPack& Source) { *this = Source; }

  // ---- Building from option lines ----
  // Rebuilds the pack for Kind from caption=value lines. IsCodingData: the
  // active sequence data are protein-coding.
  void ConstructPack(TDistTreeDlgOption Kind, const TStringList& Options, bool IsCodingData);
  // Adds the flags one chosen text stands for; true when the text is one of
  // the method and component texts.
  bool AddTypeByStr(const std::string& Text, bool IsCodingData);
  // The first two steps of ConstructPack: the kind and scope, then the kind
  // of data and the model ("Substitutions Type", "Model/Method",
  // "Substitutions to Include"). The options dialog runs them alone to learn
  // what the chosen model can do before the other rows follow it.
  void AddOperationTypeAndScope(TDistTreeDlgOption Kind, const TStringList& Options, bool IsCodingData);
  void AddPrimaryModelType(const TStringList& Options, bool IsCodingData);

  // ---- Getters: the first contained member in the order of preference ----
  TDistType GetBasicAnalysisType() const;
  TDistType GetComputationType() const;
  TDistType GetDistModel() const;
  TDistType GetDistCorrection() const;
  TDistType GetDistComponent() const;
  TDistType GetSelectionTestType() const;
  TDistType GetVarType() const;
  bool GetIsComputeGamma() const { return DoesContain(gdGamma); }
  bool GetIsComputeInvar() const { return DoesContain(gdInvar); }
  bool GetComputeGammaAndInvarParameters() const { return GetIsComputeGamma() && GetIsComputeInvar(); }
  bool HasDifference() const;

  // ---- Capabilities (row enabling, launchers) ----
  bool CanCorrectForGammaRates() const;
  bool CanCorrectForOnlyGammaRates() const;
  bool CanCorrectForGammaRatesPlusInv(TDistTreeDlgOption Kind) const;
  bool CanCorrectForPatternHeterogeneity() const;
  bool HasOnlyPatternHeterogeneity() const;
  bool CanSeparateTsTv() const;
  bool IsNeiGojoboriType() const;
  bool NeedsFixedRValue() const { return DoesContain(gdIna); }
  bool CanComputeVar() const;
  bool CanComputeAnalyticalVar() const;

  // ---- Names (dist_pack_names.cpp) ----
  std::string GetAcronym() const;
  std::string GetNameWithoutDistComponent() const;
  std::string GetName() const;
  std::string GetSimpleName() const;
  std::string GetFullDescription() const;
  // Citation keys; "None" when there is none.
  std::string GetMethodCitation() const;
  std::string GetPatternAssumption() const;
  // GeneticCode, or "N/A" when empty.
  std::string GetGeneticCode() const;
  TStringList StateToStringList(const std::string& Comment) const;

  // ---- Published properties (pack_properties.cpp) ----
  std::string PublishedClassName() const override { return "TDistPack"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override;
  bool PublishesProperty(std::string_view Name) const override;
  std::vector<std::string> PublishedPropertyNames() const override;

  // ---- Tree-session record (dist_pack_session.cpp) ----
  // Raises EFileError for a code name above MaxGeneticCodeLength or a failed write.
  void WriteToFile(std::ostream& F) const;
  // Reads a record of version 1 or 2. A damaged or short record raises
  // EFileError ("Damaged session data: ...") and leaves the pack unchanged.
  void ReadFromFile(std::istream& F);

 private:
  TDistType FirstContained(std::initializer_list<TDistType> Members) const;
  bool ContainsAny(std::initializer_list<TDistType> Members) const;
  void AddExtendedModelInfo(const TStringList& Options);
  void AddDistAnalysisPrefs(const TStringList& Options);
};

}  // namespace zova
