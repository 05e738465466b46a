#pragma once
// Small stateless routines on numbers and arrays: the decimal order of a
// value, bit counts, in-place quicksorts, matrix transposition, arrays of node
// times, the CRC-32 step, the distance of two screen points and text dumps of
// arrays for tracing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/zova_consts.h"

namespace zova {

// The nearest integer, halves to even (the default rounding mode).
inline int64_t RoundEven(double Value) { return static_cast<int64_t>(std::nearbyint(Value)); }

// floor(log10 x) + 1 for x >= 1, floor(log10 x) - 1 for x < 1, so no value
// has order 0 or -1; 0 for a value that is not positive and finite.
int32_t Order(double x);
// The number of one bits in the 32-bit pattern of n.
int32_t CountBits(int32_t n);

// Quicksort of the entries Low .. High (inclusive) ascending in place; the
// pivot is the middle entry; not stable. The bounds must lie in the array.
void SortIntArray(PArrayOfInt& Values, int32_t Low, int32_t High);
void SortExtArray(TArrayOfExt& Values, int32_t Low, int32_t High);

// The transpose of a matrix of r rows of c values. Raises EZovaError "cannot
// transpose empty matrix", "cannot transpose single dimensional matrix" (first
// row empty) or "cannot transpose staggered matrix" (rows of unequal length).
T2dArrayOfExtended TransposeMatrixOfExtended(const T2dArrayOfExtended& M);

// A's values followed by B's.
TDivTimesArray ConcatenateDivTimeArrays(const TDivTimesArray& A, const TDivTimesArray& B);
// The smallest and largest value; an empty array leaves both untouched.
void FindMinAndMaxTimes(const TDivTimesArray& Times, long double& Min, long double& Max);

// One CRC-32 step over Count bytes: the caller starts Crc at FFFFFFFF and
// inverts the final value, which gives the standard CRC-32 (zlib's).
void CalcCRC32(const void* Data, std::size_t Count, uint32_t& Crc);

// The Euclidean distance of two integer points (squares summed in 64 bits).
double DistanceFormula(const TPoint& P1, const TPoint& P2);

// Entries 0 .. Last of Table, sorted ascending, one per line to a new file
// (Table is not changed). Returns whether the file exists afterwards; raises
// EFileError when it cannot be written.
bool SortAndDumpBootTableToFile(const PArrayOfInt& Table, int32_t Last, const std::string& FileName);
// One "%8.8d %.4f" line per value (its position from 1, the value).
bool ArrayToFile(const ArrayOfDouble& Values, const std::string& FileName);
bool ArrayToFile(const TArrayOfExt& Values, const std::string& FileName);
// The first n values, each followed by "_"; empty for n <= 0.
std::string DebugIntArrayString(const PArrayOfLongint& Values, int32_t n);

}  // namespace zova
