#pragma once
// TModelInfo: the result record of one substitution-model fit (names, data
// type, parameter and sample counts, log likelihood with AICc and BIC, gamma
// shape, invariant proportion, site counts, category rates, state
// frequencies and the rate matrix). The likelihood engine fills it; the
// analysis descriptor keeps one for sessions. This unit holds the record, its
// copy and its binary block; the likelihood module adds the text forms.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace zova {

class TModelInfo {
 public:
  std::string ModelName;  // "HKY+G+I"
  std::string FullName;   // "Hasegawa-Kishino-Yano (1985) model (+G+I)"
  std::string DataType;   // "DNA" or "Protein"
  int32_t NoOfParams = 0;
  uint64_t NoOfSamples = 0;
  double LnL = 0;
  double AICc = 0;
  double BIC = 0;
  double Gamma = 0;
  double Invar = 0;
  int32_t NoOfSites = 0;
  int32_t NoOfCommonSites = 0;
  int32_t NoOfInvarSites = 0;
  int32_t NoOfGapSites = 0;
  int32_t SiteCoverage = 0;
  bool UseInvar = false;
  double R = 0;
  int32_t NoOfRates = 0;
  std::array<double, 20> Rate{};
  std::array<double, 20> Freq{};
  std::array<std::array<double, 20>, 20> Matrix{};  // [from][to]

  // Copies everything but the five site counts and UseInvar.
  void Assign(const TModelInfo& Source);
  // The binary block of session files (no version of its own).
  void WriteToFile(std::ostream& F) const;
  // Reads the block; a stored text of length 0 or less leaves its field as
  // it was. Damaged or short data raise EFileError and change nothing.
  void ReadFromFile(std::istream& F, int32_t SessionVersion);
};

}  // namespace zova
