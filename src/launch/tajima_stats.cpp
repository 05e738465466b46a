/*
 * Counts site patterns and turns the counts into the statistics of both tests. For the
 * relative-rate test the caller runs CountTajimaClockSites and then TajimaClockStatistic on the
 * same counts; ComputeTajimaNeutrality counts and then calls TajimaNeutralityFromCounts itself.
 * All state lives in the result structures passed in, so calls share nothing. A cancelled count
 * returns false and leaves partial numbers that must not be used.
 */
#include "launch/tajima_stats.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/number_format.h"
#include "common/stat_functions.h"
#include "data/data_subsets.h"

namespace zova {

namespace {

// Each missing code equals the number of real states, so it serves both as a limit for usable
// codes and as the index of one extra count cell.
constexpr uint8_t NucMissing = 4;
constexpr uint8_t AminoMissing = 20;

uint8_t MissingCode(bool Amino) { return Amino ? AminoMissing : NucMissing; }

}  // namespace

// ---- Relative-rate test ----

long double TajimaTest(int64_t M1, int64_t M2) {
  // Avoids 0/0 when neither sequence has a unique site. Otherwise 12 against 4 gives 8 * 8 / 16 =
  // 4.
  if (M1 + M2 == 0) return 0;
  const double d = static_cast<double>(M1 - M2);
  return static_cast<long double>(d * d / static_cast<double>(M1 + M2));
}

bool IsTransition(uint8_t X, uint8_t Y) {
  return (X == 0 && Y == 3) || (X == 3 && Y == 0) || (X == 1 && Y == 2) || (X == 2 && Y == 1);
}

bool CountTajimaClockSites(const uint8_t* A, const uint8_t* B, const uint8_t* C, int32_t Sites, bool Amino,
                           TTajimaClockCounts& Counts, const TPercentCancelFunc& Cancel) {
  Counts = TTajimaClockCounts{};
  const uint8_t Missing = MissingCode(Amino);
  constexpr int32_t Block = 4096;
  for (int32_t Begin = 0; Begin < Sites; Begin += Block) {
    // The product is formed in 64 bits because Begin * 100 would overflow 32 bits beyond about 21
    // million sites. With 10000 sites the calls report 0, 40 and 81, then 100 at the end.
    if (Cancel && Cancel(static_cast<int32_t>(static_cast<int64_t>(Begin) * 100 / std::max(Sites, 1)))) return false;
    const int32_t End = std::min(Sites, Begin + Block);
    for (int32_t i = Begin; i < End; ++i) {
      const uint8_t a = A[i], b = B[i], c = C[i];
      // Codes above the missing code are skipped too. The identical, divergent and three unique
      // counts therefore add up to the number of usable sites.
      if (a >= Missing || b >= Missing || c >= Missing) continue;
      if (a == b && b == c) {
        ++Counts.Identical;
      } else if (b == c) {
        ++Counts.UniqueA;
        // The odd base is compared with the base the other two share: 0 against 3, 3 is a
        // transition of A. For amino acids this split has no meaning, and TajimaClockStatistic
        // ignores it.
        ++(IsTransition(a, c) ? Counts.TransitionsA : Counts.TransversionsA);
      } else if (a == c) {
        ++Counts.UniqueB;
        ++(IsTransition(b, c) ? Counts.TransitionsB : Counts.TransversionsB);
      } else if (a == b) {
        ++Counts.UniqueC;
        ++(IsTransition(a, c) ? Counts.TransitionsC : Counts.TransversionsC);
      } else {
        ++Counts.Divergent;
      }
    }
  }
  // A stop at this last call also returns false, although all sites have been counted.
  return !(Cancel && Cancel(100));
}

void TajimaClockStatistic(TTajimaClockResult& Result, TDistType Component, bool Amino) {
  const TTajimaClockCounts& c = Result.Counts;
  Result.SimpleTest = Component == gdAll || Amino;
  if (Result.SimpleTest) {
    Result.DegreesOfFreedom = 1;
    Result.ChiSquare = TajimaTest(c.UniqueA, c.UniqueB);
  } else {
    Result.ChiSquare = 0;
    Result.DegreesOfFreedom = 0;
    // The separated component enters both blocks and adds two statistics of one degree each.
    // Transitions 12 against 4 and transversions 5 against 5 give 4 + 0 with two degrees, and P is
    // about 0.135. A component that matches neither block keeps zero degrees and gets the fixed P
    // below.
    if (Component == gdNucTsOnly || Component == gdNucSeparateTsTv) {
      Result.ChiSquare += TajimaTest(c.TransitionsA, c.TransitionsB);
      ++Result.DegreesOfFreedom;
    }
    if (Component == gdNucTvOnly || Component == gdNucSeparateTsTv) {
      Result.ChiSquare += TajimaTest(c.TransversionsA, c.TransversionsB);
      ++Result.DegreesOfFreedom;
    }
  }
  if (Result.ChiSquare < 1e-6L || Result.DegreesOfFreedom == 0)
    Result.P = 0.999999L;
  else
    Result.P = GammaQ(Result.DegreesOfFreedom / 2.0, static_cast<double>(Result.ChiSquare / 2));
  if (Result.P > 0.999999999L) Result.P = 0.999999999L;
}

std::string ChangesConsideredText(TDistType Component) {
  switch (Component) {
    case gdAll:
      return "All differences";
    case gdNucTsOnly:
      return "Only Transitions";
    case gdNucTvOnly:
      return "Only Transversions";
    case gdNucSeparateTsTv:
      return "Transitions and Transversions separated";
    default:
      return "All";
  }
}

std::string ChangeTypeText(TDistType Component) {
  switch (Component) {
    case gdNucTsOnly:
      return "gdNucTsOnly";
    case gdNucTvOnly:
      return "gdNucTvOnly";
    case gdNucSeparateTsTv:
      return "gdNucSeparateTsTv";
    // gdAll has no case of its own, so an unlisted component gets the same text.
    default:
      return "gdAll";
  }
}

// ---- Neutrality test ----

bool ComputeTajimaNeutrality(const TSeqRowList& Rows, int32_t n, int32_t m, bool Amino,
                             TTajimaNeutralityResult& Result, const TPercentCancelFunc& Cancel) {
  Result = TTajimaNeutralityResult{};
  Result.n = n;
  Result.m = m;
  const uint8_t Missing = MissingCode(Amino);
  const int32_t States = Missing + 1;
  // Sites in blocks, taxa inside: each row is read once per block, in order.
  constexpr int32_t Block = 2048;
  // Allocated once for a full block and reused: 2048 * 5 cells for nucleotides, 2048 * 21 for
  // amino acids. One site's states lie side by side.
  std::vector<int32_t> Counts(static_cast<size_t>(Block) * States);
  for (int32_t Begin = 0; Begin < m; Begin += Block) {
    if (Cancel && Cancel(static_cast<int32_t>(static_cast<int64_t>(Begin) * 100 / std::max(m, 1)))) return false;
    const int32_t Width = std::min(m - Begin, Block);
    // Clears only the cells this block uses; the last block may be narrower.
    std::fill(Counts.begin(), Counts.begin() + static_cast<ptrdiff_t>(Width) * States, 0);
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* Row = Rows[i] + Begin;
      int32_t* Cell = Counts.data();
      // Clamping sends any code above the missing one to the last cell, so it cannot spill into
      // the next site's counts.
      for (int32_t s = 0; s < Width; ++s, Cell += States) ++Cell[std::min(Row[s], Missing)];
    }
    const int32_t* Cell = Counts.data();
    for (int32_t s = 0; s < Width; ++s, Cell += States) {
      int64_t Present = 0, SamePairs = 0;
      for (int32_t k = 0; k < Missing; ++k) {
        const int64_t c = Cell[k];
        Present += c;
        // Differing pairs are all pairs minus the equal ones. With states seen 3 and 2 times and
        // one missing, that is 10 - (3 + 1) = 6, the same as 3 * 2. The missing cell is outside
        // this loop.
        SamePairs += c * (c - 1) / 2;
      }
      const int64_t Differing = Present * (Present - 1) / 2 - SamePairs;
      if (Differing > 0) {
        ++Result.S;
        Result.Total += Differing;
      }
    }
  }
  if (Cancel && Cancel(100)) return false;
  TajimaNeutralityFromCounts(Result);
  return true;
}

// Requires at least one site and two sequences, since it divides by m, n - 1 and a1.
void TajimaNeutralityFromCounts(TTajimaNeutralityResult& R) {
  const int32_t n = R.n;
  const int32_t m = R.m;
  R.pS = static_cast<double>(R.S) / m;
  // Total over the n(n - 1)/2 pairs, per site: n = 4, Total = 12 and m = 100 give 12 / 6 / 100 =
  // 0.02.
  R.pi = 2.0 * static_cast<double>(R.Total) / n / (n - 1) / m;
  long double a1 = 0, a2 = 0;
  for (int32_t i = 1; i < n; ++i) {
    // For n = 4, a1 = 1 + 1/2 + 1/3 = 1.8333 and a2 = 1 + 1/4 + 1/9 = 1.3611.
    a1 += 1.0 / i;
    a2 += 1.0 / (static_cast<double>(i) * i);
  }
  R.a1 = a1;
  R.a2 = a2;
  R.Theta = R.pS / a1;
  // Taken over the whole sequence, not per site: with the numbers above and S = 4 it is 2 - 2.1818
  // = -0.1818.
  R.Diff = m * R.pi - R.S / a1;
  // A double keeps the divisions below from truncating and n * n from overflowing.
  const double nn = n;
  R.b1 = (nn + 1) / 3 / (nn - 1);
  R.b2 = 2 * (nn * nn + nn + 3) / 9 / nn / (nn - 1);
  // For n = 3, b1 = 2/3 and a1 = 3/2, so the bracket is 1 - 1 = 0.
  R.e1 = (R.b1 * a1 - 1) / a1 / a1;
  R.e2 = (R.b2 - (n + 2) / a1 / n + a2 / a1 / a1) / (a1 * a1 + a2);
  const long double S = static_cast<long double>(R.S);
  const long double Variance = S * R.e2 * (S - 1) + S * R.e1;
  // With three sequences both terms vanish in exact arithmetic; rounding
  // leaves noise of either sign (about 1e-20 S^2), whose root would make D a
  // huge number or NaN. Genuine variances are at least about 1e-3 S^2 / n.
  R.SE = Variance > 1e-12L * std::max<long double>(S * S, 1) ? std::sqrt(Variance) : 0;
  R.D = R.HasD() ? R.Diff / R.SE : 0;
}

std::map<std::string, std::string> TajimaNeutralityCaptionValues(const TTajimaNeutralityResult& R) {
  auto Fixed = [](long double v) { return fmt::format("{:7.6f}", static_cast<double>(v)); };
  auto Exp = [](long double v) { return fmt::format("{:>7}", FormatExponent(v, 6)); };
  std::map<std::string, std::string> V;
  V["NoOfSeqs"] = std::to_string(R.n);
  V["NoOfSites"] = std::to_string(R.m);
  V["S"] = std::to_string(R.S);
  V["pS"] = Fixed(R.pS);
  V["pi"] = Fixed(R.pi);
  V["a1"] = Fixed(R.a1);
  V["a2"] = Fixed(R.a2);
  // Six decimals would show a smaller value as zero, so it switches to exponent form.
  V["Theta"] = R.Theta >= 1e-6L ? Fixed(R.Theta) : Exp(R.Theta);
  V["Diff"] = Exp(R.Diff);
  V["SE"] = Exp(R.SE);
  // An undefined D is stored as 0; HasD keeps that 0 from being shown as a result.
  V["D"] = R.HasD() ? Fixed(R.D) : "n/c";
  return V;
}

}  // namespace zova
