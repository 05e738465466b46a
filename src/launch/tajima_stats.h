#pragma once
// The numbers of Tajima's two tests, computed from prepared site data (the
// distance coding: nucleotides A 0, T 1, C 2, G 3, missing 4; amino acids
// 0 to 19, missing 20). The test threads (tajima_tests.h) run these and turn
// the results into captions, tables and summaries. Plain functions over
// borrowed rows; no allocation per site; Cancel (may be empty) is asked
// between sequences or blocks of sites and ends the count early with false.
//
// Relative-rate test (Tajima 1993): over the sites of sequences A, B and C
// (C the outgroup), counts the sites where all three agree, where all three
// differ, and where exactly one differs from the other two, split into
// transitions and transversions. Sites where any of the three holds the
// missing code are left out: a missing base is no difference. The
// statistic is (m1 - m2)^2 / (m1 + m2) of the unique counts of A and B
// (by transitions, transversions or both, for the nucleotide components).
//
// Neutrality test (Tajima 1989): the number of segregating sites S and the
// sum over sites of the differing pairs of sequences, from per-site state
// counts (O(n m)); a missing state never differs. D is undefined ("n/c")
// when its standard error is not above 1e-11, and when the variance term is
// zero within rounding (as it is for three sequences), whatever its sign.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "common/dist_type.h"

namespace zova {

class TSeqRowList;

using TPercentCancelFunc = std::function<bool(int32_t Percent)>;

// ---- Relative-rate test ----

struct TTajimaClockCounts {
  int64_t Identical = 0;
  int64_t Divergent = 0;
  int64_t UniqueA = 0, UniqueB = 0, UniqueC = 0;
  int64_t TransitionsA = 0, TransitionsB = 0, TransitionsC = 0;
  int64_t TransversionsA = 0, TransversionsB = 0, TransversionsC = 0;
};

struct TTajimaClockResult {
  TTajimaClockCounts Counts;
  bool SimpleTest = true;  // all differences (or amino acids): one degree of freedom
  int32_t DegreesOfFreedom = 0;
  long double ChiSquare = 0;
  long double P = 0;
};

// (M1 - M2)^2 / (M1 + M2) in double precision; 0 when M1 + M2 = 0.
long double TajimaTest(int64_t M1, int64_t M2);
// A/G and T/C (either order) in the distance coding.
bool IsTransition(uint8_t X, uint8_t Y);
// The counts over Sites sites; false when Cancel asked to stop.
bool CountTajimaClockSites(const uint8_t* A, const uint8_t* B, const uint8_t* C, int32_t Sites, bool Amino,
                           TTajimaClockCounts& Counts, const TPercentCancelFunc& Cancel = {});
// Statistic, degrees of freedom and P for Component (gdAll, gdNucTsOnly,
// gdNucTvOnly, gdNucSeparateTsTv); P is 0.999999 for a statistic below 1e-6
// and at most 0.999999999.
void TajimaClockStatistic(TTajimaClockResult& Result, TDistType Component, bool Amino);
// "All differences", "Only Transitions", "Only Transversions",
// "Transitions and Transversions separated", else "All".
std::string ChangesConsideredText(TDistType Component);
// "gdAll", "gdNucTsOnly", "gdNucTvOnly", "gdNucSeparateTsTv", else "gdAll".
std::string ChangeTypeText(TDistType Component);

// ---- Neutrality test ----

struct TTajimaNeutralityResult {
  int32_t n = 0;  // sequences
  int32_t m = 0;  // sites
  int64_t S = 0;
  int64_t Total = 0;
  long double pS = 0, pi = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0, e1 = 0, e2 = 0;
  long double Theta = 0, Diff = 0, SE = 0, D = 0;
  bool HasD() const { return SE > 1e-11L; }
};

// Counts Rows (n rows of m sites) and computes every value; false when
// Cancel asked to stop (the result is then incomplete).
bool ComputeTajimaNeutrality(const TSeqRowList& Rows, int32_t n, int32_t m, bool Amino,
                             TTajimaNeutralityResult& Result, const TPercentCancelFunc& Cancel = {});
// The values from S, Total, n and m alone.
void TajimaNeutralityFromCounts(TTajimaNeutralityResult& Result);

// The caption values of the neutrality test (keys "NoOfSeqs" .. "D"; the
// descriptor's own keys are added by the caller).
std::map<std::string, std::string> TajimaNeutralityCaptionValues(const TTajimaNeutralityResult& R);

}  // namespace zova
