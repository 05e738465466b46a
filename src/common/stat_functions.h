#pragma once
// Special functions (log-gamma, incomplete gamma and beta), the classical
// tests (chi-square, Student t, z, binomial, Fisher's exact), descriptive
// statistics of replicate values and comparisons with tolerances.
//
// The special functions follow the Numerical Recipes routines they are named
// after (gammln, gser, gcf, betacf, betai, factrl, factln) with iteration
// limits of 1000 and a convergence tolerance of 3e-7, so their results agree
// with exact values to about 1e-7 relative. Argument errors are raised
// through RaiseErrorMessage with code 4523 and the messages given below.
// Every routine here is a pure function of its arguments and safe to call
// from several threads at once. Random numbers are in common/random.h.

#include <cstdint>
#include <span>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TSingleList;

// Two values closer than this count as equal in the comparisons "with tolerance".
inline constexpr double StatTolerance = 1e-12;
// Probabilities of the chi-square tests and of BinomialP are capped here.
inline constexpr double MaxTestProbability = 0.999999999;

// ---- Special functions ----

// ln Γ(x) for x > 0 (six-term Lanczos series).
double GammaLn(double x);
// Regularised lower incomplete gamma P(a, x) by its series; gln receives
// GammaLn(a). Raises "Error in GammaSer function" for x <= 0 and when 1000
// terms do not converge.
double GammaSer(double& gln, double a, double x);
// Regularised upper incomplete gamma Q(a, x) by its continued fraction; gln
// receives GammaLn(a). Raises "Error in GammaCfn function" when 1000
// iterations do not converge.
double GammaCfn(double& gln, double a, double x);
// Q(a, x) = 1 - P(a, x): the upper tail of the gamma distribution (of the
// chi-square distribution with 2a degrees of freedom at 2x). Raises "Error in
// GammaQ function" for x < 0 or a <= 0; 1 for x < 1e-6.
double GammaQ(double a, double x);
// n!; raises "Error in Factrl function" for n < 0.
double Factrl(int32_t n);
// ln n!; raises "Error in Factln" for n < 0.
double FactLn(int32_t n);
// The complete beta function B(z, w).
double Beta(double z, double w);
// The continued fraction of the incomplete beta function; raises "Error in
// BetaCfn function" when 1000 iterations do not converge.
double BetaCfn(double a, double b, double x);
// The regularised incomplete beta function I_x(a, b); raises "Error in Betai
// function" for x outside 0 .. 1.
double BetaI(double a, double b, double x);

// ---- Tests ----

// Chi-square goodness of fit over bins of observed and expected values:
// returns the upper-tail probability with bins - 1 degrees of freedom
// (capped) and stores the statistic through ChiSq when given. Raises "Error
// in ChiSqObsExp function" for arrays of different lengths, "Expected value 0
// in ChiSqObsExp function" for an expected value not above 0, and "Error in
// GammaQ function" for a single bin.
double ChiSqObsExp(std::span<const double> Observed, std::span<const double> Expected, double* ChiSq = nullptr);
// Two-sample chi-square test of two binned data sets. Bins in which both
// values are 0 or less are skipped and lower the degrees of freedom (bins - 1
// to start); below 0 degrees of freedom the statistic and the result are -1,
// and 0 degrees of freedom count as 1. Raises "Error in ChiSqTwoBins function"
// for arrays of different lengths.
double ChiSqTwoBins(std::span<const double> First, std::span<const double> Second, double* ChiSq = nullptr);
// The same two tests over the first n values of two single-precision lists;
// each difference (and sum) is formed in single precision. Both raise when n
// exceeds either list ("Error in ChiSqObsExpForSingleList function", "Error
// in ChiSqTwoBinsForSingleList function"); the first also for an expected
// value not above 0 ("Expected value is 0 in ChiSqObsExpForSingleList
// function"). The two-bin form starts from n degrees of freedom, not n - 1
// as the array form does.
double ChiSqObsExpForSingleList(const TSingleList& Observed, const TSingleList& Expected, int32_t n,
                                double* ChiSq = nullptr);
double ChiSqTwoBinsForSingleList(const TSingleList& First, const TSingleList& Second, int32_t n,
                                 double* ChiSq = nullptr);
// Two-tailed probability of Student's t with 120 degrees of freedom.
double TTest(double t);
// One-tailed probability 1 - Φ(z) from the four-decimal normal table at
// z = 0.00 .. 3.62: the entry at the largest tabulated z not above the
// statistic (0.0001 from 3.62 on). Raises EZovaError "Calculation error -
// test statistic cannot be negative" for z < 0; NaN for a NaN statistic.
double ZTest(double z);
// Φ(z) of the table, rounded to four decimals; Index 0 .. 362 is z x 100.
double ZTableValue(int32_t Index);
inline constexpr int32_t ZTableSize = 363;
// P(X >= k) for X ~ Binomial(n, p), n and k truncated to whole numbers; a
// fractional part of k above 1e-4 interpolates linearly towards the value at
// k + 1. Capped. Raises "Zero trials in BinomialP function" when fewer than
// one trial remains.
double BinomialP(double n, double k, double p);
// Fisher's exact test of the 2 x 2 table with rows (a, Row1 - a) and
// (c, Row2 - c): the one-tailed probability in the direction of the observed
// association, and the two-tailed probability of all tables at most as
// probable as the observed one. A negative cell raises "Error in Factln".
double FisherExactTestOneTailed(int32_t a, int32_t Row1, int32_t c, int32_t Row2);
double FisherExactTestTwoTailed(int32_t a, int32_t Row1, int32_t c, int32_t Row2);

// ---- Descriptive statistics (sums in extended precision) ----

// Sum and sum of squares of the first n values.
void CustomSumsAndSquares(const TArrayOfExt& Values, int32_t n, long double& Sum, long double& SumOfSquares);
// Sum of squares about the mean of the first n values (0 for n <= 1; never negative).
long double CustomTotalVariance(const TArrayOfExt& Values, int32_t n);
// Sample variance of the first n values (0 for n <= 1).
long double CustomVariance(const TArrayOfExt& Values, int32_t n);
// Sample standard deviation of all values; 0 for fewer than two values or a
// variance within 1e-12 of 0.
long double CustomStdDev(const TArrayOfExt& Values);
// Standard deviation over mean; 0 for no values or a mean not above 1e-12.
long double CoefficientOfVariation(const TArrayOfExt& Values);
// The spread of replicate values around the value from the full data:
// √(Σ (Value - r)² / (count - 1)); 0 for fewer than two replicates or a
// quotient within 1e-12 of 0.
double ComputeBootstrapStdDev(double Value, const TArrayOfExt& Replicates);
// Binomial standard error of a bootstrap confidence level in percent; 0 when
// Replicates <= 0. Raises EZovaError "bad BCL value = %.8f is > 100".
double ExpectedBclPrecision(double Bcl, int32_t Replicates);
// Whether replicate support values agree with the support from the full
// data: a value of 0 or less needs every replicate 0 or less, a value of 1 or
// more every replicate at least 1 (compared in single precision with
// tolerance). On disagreement Median and Mean receive the replicates' median
// and mean and the result is false; otherwise both stay -1.
bool CheckSupportValuesMakeSense(double Value, const TArrayOfExt& Replicates, double& Median, double& Mean);
// |a - b| as a percentage of their mean magnitude; 0 when both are 0.
double PercentDifference(double a, double b);
// |a - b| within max(RelTol x max(|a|, |b|), AbsTol), within 1e-12; false
// for NaN or infinite values.
bool ValuesAreClose(long double a, long double b, long double RelTol, long double AbsTol);
// Low <= Value <= High, each bound widened by 1e-12.
bool IsInRangeInclusive(long double Value, long double Low, long double High);

// The expected standard deviation (in percent) of a bootstrap confidence
// level BCL (in percent) estimated from NoOfReps replicates: the binomial
// sqrt(p (1 - p) / NoOfReps) x 100. Raises "bad BCL value = %.8f is > 100" for
// a level above 100; 0 when NoOfReps < 1.
double ExpectedBCLPrecision(double BCL, int32_t NoOfReps);

}  // namespace zova
