/*
 * Keeps the integers in one vector together with a flag saying that they ascend. Single-element
 * changes test just the neighbours of the touched position and clear the flag when the order
 * breaks, while sorting and shuffling judge the list as a whole. Find relies on that flag to
 * decide whether it must sort before its binary search, so code that alters the vector has to keep
 * the flag truthful.
 */
#include "common/longint_list.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/errors.h"

namespace zova {

namespace {

// Each thread seeds its own generator on first use, so shuffles in different threads share no
// state and need no lock.
std::mt19937& ThreadRng() {
  thread_local std::mt19937 rng{std::random_device{}()};
  return rng;
}

}  // namespace

void TLongintList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
}

// Looks at the two neighbours only, which is enough when the rest of the list was in order before
// the change. Equal neighbours count as ordered.
bool TLongintList::InOrderAt(size_t Index) const {
  if (Index > 0 && FItems[Index - 1] > FItems[Index]) return false;
  if (Index + 1 < FItems.size() && FItems[Index] > FItems[Index + 1]) return false;
  return true;
}

void TLongintList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < Count()) throw EZovaError(fmt::format("List capacity ({}) exceeded.", NewCapacity));
  // Reserving never shrinks the storage, so a smaller value that still holds the items has no
  // effect.
  FItems.reserve(static_cast<size_t>(NewCapacity));
}

void TLongintList::Clear() {
  FItems.clear();
  // An emptied list counts as unsorted, and adding values does not set the flag again; only a sort
  // does.
  FIsSorted = false;
}

int32_t TLongintList::Add(int32_t Value) {
  FItems.push_back(Value);
  if (FIsSorted && !InOrderAt(FItems.size() - 1)) FIsSorted = false;
  return Count() - 1;
}

void TLongintList::Insert(int32_t Index, int32_t Value) {
  // CheckIndex would refuse Index == Count, which is valid here and appends.
  if (Index < 0 || Index > Count()) throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  FItems.insert(FItems.begin() + Index, Value);
  if (FIsSorted && !InOrderAt(static_cast<size_t>(Index))) FIsSorted = false;
}

int32_t TLongintList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TLongintList::Put(int32_t Index, int32_t Value) {
  CheckIndex(Index);
  FItems[static_cast<size_t>(Index)] = Value;
  if (FIsSorted && !InOrderAt(static_cast<size_t>(Index))) FIsSorted = false;
}

void TLongintList::Delete(int32_t Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);  // removing keeps any order
}

void TLongintList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  // Runs after the swap, and both positions must be tested because each received a new value.
  if (FIsSorted && !(InOrderAt(static_cast<size_t>(Index1)) && InOrderAt(static_cast<size_t>(Index2))))
    FIsSorted = false;
}

void TLongintList::AddValues(const TLongintList& Other) {
  // Copy first: Other may be this list.
  const std::vector<int32_t> values = Other.FItems;
  FItems.reserve(FItems.size() + values.size());
  for (int32_t v : values) Add(v);
}

void TLongintList::Assign(const TLongintList& Other) {
  // Without this test, assigning a list to itself would clear the source before it is copied.
  if (&Other == this) return;
  Clear();
  AddValues(Other);
}

int32_t TLongintList::First() const { return Get(0); }

// On an empty list this asks for index -1, so CheckIndex raises the error.
int32_t TLongintList::Last() const { return Get(Count() - 1); }

int32_t TLongintList::FindFirst(int32_t Value) const {
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

// May reorder the list, so indices obtained earlier can become stale; the result refers to the
// sorted order. Among duplicates it is not necessarily the first.
int32_t TLongintList::Find(int32_t Value) {
  if (!FIsSorted) SortAscending();
  return BinarySearch(Value, 0, Count() - 1);
}

bool TLongintList::HasSameValues(const TLongintList& Other) {
  if (Other.Count() == 0) throw EZovaError("Application Error: comparing empty list");
  // Lists of different length return here, before Find has had a chance to sort this one.
  if (Other.Count() != Count()) return false;
  // Not symmetric: {1,2,3} accepts {1,1,2}, but {1,1,2} rejects {1,2,3} because 3 is absent.
  for (int32_t v : Other.FItems)
    if (Find(v) == -1) return false;
  return true;
}

int32_t TLongintList::MaxValue() const {
  int32_t result = -1;
  for (int32_t v : FItems) result = std::max(result, v);
  return result;
}

void TLongintList::SortAscending() {
  std::sort(FItems.begin(), FItems.end());
  FIsSorted = true;
}

void TLongintList::Sort(const std::function<int(int32_t, int32_t)>& Compare) {
  // Compare must be a consistent ordering, as std::sort requires; items it calls equal may end up
  // in any order.
  std::sort(FItems.begin(), FItems.end(), [&](int32_t a, int32_t b) { return Compare(a, b) < 0; });
  // The caller's order need not be ascending, so the flag is worked out from the result.
  FIsSorted = std::is_sorted(FItems.begin(), FItems.end());
}

std::string TLongintList::ToCsvString() const {
  std::string result;
  result.reserve(FItems.size() * 4);
  for (int32_t v : FItems) {
    result += std::to_string(v);
    result += ',';
  }
  return result;
}

void TLongintList::Shuffle() { Shuffle(ThreadRng()); }

void TLongintList::Shuffle(std::mt19937& Rng) {
  for (int32_t i = Count() - 1; i > 0; --i) {
    // The range includes i itself, so a value may stay in place; leaving that out would make some
    // permutations impossible.
    std::uniform_int_distribution<int32_t> pick(0, i);
    std::swap(FItems[static_cast<size_t>(i)], FItems[static_cast<size_t>(pick(Rng))]);
  }
  if (FIsSorted && !std::is_sorted(FItems.begin(), FItems.end())) FIsSorted = false;
}

// Does not sort or look at the flag: the caller must make sure the range ascends.
int32_t TLongintList::BinarySearch(int32_t Value, int32_t Low, int32_t High) const {
  // Same probes as the recursive form: Mid = Low + (High - Low) / 2.
  Low = std::max(Low, 0);
  // On an empty list High becomes -1 and the loop is skipped.
  High = std::min(High, Count() - 1);
  while (Low <= High) {
    // In {1,3,5,7,9}, searching 7 probes index 2, moves Low to 3 and finds it at 3 + (4 - 3) / 2 =
    // 3. This form cannot overflow as Low + High could.
    const int32_t mid = Low + (High - Low) / 2;
    const int32_t v = FItems[static_cast<size_t>(mid)];
    if (Value < v)
      High = mid - 1;
    else if (Value == v)
      return mid;
    else
      Low = mid + 1;
  }
  return -1;
}

}  // namespace zova
