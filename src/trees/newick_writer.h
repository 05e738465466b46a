#pragma once
// Helpers of the Newick writer; the writer itself is TTreeList's
// OutputNewickTree family (newick_writer.cpp).

#include <string>

#include "trees/newick_export_options.h"

namespace zova {

class TTreeList;

// The export options a tree list suggests: branch lengths when it has them,
// support values when it has statistics, node labels when tree 0 has a
// non-blank label, quoted node labels; everything else off.
TNewickExportOptions GetDefaultNewickExportOptions(const TTreeList& List);

// ":" and the branch length: one decimal for whole numbers (5 gives ":5.0"),
// otherwise the shortest text that reads back as the same double.
std::string FormatBranchLength(double v);
// Appends the same text to Out (no allocation beyond Out's growth).
void AppendBranchLength(std::string& Out, double v);

// Whether a group of the given support stays a group under a condensing
// cut-off (same unit as the support; MaxSupport is the list's MaxStats). A
// group at the cut-off stays, except at half the full support (a positive
// MaxSupport): a majority needs more than half, so of two conflicting groups
// each in half the trees neither is kept.
bool IsShownAtCutOff(double Support, double CutOff, double MaxSupport);

}  // namespace zova
