#include "common/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

#include "common/errors.h"

namespace zova {
namespace {

// Values of the own generator from an independent re-implementation of its
// three congruential generators and shuffle table (Python, double arithmetic).
TEST(Random, Ran1SequencesAreTheReferenceOnes) {
  struct TCase {
    int32_t seed;
    double first[5];
    double thousandth;
  };
  const TCase cases[] = {
      {-1,
       {0.3900425101203423, 0.17114841363267583, 0.6423839040900616, 0.8688522399785014, 0.1705670426593729},
       0.9402850332951181},
      {7,
       {0.509894385885428, 0.9660169021514771, 0.5117233816324419, 0.17153813584640476, 0.3487234529819108},
       0.7177177110569285},
      {-123456,
       {0.4759664270075134, 0.8006223123292617, 0.0189897149048989, 0.016146341209791335, 0.31495142055512954},
       0.8257450155110635},
  };
  for (const auto& c : cases) {
    TZovaRandom g(c.seed);
    for (double expected : c.first) EXPECT_EQ(g.Ran1(), expected) << c.seed;
    for (int i = 5; i < 999; ++i) g.Ran1();
    EXPECT_EQ(g.Ran1(), c.thousandth) << c.seed;
  }
  // A new generator starts from seed -1.
  TZovaRandom fresh;
  EXPECT_EQ(fresh.Ran1(), 0.3900425101203423);
}

TEST(Random, SeedingRestartsTheProcessWideSequence) {
  ZovaRandSeed(7);
  EXPECT_EQ(PrevRandSeed(), 7);
  std::vector<int32_t> first;
  for (int i = 0; i < 1000; ++i) first.push_back(URan(100));
  EXPECT_EQ(PrevRandSeed(), 1);
  ZovaRandSeed(-7);  // the sign does not matter
  std::vector<int32_t> second;
  for (int i = 0; i < 1000; ++i) second.push_back(URan(100));
  EXPECT_EQ(first, second);
  // floor(100 u) of the reference values for seed 7.
  EXPECT_EQ(std::vector<int32_t>(first.begin(), first.begin() + 10),
            (std::vector<int32_t>{50, 96, 51, 17, 34, 18, 92, 36, 59, 31}));

  // Seed 0 restarts nothing.
  ZovaRandSeed(7);
  const double a = Ran1();
  ZovaRandSeed(0);
  EXPECT_EQ(PrevRandSeed(), 0);
  EXPECT_NE(Ran1(), a);
}

TEST(Random, UniformDrawsStayInRange) {
  TZovaRandom g(3);
  double sum = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double u = g.Ran1();
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
  }
  EXPECT_NEAR(sum / n, 0.5, 0.005);
  std::vector<int32_t> counts(7, 0);
  for (int i = 0; i < 70000; ++i) ++counts[g.URan(7)];
  for (int32_t c : counts) EXPECT_NEAR(c, 10000, 500);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(g.URan(1), 0);
  // With nothing to choose from the draw would never end.
  EXPECT_THROW(g.URan(0), EZovaError);
  EXPECT_THROW(URan(-3), EZovaError);
}

TEST(Random, PoissonDeviatesHaveTheirMeanAndVariance) {
  for (double mean : {0.5, 3.5, 11.9, 12.0, 50.0, 400.0}) {
    TZovaRandom g(17);
    const int n = 40000;
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
      const double k = g.PoiDev(mean);
      ASSERT_GE(k, 0);
      ASSERT_EQ(k, std::floor(k));
      sum += k;
      squares += k * k;
    }
    const double m = sum / n;
    const double var = squares / n - m * m;
    // Four standard errors of the mean and of the variance.
    EXPECT_NEAR(m, mean, 4 * std::sqrt(mean / n)) << mean;
    EXPECT_NEAR(var, mean, 4 * std::sqrt((2 * mean * mean + mean) / n)) << mean;
  }
  // Switching means keeps the cache right.
  TZovaRandom g(5);
  double small = 0, large = 0;
  for (int i = 0; i < 4000; ++i) {
    small += g.PoiDev(2);
    large += g.PoiDev(30);
  }
  EXPECT_NEAR(small / 4000, 2, 0.15);
  EXPECT_NEAR(large / 4000, 30, 0.5);
}

TEST(Random, ProcessWideGeneratorIsSafeAcrossThreadsAndOwnGeneratorsAgree) {
  ZovaRandSeed(99);
  std::vector<std::thread> threads;
  std::vector<std::vector<double>> own(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &own] {
      TZovaRandom g(42);
      for (int i = 0; i < 20000; ++i) {
        const double u = Ran1();
        if (!(u > 0 && u < 1)) std::abort();
        own[t].push_back(g.Ran1());
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 1; t < 4; ++t) EXPECT_EQ(own[t], own[0]);
  // All 80,000 shared draws were taken: the next one is the 80,001st.
  TZovaRandom reference(99);
  for (int i = 0; i < 80000; ++i) reference.Ran1();
  EXPECT_EQ(Ran1(), reference.Ran1());
}

TEST(Random, ResampleAndPermutation) {
  TIntArray counts;
  Resample(counts, 1);
  EXPECT_EQ(counts, TIntArray{1});
  TGeneralRandom rng(1234);
  counts.assign(3, 77);
  Resample(counts, 1000, rng);
  ASSERT_EQ(counts.size(), 1000u);
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 1000);
  EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](int32_t c) { return c >= 0; }));
  // About 1/e of the sites are never drawn.
  EXPECT_NEAR(std::count(counts.begin(), counts.end(), 0), 368, 60);

  TGeneralRandom a(5), b(5);
  TIntArray c1, c2;
  Resample(c1, 500, a);
  Resample(c2, 500, b);
  EXPECT_EQ(c1, c2);

  TIntArray perm = RandomSequenceOfUniqueIntegers(1000);
  TIntArray sorted = perm;
  std::sort(sorted.begin(), sorted.end());
  TIntArray identity(1000);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(sorted, identity);
  EXPECT_NE(perm, identity);
  EXPECT_TRUE(RandomSequenceOfUniqueIntegers(0).empty());
  EXPECT_EQ(RandomSequenceOfUniqueIntegers(1), TIntArray{0});
}

TEST(Random, CalibrationDensityDraws) {
  EXPECT_TRUE(std::isnan(static_cast<double>(RandomFromExponentialDist(5, 0))));
  TGeneralRandom rng(8);
  long double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 20000; ++i) {
    const long double v = RandomFromExponentialDist(5, 1, rng);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, 5 + std::log(1 / 0.999L) - 1e-15L);
  EXPECT_LE(hi, 5 + std::log(1000.0L) + 1e-15L);
  EXPECT_NEAR(static_cast<double>(hi), 5 + std::log(1000.0), 1e-12);  // u = 0.001 was drawn

  // exp(Φ⁻¹(u)) for u = 0.001 .. 0.999: the extremes are exp(qnorm(0.001)) and
  // exp(qnorm(0.999)), qnorm(0.999) = 3.0902323061678132 in R.
  lo = 1e9;
  hi = -1e9;
  int below = 0;
  const int n = 50000;
  for (int i = 0; i < n; ++i) {
    const long double v = RandomFromLogNormalDist(2, 0, 1, rng);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    below += v < 3;  // the median is 2 + exp(0)
  }
  EXPECT_EQ(static_cast<float>(lo - 2), static_cast<float>(std::exp(-3.0902323061678132)));
  EXPECT_EQ(static_cast<float>(hi - 2), static_cast<float>(std::exp(3.0902323061678132)));
  EXPECT_NEAR(below, n / 2, n / 50);

  for (int i = 0; i < 1000; ++i) {
    const long double v = RandomFromExponentialDistInterval(10, 12, 0.5, rng);
    ASSERT_GE(v, 10);
    ASSERT_LE(v, 12);
  }
  EXPECT_TRUE(std::isnan(static_cast<double>(RandomFromExponentialDistInterval(10, 12, 0, rng))));
  // No draw can land in an interval shorter than the smallest step, nor with a
  // negative rate: refused instead of looping for ever.
  EXPECT_THROW(RandomFromExponentialDistInterval(10, 10.0001L, 1, rng), EZovaError);
  EXPECT_THROW(RandomFromExponentialDistInterval(10, 20, -1, rng), EZovaError);
}

}  // namespace
}  // namespace zova
