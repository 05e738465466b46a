/*
 * Exercises small numeric helpers: decimal order, bit counts, sorting of index ranges, matrix
 * transposition, time arrays, a checksum, distances and debug dumps. Expected values are written
 * by hand or come from a second implementation, std::sort or zlib, run on random data with a fixed
 * seed so that a failure repeats. The dump test writes to a scratch folder, reads the files back
 * as lines and removes them.
 */
#include "common/numeric_utils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "common/errors.h"
#include "common/string_list.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

TEST(NumericUtils, DecimalOrder) {
  struct TCase {
    double x;
    int32_t order;
  };
  // From 1 up the result is the number of digits before the point. Below 1 it is one less than the
  // power of ten of the leading digit: 0.05 is 5E-2, which gives -3.
  const TCase cases[] = {{1, 1},    {9.99, 1},  {10, 2},    {999, 3},   {1000, 4},    {0.5, -2},
                         {0.1, -2}, {0.05, -3}, {0.01, -3}, {1e-7, -8}, {123456.7, 6}};
  for (const auto& c : cases) EXPECT_EQ(Order(c.x), c.order) << c.x;
  EXPECT_EQ(Order(0), 0);
  EXPECT_EQ(Order(-5), 0);
  EXPECT_EQ(Order(std::nan("")), 0);
}

TEST(NumericUtils, CountBits) {
  EXPECT_EQ(CountBits(0), 0);
  // The two's complement bit pattern is counted, so -1 has all 32 bits set and INT32_MIN just the
  // sign bit.
  EXPECT_EQ(CountBits(-1), 32);
  EXPECT_EQ(CountBits(0x55), 4);
  EXPECT_EQ(CountBits(INT32_MIN), 1);
}

TEST(NumericUtils, QuicksortsSortTheGivenRangeOnly) {
  std::mt19937 rng(4);
  for (int n : {1, 2, 3, 10, 1000}) {
    PArrayOfInt a(n);
    // Just 50 different values, so the long arrays hold many duplicates.
    for (auto& v : a) v = static_cast<int32_t>(rng() % 50) - 25;
    PArrayOfInt expected = a;
    if (n > 2) {
      std::sort(expected.begin() + 1, expected.end() - 1);
      // Both bounds are inclusive. The first and last entries stay outside the range and must keep
      // their places.
      SortIntArray(a, 1, n - 2);
      EXPECT_EQ(a, expected) << n;
    }
    std::sort(expected.begin(), expected.end());
    SortIntArray(a, 0, n - 1);
    EXPECT_EQ(a, expected) << n;
  }
  PArrayOfInt same(100, 7);
  SortIntArray(same, 0, 99);
  EXPECT_EQ(same, PArrayOfInt(100, 7));
  PArrayOfInt one{3, 1, 2};
  SortIntArray(one, 1, 1);
  EXPECT_EQ(one, (PArrayOfInt{3, 1, 2}));
  // Sorted and reversed inputs (the worst cases of a poor pivot) of a million entries.
  PArrayOfInt big(1000000);
  for (int i = 0; i < 1000000; ++i) big[i] = 1000000 - i;
  SortIntArray(big, 0, 999999);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
  // Index 3 is one past the end of three entries and must raise rather than touch memory outside
  // the array.
  EXPECT_THROW(SortIntArray(one, 0, 3), EZovaError);

  TArrayOfExt e{2.5L, -1, 3, 2.5L, 0};
  SortExtArray(e, 0, 4);
  EXPECT_EQ(e, (TArrayOfExt{-1, 0, 2.5L, 2.5L, 3}));
}

TEST(NumericUtils, TransposeMatrix) {
  const T2dArrayOfExtended m{{1, 2, 3}, {4, 5, 6}};
  const T2dArrayOfExtended t = TransposeMatrixOfExtended(m);
  EXPECT_EQ(t, (T2dArrayOfExtended{{1, 4}, {2, 5}, {3, 6}}));
  // Returns the error text, or an empty string if nothing was raised, so a missing error fails the
  // comparison.
  auto message = [](const T2dArrayOfExtended& x) {
    try {
      TransposeMatrixOfExtended(x);
    } catch (const EZovaError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(message({}), "cannot transpose empty matrix");
  EXPECT_EQ(message({{}}), "cannot transpose single dimensional matrix");
  EXPECT_EQ(message({{1, 2, 3}, {4, 5}}), "cannot transpose staggered matrix");
}

TEST(NumericUtils, DivTimeArrays) {
  EXPECT_EQ(ConcatenateDivTimeArrays({1, 2}, {3}), (TDivTimesArray{1, 2, 3}));
  // An empty array leaves both outputs as they were, so callers must set them beforehand.
  long double lo = -7, hi = -7;
  FindMinAndMaxTimes({}, lo, hi);
  EXPECT_EQ(lo, -7);
  FindMinAndMaxTimes({4, -2, 9, 0}, lo, hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 9);
}

TEST(NumericUtils, Crc32IsZlibs) {
  const std::string digits = "123456789";
  // The caller supplies the starting value of all ones and inverts the final result; CalcCRC32
  // just advances the running value. That is why data can be fed in pieces, even empty ones.
  uint32_t crc = 0xFFFFFFFF;
  CalcCRC32(digits.data(), digits.size(), crc);
  EXPECT_EQ(~crc, 0xCBF43926u);
  // In pieces, as a session writer feeds it.
  crc = 0xFFFFFFFF;
  CalcCRC32(digits.data(), 4, crc);
  CalcCRC32(digits.data() + 4, 0, crc);
  CalcCRC32(digits.data() + 4, 5, crc);
  EXPECT_EQ(~crc, 0xCBF43926u);
  // Against zlib directly on random bytes.
  std::mt19937 rng(9);
  std::string bytes(10000, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng());
  crc = 0xFFFFFFFF;
  CalcCRC32(bytes.data(), bytes.size(), crc);
  EXPECT_EQ(~crc, crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  // The table entries the format names.
  EXPECT_EQ(Table[1], 0x77073096u);
  EXPECT_EQ(Table[255], 0x2D02EF8Du);
}

TEST(NumericUtils, DistanceFormula) {
  EXPECT_DOUBLE_EQ(DistanceFormula({0, 0}, {3, 4}), 5);
  // Squares beyond 32 bits.
  EXPECT_DOUBLE_EQ(DistanceFormula({-100000, 0}, {100000, 0}), 200000);
}

TEST(NumericUtils, DumpsToFilesAndStrings) {
  const fs::path dir = test::ScratchDir();
  const std::string boot = (dir / "zova_boot_table_test.txt").string();
  const PArrayOfInt table{5, 3, 9, 1, 100};
  // The second argument is the last index, inclusive: entries 0 to 3 are sorted and 100 is left
  // out. The sort works on a copy, so the table keeps its order.
  ASSERT_TRUE(SortAndDumpBootTableToFile(table, 3, boot));
  TStringList lines;
  lines.LoadFromFile(boot);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"1", "3", "5", "9"}));
  EXPECT_EQ(table, (PArrayOfInt{5, 3, 9, 1, 100}));
  EXPECT_THROW(SortAndDumpBootTableToFile(table, 5, boot), EZovaError);
  fs::remove(boot);

  const std::string arr = (dir / "zova_array_test.txt").string();
  ASSERT_TRUE(ArrayToFile(ArrayOfDouble{2.5, -0.12345}, arr));
  lines.LoadFromFile(arr);
  // Rows are numbered from 1 with eight digits, and values are rounded to four decimals.
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"00000001 2.5000", "00000002 -0.1235"}));
  ASSERT_TRUE(ArrayToFile(TArrayOfExt{7}, arr));
  lines.LoadFromFile(arr);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"00000001 7.0000"}));
  fs::remove(arr);

  EXPECT_EQ(DebugIntArrayString({1, 2, 3}, 3), "1_2_3_");
  EXPECT_EQ(DebugIntArrayString({1, 2, 3}, 2), "1_2_");
  EXPECT_EQ(DebugIntArrayString({1, 2, 3}, 0), "");
  // Here the second argument is a count, and it is capped at the array's size.
  EXPECT_EQ(DebugIntArrayString({1, -2}, 10), "1_-2_");
}

}  // namespace
}  // namespace zova
