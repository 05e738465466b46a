/*
 * Builds one heading per tree node, numbered from 0, and readies the labels for text outputs by
 * swapping blanks for underscores.
 */
#include "trees/anc_states_export_header.h"

#include <algorithm>

namespace zova {

TAncStatesExportHeader::TAncStatesExportHeader(int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) FItems.emplace_back(i, "", "");
}

void TAncStatesExportHeader::ReplaceSpacesInNodeLabels() {
  for (TAncStatesExportHeaderElement& e : FItems) std::replace(e.NodeLabel.begin(), e.NodeLabel.end(), ' ', '_');
}

}  // namespace zova
