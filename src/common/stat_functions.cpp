/*
 * Computes test probabilities and descriptive statistics on top of a small set of special
 * functions. The chi-square tests reduce their data to a sum and degrees of freedom and pass them
 * to GammaQ, which chooses between a series and a continued fraction. The t and binomial tests go
 * through BetaI in the same way, the Fisher tests add up table probabilities built from FactLn,
 * and the z test reads a rounded table. Invalid arguments and failed convergence mostly end in
 * Report, which doesn't return. The only state kept between calls is constant tables built on
 * first use.
 */
#include "common/stat_functions.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/extended_list.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// Limits for the iterative functions below: they stop when the relative change falls under Eps and
// report an error after MaxIterations. FpMin replaces denominators close to zero in the continued
// fractions, so that they can be inverted.
constexpr int MaxIterations = 1000;
constexpr double Eps = 3.0e-7;
constexpr double FpMin = 1.0e-30;

// As this never returns, a function that reports at its end needs no return statement there.
[[noreturn]] void Report(const std::string& Msg) { RaiseErrorMessage(HC_Unexpected_Error, Msg); }

// A NaN passes through unchanged, because its comparison is false.
double CapProbability(double P) { return P > MaxTestProbability ? MaxTestProbability : P; }

// Comparisons with tolerance.
bool EqualTol(double A, double B) { return std::fabs(A - B) <= StatTolerance; }
// A must exceed B by more than StatTolerance, so values just above B still count as equal to it in
// the comparisons below.
bool GreaterTol(double A, double B) { return A - B > StatTolerance; }
bool LessOrEqualTol(double A, double B) { return !GreaterTol(A, B); }
bool GreaterOrEqualTol(double A, double B) { return B - A <= StatTolerance; }

// Φ(z) for z = 0.00 .. 3.62 rounded to four decimals, as printed tables have it.
const std::array<double, ZTableSize>& ZTable() {
  // Built once, on the first call; C++ makes this initialisation of a local static thread-safe.
  // Entry 196 stands for z = 1.96 and holds 0.9750.
  static const std::array<double, ZTableSize> table = [] {
    std::array<double, ZTableSize> t{};
    for (int32_t i = 0; i < ZTableSize; ++i) {
      const long double z = i / 100.0L;
      const long double phi = 0.5L * std::erfc(-z / std::sqrt(2.0L));
      t[i] = static_cast<double>(std::round(phi * 10000.0L) / 10000.0L);
    }
    return t;
  }();
  return table;
}

// The two-sample chi-square from its sum and degrees of freedom.
double TwoBinsResult(double Sum, int32_t Df, double* ChiSq) {
  // Negative degrees of freedom mean there was nothing to compare, and -1 marks both results as
  // undefined. Zero is raised to 1 because GammaQ rejects a first argument of 0.
  if (Df < 0) {
    if (ChiSq) *ChiSq = -1;
    return -1;
  }
  if (Df == 0) Df = 1;
  if (ChiSq) *ChiSq = Sum;
  return CapProbability(GammaQ(Df / 2.0, Sum / 2.0));
}

// Probability of the 2 x 2 table with cells a, b / c, d under fixed margins.
double TableProbability(int32_t a, int32_t b, int32_t c, int32_t d) {
  // Works on logarithms since the factorials themselves would soon overflow. The table 1, 1 / 1, 1
  // gives 2!2!2!2! / 4! = 16/24, about 0.667. A negative cell is reported by FactLn.
  return std::exp(FactLn(a + b) + FactLn(c + d) + FactLn(a + c) + FactLn(b + d) - FactLn(a + b + c + d) - FactLn(a) -
                  FactLn(b) - FactLn(c) - FactLn(d));
}

// One 2 x 2 table under fixed margins; a alone fixes the other cells.
struct TFisherTable {
  int32_t a, b, c, d;
  // The sign gives the direction of the association. The products are 64-bit because two int32_t
  // cells can overflow 32 bits.
  int64_t Cross() const { return int64_t(a) * d - int64_t(b) * c; }
  bool HasZeroCell() const { return a == 0 || b == 0 || c == 0 || d == 0; }
  // One step towards the extreme: towards smaller a when the association is
  // negative, else towards larger a.
  void MoveTowardsExtreme() { Move(Cross() < 0 ? -1 : 1); }
  // Raising a and d while lowering b and c by the same amount leaves the row and column totals
  // unchanged.
  void Move(int32_t Step) {
    a += Step;
    d += Step;
    b -= Step;
    c -= Step;
  }
  bool Valid() const { return a >= 0 && b >= 0 && c >= 0 && d >= 0; }
};

// The observed tail: from the observed table to the extreme in the direction
// of its association. Returns the tail's sum; P(observed) and the range of a
// covered are passed back.
double FisherTail(TFisherTable T, double& PObserved, int32_t& LowA, int32_t& HighA) {
  double sum = 0;
  LowA = HighA = T.a;
  bool first = true;
  while (true) {
    const double p = TableProbability(T.a, T.b, T.c, T.d);
    if (first) PObserved = p;
    first = false;
    sum += p;
    LowA = std::min(LowA, T.a);
    HighA = std::max(HighA, T.a);
    // The next step would make the zero cell negative or move back, so this table is the end of
    // the tail. Each step moves Cross() further in the direction of its sign, so the walk can't
    // turn round.
    if (T.HasZeroCell()) break;
    T.MoveTowardsExtreme();
  }
  return sum;
}

}  // namespace

// ---- Special functions ----

double GammaLn(double x) {
  // Lanczos approximation of ln Γ(x) for x > 0. Staying in logarithms lets callers combine large
  // gamma values and take the exponential once at the end.
  static constexpr double cof[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                                    -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
  double y = x;
  double tmp = x + 5.5;
  tmp -= (x + 0.5) * std::log(tmp);
  double ser = 1.000000000190015;
  // y is incremented before each division, so the coefficients are divided by x + 1 to x + 6.
  for (double c : cof) ser += c / ++y;
  return -tmp + std::log(2.5066282746310005 * ser / x);
}

// Returns the lower incomplete gamma ratio P(a, x) by its series and passes ln Γ(a) back in gln.
// It converges quickly for x below a + 1, which is where GammaQ uses it. x must be positive
// because its logarithm is taken.
double GammaSer(double& gln, double a, double x) {
  gln = GammaLn(a);
  if (x <= 0) Report("Error in GammaSer function");
  double ap = a;
  double del = 1.0 / a;
  double sum = del;
  for (int n = 1; n <= MaxIterations; ++n) {
    ++ap;
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * Eps) return sum * std::exp(-x + a * std::log(x) - gln);
  }
  Report("Error in GammaSer function");
}

// Returns the upper ratio Q(a, x) directly, evaluating the continued fraction by the modified
// Lentz method: c and d carry the ratios of successive numerators and denominators, and h gathers
// their product. GammaQ calls it for x >= a + 1, so the starting b is at least 2.
double GammaCfn(double& gln, double a, double x) {
  gln = GammaLn(a);
  double b = x + 1.0 - a;
  double c = 1.0 / FpMin;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i <= MaxIterations; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < FpMin) d = FpMin;
    c = b + an / c;
    if (std::fabs(c) < FpMin) c = FpMin;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < Eps) return std::exp(-x + a * std::log(x) - gln) * h;
  }
  Report("Error in GammaCfn function");
}

double GammaQ(double a, double x) {
  if (x < 0 || a <= 0) Report("Error in GammaQ function");
  // A sum of 0, as from two identical samples, has probability 1. Returning here also keeps x = 0
  // away from GammaSer, which reports it as an error.
  if (x < 1e-6) return 1.0;
  double gln;
  // The series gives P, so it is subtracted from 1, while the continued fraction gives Q itself.
  // Each is used on the side of a + 1 where it converges fast.
  if (x < a + 1.0) return 1.0 - GammaSer(gln, a, x);
  return GammaCfn(gln, a, x);
}

double Factrl(int32_t n) {
  if (n < 0) Report("Error in Factrl function");
  // Beyond the table the result comes from GammaLn and is approximate. It becomes infinite above n
  // = 170, the largest factorial a double can hold.
  if (n > 32) return std::exp(GammaLn(n + 1.0));
  // Successive products, built once; read-only afterwards.
  static const std::array<double, 33> table = [] {
    std::array<double, 33> t{};
    t[0] = 1.0;
    for (int j = 1; j <= 32; ++j) t[j] = t[j - 1] * j;
    return t;
  }();
  return table[n];
}

double FactLn(int32_t n) {
  if (n < 0) Report("Error in Factln");
  // 0! and 1! are both 1, so their logarithm is returned exactly.
  if (n <= 1) return 0.0;
  return GammaLn(static_cast<float>(n + 1.0));
}

double Beta(double z, double w) { return std::exp(GammaLn(z) + GammaLn(w) - GammaLn(z + w)); }

// Continued fraction for the incomplete beta function, by the same method as GammaCfn. Each pass
// applies two terms, an even and an odd one, and convergence is judged on the second. BetaI swaps
// its arguments where needed to keep x in the range of fast convergence.
double BetaCfn(double a, double b, double x) {
  const double qab = a + b;
  const double qap = a + 1.0;
  const double qam = a - 1.0;
  double c = 1.0;
  double d = 1.0 - qab * x / qap;
  if (std::fabs(d) < FpMin) d = FpMin;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m <= MaxIterations; ++m) {
    const int m2 = 2 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < FpMin) d = FpMin;
    c = 1.0 + aa / c;
    if (std::fabs(c) < FpMin) c = FpMin;
    d = 1.0 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < FpMin) d = FpMin;
    c = 1.0 + aa / c;
    if (std::fabs(c) < FpMin) c = FpMin;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < Eps) return h;
  }
  Report("Error in BetaCfn function");
}

double BetaI(double a, double b, double x) {
  // NaN needs its own test, since it fails both range comparisons.
  if (x < 0.0 || x > 1.0 || std::isnan(x)) Report("Error in Betai function");
  // At x = 0 and x = 1 a logarithm would be infinite. Leaving the factor at 0 makes the branches
  // below return exactly 0 and 1.
  double bt = 0.0;
  if (x != 0.0 && x != 1.0)
    bt = std::exp(GammaLn(a + b) - GammaLn(a) - GammaLn(b) + a * std::log(x) + b * std::log(1.0 - x));
  // Above this point the symmetry I(a, b, x) = 1 - I(b, a, 1 - x) is used, so the fraction is
  // evaluated where it converges quickly.
  if (x < (a + 1.0) / (a + b + 2.0)) return bt * BetaCfn(a, b, x) / a;
  return 1.0 - bt * BetaCfn(b, a, 1.0 - x) / b;
}

// ---- Tests ----

double ChiSqObsExp(std::span<const double> Observed, std::span<const double> Expected, double* ChiSq) {
  if (Observed.size() != Expected.size()) Report("Error in ChiSqObsExp function");
  double sum = 0;
  for (std::size_t i = 0; i < Observed.size(); ++i) {
    if (Expected[i] <= 0) Report("Expected value 0 in ChiSqObsExp function");
    const double diff = Observed[i] - Expected[i];
    sum += diff * diff / Expected[i];
  }
  if (ChiSq) *ChiSq = sum;
  // With fewer than two classes the first argument is 0 or negative, and GammaQ reports an error.
  // ChiSq has already been set by then.
  return CapProbability(GammaQ(0.5 * (static_cast<double>(Observed.size()) - 1.0), sum / 2.0));
}

double ChiSqTwoBins(std::span<const double> First, std::span<const double> Second, double* ChiSq) {
  if (First.size() != Second.size()) Report("Error in ChiSqTwoBins function");
  int32_t df = static_cast<int32_t>(First.size()) - 1;
  double sum = 0;
  for (std::size_t i = 0; i < First.size(); ++i) {
    const double r = First[i];
    const double s = Second[i];
    if (r <= 0 && s <= 0) {
      // A bin empty in both samples says nothing about their difference and would divide by zero,
      // so it costs a degree of freedom. For 10, 0, 5 against 20, 0, 5, df drops from 2 to 1 and
      // the sum is 100/30. If all bins are empty, df ends at -1.
      --df;
      continue;
    }
    sum += (r - s) * (r - s) / (r + s);
  }
  return TwoBinsResult(sum, df, ChiSq);
}

// Uses the first n entries of both lists. The differences are formed in float, the precision of
// the values read, and widened only for the sum. As in the array form, n below 2 ends in an error
// from GammaQ.
double ChiSqObsExpForSingleList(const TSingleList& Observed, const TSingleList& Expected, int32_t n, double* ChiSq) {
  if (n < 0 || n > Observed.Count() || n > Expected.Count()) Report("Error in ChiSqObsExpForSingleList function");
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const float e = Expected[i];
    if (e <= 0) Report("Expected value is 0 in ChiSqObsExpForSingleList function");
    const float diff = Observed[i] - e;
    sum += static_cast<double>(diff) * diff / e;
  }
  if (ChiSq) *ChiSq = sum;
  return CapProbability(GammaQ(0.5 * (n - 1.0), sum / 2.0));
}

double ChiSqTwoBinsForSingleList(const TSingleList& First, const TSingleList& Second, int32_t n, double* ChiSq) {
  if (n < 0 || n > First.Count() || n > Second.Count()) Report("Error in ChiSqTwoBinsForSingleList function");
  // Unlike the array form this one starts from n, not n - 1: stored results
  // and their captions were computed so.
  int32_t df = n;
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const float r = First[i];
    const float s = Second[i];
    if (r <= 0 && s <= 0) {
      --df;
      continue;
    }
    const float diff = r - s;
    const float total = r + s;
    sum += static_cast<double>(diff) * diff / total;
  }
  // With df starting at n, bins that are all empty leave 0, which TwoBinsResult raises to 1, so
  // the -1 result of the array form doesn't occur here.
  return TwoBinsResult(sum, df, ChiSq);
}

// Two-sided probability of t with the degrees of freedom fixed at 120. The sign of t has no effect
// because it is squared, and t = 0 gives 1.
double TTest(double t) { return BetaI(60.0, 0.5, 120.0 / (t * t + 120.0)); }

double ZTableValue(int32_t Index) {
  if (Index < 0 || Index >= ZTableSize) throw EZovaError(fmt::format("Application Error: z table index {}", Index));
  return ZTable()[Index];
}

// One-sided probability 1 - Φ(z), read without interpolation: 1.96 and 1.965 both give 0.0250.
// Statistics past the end of the table use the last entry, so the result never falls below about
// 0.0001.
double ZTest(double z) {
  // NaN has to leave before the index is computed, since converting it to an integer is undefined.
  if (std::isnan(z)) return std::numeric_limits<double>::quiet_NaN();
  if (z < 0) throw EZovaError("Calculation error - test statistic cannot be negative");
  // The last entry whose z (i / 100, as the literal would read) is not above the statistic.
  int32_t i = z >= (ZTableSize - 1) / 100.0 ? ZTableSize - 1 : static_cast<int32_t>(std::floor(z * 100.0));
  while (i > 0 && i / 100.0 > z) --i;
  while (i + 1 < ZTableSize && (i + 1) / 100.0 <= z) ++i;
  return 1.0 - ZTable()[i];
}

// Probability of at least k successes in n trials. A fractional k is interpolated linearly between
// its whole neighbours: for n = 2, p = 0.5 and k = 1.5, the tails 0.75 and 0.25 give 0.5.
double BinomialP(double n, double k, double p) {
  // Infinite and NaN values are rejected here because the conversions to int64_t below are
  // undefined for them.
  if (!std::isfinite(n) || !std::isfinite(k)) Report("Error in BinomialP function");
  const double trials = std::floor(n);
  const double kk = std::floor(k);
  if (trials < 1) Report("Zero trials in BinomialP function");
  const int64_t N = static_cast<int64_t>(trials);
  const int64_t K = static_cast<int64_t>(std::max(kk, 0.0));
  // P(X >= K) for a whole K; no outcome exceeds N trials.
  auto upperTail = [&](int64_t K) -> double {
    if (K <= 0) return 1.0;
    if (K > N) return 0.0;
    if (N == 1) return p;
    if (K == N) return std::pow(p, static_cast<double>(K));
    // The binomial upper tail equals the incomplete beta function I(K, N - K + 1, p), which avoids
    // adding up the terms one by one.
    return BetaI(static_cast<double>(K), static_cast<double>(N - K + 1), p);
  };
  double result = upperTail(K);
  const double fraction = k - kk;
  if (fraction > 1e-4) result -= (result - upperTail(K + 1)) * fraction;
  return CapProbability(result);
}

// Each group is given as a cell and its row total, so b is Row1 - a and d is Row2 - c. The tail
// follows the direction seen in the data and isn't chosen by the caller. For 3 of 4 against 1 of
// 4, it is 16/70 + 1/70, about 0.243.
double FisherExactTestOneTailed(int32_t a, int32_t Row1, int32_t c, int32_t Row2) {
  double pObserved;
  int32_t lowA, highA;
  const double sum = FisherTail({a, Row1 - a, c, Row2 - c}, pObserved, lowA, highA);
  return std::min(sum, 1.0);
}

double FisherExactTestTwoTailed(int32_t a, int32_t Row1, int32_t c, int32_t Row2) {
  const TFisherTable observed{a, Row1 - a, c, Row2 - c};
  double pObserved;
  int32_t lowA, highA;
  double sum = FisherTail(observed, pObserved, lowA, highA);

  // The other tail, from the opposite extreme towards the observed table.
  const int32_t col1 = observed.a + observed.c;
  TFisherTable t;
  int32_t step;
  if (observed.Cross() < 0) {
    // The observed tail ran to the smallest a; start from the largest.
    t.a = std::min(Row1, col1);
    step = -1;
  } else {
    // The smallest a that keeps d from going negative, given both margins.
    t.a = std::max(0, col1 - Row2);
    step = 1;
  }
  t.b = Row1 - t.a;
  t.c = col1 - t.a;
  t.d = Row2 - t.c;
  // Tables as probable as the observed one count; the relative margin keeps
  // rounding in the log-factorials from deciding that.
  const double limit = pObserved * (1.0 + 1e-7);
  // Stop before re-entering the observed tail (a table counted twice would
  // push the sum past 1 when the observed table is the most probable one).
  while (t.Valid() && (t.a < lowA || t.a > highA)) {
    const double p = TableProbability(t.a, t.b, t.c, t.d);
    if (p > limit) break;
    sum += p;
    t.Move(step);
  }
  return std::min(sum, 1.0);
}

// ---- Descriptive statistics ----

void CustomSumsAndSquares(const TArrayOfExt& Values, int32_t n, long double& Sum, long double& SumOfSquares) {
  Sum = 0;
  SumOfSquares = 0;
  // A negative n counts as 0, and one beyond the end is cut to the number of values.
  const std::size_t last = std::min(Values.size(), static_cast<std::size_t>(std::max(n, 0)));
  for (std::size_t i = 0; i < last; ++i) {
    Sum += Values[i];
    SumOfSquares += Values[i] * Values[i];
  }
}

// Sum of squared deviations from the mean, not yet divided: 1, 2, 3 gives 14 - 36/3 = 2. As n is
// also the divisor, it must not exceed the number of values.
long double CustomTotalVariance(const TArrayOfExt& Values, int32_t n) {
  if (n <= 1) return 0;
  long double sum, sumOfSquares;
  CustomSumsAndSquares(Values, n, sum, sumOfSquares);
  const long double total = sumOfSquares - sum * sum / n;
  // Rounding can leave a tiny negative difference when the values are nearly equal, and a later
  // square root would then fail.
  return total < 0 ? 0 : total;
}

long double CustomVariance(const TArrayOfExt& Values, int32_t n) {
  if (n <= 1) return 0;
  return CustomTotalVariance(Values, n) / (n - 1);
}

long double CustomStdDev(const TArrayOfExt& Values) {
  if (Values.size() < 2) return 0;
  const long double variance = CustomVariance(Values, static_cast<int32_t>(Values.size()));
  // A variance within StatTolerance of zero counts as none.
  if (GreaterTol(static_cast<float>(variance), 0.0)) return std::sqrt(variance);
  return 0;
}

long double CoefficientOfVariation(const TArrayOfExt& Values) {
  if (Values.empty()) return 0;
  try {
    long double sum = 0;
    for (long double v : Values) sum += v;
    const long double mean = sum / Values.size();
    // Means that are zero, negative or tiny give 0 instead of a meaningless or exploding ratio.
    if (mean > 1e-12L) return CustomStdDev(Values) / mean;
    return 0;
  } catch (const std::exception& e) {
    // The error is shown to the user and not passed on, so a caller can't tell it from a true 0.
    Dialogs().ShowMessage(std::string("On no! An error has occurred: ") + UserErrorText(e));
    return 0;
  }
}

double ComputeBootstrapStdDev(double Value, const TArrayOfExt& Replicates) {
  // A single replicate has no spread to measure (the quotient would divide by 0).
  if (Replicates.size() < 2) return 0;
  long double sum = 0;
  // Deviations are taken from the original estimate, not from the mean of the replicates. A Value
  // of 2 with replicates 1 and 3 gives the square root of 2/1, about 1.41.
  for (long double r : Replicates) sum += (Value - r) * (Value - r);
  const long double variance = sum / (Replicates.size() - 1);
  if (EqualTol(static_cast<float>(variance), 0.0)) return 0;
  return static_cast<double>(std::sqrt(variance));
}

double ExpectedBclPrecision(double Bcl, int32_t Replicates) {
  if (GreaterTol(static_cast<float>(Bcl), 100.0)) throw EZovaError(fmt::format("bad BCL value = {:.8f} is > 100", Bcl));
  if (Replicates <= 0) return 0;
  // Binomial standard error in percent: a support of 50 from 100 replicates gives 5.
  return std::sqrt((100.0 - Bcl) * Bcl / Replicates);
}

// Tests the extremes only: a value of 0 requires replicates that are all 0 or less, and a value of
// 1 requires all to be at least 1, within tolerance. Values in between always pass, as does an
// empty list.
bool CheckSupportValuesMakeSense(double Value, const TArrayOfExt& Replicates, double& Median, double& Mean) {
  Median = -1.0;
  Mean = -1.0;
  const double value = static_cast<float>(Value);
  bool ok = true;
  if (LessOrEqualTol(value, 0.0)) {
    for (long double r : Replicates)
      if (!LessOrEqualTol(static_cast<float>(r), 0.0)) {
        ok = false;
        break;
      }
  } else if (GreaterOrEqualTol(value, 1.0)) {
    for (long double r : Replicates)
      if (!GreaterOrEqualTol(static_cast<float>(r), 1.0)) {
        ok = false;
        break;
      }
  }
  // The mean and median are worked out only for a failed check; otherwise both stay at -1.
  if (!ok) GetMeanAndMedian(Replicates, Mean, Median);
  return ok;
}

double PercentDifference(double a, double b) {
  const double total = std::fabs(a) + std::fabs(b);
  if (EqualTol(static_cast<float>(total), 0.0)) return 0;
  // The difference is relative to the mean of the two magnitudes: 90 and 110 give 20. Values of
  // opposite sign give 200, the maximum.
  return std::fabs(a - b) / (total / 2.0) * 100.0;
}

bool ValuesAreClose(long double a, long double b, long double RelTol, long double AbsTol) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  // The more generous of the two tolerances applies. The absolute one matters near zero, where a
  // relative one shrinks to nothing.
  const long double allowed = std::max(RelTol * std::max(std::fabs(a), std::fabs(b)), AbsTol);
  const long double diff = std::fabs(a - b);
  return diff < allowed || std::fabs(diff - allowed) <= 1e-12L;
}

bool IsInRangeInclusive(long double Value, long double Low, long double High) {
  // Both bounds are widened by a tiny margin, so rounding doesn't exclude a value lying on one.
  // NaN gives false.
  return Value - Low >= -1e-12L && High - Value >= -1e-12L;
}

double ExpectedBCLPrecision(double BCL, int32_t NoOfReps) {
  if (BCL > 100.0) throw EZovaError(fmt::format("bad BCL value = {:.8f} is > 100", BCL));
  if (NoOfReps < 1) return 0.0;
  const double p = BCL / 100.0;
  // Works on proportions and scales back to percent, so 50 from 100 replicates again gives 5. The
  // clamp keeps a negative BCL from reaching the square root.
  return std::sqrt(std::max(0.0, p * (1.0 - p)) / NoOfReps) * 100.0;
}

}  // namespace zova
