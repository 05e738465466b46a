// The little-bootstraps support calculator, the merged split tables and the
// precision test. Split counts and majority splits are ape's
// (tests/fixtures/mlanalysis/lbs/make_splits.R); the Robinson-Foulds
// distances between candidate trees are phangorn's (make_rf.R).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "mlanalysis/lbs_fixtures.h"
#include "mlanalysis/lbs_calculator.h"
#include "mlanalysis/lbs_partition_lists.h"
#include "mlanalysis/lbs_precision_test.h"
#include "trees/tree_compare.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

TStringList Taxa8() { return test::LbsTaxa8(); }

std::unique_ptr<TTreeList> ReadTrees(const std::string& Name) {
  auto L = std::make_unique<TTreeList>();
  const TStringList Names = Taxa8();
  EXPECT_TRUE(L->ImportFromNewick(test::LbsFixture(Name), &Names));
  return L;
}

// The split string of the branch above node v (last taxon on the 0 side).
std::string SplitOf(const TTreeData& T, int32_t v) {
  const int32_t n = T.NoOfOTUs();
  std::string s(static_cast<size_t>(n), '0');
  std::vector<int32_t> Stack{v};
  while (!Stack.empty()) {
    const int32_t x = Stack.back();
    Stack.pop_back();
    if (x < n) {
      s[static_cast<size_t>(x)] = '1';
    } else {
      Stack.push_back(T.GetNode(x - n).des1);
      Stack.push_back(T.GetNode(x - n).des2);
    }
  }
  if (s.back() == '1')
    for (char& c : s) c = c == '1' ? '0' : '1';
  return s;
}

// Split string -> counts per subsample.
std::map<std::string, std::vector<int32_t>> ApeCounts() {
  std::map<std::string, std::vector<int32_t>> m;
  std::istringstream In(test::LbsFixture("lbs_split_counts.txt"));
  std::string S;
  int32_t a, b, c;
  while (In >> S >> a >> b >> c) m[S] = {a, b, c};
  return m;
}

struct TFilled {
  std::mt19937 Random{7};
  std::unique_ptr<TTreeList> Trees = ReadTrees("lbs_trees.nwk");
  std::unique_ptr<TTreeList> Ref = ReadTrees("lbs_ref.nwk");
  TLittleBootstrapCalculator Calc{8, 3, 10, Random};
  TFilled() {
    for (int32_t i = 0; i < Trees->NoOfTrees(); ++i) Calc.AddReplicate(*Trees->Items(i), i / 10);
    Calc.Finalize(*Ref->Items(0));
  }
};

TEST(LbsCalculator, SubsampleCountsMedianAndMeanAgreeWithApe) {
  TFilled F;
  ASSERT_EQ(F.Trees->NoOfTrees(), 30);
  const TTreeData& Ref = *F.Ref->Items(0);
  const auto Ape = ApeCounts();
  ASSERT_EQ(Ape.size(), 5u);
  const TArrayOfExt Median = F.Calc.GetMedianBootstrapValues();
  const TArrayOfExt Avg = F.Calc.GetInternalNodeAvgBootstrapValues();
  int32_t Checked = 0;
  for (int32_t v = 8; v <= 13; ++v) {
    const std::string S = SplitOf(Ref, v);
    const auto It = Ape.find(S);
    if (It == Ape.end()) continue;  // the root's second branch is the same split
    ++Checked;
    std::vector<long double> c(It->second.begin(), It->second.end());
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(F.Calc.GetItem(s)->GetItem(v), c[static_cast<size_t>(s)]) << S;
    std::sort(c.begin(), c.end());
    EXPECT_DOUBLE_EQ(static_cast<double>(Median[static_cast<size_t>(v)]), static_cast<double>(c[1])) << S;
    EXPECT_NEAR(static_cast<double>(Avg[static_cast<size_t>(v - 8)]), static_cast<double>((c[0] + c[1] + c[2]) / 3),
                1e-12);
  }
  EXPECT_GE(Checked, 5);
  EXPECT_EQ(F.Calc.GetNumCompletedReplicates(), 30);
  EXPECT_FALSE(F.Calc.CanComputePartialResult());
}

TEST(LbsCalculator, SubsampleConsensusHoldsApesMajoritySplits) {
  TFilled F;
  std::set<std::pair<int, std::string>> Majority;
  std::istringstream In(test::LbsFixture("lbs_majority.txt"));
  int s;
  std::string S;
  while (In >> s >> S) Majority.insert({s, S});
  for (int32_t i = 0; i < 3; ++i) {
    auto Cons = F.Calc.GetConsensusTreeForSubsample(i);
    std::set<std::string> Mine;
    // Consensus supports sit at entry k for internal node n + k.
    for (int32_t k = 0; k < 6; ++k)
      if (Cons->GetStats(k) > 5.0) Mine.insert(SplitOf(*Cons, 8 + k));
    std::set<std::string> Want;
    for (const auto& [Sub, Split] : Majority)
      if (Sub == i + 1) Want.insert(Split);
    EXPECT_EQ(Mine, Want) << "subsample " << i + 1;
  }
}

// The distance that says whether a new consensus candidate differs from the
// last one: phangorn's RF.dist of each test tree to the reference and to the
// next tree.
TEST(LbsCalculator, CandidateTreeDistancesEqualPhangorns) {
  auto Ref = ReadTrees("lbs_ref.nwk");
  auto Trees = ReadTrees("lbs_trees.nwk");
  std::istringstream In(test::LbsFixture("lbs_rf.txt"));
  int32_t i = 0, ToRef = 0, ToNext = 0, Checked = 0;
  TRobinsonFouldsMetric Rf;
  while (In >> i >> ToRef >> ToNext) {
    const TTreeData& T = *Trees->Items(i - 1);
    EXPECT_EQ(Rf.Compute_RF_Distance(*Ref->Items(0), T), ToRef) << "tree " << i;
    if (i < Trees->NoOfTrees()) EXPECT_EQ(Rf.Compute_RF_Distance(T, *Trees->Items(i)), ToNext) << "tree " << i;
    ++Checked;
  }
  EXPECT_EQ(Checked, 30);
}

TEST(LbsCalculator, MedianCutoffLeavesOutLowCounts) {
  // CustomRound: halves up.
  EXPECT_EQ(LbsCustomRound(0.5), 1);
  EXPECT_EQ(LbsCustomRound(1.4), 1);
  EXPECT_EQ(LbsCustomRound(2.5), 3);
  std::mt19937 Random(1);
  auto Ref = ReadTrees("lbs_ref.nwk");
  auto Trees = ReadTrees("lbs_trees.nwk");
  // R = 25: cutoff 3. A split seen in one tree per subsample has median 0, mean 1.
  TLittleBootstrapCalculator Calc(8, 2, 25, Random);
  EXPECT_EQ(Calc.MedianCutoff(), 3);
  // Subsample 0 and 1 each get the reference once and an unrelated tree
  // otherwise, so the reference's splits get small counts.
  Calc.AddReplicate(*Ref->Items(0), 0);
  Calc.AddReplicate(*Ref->Items(0), 1);
  Calc.Finalize(*Ref->Items(0));
  const TArrayOfExt Median = Calc.GetInternalNodeMedianBootstrapValues();
  const TArrayOfExt Avg = Calc.GetInternalNodeAvgBootstrapValues();
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(Median[k], 0.0L);
    EXPECT_EQ(Avg[k], 1.0L);
  }
  EXPECT_THROW(Calc.AddReplicate(*Ref->Items(0), 2), EZovaError);
  try {
    Calc.AddReplicate(*Ref->Items(0), 2);
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(),
                 "Application error - index out of bounds. Accessing index 2 when there are only 2 elements");
  }
}

TEST(LbsCalculator, PartialResultKeepsCompleteSubsamplesInOrder) {
  std::mt19937 Random(1);
  auto Ref = ReadTrees("lbs_ref.nwk");
  for (const auto& [Counts, Can, Left] :
       {std::tuple{std::vector<int>{12, 9, 15, 10, 3, 20}, false, std::vector<int>{12, 15, 10, 20}},
        std::tuple{std::vector<int>{12, 9, 15, 10, 11, 20}, true, std::vector<int>{12, 15, 10, 11, 20}}}) {
    TLittleBootstrapCalculator Calc(8, 6, 10, Random);
    for (size_t s = 0; s < Counts.size(); ++s)
      for (int r = 0; r < Counts[s]; ++r) Calc.AddReplicate(*Ref->Items(0), static_cast<int32_t>(s));
    EXPECT_EQ(Calc.CanComputePartialResult(), Can);
    Calc.PrepareToComputePartialResult();
    ASSERT_EQ(Calc.NumSamples(), static_cast<int32_t>(Left.size()));
    for (size_t s = 0; s < Left.size(); ++s)
      EXPECT_EQ(Calc.GetItem(static_cast<int32_t>(s))->GetNumValidReps(), Left[s]);
  }
}

TEST(LbsCalculator, PrecisionFromAllRepsLeavesTheResultTreeAlone) {
  TFilled F;
  auto Result = F.Ref->Items(0)->Clone();
  Result->SetIsStats(true);
  for (int32_t v = 8; v < 14; ++v) Result->SetStats(v, 0.8);
  const TArrayOfExt P = F.Calc.ComputeBootstrapPrecisionFromAllReps(*Result, 20, false);
  ASSERT_EQ(P.size(), 6u);
  for (int32_t v = 8; v < 14; ++v) EXPECT_EQ(Result->GetStats(v), 0.8) << "the user's supports were overwritten";
  for (long double p : P) EXPECT_GE(p, 0.0L);
}

TEST(LbsCalculator, PrecisionFromSubsamplesIsTheSpreadAroundTheReference) {
  // Every replicate is the reference tree: every resample gives support 1,
  // so the precision against a reference of 1 is 0 and against 0.9 is 10.
  std::mt19937 Random(3);
  auto Ref = ReadTrees("lbs_ref.nwk");
  TLittleBootstrapCalculator Calc(8, 5, 10, Random);
  for (int32_t s = 0; s < 5; ++s)
    for (int r = 0; r < 10; ++r) Calc.AddReplicate(*Ref->Items(0), s);
  auto T = Ref->Items(0)->Clone();
  T->SetIsStats(true);
  for (int32_t v = 8; v < 14; ++v) T->SetStats(v, 1.0);
  for (long double p : Calc.ComputeBootstrapPrecisionFromSubsamples(*T, 10, false)) EXPECT_EQ(p, 0.0L);
  for (int32_t v = 8; v < 14; ++v) T->SetStats(v, 0.9);
  // sqrt(10 x 0.01 / 9) x 100
  const double Want = std::sqrt(10 * 0.01 / 9) * 100;
  TArrayOfExt P = Calc.ComputeBootstrapPrecisionFromSubsamples(*T, 10, true);
  // The root's second slot mirrors a tip-adjacent branch; every real split gives Want.
  int32_t Hits = 0;
  for (long double p : P)
    if (std::fabs(static_cast<double>(p) - Want) < 1e-9) ++Hits;
  EXPECT_GE(Hits, 5);
}

// The replicate count of a subsample is the split table's total frequency,
// a sum of fractions: 10 replicates of a 12-taxon tree sum to 9.999999...
// Truncated, every resample drew 9 trees and measured 9/10 against the 10/10
// of the result, so a branch every replicate holds got a precision of 10
// instead of 0 (and the run added replicates it did not need).
TEST(LbsCalculator, EveryReplicateCountsOnTreesWhoseSplitFractionsDoNotAddUpExactly) {
  std::mt19937 Random(5);
  TTreeList Trees;
  ASSERT_TRUE(Trees.ImportFromNewick("(((((((((((a,b),c),d),e),f),g),h),i),j),k),l);"));
  const TTreeData& Tree = *Trees.Items(0);
  TLittleBootstrapCalculator Calc(12, 5, 10, Random);
  for (int32_t s = 0; s < 5; ++s)
    for (int r = 0; r < 10; ++r) Calc.AddReplicate(Tree, s);
  EXPECT_EQ(Calc.GetItem(0)->GetNumValidReps(), 10.0);
  TPartitionList Drawn(12, 0, false, false);
  Calc.GetItem(0)->GetRandomSampleOfTrees(Drawn, 10);
  EXPECT_EQ(std::lround(Drawn.GetTotalFrequency()), 10);
  // The result as the thread makes it: the median counts over replicates.
  auto T = Tree.Clone();
  T->SetIsStats(true);
  Calc.Finalize(*T);
  const TArrayOfExt Median = Calc.GetMedianBootstrapValues();
  for (size_t v = 0; v < Median.size(); ++v) T->SetStats(static_cast<int32_t>(v), static_cast<double>(Median[v]) / 10);
  EXPECT_EQ(T->GetStats(12), 1.0);
  for (const bool Mean : {false, true})
    for (long double p : Calc.ComputeBootstrapPrecisionFromSubsamples(*T, 20, Mean)) EXPECT_EQ(p, 0.0L) << Mean;
}

TEST(LbsMergedSplits, MedianAndMeanOverSubsampleTables) {
  // A split in three of five tables with 10, 8, 6: median 6, mean 8. One
  // table stores it as its complement.
  std::vector<std::unique_ptr<TPartitionList>> Tables;
  const int Freqs[5] = {10, 8, 6, 0, 0};
  for (int t = 0; t < 5; ++t) {
    Tables.push_back(std::make_unique<TPartitionList>(6, 0, false, false));
    if (Freqs[t] == 0) continue;
    TPartition P;
    P.SetFromPartitionString(t == 1 ? "001111" : "110000");
    P.Freq = Freqs[t];
    Tables.back()->AddPartition(P);
  }
  TMedianPartitionList Median(6, 0, false);
  TMeanBclPartitionList Mean(6, 0, false, 10);
  for (auto& T : Tables) {
    Median.AddPartitionList(T.get());
    Mean.AddPartitionList(T.get());
  }
  EXPECT_EQ(Median.FindValue("110000"), 6.0);
  EXPECT_EQ(Median.FindValue("001111"), 6.0);
  EXPECT_DOUBLE_EQ(Mean.FindValue("110000"), 8.0);
  EXPECT_EQ(Mean.FindValue("101000"), 0.0);
  EXPECT_EQ(TMedianPartitionList::ReciprocalString("0110"), "1001");
  try {
    Median.FindValue("11x000");
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "invalid partition string");
  }
  TTreeData Cons(6, false, false, true);
  Mean.GetConsensus(Cons);
  ASSERT_EQ(Mean.NoOfPartitions(), 1);
  EXPECT_DOUBLE_EQ(Mean.GetPartition(0)->Freq, 8.0);
  std::set<std::string> Splits;
  for (int32_t v = 6; v <= 9; ++v) Splits.insert(SplitOf(Cons, v));
  EXPECT_TRUE(Splits.contains("110000")) << "the merged split is in the consensus";
  // A second consensus reuses the merged values.
  Mean.GetConsensus(Cons);
  EXPECT_EQ(Mean.NoOfPartitions(), 1);
}

TEST(LbsPrecisionTest, AverageAndFixedTargets) {
  const TArrayOfExt Bcls{99, 97, 80, 40}, Prec{3, 6, 9, 30};
  TLbsPrecisionTest T(Bcls, Prec, 5);
  long double Mean = 0, Sd = -1;
  int32_t N = 0, Failed = 0;
  EXPECT_TRUE(T.AvgPrecisionMeetsTarget(Mean, Sd, N));
  EXPECT_EQ(N, 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(Mean), 4.5);
  EXPECT_NEAR(static_cast<double>(Sd), std::sqrt(4.5), 1e-12);
  EXPECT_FALSE(T.AllPrecisionMeetsFixedTargets(Mean, Sd, N, Failed));
  EXPECT_EQ(Failed, 1);
  struct Case {
    long double Bcl, Prec;
    bool Met;
  };
  for (const Case& c : {Case{95, 5, true}, Case{95, 5.01L, false}, Case{94.99L, 10, true}, Case{60, 10, true},
                        Case{60, 10.01L, false}, Case{49.9L, 99, true}}) {
    const TArrayOfExt b{c.Bcl}, p{c.Prec};
    TLbsPrecisionTest One(b, p, 5);
    long double m = 0, sd = -1;
    int32_t n = 0, f = 0;
    EXPECT_EQ(One.AllPrecisionMeetsFixedTargets(m, sd, n, f), c.Met) << static_cast<double>(c.Bcl);
    EXPECT_EQ(sd, -1.0L) << "one value: the deviation is left alone";
    EXPECT_EQ(n, c.Bcl >= 95 ? 1 : 0);
  }
}

}  // namespace
}  // namespace zova
