#pragma once
// The records behind the allele-frequency tools of the sequence data set
// (allele_frequencies.cpp): TAlleleFrequency counts the residues of one site
// among the selected sequences by their distance-map codes (nucleotides A 0,
// T/U 1, C 2, G 3, anything else 4 = N; amino acids A C D E F G H I K L M N P
// Q R S T V W Y = 0..19, anything else 20 = X), and TShannonEntropy holds the
// Shannon entropy of one sequence's characters at the comparison sites, which
// lets the identity test reject most different pairs by comparing two
// numbers. Frequencies are fractions from 0 to 1 (the "percent" names are
// historical). Plain values; not shared between threads.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zova {

class TAlleleFrequency {
 public:
  // NumSequences: the selected sequences; UseRefSeqInFrequency: the
  // reference sequence is counted; FirstSeqIsReference: the first selected
  // sequence is the reference (without counting it the frequencies divide
  // by one sequence fewer). NumSites sets the width of the site number in
  // the report line.
  TAlleleFrequency(bool IsAmino, int32_t NumSequences, int32_t NumSites, bool UseRefSeqInFrequency,
                   bool FirstSeqIsReference);

  void IncrementFrequency(char Ch);
  // The major allele is the reference's character from now on.
  void SetMajorAlleleFromReferenceSequence(char Ch);
  // The reference's code when it fixes the major allele, else the most
  // frequent code (the lowest of equal counts).
  uint8_t GetMajorAllele() const;
  // The most frequent code when the reference fixes another major allele;
  // else the first code other than the most frequent one with the largest
  // count (a tie with the most frequent count included). X (amino acids)
  // never becomes the minor allele, N can; without such a code the minor
  // allele is the X or N code.
  uint8_t GetMinorAllele() const;
  // The counter of a code (0 outside the codes).
  int32_t Frequency(uint8_t Code) const { return Code < FCounts.size() ? FCounts[Code] : 0; }
  int32_t Count(uint8_t Code) const { return Frequency(Code); }
  // Counter / denominator (0 when the denominator is not above 0).
  double PercentFrequency(uint8_t Code) const;
  // As PercentFrequency of the allele, but 0 when the allele is the N or X code.
  double MajorAllelePercentFrequency() const;
  double MinorAllelePercentFrequency() const;
  uint8_t UndeterminedCode() const;
  // The report's site-number format for NumSites: "site=%5.0n" up to
  // "site=%15.0n".
  std::string NumSitesFormatString() const;
  // One report line: the 1-based site number, the major and minor alleles
  // with their frequencies in percent, and every counter.
  std::string DeveloperString(int32_t SiteNumber) const;

 private:
  void Compute() const;
  int32_t Denominator() const;
  uint8_t LastCode() const { return IsAmino ? 20 : 5; }

 public:
  bool IsAmino;
  int32_t NumSequences;
  int32_t NumSites;
  bool UseRefSeqInFrequency;
  bool FirstSeqIsReference;
  bool MajorFromReference = false;
  uint8_t ReferenceIndex = 0;

 private:
  // Nucleotides use codes 0..5 (5 is never counted), amino acids 0..20.
  std::array<int32_t, 21> FCounts{};
  mutable bool FValuesComputed = false;
  mutable uint8_t FMajorIndex = 0;
  mutable uint8_t FMinorIndex = 0;
};

class TShannonEntropy {
 public:
  // The entropy (bits) of Data's distance codes (above) at the 0-based positions.
  TShannonEntropy(const char* Data, std::span<const int32_t> Sites, bool IsAmino);
  long double Entropy() const { return FEntropy; }

 private:
  long double FEntropy = 0.0L;
};

}  // namespace zova
