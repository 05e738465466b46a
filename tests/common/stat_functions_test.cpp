/*
 * Compares the statistical functions with reference values from R and with results that can be
 * worked out by hand. The gamma and beta functions come first, since the tests built on them,
 * chi-square, t, binomial and Fisher, cannot be more accurate than those. Each group also fixes
 * the edge cases: empty bins, zero trials, values outside the domain and the text of the error
 * raised. Some functions return their statistic through a pointer or reference as well as a
 * probability, and both are checked. The last tests cover descriptive statistics, support values
 * and comparisons with a tolerance.
 */
#include "common/stat_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/extended_list.h"

namespace zova {
namespace {

// Expected values below come from R 4.2.2 (the call that produced each is
// given beside it). The special functions converge to a relative 3e-7, so
// results must agree with R to 1e-6 relative.
constexpr double RelTol = 1e-6;

// The small absolute term keeps the bound above zero when the expected value is 0, where a purely
// relative bound would demand exact equality.
void ExpectNearRel(double Actual, double Expected, double Rel, const std::string& What) {
  EXPECT_NEAR(Actual, Expected, Rel * std::fabs(Expected) + 1e-15) << What;
}

// Returns the message so that a test can check which function refused the input. A call that does
// not throw gives a text that matches no expected message; exceptions of other types pass through
// and fail the test.
std::string ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const EZovaError& e) {
    return e.what();
  }
  return "(no error)";
}

// The bound is relative for large results and absolute below 1. It is about 1e-4 for
// lgamma(12345.6), and still 1e-9 for lgamma(1), whose exact value is 0.
TEST(StatFunctions, GammaLnMatchesR) {
  struct TCase {
    double x, expected;
  };
  const TCase cases[] = {
      {0.5, 0.57236494292470008},     // lgamma(0.5)
      {1, 0},                         // lgamma(1)
      {1.5, -0.12078223763524518},    // lgamma(1.5)
      {2.5, 0.28468287047291918},     // lgamma(2.5)
      {10, 12.801827480081469},       // lgamma(10)
      {100.5, 361.43554046777757},    // lgamma(100.5)
      {0.001, 6.9071788853838534},    // lgamma(0.001)
      {12345.6, 103959.18506616844},  // lgamma(12345.6)
  };
  // The Lanczos series is good to about 2e-10.
  for (const auto& c : cases) EXPECT_NEAR(GammaLn(c.x), c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected))) << c.x;
}

// The function is the upper tail, so it falls as x grows. For a = 1 it is simply exp(-x), which
// allows a check by hand: exp(-3) = 0.0498. The cases lie on both sides of x = a.
TEST(StatFunctions, GammaQMatchesUpperTailOfPgamma) {
  struct TCase {
    double a, x, expected;
  };
  const TCase cases[] = {
      {0.5, 0.25, 0.47950012218695348},  // pgamma(0.25, 0.5, lower.tail = FALSE)
      {1, 0.5, 0.60653065971263342},     // pgamma(0.5, 1, lower.tail = FALSE)
      {1, 3, 0.049787068367863944},      // pgamma(3, 1, lower.tail = FALSE)
      {2.5, 1, 0.84914503608460967},     // pgamma(1, 2.5, lower.tail = FALSE)
      {2.5, 7.3, 0.012215452958307624},  // pgamma(7.3, 2.5, lower.tail = FALSE)
      {5, 2, 0.94734698265628881},       // pgamma(2, 5, lower.tail = FALSE)
      {10, 15, 0.069853660699409778},    // pgamma(15, 10, lower.tail = FALSE)
      {50, 40, 0.92966493334060507},     // pgamma(40, 50, lower.tail = FALSE)
      {100, 120, 0.027863739890520652},  // pgamma(120, 100, lower.tail = FALSE)
      {0.1, 0.05, 0.22446136454896939},  // pgamma(0.05, 0.1, lower.tail = FALSE)
      {3, 1e-5, 0.99999999999999989},    // pgamma(1e-5, 3, lower.tail = FALSE)
      {1.5, 3.5, 0.071897772496465145},  // pgamma(3.5, 1.5, lower.tail = FALSE)
      {200, 150, 0.99994290311425793},   // pgamma(150, 200, lower.tail = FALSE)
  };
  for (const auto& c : cases)
    ExpectNearRel(GammaQ(c.a, c.x), c.expected, RelTol, std::to_string(c.a) + "," + std::to_string(c.x));

  // At x = 0 the whole distribution lies above, so the result must be exactly 1. GammaSer refuses
  // x = 0, so this case must not end in its error.
  EXPECT_EQ(GammaQ(1, 0), 1.0);
  EXPECT_EQ(GammaQ(0.01, 1e-7), 1.0);  // below 1e-6
  EXPECT_EQ(ErrorOf([] { GammaQ(0, 1); }), "Error in GammaQ function");
  EXPECT_EQ(ErrorOf([] { GammaQ(1, -0.5); }), "Error in GammaQ function");
  // Only receives the output argument; its value is not looked at because both calls are expected
  // to throw.
  double gln;
  EXPECT_EQ(ErrorOf([&] { GammaSer(gln, 1, 0); }), "Error in GammaSer function");
  // Far beyond what 1000 terms can sum.
  EXPECT_EQ(ErrorOf([&] { GammaSer(gln, 1e9, 1e9 - 1); }), "Error in GammaSer function");
}

// Two cases can be checked by hand: for a = b = 1 the result is x itself, and for a = 5, b = 1 it
// is x to the fifth power, 0.99^5 = 0.95099.
TEST(StatFunctions, BetaIMatchesPbeta) {
  struct TCase {
    double a, b, x, expected;
  };
  const TCase cases[] = {
      {2, 3, 0.4, 0.52480000000000004},        // pbeta(0.4, 2, 3)
      {0.5, 0.5, 0.3, 0.36901011956554525},    // pbeta(0.3, 0.5, 0.5)
      {60, 0.5, 0.9, 0.00038757670800621826},  // pbeta(0.9, 60, 0.5)
      {10, 20, 0.35, 0.5923866636639048},      // pbeta(0.35, 10, 20)
      {1, 1, 0.7, 0.69999999999999996},        // pbeta(0.7, 1, 1)
      {5, 1, 0.99, 0.95099004989999991},       // pbeta(0.99, 5, 1)
      {100, 200, 0.3, 0.10884306564490982},    // pbeta(0.3, 100, 200)
      {0.3, 4, 0.02, 0.50159841401519945},     // pbeta(0.02, 0.3, 4)
      {30, 30, 0.55, 0.7803328155473751},      // pbeta(0.55, 30, 30)
  };
  for (const auto& c : cases) ExpectNearRel(BetaI(c.a, c.b, c.x), c.expected, RelTol, std::to_string(c.a));
  // The ends of the range are valid input with exact results; the first values outside it are
  // refused.
  EXPECT_EQ(BetaI(2, 3, 0), 0.0);
  EXPECT_EQ(BetaI(2, 3, 1), 1.0);
  EXPECT_EQ(ErrorOf([] { BetaI(2, 3, 1.01); }), "Error in Betai function");
  EXPECT_EQ(ErrorOf([] { BetaI(2, 3, -0.01); }), "Error in Betai function");
  // B(2, 3) = 1! 2! / 4! = 1/12.
  EXPECT_NEAR(Beta(2, 3), 1.0 / 12, 1e-10);
}

TEST(StatFunctions, FactorialsAndTheirLogs) {
  EXPECT_EQ(Factrl(0), 1);
  EXPECT_EQ(Factrl(5), 120);
  // 20! is exactly representable in a double, so equality can be demanded. The larger factorials
  // are divided by their reference to make the tolerance relative.
  EXPECT_EQ(Factrl(20), 2432902008176640000.0);
  EXPECT_NEAR(Factrl(32) / 2.6313083693369353e35, 1.0, 1e-15);  // 32!
  EXPECT_NEAR(Factrl(40) / 8.1591528324789774e47, 1.0, 1e-9);   // 40! through ln Γ
  EXPECT_EQ(ErrorOf([] { Factrl(-1); }), "Error in Factrl function");
  // The logarithms of 0! and 1! must be exactly 0, which is stricter than what GammaLn is held to.
  EXPECT_EQ(FactLn(0), 0);
  EXPECT_EQ(FactLn(1), 0);
  EXPECT_NEAR(FactLn(10), std::log(3628800.0), 1e-9);
  EXPECT_EQ(ErrorOf([] { FactLn(-3); }), "Error in Factln");
}

TEST(StatFunctions, ChiSquareTestsMatchPchisq) {
  // Starts at an impossible value, so a statistic that is not written would be noticed. The first
  // case gives 100/20 + 0 + 100/20 = 10 with 3 - 1 = 2 degrees of freedom, and thus a probability
  // of exp(-5) = 0.0067.
  double chi = -5;
  // pchisq(10, 2, lower.tail = FALSE)
  ExpectNearRel(ChiSqObsExp(std::vector<double>{10, 20, 30}, std::vector<double>{20, 20, 20}, &chi),
                0.006737946999085467, RelTol, "obs/exp");
  EXPECT_DOUBLE_EQ(chi, 10);
  // chisq.test(c(12, 7, 25, 31, 9), p = c(14, 10, 20, 28, 12) / 84)$p.value
  ExpectNearRel(ChiSqObsExp(std::vector<double>{12, 7, 25, 31, 9}, std::vector<double>{14, 10, 20, 28, 12}, &chi),
                0.47679308885966798, RelTol, "chisq.test");
  EXPECT_NEAR(chi, 3.5071428571428571, 1e-12);
  // Perfect fit: statistic 0, probability capped.
  EXPECT_EQ(ChiSqObsExp(std::vector<double>{5, 7}, std::vector<double>{5, 7}, &chi), MaxTestProbability);
  // The statistic itself stays at 0; only the probability is limited.
  EXPECT_EQ(chi, 0);
  // One bin leaves 1 - 1 = 0 degrees of freedom, and the error comes from GammaQ, which does not
  // accept a = 0.
  EXPECT_EQ(ErrorOf([] { ChiSqObsExp(std::vector<double>{5}, std::vector<double>{5}); }), "Error in GammaQ function");
  EXPECT_EQ(ErrorOf([] {
              ChiSqObsExp(std::vector<double>{5, 1}, std::vector<double>{5});
            }),
            "Error in ChiSqObsExp function");
  // Expected values are divisors, so a single 0 among them refuses the whole test.
  EXPECT_EQ(ErrorOf([] {
              ChiSqObsExp(std::vector<double>{5, 1}, std::vector<double>{5, 0});
            }),
            "Expected value 0 in ChiSqObsExp function");

  // Two samples; the empty third bin drops a degree of freedom.
  // pchisq(4/22 + 25/35 + 16/14, 2, lower.tail = FALSE)
  const std::vector<double> r{10, 20, 0, 5}, s{12, 15, 0, 9};
  // Of four bins one is empty, so 4 - 1 - 1 = 2 degrees of freedom remain, and the probability is
  // exp(-2.039 / 2) = 0.3608.
  ExpectNearRel(ChiSqTwoBins(r, s, &chi), 0.36078231088342477, RelTol, "two bins");
  EXPECT_NEAR(chi, 2.0389610389610389, 1e-12);
  // One bin each, 3 and 5: zero degrees of freedom count as one.
  // pchisq(0.5, 1, lower.tail = FALSE)
  ExpectNearRel(ChiSqTwoBins(std::vector<double>{3}, std::vector<double>{5}, &chi), 0.47950012218695348, RelTol, "3/5");
  EXPECT_DOUBLE_EQ(chi, 0.5);
  // When the only bin is empty, the degrees of freedom come to 1 - 1 - 1 = -1. Both the result and
  // the statistic are then -1, which callers can tell from a real probability.
  EXPECT_EQ(ChiSqTwoBins(std::vector<double>{0}, std::vector<double>{0}, &chi), -1);
  EXPECT_EQ(chi, -1);
  EXPECT_EQ(ErrorOf([] {
              ChiSqTwoBins(std::vector<double>{1, 2}, std::vector<double>{1});
            }),
            "Error in ChiSqTwoBins function");
}

TEST(StatFunctions, ChiSquareOverSingleListsAgreesWithArrayForms) {
  TSingleList o, e, r, s;
  // The sixth value has no partner in the expected list. It must not influence the result for 5
  // values, and asking for 6 must fail.
  for (float v : {12.f, 7.f, 25.f, 31.f, 9.f, 99.f}) o.Add(v);
  for (float v : {14.f, 10.f, 20.f, 28.f, 12.f}) e.Add(v);
  double chi;
  // The first five values only; same as chisq.test above.
  ExpectNearRel(ChiSqObsExpForSingleList(o, e, 5, &chi), 0.47679308885966798, RelTol, "single obs/exp");
  EXPECT_NEAR(chi, 3.5071428571428571, 1e-6);
  EXPECT_EQ(ErrorOf([&] { ChiSqObsExpForSingleList(o, e, 6); }), "Error in ChiSqObsExpForSingleList function");
  TSingleList zero;
  zero.Add(1);
  zero.Add(0);
  EXPECT_EQ(ErrorOf([&] { ChiSqObsExpForSingleList(o, zero, 2); }),
            "Expected value is 0 in ChiSqObsExpForSingleList function");

  for (float v : {10.f, 20.f, 0.f, 5.f}) r.Add(v);
  for (float v : {12.f, 15.f, 0.f, 9.f}) s.Add(v);
  // Four bins less the empty one, without the array form's - 1:
  // pchisq(2.0389610389610389, 3, lower.tail = FALSE) in R.
  ExpectNearRel(ChiSqTwoBinsForSingleList(r, s, 4, &chi), 0.5643597009977942, RelTol, "single two bins");
  // The statistic equals that of the array form. The probabilities, 0.56 here and 0.36 there,
  // differ only through 3 degrees of freedom instead of 2.
  EXPECT_NEAR(chi, 2.0389610389610389, 1e-6);
  // Only empty bins leave no degree of freedom, which counts as one; one
  // more empty bin than bins is impossible, so -1 never arises here.
  TSingleList e1, e2;
  e1.Add(0);
  e2.Add(0);
  EXPECT_NEAR(ChiSqTwoBinsForSingleList(e1, e2, 1, &chi), 1.0, 1e-6);
  // Both lists hold four values, so five are refused instead of being read past the end.
  EXPECT_EQ(ErrorOf([&] { ChiSqTwoBinsForSingleList(r, s, 5); }), "Error in ChiSqTwoBinsForSingleList function");
}

// The degrees of freedom are fixed at 120 and are not an argument. In this distribution the
// two-tailed probability equals the incomplete beta function with a = 60 and b = 0.5 at 120 / (120
// + t²): t = 4 gives 0.882, and t = 0 gives 1 and so a probability of 1. Since t enters squared,
// its sign has no effect.
TEST(StatFunctions, TTestIsTwoTailedStudentWith120Df) {
  struct TCase {
    double t, expected;
  };
  const TCase cases[] = {
      {0, 1},                        // 2 * pt(-0, 120)
      {0.5, 0.6179907243383973},     // 2 * pt(-0.5, 120)
      {1.96, 0.052313676445827566},  // 2 * pt(-1.96, 120)
      {2.5, 0.01376953492503041},    // 2 * pt(-2.5, 120)
      {4, 0.00010994384262421646},   // 2 * pt(-4, 120)
  };
  for (const auto& c : cases) {
    ExpectNearRel(TTest(c.t), c.expected, RelTol, std::to_string(c.t));
    ExpectNearRel(TTest(-c.t), c.expected, RelTol, std::to_string(-c.t));
  }
}

TEST(StatFunctions, ZTestTableIsTheNormalDistributionToFourDecimals) {
  // round(pnorm((0:362) / 100), 4)
  const double expected[ZTableSize] = {
      0.5000, 0.5040, 0.5080, 0.5120, 0.5160, 0.5199, 0.5239, 0.5279, 0.5319, 0.5359, 0.5398, 0.5438, 0.5478, 0.5517,
      0.5557, 0.5596, 0.5636, 0.5675, 0.5714, 0.5753, 0.5793, 0.5832, 0.5871, 0.5910, 0.5948, 0.5987, 0.6026, 0.6064,
      0.6103, 0.6141, 0.6179, 0.6217, 0.6255, 0.6293, 0.6331, 0.6368, 0.6406, 0.6443, 0.6480, 0.6517, 0.6554, 0.6591,
      0.6628, 0.6664, 0.6700, 0.6736, 0.6772, 0.6808, 0.6844, 0.6879, 0.6915, 0.6950, 0.6985, 0.7019, 0.7054, 0.7088,
      0.7123, 0.7157, 0.7190, 0.7224, 0.7257, 0.7291, 0.7324, 0.7357, 0.7389, 0.7422, 0.7454, 0.7486, 0.7517, 0.7549,
      0.7580, 0.7611, 0.7642, 0.7673, 0.7704, 0.7734, 0.7764, 0.7794, 0.7823, 0.7852, 0.7881, 0.7910, 0.7939, 0.7967,
      0.7995, 0.8023, 0.8051, 0.8078, 0.8106, 0.8133, 0.8159, 0.8186, 0.8212, 0.8238, 0.8264, 0.8289, 0.8315, 0.8340,
      0.8365, 0.8389, 0.8413, 0.8438, 0.8461, 0.8485, 0.8508, 0.8531, 0.8554, 0.8577, 0.8599, 0.8621, 0.8643, 0.8665,
      0.8686, 0.8708, 0.8729, 0.8749, 0.8770, 0.8790, 0.8810, 0.8830, 0.8849, 0.8869, 0.8888, 0.8907, 0.8925, 0.8944,
      0.8962, 0.8980, 0.8997, 0.9015, 0.9032, 0.9049, 0.9066, 0.9082, 0.9099, 0.9115, 0.9131, 0.9147, 0.9162, 0.9177,
      0.9192, 0.9207, 0.9222, 0.9236, 0.9251, 0.9265, 0.9279, 0.9292, 0.9306, 0.9319, 0.9332, 0.9345, 0.9357, 0.9370,
      0.9382, 0.9394, 0.9406, 0.9418, 0.9429, 0.9441, 0.9452, 0.9463, 0.9474, 0.9484, 0.9495, 0.9505, 0.9515, 0.9525,
      0.9535, 0.9545, 0.9554, 0.9564, 0.9573, 0.9582, 0.9591, 0.9599, 0.9608, 0.9616, 0.9625, 0.9633, 0.9641, 0.9649,
      0.9656, 0.9664, 0.9671, 0.9678, 0.9686, 0.9693, 0.9699, 0.9706, 0.9713, 0.9719, 0.9726, 0.9732, 0.9738, 0.9744,
      0.9750, 0.9756, 0.9761, 0.9767, 0.9772, 0.9778, 0.9783, 0.9788, 0.9793, 0.9798, 0.9803, 0.9808, 0.9812, 0.9817,
      0.9821, 0.9826, 0.9830, 0.9834, 0.9838, 0.9842, 0.9846, 0.9850, 0.9854, 0.9857, 0.9861, 0.9864, 0.9868, 0.9871,
      0.9875, 0.9878, 0.9881, 0.9884, 0.9887, 0.9890, 0.9893, 0.9896, 0.9898, 0.9901, 0.9904, 0.9906, 0.9909, 0.9911,
      0.9913, 0.9916, 0.9918, 0.9920, 0.9922, 0.9925, 0.9927, 0.9929, 0.9931, 0.9932, 0.9934, 0.9936, 0.9938, 0.9940,
      0.9941, 0.9943, 0.9945, 0.9946, 0.9948, 0.9949, 0.9951, 0.9952, 0.9953, 0.9955, 0.9956, 0.9957, 0.9959, 0.9960,
      0.9961, 0.9962, 0.9963, 0.9964, 0.9965, 0.9966, 0.9967, 0.9968, 0.9969, 0.9970, 0.9971, 0.9972, 0.9973, 0.9974,
      0.9974, 0.9975, 0.9976, 0.9977, 0.9977, 0.9978, 0.9979, 0.9979, 0.9980, 0.9981, 0.9981, 0.9982, 0.9982, 0.9983,
      0.9984, 0.9984, 0.9985, 0.9985, 0.9986, 0.9986, 0.9987, 0.9987, 0.9987, 0.9988, 0.9988, 0.9989, 0.9989, 0.9989,
      0.9990, 0.9990, 0.9990, 0.9991, 0.9991, 0.9991, 0.9992, 0.9992, 0.9992, 0.9992, 0.9993, 0.9993, 0.9993, 0.9993,
      0.9994, 0.9994, 0.9994, 0.9994, 0.9994, 0.9995, 0.9995, 0.9995, 0.9995, 0.9995, 0.9995, 0.9996, 0.9996, 0.9996,
      0.9996, 0.9996, 0.9996, 0.9997, 0.9997, 0.9997, 0.9997, 0.9997, 0.9997, 0.9997, 0.9997, 0.9997, 0.9997, 0.9998,
      0.9998, 0.9998, 0.9998, 0.9998, 0.9998, 0.9998, 0.9998, 0.9998, 0.9998, 0.9998, 0.9998, 0.9998, 0.9999};
  // The index is z in hundredths, so entry 196 belongs to z = 1.96 and holds 0.9750. The last
  // entry, 362, belongs to 3.62.
  for (int32_t i = 0; i < ZTableSize; ++i) EXPECT_DOUBLE_EQ(ZTableValue(i), expected[i]) << "z = " << i / 100.0;

  EXPECT_DOUBLE_EQ(ZTest(0), 0.5);
  // ZTest returns the upper tail, 1 minus the entry, and goes down to the entry at or below z
  // without rounding or interpolating: 1.959 uses entry 195, not 196.
  EXPECT_NEAR(ZTest(1.959), 1 - 0.9744, 1e-12);  // the entry of 1.95
  EXPECT_NEAR(ZTest(1.96), 1 - 0.9750, 1e-12);   // exactly on an entry
  // In double arithmetic 0.29 * 100 is slightly less than 29, so plain truncation would pick entry
  // 28, 0.6103. The expected value is that of entry 29.
  EXPECT_NEAR(ZTest(0.29), 1 - 0.6141, 1e-12);
  EXPECT_NEAR(ZTest(3.62), 0.0001, 1e-12);
  EXPECT_NEAR(ZTest(5), 0.0001, 1e-12);
  // Values beyond the table use its last entry. This one times 100 fits no integer type, so it has
  // to be limited before it is turned into an index.
  EXPECT_NEAR(ZTest(1e300), 0.0001, 1e-12);
  // NaN is handed back as NaN; it cannot be converted to a valid index.
  EXPECT_TRUE(std::isnan(ZTest(std::nan(""))));
  EXPECT_EQ(ErrorOf([] { ZTest(-0.1); }), "Calculation error - test statistic cannot be negative");
}

// The result is the chance of k or more successes, hence the k - 1 in the R calls. The number of
// trials is cut to a whole number, so 10.7 behaves like 10, while a fractional k is interpolated
// between its neighbours.
TEST(StatFunctions, BinomialUpperTailMatchesPbinom) {
  struct TCase {
    double n, k, p, expected;
  };
  const TCase cases[] = {
      {10, 3, 0.3, 0.61721721360000026},       // pbinom(3 - 1, 10, 0.3, lower.tail = FALSE)
      {20, 15, 0.6, 0.12559897272303752},      // pbinom(15 - 1, 20, 0.6, lower.tail = FALSE)
      {50, 10, 0.1, 0.024537935704591451},     // pbinom(10 - 1, 50, 0.1, lower.tail = FALSE)
      {1, 1, 0.3, 0.3},                        // pbinom(1 - 1, 1, 0.3, lower.tail = FALSE)
      {10, 10, 0.5, 0.00097656250000000022},   // pbinom(10 - 1, 10, 0.5, lower.tail = FALSE)
      {200, 120, 0.55, 0.088072683096983045},  // pbinom(120 - 1, 200, 0.55, lower.tail = FALSE)
      {10, 1, 0.3, 0.97175247509999996},       // pbinom(1 - 1, 10, 0.3, lower.tail = FALSE)
      {10.7, 3.0, 0.3, 0.61721721360000026},   // n truncated to 10
  };
  for (const auto& c : cases) ExpectNearRel(BinomialP(c.n, c.k, c.p), c.expected, RelTol, std::to_string(c.k));
  // When k equals n only one outcome remains, p to the power n, and it must be exact, not merely
  // close as through the beta function.
  EXPECT_EQ(BinomialP(10, 10, 0.5), std::pow(0.5, 10));
  // Zero or more successes is certain, so the result is the upper limit that the other tests use
  // as well.
  EXPECT_EQ(BinomialP(10, 0, 0.3), MaxTestProbability);
  EXPECT_EQ(BinomialP(1, 0, 0.3), MaxTestProbability);
  // Halfway between k = 3 and k = 4: pbinom(2, 10, 0.3, FALSE) and pbinom(3, 10, 0.3, FALSE).
  ExpectNearRel(BinomialP(10, 3.5, 0.3), 0.61721721360000026 - (0.61721721360000026 - 0.35038928159999977) * 0.5,
                RelTol, "3.5");
  // No outcome exceeds the number of trials.
  EXPECT_EQ(BinomialP(10, 11, 0.3), 0.0);
  // Halfway between the tail from 9, 11/1024, and the tail from 10, 1/1024, which is 6/1024.
  EXPECT_NEAR(BinomialP(10, 9.5, 0.5), std::pow(0.5, 10) + 10 * std::pow(0.5, 10) / 2, 1e-9);
  EXPECT_EQ(ErrorOf([] { BinomialP(0, 1, 0.5); }), "Zero trials in BinomialP function");
  // 0.9 trials are cut to 0, so this counts as no trials even though the argument is above zero.
  EXPECT_EQ(ErrorOf([] { BinomialP(0.9, 0, 0.5); }), "Zero trials in BinomialP function");
}

// The arguments are a cell and its row total for either row, and the other cells follow as row1 -
// a and row2 - c. For 3, 4, 1, 4 the table is 3 1 / 1 3: one-tailed adds 16/70 for itself and 1/70
// for the more extreme table, 0.2429. The two-tailed value is not always twice that, as 10, 12, 3,
// 18 shows.
TEST(StatFunctions, FisherExactTestsMatchFisherTest) {
  struct TCase {
    int32_t a, row1, c, row2;
    double oneTailed, twoTailed;
  };
  // fisher.test(matrix(c(a, c, b, d), 2)), one-tailed in the direction of the
  // association ("less" when a d < b c, else "greater"), and two-sided.
  const TCase cases[] = {
      {3, 4, 1, 4, 0.24285714285714288, 0.48571428571428582},           // matrix(c(3, 1, 1, 3), 2), "greater"
      {1, 10, 11, 14, 0.0013797280926100422, 0.0027594561852200836},    // matrix(c(1, 11, 9, 3), 2), "less"
      {10, 12, 3, 18, 0.00046518094336290585, 0.00053672411914343593},  // matrix(c(10, 3, 2, 15), 2), "greater"
      {0, 5, 5, 5, 0.003968253968253968, 0.0079365079365079395},        // matrix(c(0, 5, 5, 0), 2), "less"
      {2, 4, 2, 4, 0.75714285714285712, 1},                             // matrix(c(2, 2, 2, 2), 2), "greater"
      {25, 40, 10, 40, 0.00071643691206121343, 0.0014328738241224275},  // matrix(c(25, 10, 15, 30), 2), "greater"
      {7, 19, 2, 27, 0.017989458320909146, 0.022243570629474088},       // matrix(c(7, 2, 12, 25), 2), "greater"
      {1, 5, 4, 5, 0.1031746031746031, 0.20634920634920631},            // matrix(c(1, 4, 4, 1), 2), "less"
      {0, 0, 3, 7, 1, 1},                                               // matrix(c(0, 3, 0, 4), 2), "greater"
      {5, 5, 0, 5, 0.003968253968253968, 0.0079365079365079395},        // matrix(c(5, 0, 0, 5), 2), "greater"
  };
  for (const auto& t : cases) {
    const std::string what =
        std::to_string(t.a) + "," + std::to_string(t.row1) + "," + std::to_string(t.c) + "," + std::to_string(t.row2);
    ExpectNearRel(FisherExactTestOneTailed(t.a, t.row1, t.c, t.row2), t.oneTailed, RelTol, what);
    ExpectNearRel(FisherExactTestTwoTailed(t.a, t.row1, t.c, t.row2), t.twoTailed, RelTol, what);
  }
  // A table with a zero cell at once: just its own probability, 1 / C(10, 5).
  EXPECT_NEAR(FisherExactTestOneTailed(0, 5, 5, 5), 1.0 / 252, 1e-12);
  // A cell larger than its row total makes the other cell 5 - 6 = -1, whose factorial is refused;
  // this is why the message names Factln.
  EXPECT_EQ(ErrorOf([] { FisherExactTestOneTailed(6, 5, 1, 5); }), "Error in Factln");
}

TEST(StatFunctions, DescriptiveStatistics) {
  const TArrayOfExt v{2, 4, 4, 4, 5, 5, 7, 9};
  long double sum, squares;
  CustomSumsAndSquares(v, 8, sum, squares);
  EXPECT_EQ(sum, 40);
  EXPECT_EQ(squares, 232);
  // The count limits how much of the array is used: 2 + 4 = 6, whatever follows.
  CustomSumsAndSquares(v, 2, sum, squares);
  EXPECT_EQ(sum, 6);
  // The total is the sum of squared deviations, 232 - 40² / 8 = 32. Dividing by 8 - 1 gives the
  // variance.
  EXPECT_EQ(CustomTotalVariance(v, 8), 32);
  EXPECT_NEAR(static_cast<double>(CustomVariance(v, 8)), 32.0 / 7, 1e-15);
  EXPECT_NEAR(static_cast<double>(CustomStdDev(v)), std::sqrt(32.0 / 7), 1e-15);  // sd(c(2,4,4,4,5,5,7,9))
  // A single value would mean dividing by 0, so its variance and deviation are defined as 0.
  EXPECT_EQ(CustomVariance(v, 1), 0);
  EXPECT_EQ(CustomStdDev(TArrayOfExt{3}), 0);
  EXPECT_EQ(CustomStdDev(TArrayOfExt{3, 3, 3}), 0);
  EXPECT_NEAR(static_cast<double>(CoefficientOfVariation(v)), std::sqrt(32.0 / 7) / 5, 1e-15);
  EXPECT_EQ(CoefficientOfVariation({}), 0);
  // The mean is the divisor here, so a mean of 0 gives 0 instead of infinity. An empty array is
  // treated alike.
  EXPECT_EQ(CoefficientOfVariation(TArrayOfExt{-1, 1}), 0);  // mean 0

  // Spread around the full-data value, not the replicates' own mean.
  EXPECT_NEAR(ComputeBootstrapStdDev(10, TArrayOfExt{8, 12, 10}), std::sqrt(8.0 / 2), 1e-12);
  EXPECT_EQ(ComputeBootstrapStdDev(10, TArrayOfExt{10, 10}), 0);
  EXPECT_EQ(ComputeBootstrapStdDev(10, {}), 0);
  // One replicate is too few for a spread and gives 0, although it lies 6 away from the full-data
  // value.
  EXPECT_EQ(ComputeBootstrapStdDev(10, TArrayOfExt{4}), 0);

  // This is the standard error of a percentage: sqrt(50 * (100 - 50) / 100) = 5. It vanishes at
  // 100, and no replicates give 0 rather than a division by zero.
  EXPECT_DOUBLE_EQ(ExpectedBclPrecision(50, 100), 5);
  EXPECT_EQ(ExpectedBclPrecision(50, 0), 0);
  EXPECT_EQ(ExpectedBclPrecision(100, 10), 0);
  EXPECT_EQ(ErrorOf([] { ExpectedBclPrecision(100.5, 100); }), "bad BCL value = 100.50000000 is > 100");

  // The difference is taken relative to the mean size of the two values: 20 / 100 gives 20
  // percent. For -1 and 1 the sizes are averaged without sign, 2 / 1 giving 200; a plain mean
  // would be 0.
  EXPECT_DOUBLE_EQ(PercentDifference(90, 110), 20);
  EXPECT_EQ(PercentDifference(0, 0), 0);
  EXPECT_DOUBLE_EQ(PercentDifference(-1, 1), 200);
}

// A full-data value of 0 or 1 requires the replicates to agree with it, apart from a tiny rounding
// difference. A value in between, such as 0.5, allows any of the replicates shown. Median and mean
// are worked out only for a failure and are -1 otherwise.
TEST(StatFunctions, SupportValueConsistency) {
  double median, mean;
  EXPECT_TRUE(CheckSupportValuesMakeSense(0, TArrayOfExt{0, 0, 0}, median, mean));
  EXPECT_EQ(median, -1);
  EXPECT_EQ(mean, -1);
  EXPECT_TRUE(CheckSupportValuesMakeSense(1, TArrayOfExt{1, 1.0000000001L}, median, mean));
  EXPECT_TRUE(CheckSupportValuesMakeSense(0.5, TArrayOfExt{0, 1, 0.2}, median, mean));
  EXPECT_FALSE(CheckSupportValuesMakeSense(0, TArrayOfExt{0, 0.5, 0.1}, median, mean));
  EXPECT_NEAR(mean, 0.2, 1e-12);
  // The median needs sorted values: in order they are 0, 0.1, 0.5, whereas the middle element as
  // passed is 0.5.
  EXPECT_NEAR(median, 0.1, 1e-12);
  EXPECT_FALSE(CheckSupportValuesMakeSense(1, TArrayOfExt{1, 0.9}, median, mean));
  EXPECT_NEAR(mean, 0.95, 1e-12);
}

TEST(StatFunctions, ComparisonsWithTolerance) {
  // The third argument is the relative tolerance and the fourth the absolute one. A difference of
  // 1e-7 passes a relative 1e-6, and 1e-5 does not.
  EXPECT_TRUE(ValuesAreClose(1, 1.0000001L, 1e-6L, 0));
  EXPECT_FALSE(ValuesAreClose(1, 1.00001L, 1e-6L, 0));
  // Near zero a relative tolerance allows almost nothing, so the absolute one has to accept this
  // pair.
  EXPECT_TRUE(ValuesAreClose(0, 1e-9L, 0, 1e-8L));
  EXPECT_TRUE(ValuesAreClose(100, 101, 0.01L, 0));  // exactly on the bound
  EXPECT_FALSE(ValuesAreClose(std::nanl(""), 1, 1, 1));
  EXPECT_FALSE(ValuesAreClose(1, std::nanl(""), 1, 1));
  // Equal infinities are not close: their difference is NaN, and no comparison with NaN holds.
  EXPECT_FALSE(ValuesAreClose(INFINITY, INFINITY, 1, 1));
  // The bounds are widened by a small tolerance for rounding: 1e-13 beyond either end is still
  // inside, 1e-6 is not.
  EXPECT_TRUE(IsInRangeInclusive(1.0000000000001L, 0, 1));
  EXPECT_TRUE(IsInRangeInclusive(-1e-13L, 0, 1));
  EXPECT_FALSE(IsInRangeInclusive(1.000001L, 0, 1));
  EXPECT_FALSE(IsInRangeInclusive(-0.001L, 0, 1));
}

}  // namespace
}  // namespace zova
