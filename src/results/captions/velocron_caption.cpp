// TVelocronCaption: the legend of Velocron (and dated-tips VCDT) time trees.

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/tree_pack.h"
#include "analysis/velocron_results.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "likelihood/model_info.h"
#include "results/captions/caption_facts.h"
#include "results/captions/caption_sources.h"
#include "results/captions/caption_text.h"
#include "results/captions/shared_sentences.h"
#include "results/captions/tree_captions.h"
#include "trees/calibration_records.h"

namespace zova {

using namespace caption_text;
using namespace caption_facts;

// Builds the legend of a Velocron time tree as one run of text, read from the analysis record, the
// tree box and an optional likelihood analyzer. GenerateCaption drives it: the inference method
// and distance model come first, then BranchLengthSentence, rates, calibrations, what the tree
// displays, and last the data or release sentence. The sentences written here carry their own
// leading space, except the opening one, so an omitted part leaves no gap. Display flags are read
// at the time of the call, so the text matches the tree as it is then shown. An operation that
// BranchLengthSentence does not handle raises, and no partial caption is returned.
std::string TVelocronCaption::BranchLengthSentence() const {
  const TDistTreeDlgOption K = FInfo.InitialUsrOperation;
  switch (K) {
    case dtdoVelocronML:
    case dtdoVcdtML:
    case dtdoLbsInference:
    case dtdoLbsTiming: {
      // The subsampling flag, not the operation kind, picks the wording: even dtdoLbsTiming gets
      // the log-likelihood sentence when the flag is off.
      const bool L = FInfo.IsSubsampling;
      std::string s = " Branch lengths";
      if (L) s += " and their variances";
      s += " were estimated using the Maximum Likelihood method " + Marker("MLCitation");
      if (!L) {
        // The fit whose branch lengths the sentence speaks of: after the
        // run the analyzer holds the clock tree's likelihood, far below it.
        // A reopened session has no texts, only the model record of that fit.
        long double lnL = FAnalyzer ? FAnalyzer->GetLogLikelihood() : 0.0L;
        // The sources go from weakest to strongest, each replacing the one before. With -5200.50
        // from the analyzer, -5100.25 in the model record and the text "-5100.30", the caption
        // quotes -5100.30; with none of them it quotes zero.
        if (FInfo.ModelInfo) lnL = FInfo.ModelInfo->LnL;
        if (!FInfo.LogLikelihoodWithoutClock.empty()) {
          char* end = nullptr;
          const long double free = std::strtold(FInfo.LogLikelihoodWithoutClock.c_str(), &end);
          // The whole text must parse: "-5321.7 x" leaves end at the blank and is rejected, and
          // "abc" leaves it at the start. strtold also accepts "nan" and "inf", which isfinite
          // keeps out. A rejected text leaves the earlier value in place.
          if (end && *end == '\0' && std::isfinite(free)) lnL = free;
        }
        return s + ". The estimated log likelihood of the tree is " + Grouped(static_cast<double>(lnL), 2) + ".";
      }
      s += " and the Little Bootstraps approach " + Marker("LittleBootstrapsCitation") + Marker("ZovaCitation") + ".";
      // Stands in when the record has no summary, so the sentences below print default counts and
      // never dereference null. It must be declared before S, which may refer to it until the
      // return.
      const TLittleBootstrapsSummary empty;
      const TLittleBootstrapsSummary& S = FInfo.LittleBootstrapsSummary ? *FInfo.LittleBootstrapsSummary : empty;
      // Both branches print the same three numbers; only the claim of how they were chosen
      // differs. The second one also handles the singular, as in "used 1 sample".
      if (FInfo.AllLittleBootstrapParamsAreAdaptive())
        s += fmt::format(
            " In the Little Bootstraps analysis, the number of subsamples ({}), sites in each subsample "
            "({}), and bootstrap replicates ({}) were determined adaptively.",
            S.FinalNumSamples, Count(S.FinalSubsampleSize), Count(S.FinalNumReps));
      else
        s += fmt::format(
            " The Little Bootstraps analysis used {} {}, {} sites in each sample, and {} bootstrap "
            "replicates per sample.",
            S.FinalNumSamples, S.FinalNumSamples == 1 ? "sample" : "samples", Count(S.FinalSubsampleSize),
            Count(S.FinalNumReps));
      return s;
    }
    case dtdoMLTree:
    case dtdoMLInferAncSeq:
    case dtdoMLComputeUserTreeBLens:
    case dtdoMLInferAncSeqQuenby:
    case dtdoLbsAnalyzeTree:
      return " Branch lengths were computed using the Maximum Likelihood method " + Marker("MLCitation") + ".";
    case dtdoNJTree:
      return " Branch lengths were computed using the Neighbor-joining method " + Marker("NJCitation") + ".";
    case dtdoMETree:
      return " Branch lengths were computed using the Minimum Evolution method " + Marker("MECitation") + ".";
    case dtdoUPGMATree:
      // The marker name comes from the tree pack here, while the neighbor-joining and
      // minimum-evolution cases use fixed names.
      return " Branch lengths were computed using the UPGMA method " +
             Marker(TreePackOf(FInfo).GetTreeMethodCitation()) + ".";
    case dtdoMPTree:
    case dtdoMPInferAncSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoMPInferAncSeqQuenby:
      return " Branch lengths were computed using the Maximum Parsimony method.";
    case dtdoOLSComputeUserTreeBLens:
    case dtdoVelocronLS:
    case dtdoVcdtLS:
      return " Branch lengths were computed using the Ordinary Least Squares method.";
    case dtdoVelocronBLens:
    case dtdoVcdtBlens:
    case dtdoSiteCoverage:
      return " Branch lengths were obtained from the user-provided tree.";
    default:
      // A new operation that can lead to a Velocron tree needs a case above, or its whole caption
      // fails with this exception.
      throw EZovaError("Application error, missing handler for Velocron caption");
  }
}

std::string TVelocronCaption::DisplayDescription() const {
  const TCalibrations* cal = FInfo.Calibrations;
  // A missing calibration object and one with nothing selected count alike: the times are then
  // called relative.
  const bool C = cal && cal->NumSelectedCalibrations() > 0;
  const bool D = cal && cal->GetUsesCalibrationDensities();
  const bool bars = FTreeBox.ShowHeightErrBar();
  const bool times = FTreeBox.ShowDivergenceTimes();
  // The tail closes only the sentences that mention bars; the sentence for times alone has its own
  // period. With densities and dtdoVelocronBLens it becomes the marker, then the ", which
  // considered only..." clause, then the period, so the order of these appends matters.
  std::string tail;
  if (D) tail += " " + Marker("DensitiesCitation");
  if (FInfo.InitialUsrOperation == dtdoVelocronBLens)
    tail +=
        ", which considered only the rate variation among lineages because a phylogeny with only branch lengths "
        "was provided";
  tail += ".";
  if (bars && times)
    return std::string(C ? " Divergence time estimates are" : " Relative divergence time estimates are") +
           " shown next to nodes in the tree and bars around each node represent 95% confidence intervals" + tail;
  if (bars) return " Bars around each node represent 95% confidence intervals" + tail;
  if (times)
    return C ? " Divergence time estimates are shown next to nodes in the tree."
             : " Relative divergence time estimates are shown next to nodes in the tree.";
  // GenerateCaption asks only when bars or times are shown, but a direct caller may get this empty
  // result.
  return {};
}

std::string TVelocronCaption::AncestralStates() const {
  std::string s = " The tree shows a set of";
  s += IsAminoAcidData(FInfo) ? " amino acid" : " nucleotides";
  s += " states at each ancestral node";
  // The likelihood wording depends on the tree pack's method acronym, not on the operation kind.
  if (TreePackOf(FInfo).GetNameAcronym() == "ML") s += " based on their inferred likelihood";
  return s + " at site " + FTreeBox.SiteIndexForCaption() + ".";
}

std::string TVelocronCaption::GenerateCaption() const {
  const TDistTreeDlgOption K = FInfo.InitialUsrOperation;
  const bool vcdt = FInfo.IsVcdt();
  const std::string W = DataWord(IsAminoAcidData(FInfo));
  std::string s = "The divizezo was inferred by the Velocron ";
  if (vcdt) s += "with Dated Tips (VCDT) ";
  // Markers are placed before the period, so the dated-tips marker has to be added before the
  // sentence is closed below.
  s += "method " + Marker("VelocronCitation") + Marker("VelocronCitation2");
  if (vcdt) s += Marker("VcdtCitation");
  s += ".";
  // With user-supplied branch lengths these two kinds get no substitution model sentence at all.
  if (K != dtdoVelocronBLens && K != dtdoVcdtBlens) {
    const TDistType model = DistModelOf(FInfo);
    // The two plain distance measures are tested before the tree pack, because their wording
    // already names a user-provided phylogeny and avoids the word "model".
    if (model == gdNoOfDiff)
      s += " For this analysis, a user-provided phylogeny and the number of " + W + " differences were used " +
           Marker(DistCitation(FInfo)) + ".";
    else if (model == gdPropDist)
      s += " For this analysis, a user-provided phylogeny and the p-distance method were used " +
           Marker(DistCitation(FInfo)) + ".";
    else if (TreePackHas(FInfo, ttUserTree)) {
      // Site coverage on a user tree adds nothing here; the sentence would otherwise claim that a
      // substitution model was used.
      if (K != dtdoSiteCoverage)
        s += " For this analysis, a user-provided phylogeny and " + FInfo.DistModelName() + " model " +
             Marker(DistCitation(FInfo)) + " of " + W + " substitutions were used.";
    } else {
      s += " For this analysis, the " + FInfo.DistModelName() + " model " + Marker(DistCitation(FInfo)) + " of " + W +
           " substitutions was used.";
    }
  }
  s += BranchLengthSentence();
  if (FAnalyzer) {
    const std::string rates = GenerateMLRatesAndPatternsCaption(FInfo, FAnalyzer);
    // "N/A" is the answer for no rates text and must not reach the legend.
    if (!SameText(rates, "N/A")) s += " " + rates;
  }
  if (const TCalibrations* cal = FInfo.Calibrations) {
    // Zero selected calibrations add no sentence, one gets the singular wording, and more are
    // counted in the text.
    const int32_t n = cal->NumSelectedCalibrations();
    const bool densities = cal->GetUsesCalibrationDensities();
    if (n == 1)
      s += densities ? " The Velocron analysis incorporated a single calibration that was used to derive minimum and "
                       "maximum bounds for the calibrated node " +
                           Marker("DensitiesCitation") + "."
                     : " The Velocron analysis incorporated a single calibration that defined minimum and maximium "
                       "bounds for the calibrated node.";
    else if (n > 1)
      s += fmt::format(
               " The Velocron analysis incorporated {} calibration constraints that were used to derive "
               "minimum and/or maximum bounds",
               n) +
           (densities ? " at nodes with calibration densities " + Marker("DensitiesCitation") + "."
                      : std::string(" at nodes with constraints."));
    // The Chronora count is separate from the number selected, and is mentioned only if something
    // is selected. With n = 3 and m = 1 the text speaks of 3 constraints and then of a single
    // acquired estimate.
    if (n > 0) {
      const int32_t m = cal->NumChronoraCalibrations();
      const std::string refs = Marker("ChronoraCitation") + Marker("ZovaServiceCitation") + ".";
      if (m == 1)
        s += " A single calibration time estimate was acquired from the Chronora resource " + refs;
      else if (m > 1)
        s += fmt::format(" {} calibration time estimates were acquired from the Chronora resource ", m) + refs;
    }
  }
  // Dates without a clock signal give times that mean nothing; the legend says so.
  if (const TVelocronRunResults* Results = FindVelocronResults(FInfo);
      vcdt && Results && !Results->ClockSignalWarning.empty())
    s += " " + Results->ClockSignalWarning;
  if (FTreeBox.ShowHeightErrBar() || FTreeBox.ShowDivergenceTimes()) s += DisplayDescription();
  s += " Notably, times are not estimated for nodes in the outgroup because the Velocron method does not assume that "
       "evolutionary rates are the same for ingroup and outgroup lineages " +
       Marker("VelocronCitation2") + ".";
  if (FTreeBox.ShowCharState()) s += AncestralStates();
  if (FTreeBox.ShowDataCoverage())
    s += " The percentage of sites where at least 1 unambiguous base is present in at least 1 sequence for each "
         "descendant clade is shown next to each internal node in the tree.";
  // A result with sequences never gets the release sentence, even if its subset caption is empty.
  // The release sentence needs both no sequences and a positive session version.
  if (FInfo.NoOfSeqs > 0) {
    const std::string subset = GenerateDataSubsetCaption(FInfo);
    if (!subset.empty()) s += " " + subset;
  } else if (FInfo.SessionVersion > 0) {
    s += ReleaseSentence(FInfo.SessionVersion);
  }
  return s;
}

std::string GenerateVelocronCaption(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeBox& TreeBox,
                                    const IMLAnalyzerInfo* Analyzer) {
  // The temporary generator keeps references only until this statement ends, so the arguments need
  // to outlive just the call.
  return TVelocronCaption(AnalysisInfo, TreeBox, Analyzer).GenerateCaption();
}

}  // namespace zova
