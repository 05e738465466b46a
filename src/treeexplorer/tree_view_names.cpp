/*
 * Maps the analysis kind of a result to the texts and flags a tree window shows, with one switch
 * per question and no shared state. The switches list their kinds independently, so a kind can
 * have a suffix in one and no descriptive name in another. A kind that a switch doesn't list takes
 * its default branch: empty text, not likelihood, or midpoint rooting on. The divizezo flags are a
 * set instead, and are reduced to one name by a fixed precedence.
 */
#include "treeexplorer/tree_view_names.h"

namespace zova {

// The separator is part of the returned text, so a caller can append the result as it is and an
// empty one adds nothing. dtdoMLClockTest, for instance, has no case here and yields the empty
// text.
std::string TreeViewMethodStr(std::optional<TDistTreeDlgOption> Kind) {
  if (!Kind) return {};
  switch (*Kind) {
    case dtdoNJTree:
      return " - NJ Tree";
    case dtdoMETree:
      return " - ME Tree";
    case dtdoMPTree:
      return " - MP Tree";
    case dtdoUPGMATree:
      return " - UPGMA Tree";
    case dtdoMLTree:
      return " - ML Tree";
    // Written so in the tray's hints, without the blank the others have.
    case dtdoMPInferAncSeq:
      return "- MP Ancestral Seqs";
    case dtdoMLInferAncSeq:
      return " - ML Ancestral Seqs";
    case dtdoMPPredictLivingSeq:
      return " - MP Living Seqs";
    case dtdoMLPredictLivingSeq:
      return " - ML Living Seqs";
    case dtdoMPComputeUserTreeBLens:
      return " - MP Branch Lengths";
    case dtdoOLSComputeUserTreeBLens:
      return " - OLS Branch Lengths";
    case dtdoMLComputeUserTreeBLens:
      return " - ML Branch Lengths";
    case dtdoVelocronML:
      return " - Velocron ML";
    case dtdoVelocronBLens:
      return " - Velocron Branch Lengths";
    case dtdoVelocronLS:
      return " - Velocron Least Squares";
    case dtdoGeneDupInference:
      return " - Gene Duplications";
    case dtdoVcdtML:
      return " - VCDT ML";
    case dtdoVcdtLS:
      return " - VCDT OLS";
    case dtdoVcdtBlens:
      return " - VCDT Branch Lengths";
    case dtdoSiteCoverage:
      return " - Site Coverage";
    case dtdoLbsInference:
      return " - LBS Tree";
    case dtdoLbsAnalyzeTree:
      return " - LBS Branch Lengths";
    case dtdoLbsTiming:
      return " - Velocron LBS";
    default:
      return {};
  }
}

// This list differs from the one for suffixes: dtdoStrell has a name here but no suffix, while
// dtdoVelocronML has a suffix but gives empty text here. An empty result therefore doesn't mean
// that the kind is unknown to the other functions.
std::string TreeViewAnalysisType(std::optional<TDistTreeDlgOption> Kind) {
  if (!Kind) return {};
  switch (*Kind) {
    case dtdoNJTree:
      return "Neighbor Joining";
    case dtdoMETree:
      return "Minimum Evolution";
    case dtdoMPTree:
      return "Maximum Parsimony";
    case dtdoUPGMATree:
      return "UPGMA";
    case dtdoMLTree:
      return "Maximum Likelihood";
    case dtdoOLSInteriorBranchTest:
      return "Interior Branch Test";
    case dtdoMPInferAncSeq:
    case dtdoMPInferAncSeqQuenby:
      return "Infer Ancestral Sequences with (MP)";
    case dtdoMLInferAncSeq:
    case dtdoMLInferAncSeqQuenby:
      return "Infer Ancestral Sequences (ML)";
    case dtdoMLPredictLivingSeq:
      return "Predict Living Sequences by Inferring Ancestral Sequences (ML)";
    case dtdoMPComputeUserTreeBLens:
      return "Analyze User Tree by Maximum Parsimony";
    case dtdoOLSComputeUserTreeBLens:
      return "Analyze User Tree by Least Squares";
    case dtdoMLComputeUserTreeBLens:
      return "Analyze User Tree by Maximum Likelihood";
    case dtdoStrell:
      return "Strell Method";
    case dtdoEpML:
      return "Evolutionary Probabilities (ML)";
    case dtdoVIMP:
      return "VIMP";
    default:
      return {};
  }
}

// Membership is by explicit listing, not by the name of the kind: dtdoVcdtML counts, dtdoVcdtBlens
// and dtdoVcdtLS don't. A kind added to the enum is treated as not likelihood until it is entered
// here.
bool IsLikelihoodKind(TDistTreeDlgOption Kind) {
  switch (Kind) {
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoMLModelTest:
    case dtdoMLTree:
    case dtdoMLInferAncSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoMLComputePattern:
    case dtdoMLTsTvBias:
    case dtdoMLGammRates:
    case dtdoMLInferSiteBySiteRates:
    case dtdoMLCodonOmega:
    case dtdoMLComputeUserTreeBLens:
    case dtdoVelocronML:
    case dtdoMLInferAncSeqQuenby:
    case dtdoRatelinkML:
    case dtdoEpML:
    case dtdoMLIQTree:
    case dtdoVcdtML:
    case dtdoMLPruvex:
      return true;
    default:
      return false;
  }
}

std::string TreeViewIsMLStr(std::optional<TDistTreeDlgOption> Kind) {
  // The test of Kind comes first so that an empty optional is never dereferenced; it gives
  // "false".
  return Kind && IsLikelihoodKind(*Kind) ? "true" : "false";
}

std::string DivizezoTypeStr(const TDiviZezoTypes& Flags) {
  // The order of these tests is the precedence. A set with tttVelocronMain and
  // tttStrictClocksLocal gives "tttStrictClocksLocal", and a set holding just tttCustomChronora
  // falls through to "tttNone".
  if (Flags.Contains(tttStrictClocksMain)) return "tttStrictClocksMain";
  if (Flags.Contains(tttStrictClocksLocal)) return "tttStrictClocksLocal";
  if (Flags.Contains(tttVelocronLocal)) return "tttVelocronLocal";
  if (Flags.Contains(tttVelocronMain)) return "tttVelocronMain";
  return "tttNone";
}

bool DecideRootOnMidpoint(TDistTreeDlgOption Kind) {
  switch (Kind) {
    case dtdoMPInferAncSeq:
    case dtdoMLInferAncSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoMLComputeUserTreeBLens:
    case dtdoVelocronML:
    case dtdoVelocronBLens:
    case dtdoVelocronLS:
    case dtdoMPInferAncSeqQuenby:
    case dtdoMLInferAncSeqQuenby:
    case dtdoGeneDupInference:
    case dtdoVcdtML:
    case dtdoVcdtLS:
    case dtdoVcdtBlens:
      return false;
    // The default is on, so a new kind whose root must be kept as it stands has to be added to the
    // cases above.
    default:
      return true;
  }
}

}  // namespace zova
