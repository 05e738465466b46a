// TDefaultTreeCaption: the legend of distance-based, consensus, strict-clock,
// gene-duplication and site-coverage trees.

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "likelihood/model_info.h"
#include "results/caption_engine/legend_generator.h"
#include "results/captions/caption_facts.h"
#include "results/captions/caption_sources.h"
#include "results/captions/caption_text.h"
#include "results/captions/shared_sentences.h"
#include "results/captions/tree_captions.h"

namespace zova {

using namespace caption_text;
using namespace caption_facts;

namespace {

// The Velocron description of a divizezo tab. A missing snippet file leaves
// a visible note instead of an empty sentence.
std::string VelocronSnippet() {
  // The snippet is read again on each call. Errors derived from std::exception end here as
  // bracketed text, so the rest of the caption is still built; anything else thrown passes on.
  try {
    return LoadTemplateSnippet("Velocron_snippet.htm");
  } catch (const std::exception& E) {
    return std::string("[The description of this time tree is not available: ") + UserErrorText(E) + ".]";
  }
}

// Shared by the several-trees and single-tree branches of TreeSentences. It brings its own leading
// blank and ends with whatever StoppedBootstrapSentence adds, so callers append it directly after
// a finished sentence and must not add that text again.
std::string BootstrapSupportSentence(const TAnalysisInfo& Info, int32_t Reps, const std::string& Position) {
  return std::string(" ") + SpaceRef +
         " The percentage of replicate trees in which the associated taxa clustered together in the bootstrap test (" +
         Count(Reps) + " replicates) are shown " + Position + " " + Marker("BootstrapTestCitation") + "." +
         StoppedBootstrapSentence(Info, Reps);
}

}  // namespace

// ---- Accessors ----

std::string TDefaultTreeCaption::ActiveTabName() const {
  // Without a window the tab name is empty. It then matches none of the names GenerateCaption and
  // TreeSentences compare with, and the tree index and tree count decide the wording.
  return FTreeViewForm ? FTreeViewForm->ActiveTabName() : std::string();
}
std::string TDefaultTreeCaption::DivizezoTypeStr() const {
  return FTreeViewForm ? FTreeViewForm->DivizezoTypeStr() : std::string();
}
std::string TDefaultTreeCaption::BLenCaption() const {
  return FTreeViewForm ? FTreeViewForm->BLenCaption() : std::string();
}
std::string TDefaultTreeCaption::StatPosCaption() const {
  return FTreeViewForm ? FTreeViewForm->StatPosCaption() : std::string();
}
// The fallbacks of 1 tree here and index 1 below steer TreeSentences to its single-tree wording
// when there is no tree box: index 0 would mean the consensus tree, and a count above 1 would
// print "Tree #1 out of ...".
int32_t TDefaultTreeCaption::NoOfTrees() const { return FTreeBox ? FTreeBox->NoOfTrees() : 1; }
int32_t TDefaultTreeCaption::TreeIndex() const { return FTreeBox ? FTreeBox->TreeIndex() : 1; }
// A sum of 0 also stands for "no branch lengths", which is why most sentences test for a value
// above 0 before they print it.
double TDefaultTreeCaption::SBL(int32_t Index) const { return FTreeBox ? FTreeBox->GetSBL(Index) : 0; }
int32_t TDefaultTreeCaption::ConsensusValue() const { return FTreeBox ? FTreeBox->ConsensusValue() : 50; }
// True implies that FTreeBox is set. GenerateCaption relies on this before it calls
// GeneDupsOnGivenTreeCaption, which dereferences the pointer without a test of its own.
bool TDefaultTreeCaption::IsGeneDups() const { return FTreeBox && FTreeBox->IsGeneDups(); }
bool TDefaultTreeCaption::ShowTopologyOnly() const { return FTreeBox && FTreeBox->ShowTopologyOnly(); }
bool TDefaultTreeCaption::ShowSiteCoverage() const { return FTreeBox && FTreeBox->ShowDataCoverage(); }
bool TDefaultTreeCaption::IsTimeScale() const { return FTreeBox && FTreeBox->IsTimeScale(); }
bool TDefaultTreeCaption::IsLinearized() const { return FTreeBox && FTreeBox->IsLinearized(); }
double TDefaultTreeCaption::TimeFactor() const { return FTreeBox ? FTreeBox->TimeFactor() : 1; }

// Fallback for DistanceSentences when the analysis info has no distance model name. A fitted
// likelihood model comes first; otherwise two plain distance kinds are named here.
std::string TDefaultTreeCaption::ModelName() const {
  if (const IMLAnalyzerInfo* a = AnalyzerOf(FInfo)) {
    TModelInfo fit;
    a->GetModelInfo(fit);
    return fit.ModelName;
  }
  switch (DistModelOf(FInfo)) {
    case gdNoOfDiff:
      return "number of differences";
    case gdPropDist:
      return "p-distance";
    default:
      // Empty is a signal, not an error: together with an empty DistModelName it makes
      // DistanceSentences say that the user provided the distances.
      return {};
  }
}

// ---- Sentences ----

std::string GeneDuplicationSentences(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeBox& TreeBox) {
  // Also used by the likelihood caption. The sentences start with a blank, so callers append the
  // result directly to a finished sentence.
  std::string s;
  if (AnalysisInfo.InitialUsrOperation == dtdoGeneDupInference) {
    // A tree from an analysis shown in the Tree Explorer names its method;
    // only a tree read from a file is the user's.
    const TGeneDupsInfo* dups = AnalysisInfo.GetGeneDupsInfo();
    if (dups && !dups->GeneTreeMethod.empty())
      s += " The evolutionary history shown is from the tree inferred by the " + dups->GeneTreeMethod + " method.";
    else
      s += " The evolutionary history shown is from a user-provided tree.";
  }
  // The two texts describe different searches. Without a species tree a branching point counts
  // when its subtrees share a species: subtrees {A, B} and {B, C} share B, so their parent is a
  // duplication.
  if (AnalysisInfo.UsedSpeciesTree())
    s += " Gene duplications were inferred using the method described in " + Marker("GeneDupsCitation") + ".";
  else
    s += " Gene duplications were identified by searching for all branching points in the topology with at least "
         "one species that is present in both subtrees of the branching point.";
  if (!AnalysisInfo.GeneTreeRooted())
    s += " An unrooted gene tree was used for the analysis such that the search for duplication events was "
         "performed by finding the placement of the root on a branch or branches that produced the minimum number "
         "of duplication events.";
  // The breakdown is appended in every case, after a blank supplied here.
  return s + " " + TreeBox.NumDupsBreakdown();
}

// Takes the place of TreeSentences on a strict-clock tab. It opens the caption, so unlike most of
// the other pieces it starts without a blank.
std::string TDefaultTreeCaption::StrictClockTreeSnippet() const {
  std::string s = "A divizezo inferred using the strict-clock method";
  // The window reports the likelihood kinds as the text "true", so this is a string comparison.
  // With no window the branch lengths are credited to the method of the tree pack.
  if (FTreeViewForm && FTreeViewForm->IsMLStr() == "true")
    s += " and the " + FInfo.DistModelName() + " model " + Marker(DistCitation(FInfo)) + ".";
  else
    s += " and estimates of branch lengths inferred using the " + TreePackOf(FInfo).GetTreeMethodName() + " method " +
         Marker(TreePackOf(FInfo).GetTreeMethodCitation()) + ".";
  const TStrictClockSettings clock = FTreeViewForm ? FTreeViewForm->StrictClock() : TStrictClockSettings{};
  // A test against 0, not against 1: the field has more than two states. With a time of 12.5 at
  // node 34 the sentence reads "(12.50 for node 34)"; with 0 the global rate is quoted instead.
  if (clock.DivTimeGiven != 0)
    s += fmt::format(
        " A user-provided divergence time ({} for node {}) was used to derive a global clock rate for "
        "computing divergence times throughout the tree.",
        Fixed(clock.DivTime, 2), clock.DivTimeNode);
  else
    s += " A user-provide global clock rate (" + Fixed(clock.ClockRate, 2) +
         ") was used to compute divergence times throughout the tree.";
  return s;
}

// A complete caption, returned by GenerateCaption as it stands. It therefore adds the data-subset
// sentence and the closing tag itself, as GeneDupsOnGivenTreeCaption does too.
std::string TDefaultTreeCaption::SiteCoverageCaption() const {
  std::string s =
      "The user-specified tree topology was analyzed to determine site coverage for each internal node in "
      "the tree. ";
  if (ShowSiteCoverage())
    s += "The proportion of sites where at least 1 unambiguous base is present in at least 1 sequence for each "
         "descendant clade is shown next to each internal node in the tree. ";
  const std::string blen = BLenCaption();
  // A topology-only drawing has no scale, so branch lengths are mentioned there only if their
  // values are written on the tree. An empty position text means that they are not.
  if (ShowTopologyOnly()) {
    if (!blen.empty())
      s += std::string(" Branch lengths taken from the user-provided tree are shown ") + SpaceRef + "(" + blen + "). ";
  } else {
    s += std::string(" ") + SpaceRef + " The tree is drawn to scale, with branch lengths";
    if (!blen.empty()) s += std::string(" ") + SpaceRef + "(" + blen + ")";
    s += std::string(" ") + SpaceRef + " taken from the user-provided tree.";
  }
  const std::string subset = GenerateDataSubsetCaption(FInfo);
  // The text so far ends with a blank in the topology-only case ("... in the tree. " or "(...). ")
  // but with a full stop in the drawn-to-scale case. Testing the last character keeps exactly one
  // blank; s is never empty here, so back() is valid.
  if (!subset.empty()) s += (s.back() == ' ' ? "" : " ") + subset;
  return s + " </div>";
}

// Chooses one wording by a chain of tests with early returns: bootstrap consensus tab, consensus
// tab, tree index 0, several trees, one tree. The order matters, because a consensus tab may also
// show tree 0 and would then get the wording of the index test.
std::string TDefaultTreeCaption::TreeSentences() const {
  const TTreePack& tp = TreePackOf(FInfo);
  std::string s;
  // A gene tree read from a file comes with an empty tree pack: no method to
  // name ("using the None method"); the gene-duplication sentences say where
  // the tree came from.
  if (tp.GetTreeMethodName() != "None") {
    s = AnalyzesUserTree(FInfo) ? "The user-specified tree topology was analyzed"
                                : "The evolutionary history was inferred";
    s += " using the " + tp.GetTreeMethodName() + " method " + Marker(tp.GetTreeMethodCitation()) + ".";
  }
  const int32_t reps = tp.BootReps;
  const std::string tab = ActiveTabName();
  const std::string statPos = StatPosCaption();
  // The tab caption is compared literally, including its capitals, so a renamed tab would fall
  // through to the later tests.
  if (tab == "Bootstrap Consensus Tree") {
    s += " The bootstrap consensus tree inferred from " + Count(reps) + " replicates " +
         Marker("BootstrapTestCitation") + " is taken to represent the evolutionary history of the taxa analyzed " +
         Marker("BootstrapTestCitation") + ". Branches corresponding to partitions reproduced in less than " +
         std::to_string(ConsensusValue()) + "% bootstrap replicates are collapsed.";
    if (!statPos.empty())
      s +=
          " The percentage of replicate trees in which the associated taxa clustered together in the bootstrap test (" +
          Count(reps) + " replicates) are shown " + statPos + " " + Marker("BootstrapTestCitation") + ".";
    // The stopped-bootstrap text is added even when no percentages are drawn, since the tree
    // itself still rests on those replicates.
    return s + StoppedBootstrapSentence(FInfo, reps);
  }
  if (tab == "Consensus tree") {
    s += fmt::format(" The consensus tree inferred from {} optimal trees", NoOfTrees());
    // Left out when the tree has no branch lengths. A sum of 1.23456 gives "(sum of branch lengths
    // = 1.235)".
    if (SBL(TreeIndex()) > 0) s += " (sum of branch lengths = " + Fixed(SBL(TreeIndex()), 3) + ")";
    s += " is shown. Branches corresponding to partitions reproduced in less than " + std::to_string(ConsensusValue()) +
         "% trees are collapsed.";
    if (!statPos.empty())
      s +=
          " The percentage of optimal trees in which the associated taxa clustered together are shown " + statPos + ".";
    return s;
  }
  // Catches a consensus tree whose tab has some other caption. From here on the index denotes an
  // individual tree.
  if (TreeIndex() == 0) {
    s += " The consensus tree inferred from " + Count(NoOfTrees()) + " optimal trees";
    if (SBL(0) > 0) s += " (sum of branch length = " + Fixed(SBL(0), 3) + ")";
    s += " is shown. Branches corresponding to partitions reproduced in less than " + std::to_string(ConsensusValue()) +
         "% trees are collapsed.";
    if (!statPos.empty())
      s += " The percentage of parsimonious trees in which the associated taxa clustered together are shown " +
           statPos + ".";
    return s;
  }
  // Individual trees count from 1, as 0 was handled above: index 2 of 5 gives "Tree #2 out of 5
  // minimum evolution trees". For gene duplications the criterion is not named.
  if (NoOfTrees() > 1) {
    s += fmt::format(" Tree #{} out of {} ", TreeIndex(), NoOfTrees()) +
         (IsGeneDups() ? "trees" : "minimum evolution trees");
    if (SBL(TreeIndex()) > 0)
      s += std::string(" ") + SpaceRef + "(sum of branch length = " + Fixed(SBL(TreeIndex()), 3) + ")";
    s += std::string(SpaceRef) + "is shown.";
    if (reps > 0) s += BootstrapSupportSentence(FInfo, reps, statPos);
    return s;
  }
  // With a topology given by the user the sum is stated even when it is 0; for an inferred tree it
  // is left out unless it is positive, and the tree is called optimal.
  if (AnalyzesUserTree(FInfo)) {
    s += " The sum of branch lengths = " + Fixed(SBL(TreeIndex()), 3) + " for the displayed tree.";
  } else {
    s += " The optimal tree";
    if (SBL(TreeIndex()) > 0)
      s += std::string(" ") + SpaceRef + "with the sum of branch length = " + Fixed(SBL(TreeIndex()), 3);
    s += " is shown.";
  }
  if (reps > 0) {
    // The interior-branch test reports a probability, not a clustering percentage, so it needs its
    // own sentence. Its two citations share one pair of square brackets, hence BareMarker instead
    // of Marker.
    if (tp.GetTestType() == ttCPTest)
      s += std::string(" ") + SpaceRef +
           " The confidence probability (multiplied by 100) that the interior branch length is greater than 0, as "
           "estimated using the bootstrap test (" +
           Count(reps) + " replicates is shown " + statPos + " [" + BareMarker("MECitation") + ", " +
           BareMarker("DopazoCitation") + "].";
    else
      s += BootstrapSupportSentence(FInfo, reps, statPos);
  }
  return s;
}

std::string TDefaultTreeCaption::BranchLengthSentences() const {
  const std::string blen = BLenCaption();
  // Returns before the scale and linearization sentences, which would be false for a drawing that
  // shows topology alone.
  if (ShowTopologyOnly()) return blen.empty() ? std::string() : std::string(" ") + SpaceRef + "(" + blen + ").";
  std::string s;
  if (IsLinearized()) {
    s += std::string(" ") + SpaceRef +
         " The phylogenetic tree was linearized assuming equal evolutionary rates in all lineages " +
         Marker("LinearizedCitation") + ".";
    // Nested in the linearized case because the factor converts node heights to time, which needs
    // a clock. A factor of 2.5 is printed as "2.5000".
    if (IsTimeScale())
      s += std::string(" ") + SpaceRef + " The clock calibration to convert distance to time was " +
           Fixed(TimeFactor(), 4) + " (time/node height).";
  }
  s += std::string(" ") + SpaceRef + " The tree is drawn to scale, with branch lengths";
  if (!blen.empty()) s += std::string(" ") + SpaceRef + "(" + blen + ")";
  return s + " " + SpaceRef +
         "in the same units as those of the evolutionary distances used to infer the phylogenetic tree.";
}

// Follows BranchLengthSentences in the caption: that text refers to "the units of the evolutionary
// distances", and this one names them.
std::string TDefaultTreeCaption::DistanceSentences() const {
  std::string s;
  // A pack that names no distance method comes with a matrix the user gave
  // (a distance data file): there is no method or unit to name.
  if (!FInfo.HasDistPack() || (FInfo.DistModelName().empty() && ModelName().empty())) {
    s += " The evolutionary distances were provided by the user.";
  } else {
    const std::string model = FInfo.DistModelName();
    // Common ending for both sources of the model name. It starts with " method ", so the name
    // must come directly before it.
    const std::string tail =
        " method " + Marker(DistCitation(FInfo)) + " and are in the units of the " + FInfo.DistUnitCaption() + ".";
    if (!model.empty())
      s += std::string(" ") + SpaceRef + " The evolutionary distances were computed using the " + model + tail;
    else
      s += " The evolutionary distances were computed using the " + ModelName() + tail;
    // Asked only when a distance method was named. MyDistPack is dereferenced below, so it must be
    // set whenever this text is not empty; a parameter of 0.5 appears as "0.50".
    const std::string gamma = FInfo.DistGammaParaCaption();
    if (!gamma.empty())
      s += std::string(" ") + SpaceRef + " " + gamma +
           " (shape parameter =  " + Fixed(FInfo.MyDistPack->GammaParameter, 2) + ").";
  }
  // Outside the branch above, so a heterogeneous pattern is reported whether the distances were
  // computed or provided.
  const std::string hetero = FInfo.DistHeteroPatternCaption();
  if (!hetero.empty())
    s += std::string(" ") + SpaceRef + " " + hetero + " " + Marker("HeteroPatternDistCitation") + ".";
  return s;
}

// Gene duplications found on a tree the user gave, with no method and
// maybe no data behind it: the caption says what was searched and found,
// the branch lengths only when the tree has them, and the data only when
// there were any.
std::string TDefaultTreeCaption::GeneDupsOnGivenTreeCaption() const {
  // FTreeBox must not be null here; the caller has established that through IsGeneDups.
  std::string s = GeneDuplicationSentences(FInfo, *FTreeBox);
  const TGeneDupsInfo* dups = FInfo.GetGeneDupsInfo();
  // The same test as in GeneDuplicationSentences, so both places credit the same source for the
  // tree.
  const std::string source = dups && !dups->GeneTreeMethod.empty()
                                 ? "the tree inferred by the " + dups->GeneTreeMethod + " method"
                                 : std::string("the user-provided tree");
  // Three conditions guard the claim of scale: the tree has branch lengths, they are drawn, and
  // their sum is positive. A tree file whose lengths are all 0 gets no such sentence.
  if (FTreeBox->IsBranchLength() && !ShowTopologyOnly() && SBL(TreeIndex()) > 0)
    s += " The tree is drawn to scale, with branch lengths taken from " + source + ".";
  // Without sequences or sites there is no alignment to describe, so both the coverage and the
  // data-subset sentences are skipped.
  if (FInfo.NoOfSeqs > 0 && FInfo.NoOfSites > 0) {
    if (ShowSiteCoverage())
      s += " The proportion of sites where at least 1 unambiguous base is present in at least 1 sequence for each "
           "descendent clade is shown next to each internal node in the tree.";
    const std::string subset = GenerateDataSubsetCaption(FInfo);
    if (!subset.empty()) s += " " + subset;
  }
  return s + " </div>";
}

// Two special captions return early; otherwise the text is assembled in a fixed order: tree or
// clock description, branch lengths, distances, search, coverage, gene duplications, data subset.
std::string TDefaultTreeCaption::GenerateCaption() const {
  if (FInfo.InitialUsrOperation == dtdoSiteCoverage) return SiteCoverageCaption();
  // Requires both conditions. A gene-duplication tree with a known method takes the full route and
  // gets its duplication sentences further down.
  if (IsGeneDups() && TreePackOf(FInfo).GetTreeMethodName() == "None") return GeneDupsOnGivenTreeCaption();
  std::string s;
  if (ActiveTabName() == "Divizezo") {
    const std::string type = DivizezoTypeStr();
    // The two strict-clock types are matched by name; any other type, "tttNone" and an empty text
    // included, gets the Velocron description.
    s += type == "tttStrictClocksLocal" || type == "tttStrictClocksMain" ? StrictClockTreeSnippet() : VelocronSnippet();
  } else {
    s += TreeSentences();
  }
  s += BranchLengthSentences();
  s += DistanceSentences();
  // Tied to the method's acronym, since the search level and the initial Neighbor-joining tree
  // describe the minimum evolution search and would be wrong for other distance methods.
  if (TreePackOf(FInfo).GetNameAcronym() == "ME")
    s += std::string(" ") + SpaceRef +
         " The ME tree was searched using the Close-Neighbor-Interchange (CNI) algorithm " +
         Marker("EvolutionTextbook") + " at a search level of " + Grouped(TreePackOf(FInfo).SearchFactor, 0) +
         ".  The Neighbor-joining algorithm " + Marker("NJCitation") + " was used to generate the initial tree.";
  if (FTreeBox && FTreeBox->ShowDataCoverage())
    s += " The proportion of sites where at least 1 unambiguous base is present in at least 1 sequence for each "
         "descendent clade is shown next to each internal node in the tree.";
  if (FTreeBox && FTreeBox->IsGeneDups()) s += GeneDuplicationSentences(FInfo, *FTreeBox);
  // The data-subset sentence starts without a blank of its own.
  const std::string subset = GenerateDataSubsetCaption(FInfo);
  if (!subset.empty()) s += " " + subset;
  return s + " </div>";
}

std::string GenerateDefaultTreeCaption(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeView* TreeViewForm,
                                       const ICaptionTreeBox* TreeBox) {
  // Both pointers may be null: the accessors then supply neutral defaults and the direct uses of
  // the tree box are guarded.
  return TDefaultTreeCaption(AnalysisInfo, TreeViewForm, TreeBox).GenerateCaption();
}

}  // namespace zova
