#pragma once
// TAList: an ordered list that owns its items. Its instance over string lists
// holds the partitions of a partitioned analysis, one string list (one line
// per taxon) per gene or domain.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"

namespace zova {

template <class T>
class TAList {
 public:
  TAList() = default;
  TAList(const TAList&) = delete;
  TAList& operator=(const TAList&) = delete;
  TAList(TAList&&) noexcept = default;
  TAList& operator=(TAList&&) noexcept = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }

  // Takes ownership; returns the item's index.
  int32_t Add(std::unique_ptr<T> Item) {
    FItems.push_back(std::move(Item));
    return Count() - 1;
  }
  // Index 0 .. Count.
  void Insert(int32_t Index, std::unique_ptr<T> Item) {
    if (Index < 0 || Index > Count()) ThrowIndex(Index);
    FItems.insert(FItems.begin() + Index, std::move(Item));
  }
  // Frees the item at Index.
  void Delete(int32_t Index) {
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
  }
  // Frees Item when the list holds it; returns its former index, -1 when absent.
  int32_t Remove(const T* Item) {
    const int32_t index = IndexOf(Item);
    if (index >= 0) Delete(index);
    return index;
  }
  // Takes the item at Index out of the list and hands it to the caller.
  std::unique_ptr<T> Extract(int32_t Index) {
    CheckIndex(Index);
    std::unique_ptr<T> item = std::move(FItems[static_cast<size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    return item;
  }
  int32_t IndexOf(const T* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == Item) return static_cast<int32_t>(i);
    return -1;
  }
  // Null for an empty list.
  T* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  T* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

  T* Get(int32_t Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)].get();
  }
  T* operator[](int32_t Index) const { return Get(Index); }
  // Replaces (and frees) the item at Index.
  void Put(int32_t Index, std::unique_ptr<T> Item) {
    CheckIndex(Index);
    FItems[static_cast<size_t>(Index)] = std::move(Item);
  }
  // Frees every item.
  void Clear() { FItems.clear(); }

  // Replaces the content by copies of Source's items.
  void Assign(const TAList& Source) requires std::is_copy_constructible_v<T> {
    if (&Source == this) return;
    std::vector<std::unique_ptr<T>> copies;
    copies.reserve(Source.FItems.size());
    for (const auto& item : Source.FItems) copies.push_back(item ? std::make_unique<T>(*item) : nullptr);
    FItems = std::move(copies);
  }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  void CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= Count()) ThrowIndex(Index);
  }
  [[noreturn]] static void ThrowIndex(int32_t Index) {
    throw EZovaError("List index (" + std::to_string(Index) + ") out of bounds");
  }

  std::vector<std::unique_ptr<T>> FItems;
};

// The partitions of a partitioned analysis (the split tables of trees are
// TPartitionList, trees/splits.h).
using TDataPartitionList = TAList<TStringList>;

}  // namespace zova
