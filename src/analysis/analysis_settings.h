#pragma once
// Typed analysis settings: one option of an analysis (a row of the
// analysis-options dialog, one remembered choice of that dialog, or one
// option of an outside program's option set). A setting carries its name
// (the caption, which is also its key in look-ups, option lines and option
// files), the value with what constrains it (range, increment, precision,
// pick list), flags deciding whether it is shown, editable and applicable,
// and the command-line flags under which an outside program receives it.
//
// Classes: integer, float, string; a pick-list value (a string remembered
// under a pick list's name); a pick list (one item of a list); a multi pick
// list (any checked items of a list). A pick list may link a value setting:
// one it was given (SetValueSetting, owned by the giver) or its own copy made
// by Assign (freed with the pick list), so every value setting has one owner.
//
// Pick-list text: items separated by commas; an item that itself holds a
// comma is written in double quotes, so such items survive every re-split.
//
// JSON (analysis_settings_json.cpp): GetJSON, LoadJSON, GetSettingFromJSON and
// the remembered-settings file. Not thread-safe; settings belong to one owner.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"

namespace zova {

enum TSettingType : uint8_t { stInteger, stFloat, stString, stPicklist, stPickListValue, stMultiPickList, stNone };
ZOVA_ENUM_COUNT(TSettingType, stNone);

// "stPicklist"; empty outside the enumeration.
std::string SettingTypeName(TSettingType t);
// False for a text that names no member.
bool TrySettingTypeFromName(const std::string& Name, TSettingType& t);

// The items of a pick-list text, and the text of items. Items that hold a
// comma or a double quote, start or end with a blank, or are empty, go in
// double quotes, a double quote inside as two; any item reads back as itself.
TStringList SplitPickList(const std::string& Text);
std::string JoinPickList(const TStringList& Items);
std::string QuotePickListItem(const std::string& Item);
// An item as the pick list shows it: control characters (taxon names may hold
// them) as their visible symbols, so that no line break or bell of a name
// reaches the list.
std::string PickListItemCaption(const std::string& Item);

// The value text of a setting that does not apply.
inline constexpr char NotApplicableStr[] = "Not Applicable";
// The value text of a thread-count row while another likelihood analysis runs.
inline constexpr char SingleMLAnalysisStr[] = "Multithreading restricted to single ML analysis";

class TAnalysisSetting {
 public:
  explicit TAnalysisSetting(int32_t AIndentLevel) : FIndentLevel(AIndentLevel) {}
  virtual ~TAnalysisSetting() = default;
  TAnalysisSetting(const TAnalysisSetting&) = delete;
  TAnalysisSetting& operator=(const TAnalysisSetting&) = delete;

  virtual std::string GetLongCmdFlag() const { return FLongCmdFlag; }
  virtual std::string GetShortCmdFlag() const { return FShortCmdFlag; }
  virtual std::string GetStringValue() const = 0;
  // A new setting of the same class holding the same value and state.
  virtual std::unique_ptr<TAnalysisSetting> GetClone() const = 0;
  // Takes a typed-in or stored value; false when the text is unusable.
  virtual bool SetValueFromStr(const std::string& AValue) = 0;
  virtual std::string StoredValueString() const = 0;
  virtual nlohmann::ordered_json GetJSON() const;
  // Fills the setting from its JSON text; raises on bad input, never answers false.
  virtual bool LoadJSON(const std::string& AJson);
  // The full copy (Assign) from a setting of the same class; raises
  // "invalid setting type" for another class.
  virtual void AssignSetting(const TAnalysisSetting& Source) = 0;

  // ---- Flags and names (each setter assigns only a different value) ----
  void SetIsReadOnly(bool Value) { FIsReadOnly = Value; }
  void SetIsChecked(bool Value) { FIsChecked = Value; }
  void SetIsOptional(bool Value) { FIsOptional = Value; }
  void SetIsAdaptive(bool Value) { FIsAdaptive = Value; }
  void SetIsAdvancedSetting(bool Value) { FIsAdvancedSetting = Value; }
  void SetIsVisible(bool Value) { FIsVisible = Value; }
  void SetIsApplicable(bool Value) { FIsApplicable = Value; }
  void SetSettingType(TSettingType Value) { FSettingType = Value; }
  void SetDescription(const std::string& Value) { FDescription = Value; }
  void SetDisplayName(const std::string& Value) { FDisplayName = Value; }
  void SetShortCmdFlag(const std::string& Value) { FShortCmdFlag = Value; }
  void SetLongCmdFlag(const std::string& Value) { FLongCmdFlag = Value; }
  void SetHint(const std::string& Value) { FHint = Value; }
  // Stores the name; an empty display name takes it too.
  void SetName(const std::string& AName);
  // SetIsReadOnly, then SetIsApplicable.
  void SetState(bool AReadOnly, bool AApplicable);

  TSettingType GetSettingType() const { return FSettingType; }
  bool GetIsReadOnly() const { return FIsReadOnly; }
  bool GetIsAdvancedSetting() const { return FIsAdvancedSetting; }
  bool GetIsVisible() const { return FIsVisible; }
  bool GetIsChecked() const { return FIsChecked; }
  bool GetIsOptional() const { return FIsOptional; }
  bool GetIsAdaptive() const { return FIsAdaptive; }
  // The applicable flag, except that an optional setting that is not checked never applies.
  bool GetIsApplicable() const;
  // The applicable flag itself.
  bool GetIsApplicableFlag() const { return FIsApplicable; }
  const std::string& GetName() const { return FName; }
  const std::string& GetDescription() const { return FDescription; }
  const std::string& GetHint() const { return FHint; }
  int32_t GetIndentLevel() const { return FIndentLevel; }
  // The display name indented by three blanks per level (levels 0 to 2).
  std::string GetDisplayName() const;

  // "Name=value".
  std::string NameValueString() const;
  // ZaoFormat, a fmt format of two fields, applied to (name, value).
  std::string ZaoString(const std::string& ZaoFormat) const;
  // The row of the chosen-options list: the display name padded to AWidth,
  // " = Adaptive" for an adaptive setting, else "  = " and the value.
  std::string GetPrettyString(int32_t AWidth) const;

 protected:
  // Raises "invalid setting type" unless Source is of this setting's type.
  void CheckSameType(const TAnalysisSetting& Source) const;
  // The common part of Assign, after the class's own data: the indent level,
  // the name, the read-only, checked and optional flags and the effective
  // applicability.
  void AssignCommon(const TAnalysisSetting& Source);
  // The common keys of LoadJSON; AJson is parsed already.
  void LoadCommonJSON(const nlohmann::ordered_json& J);

  bool FIsAdaptive = false;
  std::string FHint;
  bool FIsVisible = true;
  bool FIsAdvancedSetting = false;
  bool FIsApplicable = true;
  bool FIsReadOnly = false;
  bool FIsChecked = false;
  bool FIsOptional = false;
  TSettingType FSettingType = stNone;
  std::string FName;
  int32_t FIndentLevel = 0;
  // A pick list sets these to its current item's flags when they are read.
  mutable std::string FShortCmdFlag;
  mutable std::string FLongCmdFlag;
  std::string FDescription;
  std::string FDisplayName;
};

class TIntegerAnalysisSetting : public TAnalysisSetting {
 public:
  explicit TIntegerAnalysisSetting(int32_t AIndentLevel);
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> GetClone() const override;
  void AssignSetting(const TAnalysisSetting& Source) override;
  // "Not Applicable" and the single-analysis text make the setting read-only
  // and not applicable; any other text must be an integer within the range.
  bool SetValueFromStr(const std::string& AValue) override;
  std::string StoredValueString() const override;
  nlohmann::ordered_json GetJSON() const override;
  bool LoadJSON(const std::string& AJson) override;

  void SetIntValue(int32_t Value) { FValue = Value; }
  void SetMin(int32_t Value) { FMin = Value; }
  void SetMax(int32_t Value) { FMax = Value; }
  void SetIncrement(int32_t Value) { FIncrement = Value; }
  int32_t GetValue() const { return FValue; }
  int32_t GetMin() const { return FMin; }
  int32_t GetMax() const { return FMax; }
  int32_t GetIncrement() const { return FIncrement; }
  bool IsValidValue(int32_t Value) const { return Value >= FMin && Value <= FMax; }
  void Assign(const TIntegerAnalysisSetting& Source);
  // The source's value fitted into this range, and its name.
  void AssignValues(const TIntegerAnalysisSetting& Source);

 private:
  std::string FLastValueText;
  int32_t FValue = 0;
  int32_t FIncrement = 1;
  int32_t FMax = 100;
  int32_t FMin = 0;
};

class TFloatAnalysisSetting : public TAnalysisSetting {
 public:
  explicit TFloatAnalysisSetting(int32_t AIndentLevel);
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> GetClone() const override;
  void AssignSetting(const TAnalysisSetting& Source) override;
  bool SetValueFromStr(const std::string& AValue) override;
  std::string StoredValueString() const override;
  nlohmann::ordered_json GetJSON() const override;
  bool LoadJSON(const std::string& AJson) override;

  void SetFloatValue(double Value) { FValue = Value; }
  void SetMin(double Value) { FMin = Value; }
  void SetMax(double Value) { FMax = Value; }
  void SetIncrement(double Value) { FIncrement = Value; }
  void SetPrecision(int32_t Value) { FPrecision = Value; }
  double GetValue() const { return FValue; }
  double GetMin() const { return FMin; }
  double GetMax() const { return FMax; }
  int32_t GetPrecision() const { return FPrecision; }
  // Not below the minimum by more than 1e-12, and not above the maximum.
  bool IsValidValue(double Value) const;
  void Assign(const TFloatAnalysisSetting& Source);
  // Raises "Application error - invalid float value" for a value above the
  // maximum by at most 1e-12.
  void AssignValues(const TFloatAnalysisSetting& Source);

 private:
  double FIncrement = 1.0;
  double FMax = 100.0;
  double FMin = 0.0;
  int32_t FPrecision = 2;
  double FValue = 0.0;
};

class TStringAnalysisSetting : public TAnalysisSetting {
 public:
  explicit TStringAnalysisSetting(int32_t AIndentLevel);
  // The text while the applicable flag is set (optional rows are not looked at).
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> GetClone() const override;
  void AssignSetting(const TAnalysisSetting& Source) override;
  bool SetValueFromStr(const std::string& AValue) override;
  std::string StoredValueString() const override { return FStringValue; }
  nlohmann::ordered_json GetJSON() const override;
  bool LoadJSON(const std::string& AJson) override;

  void SetStringValue(const std::string& Value) { FStringValue = Value; }
  void Assign(const TStringAnalysisSetting& Source);
  void AssignValues(const TStringAnalysisSetting& Source);
  // SetName, then SetStringValue.
  void Update(const std::string& AName, const std::string& AValue);

 protected:
  std::string FStringValue;
};

class TPickListValueSetting : public TStringAnalysisSetting {
 public:
  explicit TPickListValueSetting(int32_t AIndentLevel);
  std::unique_ptr<TAnalysisSetting> GetClone() const override;
  void AssignSetting(const TAnalysisSetting& Source) override;
  void Assign(const TPickListValueSetting& Source) { TStringAnalysisSetting::Assign(Source); }
};

class TPickListAnalysisSetting : public TAnalysisSetting {
 public:
  explicit TPickListAnalysisSetting(int32_t AIndentLevel) : TPickListAnalysisSetting(AIndentLevel, std::string()) {}
  TPickListAnalysisSetting(int32_t AIndentLevel, const std::string& APickListName);
  ~TPickListAnalysisSetting() override;

  std::string GetLongCmdFlag() const override;
  std::string GetShortCmdFlag() const override;
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> GetClone() const override;
  void AssignSetting(const TAnalysisSetting& Source) override;
  // SetStringValue; any text but "Not Applicable" makes the setting applicable.
  bool SetValueFromStr(const std::string& AValue) override;
  std::string StoredValueString() const override { return FValue; }
  nlohmann::ordered_json GetJSON() const override;
  bool LoadJSON(const std::string& AJson) override;
  // Takes the items (double quotes mark items holding commas); keeps the value
  // when it is an item, else takes the default; read-only exactly when the
  // list has one item.
  virtual void SetPickList(const std::string& APickList);
  // The command-line value of the current item (the part after "=").
  virtual std::string GetLongCmdValue() const;

  // The fixed default of the well-known lists, else the first item.
  std::string GetDefaultValue() const;
  bool GetIsPickList() const { return !FPickListString.empty(); }
  // Item Index becomes the value; raises for an index outside the list.
  void SetItemIndex(int32_t Index);
  int32_t GetItemIndex() const { return FItemIndex; }
  void SetLongCmdPickList(const std::string& Value);
  void SetShortCmdPickList(const std::string& Value);
  // "Not Applicable" only makes the setting read-only; another text becomes
  // the value (an unknown text too, with item index -1).
  void SetStringValue(const std::string& AValue);
  // Links a value setting owned by the caller (null unlinks).
  void SetValueSetting(TPickListValueSetting* Value);
  TPickListValueSetting* GetValueSetting() const { return FValueSetting; }
  std::string GetShortCmdValue() const;
  // The items, a new list.
  TStringList PickListStrings() const;
  bool HasValue(const std::string& Value) const;
  void RemoveValue(const std::string& Value);
  // The pick list and the long-flag list have the same number of items.
  bool ValidatePickList() const;
  const std::string& GetPickListString() const { return FPickListString; }
  const std::string& GetPickListName() const { return FPickListName; }
  void SetPickListName(const std::string& Value) { FPickListName = Value; }
  const std::string& GetValue() const { return FValue; }
  void Assign(const TPickListAnalysisSetting& Source);
  void AssignValues(const TPickListAnalysisSetting& Source);
  // SetName, SetPickList, then the default value.
  void Update(const std::string& AName, const std::string& APickList);

 protected:
  int32_t FItemIndex = 0;
  std::string FPickListName;
  std::string FPickListString;
  std::string FShortCmdFlagPickList;
  std::string FLongCmdFlagPickList;
  TStringList FPickList;
  TStringList FShortCmdFlags;
  TStringList FLongCmdFlags;
  std::string FValue;

 private:
  TPickListValueSetting* FValueSetting = nullptr;
  // Set when FValueSetting is this setting's own copy.
  std::unique_ptr<TPickListValueSetting> FOwnedValueSetting;
};

class TMultiPickListSetting : public TPickListAnalysisSetting {
 public:
  TMultiPickListSetting(int32_t AIndentLevel, const std::string& APickListName);

  // The checked items joined by ",".
  std::string GetLongCmdFlag() const override;
  // The checked items joined by "," (no blanks); "Not Applicable" when not applicable.
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> GetClone() const override;
  void AssignSetting(const TAnalysisSetting& Source) override;
  bool LoadJSON(const std::string& AJson) override;
  // The pick-list rule, then every item unchecked.
  void SetPickList(const std::string& APickList) override;
  std::string GetLongCmdValue() const override { return GetStringValue(); }

  bool GetChecked(int32_t Index) const;
  // Raises "Application error: index (%d) out of bounds" outside the items.
  void SetChecked(int32_t Index, bool Value);
  // The pick-list copy and the check marks.
  void Assign(const TMultiPickListSetting& Source);

 private:
  std::vector<bool> FChecked;
};

// The longest name among the settings; 0 for none.
int32_t LengthOfLongestNameString(std::span<const TAnalysisSetting* const> List);
int32_t LengthOfLongestNameString(const std::vector<std::unique_ptr<TAnalysisSetting>>& List);

// A new setting of the class named in the JSON text; null for a class name
// that makes no setting (stNone or unknown). Raises on bad input.
std::unique_ptr<TAnalysisSetting> GetSettingFromJSON(const std::string& AJson);

}  // namespace zova
