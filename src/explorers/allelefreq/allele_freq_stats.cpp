// TAlleleFreqExplorerState: the statistics of the three analyses. All
// arithmetic is in doubles over the records' allele frequencies p, genotype
// frequencies G (lower triangle, [j][j] the homozygote) and sample sizes n.

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/stat_functions.h"
#include "explorers/allelefreq/allele_freq_explorer.h"

namespace zova {

namespace {
// Marks a value that cannot be computed. The reports show it as "n/a", whereas -1 is printed as a
// number.
constexpr double NotAvailable = std::numeric_limits<double>::quiet_NaN();
// A p-value of 1 would read as certainty; the test never claims that.
constexpr double MaxPValue = 0.999999999;
}  // namespace

// Example with two alleles at 0.5, homozygotes 0.3 and 0.3, heterozygote 0.4 and NChr 100: Ho is
// 0.4, He 0.5, F 0.2, x2 0.04, ChiSquare 4 and Df 1.
TOneLocusOnePopAttr TAlleleFreqExplorerState::GetOneLocusOnePopAttr(int32_t Locus, int32_t Pop, bool HWTest) const {
  TOneLocusOnePopAttr a;
  const TLocusPopFreqInfo& r = Record(Locus, Pop);
  // Must come before any arithmetic, since missing values are stored as -1. The defaults of the
  // result already say so.
  if (r.HasMissingData) return a;
  const int32_t k = r.NoOfAlleles;
  const auto p = [&r](int32_t j) { return r.Freqs[static_cast<size_t>(j)]; };
  const bool genotypes = static_cast<bool>(r.FreqMatrix);
  if (genotypes) {
    double homozygotes = 0;
    for (int32_t j = 0; j < k; ++j) homozygotes += r.FreqMatrix[j][j];
    a.Ho = 1 - homozygotes;
  }
  double squares = 0;
  for (int32_t j = 0; j < k; ++j) squares += p(j) * p(j);
  a.He = 1 - squares;
  a.F = a.He > 0 ? (a.He - a.Ho) / a.He : -1;
  if (!genotypes || !HWTest) return a;

  // Alleles absent from the population take no part: their genotypes are
  // absent too, and they add no degree of freedom.
  double x2 = 0;
  int32_t present = 0;
  for (int32_t j = 0; j < k; ++j) {
    if (p(j) <= 0) continue;
    ++present;
    const double expectedHom = p(j) * p(j);
    x2 += (r.FreqMatrix[j][j] - expectedHom) * (r.FreqMatrix[j][j] - expectedHom) / expectedHom;
    // Only the lower triangle is read, so a heterozygote is met once and its expected frequency
    // carries the factor 2.
    for (int32_t l = 0; l < j; ++l) {
      if (p(l) <= 0) continue;
      const double expectedHet = 2 * p(j) * p(l);
      x2 += (r.FreqMatrix[j][l] - expectedHet) * (r.FreqMatrix[j][l] - expectedHet) / expectedHet;
    }
  }
  // Genotypes minus 1 minus the free allele frequencies: three present alleles give 6 - 1 - 2 = 3.
  a.Df = present * (present - 1) / 2;
  if (r.NChr <= 0 || a.Df == 0) {
    a.ChiSquare = NotAvailable;
    a.P = NotAvailable;
    return a;
  }
  // The frequencies are scaled by the sample size, which equals the usual sum over counts. GammaQ
  // at half of Df and half of ChiSquare is the upper tail of that distribution.
  a.ChiSquare = r.NChr * x2;
  a.P = std::min(GammaQ(a.Df / 2.0, a.ChiSquare / 2), MaxPValue);
  return a;
}

// JS is the mean over populations of the summed squares, JT the summed squares of the mean
// frequencies. Two populations fixed for different alleles give JS = 1 and JT = 0.5. Needs at
// least one used population and no missing frequencies.
void TAlleleFreqExplorerState::FrequencySums(int32_t Locus, double& JS, double& JT, int32_t& Used) const {
  const int32_t k = this->Locus(Locus).GetNoOfAlleles();
  Used = 0;
  for (int32_t p = 0; p < FNoOfPops; ++p)
    if (PopUsed(p)) ++Used;
  JS = 0;
  JT = 0;
  for (int32_t j = 0; j < k; ++j) {
    double squares = 0, sum = 0;
    for (int32_t p = 0; p < FNoOfPops; ++p) {
      if (!PopUsed(p)) continue;
      const double f = Record(Locus, p).Freqs[static_cast<size_t>(j)];
      squares += f * f;
      sum += f;
    }
    JS += squares / Used;
    JT += (sum / Used) * (sum / Used);
  }
}

TOneLocusMultiPopAttr TAlleleFreqExplorerState::GetOneLocusMultiPopAttr(int32_t Locus) const {
  TOneLocusMultiPopAttr a;
  double js = 0, jt = 0;
  int32_t s = 0;
  FrequencySums(Locus, js, jt, s);
  // The record of population 0, used or not, decides for the whole locus.
  const bool genotypes = FNoOfPops > 0 && static_cast<bool>(Record(Locus, 0).FreqMatrix);
  if (genotypes) {
    double homozygotes = 0;
    for (int32_t p = 0; p < FNoOfPops; ++p) {
      if (!PopUsed(p)) continue;
      const TLocusPopFreqInfo& r = Record(Locus, p);
      for (int32_t j = 0; j < r.NoOfAlleles; ++j) homozygotes += r.FreqMatrix[j][j];
    }
    a.Ho = 1 - homozygotes / s;
  }
  double n = GetSampleSizeHarmonicMean(Locus);
  // A mean below 1 becomes -1, and the n > 1 tests below then choose the formulas without
  // sample-size correction, so n - 1 is never a divisor of 0.
  if (n < 1) n = -1;
  a.NBar = n;
  if (genotypes) {
    a.Hs = n > 1 ? (1 - js - a.Ho / (2 * n)) * n / (n - 1) : 1 - js;
    a.Ht = 1 - jt + (n > 1 ? (a.Hs - a.Ho / 2) / (n * s) : 0);
  } else {
    // Without genotypes there is no Ho to correct with: Nei's estimator from
    // allele frequencies of 2n sampled genes.
    a.Hs = n > 1 ? (1 - js) * 2 * n / (2 * n - 1) : 1 - js;
    a.Ht = 1 - jt + (n > 1 ? a.Hs / (2 * n * s) : 0);
  }
  if (a.Ho >= 0 && a.Hs > 0) a.Fis = 1 - a.Ho / a.Hs;
  if (a.Ho >= 0 && a.Ht > 0) a.Fit = 1 - a.Ho / a.Ht;
  if (a.Hs >= 0 && a.Ht > 0) a.Fst = 1 - a.Hs / a.Ht;
  // For the two fixed populations above and no sample sizes, Hs is 0 and Ht 0.5, so Dst is 0.5 * 2
  // / 1 = 1.
  if (s > 1) a.Dst = (a.Ht - a.Hs) * s / (s - 1);
  return a;
}

TMultiLocusMultiPopAttr TAlleleFreqExplorerState::GetMultiLocusMultiPopAttr() const {
  TMultiLocusMultiPopAttr a;
  double hsSum = 0, htSum = 0;
  // FrequencySums sets this to the number of used populations, the same for each locus, so its
  // last value serves Dm after the loop.
  int32_t s = 0;
  for (int32_t l = 0; l < FNoOfLoci; ++l) {
    if (!Locus(l).IsUsed || CompDelExcluded(l)) continue;
    double js = 0, jt = 0;
    FrequencySums(l, js, jt, s);
    const double n = GetSampleSizeHarmonicMean(l);
    const double hs = n > 1 ? (1 - js) * 2 * n / (2 * n - 1) : 1 - js;
    const double ht = 1 - jt + (n > 1 ? hs / (2 * n * s) : 0);
    hsSum += hs;
    htSum += ht;
    ++a.NoOfLoci;
  }
  if (a.NoOfLoci == 0) {
    a.Hs = a.Ht = a.Dst = a.Gst = a.Dm = NotAvailable;
    return a;
  }
  a.Hs = hsSum / a.NoOfLoci;
  a.Ht = htSum / a.NoOfLoci;
  a.Dst = a.Ht - a.Hs;
  a.Gst = a.Ht != 0 ? a.Dst / a.Ht : NotAvailable;
  a.Dm = s > 1 ? s * a.Dst / (s - 1) : NotAvailable;
  return a;
}

}  // namespace zova
