/*
 * Builds typed property values and reads them back as text or as an ordinal. The factory functions
 * tag a value with its kind and fill one slot: the integer slot serves integers, Booleans and
 * ordinals, and the others hold a double or a text. AsText and OrdinalOf then choose by that kind,
 * so a reader should look at Kind() first: AsInteger() on a Float value gives 0.
 */
#include "common/published_properties.h"

#include <fmt/format.h>

#include "common/number_format.h"

namespace zova {

namespace {

// Folds only A to Z, whatever the locale; other bytes, such as those of UTF-8 letters, must match
// exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

TPublishedValue TPublishedValue::Integer(int32_t Value) {
  TPublishedValue v;
  v.FKind = TPropertyKind::pkInteger;
  v.FInt = Value;
  return v;
}

TPublishedValue TPublishedValue::Int64(int64_t Value) {
  TPublishedValue v;
  v.FKind = TPropertyKind::pkInt64;
  v.FInt = Value;
  return v;
}

TPublishedValue TPublishedValue::Boolean(bool Value) {
  TPublishedValue v;
  v.FKind = TPropertyKind::pkBoolean;
  v.FInt = Value ? 1 : 0;
  return v;
}

// Keeps the address of Members, not a copy, so a temporary table would leave the value with a
// dangling pointer.
TPublishedValue TPublishedValue::Enumeration(int32_t Ordinal, const TEnumMembers& Members) {
  TPublishedValue v;
  v.FKind = TPropertyKind::pkEnumeration;
  v.FInt = Ordinal;
  v.FMembers = &Members;
  return v;
}

TPublishedValue TPublishedValue::Float(double Value) {
  TPublishedValue v;
  v.FKind = TPropertyKind::pkFloat;
  v.FReal = Value;
  return v;
}

TPublishedValue TPublishedValue::String(std::string Value) {
  TPublishedValue v;
  v.FKind = TPropertyKind::pkString;
  v.FText = std::move(Value);
  return v;
}

// The kind stays pkString; only IsMarkup() tells this value from plain text.
TPublishedValue TPublishedValue::Markup(std::string Html) {
  TPublishedValue v = String(std::move(Html));
  v.FMarkup = true;
  return v;
}

TPublishedValue TPublishedValue::Other(std::string TextForm) {
  TPublishedValue v;
  v.FKind = TPropertyKind::pkOther;
  v.FText = std::move(TextForm);
  return v;
}

std::string TPublishedValue::AsText() const {
  switch (FKind) {
    case TPropertyKind::pkInteger:
    case TPropertyKind::pkInt64:
      return fmt::format("{}", FInt);
    case TPropertyKind::pkBoolean:
      return FInt ? "True" : "False";
    case TPropertyKind::pkEnumeration:
      // The ordinal is not checked here: a table from EnumMembersOf answers an empty text for one
      // outside 0 .. Count - 1.
      return FMembers && FMembers->NameOf ? FMembers->NameOf(static_cast<int32_t>(FInt)) : std::string();
    case TPropertyKind::pkFloat:
      return FloatToStr(FReal);
    case TPropertyKind::pkString:
    case TPropertyKind::pkOther:
      break;
  }
  return FText;
}

int32_t TPublishedValue::OrdinalOf(std::string_view Member) const {
  if (FKind == TPropertyKind::pkBoolean) {
    if (SameIgnoringCase(Member, "False")) return 0;
    if (SameIgnoringCase(Member, "True")) return 1;
    return -1;
  }
  if (FKind != TPropertyKind::pkEnumeration || !FMembers || !FMembers->NameOf) return -1;
  // Asks the table for names in ordinal order, so if two members differ only in letter case the
  // lower ordinal wins.
  for (int32_t i = 0; i < FMembers->Count; ++i)
    if (SameIgnoringCase(FMembers->NameOf(i), Member)) return i;
  return -1;
}

}  // namespace zova
