/*
 * Holds branch-length lists in one owning vector, the taxa at positions 0 to n-1 and the splits
 * after them, so split k sits at n + k. Lists are appended as splits turn up, and the owner of the
 * table has to keep both in the same order. Once branches are known, lists without one can be
 * dropped and the rest sorted by branch.
 */
#include "trees/partition_blens_list.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/errors.h"

namespace zova {

void TAvgBLensList::Add(long double Length, const std::string& PartitionString) {
  if (PartitionString != FPartitionString)
    throw EZovaError(fmt::format("mismatched partition identifiers {} vs {}", FPartitionString, PartitionString));
  TExtendedList::Add(Length);
}

TPartitionsBLensList::TPartitionsBLensList(int32_t NoOfOTUs) {
  for (int32_t i = 0; i < NoOfOTUs; ++i) FItems.push_back(std::make_unique<TAvgBLensList>());
}

void TPartitionsBLensList::AddNewPartition(long double Length, const std::string& PartitionString) {
  auto List = std::make_unique<TAvgBLensList>(PartitionString);
  // The base-class Add skips the tag comparison, as the tag was set from this same string.
  List->TExtendedList::Add(Length);
  FItems.push_back(std::move(List));
}

void TPartitionsBLensList::RemoveExtraneousPartitions() {
  std::erase_if(FItems, [](const std::unique_ptr<TAvgBLensList>& p) { return p->BranchIndex == INT32_MAX; });
}

void TPartitionsBLensList::SortAscendingByBranchIndex() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const auto& a, const auto& b) { return a->BranchIndex < b->BranchIndex; });
}

void TPartitionsBLensList::ReorderSplitLists(int32_t NoOfOTUs, const std::vector<int32_t>& Order) {
  const size_t n = static_cast<size_t>(std::max(NoOfOTUs, 0));
  // With fewer items than taxa there is no split part to reorder, so nothing is moved.
  if (FItems.size() < n) return;
  std::vector<std::unique_ptr<TAvgBLensList>> Items;
  Items.reserve(n + Order.size());
  for (size_t i = 0; i < n; ++i) Items.push_back(std::move(FItems[i]));
  for (int32_t Old : Order) {
    const size_t k = n + static_cast<size_t>(Old);
    // An index past the end, or one that Order names twice, yields an empty untagged list. With n
    // = 4 and Order {2, 0}, items 6 and 4 move to 4 and 5.
    Items.push_back(k < FItems.size() && FItems[k] ? std::move(FItems[k]) : std::make_unique<TAvgBLensList>());
  }
  FItems = std::move(Items);
}

std::unique_ptr<TPartitionsBLensList> TPartitionsBLensList::Clone() const {
  auto Copy = std::make_unique<TPartitionsBLensList>(0);
  for (const auto& p : FItems) Copy->FItems.push_back(std::make_unique<TAvgBLensList>(*p));
  return Copy;
}

}  // namespace zova
