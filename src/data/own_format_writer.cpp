/*
 * Builds the text of single .zov statements and fits taxon names for export; each function returns
 * new text and writes no file. The functions share no state and can be called in any order, so the
 * caller puts the statements in place. Titles and descriptions go in unaltered, while code table,
 * domain and gene names first pass through OtuNameToZovaStr.
 */
#include "data/own_format_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/domain_info.h"

namespace zova {

std::string ZovaTitleStatement(std::string_view Title) { return fmt::format("!Title {};", Title); }

std::string ZovaDescriptionStatement(std::string_view Description) {
  return fmt::format("!Description {};", Description);
}

// Only the last line carries the ';', so the four lines form one command and must be written
// together and in order.
std::vector<std::string> ZovaSequenceFormatStatement(bool IsNuc, std::string_view CodeTable, int32_t NoOfSeqs,
                                                     int32_t NoOfSites, char Identical, char Missing, char Indel) {
  std::vector<std::string> lines;
  lines.emplace_back("!Format");
  std::string dataType = IsNuc ? "   DataType=Nucleotide" : "   DataType=Protein";
  if (!CodeTable.empty()) dataType += " CodeTable=" + OtuNameToZovaStr(CodeTable);
  lines.push_back(std::move(dataType));
  lines.push_back(fmt::format("   NSeqs={} NSites={}", NoOfSeqs, NoOfSites));
  lines.push_back(fmt::format("   Identical={} Missing={} Indel={};", Identical, Missing, Indel));
  return lines;
}

std::string ZovaDistanceFormatStatement(bool LowerLeft, int32_t NoOfTaxa) {
  return fmt::format("!Format DataType=Distance DataFormat={} NTaxa={};", LowerLeft ? "LowerLeft" : "UpperRight",
                     NoOfTaxa);
}

std::string ZovaDomainStatement(const TDomainInfo& Info, bool WithCodonStart) {
  std::string s = "!Domain=" + OtuNameToZovaStr(Info.Name);
  if (!Info.GeneName.empty()) s += " Gene=" + OtuNameToZovaStr(Info.GeneName);
  // The record counts the codon start from 0 and the statement from 1: a stored 2 is written as 3.
  if (WithCodonStart) s += fmt::format(" property=Coding CodonStart={}", Info.CodonStart + 1);
  s += ';';
  return s;
}

std::string ZovaDomainEndStatement(const TDomainInfo& Info) {
  return "!domain=" + OtuNameToZovaStr(Info.Name) + " property=domainend;";
}

// With NameWidth 10, six blanks follow "!Label", which fills the 12 columns that "#", the name
// field and one blank take in a row.
std::string ZovaLabelStatementPrefix(int32_t NameWidth) {
  // "#" + name field + " " is NameWidth + 2 characters; "!Label" takes 6 of them.
  return "!Label" + BlankString(NameWidth + 1 - 5);
}

// With Width 5, "Drosophila" gives "Droso" and a blank, six characters in all, while "Homo" is
// padded to five. A negative Width counts as 0.
std::string FitNameField(std::string_view Name, int32_t Width) {
  const size_t w = static_cast<size_t>(std::max(Width, 0));
  if (Name.size() > w) return std::string(Name.substr(0, w)) + ' ';
  std::string s(Name);
  s.resize(w, ' ');
  return s;
}

std::string Paup4SafeName(std::string_view Name) {
  static constexpr std::string_view Unsafe = "()[]{}/\\,;:=*\"'`<>^";
  std::string s(Name);
  for (char& c : s)
    if (Unsafe.find(c) != std::string_view::npos) c = '_';
  return s;
}

}  // namespace zova
