#pragma once
// Split tables that merge the per-subsample split tables of a
// little-bootstraps run into one value per split, so that the base class's
// greedy consensus turns them into a consensus tree:
// - TMedianPartitionList: the median of a split's frequencies over all
//   added tables (0 where a table lacks it);
// - TMeanBclPartitionList: the mean of its frequencies over the tables that
//   hold it.
// A split is found in a table by its partition string or its complement.
//
// The added tables are not owned and must outlive this object. The merged
// values are computed once, by the first GetConsensus; tables added later do
// not change them.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "trees/splits.h"

namespace zova {

class TMedianPartitionList : public TPartitionList {
 public:
  TMedianPartitionList(int32_t NoOfOtus, int32_t MaxNoOfTrees, bool IsRooted);

  virtual void AddPartitionList(TPartitionList* List);
  // The merged value of one split. Raises "invalid partition string" for a
  // string absent from a table that holds a character other than 0 and 1.
  virtual double FindValue(const std::string& SplitString);
  void GetConsensus(TTreeData& Tree) override;
  // '0' <-> '1'; "invalid partition string" for any other character.
  static std::string ReciprocalString(const std::string& SplitString);

 protected:
  // The split in one table (or its complement); nullptr when absent.
  static TPartition* FindIn(TPartitionList& List, const std::string& SplitString);
  std::vector<TPartitionList*> FPartitionLists;

 private:
  bool FValuesFound = false;
  // Every split string met, in the order met, with the split that carried it.
  std::vector<std::pair<std::string, const TPartition*>> FSplits;
  std::unordered_set<std::string> FSplitStrings;
};

class TMeanBclPartitionList : public TMedianPartitionList {
 public:
  TMeanBclPartitionList(int32_t NoOfOtus, int32_t MaxNoOfTrees, bool IsRooted, int32_t NumReps);
  double FindValue(const std::string& SplitString) override;
  // Sum of |frequency| / (n - 3).
  double GetTotalFrequency() const override;

 private:
  int32_t FNumReps;
};

}  // namespace zova
