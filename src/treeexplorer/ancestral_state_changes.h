#pragma once
// The Tree Explorer's changes-list and all-sites exports of ancestral
// states, handed to the exporters of the likelihood and parsimony analyses.
// The window gives the shown tree as plain data: the exporters' headers and
// the tree drawing's share names and are kept apart.
//
// Node numbers are the tree box's (1-based; taxa first, the root last).
// User-interface thread only. Each returns the exporter's answer (false: the
// output was not produced); errors are raised.

#include <cstdint>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TAncStatesExportHeader;
class TComputeParsimInfo;
class TMLTreeAnalyzer;
class TTreeData;
class TTreeList;

// The shown tree as the likelihood changes list reads it.
struct TAncTreeShape {
  std::vector<int32_t> Parent;     // by node number (index 0 unused); -1 for the root
  std::vector<std::string> Names;  // by node number; empty for an unnamed internal node
  int32_t MaxSiteIndex = 0;
};

bool ExportMLChangesList(TMLTreeAnalyzer& Analyzer, const TAncTreeShape& Tree, const std::string& DisplayMode,
                         TExportType Kind, const std::string& FileName, const std::vector<int32_t>& SiteIndices);
bool ExportParsimonyChangesList(TAncStatesExportHeader& Header, TComputeParsimInfo& States, const TTreeList& TreeList,
                                const TTreeData& Tree, int32_t NoOfOTUs, int32_t NoOfNodes, bool UseIupacCodes,
                                const std::string& DataFileName, TExportType Kind, const std::string& FileName,
                                const std::vector<int32_t>& SiteIndices);
bool ExportParsimonyAllSites(TAncStatesExportHeader& Header, TComputeParsimInfo& States, int32_t NoOfOTUs,
                             int32_t NoOfNodes, bool UseIupacCodes, const std::string& DataFileName, TExportType Kind,
                             const std::string& FileName, const std::vector<int32_t>& SiteIndices);

}  // namespace zova
