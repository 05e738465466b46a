#pragma once
// Taxon labels of the own data format. Every taxon row begins with "#", the
// taxon name and, attached to the name without blanks, an optional command in
// braces that gives the taxon's group, species, population, place and date:
//   #Human{Primates|Homo_sapiens|Europe}          short form: group|species|population
//   #Human_{group=Primates|year=1998|month=March}  long form: key=value pairs
// A group named "outgroup" (any case) marks an outgroup member.
//
// Long-form values follow the escaping of the taxon attribute record (a
// backslash before "|", "}", "=" and "\"), so whatever its writer puts out
// reads back unchanged. Parse errors are raised as own-format parse errors
// "%s (in line %d)" with the line given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/geographical_info.h"

namespace zova {

// Raises the parse error of the own-format readers (defined with the
// tokenizer): Msg + " (in line " + Line + ")", help context 4525.
[[noreturn]] void RaiseOwnFormatParseError(const std::string& Msg, int32_t Line, int32_t Column = -1);

// The label of the row being read. All strings are empty and the flag false
// after Clear.
struct TOtuLabelFields {
  std::string FRawLabel;  // the label as read: the token after the hash, command included
  std::string FOtuName;
  std::string FGroupName;
  std::string FSpeciesName;
  std::string FPopulationName;
  std::string FContinent;
  std::string FCountry;
  std::string FCity;
  std::string FYear;  // date and time stay as written
  std::string FMonth;
  std::string FDay;
  std::string FTime;
  bool FIsOutgroup = false;

  void ClearLabelFields();
};

// Per-taxon lists the readers fill in taxon order.
struct TTaxonLabelLists {
  std::vector<std::string> FTaxa;
  std::vector<std::string> FGroupNames;    // "" when none; "outgroup" for outgroup members of sequence files
  std::vector<std::string> FSpeciesNames;  // sequence files only
  std::vector<std::string> FPopNames;      // sequence files only
  std::vector<bool> FOutgroupFlags;        // sequence files only
  TGeographicalInfoList FGeoInfos;         // one record per taxon, owned

  // Frees every attribute record.
  void ClearGeographicalInfo() { FGeoInfos.clear(); }
};

// Splits Text into name and command and fills Fields (which it clears
// first). Without "{" the trimmed text is the name. A command whose braces
// enclose text is read in the long form when that text holds "=", else in the
// short form; braces enclosing nothing, or a "}" only before the "{", give
// the name (the text before the "{") and no attributes.
void ParseOtuLabelCommand(std::string_view Text, TOtuLabelFields& Fields, int32_t Line);
// "name{group|species|population}". No "}" at all raises "Incomplete group
// Definition"; a "}" before the "{" raises "Invalid group definition".
void ParseOtuLabelCommandShort(std::string_view Text, TOtuLabelFields& Fields, int32_t Line);
// "name{key=value|...}" with the keys group, species, population, continent,
// country, city, year, month, day and time in any order. No "}" raises
// "Incomplete OTU command statement"; a "}" before the "{" raises "Invalid
// OTU command statement".
void ParseOtuLabelCommandLong(std::string_view Text, TOtuLabelFields& Fields, int32_t Line);

// An alternative dotted form ("{.group.A|.isoutgroup.true}"), kept for
// callers that write it; the readers do not use it.
void ParseNewOtuLabelCommand(std::string_view Text, TOtuLabelFields& Fields, int32_t Line);
// Normalises Name with TrimTaxaName; raises "Name is zero character long"
// when nothing remains.
bool ValidateName(std::string& Name, int32_t Line);

// The number of distinct entries, compared ignoring case (the empty name
// counts as one entry).
int32_t CountDistinctNamesIgnoringCase(const std::vector<std::string>& Names);

}  // namespace zova
