#pragma once
// Random numbers.
//
// The program's own generator (TZovaRandom: three linear congruential
// generators with a 97-entry shuffle table) gives the same sequence for the
// same seed on every platform; the Monte Carlo tests and the Poisson deviate
// draw from it. The free functions ZovaRandSeed, Ran1, URan and PoiDev work on
// one process-wide generator, guarded by a lock so worker threads may call
// them; a hot loop on a worker thread should own a TZovaRandom instead.
//
// Bootstrap resampling, permutations and the calibration-density draws use a
// general-purpose generator: one per thread, seeded from the system. Each has
// an overload taking the generator, for reproducible runs.

#include <cstdint>
#include <random>

#include "common/zova_consts.h"

namespace zova {

class TZovaRandom {
 public:
  // Seed -1: the first draw initialises from it.
  TZovaRandom() = default;
  explicit TZovaRandom(int32_t Seed) { SetSeed(Seed); }

  // Stores minus the absolute value of Seed, so the next draw restarts the
  // sequence from it; 0 is stored as 0 and restarts nothing.
  void SetSeed(int32_t Seed);
  // The absolute value of the stored seed: the last seed given, until the
  // first draw after it sets the stored seed to 1.
  int32_t PrevSeed() const;

  // The next uniform deviate in (0, 1).
  double Ran1();
  // A uniform integer in 0 .. n - 1; raises through RaiseErrorMessage for n < 1.
  int32_t URan(int32_t n);
  // A Poisson deviate with the given mean.
  double PoiDev(double Mean);

 private:
  void Initialise();

  int32_t FSeed = -1;
  int64_t FX1 = 0, FX2 = 0, FX3 = 0;
  double FR[98] = {};  // the shuffle table, entries 1 .. 97
  // What PoiDev derived from the last mean it saw.
  double FOldMean = -1.0;
  double FG = 0, FSq = 0, FAlxm = 0;
};

// The process-wide own generator.
void ZovaRandSeed(int32_t Seed);
int32_t PrevRandSeed();
double Ran1();
int32_t URan(int32_t n);
double PoiDev(double Mean);

// ---- The general generator ----

using TGeneralRandom = std::mt19937_64;
// This thread's general generator.
TGeneralRandom& GeneralRandom();

// The generator of bootstrap replicate Rep of a run seeded with Seed: the
// same replicate draws the same numbers whichever worker computes it.
TGeneralRandom ReplicateRandom(uint64_t Seed, int32_t Rep);

// Sets Counts[0 .. n-1] to the bootstrap counts of n sites (they sum to n);
// Counts grows to n entries when shorter.
void Resample(TIntArray& Counts, int32_t n);
void Resample(TIntArray& Counts, int32_t n, TGeneralRandom& Rng);
// A random permutation of 0 .. n - 1.
TIntArray RandomSequenceOfUniqueIntegers(int32_t n);
TIntArray RandomSequenceOfUniqueIntegers(int32_t n, TGeneralRandom& Rng);
// Offset + exp(Mu + Sigma Φ⁻¹(u)), u one of 0.001 .. 0.999, the exponential
// held in single precision.
long double RandomFromLogNormalDist(long double Offset, long double Mu, long double Sigma);
long double RandomFromLogNormalDist(long double Offset, long double Mu, long double Sigma, TGeneralRandom& Rng);
// Offset - ln(u) / Rate, u one of 0.001 .. 0.999; NaN when Rate is 0.
long double RandomFromExponentialDist(long double Offset, long double Rate);
long double RandomFromExponentialDist(long double Offset, long double Rate, TGeneralRandom& Rng);
// RandomFromExponentialDist(Min, Rate) drawn until it lies in Min .. Max; a
// NaN ends the draws and is returned. Raises through RaiseErrorMessage when no
// draw can ever land in the interval.
long double RandomFromExponentialDistInterval(long double Min, long double Max, long double Rate);
long double RandomFromExponentialDistInterval(long double Min, long double Max, long double Rate, TGeneralRandom& Rng);

}  // namespace zova
