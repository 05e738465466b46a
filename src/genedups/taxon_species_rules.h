#pragma once
// The rules of the gene-to-species window, kept free of widgets so they are
// tested headless: the search over both columns, pasting clipboard text into
// species cells, the text copied from a selection, and the check before save.
// Rows here are 0-based taxon indices (the grid's heading row is not counted).

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

struct TSpeciesMapSearchResult {
  int32_t Col = 0;  // 0 gene name, 1 species name
  int32_t Row = 0;  // taxon index
};

// Gene-name hits first, then species-name hits, each in taxon order; Term is
// compared lower-cased and trimmed.
std::vector<TSpeciesMapSearchResult> BuildSpeciesMapSearchResults(const std::vector<std::string>& Genes,
                                                                  const std::vector<std::string>& Species,
                                                                  const std::string& Term);
// The next hit after Current (-1 for none): down wraps from the last to the
// first, up from the first to the last.
int32_t NextSearchResult(int32_t Current, int32_t Count, bool Down);

// Writes clipboard Text into Species for the selected rows FirstRow..LastRow:
// one line fills them all; several lines fill one row each from FirstRow
// down until the lines or the taxa run out. Answers the rows changed.
int32_t PasteSpeciesText(const std::string& Text, int32_t FirstRow, int32_t LastRow,
                         std::vector<std::string>& Species);

// The tab-separated text of the rectangle, rows Top..Bottom and columns
// Left..Right, where row -1 is the heading row ("Taxon", "Species").
std::string CopySpeciesMapText(const std::vector<std::string>& Genes, const std::vector<std::string>& Species,
                               int32_t Top, int32_t Bottom, int32_t Left, int32_t Right);

// The first taxon whose species is blank, or -1 when all have one.
int32_t FirstTaxonWithoutSpecies(const std::vector<std::string>& Species, int32_t Count);

// How many of Rows already have a species a copy of gene names would overwrite.
int32_t SpeciesOverwrittenCount(const std::vector<std::string>& Species, const std::vector<int32_t>& Rows);

}  // namespace zova
