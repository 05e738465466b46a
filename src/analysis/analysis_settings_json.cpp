// The JSON form of the typed analysis settings and the remembered-settings file.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>
#include <type_traits>

#include "analysis/analysis_settings.h"
#include "analysis/remembered_settings.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/json_errors.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "platform/dialogs.h"

namespace zova {

using TJson = nlohmann::ordered_json;

namespace {

// Parses Text; a text the JSON library refuses raises what is wrong with it;
// a text that is no object raises NotObjectMessage.
TJson ParseObject(const std::string& Text, const char* NotObjectMessage) {
  TJson J;
  try {
    // Any JSON library exception leaves here as EZovaError, so callers such as
    // LoadSettingsFromFile have one kind of error to report for damaged text.
    J = TJson::parse(Text);
  } catch (const nlohmann::json::exception& e) {
    throw EZovaError(JsonErrorText(e));
  }
  // Valid JSON is not enough: "[1,2]" parses but is refused here, so the key look-ups that follow
  // can rely on an object.
  if (!J.is_object()) throw EZovaError(NotObjectMessage);
  return J;
}

// Returns a reference into J, so J must outlive it; the typed helpers below copy the value out at
// once. A key that is absent and one of the wrong kind, null included, raise the same Missing
// text.
const TJson& Required(const TJson& J, const char* Key, bool (TJson::*IsType)() const noexcept, const char* Missing) {
  auto it = J.find(Key);
  if (it == J.end() || !((*it).*IsType)()) throw EZovaError(Missing);
  return *it;
}

std::string RequiredString(const TJson& J, const char* Key, const char* Missing) {
  return Required(J, Key, &TJson::is_string, Missing).get<std::string>();
}

bool RequiredBool(const TJson& J, const char* Key, const char* Missing) {
  return Required(J, Key, &TJson::is_boolean, Missing).get<bool>();
}

// Accepts whole and fractional JSON numbers alike, so a double that was written as 5 still loads.
double RequiredNumber(const TJson& J, const char* Key, const char* Missing) {
  return Required(J, Key, &TJson::is_number, Missing).get<double>();
}

// A whole number stored as a JSON number; values outside 32 bits are damage.
int32_t RequiredInt(const TJson& J, const char* Key, const char* Missing) {
  const double v = RequiredNumber(J, Key, Missing);
  // The comparison is negated so that NaN would fail it too. It must come before llround, whose
  // result is cast to 32 bits: 3000000000 raises here instead of being cut to another number. The
  // range is symmetric, so -2147483648 is refused as well.
  if (!(std::fabs(v) <= 2147483647.0)) throw EZovaError(std::string(Missing) + " (value out of range)");
  // A fraction is rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  return static_cast<int32_t>(std::llround(v));
}

// One key of a setting class's own part: the member it fills and the message
// when it is missing or of the wrong kind.
template <class TSetting, class TValue>
struct TJsonKey {
  const char* Key;
  const char* Missing;
  // A pointer to member, not an address, so an entry names a field of the class and LoadOwnKeys
  // applies it to the object it is given.
  TValue TSetting::*Member;
};

// Chooses the reader by the member's type at compile time. A type other than int32_t and double
// falls to the string reader, so a bool member would not compile until it gets a branch of its
// own.
template <class TValue>
TValue RequiredValue(const TJson& J, const char* Key, const char* Missing) {
  if constexpr (std::is_same_v<TValue, int32_t>)
    return RequiredInt(J, Key, Missing);
  else if constexpr (std::is_same_v<TValue, double>)
    return RequiredNumber(J, Key, Missing);
  else
    return RequiredString(J, Key, Missing);
}

// A setting's LoadJSON: its own keys read first, in order, so that bad input
// changes nothing; then the common part (LoadCommon); then the own values.
template <class TSetting, class TLoadCommon, class... TValue>
void LoadOwnKeys(TSetting& Setting, const TJson& J, TLoadCommon&& LoadCommon,
                 const TJsonKey<TSetting, TValue>&... Keys) {
  // The braces matter: a braced list is evaluated left to right, so when several keys are bad the
  // message is that of the first one listed by the caller. A throw here comes before anything is
  // assigned.
  const std::tuple<TValue...> Values{RequiredValue<TValue>(J, Keys.Key, Keys.Missing)...};
  LoadCommon(J);
  // Nothing is assigned before LoadCommon has returned, because that step can still refuse the
  // text, for example for a wrong setting type.
  std::apply([&](const TValue&... v) { ((Setting.*(Keys.Member) = v), ...); }, Values);
}

// For keys that may be absent: a missing key or one that is not a boolean keeps the current flag
// instead of raising.
bool OptionalBool(const TJson& J, const char* Key, bool Current) {
  auto it = J.find(Key);
  return it != J.end() && it->is_boolean() ? it->get<bool>() : Current;
}

}  // namespace

// ---- Common part ----

TJson TAnalysisSetting::GetJSON() const {
  // The ordered JSON type keeps keys in the order they are added, and the classes below append
  // their own keys to this object.
  TJson J;
  J["FName"] = FName;
  J["FDisplayName"] = FDisplayName;
  J["FSettingType"] = SettingTypeName(FSettingType);
  J["FIsReadOnly"] = FIsReadOnly;
  // The stored flag, not GetIsApplicable, which also depends on the optional and checked flags;
  // those are written separately, so the three load back independently.
  J["FIsApplicable"] = FIsApplicable;
  J["FIsChecked"] = FIsChecked;
  J["FIsOptional"] = FIsOptional;
  J["FIndentLevel"] = FIndentLevel;
  // The virtual getters are used rather than the fields, since a pick list works out its flags
  // from the current item when they are read.
  J["FShortCmdFlag"] = GetShortCmdFlag();
  J["FLongCmdFlag"] = GetLongCmdFlag();
  J["FIsAdvancedSetting"] = FIsAdvancedSetting;
  J["FIsVisible"] = FIsVisible;
  // A hint of blanks only is left out, and on loading an absent hint leaves the setting's existing
  // one in place.
  if (!Trim(FHint).empty()) J["FHint"] = FHint;
  return J;
}

bool TAnalysisSetting::LoadJSON(const std::string& AJson) {
  LoadCommonJSON(ParseObject(AJson, "failed to parse JSON data"));
  return true;
}

void TAnalysisSetting::LoadCommonJSON(const TJson& J) {
  // Everything that can raise is read into locals first; the assignments start only after the last
  // check, so refused JSON leaves the setting as it was.
  const std::string Name = RequiredString(J, "FName", "missing setting name");
  const std::string DisplayName = RequiredString(J, "FDisplayName", "missing setting display name");
  const bool Applicable = RequiredBool(J, "FIsApplicable", "missing FIsApplicable");
  const bool ReadOnly = RequiredBool(J, "FIsReadOnly", "missing FIsReadOnly");
  TSettingType Type = stNone;
  if (!TrySettingTypeFromName(RequiredString(J, "FSettingType", "missing setting type"), Type))
    throw EZovaError("missing setting type");
  // A setting's class fixes its type; JSON of another class cannot fill it.
  if (Type != FSettingType) throw EZovaError("invalid setting type");
  const std::string ShortFlag = RequiredString(J, "FShortCmdFlag", "missing short command flag");
  const std::string LongFlag = RequiredString(J, "FLongCmdFlag", "missing long command flag");
  const int32_t Indent = RequiredInt(J, "FIndentLevel", "missing indent level");

  // SetName copies the name into an empty display name, so the stored display name has to be
  // assigned after it; otherwise a display name saved as empty would come back as the name.
  SetName(Name);
  FDisplayName = DisplayName;
  FIsApplicable = Applicable;
  FIsReadOnly = ReadOnly;
  FShortCmdFlag = ShortFlag;
  FLongCmdFlag = LongFlag;
  FIndentLevel = Indent;
  // From here on keys are optional, and text without them still loads.
  FIsChecked = OptionalBool(J, "FIsChecked", FIsChecked);
  FIsOptional = OptionalBool(J, "FIsOptional", FIsOptional);
  FIsAdvancedSetting = OptionalBool(J, "FIsAdvancedSetting", FIsAdvancedSetting);
  FIsVisible = OptionalBool(J, "FIsVisible", FIsVisible);
  auto Hint = J.find("FHint");
  if (Hint != J.end() && Hint->is_string()) FHint = Trim(Hint->get<std::string>());
}

// ---- Per class ----

TJson TIntegerAnalysisSetting::GetJSON() const {
  TJson J = TAnalysisSetting::GetJSON();
  J["FValue"] = FValue;
  J["FIncrement"] = FIncrement;
  J["FMax"] = FMax;
  J["FMin"] = FMin;
  return J;
}

bool TIntegerAnalysisSetting::LoadJSON(const std::string& AJson) {
  using S = TIntegerAnalysisSetting;
  // LoadCommonJSON is protected, so it is handed over as a lambda made inside the class; the free
  // function LoadOwnKeys could not call it. The same holds for the pointers to private members.
  LoadOwnKeys(
      *this, ParseObject(AJson, "failed to parse JSON data"), [this](const TJson& J) { LoadCommonJSON(J); },
      TJsonKey<S, int32_t>{"FValue", "missing FValue", &S::FValue},
      TJsonKey<S, int32_t>{"FIncrement", "missing increment", &S::FIncrement},
      TJsonKey<S, int32_t>{"FMin", "missing min value", &S::FMin},
      TJsonKey<S, int32_t>{"FMax", "missing max value", &S::FMax});
  return true;
}

TJson TFloatAnalysisSetting::GetJSON() const {
  // The doubles need to be finite: the JSON library writes NaN and infinity as null, which
  // RequiredNumber refuses on loading.
  TJson J = TAnalysisSetting::GetJSON();
  J["FIncrement"] = FIncrement;
  J["FMax"] = FMax;
  J["FMin"] = FMin;
  J["FPrecision"] = FPrecision;
  J["FValue"] = FValue;
  return J;
}

bool TFloatAnalysisSetting::LoadJSON(const std::string& AJson) {
  using S = TFloatAnalysisSetting;
  LoadOwnKeys(
      *this, ParseObject(AJson, "failed to parse JSON data"), [this](const TJson& J) { LoadCommonJSON(J); },
      TJsonKey<S, double>{"FValue", "missing FValue", &S::FValue},
      TJsonKey<S, double>{"FIncrement", "missing increment", &S::FIncrement},
      TJsonKey<S, double>{"FMin", "missing min value", &S::FMin},
      TJsonKey<S, double>{"FMax", "missing max value", &S::FMax},
      TJsonKey<S, int32_t>{"FPrecision", "missing precision value", &S::FPrecision});
  return true;
}

TJson TStringAnalysisSetting::GetJSON() const {
  TJson J = TAnalysisSetting::GetJSON();
  J["FStringValue"] = FStringValue;
  return J;
}

// Also serves TPickListValueSetting, which adds no keys; the type check in LoadCommonJSON keeps
// JSON of the two classes apart.
bool TStringAnalysisSetting::LoadJSON(const std::string& AJson) {
  using S = TStringAnalysisSetting;
  LoadOwnKeys(
      *this, ParseObject(AJson, "failed to parse JSON data"), [this](const TJson& J) { LoadCommonJSON(J); },
      TJsonKey<S, std::string>{"FStringValue", "missing stringValue", &S::FStringValue});
  return true;
}

TJson TPickListAnalysisSetting::GetJSON() const {
  TJson J = TAnalysisSetting::GetJSON();
  J["FItemIndex"] = FItemIndex;
  J["FPickListString"] = FPickListString;
  J["FShortCmdFlagPickList"] = FShortCmdFlagPickList;
  J["FLongCmdFlagPickList"] = FLongCmdFlagPickList;
  J["FValue"] = FValue;
  J["FPickListName"] = FPickListName;
  return J;
}

bool TPickListAnalysisSetting::LoadJSON(const std::string& AJson) {
  // J stays alive for the whole method because the iterator Name points into it and is used after
  // the common part is loaded.
  const TJson J = ParseObject(AJson, "failed to parse JSON data");
  const std::string Value = RequiredString(J, "FValue", "missing FValue");
  const int32_t ItemIndex = RequiredInt(J, "FItemIndex", "missing item index");
  const std::string PickList = RequiredString(J, "FPickListString", "missing picklist string");
  auto Name = J.find("FPickListName");
  const std::string ShortFlags = RequiredString(J, "FShortCmdFlagPickList", "missing short cmd picklist string");
  const std::string LongFlags = RequiredString(J, "FLongCmdFlagPickList", "missing long cmd picklist string");
  // Same order as LoadOwnKeys, written out because the pick-list name is optional and the long
  // flags go through a setter: required keys first, then the common part, then the own values.
  LoadCommonJSON(J);
  FValue = Value;
  FItemIndex = ItemIndex;
  FPickListString = PickList;
  if (Name != J.end() && Name->is_string()) FPickListName = Name->get<std::string>();
  // The pick list and the short flags stay unsplit until a pick list is set.
  FShortCmdFlagPickList = ShortFlags;
  // The setter is used instead of a plain assignment so that the long flags are also taken in as a
  // list, which the flag look-ups need.
  SetLongCmdPickList(LongFlags);
  return true;
}

bool TMultiPickListSetting::LoadJSON(const std::string& AJson) {
  TPickListAnalysisSetting::LoadJSON(AJson);
  // Must follow the base load, which only stores the pick-list text. By the rule of SetPickList,
  // this leaves every item unchecked and decides the read-only flag anew from the number of items.
  SetPickList(FPickListString);
  return true;
}

// ---- Factory ----

std::unique_ptr<TAnalysisSetting> GetSettingFromJSON(const std::string& AJson) {
  // This parse only finds the class and indent level; LoadJSON below parses the same text again to
  // fill the setting.
  const TJson J = ParseObject(AJson, "Failed to parse JSON file");
  auto TypeIt = J.find("FSettingType");
  auto IndentIt = J.find("FIndentLevel");
  if (TypeIt == J.end() || !TypeIt->is_string() || IndentIt == J.end() || !IndentIt->is_number())
    throw EZovaError("failed to parse JSON settings");
  const int32_t Indent = RequiredInt(J, "FIndentLevel", "failed to parse JSON settings");
  TSettingType Type = stNone;
  // The result is not tested: Type starts as stNone, and an unknown name ends in the stNone case,
  // which returns null instead of raising.
  TrySettingTypeFromName(TypeIt->get<std::string>(), Type);
  std::unique_ptr<TAnalysisSetting> Setting;
  switch (Type) {
    case stInteger:
      Setting = std::make_unique<TIntegerAnalysisSetting>(Indent);
      break;
    case stFloat:
      Setting = std::make_unique<TFloatAnalysisSetting>(Indent);
      break;
    case stString:
      Setting = std::make_unique<TStringAnalysisSetting>(Indent);
      break;
    case stPicklist:
      Setting = std::make_unique<TPickListAnalysisSetting>(Indent, std::string());
      break;
    case stPickListValue:
      Setting = std::make_unique<TPickListValueSetting>(Indent);
      break;
    case stMultiPickList:
      Setting = std::make_unique<TMultiPickListSetting>(Indent, std::string());
      break;
    case stNone:
      return nullptr;
  }
  if (!Setting->LoadJSON(AJson)) throw EZovaError("Failed to load analysis setting from JSON");
  return Setting;
}

// ---- Remembered settings ----

bool TRememberedSettings::StoreOption(const TAnalysisSetting& Setting) {
  // Captions are unique in the list, since this method is what adds items. The result is true only
  // when an item of another type was replaced; both a plain update and a new caption give false.
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if ((*it)->GetName() != Setting.GetName()) continue;
    if ((*it)->GetSettingType() == Setting.GetSettingType()) {
      (*it)->AssignSetting(Setting);
      // The existing object is updated in place, so it keeps its position and pointers obtained
      // from Find stay valid.
      return false;
    }
    // A caption whose type changed is replaced, never held twice.
    FItems.erase(it);
    // The erase has invalidated the iterator, so the method returns without continuing the loop.
    // Setting cannot be the erased item itself, because their types differ. The replacement goes
    // to the end of the list.
    FItems.push_back(Setting.GetClone());
    return true;
  }
  FItems.push_back(Setting.GetClone());
  return false;
}

// stNone acts as a wildcard for the type. The list keeps ownership; the pointer is good until the
// item is removed, replaced or the list is reloaded.
TAnalysisSetting* TRememberedSettings::Find(const std::string& Name, TSettingType Type) const {
  for (const auto& Item : FItems)
    if (Item->GetName() == Name && (Type == stNone || Item->GetSettingType() == Type)) return Item.get();
  return nullptr;
}

bool TRememberedSettings::Remove(const std::string& Name) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it) {
    if ((*it)->GetName() == Name) {
      FItems.erase(it);
      return true;
    }
  }
  return false;
}

std::string TRememberedSettings::ToJSONText() const {
  TJson Root;
  // LoadJSONText relies on this count and on numbering without gaps: two items give numSettings 2
  // with the keys settings-0 and settings-1.
  Root["numSettings"] = FItems.size();
  for (std::size_t i = 0; i < FItems.size(); ++i) Root["settings-" + std::to_string(i)] = FItems[i]->GetJSON();
  return Root.dump() + "\n";
}

void TRememberedSettings::LoadJSONText(const std::string& Text) {
  const TJson Root = ParseObject(Text, "the analysis settings are not a JSON object");
  const int32_t n = RequiredInt(Root, "numSettings", "missing numSettings");
  // A count of zero or less leaves the current items untouched.
  if (n <= 0) return;
  // Built up in a separate object, so an error in a later setting leaves the current items whole.
  TRememberedSettings Loaded;
  for (int32_t i = 0; i < n; ++i) {
    auto it = Root.find("settings-" + std::to_string(i));
    if (it == Root.end() || !it->is_object()) throw EZovaError("failed to parse JSON settings");
    std::unique_ptr<TAnalysisSetting> Setting = GetSettingFromJSON(it->dump());
    if (!Setting) throw EZovaError("Failed to load analysis setting from JSON");
    // StoreOption keeps a clone, and repeated captions collapse into one item, with the later
    // entry winning.
    Loaded.StoreOption(*Setting);
  }
  FItems = std::move(Loaded.FItems);
}

void TRememberedSettings::SaveSettingsToFile(const std::string& Path) const {
  // Save and load take the same lock, so they do not overlap on the file. Errors end in a message,
  // not an exception, and since the text is built before the file is replaced, a failure to build
  // it leaves the old file alone.
  std::lock_guard Guard(AnalysisPrefsCriticalSection);
  try {
    // Replaced whole: a load at the same moment, or after a crash in the
    // middle of the write, never finds half a file (and would set it aside).
    SaveFileReplacing(Path, ToJSONText());
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Failed to save state of analysis settings for future use: ") + UserErrorText(e));
  }
}

void TRememberedSettings::LoadSettingsFromFile(const std::string& Path) {
  std::error_code Ignored;
  // The error_code overload does not throw; a missing file is the normal first run and returns
  // without a message.
  if (!std::filesystem::is_regular_file(Path, Ignored)) return;
  std::lock_guard Guard(AnalysisPrefsCriticalSection);
  try {
    std::ifstream In(Path, std::ios::binary);
    if (!In) throw EFileError("cannot read " + Path);
    std::stringstream Buffer;
    Buffer << In.rdbuf();
    const std::string Text = Buffer.str();
    // A blank file counts as nothing saved: no warning, and it is not moved aside.
    if (Trim(Text).empty()) return;
    LoadJSONText(Text);
  } catch (const std::exception& e) {
    // LoadJSONText keeps the former items when it throws, so they are dropped explicitly to match
    // the message about defaults.
    Clear();
    std::string Error;
    // The input stream was local to the try block and is closed by now, which matters on Windows,
    // where an open file usually cannot be renamed. An empty result means the move failed, with
    // the reason in Error.
    const std::string Aside = MoveFileAside(Path, Error);
    const std::string Where = Aside.empty() ? " (the file could not be moved aside: " + Error + ")"
                                            : " (the damaged file was moved to " + Aside + ")";
    Dialogs().MessageDlg(
        std::string("Failed to load saved analysis settings - restoring default settings: ") + UserErrorText(e) + Where,
        TMsgDlgType::mtWarning, {mbOK}, 0);
  }
}

std::string AnalysisSettingsFileName() { return GetPrivateFile("Private/json/AnalysisSettings.json", false); }

}  // namespace zova
