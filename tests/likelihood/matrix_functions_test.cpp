// Matrix routines: known inverses and eigen systems, reconstruction of rate
// matrices from their decomposition, and transition probabilities against
// R's expm (fixture made by tests/fixtures/likelihood/make_expm.R).

#include "likelihood/matrix_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "common/errors.h"
#include "likelihood/expm_cases.h"
#include "likelihood/transition_kernels.h"

namespace zova {
namespace {

PMatrixOfExtended Make(std::initializer_list<std::initializer_list<long double>> Rows) {
  PMatrixOfExtended M(static_cast<int32_t>(Rows.size()));
  int32_t i = 0;
  for (const auto& r : Rows) {
    int32_t j = 0;
    for (long double v : r) M[i][j++] = v;
    ++i;
  }
  return M;
}

void ExpectIdentityProduct(const PMatrixOfExtended& A, const PMatrixOfExtended& B, long double Tol) {
  const int32_t n = A.Order();
  PMatrixOfExtended C(n);
  MultiplyMatrix(A, B, C, 0, n - 1);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) EXPECT_NEAR(static_cast<double>(C[i][j]), i == j ? 1.0 : 0.0, Tol) << i << "," << j;
}

TEST(MatrixFunctions, CreateCopyAndProducts) {
  PMatrixOfExtended M;
  CreateMatrix(M, 3);
  ASSERT_EQ(M.Order(), 3);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(M[i][j], 0.0L);
  DestroyMatrix(M, 3);
  EXPECT_FALSE(M.Assigned());
  DestroyMatrix(M, 3);  // nothing to free
  EXPECT_FALSE(M.Assigned());

  const PMatrixOfExtended A = Make({{1, 2}, {3, 4}});
  const PMatrixOfExtended B = Make({{5, 6}, {7, 8}});
  PMatrixOfExtended C(2);
  MultiplyMatrix(A, B, C, 0, 1);
  EXPECT_EQ(C[0][0], 19.0L);
  EXPECT_EQ(C[0][1], 22.0L);
  EXPECT_EQ(C[1][0], 43.0L);
  EXPECT_EQ(C[1][1], 50.0L);
  PMatrixOfExtended Same = A;
  EXPECT_THROW(MultiplyMatrix(Same, B, Same, 0, 1), EZovaError);
  EXPECT_THROW(MultiplyMatrix(A, B, C, 0, 2), EZovaError);

  const PArrayOfExtended D{2, 10};
  MultiplyDiagMatrix(D, A, C, 0, 1);  // rows scaled
  EXPECT_EQ(C[0][1], 4.0L);
  EXPECT_EQ(C[1][0], 30.0L);
  MultiplyMatrixDiag(A, D, C, 0, 1);  // columns scaled
  EXPECT_EQ(C[0][1], 20.0L);
  EXPECT_EQ(C[1][0], 6.0L);

  PMatrixOfExtended E(3);
  CopyMatrix(E, Make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), 1, 2);
  EXPECT_EQ(E[0][0], 0.0L);
  EXPECT_EQ(E[0][2], 0.0L);
  EXPECT_EQ(E[2][1], 8.0L);
}

TEST(MatrixFunctions, InvMatKnownInverses) {
  PMatrixOfExtended B(3);
  const PMatrixOfExtended I = Make({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  ASSERT_EQ(InvMat(I, 0, 2, B), 0);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(B[i][j], I[i][j]);

  // A permutation's inverse is its transpose: the interchanges are undone in order.
  const PMatrixOfExtended Perm = Make({{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}});
  PMatrixOfExtended PInv(4);
  ASSERT_EQ(InvMat(Perm, 0, 3, PInv), 0);
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(PInv[i][j], Perm[j][i]);

  EXPECT_EQ(InvMat(Make({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}), 0, 2, B), -1);
  EXPECT_EQ(InvMat(Make({{1, 2}, {2, 4}}), 0, 1, B), -1);

  // 2 x 2 by hand: [[4, 7], [2, 6]]^-1 = [[0.6, -0.7], [-0.2, 0.4]].
  PMatrixOfExtended Two = Make({{4, 7}, {2, 6}});
  ASSERT_EQ(InvMat(Two, 0, 1, Two), 0);  // in place
  EXPECT_NEAR(static_cast<double>(Two[0][0]), 0.6, 1e-18);
  EXPECT_NEAR(static_cast<double>(Two[0][1]), -0.7, 1e-18);
  EXPECT_NEAR(static_cast<double>(Two[1][0]), -0.2, 1e-18);
  EXPECT_NEAR(static_cast<double>(Two[1][1]), 0.4, 1e-18);
}

TEST(MatrixFunctions, InvMatRandomMatricesAndSubBlocks) {
  std::mt19937 Rng(12);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  for (int32_t n : {3, 7, 20}) {
    PMatrixOfExtended A(n), B(n);
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) A[i][j] = U(Rng) + (i == j ? 3.0 : 0.0);
    ASSERT_EQ(InvMat(A, 0, n - 1, B), 0);
    ExpectIdentityProduct(A, B, 1e-15);
  }
  // Only rows and columns 1..2 take part; the rest stays.
  PMatrixOfExtended A = Make({{9, 9, 9}, {9, 4, 7}, {9, 2, 6}});
  PMatrixOfExtended B = Make({{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}});
  ASSERT_EQ(InvMat(A, 1, 2, B), 0);
  EXPECT_EQ(B[0][0], -1.0L);
  EXPECT_EQ(B[2][0], -1.0L);
  EXPECT_NEAR(static_cast<double>(B[1][2]), -0.7, 1e-18);
}

TEST(MatrixFunctions, JacobiKnownEigenSystems) {
  PMatrixOfExtended V(2);
  PArrayOfExtended D(2);
  PMatrixOfExtended A = Make({{2, 1}, {1, 2}});
  ASSERT_EQ(Jacobi(A, 0, 1, 100, V, D, 1e-13L), 0);
  EXPECT_NEAR(static_cast<double>(D[0]), 3.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(D[1]), 1.0, 1e-18);
  const double r = std::sqrt(0.5);
  EXPECT_NEAR(static_cast<double>(V[0][0]), r, 1e-18);
  EXPECT_NEAR(static_cast<double>(V[1][0]), r, 1e-18);
  EXPECT_NEAR(static_cast<double>(V[0][1]), r, 1e-18);  // first components non-negative
  EXPECT_NEAR(static_cast<double>(V[1][1]), -r, 1e-18);

  // A diagonal matrix needs no rotation: sorted values, V a permutation.
  PMatrixOfExtended Diag = Make({{1, 0, 0}, {0, 5, 0}, {0, 0, 3}});
  PMatrixOfExtended V3(3);
  PArrayOfExtended D3(3);
  ASSERT_EQ(Jacobi(Diag, 0, 2, 0, V3, D3, 1e-13L), 0);
  EXPECT_EQ(D3, (PArrayOfExtended{5, 3, 1}));
  EXPECT_EQ(V3[1][0], 1.0L);
  EXPECT_EQ(V3[2][1], 1.0L);
  EXPECT_EQ(V3[0][2], 1.0L);

  // The second-difference matrix of order 5: eigenvalues 2 - 2 cos(k pi / 6).
  const int32_t n = 5;
  PMatrixOfExtended T(n), Orig(n), V5(n);
  PArrayOfExtended D5(n);
  for (int32_t i = 0; i < n; ++i) {
    T[i][i] = 2;
    if (i + 1 < n) T[i][i + 1] = T[i + 1][i] = -1;
  }
  Orig = T;
  ASSERT_EQ(Jacobi(T, 0, n - 1, 200, V5, D5, 1e-13L), 0);
  for (int32_t k = 1; k <= n; ++k)
    EXPECT_NEAR(static_cast<double>(D5[k - 1]), 2 - 2 * std::cos((n + 1 - k) * M_PI / (n + 1)), 1e-12);
  // The stopping rule compares squared norms, so the off-diagonal remainder,
  // and with it the eigenvectors, is accurate to about sqrt(Tolerance).
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      long double s = 0;
      for (int32_t k = 0; k < n; ++k) s += V5[i][k] * D5[k] * V5[j][k];
      EXPECT_NEAR(static_cast<double>(s), static_cast<double>(Orig[i][j]), 1e-6);
    }
  for (int32_t j = 0; j < n; ++j) EXPECT_GE(V5[0][j], 0.0L);

  // The rotation limit: one rotation is made, then -2.
  PMatrixOfExtended Limited = Orig;
  EXPECT_EQ(Jacobi(Limited, 0, n - 1, 0, V5, D5, 1e-13L), -2);
}

TEST(MatrixFunctions, EigenVectSmallCases) {
  PArrayOfComplex W(3);
  PMatrixOfExtended V(3);
  ASSERT_EQ(EigenVect(Make({{4.5}}), 0, 0, W, V), 0);
  EXPECT_EQ(W[0].Re, 4.5L);
  EXPECT_EQ(W[0].Im, 0.0L);
  EXPECT_NE(V[0][0], 0.0L);

  // Upper triangular: the diagonal in diagonal order.
  ASSERT_EQ(EigenVect(Make({{1, 2, 3}, {0, 4, 5}, {0, 0, 6}}), 0, 2, W, V), 0);
  EXPECT_NEAR(static_cast<double>(W[0].Re), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(W[1].Re), 4, 1e-15);
  EXPECT_NEAR(static_cast<double>(W[2].Re), 6, 1e-15);

  // A rotation: the complex pair with the positive imaginary part first.
  PArrayOfComplex W2(2);
  PMatrixOfExtended V2(2);
  ASSERT_EQ(EigenVect(Make({{0, -1}, {1, 0}}), 0, 1, W2, V2), 0);
  EXPECT_NEAR(static_cast<double>(W2[0].Re), 0, 1e-15);
  EXPECT_NEAR(static_cast<double>(W2[0].Im), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(W2[1].Im), -1, 1e-15);

  ASSERT_EQ(EigenVect(PMatrixOfExtended(3), 0, 2, W, V), 0);
  for (const TComplex& w : W) EXPECT_EQ(w.Re, 0.0L);
}

// Every transition kernel (the portable one, and the processor's own where
// it has one), all of the case's times in one call, against R's expm; the
// floor at 0 only cuts round-off.
void ExpectKernelsMatch(const TEigenSystem& E, const test::TExpmCase& c, const std::string& Name) {
  const int32_t n = c.n;
  std::vector<double> U, L, V, t;
  for (int32_t i = 0; i < n; ++i) {
    L.push_back(static_cast<double>(E.Values()[static_cast<size_t>(i)]));
    for (int32_t j = 0; j < n; ++j) {
      U.push_back(static_cast<double>(E.Vectors()[i][j]));
      V.push_back(static_cast<double>(E.InvVectors()[i][j]));
    }
  }
  for (const auto& Case : c.P) t.push_back(Case.first);
  const int32_t Count = static_cast<int32_t>(t.size());
  std::vector<const tk::TTransitionKernels*> Kernels{&tk::PortableTransitionKernels()};
  if (tk::Avx2TransitionKernels()) Kernels.push_back(tk::Avx2TransitionKernels());
  for (const tk::TTransitionKernels* K : Kernels) {
    std::vector<double> P(static_cast<size_t>(Count * n * n), -1.0);
    K->Eigen(n, U.data(), L.data(), V.data(), t.data(), Count, 0.0, P.data());
    for (int32_t m = 0; m < Count; ++m)
      for (int32_t k = 0; k < n * n; ++k) {
        const double Got = P[static_cast<size_t>(m * n * n + k)];
        EXPECT_NEAR(Got, static_cast<double>(c.P[static_cast<size_t>(m)].second[static_cast<size_t>(k)]), 1e-12)
            << Name << " t " << t[static_cast<size_t>(m)] << " entry " << k
            << (K == Kernels[0] ? " portable" : " AVX2");
        EXPECT_GE(Got, 0.0);
      }
  }
}

TEST(MatrixFunctions, DecompositionReconstructsRateMatricesAndMatchesExpm) {
  const auto Cases = test::ReadExpmCases();
  ASSERT_EQ(Cases.size(), 5u);
  for (const auto& [Name, c] : Cases) {
    const PMatrixOfExtended Q = c.QMatrix();
    const int32_t n = c.n;
    for (bool Reversible : {false, true}) {
      TEigenSystem E;
      if (Reversible) {
        // Frequencies by detailed balance: pi_j / pi_0 = Q_0j / Q_j0.
        PArrayOfExtended Pi(static_cast<size_t>(n));
        Pi[0] = 1.0L;
        for (int32_t j = 1; j < n; ++j) Pi[static_cast<size_t>(j)] = Q[0][j] / Q[j][0];
        long double Sum = 0;
        for (long double p : Pi) Sum += p;
        for (long double& p : Pi) p /= Sum;
        E.DecomposeReversible(Q, Pi);
      } else {
        E.Decompose(Q);
      }
      // U diag(lambda) U^-1 = Q.
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
          long double s = 0;
          for (int32_t k = 0; k < n; ++k)
            s += E.Vectors()[i][k] * E.Values()[static_cast<size_t>(k)] * E.InvVectors()[k][j];
          EXPECT_NEAR(static_cast<double>(s), static_cast<double>(Q[i][j]), 1e-12) << Name << " " << i << "," << j;
        }
      std::vector<long double> Values = E.Values();
      std::sort(Values.begin(), Values.end());
      for (int32_t k = 0; k < n; ++k)
        EXPECT_NEAR(static_cast<double>(Values[k]), static_cast<double>(c.Eigen[k]), 1e-12);
      std::vector<double> Work(static_cast<size_t>(n * n + n)), P(static_cast<size_t>(n * n));
      for (const auto& [t, Want] : c.P) {
        E.TransitionMatrix(t, Work.data(), P.data());
        for (int32_t k = 0; k < n * n; ++k)
          EXPECT_NEAR(P[static_cast<size_t>(k)], static_cast<double>(Want[static_cast<size_t>(k)]), 1e-12)
              << Name << " t " << t << " entry " << k << (Reversible ? " reversible" : " general");
      }
      ExpectKernelsMatch(E, c, Name);
    }
  }
}

// The Jukes-Cantor process of n states by hand: P_ii = 1/n + (n-1)/n e,
// P_ij = (1 - e)/n with e = exp(-n t / (n - 1)). Three states take the
// portable loops on every processor; four and twenty the vector ones where
// the processor has them. Entries under the floor become 0 and the diagonal
// takes the rest of its row.
TEST(MatrixFunctions, TransitionKernelsGiveJukesCantorAndCutBelowTheFloor) {
  for (const int32_t n : {3, 4, 20}) {
    PMatrixOfExtended Q(n);
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) Q[i][j] = i == j ? -1.0L : 1.0L / (n - 1);
    TEigenSystem E;
    E.DecomposeReversible(Q, PArrayOfExtended(static_cast<size_t>(n), 1.0L / n));
    const double t[] = {1e-15, 0.1, 1.0, 5.0, 30.0, 0.02};
    const int32_t Count = 6;
    std::vector<double> P(static_cast<size_t>(Count * n * n));
    E.TransitionMatrices(t, Count, 1.4e-14, P.data());
    for (int32_t m = 0; m < Count; ++m) {
      const double e = std::exp(-n * t[m] / (n - 1));
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
          const double Got = P[static_cast<size_t>((m * n + i) * n + j)];
          if (m == 0)
            EXPECT_EQ(Got, i == j ? 1.0 : 0.0) << n << " states, " << i << "," << j;
          else
            EXPECT_NEAR(Got, i == j ? 1.0 / n + (n - 1.0) / n * e : (1.0 - e) / n, 1e-14)
                << n << " states, t " << t[m] << ", " << i << "," << j;
        }
    }
  }
  TEigenSystem Big;
  Big.DecomposeReversible(PMatrixOfExtended(21), PArrayOfExtended(21, 1.0L / 21));
  std::vector<double> P(21 * 21);
  const double t = 0.1;
  EXPECT_THROW(Big.TransitionMatrices(&t, 1, 0.0, P.data()), EZovaError);
}

TEST(MatrixFunctions, DecompositionFailuresAreReported) {
  TEigenSystem E;
  EXPECT_THROW(E.Decompose(Make({{0, -1}, {1, 0}})), EZovaError);    // complex eigenvalues
  EXPECT_THROW(E.Decompose(Make({{-1, 1}, {0, -1}})), EZovaError);   // defective: dependent eigenvectors
  EXPECT_THROW(E.Decompose(PMatrixOfExtended()), EZovaError);        // empty
  const PMatrixOfExtended Q = Make({{-1, 1}, {2, -2}});              // stationary (2/3, 1/3)
  EXPECT_THROW(E.DecomposeReversible(Q, {0.5L, 0.5L}), EZovaError);  // not reversible with these
  EXPECT_THROW(E.DecomposeReversible(Q, {1.0L, 0.0L}), EZovaError);  // a zero frequency
  E.DecomposeReversible(Q, {2.0L / 3, 1.0L / 3});
  EXPECT_EQ(E.Order(), 2);
  // A failed decomposition leaves the previous one in place.
  EXPECT_THROW(E.Decompose(Make({{0, -1}, {1, 0}})), EZovaError);
  std::vector<double> Work(6), P(4);
  E.TransitionMatrix(0.0, Work.data(), P.data());
  EXPECT_NEAR(P[0], 1.0, 1e-15);
  EXPECT_NEAR(P[1], 0.0, 1e-15);
}

}  // namespace
}  // namespace zova
