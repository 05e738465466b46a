// The line maximiser of the model fits on functions whose maxima are known.

#include "likelihood/line_maximize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zova::test {

TEST(LineMaximize, FindsInteriorAndBoundMaxima) {
  struct TCase {
    const char* Name;
    TLineFunction f;
    long double Lo, Hi, X0, Step, Expected;
  };
  const TCase Cases[] = {
      // A parabola reached from either side, near and far.
      {"parabola right", [](long double x) { return -(x - 2.0L) * (x - 2.0L); }, -10, 10, 0.0L, 0.05L, 2.0L},
      {"parabola left", [](long double x) { return -(x - 2.0L) * (x - 2.0L); }, -10, 10, 9.0L, 0.05L, 2.0L},
      // Skewed: x log x - like shape, maximum of log(x) - x at 1.
      {"log minus linear", [](long double x) { return std::log(x) - x; }, 1e-6L, 50, 30.0L, 0.1L, 1.0L},
      // Rising to the upper bound, and falling from the lower one.
      {"at upper bound", [](long double x) { return x; }, 0, 3, 0.5L, 0.01L, 3.0L},
      {"at lower bound", [](long double x) { return -x; }, 0, 3, 2.5L, 0.01L, 0.0L},
      // Starting at a bound with the maximum just inside it.
      {"inside from bound", [](long double x) { return -(x - 0.3L) * (x - 0.3L); }, 0, 1, 0.0L, 0.5L, 0.3L},
  };
  for (const TCase& c : Cases) {
    const long double F0 = c.f(c.X0);
    const TLineMaximum M = LineMaximize(c.f, c.Lo, c.Hi, c.X0, F0, c.Step, 1e-8L);
    EXPECT_NEAR(static_cast<double>(M.X), static_cast<double>(c.Expected), 1e-6) << c.Name;
    EXPECT_EQ(M.F, c.f(M.X)) << c.Name;
    EXPECT_LE(M.Evaluations, 60) << c.Name;
  }
}

TEST(LineMaximize, NeverLeavesTheRangeOrReturnsWorse) {
  long double Low = 1e9L, High = -1e9L;
  auto Wavy = [&](long double x) {
    Low = std::min(Low, x);
    High = std::max(High, x);
    return std::sin(5.0L * x) - 0.1L * x * x;
  };
  const TLineMaximum M = LineMaximize(Wavy, -1.0L, 2.0L, 1.9L, Wavy(1.9L), 0.2L, 1e-9L);
  EXPECT_GE(Low, -1.0L);
  EXPECT_LE(High, 2.0L);
  EXPECT_GE(M.F, Wavy(1.9L));
  // A NaN never becomes the maximum, and the budget holds.
  int32_t Calls = 0;
  auto Broken = [&](long double x) {
    ++Calls;
    return x > 0.5L ? std::numeric_limits<long double>::quiet_NaN() : -x * x;
  };
  const TLineMaximum N = LineMaximize(Broken, -1.0L, 1.0L, 0.4L, Broken(0.4L), 0.3L, 1e-9L, 20);
  EXPECT_NEAR(static_cast<double>(N.X), 0.0, 1e-4);
  EXPECT_LE(Calls, 21);
  // An empty range returns the start untouched.
  const TLineMaximum E = LineMaximize(Broken, 1.0L, 1.0L, 1.0L, -7.0L, 0.1L, 1e-9L);
  EXPECT_EQ(E.X, 1.0L);
  EXPECT_EQ(E.F, -7.0L);
  EXPECT_EQ(E.Evaluations, 0);
}

}  // namespace zova::test
