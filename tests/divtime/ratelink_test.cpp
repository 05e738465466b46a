// The Ratelink rate-correlation test: rank correlations and the score
// against R (cor(method = "spearman") and the logistic formula, kept in
// ratelink_lists.txt by make_ratelink_fixture.R), ties, categories and
// texts, and the engine's runs of the test.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/errors.h"
#include "divtime/correlation_test.h"
#include "divtime_test_support.h"

namespace zova {
namespace {

using namespace divtime_test;

struct TRLists {
  std::vector<TRatelinkDataList> Lists;
  std::vector<double> Rhos;
  double Score = 0;
};

TRLists ReadRLists() {
  TRLists Out;
  std::istringstream S(ReadFixture("ratelink_lists.txt"));
  std::string Word;
  while (S >> Word) {
    if (Word == "score") {
      S >> Out.Score;
      continue;
    }
    int32_t n = 0;
    double Rho = 0;
    S >> n >> Rho;
    Out.Rhos.push_back(Rho);
    TRatelinkDataList L;
    for (int32_t i = 0; i < n; ++i) {
      long double a = 0, d = 0;
      S >> a >> d;
      L.Add(a, d);
    }
    Out.Lists.push_back(std::move(L));
  }
  return Out;
}

TEST(RatelinkTest, RhosAndScoreEqualR) {
  TRLists R = ReadRLists();
  ASSERT_EQ(R.Lists.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    TRatelinkDataList Copy = R.Lists[k];
    EXPECT_NEAR(static_cast<double>(Copy.ComputeRho()), R.Rhos[k], 1e-12) << k;
  }
  TCorrelationTest T(R.Lists[0], R.Lists[1], R.Lists[2], R.Lists[3]);
  EXPECT_TRUE(T.Compute());
  EXPECT_NEAR(static_cast<double>(T.Score), R.Score, 1e-12);
  EXPECT_EQ(T.PValue, TPvalueCategory::pv_gt_05);
}

TEST(RatelinkTest, TiesZerosAndConstantLists) {
  // Ancestor rates 1, 1, 2 take ranks 1.5, 1.5, 3; rates 5e-8 apart tie,
  // 2e-7 apart do not.
  struct TCase {
    std::vector<std::pair<long double, long double>> Pairs;
    std::vector<long double> AncestorRanks;  // in ascending ancestor order
  };
  const std::vector<TCase> Cases{
      {{{1, 3}, {2, 1}, {1, 2}}, {1.5, 1.5, 3}},
      {{{1, 1}, {1 + 5e-8L, 2}, {3, 3}}, {1.5, 1.5, 3}},
      {{{1, 1}, {1 + 2e-7L, 2}, {3, 3}}, {1, 2, 3}},
  };
  for (const TCase& c : Cases) {
    TRatelinkDataList L;
    for (const auto& [a, d] : c.Pairs) L.Add(a, d);
    L.ComputeRho();
    std::vector<std::pair<long double, long double>> ByAncestor;
    for (int32_t i = 0; i < L.Count(); ++i) ByAncestor.emplace_back(L[i].AncestorRate, L[i].AncestorRateRank);
    std::sort(ByAncestor.begin(), ByAncestor.end());
    for (size_t i = 0; i < ByAncestor.size(); ++i)
      EXPECT_DOUBLE_EQ(static_cast<double>(ByAncestor[i].second), static_cast<double>(c.AncestorRanks[i])) << i;
  }
  // A rate of 0 (or within 1e-11 of it) says nothing: the pair is skipped.
  TRatelinkDataList Zero;
  EXPECT_FALSE(Zero.Add(0, 1));
  EXPECT_FALSE(Zero.Add(1, 5e-12L));
  EXPECT_EQ(Zero.Count(), 0);
  EXPECT_EQ(Zero.ComputeRho(), 0);
  // Equal ancestor rates: no spread, rho 0.
  TRatelinkDataList Flat;
  for (int i = 1; i <= 4; ++i) Flat.Add(2, i);
  EXPECT_EQ(Flat.ComputeRho(), 0);
  // Without a parent-child correlation the decays stay 0 and Compute says
  // so, yet the score is still made from the other terms.
  TRLists R = ReadRLists();
  TCorrelationTest NoDirect(R.Lists[0], TRatelinkDataList(), R.Lists[2], R.Lists[3]);
  EXPECT_FALSE(NoDirect.Compute());
  EXPECT_EQ(NoDirect.DecaySecond, 0);
  EXPECT_EQ(NoDirect.DecayThird, 0);
  EXPECT_GT(NoDirect.Score, 0);
}

TEST(RatelinkTest, CategoriesCaptionsAndSummary) {
  TCorrelationTest T{TRatelinkDataList(), TRatelinkDataList(), TRatelinkDataList(), TRatelinkDataList()};
  const std::string Opening =
      "The null hypothesis of independently varying rates among lineages in the provided phylogeny ";
  struct TCase {
    TPvalueCategory Category;
    std::string Plain, Caption;
  };
  const std::vector<TCase> Cases{
      {TPvalueCategory::pv_lt_001, "p-value < 0.001", Opening + "was rejected (p-value &lt; 0.001)"},
      {TPvalueCategory::pv_lt_01, "p-value < 0.01", Opening + "was rejected (p-value &lt; 0.01)"},
      {TPvalueCategory::pv_lt_05, "p-value < 0.05", Opening + "was rejected (p-value &lt; 0.05)"},
      {TPvalueCategory::pv_gt_05, "p-value > 0.05", Opening + " was not rejected (p-value &gt; 0.05)"},
      {TPvalueCategory::pv_unknown, "unknown", "The rate correlation test did not return a valid result."},
  };
  for (const TCase& c : Cases) {
    T.PValue = c.Category;
    EXPECT_EQ(T.GetPValueString(), c.Plain);
    EXPECT_EQ(T.GetCaptionString(), c.Caption);
  }
  T.Score = NAN;
  T.PValue = TPvalueCategory::pv_unknown;
  auto S = T.Summary();
  ASSERT_EQ(S->Count(), 4);
  EXPECT_EQ(S->Get(0), "score   :  NAN");
  EXPECT_EQ(S->Get(1), "p-value :  unknown");
}

TEST(RatelinkTest, TheEngineRunsTheTestOnItsLastTree) {
  TVelocronComputer Fresh;
  try {
    Fresh.AutomaticCorrelationTest(20);
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Application Error: Ratelink tree not initialized");
  }
  TLoadedTree T = LoadTree(ReadFixture("rates_40.nwk"));
  TVelocronComputer E;
  auto Direct = E.CorrelationTest(*T.Tree, true, 20);
  ASSERT_TRUE(Direct);
  // Rhos of the engine's own lists, as R would compute them.
  TRatelinkDataList Sisters = E.GetSiblingRates();
  EXPECT_EQ(Direct->RhoSibling, Sisters.ComputeRho());
  EXPECT_GE(Direct->Score, 0);
  EXPECT_LE(Direct->Score, 1);
  // The test after a run repeats the same numbers on the kept tree.
  auto Automatic = E.AutomaticCorrelationTest(20);
  EXPECT_NEAR(static_cast<double>(Automatic->Score), static_cast<double>(Direct->Score), 1e-12);
  EXPECT_NEAR(static_cast<double>(Automatic->RhoDirect), static_cast<double>(Direct->RhoDirect), 1e-12);
}

}  // namespace
}  // namespace zova
