/*
 * Turns "gene=species" text into species for taxa and keeps a saved list of such pairs between
 * runs. One line parser feeds both the import of a user's file, which matches names loosely, and
 * the reading of the saved list, which matches them exactly. Saving puts new lines ahead of the
 * old ones, and reading lets the first entry win, so the newest choice counts. SpeciesForGenes is
 * the strict end of the path: it gives each gene a species or throws.
 */
#include "genedups/taxon_species.h"

#include <cstdio>
#include <unordered_set>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"

namespace zova {

namespace {

// Calls Visit(LineNo, Line) for each line of Text, CR of CRLF dropped.
template <typename F>
void ForEachLine(std::string_view Text, F&& Visit) {
  int32_t LineNo = 0;
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find('\n', Pos);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Line = Text.substr(Pos, End - Pos);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    Visit(++LineNo, Line);
    Pos = End + 1;
  }
}

std::string JoinNames(const std::vector<std::string>& Names, size_t Max) {
  std::string S;
  for (size_t I = 0; I < Names.size() && I < Max; ++I) {
    if (I > 0) S += ", ";
    S += Names[I];
  }
  // With 12 names and a Max of 10, the text lists ten and ends in " and 2 more".
  if (Names.size() > Max) S += " and " + std::to_string(Names.size() - Max) + " more";
  return S;
}

}  // namespace

// Splits at the first "=", so "HBA=human=x" gives gene "HBA" and species "human=x". Both parts are
// kept untrimmed, leaving each caller to decide how names are compared. An empty species is
// accepted; an empty gene name is a bad line.
TSpeciesMapText ParseSpeciesMapText(std::string_view Text) {
  TSpeciesMapText Result;
  ForEachLine(Text, [&](int32_t LineNo, std::string_view Line) {
    if (TrimView(Line).empty()) return;
    const size_t Eq = Line.find('=');
    const std::string No = std::to_string(LineNo);
    if (Eq == std::string_view::npos) {
      Result.BadLines.push_back("Line " + No + " has no \"=\": " + std::string(TrimView(Line)));
    } else if (TrimView(Line.substr(0, Eq)).empty()) {
      Result.BadLines.push_back("Line " + No + " has no gene name before \"=\"");
    } else {
      Result.Entries.push_back({std::string(Line.substr(0, Eq)), std::string(Line.substr(Eq + 1)), LineNo});
    }
  });
  return Result;
}

std::vector<std::string> BuildSpeciesMapLines(const std::vector<std::string>& Genes,
                                              const std::vector<std::string>& Species) {
  std::vector<std::string> Lines;
  Lines.reserve(Genes.size());
  // Genes beyond the end of Species get an empty species, so there is one line per gene.
  for (size_t I = 0; I < Genes.size(); ++I) Lines.push_back(Genes[I] + "=" + (I < Species.size() ? Species[I] : ""));
  return Lines;
}

std::string SpeciesMapLinesToText(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const auto& L : Lines) Text += L + "\n";
  return Text;
}

TSpeciesMapImportResult ImportSpeciesMap(std::string_view Text, const std::vector<std::string>& Taxa,
                                         std::vector<std::string>& Species) {
  const TSpeciesMapText Parsed = ParseSpeciesMapText(Text);
  // Text with nothing but bad lines does not throw; those lines are returned for the message
  // instead.
  if (Parsed.Entries.empty() && Parsed.BadLines.empty()) throw EZovaError("no key/value pairs found");
  // Both sides normalised alike, so "HBA_human" in a file finds the taxon
  // shown as "HBA human" and the other way round.
  const auto Key = [](std::string Name) {
    TrimTaxaName2(Name);
    return LowerCase(Trim(Name));
  };
  std::unordered_map<std::string, size_t> ByName;  // normalised taxon -> first index
  // emplace keeps the first index when two taxa normalise to the same key.
  for (size_t I = 0; I < Taxa.size(); ++I) ByName.emplace(Key(Taxa[I]), I);
  // Existing species are kept, so taxa the file does not mention retain what they had.
  Species.resize(Taxa.size());
  TSpeciesMapImportResult Result;
  Result.BadLines = Parsed.BadLines;
  for (const auto& E : Parsed.Entries) {
    const auto It = ByName.find(Key(E.Gene));
    if (It == ByName.end()) {
      Result.NotFound.push_back(Trim(E.Gene));
      continue;
    }
    // A later line for the same taxon overwrites an earlier one, and Applied counts both: it is a
    // number of lines, not of taxa.
    Species[It->second] = Trim(E.Species);
    ++Result.Applied;
  }
  return Result;
}

std::string ImportAnomaliesMessage(const TSpeciesMapImportResult& Result) {
  std::string Msg;
  if (!Result.BadLines.empty()) {
    Msg += "Some lines of the file are not gene=species pairs and were skipped: \r\n";
    for (size_t I = 0; I < Result.BadLines.size() && I < MaxListedImportAnomalies; ++I)
      Msg += "   " + Result.BadLines[I] + "\r\n";
    // The 5 is plain text while the limit is MaxListedImportAnomalies, so the two have to change
    // together, here and below.
    if (Result.BadLines.size() > MaxListedImportAnomalies) Msg += "Only the first 5 anomolies are shown\r\n";
  }
  if (!Result.NotFound.empty()) {
    Msg += "Some imported names were not found in the active data: \r\n";
    for (size_t I = 0; I < Result.NotFound.size() && I < MaxListedImportAnomalies; ++I)
      Msg += "   " + Result.NotFound[I] + "\r\n";
    if (Result.NotFound.size() > MaxListedImportAnomalies) Msg += "Only the first 5 anomolies are shown";
  }
  return Msg;
}

TSavedSpeciesMap ReadSavedSpeciesMapText(std::string_view Text) {
  TSavedSpeciesMap Map;
  std::unordered_set<std::string> Reported;
  for (auto& E : ParseSpeciesMapText(Text).Entries) {
    // emplace refuses a gene already present, so the first species stays. With "A=x", "A=y", "A=z"
    // the map holds x, and Reported lets A be listed as repeated just once.
    if (Map.Lookup.emplace(E.Gene, E.Species).second) continue;
    if (Reported.insert(E.Gene).second) Map.RepeatedGenes.push_back(E.Gene);
  }
  return Map;
}

std::string RepeatedGenesMessage(const TSavedSpeciesMap& Map) {
  if (Map.RepeatedGenes.empty()) return "";
  return "The saved gene-to-species list names these genes more than once; their first (newest) species was used: " +
         JoinNames(Map.RepeatedGenes, MaxListedImportAnomalies);
}

// Names must match exactly, including case and spaces. Taxa not in the map keep their current
// species, and the return value counts those that were found.
int32_t ApplySavedSpeciesMap(const TSavedSpeciesMap& Map, const std::vector<std::string>& Taxa,
                             std::vector<std::string>& Species) {
  Species.resize(Taxa.size());
  int32_t Filled = 0;
  for (size_t I = 0; I < Taxa.size(); ++I) {
    const auto It = Map.Lookup.find(Taxa[I]);
    if (It == Map.Lookup.end()) continue;
    Species[I] = It->second;
    ++Filled;
  }
  return Filled;
}

// New lines come first and are never cut. An old line is dropped when a new one names the same
// gene, ignoring case; the rest follow in their old order until the limit is reached.
std::vector<std::string> MergeSavedSpeciesMap(const std::vector<std::string>& NewLines, std::string_view OldText) {
  std::vector<std::string> Result = NewLines;
  std::unordered_set<std::string> Names;
  for (const auto& L : NewLines) Names.insert(LowerCase(L.substr(0, L.find('='))));
  bool Full = false;
  ForEachLine(OldText, [&](int32_t, std::string_view Line) {
    // ForEachLine cannot be stopped early, so Full makes the remaining visits do nothing.
    if (Full || TrimView(Line).empty()) return;
    if (Names.count(LowerCase(Line.substr(0, Line.find('='))))) return;
    if (Result.size() > MaxSavedSpeciesMapLines - 1) {
      Full = true;
      return;
    }
    Result.emplace_back(Line);
  });
  return Result;
}

std::string SavedSpeciesMapFile() { return GetPrivateOutputFile(SavedSpeciesMapRelativePath); }

TSavedSpeciesMap LoadSavedSpeciesMap() {
  const std::string Path = SavedSpeciesMapFile();
  // No file yet simply means an empty map, not an error.
  if (!RegularFileExists(Path)) return {};
  return ReadSavedSpeciesMapText(LoadFileContents(Path));
}

void SaveSpeciesMap(const std::vector<std::string>& NewLines) {
  const std::string Path = SavedSpeciesMapFile();
  // The old text is read before the file is replaced, since the merge needs it. Only errors from
  // the writing get the added explanation below.
  const std::string Old = RegularFileExists(Path) ? LoadFileContents(Path) : std::string();
  const std::string Text = SpeciesMapLinesToText(MergeSavedSpeciesMap(NewLines, Old));
  try {
    SaveFileReplacing(Path, Text);
  } catch (const EFileError& e) {
    throw EFileError(std::string("Unable to write the gene-to-species list: ") + e.what());
  }
}

// Looks each gene up exactly first, then trimmed and in lower case. With the line "HBA=Human", the
// gene "hba" misses the exact map, is found in the folded one and gets "human".
std::vector<std::string> SpeciesForGenes(const std::vector<std::string>& Genes,
                                         const std::vector<std::string>& MapLines) {
  std::unordered_map<std::string, std::string> Exact, Folded;
  for (const auto& L : MapLines) {
    const size_t Eq = L.find('=');
    if (Eq == std::string::npos) continue;
    std::string Species = LowerCase(Trim(std::string_view(L).substr(Eq + 1)));
    // An empty species counts as no entry, so a later line can still supply one; otherwise the
    // gene ends up in Missing.
    if (Species.empty()) continue;
    const std::string Gene = L.substr(0, Eq);
    Exact.emplace(Gene, Species);
    // The species is moved out here, so this must stay after the copy into Exact. In both maps the
    // first line for a gene wins.
    Folded.emplace(LowerCase(Trim(Gene)), std::move(Species));
  }
  std::vector<std::string> Result(Genes.size());
  std::vector<std::string> Missing;
  for (size_t I = 0; I < Genes.size(); ++I) {
    const std::string* Species = nullptr;
    // Trying the exact name first keeps genes apart that differ only in case: with "Abc=x" and
    // "ABC=y", each gets its own species.
    if (auto It = Exact.find(Genes[I]); It != Exact.end()) Species = &It->second;
    else if (auto F = Folded.find(LowerCase(Trim(Genes[I]))); F != Folded.end()) Species = &F->second;
    if (!Species) {
      Missing.push_back(Genes[I]);
      continue;
    }
    Result[I] = *Species;
  }
  // The missing genes are gathered before throwing, so one message gives their full count and
  // names up to ten of them.
  if (!Missing.empty())
    throw EZovaError("The gene-to-species list gives no species for " + std::to_string(Missing.size()) +
                     (Missing.size() == 1 ? " gene: " : " genes: ") + JoinNames(Missing, 10));
  return Result;
}

}  // namespace zova
