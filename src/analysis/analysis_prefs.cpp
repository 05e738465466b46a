// TAnalysisPrefs: construction, the row operations, the remembered rows and
// the defaults of the rows.

#include "analysis/analysis_prefs.h"

#include <fmt/format.h>

#include <algorithm>

#include "analysis/analysis_host.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/file_utils.h"
#include "common/private_folder.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"

namespace zova {

namespace {

// The caption of the user's tree file, and the remembered entry that holds
// the tree file last chosen for each of the latest data files.
constexpr char UserTreeFileRow[] = "User Tree File";
// Key of one remembered text row that holds lines of data file, tab, tree file.
// RememberUserTreeFile writes it and RememberedUserTreeFile reads it, so both must keep to the
// same line layout.
constexpr char UserTreeFilesOfData[] = "User Tree Files of Data";
constexpr int32_t MaxDataWithRememberedTrees = 20;

// The captions that never take a remembered value.
constexpr std::string_view BarredCaptions[] = {"Max No. of Sites Per Sample", "Focal Sequence"};

// The type tag is tested before the static_cast, so a null pointer or a row of another type gives
// null and callers need only one check.
TPickListAnalysisSetting* AsPickList(TAnalysisSetting* Setting) {
  return Setting && Setting->GetSettingType() == stPicklist ? static_cast<TPickListAnalysisSetting*>(Setting) : nullptr;
}

}  // namespace

// The packs exist before the remembered rows are loaded. The file name is settled first as well,
// because loading and the later SaveSettingsToFile both use FSettingsFile.
TAnalysisPrefs::TAnalysisPrefs(std::string SettingsFile)
    : FSettingsFile(std::move(SettingsFile)),
      FDistPack(std::make_unique<TDistPack>()),
      FTreePack(std::make_unique<TTreePack>()) {
  if (FSettingsFile.empty()) FSettingsFile = AnalysisSettingsFileName();
  LoadSettingsFromFile();
}

TAnalysisPrefs::~TAnalysisPrefs() { FreeOptions(); }

// ---- Rows ----

void TAnalysisPrefs::AddStringSetting(const std::string& Name, const std::string& Value, bool IsReadOnly,
                                      bool IsApplicable, const std::string& Hint) {
  // Value is only the starting text. An editable row whose caption has a remembered text row takes
  // that row's values instead, while read-only rows and "Statistical Method" keep what the caller
  // passed. AddRow then remembers the result.
  auto Row = std::make_unique<TStringAnalysisSetting>(GetIndentLevelForName(Name));
  Row->SetName(Name);
  Row->SetStringValue(Value);
  Row->SetIsReadOnly(IsReadOnly);
  Row->SetIsApplicable(IsApplicable);
  TAnalysisSetting* Prev = PreviousOption(Name);
  if (Prev && !IsReadOnly && Name != "Statistical Method" && Prev->GetSettingType() == stString) {
    Row->AssignValues(static_cast<const TStringAnalysisSetting&>(*Prev));
    // The file typed in this dialog wins; without one the file last chosen
    // for these data (another data set's file would not fit them).
    if (Name == UserTreeFileRow)
      Row->SetStringValue(FNoWizardTreeFile        ? std::string(NotApplicableStr)
                          : !FTreeFileText.empty() ? FTreeFileText
                                                   : RememberedUserTreeFile());
  }
  // Set after AssignValues, so the caller's hint stands whatever the remembered row carried. The
  // integer and float rows follow the same order.
  Row->SetDescription(Hint);
  AddRow(std::move(Row));
}

// Limits come first, then one source for the value: the remembered integer row, else the default
// table. Without either, the row keeps the value it was constructed with.
TIntegerAnalysisSetting* TAnalysisPrefs::AddIntegerSetting(const std::string& Name, bool IsReadOnly, bool IsApplicable,
                                                           const std::string& Hint) {
  auto Row = std::make_unique<TIntegerAnalysisSetting>(GetIndentLevelForName(Name));
  Row->SetName(Name);
  Row->SetState(IsReadOnly, IsApplicable);
  const TSpinLimits Limits = SpinLimits(Name);
  Row->SetMin(static_cast<int32_t>(Limits.Min));
  // Limits are doubles, and converting one beyond the int32_t range is undefined, so the maximum
  // is capped first: a limit of 1e10 becomes 2147483647.
  Row->SetMax(static_cast<int32_t>(std::min(Limits.Max, 2147483647.0)));
  Row->SetIncrement(static_cast<int32_t>(Limits.Increment));
  // A barred caption goes straight to its default. "Max No. of Sites Per Sample" thus follows the
  // present FNumSites instead of a number kept from other data.
  if (IsBlacklistedFromUsingPrevOp(Name)) {
    if (HasDefaultOption(Name)) Row->SetValueFromStr(GetDefaultOptions(Name));
  } else if (auto* Prev = static_cast<TIntegerAnalysisSetting*>(PreviousOption(Name, stInteger))) {
    Row->AssignValues(*Prev);
  } else if (HasDefaultOption(Name)) {
    Row->SetValueFromStr(GetDefaultOptions(Name));
  }
  Row->SetDescription(Hint);
  // Taken before the move empties Row. The object itself stays where it is on the heap, so the
  // pointer holds until the row is removed, replaced or handed over.
  TIntegerAnalysisSetting* Result = Row.get();
  AddRow(std::move(Row));
  // The subsampling panels keep their own copy of the number, so it is seeded here from the
  // finished row: panel 0 for "Subsamples", panel 1 for "Replicates/subsample" and, in
  // AddFloatSetting, panel 2 for "Subsample size (%)".
  if (Name == "Subsamples") FSubsamplingPanels[0].Value = Result->GetValue();
  if (Name == "Replicates/subsample") FSubsamplingPanels[1].Value = Result->GetValue();
  return Result;
}

TFloatAnalysisSetting* TAnalysisPrefs::AddFloatSetting(const std::string& Name, bool IsReadOnly, bool IsApplicable,
                                                       const std::string& Hint) {
  auto Row = std::make_unique<TFloatAnalysisSetting>(GetIndentLevelForName(Name));
  Row->SetName(Name);
  Row->SetState(IsReadOnly, IsApplicable);
  const TSpinLimits Limits = SpinLimits(Name);
  // Unlike the integer rows, the default is written first and a remembered float row then
  // overrides it. A row that is no spin row gets neither limits nor a default here. With 20000
  // sites, "Subsample size (%)" starts at 10.0 unless a value is remembered.
  if (Limits.IsSpinRow) {
    Row->SetMin(Limits.Min);
    Row->SetMax(Limits.Max);
    Row->SetIncrement(Limits.Increment);
    if (HasDefaultOption(Name))
      Row->SetValueFromStr(GetDefaultOptions(Name));
    else
      Row->SetFloatValue(Limits.Min);
  }
  if (auto* Prev = static_cast<TFloatAnalysisSetting*>(PreviousOption(Name, stFloat))) Row->AssignValues(*Prev);
  Row->SetDescription(Hint);
  TFloatAnalysisSetting* Result = Row.get();
  AddRow(std::move(Row));
  if (Name == "Subsample size (%)") FSubsamplingPanels[2].Value = Result->GetValue();
  return Result;
}

// The choice is remembered twice: in the row's own copy under its caption, and in a value record
// under PickListName. Rows that use the same list name therefore share one choice. A barred
// caption or an empty list name gets no record.
void TAnalysisPrefs::AddPickListSetting(const std::string& Name, const std::string& PickList,
                                        const std::string& PickListName, const std::string& Hint) {
  size_t Position = 0;
  DetachRow(Name, Position);  // freed here: a pick-list row replaces any row of its caption
  auto Row = std::make_unique<TPickListAnalysisSetting>(GetIndentLevelForName(Name), PickListName);
  Row->SetName(Name);
  Row->SetPickList(PickList);
  if (!PickListName.empty() && !IsBlacklistedFromUsingPrevOp(Name))
    Row->SetValueSetting(&EnsureValueRecord(PickListName, Row->GetDefaultValue(), Row->GetIndentLevel()));
  // The remembered row of this caption may carry another list, so it goes before AddRow stores the
  // new one. The earlier choice is not lost with it, since it is read from the value record kept
  // under the list name.
  RemoveRemembered(Name);
  TPickListValueSetting* Record = Row->GetValueSetting();
  // Both candidates are tested against the list because it can differ from the one the choice was
  // made in. The record comes first, then the default table; if neither is an item, the row keeps
  // the value it had after SetPickList.
  if (Record && Row->HasValue(Record->StoredValueString())) {
    Row->SetStringValue(Record->StoredValueString());
  } else if (HasDefaultOption(Name, PickListName) && Row->HasValue(GetDefaultOptions(Name, PickListName))) {
    Row->SetStringValue(GetDefaultOptions(Name, PickListName));
  }
  Row->SetDescription(Hint);
  AddRow(std::move(Row));
}

void TAnalysisPrefs::AddNamedPickList(const std::string& Name, const std::string& PickListName,
                                      const std::string& Hint) {
  AddPickListSetting(Name, PickListItems(PickListName), PickListName, Hint);
}

void TAnalysisPrefs::AddHeaderRow(const std::string& Name) { AddStringSetting(Name, HeaderRowValue, true, true); }

// Setting must not be null. Duplicates are not looked for: a second row of a caption is simply
// appended, and CurrentOption, HasSetting and DetachRow then see only the first.
void TAnalysisPrefs::AddRow(std::unique_ptr<TAnalysisSetting> Setting) {
  StoreOption(*Setting);
  FCurrentOptions.push_back(std::move(Setting));
}

// Takes the first row of the caption out and passes its ownership to the caller. Position is the
// slot it left, so a replacement can go to the same place: detaching B from A, B, C gives 1.
// Without a match it is the row count, which as an insert position means the end.
std::unique_ptr<TAnalysisSetting> TAnalysisPrefs::DetachRow(const std::string& Name, size_t& Position) {
  for (size_t i = 0; i < FCurrentOptions.size(); ++i) {
    if (FCurrentOptions[i]->GetName() != Name) continue;
    std::unique_ptr<TAnalysisSetting> Row = std::move(FCurrentOptions[i]);
    FCurrentOptions.erase(FCurrentOptions.begin() + static_cast<std::ptrdiff_t>(i));
    // The shown rows are plain pointers into the current rows, so the entry must go too, or it
    // would dangle once the caller frees the row.
    std::erase(FCurrentEnabledOptions, Row.get());
    Position = i;
    return Row;
  }
  Position = FCurrentOptions.size();
  return nullptr;
}

// Pick-list rows accept only an item of their list or "Not Applicable"; rows of other types pass
// the text on to their own conversion.
void TAnalysisPrefs::SetRowValue(TAnalysisSetting& Row, const std::string& Value) {
  if (auto* PickList = AsPickList(&Row)) {
    // A choice that is not an item leaves the row as it is.
    if (Value == NotApplicableStr || PickList->HasValue(Value)) PickList->SetValueFromStr(Value);
    return;
  }
  Row.SetValueFromStr(Value);
}

void TAnalysisPrefs::UpdateRow(const std::string& Name, const std::string& Value, const std::string& PickListName) {
  TAnalysisSetting* Row = CurrentOption(Name);
  if (!Row) return;
  // Stored before the change, so the remembered copy holds the value from before it. A row
  // switched to "Not Applicable" can thus get its last choice back through TakeRemembered. The new
  // value reaches that copy only with a later StoreOption.
  StoreOption(*Row);
  if (Trim(PickListName).empty()) {
    SetRowValue(*Row, Value);
  } else if (auto* PickList = AsPickList(Row)) {
    PickList->SetPickList(Value);
  }
}

// Works in two ways: a pick-list row gets the new list and keeps its object, while a row of
// another type is replaced by a new pick-list row in the same slot. Pointers to the row held by
// callers survive only the first way.
void TAnalysisPrefs::UpdatePickList(const std::string& Name, const std::string& PickList,
                                    const std::string& PickListName) {
  TAnalysisSetting* Found = CurrentOption(Name);
  if (!Found) return;
  TPickListAnalysisSetting* Row = AsPickList(Found);
  if (Row) {
    Row->SetPickList(PickList);
    Row->SetPickListName(PickListName);
    TAnalysisSetting* Remembered = FPreviousOptions.Find(Name);
    // A remembered text row holds no choice from a list. The pick-list row takes its place as it
    // stands, and neither the value record nor the default table is consulted for a new value.
    if (Remembered && Remembered->GetSettingType() == stString) {
      StoreOption(*Row);
      RelinkValueRecords();
      return;
    }
    // The new list starts from the choice remembered under its name, else from the default table.
    if (TPickListValueSetting* Record = FindValueRecord(PickListName);
        Record && Row->HasValue(Record->StoredValueString())) {
      // The row may still be linked to the record of its former list name, so the link is cut
      // before the value is set. The new link is made at the end of the method.
      Row->SetValueSetting(nullptr);
      Row->SetStringValue(Record->StoredValueString());
    } else if (HasDefaultOption(Name, PickListName) && Row->HasValue(GetDefaultOptions(Name, PickListName))) {
      Row->SetValueSetting(nullptr);
      Row->SetStringValue(GetDefaultOptions(Name, PickListName));
    }
    StoreOption(*Row);
    // EnsureValueRecord leaves an existing record untouched, so the old one is removed first; the
    // new record then starts with the row's present value.
    RemoveRemembered(PickListName);
    EnsureValueRecord(PickListName, Row->GetValue(), Row->GetIndentLevel());
  } else {
    size_t Position = 0;
    // Old cannot be null, as CurrentOption has just found this caption. It is kept until the end
    // of the branch because its description is copied to the new row.
    std::unique_ptr<TAnalysisSetting> Old = DetachRow(Name, Position);
    auto New = std::make_unique<TPickListAnalysisSetting>(GetIndentLevelForName(Name), PickListName);
    New->SetName(Name);
    New->SetPickList(PickList);
    New->SetDescription(Old->GetDescription());
    Row = New.get();
    // The new row goes into the old slot, so the display order stays. DetachRow has dropped the
    // old row from the shown rows and the new one is not entered there, so it appears only after
    // UpdateCurrentEnabledOptions.
    FCurrentOptions.insert(FCurrentOptions.begin() + static_cast<std::ptrdiff_t>(Position), std::move(New));
    StoreOption(*Row);
    // Here the new row's value replaces the recorded choice, whereas a row that already was a pick
    // list takes its value from the record.
    if (TPickListValueSetting* Record = FindValueRecord(PickListName))
      Record->SetStringValue(Row->GetValue());
    else
      EnsureValueRecord(PickListName, Row->GetValue(), Row->GetIndentLevel());
  }
  Row->SetValueSetting(FindValueRecord(PickListName));
  UpdatePickListValue(*Row);
}

void TAnalysisPrefs::SetRowState(const std::string& Name, bool IsReadOnly, bool IsApplicable) {
  if (TAnalysisSetting* Row = CurrentOption(Name)) Row->SetState(IsReadOnly, IsApplicable);
}

bool TAnalysisPrefs::HasSetting(const std::string& Name) const { return CurrentOption(Name) != nullptr; }

bool TAnalysisPrefs::HasSetting(const std::string& Name, int32_t& Index) const {
  for (size_t i = 0; i < FCurrentOptions.size(); ++i) {
    if (FCurrentOptions[i]->GetName() == Name) {
      Index = static_cast<int32_t>(i);
      return true;
    }
  }
  Index = -1;
  return false;
}

TAnalysisSetting* TAnalysisPrefs::CurrentOption(const std::string& Name) const {
  for (const auto& Row : FCurrentOptions)
    if (Row->GetName() == Name) return Row.get();
  return nullptr;
}

// An empty text can mean a missing row or a row with an empty value; HasSetting tells them apart.
// IsCurrentSetting answers false for a missing row even when compared with an empty text.
std::string TAnalysisPrefs::CurrentOptionStr(const std::string& Name) const {
  const TAnalysisSetting* Row = CurrentOption(Name);
  return Row ? Row->GetStringValue() : std::string();
}

bool TAnalysisPrefs::IsCurrentSetting(const std::string& Name, const std::string& Value) const {
  const TAnalysisSetting* Row = CurrentOption(Name);
  return Row && Row->GetStringValue() == Value;
}

bool TAnalysisPrefs::CurrentOptionIsInArray(const std::string& Name,
                                            std::initializer_list<std::string_view> Values) const {
  const TAnalysisSetting* Row = CurrentOption(Name);
  if (!Row) return false;
  const std::string Value = Row->GetStringValue();
  return std::find(Values.begin(), Values.end(), Value) != Values.end();
}

std::string TAnalysisPrefs::TaxaNamesPickList() const {
  // Every name quoted, so that any name (commas, quotes, markup) is one item.
  std::string s;
  for (int32_t i = 0; i < FTaxaList.Count(); ++i) {
    if (i > 0) s += ",";
    s += QuotePickListItem(FTaxaList[i]);
  }
  return s;
}

// The plain pointers go before the rows they point to.
void TAnalysisPrefs::FreeCurrentOptions() {
  FCurrentEnabledOptions.clear();
  FCurrentOptions.clear();
}

void TAnalysisPrefs::FreePreviousOptions() {
  FPreviousOptions.Clear();
  // The value records have just been freed, so this resets the links of the current pick-list rows
  // to null.
  RelinkValueRecords();
}

void TAnalysisPrefs::FreeOptions() {
  FCurrentEnabledOptions.clear();
  FreeCurrentOptions();
  FreePreviousOptions();
}

// ---- Remembered rows ----

TPickListValueSetting* TAnalysisPrefs::FindValueRecord(const std::string& PickListName) const {
  // A list without a name has no record, so its row stays unlinked.
  if (PickListName.empty()) return nullptr;
  return static_cast<TPickListValueSetting*>(FPreviousOptions.Find(PickListName, stPickListValue));
}

// PickListName must not be empty: no record is found under an empty name, and the final look-up is
// dereferenced. Value and IndentLevel count only when the record is new.
TPickListValueSetting& TAnalysisPrefs::EnsureValueRecord(const std::string& PickListName, const std::string& Value,
                                                         int32_t IndentLevel) {
  if (TPickListValueSetting* Record = FindValueRecord(PickListName)) return *Record;
  TPickListValueSetting Record(IndentLevel);
  Record.SetName(PickListName);
  Record.SetStringValue(Value);
  if (FPreviousOptions.StoreOption(Record)) RelinkValueRecords();
  // The record is looked up again because the one built above is a local that ends with this call;
  // the reference must be to the stored entry.
  return *FindValueRecord(PickListName);
}

// Has to run after each change that can free or replace remembered entries, since the rows hold
// plain pointers to them. A row whose list name has no record gets null.
void TAnalysisPrefs::RelinkValueRecords() {
  for (const auto& Row : FCurrentOptions) {
    auto* PickList = AsPickList(Row.get());
    if (!PickList || IsBlacklistedFromUsingPrevOp(PickList->GetName())) continue;
    PickList->SetValueSetting(FindValueRecord(PickList->GetPickListName()));
  }
}

void TAnalysisPrefs::RemoveRemembered(const std::string& Name) {
  if (FPreviousOptions.Remove(Name)) RelinkValueRecords();
}

std::string TAnalysisPrefs::RememberedUserTreeFile() const {
  const TAnalysisSetting* Entry = FPreviousOptions.Find(UserTreeFilesOfData, stString);
  if (!Entry) return {};
  // The tab is part of the key, so that "a.dat" does not match a line for "a.dat2". Comparing
  // rfind from position 0 with 0 tests for a prefix.
  const std::string Key = FDataFileName + '\t';
  for (const std::string& Line : SplitOnSingleChar(Entry->StoredValueString(), '\n', true)) {
    if (Line.rfind(Key, 0) != 0) continue;
    const std::string File = Line.substr(Key.size());
    // The first line of the data file decides. When its tree file is gone or lies in a scratch
    // place the answer is empty, and no further line is tried.
    return RegularFileExists(File) && !IsInScratchPlace(File) ? File : std::string();
  }
  return {};
}

void TAnalysisPrefs::RememberUserTreeFile(const std::string& File) {
  if (Trim(File).empty() || File == NotApplicableStr || IsInScratchPlace(File)) return;
  // One line per data file, "<data file><tab><tree file>", the latest first.
  const std::string Key = FDataFileName + '\t';
  std::string Text = Key + File + '\n';
  // The new line already counts as one. With 20 lines for other data files, the first 19 are kept
  // and the last, the one chosen longest ago, drops out; the line for the same data file is
  // skipped, so it moves to the front.
  int32_t Kept = 1;
  if (const TAnalysisSetting* Entry = FPreviousOptions.Find(UserTreeFilesOfData, stString))
    for (const std::string& Line : SplitOnSingleChar(Entry->StoredValueString(), '\n', true))
      if (Kept < MaxDataWithRememberedTrees && Line.rfind(Key, 0) != 0) {
        Text += Line + '\n';
        ++Kept;
      }
  TStringAnalysisSetting Record(0);
  Record.Update(UserTreeFilesOfData, Text);
  if (FPreviousOptions.StoreOption(Record)) RelinkValueRecords();
}

// The common way into the remembered rows. A tree file is also noted for its data file, and a
// pick-list choice is also written to the value record of its list, where other rows of the same
// list find it.
void TAnalysisPrefs::StoreOption(const TAnalysisSetting& Setting) {
  if (Setting.GetName() == UserTreeFileRow) {
    // A scratch copy is not the user's: the settings never hold one.
    if (IsInScratchPlace(Setting.StoredValueString())) return;
    RememberUserTreeFile(Setting.StoredValueString());
  }
  if (FPreviousOptions.StoreOption(Setting)) RelinkValueRecords();
  // The record changes only when the value is an item of the list. A row showing "Not Applicable"
  // in a list without that item therefore leaves the last real choice in the record.
  if (Setting.GetSettingType() != stPicklist) return;
  const auto& PickList = static_cast<const TPickListAnalysisSetting&>(Setting);
  if (TPickListValueSetting* Record = FindValueRecord(PickList.GetPickListName());
      Record && PickList.HasValue(PickList.GetValue()))
    Record->SetStringValue(PickList.GetValue());
}

// Changes an existing entry only; an unknown caption is ignored and no entry is made. The value
// record of a pick list is not written from here.
void TAnalysisPrefs::StoreOption(const std::string& Name, const std::string& Value) {
  TAnalysisSetting* Entry = FPreviousOptions.Find(Name);
  if (Entry && !Entry->GetIsReadOnly()) Entry->SetValueFromStr(Value);
}

void TAnalysisPrefs::StoreAllOptions() {
  for (const auto& Row : FCurrentOptions) StoreOption(*Row);
}

bool TAnalysisPrefs::IsBlacklistedFromUsingPrevOp(std::string_view Name) {
  return std::find(std::begin(BarredCaptions), std::end(BarredCaptions), Name) != std::end(BarredCaptions);
}

// The result belongs to the remembered rows and is valid only until its entry is removed or
// replaced. A pick-list entry is first brought up to date from its value record, as the choice may
// have been changed through another caption with the same list; so this look-up can alter the
// entry.
TAnalysisSetting* TAnalysisPrefs::PreviousOption(const std::string& Name, TSettingType SettingType) {
  if (FPreviousOptions.Count() == 0 || IsBlacklistedFromUsingPrevOp(Name)) return nullptr;
  TAnalysisSetting* Entry = FPreviousOptions.Find(Name, SettingType);
  if (auto* PickList = AsPickList(Entry)) {
    const TPickListValueSetting* Record = FindValueRecord(PickList->GetPickListName());
    if (Record && PickList->HasValue(Record->StoredValueString()))
      PickList->SetStringValue(Record->StoredValueString());
  }
  return Entry;
}

// Unlike PreviousOption, this does not turn away the barred captions. A pick-list entry answers
// only through its value record: without one, or with a text that is not an item, the result is
// empty even if the entry has a value.
std::string TAnalysisPrefs::PreviousOptionStr(const std::string& Name) {
  for (const auto& Entry : FPreviousOptions.Items()) {
    if (Entry->GetName() != Name) continue;
    auto* PickList = AsPickList(Entry.get());
    if (!PickList) return Entry->StoredValueString();
    const TPickListValueSetting* Record = FindValueRecord(PickList->GetPickListName());
    if (Record && PickList->HasValue(Record->StoredValueString())) {
      PickList->SetStringValue(Record->StoredValueString());
      return PickList->StoredValueString();
    }
  }
  return {};
}

void TAnalysisPrefs::RemovePreviousOption(const std::string& Name) { RemoveRemembered(Name); }

// Nothing remembered counts as valid. An entry that is no pick list, or whose value is not in
// PickList, is forgotten and the answer is false, so a second call for the same caption gives
// true.
bool TAnalysisPrefs::CheckPreviousPickListOptionValid(const std::string& Name, const std::string& PickList) {
  TAnalysisSetting* Entry = PreviousOption(Name);
  if (!Entry) return true;
  if (auto* Remembered = AsPickList(Entry)) {
    // A throwaway row that parses the list text, so the test for an item follows the same rules as
    // in a real row.
    TPickListAnalysisSetting Probe(0);
    Probe.SetPickList(PickList);
    if (Probe.HasValue(Remembered->GetValue())) return true;
  }
  RemoveRemembered(Name);
  return false;
}

void TAnalysisPrefs::LoadSettingsFromFile() {
  FPreviousOptions.LoadSettingsFromFile(FSettingsFile);
  RelinkValueRecords();
}

void TAnalysisPrefs::SaveSettingsToFile() const { FPreviousOptions.SaveSettingsToFile(FSettingsFile); }

// ---- Defaults ----

std::string TAnalysisPrefs::GetDefaultOptions(const std::string& Name, const std::string& PickListName) const {
  struct TFixedDefault {
    std::string_view Caption;
    const char* Value;
  };
  static constexpr TFixedDefault Fixed[] = {
      {"Site Coverage Cutoff (%)", "95"},
      {"Gamma Parameter", "1"},
      {"No of Discrete Gamma Categories", "5"},
      {"Bootstrap Replicates", "500"},
      {"No. of Monte Carlo Replications", "500"},
      {"Fixed Transition/Transversion Ratio", "2"},
      {"ME Search Level", "1"},
      // Level 1 tries only the nearest regrafts and stops short of the
      // shortest trees the engine's own level reaches.
      {"MP Search level", "3"},
      {"No. of Initial Trees (random addition)", "10"},
      {"Max No. of Trees to Retain", "100"},
      {"Maximum Execution Time", "-1"},
      {"Sample Size Factor", "0.9"},
      {"Subsamples", "10"},
      {"Replicates/subsample", "20"},
      {"Target Precision", "2.5"},
      {"Verify Result", "No (faster)"},
      {"Skip Optimal Replicate Check", "No"},
      {"% SNVs for Identical sequences", "2"},
      {"No. of Initial Trees", "10"},
      {"AICc Threshold", "5"},
      {"BIC Threshold", "5"},
      {"Threshold", "5"},
  };
  for (const TFixedDefault& d : Fixed)
    if (d.Caption == Name) return d.Value;
  if (Name == "Max Relative Rate Ratio") return fmt::format("{:.0f}", 20.0);
  // Depends on the analysis kind, so SetOperation must come before the row is built. The two
  // site-based defaults below need SetNumSites in the same way.
  if (Name == "Number of Threads") return std::to_string(GetDefaultNoOfProcessors(FOperation));
  if (Name == "Max No. of Sites Per Sample") return std::to_string(FNumSites);
  // The share falls as the data grow, and each bound belongs to the larger share: 10000 sites give
  // 20.0, which is 2000 sites, while 10001 give 10.0, about 1000. The initial FNumSites of 1000
  // gives 50.0.
  if (Name == "Subsample size (%)") {
    if (FNumSites > 1000000) return "0.1";
    if (FNumSites > 100000) return "1.0";
    if (FNumSites > 10000) return "10.0";
    if (FNumSites > 5000) return "20.0";
    return "50.0";
  }
  if (Name == "Gaps/Missing Data") {
    if (PickListName == "CompPairwisePartialDelPickList") return "Pairwise deletion";
    if (PickListName == "CompAllPartialDelPickList") return "Use all sites";
    return {};
  }
  if (Name == "Model/Method") {
    static constexpr std::pair<std::string_view, const char*> Models[] = {
        {"DistNucPickList", "Maximum Composite Likelihood"},
        {"DistAminoPickList", "Poisson model"},
        {"MLNucPickList", "Tamura-Nei model"},
        {"DistSynNonsynPickList", "Nei-Gojobori method (Jukes-Cantor)"},
        {"DistFisherSelTestModelPickList", "Nei-Gojobori method (Proportion)"},
        {"MLAminoPickList", "Jones-Taylor-Thornton (JTT) model"},
    };
    for (const auto& [List, Value] : Models)
      if (List == PickListName) return Value;
    return {};
  }
  // This caption has a default for any list name, "Standard" if nothing else fits.
  // AddPickListSetting and UpdatePickList still check that it is an item before they use it.
  if (Name == "Approach") {
    if (PickListName == "opsModelSelectionApproachPickList") return "Pruvex (fast)";
    if (PickListName == "LittleBootUserTreePickList") return "Subsampling (fast)";
    return "Standard";
  }
  return {};
}

bool TAnalysisPrefs::HasDefaultOption(const std::string& Name, const std::string& PickListName) const {
  return !GetDefaultOptions(Name, PickListName).empty();
}

TSnTokenCode TAnalysisPrefs::EffectiveDataType() const {
  return FDataType != snNoToken ? FDataType : AnalysisHost().GetDataType();
}

TSpinLimitContext TAnalysisPrefs::SpinContext() const {
  TSpinLimitContext c;
  c.NumSites = FNumSites;
  c.Prototyper = IsPrototyper;
  c.Processors = GetNoOfProcessors();
  c.Kind = FOperation;
  // Read from the current rows, so it is empty until "MP Search Method" has been added. Limits
  // that depend on it are right only for rows added after that one.
  c.MPSearchMethod = CurrentOptionStr("MP Search Method");
  return c;
}

// Worked out anew on each call from the present rows and data. The limits stored in a row are
// those of the moment it was added and do not follow later changes by themselves.
TSpinLimits TAnalysisPrefs::SpinLimits(const std::string& Caption) const {
  return SpinLimitsFor(Caption, SpinContext());
}

}  // namespace zova
