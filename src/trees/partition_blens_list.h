#pragma once
// Branch-length lists of a split table: one list of lengths per taxon
// (terminal branches) followed by one per stored split. The subsampling
// analyses read them to average branch lengths over replicate trees.

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/extended_list.h"

namespace zova {

// The lengths of one split's branch; tagged with the split's partition string.
class TAvgBLensList : public TExtendedList {
 public:
  TAvgBLensList() = default;
  explicit TAvgBLensList(std::string PartitionString) : FPartitionString(std::move(PartitionString)) {}

  using TExtendedList::Add;
  // Raises "mismatched partition identifiers %s vs %s" when the string is not
  // this list's tag.
  void Add(long double Length, const std::string& PartitionString);

  const std::string& PartitionString() const { return FPartitionString; }
  // Branch of the tree that the split belongs to; INT32_MAX until given.
  int32_t BranchIndex = INT32_MAX;
  double Weight = 0.0;

 private:
  std::string FPartitionString;
};

class TPartitionsBLensList {
 public:
  // One list per taxon (items 0..n-1).
  explicit TPartitionsBLensList(int32_t NoOfOTUs);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // No range check beyond the vector's own.
  TAvgBLensList* GetItem(int32_t i) const { return FItems[static_cast<size_t>(i)].get(); }
  // Appends a new list holding Length, tagged with PartitionString.
  void AddNewPartition(long double Length, const std::string& PartitionString);
  // Appends an empty list tagged with PartitionString.
  void AddEmptyPartition(const std::string& PartitionString) {
    FItems.push_back(std::make_unique<TAvgBLensList>(PartitionString));
  }
  void Clear() { FItems.clear(); }
  // Frees every list never given a branch (BranchIndex still INT32_MAX).
  void RemoveExtraneousPartitions();
  void SortAscendingByBranchIndex();
  // Moves items n+Order[k] to n+k (the split lists follow a reordering of
  // the table's splits); lists beyond the order are dropped.
  void ReorderSplitLists(int32_t NoOfOTUs, const std::vector<int32_t>& Order);
  std::unique_ptr<TPartitionsBLensList> Clone() const;

 private:
  std::vector<std::unique_ptr<TAvgBLensList>> FItems;
};

}  // namespace zova
