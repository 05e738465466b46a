#pragma once
// Square matrices of extended values and the few dense routines the
// substitution models need: copies and products, the inverse, the symmetric
// (Jacobi) and general eigen decompositions, and TEigenSystem, which holds the
// spectral decomposition Q = U diag(lambda) U^-1 of a rate matrix and turns it
// into transition probabilities P(t) = U diag(exp(lambda t)) U^-1 in double for
// the likelihood kernels.
//
// Indexing: element (i, j) is row i, column j, 0-based. Apart from creation,
// every routine takes an inclusive index range first..last and touches only
// those rows and columns; a range outside a matrix raises EZovaError. Vectors
// of eigenvalues and diagonal factors need at least last + 1 entries.
//
// Failures are results, as the callers decide what they mean: InvMat gives -1
// for a singular matrix, Jacobi -2 when its rotation limit is reached,
// EigenVect a negative value when the QR iteration does not converge.
// TEigenSystem turns each of them into an EZovaError naming the problem, so
// that a model never computes with a decomposition that failed.
//
// No state of its own: every routine is re-entrant and may run on several
// threads at once on different matrices.

#include <cstdint>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

// A square matrix of long double in one contiguous block with row access:
// M[i][j]. Value type; every element is 0 after construction.
class TMatrixOfExtended {
 public:
  TMatrixOfExtended() = default;
  explicit TMatrixOfExtended(int32_t n) { Resize(n); }

  // n x n zeros; n <= 0 gives the empty matrix.
  void Resize(int32_t n);
  int32_t Order() const { return FN; }
  bool Assigned() const { return FN > 0; }

  long double* operator[](int32_t Row) { return FData.data() + static_cast<size_t>(Row) * static_cast<size_t>(FN); }
  const long double* operator[](int32_t Row) const {
    return FData.data() + static_cast<size_t>(Row) * static_cast<size_t>(FN);
  }
  long double* Data() { return FData.data(); }
  const long double* Data() const { return FData.data(); }

 private:
  std::vector<long double> FData;
  int32_t FN = 0;
};
using PMatrixOfExtended = TMatrixOfExtended;

// A complex eigenvalue: real part, then imaginary part.
struct TComplex {
  long double Re = 0.0L;
  long double Im = 0.0L;
};
using TArrayOfComplex = std::vector<TComplex>;
using PArrayOfComplex = TArrayOfComplex;

// M := n x n zeros. DestroyMatrix empties M (nothing for an empty M); n is
// accepted for the callers' symmetry with CreateMatrix.
void CreateMatrix(PMatrixOfExtended& M, int32_t n);
void DestroyMatrix(PMatrixOfExtended& M, int32_t n);

// Dest[i][j] := Source[i][j] over first..last.
void CopyMatrix(PMatrixOfExtended& Dest, const PMatrixOfExtended& Source, int32_t first, int32_t last);
// C := A B, each element summed over k = first..last in order. C must be a
// third matrix (EZovaError otherwise).
void MultiplyMatrix(const PMatrixOfExtended& A, const PMatrixOfExtended& B, PMatrixOfExtended& C, int32_t first,
                    int32_t last);
// C := diag(D) B, that is C[i][j] = D[i] B[i][j]; C may be B.
void MultiplyDiagMatrix(const PArrayOfExtended& D, const PMatrixOfExtended& B, PMatrixOfExtended& C, int32_t first,
                        int32_t last);
// C := A diag(D), that is C[i][j] = D[j] A[i][j]; C may be A.
void MultiplyMatrixDiag(const PMatrixOfExtended& A, const PArrayOfExtended& D, PMatrixOfExtended& C, int32_t first,
                        int32_t last);

// The pivot below which InvMat counts a matrix as singular.
inline constexpr long double InvMatSingularPivot = 1.42108e-14L;

// B := A^-1 by Gauss-Jordan elimination with full pivoting (the first
// largest element in row-major order of the remaining block; A may be B).
// 0 on success; -1 when a pivot falls below InvMatSingularPivot, and B then
// holds no inverse.
int32_t InvMat(const PMatrixOfExtended& A, int32_t first, int32_t last, PMatrixOfExtended& B);

// Eigenvalues D and orthonormal eigenvectors V (columns) of the symmetric
// matrix A by Jacobi rotations on the largest off-diagonal element; only the
// diagonal and upper triangle are read, and A is destroyed. Values come
// sorted largest first (equal values keep their order), and each eigenvector
// has a non-negative first component. 0 on success; -2 when more than
// MaxRotations rotations would be needed (D and V then hold the current
// approximation, sorted and signed alike). Converged when
// |1 - (squared Frobenius norm) / (sum of squared diagonal)| < Tolerance, so
// eigenvalues are accurate to about Tolerance but eigenvectors only to about
// sqrt(Tolerance) (1e-13 gives vectors good to some 1e-7); TEigenSystem's
// DecomposeReversible reaches rounding level.
int32_t Jacobi(PMatrixOfExtended& A, int32_t first, int32_t last, int32_t MaxRotations, PMatrixOfExtended& V,
               PArrayOfExtended& D, long double Tolerance);

// Eigenvalues W and eigenvectors V (columns) of a general real matrix (real
// Schur form by shifted QR). Eigenvalues come in the order of the Schur
// diagonal, unsorted; a complex pair comes with its positive imaginary part
// first, and its columns j and j + 1 of V hold the real and imaginary part
// of the eigenvector of W[j]. Eigenvectors are not normalised to any
// particular length. A is not changed. 0 on success; a negative value when
// the QR iteration does not converge, and W and V are then not usable.
int32_t EigenVect(const PMatrixOfExtended& A, int32_t first, int32_t last, PArrayOfComplex& W, PMatrixOfExtended& V);

// The spectral decomposition of an n x n rate matrix with real eigenvalues,
// kept in long double, with double copies for the transition kernel.
// Decompose and DecomposeReversible raise EZovaError (and leave the system
// as it was) when the eigen decomposition fails, when an eigenvalue is
// complex beyond rounding, or when the eigenvector matrix is singular.
class TEigenSystem {
 public:
  // Any rate matrix with real eigenvalues (EigenVect, then InvMat).
  void Decompose(const PMatrixOfExtended& Q);
  // A reversible rate matrix with equilibrium frequencies Pi (all above 0):
  // the symmetric form diag(Pi)^1/2 Q diag(Pi)^-1/2 is decomposed, so U^-1
  // needs no inversion.
  void DecomposeReversible(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi);

  int32_t Order() const { return FN; }
  const PArrayOfExtended& Values() const { return FValues; }
  const PMatrixOfExtended& Vectors() const { return FVectors; }        // U, eigenvectors in columns
  const PMatrixOfExtended& InvVectors() const { return FInvVectors; }  // U^-1

  // P(t) = U diag(exp(lambda t)) U^-1 as n x n row-major doubles: row = state
  // at the start. Work holds at least n * n + n doubles. No allocation; the
  // result is the raw product (rounding may leave entries of about -1e-17).
  void TransitionMatrix(double t, double* Work, double* P) const;
  // P(t_k) for k = 0 .. Count - 1, one n x n block after another, through the
  // best transition kernel: entries off the diagonal below Floor become 0
  // and each diagonal entry is 1 minus the rest of its row. At most 20
  // states.
  void TransitionMatrices(const double* t, int32_t Count, double Floor, double* P) const;

 private:
  void StoreDoubles();

  int32_t FN = 0;
  PArrayOfExtended FValues;
  PMatrixOfExtended FVectors;
  PMatrixOfExtended FInvVectors;
  std::vector<double> FValuesD, FVectorsD, FInvVectorsD;
};

// The transition kernel of TEigenSystem over flat arrays: P = U diag(exp(L t))
// U^-1 with U, UInv n x n row-major; Work holds n * n + n doubles.
void EigenTransitionMatrix(int32_t n, const double* U, const double* L, const double* UInv, double t, double* Work,
                           double* P);

}  // namespace zova
