#pragma once
// The NEXUS text that the data set writes for programs outside this one
// (IQ-TREE, the codon-selection web service): a TAXA block and a CHARACTERS
// block, names between single quotes, one matrix row per taxon. The two data
// set operations that use it (TD_InputSeqData::WriteCodonMapsToNexus and
// WriteIQTreeInputToNexus, nexus_writers.cpp) differ only in where names
// and rows come from and in how characters are cleaned.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zova {

class TStringList;

// Name between single quotes, an embedded quote doubled as NEXUS asks, so
// names with blanks, quotes or punctuation keep the file readable.
std::string QuoteNexusName(std::string_view Name);

struct TNexusMatrixText {
  std::vector<std::string_view> Names;
  std::vector<std::string_view> Rows;  // written as they are
  int32_t NChar = 0;
  std::string DataType;  // "DNA" or "PROTEIN"
  char Gap = '-';
  char Missing = '?';
};

// Appends the "#NEXUS" text of Matrix to Lines.
void AppendNexusMatrixText(TStringList& Lines, const TNexusMatrixText& Matrix);

}  // namespace zova
