/*
 * Exercises a list of long doubles and its statistics, from tolerant comparison through mean,
 * variance, median and quantile to text output, plus the basic operations of a float list. Small
 * literal lists are built with Make, and results are compared with values worked out by hand.
 * Several statistics change the list they are called on, by sorting it, dropping values or
 * replacing its contents, so many tests check Values() or Count() after the result. Failures are
 * checked by exception type or, through MessageOf, by exact text.
 */
#include "common/extended_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "common/errors.h"
#include "scratch_dir.h"

namespace zova {
namespace {

TExtendedList Make(std::initializer_list<long double> values) {
  TExtendedList list;
  for (long double v : values) list.Add(v);
  return list;
}

// Counts from 1 to n inclusive, so that the value at a 1-based rank equals the rank, which lets
// quantiles be read off directly.
std::vector<long double> OneToN(int n) {
  std::vector<long double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

TExtendedList FromVector(const std::vector<long double>& values) {
  TExtendedList list;
  for (long double v : values) list.Add(v);
  return list;
}

// Turns a raised EZovaError into its text. If nothing is raised the marker comes back and the
// comparison fails; an exception of another type passes through to the test framework.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZovaError& e) {
    return e.what();
  }
  return "<no exception>";
}

TEST(ExtendedList, CompareUsesTheTolerance) {
  EXPECT_EQ(CompareExtendedVals(1.0L, 1.0L + 5e-13L), 0);
  EXPECT_EQ(CompareExtendedVals(1.0L, 1.0L + 1e-11L), -1);
  EXPECT_EQ(CompareExtendedVals(2.0L, 1.0L), 1);
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  // With a NaN on either side the result is 1, so swapping the arguments does not flip the sign,
  // and a sort cannot take its order from this result alone.
  EXPECT_EQ(CompareExtendedVals(nan, 1.0L), 1);
  EXPECT_EQ(CompareExtendedVals(1.0L, nan), 1);
  long double a = 1, b = 2;
  // A null pointer ranks below a value, and two nulls are equal.
  EXPECT_EQ(CompareExtendedVals(nullptr, &a), -1);
  EXPECT_EQ(CompareExtendedVals(&a, nullptr), 1);
  EXPECT_EQ(CompareExtendedVals(static_cast<const long double*>(nullptr), nullptr), 0);
  EXPECT_EQ(CompareExtendedVals(&a, &b), -1);
}

TEST(ExtendedList, ItemsAndCopies) {
  TExtendedList list = Make({1, 2});
  list.SetItem(1, 5);
  EXPECT_EQ(list.GetItem(1), 5);
  EXPECT_THROW(list.GetItem(2), EZovaError);
  EXPECT_THROW(list.SetItem(-1, 0), EZovaError);

  TExtendedList target = Make({9});
  // The overload that takes a list appends to it, so the 9 stays in front; the one that takes a
  // vector, used further down, replaces what was there.
  list.GetValues(target);
  EXPECT_EQ(target.Values(), (std::vector<long double>{9, 1, 5}));
  // Source and destination are the same object, so the copy must stop at the three values present
  // at the start and must survive the storage growing under it.
  target.AddValues(target);
  EXPECT_EQ(target.Count(), 6);

  std::vector<long double> values{7, 7, 7};
  TExtendedList().GetValues(values);  // an empty list leaves the array alone
  EXPECT_EQ(values.size(), 3u);
  list.GetValues(values);
  EXPECT_EQ(values, (std::vector<long double>{1, 5}));
  list.ClearItems();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ExtendedList, HasDistinctValuesLooksAtNeighboursWithinTolerance) {
  EXPECT_FALSE(TExtendedList().HasDistinctValues());
  EXPECT_FALSE(Make({3}).HasDistinctValues());
  EXPECT_FALSE(Make({1, 1 + 1e-13L, 1}).HasDistinctValues());
  // First and last value are equal, but the step from 1 to 2 is enough for true.
  EXPECT_TRUE(Make({1, 2, 1}).HasDistinctValues());
}

// The textbook sample 2, 4, 4, 4, 5, 5, 7, 9: mean 5, sum of squared
// deviations 32, so sample variance 32/7 and mean squared error 4.
TEST(ExtendedList, MeanVarianceAndMeanSquaredError) {
  // Shifting the sample moves the mean and must leave the spread alone. At 1e9 the squares are
  // near 1e18, so a formula that subtracts two large sums would have few digits left for a result
  // near 4.
  for (long double offset : {0.0L, 1e9L}) {
    TExtendedList list;
    for (long double v : {2, 4, 4, 4, 5, 5, 7, 9}) list.Add(v + offset);
    long double mean = -1, variance = -1;
    EXPECT_TRUE(list.CalcMeanAndVariance(mean, variance));
    EXPECT_NEAR(static_cast<double>(mean - offset), 5.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(variance), 32.0 / 7.0, 1e-9) << "offset " << static_cast<double>(offset);
    EXPECT_NEAR(static_cast<double>(list.GetVariance()), 32.0 / 7.0, 1e-9);
    long double mse = -1;
    EXPECT_TRUE(list.CalcMeanAndMeanSqErr(mean, mse));
    EXPECT_NEAR(static_cast<double>(mse), 4.0, 1e-9);
    EXPECT_TRUE(list.CalcMeanSeqErr(mse));
    EXPECT_NEAR(static_cast<double>(mse), 4.0, 1e-9);
  }
}

TEST(ExtendedList, SmallCountsAndEqualValues) {
  long double mean = -1, variance = -1;
  EXPECT_TRUE(TExtendedList().CalcMeanAndVariance(mean, variance));
  EXPECT_EQ(mean, 0);
  EXPECT_EQ(variance, 0);
  EXPECT_TRUE(Make({3.5}).CalcMeanAndVariance(mean, variance));
  EXPECT_EQ(mean, 3.5);
  EXPECT_EQ(variance, 0);
  // The plain formula would give about 3e-27 here; values equal within the tolerance must yield
  // exactly 0.
  EXPECT_TRUE(Make({2, 2 + 1e-13L, 2}).CalcMeanAndVariance(mean, variance));
  EXPECT_NEAR(static_cast<double>(mean), 2.0, 1e-12);
  EXPECT_EQ(variance, 0);

  EXPECT_EQ(TExtendedList().GetMean(), 0);
  EXPECT_EQ(Make({4}).GetMean(), 4);
  EXPECT_EQ(Make({1, 2, 6}).GetMean(), 3);
  EXPECT_EQ(TExtendedList::GetMean({1, 2, 3, 6}), 3);
  EXPECT_EQ(TExtendedList::GetMean({}), 0);
}

TEST(ExtendedList, StdDev) {
  EXPECT_EQ(Make({7}).GetStdDev(), 0);
  EXPECT_EQ(Make({7, 7}).GetStdDev(), 0);
  // Mean 3, squared deviations 1 + 1, divided by n - 1 = 1: the variance is 2.
  EXPECT_NEAR(static_cast<double>(Make({2, 4}).GetStdDev()), std::sqrt(2.0), 1e-15);
}

TEST(ExtendedList, NotANumberFailsTheVariance) {
  TExtendedList list = Make({1, std::numeric_limits<long double>::quiet_NaN(), 3});
  long double mean = 0, variance = -1;
  EXPECT_FALSE(list.CalcMeanAndVariance(mean, variance));
  EXPECT_EQ(variance, -1);  // the caller's preset stays
  // GetVariance reports the failure as -1, which GetStdDev then turns into an exception instead of
  // taking a root of it.
  EXPECT_EQ(list.GetVariance(), -1);
  EXPECT_EQ(MessageOf([&] { list.GetStdDev(); }),
            "Application error - invalid variance cannot be negative but got -1.00E+000");
}

TEST(ExtendedList, ProportionGreaterOrEqualIsAPercentage) {
  EXPECT_NEAR(Make({1, 2, 3}).GetProportionGTE(2), 200.0 / 3.0, 1e-12);
  // 2 - 1e-13 counts as reaching 2, so two of three values qualify, as in the line above.
  EXPECT_NEAR(Make({1, 2 - 1e-13L, 3}).GetProportionGTE(2), 200.0 / 3.0, 1e-12);
  EXPECT_EQ(Make({1, 2, 3}).GetProportionGTE(4), 0);
  EXPECT_EQ(TExtendedList().GetProportionGTE(0), 0);
}

TEST(ExtendedList, MedianSortsFromThreeValuesOn) {
  TExtendedList list = Make({5, 1, 3, 2});
  // With an even count the two middle values of 1, 2, 3, 5 are averaged. The list itself stays
  // sorted afterwards, so its former order is lost.
  EXPECT_EQ(list.GetMedian(), 2.5);
  EXPECT_EQ(list.Values(), (std::vector<long double>{1, 2, 3, 5}));

  TExtendedList odd = Make({9, 4, 7});
  EXPECT_EQ(odd.GetMedian(), 7);
  TExtendedList two = Make({4, 1});
  EXPECT_EQ(two.GetMedian(), 2.5);
  EXPECT_EQ(two.Values(), (std::vector<long double>{4, 1}));  // two values are not sorted
  EXPECT_EQ(Make({6}).GetMedian(), 6);
  EXPECT_EQ(TExtendedList().GetMedian(), 0);
}

TEST(ExtendedList, MedianOfArrayReplacesTheList) {
  TExtendedList list = Make({100});
  EXPECT_EQ(list.GetMedianValue({4, 8, 1, 3}), 3.5);
  EXPECT_EQ(list.Values(), (std::vector<long double>{1, 3, 4, 8}));
  EXPECT_EQ(list.GetMedianValue({}), 0);
  EXPECT_EQ(list.GetMedianValue({42}), 42);

  double mean = -1, median = -1;
  GetMeanAndMedian({3, 1, 2, 10}, mean, median);
  EXPECT_EQ(mean, 4);
  EXPECT_EQ(median, 2.5);
  // Empty input leaves both outputs untouched, so mean still holds the 4 of the call before.
  GetMeanAndMedian({}, mean, median);
  EXPECT_EQ(mean, 4);
}

TEST(ExtendedList, MedianWithCutoffDropsValuesBelowIt) {
  TExtendedList list = Make({3, 1, 2});
  // The cutoff is inclusive and the removal lasts: 1 leaves the list, and the median is taken of 2
  // and 3.
  EXPECT_EQ(list.GetMedianValueWithCutoff(2), 2.5);
  EXPECT_EQ(list.Values(), (std::vector<long double>{2, 3}));

  TExtendedList nearCutoff = Make({2 - 1e-13L, 1, 5});
  EXPECT_NEAR(static_cast<double>(nearCutoff.GetMedianValueWithCutoff(2)), 3.5, 1e-12);
  EXPECT_EQ(nearCutoff.Count(), 2);

  TExtendedList none = Make({1, 1});
  EXPECT_EQ(none.GetMedianValueWithCutoff(5), 0);
  EXPECT_EQ(none.Count(), 0);

  TExtendedList fromArray;
  EXPECT_EQ(fromArray.GetMedianValueWithCutoff({0.5, 9, 4, 6}, 1), 6);
  EXPECT_EQ(fromArray.Values(), (std::vector<long double>{4, 6, 9}));
  EXPECT_EQ(fromArray.GetMedianValueWithCutoff({}, 1), 0);
}

TEST(ExtendedList, MeanWithCutoffIsWithdrawn) {
  TExtendedList list = Make({1, 2});
  EXPECT_EQ(MessageOf([&] { list.GetMeanWithCutoff(1); }), "call to deprecated GetMeanWithCutoff function");
  EXPECT_EQ(MessageOf([&] { list.GetMeanWithCutoff({1, 2}, 1); }), "call to deprecated GetMeanWithCutoff function");
}

// The (n + 1)P rule (Hyndman and Fan type 6): for 1..9 the median is 5, the
// quartiles 2.5 and 7.5; ranks outside 1..n clamp to the extremes.
TEST(ExtendedList, QuantileFollowsTheUsualRule) {
  // The rank is (n + 1)p, with interpolation between neighbours: 10 values at 0.3 give rank 3.3
  // and so 3.3. For 9 values, 0.975 gives 9.75, clamped to 9, and 0.05 gives 0.5, clamped to 1.
  struct Case {
    int n;
    double p;
    double expected;
  } cases[] = {
      {9, 0.5, 5.0},  {9, 0.25, 2.5}, {9, 0.75, 7.5}, {9, 0.975, 9.0}, {9, 0.05, 1.0},
      {10, 0.3, 3.3}, {10, 0.5, 5.5}, {4, 0.4, 2.0},  {1, 0.5, 1.0},   {2, 0.5, 1.5},
  };
  for (const Case& c : cases) {
    std::vector<long double> values = OneToN(c.n);
    std::reverse(values.begin(), values.end());  // unsorted input
    TExtendedList list = FromVector(values);
    EXPECT_NEAR(static_cast<double>(list.Quantile(c.p)), c.expected, 1e-12) << "n=" << c.n << " p=" << c.p;
  }
  EXPECT_EQ(TExtendedList().Quantile(0.5), 0);

  TExtendedList sorted = Make({3, 1, 2});
  sorted.Quantile(0.5);
  EXPECT_EQ(sorted.Values(), (std::vector<long double>{1, 2, 3}));
}

TEST(ExtendedList, QuantileRejectsProbabilitiesOutsideTheOpenInterval) {
  TExtendedList list = Make({1, 2});
  // The space at the end belongs to the message.
  EXPECT_EQ(MessageOf([&] { list.Quantile(1.0); }), "quantile parameter must be > 0 and < 1 but got 1.00E+000 ");
  EXPECT_EQ(MessageOf([&] { list.Quantile(0); }), "quantile parameter must be > 0 and < 1 but got 0.00E+000 ");
  // Each comparison with a NaN is false, so a test for p <= 0 or p >= 1 alone would let it in.
  EXPECT_THROW(list.Quantile(std::nan("")), EZovaError);
}

TEST(ExtendedList, SortingWithNotANumberKeepsTheNumbersInOrder) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  TExtendedList list;
  // Multiples of 7 become NaN, 8 of the 50 entries. As 37 and 50 share no factor, the other 42
  // numbers are distinct and well shuffled.
  for (int i = 0; i < 50; ++i) list.Add(i % 7 == 0 ? nan : static_cast<long double>((i * 37) % 50));
  list.Sort();
  std::vector<long double> v = list.Values();
  size_t firstNan = 0;
  while (firstNan < v.size() && !std::isnan(v[firstNan])) ++firstNan;
  EXPECT_TRUE(std::is_sorted(v.begin(), v.begin() + static_cast<long>(firstNan)));
  // From the first NaN on there may be no number left, which means the NaNs are gathered at the
  // end.
  for (size_t i = firstNan; i < v.size(); ++i) EXPECT_TRUE(std::isnan(v[i]));
}

TEST(ExtendedList, CsvTextWithNumberFormats) {
  TExtendedList list = Make({1, 2.346L, -1234.5L});
  // A comma follows each value, the last one included. %n adds thousands separators, and the
  // precision of %e counts significant digits, so 1234.5 with %.3e becomes 1.23E+003.
  EXPECT_EQ(list.ToCsvString("%.2f"), "1.00,2.35,-1234.50,");
  EXPECT_EQ(list.ToCsvString("%.1n"), "1.0,2.3,-1,234.5,");
  EXPECT_EQ(list.ToCsvString("<%6.1f>"), "<   1.0>,<   2.3>,<-1234.5>,");
  EXPECT_EQ(Make({0.5}).ToCsvString("%-5.1f|"), "0.5  |,");
  EXPECT_EQ(Make({1234.5}).ToCsvString("%.3e"), "1.23E+003,");
  // An empty list returns before the format matters: the same %d raises below, where there are
  // values to convert.
  EXPECT_EQ(TExtendedList().ToCsvString("%d"), "");
  for (const char* bad : {"%d", "%s", "no conversion", "%.2f %.2f", "%"})
    EXPECT_THROW(list.ToCsvString(bad), EConvertError) << bad;
}

TEST(ExtendedList, SaveToFileWritesEightDecimalsPerLine) {
  const std::filesystem::path dir = test::ScratchDir() / "zova_extended_list_test";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "values.txt").string();
  EXPECT_TRUE(Make({1.5L, -2, 1.0L / 3}).SaveToFile(file));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1.50000000\n-2.00000000\n0.33333333\n");
  EXPECT_THROW(Make({1}).SaveToFile(dir.string()), EFileError);  // a folder, not a file
  std::filesystem::remove_all(dir);
}

TEST(SingleList, BasicOperations) {
  TSingleList list;
  EXPECT_EQ(list.Add(1.5f), 0);
  list.Add(3.0f);
  list.Insert(1, 2.0f);
  EXPECT_EQ(list.IndexOf(2.0f), 1);
  // Remove returns the index at which the value was found, or -1 if it is absent.
  EXPECT_EQ(list.Remove(2.0f), 1);
  EXPECT_EQ(list.Remove(9.0f), -1);
  EXPECT_EQ(list.First(), 1.5f);
  EXPECT_EQ(list.Last(), 3.0f);
  list.Put(0, 4.0f);
  EXPECT_EQ(list.Get(0), 4.0f);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_THROW(list.Get(1), EZovaError);
}

}  // namespace
}  // namespace zova
