// TMpTreeCaption: the legend of maximum-parsimony trees.

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "results/captions/caption_facts.h"
#include "results/captions/caption_sources.h"
#include "results/captions/caption_text.h"
#include "results/captions/shared_sentences.h"
#include "results/captions/tree_captions.h"

namespace zova {

using namespace caption_text;
using namespace caption_facts;

std::string TMpTreeCaption::IndexSentence() const {
  const ICaptionTreeBox& box = *FTreeViewForm.CurrentTreeBox();
  return " The consistency index is " + box.TreeCI() + " (" + box.TreeCIInfoSites() + ")," +
         " the retention index is " + box.TreeRI() + " (" + box.TreeRIInfoSites() + "), and" +
         " the composite index is " + box.TreeRCI() + " (" + box.TreeRCIInfoSites() + ") for" +
         " all sites and parsimony-informative sites (in parentheses).";
}

// Picks the sentence by comparing the search name from the tree pack with fixed strings. The match
// is exact, so a search whose name is changed in the pack but not here falls through to the empty
// return.
std::string TMpTreeCaption::SearchSentence() const {
  const TTreePack& tp = TreePackOf(FInfo);
  const std::string search = tp.GetMPSearchName();
  const std::string book = Marker("EvolutionTextbook");
  // Ends both the SPR/TBR and the CNI sentence, so it brings its own leading blank and full stop.
  const std::string randomAddition = " the random addition of sequences (" + Count(tp.RandomAddReps) + " replicates).";
  // The tree count comes from the tree box on display, while the settings of the other searches
  // come from the pack.
  if (search == "Branch-&-Bound")
    return " The MP tree was obtained using the Max-mini branch-and-bound algorithm (ref. " + book +
           "). This search guarantees to find all optimal topologies and resulted in " +
           Count(FTreeViewForm.CurrentTreeBox()->NoOfTrees()) + " parsimony tree(s).";
  if (search == "Min-Mini")
    return " The MP tree was obtained using the Min-mini heuristic algorithm (ref. " + book +
           ") with a search factor of " + Grouped(tp.SearchFactor, 0) + ".";
  // The two searches differ only in the algorithm name. The inner test asks for SPR alone, so a
  // name added to this condition would be printed as TBR unless that test grows too.
  if (search == "SPR" || search == "TBR")
    return fmt::format(" The MP tree was obtained using the {} algorithm (ref. ",
                       search == "SPR" ? "Subtree-Pruning-Regrafting (SPR)" : "Tree-Bisection-Regrafting (TBR)") +
           book + fmt::format(") with search level {} in which the initial trees were obtained by", tp.SearchLevel) +
           randomAddition;
  // Two endings are possible: initial trees from Min-mini, with the search factor to two decimals,
  // or from random addition. Both close the sentence.
  if (search == "CNI")
    return " The MP tree was obtained using the Close-Neighbor-Interchange algorithm (ref. " + book +
           fmt::format(") with search level {} in which the initial trees were obtained with", tp.SearchLevel) +
           (tp.GetMPInitialTreesMethod() == "Min-Mini"
                ? " the Min-mini heuristic algorithm (search factor =  " + Fixed(tp.SearchFactor, 2) + ")."
                : randomAddition);
  // An unknown search name adds nothing, and GenerateCaption simply carries on with the branch
  // lengths.
  return {};
}

// The active tab is tested before the tree counts, so the first match decides which tree the text
// describes. A current tree box must exist, as it is dereferenced without a test.
std::string TMpTreeCaption::GenerateCaption() const {
  const ICaptionTreeBox& box = *FTreeViewForm.CurrentTreeBox();
  // For a user-specified tree, K changes the opening words here and the length sentence of the
  // single-tree case, so that neither claims the topology was inferred.
  const TDistTreeDlgOption K = FInfo.InitialUsrOperation;
  const int32_t B = FInfo.GetMyBootReps();
  const std::string tab = FTreeViewForm.ActiveTabName();
  const std::string statPos = FTreeViewForm.StatPosCaption();
  const std::string blen = FTreeViewForm.BLenCaption();
  // Without tree info the length is 0. The consensus branch treats 0 as unknown and leaves the
  // length out.
  const double length = FTreeViewForm.TreeInfo() ? FTreeViewForm.TreeInfo()->TreeLength() : 0;
  std::string s = K == dtdoMPComputeUserTreeBLens ? "The user-specified tree topology was analyzed"
                                                  : "The evolutionary history was inferred";
  s += " using the " + TreePackOf(FInfo).GetTreeMethodName() + " method.";
  // This tab has a caption of its own and returns early: the index, search and scale sentences
  // further down are not added, but the data-subset sentence still is.
  if (tab == "Divizezo") {
    s += " Divergence times for all branching points in the topology were calculated with the Velocron method " +
         Marker("VelocronCitation") +
         " using the branch lengths contained in the inferred tree. Those branch lengths were calculated using the "
         "average pathway method [see ref. " +
         BareMarker("EvolutionTextbook") + "] and are in the units of the number of changes over the whole sequence.";
    // Both conditions are needed: calibrations must exist and the divergence times must be on
    // display, because the text points to numbers next to the branching points.
    if (FTreeViewForm.HasCalibrations() && box.ShowDivergenceTimes())
      s += " Relative node times were optimized and converted to absolute divergence times (shown next to branching "
           "points) based on the user-supplied calibration constraints.";
    if (box.ShowHeightErrBar())
      s += " Bars around each node represent 95% confidence intervals which were computed using the method described "
           "in the Velocron confidence-interval publication (2013) " +
           Marker("VelocronCitation") + ".";
    return s + " " + GenerateDataSubsetCaption(FInfo);
  }
  if (tab == "Bootstrap Consensus Tree") {
    s += " The bootstrap consensus tree inferred from " + Count(B) +
         " replicates is taken to represent the evolutionary history of the taxa analyzed " +
         Marker("BootstrapTestCitation") + ". Branches corresponding to partitions reproduced in less than " +
         std::to_string(box.ConsensusValue()) + "% bootstrap replicates are collapsed.";
    // statPos is the phrase that tells where the percentages are drawn. When it is empty, the
    // sentence that would end in it is dropped, here and in the branches below.
    if (!statPos.empty())
      s += fmt::format(
               " The percentage of replicate trees in which the associated taxa clustered together in the bootstrap "
               "test ({} replicates) are shown {} ",
               B, statPos) +
           Marker("BootstrapTestCitation") + ".";
    // Stands outside the statPos test, so on this tab it is asked for even when no percentages are
    // shown.
    s += StoppedBootstrapSentence(FInfo, B);
  } else if (tab == "Consensus tree" || box.TreeIndex() == 0) {
    // Tree index 0 leads here from other tabs too, so the "Tree #" wording in the last branch is
    // not used for index 0. Percentages here are shares of the equally parsimonious trees, not of
    // bootstrap replicates.
    s += " The consensus tree inferred from " + Count(box.NoOfTrees()) + " most parsimonious trees";
    if (length > 0) s += " (length = " + Grouped(length, 0) + ")";
    s += " is shown. Branches corresponding to partitions reproduced in less than " +
         std::to_string(box.ConsensusValue()) + "% trees are collapsed.";
    s += IndexSentence();
    if (!statPos.empty())
      s += " The percentage of parsimonious trees in which the associated taxa clustered together are shown " +
           statPos + ".";
  } else if (box.NoOfTrees() <= 1) {
    // Covers one tree or none. A user-specified topology gets only its length, since no search
    // showed it to be most parsimonious.
    s += K == dtdoMPComputeUserTreeBLens
             ? " The tree length is " + Grouped(length, 0) + "."
             : " The most parsimonious tree with length = " + Grouped(length, 0) + " is shown.";
    s += IndexSentence();
    // With a single tree the percentages come from replicates, which is why the stopped-bootstrap
    // sentence with B belongs here and not in the neighbouring branches.
    if (!statPos.empty())
      s += " The percentage of replicate trees in which the associated taxa clustered together are shown " + statPos +
           "." + StoppedBootstrapSentence(FInfo, B);
  } else {
    // With tree index 2, five trees and length 87 this reads "Tree #2 out of 5 most parsimonious
    // trees (length = 87) is shown."
    s += " Tree #" + std::to_string(box.TreeIndex()) + " out of " + Count(box.NoOfTrees()) +
         " most parsimonious trees (length = " + Grouped(length, 0) + ") is shown.";
    s += IndexSentence();
    if (!statPos.empty())
      s += " The percentage of parsimonious trees in which the associated taxa clustered together are shown " +
           statPos + ".";
  }
  s += SearchSentence();
  // Three outcomes: a branch-length caption gives method and units; without one, a tree with
  // lengths is said to be drawn to scale; a topology-only tree gets neither sentence.
  if (!blen.empty())
    s += " Branch lengths were calculated using the average pathway method [see ref. " +
         BareMarker("EvolutionTextbook") +
         "] and are in the units of the number of changes over the whole sequence. They are shown " + blen + ".";
  else if (!box.ShowTopologyOnly())
    s += " The tree is drawn to scale.";
  // The data-subset sentence starts without a blank, so one is added here, as in the early return
  // above.
  return s + " " + GenerateDataSubsetCaption(FInfo);
}

std::string GenerateMPTreeCaption(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeView& TreeViewForm) {
  return TMpTreeCaption(AnalysisInfo, TreeViewForm).GenerateCaption();
}

}  // namespace zova
