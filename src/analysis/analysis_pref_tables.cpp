/*
 * Answers lookups about the rows and kinds of the options dialog from constant tables, with a
 * linear search that stops at the first match. Captions, pick-list names and item texts are
 * themselves the keys and are compared character for character, so a text reworded in one table
 * must be reworded wherever else it serves as a key. A key that is not found gives a neutral
 * answer: an empty string, level 1, default limits, context 6010 or gdNone. Only the spin limits
 * and two of the pick lists also depend on run-time state, which the caller passes in.
 */
#include "analysis/analysis_pref_tables.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <vector>

namespace zova {

namespace {

// One pick list: the name rows refer to it by, and its items as one ready-made text. Both views
// point at string literals, so they stay valid for the whole run.
struct TNamedPickList {
  std::string_view Name;
  std::string_view Items;
};

// Every named pick list of the row groups.
constexpr TNamedPickList NamedPickLists[] = {
    // Scope, method and tests.
    {"SelWithGpPickList", R"PL("In Sequence Pairs","Average within Groups","Overall Average")PL"},
    {"SelWithNoGpPickList", R"PL("In Sequence Pairs","Overall Average")PL"},
    {"SelTestHypoPickList",
     R"PL("Neutrality (HA: dN =/= dS)","Positive selection (HA: dN  > dS)","Purifying selection (HA: dN < dS)")PL"},
    {"DistTreeTaxaPickList", R"PL("All Selected Taxa","All Groups")PL"},
    {"TestBootIntBranchPickList", R"PL("None","Bootstrap method","Interior-branch test")PL"},
    {"TestBootPickList", R"PL("None","Bootstrap method")PL"},
    {"StdAdaptiveBootPickList", R"PL("None","Standard Bootstrap (slow)","Adaptive Bootstrap (fast)")PL"},
    {"KeepUserTreeBLensPickList", R"PL("Yes","No")PL"},
    {"YesNoPickList", R"PL("No", "Yes")PL"},
    {"Use tree from file", R"PL("Use tree from file","Use Topology Editor")PL"},
    // Variance.
    {"StdErrBootPickList", R"PL("None","Bootstrap method")PL"},
    {"StdErrBootAnalPickList", R"PL("None","Bootstrap method","Analytical method")PL"},
    // Data subset.
    {"CompPairwisePartialDelPickList", R"PL("Complete deletion","Pairwise deletion","Partial deletion")PL"},
    {"CompleteDeletionPickList", R"PL("Complete deletion")PL"},
    {"CompAllPartialDelPickList", R"PL("Complete deletion","Use all sites","Partial deletion")PL"},
    {"UseAllSitesPickList", R"PL("Use all sites")PL"},
    {"LabelledSitesPickList", R"PL("All Sites","Sites with Selected Labels","Unlabelled Sites")PL"},
    // Tree search.
    {"MPSearchPickList",
     R"PL("Subtree-Pruning-Regrafting (SPR)","Tree-Bisection-Reconnection (TBR)","Min-Mini Heuristic","Max-mini Branch-&-bound")PL"},
    {"MLSearchPickList",
     R"PL("Nearest-Neighbor-Interchange (NNI)","Subtree-Pruning-Regrafting - Fast (SPR level 3)","Subtree-Pruning-Regrafting - Extensive (SPR level 5)")PL"},
    {"SearchFilterPickList", R"PL("None","Weak","Moderate","Strong")PL"},
    // Substitution model.
    {"NucSynAminoPickList", R"PL("Nucleotide","Syn-Nonsynonymous","Amino acid")PL"},
    {"NucAminoCodonPickList", R"PL("Nucleotide","Amino acid","Codon")PL"},
    {"NucAminoPickList", R"PL("Nucleotide","Amino acid")PL"},
    {"DistNucPickList",
     R"PL("No. of differences","p-distance","Jukes-Cantor model","Kimura 2-parameter model","Tajima-Nei model","Tamura 3-parameter model","Tamura-Nei model","Maximum Composite Likelihood","LogDet (Tamura-Kumar)")PL"},
    {"DistAminoPickList",
     R"PL("No. of differences","p-distance","Poisson model","Equal input model","Dayhoff model","Jones-Taylor-Thornton (JTT) model")PL"},
    {"DistSynNonsynPickList",
     R"PL("Nei-Gojobori method (No. of Differences)","Nei-Gojobori method (Proportion)","Nei-Gojobori method (Jukes-Cantor)","Modified Nei-Gojobori method (Proportion)","Modified Nei-Gojobori method (Jukes-Cantor)","Li-Wu-Luo method (Kimura 2-para)","Pamilo-Bianchi-Li method (Kimura 2-para)","Kumar method (Kimura 2-para)")PL"},
    {"DistFisherSelTestModelPickList", R"PL("Nei-Gojobori method (Proportion)","Modified Nei-Gojobori method (Proportion)")PL"},
    {"DistSelTestModelPickList",
     R"PL("Nei-Gojobori method (Proportion)","Nei-Gojobori method (Jukes-Cantor)","Modified Nei-Gojobori method (Proportion)","Modified Nei-Gojobori method (Jukes-Cantor)","Li-Wu-Luo method (Kimura 2-para)","Pamilo-Bianchi-Li method (Kimura 2-para)","Kumar method (Kimura 2-para)")PL"},
    {"MLNucPickList",
     R"PL("Jukes-Cantor model","Kimura 2-parameter model","Tamura 3-parameter model","Hasegawa-Kishino-Yano model","Tamura-Nei model","General Time Reversible model")PL"},
    {"MLNucTsTvPickList",
     R"PL("Kimura 2-parameter model","Tamura 3-parameter model","Hasegawa-Kishino-Yano model","Tamura-Nei model","General Time Reversible model")PL"},
    {"MLAminoPickList",
     R"PL("Poisson model","Equal input model","Dayhoff model","Dayhoff model with Freqs. (+F)","Jones-Taylor-Thornton (JTT) model","JTT with Freqs. (+F) model","WAG model","WAG with Freqs. (+F) model","LG model","LG with Freqs. (+F) model","General Reversible Mitochondrial (mtREV)","mtREV with Freqs. (+F) model","General Reversible Chloroplast (cpREV)","cpREV with Freqs. (+F) model","General Reverse Transcriptase model (rtREV)","rtREV with Freqs. (+F) model")PL"},
    {"GeneticCodeTablePickList",
     R"PL("Standard","Vertebrate Mitochondrial","Invertebrate Mitochondrial","Yeast Mitochondrial","Mold Mitochondrial","Protozoan Mitochondrial","Coelenterate Mitochondrial","Mycoplasma","Spiroplasma","Ciliate Nuclear","Dasycladacean Nuclear","Hexamita Nuclear","Echinoderm Mitochondrial","Euplotid Nuclear","Bacterial Plastid","Plant Plastid","Alternative Yeast Nuclear","Ascidian Mitochondrial","Flatworm Mitochondrial","Blepharisma Macronuclear","Chlorophycean Mitochondrial","Trematode Mitochondrial","Scenedesmus obliquus Mitochondrial","Thraustochytrium Mitochondrial")PL"},
    // Two items hold commas; the quotes keep each of them one item.
    {"GeneticCodeTableCodonOmegaList",
     R"PL("Universal code","Vertebrate mitochondrial DNA code","Invertebrate mitochondrial DNA code","Yeast mitochondrial DNA code","Mold, Protozoan and Coelenterate mt; Mycloplasma/Spiroplasma","Ciliate, Dasycladacean and Hexamita Nuclear code","Echinoderm mitochondrial DNA code","Euplotid Nuclear code","Alternative Yeast Nuclear code","Ascidian mitochondrial DNA code","Flatworm mitochondrial DNA code","Blepharisma Nuclear code")PL"},
    {"TajimaClockTsTvPickList", R"PL("All","s: Transitions only","v: Transversions only","Use s and v separately")PL"},
    {"AllStr", "All"},
    {"TsTvPickList", R"PL("d: Transitions + Transversions","s: Transitions only","v: Transversions only","R = s/v")PL"},
    {"TsTvTreePickList", R"PL("d: Transitions + Transversions","s: Transitions only","v: Transversions only")PL"},
    {"LwlPickList",
     R"PL("s: Synonymous only","n: Nonsynonymous only","At 4-fold degenerate sites only","At 0-fold degenerate sites only","Difference (s - n)","Difference (n - s)")PL"},
    {"LwlTreePickList",
     R"PL("s: Synonymous only","n: Nonsynonymous only","At 4-fold degenerate sites only","At 0-fold degenerate sites only")PL"},
    {"NGPickList", R"PL("s: Synonymous only","n: Nonsynonymous only","Difference (s - n)","Difference (n - s)")PL"},
    {"NG_NoOfDiffPickList", R"PL("s: Synonymous only","n: Nonsynonymous only")PL"},
    {"NGTreePickList", R"PL("s: Synonymous only","n: Nonsynonymous only")PL"},
    {"AlleleFreqDistPickList",
     R"PL("Kumar-Gadagkar (2001) Distance","Rogers (1972) Distance","Bhattacharya Angular (1946) Distance","Nei (1983)","Kumar-Gadagkar (2001) Disparity Index","Provosti (1975) Distance")PL"},
    {"RateAmongSitesPickList", R"PL("Uniform Rates","Gamma Distributed (G)")PL"},
    {"RateAmongSitesGammaPickList",
     R"PL("Uniform Rates","Gamma Distributed (G)","Has Invariant Sites (I)","Gamma Distributed With Invariant Sites (G+I)")PL"},
    {"RateAmongSitesPickList1",
     R"PL("Uniform Rates","Gamma Distributed (G)","Has Invariant Sites (I)","Gamma Distributed With Invariant Sites (G+I)")PL"},
    {"RateAmongSitesNoUniformPickList",
     R"PL("Gamma Distributed (G)","Has Invariant Sites (I)","Gamma Distributed With Invariant Sites (G+I)")PL"},
    {"RateAmonSitesUniformOnlyPickList", R"PL("Uniform Rates")PL"},
    {"PatternAmongLineagePickList", R"PL("Same (Homogeneous)","Different (Heterogeneous)")PL"},
    {"HomoPatternPickStr", "Same (Homogeneous)"},
    {"MolClockPickList", R"PL("No","Yes")PL"},
    // Little bootstraps, model selection, clocks.
    {"LittleBootPickList",
     R"PL("None","Standard Bootstrap (slow)","Adaptive Bootstrap (medium)","Little Bootstraps (fast)")PL"},
    {"LittleBootUserTreePickList", R"PL("Standard (slow)","Subsampling (fast)")PL"},
    {"opsModelSelectionApproachPickList", R"PL("Pruvex (fast)","Filtered (medium)","Full (slow)")PL"},
    {"opsModelSelectionApproachPickListZova12", R"PL("Full (slow)","Filtered (fast)")PL"},
    {"StdErrLbsAnalPickList", R"PL("Analytical method","Subsampling (fast)")PL"},
    {"TargetPrecStdDevPickList", R"PL("1","2.5")PL"},
    {"YesNoFastSlowPickList", R"PL("No (faster)","Yes (more accurate)")PL"},
};

// Kept out of NamedPickLists because its full text depends on the run mode. MLInitialTreesPickList
// adds the last item, so these five are the ones offered in both modes.
constexpr std::string_view MLInitialTreesItems =
    R"PL("Make initial tree automatically (Default - NJ/MP)","Make initial tree automatically (Maximum Parsimony)","Make multiple initial trees automatically (Maximum Parsimony)","Make initial tree automatically (Neighbor Joining)","Use tree from file")PL";

// Captions drawn at the outermost level, the section headings. GetIndentLevelForName searches this
// table before Level2Captions, so a caption put in both would count as a heading.
constexpr std::string_view Level0Captions[] = {
    "Velocron Settings",      "Choose Taxa Triplet",  "Data Subset to Use", "Distance Estimation",
    "Estimate Variance",      "Substitution Model",   "Rates and Patterns", "Phylogeny Test",
    "Tree Inference Options", "Analysis",             "Max Sequence Similarity Cutoff",
    "Scope",                  "Advanced Settings",    "System Resource Usage"};

// Captions indented one step further than ordinary rows. A caption missing from here and from
// Level0Captions falls to level 1, so only the exceptions need an entry.
constexpr std::string_view Level2Captions[] = {
    "Genetic Code Table", "Bootstrap Replicates", "No of Discrete Gamma Categories", "Site Coverage Cutoff (%)",
    "Initial Tree File",  "Gamma Parameter",      "Labels to Include",               "Max Relative Rate Ratio",
    "User Tree File"};

// Captions for which IsEllipsisRow answers true. A caption may also stand in other tables: "Gamma
// Parameter" is listed here, has indent level 2 and has its own entry in FixedLimits.
constexpr std::string_view EllipsisCaptions[] = {
    "Select Codon Positions", "Labels to Include", "User Tree File", "Initial Tree File",
    "Calibrations File (optional)", "No. of Initial Trees (random addition)", "Bootstrap Replicates",
    "No. of Monte Carlo Replications", "Gamma Parameter", "No of Discrete Gamma Categories",
    "Site Coverage Cutoff (%)", "Max No. of Trees to Retain", "Fixed Transition/Transversion Ratio",
    "Search Factor (Min-mini)", "ME Search Level", "MP Search level", "Max Relative Rate Ratio",
    "Genetic Code Table", "Number of Threads"};

// Tells whether S equals an entry of Table, with case, blanks and punctuation all counting. Taking
// the array by reference lets the compiler deduce N, so a table can grow without a count to keep
// in step.
template <typename T, size_t N>
bool InTable(const T (&Table)[N], std::string_view S) {
  for (const T& t : Table)
    if (t == S) return true;
  return false;
}

// Limits tied to a caption alone. After Caption the fields follow the order of TSpinLimits,
// because SpinLimitsFor copies them across by position; a reordering in one struct has to be made
// in the other too.
struct TFixedLimits {
  std::string_view Caption;
  bool IsSpin;
  bool IsInteger;
  // The limits are doubles so that one table serves whole and fractional rows. The frequent upper
  // limit 2147483647 is the largest 32-bit signed integer and is held exactly in a double.
  double Min;
  double Max;
  double Increment;
};

// The captions whose limits do not depend on the dialog's state.
constexpr TFixedLimits FixedLimits[] = {
    {"Gamma Parameter", true, false, 0.05, 999, 0.1},
    {"No of Discrete Gamma Categories", true, true, 2, 16, 1},
    {"Fixed Transition/Transversion Ratio", true, false, 0.05, 100, 1},
    {"Site Coverage Cutoff (%)", true, true, 5, 100, 5},
    {"Bootstrap Replicates", true, true, 1, 10000, 100},
    {"No. of Monte Carlo Replications", true, true, 50, 10000, 100},
    {"Max No. of Trees to Retain", true, true, 1, 10000, 100},
    {"Search Factor (Min-mini)", true, true, 0, 100, 1},
    {"ME Search Level", true, true, 1, 2, 1},
    {"No. of Initial Trees (random addition)", true, true, 1, 100000, 1},
    {"Maximum Execution Time", false, false, -1, 2147483647.0, 1},
    {"Max Relative Rate Ratio", true, true, 5, 100, 5},
    {"% SNVs for Identical sequences", true, false, 0, 100, 1},
    {"Max No. of Bootstrap Sample Sites", false, false, 1, 2147483647.0, 100},
    {"Replicates/subsample", true, false, 1, 2147483647.0, 1},
    {"Subsamples", true, false, 1, 2147483647.0, 1},
    {"Sample Size Factor", true, false, 0.5, 1, 0.1},
    {"Target Precision", false, false, 0, 2147483647.0, 2.5},
    {"No. of Initial Trees", false, true, 1, 100, 10},
    {"BIC Threshold", true, false, 1, 2147483647.0, 1},
    {"AICc Threshold", true, false, 1, 2147483647.0, 1},
    {"Threshold", true, false, 0, 100, 0.5},
};

// N raised to Power, rounded up to a whole number. For 1000 sites, a power of 0.5 gives 31.6 and
// so 32, and a power of 0.9 gives 501.2 and so 502. Zero sites give 0. N must not be negative,
// since a fractional power of a negative number is not a number.
double CeilPower(int32_t N, double Power) { return std::ceil(std::pow(static_cast<double>(N), Power)); }

// A help context together with the analysis kinds that open it. Each kind belongs in one row only,
// because the search stops at the first row that holds it.
struct THelpContext {
  int32_t Context;
  std::vector<TDistTreeDlgOption> Kinds;
};

// Built on the first call and kept until the program ends; the vectors inside rule out a constexpr
// table like the others. The array size is written out, so a new row means raising the 12 in both
// places. The last row has no kinds and can never match: it only records the context that
// AnalysisPrefsHelpContext falls back to.
const std::array<THelpContext, 12>& HelpContexts() {
  static const std::array<THelpContext, 12> Table = {{
      {2502,
       {dtdoPairwiseDist, dtdoOverallMean, dtdoWithinGroupMean, dtdoBetweenGroupMean, dtdoNetGroupMean,
        dtdoAvgDiversityWithinSubPops, dtdoAvgDiversityForEntirePop, dtdoInterPopDiversity,
        dtdoPropOfInterPopDiversity, dtdoMCLTsTvBias, dtdoOLSComputeUserTreeBLens, dtdoVelocronLS, dtdoVcdtLS}},
      {2505, {dtdoSelectionExactTest}},
      {2506, {dtdoSelectionZTest}},
      {3040, {dtdoTajimaNeutralityTest}},
      {3038, {dtdoTajimaClockTest}},
      {2585,
       {dtdoMLClockTest, dtdoMLModelTest, dtdoMLTree, dtdoMLInferAncSeq, dtdoMLTsTvBias, dtdoMLGammRates,
        dtdoMLInferSiteBySiteRates, dtdoMLComputeUserTreeBLens, dtdoVelocronML, dtdoMLInferAncSeqQuenby,
        dtdoRatelinkML, dtdoMLIQTree, dtdoVcdtML, dtdoMLPruvex}},
      {2507, {dtdoCompositionDistance, dtdoDisparityIndex, dtdoDisparityIndexTest}},
      {2503, {dtdoNJTree, dtdoUPGMATree}},
      {2504, {dtdoMETree}},
      {2501, {dtdoMPTree, dtdoMPInferAncSeq, dtdoMPComputeUserTreeBLens}},
      {2588, {dtdoMLCodonOmega}},
      {6010, {}},
  }};
  return Table;
}

// The position is the hint's number less one, so an entry inserted in the middle would renumber
// all that follow. The two empty entries hold places 9 and 10 for that reason. Adjacent literals
// join into one string, so the commas alone separate the hints, and a dropped comma would merge
// two of them and shift the rest.
constexpr std::string_view Hints[] = {
    "Defines the maximum number of sub-samples that will be used (default is 10). The starting number of sub-samples "
    "is 3",
    "Defines the maximum number of replicates to use for each sub-sample (default is 10). The starting number of "
    "replicates is 3",
    "Defines the target percentage of site patterns to include in each sub-sample",
    "Defines the maximum number of sites to sample (without replacement) for each sub-sample",
    "Specifies sub-sample size as a fractional power of the total number of sites. Must be a value between 0.5 and "
    "1.0 (inclusive). Using this option, sub-sample size is calculated as ceiling(alignment_length^Sample Size "
    "Factor).",
    "Little Bootstraps will check if the standard deviation of computed precision is greater than 2 times the value "
    "specified and increase the number of replicates per sub-sample if so",
    "Speed up the calculation by skipping the step to compare replicate trees within a sub-sample for best fit to "
    "data",
    "After the calculation is complete, double the number of sites used and recalculate results to check the effect "
    "of increasing site coverage",
    "",  // H9 and H10 are formatted below
    "",
    "Defines the percentage of sites to sample (without replacement) for each sub-sample.",
    "Defines the maximum number of sites to sample (without replacement) for each sub-sample as the number of sites "
    "is increased dynamically",
    "After the calculation is complete, double the number of sites used and recalculate results",
    "Defines the maximum number of sub-samples that will be used. The starting number of sub-samples is 5",
    "Defines the maximum number of replicates to use for each sub-sample. The starting number of replicates is 10",
    "Defines the percentage of sites to sample (without replacement) for each sub-sample. Alternatively, you can use "
    "\"Sample Size Factor\" instead",
    "Node height variance can be estimated using either the analytical method or using the Little Bootstraps "
    "sub-sampling method",
    "Use the full sequence alignment data or subsamples of the data (for alignments with large numbers of sites",
    "Defines the target percentage of site patterns to sample for each sub-sample",
    "Iteratively increase the number of site patterns used and redo model selection until results have coalesced",
    "Analyze all available models or adaptively filter sub-optimal derivative models.",
    "Models whose difference in BIC value from the best model is greater than this value are discarded",
    "Models whose difference in AICc value from the best model is greater than this value are discarded",
};

// Pairs an item text, as the user sees it in a pick list, with the distance component it selects.
struct TComponentText {
  std::string_view Text;
  TDistType Type;
};

// The texts repeat items of the pick lists above without their quotes. "R = s/v" from
// TsTvPickList, for example, leads to gdNucRatioTsTv. Items without an entry, such as "All" or "d:
// Transitions + Transversions", make DistComponentForText answer gdNone.
constexpr TComponentText ComponentTexts[] = {
    {"L: No. of Valid Common Sites", gdCommonSites},
    {"s: Transitions only", gdNucTsOnly},
    {"v: Transversions only", gdNucTvOnly},
    {"R = s/v", gdNucRatioTsTv},
    {"s: Synonymous only", gdSynOnly},
    {"n: Nonsynonymous only", gdNonsynOnly},
    {"S: No. of synonymous sites", gdNoOfSynSites},
    {"N: No. of nonsynonymous sites", gdNoOfNonsynSites},
    {"Difference (s - n)", gdDiffSynNonsyn},
    {"Difference (n - s)", gdDiffNonsynSyn},
    {"At 4-fold degenerate sites only", gdSyn4Fold},
    {"At 0-fold degenerate sites only", gdNonsyn0Fold},
    {"No. of 4-fold degenerate sites", gdNoOf4FoldSites},
    {"No. of 0-fold degenerate sites", gdNoOf0FoldSites},
    {"Bhattacharya Angular (1946) Distance", gdBhattacharyaDist},
    {"Provosti (1975) Distance", gdProvostiDist},
    {"Rogers (1972) Distance", gdRogersDist},
    {"Nei (1983)", gdNei1983Dist},
    {"Kumar-Gadagkar (2001) Distance", gdKumarGadagkarDist},
    {"Kumar-Gadagkar (2001) Disparity Index", gdKumarGadagkarDisparityDist},
};

}  // namespace

// Returns a copy of the items exactly as the table holds them, so whoever splits the text must
// accept a blank after a comma, as in YesNoPickList, and a single item without quotes, as in
// AllStr. No list in the table is empty, so an empty answer always means an unknown name.
std::string PickListItems(std::string_view PickListName) {
  for (const TNamedPickList& p : NamedPickLists)
    if (p.Name == PickListName) return std::string(p.Items);
  return {};
}

std::string MLInitialTreesPickList(bool Prototyper) {
  std::string s(MLInitialTreesItems);
  // The added text starts with its own comma, because the base list ends without one. The result
  // has six items outside the prototyper mode and five in it.
  if (!Prototyper) s += R"PL(,"Use Topology Editor")PL";
  return s;
}

// Both texts start with the same two items in the same order, so those two keep their positions in
// either mode and only the topology editor comes and goes at the end.
std::string TreeToUsePickList(bool Prototyper) {
  return Prototyper ? R"PL("Automatic (Neighbor-joining tree)","Use tree from file")PL"
                    : R"PL("Automatic (Neighbor-joining tree)","Use tree from file","Use Topology Editor")PL";
}

// Three examples: "Substitution Model" is a section heading and gives 0, "Gamma Parameter" gives
// 2, and "MP Search level" is in neither table and gives 1. A misspelt caption also gives 1, with
// no sign of an error.
int32_t GetIndentLevelForName(std::string_view Caption) {
  if (InTable(Level0Captions, Caption)) return 0;
  if (InTable(Level2Captions, Caption)) return 2;
  return 1;
}

// SpinLimitsFor uses this to lower the upper limit of "Number of Threads". The kinds are named one
// by one and the default answers false, so a new kind is uncapped until it is added here;
// dtdoMLTree, for instance, is not capped.
bool ThreadCountCappedAt8(TDistTreeDlgOption Kind) {
  switch (Kind) {
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoMLInferAncSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoMLComputePattern:
    case dtdoMLTsTvBias:
    case dtdoMLGammRates:
    case dtdoMLInferSiteBySiteRates:
    case dtdoMLComputeUserTreeBLens:
    case dtdoVelocronML:
    case dtdoMLInferAncSeqQuenby:
    case dtdoEpML:
    case dtdoVcdtML:
      return true;
    default:
      return false;
  }
}

// Looks in FixedLimits first and works out the state-dependent captions only when that finds
// nothing. A caption added to FixedLimits would therefore hide a branch below that has the same
// name. Context is read only by those branches, so its values do not matter for a fixed caption.
TSpinLimits SpinLimitsFor(std::string_view Caption, const TSpinLimitContext& Context) {
  for (const TFixedLimits& f : FixedLimits)
    if (f.Caption == Caption) return {f.IsSpin, f.IsInteger, f.Min, f.Max, f.Increment};
  if (Caption == "MP Search level") {
    // Only the two methods named here allow search levels up to 5. Any other value stops at 3,
    // including the empty text that stands for a dialog without the method row. The comparison is
    // with the full item texts of MPSearchPickList, so the two must stay alike.
    const bool Deep = Context.MPSearchMethod == "Subtree-Pruning-Regrafting (SPR)" ||
                      Context.MPSearchMethod == "Tree-Bisection-Reconnection (TBR)";
    return {true, true, 1, Deep ? 5.0 : 3.0, 1};
  }
  if (Caption == "Number of Threads") {
    double Max = 1000000;
    // In the prototyper mode neither the processor count of this machine nor the cap of 8 applies,
    // and the limit stays at 1000000. Otherwise, with 16 processors, dtdoMLTsTvBias gets 8 and
    // dtdoMLTree gets 16; with 4 processors both get 4, because the cap only ever lowers the
    // limit. Processors must be at least 1, or the upper limit would fall below the lower one.
    if (!Context.Prototyper) {
      Max = Context.Processors;
      if (ThreadCountCappedAt8(Context.Kind) && Max > 8) Max = 8;
    }
    return {true, true, 1, Max, 1};
  }
  if (Caption == "Subsample size (%)") return {true, false, 0.1, 100, CeilPower(Context.NumSites, 0.9)};
  // The range follows the alignment length. With 1000 sites the value runs from 32 to 1000 in
  // steps of 502. In the prototyper mode the site count does not bound the value, so the upper
  // limit becomes the largest 32-bit integer while the lower limit and the step still come from
  // NumSites.
  if (Caption == "Max No. of Sites Per Sample")
    return {true, false, CeilPower(Context.NumSites, 0.5),
            Context.Prototyper ? 2147483647.0 : static_cast<double>(Context.NumSites),
            CeilPower(Context.NumSites, 0.9)};
  // An unknown caption gets the defaults of TSpinLimits: not a spin row, with a very wide range.
  // Callers can tell the case by IsSpinRow only in part, because some fixed entries, such as
  // "Maximum Execution Time", also have it false yet carry limits of their own.
  return {};
}

// Walks the rows in table order and answers with the context of the first that lists Kind.
// dtdoMLGammRates is found in the row of 2585, while dtdoMLComputePattern is in no row and gets
// 6010.
int32_t AnalysisPrefsHelpContext(TDistTreeDlgOption Kind) {
  for (const THelpContext& h : HelpContexts())
    for (TDistTreeDlgOption k : h.Kinds)
      if (k == Kind) return h.Context;
  return 6010;
}

namespace {

// Where the help of each kind's dialog opens: the id of the kind's section,
// on the page of its help context or, for the kinds the context table sends
// to the program's basics (6010), on the page that describes them.
struct TKindHelpPlace {
  TDistTreeDlgOption Kind;
  const char* Section;
  // Null means that the section lies on the page the kind's help context opens, so most rows can
  // leave it out.
  const char* Page = nullptr;
};

// One name for the page that four rows below share, so a renamed page needs a single change.
constexpr char LikelihoodPrefsPage[] = "Analysis_Preferences_Likelihood_Analyses.htm";

// This table and HelpContexts have to agree: a row names a page exactly when its kind is missing
// from HelpContexts and would otherwise open 6010. Giving such a kind a context of its own means
// dropping its page here, and a new kind without a context needs a page as well as a section.
// Several kinds may share one section, as the distance kinds at the top do.
constexpr TKindHelpPlace KindHelpPlaces[] = {
    {dtdoPairwiseDist, "distance-estimation"},
    {dtdoOverallMean, "distance-estimation"},
    {dtdoWithinGroupMean, "distance-estimation"},
    {dtdoBetweenGroupMean, "distance-estimation"},
    {dtdoNetGroupMean, "distance-estimation"},
    {dtdoAvgDiversityWithinSubPops, "distance-estimation"},
    {dtdoAvgDiversityForEntirePop, "distance-estimation"},
    {dtdoInterPopDiversity, "distance-estimation"},
    {dtdoPropOfInterPopDiversity, "distance-estimation"},
    {dtdoMCLTsTvBias, "estimate-transition-transversion-bias-mcl"},
    {dtdoMCLComputePattern, "estimate-substitution-matrix-mcl", "Analysis_Preferences_Distance_Computation.htm"},
    {dtdoOLSComputeUserTreeBLens, "analyze-a-user-tree"},
    {dtdoVelocronLS, "estimate-divergence-times-ls"},
    {dtdoVcdtLS, "estimate-divergence-times-ls"},
    {dtdoNJTree, "nj-and-upgma-phylogeny-reconstruction"},
    {dtdoUPGMATree, "nj-and-upgma-phylogeny-reconstruction"},
    {dtdoMETree, "me-phylogeny-reconstruction"},
    {dtdoSelectionExactTest, "fishers-exact-test-of-selection"},
    {dtdoSelectionZTest, "z-test-of-selection"},
    {dtdoTajimaNeutralityTest, "analysis-preferences"},
    {dtdoTajimaClockTest, "analysis-preferences"},
    {dtdoMLCodonOmega, "analysis-preferences"},
    {dtdoMLClockTest, "ml-clock-test"},
    {dtdoMLModelTest, "model-selection"},
    {dtdoMLPruvex, "model-selection-pruvex"},
    {dtdoMLTree, "ml-phylogeny-reconstruction"},
    {dtdoMLInferAncSeq, "ml-ancestral-sequence-inference"},
    {dtdoMLInferAncSeqQuenby, "ml-ancestral-sequence-inference-quenby"},
    {dtdoMLComputePattern, "ml-substitution-matrix", LikelihoodPrefsPage},
    {dtdoMLTsTvBias, "ml-transition-transversion-bias"},
    {dtdoMLGammRates, "ml-gamma-parameter"},
    {dtdoMLInferSiteBySiteRates, "ml-rate-at-each-site"},
    {dtdoMLComputeUserTreeBLens, "ml-analyze-a-user-tree"},
    {dtdoVelocronML, "ml-divergence-times"},
    {dtdoVcdtML, "ml-divergence-times-vcdt"},
    {dtdoRatelinkML, "ratelink-ml"},
    {dtdoEpML, "ml-evolutionary-probabilities", LikelihoodPrefsPage},
    {dtdoVIMP, "ml-impute-missing-data", LikelihoodPrefsPage},
    {dtdoMLIQTree, "iq-tree-data-options"},
    {dtdoMLModelTestIQTree, "iq-tree-model-test-data-options", LikelihoodPrefsPage},
    {dtdoMPTree, "parsimony-phylogeny-reconstruction"},
    {dtdoMPInferAncSeq, "ancestral-sequence-inference"},
    {dtdoMPInferAncSeqQuenby, "ancestral-sequence-inference-quenby", "Analysis_Preferences_Options_Dialog.htm"},
    {dtdoMPComputeUserTreeBLens, "analyze-a-user-tree"},
    {dtdoSiteCoverage, "analysis-preferences", "Site_Coverage.htm"},
    {dtdoCompositionDistance, "estimate-composition-distance"},
    {dtdoDisparityIndex, "estimate-disparity-index"},
    {dtdoDisparityIndexTest, "disparity-index-test"},
};

// The pointer leads into the constant table, so it stays valid and must not be freed. Null means
// that the kind has no row, and both callers test for it before reading a field.
const TKindHelpPlace* HelpPlaceOf(TDistTreeDlgOption Kind) {
  for (const TKindHelpPlace& p : KindHelpPlaces)
    if (p.Kind == Kind) return &p;
  return nullptr;
}

}  // namespace

// A kind without a row, such as dtdoMLClockTestLocal, gives an empty string, which tells the
// caller that there is no section to jump to.
std::string AnalysisPrefsHelpSection(TDistTreeDlgOption Kind) {
  const TKindHelpPlace* p = HelpPlaceOf(Kind);
  return p ? p->Section : std::string();
}

std::string AnalysisPrefsHelpPage(TDistTreeDlgOption Kind) {
  const TKindHelpPlace* p = HelpPlaceOf(Kind);
  // Page is tested as well as the row, because building a std::string from a null pointer is
  // undefined. Both cases give an empty string: dtdoNJTree has a row without a page, and
  // dtdoMLClockTestLocal has no row. AnalysisPrefsHelpSection tells them apart, being empty only
  // for the second.
  return p && p->Page ? p->Page : std::string();
}

// Independent of the panels in GetCustomPanelRowName: of their seven captions only "Select Codon
// Positions" and "Labels to Include" are in this table, so a false answer does not mean that a row
// has no panel.
bool IsEllipsisRow(std::string_view Caption) { return InTable(EllipsisCaptions, Caption); }

// The names must match the row captions exactly; several of them, such as "Subsamples" and
// "Subsample size (%)", are also keys in SpinLimitsFor. The result is a string literal, which the
// caller must not free.
const char* GetCustomPanelRowName(TEllipsisPanel Panel) {
  switch (Panel) {
    case TEllipsisPanel::SelectCodonPos:
      return "Select Codon Positions";
    case TEllipsisPanel::SelectLabels:
      return "Labels to Include";
    case TEllipsisPanel::MaxExecutionTime:
      return "Maximum Execution Time";
    case TEllipsisPanel::TransposeData:
      return "Data Orientation";
    case TEllipsisPanel::NumSamples:
      return "Subsamples";
    case TEllipsisPanel::NumReplicates:
      return "Replicates/subsample";
    case TEllipsisPanel::PercentSites:
      return "Subsample size (%)";
  }
  // Reached only by a value outside the enumerators. The switch has no default, which lets a
  // compiler warn when a new panel is left without a name.
  return "";
}

// Hints 9 and 10 are handled before the table is read, because their entries there are empty.
// Their starting numbers, 3 and 5, are put into the text by the formatting call.
std::string SubsamplingHint(int32_t N) {
  if (N == 9)
    return fmt::format("Defines the maximum number of sub-samples that will be used. The starting number of "
                       "sub-samples is {}",
                       3);
  if (N == 10)
    return fmt::format("Defines the maximum number of replicates to use for each sub-sample. The starting number of "
                       "replicates is {}",
                       5);
  // Checked before the subtraction below, so the index stays inside the table: 1 reads the first
  // entry and 23 the last, while 0, 24 and negative numbers give an empty string. The size is cast
  // to a signed type to keep the comparison with N signed.
  if (N < 1 || N > static_cast<int32_t>(std::size(Hints))) return {};
  return std::string(Hints[N - 1]);
}

// Text must be a bare item, without the quotes it has in a pick list. "s: Synonymous only" gives
// gdSynOnly, while the same text in quotes, or with an extra blank, gives gdNone.
TDistType DistComponentForText(std::string_view Text) {
  for (const TComponentText& c : ComponentTexts)
    if (c.Text == Text) return c.Type;
  return gdNone;
}

}  // namespace zova
