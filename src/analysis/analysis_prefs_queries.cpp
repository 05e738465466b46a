// TAnalysisPrefs: what the descriptor tells the dialog before it is shown,
// and what the descriptor and launchers read back after OK: the chosen
// options by caption, the chosen-options text, the help context and the
// hand-over of the rows.

#include <fmt/format.h>

#include <random>

#include "analysis/analysis_pref_tables.h"
#include "analysis/analysis_prefs.h"
#include "analysis/process_pack.h"
#include "analysis/dist_pack.h"
#include "common/errors.h"
#include "common/genetic_codes.h"
#include "common/number_format.h"
#include "common/random.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"

namespace zova {

namespace {

// Setters record the data kind, site labels, taxa and an optional extra page as plain flags and
// lists, and the set-up later builds rows from some of them. After that, the queries look a row up
// by its caption and turn its text or typed value into a number, flag or code, with a fixed
// fallback when the row is absent. Captions and item texts are therefore keys: changing one in a
// row without changing it here silently selects the fallback. TransferSettings ends this life
// cycle by moving the rows out, so choices have to be read before it runs.
const TPickListAnalysisSetting* PickListRow(const TAnalysisSetting* Row) {
  return Row && Row->GetSettingType() == stPicklist ? static_cast<const TPickListAnalysisSetting*>(Row) : nullptr;
}

}  // namespace

// ---- Setters ----

void TAnalysisPrefs::SetIsNuc(bool Value) {
  // Nucleotide and amino acid are kept as opposites, so false here means amino acid. Coding
  // survives only while the data is nucleotide and is never switched on by this setter.
  FIsNuc = Value;
  FIsAmino = !Value;
  FIsCoding = FIsCoding && Value;
}

// The mirror of SetIsNuc: true also drops coding, since amino acid data cannot be coding
// nucleotides, while false turns nucleotide on and leaves coding as it was.
void TAnalysisPrefs::SetIsAmino(bool Value) {
  FIsAmino = Value;
  FIsNuc = !Value;
  if (Value) FIsCoding = false;
}

void TAnalysisPrefs::SetIsDist(bool Value) {
  FIsDist = Value;
  // Distance data clears all three sequence flags, which makes InitSettings skip the data subset
  // rows. Calling SetIsNuc or SetIsAmino afterwards would turn one sequence flag back on while
  // FIsDist stays true, so this call belongs last. False restores nothing.
  if (Value) {
    FIsNuc = false;
    FIsAmino = false;
    FIsCoding = false;
  }
}

void TAnalysisPrefs::SetHasSiteLabelTypes(bool Value) {
  FHasSiteLabelTypes = Value;
  // The boxes are emptied for either value, so this has to be called before the AddSiteLabelType
  // calls, not after them.
  FSiteLabelBoxes.clear();
}

void TAnalysisPrefs::AddSiteLabelType(char Ch) { FSiteLabelBoxes.push_back({Ch, true}); }

// Changes the first box with this label and ignores a label that has no box. AddSiteLabelType does
// not check for duplicates, and GetIsSiteLabelTypeUsed also stops at the first match, so the two
// agree.
void TAnalysisPrefs::SetIsSiteLabelTypeUsed(char Ch, bool Value) {
  for (TSiteLabelBox& Box : FSiteLabelBoxes) {
    if (Box.Label == Ch) {
      Box.Checked = Value;
      return;
    }
  }
}

void TAnalysisPrefs::SetTaxaList(const TStringList& List) {
  FTaxaList.Clear();
  // In prototyper mode the list stays empty, whatever was passed in.
  if (IsPrototyper) return;
  for (int32_t i = 0; i < List.Count(); ++i) {
    const std::string& Line = List[i];
    // Lines are split at the first equals sign, so "Human=Primate" becomes "Human {Primate}",
    // "Human=" becomes "Human" and "a=b=c" becomes "a {b=c}". A line without the sign is kept
    // unchanged.
    const std::size_t Eq = Line.find('=');
    if (Eq == std::string::npos) {
      FTaxaList.Add(Line);
      continue;
    }
    const std::string Name = Line.substr(0, Eq);
    const std::string Value = Line.substr(Eq + 1);
    FTaxaList.Add(Value.empty() ? Name : Name + " {" + Value + "}");
  }
}

// The dialog takes ownership of the frame and destroys a previous one. While a frame is set,
// OkBtnClick asks it to validate before anything else.
void TAnalysisPrefs::AddAppOptions(std::unique_ptr<IAppOptionsFrame> Frame, const std::string& Caption) {
  FAppOptionsFrame = std::move(Frame);
  FAppOptionsCaption = Caption;
}

void TAnalysisPrefs::ClearAppOptions() {
  FAppOptionsFrame.reset();
  FAppOptionsCaption.clear();
}

// ---- Queries ----

int32_t TAnalysisPrefs::GetNumThreadsToUse() const {
  const TAnalysisSetting* Row = CurrentOption("Number of Threads");
  if (!Row) return 1;
  const std::string V = Row->GetStringValue();
  // These texts mean that no thread count applies. They are caught before the conversion, which
  // expects a number, and give one thread, like a missing row.
  if (V == NotApplicableStr || V == SingleMLAnalysisStr || Trim(V).empty()) return 1;
  return StrToInt(V);
}

int32_t TAnalysisPrefs::GetInitialTreeMethod() const {
  // 4 is the answer both for a missing row and for any text not matched below, so a new item in
  // the pick list needs its own line here or it is taken for 4.
  if (!HasSetting("Initial Tree for ML")) return 4;
  const std::string V = Trim(CurrentOptionStr("Initial Tree for ML"));
  if (V == "Make initial tree automatically (Neighbor Joining)") return 0;
  if (V == "Make initial tree automatically (BioNJ)") return 1;
  if (V == "Make initial tree automatically (Maximum Parsimony)") return 3;
  if (V == "Use tree from file") return 5;
  if (V == "Make multiple initial trees automatically (Maximum Parsimony)") return 6;
  return 4;
}

TClockLevel TAnalysisPrefs::GetClockLevel() const {
  // The row goes by either of two captions; the second is tried only when the first is absent.
  const TAnalysisSetting* Row = CurrentOption("Clock Stringency");
  if (!Row) Row = CurrentOption("Clock Stringency Type");
  if (!Row) return clUnknown;
  return ClockLevelOfText(Row->GetStringValue());
}

TClockType TAnalysisPrefs::GetClockTestType() const {
  const TAnalysisSetting* Row = CurrentOption("Clock Type");
  if (!Row) return ctUnknown;
  const std::string V = Row->GetStringValue();
  if (V == "Global clocks") return ctGlobal;
  if (V.empty()) return ctLocal;
  return ctUnknown;
}

int32_t TAnalysisPrefs::GetClockType() const {
  const TAnalysisSetting* Row = nullptr;
  // The first caption that has a row wins, in this order. No row gives -1, "Global clocks" gives
  // 0, and any other text is numbered by ClockStringencyLevel.
  for (const char* Name : {"Clock Type", "Clock Stringency", "Clock Stringency Type"})
    if (!Row) Row = CurrentOption(Name);
  if (!Row) return -1;
  const std::string V = Row->GetStringValue();
  if (V == "Global clocks") return 0;
  return ClockStringencyLevel(V);
}

long double TAnalysisPrefs::GetMaxRateRatio() const {
  long double v = 0;
  // Text that is not a number raises an error, so a bad entry is not mistaken for a ratio of 0.
  if (!TryStrToFloat(CurrentOptionStr("Max Relative Rate Ratio"), v))
    throw EZovaError("Invalid value for Max Relative Rate Ratio. Must be a numeric value");
  return v;
}

long double TAnalysisPrefs::GetMLSearchFilter() const {
  // -1 means that the row is absent, which differs from the choice "None": that one gives a value
  // just above 1. Among the real filters a stronger one gives a smaller number, from 0.9 for weak
  // to 0.5 for strong.
  if (!HasSetting("Branch Swap Filter")) return -1;
  const std::string V = CurrentOptionStr("Branch Swap Filter");
  if (V == "None") return 1.000000000001L;
  if (V == "Strong") return 0.5L;
  if (V == "Moderate") return 0.7L;
  if (V == "Weak") return 0.9L;
  throw EZovaError("Invalid Branch length filter selected");
}

bool TAnalysisPrefs::GetIsCompleteDeletion() const { return IsCurrentSetting("Gaps/Missing Data", "Complete deletion"); }
bool TAnalysisPrefs::GetIsPartialDeletion() const { return IsCurrentSetting("Gaps/Missing Data", "Partial deletion"); }
bool TAnalysisPrefs::GetIsPairwiseDeletion() const { return IsCurrentSetting("Gaps/Missing Data", "Pairwise deletion"); }

int32_t TAnalysisPrefs::GetSiteCoverage() const {
  // The cutoff counts only under partial deletion. For other treatments the result is -1, even if
  // the row still holds a percentage.
  if (!GetIsPartialDeletion()) return -1;
  return StrToIntWithInvalid(CurrentOptionStr("Site Coverage Cutoff (%)"), -1);
}

TIncludeCodonPos TAnalysisPrefs::GetIncludeCodonPos() const {
  TIncludeCodonPos Positions;
  if (!HasSetting("Select Codon Positions")) return Positions;
  // The order has to match FCodonPositions.Checked, because the index links the two: with only
  // Checked[0] and Checked[2] set, the result holds zov1stSite and zov3rdSite. Without the row the
  // set is empty, whatever is checked.
  const icsSetType Members[] = {zov1stSite, zov2ndSite, zov3rdSite, zovNoncoding};
  for (size_t i = 0; i < 4; ++i)
    if (FCodonPositions.Checked[i]) Positions.Include(Members[i]);
  return Positions;
}

bool TAnalysisPrefs::GetIsRecodeBases() const {
  if (!HasSetting("Recode Bases")) return false;
  const std::string V = CurrentOptionStr("Recode Bases");
  return V != "None" && V != NotApplicableStr;
}

std::string TAnalysisPrefs::GetRecodeScheme() const {
  // Callers get an empty string, not "None", when bases are not recoded.
  return GetIsRecodeBases() ? CurrentOptionStr("Recode Bases") : std::string();
}

bool TAnalysisPrefs::GetIsIncOnlyLabelledSites() const {
  return HasSetting("Labels to Include") && IsCurrentSetting("Labelled Sites", "Sites with Selected Labels");
}

bool TAnalysisPrefs::GetIsIncOnlyUnlabelledSites() const {
  return HasSetting("Labels to Include") && IsCurrentSetting("Labelled Sites", "Unlabelled Sites");
}

bool TAnalysisPrefs::GetIsSiteLabelTypeUsed(char Ch) const {
  for (const TSiteLabelBox& Box : FSiteLabelBoxes)
    if (Box.Label == Ch) return Box.Checked;
  return false;
}

bool TAnalysisPrefs::GetIsBootstrapSubsampling() const {
  return IsCurrentSetting("Test of Phylogeny", "Little Bootstraps (fast)");
}

bool TAnalysisPrefs::GetIsComputeVar() const {
  // When both rows exist, the phylogeny test decides alone and the variance method is not looked
  // at. With neither row no variance is computed.
  if (HasSetting("Test of Phylogeny")) return !IsCurrentSetting("Test of Phylogeny", "None");
  if (HasSetting("Variance Estimation Method")) return !IsCurrentSetting("Variance Estimation Method", "None");
  return false;
}

bool TAnalysisPrefs::GetIsAnalyticalVar() const {
  return IsCurrentSetting("Variance Estimation Method", "Analytical method");
}

int32_t TAnalysisPrefs::GetBootVarReps() const {
  const TAnalysisSetting* Row = CurrentOption("Bootstrap Replicates");
  // The type check guards the cast below. A row that BootstrapStep has turned off counts as 0
  // replicates even though it still holds a number, unlike GetReliabilityTestReps, which converts
  // the text without asking whether the row applies.
  if (!Row || !Row->GetIsApplicable() || Row->GetSettingType() != stInteger) return 0;
  return static_cast<const TIntegerAnalysisSetting*>(Row)->GetValue();
}

int32_t TAnalysisPrefs::GetReliabilityTestReps() const { return StrToInt(CurrentOptionStr("Bootstrap Replicates")); }

int32_t TAnalysisPrefs::GetBootVarRandSeed() const {
  // Both ends are included, so the seed runs from 0 to 9999. Each call draws a new number, so a
  // caller that needs the same seed twice has to keep it.
  return std::uniform_int_distribution<int32_t>(0, 9999)(GeneralRandom());
}

bool TAnalysisPrefs::VelocronLSShouldDisableBootstrapReps() const {
  return IsDeveloper && (FOperation == dtdoVelocronLS || FOperation == dtdoVcdtLS) &&
         CurrentOptionIsInArray("Variance Estimation Method", {"None", "Rates", "Sampling", "Rates and Sampling"});
}

double TAnalysisPrefs::GetMaxPercentSnvDiffForIdentSeqs() const {
  double v = 0;
  if (!TryStrToFloat(CurrentOptionStr("% SNVs for Identical sequences"), v))
    throw EZovaError("failed to retrieve MaxPercentSnvDiffForIdentSeqs value");
  return v;
}

std::string TAnalysisPrefs::SelectedGeneticCode() const {
  // Returns the code table itself, not its name. A missing row gives an empty string and a row
  // that does not apply gives NotApplicableStr; a name found in no default table raises, which
  // GenerateZaoFile catches.
  const TAnalysisSetting* Row = CurrentOption("Genetic Code Table");
  if (!Row) return {};
  if (!Row->GetIsApplicable()) return NotApplicableStr;
  const std::string Name = Row->GetStringValue();
  for (int32_t i = 0; i < GetNoOfDefaultCodeTables(); ++i)
    if (SameText(GetDefaultCodeTableName(i), Name)) return GetDefaultCodeTable(i);
  throw EZovaError("Code Table : " + Name + " was not found.");
}

std::string TAnalysisPrefs::SubstitutionTypeStr() const { return LowerCase(SubstitutionTypeString()); }

std::string TAnalysisPrefs::SubstitutionTypeString() const { return CurrentOptionStr("Substitutions Type"); }

void TAnalysisPrefs::GetThreeTaxa(int32_t& A, int32_t& B, int32_t& C) const {
  int32_t* Out[] = {&A, &B, &C};
  const char* Names[] = {"Taxon A", "Taxon B", "Outgroup"};
  for (size_t i = 0; i < 3; ++i) {
    // The results are positions in the pick lists, not names. They are stored as they are found,
    // so the caller's variables may already have changed when an error is raised.
    const TPickListAnalysisSetting* Row = PickListRow(CurrentOption(Names[i]));
    if (!Row) throw EZovaError(std::string("missing ") + Names[i]);
    *Out[i] = Row->GetItemIndex();
  }
  // Any shared position is refused: 0, 3 and 3 fail because B equals C.
  if (A == B || B == C || A == C)
    throw EZovaError("The three selected taxa (A, B, and Outgroup) are not unique. Please ensure they are unique.");
}

std::string TAnalysisPrefs::GetPickListSettingValue(const std::string& Name) const {
  // PickListRow accepts a missing row and answers null for it, and also for a multiple-choice row,
  // so both give an empty string.
  const TPickListAnalysisSetting* Row = PickListRow(CurrentOption(Name));
  return Row ? Row->GetValue() : std::string();
}

int32_t TAnalysisPrefs::GetIntegerSettingValue(const std::string& Name) const {
  const TAnalysisSetting* Row = CurrentOption(Name);
  // -1 stands for a missing row or one of another type, so a row that really holds -1 cannot be
  // told apart from it. GetFloatSettingValue follows the same rule.
  if (!Row || Row->GetSettingType() != stInteger) return -1;
  return static_cast<const TIntegerAnalysisSetting*>(Row)->GetValue();
}

double TAnalysisPrefs::GetFloatSettingValue(const std::string& Name) const {
  const TAnalysisSetting* Row = CurrentOption(Name);
  if (!Row || Row->GetSettingType() != stFloat) return -1;
  return static_cast<const TFloatAnalysisSetting*>(Row)->GetValue();
}

std::string TAnalysisPrefs::GetStringSettingValue(const std::string& Name) const {
  const TAnalysisSetting* Row = CurrentOption(Name);
  if (!Row || Row->GetSettingType() != stString) return {};
  return Row->GetStringValue();
}

bool TAnalysisPrefs::GetBooleanPickListSetting(const std::string& Name) const {
  const TPickListAnalysisSetting* Row = PickListRow(CurrentOption(Name));
  if (!Row) return false;
  // Case does not matter, so "Yes" and "TRUE" both count as true. A missing row is false, but a
  // row with any other text, even empty, raises an error.
  const std::string V = LowerCase(Row->GetValue());
  if (V == "yes" || V == "true") return true;
  if (V == "no" || V == "false") return false;
  throw EZovaError("invalid boolean pick list setting: \"" + V + "\"");
}

std::string TAnalysisPrefs::GetPickList(const std::string& Name) const {
  if (Name == "Scope") return PickListItems(FHasGps ? "SelWithGpPickList" : "SelWithNoGpPickList");
  if (Name == "Test Hypothesis (HA: alternative)") return PickListItems("SelTestHypoPickList");
  return {};
}

int32_t TAnalysisPrefs::GetLongestNameLength() const {
  std::size_t Longest = 0;
  // Measured over the shown rows, so UpdateCurrentEnabledOptions must have run since the last
  // change; with no shown rows the length is 0.
  for (const TAnalysisSetting* Row : FCurrentEnabledOptions)
    if (Row->GetIsApplicable()) Longest = std::max(Longest, Row->GetDisplayName().size());
  return static_cast<int32_t>(Longest);
}

TStringList TAnalysisPrefs::GetChosenOptionStrings() const {
  const int32_t Width = GetLongestNameLength();
  TStringList Lines;
  Lines.Add("Analysis ====================");
  // The lines come from all applicable rows, hidden ones included, while the width was measured on
  // the shown ones. A longest shown name of 24 characters gives a width of 34.
  for (const auto& Row : FCurrentOptions)
    if (Row->GetIsApplicable()) Lines.Add("  " + Row->GetPrettyString(Width + 10));
  return Lines;
}

void TAnalysisPrefs::TransferSettings(std::vector<std::unique_ptr<TAnalysisSetting>>& List) {
  // Neither side may keep a pointer into the other: the shown rows go with
  // the rows, and the rows stop following the dialog's remembered choices.
  FCurrentEnabledOptions.clear();
  for (auto& Row : FCurrentOptions) {
    if (Row->GetSettingType() == stPicklist || Row->GetSettingType() == stMultiPickList)
      static_cast<TPickListAnalysisSetting*>(Row.get())->SetValueSetting(nullptr);
    // Rows are appended, so whatever the caller's list already held stays in front. The move
    // leaves a null pointer behind in FCurrentOptions.
    List.push_back(std::move(Row));
  }
  // The emptied pointers have to go, because the loops over FCurrentOptions use each row without a
  // null check.
  FCurrentOptions.clear();
}

void TAnalysisPrefs::UpdatePickListValue(const TPickListAnalysisSetting& Setting) {
  // Copies the row's value into the remembered choice filed under its pick-list name; a name that
  // is not remembered is ignored.
  if (TAnalysisSetting* Entry = FPreviousOptions.Find(Setting.GetPickListName()))
    Entry->SetValueFromStr(Setting.GetValue());
}

void TAnalysisPrefs::UpdatePickListValues() {
  for (const auto& Entry : FPreviousOptions.Items())
    if (const TPickListAnalysisSetting* PickList = PickListRow(Entry.get())) UpdatePickListValue(*PickList);
}

void TAnalysisPrefs::SetIsIncOnlyLabelledSites(bool /*Value*/) {
  if (TAnalysisSetting* Row = CurrentOption("Labels to Include")) Row->SetValueFromStr("Sites with Selected Labels");
}

void TAnalysisPrefs::SetIsIncOnlyUnlabelledSites(bool /*Value*/) {
  if (TAnalysisSetting* Row = CurrentOption("Labels to Include")) Row->SetValueFromStr("Unlabelled Sites");
}

void TAnalysisPrefs::AssignHelpContexts() {
  FHelpContext = AnalysisPrefsHelpContext(FOperation);
  // The context stays the table's; the help opens the kind's own section,
  // on a page of its own when the context's page is not about the kind.
  const std::string page = AnalysisPrefsHelpPage(FOperation);
  FHelpKeyword = page.empty() ? Trim(MapHelpContextToKeyword(FHelpContext)) : page;
  // The keyword is assigned afresh above, so repeated set-ups do not pile up sections. Page "p"
  // with section "s" gives "p#s", and an empty section adds no "#".
  if (const std::string section = AnalysisPrefsHelpSection(FOperation); !section.empty()) FHelpKeyword += "#" + section;
}

}  // namespace zova
