/*
 * Provides dense long double matrix routines that work on an inclusive index block first..last,
 * and builds on them the eigen form of a rate matrix, from which transition matrices are computed.
 * The decomposition follows one of two routes: a general one that solves for eigenvectors and
 * inverts them, or one for reversible matrices that solves a symmetric problem and gets the
 * inverse without inverting. Both end by storing double copies of the values, vectors and inverse
 * vectors. The transition matrix methods read those copies, so a decomposition has to come first.
 * Bad ranges and unusable rate matrices throw, while the numerical routines report failure through
 * a negative return code.
 */
#include "likelihood/matrix_functions.h"

#include <fmt/format.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/errors.h"
#include "likelihood/transition_kernels.h"

namespace zova {

namespace {

using TEigenMatrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;

// Both ends are inclusive, so an order of 4 allows last up to 3, and an empty range is refused.
void CheckRange(const PMatrixOfExtended& M, int32_t first, int32_t last, const char* Routine) {
  if (first < 0 || last < first || last >= M.Order())
    throw EZovaError(
        fmt::format("Developer error: {} over rows {}..{} of a matrix of order {}", Routine, first, last, M.Order()));
}

// Vectors are indexed by the same absolute positions as the matrix, so the size must reach last +
// 1 even when first is above 0.
void CheckVector(size_t Size, int32_t last, const char* Routine) {
  if (Size < static_cast<size_t>(last) + 1)
    throw EZovaError(fmt::format("Developer error: {} needs {} vector entries, {} given", Routine, last + 1, Size));
}

void SwapRows(PMatrixOfExtended& M, int32_t a, int32_t b, int32_t first, int32_t last) {
  if (a == b) return;
  for (int32_t k = first; k <= last; ++k) std::swap(M[a][k], M[b][k]);
}

void SwapColumns(PMatrixOfExtended& M, int32_t a, int32_t b, int32_t first, int32_t last) {
  if (a == b) return;
  for (int32_t k = first; k <= last; ++k) std::swap(M[k][a], M[k][b]);
}

// The plane rotation of the Jacobi method applied to a pair of elements.
inline void Rotate(long double& x, long double& y, long double c, long double s) {
  // Both old values are kept, because y needs x as it was before the rotation.
  const long double X = x, Y = y;
  x = c * X + s * Y;
  y = c * Y - s * X;
}

}  // namespace

// Contents are not preserved: even a call with the same order resets every element to zero. A
// negative order gives an empty matrix.
void TMatrixOfExtended::Resize(int32_t n) {
  FN = n > 0 ? n : 0;
  FData.assign(static_cast<size_t>(FN) * static_cast<size_t>(FN), 0.0L);
}

void CreateMatrix(PMatrixOfExtended& M, int32_t n) { M.Resize(n); }

void DestroyMatrix(PMatrixOfExtended& M, int32_t /*n*/) { M.Resize(0); }

// Dest must already have a sufficient order; elements outside the block keep their values.
void CopyMatrix(PMatrixOfExtended& Dest, const PMatrixOfExtended& Source, int32_t first, int32_t last) {
  CheckRange(Dest, first, last, "CopyMatrix");
  CheckRange(Source, first, last, "CopyMatrix");
  for (int32_t i = first; i <= last; ++i)
    for (int32_t j = first; j <= last; ++j) Dest[i][j] = Source[i][j];
}

void MultiplyMatrix(const PMatrixOfExtended& A, const PMatrixOfExtended& B, PMatrixOfExtended& C, int32_t first,
                    int32_t last) {
  CheckRange(A, first, last, "MultiplyMatrix");
  CheckRange(B, first, last, "MultiplyMatrix");
  CheckRange(C, first, last, "MultiplyMatrix");
  // The product is written while the factors are still being read, so sharing storage would feed
  // finished sums into later ones.
  if (&C == &A || &C == &B) throw EZovaError("Developer error: MultiplyMatrix needs a third matrix for the product");
  for (int32_t i = first; i <= last; ++i)
    for (int32_t j = first; j <= last; ++j) {
      long double Sum = 0.0L;
      for (int32_t k = first; k <= last; ++k) Sum += A[i][k] * B[k][j];
      C[i][j] = Sum;
    }
}

// Scales row i of B by D[i]. Each element depends on its own position alone, so C may be B.
void MultiplyDiagMatrix(const PArrayOfExtended& D, const PMatrixOfExtended& B, PMatrixOfExtended& C, int32_t first,
                        int32_t last) {
  CheckRange(B, first, last, "MultiplyDiagMatrix");
  CheckRange(C, first, last, "MultiplyDiagMatrix");
  CheckVector(D.size(), last, "MultiplyDiagMatrix");
  for (int32_t i = first; i <= last; ++i)
    for (int32_t j = first; j <= last; ++j) C[i][j] = D[static_cast<size_t>(i)] * B[i][j];
}

// Scales column j of A by D[j], the counterpart of MultiplyDiagMatrix; here too the product may
// replace its source.
void MultiplyMatrixDiag(const PMatrixOfExtended& A, const PArrayOfExtended& D, PMatrixOfExtended& C, int32_t first,
                        int32_t last) {
  CheckRange(A, first, last, "MultiplyMatrixDiag");
  CheckRange(C, first, last, "MultiplyMatrixDiag");
  CheckVector(D.size(), last, "MultiplyMatrixDiag");
  for (int32_t i = first; i <= last; ++i)
    for (int32_t j = first; j <= last; ++j) C[i][j] = D[static_cast<size_t>(j)] * A[i][j];
}

// Gauss-Jordan elimination done in place in B, which may be A itself. Returns 0, or -1 when the
// remaining block has no usable pivot; B then holds a partly reduced matrix, not an inverse.
int32_t InvMat(const PMatrixOfExtended& A, int32_t first, int32_t last, PMatrixOfExtended& B) {
  CheckRange(A, first, last, "InvMat");
  CheckRange(B, first, last, "InvMat");
  if (&A != &B) CopyMatrix(B, A, first, last);
  const int32_t n = last - first + 1;
  std::vector<int32_t> PivotRow(static_cast<size_t>(n)), PivotCol(static_cast<size_t>(n));
  std::vector<long double> Buffer(static_cast<size_t>(last) + 1);
  // Counts the completed steps, so that after an early stop the swaps are undone just for the
  // pivots that were recorded.
  int32_t Done = 0;
  int32_t Result = 0;
  for (int32_t i = first; i <= last; ++i) {
    // Full pivoting over the remaining block; the first largest element wins.
    int32_t pr = i, pc = i;
    long double Big = std::fabs(B[i][i]);
    for (int32_t r = i; r <= last; ++r)
      for (int32_t c = i; c <= last; ++c)
        if (std::fabs(B[r][c]) > Big) {
          Big = std::fabs(B[r][c]);
          pr = r;
          pc = c;
        }
    // Written as a negation so that a NaN pivot also ends the elimination.
    if (!(Big >= InvMatSingularPivot)) {
      Result = -1;
      break;
    }
    PivotRow[static_cast<size_t>(i - first)] = pr;
    PivotCol[static_cast<size_t>(i - first)] = pc;
    // Whole rows and columns of the block are swapped, including the finished part, because that
    // part already holds pieces of the inverse.
    SwapRows(B, pr, i, first, last);
    SwapColumns(B, pc, i, first, last);
    const long double Pivot = B[i][i];
    // Column i is saved as the elimination factors and replaced by a unit column, so the inverse
    // grows in the space the matrix gives up. The pivot has to be read before this, and after the
    // division below its place holds 1 / Pivot.
    for (int32_t j = first; j <= last; ++j) {
      Buffer[static_cast<size_t>(j)] = (j == i) ? 0.0L : B[j][i];
      B[j][i] = (j == i) ? 1.0L : 0.0L;
    }
    for (int32_t k = first; k <= last; ++k) B[i][k] /= Pivot;
    for (int32_t j = first; j <= last; ++j) {
      if (j == i) continue;
      const long double f = Buffer[static_cast<size_t>(j)];
      if (f == 0.0L) continue;
      for (int32_t k = first; k <= last; ++k) B[j][k] -= f * B[i][k];
    }
    ++Done;
  }
  // The inverse of the permuted matrix back into the original order.
  for (int32_t k = first + Done - 1; k >= first; --k)
    SwapRows(B, PivotCol[static_cast<size_t>(k - first)], k, first, last);
  // Row swaps of the matrix are column swaps of its inverse, undone last to first. For rows (0, 2)
  // and (4, 0), the pivot 4 swaps the rows, elimination leaves diagonal 0.25 and 0.5, and swapping
  // the columns back gives (0, 0.25) and (0.5, 0).
  for (int32_t k = first + Done - 1; k >= first; --k)
    SwapColumns(B, PivotRow[static_cast<size_t>(k - first)], k, first, last);
  return Result;
}

// Diagonalises a symmetric matrix by repeatedly zeroing its largest off-diagonal element. Only the
// upper triangle and diagonal of A are read, and they are overwritten. The columns of V become the
// eigenvectors, matching D, which is sorted from the largest down.
int32_t Jacobi(PMatrixOfExtended& A, int32_t first, int32_t last, int32_t MaxRotations, PMatrixOfExtended& V,
               PArrayOfExtended& D, long double Tolerance) {
  CheckRange(A, first, last, "Jacobi");
  CheckRange(V, first, last, "Jacobi");
  CheckVector(D.size(), last, "Jacobi");
  for (int32_t i = first; i <= last; ++i)
    for (int32_t j = first; j <= last; ++j) V[i][j] = (i == j) ? 1.0L : 0.0L;
  long double Diag = 0.0L, Off = 0.0L;
  for (int32_t i = first; i <= last; ++i) {
    Diag += A[i][i] * A[i][i];
    for (int32_t j = i + 1; j <= last; ++j) Off += A[i][j] * A[i][j];
  }
  // Total stays fixed while Diag grows with every rotation, so their ratio approaches 1 as the
  // off-diagonal part vanishes. This spares a new sum over the matrix for the stopping test.
  const long double Total = Diag + 2.0L * Off;  // the rotations keep the Frobenius norm
  int32_t Result = 0;
  int32_t Rotations = 0;
  for (;;) {
    int32_t p = -1, q = -1;
    long double Big = 0.0L;
    for (int32_t i = first; i <= last; ++i)
      for (int32_t j = i + 1; j <= last; ++j)
        if (std::fabs(A[i][j]) > Big) {
          Big = std::fabs(A[i][j]);
          p = i;
          q = j;
        }
    if (p < 0) break;  // already diagonal
    const long double Apq = A[p][q];
    const long double Diff = A[p][p] - A[q][q];
    long double c, s;
    // Equal diagonal elements call for a turn of 45 degrees: diagonal 2, 2 with off-diagonal 1
    // becomes 3 and 1.
    if (Diff == 0.0L) {
      c = std::sqrt(0.5L);
      s = Apq >= 0.0L ? c : -c;
    } else {
      // t / r and |Diff| / r are the sine and cosine of twice the angle, and the half-angle
      // formula gives c, which is at least sqrt(0.5), so dividing by it is harmless. For diagonal
      // 4, 1 and off-diagonal 2, t is 4 and r is 5, hence c² = 0.8 and s² = 0.2, and the new
      // diagonal is 5 and 0.
      const long double t = Diff < 0.0L ? -2.0L * Apq : 2.0L * Apq;
      const long double r = std::hypot(t, Diff);
      c = std::sqrt((1.0L + std::fabs(Diff) / r) / 2.0L);
      s = t / (2.0L * c * r);
    }
    for (int32_t k = first; k <= last; ++k) Rotate(V[k][p], V[k][q], c, s);
    // Three loops, for k before p, between p and q, and after q, so that each pair is addressed by
    // its place in the upper triangle.
    for (int32_t k = first; k < p; ++k) Rotate(A[k][p], A[k][q], c, s);
    for (int32_t k = p + 1; k < q; ++k) Rotate(A[p][k], A[k][q], c, s);
    for (int32_t k = q + 1; k <= last; ++k) Rotate(A[p][k], A[q][k], c, s);
    // Zeroing the element moves its square, counted twice by symmetry, onto the diagonal.
    Diag += 2.0L * Apq * Apq;
    const long double App = A[p][p], Aqq = A[q][q];
    A[p][p] = c * c * App + s * s * Aqq + 2.0L * c * s * Apq;
    A[q][q] = s * s * App + c * c * Aqq - 2.0L * c * s * Apq;
    A[p][q] = 0.0L;
    // The limit is tested before convergence. On -2 the loop ends, but D and V are still filled
    // and sorted with the approximation reached so far.
    if (++Rotations > MaxRotations) {
      Result = -2;
      break;
    }
    if (std::fabs(1.0L - Total / Diag) < Tolerance) break;
  }
  for (int32_t i = first; i <= last; ++i) D[static_cast<size_t>(i)] = A[i][i];
  // Largest first; among equal values the earlier stays first.
  for (int32_t i = first; i < last; ++i) {
    int32_t m = i;
    for (int32_t j = i + 1; j <= last; ++j)
      if (D[static_cast<size_t>(j)] > D[static_cast<size_t>(m)]) m = j;
    std::swap(D[static_cast<size_t>(i)], D[static_cast<size_t>(m)]);
    // The vectors move with their values, so column i of V still belongs to D[i].
    SwapColumns(V, i, m, first, last);
  }
  // An eigenvector's sign is arbitrary; making its first component non-negative gives a repeatable
  // choice.
  for (int32_t j = first; j <= last; ++j)
    if (V[first][j] < 0.0L)
      for (int32_t k = first; k <= last; ++k) V[k][j] = -V[k][j];
  return Result;
}

// Takes a general real matrix. A real eigenvalue has its eigenvector in the matching column of V,
// while a complex pair spreads the real and imaginary parts over two columns. On -1, W and V are
// unchanged.
int32_t EigenVect(const PMatrixOfExtended& A, int32_t first, int32_t last, PArrayOfComplex& W, PMatrixOfExtended& V) {
  CheckRange(A, first, last, "EigenVect");
  CheckRange(V, first, last, "EigenVect");
  CheckVector(W.size(), last, "EigenVect");
  const int32_t n = last - first + 1;
  TEigenMatrix M(n, n);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) M(i, j) = A[first + i][first + j];
  Eigen::EigenSolver<TEigenMatrix> Solver(M, true);
  if (Solver.info() != Eigen::Success) return -1;
  const auto& Values = Solver.eigenvalues();
  const TEigenMatrix Vectors = Solver.pseudoEigenvectors();
  for (int32_t i = 0; i < n; ++i) {
    W[static_cast<size_t>(first + i)] = {Values(i).real(), Values(i).imag()};
    for (int32_t j = 0; j < n; ++j) V[first + i][first + j] = Vectors(i, j);
  }
  return 0;
}

// ---- TEigenSystem ----

void TEigenSystem::Decompose(const PMatrixOfExtended& Q) {
  // The general route: it makes no use of equilibrium frequencies but needs real eigenvalues and
  // independent eigenvectors.
  const int32_t n = Q.Order();
  if (n <= 0) throw EZovaError("The rate matrix to decompose is empty");
  PArrayOfComplex W(static_cast<size_t>(n));
  PMatrixOfExtended U(n);
  if (EigenVect(Q, 0, n - 1, W, U) != 0)
    throw EZovaError("The eigen decomposition of the rate matrix did not converge");
  // The floor of 1 makes the tolerance absolute for small rates. With a largest eigenvalue of 50
  // in size, imaginary parts up to 5e-11 pass as round-off.
  long double Scale = 1.0L;
  for (const TComplex& w : W) Scale = std::max(Scale, std::fabs(w.Re));
  for (const TComplex& w : W)
    if (!std::isfinite(w.Re) || std::fabs(w.Im) > 1e-12L * Scale)
      throw EZovaError("The rate matrix has complex eigenvalues; it is not a valid substitution model");
  // Unit columns keep the singularity test of the inversion meaningful.
  for (int32_t j = 0; j < n; ++j) {
    long double Norm = 0.0L;
    for (int32_t i = 0; i < n; ++i) Norm += U[i][j] * U[i][j];
    Norm = std::sqrt(Norm);
    // A zero column is left as it is, which avoids a division by zero and leaves the inversion to
    // reject the matrix.
    if (Norm > 0.0L)
      for (int32_t i = 0; i < n; ++i) U[i][j] /= Norm;
  }
  PMatrixOfExtended UInv(n);
  if (InvMat(U, 0, n - 1, UInv) != 0)
    throw EZovaError("The eigenvectors of the rate matrix are linearly dependent; its decomposition failed");
  // Members change only after every check has passed, so a rejected matrix leaves the previous
  // decomposition in place.
  FN = n;
  FValues.assign(static_cast<size_t>(n), 0.0L);
  for (int32_t i = 0; i < n; ++i) FValues[static_cast<size_t>(i)] = W[static_cast<size_t>(i)].Re;
  FVectors = std::move(U);
  FInvVectors = std::move(UInv);
  StoreDoubles();
}

// Scales Q to S = sqrt(Pi) Q / sqrt(Pi), which has the same eigenvalues and is symmetric exactly
// when Pi[i] Q[i][j] = Pi[j] Q[j][i]. With Pi 0.8 and 0.2 and off-diagonal rates 0.2 and 0.8, both
// off-diagonal elements of S are 0.4.
void TEigenSystem::DecomposeReversible(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi) {
  const int32_t n = Q.Order();
  if (n <= 0) throw EZovaError("The rate matrix to decompose is empty");
  if (Pi.size() < static_cast<size_t>(n))
    throw EZovaError(fmt::format("{} equilibrium frequencies are needed, {} given", n, Pi.size()));
  std::vector<long double> Root(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const long double p = Pi[static_cast<size_t>(i)];
    // The roots are used as divisors below, so a zero frequency cannot be accepted. The negated
    // test also catches NaN.
    if (!(p > 0.0L) || !std::isfinite(p))
      throw EZovaError(fmt::format("Equilibrium frequency {} is {}; every frequency must be above 0", i + 1,
                                   static_cast<double>(p)));
    Root[static_cast<size_t>(i)] = std::sqrt(p);
  }
  TEigenMatrix S(n, n);
  long double Largest = 0.0L, Asymmetry = 0.0L;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) S(i, j) = Root[static_cast<size_t>(i)] * Q[i][j] / Root[static_cast<size_t>(j)];
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      Largest = std::max(Largest, std::fabs(S(i, j)));
      Asymmetry = std::max(Asymmetry, std::fabs(S(i, j) - S(j, i)));
    }
  if (!std::isfinite(Largest) || Asymmetry > 1e-12L * std::max(1.0L, Largest))
    throw EZovaError("The rate matrix is not reversible with the given equilibrium frequencies");
  // Averaging removes the round-off asymmetry the test above let through, so it does not matter
  // which triangle the solver reads.
  const TEigenMatrix Sym = (S + S.transpose()) / 2.0L;
  Eigen::SelfAdjointEigenSolver<TEigenMatrix> Solver(Sym);
  if (Solver.info() != Eigen::Success) throw EZovaError("The eigen decomposition of the rate matrix did not converge");
  FN = n;
  FValues.assign(static_cast<size_t>(n), 0.0L);
  FVectors.Resize(n);
  FInvVectors.Resize(n);
  long double Scale = 0.0L;
  for (int32_t k = 0; k < n; ++k) Scale = std::max(Scale, std::fabs(Solver.eigenvalues()(k)));
  // The stationary eigenvalue is exactly 0: at its round-off (some 1e-19
  // of either sign) exp(lambda t) drifts from 1 at lengths of 1e16 and
  // beyond, to 0 or without bound.
  for (int32_t k = 0; k < n; ++k) {
    const long double v = Solver.eigenvalues()(k);
    FValues[static_cast<size_t>(k)] = std::fabs(v) <= 1e-12L * Scale ? 0.0L : v;
  }
  const TEigenMatrix& V = Solver.eigenvectors();
  for (int32_t i = 0; i < n; ++i)
    for (int32_t k = 0; k < n; ++k) {
      // Undoes the scaling. The symmetric problem has orthonormal eigenvectors, so their transpose
      // is their inverse: hence the swapped indices in FInvVectors and no call to InvMat.
      FVectors[i][k] = V(i, k) / Root[static_cast<size_t>(i)];
      FInvVectors[k][i] = V(i, k) * Root[static_cast<size_t>(i)];
    }
  StoreDoubles();
}

// Must run after every change to the long double members, since the transition matrix methods use
// these copies alone. Matrices are laid out row by row, element (i, j) at i * n + j.
void TEigenSystem::StoreDoubles() {
  const size_t n = static_cast<size_t>(FN);
  FValuesD.resize(n);
  FVectorsD.resize(n * n);
  FInvVectorsD.resize(n * n);
  for (size_t i = 0; i < n; ++i) {
    FValuesD[i] = static_cast<double>(FValues[i]);
    for (size_t j = 0; j < n; ++j) {
      FVectorsD[i * n + j] = static_cast<double>(FVectors[static_cast<int32_t>(i)][j]);
      FInvVectorsD[i * n + j] = static_cast<double>(FInvVectors[static_cast<int32_t>(i)][j]);
    }
  }
}

// Work needs room for n * n + n doubles and P for n * n; neither may overlap the other or the
// stored arrays.
void TEigenSystem::TransitionMatrix(double t, double* Work, double* P) const {
  EigenTransitionMatrix(FN, FVectorsD.data(), FValuesD.data(), FInvVectorsD.data(), t, Work, P);
}

// Handles Count branch lengths in one call through the selected kernel. The state limit is checked
// first because the kernels are bound to tk::MaxStates.
void TEigenSystem::TransitionMatrices(const double* t, int32_t Count, double Floor, double* P) const {
  if (FN > tk::MaxStates) throw EZovaError("Developer error: too many states for the transition matrix");
  tk::BestTransitionKernels().Eigen(FN, FVectorsD.data(), FValuesD.data(), FInvVectorsD.data(), t, Count, Floor, P);
}

namespace {

// U diag(exp(L t)) UInv; N fixed where the states are known, so that the
// loops unroll (the matrices are remade for every branch at every change of
// the model). The same sums in the same order for any N.
template <int32_t FixedN>
inline void TransitionMatrixOf(int32_t n, const double* __restrict U, const double* __restrict L,
                               const double* __restrict UInv, double t, double* __restrict Work, double* __restrict P) {
  const size_t N = FixedN > 0 ? static_cast<size_t>(FixedN) : static_cast<size_t>(n);
  // The exponentials sit behind the N by N product, which is why Work is longer than a matrix: 20
  // doubles for 4 states, 420 for 20.
  double* __restrict E = Work + N * N;  // exp(L t); U diag(E) goes to Work
  for (size_t k = 0; k < N; ++k) E[k] = std::exp(L[k] * t);
  for (size_t i = 0; i < N; ++i) {
    const double* __restrict u = U + i * N;
    double* __restrict w = Work + i * N;
    for (size_t k = 0; k < N; ++k) w[k] = u[k] * E[k];
  }
  for (size_t i = 0; i < N; ++i) {
    const double* __restrict w = Work + i * N;
    double* __restrict p = P + i * N;
    for (size_t j = 0; j < N; ++j) p[j] = 0.0;
    // Adding whole rows of UInv keeps the inner loop on consecutive memory, and it needs p zeroed
    // first. At t = 0 every exponential is 1 and P is the identity up to round-off.
    for (size_t k = 0; k < N; ++k) {
      const double wk = w[k];
      const double* __restrict v = UInv + k * N;
      for (size_t j = 0; j < N; ++j) p[j] += wk * v[j];
    }
  }
}

}  // namespace

void EigenTransitionMatrix(int32_t n, const double* U, const double* L, const double* UInv, double t, double* Work,
                           double* P) {
  // Orders 4 and 20 get their own instances with constant loop bounds; passing 0 makes the
  // template take the order from n.
  if (n == 4) return TransitionMatrixOf<4>(n, U, L, UInv, t, Work, P);
  if (n == 20) return TransitionMatrixOf<20>(n, U, L, UInv, t, Work, P);
  TransitionMatrixOf<0>(n, U, L, UInv, t, Work, P);
}

}  // namespace zova
