#pragma once
// TMLAncestralStatesExporter: the two exports of a likelihood reconstruction
// of ancestral states that the Tree Explorer offers: the changes list (the
// sites at which the state shown at a node differs from its parent's, with
// the parent's probability as colour) and the most probable sequences of all
// nodes as FASTA.
//
// Node numbers: the tree-drawing control's node k (1 .. 2n-1, leaves first,
// root last) is the analyzer's node k - 1. Sites from 1; SiteIndices[s - 1]
// is site s's position in the whole alignment.
//
// The states come from the analyzer's marginal probabilities, one pass over
// the tree per site for all nodes. The analyzer and the tree view are
// borrowed; one exporter serves one export. Failures: an unknown display
// option raises "missing ancestral states option"; writing errors are the
// table writer's (the save kinds return its result).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "likelihood/likelihood_tree.h"
#include "mlanalysis/changes_list.h"

namespace zova {

class TExcelWrite;
class TMLTreeAnalyzer;

// Where the exporter reads the states: the records of every node at one site
// (most probable first) and whether the node had an answer there.
struct TAncStateSource {
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  bool IsAminoAcid = false;
  std::function<void(int32_t Site, std::vector<TAncStateRecArray>& Recs, std::vector<uint8_t>& Answered)> RecordsOfSite;
  // The FASTA title of a node (without ">"): the taxon's name for a leaf.
  std::function<std::string(int32_t Node)> NodeTitle;
  // The node that is the root (no states; left out of the FASTA).
  int32_t RootNode = -1;
};

class TMLAncestralStatesExporter : public IExportsChangesList {
 public:
  // Reads the analyzer's likelihood tree (which must exist).
  TMLAncestralStatesExporter(TMLTreeAnalyzer& Analyzer, const IAncStatesTreeView* TreeControl,
                             const std::string& DisplayOption);
  TMLAncestralStatesExporter(TAncStateSource Source, const IAncStatesTreeView* TreeControl,
                             const std::string& DisplayOption);

  // 2n - 1.
  int32_t GetNumNodes() const { return 2 * FSource.NoOfSeqs - 1; }
  // The state shown for one node's records (most probable first) under
  // Option: "Show All" (or empty) joins every state of probability 0.05 or
  // more; "Show Most Probable" the best; "Hide Ambiguous" the best when its
  // probability is 0.95 or more, else nothing with probability -1. Letter
  // case and surrounding blanks of Option do not matter.
  static void DisplayedState(const std::string& Option, const TAncStateRecArray& Recs, std::string& State,
                             double& Prob);

  bool ExportChangesList(TExportType ExportType, const std::string& FileName,
                         const std::vector<int32_t>& SiteIndices) override;
  // The changes-list workbook itself (ExportChangesList delivers it).
  std::unique_ptr<TExcelWrite> BuildChangesList(const std::vector<int32_t>& SiteIndices);
  // Title and sequence lines (80 letters each) of every node but the root;
  // a node without an answer at a site has "-" there, and a best state at
  // or below the program's probability cut-off (when one above 0 is set)
  // is written "?".
  std::vector<std::string> ExportMostProbableToFasta();

 private:
  TAncStateSource FSource;
  const IAncStatesTreeView* FTreeControl;
  std::string FDisplayOption;
};

}  // namespace zova
