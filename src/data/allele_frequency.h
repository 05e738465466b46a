#pragma once
// The records behind the allele-frequency tools of the sequence data set
// (allele_frequencies.cpp): TAlleleFrequency counts the residues of one site
// among the selected sequences by their distance-map codes (A T C G and N for
// everything else; the twenty amino acids and X), and TShannonEntropy holds
// the Shannon entropy of one sequence's characters at the comparison sites,
// which lets the identity test reject most different pairs by comparing two
// numbers. Frequencies are fractions from 0 to 1. Plain values; not shared
// between threads.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zova {

class TAlleleFrequency {
 public:
  // NoOfSelTaxa: selected sequences; CountRef: the reference sequence is
  // counted; UseRef: the major allele is the reference's residue.
  TAlleleFrequency(bool IsAmino, int32_t NoOfSelTaxa, int32_t NoOfSites, bool CountRef, bool UseRef);

  void IncrementFrequency(char Ch);
  void SetMajorAlleleFromReferenceSequence(char Ch);
  // The code of the most frequent residue (the lowest code among equals), or
  // the reference's code when fixed.
  uint8_t GetMajorAllele() const;
  // The most frequent code other than the major allele (lowest among equals).
  uint8_t GetMinorAllele() const;
  // Count of the minor allele over the selected sequences (one fewer when
  // the reference is used but not counted); 0 when the minor allele is the
  // undetermined code or nothing is counted.
  double MinorAllelePercentFrequency() const;
  uint8_t UndeterminedCode() const;
  int32_t Count(uint8_t Code) const { return Code < FCounts.size() ? FCounts[Code] : 0; }
  // "site N: major X (f) minor Y (f)" for the report; Site is 1-based.
  std::string DeveloperString(int32_t Site) const;

 private:
  double Fraction(uint8_t Code) const;

  bool FIsAmino;
  int32_t FNoOfSelTaxa;
  bool FCountRef;
  bool FUseRef;
  int16_t FReferenceAllele = -1;
  std::array<int32_t, 21> FCounts{};
};

class TShannonEntropy {
 public:
  // The entropy (bits) of Data's bytes at the given 0-based positions.
  TShannonEntropy(const char* Data, std::span<const int32_t> Sites, bool IsAmino);
  long double Entropy() const { return FEntropy; }

 private:
  long double FEntropy = 0.0L;
};

}  // namespace zova
