/*
 * Holds one installed callback that lists the trees shown in windows, and calls it afresh for each
 * question about the tree on screen. GetOnScreenTree builds on GetOnScreenTrees, which drops
 * entries without Newick text, so both agree on whether there is a tree. The two text functions do
 * not touch the callback.
 */
#include "analysis/on_screen_tree.h"

#include <utility>

namespace zova {

namespace {

TOnScreenTreeSource& InstalledOnScreenTreeSource() {
  // Being local to the function, it exists from the first call on, even when that comes from a
  // static initialiser elsewhere. It starts empty, which means no source.
  static TOnScreenTreeSource Source;
  return Source;
}

}  // namespace

TOnScreenTreeSource SetOnScreenTreeSource(TOnScreenTreeSource Source) {
  return std::exchange(InstalledOnScreenTreeSource(), std::move(Source));
}

std::string TreeAnalysisLabel(bool HasAnalysis, TDistTreeDlgOption Operation, bool IsTimeTree) {
  // Tested before the analysis: dtdoNJTree with IsTimeTree set gives "time tree", not "NJ tree".
  // Operation counts only when HasAnalysis is true.
  if (IsTimeTree) return "time tree";
  if (!HasAnalysis) return "tree";
  switch (Operation) {
    case dtdoNJTree:
      return "NJ tree";
    case dtdoMETree:
      return "ME tree";
    case dtdoMPTree:
      return "MP tree";
    case dtdoUPGMATree:
      return "UPGMA tree";
    case dtdoMPInferAncSeq:
    case dtdoMPPredictLivingSeq:
    case dtdoMPComputeUserTreeBLens:
      return "MP tree";
    case dtdoOLSComputeUserTreeBLens:
    case dtdoOLSComputeUserTreeBLensMetagenomics:
    case dtdoOLSInteriorBranchTest:
      return "OLS tree";
    case dtdoMLTree:
    case dtdoMLIQTree:
    case dtdoMLPruvex:
    case dtdoLbsInference:
    case dtdoMLComputeUserTreeBLens:
    case dtdoMLInferAncSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoMLGammRates:
    case dtdoMLInferSiteBySiteRates:
    case dtdoMLCodonOmega:
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
      return "ML tree";
    // These kinds give "time tree" even when IsTimeTree is false.
    case dtdoVelocronML:
    case dtdoVelocronBLens:
    case dtdoVelocronLS:
    case dtdoVelocronCalibrations:
    case dtdoVcdtML:
    case dtdoVcdtLS:
    case dtdoVcdtBlens:
    case dtdoLbsTiming:
      return "time tree";
    case dtdoGeneDupInference:
      return "gene tree";
    case dtdoBuildTumorTree:
      return "clone tree";
    default:
      return "tree";
  }
}

std::string OnScreenTreeWindowName(const TOnScreenTree& Tree) {
  std::string name = "\"" + Tree.Title + "\"";
  if (!Tree.Analysis.empty()) name += " (" + Tree.Analysis + ")";
  return name;
}

std::vector<TOnScreenTree> GetOnScreenTrees() {
  const TOnScreenTreeSource& Source = InstalledOnScreenTreeSource();
  if (!Source) return {};
  std::vector<TOnScreenTree> Found = Source();
  // The order of the rest is kept, so when the first window has no Newick text, GetOnScreenTree
  // takes the next one that has.
  std::erase_if(Found, [](const TOnScreenTree& T) { return T.Newick.empty(); });
  return Found;
}

bool GetOnScreenTree(TOnScreenTree& Tree) {
  std::vector<TOnScreenTree> Found = GetOnScreenTrees();
  if (Found.empty()) return false;
  Tree = std::move(Found.front());
  return true;
}

}  // namespace zova
