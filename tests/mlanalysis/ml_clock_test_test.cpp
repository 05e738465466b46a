// The molecular clock test: the likelihood-ratio statistic and its p-value
// against R's pchisq, and on woodmouse (HKY+G4) the fits without and with
// the clock beside phangorn's optim.pml on the same topology
// (make_clock_test_fixture.R).

#include "mlanalysis/ml_clock_test_thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "analysis/analysis_info.h"
#include "common/errors.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

TEST(MLClockTest, StatisticDegreesOfFreedomAndPValue) {
  // pchisq(10, 13, lower.tail = FALSE) in R.
  const TClockTestResult R = ClockLikelihoodRatioTest(-100, -105, 15);
  EXPECT_EQ(R.DegreesOfFreedom, 13);
  EXPECT_DOUBLE_EQ(R.Statistic, 5);
  EXPECT_NEAR(R.PValue, 6.939343679807e-01, 1e-7);  // the shared series stops near 3e-7 relative
  // A clock fit better by rounding only is no difference.
  const TClockTestResult Tie = ClockLikelihoodRatioTest(-100, -99.995, 15);
  EXPECT_EQ(Tie.Statistic, 0);
  EXPECT_EQ(Tie.PValue, 1);
  // Better by more is an error, not a silent 0 (it was up to 3 % of lnL).
  try {
    ClockLikelihoodRatioTest(-100, -99, 15);
    ADD_FAILURE();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "Calculation error: Test statistic cannot be negative (was -1.000)");
  }
}

// The statistic the caption gives is the one the p-value belongs to: with
// lnL -1234.000 free and -1242.248 with the clock over 9 taxa (7 degrees
// of freedom), 2 x 8.248 = 16.496, whose chi-square tail with 7 degrees of
// freedom is, by its closed form for odd degrees,
//   erfc(sqrt(x/2)) + sqrt(2x/pi) e^(-x/2) (1 + x/3 + x^2/15) = 2.09517e-02
// (8.248 itself would give 0.311).
TEST(MLClockTest, TheStatisticShownIsTheOneThePValueBelongsTo) {
  TAnalysisInfo info;
  info.LogLikelihoodWithoutClock = "-1234.000";
  info.LogLikelihoodWithClock = "-1242.248";
  EXPECT_EQ(ClockTestStatisticText(info), "16.496");
  const TClockTestResult R = ClockLikelihoodRatioTest(-1234.000, -1242.248, 9);
  EXPECT_EQ(R.DegreesOfFreedom, 7);
  const double x = 16.496;
  const double byHand = std::erfc(std::sqrt(x / 2)) +
                        std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2) * (1 + x / 3 + x * x / 15);
  EXPECT_NEAR(byHand, 2.09517e-02, 1e-7);
  EXPECT_NEAR(R.PValue, byHand, 1e-7);
  info.LogLikelihoodWithClock = "n/a";
  EXPECT_THROW(ClockTestStatisticText(info), EConvertError);
}

TEST(MLClockTest, WoodmouseFitsReachPhangorns) {
  std::ifstream In(test::TreeFixturePath("woodmouse_clock_test.txt"));
  double LnL0 = 0, LnL1 = 0, P = 0;
  int32_t Df = 0;
  In >> LnL0 >> LnL1 >> Df >> P;
  ASSERT_LT(LnL0, 0);
  const test::TAlignment a = test::ReadFasta("woodmouse.fasta");
  auto Tree = test::ReadTree("woodmouse_clock.nwk", a.Names);
  auto Analyzer = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(a.Seqs), Tree->Clone(),
                                                    std::make_unique<THKYModel>(0.0L, false, 4));
  Analyzer->SetNoOfThreadsToUse(1);
  Analyzer->RootOptimizedTree = true;  // the given root is the clock's
  Analyzer->Initialize();
  Analyzer->Optimize();
  const double Free = static_cast<double>(Analyzer->GetLogLikelihood());
  EXPECT_GE(Free, LnL0 - 0.01);
  Analyzer->FIsGlobalClock = true;
  TTreeData Clock(a.Seqs.Count(), true, true, false);
  Analyzer->GetTreeData(Clock);
  Analyzer->MakeClockTree(Clock, 20, a.Names);
  const double WithClock = static_cast<double>(Analyzer->GetLogLikelihood());
  EXPECT_GE(WithClock, LnL1 - 0.01);
  const TClockTestResult R = ClockLikelihoodRatioTest(Free, WithClock, a.Seqs.Count());
  EXPECT_EQ(R.DegreesOfFreedom, Df);
  // The statistic is phangorn's within what the two optimisers leave.
  EXPECT_NEAR(R.Statistic, LnL0 - LnL1, 0.2);
  EXPECT_GT(R.PValue, 0.05);
  // A saved analysis reopens with its clock tree's times.
  std::ostringstream Saved;
  Analyzer->WriteToFile(Saved);
  TMLTreeAnalyzer Reopened(nullptr, nullptr, nullptr);
  std::istringstream In2(Saved.str());
  ASSERT_TRUE(Reopened.ReadFromFile(In2, 1210, true, {}));
  const std::vector<long double> Times = Analyzer->GetVelocronTimes(), Again = Reopened.GetVelocronTimes();
  ASSERT_EQ(Again.size(), Times.size());
  for (size_t i = 0; i < Times.size(); ++i) EXPECT_EQ(Again[i], Times[i]) << i;
  EXPECT_FALSE(Times.empty());
  // Back to the tree without the clock: its likelihood again.
  Analyzer->MakeNonClockTree();
  EXPECT_NEAR(static_cast<double>(Analyzer->GetLogLikelihood()), Free, 1e-6);
}

}  // namespace
}  // namespace zova
