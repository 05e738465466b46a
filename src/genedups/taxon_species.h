#pragma once
// Gene-to-species lists: text lines "gene=species" (the name is the part
// before the first "=", the species the rest). Maps are imported from and
// exported to files, and the last mapping is kept for the next run in the
// saved map, newest mapping first, older genes not in it after, at most
// MaxSavedSpeciesMapLines lines unless the newest mapping alone is longer.
//
// Species are compared without regard to letter case by the duplication
// search, so SpeciesForGenes hands them on lower-cased.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zova {

inline constexpr char SavedSpeciesMapRelativePath[] = "Private/Ini/geneToSpeciesMap.ini";
inline constexpr int32_t MaxSavedSpeciesMapLines = 100000;
// How many names an import message lists before it stops.
inline constexpr int32_t MaxListedImportAnomalies = 5;

struct TSpeciesMapEntry {
  std::string Gene;
  std::string Species;
  int32_t LineNo = 0;  // 1-based line of the text
};

struct TSpeciesMapText {
  std::vector<TSpeciesMapEntry> Entries;
  // "Line 3 has no \"=\"" and the like, in line order. Blank lines are no problem.
  std::vector<std::string> BadLines;
};

// Splits Text (LF or CRLF lines) into entries; names and species are kept
// as written (untrimmed). A line without "=" or with nothing before it is a
// bad line, named with its number.
TSpeciesMapText ParseSpeciesMapText(std::string_view Text);

// One "gene=species" line per taxon (the dialog's map list).
std::vector<std::string> BuildSpeciesMapLines(const std::vector<std::string>& Genes,
                                              const std::vector<std::string>& Species);
// The lines joined, each followed by "\n".
std::string SpeciesMapLinesToText(const std::vector<std::string>& Lines);

// ---- Import into the taxa of a gene tree ----

struct TSpeciesMapImportResult {
  std::vector<std::string> NotFound;  // map names that are no taxon, in file order
  std::vector<std::string> BadLines;
  int32_t Applied = 0;
};

// Sets Species[i] for every taxon named by a line of Text; names are
// normalised (TrimTaxaName2, trimmed) and matched without regard to case,
// species trimmed. Raises EZovaError "no key/value pairs found" when Text
// holds no line at all. Species is resized to Taxa's size first.
TSpeciesMapImportResult ImportSpeciesMap(std::string_view Text, const std::vector<std::string>& Taxa,
                                         std::vector<std::string>& Species);
// "" when nothing went astray; else the message listing the bad lines and
// the first names that were not found.
std::string ImportAnomaliesMessage(const TSpeciesMapImportResult& Result);

// ---- The saved map ----

struct TSavedSpeciesMap {
  std::unordered_map<std::string, std::string> Lookup;  // gene (exact case) -> species
  // Genes named on more than one line, in order of their second line. The
  // first line wins: the file holds the newest mapping first, so the first
  // line is the one the user gave last.
  std::vector<std::string> RepeatedGenes;
};

TSavedSpeciesMap ReadSavedSpeciesMapText(std::string_view Text);
// "" when no gene is named twice; else a note naming them (at most five).
std::string RepeatedGenesMessage(const TSavedSpeciesMap& Map);
// Fills Species[i] (resized to Taxa's size) for every taxon whose exact name
// is in the saved map; answers how many were filled.
int32_t ApplySavedSpeciesMap(const TSavedSpeciesMap& Map, const std::vector<std::string>& Taxa,
                             std::vector<std::string>& Species);
// The saved map after a new mapping: NewLines first, then the lines of
// OldText whose gene is not in NewLines (ignoring case), until more than
// MaxSavedSpeciesMapLines - 1 lines are held.
std::vector<std::string> MergeSavedSpeciesMap(const std::vector<std::string>& NewLines, std::string_view OldText);

// The saved map's path in the user's private folder.
std::string SavedSpeciesMapFile();
// Reads the saved map; a missing file gives an empty map. Raises on a read error.
TSavedSpeciesMap LoadSavedSpeciesMap();
// Merges NewLines into the saved map file and writes it through a temporary
// file, so a failed write never leaves half a map. Raises on failure.
void SaveSpeciesMap(const std::vector<std::string>& NewLines);

// ---- Handing the map to the search ----

// The species of each gene (lower-cased, trimmed) from "gene=species" lines.
// Genes match exactly first, then without regard to case. Raises EZovaError
// naming the genes the map leaves without a species (at most ten, then how
// many more).
std::vector<std::string> SpeciesForGenes(const std::vector<std::string>& Genes,
                                         const std::vector<std::string>& MapLines);

}  // namespace zova
