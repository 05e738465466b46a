#pragma once
// A growable list of 32-bit integers (taxon and site indices, orders,
// selections) with search, comparison, shuffling and text output.
//
// Values are held unboxed. IsSorted records that the list is in ascending
// order; any change that breaks that order clears it, so Find never runs a
// binary search over an unsorted list.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zova {

class TLongintList {
 public:
  TLongintList() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Capacity() const { return static_cast<int32_t>(FItems.capacity()); }
  void SetCapacity(int32_t NewCapacity);
  void Clear();

  // Appends Value; returns its index.
  int32_t Add(int32_t Value);
  // Inserts Value before Index (0 .. Count).
  void Insert(int32_t Index, int32_t Value);
  // Index must be in 0 .. Count - 1, else EZovaError "List index (%d) out of bounds".
  int32_t Get(int32_t Index) const;
  void Put(int32_t Index, int32_t Value);
  void Delete(int32_t Index);
  void Exchange(int32_t Index1, int32_t Index2);
  int32_t operator[](int32_t Index) const { return Get(Index); }

  // Appends Other's values in order.
  void AddValues(const TLongintList& Other);
  // Empties the list, then appends Other's values in order.
  void Assign(const TLongintList& Other);

  int32_t First() const;
  int32_t Last() const;

  // Index of the first equal value by linear scan; -1 when absent.
  int32_t FindFirst(int32_t Value) const;
  // Sorts the list ascending first when it is not sorted, then binary search;
  // -1 when absent.
  int32_t Find(int32_t Value);
  bool HasValue(int32_t Value) { return Find(Value) != -1; }
  // True when the counts agree and every value of Other is in this list
  // (duplicates are not counted). Raises for an empty Other. Sorts this list.
  bool HasSameValues(const TLongintList& Other);
  // Largest value, starting from -1 (an empty list gives -1).
  int32_t MaxValue() const;

  void SortAscending();
  // Sorts with a caller's three-way comparison (negative, 0, positive).
  void Sort(const std::function<int(int32_t, int32_t)>& Compare);
  bool IsSorted() const { return FIsSorted; }

  std::vector<int32_t> ToArray() const { return FItems; }
  const std::vector<int32_t>& Values() const { return FItems; }
  // "%d," for each value, so the text ends with a comma; empty list: "".
  std::string ToCsvString() const;

  // Random permutation (Fisher-Yates from the back) with a per-thread
  // generator seeded from the system, not the program's own seeded one.
  void Shuffle();
  void Shuffle(std::mt19937& Rng);

  // Binary search of Low .. High (inclusive) in the current order.
  int32_t BinarySearch(int32_t Value, int32_t Low, int32_t High) const;
  static int CompareAsc(int32_t A, int32_t B) { return A < B ? -1 : (A > B ? 1 : 0); }

 private:
  void CheckIndex(int32_t Index) const;
  // Whether the value at Index keeps ascending order with its neighbours.
  bool InOrderAt(size_t Index) const;

  std::vector<int32_t> FItems;
  bool FIsSorted = false;
};

}  // namespace zova
