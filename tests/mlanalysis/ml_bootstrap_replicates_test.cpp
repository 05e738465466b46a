// The replicate side of the ML bootstrap: site tables drawn from the seed
// and the replicate number, support counts of the replicate trees, the
// resampling estimate of each branch's precision and the adaptive stop.
#include "mlanalysis/ml_bootstrap_replicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "common/stat_functions.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

// Five taxa. A = (((0,1),2),(3,4)); B = (((0,2),1),(3,4)). Both share the
// root split {0,1,2}|{3,4}; only A has {0,1}.
std::unique_ptr<TTreeData> BootFiveTaxonTree(bool A) {
  auto T = std::make_unique<TTreeData>(5, true, false, false);
  TNodeData* N = T->NodeArray();
  N[0] = {0, A ? 1 : 2};
  N[1] = {5, A ? 2 : 1};
  N[2] = {3, 4};
  N[3] = {6, 7};
  return T;
}

// A replicate search whose tree follows the site table: A when the first
// half of the sites was drawn more often than the second, else B; or a
// script of topologies, with a stop at a given replicate.
class TBootFakeSearch : public IMLReplicateSearch {
 public:
  std::vector<PArrayOfInt> Tables;
  int32_t StopAt = -1;      // the search of this call reports a stop
  std::vector<int> Script;  // 1 = A, 0 = B, cycled; empty: from the table
  bool SearchReplicate(const PArrayOfInt& BootTable, TTreeData& RepTree) override {
    const int32_t Call = static_cast<int32_t>(Tables.size());
    Tables.push_back(BootTable);
    if (Call == StopAt) return false;
    bool A;
    if (!Script.empty()) {
      A = Script[static_cast<size_t>(Call) % Script.size()] == 1;
    } else {
      const size_t Half = (BootTable.size() - 1) / 2;
      const int First = std::accumulate(BootTable.begin() + 1, BootTable.begin() + 1 + Half, 0);
      A = 2 * First > static_cast<int>(BootTable.size() - 1);
    }
    RepTree.Assign(*BootFiveTaxonTree(A));
    return true;
  }
};

struct TBootRecorder {
  std::vector<std::pair<int32_t, std::string>> Progress;
  std::vector<std::pair<std::string, std::string>> Rows;
  TMLBootstrapReporter Reporter() {
    TMLBootstrapReporter R;
    R.CheckCancel = [this](int32_t p, const std::string& s) {
      Progress.emplace_back(p, s);
      return false;
    };
    R.RunStatus = [this](const std::string& n, const std::string& v) { Rows.emplace_back(n, v); };
    return R;
  }
};

struct TBootRun {
  TPartitionList List{5, 0, false, false};
  TMLBootstrapReplicates Reps;
  TBootFakeSearch Search;
  TBootRecorder Rec;
  std::unique_ptr<TTreeData> Orig = BootFiveTaxonTree(true);
  TTreeData RepTree{5, true, false, false};
  bool Cancelled = false;

  TBootRun(int32_t NoOfSites, uint64_t Seed, int32_t Reps_, bool Adaptive, double Threshold = 0) {
    Reps.PartitionList = &List;
    Reps.Seed = Seed;
    Reps.IsAdaptive = Adaptive;
    Reps.NoOfBootReps = Adaptive ? AdaptiveStartReps : Reps_;
    Reps.PrecisionThreshold = Threshold;
    Reps.AllocBootTable(NoOfSites);
  }
  void Go() {
    Cancelled = Reps.Run(Search, *Orig, RepTree, Rec.Reporter());
    Reps.Finish(*Orig);
  }
};

TEST(MLBootstrapTables, EveryDrawLandsOnASiteAndTheCountsSumToTheSites) {
  TGeneralRandom Rng = ReplicateRandom(11, 1);
  for (int32_t n : {1, 2, 7, 20000}) {
    PArrayOfInt T;
    Bootstrap(T, n, Rng);
    ASSERT_EQ(static_cast<int32_t>(T.size()), n + 1);
    EXPECT_EQ(T[0], 0);
    EXPECT_EQ(std::accumulate(T.begin(), T.end(), 0), n);
    if (n == 1) {
      EXPECT_EQ(T[1], 1);
    }
    if (n == 20000) {
      // Multinomial with equal chances: a share (1 - 1/n)^n = 0.3679 of the
      // sites is never drawn, and the last site is drawn as often as any.
      const auto Zeros = std::count(T.begin() + 1, T.end(), 0);
      EXPECT_NEAR(static_cast<double>(Zeros) / n, 0.3679, 0.012);
      const int LastHalf = std::accumulate(T.begin() + 1 + n / 2, T.end(), 0);
      EXPECT_NEAR(static_cast<double>(LastHalf) / n, 0.5, 0.015);
    }
  }
}

TEST(MLBootstrapTables, AReplicateTableDependsOnlyOnTheSeedAndItsNumber) {
  TBootRun Run(57, 424242, 6, false);
  Run.Go();
  ASSERT_EQ(Run.Search.Tables.size(), 6u);
  for (int32_t k = 0; k < 6; ++k) {
    PArrayOfInt Alone;
    BootstrapReplicate(Alone, 57, 424242, k);
    EXPECT_EQ(Alone, Run.Search.Tables[static_cast<size_t>(k)]) << "replicate " << k;
  }
  EXPECT_NE(Run.Search.Tables[0], Run.Search.Tables[1]);
  PArrayOfInt OtherSeed;
  BootstrapReplicate(OtherSeed, 57, 424243, 0);
  EXPECT_NE(OtherSeed, Run.Search.Tables[0]);
}

TEST(MLBootstrapRun, TheSameSeedGivesTheSameSupportsAndAnotherSeedOtherTables) {
  auto Supports = [](uint64_t Seed, bool Adaptive) {
    TBootRun Run(40, Seed, 30, Adaptive, 6.0);
    Run.Go();
    std::vector<double> S;
    for (int32_t i = 5; i <= 7; ++i) S.push_back(Run.Orig->GetStats(i));
    S.push_back(Run.Reps.NoOfBootReps);
    return S;
  };
  for (bool Adaptive : {false, true}) {
    const auto First = Supports(99, Adaptive);
    EXPECT_EQ(First, Supports(99, Adaptive));
    // Roughly half the tables favour each topology: the {0,1} split is
    // neither always nor never found.
    EXPECT_GT(First[0], 0);
    EXPECT_LT(First[0], First[3]);
  }
}

TEST(MLBootstrapRun, FixedReplicatesCountEachSplitAndReportEachStep) {
  TBootRun Run(30, 5, 4, false);
  Run.Search.Script = {1, 0, 1, 1};
  Run.Go();
  EXPECT_FALSE(Run.Cancelled);
  EXPECT_EQ(Run.Reps.NoOfBootReps, 4);
  EXPECT_EQ(Run.Reps.NoOfSavedReplicates(), 4);
  EXPECT_EQ(Run.Orig->GetStats(5), 3);  // {0,1}
  EXPECT_EQ(Run.Orig->GetStats(6), 4);  // the root split, on both root branches
  EXPECT_EQ(Run.Orig->GetStats(7), 4);
  // 75% from 4 replicates: sqrt(25 x 75 / 4); 100%: 0.
  EXPECT_NEAR(Run.Orig->GetStatsStdDev(5), std::sqrt(25.0 * 75.0 / 4.0), 1e-12);
  EXPECT_EQ(Run.Orig->GetStatsStdDev(6), 0);
  const std::vector<std::pair<int32_t, std::string>> Progress{
      {25, "Bootstrapping"}, {50, "Bootstrapping"}, {75, "Bootstrapping"}, {100, "Bootstrapping"}};
  EXPECT_EQ(Run.Rec.Progress, Progress);
  // The row counts the replicates complete, from none to all four.
  const std::vector<std::pair<std::string, std::string>> Rows{{"Replicate No.  ", "0 of 4"},
                                                              {"Replicate No.  ", "1 of 4"},
                                                              {"Replicate No.  ", "2 of 4"},
                                                              {"Replicate No.  ", "3 of 4"},
                                                              {"Replicate No.  ", "4 of 4"}};
  EXPECT_EQ(Run.Rec.Rows, Rows);
}

TEST(MLBootstrapRun, AStoppedReplicateEndsTheRunAndIsNotCounted) {
  struct TCase {
    bool Adaptive;
    int32_t StopAt;
    int32_t Saved;
  };
  for (const TCase& c : {TCase{false, 0, 0}, TCase{false, 3, 3}, TCase{true, 10, 10}, TCase{true, 27, 27}}) {
    TBootRun Run(30, 8, 10, c.Adaptive, 0.0);
    Run.Search.Script = {1, 0};
    Run.Search.StopAt = c.StopAt;
    Run.Go();
    EXPECT_TRUE(Run.Cancelled);
    EXPECT_EQ(Run.Reps.NoOfSavedReplicates(), c.Saved);
    EXPECT_EQ(static_cast<int32_t>(Run.Search.Tables.size()), c.StopAt + 1) << "no search after the stop";
    // The supports and their precision stand for the replicates that ran (a
    // stop after 3 of 10 once gave the precision of 30 % over 10).
    EXPECT_EQ(Run.Reps.NoOfBootReps, c.Saved);
    EXPECT_EQ(Run.Orig->GetStats(6), c.Saved);
    if (c.Saved == 0) {
      EXPECT_EQ(Run.Orig->GetStatsStdDev(5), 0);
    } else {
      // Every replicate holds the root split {0,1,2}|{3,4}: 100 %, no spread.
      EXPECT_EQ(Run.Orig->GetStatsStdDev(6), 0) << c.StopAt;
    }
  }
}

// A stop that arrives while a search runs (seen when it returns) drops
// that replicate and starts no other.
TEST(MLBootstrapRun, AStopRequestDuringASearchDropsThatReplicate) {
  TBootRun Run(30, 8, 10, false);
  Run.Search.Script = {1};
  TMLBootstrapReporter R = Run.Rec.Reporter();
  R.StopRequested = [&] { return Run.Search.Tables.size() >= 2; };
  EXPECT_TRUE(Run.Reps.Run(Run.Search, *Run.Orig, Run.RepTree, R));
  EXPECT_EQ(Run.Search.Tables.size(), 2u);
  EXPECT_EQ(Run.Reps.NoOfSavedReplicates(), 1);
}

// The same search taking replicates in batches (as the threaded bootstrap
// does): each replicate's tree from its own table, the batches recorded.
class TBootBatchSearch : public TBootFakeSearch {
 public:
  int32_t AtOnce = 3;
  int32_t StopAtRep = -1;                            // the batch holding this replicate reports a stop
  int32_t CutShortRep = -1;                          // stopped while the rest of its batch completes (side by side)
  std::vector<std::pair<int32_t, int32_t>> Batches;  // first replicate, count
  int32_t ReplicatesAtOnce() const override { return AtOnce; }
  bool SearchReplicates(int32_t First, uint64_t Seed, int32_t NoOfSites, std::vector<std::unique_ptr<TTreeData>>& Trees,
                        const std::function<void()>& ReplicateComplete) override {
    const int32_t Count = static_cast<int32_t>(Trees.size());
    Batches.emplace_back(First, Count);
    for (int32_t k = 0; k < Count; ++k) {
      if (First + k == StopAtRep) {
        // This one and the rest of the batch were not complete at the stop.
        for (int32_t r = k; r < Count; ++r) Trees[static_cast<size_t>(r)].reset();
        return false;
      }
      if (First + k == CutShortRep) {
        Trees[static_cast<size_t>(k)].reset();
        continue;
      }
      PArrayOfInt Table;
      BootstrapReplicate(Table, NoOfSites, Seed, First + k);
      SearchReplicate(Table, *Trees[static_cast<size_t>(k)]);
      ReplicateComplete();
    }
    return First > CutShortRep || First + Count <= CutShortRep;
  }
};

// Batches of replicates count exactly as one at a time: the same supports,
// the same adaptive stop. The fixed phase comes in one batch (its trees
// ahead unbounded here), or in batches of the limit on the trees ahead,
// ending at its count; the adaptive phase in batches of the search's size.
// A stop keeps the replicates complete at it: those of the batches before
// and the ones of its own batch that were done.
TEST(MLBootstrapRun, BatchesCountAsOneAtATime) {
  auto Supports = [](TBootRun& Run) {
    std::vector<double> S;
    for (int32_t i = 5; i <= 7; ++i) S.push_back(Run.Orig->GetStats(i));
    S.push_back(Run.Reps.NoOfBootReps);
    return S;
  };
  for (bool Adaptive : {false, true}) {
    TBootRun One(40, 77, 10, Adaptive, 6.0);
    One.Go();
    for (int32_t AtOnce : {2, 3, 7})
      for (int32_t TreesAhead : {0, 3}) {
        SCOPED_TRACE(testing::Message() << (Adaptive ? "adaptive, " : "fixed, ") << AtOnce << " at once, " << TreesAhead
                                        << " trees ahead");
        TBootRun Run(40, 77, 10, Adaptive, 6.0);
        Run.Reps.MaxTreesAhead = TreesAhead;
        TBootBatchSearch Batch;
        Batch.AtOnce = AtOnce;
        Run.Cancelled = Run.Reps.Run(Batch, *Run.Orig, Run.RepTree, Run.Rec.Reporter());
        Run.Reps.Finish(*Run.Orig);
        EXPECT_FALSE(Run.Cancelled);
        EXPECT_EQ(Supports(Run), Supports(One));
        const int32_t Fixed = Adaptive ? AdaptiveStartReps : 10;
        int32_t Next = 0;
        for (const auto& [First, Count] : Batch.Batches) {
          EXPECT_EQ(First, Next);
          const bool InFixed = First < Fixed;
          const int32_t Size = InFixed ? (TreesAhead > 0 ? std::max(TreesAhead, AtOnce) : Fixed) : AtOnce;
          EXPECT_EQ(Count, std::min(Size, (InFixed ? Fixed : AdaptiveMaxRep + 1) - First))
              << "the batch from " << First;
          Next += Count;
        }
        if (!Adaptive) {
          EXPECT_EQ(Next, 10);
        }
      }
  }
  const struct {
    int32_t TreesAhead, StopAtRep, CutShortRep, Counted, Batches;
  } stops[] = {{3, 4, -1, 4, 2},   // in the second batch of three, after its first
               {3, -1, 4, 5, 2},   // the middle one of that batch; the last completed beside it
               {0, 4, -1, 4, 1},   // the whole phase in one batch: the fifth and those after it
               {0, -1, 4, 9, 1}};  // the fifth alone; the rest completed beside it
  for (const auto& stop : stops) {
    SCOPED_TRACE(testing::Message() << stop.TreesAhead << " trees ahead, stop at " << stop.StopAtRep << ", cut short "
                                    << stop.CutShortRep);
    TBootRun Run(40, 77, 10, false);
    Run.Reps.MaxTreesAhead = stop.TreesAhead;
    TBootBatchSearch Batch;
    Batch.StopAtRep = stop.StopAtRep;
    Batch.CutShortRep = stop.CutShortRep;
    EXPECT_TRUE(Run.Reps.Run(Batch, *Run.Orig, Run.RepTree, Run.Rec.Reporter()));
    EXPECT_EQ(Run.Reps.NoOfSavedReplicates(), stop.Counted);
    EXPECT_EQ(Run.Reps.NoOfBootReps, stop.Counted);
    EXPECT_EQ(Batch.Batches.size(), static_cast<size_t>(stop.Batches)) << "a batch was searched after the stop";
  }
}

TEST(MLBootstrapAdaptive, StopsAtTwentyFiveWhenEveryBranchIsCertain) {
  TBootRun Run(30, 1, 0, true, 5.0);
  Run.Search.Script = {1};
  Run.Go();
  EXPECT_EQ(Run.Reps.NoOfBootReps, 25);
  EXPECT_EQ(Run.Search.Tables.size(), 25u);
  EXPECT_EQ(Run.Orig->GetStats(5), 25);
  for (long double p : Run.Reps.BclPrecision) EXPECT_EQ(p, 0.0L);
}

TEST(MLBootstrapAdaptive, ABranchThatNeverSettlesStopsAtReplicateFiveHundred) {
  TBootRun Run(30, 1, 0, true, 0.0);
  Run.Search.Script = {1, 0};
  Run.Go();
  EXPECT_FALSE(Run.Cancelled);
  EXPECT_EQ(Run.Reps.CurrentRep, AdaptiveMaxRep);
  EXPECT_EQ(Run.Reps.NoOfBootReps, 501);
  EXPECT_EQ(Run.Search.Tables.size(), 501u);
  EXPECT_EQ(Run.Orig->GetStats(5), 251);
  ASSERT_FALSE(Run.Rec.Progress.empty());
  EXPECT_EQ(Run.Rec.Progress.back(), (std::pair<int32_t, std::string>{100, "Bootstrap (threshold = 0.0%)"}));
  // The first extra replicate: 24 + 1, two of the four branches stable.
  const auto It = std::find_if(Run.Rec.Rows.begin(), Run.Rec.Rows.end(),
                               [](const auto& r) { return r.first == "Stable BCL Values"; });
  ASSERT_NE(It, Run.Rec.Rows.end());
  EXPECT_EQ(It->second, "2 of 4");
  EXPECT_EQ(std::prev(It)->second, "25 - adaptive");
}

// Known spread: a branch found in a share p of R replicates has a bootstrap
// standard error of 100 sqrt(p (1 - p) / R) percentage points; the estimate
// from 100 resamples lands near it.
TEST(MLBootstrapAdaptive, ThePrecisionEstimateMatchesTheBinomialSpread) {
  struct TCase {
    int32_t R;
    int32_t WithA;
  };
  for (const TCase& c : {TCase{100, 50}, TCase{400, 100}, TCase{50, 50}}) {
    TPartitionList List(5, 0, false, false);
    TMLBootstrapReplicates Reps;
    Reps.PartitionList = &List;
    Reps.IsAdaptive = true;
    Reps.Seed = 3;
    for (int32_t r = 0; r < c.R; ++r) Reps.AddReplicate(*BootFiveTaxonTree(r < c.WithA));
    auto Orig = BootFiveTaxonTree(true);
    int32_t NumStable = -1;
    Reps.PrecisionThreshold = 100;
    EXPECT_TRUE(Reps.PrecisionHasStabilized(*Orig, NumStable));
    EXPECT_EQ(NumStable, 3);
    const double p = static_cast<double>(c.WithA) / c.R;
    const double Expected = 100 * std::sqrt(p * (1 - p) / c.R);
    ASSERT_EQ(Reps.BclPrecision.size(), 3u);
    EXPECT_NEAR(static_cast<double>(Reps.BclPrecision[0]), Expected, 0.2 * Expected + 1e-12) << c.R;
    EXPECT_EQ(Reps.BclPrecision[1], 0.0L);
    EXPECT_EQ(Reps.BclPrecision[2], 0.0L);
  }
}

TEST(MLBootstrapAdaptive, APrecisionEqualToTheThresholdWithinTolerancesIsStable) {
  TPartitionList List(5, 0, false, false);
  TMLBootstrapReplicates Reps;
  Reps.PartitionList = &List;
  Reps.IsAdaptive = true;
  for (int32_t r = 0; r < 40; ++r) Reps.AddReplicate(*BootFiveTaxonTree(r % 3 != 0));
  auto Orig = BootFiveTaxonTree(true);
  int32_t NumStable = 0;
  Reps.PrecisionThreshold = 0;
  EXPECT_FALSE(Reps.PrecisionHasStabilized(*Orig, NumStable));
  const double P = static_cast<double>(Reps.BclPrecision[0]);
  ASSERT_GT(P, 1.0);
  struct TCase {
    double Threshold;
    bool Stable;
  };
  for (const TCase& c : {TCase{P, true}, TCase{P - 5e-13, true}, TCase{P + 1e-9, true}, TCase{P - 1e-9, false}}) {
    Reps.PrecisionThreshold = c.Threshold;
    EXPECT_EQ(Reps.PrecisionHasStabilized(*Orig, NumStable), c.Stable) << c.Threshold - P;
    EXPECT_EQ(NumStable, c.Stable ? 3 : 2);
  }
}

TEST(MLBootstrapAdaptive, OutsideTheAdaptiveModeThePrecisionIsStableAtOnce) {
  TPartitionList List(5, 0, false, false);
  TMLBootstrapReplicates Reps;
  Reps.PartitionList = &List;
  Reps.AddReplicate(*BootFiveTaxonTree(false));
  int32_t NumStable = 7;
  EXPECT_TRUE(Reps.PrecisionHasStabilized(*BootFiveTaxonTree(true), NumStable));
  EXPECT_EQ(NumStable, 0);
}

TEST(MLBootstrapFinal, ThePrecisionShownIsTheBinomialOneOfTheTruncatedSupport) {
  TTreeData T(5, true, false, true);
  T.NodeArray()[0] = {0, 1};
  T.NodeArray()[1] = {5, 2};
  T.NodeArray()[2] = {3, 4};
  T.NodeArray()[3] = {6, 7};
  struct TCase {
    double Count;
    int32_t Reps;
    double Expected;
  };
  // 73 of 100: sqrt(27 x 73 / 100); 2 of 3: trunc(66.67) = 66, sqrt(34 x 66 / 3).
  for (const TCase& c : {TCase{73, 100, std::sqrt(27.0 * 73.0 / 100.0)}, TCase{2, 3, std::sqrt(34.0 * 66.0 / 3.0)},
                         TCase{0, 100, 0.0}, TCase{5, 0, 0.0}}) {
    T.SetStats(5, c.Count);
    TMLBootstrapReplicates::ComputeFinalBclPrecision(T, c.Reps);
    EXPECT_NEAR(T.GetStatsStdDev(5), c.Expected, 1e-12) << c.Count << " of " << c.Reps;
  }
}

}  // namespace
}  // namespace zova
