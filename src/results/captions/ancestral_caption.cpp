// TAncestralSeqsCaption: the legend of trees that show inferred ancestral
// states (parsimony or likelihood).

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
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

// Says how the states at the nodes are displayed, with a leading space so that the sentence can be
// appended as it is. A display mode without a wording of its own gives an empty string, for
// example "Show All" under parsimony without extended codes.
std::string TAncestralSeqsCaption::CurrentDisplayCaption(bool IsML) const {
  if (FTreeBox.TreeStyle() != tsTraditional || !FTreeBox.ShowCharState()) return {};
  // This operation forces the single-state wording under both methods, whatever the display mode
  // says.
  const bool vimp = FInfo.InitialUsrOperation == dtdoVIMP;
  if (IsML) {
    if (vimp || FDisplayMode == "Show Most Probable") return " For each node only the most probable state is shown.";
    if (FDisplayMode == "Show All")
      return " The set of states at each node is ordered from most likely to least likely, excluding states with "
             "probabilities below 5%.";
    if (FDisplayMode == "Hide Ambiguous") return " Ambiguous states are not shown.";
    return {};
  }
  if (vimp) return " For each node only the most parsimonious state is shown.";
  if (FDisplayMode == "Show All" && FExtendedCodes) return " Ambiguous states are shown using extended IUPAC codes.";
  if (FDisplayMode == "Hide Ambiguous") return " Ambiguous states are not shown.";
  return {};
}

// Builds the caption by appending sentences in reading order. The pieces bring their own leading
// space, apart from the results of MLStartingTreeCaption and GenerateDataSubsetCaption, which get
// it here.
std::string TAncestralSeqsCaption::GenerateCaption() const {
  // Having an analyzer is what makes this a likelihood caption; without one the parsimony wording
  // is used throughout.
  const IMLAnalyzerInfo* analyzer = AnalyzerOf(FInfo);
  const bool ml = analyzer != nullptr;
  const TTreePack& tp = TreePackOf(FInfo);
  std::string s = "Ancestral states were inferred using the " + tp.GetTreeMethodName() + " method " +
                  Marker(tp.GetTreeMethodCitation());
  if (ml)
    s += " and " + ModelFitOf(FInfo, analyzer).BaseModelName() + " model " + Marker(DistCitation(FInfo)) + ".";
  else
    s += ".";
  // Tests only that states are shown, not the tree style. In a layout other than the traditional
  // one the site is therefore still named, but CurrentDisplayCaption adds nothing.
  if (FTreeBox.ShowCharState()) {
    s += std::string(" The tree shows a set of possible ") + (IsAminoAcidData(FInfo) ? "amino acids" : "nucleotides") +
         " (states) at each ancestral node";
    if (ml) s += " based on their inferred likelihood";
    s += " at site " + FTreeBox.SiteIndexForCaption() + ".";
  }
  s += CurrentDisplayCaption(ml);
  // One source of the tree is named at most, and the order decides which: the public resource,
  // then a user's tree file, then the likelihood starting tree, then the parsimony search. A
  // resource analysis that also has a tree file mentions only the resource.
  if (FInfo.IsQuenbyAnalysis) {
    s += " The tree shown was obtained from the UCSC resource " + Marker(tp.GetQuenbyTreeMethodCitation()) + ".";
  } else if (!FInfo.UserTreeFile.empty()) {
    // The caption is later assigned as markup, so the file name is escaped to appear as plain
    // text.
    s += " The initial tree was inferred using a pre-computed tree file (" +
         EscapeCaptionText(FInfo.UserTreeFileNameOnly()) + ").";
  } else if (ml) {
    s += " " + MLStartingTreeCaption(FInfo);
  } else {
    const std::string search = tp.GetMPSearchName();
    // Shared by both search wordings below; it ends with the full stop, so nothing may follow it
    // in the sentence.
    const std::string randomAddition =
        " the random addition of sequences (" + Count(tp.RandomAddReps) + " replicates).";
    // A search name other than SPR, TBR or CNI adds no sentence about initial trees.
    if (search == "SPR" || search == "TBR")
      s += " The initial trees were obtained by" + randomAddition;
    else if (search == "CNI")
      s += " The initial trees were obtained with" +
           (tp.GetMPInitialTreesMethod() == "Min-Mini"
                ? fmt::format(" the Min-mini heuristic algorithm (search factor = {}).",
                              static_cast<int64_t>(tp.SearchFactor))
                : randomAddition);
  }
  // The rates sentence may be empty, and it carries its own space, so none is added here.
  if (ml) s += RatesSentence(FInfo, analyzer);
  return s + " " + GenerateDataSubsetCaption(FInfo);
}

std::string GenerateAncestralStatesCaption(const TAnalysisInfo& AnalysisInfo, const std::string& DisplayMode,
                                           bool ExtendedCodes, const ICaptionTreeBox& TreeBox) {
  return TAncestralSeqsCaption(AnalysisInfo, DisplayMode, ExtendedCodes, TreeBox).GenerateCaption();
}

}  // namespace zova
