// The subsample size, average support and settling rules of little
// bootstraps; the published method's numbers (subsample factors,
// binomial precision) and the precision shrinking as subsamples grow.
#include "mlanalysis/lbs_rules.h"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "common/stat_functions.h"
#include "mlanalysis/lbs_calculator.h"
#include "trees/tree_list.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

TStringList Names(int32_t n) {
  TStringList l;
  for (int32_t i = 0; i < n; ++i) l.Add("s" + std::to_string(i + 1));
  return l;
}

TEST(LbsSubsampleSize, FactorsOfThePublishedMethod) {
  struct TCase {
    int32_t Patterns;
    bool Amino;
    double Percent;
    bool Full;
  };
  for (const TCase& c : {TCase{20000, false, 30.01, false}, TCase{10300, false, 59.96, false},
                         TCase{10000, false, 100.0, true}, TCase{10000, true, 30.92, false}}) {
    const TIntArray Coverage(4, c.Patterns);
    const TLbsSubsampleSize S = ChooseLbsSubsampleSize(c.Patterns, 50000, c.Amino, Names(4), Coverage, false);
    EXPECT_NEAR(S.Percent, c.Percent, 0.005) << c.Patterns;
    EXPECT_EQ(S.FullData, c.Full) << c.Patterns;
    EXPECT_TRUE(S.CoverageHeader.empty());
    EXPECT_EQ(S.Log[S.Log.Count() - (c.Full ? 2 : 1)], fmt::format("Using ~{:.2f}% patterns per sample", S.Percent));
  }
  const TLbsSubsampleSize Full = ChooseLbsSubsampleSize(10000, 50000, false, Names(4), TIntArray(4, 10000), false);
  EXPECT_EQ(Full.Log[Full.Log.Count() - 1], "The full data will be analyzed with only 1 subsample");
}

TEST(LbsSubsampleSize, TheSparsestSequenceDecides) {
  // The second and fourth sequences cover 20,000 of 40,000 patterns: the
  // first of them is named and the size is that of 20,000 patterns.
  const TIntArray Coverage{40000, 20000, 40000, 20000};
  const TLbsSubsampleSize S = ChooseLbsSubsampleSize(40000, 90000, false, Names(4), Coverage, false);
  EXPECT_NEAR(S.Percent, 30.01, 0.005);
  EXPECT_EQ(S.CoverageHeader,
            "Subsample size was determined using the site pattern coverage for sequence #2 (s2) because it has "
            "minimum coverage (20,000/40,000 = 50.00%)");
  EXPECT_EQ(S.Log[0], "\"s2\" has valid data at 20,000 sites patterns");
  // A user-tree kind at 50 % or more runs the full data once.
  const TLbsSubsampleSize U = ChooseLbsSubsampleSize(10300, 20000, false, Names(4), TIntArray(4, 10300), true);
  EXPECT_EQ(U.Percent, 100.0);
  EXPECT_EQ(U.Log[1], "Too few unique patterns in the data to run iteratively");
}

TEST(LbsRules, AverageSupportSettlingAndBinomialPrecision) {
  // Internal nodes 4 and 5 of a four-taxon tree with counts 10 and 5 of 10.
  const TLbsAvgBcl A = ComputeLbsAvgBcl({0, 0, 0, 0, 10, 5}, 4, 10);
  EXPECT_DOUBLE_EQ(A.AvgBcl, 75.0);
  EXPECT_DOUBLE_EQ(A.PercentBcl95, 50.0);
  EXPECT_EQ(TargetSupportThreshold(95), 0.5);
  EXPECT_EQ(TargetSupportThreshold(94.9), 1.0);
  EXPECT_EQ(TargetSupportThreshold(80), 1.5);
  EXPECT_EQ(TargetSupportThreshold(79.9), 2.0);
  std::string Line;
  EXPECT_FALSE(LbsBclStabilized({90, 91}, Line));
  EXPECT_TRUE(Line.empty());
  EXPECT_TRUE(LbsBclStabilized({90.5, 91.2, 91.0}, Line));
  EXPECT_EQ(Line, "avg BCL (91.00% +- 1.0) has stabilized");
  EXPECT_FALSE(LbsBclStabilized({88.0, 91.2, 91.0}, Line));
  EXPECT_EQ(Line, "avg BCL (91.00% +- 1.0) has NOT stabilized");
  // 50 replicates, BCL 90: sqrt(90 x 10 / 50).
  EXPECT_NEAR(ExpectedBCLPrecision(90, 50), 4.243, 0.0005);
}

// A split found in 20 of ape's 30 trees: resampled in subsamples of more
// replicates its support is known more precisely.
TEST(LbsRules, PrecisionShrinksAsSubsamplesGrow) {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/lbs/lbs_trees.nwk");
  std::stringstream Text;
  Text << In.rdbuf();
  TStringList Taxa;
  for (int i = 1; i <= 8; ++i) Taxa.Add("t" + std::to_string(i));
  TTreeList Trees;
  ASSERT_TRUE(Trees.ImportFromNewick(Text.str(), &Taxa));
  std::ifstream RefIn(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/lbs/lbs_ref.nwk");
  std::stringstream RefText;
  RefText << RefIn.rdbuf();
  TTreeList Ref;
  ASSERT_TRUE(Ref.ImportFromNewick(RefText.str(), &Taxa));
  auto MeanPrecision = [&](int32_t R) {
    std::mt19937 Random(17);
    TLittleBootstrapCalculator Calc(8, 5, R, Random);
    std::uniform_int_distribution<int32_t> Pick(0, Trees.NoOfTrees() - 1);
    for (int32_t s = 0; s < 5; ++s)
      for (int32_t r = 0; r < R; ++r) Calc.AddReplicate(*Trees.Items(Pick(Random)), s);
    auto T = Ref.Items(0)->Clone();
    T->SetIsStats(true);
    Calc.Finalize(*T);
    const TArrayOfExt Median = Calc.GetMedianBootstrapValues();
    for (int32_t v = 8; v < 14; ++v) T->SetStats(v, static_cast<double>(Median[static_cast<size_t>(v)]) / R);
    const TArrayOfExt P = Calc.ComputeBootstrapPrecisionFromSubsamples(*T, 100, true);
    long double Sum = 0;
    for (long double p : P) Sum += p;
    return static_cast<double>(Sum / P.size());
  };
  const double Small = MeanPrecision(5), Large = MeanPrecision(40);
  EXPECT_GT(Small, 0.0);
  EXPECT_LT(Large, Small * 0.6) << Small << " " << Large;
}

}  // namespace
}  // namespace zova
