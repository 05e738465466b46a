// TMLTreeCaption and the starting-tree sentence of likelihood searches.

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/tree_pack.h"
#include "common/string_utils.h"
#include "likelihood/model_info.h"
#include "results/captions/caption_facts.h"
#include "results/captions/caption_sources.h"
#include "results/captions/caption_text.h"
#include "results/captions/shared_sentences.h"
#include "results/captions/tree_captions.h"

namespace zova {

using namespace caption_text;
using namespace caption_facts;

namespace {

// Any position other than above or below reads as "next to", so a new enum value needs its own
// case here to be described differently.
std::string PositionPhrase(TBranchInfoPosition Position) {
  switch (Position) {
    case bipAboveBranch:
      return "above the branches";
    case bipBelowBranch:
      return "below the branches";
    default:
      return "next to the branches";
  }
}

bool IsLbsTreeKind(TDistTreeDlgOption K) { return K == dtdoLbsInference || K == dtdoLbsTiming; }

}  // namespace

TMLTreeCaption::TMLTreeCaption(const TAnalysisInfo& AnalysisInfo, const IMLAnalyzerInfo* Analyzer,
                               const ICaptionTreeBox& TreeBox)
    : FInfo(AnalysisInfo), FTreeBox(TreeBox), FAnalyzer(Analyzer) {}

// Empty unless the tree is drawn in the traditional style, has statistics and displays them or
// their range. The text comes without parentheses; GenerateCaption adds them where it needs them.
std::string TMLTreeCaption::StatsPosCaption() const {
  if (FTreeBox.TreeStyle() != tsTraditional || !FTreeBox.IsStats() ||
      !(FTreeBox.ShowStats() || FTreeBox.ShowStatsRange()))
    return {};
  return PositionPhrase(FTreeBox.StatsPosition());
}

// Parentheses and the word "shown" are already included, unlike in StatsPosCaption, so callers
// insert the result as it is.
std::string TMLTreeCaption::BranchLengthsCaption() const {
  if (FTreeBox.TreeStyle() != tsTraditional || !FTreeBox.IsBranchLength() || !FTreeBox.ShowBLen()) return {};
  return "(shown " + PositionPhrase(FTreeBox.BLenPosition()) + ")";
}

std::string TMLTreeCaption::StartingTreeCaption() const { return MLStartingTreeCaption(FInfo); }

// Assembles the caption from the kind of analysis (K), whether the user gave the topology (U), and
// whether it is a subsampling run (L). Unlike the default tree caption, the result ends without a
// closing tag.
std::string TMLTreeCaption::GenerateCaption() const {
  const TDistTreeDlgOption K = FInfo.InitialUsrOperation;
  // The timing kind is not part of U, although it also starts from a given topology; the places
  // where it matters test for it separately.
  const bool U = K == dtdoMLComputeUserTreeBLens || K == dtdoLbsAnalyzeTree;
  const bool L = FInfo.IsSubsampling;
  const int32_t R = FInfo.GetMyBootReps();
  const TModelInfo M = ModelFitOf(FInfo, FAnalyzer);
  // Without an analyzer the value is 0, so the sentences below need no null test of their own.
  const long double lnL = FAnalyzer ? FAnalyzer->GetLogLikelihood() : 0.0L;
  const bool showsStats = FTreeBox.ShowStats() || FTreeBox.ShowStatsRange();
  std::string s;
  // A consensus tree is not itself the fitted tree, so method, log likelihood and branch lengths
  // are skipped and the statistics part below introduces it instead.
  if (!FTreeBox.IsConsensus()) {
    s += U || K == dtdoLbsTiming ? "The user-specified tree topology was analyzed" : "The phylogeny was inferred";
    // Leaves the sentence open; each of the three branches that follow must close it with a full
    // stop.
    s += " using the " + TreePackOf(FInfo).GetTreeMethodName() + " method and " + M.FullBaseModelName() + " " +
         Marker(DistCitation(FInfo)) + " of " + DataWord(IsAminoAcidData(FInfo)) + " substitutions";
    if (K == dtdoMLComputeUserTreeBLens)
      s += " and the log likelihood of the tree is " + Grouped(static_cast<double>(lnL), 2) + ".";
    else if (L || U)
      s += ".";
    else
      s += " and the tree with the highest log likelihood (" + Grouped(static_cast<double>(lnL), 2) + ") is shown.";
    if (L && K == dtdoLbsInference)
      s += " The Little Bootstraps approach " + Marker("LittleBootstrapsCitation") +
           " was used to generate the bootstrap confidence limits" +
           (showsStats ? " (shown " + StatsPosCaption() + ")" : std::string()) + " and consensus phylogeny." +
           // A range drawn at a node needs saying what its ends are.
           (FTreeBox.IsStats() && FTreeBox.ShowStatsRange()
                ? " Where a range is shown, it spans the median bootstrap confidence level of the subsamples minus "
                  "and plus its standard deviation."
                : std::string());
    if (FTreeBox.ShowBLen()) {
      // Shared opening of the three endings below, which differ in where the lengths come from:
      // bootstrap replicate trees, subsample data, or the likelihood fit. A topology-only drawing
      // loses the words "to scale".
      const std::string drawn = " The tree is drawn " + std::string(FTreeBox.ShowTopologyOnly() ? "" : "to scale ") +
                                "with branch lengths " + BranchLengthsCaption();
      if (L && IsLbsTreeKind(K))
        s += drawn + " derived from bootstrap replicate trees " + Marker("ZovaCitation") +
             " and measured in the number of substitutions per site.";
      else if (L)
        s += drawn + " derived from subsample data " + Marker("ZovaCitation") +
             " and measured in the number of substitutions per site.";
      else
        s += drawn + " computed using the Maximum Likelihood method " + Marker("MLCitation") +
             " and measured in the number of substitutions per site.";
    }
  }
  if (FTreeBox.IsStats()) {
    // Consensus is tested first, so a tree that is both consensus and condensed gets one collapse
    // sentence, with the consensus cut-off.
    if (FTreeBox.IsConsensus())
      s += " The bootstrap consensus tree inferred from " + Count(R) + " replicates " +
           Marker("BootstrapTestCitation") +
           " is taken to represent the evolutionary history of the taxa analyzed where branches corresponding to "
           "partitions reproduced in less than " +
           std::to_string(FTreeBox.ConsensusValue()) + "% of replicate trees are collapsed.";
    else if (FTreeBox.IsCondensed())
      s += " Branches corresponding to partitions reproduced in less than " + std::to_string(FTreeBox.CondenseValue()) +
           "% of replicate trees are collapsed.";
    // Subsampling runs are excluded because their confidence limits are described by the Little
    // Bootstraps sentence, not as a percentage of ordinary replicates.
    if (showsStats && !L) {
      s += " The percentage of replicate trees in which the associated taxa clustered together";
      // The adaptive wording needs the flag and the plain likelihood tree kind together; other
      // kinds quote a plain replicate count even if the flag is set.
      if (FInfo.UseAdaptiveRepsPerSample && K == dtdoMLTree)
        s += ", where the number of replicates (" + Count(R) + ") was determined adaptively " +
             Marker("ZovaAdaptiveRepsCitation") + ", is shown " + StatsPosCaption() + ".";
      else
        s += " (" + Count(R) + " replicates) is shown " + StatsPosCaption() + " " + Marker("BootstrapTestCitation") +
             ".";
      if (FTreeBox.ShowStatsRange())
        s += " Where a range is shown, it spans that percentage minus and plus its standard error.";
    }
    // Depends on the tree having statistics, not on their being displayed.
    if (!L) s += StoppedBootstrapSentence(FInfo, R);
  }
  if (L) {
    // The subsampling sentence starts without a blank, after a full stop.
    const std::string sub = GenerateSubsamplingCaption(FInfo);
    // s can still be empty, for a consensus tree without statistics. The empty test must stay
    // first, as back() on an empty string is undefined.
    if (!sub.empty()) s += (s.empty() || s.back() == ' ' ? "" : " ") + sub;
  }
  // No starting tree is described when the topology was given, since no search took place.
  if (!U && K != dtdoLbsTiming) s += " " + StartingTreeCaption();
  if (K != dtdoLbsAnalyzeTree && K != dtdoLbsTiming) s += RatesSentence(FInfo, FAnalyzer);
  // Linearization changes the drawn branch lengths, so it is not mentioned for a topology-only
  // drawing; the time calibration is nested because it applies to linearized heights.
  if (!FTreeBox.ShowTopologyOnly() && FTreeBox.IsLinearized()) {
    s += " The phylogenetic tree was linearized by conducting ML analysis under the assumption of equal evolutionary "
         "rates in all lineages (molecular clock).";
    if (FTreeBox.IsTimeScale())
      s += " The clock calibration used to convert node heights to time was " + Fixed(FTreeBox.TimeFactor(), 4) +
           " (time/node height).";
  }
  if (FTreeBox.ShowDataCoverage())
    s += " The proportion of sites where at least 1 unambiguous base is present in at least 1 sequence for each "
         "descendent clade is shown next to each internal node in the tree.";
  if (FTreeBox.IsGeneDups()) s += GeneDuplicationSentences(FInfo, FTreeBox);
  const std::string subset = GenerateDataSubsetCaption(FInfo);
  if (!subset.empty()) s += " " + subset;
  return s;
}

// Describes how the search got its first tree. N and C, the name and citation of the distance or
// model, are settled first and then used by the texts that mention pairwise distances.
std::string MLStartingTreeCaption(const TAnalysisInfo& AnalysisInfo) {
  const IMLAnalyzerInfo* analyzer = AnalyzerOf(AnalysisInfo);
  std::string N, C;
  // A distance type set for the initial tree takes precedence over the fitted model, because that
  // distance, not the model, produced the matrix.
  if (analyzer && analyzer->GetInitialTreeDistType() != gdNone) {
    N = DistCorrectionName(analyzer->GetInitialTreeDistType());
    C = DistModelCitation(analyzer->GetInitialTreeDistType());
  } else if (analyzer || AnalysisInfo.ModelInfo) {
    N = ModelFitOf(AnalysisInfo, analyzer).FullBaseModelName();
    C = DistCitation(AnalysisInfo);
  }
  // The method text comes from the tree pack, so without one there is nothing to say.
  if (!AnalysisInfo.MyTreePack) return {};
  const std::string method = AnalysisInfo.MyTreePack->GetMLInitialTreeMethodStr();
  if (method == "default") {
    const TLittleBootstrapsSummary* lbs = AnalysisInfo.LittleBootstrapsSummary.get();
    // Version 4 divides the two default procedures, and either source is enough: a summary with
    // version 4 selects the newer text even when there is no analyzer.
    if ((analyzer && analyzer->GetAnalyzerVersion() >= 4) || (lbs && lbs->MLAnalyzerVersion >= 4))
      return "The initial tree for the heuristic search was selected by choosing the tree with the superior "
             "log-likelihood between a Neighbor-Joining (NJ) tree " +
             Marker("NJCitation") +
             " and a Maximum Parsimony (MP) tree. The NJ tree was generated using a matrix of pairwise distances "
             "computed using the " +
             N + " " + Marker(C) +
             ". The MP tree had the shortest length among 10 MP tree searches, each performed with a randomly "
             "generated starting tree.";
    // This text names the MCL distance itself and ignores N and C.
    return "Initial tree(s) for the heuristic search were obtained automatically by applying Neighbor-Joining " +
           Marker("NJCitation") + " and BioNJ " + Marker("BIONJCitation") +
           " algorithms to a matrix of pairwise distances estimated using the Maximum Composite Likelihood (MCL) " +
           Marker("MCLCitation") + " approach, and then selecting the topology with superior log likelihood value.";
  }
  if (method == "nj")
    return "Initial tree(s) for the heuristic search were obtained by applying the Neighbor-Joining " +
           Marker("NJCitation") + " method to a matrix of pairwise distances estimated using " + N + " " + Marker(C) +
           ".";
  if (method == "bionj")
    return "Initial tree(s) for the heuristic search were obtained by applying the BioNJ " + Marker("BIONJCitation") +
           " method to a matrix of pairwise distances estimated using " + N + " " + Marker(C) + ".";
  if (method == "mp")
    return "Initial tree(s) for the heuristic search were obtained automatically by applying the Maximum Parsimony "
           "method.";
  if (method == "userTree") return "The initial tree for the heuristic search was provided by the user.";
  // An unrecognized method text yields an empty result instead of a wrong claim.
  return {};
}

std::string GenerateMLTreeCaption(const TAnalysisInfo& AnalysisInfo, const IMLAnalyzerInfo* Analyzer,
                                  const ICaptionTreeBox& TreeBox) {
  return TMLTreeCaption(AnalysisInfo, Analyzer, TreeBox).GenerateCaption();
}

}  // namespace zova
