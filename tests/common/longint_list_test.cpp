/*
 * Exercises an int32_t list that remembers whether it is in ascending order. That flag links the
 * tests: HasValue and Find sort an unsorted list in place before searching, so a change that
 * breaks the order must clear it, while FindFirst scans and leaves the list as it is. Lookups
 * answer -1 or false for an absent value; a bad index or a comparison with an empty list throws
 * EZovaError.
 */
#include "common/longint_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/errors.h"

namespace zova {
namespace {

TLongintList Make(std::initializer_list<int32_t> values) {
  TLongintList list;
  for (int32_t v : values) list.Add(v);
  return list;
}

TEST(LongintList, AddInsertPutDeleteAndIndexErrors) {
  TLongintList list;
  EXPECT_EQ(list.Add(10), 0);
  EXPECT_EQ(list.Add(30), 1);
  list.Insert(1, 20);
  list.Insert(3, 40);  // at Count: appends
  EXPECT_EQ(list.ToArray(), (std::vector<int32_t>{10, 20, 30, 40}));
  list.Put(0, 5);
  list.Delete(2);
  EXPECT_EQ(list.ToArray(), (std::vector<int32_t>{5, 20, 40}));
  EXPECT_EQ(list.First(), 5);
  EXPECT_EQ(list.Last(), 40);

  // With Count 3 the valid indices are 0 to 2 for Get, Put and Delete; Insert also takes 3, which
  // appends.
  EXPECT_THROW(list.Get(3), EZovaError);
  EXPECT_THROW(list.Get(-1), EZovaError);
  EXPECT_THROW(list.Put(3, 1), EZovaError);
  EXPECT_THROW(list.Delete(3), EZovaError);
  EXPECT_THROW(list.Insert(5, 1), EZovaError);
  EXPECT_THROW(TLongintList().First(), EZovaError);
  try {
    list.Get(7);
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "List index (7) out of bounds");
  }
}

TEST(LongintList, AssignAndAddValuesCopyInOrderIncludingSelf) {
  TLongintList a = Make({3, 1, 2});
  TLongintList b = Make({9});
  b.AddValues(a);
  EXPECT_EQ(b.ToArray(), (std::vector<int32_t>{9, 3, 1, 2}));
  b.Assign(a);
  EXPECT_EQ(b.ToArray(), (std::vector<int32_t>{3, 1, 2}));
  // Appending a list to itself must copy just the three values present at the start; a loop
  // running to the growing Count would never end.
  a.AddValues(a);
  EXPECT_EQ(a.ToArray(), (std::vector<int32_t>{3, 1, 2, 3, 1, 2}));
}

TEST(LongintList, CsvTextEndsWithComma) {
  EXPECT_EQ(Make({3, 1}).ToCsvString(), "3,1,");
  EXPECT_EQ(Make({-7}).ToCsvString(), "-7,");
  EXPECT_EQ(TLongintList().ToCsvString(), "");
}

TEST(LongintList, MaxValueStartsAtMinusOne) {
  EXPECT_EQ(TLongintList().MaxValue(), -1);
  // -1 is the floor, so a list with only lower values gives -1 although it does not hold it.
  EXPECT_EQ(Make({-5, -9}).MaxValue(), -1);
  EXPECT_EQ(Make({4, 17, 2}).MaxValue(), 17);
}

TEST(LongintList, FindFirstScansWithoutSorting) {
  TLongintList list = Make({5, 3, 5, 1});
  EXPECT_EQ(list.FindFirst(5), 0);
  EXPECT_EQ(list.FindFirst(1), 3);
  EXPECT_EQ(list.FindFirst(4), -1);
  EXPECT_EQ(TLongintList().FindFirst(0), -1);
  EXPECT_EQ(list.ToArray(), (std::vector<int32_t>{5, 3, 5, 1}));
  EXPECT_FALSE(list.IsSorted());
}

TEST(LongintList, HasValueSortsAnUnsortedList) {
  TLongintList list = Make({4, 2, 9, 1});
  EXPECT_TRUE(list.HasValue(9));
  // The search reordered the list, so indices taken before it no longer point to the same values:
  // 4 moved from index 0 to 2.
  EXPECT_EQ(list.ToArray(), (std::vector<int32_t>{1, 2, 4, 9}));
  EXPECT_TRUE(list.IsSorted());
  EXPECT_FALSE(list.HasValue(3));
  EXPECT_EQ(list.Find(4), 2);
}

// Changes that break the ascending order must clear IsSorted, or Find would
// binary-search an unsorted list and miss values that are present.
TEST(LongintList, ChangesThatBreakOrderClearIsSorted) {
  TLongintList list = Make({5, 1, 3});
  list.SortAscending();
  ASSERT_TRUE(list.IsSorted());

  list.Add(7);  // keeps the order
  EXPECT_TRUE(list.IsSorted());
  list.Add(0);  // breaks it
  EXPECT_FALSE(list.IsSorted());
  EXPECT_NE(list.Find(0), -1);
  EXPECT_EQ(list.ToArray(), (std::vector<int32_t>{0, 1, 3, 5, 7}));

  list.Insert(2, 2);  // 0 1 2 3 5 7: still in order
  EXPECT_TRUE(list.IsSorted());
  // Gives 9 0 1 2 3 5 7; the HasValue below sorts it again for the next step.
  list.Insert(0, 9);
  EXPECT_FALSE(list.IsSorted());
  EXPECT_TRUE(list.HasValue(9));

  list.Put(0, -4);  // 0 1 2 ... -> -4 1 2 ...: still in order
  EXPECT_TRUE(list.IsSorted());
  list.Put(1, 100);
  EXPECT_FALSE(list.IsSorted());
  EXPECT_TRUE(list.HasValue(100));

  list.SortAscending();
  list.Delete(0);  // deleting never breaks the order
  EXPECT_TRUE(list.IsSorted());
  // The list 2 3 5 7 9 100 becomes 100 3 5 7 9 2.
  list.Exchange(0, list.Count() - 1);
  EXPECT_FALSE(list.IsSorted());
  EXPECT_TRUE(list.HasValue(list.Get(0)));

  TLongintList other = Make({50, 40});
  list.SortAscending();
  list.AddValues(other);
  EXPECT_FALSE(list.IsSorted());
  EXPECT_TRUE(list.HasValue(40));
}

TEST(LongintList, HasSameValuesIgnoresOrderAndRejectsEmptyOther) {
  TLongintList a = Make({3, 1, 2});
  EXPECT_TRUE(a.HasSameValues(Make({2, 3, 1})));
  EXPECT_FALSE(a.HasSameValues(Make({2, 3})));
  EXPECT_FALSE(a.HasSameValues(Make({2, 3, 4})));
  // Duplicates are not counted.
  EXPECT_TRUE(a.HasSameValues(Make({1, 1, 2})));
  try {
    a.HasSameValues(TLongintList());
    // Reached only if nothing was thrown; without it the test would pass in that case.
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Application Error: comparing empty list");
  }
}

TEST(LongintList, BinarySearchFindsEveryValueOfASortedRange) {
  TLongintList list;
  for (int32_t v = 0; v < 101; ++v) list.Add(v * 3);
  // Value v * 3 stands at index v, and both bounds of the range are inclusive. The 1 searched next
  // falls in the gap between 0 and 3.
  for (int32_t v = 0; v < 101; ++v) EXPECT_EQ(list.BinarySearch(v * 3, 0, list.Count() - 1), v);
  EXPECT_EQ(list.BinarySearch(1, 0, list.Count() - 1), -1);
  EXPECT_EQ(list.BinarySearch(9, 4, 10), -1);  // outside the range searched
  EXPECT_EQ(list.BinarySearch(9, 3, 2), -1);   // empty range
  EXPECT_EQ(TLongintList().BinarySearch(0, 0, -1), -1);
}

TEST(LongintList, ShuffleIsAPermutationAndClearsIsSorted) {
  TLongintList list;
  for (int32_t v = 0; v < 200; ++v) list.Add(v);
  list.SortAscending();
  // A fixed seed repeats the same order on each run of a build, so the check for a changed order
  // does not depend on chance.
  std::mt19937 rng(42);
  list.Shuffle(rng);
  std::vector<int32_t> values = list.ToArray();
  EXPECT_FALSE(std::is_sorted(values.begin(), values.end()));
  EXPECT_FALSE(list.IsSorted());
  // Sorted back, the copy must be 0 to 199 again: no value lost or doubled.
  std::sort(values.begin(), values.end());
  for (int32_t v = 0; v < 200; ++v) EXPECT_EQ(values[static_cast<size_t>(v)], v);
  list.Shuffle();  // the system-seeded generator
  EXPECT_EQ(list.Count(), 200);
  TLongintList empty;
  empty.Shuffle();
  EXPECT_EQ(empty.Count(), 0);
}

TEST(LongintList, CustomSortAndCompareAsc) {
  TLongintList list = Make({1, 3, 2});
  // The comparator is three-way (negative, zero or positive), not a less-than test. Swapping the
  // arguments gives descending order, which IsSorted does not count as sorted.
  list.Sort([](int32_t a, int32_t b) { return TLongintList::CompareAsc(b, a); });
  EXPECT_EQ(list.ToArray(), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_FALSE(list.IsSorted());
  EXPECT_EQ(TLongintList::CompareAsc(1, 2), -1);
  EXPECT_EQ(TLongintList::CompareAsc(2, 2), 0);
  EXPECT_EQ(TLongintList::CompareAsc(3, 2), 1);
}

}  // namespace
}  // namespace zova
