#pragma once
// Taxon-by-taxon tables of doubles: pairwise distances, their variances,
// patristic distances. One contiguous block with row access, in one of two
// layouts:
//   square           row i holds n cells; [i][j] is the value of taxa i and j;
//   lower-triangular row i holds i + 1 cells (columns 0 .. i); the value of
//                    taxa i and j lives only in [larger][smaller].
// D[i][j] indexes rows directly, without bounds checks, for the inner loops of
// the distance computations. Every allocated cell starts at 0.
//
// A TDistanceMatrix owns its storage and is move-only (an accidental copy of a
// matrix over thousands of taxa would be costly); a default-constructed one is
// "no matrix". Handing a matrix to another object is a std::move.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

// Marks a distance that is missing or could not be computed. Producers store
// exactly this value; consumers treat every value not greater than it as
// missing (a NaN is not missing).
inline constexpr double InvalidDistValue = -214748364.0;
inline constexpr bool IsInvalidDist(double Value) { return Value <= InvalidDistValue; }

class TDistanceMatrix {
 public:
  TDistanceMatrix() = default;
  // Raises through RaiseErrorMessage (code 4523) when NoOfTaxa is negative or
  // the storage cannot be allocated.
  TDistanceMatrix(int32_t NoOfTaxa, bool Square);

  TDistanceMatrix(TDistanceMatrix&& Other) noexcept;
  TDistanceMatrix& operator=(TDistanceMatrix&& Other) noexcept;
  TDistanceMatrix(const TDistanceMatrix&) = delete;
  TDistanceMatrix& operator=(const TDistanceMatrix&) = delete;
  // A deep copy, in the same layout.
  TDistanceMatrix Clone() const;

  // Whether a matrix is allocated (a matrix of 0 taxa counts as allocated).
  bool Assigned() const { return FAssigned; }
  explicit operator bool() const { return FAssigned; }
  // Releases the storage; the matrix becomes "no matrix".
  void Free();

  int32_t NoOfTaxa() const { return FNoOfTaxa; }
  bool IsSquare() const { return FSquare; }
  // Number of cells in row Row: n for a square matrix, Row + 1 otherwise.
  int32_t RowLength(int32_t Row) const { return FSquare ? FNoOfTaxa : Row + 1; }

  // Unchecked row access: D[i][j].
  double* operator[](int32_t Row) { return FData.data() + RowOffset(Row); }
  const double* operator[](int32_t Row) const { return FData.data() + RowOffset(Row); }
  std::span<double> Row(int32_t Row) { return {(*this)[Row], static_cast<std::size_t>(RowLength(Row))}; }
  std::span<const double> Row(int32_t Row) const { return {(*this)[Row], static_cast<std::size_t>(RowLength(Row))}; }
  // The value of taxa I and J whatever the layout (a lower-triangular matrix is
  // read at [larger][smaller]). Unchecked.
  double Value(int32_t I, int32_t J) const { return (FSquare || I >= J) ? (*this)[I][J] : (*this)[J][I]; }

  // The whole block, row after row.
  std::span<double> Cells() { return FData; }
  std::span<const double> Cells() const { return FData; }
  void Fill(double Value);

 private:
  std::size_t RowOffset(int32_t Row) const {
    const std::size_t r = static_cast<std::size_t>(Row);
    return FSquare ? r * static_cast<std::size_t>(FNoOfTaxa) : r * (r + 1) / 2;
  }

  std::vector<double> FData;
  int32_t FNoOfTaxa = 0;
  bool FSquare = true;
  bool FAssigned = false;
};

using PDistanceMatrix = TDistanceMatrix;

// A matrix of n taxa, square or lower-triangular, every cell 0. An allocation
// failure is raised through RaiseErrorMessage with code 4523.
PDistanceMatrix NewDistMatrix(int32_t n, bool Square);
// Frees D (nothing when it holds no matrix).
void FreeDistMatrix(PDistanceMatrix& D, int32_t n);
// A square matrix of n taxa, every cell 0.
PDistanceMatrix CreateDistanceMatrix(int32_t n);
void DestroyDistanceMatrix(PDistanceMatrix& D, int32_t n);

// Copies the first n taxa of Src into Dest (both allocated). With Full every
// cell (the layouts must agree); otherwise only the cells below the diagonal,
// leaving Dest's diagonal as it was (any mix of layouts).
void CopyDistMatrix(int32_t n, PDistanceMatrix& Dest, const PDistanceMatrix& Src, bool Full);
// Every cell of the first n taxa of a square Src into a square Dest. The
// source comes first here, second in CopyDistMatrix.
void CopyDistanceMatrix(const PDistanceMatrix& Src, PDistanceMatrix& Dest, int32_t n);

// n doubles, all 0.
PArrayOfDouble NewDistArray(int32_t n);

// Renumbers taxa A and B of a lower-triangular matrix in place; the value of
// A and B itself and the two diagonal cells stay.
void SwapDistEntries(PDistanceMatrix& D, int32_t n, int32_t A, int32_t B);
// The same for a square symmetric matrix, moving the upper triangle with the
// lower one.
void SwapRectDistEntries(PDistanceMatrix& D, int32_t n, int32_t A, int32_t B);

// Variances to standard errors in place: every diagonal cell becomes -1.0,
// every other visited cell above 0 its square root; values of 0 or less (the
// missing marker included) stay. Square false visits only the lower triangle.
void ConvertVarToStdErrMat(PDistanceMatrix& D, int32_t n, bool Square);
// Each of the first n values above 0 becomes its square root.
void ConvertVarToStdErrArray(std::vector<double>& Values, int32_t n);

// Writes the standard errors of a lower-triangular variance matrix to a new
// text file, one "%.6f" line per cell [row][col], rows 1 .. n - 1, columns
// 0 .. row - 1 (0 for a value not above 0). Returns whether the file exists
// afterwards; raises EFileError when it cannot be written.
bool UserVarMatrixToFile(const PDistanceMatrix& D, const std::string& FileName, int32_t n);

// A new square matrix of n + 1 taxa (n = NewDists.size()) with the new taxon
// first: cell [0][0] 0, row and column 0 the new distances, the rest Matrix
// (a square matrix of at least n taxa; it stays as it is).
PDistanceMatrix AugmentDistanceMatrix(const PDistanceMatrix& Matrix, const std::vector<double>& NewDists);
// One line per row of the first n taxa of a square matrix: "[value]" per
// column (rounded to 3 significant digits, written with 3 decimals) and "="
// at the end.
std::vector<std::string> DistanceMatrixToStrings(const PDistanceMatrix& Matrix, int32_t n);

}  // namespace zova
