// TTreeViewModel: what goes out of the window as text: Newick options and
// texts, and the pairwise distances between the leaves of the shown tree.

#include <vector>

#include "common/errors.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_distances.h"
#include "treeexplorer/tree_view_model.h"
#include "trees/tree_data.h"

namespace zova {

TNewickExportOptions TTreeViewModel::GetNewickExportOptions() const {
  TNewickExportOptions o;
  if (!Tree) return o;
  const bool timeBox = Tree == VelocronTree || (CustomDivizezoBox && Tree == CustomDivizezoBox);
  o.BranchLengths = Tree->HasNonZeroBranchLength() && !timeBox && Tree != BootTree;
  o.BootstrapValues = Tree->GetIsStats();
  o.BootstrapStdDev = Tree->GetIsStatsStdDev();
  o.NodeLabels = Tree->GetHasInternalNodeLabels();
  o.GeneDuplications = Tree->GeneDupsPresent;
  o.Speciations = Tree->HasSpeciations;
  o.RelativeTimes = timeBox;
  o.DivergenceTimes = Tree == VelocronTree && VelocronTree->NumCalibrations() > 0;
  o.QuotedNodeLabels = true;
  return o;
}

std::string TTreeViewModel::CurrentTreeNewick(const TNewickExportOptions& Options) const {
  if (!Tree) return {};
  if (Tree == VelocronTree) throw EZovaError("Time trees cannot be exported by this version of ZOVA");
  return Tree->GetNewickTree(Options);
}

TStringList TTreeViewModel::AllTreesNewick(const TNewickExportOptions& Options) const {
  if (!Tree) return {};
  return Tree->GetAllNewickTrees(Options);
}

TDistanceMatrix TTreeViewModel::PairwiseDistances(TStringList& Names) const {
  if (!Tree || !Tree->GetIsBranchLength())
    throw EZovaError("Cannot compute pairwise distances because the active tree does not have branch lengths.");
  TTreeData tree(Tree->NoOfOTUs(), true, false, false);
  Names.Clear();
  if (Tree == VelocronTree) {
    Tree->GetTreeDataNoOutgroup(tree, Names, !Tree->IsSamplingTimes);
  } else {
    Tree->GetTreeData(tree, false);
    Tree->GetOTUNames(Names);
  }
  return LeafPairDistances(tree, Tree->IsRooted, Tree == VelocronTree);
}

}  // namespace zova
