// The start-tree pieces outside the analyzer: addition orders, the ten
// parallel parsimony searches, the choice among their topologies, distance
// start trees against ape, least-squares lengths and the coalescence test.
#include "mlanalysis/ml_initial_trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>

#include "common/errors.h"
#include "common/string_list.h"
#include "distance/trees/tree_est_func.h"
#include "mlanalysis/start_tree_fixtures.h"
#include "parsimony/mp_tree.h"
#include "trees/splits.h"
#include "trees/tree_compare.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using mlinit_test::ColumnAlignment;
using mlinit_test::Quartet;

// The expected index is rebuilt from the generator's known outputs, so a change in how two 32-bit
// draws are joined shows up here. For Max = 1 the result is the lowest bit of Draw: half of
// 581869302 is 290934651, which is odd, so the index is 1. For Max = 99 it is the last two digits
// of Draw, 27.
TEST(AdditionOrders, CombineTwoDrawsIntoOne63BitIntegerPerIndex) {
  // The first two outputs of MT19937 seeded with 5489 are 3499211612 and
  // 581869302; the index is ((first << 32 | second) >> 1) mod (Max + 1).
  const uint64_t Draw = ((uint64_t{3499211612} << 32) | uint64_t{581869302}) >> 1;
  for (int32_t Max : {1, 6, 99, 1000003}) {
    // A fresh engine for each Max keeps the call on the first two outputs; a shared one would move
    // on to later draws that Draw does not describe.
    std::mt19937 Rng(5489);
    EXPECT_EQ(UniformIndex(Rng, Max), static_cast<int32_t>(Draw % static_cast<uint64_t>(Max + 1))) << Max;
  }
}

// Entry i of an order is the position that i is exchanged with, so it must lie in 0..i, and entry
// 0 can only be 0.
TEST(AdditionOrders, AreValidExchangesAndRepeatForTheSameSeed) {
  std::mt19937 A(7777), B(7777), C(7778);
  const TAdditionOrders First = DrawAdditionOrders(A, 25, 10);
  ASSERT_EQ(First.size(), 10u);
  for (const auto& Order : First) {
    ASSERT_EQ(Order.size(), 25u);
    EXPECT_EQ(Order[0], 0);
    for (int32_t i = 1; i < 25; ++i) {
      EXPECT_GE(Order[i], 0);
      EXPECT_LE(Order[i], i);
    }
  }
  EXPECT_NE(First[0], First[1]);  // one stream: later orders continue it
  // B has the seed of A and has not been drawn from, so the whole set must repeat; C differs from
  // it by seed alone.
  EXPECT_EQ(First, DrawAdditionOrders(B, 25, 10));
  EXPECT_NE(First, DrawAdditionOrders(C, 25, 10));
}

// ---- The ten searches ----

class InitMPSearch : public ::testing::Test {
 protected:
  // The seed is fixed, so the tests of this fixture start from the same ten orders, and a failure
  // can be repeated.
  void SetUp() override {
    const test::TAlignment Data = test::ReadFasta("woodmouse.fasta");
    Seqs = Data.Seqs.ToVector();
    n = static_cast<int32_t>(Seqs.size());
    std::mt19937 Rng(7777);
    Orders = DrawAdditionOrders(Rng, n, 10);
  }
  std::vector<std::string> Seqs;
  int32_t n = 0;
  TAdditionOrders Orders;
};

TEST_F(InitMPSearch, TenSearchesDeliverOneTreeEachAndReportProgressOneAtATime) {
  TPartitionList List(n, 10, false, false);
  std::vector<int32_t> Reports;
  // Inside counts the callbacks running at this moment. It is atomic so that overlapping calls
  // from several searches would still be counted, and MaxInside would then rise above 1.
  std::atomic<int32_t> Inside{0};
  int32_t MaxInside = 0;
  {
    TInitMPTreeSearchThread Coordinator(List, Seqs, 8, 10);
    Coordinator.AdditionOrders = Orders;
    Coordinator.ProgressCallback = [&](int32_t Progress, const std::string& Status) {
      MaxInside = std::max(MaxInside, ++Inside);
      EXPECT_EQ(Status, "Making MP trees...");
      Reports.push_back(Progress);
      --Inside;
      return true;  // not acted on
    };
    Coordinator.Start();
    Coordinator.WaitFor();
    EXPECT_TRUE(Coordinator.IsSuccess) << Coordinator.ErrorMessage;
    EXPECT_TRUE(Coordinator.CheckChildThreadDone());
    EXPECT_EQ(Coordinator.NoOfTreesAdded(), 10);
  }
  // Ten searches make steps of 10 percent, and the exact list also rules out a repeated, missing
  // or out-of-order report.
  EXPECT_EQ(Reports, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(MaxInside, 1);
  double Total = 0;
  // Searches that end in the same topology share one entry and raise its frequency, so the number
  // of entries may be below ten while the frequencies still add up to ten, for instance 6 + 3 + 1.
  for (int32_t i = 0; i < List.NoOfTrees(); ++i) Total += List.GetFreq(i);
  EXPECT_GE(List.NoOfTrees(), 1);
  EXPECT_DOUBLE_EQ(Total, 10.0);
}

// The columns AACCC and AAACC, 30 times each, support the splits 01|234 and 012|34. ACGTA needs
// three changes on any tree, as only its A occurs twice, so it adds variation without favouring a
// topology. All ten searches should therefore meet in one tree, whatever their addition order.
TEST_F(InitMPSearch, OneSupportedTopologyIsStoredOnceWithFrequencyTen) {
  // Two strongly supported splits fix the unrooted tree of five taxa.
  const TStringList Data = ColumnAlignment({"AACCC", "AAACC", "ACGTA"}, {30, 30, 5});
  TPartitionList List(5, 10, false, false);
  TInitMPTreeSearchThread Coordinator(List, Data.ToVector(), 8, 10);
  std::mt19937 Rng(1);
  Coordinator.AdditionOrders = DrawAdditionOrders(Rng, 5, 10);
  Coordinator.Start();
  Coordinator.WaitFor();
  ASSERT_TRUE(Coordinator.IsSuccess) << Coordinator.ErrorMessage;
  ASSERT_EQ(List.NoOfTrees(), 1);
  EXPECT_DOUBLE_EQ(List.GetFreq(0), 10.0);
}

// Searches given an impossible order fail; the coordinator reports its own
// failure first, else the failed search of lowest index.
struct TFailureCase {
  std::vector<int32_t> BadSearches;
  // The lowest index in BadSearches, whatever order they are listed in.
  int32_t Reported;
};

class InitMPSearchFailures : public InitMPSearch, public ::testing::WithParamInterface<TFailureCase> {};

// Each broken order gets its own number, 100 plus the search index, so the message shows which
// failure was passed on: for {5, 3} it must hold "preset swap 103", not 105.
TEST_P(InitMPSearchFailures, ReachTheCoordinatorAfterEverySearchIsDone) {
  const TFailureCase& Case = GetParam();
  // An exchange partner above its position names the search in the message.
  for (int32_t k : Case.BadSearches) Orders[static_cast<size_t>(k)][static_cast<size_t>(n - 1)] = 100 + k;
  TPartitionList List(n, 10, false, false);
  TInitMPTreeSearchThread Coordinator(List, Seqs, 8, 10);
  Coordinator.AdditionOrders = Orders;
  Coordinator.Start();
  Coordinator.WaitFor();
  EXPECT_TRUE(Coordinator.CheckChildThreadDone());
  EXPECT_FALSE(Coordinator.IsSuccess);
  EXPECT_NE(Coordinator.ErrorMessage.find("preset swap " + std::to_string(100 + Case.Reported)), std::string::npos)
      << Coordinator.ErrorMessage;
  ASSERT_TRUE(Coordinator.Error);
  EXPECT_THROW(std::rethrow_exception(Coordinator.Error), EZovaError);
  // A failed search adds no tree but does not hold back the others: with {9, 0, 2} broken, seven
  // trees still arrive.
  EXPECT_EQ(Coordinator.NoOfTreesAdded(), 10 - static_cast<int32_t>(Case.BadSearches.size()));
}

INSTANTIATE_TEST_SUITE_P(Precedence, InitMPSearchFailures,
                         ::testing::Values(TFailureCase{{3}, 3}, TFailureCase{{5, 3}, 3}, TFailureCase{{9, 0, 2}, 0},
                                           TFailureCase{{7, 2}, 2}));

// The stop is answered yes from the first time it is asked, so no search gets as far as storing a
// tree. The stored exception is an EAbort, which lets a caller tell a stop from the EZovaError of
// a failed search.
TEST_F(InitMPSearch, AStopRequestEndsEverySearchAsAnAbort) {
  TPartitionList List(n, 10, false, false);
  TInitMPTreeSearchThread Coordinator(List, Seqs, 8, 10);
  Coordinator.AdditionOrders = Orders;
  Coordinator.StopRequested = [] { return true; };
  Coordinator.Start();
  Coordinator.WaitFor();
  EXPECT_TRUE(Coordinator.CheckChildThreadDone());
  EXPECT_FALSE(Coordinator.IsSuccess);
  ASSERT_TRUE(Coordinator.Error);
  EXPECT_THROW(std::rethrow_exception(Coordinator.Error), EAbort);
  EXPECT_EQ(List.NoOfTrees(), 0);
}

// ---- Choosing among topologies ----

// Scores are the sums of the engine's approximate branch lengths: the first
// topology with the smallest sum wins.
TEST(ChooseParsimonyTopology, TakesTheSmallestScoreAndTheEarlierOnATie) {
  const struct {
    const char* Name;
    std::vector<std::string> Patterns;  // one column per pattern
  } Cases[] = {
      {"singletons only: every topology scores the same", {"AAAA", "CAAA", "ACAA"}},
      {"a site that splits 0 and 1 from 2 and 3", {"AAAA", "CAAA", "AACC", "AACC"}},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    const TStringList Data = ColumnAlignment(c.Patterns, std::vector<int32_t>(c.Patterns.size(), 3));
    TMPTree Engine(Data.ToVector(), 8);
    // Scoring works on a clone, so A and B go into the lists below just as they were built.
    auto Score = [&](const TTreeData& T) {
      auto Copy = T.Clone();
      return Engine.ComputeApproxBLens(*Copy);
    };
    auto A = Quartet(0, 1, 2, 3), B = Quartet(0, 2, 1, 3);
    TRobinsonFouldsMetric RF;
    const double ScoreA = Score(*A), ScoreB = Score(*B);
    // Either order of the two topologies in the list.
    for (bool AFirst : {true, false}) {
      TPartitionList List(4, 10, false, false);
      List.Add((AFirst ? A : B)->NodeArray(), 0);
      List.Add((AFirst ? B : A)->NodeArray(), 0);
      const double First = AFirst ? ScoreA : ScoreB, Second = AFirst ? ScoreB : ScoreA;
      // The strict comparison gives a tie to index 0. With equal scores the answer is 0 in both
      // list orders; with different scores it moves between 0 and 1 as the order is swapped.
      const int32_t Expected = Second < First ? 1 : 0;
      TTreeData Holder(4, true, true, false);
      ASSERT_EQ(ChooseParsimonyTopology(Engine, List, Holder), Expected) << First << " " << Second;
      // Expected is a position in the list, so it has to be turned back into A or B: position 1 is
      // B when A was added first, and A otherwise. Distance 0 means that Holder has that topology.
      EXPECT_EQ(RF.Compute_RF_Distance(Holder, Expected == 0 ? (AFirst ? *A : *B) : (AFirst ? *B : *A)), 0.0);
      EXPECT_NEAR(Holder.GetSBL(), std::min(First, Second), 1e-12);
    }
    // Makes sure the two cases are what their names say; if the scores did not tie in the first,
    // the tie rule would go untested.
    if (std::string(c.Name).rfind("singletons", 0) == 0)
      EXPECT_EQ(ScoreA, ScoreB);
    else
      EXPECT_NE(ScoreA, ScoreB);
  }
}

TEST(ChooseParsimonyTopology, AnEmptyListLeavesTheHolderAlone) {
  const TStringList Data = ColumnAlignment({"AACC", "ACAC"}, {2, 2});
  TMPTree Engine(Data.ToVector(), 8);
  TPartitionList List(4, 10, false, false);
  TTreeData Holder(4, true, true, false);
  // With nothing to choose from the result is -1, which cannot be mistaken for a list index. The
  // three inner nodes of a four-taxon tree must keep their initial zero children.
  EXPECT_EQ(ChooseParsimonyTopology(Engine, List, Holder), -1);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(Holder.GetNode(k).des1 + Holder.GetNode(k).des2, 0);
  EXPECT_EQ(Holder.GetSBL(), 0.0);
}

// ---- Distance start trees on p-distances, against ape ----

TEST(DistanceStartTree, NJAndBioNJOnPDistancesMatchApe) {
  for (const auto& Case : mlinit_test::LoadStartTreeCases("complete")) {
    SCOPED_TRACE(Case.Name);
    const int32_t n = Case.Data.Seqs.Count();
    auto Model = mlinit_test::FittedTN93(Case.Data.Seqs);
    PDistanceMatrix D = ComputeCorrectedPDistances(*Model, Case.Data.Seqs, 2);
    // Option 0 is neighbor joining and 1 is BioNJ. Both are built from the same D, so the second
    // comparison also relies on the first build leaving the matrix as it was.
    for (int32_t Option : {0, 1}) {
      TTreeData Tree(n, true, false, false);
      MakeDistanceStartTree(Option, Tree, D, false);
      // ape's BioNJ works in single precision.
      dtrees_test::ExpectSameSplits(Option == 0 ? Case.NJ : Case.BioNJ, dtrees_test::SplitsOf(Tree),
                                    Option == 0 ? 1e-12 : 2e-4);
    }
  }
}

TEST(DistanceStartTree, MinimumEvolutionGivesAFullTreeNoLongerThanNJ) {
  // Case refers to an element of this list, so the list needs a name that keeps it alive to the
  // end of the test.
  const auto Cases = mlinit_test::LoadStartTreeCases("complete");
  const auto& Case = Cases.back();
  const int32_t n = Case.Data.Seqs.Count();
  auto Model = mlinit_test::FittedTN93(Case.Data.Seqs);
  PDistanceMatrix D = ComputeCorrectedPDistances(*Model, Case.Data.Seqs, 2);
  TTreeData ME(n, true, false, false), NJ(n, true, false, false);
  MakeDistanceStartTree(2, ME, D, false);
  MakeDistanceStartTree(0, NJ, D, false);
  // A rooted binary tree of n taxa has 2n - 1 nodes, so counted from 0 the root of a complete tree
  // is node 2n - 2.
  EXPECT_EQ(ME.RootIndex(), 2 * n - 2);
  // Both trees are measured with the same least-squares lengths on the same D. The small allowance
  // covers rounding when both methods end in the same topology.
  EXPECT_LE(FastOLSBranchLength(ME, D), FastOLSBranchLength(NJ, D) + 1e-12);
  // Options 0 to 2 name methods; 3 must be refused and not fall back to one of them.
  EXPECT_THROW(MakeDistanceStartTree(3, ME, D, false), EZovaError);
}

TEST(DistanceStartTree, PairsWithoutCommonSitesAreRepairedBeforeTheTree) {
  // Taxa 0 and 1 share no site; the matrix is repaired, not left at -1.
  const TStringList Seqs(std::vector<std::string>{"ACGTAC----", "----ACGTAC", "ACGTACGTAC", "ACGAACGTTC"});
  TTN93Model Model(0.0L, false, 1);
  PDistanceMatrix D = ComputeCorrectedPDistances(Model, Seqs, 1);
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) EXPECT_GE(D[i][j], 0.0) << i << "," << j;
  TTreeData Tree(4, true, false, false);
  MakeDistanceStartTree(0, Tree, D, false);
  // 2 x 4 - 2 = 6: four leaves and three inner nodes, with the root last.
  EXPECT_EQ(Tree.RootIndex(), 6);
}

// ---- Coalescence of the multiple start trees ----

TEST(MeanRobinsonFouldsDistance, AveragesTheUnhalvedDistanceOverAllPairs) {
  // Zero trees or one tree form no pair, and the mean is then defined as 0 instead of a division
  // by zero.
  TTreeList Trees;
  EXPECT_EQ(MeanRobinsonFouldsDistance(Trees), 0.0);
  Trees.Add(Quartet(0, 1, 2, 3));
  EXPECT_EQ(MeanRobinsonFouldsDistance(Trees), 0.0);
  Trees.Add(Quartet(0, 1, 2, 3));
  EXPECT_EQ(MeanRobinsonFouldsDistance(Trees), 0.0);
  // Different quartets differ by one split each way: 2 per pair.
  Trees.Add(Quartet(0, 2, 1, 3));
  // Of the three pairs, the two equal quartets give 0 and each of them against the third gives 2,
  // so the mean is 4/3.
  EXPECT_DOUBLE_EQ(MeanRobinsonFouldsDistance(Trees), (0 + 2 + 2) / 3.0);
}

// Only the last three means count, so {4, 3, 3, 3} has coalesced although it began higher, and two
// entries are too few even when equal. A difference of 1e-13 passes as equal and 2e-12 does not.
// In {2, 2 + 2e-12, 2} the ends agree, so the middle value must be compared too.
TEST(RFHistoryHasCoalesced, NeedsThreeEqualMeansInARow) {
  const struct {
    std::vector<double> History;
    bool Coalesced;
  } Cases[] = {
      {{}, false},          {{2, 2}, false},
      {{2, 2, 2}, true},    {{1, 2, 2 + 1e-13, 2}, true},
      {{2, 2, 2.5}, false}, {{2, 2 + 2e-12, 2}, false},
      {{4, 3, 3, 3}, true},
  };
  for (const auto& c : Cases) EXPECT_EQ(RFHistoryHasCoalesced(c.History), c.Coalesced) << c.History.size();
}

// The stamp is 10 characters of date, a blank and 12 of time with milliseconds, 23 in all, so the
// message begins at offset 24. The pattern must match the entire line, which rules out anything
// before the stamp or after the message.
TEST(TimeStampedLogLine, StartsWithATwentyThreeCharacterStampAndOneBlank) {
  const std::string Line = TimeStampedLogLine("adding MP tree #1");
  EXPECT_TRUE(std::regex_match(Line, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} adding MP tree #1)")))
      << Line;
}

}  // namespace
}  // namespace zova
