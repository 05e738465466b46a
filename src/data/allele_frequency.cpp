#include "data/allele_frequency.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/char_codes.h"

namespace zova {

TAlleleFrequency::TAlleleFrequency(bool IsAmino, int32_t NoOfSelTaxa, int32_t /*NoOfSites*/, bool CountRef,
                                   bool UseRef)
    : FIsAmino(IsAmino), FNoOfSelTaxa(NoOfSelTaxa), FCountRef(CountRef), FUseRef(UseRef) {}

uint8_t TAlleleFrequency::UndeterminedCode() const { return FIsAmino ? gdResiX : gdBaseN; }

void TAlleleFrequency::IncrementFrequency(char Ch) {
  const uint8_t code = FIsAmino ? AminoToDistMap(Ch) : NucToDistMap(Ch);
  ++FCounts[std::min<size_t>(code, UndeterminedCode())];
}

void TAlleleFrequency::SetMajorAlleleFromReferenceSequence(char Ch) {
  const uint8_t code = FIsAmino ? AminoToDistMap(Ch) : NucToDistMap(Ch);
  FReferenceAllele = static_cast<int16_t>(std::min<uint8_t>(code, UndeterminedCode()));
}

uint8_t TAlleleFrequency::GetMajorAllele() const {
  if (FReferenceAllele >= 0) return static_cast<uint8_t>(FReferenceAllele);
  uint8_t best = 0;
  for (uint8_t c = 1; c <= UndeterminedCode(); ++c)
    if (FCounts[c] > FCounts[best]) best = c;
  return best;
}

uint8_t TAlleleFrequency::GetMinorAllele() const {
  const uint8_t major = GetMajorAllele();
  int16_t best = -1;
  for (uint8_t c = 0; c <= UndeterminedCode(); ++c) {
    if (c == major) continue;
    if (best < 0 || FCounts[c] > FCounts[static_cast<size_t>(best)]) best = c;
  }
  return static_cast<uint8_t>(best);
}

double TAlleleFrequency::Fraction(uint8_t Code) const {
  const int32_t denominator = FNoOfSelTaxa - (FUseRef && !FCountRef ? 1 : 0);
  if (denominator <= 0) return 0.0;
  return static_cast<double>(FCounts[Code]) / static_cast<double>(denominator);
}

double TAlleleFrequency::MinorAllelePercentFrequency() const {
  const uint8_t minor = GetMinorAllele();
  if (minor == UndeterminedCode()) return 0.0;
  return Fraction(minor);
}

std::string TAlleleFrequency::DeveloperString(int32_t Site) const {
  auto letter = [this](uint8_t Code) { return FIsAmino ? DistMapToAmino(Code) : DistMapToNuc(Code); };
  const uint8_t major = GetMajorAllele();
  const uint8_t minor = GetMinorAllele();
  return fmt::format("site {}: major allele {} ({:.4f}), minor allele {} ({:.4f})", Site, letter(major),
                     Fraction(major), letter(minor), MinorAllelePercentFrequency());
}

TShannonEntropy::TShannonEntropy(const char* Data, std::span<const int32_t> Sites, bool /*IsAmino*/) {
  // Residues are told apart by their bytes, the same rule the identity test uses.
  std::array<int32_t, 256> counts{};
  for (int32_t s : Sites) ++counts[static_cast<unsigned char>(Data[s])];
  const long double n = static_cast<long double>(Sites.size());
  if (n <= 0) return;
  for (int32_t c : counts)
    if (c > 0) {
      const long double p = c / n;
      FEntropy -= p * std::log2(p);
    }
}

}  // namespace zova
