// The analyzer's start trees: distance trees against ape, the seeded
// parsimony start tree, the choice between the two, the fixed NJ tree of
// model selection, first branch lengths and the informative-site count.
#include <gtest/gtest.h>

#include <cstdint>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "distance/trees/tree_est_func.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_factory.h"
#include "mlanalysis/ml_initial_trees.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/start_tree_fixtures.h"
#include "parsimony/mp_tree.h"
#include "trees/tree_compare.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

using mlinit_test::MakeAnalyzer;

using dtrees_test::ExpectSameSplits;
using dtrees_test::SplitsOf;
using mlinit_test::LoadStartTreeCases;

// Every node but the root hangs below exactly one internal node, the root last.
bool IsCompleteTree(const TTreeData& T) {
  const int32_t n = T.NoOfOTUs();
  std::vector<int32_t> Seen(static_cast<size_t>(2 * n - 1), 0);
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeData d = T.GetNode(k);
    if (d.des1 < 0 || d.des2 < 0 || d.des1 >= 2 * n - 1 || d.des2 >= 2 * n - 1) return false;
    ++Seen[static_cast<size_t>(d.des1)];
    ++Seen[static_cast<size_t>(d.des2)];
  }
  for (int32_t x = 0; x < 2 * n - 2; ++x)
    if (Seen[static_cast<size_t>(x)] != 1) return false;
  return T.RootIndex() == 2 * n - 2;
}

// The first Sites columns of the first n sequences of a likelihood fixture.
TStringList Slice(const std::string& File, int32_t n, size_t Sites) {
  const test::TAlignment All = test::ReadFasta(File);
  std::vector<std::string> Rows;
  for (int32_t i = 0; i < n; ++i) Rows.push_back(All.Seqs[i].substr(0, Sites));
  return TStringList(Rows);
}

// Log likelihood of Tree's topology after branch-length optimisation, on a
// copy of Analyzer's model (the comparison of the NJ and parsimony candidates).
long double OptimizedLnL(const TMLTreeAnalyzer& Analyzer, const TTreeData& Tree) {
  auto M = CopyModel(Analyzer.Model.get());
  TMLTree L(*Analyzer.Seqs, Tree, *M, false);
  L.MaxIter = 5;
  L.Initialize(false, true);
  L.OptimizeAllBLens(nullptr, 0, "");
  return L.LogLikelihood();
}

// ---- Options that make no tree here ----

TEST(MakeInitialTree, RefusesUserTreeAndMultipleTreeOptionsWithoutChangingAnything) {
  const struct {
    int32_t Option;
    const char* Message;
  } Cases[] = {
      {5, "Developer error: should not generate an initial tree when the user has already provided one"},
      {6, "Developer error: call to wrong initial trees procedure - use the MakeParsimonyTrees function instead"},
      {7, "Developer error: unknown initial tree option 7"},
      {-1, "Developer error: unknown initial tree option -1"},
  };
  const TStringList Seqs = Slice("woodmouse.fasta", 15, 965);
  for (const auto& c : Cases) {
    auto A = MakeAnalyzer(Seqs);
    try {
      A->MakeInitialTree(c.Option);
      ADD_FAILURE() << "no error for option " << c.Option;
    } catch (const EZovaError& E) {
      EXPECT_STREQ(E.what(), c.Message);
    }
    EXPECT_EQ(A->InitTree, nullptr);
    EXPECT_EQ(A->NoOfInfoSites, 0);
    EXPECT_EQ(A->InitBLenMethod, 0);
  }
}

// ---- Distance start trees ----

TEST(MakeInitialTree, NeighborJoiningOnPDistancesMatchesApe) {
  for (const auto& Case : LoadStartTreeCases("complete")) {
    SCOPED_TRACE(Case.Name);
    auto A = MakeAnalyzer(Case.Data.Seqs);
    std::vector<std::string> Reports;
    A->CheckCancel = [&](int32_t Progress, const std::string& Status) {
      Reports.push_back(std::to_string(Progress) + " " + Status);
      return true;  // status only: not acted on
    };
    A->MakeInitialTree(0);
    ASSERT_NE(A->InitTree, nullptr);
    ExpectSameSplits(Case.NJ, SplitsOf(*A->InitTree), 1e-12);
    EXPECT_EQ(A->InitBLenMethod, 2);
    EXPECT_EQ(A->MLTree, nullptr);
    EXPECT_EQ(Reports, (std::vector<std::string>{"0 Preparing initial tree", "0 Making initial NJ tree",
                                                 "10 Making initial NJ tree"}));
  }
}

TEST(MakeInitialTree, BioNJAndMinimumEvolutionOptionsBuildTheirTrees) {
  const auto Cases = LoadStartTreeCases("complete");
  const auto& Case = Cases.back();
  const int32_t n = Case.Data.Seqs.Count();
  auto BioNJ = MakeAnalyzer(Case.Data.Seqs);
  BioNJ->MakeInitialTree(1);
  ASSERT_TRUE(IsCompleteTree(*BioNJ->InitTree));
  // ape's BioNJ works in single precision.
  ExpectSameSplits(Case.BioNJ, SplitsOf(*BioNJ->InitTree), 2e-4);
  EXPECT_EQ(BioNJ->InitBLenMethod, 2);
  EXPECT_EQ(BioNJ->NoOfInfoSites, 1049);

  auto ME = MakeAnalyzer(Case.Data.Seqs);
  ME->MakeInitialTree(2);
  ASSERT_TRUE(IsCompleteTree(*ME->InitTree));
  EXPECT_EQ(ME->InitBLenMethod, 2);
  // The analysis goes on from it.
  ME->Initialize();
  EXPECT_LT(ME->GetLogLikelihood(), 0.0L);
  // Its OLS length is no longer than that of the NJ tree it starts from.
  auto Model = mlinit_test::FittedTN93(Case.Data.Seqs);
  PDistanceMatrix D = ComputeCorrectedPDistances(*Model, Case.Data.Seqs, 2);
  TTreeData NJ(n, true, false, false);
  MakeNJTree(NJ, D, false);
  auto MECopy = ME->InitTree->Clone();
  EXPECT_LE(FastOLSBranchLength(*MECopy, D), FastOLSBranchLength(NJ, D) + 1e-12);
}

// Twenty Laurasiatherian taxa with site weights 0, 1, 2, 0, 1, 2, ... and
// the same alignment with every site repeated that many times.
struct TResampleCase {
  TStringList Seqs = Slice("laurasiatherian.fasta", 20, 3179);
  PArrayOfInt Weights = PArrayOfInt(3180, 0);
  std::vector<std::string> Expanded = std::vector<std::string>(20);
  TResampleCase() {
    for (int32_t Site = 1; Site <= 3179; ++Site) {
      Weights[static_cast<size_t>(Site)] = Site % 3;
      for (int32_t i = 0; i < 20; ++i) Expanded[static_cast<size_t>(i)].append(Site % 3, Seqs[i][Site - 1]);
    }
  }
};

TEST(MakeInitialTree, AResampleWeighsTheSitesOfTheDistances) {
  // Site weights 0, 1, 2, 0, 1, 2, ... give the tree of the alignment in
  // which every site is repeated that many times.
  const TResampleCase Case;
  const TStringList& Seqs = Case.Seqs;
  const std::vector<std::string>& Expanded = Case.Expanded;
  PArrayOfInt Weights = Case.Weights;
  auto Weighted = MakeAnalyzer(Seqs);
  Weighted->SetFreqTable(&Weights);
  Weighted->MakeInitialTree(0);
  auto Plain = MakeAnalyzer(TStringList(Expanded));
  Plain->MakeInitialTree(0);
  ExpectSameSplits(SplitsOf(*Plain->InitTree), SplitsOf(*Weighted->InitTree), 1e-12);
}

// Fitch length of Tree (rooted at 2n-2) over nucleotide rows; anything but
// A, C, G, T may be any base.
int32_t FitchLength(const TTreeData& Tree, const std::vector<std::string>& Rows) {
  const int32_t n = Tree.NoOfOTUs();
  auto Bits = [](char c) -> uint8_t {
    switch (c) {
      case 'A': case 'a': return 1;
      case 'C': case 'c': return 2;
      case 'G': case 'g': return 4;
      case 'T': case 't': return 8;
      default: return 15;
    }
  };
  // Internal node k (index n + k) may come before its children in the list:
  // order them children first.
  std::vector<int32_t> Order;
  std::vector<bool> Done(static_cast<size_t>(2 * n - 1), false);
  for (int32_t t = 0; t < n; ++t) Done[static_cast<size_t>(t)] = true;
  while (static_cast<int32_t>(Order.size()) < n - 1)
    for (int32_t k = 0; k < n - 1; ++k) {
      const TNodeData d = Tree.GetNode(k);
      if (!Done[static_cast<size_t>(n + k)] && Done[static_cast<size_t>(d.des1)] && Done[static_cast<size_t>(d.des2)]) {
        Done[static_cast<size_t>(n + k)] = true;
        Order.push_back(k);
      }
    }
  int32_t Length = 0;
  std::vector<uint8_t> Set(static_cast<size_t>(2 * n - 1));
  for (size_t Site = 0; Site < Rows.front().size(); ++Site) {
    for (int32_t t = 0; t < n; ++t) Set[static_cast<size_t>(t)] = Bits(Rows[static_cast<size_t>(t)][Site]);
    for (int32_t k : Order) {
      const TNodeData d = Tree.GetNode(k);
      const uint8_t x = Set[static_cast<size_t>(d.des1)], y = Set[static_cast<size_t>(d.des2)];
      Set[static_cast<size_t>(n + k)] = (x & y) ? static_cast<uint8_t>(x & y) : static_cast<uint8_t>(x | y);
      if (!(x & y)) ++Length;
    }
  }
  return Length;
}

TEST(MakeInitialTree, AResampleWeighsTheSitesOfTheParsimonyTrees) {
  // The same weights as above: the parsimony start tree of the resample is
  // searched and chosen on the resample (the alignment with every site
  // repeated that many times), so it is another tree than the start tree of
  // the data as they are, and as short as the start tree made from the
  // repeated alignment. (Chosen by approximate branch lengths, it need not be
  // the shorter of the two: the repeated alignment's own is 5 steps longer.)
  const TResampleCase Case;
  const TStringList& Seqs = Case.Seqs;
  const std::vector<std::string>& Expanded = Case.Expanded;
  PArrayOfInt Weights = Case.Weights;
  auto Weighted = MakeAnalyzer(Seqs);
  Weighted->SetFreqTable(&Weights);
  Weighted->MakeInitialTree(3);
  auto Plain = MakeAnalyzer(TStringList(Expanded));
  Plain->MakeInitialTree(3);
  auto Unweighted = MakeAnalyzer(Seqs);
  Unweighted->MakeInitialTree(3);
  const int32_t LWeighted = FitchLength(*Weighted->InitTree, Expanded);
  const int32_t LPlain = FitchLength(*Plain->InitTree, Expanded);
  const int32_t LUnweighted = FitchLength(*Unweighted->InitTree, Expanded);
  EXPECT_NE(LWeighted, LUnweighted);
  EXPECT_LE(LWeighted, LPlain + 2) << "the random-addition searches may end one or two steps apart";
  EXPECT_GE(LWeighted, LPlain - 2) << "the random-addition searches may end one or two steps apart";
}

TEST(MakeInitialTree, RecordsProportionDistancesForFewSitesOrLowCoverage) {
  // 20 taxa without missing data; in the last two cases taxa 0.. k-1 lose the
  // second half of 600 sites: coverage (300 x 20 + 300 x (20 - k)) / 12000.
  auto Blank = [](TStringList Seqs, int32_t k) {
    std::vector<std::string> Rows = Seqs.ToVector();
    for (int32_t i = 0; i < k; ++i) Rows[static_cast<size_t>(i)].replace(300, 300, std::string(300, '?'));
    return TStringList(Rows);
  };
  const struct {
    const char* Name;
    TStringList Seqs;
    TDistType Expected;
  } Cases[] = {
      {"499 sites", Slice("laurasiatherian.fasta", 20, 499), gdPropDist},
      {"500 sites", Slice("laurasiatherian.fasta", 20, 500), gdNone},
      {"coverage exactly 0.95", Blank(Slice("laurasiatherian.fasta", 20, 600), 2), gdNone},
      {"coverage 0.925", Blank(Slice("laurasiatherian.fasta", 20, 600), 3), gdPropDist},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    auto A = MakeAnalyzer(c.Seqs);
    A->InitialTreeDistType = c.Expected == gdNone ? gdPropDist : gdNone;
    A->MakeInitialTree(0);
    EXPECT_EQ(A->InitialTreeDistType, c.Expected);
    EXPECT_TRUE(IsCompleteTree(*A->InitTree));
  }
}

// ---- The parsimony start tree ----

TEST(MakeInitialTree, ParsimonyTreeRepeatsForTheSeedAndKeepsApproximateLengths) {
  const TStringList Seqs = Slice("laurasiatherian.fasta", 20, 3179);
  auto First = MakeAnalyzer(Seqs);
  std::vector<std::string> SubTask;
  First->SubTaskCheckCancel = [&](int32_t Progress, const std::string& Status) {
    SubTask.push_back(std::to_string(Progress) + " " + Status);
    return false;
  };
  First->MakeInitialTree(3);
  ASSERT_TRUE(IsCompleteTree(*First->InitTree));
  EXPECT_EQ(First->InitBLenMethod, 1);
  EXPECT_EQ(First->NoOfInfoSites, 1049);
  std::vector<std::string> Expected;
  for (int32_t k = 1; k <= 10; ++k) Expected.push_back(std::to_string(10 * k) + " Making MP trees...");
  Expected.push_back("0 Optimizing...");
  EXPECT_EQ(SubTask, Expected);

  // The lengths are the engine's approximate parsimony lengths of that topology.
  TMPTree Engine(Seqs.ToVector(), 8);
  auto Approx = First->InitTree->Clone();
  Engine.ComputeApproxBLens(*Approx);
  ExpectSameSplits(SplitsOf(*Approx), SplitsOf(*First->InitTree), 1e-15);

  // The generator is started again from the seed: earlier draws do not matter.
  auto Second = MakeAnalyzer(Seqs);
  for (int i = 0; i < 17; ++i) Second->Random()();
  Second->MakeInitialTree(3);
  ExpectSameSplits(SplitsOf(*First->InitTree), SplitsOf(*Second->InitTree), 0.0);
}

TEST(MakeInitialTree, TheOrdersAreTheFirstDrawsFromTheAnalysisSeed) {
  const TStringList Seqs = Slice("woodmouse.fasta", 15, 965);
  for (int32_t Seed : {7777, 4242}) {
    auto A = MakeAnalyzer(Seqs);
    if (Seed != 7777) A->RandomSeed = Seed;
    A->Random()();
    A->MakeInitialTree(3);
    // Ten orders of 15 taxa were drawn right after reseeding, and nothing else.
    std::mt19937 Reference(static_cast<std::mt19937::result_type>(Seed));
    DrawAdditionOrders(Reference, 15, 10);
    EXPECT_EQ(A->Random()(), Reference()) << Seed;
  }
}

TEST(MakeInitialTree, ParsimonyTreeDoesNotDependOnWhichSearchEndsFirst) {
  // Few informative sites: several searches end in topologies of equal
  // score, and the searches finish in a different order on every run.
  const TStringList Seqs = Slice("woodmouse.fasta", 15, 965);
  auto First = MakeAnalyzer(Seqs);
  First->MakeInitialTree(3);
  for (int Run = 0; Run < 6; ++Run) {
    auto Again = MakeAnalyzer(Seqs);
    Again->MakeInitialTree(3);
    ExpectSameSplits(SplitsOf(*First->InitTree), SplitsOf(*Again->InitTree), 0.0);
  }
}

TEST(MakeInitialTree, ACancelledAnalysisStopsTheSearchesWithAnAbort) {
  auto A = MakeAnalyzer(Slice("woodmouse.fasta", 15, 965));
  A->SetCancelled(true);
  EXPECT_THROW(A->MakeInitialTree(3), EAbort);
  EXPECT_EQ(A->InitBLenMethod, 0);
}

// ---- The better of the two ----

TEST(MakeInitialTree, DefaultOptionKeepsTheCandidateWithTheHigherLikelihood) {
  for (const auto& Case : LoadStartTreeCases("complete")) {
    SCOPED_TRACE(Case.Name);
    auto NJ = MakeAnalyzer(Case.Data.Seqs);
    NJ->MakeInitialTree(0);
    auto MP = MakeAnalyzer(Case.Data.Seqs);
    MP->MakeInitialTree(3);
    const long double NJLnL = OptimizedLnL(*NJ, *NJ->InitTree);
    const long double MPLnL = OptimizedLnL(*MP, *MP->InitTree);
    const bool MPWins = MPLnL - NJLnL > 1e-12L;
    const TTreeData& Winner = MPWins ? *MP->InitTree : *NJ->InitTree;

    auto A = MakeAnalyzer(Case.Data.Seqs);
    std::vector<std::string> Reports;
    A->CheckCancel = [&](int32_t Progress, const std::string& Status) {
      Reports.push_back(std::to_string(Progress) + " " + Status);
      return false;
    };
    A->MakeInitialTree(4);
    EXPECT_EQ(Reports, (std::vector<std::string>{"0 Preparing initial tree", "0 Making initial MP trees",
                                                 "10 Making initial NJ tree", "10 Comparing NJ and MP for initial tree",
                                                 "15 Comparing NJ and MP for initial tree",
                                                 "20 Comparing NJ and MP for initial tree"}));
    EXPECT_EQ(A->InitBLenMethod, MPWins ? 1 : 2);
    EXPECT_EQ(A->InitialTreeDistType, gdNone);
    TRobinsonFouldsMetric RF;
    EXPECT_EQ(RF.Compute_RF_Distance(*A->InitTree, Winner), 0.0);
    // The start tree carries the optimised lengths: its log likelihood as it
    // stands is the winner's optimum.
    auto M = CopyModel(A->Model.get());
    TMLTree L(*A->Seqs, *A->InitTree, *M, false);
    L.Initialize(false, true);
    EXPECT_NEAR(static_cast<double>(L.LogLikelihood()), static_cast<double>(std::max(NJLnL, MPLnL)), 1e-6);
  }
}

// The progress window's Stop raises the analyzer's flag while a step of the
// start tree runs: that step ends with an abort and no later step starts,
// the fits of the NJ and parsimony candidates included (seconds of work on a
// large alignment, which used to run to their end).
TEST(MakeInitialTree, AStopEndsTheStepItReaches) {
  const TStringList Seqs = Slice("woodmouse.fasta", 15, 965);
  for (const char* Step : {"0 Preparing initial tree", "0 Making initial MP trees", "10 Making initial NJ tree",
                           "10 Comparing NJ and MP for initial tree", "15 Comparing NJ and MP for initial tree"}) {
    SCOPED_TRACE(Step);
    auto A = MakeAnalyzer(Seqs);
    std::vector<std::string> Reports;
    A->CheckCancel = [&](int32_t Progress, const std::string& Status) {
      Reports.push_back(std::to_string(Progress) + " " + Status);
      if (Reports.back() == Step) A->CancelSearch();
      return false;
    };
    EXPECT_THROW(A->MakeInitialTree(4), EAbort);
    ASSERT_FALSE(Reports.empty());
    EXPECT_EQ(Reports.back(), Step);
  }
}

// ---- The fixed NJ tree of model selection ----

TEST(MakeNJTreeForModelTest, UsesUnweightedPDistancesOfAThrowAwayModel) {
  for (const char* Kind : {"pairwise", "protein"}) {
    for (const auto& Case : LoadStartTreeCases(Kind)) {
      SCOPED_TRACE(Case.Name);
      const bool Nucleotide = std::string(Kind) != "protein";
      auto A = MakeAnalyzer(Case.Data.Seqs, nullptr, !Nucleotide);
      // The analyzer's own weights do not reach the throw-away model.
      PArrayOfInt Weights(static_cast<size_t>(A->GetNoOfSites()) + 1, 3);
      Weights[1] = 0;
      A->SetFreqTable(&Weights);
      std::unique_ptr<TTreeData> Tree = A->MakeNJTreeForModelTestOrLBSParamsEstimation(Nucleotide);
      ASSERT_EQ(Tree->NoOfOTUs(), Case.Data.Seqs.Count());
      ExpectSameSplits(Case.NJ, SplitsOf(*Tree), 1e-12);
      EXPECT_EQ(A->InitTree, nullptr);
    }
  }
}

// ---- First branch lengths of a given topology ----

class InitialBLens : public ::testing::Test {
 protected:
  void SetUp() override {
    Seqs = Slice("laurasiatherian.fasta", 20, 3179);
    // A caterpillar that the data contradict, so that least squares wants
    // negative lengths.
    Tree = std::make_unique<TTreeData>(20, true, false, false);
    Tree->SetNode(0, 0, 19);
    for (int32_t k = 1; k < 19; ++k) Tree->SetNode(k, 19 + k, k);
  }
  TStringList Seqs;
  std::unique_ptr<TTreeData> Tree;
};

TEST_F(InitialBLens, LeastSquaresLengthsBelowZeroBecomeZero) {
  auto Model = mlinit_test::FittedTN93(Seqs);
  PDistanceMatrix D = ComputeCorrectedPDistances(*Model, Seqs, 1);
  auto Free = Tree->Clone();
  FastOLSBranchLength(*Free, D);
  ASSERT_TRUE(Free->HasNegativeBranchLengths());

  auto A = MakeAnalyzer(Seqs, Tree->Clone());
  A->ComputeInitialBLens(2);
  EXPECT_EQ(A->InitBLenMethod, 2);
  ASSERT_NE(A->MLTree, nullptr);
  for (int32_t i = 0; i < Free->NumBranches(); ++i) {
    if (Free->GetBLen(i) < 0)
      EXPECT_EQ(A->InitTree->GetBLen(i), 0.0) << i;
    else
      EXPECT_DOUBLE_EQ(A->InitTree->GetBLen(i), Free->GetBLen(i)) << i;
  }
}

TEST(InitialBLensWithoutTrees, DoNothing) {
  auto A = MakeAnalyzer(Slice("woodmouse.fasta", 15, 965));
  A->ComputeInitialBLens(2);
  A->InitializeBLens(2);
  EXPECT_EQ(A->MLTree, nullptr);
  EXPECT_EQ(A->InitTree, nullptr);
  EXPECT_EQ(A->InitBLenMethod, 0);
}

// ---- Informative sites of an analysis that starts from a tree ----

TEST(GetNoOfInfoSites, CountsTheSitesWhenNoStartTreeDid) {
  const struct {
    const char* File;
    int32_t n;
    int32_t Expected;  // counted independently: two bases each in two or more taxa
  } Cases[] = {{"woodmouse.fasta", 15, 22}, {"laurasiatherian.fasta", 20, 1049}};
  for (const auto& c : Cases) {
    const TStringList Seqs = Slice(c.File, c.n, 100000);
    auto Tree = std::make_unique<TTreeData>(c.n, true, false, false);
    Tree->SetNode(0, 0, 1);
    for (int32_t k = 1; k < c.n - 1; ++k) Tree->SetNode(k, c.n + k - 1, k + 1);
    auto A = MakeAnalyzer(Seqs, std::move(Tree));
    EXPECT_EQ(A->NoOfInfoSites, 0);
    EXPECT_EQ(A->GetNoOfInfoSites(), c.Expected) << c.File;
    EXPECT_EQ(A->NoOfInfoSites, c.Expected);
  }
}

}  // namespace
}  // namespace zova
