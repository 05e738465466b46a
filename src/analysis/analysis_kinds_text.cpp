/*
 * Turns process types and analysis kinds into text, groups them into sets and classes, and parses
 * a process type back from its member name. Three constant tables are indexed directly by
 * enumerator value, so their entries must follow the declaration order of the enums. Table lookups
 * check the value against the size, while display names come from range tests and a switch with a
 * fallback text. The set functions tell what a workflow step needs and yields, and the predicates
 * class an analysis kind. There is no mutable state, so calls may come in any order.
 */
#include "analysis/analysis_kinds_text.h"

#include <array>

#include "common/string_utils.h"

namespace zova {

namespace {

// The compiler does not check the names in the trailing comments. Too many entries fail to
// compile, but too few leave null pointers at the end, and building a std::string from one is
// undefined behaviour, so a member without a word needs an explicit "". Words are not unique:
// ppAncSeq and ppQuenbyAncestInfer both give "ancestral_seqs", so a word cannot be mapped back to
// one member.
constexpr std::array<const char*, EnumMemberCount<TProcessType>> ProcessTypeWords = {
    "none",                            // ppNone
    "infer",                           // ppInfer
    "NJ",                              // ppNJ
    "ME",                              // ppME
    "UPGMA",                           // ppUPGMA
    "MP",                              // ppMP
    "ML",                              // ppML
    "zTest",                           // ppZtest
    "fisher_exact_test",               // ppFisherExact
    "tajima_neutrality_test",          // ppTajimaNeutrality
    "estimate_selection_codons",       // ppEstimateSelectionCodons
    "tajima_rel_rate_test",            // ppTajimaRelativeRate
    "ML_clock_test",                   // ppMLClock
    "local_clocks",                    // ppMLClockLocal
    "ML_IQTree",                       // ppMLIQTree
    "velocron_ml",                     // ppVelocronML
    "velocron_blens",                  // ppVelocronBLens
    "velocron",                        // ppVelocronLS
    "ancestral_seqs",                  // ppAncSeq
    "model_sel_ml",                    // ppModelSelML
    "substitution_pattern_ml",         // ppSubPatternEstML
    "R_ratio_ml",                      // ppTsTvML
    "rate_var_among_sites_ml",         // ppEstRateVarAmongSitesML
    "est_substitute_pattern_mcl",      // ppSubPatternEstMCL
    "R_ratio_MCL",                     // ppTsTvMCL
    "site_by_site_rates",              // ppEstRateBySite
    "pattern_homogeneity_test",        // ppDistTestPatternHomo
    "composition_distance",            // ppEstCompDist
    "est_disparity_index",             // ppEstDispIndex
    "distance_estimation",             // ppDistEst
    "pairwise",                        // ppPairTaxa
    "within_grp_avg",                  // ppWithinGpAvg
    "between_grp_avg",                 // ppBetweenGpAvg
    "net_between_grp_avg",             // ppNetBetweenGpAvg
    "overall_mean",                    // ppOverallMean
    "avg_in_sub_pops",                 // ppAvgInSubPops
    "avg_overall_pops",                // ppAvgOverallPops
    "strell",                          // ppStrell
    "inter_pop_diversity",             // ppInterPopDiversity
    "proportion_inter_pop_diversity",  // ppPorportionInterDiversity
    "analyze_user_tree",               // ppAnalyzeUserTree
    "least_squares",                   // ppLeastSquares
    "ols_interior_branch_test",        // ppOLSInteriorBranchTest
    "align",                           // ppAlign
    "profile_alignment",               // ppProfileAlignment
    "clustal",                         // ppClustalW
    "muscle",                          // ppMuscle
    "living_sequence_prediction",      // ppPredictLivingSeq
    "ancestral_seqs",                  // ppQuenbyAncestInfer
    "gene_dup_inference",              // ppInferGeneDups
    "",                                // ppCalcBlens
    "",                                // ppCalTest
    "find_clones",                     // ppFindClones
    "",                                // ppBuildTumorTree
    "rate_correlation_test_blens",     // ppRatelinkBlens
    "rate_correlation_test_ml",        // ppRatelinkML
    "",                                // ppSkipMinMax
    "evolutionary_probabilities",      // ppEpML
    "vcdt_ml",                         // ppVcdtMl
    "vcdt_ls",                         // ppVcdtLs
    "vcdt_blens",                      // ppVcdtBlens
    "impute_missing_data",             // ppVIMP
    "",                                // ppZovaAlignment
    "",                                // ppFastaAlignment
    "",                                // ppAlignmentExplorer
    "",                                // ppDistanceMatrixExplorer
    "",                                // ppTreeExplorer
    "",                                // ppExcelSpreadsheet
    "",                                // ppCaptionExpert
    "",                                // ppNewickOut
    "",                                // ppNewickIn
    "",                                // ppCalibrationConstraints
    "",                                // ppTaxaGroups
    "",                                // ppOutputName
    "site_coverage",                   // ppSiteCoverage
    "model_test_IQTree",               // ppModelSelIQTree
    "",                                // ppSequenceFileIterator
    "",                                // ppTreeFileIterator
    "",                                // ppDistMatrixFileIterator
    "pruvex_ml",                       // ppPruvexML
    "lbs_infer",                       // ppLbsInference
    "lbs_timing",                      // ppLbsTiming
    "lbs_analyze_tree",                // ppLbsAnalyzeTree
    "",                                // ppOphrix
};

// Serves both directions, ProcessTypeName from value to text and TryProcessTypeFromName from text
// to value, so a misplaced entry would spoil both alike and a round trip would not reveal it.
// Changing a spelling makes text stored with the old one fail to parse.
constexpr std::array<const char*, EnumMemberCount<TProcessType>> ProcessTypeNames = {
    "ppNone",
    "ppInfer",
    "ppNJ",
    "ppME",
    "ppUPGMA",
    "ppMP",
    "ppML",
    "ppZtest",
    "ppFisherExact",
    "ppTajimaNeutrality",
    "ppEstimateSelectionCodons",
    "ppTajimaRelativeRate",
    "ppMLClock",
    "ppMLClockLocal",
    "ppMLIQTree",
    "ppVelocronML",
    "ppVelocronBLens",
    "ppVelocronLS",
    "ppAncSeq",
    "ppModelSelML",
    "ppSubPatternEstML",
    "ppTsTvML",
    "ppEstRateVarAmongSitesML",
    "ppSubPatternEstMCL",
    "ppTsTvMCL",
    "ppEstRateBySite",
    "ppDistTestPatternHomo",
    "ppEstCompDist",
    "ppEstDispIndex",
    "ppDistEst",
    "ppPairTaxa",
    "ppWithinGpAvg",
    "ppBetweenGpAvg",
    "ppNetBetweenGpAvg",
    "ppOverallMean",
    "ppAvgInSubPops",
    "ppAvgOverallPops",
    "ppStrell",
    "ppInterPopDiversity",
    "ppPorportionInterDiversity",
    "ppAnalyzeUserTree",
    "ppLeastSquares",
    "ppOLSInteriorBranchTest",
    "ppAlign",
    "ppProfileAlignment",
    "ppClustalW",
    "ppMuscle",
    "ppPredictLivingSeq",
    "ppQuenbyAncestInfer",
    "ppInferGeneDups",
    "ppCalcBlens",
    "ppCalTest",
    "ppFindClones",
    "ppBuildTumorTree",
    "ppRatelinkBlens",
    "ppRatelinkML",
    "ppSkipMinMax",
    "ppEpML",
    "ppVcdtMl",
    "ppVcdtLs",
    "ppVcdtBlens",
    "ppVIMP",
    "ppZovaAlignment",
    "ppFastaAlignment",
    "ppAlignmentExplorer",
    "ppDistanceMatrixExplorer",
    "ppTreeExplorer",
    "ppExcelSpreadsheet",
    "ppCaptionExpert",
    "ppNewickOut",
    "ppNewickIn",
    "ppCalibrationConstraints",
    "ppTaxaGroups",
    "ppOutputName",
    "ppSiteCoverage",
    "ppModelSelIQTree",
    "ppSequenceFileIterator",
    "ppTreeFileIterator",
    "ppDistMatrixFileIterator",
    "ppPruvexML",
    "ppLbsInference",
    "ppLbsTiming",
    "ppLbsAnalyzeTree",
    "ppOphrix",
};

// The range tests in OperationTypeString and IsJustDistCompute rely on the same enum order.
// Counting from 0, dtdoNetGroupMean is at 4, dtdoMetagenomicDist at 5 and
// dtdoPropOfInterPopDiversity at 9. A kind inserted among the first ten would disturb those ranges
// as well as this table.
constexpr std::array<const char*, EnumMemberCount<TDistTreeDlgOption>> DistTreeDlgOptionNames = {
    "dtdoPairwiseDist",
    "dtdoOverallMean",
    "dtdoWithinGroupMean",
    "dtdoBetweenGroupMean",
    "dtdoNetGroupMean",
    "dtdoMetagenomicDist",
    "dtdoAvgDiversityWithinSubPops",
    "dtdoAvgDiversityForEntirePop",
    "dtdoInterPopDiversity",
    "dtdoPropOfInterPopDiversity",
    "dtdoSelectionExactTest",
    "dtdoSelectionZGpTest",
    "dtdoSelectionZTest",
    "dtdoTajimaNeutralityTest",
    "dtdoTajimaClockTest",
    "dtdoMLClockTest",
    "dtdoMLClockTestLocal",
    "dtdoMLModelTest",
    "dtdoCompositionDistance",
    "dtdoDisparityIndex",
    "dtdoDisparityIndexTest",
    "dtdoMCLComputePattern",
    "dtdoMCLTsTvBias",
    "dtdoNJTree",
    "dtdoMETree",
    "dtdoMPTree",
    "dtdoUPGMATree",
    "dtdoMLTree",
    "dtdoOLSInteriorBranchTest",
    "dtdoMPInferAncSeq",
    "dtdoMLInferAncSeq",
    "dtdoMPPredictLivingSeq",
    "dtdoMLPredictLivingSeq",
    "dtdoMLComputePattern",
    "dtdoMLTsTvBias",
    "dtdoMLGammRates",
    "dtdoMLInferSiteBySiteRates",
    "dtdoMLCodonOmega",
    "dtdoMPComputeUserTreeBLens",
    "dtdoOLSComputeUserTreeBLens",
    "dtdoMLComputeUserTreeBLens",
    "dtdoVelocronML",
    "dtdoVelocronBLens",
    "dtdoVelocronLS",
    "dtdoStrell",
    "dtdoOLSComputeUserTreeBLensMetagenomics",
    "dtdoAlign",
    "dtdoMPInferAncSeqQuenby",
    "dtdoMLInferAncSeqQuenby",
    "dtdoUnknown",
    "dtdoGeneDupInference",
    "dtdoCalTest",
    "dtdoFindClones",
    "dtdoBuildTumorTree",
    "dtdoRatelinkBlens",
    "dtdoRatelinkML",
    "dtdoEpML",
    "dtdoMLIQTree",
    "dtdoVcdtML",
    "dtdoVcdtLS",
    "dtdoVcdtBlens",
    "dtdoVIMP",
    "dtdoSiteCoverage",
    "dtdoMLModelTestIQTree",
    "dtdoMLPruvex",
    "dtdoLbsInference",
    "dtdoLbsAnalyzeTree",
    "dtdoLbsTiming",
    "dtdoLbsGamma",
    "dtdoLbsTsTvBias",
    "dtdoVelocronCalibrations",
};

// Both parameters deduce E, so k and the listed members must share one enum type; a member of
// another enum fails to compile.
template <typename E>
bool InList(E k, std::initializer_list<E> Members) {
  for (E m : Members)
    if (m == k) return true;
  return false;
}

}  // namespace

std::string ProcessTypeString(TProcessType t) {
  // The size check keeps a value cast from outside the enum from reading past the table. An empty
  // entry and an out-of-range value both come back as an empty string, so the caller cannot tell
  // them apart: ppNJ is 2 and gives "NJ", while ppCalcBlens gives "".
  return t < ProcessTypeWords.size() ? ProcessTypeWords[t] : std::string();
}

std::string DataTypeEnumString(dataTypeEnum d) {
  switch (d) {
    case dtNucleotide:
      return "nucleotide";
    case dtCodingNucleotide:
      return "coding";
    case dtProtein:
      return "protein";
    case dtDistance:
      return "distances";
  }
  // Reached for a value cast from outside the enumeration. With no default label above, a compiler
  // that warns about unhandled enumerators can point here when dataTypeEnum grows.
  return {};
}

// Every entry of this table has text, so unlike with ProcessTypeString an empty result means that
// t lies outside the enumeration.
std::string ProcessTypeName(TProcessType t) {
  return t < ProcessTypeNames.size() ? ProcessTypeNames[t] : std::string();
}

// Scans the table from the start and takes the matching position as the enumerator value, so
// "ppNJ" matches at i = 2 and yields ppNJ. t is written only on a match and keeps its old value on
// false, so callers must check the result or set t beforehand. An empty Name gives false, since no
// entry is empty.
bool TryProcessTypeFromName(std::string_view Name, TProcessType& t, bool IgnoreCase) {
  for (size_t i = 0; i < ProcessTypeNames.size(); ++i) {
    if (IgnoreCase ? SameText(Name, ProcessTypeNames[i]) : Name == ProcessTypeNames[i]) {
      t = static_cast<TProcessType>(i);
      return true;
    }
  }
  return false;
}

std::string DistTreeDlgOptionName(TDistTreeDlgOption k) {
  // dtdoUnknown is a regular entry and gives its own name, not an empty string.
  return k < DistTreeDlgOptionNames.size() ? DistTreeDlgOptionNames[k] : std::string();
}

// Two ranges are settled first and the rest goes through the switch. Several kinds share a text,
// so the result is for display and cannot identify a kind; DistTreeDlgOptionName does that.
std::string OperationTypeString(TDistTreeDlgOption k) {
  // Covers positions 0 to 4, from dtdoPairwiseDist to dtdoNetGroupMean. dtdoMetagenomicDist, at 5,
  // matches neither this range nor the next one, 6 to 9, and ends at the default label.
  if (k <= dtdoNetGroupMean && k != dtdoMetagenomicDist) return "Distance Estimation";
  if (k >= dtdoAvgDiversityWithinSubPops && k <= dtdoPropOfInterPopDiversity) return "Diversity Estimation";
  switch (k) {
    case dtdoSelectionExactTest:
      return "Fisher's Exact Test of Selection";
    case dtdoSelectionZTest:
      return "Z-test of Selection";
    case dtdoTajimaNeutralityTest:
      return "Tajima's Test of Neutrality";
    case dtdoTajimaClockTest:
      return "Tajima's Relative Rate Test";
    case dtdoMLClockTest:
      return "ML Clock Test";
    case dtdoMLClockTestLocal:
      return "ML Identify Local Clocks";
    case dtdoMLModelTest:
    case dtdoMLPruvex:
      return "Model Selection (ML)";
    case dtdoCompositionDistance:
      return "Estimate Composition Distance";
    case dtdoDisparityIndex:
      return "Estimate Disparity Index";
    case dtdoDisparityIndexTest:
      return "Disparity Index Test of Substitution Pattern Homogeneity";
    case dtdoMCLComputePattern:
      return "Substitution Pattern Estimation (MCL)";
    case dtdoMCLTsTvBias:
      return "Estimate Transition/Transversion Bias (MCL)";
    case dtdoNJTree:
      return "NJ Phylogeny Reconstruction";
    case dtdoMETree:
      return "ME Phylogeny Reconstruction";
    case dtdoMPTree:
      return "Parsimony Phylogeny Reconstruction";
    case dtdoUPGMATree:
      return "UPGMA Phylogeny Reconstruction";
    case dtdoMLTree:
    case dtdoLbsInference:
      return "Likelihood Phylogeny Reconstruction";
    case dtdoOLSInteriorBranchTest:
      return "Interior Branch Test of User Tree";
    // Four kinds fold into one text, so it does not show whether MP or ML was used or whether it
    // was a Quenby form.
    case dtdoMPInferAncSeq:
    case dtdoMLInferAncSeq:
    case dtdoMPInferAncSeqQuenby:
    case dtdoMLInferAncSeqQuenby:
      return "Ancestral Sequence Inference";
    case dtdoMPPredictLivingSeq:
    case dtdoMLPredictLivingSeq:
      return "Ancestral Sequence Inference to Predict Living Sequences";
    case dtdoMLComputePattern:
      return "Substitution Pattern Estimation (ML)";
    case dtdoMLTsTvBias:
      return "Estimate Transition/Transversion Bias (ML)";
    case dtdoMLGammRates:
      return "Estimate Rate Variation among Sites (ML)";
    case dtdoMLInferSiteBySiteRates:
      return "Estimate Rate at Each Site (ML)";
    case dtdoMLCodonOmega:
      return "Estimate Selection at Codons (via HyPhy)";
    case dtdoMPComputeUserTreeBLens:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoMLComputeUserTreeBLens:
    case dtdoLbsAnalyzeTree:
      return "Analyze a User Tree";
    // Unlike the user-tree kinds above, the time estimates keep their ML, branch-length and LS
    // forms apart in the text.
    case dtdoVelocronML:
    case dtdoLbsTiming:
      return "Estimate Divergence Times (ML)";
    case dtdoVelocronBLens:
      return "Estimate Divergence Times (Branch Lengths)";
    case dtdoVelocronLS:
      return "Estimate Divergence Times (LS)";
    case dtdoGeneDupInference:
      return "Gene Duplication Inference";
    case dtdoRatelinkBlens:
      return "Rate Correlation Test (BLens)";
    case dtdoRatelinkML:
      return "Rate Correlation Test (ML)";
    case dtdoEpML:
      return "Evolutionary Probabilities (ML)";
    case dtdoMLIQTree:
      return "ZOVA to IQ-TREE2 Data Options";
    case dtdoVcdtML:
      return "Estimate Divergence Times (ML-VCDT)";
    case dtdoVcdtLS:
      return "Estimate Divergence Times (LS-VCDT)";
    case dtdoVcdtBlens:
      return "Estimate Divergence Times (Branch Lengths-VCDT)";
    case dtdoVIMP:
      return "Impute Missing Data (VIMP)";
    case dtdoSiteCoverage:
      return "Site Coverage";
    case dtdoMLModelTestIQTree:
      return "Model Test (IQ-TREE2)";
    // dtdoAlign, dtdoStrell and dtdoUnknown are among the kinds that end here. A default label
    // usually silences the compiler warning about unhandled enumerators, so a new kind without a
    // case shows up just as this text.
    default:
      return "MISSING OPERATION TYPE STRING";
  }
}

// ---- Fixed sets ----

TProcessTypesSet ProcessTypesThatRequireSequenceAlignment() {
  // The ML and LS forms of Velocron and Vcdt need sequences, as does ppRatelinkML, while their
  // branch-length forms are left out. ppNJ, ppME and ppUPGMA are listed under
  // ProcessTypesThatUseDistanceMatrix instead. ppClustalW and ppMuscle are here and also in
  // ProcessTypesThatProduceSequenceAlignment, so they stand on both sides of a connection.
  return {ppInfer,
          ppMP,
          ppML,
          ppZtest,
          ppFisherExact,
          ppTajimaNeutrality,
          ppTajimaRelativeRate,
          ppMLClock,
          ppMLIQTree,
          ppVelocronML,
          ppVelocronLS,
          ppAncSeq,
          ppModelSelML,
          ppSubPatternEstML,
          ppTsTvML,
          ppEstRateVarAmongSitesML,
          ppSubPatternEstMCL,
          ppTsTvMCL,
          ppEstRateBySite,
          ppDistTestPatternHomo,
          ppEstCompDist,
          ppEstDispIndex,
          ppDistEst,
          ppWithinGpAvg,
          ppBetweenGpAvg,
          ppNetBetweenGpAvg,
          ppOverallMean,
          ppAvgInSubPops,
          ppAvgOverallPops,
          ppInterPopDiversity,
          ppPorportionInterDiversity,
          ppAnalyzeUserTree,
          ppLeastSquares,
          ppOLSInteriorBranchTest,
          ppClustalW,
          ppMuscle,
          ppPredictLivingSeq,
          ppQuenbyAncestInfer,
          ppInferGeneDups,
          ppCalcBlens,
          ppCalTest,
          ppFindClones,
          ppBuildTumorTree,
          ppRatelinkML,
          ppEpML,
          ppVcdtMl,
          ppVcdtLs,
          ppVIMP,
          ppAlignmentExplorer,
          ppSiteCoverage,
          ppPruvexML,
          ppLbsInference,
          ppLbsTiming,
          ppLbsAnalyzeTree};
}

// Most members also require an alignment; the four that do not are ppVelocronBLens,
// ppRatelinkBlens, ppVcdtBlens and ppTreeExplorer.
TProcessTypesSet ProcessTypesThatRequireATree() {
  return {ppMLClock,         ppVelocronML,       ppVelocronBLens,     ppVelocronLS,    ppAncSeq,
          ppAnalyzeUserTree, ppPredictLivingSeq, ppQuenbyAncestInfer, ppInferGeneDups, ppCalcBlens,
          ppCalTest,         ppRatelinkBlens,    ppRatelinkML,        ppEpML,          ppVcdtMl,
          ppVcdtLs,          ppVcdtBlens,        ppTreeExplorer,      ppLbsAnalyzeTree};
}

// Joins two families: seven group and diversity statistics, and eleven types that also require a
// tree, such as ppMLClock. DoesOperationRequireGroups covers the statistics and the Z-test over
// groups but not the second family, so dtdoVelocronML gives false there although ppVelocronML is
// listed here.
TProcessTypesSet ProcessTypesThatRequireGroups() {
  return {ppMLClock,
          ppVelocronML,
          ppVelocronBLens,
          ppVelocronLS,
          ppWithinGpAvg,
          ppBetweenGpAvg,
          ppNetBetweenGpAvg,
          ppAvgInSubPops,
          ppAvgOverallPops,
          ppInterPopDiversity,
          ppPorportionInterDiversity,
          ppCalTest,
          ppRatelinkBlens,
          ppRatelinkML,
          ppEpML,
          ppVcdtMl,
          ppVcdtLs,
          ppVcdtBlens};
}

// ppDistanceMatrixExplorer is also in ProcessTypesThatProduceADistanceMatrix, so it can sit in the
// middle of a chain. One chain across the sets is ppMuscle for the alignment, ppDistEst for the
// matrix and ppNJ for the tree.
TProcessTypesSet ProcessTypesThatUseDistanceMatrix() { return {ppNJ, ppME, ppUPGMA, ppDistanceMatrixExplorer}; }

// The Velocron and Vcdt types here also require a tree; ppLbsTiming does not appear in
// ProcessTypesThatRequireATree. The matching source is ppCalibrationConstraints, the single member
// of ProcessTypesThatProduceCalibrations.
TProcessTypesSet ProcessTypesThatUseCalibrations() {
  return {ppVelocronML, ppVelocronBLens, ppVelocronLS, ppVcdtMl, ppVcdtLs, ppVcdtBlens, ppLbsTiming};
}

// ppZovaAlignment, ppFastaAlignment and ppSequenceFileIterator are in none of the Require or Use
// sets, so they can start a chain, whereas ppClustalW and ppMuscle need an alignment first.
TProcessTypesSet ProcessTypesThatProduceSequenceAlignment() {
  return {ppAlign, ppProfileAlignment, ppClustalW, ppMuscle, ppZovaAlignment, ppFastaAlignment, ppSequenceFileIterator};
}

// Nine members both require and produce a tree, among them ppVelocronML, ppAnalyzeUserTree and
// ppCalcBlens, so they can follow another tree-producing step. ppNewickIn and ppTreeFileIterator
// require nothing and can come first.
TProcessTypesSet ProcessTypesThatProduceATree() {
  return {ppInfer,
          ppNJ,
          ppME,
          ppUPGMA,
          ppMP,
          ppMLIQTree,
          ppVelocronML,
          ppVelocronBLens,
          ppVelocronLS,
          ppAnalyzeUserTree,
          ppCalcBlens,
          ppCalTest,
          ppBuildTumorTree,
          ppVcdtMl,
          ppVcdtLs,
          ppVcdtBlens,
          ppNewickIn,
          ppTreeFileIterator,
          ppLbsInference};
}

// The within, between and net group averages count as matrices here, but ppOverallMean and the
// diversity types do not. Every member except ppDistMatrixFileIterator is also in
// ProcessTypesThatProduceASpreadsheet.
TProcessTypesSet ProcessTypesThatProduceADistanceMatrix() {
  return {ppDistTestPatternHomo,   ppEstCompDist,  ppEstDispIndex,    ppDistEst,
          ppWithinGpAvg,           ppBetweenGpAvg, ppNetBetweenGpAvg, ppDistanceMatrixExplorer,
          ppDistMatrixFileIterator};
}

TProcessTypesSet ProcessTypesThatProduceCalibrations() { return {ppCalibrationConstraints}; }

TProcessTypesSet ProcessTypesThatProduceGroups() { return {ppTaxaGroups}; }

// A type can yield more than one product: ppVelocronML is here and in
// ProcessTypesThatProduceATree, ppDistEst here and in ProcessTypesThatProduceADistanceMatrix. A
// caller must therefore test each set it cares about and not stop at the first match.
TProcessTypesSet ProcessTypesThatProduceASpreadsheet() {
  return {ppZtest,           ppFisherExact,      ppTajimaNeutrality,    ppTajimaRelativeRate,
          ppMLClock,         ppMLClockLocal,     ppVelocronML,          ppVelocronBLens,
          ppVelocronLS,      ppAncSeq,           ppModelSelML,          ppSubPatternEstML,
          ppTsTvML,          ppEstRateBySite,    ppDistTestPatternHomo, ppEstCompDist,
          ppEstDispIndex,    ppDistEst,          ppWithinGpAvg,         ppBetweenGpAvg,
          ppNetBetweenGpAvg, ppPredictLivingSeq, ppQuenbyAncestInfer,   ppEpML,
          ppVcdtMl,          ppVcdtLs,           ppVcdtBlens,           ppDistanceMatrixExplorer};
}

// ---- Predicates ----

bool DoesOperationRequireGroups(TDistTreeDlgOption k) {
  // The members lie at positions 2 to 4, 6 to 9 and 11 of the enum, so they are listed one by one
  // and do not depend on its order.
  return InList(
      k, {dtdoWithinGroupMean, dtdoBetweenGroupMean, dtdoNetGroupMean, dtdoAvgDiversityWithinSubPops,
          dtdoAvgDiversityForEntirePop, dtdoInterPopDiversity, dtdoPropOfInterPopDiversity, dtdoSelectionZGpTest});
}

// The lists for 4 and 3 share no member, so the order of the two tests does not affect the result.
// dtdoMLTree gives 4, dtdoNJTree 3 and dtdoPairwiseDist 2. A kind in neither list gets 2 without
// any warning, so a new one that needs more taxa must be added to a list.
int32_t MinNoOfTaxaNeededForAnalysis(TDistTreeDlgOption k) {
  if (InList(k, {dtdoMPTree, dtdoMLTree, dtdoMLComputePattern, dtdoMLTsTvBias, dtdoMLGammRates,
                 dtdoMLInferSiteBySiteRates, dtdoMPComputeUserTreeBLens}))
    return 4;
  // The user-tree kinds differ: dtdoMPComputeUserTreeBLens was caught above with 4, while the OLS
  // and ML forms get 3.
  if (InList(k, {dtdoTajimaNeutralityTest,
                 dtdoTajimaClockTest,
                 dtdoMLClockTest,
                 dtdoMLClockTestLocal,
                 dtdoMLModelTest,
                 dtdoMCLComputePattern,
                 dtdoMCLTsTvBias,
                 dtdoNJTree,
                 dtdoMETree,
                 dtdoUPGMATree,
                 dtdoOLSInteriorBranchTest,
                 dtdoMPInferAncSeq,
                 dtdoMLInferAncSeq,
                 dtdoMPPredictLivingSeq,
                 dtdoMLPredictLivingSeq,
                 dtdoMLCodonOmega,
                 dtdoOLSComputeUserTreeBLens,
                 dtdoMLComputeUserTreeBLens,
                 dtdoVelocronML,
                 dtdoStrell,
                 dtdoMPInferAncSeqQuenby,
                 dtdoMLInferAncSeqQuenby,
                 dtdoRatelinkML,
                 dtdoEpML,
                 dtdoMLIQTree,
                 dtdoVcdtML,
                 dtdoMLModelTestIQTree,
                 dtdoMLPruvex}))
    return 3;
  return 2;
}

// True for positions 0 to 9 except 5, the same kinds that OperationTypeString labels as distance
// or diversity estimation. The six predicates from here to IsMPCompute do not overlap, so at most
// one is true for a kind, and a kind such as dtdoAlign gives false for all six.
bool IsJustDistCompute(TDistTreeDlgOption k) { return k <= dtdoPropOfInterPopDiversity && k != dtdoMetagenomicDist; }

// dtdoVelocronLS and dtdoVcdtLS count here, while their ML forms belong to IsMLCompute and their
// branch-length forms to neither.
bool IsDistWithTreeCompute(TDistTreeDlgOption k) {
  return InList(k, {dtdoNJTree, dtdoMETree, dtdoUPGMATree, dtdoOLSInteriorBranchTest, dtdoOLSComputeUserTreeBLens,
                    dtdoStrell, dtdoVelocronLS, dtdoVcdtLS});
}

// dtdoSelectionZGpTest lies between these two in the enum and gives false, so a range test would
// change the result.
bool IsDistSelectionCompute(TDistTreeDlgOption k) { return k == dtdoSelectionExactTest || k == dtdoSelectionZTest; }

// Membership follows this list and not the letters in a name: dtdoMLCodonOmega gives false, while
// dtdoVIMP and three Lbs kinds give true.
bool IsMLCompute(TDistTreeDlgOption k) {
  return InList(k, {dtdoMLClockTest,
                    dtdoMLClockTestLocal,
                    dtdoMLModelTest,
                    dtdoMLTree,
                    dtdoMLInferAncSeq,
                    dtdoMLPredictLivingSeq,
                    dtdoMLComputePattern,
                    dtdoMLTsTvBias,
                    dtdoMLGammRates,
                    dtdoMLInferSiteBySiteRates,
                    dtdoMLComputeUserTreeBLens,
                    dtdoVelocronML,
                    dtdoMLInferAncSeqQuenby,
                    dtdoRatelinkML,
                    dtdoEpML,
                    dtdoMLIQTree,
                    dtdoVcdtML,
                    dtdoVIMP,
                    dtdoMLModelTestIQTree,
                    dtdoMLPruvex,
                    dtdoLbsInference,
                    dtdoLbsAnalyzeTree,
                    dtdoLbsTiming});
}

bool IsDisparityCompute(TDistTreeDlgOption k) {
  return k == dtdoCompositionDistance || k == dtdoDisparityIndex || k == dtdoDisparityIndexTest;
}

bool IsMPCompute(TDistTreeDlgOption k) {
  // The MP and ML forms of a task are separate kinds: dtdoMPInferAncSeq is true here,
  // dtdoMLInferAncSeq in IsMLCompute.
  return InList(k, {dtdoMPTree, dtdoMPInferAncSeq, dtdoMPComputeUserTreeBLens, dtdoMPInferAncSeqQuenby});
}

}  // namespace zova
