#pragma once
// The rules of the Tree Explorer displays of little bootstraps and gene
// duplications that need no window: the lines of the little-bootstrap
// report, and what a gene-duplication display records in the descriptor and
// switches on in the tree box.

#include <cstdint>
#include <string>

#include "common/string_list.h"

namespace zova {

class TAnalysisInfo;
class TLittleBootstrapsSummary;

// Appends the notes on the report's abbreviations; WithBcl adds the two on
// bootstrap confidence limits (runs that inferred trees).
void AddLbsAbbreviationDefinitions(TStringList& Lines, bool WithBcl);

// The report: "Little Bootstraps(s = S, r = R, l = L)", an empty line, the
// tabular tree lines, then the notes.
TStringList LittleBootstrapReport(const TLittleBootstrapsSummary& Summary, const TStringList& TreeTable, bool WithBcl);

// The statistic name of a little-bootstraps tree list: "Median BCL" when
// trees were inferred, else Default.
std::string LittleBootstrapStatsName(bool InferTree, const std::string& Default);

struct TGeneDupDisplay {
  int32_t NumGeneDups = 0;
  int32_t NumSpeciations = 0;
  bool ShowGeneDupMarkers = true;
  bool HasGeneDups = false;
  bool HasSpeciations = false;
  bool ShowSpeciationMarkers = false;
  // Node to root on; -1 keeps the tree's rooting.
  int32_t RootIndex = -1;
};

// Counts the first tree's duplications and speciations, stores them in the
// descriptor and says what the tree box shows. Raises without a tree.
TGeneDupDisplay PrepareGeneDupDisplay(TAnalysisInfo& Info);

}  // namespace zova
