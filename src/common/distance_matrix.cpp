/*
 * Allocates, moves, copies and edits tables of taxon-by-taxon values held in one contiguous block,
 * square or lower-triangular. The class owns the block and its layout flags, and the free
 * functions reach cells through its unchecked row access. Routines that take a count n may work on
 * just the first n taxa of a larger matrix. Where such a routine calls the check helpers, it does
 * so before touching a cell, so misuse raises an error while the data is still unchanged.
 */
#include "common/distance_matrix.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <utility>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"

namespace zova {

namespace {

// Misuse by a caller (too many taxa asked for, the wrong layout): a
// programming error, so it is raised at once rather than reading past a row.
[[noreturn]] void RaiseMisuse(const std::string& Msg) { throw EZovaError("Application Error: " + Msg); }

void CheckTaxa(const TDistanceMatrix& D, int32_t n, const char* Routine) {
  if (!D.Assigned()) RaiseMisuse(fmt::format("{} was given no distance matrix", Routine));
  if (n < 0 || n > D.NoOfTaxa())
    RaiseMisuse(fmt::format("{} asked for {} taxa of a distance matrix of {}", Routine, n, D.NoOfTaxa()));
}

void CheckTaxon(int32_t Taxon, int32_t n, const char* Routine) {
  if (Taxon < 0 || Taxon >= n) RaiseMisuse(fmt::format("{}: taxon index {} is outside 0 .. {}", Routine, Taxon, n - 1));
}

}  // namespace

TDistanceMatrix::TDistanceMatrix(int32_t NoOfTaxa, bool Square) {
  if (NoOfTaxa < 0)
    RaiseErrorMessage(HC_Unexpected_Error, fmt::format("Invalid number of taxa for a distance matrix: {}", NoOfTaxa));
  const std::size_t n = static_cast<std::size_t>(NoOfTaxa);
  // For 4 taxa this gives 16 cells when square and 1 + 2 + 3 + 4 = 10 when triangular, which
  // matches the row offsets computed in RowOffset.
  const std::size_t cells = Square ? n * n : n * (n + 1) / 2;
  try {
    FData.assign(cells, 0.0);
  } catch (const std::bad_alloc&) {
    RaiseErrorMessage(HC_Unexpected_Error,
                      fmt::format("Out of memory allocating a distance matrix of {} taxa", NoOfTaxa));
  } catch (const std::length_error&) {
    RaiseErrorMessage(HC_Unexpected_Error,
                      fmt::format("Out of memory allocating a distance matrix of {} taxa", NoOfTaxa));
  }
  FNoOfTaxa = NoOfTaxa;
  FSquare = Square;
  FAssigned = true;
}

// The exchanged values are those of a default-constructed matrix, so the source ends as "no
// matrix" and can be assigned to again.
TDistanceMatrix::TDistanceMatrix(TDistanceMatrix&& Other) noexcept
    : FData(std::move(Other.FData)),
      FNoOfTaxa(std::exchange(Other.FNoOfTaxa, 0)),
      FSquare(std::exchange(Other.FSquare, true)),
      FAssigned(std::exchange(Other.FAssigned, false)) {
  Other.FData.clear();
}

TDistanceMatrix& TDistanceMatrix::operator=(TDistanceMatrix&& Other) noexcept {
  // Without this test, assigning a matrix to itself would clear its own cells.
  if (this != &Other) {
    FData = std::move(Other.FData);
    Other.FData.clear();
    FNoOfTaxa = std::exchange(Other.FNoOfTaxa, 0);
    FSquare = std::exchange(Other.FSquare, true);
    FAssigned = std::exchange(Other.FAssigned, false);
  }
  return *this;
}

TDistanceMatrix TDistanceMatrix::Clone() const {
  TDistanceMatrix copy;
  // Cloning "no matrix" gives "no matrix", whereas a matrix of 0 taxa yields an allocated copy.
  if (!FAssigned) return copy;
  copy = TDistanceMatrix(FNoOfTaxa, FSquare);
  std::copy(FData.begin(), FData.end(), copy.FData.begin());
  return copy;
}

void TDistanceMatrix::Free() {
  // Swapping with an empty temporary gives the memory back; clear() alone would keep the capacity.
  std::vector<double>().swap(FData);
  FNoOfTaxa = 0;
  FSquare = true;
  FAssigned = false;
}

void TDistanceMatrix::Fill(double Value) { std::fill(FData.begin(), FData.end(), Value); }

PDistanceMatrix NewDistMatrix(int32_t n, bool Square) { return TDistanceMatrix(n, Square); }

void FreeDistMatrix(PDistanceMatrix& D, int32_t /*n*/) { D.Free(); }

PDistanceMatrix CreateDistanceMatrix(int32_t n) { return TDistanceMatrix(n, true); }

void DestroyDistanceMatrix(PDistanceMatrix& D, int32_t /*n*/) { D.Free(); }

void CopyDistMatrix(int32_t n, PDistanceMatrix& Dest, const PDistanceMatrix& Src, bool Full) {
  CheckTaxa(Dest, n, "CopyDistMatrix");
  CheckTaxa(Src, n, "CopyDistMatrix");
  if (Full) {
    if (Dest.IsSquare() != Src.IsSquare()) RaiseMisuse("CopyDistMatrix of every cell needs matrices of one layout");
    // Copying goes row by row because a matrix of more than n taxa has rows, or row offsets, that
    // extend past the copied part.
    for (int32_t i = 0; i < n; ++i) {
      const int32_t len = Src.IsSquare() ? n : i + 1;
      std::copy_n(Src[i], len, Dest[i]);
    }
    return;
  }
  // Row i has its i cells left of the diagonal at columns 0 .. i - 1 in both layouts, so no layout
  // check is needed. Row 0 has none.
  for (int32_t i = 1; i < n; ++i) std::copy_n(Src[i], i, Dest[i]);
}

void CopyDistanceMatrix(const PDistanceMatrix& Src, PDistanceMatrix& Dest, int32_t n) {
  CheckTaxa(Dest, n, "CopyDistanceMatrix");
  CheckTaxa(Src, n, "CopyDistanceMatrix");
  if (!Src.IsSquare() || !Dest.IsSquare()) RaiseMisuse("CopyDistanceMatrix needs square matrices");
  for (int32_t i = 0; i < n; ++i) std::copy_n(Src[i], n, Dest[i]);
}

PArrayOfDouble NewDistArray(int32_t n) {
  if (n < 0) RaiseErrorMessage(HC_Unexpected_Error, fmt::format("Invalid length of a distance array: {}", n));
  try {
    return PArrayOfDouble(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    RaiseErrorMessage(HC_Unexpected_Error, fmt::format("Out of memory allocating a distance array of {} values", n));
  }
}

// Each value shared with a third taxon lives at [larger][smaller], so the position of that taxon
// relative to lo and hi decides which cells trade places. With n = 5, A = 1 and B = 3, the loops
// swap [3][0] with [1][0], [3][2] with [2][1], and [4][3] with [4][1]; [3][1] is not touched.
void SwapDistEntries(PDistanceMatrix& D, int32_t n, int32_t A, int32_t B) {
  CheckTaxa(D, n, "SwapDistEntries");
  CheckTaxon(A, n, "SwapDistEntries");
  CheckTaxon(B, n, "SwapDistEntries");
  if (A == B) return;
  const int32_t lo = std::min(A, B);
  const int32_t hi = std::max(A, B);
  for (int32_t i = 0; i < lo; ++i) std::swap(D[hi][i], D[lo][i]);
  for (int32_t j = lo + 1; j < hi; ++j) std::swap(D[hi][j], D[j][lo]);
  for (int32_t k = hi + 1; k < n; ++k) std::swap(D[k][hi], D[k][lo]);
}

void SwapRectDistEntries(PDistanceMatrix& D, int32_t n, int32_t A, int32_t B) {
  CheckTaxa(D, n, "SwapRectDistEntries");
  if (!D.IsSquare()) RaiseMisuse("SwapRectDistEntries needs a square matrix");
  CheckTaxon(A, n, "SwapRectDistEntries");
  CheckTaxon(B, n, "SwapRectDistEntries");
  if (A == B) return;
  const int32_t lo = std::min(A, B);
  const int32_t hi = std::max(A, B);
  // Each loop makes the lower-triangle swap and then its mirror image, which keeps a symmetric
  // matrix symmetric.
  for (int32_t i = 0; i < lo; ++i) {
    std::swap(D[hi][i], D[lo][i]);
    std::swap(D[i][hi], D[i][lo]);
  }
  for (int32_t j = lo + 1; j < hi; ++j) {
    std::swap(D[hi][j], D[j][lo]);
    std::swap(D[j][hi], D[lo][j]);
  }
  for (int32_t k = hi + 1; k < n; ++k) {
    std::swap(D[k][hi], D[k][lo]);
    std::swap(D[hi][k], D[lo][k]);
  }
}

void ConvertVarToStdErrMat(PDistanceMatrix& D, int32_t n, bool Square) {
  CheckTaxa(D, n, "ConvertVarToStdErrMat");
  if (Square && !D.IsSquare()) RaiseMisuse("ConvertVarToStdErrMat over every cell needs a square matrix");
  for (int32_t i = 0; i < n; ++i) {
    double* row = D[i];
    const int32_t last = Square ? n : i + 1;
    for (int32_t j = 0; j < last; ++j) {
      // The diagonal is tested first so that it becomes -1.0 whatever it held; a NaN elsewhere
      // fails the comparison and stays.
      if (j == i)
        row[j] = -1.0;
      else if (row[j] > 0)
        row[j] = std::sqrt(row[j]);
    }
  }
}

void ConvertVarToStdErrArray(std::vector<double>& Values, int32_t n) {
  // A negative n counts as 0, and an n beyond the end of the vector stops at its last value.
  const std::size_t last = std::min(Values.size(), static_cast<std::size_t>(std::max(n, 0)));
  for (std::size_t i = 0; i < last; ++i)
    if (Values[i] > 0) Values[i] = std::sqrt(Values[i]);
}

bool UserVarMatrixToFile(const PDistanceMatrix& D, const std::string& FileName, int32_t n) {
  CheckTaxa(D, n, "UserVarMatrixToFile");
  TStringList lines;
  // The product is formed in 64 bits because n * (n - 1) exceeds int32_t from 46342 taxa on; the
  // result is then capped to fit the parameter.
  if (n > 1) lines.Reserve(static_cast<int32_t>(std::min<int64_t>(int64_t(n) * (n - 1) / 2, INT32_MAX)));
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      const double v = D[i][j];
      // A variance of 0.04 is written as 0.200000, while the missing marker, being negative, comes
      // out as 0.000000.
      lines.Add(fmt::format("{:.6f}", v > 0 ? std::sqrt(v) : 0.0));
    }
  lines.SaveToFile(FileName);
  // With an error code passed in, a failed query returns false instead of throwing.
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

PDistanceMatrix AugmentDistanceMatrix(const PDistanceMatrix& Matrix, const std::vector<double>& NewDists) {
  const int32_t n = static_cast<int32_t>(NewDists.size());
  PDistanceMatrix Result(n + 1, true);
  for (int32_t i = 0; i < n; ++i) {
    // Old taxon i becomes taxon i + 1, and its new distance goes to both mirror cells. Cell [0][0]
    // keeps the 0 from allocation.
    Result[i + 1][0] = Result[0][i + 1] = NewDists[static_cast<size_t>(i)];
    for (int32_t j = 0; j < n; ++j) Result[i + 1][j + 1] = Matrix[i][j];
  }
  return Result;
}

// Going through the scientific format and back fixes the significant digits before the decimals
// are applied: 1234.5 becomes 1.23e+03 and prints as [1230.000], while 0.00012345 prints as
// [0.000].
std::vector<std::string> DistanceMatrixToStrings(const PDistanceMatrix& Matrix, int32_t n) {
  std::vector<std::string> Lines;
  for (int32_t i = 0; i < n; ++i) {
    std::string Line;
    // Rounded to three significant digits, then written with three decimals.
    for (int32_t j = 0; j < n; ++j)
      Line += fmt::format("[{:.3f}]", std::strtod(fmt::format("{:.2e}", Matrix[i][j]).c_str(), nullptr));
    Lines.push_back(Line + "=");
  }
  return Lines;
}

}  // namespace zova
