// TAlleleFreqExplorerState: the plain-text reports of the three analyses,
// in fixed-width columns.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "common/string_utils.h"
#include "explorers/allelefreq/allele_freq_explorer.h"

namespace zova {

// This gate counts the loci left by complete deletion, while OneLocusOnePopReport walks the loci
// marked as used. An empty string means the analysis may run.
std::string TAlleleFreqExplorerState::OneLocusOnePopRefusal() const {
  return NoOfCompDelLoci() == 0 ? MsgNoLociAfterCompleteDeletion : "";
}

// The population test comes first, so with one used population and no remaining locus the user
// reads about the populations.
std::string TAlleleFreqExplorerState::OneLocusMultiPopRefusal() const {
  if (FNoOfUsedPops <= 1) return MsgTooFewPopulations;
  return NoOfCompDelLoci() == 0 ? MsgNoLociAfterCompleteDeletion : "";
}

// The number of populations is not tested here. With one used population the report still runs and
// Dm, which has no value then, prints as "n/a".
std::string TAlleleFreqExplorerState::MultiLocusMultiPopRefusal() const {
  return NoOfCompDelLoci() <= 1 ? MsgTooFewLociAfterCompleteDeletion : "";
}

std::vector<std::string> TAlleleFreqExplorerState::OneLocusOnePopReport(const TOneLocusOnePopChoices& Choices) const {
  std::vector<std::string> lines;
  // At least as wide as the heading "Pop", so short population names do not shrink the column
  // below it.
  const int32_t w = std::max(FMaxPopNameLen, 3);
  // Ties a choice and a heading to a member of the result by a member pointer, so the header and
  // the population lines run through one table and list the same statistics in the same order.
  struct TStatColumn {
    bool Chosen;
    const char* Heading;
    double TOneLocusOnePopAttr::*Value;
  };
  const TStatColumn columns[] = {{Choices.ObsH, "ho", &TOneLocusOnePopAttr::Ho},
                                 {Choices.ExpH, "he", &TOneLocusOnePopAttr::He},
                                 {Choices.FIndex, "F", &TOneLocusOnePopAttr::F},
                                 {Choices.HWTest, "ChiSqrP", &TOneLocusOnePopAttr::P}};
  // Asking for the mean alone also prints the frequencies of the single populations, because the
  // sums behind the mean are gathered while those are written.
  const bool alleles = Choices.AlleleFreq || Choices.MeanAlleleFreq;
  for (int32_t l = 0; l < FNoOfLoci; ++l) {
    const TLocusInfo& locus = Locus(l);
    // Only unused loci are skipped. A locus with missing data stays in, and GetOneLocusOnePopAttr
    // gives -1 for its incomplete records.
    if (!locus.IsUsed) continue;
    const int32_t k = locus.GetNoOfAlleles();
    // Six characters hold a frequency with three decimals, such as 0.333 or the missing value
    // -1.000. Longer allele names widen the column.
    const int32_t a = std::max(GetMaximumAlleleNameLen(l), 6);
    lines.push_back(fmt::format("Locus: {} NAlleles = {}", locus.Name, k));
    std::string header = StrToStrWidth("Pop", w + 1);
    for (const TStatColumn& c : columns)
      if (c.Chosen) header += StrToStrWidth(c.Heading, 7) + " ";
    if (alleles)
      for (int32_t j = 0; j < k; ++j) header += StrToStrWidth(locus.GetAlleleName(j), a + 1) + " ";
    lines.push_back(header);

    // Sum and count are kept per allele because populations can lack different alleles.
    // Frequencies 0.2, 0.4 and -1 give sum 0.6 and count 2, so the mean is 0.3.
    std::vector<double> freqSums(static_cast<size_t>(k), 0.0);
    std::vector<int32_t> freqCounts(static_cast<size_t>(k), 0);
    for (int32_t p = 0; p < FNoOfPops; ++p) {
      if (!PopUsed(p)) continue;
      std::string line = " " + StrToStrWidth(PopName(p), w + 1) + " ";
      try {
        // Passing the test's choice on spares the chi-square work when its column is not wanted.
        const TOneLocusOnePopAttr attr = GetOneLocusOnePopAttr(l, p, Choices.HWTest);
        for (const TStatColumn& c : columns)
          if (c.Chosen) line += StatToStrWidth(attr.*c.Value, 6, 4) + "  ";
        const TLocusPopFreqInfo& r = Record(l, p);
        for (int32_t j = 0; j < k && alleles; ++j) {
          const double f = r.Freqs[static_cast<size_t>(j)];
          line += StatToStrWidth(f, a, 3) + " ";
          // A missing frequency is printed as it stands but must not enter the mean, where -1
          // would pull it down.
          if (f >= 0) {
            freqSums[static_cast<size_t>(j)] += f;
            ++freqCounts[static_cast<size_t>(j)];
          }
        }
      } catch (const std::exception&) {
        // A failing statistic ends the line where it stands; the next population follows.
      }
      lines.push_back(line);
    }
    // With a single used population the mean would only repeat the line above it.
    if (Choices.MeanAlleleFreq && FNoOfUsedPops > 1) {
      // The mean over the used populations that have the frequency.
      std::string line = " " + StrToStrWidth("Avg", w + 1) + " ";
      // Eight blanks take the place of one statistic: six characters of value and two of spacing.
      for (const TStatColumn& c : columns)
        if (c.Chosen) line += std::string(8, ' ');
      for (int32_t j = 0; j < k; ++j) {
        const int32_t count = freqCounts[static_cast<size_t>(j)];
        // An allele without any known frequency gets NAN, which StatToStrWidth turns into "n/a".
        // The test also avoids dividing by a count of 0.
        line += StatToStrWidth(count > 0 ? freqSums[static_cast<size_t>(j)] / count : NAN, a, 3) + " ";
      }
      lines.push_back(line);
    }
  }
  return lines;
}

std::vector<std::string> TAlleleFreqExplorerState::OneLocusMultiPopReport(
    const TOneLocusMultiPopChoices& Choices) const {
  std::vector<std::string> lines;
  const int32_t w = std::max(FMaxLocusNameLen, 5);
  struct TStatColumn {
    bool Chosen;
    const char* Heading;
    double TOneLocusMultiPopAttr::*Value;
  };
  // The order here is the column order. Dst stands under "d'st" because GetOneLocusMultiPopAttr
  // multiplies Ht - Hs by s / (s - 1).
  const TStatColumn columns[] = {
      {Choices.Ho, "  Ho   ", &TOneLocusMultiPopAttr::Ho},   {Choices.Hs, "  Hs   ", &TOneLocusMultiPopAttr::Hs},
      {Choices.Ht, "  Ht   ", &TOneLocusMultiPopAttr::Ht},   {Choices.Fis, "  Fis  ", &TOneLocusMultiPopAttr::Fis},
      {Choices.Fit, "  Fit  ", &TOneLocusMultiPopAttr::Fit}, {Choices.Fst, "  Fst  ", &TOneLocusMultiPopAttr::Fst},
      {Choices.Dst, " d'st ", &TOneLocusMultiPopAttr::Dst}};
  std::string header = StrToStrWidth("Locus", w + 1) + "Alleles ";
  for (const TStatColumn& c : columns)
    if (c.Chosen) header += c.Heading;
  header += "Mean N";
  lines.push_back(header);
  for (int32_t l = 0; l < FNoOfLoci; ++l) {
    // Loci with missing data must stay out: FrequencySums adds frequencies without testing for -1,
    // so a missing one would be squared and summed like a real value.
    if (!Locus(l).IsUsed || CompDelExcluded(l)) continue;
    // The number of alleles sits under "Alleles".
    std::string line = StrToStrWidth(Locus(l).Name, w + 1) + IntToStrWidth(Locus(l).GetNoOfAlleles(), 7) + " ";
    try {
      const TOneLocusMultiPopAttr attr = GetOneLocusMultiPopAttr(l);
      for (const TStatColumn& c : columns)
        if (c.Chosen) line += StatToStrWidth(attr.*c.Value, 6, 4) + " ";
      line += std::isfinite(attr.NBar) ? fmt::format("{:.1f}", attr.NBar) : std::string("n/a");
    } catch (const std::exception&) {
      // The line stands as built so far; the next locus follows.
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> TAlleleFreqExplorerState::MultiLocusMultiPopReport(
    const TMultiLocusMultiPopChoices& Choices) const {
  // No handler surrounds this call, so a failure leaves the report altogether and reaches the
  // caller, unlike the other two reports, which keep the line begun.
  const TMultiLocusMultiPopAttr attr = GetMultiLocusMultiPopAttr();
  std::vector<std::string> lines;
  lines.push_back(fmt::format("No. of Loci: {} out of {}", attr.NoOfLoci, FNoOfLoci));
  if (Choices.WriteLocusNames) {
    lines.push_back("Loci used");
    // Counts the loci listed, not their data index, so the numbering has no gaps. The filter
    // matches the one in GetMultiLocusMultiPopAttr, so the last number equals attr.NoOfLoci.
    int32_t number = 0;
    for (int32_t l = 0; l < FNoOfLoci; ++l)
      if (Locus(l).IsUsed && !CompDelExcluded(l))
        lines.push_back(StrToStrWidth(std::to_string(++number) + ". ", 4) + Locus(l).Name);
  }
  lines.push_back(fmt::format("No. of Pops: {} out of {}", FNoOfUsedPops, FNoOfPops));
  if (Choices.WritePopNames) {
    lines.push_back("Populations used");
    int32_t number = 0;
    for (int32_t p = 0; p < FNoOfPops; ++p)
      if (PopUsed(p)) lines.push_back(StrToStrWidth(std::to_string(++number) + ". ", 4) + PopName(p));
  }
  lines.push_back("");
  lines.push_back("Results");
  // Pairs a choice with its label and value. Five decimals in seven characters fit a value such as
  // 0.12345 exactly; NaN in Gst or Dm comes out as "n/a".
  const std::pair<bool, std::pair<const char*, double>> values[] = {{Choices.Hs, {" Hs  : ", attr.Hs}},
                                                                    {Choices.Ht, {" Ht  : ", attr.Ht}},
                                                                    {Choices.Dst, {" Dst : ", attr.Dst}},
                                                                    {Choices.Gst, {" Gst : ", attr.Gst}},
                                                                    {Choices.Dm, {" Dm  : ", attr.Dm}}};
  for (const auto& [chosen, value] : values)
    if (chosen) lines.push_back(value.first + StatToStrWidth(value.second, 7, 5));
  return lines;
}

}  // namespace zova
