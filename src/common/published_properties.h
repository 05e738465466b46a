#pragma once
// Published properties: named, typed values that an object offers to readers
// that know it only by a class name and a property name. Caption templates
// are the main reader ("{TAnalysisInfo.NoOfSites}", "{if TTreePack.TestType >
// ttBootstrap}"): the caption engine asks an object for its class name, then
// for each property a template names, its kind and value, and for an
// enumeration the ordinal of any member of its type.
//
// A class publishes by implementing IPublishedProperties, usually through a
// static TPublishedPropertyTable of name/getter pairs. Names are exact
// (case-sensitive), as templates write them. Reading a property never changes
// the object; a getter may raise (the caller reports it).
//
// TPublishedValue is a small value type. An enumeration value carries its
// ordinal and a link to its type's member names, which live in static storage
// (the member table outlives every value).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zova {

// The kinds a property can have. Integer is a four-byte integer, Int64 an
// eight-byte one; Other is any kind without a kind of its own (read as text).
enum class TPropertyKind : uint8_t { pkInteger, pkInt64, pkBoolean, pkEnumeration, pkFloat, pkString, pkOther };

// The member names of one enumeration type, in ordinal order.
struct TEnumMembers {
  // The name of member Ordinal; empty outside the type.
  std::function<std::string(int32_t Ordinal)> NameOf;
  int32_t Count = 0;
};

class TPublishedValue {
 public:
  static TPublishedValue Integer(int32_t Value);
  static TPublishedValue Int64(int64_t Value);
  static TPublishedValue Boolean(bool Value);
  // Members must be static (a function-local static table serves).
  static TPublishedValue Enumeration(int32_t Ordinal, const TEnumMembers& Members);
  static TPublishedValue Float(double Value);
  static TPublishedValue String(std::string Value);
  // A string the program built as HTML (a caption sentence with its
  // markup and citation markers); every other text goes into a caption
  // escaped.
  static TPublishedValue Markup(std::string Html);
  static TPublishedValue Other(std::string TextForm);

  TPropertyKind Kind() const { return FKind; }
  bool IsMarkup() const { return FMarkup; }
  // Integers: the value; Boolean: 0 or 1; enumeration: the ordinal.
  int64_t AsInteger() const { return FInt; }
  double AsFloat() const { return FReal; }
  bool AsBoolean() const { return FInt != 0; }
  // String and Other: the text; Boolean "True"/"False"; enumeration: the
  // member name. Numbers give their plain decimal text.
  std::string AsText() const;
  // Boolean and enumeration: the ordinal of the member of the value's type
  // named Member (letter case ignored; "False" 0, "True" 1); -1 when the
  // type has no such member or the value is of another kind.
  int32_t OrdinalOf(std::string_view Member) const;

 private:
  TPropertyKind FKind = TPropertyKind::pkOther;
  int64_t FInt = 0;
  double FReal = 0;
  std::string FText;
  const TEnumMembers* FMembers = nullptr;
  bool FMarkup = false;
};

class IPublishedProperties {
 public:
  virtual ~IPublishedProperties() = default;
  // The class name as templates spell it ("TAnalysisInfo").
  virtual std::string PublishedClassName() const = 0;
  // The value of property Name (exact name); none when it is not published.
  virtual std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const = 0;
  // Whether Name is published; does not read the value.
  virtual bool PublishesProperty(std::string_view Name) const = 0;
  // Every published name, in declaration order.
  virtual std::vector<std::string> PublishedPropertyNames() const = 0;
};

// The usual implementation: a static table of names and getters over T.
template <class T>
class TPublishedPropertyTable {
 public:
  using TGetter = std::function<TPublishedValue(const T&)>;
  struct TEntry {
    std::string Name;
    TGetter Get;
  };

  TPublishedPropertyTable(std::initializer_list<TEntry> Entries) : FEntries(Entries) {}

  std::optional<TPublishedValue> Get(const T& Object, std::string_view Name) const {
    for (const TEntry& e : FEntries)
      if (e.Name == Name) return e.Get(Object);
    return std::nullopt;
  }
  bool Has(std::string_view Name) const {
    for (const TEntry& e : FEntries)
      if (e.Name == Name) return true;
    return false;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    n.reserve(FEntries.size());
    for (const TEntry& e : FEntries) n.push_back(e.Name);
    return n;
  }

 private:
  std::vector<TEntry> FEntries;
};

// The member table of an enumeration E whose names come from NameOf and
// whose members run from 0 to Count - 1; one static table per E.
template <class E>
const TEnumMembers& EnumMembersOf(std::string (*NameOf)(E), int32_t Count) {
  static const TEnumMembers Members{
      [NameOf, Count](int32_t i) { return i >= 0 && i < Count ? NameOf(static_cast<E>(i)) : std::string(); }, Count};
  return Members;
}

}  // namespace zova
