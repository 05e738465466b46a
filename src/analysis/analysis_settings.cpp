/*
 * Keeps the options of an analysis as typed settings and converts them to and from text. Integer,
 * float, string and list settings share a base that carries the name, indentation and state flags.
 * Text enters through SetValueFromStr, which parses or stores it, and leaves through
 * GetStringValue, which as a rule gives NotApplicableStr while the setting does not apply. A copy
 * runs from AssignSetting, which checks the dynamic type, to the typed Assign, which checks the
 * type tag and finishes with AssignCommon. List settings hold list text, split items and an index
 * together, so the list must be set before a value or ticks.
 */
#include "analysis/analysis_settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Indexed by the numeric value of TSettingType, so the order must follow the enum. An enum member
// added without a name here would leave a null pointer, from which SettingTypeName cannot build a
// string.
constexpr std::array<const char*, EnumMemberCount<TSettingType>> SettingTypeNames = {
    "stInteger", "stFloat", "stString", "stPicklist", "stPickListValue", "stMultiPickList", "stNone"};

// Slack for rounding error in float limit checks: with FMin 0, a computed -1e-13 still counts as
// valid.
constexpr double FloatTolerance = 1e-12;

// What the unquoted reading trims (as Trim does).
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// An item that must be quoted to read back as itself.
bool NeedsQuotes(const std::string& Item) {
  // An unquoted empty item would vanish between its commas, and outer blanks would be trimmed on
  // reading. Blanks inside an item survive without quotes.
  return Item.empty() || Item.find_first_of(",\"") != std::string::npos || IsBlank(Item.front()) ||
         IsBlank(Item.back());
}

}  // namespace

// Text without double quotes is cut as the program always cut it (runs of
// commas count as one, the last character is never a separator, pieces
// trimmed). In text with double quotes a quoted item may hold commas and, as
// two double quotes, a double quote; what stands inside quotes is kept as it
// is (taxon names hold any character).
TStringList SplitPickList(const std::string& Text) {
  // Quoted and bare parts of one piece join up: the text a "b,c" ,d gives the two items a b,c and
  // d. A quote that is never closed runs to the end of the text, commas included.
  TStringList Items;
  if (Text.find('"') == std::string::npos) {
    SplitOnSingleCharFaster(Text, ',', Items, false);
    return Items;
  }
  std::string Piece, Blanks;  // blanks outside quotes count only between kept characters
  bool Quoted = false, WasQuoted = false;
  // Pending blanks are written only once a later character follows them, which drops leading and
  // trailing blanks but keeps inner ones.
  auto Keep = [&](char c) {
    if (!Piece.empty()) Piece += Blanks;
    Blanks.clear();
    Piece += c;
  };
  // WasQuoted tells a deliberate empty item from a gap between commas: a,"",b gives three items,
  // a,,"b" gives two.
  auto Flush = [&]() {
    if (!Piece.empty() || WasQuoted) Items.Add(Piece);
    Piece.clear();
    Blanks.clear();
    WasQuoted = false;
  };
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (Quoted) {
      if (c != '"') {
        Keep(c);
      } else if (i + 1 < Text.size() && Text[i + 1] == '"') {
        // The pair stands for one quote character, so the second one is skipped; otherwise it
        // would be read as the closing quote.
        Keep('"');
        ++i;
      } else {
        Quoted = false;
      }
    } else if (c == '"') {
      Quoted = WasQuoted = true;
      // Blanks between bare text and an opening quote are inner blanks, so they are added now.
      // Before an empty piece they are leading blanks and are dropped.
      if (!Piece.empty()) Piece += Blanks;
      Blanks.clear();
    } else if (c == ',') {
      Flush();
    } else if (IsBlank(c)) {
      Blanks += c;
    } else {
      Keep(c);
    }
  }
  // The last piece has no comma after it and would be lost without this call.
  Flush();
  if (Items.IsEmpty()) Items.Add(std::string());
  return Items;
}

// Inverse of SplitPickList. Quotes are added just where needed, so a list of plain names stays
// plain text and can still match an entry in FixedDefaults.
std::string JoinPickList(const TStringList& Items) {
  std::string s;
  for (int32_t i = 0; i < Items.Count(); ++i) {
    if (i > 0) s += ",";
    s += NeedsQuotes(Items[i]) ? QuotePickListItem(Items[i]) : Items[i];
  }
  return s;
}

// Doubles each inner quote and wraps the result, so a"b becomes "a""b", the form SplitPickList
// undoes.
std::string QuotePickListItem(const std::string& Item) {
  std::string s = "\"";
  for (char c : Item) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

// Makes control characters visible by swapping each for its Unicode control picture. Bytes from
// 0x80 up pass through unchanged, which keeps UTF-8 sequences whole. The result is for display and
// does not read back as the original item.
std::string PickListItemCaption(const std::string& Item) {
  std::string s;
  s.reserve(Item.size());
  for (char c : Item) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      s += c;
      continue;
    }
    // U+2400..U+241F name the controls 0x00..0x1F; U+2421 names DEL.
    const unsigned code = u == 0x7F ? 0x2421u : 0x2400u + u;
    // Three-byte UTF-8 encoding. A line feed, 0x0A, gives code 0x240A and the bytes E2 90 8A.
    s += static_cast<char>(0xE0 | (code >> 12));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  }
  return s;
}

namespace {

// Pairs the complete text of a list with the item to preselect for it.
struct TDefaultOfList {
  const char* List;
  const char* Default;
};

// Matched by exact comparison with the whole list text, so changing a name, the order or the
// spacing of a list elsewhere breaks the match and its first item becomes the default. Each
// Default must be spelled as in its List, or the lookup of its index fails.
constexpr TDefaultOfList FixedDefaults[] = {
    {"No. of differences,p-distance,Jukes-Cantor model,Kimura 2-parameter model,Tajima-Nei model,Tamura 3-parameter "
     "model,Tamura-Nei model,Maximum Composite Likelihood,LogDet (Tamura-Kumar)",
     "Maximum Composite Likelihood"},
    {"No. of differences,p-distance,Poisson model,Equal input model,Dayhoff model,Jones-Taylor-Thornton (JTT) model",
     "Poisson model"},
    {"Jukes-Cantor model,Kimura 2-parameter model,Tamura 3-parameter model,Hasegawa-Kishino-Yano model,Tamura-Nei "
     "model,General Time Reversible model",
     "Tamura-Nei model"},
    {"Nei-Gojobori method (No. of Differences),Nei-Gojobori method (Proportion),Nei-Gojobori method "
     "(Jukes-Cantor),Modified Nei-Gojobori method (Proportion),Modified Nei-Gojobori method (Jukes-Cantor),Li-Wu-Luo "
     "method (Kimura 2-para),Pamilo-Bianchi-Li method (Kimura 2-para),Kumar method (Kimura 2-para)",
     "Nei-Gojobori method (Jukes-Cantor)"},
    {"Nei-Gojobori method (Proportion),Modified Nei-Gojobori method (Proportion)", "Nei-Gojobori method (Proportion)"},
    {"Poisson model,Equal input model,Dayhoff model,Dayhoff model with Freqs. (+F),Jones-Taylor-Thornton (JTT) "
     "model,JTT with Freqs. (+F) model,WAG model,WAG with Freqs. (+F) model,LG model,LG with Freqs. (+F) "
     "model,General Reversible Mitochondrial (mtREV),mtREV with Freqs. (+F) model,General Reversible Chloroplast "
     "(cpREV),cpREV with Freqs. (+F) model,General Reverse Transcriptase model (rtREV),rtREV with Freqs. (+F) model",
     "Jones-Taylor-Thornton (JTT) model"},
    {"Complete deletion,Pairwise deletion,Partial deletion", "Pairwise deletion"},
    {"Complete deletion,Use all sites,Partial deletion", "Use all sites"},
    {"Yes (faster),No (slower)", "No (slower)"},
};

// Also turns away the negative index that IndexOf gives for an absent item.
bool ValidIndex(const TStringList& List, int32_t Index) { return Index >= 0 && Index < List.Count(); }

}  // namespace

std::string SettingTypeName(TSettingType t) {
  return t < SettingTypeNames.size() ? SettingTypeNames[t] : std::string();
}

// The match is exact, and t keeps its former value when the name is unknown.
bool TrySettingTypeFromName(const std::string& Name, TSettingType& t) {
  for (size_t i = 0; i < SettingTypeNames.size(); ++i) {
    if (Name == SettingTypeNames[i]) {
      t = static_cast<TSettingType>(i);
      return true;
    }
  }
  return false;
}

// ---- TAnalysisSetting ----

void TAnalysisSetting::SetName(const std::string& AName) {
  if (AName == FName) return;
  FName = AName;
  // Only the first name also becomes the display name; a later rename leaves the displayed text
  // alone.
  if (FDisplayName.empty()) FDisplayName = AName;
}

void TAnalysisSetting::SetState(bool AReadOnly, bool AApplicable) {
  SetIsReadOnly(AReadOnly);
  SetIsApplicable(AApplicable);
}

bool TAnalysisSetting::GetIsApplicable() const {
  // An optional setting that is not checked counts as not applicable, whatever FIsApplicable
  // holds.
  if (FIsOptional && !FIsChecked) return false;
  return FIsApplicable;
}

std::string TAnalysisSetting::GetDisplayName() const {
  // Levels 1 and 2 indent by three and six blanks; any other level gets no indentation.
  switch (FIndentLevel) {
    case 1:
      return "   " + FDisplayName;
    case 2:
      return "      " + FDisplayName;
    default:
      return FDisplayName;
  }
}

std::string TAnalysisSetting::NameValueString() const { return FName + "=" + GetStringValue(); }

// The layout is an fmt format string whose first argument is the name and second the value, so
// "{0}={1}" gives the same text as NameValueString. As it is known only at run time, a malformed
// layout shows up as format_error, which is rethrown with the layout quoted.
std::string TAnalysisSetting::ZaoString(const std::string& ZaoFormat) const {
  try {
    return fmt::format(fmt::runtime(ZaoFormat), FName, GetStringValue());
  } catch (const fmt::format_error& e) {
    throw EZovaError("Application Error: invalid key-value layout \"" + ZaoFormat + "\": " + UserErrorText(e));
  }
}

std::string TAnalysisSetting::GetPrettyString(int32_t AWidth) const {
  // A negative width is raised to 0, since fmt reports an error for it. The indentation counts
  // towards the width, and longer names are not cut.
  const std::size_t Width = static_cast<std::size_t>(std::max(AWidth, 0));
  if (FIsAdaptive) return fmt::format("{:<{}} = {}", GetDisplayName(), Width, "Adaptive");
  return fmt::format("{:<{}}  = {}", GetDisplayName(), Width, GetStringValue());
}

// Compares the tags because a dynamic_cast also accepts derived classes: a TPickListValueSetting
// passes the cast to TStringAnalysisSetting and is stopped here.
void TAnalysisSetting::CheckSameType(const TAnalysisSetting& Source) const {
  if (Source.FSettingType != FSettingType) throw EZovaError("invalid setting type");
}

void TAnalysisSetting::AssignCommon(const TAnalysisSetting& Source) {
  FIndentLevel = Source.FIndentLevel;
  SetName(Source.FName);
  SetIsReadOnly(Source.FIsReadOnly);
  // Copies the effective state, so an optional, unchecked source arrives with FIsApplicable false.
  SetIsApplicable(Source.GetIsApplicable());
  SetIsChecked(Source.FIsChecked);
  SetIsOptional(Source.FIsOptional);
}

// ---- TIntegerAnalysisSetting ----

TIntegerAnalysisSetting::TIntegerAnalysisSetting(int32_t AIndentLevel) : TAnalysisSetting(AIndentLevel) {
  FSettingType = stInteger;
}

std::string TIntegerAnalysisSetting::GetStringValue() const {
  // This text comes before the applicability test, because SetValueFromStr marks the setting not
  // applicable when it receives it.
  if (FLastValueText == SingleMLAnalysisStr) return SingleMLAnalysisStr;
  return GetIsApplicable() ? std::to_string(FValue) : NotApplicableStr;
}

std::unique_ptr<TAnalysisSetting> TIntegerAnalysisSetting::GetClone() const {
  auto c = std::make_unique<TIntegerAnalysisSetting>(FIndentLevel);
  c->Assign(*this);
  return c;
}

bool TIntegerAnalysisSetting::SetValueFromStr(const std::string& AValue) {
  // Remembered even if the text is then rejected, so a later text also ends the special display of
  // SingleMLAnalysisStr.
  FLastValueText = AValue;
  if (AValue == NotApplicableStr || AValue == SingleMLAnalysisStr) {
    // Both marker texts lock the setting and leave FValue as it was, so StoredValueString still
    // gives the last number.
    SetState(true, false);
    return true;
  }
  int32_t v = 0;
  if (!TryStrToInt(AValue, v) || !IsValidValue(v)) return false;
  FValue = v;
  return true;
}

std::string TIntegerAnalysisSetting::StoredValueString() const { return std::to_string(FValue); }

void TIntegerAnalysisSetting::Assign(const TIntegerAnalysisSetting& Source) {
  CheckSameType(Source);
  SetMin(Source.FMin);
  SetMax(Source.FMax);
  SetIncrement(Source.FIncrement);
  if (IsValidValue(Source.FValue)) FValue = Source.FValue;
  AssignCommon(Source);
}

// Entry point for callers that hold only the base type. A source of another class throws before
// anything is changed.
void TIntegerAnalysisSetting::AssignSetting(const TAnalysisSetting& Source) {
  const auto* Same = dynamic_cast<const TIntegerAnalysisSetting*>(&Source);
  if (!Same) throw EZovaError("invalid setting type");
  Assign(*Same);
}

// Unlike Assign, keeps this setting's own limits and fits the value to them: with limits 1 and 10,
// a rejected 0 becomes 1 and a rejected 50 becomes 10.
void TIntegerAnalysisSetting::AssignValues(const TIntegerAnalysisSetting& Source) {
  if (IsValidValue(Source.FValue))
    FValue = Source.FValue;
  else if (Source.FValue < FMin)
    FValue = FMin;
  else
    FValue = FMax;
  SetName(Source.FName);
}

// ---- TFloatAnalysisSetting ----

TFloatAnalysisSetting::TFloatAnalysisSetting(int32_t AIndentLevel) : TAnalysisSetting(AIndentLevel) {
  FSettingType = stFloat;
}

std::string TFloatAnalysisSetting::GetStringValue() const {
  return GetIsApplicable() ? StoredValueString() : NotApplicableStr;
}

std::string TFloatAnalysisSetting::StoredValueString() const {
  // Rounds to FPrecision decimals, so 0.126 with precision 2 gives 0.13 and the text can hold less
  // than FValue does. A negative precision counts as 0.
  return fmt::format("{:.{}f}", FValue, std::max(FPrecision, 0));
}

std::unique_ptr<TAnalysisSetting> TFloatAnalysisSetting::GetClone() const {
  auto c = std::make_unique<TFloatAnalysisSetting>(FIndentLevel);
  c->Assign(*this);
  return c;
}

bool TFloatAnalysisSetting::SetValueFromStr(const std::string& AValue) {
  if (AValue == NotApplicableStr) {
    SetState(true, false);
    return true;
  }
  double v = 0;
  if (!TryStrToFloat(AValue, v) || v < FMin || v > FMax) return false;
  // An accepted number makes the setting applicable again but does not touch the read-only flag.
  // Rejected text changes nothing.
  SetIsApplicable(true);
  FValue = v;
  return true;
}

bool TFloatAnalysisSetting::IsValidValue(double Value) const {
  // The tolerance widens the lower limit only. NaN fails the second comparison and is therefore
  // invalid.
  return !(Value < FMin - FloatTolerance) && Value <= FMax;
}

void TFloatAnalysisSetting::Assign(const TFloatAnalysisSetting& Source) {
  CheckSameType(Source);
  // The limits come first because IsValidValue tests against them; otherwise the source value
  // would be judged by this setting's old range.
  SetMin(Source.FMin);
  SetMax(Source.FMax);
  if (IsValidValue(Source.FValue)) FValue = Source.FValue;
  SetIncrement(Source.FIncrement);
  SetPrecision(Source.FPrecision);
  AssignCommon(Source);
}

void TFloatAnalysisSetting::AssignSetting(const TAnalysisSetting& Source) {
  const auto* Same = dynamic_cast<const TFloatAnalysisSetting*>(&Source);
  if (!Same) throw EZovaError("invalid setting type");
  Assign(*Same);
}

// Keeps its own limits and moves an outlying value to the nearer one: 1.5 becomes 1 in the range 0
// to 1. NaN fits no branch and ends in the exception.
void TFloatAnalysisSetting::AssignValues(const TFloatAnalysisSetting& Source) {
  SetName(Source.FName);
  if (IsValidValue(Source.FValue))
    FValue = Source.FValue;
  else if (Source.FValue < FMin - FloatTolerance)
    FValue = FMin;
  else if (Source.FValue > FMax + FloatTolerance)
    FValue = FMax;
  else
    throw EZovaError("Application error - invalid float value");
}

// ---- TStringAnalysisSetting ----

TStringAnalysisSetting::TStringAnalysisSetting(int32_t AIndentLevel) : TAnalysisSetting(AIndentLevel) {
  FSettingType = stString;
}

// Reads FIsApplicable directly, so an optional string that is not checked still shows its text.
std::string TStringAnalysisSetting::GetStringValue() const { return FIsApplicable ? FStringValue : NotApplicableStr; }

std::unique_ptr<TAnalysisSetting> TStringAnalysisSetting::GetClone() const {
  auto c = std::make_unique<TStringAnalysisSetting>(FIndentLevel);
  c->Assign(*this);
  return c;
}

bool TStringAnalysisSetting::SetValueFromStr(const std::string& AValue) {
  FStringValue = AValue;
  return true;
}

void TStringAnalysisSetting::Assign(const TStringAnalysisSetting& Source) {
  CheckSameType(Source);
  SetStringValue(Source.GetStringValue());
  AssignCommon(Source);
}

void TStringAnalysisSetting::AssignSetting(const TAnalysisSetting& Source) {
  const auto* Same = dynamic_cast<const TStringAnalysisSetting*>(&Source);
  if (!Same) throw EZovaError("invalid setting type");
  Assign(*Same);
}

void TStringAnalysisSetting::AssignValues(const TStringAnalysisSetting& Source) {
  SetStringValue(Source.GetStringValue());
  SetName(Source.FName);
}

void TStringAnalysisSetting::Update(const std::string& AName, const std::string& AValue) {
  SetName(AName);
  SetStringValue(AValue);
}

TPickListValueSetting::TPickListValueSetting(int32_t AIndentLevel) : TStringAnalysisSetting(AIndentLevel) {
  // Replaces the stString tag set by the base constructor, which lets CheckSameType tell the two
  // classes apart.
  FSettingType = stPickListValue;
}

std::unique_ptr<TAnalysisSetting> TPickListValueSetting::GetClone() const {
  auto c = std::make_unique<TPickListValueSetting>(FIndentLevel);
  c->Assign(*this);
  return c;
}

void TPickListValueSetting::AssignSetting(const TAnalysisSetting& Source) {
  const auto* Same = dynamic_cast<const TPickListValueSetting*>(&Source);
  if (!Same) throw EZovaError("invalid setting type");
  Assign(*Same);
}

// ---- TPickListAnalysisSetting ----

TPickListAnalysisSetting::TPickListAnalysisSetting(int32_t AIndentLevel, const std::string& APickListName)
    : TAnalysisSetting(AIndentLevel), FPickListName(APickListName) {
  FSettingType = stPicklist;
}

TPickListAnalysisSetting::~TPickListAnalysisSetting() = default;

// Caches the flag of the current item from within a const method. If the index has no entry, the
// flag found last is returned, whereas GetShortCmdValue gives an empty string.
std::string TPickListAnalysisSetting::GetShortCmdFlag() const {
  if (ValidIndex(FShortCmdFlags, FItemIndex)) FShortCmdFlag = FShortCmdFlags[FItemIndex];
  return FShortCmdFlag;
}

// Entries may have the form flag=value: for m=NJ this returns m and GetLongCmdValue returns NJ. An
// entry without an equals sign has no flag and counts wholly as the value.
std::string TPickListAnalysisSetting::GetLongCmdFlag() const {
  if (ValidIndex(FLongCmdFlags, FItemIndex)) {
    const std::string& Entry = FLongCmdFlags[FItemIndex];
    const std::size_t Eq = Entry.find('=');
    FLongCmdFlag = Eq == std::string::npos ? std::string() : Entry.substr(0, Eq);
  }
  return FLongCmdFlag;
}

std::string TPickListAnalysisSetting::GetShortCmdValue() const {
  if (GetIsApplicable() && ValidIndex(FShortCmdFlags, FItemIndex)) return FShortCmdFlags[FItemIndex];
  return {};
}

std::string TPickListAnalysisSetting::GetLongCmdValue() const {
  if (!GetIsApplicable() || !ValidIndex(FLongCmdFlags, FItemIndex)) return {};
  const std::string& Entry = FLongCmdFlags[FItemIndex];
  const std::size_t Eq = Entry.find('=');
  return Eq == std::string::npos ? Entry : Entry.substr(Eq + 1);
}

std::string TPickListAnalysisSetting::GetStringValue() const {
  if (!GetIsApplicable()) return NotApplicableStr;
  // FValue steps in when the value is not an item of the list and the index is therefore invalid.
  return ValidIndex(FPickList, FItemIndex) ? FPickList[FItemIndex] : FValue;
}

std::unique_ptr<TAnalysisSetting> TPickListAnalysisSetting::GetClone() const {
  auto c = std::make_unique<TPickListAnalysisSetting>(FIndentLevel, FPickListName);
  c->Assign(*this);
  return c;
}

// Accepts any text, even one outside the list; SetStringValue then stores it with no valid index.
bool TPickListAnalysisSetting::SetValueFromStr(const std::string& AValue) {
  SetStringValue(AValue);
  if (AValue != NotApplicableStr) SetIsApplicable(true);
  return true;
}

void TPickListAnalysisSetting::SetPickList(const std::string& APickList) {
  FPickList = SplitPickList(APickList);
  // Text without quotes is kept verbatim so that GetDefaultValue can match it; quoted text is
  // rewritten in the form JoinPickList produces. This must happen before GetDefaultValue, which
  // reads FPickListString.
  FPickListString = APickList.find('"') == std::string::npos ? APickList : JoinPickList(FPickList);
  // The current value survives if the new list has it too, otherwise the default replaces it.
  if (FPickList.IndexOf(FValue) < 0) FValue = GetDefaultValue();
  FItemIndex = FPickList.IndexOf(FValue);
  // With a single item there is nothing to choose. A longer list clears the read-only flag again.
  SetIsReadOnly(FPickList.Count() == 1);
}

std::string TPickListAnalysisSetting::GetDefaultValue() const {
  if (FPickListString.empty()) return {};
  for (const TDefaultOfList& d : FixedDefaults)
    if (FPickListString == d.List) return d.Default;
  const TStringList Items = SplitPickList(FPickListString);
  return Items.IsEmpty() ? std::string() : Items[0];
}

void TPickListAnalysisSetting::SetItemIndex(int32_t Index) {
  FPickList = SplitPickList(FPickListString);
  const std::string Item = FPickList.Get(Index);  // raises the list's index error
  // Set before SetStringValue, which returns early when the text equals FValue and would then
  // leave the old index in place.
  FItemIndex = Index;
  SetStringValue(Item);
}

// Entries belong to the list items by position. A run of commas counts as one separator, so an
// empty entry cannot hold a place: a=1,,b=2 gives two entries, not three.
void TPickListAnalysisSetting::SetLongCmdPickList(const std::string& Value) {
  if (Value == FLongCmdFlagPickList) return;
  FLongCmdFlagPickList = Value;
  SplitOnSingleCharFaster(Value, ',', FLongCmdFlags, false);
}

void TPickListAnalysisSetting::SetShortCmdPickList(const std::string& Value) {
  if (Value == FShortCmdFlagPickList) return;
  FShortCmdFlagPickList = Value;
  SplitOnSingleCharFaster(Value, ',', FShortCmdFlags, false);
}

void TPickListAnalysisSetting::SetStringValue(const std::string& AValue) {
  if (AValue == NotApplicableStr) {
    // The marker only locks the setting; FValue and the index stay.
    SetIsReadOnly(true);
    return;
  }
  // An unknown value first causes the items to be rebuilt from the list text. That may put the
  // default into FValue, which the lines below then overwrite.
  if (FPickList.IndexOf(AValue) < 0 && !FPickListString.empty()) SetPickList(FPickListString);
  if (AValue == FValue) return;
  FValue = AValue;
  FItemIndex = FPickList.IndexOf(AValue);
  // Passes the new text on to the linked setting, but only if it differs.
  if (FValueSetting && FValueSetting->GetStringValue() != AValue) FValueSetting->SetStringValue(AValue);
}

void TPickListAnalysisSetting::SetValueSetting(TPickListValueSetting* Value) {
  // This test also protects the owned setting: passing it in again would otherwise destroy it in
  // the reset and leave FValueSetting dangling.
  if (Value == FValueSetting) return;
  FOwnedValueSetting.reset();
  // A pointer set here is borrowed, so the caller must keep the object alive as long as it is
  // linked.
  FValueSetting = Value;
}

TStringList TPickListAnalysisSetting::PickListStrings() const { return SplitPickList(FPickListString); }

bool TPickListAnalysisSetting::HasValue(const std::string& Value) const {
  return PickListStrings().IndexOf(Value) >= 0;
}

// Goes through SetPickList, so removing the current value selects the default, and a list reduced
// to one item becomes read-only. An absent value changes nothing.
void TPickListAnalysisSetting::RemoveValue(const std::string& Value) {
  TStringList Items = PickListStrings();
  const int32_t i = Items.IndexOf(Value);
  if (i < 0) return;
  Items.Delete(i);
  SetPickList(JoinPickList(Items));
}

bool TPickListAnalysisSetting::ValidatePickList() const { return FPickList.Count() == FLongCmdFlags.Count(); }

void TPickListAnalysisSetting::Assign(const TPickListAnalysisSetting& Source) {
  CheckSameType(Source);
  // The list comes before the value, so that SetStringValue can find the index of the source's
  // value.
  SetPickList(Source.FPickListString);
  FPickListName = Source.FPickListName;
  if (Source.FValueSetting) {
    // The copy keeps a value setting of its own, so no value setting has two owners.
    if (!FOwnedValueSetting) FOwnedValueSetting = std::make_unique<TPickListValueSetting>(0);
    FOwnedValueSetting->Assign(*Source.FValueSetting);
    FValueSetting = FOwnedValueSetting.get();
  } else {
    FOwnedValueSetting.reset();
    FValueSetting = nullptr;
  }
  SetStringValue(Source.FValue);
  // Runs last so that the source's read-only flag replaces the one SetPickList derived from the
  // item count.
  AssignCommon(Source);
}

void TPickListAnalysisSetting::AssignSetting(const TAnalysisSetting& Source) {
  const auto* Same = dynamic_cast<const TPickListAnalysisSetting*>(&Source);
  if (!Same) throw EZovaError("invalid setting type");
  Assign(*Same);
}

// Keeps this setting's own list; a value missing from it is stored as text without a valid index.
void TPickListAnalysisSetting::AssignValues(const TPickListAnalysisSetting& Source) {
  SetName(Source.FName);
  SetStringValue(Source.FValue);
}

// Always selects the default of the new list, whereas SetPickList alone would keep a value both
// lists share.
void TPickListAnalysisSetting::Update(const std::string& AName, const std::string& APickList) {
  SetName(AName);
  SetPickList(APickList);
  SetStringValue(GetDefaultValue());
}

// ---- TMultiPickListSetting ----

TMultiPickListSetting::TMultiPickListSetting(int32_t AIndentLevel, const std::string& APickListName)
    : TPickListAnalysisSetting(AIndentLevel, APickListName) {
  FSettingType = stMultiPickList;
}

// Here the flag is the ticked items themselves, not entries of FLongCmdFlags: with items A, B, C
// and ticks on the first and third it gives A,C. Items are joined without quoting.
std::string TMultiPickListSetting::GetLongCmdFlag() const {
  std::string s;
  for (int32_t i = 0; i < FPickList.Count(); ++i) {
    if (!GetChecked(i)) continue;
    if (!s.empty()) s += ",";
    s += FPickList[i];
  }
  return s;
}

std::string TMultiPickListSetting::GetStringValue() const {
  if (!GetIsApplicable()) return NotApplicableStr;
  return GetLongCmdFlag();
}

std::unique_ptr<TAnalysisSetting> TMultiPickListSetting::GetClone() const {
  auto c = std::make_unique<TMultiPickListSetting>(FIndentLevel, FPickListName);
  c->Assign(*this);
  return c;
}

void TMultiPickListSetting::SetPickList(const std::string& APickList) {
  TPickListAnalysisSetting::SetPickList(APickList);
  // Ticks are stored by position and mean nothing for another list, so they are cleared. FChecked
  // has to keep one entry per item.
  FChecked.assign(static_cast<std::size_t>(FPickList.Count()), false);
}

// Reading outside the range gives false, while SetChecked throws for the same index.
bool TMultiPickListSetting::GetChecked(int32_t Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FChecked.size()) return false;
  return FChecked[static_cast<std::size_t>(Index)];
}

void TMultiPickListSetting::SetChecked(int32_t Index, bool Value) {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FChecked.size())
    throw EZovaError(fmt::format("Application error: index ({}) out of bounds", Index));
  FChecked[static_cast<std::size_t>(Index)] = Value;
}

void TMultiPickListSetting::Assign(const TMultiPickListSetting& Source) {
  TPickListAnalysisSetting::Assign(Source);
  // Must follow the base Assign, which installs the list these ticks refer to; the resize then
  // fits them to the item count.
  FChecked = Source.FChecked;
  FChecked.resize(static_cast<std::size_t>(FPickList.Count()), false);
}

void TMultiPickListSetting::AssignSetting(const TAnalysisSetting& Source) {
  const auto* Same = dynamic_cast<const TMultiPickListSetting*>(&Source);
  if (!Same) throw EZovaError("invalid setting type");
  Assign(*Same);
}

// ---- Module functions ----

int32_t LengthOfLongestNameString(std::span<const TAnalysisSetting* const> List) {
  std::size_t Longest = 0;
  for (const TAnalysisSetting* s : List)
    if (s) Longest = std::max(Longest, s->GetName().size());
  return static_cast<int32_t>(Longest);
}

// Same measure for a vector that owns its settings, which cannot be passed as a span of raw
// pointers.
int32_t LengthOfLongestNameString(const std::vector<std::unique_ptr<TAnalysisSetting>>& List) {
  std::size_t Longest = 0;
  for (const auto& s : List)
    if (s) Longest = std::max(Longest, s->GetName().size());
  return static_cast<int32_t>(Longest);
}

}  // namespace zova
