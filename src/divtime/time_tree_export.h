#pragma once
// The NEXUS text of a time tree made over replicate trees: each internal
// node carries its times over the samples (TMultiSampleNodeTimeData as the
// node's attached object), which give the node's height and bounds.

#include <string>
#include <vector>

namespace zova {

class TSimpleTreeDataAdapter;
class TStringList;

// Heights are the nodes' divergence times and bounds when DivTimes, else
// their relative times. Raises EZovaError naming a node without times.
std::vector<std::string> ExportDiviZezoToNexusStrings(const TSimpleTreeDataAdapter& Adapter, const TStringList& Names,
                                                      bool DivTimes);

}  // namespace zova
