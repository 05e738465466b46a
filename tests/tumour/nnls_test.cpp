// The NNLS solver against scipy.optimize.nnls and R nnls answers kept as
// fixtures (tests/fixtures/tumour/make_nnls_fixtures.*), the optimality
// conditions on random problems, and the exchange files of the command form.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "scratch_dir.h"
#include "tumour/nnls.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// One least-squares problem with its reference answers. RX and RNorm stay empty and 0 unless
// LoadCases also reads the R file.
struct TCase {
  int32_t M = 0, N = 0;
  std::vector<double> A;  // column-major
  std::vector<double> B, ScipyX;
  double ScipyNorm = 0.0;
  std::vector<double> RX;
  double RNorm = 0.0;
};

// Entries start at 0 and stay there if the stream runs out, so a short file shows up as wrong
// numbers in the comparisons.
std::vector<double> ReadNumbers(std::istream& in, size_t Count) {
  std::vector<double> v(Count);
  for (auto& x : v) in >> x;
  return v;
}

// Each record holds a leading word, a name, M and N, the matrix row by row, B, and scipy's weights
// and residual norm. The leading word is read and dropped.
std::map<std::string, TCase> LoadCases(const char* File = "nnls_cases.txt") {
  std::map<std::string, TCase> cases;
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/" + File);
  std::string word, name;
  while (in >> word >> name) {
    TCase c;
    in >> c.M >> c.N;
    const auto rowMajor = ReadNumbers(in, static_cast<size_t>(c.M * c.N));
    c.A.resize(rowMajor.size());
    // Turns the file's row order into the column order the solver takes. With M = 3 and N = 2, row
    // 1, column 0 moves from index 2 to index 1.
    for (int32_t i = 0; i < c.M; ++i)
      for (int32_t j = 0; j < c.N; ++j) c.A[j * c.M + i] = rowMajor[i * c.N + j];
    c.B = ReadNumbers(in, c.M);
    c.ScipyX = ReadNumbers(in, c.N);
    in >> c.ScipyNorm;
    cases[name] = c;
  }
  if (std::string(File) != "nnls_cases.txt") return cases;
  std::ifstream r(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/nnls_r.txt");
  while (r >> name) {
    // Throws if the R file names a case the first file lacks, which keeps the two fixtures in
    // step.
    TCase& c = cases.at(name);
    c.RX = ReadNumbers(r, c.N);
    r >> c.RNorm;
  }
  return cases;
}

// x >= 0; the gradient w = A'(b - Ax) is at most 0 where x is 0 and 0 where x > 0.
void ExpectKkt(const std::vector<double>& A, const std::vector<double>& B, int32_t M, int32_t N,
               const std::vector<double>& X, double Tol) {
  // The residual is worked out afresh from the weights, so the check does not lean on the solver's
  // own ResidualNorm.
  std::vector<double> r(B);
  for (int32_t j = 0; j < N; ++j)
    for (int32_t i = 0; i < M; ++i) r[i] -= A[j * M + i] * X[j];
  for (int32_t j = 0; j < N; ++j) {
    double w = 0.0;
    for (int32_t i = 0; i < M; ++i) w += A[j * M + i] * r[i];
    EXPECT_GE(X[j], 0.0) << "column " << j;
    // The split is at exact zero. A positive weight, however small, needs a gradient near 0; at a
    // zero weight a positive gradient would mean that raising it still lowers the residual.
    if (X[j] > 0.0)
      EXPECT_NEAR(w, 0.0, Tol) << "column " << j;
    else
      EXPECT_LE(w, Tol) << "column " << j;
  }
}

TEST(NNLS, MatchesScipyAndRWhereTheAnswerIsUnique) {
  const auto cases = LoadCases();
  ASSERT_EQ(cases.size(), 5u);
  // The fifth case, "rankdeficient", has its own test because its weights are not unique.
  for (const char* name : {"random", "genotypes", "allzero", "negative"}) {
    SCOPED_TRACE(name);
    const TCase& c = cases.at(name);
    const TNNLSResult res = SolveNNLS(c.A, c.M, c.N, c.B);
    ASSERT_EQ(res.X.size(), static_cast<size_t>(c.N));
    for (int32_t j = 0; j < c.N; ++j) {
      EXPECT_NEAR(res.X[j], c.ScipyX[j], 1e-8) << "scipy, column " << j;
      EXPECT_NEAR(res.X[j], c.RX[j], 1e-8) << "R, column " << j;
    }
    EXPECT_NEAR(res.ResidualNorm, c.ScipyNorm, 1e-10);
    ExpectKkt(c.A, c.B, c.M, c.N, res.X, 1e-9);
  }
}

// With dependent columns, different weights can give the same fit, so the residual and the
// optimality conditions are compared and the weights are not.
TEST(NNLS, RankDeficientReachesTheSameMinimumResidual) {
  const TCase c = LoadCases().at("rankdeficient");
  const TNNLSResult res = SolveNNLS(c.A, c.M, c.N, c.B);
  EXPECT_NEAR(res.ResidualNorm, c.ScipyNorm, 1e-9);
  EXPECT_NEAR(res.ResidualNorm, c.RNorm, 1e-9);
  ExpectKkt(c.A, c.B, c.M, c.N, res.X, 1e-9);
}

// Column scales spread over eight to ten orders of magnitude: every column
// that belongs in the answer must enter, and the residual must reach the
// optimum. Weights are compared at each column's own scale.
TEST(NNLS, BadlyScaledColumnsReachTheOptimum) {
  const auto cases = LoadCases("nnls_scaled_cases.txt");
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    const TNNLSResult res = SolveNNLS(c.A, c.M, c.N, c.B);
    // The tolerance is relative for norms above 1 and absolute below that.
    EXPECT_NEAR(res.ResidualNorm, c.ScipyNorm, 1e-10 * std::max(1.0, c.ScipyNorm));
    for (int32_t j = 0; j < c.N; ++j) {
      double norm = 0.0;
      for (int32_t i = 0; i < c.M; ++i) norm += c.A[j * c.M + i] * c.A[j * c.M + i];
      norm = std::sqrt(norm);
      // Weight times column norm is the length of that column's share in the fit. For a column of
      // norm 1e-4 the raw weights may differ by 1e-4; for one of norm 1e4, by 1e-12.
      EXPECT_NEAR(res.X[j] * norm, c.ScipyX[j] * norm, 1e-8) << "column " << j;
    }
  }
}

TEST(NNLS, RandomProblemsMeetTheOptimalityConditions) {
  // The fixed seed gives the same problems on each run with the same standard library.
  std::mt19937_64 gen(7);
  std::normal_distribution<double> normal;
  for (int32_t trial = 0; trial < 20; ++trial) {
    // m runs from 20 to 153 and n from 3 to 19, so there are more rows than columns in every
    // trial.
    const int32_t m = 20 + trial * 7, n = 3 + trial % 17;
    std::vector<double> a(static_cast<size_t>(m * n)), b(static_cast<size_t>(m));
    for (auto& v : a) v = normal(gen);
    for (auto& v : b) v = normal(gen);
    SCOPED_TRACE(trial);
    ExpectKkt(a, b, m, n, SolveNNLS(a, m, n, b).X, 1e-8);
  }
}

TEST(NNLS, RecoversExactNonNegativeWeights) {
  // Frequencies made exactly from weights 0.2 and 0.3 of two genotype columns.
  const std::vector<double> a = {0.5, 0.5, 0.0, 0.0, 0.0, 0.5, 0.5, 0.0};
  // Row by row: 0.5 x 0.2 = 0.1, then 0.1 + 0.5 x 0.3 = 0.25, then 0.15, and 0 where both columns
  // are 0.
  const std::vector<double> b = {0.1, 0.25, 0.15, 0.0};
  const TNNLSResult res = SolveNNLS(a, 4, 2, b);
  EXPECT_NEAR(res.X[0], 0.2, 1e-12);
  EXPECT_NEAR(res.X[1], 0.3, 1e-12);
  EXPECT_NEAR(res.ResidualNorm, 0.0, 1e-12);
}

TEST(NNLS, ExchangeFilesReadBackAndReportBadLines) {
  test::TTempDir dir;
  {
    std::ofstream(dir / "g.txt") << "0.00,0.50\n0.50,0.50\n0.50,0.00\n";
    std::ofstream(dir / "f.txt") << "1.5e-01\n2.5e-01\n1.0e-01\n";
    std::ofstream(dir / "bad.txt") << "0.00,0.50\n0.50,x\n";
  }
  const auto a = ReadNNLSGenotypeFile(dir / "g.txt", 3, 2);
  // The file has one row per line but the result runs down the columns: 0, 0.5, 0.5 and then 0.5,
  // 0.5, 0.
  EXPECT_EQ(a, (std::vector<double>{0.0, 0.5, 0.5, 0.5, 0.5, 0.0}));
  const auto b = ReadNNLSFrequencyFile(dir / "f.txt", 3);
  const TNNLSResult res = SolveNNLS(a, 3, 2, b);
  EXPECT_NEAR(res.X[0], 0.2, 1e-12);
  EXPECT_NEAR(res.X[1], 0.3, 1e-12);
  try {
    ReadNNLSGenotypeFile(dir / "bad.txt", 2, 2);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("invalid number \"x\" at line 2"), std::string::npos) << e.what();
  }
  // The file holds three numbers, and a count that differs from the one asked for is an error, not
  // a shorter vector.
  EXPECT_THROW(ReadNNLSFrequencyFile(dir / "f.txt", 4), std::exception);
  EXPECT_THROW(ReadNNLSFrequencyFile(dir / "missing.txt", 1), std::exception);
}

}  // namespace
}  // namespace zova
