#pragma once
// What a Newick export writes. Every tree list keeps one as its default.

namespace zova {

struct TNewickExportOptions {
  bool BranchLengths = false;
  bool BootstrapValues = false;
  bool BootstrapStdDev = false;
  bool NodeLabels = false;
  bool GeneDuplications = false;
  bool Speciations = false;
  bool RelativeTimes = false;    // read by the tree display's own export only
  bool DivergenceTimes = false;  // read by the tree display's own export only
  bool QuotedNodeLabels = false;
  bool operator==(const TNewickExportOptions&) const = default;
};

// Branch lengths, node labels and quoted node labels on; all else off.
inline TNewickExportOptions InitDefaultNewickExportOptions() {
  TNewickExportOptions o;
  o.BranchLengths = true;
  o.NodeLabels = true;
  o.QuotedNodeLabels = true;
  return o;
}

}  // namespace zova
