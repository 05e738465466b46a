/*
 * Builds small analysis descriptors and fake tree objects, passes them to the tree caption
 * generators and compares the returned text with the sentences expected. The descriptor says which
 * methods were used and how much data there was, while the fake box, view, info and analyzer say
 * what is displayed and which numbers were fitted. Most tests change a few fields between calls,
 * so later checks depend on what earlier steps left set. Whole-string comparisons also fix
 * sentence order and spacing, while Contains looks for one passage. Numbers are given unrounded so
 * that the expected text shows rounding and thousands separators.
 */
#include "results/captions/tree_captions.h"

#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "analysis/analysis_test_support.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/tree_pack.h"
#include "analysis/velocron_results.h"
#include "common/errors.h"
#include "results/caption_test_support.h"
#include "results/captions/shared_sentences.h"
#include "trees/calibration_records.h"

namespace zova {
namespace {

using test::Contains;
using test::M;
using test::TFakeAnalyzer;
using test::TFakeTreeBox;
using test::TFakeTreeInfo;
using test::TFakeTreeView;
using test_analysis::TScopedActiveData;

// A nucleotide analysis of 5 sequences and 100 sites whose session predates
// releases (no release sentence), so that data-subset sentences stay short.
struct TDescriptor {
  // Turns the two type lists into packs. The tree pack is created even for an empty list, which
  // gives a pack that names no method. An empty Dist creates no distance pack, so a missing pack
  // and an empty one are two different cases, and the tests cover both.
  explicit TDescriptor(std::initializer_list<TTreeType> Tree, std::initializer_list<TDistType> Dist = {}) {
    D.MyTreePack = std::make_unique<TTreePack>();
    for (TTreeType t : Tree) D.MyTreePack->AddType(t);
    if (Dist.size() > 0) {
      D.MyDistPack = std::make_unique<TDistPack>();
      for (TDistType t : Dist) D.MyDistPack->AddType(t);
    }
    // These two values are the 5 and 100 spelled out in Subset. A test that changes them can't
    // expect Subset until it sets them back.
    D.NoOfSeqs = 5;
    D.NoOfSites = 100;
    D.SessionVersion = 0;
  }
  // Declared before D, so it is constructed first and destroyed last. Swapping the two members
  // would reverse that, and D would then be built before this scope exists.
  TScopedActiveData Data{TScopedActiveData::None};
  TAnalysisInfo D;
};

// Has no leading blank, so the expected text that comes before it must supply the space.
const std::string Subset =
    "The analytical procedure encompassed 5 nucleotide sequences with 100 positions in the final dataset." +
    M("ZovaPlatformCitation") + ".";

// Fixes the sentence order for a distance tree: method, optimal tree, bootstrap support, scale,
// distances, data.
TEST(DefaultTreeCaption, NeighborJoiningTreeWithBootstrap) {
  TDescriptor a({ttNJ, ttInferTree, ttBootstrap}, {gdOneNuc, gdKimura2para});
  // Appears in the caption as "(500 replicates)". This test writes the field directly, while the
  // likelihood tests go through SetMyBootReps.
  a.D.MyTreePack->BootReps = 500;
  TFakeTreeBox box;
  // The sum is printed with three decimals, so 0.12345 is expected as 0.123.
  box.SBL = 0.12345;
  TFakeTreeView view;
  // The position text goes into the support sentence word for word.
  view.StatPos = "next to the branches";
  // The &#32; entities are literal parts of the returned text, and so is the closing " </div>".
  // The likelihood, ancestral and parsimony captions compared in full below end with the data
  // sentence instead.
  EXPECT_EQ(GenerateDefaultTreeCaption(a.D, &view, &box),
            "The evolutionary history was inferred using the Neighbor-Joining method " + M("NJCitation") +
                ". The optimal tree &#32;with the sum of branch length = 0.123 is shown. &#32; The percentage of "
                "replicate trees in which the associated taxa clustered together in the bootstrap test (500 "
                "replicates) are shown next to the branches " +
                M("BootstrapTestCitation") +
                ". &#32; The tree is drawn to scale, with branch lengths &#32;in the same units as those of the "
                "evolutionary distances used to infer the phylogenetic tree. &#32; The evolutionary distances were "
                "computed using the Kimura 2-parameter method " +
                M("K2PCitation") + " and are in the units of the number of base substitutions per site. " + Subset +
                " </div>");
}

// ttCPTest replaces ttBootstrap here, so the support sentence speaks of a confidence probability
// and cites two sources in one bracket. Those two markers are written out literally because they
// share the bracket.
TEST(DefaultTreeCaption, MinimumEvolutionWithInteriorBranchTest) {
  TDescriptor a({ttME, ttCPTest}, {gdOneNuc, gdPropDist});
  // Counts get a thousands separator, so 1000 is expected as "1,000".
  a.D.MyTreePack->BootReps = 1000;
  // Appears as "at a search level of 1" in the sentence on the CNI search.
  a.D.MyTreePack->SearchFactor = 1;
  TFakeTreeBox box;
  // With topology only, the expected text has no "drawn to scale" sentence. The branch-length
  // position from the view still appears, on its own in parentheses.
  box.TopologyOnly = true;
  TFakeTreeView view;
  view.StatPos = "above the branches";
  view.BLen = "next to the branches";
  EXPECT_EQ(GenerateDefaultTreeCaption(a.D, &view, &box),
            "The evolutionary history was inferred using the Minimum Evolution method " + M("MECitation") +
                ". The optimal tree is shown. &#32; The confidence probability (multiplied by 100) that the interior "
                "branch length is greater than 0, as estimated using the bootstrap test (1,000 replicates is shown "
                "above the branches [{POST_PROCESS_CITATION:MECitation}, {POST_PROCESS_CITATION:DopazoCitation}]. "
                "&#32;(next to the branches). The evolutionary distances were computed using the p-distance method " +
                M("NeiKumar2000Citation") +
                " and are in the units of the number of base differences per site. &#32; The ME tree was searched "
                "using the Close-Neighbor-Interchange (CNI) algorithm " +
                M("EvolutionTextbook") + " at a search level of 1.  The Neighbor-joining algorithm " + M("NJCitation") +
                " was used to generate the initial tree. " + Subset + " </div>");
}

TEST(DefaultTreeCaption, TabsAndDisplayChoices) {
  // No distance types are given, so there is no distance pack. That is what the "provided by the
  // user" check at the end of the loop relies on.
  TDescriptor a({ttUPGMA, ttInferTree, ttBootstrap});
  a.D.MyTreePack->BootReps = 100;
  TFakeTreeBox box;
  TFakeTreeView view;
  // The rows show how the opening sentence is chosen. A tab name takes precedence: "Consensus
  // tree" gives the consensus text although Index is 2. With an empty tab and several trees, Index
  // 0 means their consensus, and Index 2 of 4 gives "Tree #2 out of 4".
  const struct {
    std::string Tab;
    int32_t Trees, Index;
    // A sum of 0 is left out: the row with 1.5 expects "(sum of branch lengths = 1.500)", while
    // the consensus row with 0 goes straight on to "is shown".
    double SBL;
    // The row with GeneDups set says plain "trees", where the row before it says "minimum
    // evolution trees". Linearized and TimeScale each bring a sentence of their own, tested
    // together in the last row.
    bool GeneDups, Linearized, TimeScale;
    std::string Expected;
  } cases[] = {
      {"Bootstrap Consensus Tree", 1, 1, 0, false, false, false,
       " The bootstrap consensus tree inferred from 100 replicates " + M("BootstrapTestCitation") +
           " is taken to represent the evolutionary history of the taxa analyzed " + M("BootstrapTestCitation") +
           ". Branches corresponding to partitions reproduced in less than 50% bootstrap replicates are collapsed."},
      {"Consensus tree", 3, 2, 1.5, false, false, false,
       " The consensus tree inferred from 3 optimal trees (sum of branch lengths = 1.500) is shown. Branches "
       "corresponding to partitions reproduced in less than 50% trees are collapsed."},
      {"", 1234, 0, 0, false, false, false,
       " The consensus tree inferred from 1,234 optimal trees is shown. Branches corresponding to partitions "
       "reproduced in less than 50% trees are collapsed."},
      {"", 4, 2, 0.25, false, false, false,
       " Tree #2 out of 4 minimum evolution trees &#32;(sum of branch length = 0.250)&#32;is shown."},
      {"", 4, 2, 0, true, false, false, " Tree #2 out of 4 trees&#32;is shown."},
      {"", 1, 1, 0, false, true, true,
       " &#32; The phylogenetic tree was linearized assuming equal evolutionary rates in all lineages " +
           M("LinearizedCitation") +
           ". &#32; The clock calibration to convert distance to time was 2.5000 "
           "(time/node height)."},
  };
  // The view and the box are shared by the rows, so the loop has to assign each varying field on
  // every pass. A field added to the table but not assigned here would keep its default for every
  // row.
  for (const auto& c : cases) {
    view.Tab = c.Tab;
    box.Trees = c.Trees;
    box.Index = c.Index;
    box.SBL = c.SBL;
    box.GeneDups = c.GeneDups;
    box.Linearized = c.Linearized;
    box.TimeScale = c.TimeScale;
    // Printed with four decimals, so 2.5 is expected as "2.5000". It is set for each row, though
    // the row with TimeScale is the one that expects it in the text.
    box.Factor = 2.5;
    const std::string caption = GenerateDefaultTreeCaption(a.D, &view, &box);
    EXPECT_TRUE(Contains(caption, c.Expected)) << caption;
    // Without a distance pack the distances came with the data.
    EXPECT_TRUE(Contains(caption, " The evolutionary distances were provided by the user.")) << caption;
  }
}

// A tree of a distance data file: the options give a distance pack that names
// no method, and there are taxa but no sequences or positions.
TEST(DefaultTreeCaption, ATreeOfDistanceDataSaysTheDistancesCameWithTheData) {
  TDescriptor a({ttNJ, ttInferTree});
  // An empty pack rather than a missing one. It must lead to the same "provided by the user"
  // sentence as no pack at all.
  a.D.MyDistPack = std::make_unique<TDistPack>();
  a.D.NoOfSeqs = 15;
  // With no sites the data sentence counts "15 taxa" and says nothing of positions, so Subset
  // can't be used here.
  a.D.NoOfSites = 0;
  TFakeTreeBox box;
  box.SBL = 0.068;
  TFakeTreeView view;
  const std::string caption = GenerateDefaultTreeCaption(a.D, &view, &box);
  EXPECT_TRUE(Contains(caption, " The evolutionary distances were provided by the user.")) << caption;
  // Guards against a method sentence being built from a pack that holds no method.
  EXPECT_FALSE(Contains(caption, "computed using the")) << caption;
  EXPECT_TRUE(Contains(caption, "The analytical procedure encompassed 15 taxa." + M("ZovaPlatformCitation") + "."))
      << caption;
  EXPECT_FALSE(Contains(caption, "positions")) << caption;
}

TEST(DefaultTreeCaption, StrictClockAndVelocronDivizezos) {
  TDescriptor a({ttNJ, ttInferTree}, {gdOneNuc, gdTamuraNei});
  TFakeTreeBox box;
  TFakeTreeView view;
  view.Tab = "Divizezo";
  // The type is passed as a string, and together with the tab it selects the wording. Changing
  // this string further down is enough to switch to the Velocron text.
  view.DivizezoType = "tttStrictClocksMain";
  // Selects the source of the clock: 1 takes the divergence time and its node, 0 takes the global
  // clock rate.
  view.Clock.DivTimeGiven = 1;
  // Times are printed with two decimals, so 12.346 is expected as "12.35 for node 7".
  view.Clock.DivTime = 12.346;
  view.Clock.DivTimeNode = 7;
  std::string caption = GenerateDefaultTreeCaption(a.D, &view, &box);
  // Compares the text up to the scale sentence. If that sentence were missing, find would return
  // npos and substr the whole caption, so the comparison would fail and show the full text.
  EXPECT_EQ(caption.substr(0, caption.find(". &#32; The tree is drawn")),
            "A divizezo inferred using the strict-clock method and estimates of branch lengths inferred using the "
            "Neighbor-Joining method " +
                M("NJCitation") +
                ". A user-provided divergence time (12.35 for node 7) was used to derive a global clock rate for "
                "computing divergence times throughout the tree");
  // The opening now names the substitution model instead of the Neighbor-Joining branch lengths.
  // The view is reused, so this also stays set for the Velocron check below.
  view.IsML = true;
  view.Clock.DivTimeGiven = 0;
  // The rate is rounded to two decimals as well, so 0.005 is expected as 0.01.
  view.Clock.ClockRate = 0.005;
  caption = GenerateDefaultTreeCaption(a.D, &view, &box);
  EXPECT_TRUE(Contains(caption, "A divizezo inferred using the strict-clock method and the Tamura-Nei model " +
                                    M("TamuraNeiCitation") +
                                    ". A user-provide global clock rate (0.01) was used to compute divergence times"))
      << caption;

  // The Velocron tab describes the method with the snippet's text, never
  // with the include directive itself.
  view.DivizezoType = "tttVelocronMain";
  caption = GenerateDefaultTreeCaption(a.D, &view, &box);
  EXPECT_FALSE(Contains(caption, "IncludeExternalFile")) << caption;
  // rfind with start position 0 can match at index 0 and nowhere else, so a result of 0 means that
  // the caption starts with this text. The same idiom is used in many checks below.
  EXPECT_EQ(caption.rfind("The divizezo was inferred by applying the Velocron method " + M("VelocronCitation"), 0), 0u)
      << caption;
}

TEST(DefaultTreeCaption, GeneDuplicationsAndSiteCoverage) {
  // ttUserTree next to ttNJ changes the opening to "The user-specified tree topology was analyzed
  // using" the method.
  TDescriptor a({ttNJ, ttUserTree}, {gdOneNuc, gdPropDist});
  a.D.InitialUsrOperation = dtdoGeneDupInference;
  TFakeTreeBox box;
  box.GeneDups = true;
  box.DataCoverage = true;
  TFakeTreeView view;
  const std::string caption = GenerateDefaultTreeCaption(a.D, &view, &box);
  EXPECT_TRUE(Contains(caption, "The user-specified tree topology was analyzed using the Neighbor-Joining method"));
  // No sum is set, yet it is printed as 0.000: for a user tree the sum sentence appears even at
  // zero, unlike the optimal-tree and consensus sentences tested above.
  EXPECT_TRUE(Contains(caption, " The sum of branch lengths = 0.000 for the displayed tree."));
  // One unbroken passage up to the end of the caption, so it also fixes the order: coverage,
  // source of the tree, how duplications were searched for, the counts, the data. The counts 2 and
  // 3 are not set in this test and come from the defaults of the objects it uses.
  EXPECT_TRUE(Contains(caption,
                       " The proportion of sites where at least 1 unambiguous base is present in at least 1 sequence "
                       "for each descendent clade is shown next to each internal node in the tree. The evolutionary "
                       "history shown is from a user-provided tree. Gene duplications were identified by searching "
                       "for all branching points in the topology with at least one species that is present in both "
                       "subtrees of the branching point. An unrooted gene tree was used for the analysis such that "
                       "the search for duplication events was performed by finding the placement of the root on a "
                       "branch or branches that produced the minimum number of duplication events. 2 gene "
                       "duplications and 3 speciations were found. " +
                           Subset + " </div>"))
      << caption;

  // A gene tree read from a file: its tree pack names no method.
  TDescriptor fromFile(std::initializer_list<TTreeType>{});
  // The operation alone has to bring in the gene duplication text, because this descriptor's tree
  // pack is empty.
  fromFile.D.InitialUsrOperation = dtdoGeneDupInference;
  box.DataCoverage = false;
  // A topology with no data behind it: only what was searched and found,
  // nothing of branch lengths, distances or sequences.
  fromFile.D.NoOfSeqs = 0;
  // Together with the zero sequence count this removes the data sentence entirely, so the expected
  // text goes from the counts straight to the closing tag.
  fromFile.D.NoOfSites = 0;
  // The box is still the one used for the first caption, so what the topology lacks must be
  // switched off explicitly.
  box.BranchLength = false;
  const std::string fileCaption = GenerateDefaultTreeCaption(fromFile.D, &view, &box);
  // The text starts with a blank: each sentence brings its own leading space, and here no method
  // sentence comes before it.
  EXPECT_EQ(fileCaption,
            " The evolutionary history shown is from a user-provided tree. Gene duplications were identified by "
            "searching for all branching points in the topology with at least one species that is present in both "
            "subtrees of the branching point. An unrooted gene tree was used for the analysis such that the search "
            "for duplication events was performed by finding the placement of the root on a branch or branches that "
            "produced the minimum number of duplication events. 2 gene duplications and 3 speciations were found. "
            "</div>");
  // A gene tree a Tree Explorer showed names the method that inferred it.
  {
    // A separate descriptor, so that the method name set here doesn't reach fromFile, which is
    // used again after this block.
    TDescriptor explorer(std::initializer_list<TTreeType>{});
    explorer.D.InitialUsrOperation = dtdoGeneDupInference;
    explorer.D.NoOfSeqs = 0;
    explorer.D.NoOfSites = 0;
    // A non-empty method name replaces "a user-provided tree" with "the tree inferred by the
    // Neighbor-Joining method".
    explorer.D.GeneDupsInfo().GeneTreeMethod = "Neighbor-Joining";
    EXPECT_EQ(
        GenerateDefaultTreeCaption(explorer.D, &view, &box)
            .rfind(" The evolutionary history shown is from the tree inferred by the Neighbor-Joining method. Gene "
                   "duplications were identified by searching",
                   0),
        0u);
  }
  // Its branch lengths, when it has them, are the tree's own.
  box.BranchLength = true;
  // The value 1.5 is not printed. A sum other than zero goes with the scale sentence, which must
  // follow the duplication counts directly.
  box.SBL = 1.5;
  EXPECT_TRUE(Contains(GenerateDefaultTreeCaption(fromFile.D, &view, &box),
                       "were found. The tree is drawn to scale, with branch lengths taken from the user-provided "
                       "tree. </div>"));
  // Back to zero, which removes the scale sentence again although BranchLength stays true: the
  // next check expects coverage right after the counts and then the data.
  box.SBL = 0;
  box.DataCoverage = true;
  // With sequences behind it, the data and their coverage are named.
  fromFile.D.NoOfSeqs = 5;
  // Restores the 5 sequences and 100 sites that Subset spells out.
  fromFile.D.NoOfSites = 100;
  EXPECT_TRUE(Contains(GenerateDefaultTreeCaption(fromFile.D, &view, &box),
                       "were found. The proportion of sites where at least 1 unambiguous base is present in at least "
                       "1 sequence for each descendent clade is shown next to each internal node in the tree. " +
                           Subset + " </div>"));

  // Returns to the first descriptor with the box as the steps above left it: GeneDups, coverage
  // and branch lengths on, sum zero. The operation now decides the text, so no duplication
  // sentence is expected although GeneDups is still set.
  a.D.InitialUsrOperation = dtdoSiteCoverage;
  // Appears in parentheses inside the scale sentence, which for site coverage comes after the
  // coverage sentence.
  view.BLen = "above the branches";
  EXPECT_EQ(GenerateDefaultTreeCaption(a.D, &view, &box),
            "The user-specified tree topology was analyzed to determine site coverage for each internal node in the "
            "tree. The proportion of sites where at least 1 unambiguous base is present in at least 1 sequence for "
            "each descendant clade is shown next to each internal node in the tree.  &#32; The tree is drawn to "
            "scale, with branch lengths &#32;(above the branches) &#32; taken from the user-provided tree. " +
                Subset + " </div>");
}

// ---- Maximum likelihood ----

struct TMLDescriptor : TDescriptor {
  // The shared starting point of the likelihood tests: an inferred, bootstrapped tree under
  // Tamura-Nei with gamma rates, whose supports and branch lengths are both shown. Tests switch
  // single parts off from here.
  TMLDescriptor() : TDescriptor({ttML, ttInferTree, ttBootstrap}, {gdOneNuc, gdTamuraNei, gdGamma}) {
    // In the inferred-tree test method 4 gives the sentence on choosing between a Neighbor-Joining
    // and a parsimony tree. The starting-tree test shows that the analyzer version matters too.
    D.MyTreePack->SetMLInitialTreesMethod(4);
    D.SetMyBootReps(500);
    auto analyzer = std::make_unique<TFakeAnalyzer>();
    // The raw pointer has to be taken before the move, because std::move leaves the local
    // unique_ptr null.
    Analyzer = analyzer.get();
    D.MyMLAnalyzer = std::move(analyzer);
    // The caption drops the "(+G)" suffix and names the "Tamura-Nei (1993) model". The rates get a
    // sentence of their own, built from the fields below.
    Analyzer->Fit.FullName = "Tamura-Nei (1993) model (+G)";
    // The short name is the one the ancestral states caption uses, as "TN93 model" without the
    // "+G".
    Analyzer->Fit.ModelName = "TN93+G";
    Analyzer->Fit.NoOfRates = 5;
    // Printed with four decimals, as "parameter = 0.5000", next to the 5 categories.
    Analyzer->Fit.Gamma = 0.5;
    // Expected as "-12,345.68": grouped by thousands and rounded to two decimals.
    Analyzer->LogLikelihood = -12345.6789L;
    Box.Stats = true;
    Box.ShowStats_ = true;
    // The enum value is turned into words, here "shown above the branches". The branch-length
    // position below becomes "shown below the branches".
    Box.StatsPos = bipAboveBranch;
    Box.ShowBLen_ = true;
    Box.BLenPos = bipBelowBranch;
  }
  // Stays valid as long as D.MyMLAnalyzer holds this object. Resetting or replacing that member
  // would leave the pointer dangling.
  TFakeAnalyzer* Analyzer;  // owned by the descriptor
  TFakeTreeBox Box;
};

// Fixes the full text and order of a likelihood caption: model and likelihood, scale, support,
// starting tree, rates, data.
TEST(MLTreeCaption, InferredTreeWithBootstrap) {
  TMLDescriptor a;
  EXPECT_EQ(GenerateMLTreeCaption(a.D, a.Analyzer, a.Box),
            "The phylogeny was inferred using the Maximum Likelihood method and Tamura-Nei (1993) model " +
                M("TamuraNeiCitation") +
                " of nucleotide substitutions and the tree with the highest log likelihood (-12,345.68) is shown. The "
                "tree is drawn to scale with branch lengths (shown below the branches) computed using the Maximum "
                "Likelihood method " +
                M("MLCitation") +
                " and measured in the number of substitutions per site. The percentage of replicate trees in which "
                "the associated taxa clustered together (500 replicates) is shown above the branches " +
                M("BootstrapTestCitation") +
                ". The initial tree for the heuristic search was selected by choosing the tree with the superior "
                "log-likelihood between a Neighbor-Joining (NJ) tree " +
                M("NJCitation") +
                " and a Maximum Parsimony (MP) tree. The NJ tree was generated using a matrix of pairwise distances "
                "computed using the Tamura-Nei (1993) model " +
                M("TamuraNeiCitation") +
                ". The MP tree had the shortest length among 10 MP tree searches, each performed with a randomly "
                "generated starting tree. The evolutionary rate differences among sites were modeled using a discrete "
                "Gamma distribution across 5 categories (<i>+G</i>, parameter = 0.5000). " +
                Subset);
}

TEST(MLTreeCaption, ConsensusUserTreeAndLittleBootstrapKinds) {
  TMLDescriptor a;
  // A consensus box skips the method sentence and always ends its cut-off sentence.
  a.Box.Consensus_ = true;
  // The cut-off is part of the text: 70 gives "less than 70% of replicate trees".
  a.Box.Consensus = 70;
  std::string caption = GenerateMLTreeCaption(a.D, a.Analyzer, a.Box);
  EXPECT_EQ(caption.rfind(" The bootstrap consensus tree inferred from 500 replicates " + M("BootstrapTestCitation") +
                              " is taken to represent the evolutionary history of the taxa analyzed where branches "
                              "corresponding to partitions reproduced in less than 70% of replicate trees are "
                              "collapsed.",
                          0),
            0u)
      << caption;

  // A user tree: its log likelihood, no starting-tree sentence.
  TMLDescriptor u;
  // The operation alone turns the opening into "The user-specified tree topology", although the
  // pack still holds ttInferTree.
  u.D.InitialUsrOperation = dtdoMLComputeUserTreeBLens;
  u.Box.Stats = false;
  caption = GenerateMLTreeCaption(u.D, u.Analyzer, u.Box);
  EXPECT_EQ(caption.rfind("The user-specified tree topology was analyzed using the Maximum Likelihood method and "
                          "Tamura-Nei (1993) model " +
                              M("TamuraNeiCitation") +
                              " of nucleotide substitutions and the log likelihood of the tree is -12,345.68.",
                          0),
            0u)
      << caption;
  // A given topology needs no heuristic search, so the starting-tree sentence must be absent even
  // though a starting method is set in the pack.
  EXPECT_FALSE(Contains(caption, "initial tree")) << caption;

  // Little-bootstrap timing: neither the starting-tree nor the rates sentence.
  TMLDescriptor t;
  t.D.InitialUsrOperation = dtdoLbsTiming;
  t.D.IsSubsampling = true;
  // The next call passes a null analyzer, so the descriptor is given the fitted model itself,
  // built from the same fit as in the other tests. The expected text still names the Tamura-Nei
  // (1993) model.
  t.D.ModelInfo = std::make_unique<TModelInfo>(t.Analyzer->Fit);
  caption = GenerateMLTreeCaption(t.D, nullptr, t.Box);
  EXPECT_TRUE(Contains(caption,
                       "The user-specified tree topology was analyzed using the Maximum Likelihood method "
                       "and Tamura-Nei (1993) model " +
                           M("TamuraNeiCitation") +
                           " of nucleotide substitutions. The tree is drawn to "
                           "scale with branch lengths (shown below the branches) "
                           "derived from bootstrap replicate trees " +
                           M("ZovaCitation")))
      << caption;
  EXPECT_FALSE(Contains(caption, "initial tree")) << caption;
  EXPECT_FALSE(Contains(caption, "Gamma distribution")) << caption;
  // The box still has Stats and ShowStats_ set, so it is the timing run that has to suppress the
  // support sentence.
  EXPECT_FALSE(Contains(caption, "The percentage of replicate trees")) << caption;
  // The subsampling sentence follows the full stop after a blank.
  t.D.LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>();
  t.D.LittleBootstrapsSummary->FinalNumSamples = 10;
  t.D.LittleBootstrapsSummary->FinalNumReps = 100;
  t.D.LittleBootstrapsSummary->FinalSubsampleSize = 700;
  // Without branch lengths the scale sentence goes away, so the subsampling sentence must directly
  // follow the model sentence. That is what makes the blank after the full stop testable.
  t.Box.ShowBLen_ = false;
  caption = GenerateMLTreeCaption(t.D, nullptr, t.Box);
  EXPECT_TRUE(Contains(caption,
                       " of nucleotide substitutions. The analysis used a subsampling procedure that included "
                       "10 subsamples with 100 replicates per sample and 700 sites per sample" +
                           M("LittleBootstrapsCitation")))
      << caption;

  // Rates "N/A" (no gamma, no invariant sites) are left out.
  TMLDescriptor n;
  // The fit still has Gamma at 0.5 and 5 categories. The distance pack decides whether a rates
  // sentence is written, so removing gdGamma is enough to drop it.
  n.D.MyDistPack->Replace(gdGamma, gdNone);
  caption = GenerateMLTreeCaption(n.D, n.Analyzer, n.Box);
  EXPECT_FALSE(Contains(caption, "N/A")) << caption;
  // The data sentence must follow the starting-tree sentence directly, which shows that nothing,
  // not even a stray blank, is left where the rates sentence was.
  EXPECT_TRUE(Contains(caption, "starting tree. " + Subset)) << caption;
}

// Supports drawn as ranges are explained: little bootstraps give the median
// level of the subsamples with its standard deviation, an adaptive bootstrap
// the percentage with its standard error; single values need no such words.
TEST(MLTreeCaption, RangesOfSupportSayWhatTheirEndsAre) {
  const std::string Lbs =
      " Where a range is shown, it spans the median bootstrap confidence level of the subsamples minus and plus its "
      "standard deviation.";
  const std::string Adaptive = " Where a range is shown, it spans that percentage minus and plus its standard error.";
  // Pairs each of the two bootstrap kinds with both display forms. An empty Sentence means that no
  // explanation is expected.
  const struct {
    TDistTreeDlgOption Kind;
    bool Range;
    std::string Sentence;
  } cases[] = {
      {dtdoLbsInference, true, Lbs},
      {dtdoLbsInference, false, ""},
      {dtdoMLTree, true, Adaptive},
      {dtdoMLTree, false, ""},
  };
  for (const auto& c : cases) {
    // Adds the operation's number and the display form to failure messages, since the rows share
    // the same assertions.
    SCOPED_TRACE(std::to_string(c.Kind) + (c.Range ? " range" : " value"));
    // A fresh descriptor for each row, so that no flag carries over from the one before.
    TMLDescriptor a;
    a.D.InitialUsrOperation = c.Kind;
    // For the two kinds in the table exactly one of this flag and the adaptive flag is true, so
    // each kind is tested with its own explanation.
    a.D.IsSubsampling = c.Kind == dtdoLbsInference;
    a.D.UseAdaptiveRepsPerSample = c.Kind == dtdoMLTree;
    // Single values and ranges are set as alternatives: a row shows one or the other.
    a.Box.ShowStats_ = !c.Range;
    a.Box.StatsRange = c.Range;
    const std::string caption = GenerateMLTreeCaption(a.D, a.Analyzer, a.Box);
    // An empty string is contained in any text, so looking for it would prove nothing. These rows
    // check instead that the word "range" appears nowhere in the caption.
    if (c.Sentence.empty())
      EXPECT_FALSE(Contains(caption, "range")) << caption;
    else
      EXPECT_TRUE(Contains(caption, c.Sentence)) << caption;
  }
}

TEST(MLStartingTreeCaption, ByStartMethodAndAnalyzerVersion) {
  TMLDescriptor a;
  TFakeAnalyzer& analyzer = *a.Analyzer;
  // The table ties method numbers to wordings: 0 is Neighbor-Joining, 1 BioNJ, 3 Maximum
  // Parsimony, 5 a tree from the user. Method 4 depends on the version: with 3 it gives the older
  // text on Neighbor-Joining and BioNJ.
  const struct {
    int32_t Method;
    int32_t Version;
    // gdNone means that the distances are described by the fitted model, while gdPropDist replaces
    // the model with "p-distance" in the same sentence.
    TDistType InitialDist;
    std::string Expected;
  } cases[] = {
      {4, 3, gdNone,
       "Initial tree(s) for the heuristic search were obtained automatically by applying Neighbor-Joining " +
           M("NJCitation") + " and BioNJ " + M("BIONJCitation") +
           " algorithms to a matrix of pairwise distances estimated using the Maximum Composite Likelihood (MCL) " +
           M("MCLCitation") + " approach, and then selecting the topology with superior log likelihood value."},
      {0, 4, gdNone,
       "Initial tree(s) for the heuristic search were obtained by applying the Neighbor-Joining " + M("NJCitation") +
           " method to a matrix of pairwise distances estimated using Tamura-Nei (1993) model " +
           M("TamuraNeiCitation") + "."},
      // Distances of poorly covered data are p-distances.
      {1, 4, gdPropDist,
       "Initial tree(s) for the heuristic search were obtained by applying the BioNJ " + M("BIONJCitation") +
           " method to a matrix of pairwise distances estimated using p-distance " + M("NeiKumar2000Citation") + "."},
      {3, 4, gdNone,
       "Initial tree(s) for the heuristic search were obtained automatically by applying the Maximum Parsimony "
       "method."},
      {5, 4, gdNone, "The initial tree for the heuristic search was provided by the user."},
  };
  for (const auto& c : cases) {
    a.D.MyTreePack->SetMLInitialTreesMethod(c.Method);
    // Changes the analyzer that a.D owns. MLStartingTreeCaption gets the descriptor alone, so this
    // is how the version and the distance type reach it.
    analyzer.Version = c.Version;
    analyzer.InitialTreeDistType = c.InitialDist;
    EXPECT_EQ(MLStartingTreeCaption(a.D), c.Expected) << c.Method;
  }
  // An older analyzer but a little-bootstrap run of the current version.
  a.D.MyTreePack->SetMLInitialTreesMethod(4);
  analyzer.Version = 3;
  a.D.LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>();
  // Method 4 with analyzer version 3 gave the older text in the table. With version 4 in the
  // summary the newer "was selected" text is expected, so the analyzer's version must not decide
  // alone.
  a.D.LittleBootstrapsSummary->MLAnalyzerVersion = 4;
  EXPECT_EQ(MLStartingTreeCaption(a.D).rfind("The initial tree for the heuristic search was selected", 0), 0u);
}

// ---- Ancestral states ----

TEST(AncestralStatesCaption, DisplayModesAndTreeSources) {
  TDescriptor mp({ttMP, ttDtSearch, ttMPMinMini, ttInferTree, ttAncState}, {gdOneNuc, gdNoOfDiff});
  // Appears as "(search factor = 2)" in the sentence on the initial trees.
  mp.D.MyTreePack->SearchFactor = 2;
  TFakeTreeBox box;
  box.CharState = true;
  // The index counts from zero and the caption from one, so 41 is expected as "site 42".
  box.SiteIndex = 41;
  // The rows show when ambiguous states are mentioned. "Show All" needs Extended to add its
  // sentence, and "Hide Ambiguous" adds one in the traditional style but none in the radiation
  // style.
  const struct {
    std::string Mode;
    bool Extended;
    TTreeStyle Style;
    std::string Display;
  } cases[] = {
      {"Show All", true, tsTraditional, " Ambiguous states are shown using extended IUPAC codes."},
      {"Show All", false, tsTraditional, ""},
      {"Hide Ambiguous", false, tsTraditional, " Ambiguous states are not shown."},
      {"Hide Ambiguous", false, tsRadiation, ""},
  };
  for (const auto& c : cases) {
    box.Style = c.Style;
    EXPECT_EQ(GenerateAncestralStatesCaption(mp.D, c.Mode, c.Extended, box),
              "Ancestral states were inferred using the Maximum Parsimony method " + M("MPCitation") +
                  ". The tree shows a set of possible nucleotides (states) at each ancestral node at site 42." +
                  c.Display +
                  " The initial trees were obtained with the Min-mini heuristic algorithm (search factor "
                  "= 2). " +
                  Subset);
  }
  // Branch-and-bound searches have no initial trees; a user tree file is named.
  TDescriptor bb({ttMP, ttInferTree, ttAncState, ttBranchBound}, {gdOneNuc, gdNoOfDiff});
  // Without character states the "The tree shows" sentence is left out, and with no initial trees
  // either the method is followed directly by the data.
  box.CharState = false;
  EXPECT_EQ(GenerateAncestralStatesCaption(bb.D, "Show All", false, box),
            "Ancestral states were inferred using the Maximum Parsimony method " + M("MPCitation") + ". " + Subset);
  // The caption shows the file name alone, so the folder part of the path must not appear in it.
  // Naming the file also brings back an initial-tree sentence for a branch-and-bound search.
  bb.D.UserTreeFile = "/data/trees/primates.nwk";
  EXPECT_TRUE(Contains(GenerateAncestralStatesCaption(bb.D, "Show All", false, box),
                       " The initial tree was inferred using a pre-computed tree file (primates.nwk)."));

  TMLDescriptor ml;
  // The site index is not set here, and the expected "site 1" corresponds to a default index of 0.
  ml.Box.CharState = true;
  const std::string caption = GenerateAncestralStatesCaption(ml.D, "Show Most Probable", false, ml.Box);
  // Compares the part before the starting-tree sentence, which the likelihood tests cover. The end
  // of the caption is checked separately below.
  EXPECT_EQ(caption.substr(0, caption.find(" The initial tree")),
            "Ancestral states were inferred using the Maximum Likelihood method " + M("NeiKumar2000Citation") +
                " and TN93 model " + M("TamuraNeiCitation") +
                ". The tree shows a set of possible nucleotides (states) at each ancestral node based on their "
                "inferred likelihood at site 1. For each node only the most probable state is shown.");
  EXPECT_TRUE(Contains(caption, "(<i>+G</i>, parameter = 0.5000). " + Subset)) << caption;
}

// ---- Maximum parsimony ----

TEST(MPTreeCaption, TabsSearchesAndLengths) {
  TDescriptor a({ttMP, ttInferTree, ttSPR}, {gdOneNuc, gdNoOfDiff});
  a.D.MyTreePack->SearchLevel = 3;
  a.D.MyTreePack->RandomAddReps = 10;
  TFakeTreeBox box;
  TFakeTreeInfo info;
  // Tree lengths are grouped by thousands too, so 1234 is expected as "1,234".
  info.Length = 1234;
  TFakeTreeView view;
  // The view holds pointers to the local box and info, so changes made to them later in the test
  // reach the caption without setting the view again. Both must outlive the view's use.
  view.Box = &box;
  view.Info = &info;
  view.BLen = "next to the branches";
  // None of these values are set in the test, so they come from the fakes' defaults. The composite
  // index is the product of the other two: 0.60 * 0.70 = 0.42 for all sites and 0.50 * 0.70 = 0.35
  // for the informative ones.
  const std::string indices =
      " The consistency index is 0.60 (0.50), the retention index is 0.70 (0.70), and the composite index is 0.42 "
      "(0.35) for all sites and parsimony-informative sites (in parentheses).";
  const std::string search =
      " The MP tree was obtained using the Subtree-Pruning-Regrafting (SPR) algorithm (ref. " + M("EvolutionTextbook") +
      ") with search level 3 in which the initial trees were obtained by the random addition of sequences (10 "
      "replicates).";
  const std::string lengths =
      " Branch lengths were calculated using the average pathway method [see ref. "
      "{POST_PROCESS_CITATION:EvolutionTextbook}] and are in the units of the number of "
      "changes over the whole sequence. They are shown next to the branches.";
  // Joins the three passages above, which start with their own blank, and so fixes their order:
  // indices, search, branch lengths, data.
  EXPECT_EQ(GenerateMPTreeCaption(a.D, view),
            "The evolutionary history was inferred using the Maximum Parsimony method. The most parsimonious tree "
            "with length = 1,234 is shown." +
                indices + search + lengths + " " + Subset);
  // A user tree is not called most parsimonious; its length is simply stated, and the indices
  // still follow.
  a.D.InitialUsrOperation = dtdoMPComputeUserTreeBLens;
  EXPECT_TRUE(Contains(GenerateMPTreeCaption(a.D, view), " The tree length is 1,234." + indices));

  a.D.InitialUsrOperation = dtdoMPTree;
  box.Trees = 3;
  // Index 2 of 3 names one tree. Index 0, set below, stands for the consensus of the three.
  box.Index = 2;
  EXPECT_TRUE(Contains(GenerateMPTreeCaption(a.D, view),
                       " Tree #2 out of 3 most parsimonious trees (length = 1,234) is shown."));
  // A consensus of trees of length 0 shows no length.
  box.Index = 0;
  info.Length = 0;
  EXPECT_TRUE(Contains(GenerateMPTreeCaption(a.D, view),
                       " The consensus tree inferred from 3 most parsimonious trees is shown. Branches corresponding "
                       "to partitions reproduced in less than 50% trees are collapsed." +
                           indices));
  // Topology only with no lengths shown: no branch-length sentence.
  view.BLen.clear();
  // Set together with the cleared position text, so the search sentence must be followed directly
  // by the data.
  box.TopologyOnly = true;
  std::string caption = GenerateMPTreeCaption(a.D, view);
  EXPECT_TRUE(Contains(caption, search + " " + Subset)) << caption;
  // The divizezo tab: no search and no branch-length sentences.
  view.Tab = "Divizezo";
  view.Calibrations = true;
  box.DivTimes = true;
  // The expected text covers the calibration constraints and the bars as one passage, so the
  // calibration, time and error-bar flags are set together.
  box.ErrBars = true;
  caption = GenerateMPTreeCaption(a.D, view);
  EXPECT_FALSE(Contains(caption, "The MP tree was obtained")) << caption;
  EXPECT_TRUE(Contains(caption,
                       " based on the user-supplied calibration constraints. Bars around each node represent "
                       "95% confidence intervals"))
      << caption;
}

// ---- Stopped bootstraps ----

// A bootstrap the user stopped: each tree kind's caption says that the test
// was stopped, with the replicates its supports use and those asked for
// (none for an adaptive count), beside the usual count; a test that was not
// stopped has no such sentence.
TEST(StoppedBootstrapCaption, EveryBootstrapKindSaysItWasStopped) {
  // 179 is the number of replicates done and 500 the number asked for. The leading blank lets the
  // sentence follow the full stop of the support or consensus sentence.
  const std::string Stopped = " The bootstrap test was stopped by the user after 179 replicates of the 500 asked for.";
  {
    TDescriptor a({ttNJ, ttInferTree, ttBootstrap}, {gdOneNuc, gdKimura2para});
    a.D.MyTreePack->BootReps = 179;
    TFakeTreeBox box;
    TFakeTreeView view;
    view.StatPos = "next to the branches";
    // Checked before the number asked for is set: a count of 179 alone must not read as a stopped
    // test.
    EXPECT_FALSE(Contains(GenerateDefaultTreeCaption(a.D, &view, &box), "stopped"));
    // Setting this field is what marks the test as stopped. BootReps keeps the 179 that the
    // supports are based on, so the usual count and the new sentence agree.
    a.D.BootRepsAskedBeforeStop = 500;
    std::string caption = GenerateDefaultTreeCaption(a.D, &view, &box);
    EXPECT_TRUE(Contains(caption, "(179 replicates) are shown next to the branches " + M("BootstrapTestCitation") +
                                      "." + Stopped))
        << caption;
    // The consensus tab replaces the support sentence by one of its own, and the stop has to be
    // reported after that one as well.
    view.Tab = "Bootstrap Consensus Tree";
    caption = GenerateDefaultTreeCaption(a.D, &view, &box);
    EXPECT_TRUE(Contains(caption, "." + Stopped)) << caption;
  }
  {
    TMLDescriptor a;
    a.D.SetMyBootReps(179);
    a.D.BootRepsAskedBeforeStop = 500;
    std::string caption = GenerateMLTreeCaption(a.D, a.Analyzer, a.Box);
    EXPECT_TRUE(Contains(caption, "(179 replicates) is shown above the branches " + M("BootstrapTestCitation") + "." +
                                      Stopped))
        << caption;
    // A value of -1 still means stopped, but with no number asked for, so the sentence ends after
    // "179 replicates" without the "of the 500" part.
    a.D.BootRepsAskedBeforeStop = -1;
    caption = GenerateMLTreeCaption(a.D, a.Analyzer, a.Box);
    EXPECT_TRUE(Contains(caption, " The bootstrap test was stopped by the user after 179 replicates.")) << caption;
  }
  {
    TDescriptor a({ttMP, ttInferTree, ttBootstrap, ttSPR}, {gdOneNuc, gdNoOfDiff});
    a.D.SetMyBootReps(179);
    a.D.BootRepsAskedBeforeStop = 500;
    TFakeTreeBox box;
    TFakeTreeInfo info;
    TFakeTreeView view;
    view.Box = &box;
    view.Info = &info;
    view.StatPos = "next to the branches";
    // For parsimony one check covers both cases: on the consensus tab the support sentence is
    // still expected, followed by the stop.
    view.Tab = "Bootstrap Consensus Tree";
    const std::string caption = GenerateMPTreeCaption(a.D, view);
    EXPECT_TRUE(Contains(caption, "(179 replicates) are shown next to the branches " + M("BootstrapTestCitation") +
                                      "." + Stopped))
        << caption;
  }
}

// ---- Velocron ----

TEST(VelocronCaption, BranchLengthsCalibrationsAndRelease) {
  TDescriptor a({ttUserTree, ttClock}, {gdOneNuc, gdTamuraNei});
  a.D.InitialUsrOperation = dtdoVelocronBLens;
  // No sequences, so no data sentence is expected: the release sentence follows the method text
  // directly.
  a.D.NoOfSeqs = 0;
  // A version other than zero brings in the release sentence: 1001 is expected as "ZOVA 10", and
  // 1210 further down as "ZOVA12" with a different citation.
  a.D.SessionVersion = 1001;
  TFakeTreeBox box;
  box.BoxType = tttVelocronTree;
  box.ErrBars = true;
  box.DivTimes = true;
  // No analyzer is needed here, since the branch lengths come from the user's tree and no
  // likelihood is reported.
  std::string caption = GenerateVelocronCaption(a.D, box, nullptr);
  // Without calibrations the times are called relative, and the bars are explained by rate
  // variation among lineages alone.
  EXPECT_EQ(caption, "The divizezo was inferred by the Velocron method " + M("VelocronCitation") +
                         M("VelocronCitation2") +
                         ". Branch lengths were obtained from the user-provided tree. Relative divergence time "
                         "estimates are shown next to nodes in the tree and bars around each node represent 95% "
                         "confidence intervals, which considered only the rate variation among lineages because a "
                         "phylogeny with only branch lengths was provided. Notably, times are not estimated for nodes "
                         "in the outgroup because the Velocron method does not assume that evolutionary rates are "
                         "the same for ingroup and outgroup lineages " +
                         M("VelocronCitation2") + ". Evolutionary analyses were conducted in ZOVA 10 " +
                         M("ZovaRelease10Citation"));

  // One calibration without a density; a likelihood analysis with a model sentence.
  a.D.InitialUsrOperation = dtdoVelocronML;
  a.D.SessionVersion = 1210;
  // Replaces the whole pack, so that the user tree and clock types of the first part are gone and
  // ttML stands alone.
  a.D.MyTreePack = std::make_unique<TTreePack>();
  a.D.MyTreePack->AddType(ttML);
  auto calibrations = std::make_unique<TCalibrations>();
  calibrations->Add(std::make_unique<TCalibrationTime>());
  // The descriptor takes over the list, so the local pointer is empty afterwards and the later
  // cases build new lists.
  a.D.SetCalibrations(std::move(calibrations));
  TFakeAnalyzer analyzer;
  analyzer.LogLikelihood = -2345.678L;
  box.ErrBars = false;
  caption = GenerateVelocronCaption(a.D, box, &analyzer);
  EXPECT_TRUE(Contains(caption, ". For this analysis, the Tamura-Nei model " + M("TamuraNeiCitation") +
                                    " of nucleotide substitutions was used. Branch lengths were estimated using the "
                                    "Maximum Likelihood method " +
                                    M("MLCitation") + ". The estimated log likelihood of the tree is -2,345.68."))
      << caption;
  // The run's fit without the clock is the tree's likelihood; the analyzer
  // holds the clock tree's by then.
  a.D.LogLikelihoodWithoutClock = "-1779.370";
  // The likelihood is stored as text, "-1779.370", and is still expected grouped and rounded as
  // "-1,779.37". It takes precedence over the -2345.678 that the analyzer holds.
  EXPECT_TRUE(Contains(GenerateVelocronCaption(a.D, box, &analyzer),
                       ". The estimated log likelihood of the tree is -1,779.37."));
  // Cleared so that the later calls use the analyzer's value again. The checks that follow still
  // look at the caption generated before this field was set.
  a.D.LogLikelihoodWithoutClock.clear();
  EXPECT_TRUE(Contains(caption,
                       " The Velocron analysis incorporated a single calibration that defined minimum and "
                       "maximium bounds for the calibrated node. Divergence time estimates are shown next to "
                       "nodes in the tree."))
      << caption;
  EXPECT_TRUE(Contains(caption, " Evolutionary analyses were conducted in ZOVA12 " + M("ZOVA_current")));

  // Two calibrations, one from the divergence-time service.
  auto two = std::make_unique<TCalibrations>();
  two->Add(std::make_unique<TCalibrationTime>());
  two->Add(std::make_unique<TCalibrationTime>());
  // The index is zero-based, so this marks the second of the two. One marked entry gives "A single
  // calibration time estimate was acquired", beside the total of 2.
  two->GetCalibration(1)->FromChronora = true;
  a.D.SetCalibrations(std::move(two));
  caption = GenerateVelocronCaption(a.D, box, &analyzer);
  EXPECT_TRUE(Contains(caption,
                       " The Velocron analysis incorporated 2 calibration constraints that were used to derive "
                       "minimum and/or maximum bounds at nodes with constraints. A single calibration time "
                       "estimate was acquired from the Chronora resource " +
                           M("ChronoraCitation") + M("ZovaServiceCitation") + "."))
      << caption;

  // No calibration list: no calibration sentence even with times shown.
  a.D.SetCalibrations(nullptr);
  // Besides the missing sentence, the times must be called "Relative" again, as in the first case
  // of this test.
  caption = GenerateVelocronCaption(a.D, box, &analyzer);
  EXPECT_FALSE(Contains(caption, "calibration")) << caption;
  EXPECT_TRUE(Contains(caption, " Relative divergence time estimates are shown next to nodes in the tree."));

  // An operation with no Velocron wording must be refused with an exception instead of giving a
  // partial caption.
  a.D.InitialUsrOperation = dtdoPairwiseDist;
  // The inner handler checks the message and rethrows, so that EXPECT_THROW still sees the
  // exception and can check its type. Without the rethrow the statement would count as not
  // throwing.
  EXPECT_THROW(
      {
        try {
          GenerateVelocronCaption(a.D, box, &analyzer);
        } catch (const EZovaError& e) {
          EXPECT_STREQ(e.what(), "Application error, missing handler for Velocron caption");
          throw;
        }
      },
      EZovaError);
}

TEST(VelocronCaption, LittleBootstrapsAndDatedTips) {
  TDescriptor a({ttML, ttInferTree}, {gdOneNuc, gdTamuraNei});
  a.D.InitialUsrOperation = dtdoLbsTiming;
  a.D.IsSubsampling = true;
  a.D.LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>();
  // A count of one is written in the singular: "1 sample", not "1 samples".
  a.D.LittleBootstrapsSummary->FinalNumSamples = 1;
  // Expected as "25,000 sites in each sample", and the replicate count below as "1,200".
  a.D.LittleBootstrapsSummary->FinalSubsampleSize = 25000;
  a.D.LittleBootstrapsSummary->FinalNumReps = 1200;
  auto tips = std::make_unique<TCalibrations>();
  // The type of the list selects the dated tips wording, even though the list holds no
  // calibrations.
  tips->CalibrationsType = ctLeafNode;
  a.D.SetCalibrations(std::move(tips));
  TFakeTreeBox box;
  const std::string caption = GenerateVelocronCaption(a.D, box, nullptr);
  // Cut before " Notably", so the note on outgroup times is not compared here. The first Velocron
  // test covers it in full.
  EXPECT_EQ(caption.substr(0, caption.find(" Notably")),
            "The divizezo was inferred by the Velocron with Dated Tips (VCDT) method " + M("VelocronCitation") +
                M("VelocronCitation2") + M("VcdtCitation") + ". For this analysis, the Tamura-Nei model " +
                M("TamuraNeiCitation") +
                " of nucleotide substitutions was used. Branch lengths and their variances were estimated using the "
                "Maximum Likelihood method " +
                M("MLCitation") + " and the Little Bootstraps approach " + M("LittleBootstrapsCitation") +
                M("ZovaCitation") +
                ". The Little Bootstraps analysis used 1 sample, 25,000 sites in each sample, and 1,200 bootstrap "
                "replicates per sample.");
  // The three flags are set together because the expected sentence describes subsamples, sites and
  // replicates as a group. The numbers stay the same and move into parentheses.
  a.D.UseAdaptiveRepsPerSample = a.D.UseAdaptiveNumSamples = a.D.UseAdaptivePercentageOfSites = true;
  EXPECT_TRUE(Contains(GenerateVelocronCaption(a.D, box, nullptr),
                       " In the Little Bootstraps analysis, the number of subsamples (1), sites in each subsample "
                       "(25,000), and bootstrap replicates (1,200) were determined adaptively."));
  // Dates without a clock signal: the legend says what the run found.
  TTipDateSignal Shuffled;
  // The tip count, rate and R² appear in the expected legend text as 40, -0.00044 and 0.05. The
  // negative rate is what "the rate fitted to them is negative" reports.
  Shuffled.DatedTips = 40;
  Shuffled.Rate = -0.00044L;
  Shuffled.RSquared = 0.05L;
  Shuffled.PValue = 0.92L;
  Shuffled.DatesDiffer = true;
  // The warning text is made first and stored with the run's results, where the caption generator
  // finds it. The test thus covers both the wording and its way into the caption.
  VelocronResultsOf(a.D).ClockSignalWarning = TipDateSignalWarning(Shuffled);
  const std::string warned = GenerateVelocronCaption(a.D, box, nullptr);
  EXPECT_TRUE(Contains(warned,
                       " The sampling dates show no clock signal: the rate fitted to them is negative "
                       "(-0.00044 per year over 40 dated tips, R\u00b2 = 0.05)"))
      << warned;
  // The warning belongs with the description of the run, so it has to come before the general note
  // on outgroup times.
  EXPECT_LT(warned.find("no clock signal"), warned.find(" Notably"));
}

}  // namespace
}  // namespace zova
