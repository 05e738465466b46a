#pragma once
// Small containers of allele-frequency data: one locus with the names of its
// alleles (TLocusInfo) and the frequencies of a fixed number of categories in
// one population (TLocusPopFreqInfo). The allele-frequency reader fills them,
// the allele-frequency viewer shows them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/distance_matrix.h"
#include "common/zova_consts.h"

namespace zova {

class TStringList;

class TLocusInfo {
 public:
  TLocusInfo();
  ~TLocusInfo();
  TLocusInfo(const TLocusInfo&) = delete;
  TLocusInfo& operator=(const TLocusInfo&) = delete;

  // 0 until the first allele name is added.
  int32_t GetNoOfAlleles() const;
  // Duplicates are kept.
  void AddAlleleName(const std::string& Name);
  // Empty for an index outside the list (or when there is no list).
  std::string GetAlleleName(int32_t Index) const;
  // Whether an allele of that name exists, ignoring case.
  bool GetHasName(const std::string& Name) const;
  // Takes Name, IsUsed and exactly the other locus's allele names.
  void CopyFrom(const TLocusInfo& Source);
  // "Locus: <name> with <n> alleles".
  std::string GetInfoString() const;

  std::string Name;
  // Created by the first AddAlleleName (or CopyFrom); owned.
  std::unique_ptr<TStringList> AlleleNames;
  bool IsUsed = true;
};

// The frequencies (or counts) of NoOfAlleles categories in one population.
// Its creator sizes Freqs and, when it has one, allocates FreqMatrix.
class TLocusPopFreqInfo {
 public:
  TLocusPopFreqInfo() = default;
  TLocusPopFreqInfo(const TLocusPopFreqInfo&) = delete;
  TLocusPopFreqInfo& operator=(const TLocusPopFreqInfo&) = delete;

  int32_t NoOfAlleles = 0;
  // Chromosomes sampled; -1 when the file did not say, 0 for counts.
  double NChr = 0.0;
  // One value per category; -1 marks a missing value. Empty until allocated.
  std::vector<double> Freqs;
  // Optional matrix over the categories (genotype frequencies); "no matrix" until allocated.
  TDistanceMatrix FreqMatrix;
  // Filled by the readers outside this module: some value is missing, and
  // one p-value text per category (clone data).
  bool HasMissingData = false;
  TArrayOfString PValues;
};

}  // namespace zova
