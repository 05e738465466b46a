/*
 * Sorts, transposes, joins, scans and dumps numeric arrays and computes a few scalar values,
 * keeping no state between calls. Both public sorts go through one bounds check before the shared
 * quicksort template runs. The file dumps first build their lines in memory and then hand them to
 * one common save step. Sort bounds outside the array and matrices that are empty or not
 * rectangular raise EZovaError.
 */
#include "common/numeric_utils.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <utility>

#include "common/errors.h"
#include "common/longint_list.h"
#include "common/string_list.h"

namespace zova {

namespace {

// Quicksort with the middle entry as pivot. The smaller part is sorted by
// recursion and the larger one in the loop, so the depth stays logarithmic.
template <class T>
void QuickSort(std::vector<T>& A, int32_t Low, int32_t High) {
  while (Low < High) {
    int32_t i = Low;
    int32_t j = High;
    // The pivot is a copy because the swaps below can move the middle entry. Taking half of the
    // difference keeps the index from overflowing where Low + High could.
    const T pivot = A[Low + (High - Low) / 2];
    do {
      while (A[i] < pivot) ++i;
      while (pivot < A[j]) --j;
      // Both scans stop at entries equal to the pivot, so they stay inside the range. Stepping
      // also when i equals j is what ends the loop.
      if (i <= j) {
        std::swap(A[i], A[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Here Low .. j holds nothing above the pivot and i .. High nothing below it. For 3 1 2 the
    // pivot is 1, the first pass gives 1 3 2 with i = 1 and j = 0, and the loop goes on with 1 ..
    // 2.
    if (j - Low < High - i) {
      if (Low < j) QuickSort(A, Low, j);
      Low = i;
    } else {
      if (i < High) QuickSort(A, i, High);
      High = j;
    }
  }
}

template <class T>
void CheckedQuickSort(std::vector<T>& A, int32_t Low, int32_t High, const char* Routine) {
  // Tested before the bounds, so 0 .. -1 for an empty array is accepted and does nothing.
  if (Low >= High) return;
  // Low is tested first: once it is not negative, High is greater than it and the cast to unsigned
  // keeps its value.
  if (Low < 0 || static_cast<std::size_t>(High) >= A.size())
    throw EZovaError(
        fmt::format("Application Error: {} of entries {} .. {} of an array of {}", Routine, Low, High, A.size()));
  QuickSort(A, Low, High);
}

bool SaveLines(const TStringList& Lines, const std::string& FileName) {
  Lines.SaveToFile(FileName);
  std::error_code ec;
  // With the error code, a failed query gives false instead of an exception.
  return std::filesystem::exists(FileName, ec);
}

template <class T>
bool WriteIndexedValues(const std::vector<T>& Values, const std::string& FileName) {
  TStringList lines;
  lines.Reserve(static_cast<int32_t>(Values.size()));
  // The first value 2.5 gives the line "00000001 2.5000".
  for (std::size_t i = 0; i < Values.size(); ++i)
    lines.Add(fmt::format("{:08d} {:.4f}", i + 1, static_cast<double>(Values[i])));
  return SaveLines(lines, FileName);
}

}  // namespace

int32_t Order(double x) {
  // Written as a negated comparison so that NaN is caught too.
  if (!(x > 0) || !std::isfinite(x)) return 0;
  const int32_t floorLog = static_cast<int32_t>(std::floor(std::log10(x)));
  // 250 has the floor 2 and gives 3; 0.05 has the floor -2 and gives -3.
  return x >= 1 ? floorLog + 1 : floorLog - 1;
}

// std::popcount takes unsigned types only; -1 becomes 32 one bits.
int32_t CountBits(int32_t n) { return std::popcount(static_cast<uint32_t>(n)); }

void SortIntArray(PArrayOfInt& Values, int32_t Low, int32_t High) {
  CheckedQuickSort(Values, Low, High, "SortIntArray");
}

void SortExtArray(TArrayOfExt& Values, int32_t Low, int32_t High) {
  CheckedQuickSort(Values, Low, High, "SortExtArray");
}

T2dArrayOfExtended TransposeMatrixOfExtended(const T2dArrayOfExtended& M) {
  if (M.empty()) throw EZovaError("cannot transpose empty matrix");
  if (M[0].empty()) throw EZovaError("cannot transpose single dimensional matrix");
  const std::size_t cols = M[0].size();
  for (const auto& row : M)
    if (row.size() != cols) throw EZovaError("cannot transpose staggered matrix");
  // Two rows of three values become three rows of two. The length check above must come first,
  // since the copy indexes every row up to cols.
  T2dArrayOfExtended result(cols, TArrayOfExt(M.size()));
  for (std::size_t i = 0; i < M.size(); ++i)
    for (std::size_t j = 0; j < cols; ++j) result[j][i] = M[i][j];
  return result;
}

TDivTimesArray ConcatenateDivTimeArrays(const TDivTimesArray& A, const TDivTimesArray& B) {
  TDivTimesArray result;
  result.reserve(A.size() + B.size());
  result.insert(result.end(), A.begin(), A.end());
  result.insert(result.end(), B.begin(), B.end());
  return result;
}

void FindMinAndMaxTimes(const TDivTimesArray& Times, long double& Min, long double& Max) {
  if (Times.empty()) return;
  // Starting from the first entry discards what the caller had in Min and Max, so results do not
  // accumulate over several calls.
  Min = Max = Times[0];
  for (long double t : Times) {
    if (t < Min) Min = t;
    if (t > Max) Max = t;
  }
}

void CalcCRC32(const void* Data, std::size_t Count, uint32_t& Crc) {
  // zlib returns its initial value for a null buffer, which would lose the running Crc; an empty
  // block must leave it as it is.
  if (Count == 0) return;
  // zlib inverts on the way in and out; this step leaves both to the caller.
  Crc = ~static_cast<uint32_t>(crc32_z(~Crc & 0xFFFFFFFFul, static_cast<const Bytef*>(Data), Count));
}

double DistanceFormula(const TPoint& P1, const TPoint& P2) {
  // Widened before subtracting, so points far apart on opposite sides of zero do not overflow 32
  // bits.
  const int64_t dx = int64_t(P2.X) - P1.X;
  const int64_t dy = int64_t(P2.Y) - P1.Y;
  return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

bool SortAndDumpBootTableToFile(const PArrayOfInt& Table, int32_t Last, const std::string& FileName) {
  // The size is cast to signed so that a negative Last compares as negative; it passes, and the
  // file gets no entries.
  if (Last >= static_cast<int32_t>(Table.size()))
    throw EZovaError(fmt::format("Application Error: SortAndDumpBootTableToFile of entries 0 .. {} of a table of {}",
                                 Last, Table.size()));
  TLongintList values;
  for (int32_t i = 0; i <= Last; ++i) values.Add(Table[i]);
  values.SortAscending();
  TStringList lines;
  for (int32_t i = 0; i < values.Count(); ++i) lines.Add(std::to_string(values[i]));
  return SaveLines(lines, FileName);
}

bool ArrayToFile(const ArrayOfDouble& Values, const std::string& FileName) {
  return WriteIndexedValues(Values, FileName);
}

bool ArrayToFile(const TArrayOfExt& Values, const std::string& FileName) {
  return WriteIndexedValues(Values, FileName);
}

std::string DebugIntArrayString(const PArrayOfLongint& Values, int32_t n) {
  std::string result;
  // A negative n is raised to 0 before the cast, which would otherwise turn it into a huge count;
  // a large n stops at the end of the array. The values 3 7 9 with n = 2 give "3_7_".
  const std::size_t last = std::min(Values.size(), static_cast<std::size_t>(std::max(n, 0)));
  for (std::size_t i = 0; i < last; ++i) {
    result += std::to_string(Values[i]);
    result += '_';
  }
  return result;
}

}  // namespace zova
