#pragma once
// The attributes of one taxon besides its name: group, species, population,
// continent, country, city and the sampling year, month, day and time of day.
// They travel in the own data format as a taxon-label command appended to the
// taxon's name ("_{group=A|year=1998|month=March}") and in data sessions as
// the same text.
//
// Values in the command are escaped with a backslash before "|", "}" and "="
// (and before a backslash that would otherwise start an escape), so any text
// survives a write and a read. Commands without backslashes, as every older
// writer produced them, read exactly as before.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

// The help context of parse errors of the data readers.
inline constexpr int32_t HC_ParseError = 4525;

// ---- Months ----
// Empty for NoMonth, else the full English name ("March").
std::string MonthToStr(TCalendarMonth Month);
// 1..12 give January..December; anything else NoMonth.
TCalendarMonth IntToMonth(int32_t Value);
// Text equals the month's full name or abbreviation (ignoring case), or reads
// as an integer equal to the month's number ("1" and "01" are January).
// Always false for NoMonth.
bool StrRepresentsMonth(std::string_view Text, TCalendarMonth Month);
// The first of January..December that Text represents, else NoMonth;
// IsSuccess tells which.
TCalendarMonth StrToMonth(std::string_view Text, bool& IsSuccess);

// ---- Time of day (the fraction of a date-time value) ----
// "h:m" or "h:m:s" (hours 0-23, minutes and seconds 0-59) as a fraction of a
// day; false for anything else.
bool TryParseTimeOfDay(std::string_view Text, double& Value);

// ---- The long form of the taxon-label command ----
// Escapes a value for the command (see the header comment).
std::string EscapeLabelValue(std::string_view Value);
// Undoes EscapeLabelValue; a backslash before any other character stays.
std::string UnescapeLabelValue(std::string_view Value);
// The value of Key in the text between the braces of a long-form command:
// found at the first occurrence of Key followed by "=" (ignoring case), up to
// the next unescaped "|" or the end; unescaped. Empty when Key does not occur.
std::string ParseLongLabelValue(std::string_view Key, std::string_view Body);

// A taxon label parsed in the long form: the name, the ten attribute texts
// as written, and whether the group marks an outgroup member.
struct TOtuLabelCommand {
  std::string OtuName;
  std::string GroupName;
  std::string SpeciesName;
  std::string PopulationName;
  std::string Continent;
  std::string Country;
  std::string City;
  std::string Year;
  std::string Month;
  std::string Day;
  std::string Time;
  bool IsOutgroup = false;
};

// Parses "name_{key=value|...}". Without "{" the trimmed text is the name and
// no attribute is set. A "{" without a closing "}" raises "Incomplete OTU
// command statement", a "}" before the "{" "Invalid OTU command statement",
// each as "%s (in line %d)" with Line and help context 4525.
TOtuLabelCommand ParseOtuLabelCommandLong(std::string_view Label, int32_t Line = 1);

// ---- The record ----
class TGeographicalInfo {
 public:
  TGeographicalInfo() = default;

  void Assign(const TGeographicalInfo& Source) { *this = Source; }
  // Year, month and day are all known.
  bool HasDateInfo() const;
  bool HasAnyInfo() const;
  // The own-format writers append the command to a name only when this holds.
  bool LabelNeedsCommandString() const;
  // "_{...}" with the attributes present, or empty when there are none.
  std::string ZovFileCommandString() const;
  // Sets the attributes from texts; false with Msg set when the year, month,
  // day or time text cannot be read (that attribute is kept, the rest still
  // set; Msg holds the last problem).
  bool InitFromLabels(const std::string& Group, const std::string& Species, const std::string& Population,
                      const std::string& AContinent, const std::string& ACountry, const std::string& ACity,
                      const std::string& AYear, const std::string& AMonth, const std::string& ADay,
                      const std::string& ATime, std::string& Msg);
  // Reads a command written by ZovFileCommandString back. Raises the parse
  // errors of ParseOtuLabelCommandLong; false when a value cannot be read.
  bool InitFromZovaFileCommandString(const std::string& Command);

  std::string City;
  std::string Continent;
  std::string Country;
  uint8_t Day = 0;
  std::string GpName;
  TCalendarMonth Month = NoMonth;
  std::string PopName;
  // Date-time in days; only the fraction (the time of day) is used.
  double ReferenceTime = 0.0;
  std::string SpName;
  int16_t Year = -1;
};

using PGeographicalInfo = TGeographicalInfo*;
// One record per taxon while a reader reads; owns its records.
using TGeographicalInfoList = std::vector<std::unique_ptr<TGeographicalInfo>>;

}  // namespace zova
