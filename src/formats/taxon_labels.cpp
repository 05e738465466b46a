/*
 * Splits a taxon label into its name and the details written in braces after it, and gives the
 * tokenizer its label reading and per-taxon lookups. The short form lists values by position, the
 * long form uses key=value pairs, and a separate parser handles the dotted command form.
 * ReadOtuLabel fetches the raw token, has it parsed into the tokenizer's label fields and then
 * normalizes the names. Malformed commands raise an error with the line number.
 */
#include "formats/taxon_labels.h"

#include <array>
#include <unordered_set>

#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "formats/own_format_tokenizer.h"

namespace zova {

namespace {

// The order is tied to the fields array in ParseOtuLabelCommandLong: key k fills field k, so
// "continent" at index 3 goes to FContinent. Change both together.
constexpr std::array<const char*, 10> LongLabelKeys = {"group", "species", "population", "continent", "country",
                                                       "city",  "year",    "month",      "day",       "time"};

// A backslash before any other character is ordinary text and hides nothing.
bool IsEscapable(char C) { return C == '|' || C == '}' || C == '=' || C == '\\'; }

// The first C at or after From that no backslash escapes; npos when none.
size_t FindUnescaped(std::string_view Text, char C, size_t From) {
  for (size_t i = From; i < Text.size(); ++i) {
    // Steps over the pair as a whole. Searching a\}b} for '}' passes the one at index 2 and
    // returns 4; in \\} the first backslash escapes the second, so the brace at index 2 is found.
    if (Text[i] == '\\' && i + 1 < Text.size() && IsEscapable(Text[i + 1])) {
      ++i;
      continue;
    }
    if (Text[i] == C) return i;
  }
  return std::string_view::npos;
}

// Everything but the raw label, which the text being parsed may view.
void ClearParsedFields(TOtuLabelFields& F) {
  for (std::string* s : {&F.FOtuName, &F.FGroupName, &F.FSpeciesName, &F.FPopulationName, &F.FContinent, &F.FCountry,
                         &F.FCity, &F.FYear, &F.FMonth, &F.FDay, &F.FTime})
    s->clear();
  F.FIsOutgroup = false;
}

// The text after Start up to the next "|" or the end, trimmed.
std::string FieldUpToBar(std::string_view Body, size_t Start, size_t* Next) {
  const size_t bar = Body.find('|', Start);
  *Next = bar;
  // Start may equal the length, as after a trailing bar, and then gives an empty field. Next
  // becomes npos at the last field, which tells the caller to stop.
  return Trim(Body.substr(Start, bar == std::string_view::npos ? std::string_view::npos : bar - Start));
}

}  // namespace

// Also clears FRawLabel, so it must not be called while a parser is working on a view of that
// string; ClearParsedFields serves there.
void TOtuLabelFields::ClearLabelFields() {
  FRawLabel.clear();
  FOtuName.clear();
  FGroupName.clear();
  FSpeciesName.clear();
  FPopulationName.clear();
  FContinent.clear();
  FCountry.clear();
  FCity.clear();
  FYear.clear();
  FMonth.clear();
  FDay.clear();
  FTime.clear();
  FIsOutgroup = false;
}

// Chooses the form from the brace contents: "Human{Apes|Homo}" is short, "Human{group=Apes}" is
// long because of the '='. Fields are cleared first, since the short form assigns only those it
// finds.
void ParseOtuLabelCommand(std::string_view Text, TOtuLabelFields& Fields, int32_t Line) {
  ClearParsedFields(Fields);
  const size_t open = Text.find('{');
  if (open == std::string_view::npos) {
    Fields.FOtuName = Trim(Text);
    return;
  }
  const size_t close = FindUnescaped(Text, '}', open + 1);
  // Empty braces are not a command: "Human{}" falls through to the last line and gives the name
  // "Human".
  if (close != std::string_view::npos && close > open + 1) {
    const std::string_view enclosed = Text.substr(open + 1, close - open - 1);
    if (enclosed.find('=') != std::string_view::npos)
      ParseOtuLabelCommandLong(Text, Fields, Line);
    else
      ParseOtuLabelCommandShort(Text, Fields, Line);
    return;
  }
  // With a closing brace before the opening one, the label is not taken for an unfinished command:
  // "a}b{c" gives the name "a}b", while "Human{Apes" goes on to raise.
  const bool closeBefore = Text.substr(0, open).find('}') != std::string_view::npos;
  if (close == std::string_view::npos && !closeBefore) {
    // An incomplete command: the form it was meant to have reports it.
    if (Text.find('=', open) != std::string_view::npos)
      ParseOtuLabelCommandLong(Text, Fields, Line);
    else
      ParseOtuLabelCommandShort(Text, Fields, Line);
    return;
  }
  Fields.FOtuName = Trim(Text.substr(0, open));
}

// Takes values by position: group, species, population. It does not clear the fields, so a direct
// caller must do that or old values remain.
void ParseOtuLabelCommandShort(std::string_view Text, TOtuLabelFields& Fields, int32_t Line) {
  const size_t open = Text.find('{');
  const size_t close = Text.find('}');
  if (close == std::string_view::npos) RaiseOwnFormatParseError("Incomplete group Definition", Line);
  if (open == std::string_view::npos || close < open) RaiseOwnFormatParseError("Invalid group definition", Line);
  const std::string body = Trim(Text.substr(open + 1, close - open - 1));
  size_t next = 0;
  Fields.FGroupName = FieldUpToBar(body, 0, &next);
  Fields.FIsOutgroup = SameText(Fields.FGroupName, "outgroup");
  Fields.FOtuName = Trim(Text.substr(0, open));
  // "Apes|Homo|East" fills all three, and "Apes" alone stops after the group. Text after a third
  // bar is ignored.
  if (next != std::string::npos) {
    Fields.FSpeciesName = FieldUpToBar(body, next + 1, &next);
    if (next != std::string::npos) Fields.FPopulationName = FieldUpToBar(body, next + 1, &next);
  }
}

void ParseOtuLabelCommandLong(std::string_view Text, TOtuLabelFields& Fields, int32_t Line) {
  const size_t open = Text.find('{');
  // Skips escaped braces, so a value may contain \}. The search starts at 0, so a closing brace
  // ahead of the opening one is reported as invalid.
  const size_t close = FindUnescaped(Text, '}', 0);
  if (close == std::string_view::npos) RaiseOwnFormatParseError("Incomplete OTU command statement", Line);
  if (open == std::string_view::npos || close < open) RaiseOwnFormatParseError("Invalid OTU command statement", Line);
  const std::string body = Trim(Text.substr(open + 1, close - open - 1));
  std::string* fields[10] = {&Fields.FGroupName, &Fields.FSpeciesName, &Fields.FPopulationName, &Fields.FContinent,
                             &Fields.FCountry,   &Fields.FCity,        &Fields.FYear,           &Fields.FMonth,
                             &Fields.FDay,       &Fields.FTime};
  // Every key is looked up in the whole body, and all ten fields are assigned, whatever they held
  // before.
  for (size_t k = 0; k < LongLabelKeys.size(); ++k) *fields[k] = ParseLongLabelValue(LongLabelKeys[k], body);
  Fields.FIsOutgroup = SameText(Fields.FGroupName, "outgroup");
  Fields.FOtuName = Trim(Text.substr(0, open));
}

void ParseNewOtuLabelCommand(std::string_view Text, TOtuLabelFields& Fields, int32_t Line) {
  ClearParsedFields(Fields);
  const size_t open = Text.find('{');
  const size_t close = Text.find('}');
  if (close == std::string_view::npos) RaiseOwnFormatParseError("Incomplete otu label command", Line);
  if (open == std::string_view::npos || close < open) RaiseOwnFormatParseError("Invalid otu label command", Line);
  const std::string command = Trim(Text.substr(open, close - open + 1));
  // Keys are searched in the lower-case copy and values cut from command at the same index, so
  // keys match in any case and values keep theirs. This needs LowerCase to preserve the length.
  const std::string lower = LowerCase(command);
  struct TKey {
    const char* Key;
    std::string* Target;
    const char* Message;
  };
  std::string outgroup;
  const TKey keys[] = {
      {".group", &Fields.FGroupName, "Invalid group specification in the otu label command"},
      {".species", &Fields.FSpeciesName, "Invalid species specification in the otu label command"},
      {".population", &Fields.FPopulationName, "Invalid population specification in the otu label command"},
      {".isoutgroup", &outgroup, "Invalid outgroup specification in the otu label command"},
  };
  bool outgroupGiven = false;
  for (const TKey& k : keys) {
    const size_t p = lower.find(k.Key);
    // A key that is not there is no error; its field stays cleared.
    if (p == std::string::npos) continue;
    // In "{.group.Apes|.species.Homo}" the key ".group" starts at 1 and is 6 long, so the point is
    // found at 7. The value runs from 8 to the bar at 12: "Apes".
    const size_t point = command.find('.', p + std::char_traits<char>::length(k.Key));
    if (point == std::string::npos) RaiseOwnFormatParseError(k.Message, Line);
    size_t end = command.find('|', point + 1);
    // The last value has no bar after it and ends at the closing brace.
    if (end == std::string::npos) end = command.find('}', point + 1);
    if (end == std::string::npos) RaiseOwnFormatParseError(k.Message, Line);
    *k.Target = Trim(std::string_view(command).substr(point + 1, end - point - 1));
    if (k.Target == &outgroup) outgroupGiven = true;
  }
  // Here only .isoutgroup sets the flag; a group called "outgroup" does not, unlike in the other
  // two forms. Any value but true or false raises.
  if (outgroupGiven) {
    if (SameText(outgroup, "true"))
      Fields.FIsOutgroup = true;
    else if (SameText(outgroup, "false"))
      Fields.FIsOutgroup = false;
    else
      RaiseOwnFormatParseError("Invalid outgroup specification in the otu label command", Line);
  }
  Fields.FOtuName = std::string(Text.substr(0, open));
}

// There is no false result: a name left empty by the trimming raises instead. Name is changed in
// place.
bool ValidateName(std::string& Name, int32_t Line) {
  TrimTaxaName(Name);
  if (Name.empty()) RaiseOwnFormatParseError("Name is zero character long", Line);
  return true;
}

// A result below Names.size() means repeated names: "Apes", "apes" and "Homo" give 2.
int32_t CountDistinctNamesIgnoringCase(const std::vector<std::string>& Names) {
  std::unordered_set<std::string> seen;
  for (const std::string& n : Names) seen.insert(LowerCase(n));
  return static_cast<int32_t>(seen.size());
}

// ---- The tokenizer's part ----

void TTokenizer::ReadOtuLabel() {
  // The mode must be set before NextToken, because it governs how the label is read, and it goes
  // back to tmGeneral once the label is done.
  FTokenMode = tmName;
  NextToken();
  if (FToken == '!') Error("Two consecutive Command statements are not allowed");
  if (FToken == '#') {
    NextToken();
    if (FToken == '!') Error("Two consecutive Command statements are not allowed");
  }
  SkipCommentsAndStrings();
  // Cleared before the check below, so a missing name does not leave the previous taxon's details
  // in place.
  ClearLabelFields();
  // A label must begin with a name; anything else would make a taxon
  // without one.
  if (FToken != toSymbol) {
    FTokenMode = tmGeneral;
    Error("Missing taxon name after #");
  }
  FRawLabel = TokenString();
  ParseOtuLabelCommand(FRawLabel);
  TrimTaxaName(FOtuName);
  // The year, month, day and time fields are left as parsed.
  for (std::string* s : {&FGroupName, &FSpeciesName, &FPopulationName, &FContinent, &FCountry, &FCity})
    if (!s->empty()) TrimTaxaName(*s);
  FTokenMode = tmGeneral;
  // Tested again because a token can parse and still lack a name, as when nothing precedes the
  // opening brace.
  if (FOtuName.empty()) Error("Missing taxon name after #");
}

std::string TTokenizer::GetTaxon(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FTaxa.size()) Error("List Index Error");
  return FTaxa[static_cast<size_t>(Index)];
}

namespace {
// An empty list means the detail was not recorded for any taxon and gives an empty string for
// every index. Otherwise the index must fit both the taxa and the list, or Error is raised before
// the access.
std::string ListEntry(const TTokenizer& T, const std::vector<std::string>& List, int32_t Index) {
  if (List.empty()) return {};
  if (Index < 0 || static_cast<size_t>(Index) >= T.FTaxa.size() || static_cast<size_t>(Index) >= List.size())
    T.Error("List Index Error");
  return List[static_cast<size_t>(Index)];
}
}  // namespace

std::string TTokenizer::GetGpName(int32_t Index) const { return ListEntry(*this, FGroupNames, Index); }
std::string TTokenizer::GetSpName(int32_t Index) const { return ListEntry(*this, FSpeciesNames, Index); }
std::string TTokenizer::GetPopName(int32_t Index) const { return ListEntry(*this, FPopNames, Index); }

// An index out of range answers false rather than raising, unlike the name lookups above.
bool TTokenizer::GetIsOutgroupMember(int32_t Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < FOutgroupFlags.size() && FOutgroupFlags[static_cast<size_t>(Index)];
}

// The pointer is borrowed: FGeoInfos keeps ownership, so callers must not delete it or hold it
// beyond the entry's life. Test for null, which is the answer for an index out of range.
const TGeographicalInfo* TTokenizer::GetGeographicalInfo(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FGeoInfos.size()) return nullptr;
  return FGeoInfos[static_cast<size_t>(Index)].get();
}

}  // namespace zova
