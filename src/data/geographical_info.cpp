/*
 * Converts the attributes of a taxon to and from the "_{key=value|...}" text that follows its
 * name, and reads months and times of day. Writing passes the record's fields through
 * EscapeLabelValue into ZovFileCommandString. Reading starts in ParseOtuLabelCommandLong, which
 * finds the braces, cuts off the name and calls ParseLongLabelValue for each key; InitFromLabels
 * then turns the texts into typed fields. Escaping, unescaping and the search for separators share
 * IsLabelSpecial, so a change there touches both directions. Misplaced braces raise EZovaError,
 * while an unreadable value makes the Init methods return false.
 */
#include "data/geographical_info.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Slot 0 is a filler, so that a month's number is its index here and in MonthAbbreviations.
// Callers rule out NoMonth and values above December before they index.
constexpr std::array<const char*, 13> MonthNames = {"",        "January",  "February", "March",  "April",
                                                    "May",     "June",     "July",     "August", "September",
                                                    "October", "November", "December"};
constexpr std::array<const char*, 13> MonthAbbreviations = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The characters that a backslash can escape. A backslash before any other character is plain
// text, so adding one here changes how existing labels read.
bool IsLabelSpecial(char C) { return C == '|' || C == '}' || C == '=' || C == '\\'; }

// Position of the first "}" that no backslash escapes, or npos.
size_t FindUnescaped(std::string_view Text, char Wanted, size_t From) {
  for (size_t i = From; i < Text.size(); ++i) {
    // Steps over an escaped pair as a whole, so in "A\}B}" a search for "}" gives 4 and not 2. A
    // backslash before an ordinary character is examined like any other character.
    if (Text[i] == '\\' && i + 1 < Text.size() && IsLabelSpecial(Text[i + 1])) {
      ++i;
      continue;
    }
    if (Text[i] == Wanted) return i;
  }
  return std::string_view::npos;
}

// The order must match the fields array in ParseOtuLabelCommandLong, which pairs key k with field
// k.
constexpr std::array<const char*, 10> LabelKeys = {"group", "species", "population", "continent", "country",
                                                   "city",  "year",    "month",      "day",       "time"};

}  // namespace

// ---- Months ----

std::string MonthToStr(TCalendarMonth Month) {
  if (Month == NoMonth || Month > December) return {};
  return MonthNames[Month];
}

TCalendarMonth IntToMonth(int32_t Value) {
  if (Value >= 1 && Value <= 12) return static_cast<TCalendarMonth>(Value);
  return NoMonth;
}

bool StrRepresentsMonth(std::string_view Text, TCalendarMonth Month) {
  if (Month == NoMonth || Month > December) return false;
  if (SameText(Text, MonthNames[Month]) || SameText(Text, MonthAbbreviations[Month])) return true;
  int32_t number = 0;
  return TryStrToInt(Text, number) && number == static_cast<int32_t>(Month);
}

TCalendarMonth StrToMonth(std::string_view Text, bool& IsSuccess) {
  for (int m = January; m <= December; ++m) {
    if (StrRepresentsMonth(Text, static_cast<TCalendarMonth>(m))) {
      IsSuccess = true;
      return static_cast<TCalendarMonth>(m);
    }
  }
  IsSuccess = false;
  return NoMonth;
}

// ---- Time of day ----

bool TryParseTimeOfDay(std::string_view Text, double& Value) {
  // Value is written only on success, so a caller's default survives a text that is refused.
  std::string_view t = TrimView(Text);
  int32_t parts[3] = {0, 0, 0};
  int count = 0;
  size_t start = 0;
  // The "<=" lets the loop run once more after a trailing colon. The piece is then empty and
  // "13:05:" is refused instead of passing as 13:05.
  while (start <= t.size()) {
    size_t colon = t.find(':', start);
    std::string_view piece = t.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    // At most two digits per piece keep v below 100, so the sum cannot overflow whatever the text
    // holds.
    if (count >= 3 || piece.empty() || piece.size() > 2) return false;
    int32_t v = 0;
    for (char c : piece) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    parts[count++] = v;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (count < 2) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  // For example 13:30 gives (46800 + 1800) / 86400 = 0.5625.
  Value = (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
  return true;
}

// ---- The long form of the command ----

std::string EscapeLabelValue(std::string_view Value) {
  std::string out;
  out.reserve(Value.size());
  // For example "a=b|c" becomes "a\=b\|c", while "a\b" stays as it is because "b" is not special.
  for (size_t i = 0; i < Value.size(); ++i) {
    const char c = Value[i];
    if (c == '|' || c == '}' || c == '=') {
      out += '\\';
    } else if (c == '\\') {
      // A backslash needs its own escape only where a reader would take it
      // as the start of one: before a special character or at the end, where
      // the separator follows.
      if (i + 1 == Value.size() || IsLabelSpecial(Value[i + 1])) out += '\\';
    }
    out += c;
  }
  return out;
}

std::string UnescapeLabelValue(std::string_view Value) {
  std::string out;
  out.reserve(Value.size());
  for (size_t i = 0; i < Value.size(); ++i) {
    // Skipping the backslash makes the next line copy the character behind it, even when that is a
    // backslash too, so "\\" yields one backslash and cannot start a second escape.
    if (Value[i] == '\\' && i + 1 < Value.size() && IsLabelSpecial(Value[i + 1])) ++i;
    out += Value[i];
  }
  return out;
}

std::string ParseLongLabelValue(std::string_view Key, std::string_view Body) {
  // The lower-case copy serves only the search. The position found in it is used on Body, so
  // LowerCase has to keep the length of the text.
  const std::string lower = LowerCase(Body);
  const std::string pattern = LowerCase(Key) + "=";
  // A value that contains "month=" is written as "month\=", so the search does not take it for the
  // key.
  const size_t p = lower.find(pattern);
  if (p == std::string::npos) return {};
  // The key ends in a letter, so the "=" after it is never an escaped one.
  const size_t valueStart = Body.find('=', p) + 1;
  // With Key "year" and Body "group=A|Year=1998|month=March", p is 8, the value starts at 13 and
  // the bar is at 17, which leaves "1998".
  const size_t bar = FindUnescaped(Body, '|', p);
  const size_t valueEnd = bar == std::string_view::npos ? Body.size() : bar;
  if (valueEnd <= valueStart) return {};
  return UnescapeLabelValue(Body.substr(valueStart, valueEnd - valueStart));
}

TOtuLabelCommand ParseOtuLabelCommandLong(std::string_view Label, int32_t Line) {
  TOtuLabelCommand result;
  const size_t open = Label.find('{');
  if (open == std::string_view::npos) {
    result.OtuName = Trim(Label);
    return result;
  }
  // The search starts at 0 and not at the "{", so that an unescaped "}" in front of the "{" is
  // found and reported as invalid below.
  const size_t close = FindUnescaped(Label, '}', 0);
  if (close == std::string_view::npos)
    throw EZovaError(fmt::format("{} (in line {})", "Incomplete OTU command statement", Line), HC_ParseError);
  if (close < open)
    throw EZovaError(fmt::format("{} (in line {})", "Invalid OTU command statement", Line), HC_ParseError);

  const std::string body = Trim(Label.substr(open + 1, close - open - 1));
  std::string* fields[10] = {&result.GroupName, &result.SpeciesName, &result.PopulationName, &result.Continent,
                             &result.Country,   &result.City,        &result.Year,           &result.Month,
                             &result.Day,       &result.Time};
  // A key that is absent leaves its field empty, which InitFromLabels takes as "not given" for the
  // date and time texts.
  for (size_t k = 0; k < LabelKeys.size(); ++k) *fields[k] = ParseLongLabelValue(LabelKeys[k], body);
  result.IsOutgroup = SameText(result.GroupName, "outgroup");
  // The name is the text before the "{" without the "_" that joins them
  // (a name written straight against the "{" keeps its last character).
  const size_t nameEnd = open > 0 && Label[open - 1] == '_' ? open - 1 : open;
  result.OtuName = Trim(Label.substr(0, nameEnd));
  return result;
}

// ---- TGeographicalInfo ----

bool TGeographicalInfo::HasDateInfo() const { return Year >= 0 && Month != NoMonth && Day > 0; }

// Compares each field with its unset value: empty text, year -1, NoMonth, day 0 and time 0. The
// time has a tolerance because it is a fraction held as a double.
bool TGeographicalInfo::HasAnyInfo() const {
  return !GpName.empty() || !SpName.empty() || !PopName.empty() || !Continent.empty() || !Country.empty() ||
         !City.empty() || Year != -1 || Month != NoMonth || Day != 0 || std::fabs(ReferenceTime) > 1e-12;
}

// Uses the same conditions as ZovFileCommandString does for its items, so it holds exactly when
// that text is not empty. A change to one belongs in the other.
bool TGeographicalInfo::LabelNeedsCommandString() const {
  return !GpName.empty() || !SpName.empty() || !PopName.empty() || !Continent.empty() || !Country.empty() ||
         !City.empty() || Year >= 0 || Month != NoMonth || Day != 0 || ReferenceTime > 1e-12;
}

std::string TGeographicalInfo::ZovFileCommandString() const {
  std::string items;
  // Puts the separator before each item but the first, so absent attributes leave no empty item
  // between two bars.
  auto add = [&items](const char* key, std::string_view value) {
    if (!items.empty()) items += '|';
    items += key;
    items += '=';
    items += EscapeLabelValue(value);
  };
  if (!GpName.empty()) add("group", GpName);
  if (!SpName.empty()) add("species", SpName);
  if (!PopName.empty()) add("population", PopName);
  if (!Continent.empty()) add("continent", Continent);
  if (!Country.empty()) add("country", Country);
  if (!City.empty()) add("city", City);
  if (Year >= 0) add("year", std::to_string(Year));
  if (Month != NoMonth) add("month", MonthToStr(Month));
  if (Day > 0) add("day", std::to_string(Day));
  if (ReferenceTime > 1e-12) add("time", FormatDateTime("hh:nn:ss", ReferenceTime));
  if (items.empty()) return {};
  return "_{" + items + "}";
}

bool TGeographicalInfo::InitFromLabels(const std::string& Group, const std::string& Species,
                                       const std::string& Population, const std::string& AContinent,
                                       const std::string& ACountry, const std::string& ACity, const std::string& AYear,
                                       const std::string& AMonth, const std::string& ADay, const std::string& ATime,
                                       std::string& Msg) {
  // The six name texts replace the fields even when they are empty, but an empty year, month, day
  // or time keeps the value the record already had. A record used again therefore carries its old
  // date along. A failure does not end the method: later texts are still read, and Msg is left
  // alone when nothing fails.
  bool result = true;
  GpName = Group;
  SpName = Species;
  PopName = Population;
  Continent = AContinent;
  Country = ACountry;
  City = ACity;

  if (!TrimView(AYear).empty()) {
    int32_t v = 0;
    // A value that does not fit the field is refused rather than wrapped.
    if (TryStrToInt(AYear, v) && v >= INT16_MIN && v <= INT16_MAX) {
      Year = static_cast<int16_t>(v);
    } else {
      result = false;
      Msg = fmt::format("failed to parse year: {}", AYear);
    }
  }
  if (!TrimView(AMonth).empty()) {
    bool ok = false;
    const TCalendarMonth m = StrToMonth(AMonth, ok);
    if (ok) {
      Month = m;
    } else {
      result = false;
      Msg = fmt::format("failed to parse month ({}). It should be something like January, jan, 1, or 01", AMonth);
    }
  }
  if (!TrimView(ADay).empty()) {
    int32_t v = 0;
    if (TryStrToInt(ADay, v) && v >= 0 && v <= UINT8_MAX) {
      Day = static_cast<uint8_t>(v);
    } else {
      result = false;
      Msg = fmt::format("failed to parse day: {}", ADay);
    }
  }
  if (!TrimView(ATime).empty()) {
    double t = 0.0;
    if (TryParseTimeOfDay(ATime, t)) {
      ReferenceTime = t;
    } else {
      result = false;
      Msg = fmt::format(
          "invalid time given({}) - should be formatted like 13:59:59 for example to represent 59 minutes and 59 "
          "seconds past 1 pm",
          ATime);
    }
  }
  return result;
}

bool TGeographicalInfo::InitFromZovaFileCommandString(const std::string& Command) {
  const TOtuLabelCommand parsed = ParseOtuLabelCommandLong(Command);
  std::string msg;
  return InitFromLabels(parsed.GroupName, parsed.SpeciesName, parsed.PopulationName, parsed.Continent, parsed.Country,
                        parsed.City, parsed.Year, parsed.Month, parsed.Day, parsed.Time, msg);
}

}  // namespace zova
