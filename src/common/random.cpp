/*
 * Draws random numbers from two separate sources. The seeded one combines three congruential
 * generators through a shuffle table, and its process-wide instance is reached only under a lock.
 * The other is a Mersenne Twister per thread, which feeds resampling, permutations and the
 * log-normal and exponential draws unless the caller passes a generator. Results for a given seed
 * depend on the number and order of draws, so adding, dropping or moving a draw changes all that
 * follow.
 */
#include "common/random.h"

#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <numbers>
#include <utility>

#include "common/error_handling.h"
#include "common/stat_functions.h"

namespace zova {

namespace {

// The three linear congruential generators of Ran1.
constexpr int64_t M1 = 259200, IA1 = 7141, IC1 = 54773;
// With X below its modulus, IA * X + IC stays under 1.9e9 for all three generators, so the int64_t
// steps cannot overflow.
constexpr int64_t M2 = 134456, IA2 = 8121, IC2 = 28411;
constexpr int64_t M3 = 243000, IA3 = 4561, IC3 = 51349;

// The non-negative remainder.
constexpr int64_t Mod(int64_t A, int64_t M) {
  const int64_t r = A % M;
  // The C++ remainder takes the sign of the dividend: -7 % 3 is -1, which becomes 2 here.
  return r < 0 ? r + M : r;
}

// Callers take this lock before they touch OwnGenerator(), and hold it for the whole draw, since
// even one draw changes several fields.
std::mutex& OwnGeneratorLock() {
  static std::mutex lock;
  return lock;
}
TZovaRandom& OwnGenerator() {
  static TZovaRandom generator;
  return generator;
}

// u = k / 1000 with k uniform in 1 .. 999 (a draw of 0 is repeated).
long double DrawThousandths(TGeneralRandom& Rng) {
  std::uniform_int_distribution<int32_t> dist(0, 999);
  int32_t k;
  // 0 is left out because both ln(0) and the normal quantile at 0 are infinite.
  do k = dist(Rng);
  while (k == 0);
  return k / 1000.0L;
}

}  // namespace

// ---- The own generator ----

void TZovaRandom::SetSeed(int32_t Seed) { FSeed = Seed < 0 ? Seed : -Seed; }

// Widened to 64 bits first, as the absolute value of the lowest int32_t does not fit in 32 bits;
// that seed is reported as 2147483647.
int32_t TZovaRandom::PrevSeed() const {
  const int64_t s = std::llabs(static_cast<int64_t>(FSeed));
  return s > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(s);
}

// Runs only for a negative FSeed. Seed -1 gives FX1 = 54773 + 1 = 54774, then (7141 * 54774 +
// 54773) mod 259200 = 63107, which also starts FX2. Setting FSeed to 1 at the end keeps the next
// draw from starting over.
void TZovaRandom::Initialise() {
  FX1 = Mod(IC1 - static_cast<int64_t>(FSeed), M1);
  FX1 = Mod(IA1 * FX1 + IC1, M1);
  FX2 = Mod(FX1, M2);
  FX1 = Mod(IA1 * FX1 + IC1, M1);
  FX3 = Mod(FX1, M3);
  for (int j = 1; j <= 97; ++j) {
    FX1 = Mod(IA1 * FX1 + IC1, M1);
    FX2 = Mod(IA2 * FX2 + IC2, M2);
    // FX1 gives the coarse steps of 1/259200 and FX2 fills in the finer part between them; the sum
    // stays below 1.
    FR[j] = (FX1 + FX2 / static_cast<double>(M2)) / static_cast<double>(M1);
  }
  FSeed = 1;
}

double TZovaRandom::Ran1() {
  if (FSeed < 0) Initialise();
  FX1 = Mod(IA1 * FX1 + IC1, M1);
  FX2 = Mod(IA2 * FX2 + IC2, M2);
  FX3 = Mod(IA3 * FX3 + IC3, M3);
  // The third generator only picks the slot: FX3 = 0 gives 1 and the largest, 242999, gives 97.
  // The slot's old value is returned and a new one from the other two generators takes its place.
  const int64_t j = 1 + (97 * FX3) / M3;
  if (j < 1 || j > 97) RaiseErrorMessage(HC_Unexpected_Error, "Ran1 error");
  const double result = FR[j];
  FR[j] = (FX1 + FX2 / static_cast<double>(M2)) / static_cast<double>(M1);
  return result;
}

int32_t TZovaRandom::URan(int32_t n) {
  // With no value to choose from the draw would repeat for ever.
  if (n < 1) RaiseErrorMessage(HC_Unexpected_Error, "URan needs a range of at least one value");
  int32_t j;
  // For n = 10 a deviate of 0.37 gives 3.
  do j = static_cast<int32_t>(std::floor(n * Ran1()));
  while (j == n);
  return j;
}

double TZovaRandom::PoiDev(double Mean) {
  // Small means: multiplies uniform deviates until the product is no longer above exp(-Mean). For
  // Mean 1 the limit is about 0.368; draws 0.8, 0.5, 0.6 give products 0.8, 0.4, 0.24, so the
  // result is 2. The number of draws therefore varies with the result.
  if (Mean < 12.0) {
    if (Mean != FOldMean) {
      FOldMean = Mean;
      FG = std::exp(-Mean);
    }
    int32_t k = -1;
    double t = 1.0;
    do {
      ++k;
      t *= Ran1();
    } while (t > FG);
    return k;
  }
  // FG holds something else in this branch, yet both can share FOldMean: a given mean always takes
  // the same branch, so a match means the cached values belong to it.
  if (Mean != FOldMean) {
    FOldMean = Mean;
    FSq = std::sqrt(2.0 * Mean);
    FAlxm = std::log(Mean);
    FG = Mean * FAlxm - GammaLn(Mean + 1.0);
  }
  double em, t;
  do {
    double y;
    do {
      // Rejection method with a Lorentzian curve as the envelope. For Mean 50, FSq is 10; a draw
      // of 0.3 gives y of about 1.376 and em = 63.76, floored to 63. That candidate is kept with
      // probability t, the Poisson term over the envelope, where the factor 0.9 keeps t from
      // passing 1.
      y = std::tan(std::numbers::pi * Ran1());
      em = FSq * y + Mean;
    } while (em < 0.0);
    em = std::floor(em);
    t = 0.9 * (1.0 + y * y) * std::exp(em * FAlxm - GammaLn(em + 1.0) - FG);
  } while (Ran1() > t);
  return em;
}

void ZovaRandSeed(int32_t Seed) {
  std::lock_guard<std::mutex> guard(OwnGeneratorLock());
  OwnGenerator().SetSeed(Seed);
}

int32_t PrevRandSeed() {
  std::lock_guard<std::mutex> guard(OwnGeneratorLock());
  return OwnGenerator().PrevSeed();
}

double Ran1() {
  std::lock_guard<std::mutex> guard(OwnGeneratorLock());
  return OwnGenerator().Ran1();
}

int32_t URan(int32_t n) {
  std::lock_guard<std::mutex> guard(OwnGeneratorLock());
  return OwnGenerator().URan(n);
}

// The member PoiDev calls the member Ran1, which takes no lock; calling the free Ran1 from there
// would lock the same non-recursive mutex twice.
double PoiDev(double Mean) {
  std::lock_guard<std::mutex> guard(OwnGeneratorLock());
  return OwnGenerator().PoiDev(Mean);
}

// ---- The general generator ----

TGeneralRandom& GeneralRandom() {
  // Needs no lock because each thread has its own; the reference must not be used by another
  // thread or after this one ends.
  thread_local TGeneralRandom rng = [] {
    std::random_device device;
    std::seed_seq seeds{device(), device(), device(), device()};
    return TGeneralRandom(seeds);
  }();
  return rng;
}

TGeneralRandom ReplicateRandom(uint64_t Seed, int32_t Rep) {
  // seed_seq keeps 32 bits of each word, so the 64-bit seed goes in as two halves. Changing any
  // word here changes every replicate's numbers.
  std::seed_seq Seq{static_cast<uint32_t>(Seed), static_cast<uint32_t>(Seed >> 32), static_cast<uint32_t>(Rep),
                    0x5eedu};
  return TGeneralRandom(Seq);
}

void Resample(TIntArray& Counts, int32_t n) { Resample(Counts, n, GeneralRandom()); }

void Resample(TIntArray& Counts, int32_t n, TGeneralRandom& Rng) {
  // Counts is left as it was for n <= 0, and entries from n on are never touched. For n = 4, draws
  // 2, 0, 2, 3 give counts 1, 0, 2, 1.
  if (n <= 0) return;
  if (Counts.size() < static_cast<std::size_t>(n)) Counts.resize(n);
  std::fill_n(Counts.begin(), n, 0);
  std::uniform_int_distribution<int32_t> dist(0, n - 1);
  for (int32_t i = 0; i < n; ++i) ++Counts[dist(Rng)];
}

TIntArray RandomSequenceOfUniqueIntegers(int32_t n) { return RandomSequenceOfUniqueIntegers(n, GeneralRandom()); }

TIntArray RandomSequenceOfUniqueIntegers(int32_t n, TGeneralRandom& Rng) {
  TIntArray result(static_cast<std::size_t>(std::max(n, 0)));
  for (int32_t i = 0; i < n; ++i) result[i] = i;
  // Fisher-Yates shuffle: place j swaps with a place in j .. n - 1, itself included, which makes
  // all orders equally likely. An n of 0 or less gives an empty array.
  for (int32_t j = 0; j + 1 < n; ++j) {
    std::uniform_int_distribution<int32_t> dist(j, n - 1);
    std::swap(result[j], result[dist(Rng)]);
  }
  return result;
}

long double RandomFromLogNormalDist(long double Offset, long double Mu, long double Sigma) {
  return RandomFromLogNormalDist(Offset, Mu, Sigma, GeneralRandom());
}

long double RandomFromLogNormalDist(long double Offset, long double Mu, long double Sigma, TGeneralRandom& Rng) {
  const long double u = DrawThousandths(Rng);
  static const boost::math::normal_distribution<long double> standardNormal(0.0L, 1.0L);
  // u = 0.5 gives z = 0 and so Offset + exp(Mu); the limits of u keep z within about -3.09 ..
  // 3.09.
  const long double z = boost::math::quantile(standardNormal, u);
  const float e = static_cast<float>(std::exp(Mu + Sigma * z));
  return Offset + e;
}

long double RandomFromExponentialDist(long double Offset, long double Rate) {
  return RandomFromExponentialDist(Offset, Rate, GeneralRandom());
}

long double RandomFromExponentialDist(long double Offset, long double Rate, TGeneralRandom& Rng) {
  if (Rate == 0) return std::numeric_limits<long double>::quiet_NaN();
  const long double u = DrawThousandths(Rng);
  // Rate 2 and u = 0.5 give Offset + 0.347. With a positive Rate the value lies above Offset, by
  // 6.91 / Rate at most.
  return Offset - std::log(u) / Rate;
}

long double RandomFromExponentialDistInterval(long double Min, long double Max, long double Rate) {
  return RandomFromExponentialDistInterval(Min, Max, Rate, GeneralRandom());
}

long double RandomFromExponentialDistInterval(long double Min, long double Max, long double Rate, TGeneralRandom& Rng) {
  // Only 999 values can be drawn. After a run of misses, make sure one of
  // them lies in the interval, else the draws would go on for ever.
  constexpr int MissesBeforeCheck = 1000;
  int misses = 0;
  while (true) {
    const long double value = RandomFromExponentialDist(Min, Rate, Rng);
    // The NaN test comes first since NaN fails both comparisons and would count as a miss.
    if (std::isnan(value) || (value >= Min && value <= Max)) return value;
    if (++misses == MissesBeforeCheck) {
      bool reachable = false;
      for (int k = 1; k <= 999 && !reachable; ++k) {
        // Same formula as the draw, over every possible u. With Min 0, Max 0.0005 and Rate 1 the
        // smallest value is about 0.0010, so none fits and the error is raised.
        const long double v = Min - std::log(k / 1000.0L) / Rate;
        reachable = v >= Min && v <= Max;
      }
      if (!reachable)
        RaiseErrorMessage(HC_Unexpected_Error,
                          "No value of the exponential distribution with this rate lies between the minimum and "
                          "maximum times");
    }
  }
}

}  // namespace zova
