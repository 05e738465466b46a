/*
 * Counts the residues of one site by code, derives the major and minor alleles and their
 * frequencies from the counters, and measures the entropy of one sequence. The allele search runs
 * at the first read after a count, and its result is cached until the next IncrementFrequency. A
 * major allele taken from the reference is laid over that result when it is read, so it may be set
 * before or after counting.
 */
#include "data/allele_frequency.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/char_codes.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

TAlleleFrequency::TAlleleFrequency(bool AIsAmino, int32_t ANumSequences, int32_t ANumSites, bool AUseRefSeqInFrequency,
                                   bool AFirstSeqIsReference)
    : IsAmino(AIsAmino),
      NumSequences(ANumSequences),
      NumSites(ANumSites),
      UseRefSeqInFrequency(AUseRefSeqInFrequency),
      FirstSeqIsReference(AFirstSeqIsReference) {}

uint8_t TAlleleFrequency::UndeterminedCode() const { return IsAmino ? gdResiX : gdBaseN; }

void TAlleleFrequency::IncrementFrequency(char Ch) {
  const uint8_t code = IsAmino ? AminoToDistMap(Ch) : NucToDistMap(Ch);
  // Codes above N or X are clamped to it, so each call raises one counter that belongs to the
  // alphabet.
  ++FCounts[std::min<size_t>(code, UndeterminedCode())];
  FValuesComputed = false;
}

void TAlleleFrequency::SetMajorAlleleFromReferenceSequence(char Ch) {
  MajorFromReference = true;
  const uint8_t code = IsAmino ? AminoToDistMap(Ch) : NucToDistMap(Ch);
  ReferenceIndex = std::min<uint8_t>(code, UndeterminedCode());
}

// Works on mutable fields so that the const readers can fill the cache. The strict comparison
// keeps the lowest code on a tie: counts A 5 and T 5 give major A and minor T.
void TAlleleFrequency::Compute() const {
  if (FValuesComputed) return;
  const uint8_t last = LastCode();
  FMajorIndex = 0;
  for (uint8_t i = 0; i <= last; ++i)
    if (FCounts[i] > FCounts[FMajorIndex]) FMajorIndex = i;
  FMinorIndex = UndeterminedCode();
  int32_t best = 0;
  // A code as frequent as the major allele is the minor allele (a site
  // split 50:50 has a minor allele of frequency 0.5).
  for (uint8_t j = 0; j < last; ++j)
    if (j != FMajorIndex && best < FCounts[j] && FCounts[j] <= FCounts[FMajorIndex]) {
      FMinorIndex = j;
      best = FCounts[j];
    }
  FValuesComputed = true;
}

uint8_t TAlleleFrequency::GetMajorAllele() const {
  Compute();
  return MajorFromReference ? ReferenceIndex : FMajorIndex;
}

uint8_t TAlleleFrequency::GetMinorAllele() const {
  Compute();
  // With reference C at a site of 7 A and 3 C, C is major and the more frequent A becomes minor.
  if (MajorFromReference && FMajorIndex != ReferenceIndex) return FMajorIndex;
  return FMinorIndex;
}

// Ten sequences with an uncounted reference in front divide by 9. Characters counted as N or X
// stay in the denominator, so 6 A and 3 N give A 6/9.
int32_t TAlleleFrequency::Denominator() const {
  return FirstSeqIsReference && !UseRefSeqInFrequency ? NumSequences - 1 : NumSequences;
}

double TAlleleFrequency::PercentFrequency(uint8_t Code) const {
  const int32_t d = Denominator();
  return d > 0 ? static_cast<double>(Frequency(Code)) / d : 0.0;
}

double TAlleleFrequency::MajorAllelePercentFrequency() const {
  const uint8_t major = GetMajorAllele();
  return major == UndeterminedCode() ? 0.0 : PercentFrequency(major);
}

double TAlleleFrequency::MinorAllelePercentFrequency() const {
  const uint8_t minor = GetMinorAllele();
  return minor == UndeterminedCode() ? 0.0 : PercentFrequency(minor);
}

std::string TAlleleFrequency::NumSitesFormatString() const {
  static constexpr std::pair<int64_t, int32_t> widths[] = {
      {1000000000, 15}, {100000000, 13}, {10000000, 11}, {1000000, 9}, {100000, 8}, {10000, 7}, {1000, 6}};
  // The limits must fall, since the first one reached wins: 25000 sites stop at 10000 and give
  // "site=%7.0n".
  for (const auto& [limit, width] : widths)
    if (NumSites >= limit) return fmt::format("site=%{}.0n", width);
  return "site=%5.0n";
}

std::string TAlleleFrequency::DeveloperString(int32_t SiteNumber) const {
  // The width of the "%w.0n" format chosen by the number of sites.
  const std::string format = NumSitesFormatString();
  // Skips the six characters "site=%"; stoi stops at the dot, so "7.0n" gives 7.
  const int32_t width = std::stoi(format.substr(6));
  std::string line = fmt::format("site={:>{}}", FormatFloatN(SiteNumber, 0), width);
  auto letter = [this](uint8_t Code) { return IsAmino ? DistMapToAmino(Code) : DistMapToNuc(Code); };
  line +=
      fmt::format("  Major={}({:5.2f}%)  Minor={}({:5.2f}%)    ", letter(GetMajorAllele()),
                  MajorAllelePercentFrequency() * 100, letter(GetMinorAllele()), MinorAllelePercentFrequency() * 100);
  // The letters must stand in code order, as c indexes both them and FCounts.
  static constexpr char NucLetters[] = "ATCGN";
  static constexpr char AminoLetters[] = "ACDEFGHIKLMNPQRSTVWYX";
  const char* letters = IsAmino ? AminoLetters : NucLetters;
  const uint8_t codes = IsAmino ? 21 : 5;
  for (uint8_t c = 0; c < codes; ++c) line += fmt::format(" {}={:<10}", letters[c], FCounts[c]);
  return line;
}

TShannonEntropy::TShannonEntropy(const char* Data, std::span<const int32_t> Sites, bool IsAmino) {
  // Characters count by their distance codes: case ignored, T and U alike,
  // every other character one code. Identical sequences still get equal
  // entropies, which is all the identity tests need of it.
  std::array<int32_t, gdResiX + 1> counts{};
  const uint8_t other = IsAmino ? gdResiX : gdBaseN;
  for (int32_t s : Sites) {
    const uint8_t code = IsAmino ? AminoToDistMap(Data[s]) : NucToDistMap(Data[s]);
    ++counts[std::min(code, other)];
  }
  // Without sites the entropy stays 0 and the division by n is avoided.
  if (Sites.empty()) return;
  const double n = static_cast<double>(Sites.size());
  // Adding in code order, not site order, gives sequences with equal counts exactly equal sums.
  // Two codes at half the sites each give 1 bit; zero counts are skipped because log2(0) is
  // infinite.
  for (int32_t c : counts)
    if (c > 0) {
      const long double p = static_cast<double>(c) / n;
      FEntropy -= p * std::log2(p);
    }
}

}  // namespace zova
