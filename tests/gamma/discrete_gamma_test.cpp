// The percentile table, its interpolation, category rates and the shape fit,
// checked against phangorn::discrete.gamma (fixture made once by
// tests/fixtures/gamma/make_rates.R) and against closed forms.

#include "gamma/discrete_gamma.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "gamma/gamma_rate_table.h"

namespace zova {
namespace {

// Rates computed by the library are compared with rows of a fixture file, with closed forms and
// with values known beforehand. Fixture() parses the file on first use and the tests share the
// resulting read-only list. The checks build on one another: first the table's grid and columns,
// then the interpolation between columns, then the category rates made from the interpolated bins,
// and last the fit that turns rates back into a shape. Tests that skip fixture rows by grid
// position also count the rows they use, so an absent or short file fails there instead of passing
// with nothing compared.
struct TRateCase {
  double Point;  // grid position j (x.5 between nodes)
  long double Shape;
  int32_t k;
  std::vector<long double> Rates;
};

// The list is a function-local static, so the file is read once and the returned reference stays
// valid for the whole run. A file that cannot be opened raises no error here and gives an empty
// list.
const std::vector<TRateCase>& Fixture() {
  static const std::vector<TRateCase> Cases = [] {
    std::vector<TRateCase> c;
    std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/gamma/discrete_gamma_rates.tsv");
    std::string Line;
    while (std::getline(In, Line)) {
      std::istringstream s(Line);
      TRateCase r;
      s >> r.Point >> r.Shape >> r.k;
      long double v;
      while (s >> v) r.Rates.push_back(v);
      // A row is kept when the number of rates read equals its k, so a truncated row is dropped
      // whole. The row counts expected by the tests then reveal the loss.
      if (static_cast<int32_t>(r.Rates.size()) == r.k) c.push_back(std::move(r));
    }
    return c;
  }();
  return Cases;
}

// Eight steps double the shape: j = 0 gives 0.04, j = 8 gives 0.08, j = 37 about 0.987 and j = 99
// about 212.47.
long double GridShape(int32_t j) { return 0.04L * std::pow(2.0L, j / 8.0L); }

TEST(GammaRateTable, GridIsLogarithmicFromPoint04) {
  const auto& X = GammaRateTable().GammaX;
  EXPECT_NEAR(static_cast<double>(X[0]), -3.2188758248682006, 1e-15);
  EXPECT_NEAR(static_cast<double>(X[99]), 5.3588205, 1e-7);
  EXPECT_NEAR(static_cast<double>(X[99] - X[0]), 99 * std::log(2.0) / 8, 1e-14);
  // Exact equality matters: it puts the interpolation at the very start of segment 0, where the
  // test of the grid columns expects column 0 back bit for bit.
  EXPECT_EQ(std::log(0.04L), X[0]);  // a shape of 0.04 sits exactly on node 0
  EXPECT_NEAR(std::exp(static_cast<double>(X[37])), 0.98701, 1e-5);
  EXPECT_NEAR(std::exp(static_cast<double>(X[99])), 212.474, 1e-3);
}

TEST(GammaRateTable, ColumnsAverageOneAndRiseStrictly) {
  const auto& Y = GammaRateTable().GammaY;
  for (int32_t j = 0; j < GammaGridSize; ++j) {
    long double Sum = 0.0L;
    for (int32_t k = 0; k < GammaNoOfBins; ++k) {
      Sum += Y[k][j];
      if (k > 0) {
        EXPECT_GT(Y[k][j], Y[k - 1][j]) << "bin " << k << " shape " << j;
      }
    }
    // A bin holds one hundredth of the probability and the distribution has mean 1, so the hundred
    // bin means add up to 100 at any shape.
    EXPECT_NEAR(static_cast<double>(Sum), 100.0, 1e-12) << "shape " << j;
  }
}

TEST(GammaRateTable, TellingValues) {
  const auto& Y = GammaRateTable().GammaY;
  EXPECT_NEAR(static_cast<double>(Y[0][99]), 0.83, 0.005);
  EXPECT_NEAR(static_cast<double>(Y[49][99]), 0.9976, 0.00005);
  EXPECT_NEAR(static_cast<double>(Y[50][99]), 0.9993, 0.00005);
  EXPECT_NEAR(static_cast<double>(Y[99][99]), 1.19, 0.005);
  EXPECT_NEAR(static_cast<double>(Y[0][37]), 0.0047, 0.00005);
  EXPECT_NEAR(static_cast<double>(Y[49][37]), 0.680, 0.0005);
  EXPECT_NEAR(static_cast<double>(Y[99][37]), 5.6, 0.05);
  // At the lowest shape the top bin alone carries about 40 of the column's total of 100.
  EXPECT_NEAR(static_cast<double>(Y[99][0]), 40.0, 1.0);
  // The smallest entry of the table is bin 0 at shape 0.04, of order 1e-50.
  long double Smallest = Y[0][0];
  for (int32_t k = 0; k < GammaNoOfBins; ++k)
    for (int32_t j = 0; j < GammaGridSize; ++j) Smallest = std::min(Smallest, Y[k][j]);
  EXPECT_EQ(Smallest, Y[0][0]);
  EXPECT_GT(Y[0][0], 1e-51L);
  EXPECT_LT(Y[0][0], 1e-49L);
}

// In the lowest tail the inverse has a closed form: P(a, z) ~ z^a / Gamma(a + 1)
// for small z, so z_1 = (0.01 Gamma(a + 1))^(1/a) and bin 0 is
// 100 z_1^(a+1) / Gamma(a + 2), to relative order z_1.
TEST(GammaRateTable, LowestBinsMatchTheTailExpansion) {
  const auto& Y = GammaRateTable().GammaY;
  // These nodes cover shapes 0.04 to 0.08, where z_1 is at most about 1e-25, so the neglected term
  // lies far below the tolerance.
  for (int32_t j = 0; j <= 8; ++j) {
    const long double a = GridShape(j);
    // Working in logarithms keeps the tiny numbers manageable: at a = 0.04 the value is about
    // -115.7, that is z_1 near 6e-51.
    const long double LnZ1 = (std::log(0.01L) + std::lgamma(a + 1.0L)) / a;
    const long double Bin0 = 100.0L * std::exp((a + 1.0L) * LnZ1 - std::lgamma(a + 2.0L));
    EXPECT_NEAR(static_cast<double>(Y[0][j] / Bin0), 1.0, 1e-9) << "shape " << static_cast<double>(a);
  }
}

// The bin means are the categories of k = 100: the whole table against phangorn.
TEST(GammaRateTable, EqualsPhangornBinMeans) {
  const auto& Y = GammaRateTable().GammaY;
  int32_t Checked = 0;
  for (const TRateCase& c : Fixture()) {
    if (c.k != 100) continue;
    const int32_t j = static_cast<int32_t>(c.Point);
    for (int32_t k = 0; k < 100; ++k) {
      const long double Want = c.Rates[k];
      // The tolerance is absolute for rates up to 1 and relative above, so the large top bins are
      // not held to more digits than the small ones.
      EXPECT_NEAR(static_cast<double>(Y[k][j]), static_cast<double>(Want), 1e-10 * std::max(1.0L, Want))
          << "bin " << k << " shape " << j;
      // An absolute tolerance of 1e-10 would accept zero for an entry of order 1e-50, so small
      // entries must also match as a ratio.
      if (Want < 1e-3L) {
        EXPECT_NEAR(static_cast<double>(Y[k][j] / Want), 1.0, 1e-8);
      }
    }
    ++Checked;
  }
  EXPECT_EQ(Checked, 100);
}

TEST(GammaRateTable, InterpolationHitsTheGridColumns) {
  const auto& T = GammaRateTable();
  TGammaBinRates Bins;
  InterpolateBinRates(0.04L, Bins);
  for (int32_t k = 0; k < 100; ++k) EXPECT_EQ(Bins[k], T.GammaY[k][0]);  // segment 0, t = 0
  // These shapes go through exp and back through a logarithm, which may miss the node by a
  // rounding error, hence a tolerance in place of equality. Nodes 98 and 99 cover both ends of the
  // last segment.
  for (int32_t j : {1, 8, 37, 60, 98, 99}) {
    InterpolateBinRates(std::exp(T.GammaX[j]), Bins);
    for (int32_t k = 0; k < 100; ++k)
      EXPECT_NEAR(static_cast<double>(Bins[k]), static_cast<double>(T.GammaY[k][j]),
                  1e-15 * std::max(1.0, static_cast<double>(T.GammaY[k][j])))
          << "bin " << k << " shape " << j;
  }
}

TEST(GammaRateTable, InterpolatedBinsAverageOneBetweenNodes) {
  TGammaBinRates Bins;
  // Interpolation that gives the columns the same weights in all bins, with weights adding up to
  // 1, keeps the column total of 100. A drift here would point to bins being treated differently.
  for (long double Shape : {0.041L, 0.0777L, 0.3L, 1.234L, 7.5L, 63.0L, 199.9L}) {
    InterpolateBinRates(Shape, Bins);
    long double Sum = 0.0L;
    for (long double b : Bins) Sum += b;
    EXPECT_NEAR(static_cast<double>(Sum), 100.0, 1e-11) << static_cast<double>(Shape);
  }
}

// Shapes beyond the grid hold the nearest end instead of wrapping around to
// the other end of the grid.
TEST(GammaRateTable, ShapesBeyondTheGridTakeTheNearestEnd) {
  const auto& T = GammaRateTable();
  struct Case {
    long double Shape;
    int32_t Column;
  };
  const long double Inf = std::numeric_limits<long double>::infinity();
  const long double NaN = std::numeric_limits<long double>::quiet_NaN();
  // The grid ends at 0.04 and about 212.47, so 250 takes column 99 and 0.03996, just below the
  // first node, takes column 0. Zero, negative numbers and NaN have no usable logarithm and are
  // pinned to column 0 as well.
  for (const Case& c : {Case{250.0L, 99}, Case{1e30L, 99}, Case{Inf, 99}, Case{0.03L, 0}, Case{0.03996L, 0},
                        Case{1e-30L, 0}, Case{0.0L, 0}, Case{-1.0L, 0}, Case{NaN, 0}}) {
    TGammaBinRates Bins;
    InterpolateBinRates(c.Shape, Bins);
    for (int32_t k = 0; k < 100; ++k)
      ASSERT_NEAR(static_cast<double>(Bins[k]), static_cast<double>(T.GammaY[k][c.Column]),
                  1e-14 * std::max(1.0, static_cast<double>(T.GammaY[k][c.Column])))
          << "shape " << static_cast<double>(c.Shape) << " bin " << k;
  }
}

TEST(DiscreteGammaRates, EqualExactCategoryMeansAtGridShapes) {
  int32_t Checked = 0;
  for (const TRateCase& c : Fixture()) {
    // Whole positions are grid nodes, where no spline error enters, so the tolerance can be as
    // tight as 1e-8. The halfway rows belong to the next test.
    if (c.Point != std::floor(c.Point)) continue;
    std::vector<long double> Rates(c.k);
    GenerateDiscreteGammaRates(c.Shape, c.k, Rates);
    for (int32_t j = 0; j < c.k; ++j)
      EXPECT_NEAR(static_cast<double>(Rates[j]), static_cast<double>(c.Rates[j]), 1e-8 * std::max(1.0L, c.Rates[j]))
          << "shape " << static_cast<double>(c.Shape) << " k " << c.k << " category " << j;
    ++Checked;
  }
  // One hundred nodes with nine category counts per node.
  EXPECT_EQ(Checked, 100 * 9);
}

// Between grid nodes the spline stands in for the exact integral. Its error
// against the exact category means halfway between the nodes (the worst
// place), for k = 1 .. 50: below shape 0.1 up to 2e-3 absolute (where the
// rates of the lowest categories change by orders of magnitude between
// nodes); from 0.1 on below 2e-5 absolute and 1.5e-5 relative.
TEST(DiscreteGammaRates, SplineErrorBetweenGridShapes) {
  long double AbsLow = 0.0L, AbsHigh = 0.0L, RelHigh = 0.0L;
  int32_t Points = 0;
  for (const TRateCase& c : Fixture()) {
    if (c.Point == std::floor(c.Point)) continue;
    ++Points;
    std::vector<long double> Rates(c.k);
    GenerateDiscreteGammaRates(c.Shape, c.k, Rates);
    for (int32_t j = 0; j < c.k; ++j) {
      const long double Err = std::fabs(Rates[j] - c.Rates[j]);
      // Halfway positions 0.5 to 10.5 fall below 0.1, the last at a shape of about 0.0993.
      if (c.Shape < 0.1L) {
        AbsLow = std::max(AbsLow, Err);
      } else {
        AbsHigh = std::max(AbsHigh, Err);
        // Rates of 0.01 or less are left out, since dividing by a value near zero would let a
        // harmless absolute error dominate the relative maximum.
        if (c.Rates[j] > 1e-2L) RelHigh = std::max(RelHigh, Err / c.Rates[j]);
      }
    }
  }
  std::printf("spline error halfway between grid shapes: below 0.1 %.3g abs; from 0.1 %.3g abs, %.3g rel\n",
              static_cast<double>(AbsLow), static_cast<double>(AbsHigh), static_cast<double>(RelHigh));
  // There are 99 gaps between the 100 nodes, with eight category counts in each; k = 100 is
  // compared at the nodes alone.
  EXPECT_EQ(Points, 99 * 8);
  EXPECT_LT(AbsLow, 2.5e-3L);
  EXPECT_LT(AbsHigh, 2.5e-5L);
  EXPECT_LT(RelHigh, 2e-5L);
}

TEST(DiscreteGammaRates, TellingValuesAndSplitBins) {
  const auto& T = GammaRateTable();
  std::vector<long double> r(4);
  // Four categories take 25 whole bins each, so no bin is split here. The expected rates add up to
  // 4 within rounding, which is a mean of 1.
  GenerateDiscreteGammaRates(std::exp(T.GammaX[37]), 4, r);
  EXPECT_NEAR(static_cast<double>(r[0]), 0.1344, 5e-5);
  EXPECT_NEAR(static_cast<double>(r[1]), 0.4728, 5e-5);
  EXPECT_NEAR(static_cast<double>(r[2]), 0.998, 5e-4);
  EXPECT_NEAR(static_cast<double>(r[3]), 2.395, 5e-4);
  GenerateDiscreteGammaRates(std::exp(T.GammaX[99]), 4, r);
  EXPECT_NEAR(static_cast<double>(r[0]), 0.9142, 5e-5);
  EXPECT_NEAR(static_cast<double>(r[3]), 1.0885, 5e-5);

  // n = 3 splits bin 33 between categories 0 and 1 as (1/3 - 0.33) : (0.34 - 1/3).
  const long double Shape = 0.7L;
  TGammaBinRates Bins;
  InterpolateBinRates(Shape, Bins);
  long double Want0 = 0.0L, Want1 = 0.0L;
  for (int32_t k = 0; k < 33; ++k) Want0 += Bins[k] / 100.0L;
  Want0 += (1.0L / 3.0L - 0.33L) * Bins[33];
  Want1 += (0.34L - 1.0L / 3.0L) * Bins[33];
  for (int32_t k = 34; k < 66; ++k) Want1 += Bins[k] / 100.0L;
  // Category 1 gets 0.00667 of probability from bin 33, 0.32 from bins 34 to 65 and 0.00667 from
  // bin 66, together one third.
  Want1 += (2.0L / 3.0L - 0.66L) * Bins[66];
  std::vector<long double> r3(3);
  GenerateDiscreteGammaRates(Shape, 3, r3);
  // The sums above are integrals over a third of the probability; multiplying by 3 turns them into
  // category means.
  EXPECT_NEAR(static_cast<double>(r3[0]), static_cast<double>(3 * Want0), 1e-14);
  EXPECT_NEAR(static_cast<double>(r3[1]), static_cast<double>(3 * Want1), 1e-14);
  EXPECT_NEAR(static_cast<double>(r3[0] + r3[1] + r3[2]), 3.0, 1e-13);
}

TEST(DiscreteGammaRates, CategoryCountsAtTheLimits) {
  // The start value -7 cannot be a rate, so a call that wrote nothing would be noticed.
  std::vector<long double> One{-7.0L};
  GenerateDiscreteGammaRates(0.5L, 1, One);
  EXPECT_NEAR(static_cast<double>(One[0]), 1.0, 1e-14);

  std::vector<long double> Untouched{-7.0L, -7.0L};
  // A count of zero or below returns without an error and without writing, unlike the counts
  // refused further down.
  GenerateDiscreteGammaRates(0.5L, 0, Untouched);
  GenerateDiscreteGammaRates(0.5L, -3, Untouched);
  EXPECT_EQ(Untouched[0], -7.0L);

  // The vector has room for 101 rates, so the refusal comes from the count exceeding the 100 bins
  // and not from the buffer.
  std::vector<long double> Many(101);
  EXPECT_THROW(GenerateDiscreteGammaRates(0.5L, 101, Many), EZovaError);
  std::vector<long double> Short(3);
  EXPECT_THROW(GenerateDiscreteGammaRates(0.5L, 4, Short), EZovaError);
  EXPECT_THROW(FitGammaRates(4, Short), EZovaError);
  EXPECT_THROW(FitGammaRates(101, Many), EZovaError);

  std::vector<long double> Hundred(100);
  // With 100 categories each category is exactly one bin, so the rates must reproduce the
  // interpolated bins.
  GenerateDiscreteGammaRates(2.0L, 100, Hundred);
  TGammaBinRates Bins;
  InterpolateBinRates(2.0L, Bins);
  for (int32_t k = 0; k < 100; ++k) EXPECT_NEAR(static_cast<double>(Hundred[k]), static_cast<double>(Bins[k]), 1e-13);
}

TEST(FitGammaRates, RecoversGeneratedShapesToFiveDigits) {
  int32_t Fits = 0;
  for (int32_t n : {2, 3, 4, 5, 8, 10, 16}) {
    for (int32_t i = 0; i <= 160; ++i) {
      // Equal steps in the logarithm: i = 0 gives 0.05, i = 80 about 3.16 and i = 160 gives 200,
      // so both limits of the fit are included.
      const long double Shape = 0.05L * std::pow(4000.0L, i / 160.0L);  // 0.05 .. 200
      std::vector<long double> Rates(n);
      GenerateDiscreteGammaRates(Shape, n, Rates);
      const long double Fitted = FitGammaRates(n, Rates);
      // Rates and fit rest on the same interpolation, so its error cancels and the tolerance can
      // be much tighter than for the exact rates in the next test.
      EXPECT_NEAR(static_cast<double>(Fitted / Shape), 1.0, 5e-5)
          << "n " << n << " shape " << static_cast<double>(Shape);
      ++Fits;
    }
  }
  EXPECT_EQ(Fits, 7 * 161);
}

TEST(FitGammaRates, ExactCategoryRatesGiveTheirShape) {
  for (const TRateCase& c : Fixture()) {
    if (c.k != 4 && c.k != 5) continue;
    // Shapes near 0.05 and 200 are skipped because the fit stops at these limits and could not
    // return a shape beyond them.
    if (c.Shape < 0.06L || c.Shape > 190.0L) continue;
    const long double Fitted = FitGammaRates(c.k, c.Rates);
    EXPECT_NEAR(static_cast<double>(Fitted / c.Shape), 1.0, 1e-3) << static_cast<double>(c.Shape);
  }
}

TEST(FitGammaRates, EdgeCases) {
  std::vector<long double> Low(4);
  // 0.045 lies inside the table's grid but below the fit's lower limit, so the result is the limit
  // itself, compared exactly. The shape 210 further down does the same at the upper end.
  GenerateDiscreteGammaRates(0.045L, 4, Low);
  EXPECT_EQ(FitGammaRates(4, Low), 0.05L);
  // All the rate in one category is the most uneven case and gives the lower limit; equal rates
  // show no variation and give the upper one.
  EXPECT_EQ(FitGammaRates(4, std::vector<long double>{0, 0, 0, 4}), 0.05L);
  EXPECT_EQ(FitGammaRates(4, std::vector<long double>{1, 1, 1, 1}), 200.0L);
  std::vector<long double> High(4);
  GenerateDiscreteGammaRates(210.0L, 4, High);
  EXPECT_EQ(FitGammaRates(4, High), 200.0L);
  // An empty or negative count gives the upper limit instead of an error, and so does a NaN among
  // the rates.
  EXPECT_EQ(FitGammaRates(0, std::vector<long double>{}), 200.0L);
  EXPECT_EQ(FitGammaRates(-2, std::vector<long double>{}), 200.0L);
  const long double NaN = std::numeric_limits<long double>::quiet_NaN();
  EXPECT_EQ(FitGammaRates(2, std::vector<long double>{NaN, 1.0L}), 200.0L);
}

}  // namespace
}  // namespace zova
