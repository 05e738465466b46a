#include "tumour/nnls.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;
using MapMatrix = Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor>>;

// Solves the normal equations restricted to the passive columns into S (zero elsewhere).
void SolvePassive(const Matrix& AtA, const Vector& Atb, const std::vector<int32_t>& Passive, Vector& S,
                  Matrix& Sub, Vector& Rhs) {
  const auto p = static_cast<Eigen::Index>(Passive.size());
  Sub.resize(p, p);
  Rhs.resize(p);
  for (Eigen::Index i = 0; i < p; ++i) {
    Rhs(i) = Atb(Passive[i]);
    for (Eigen::Index k = 0; k < p; ++k) Sub(i, k) = AtA(Passive[i], Passive[k]);
  }
  const Vector z = Sub.ldlt().solve(Rhs);
  S.setZero();
  for (Eigen::Index i = 0; i < p; ++i) S(Passive[i]) = z(i);
}

// Final accurate solve of the passive columns by pivoted QR; keeps X when
// the QR answer is not non-negative (rounding at the boundary).
void RefinePassive(const MapMatrix& A, const Eigen::Map<const Vector>& b, const std::vector<int32_t>& Passive,
                   Vector& X) {
  if (Passive.empty()) return;
  Matrix sub(A.rows(), static_cast<Eigen::Index>(Passive.size()));
  for (size_t i = 0; i < Passive.size(); ++i) sub.col(static_cast<Eigen::Index>(i)) = A.col(Passive[i]);
  const Eigen::ColPivHouseholderQR<Matrix> qr(sub);
  if (qr.rank() < static_cast<Eigen::Index>(Passive.size())) return;
  const Vector z = qr.solve(b);
  if ((z.array() < 0.0).any()) return;
  for (size_t i = 0; i < Passive.size(); ++i) X(Passive[i]) = z(static_cast<Eigen::Index>(i));
}

}  // namespace

TNNLSResult SolveNNLS(std::span<const double> A, int32_t Rows, int32_t Cols, std::span<const double> B) {
  TNNLSResult result;
  if (Rows <= 0 || Cols <= 0) {
    result.X.assign(static_cast<size_t>(std::max(Cols, 0)), 0.0);
    return result;
  }
  if (A.size() < static_cast<size_t>(Rows) * static_cast<size_t>(Cols) || B.size() < static_cast<size_t>(Rows))
    throw EZovaError("NNLS: matrix or right-hand side too small for the given sizes");
  const MapMatrix a(A.data(), Rows, Cols);
  const Eigen::Map<const Vector> b(B.data(), Rows);
  const Matrix AtA = a.transpose() * a;
  const Vector Atb = a.transpose() * b;
  const double tol = 10.0 * std::numeric_limits<double>::epsilon() * a.cwiseAbs().colwise().sum().maxCoeff() *
                     std::max(Rows, Cols);

  Vector x = Vector::Zero(Cols), s = Vector::Zero(Cols), w = Atb;
  Matrix sub;
  Vector rhs;
  std::vector<char> inPassive(static_cast<size_t>(Cols), 0);
  std::vector<int32_t> passive;
  const int32_t maxIter = 3 * Cols + 10;
  int32_t lastAdded = -1;
  while (static_cast<int32_t>(passive.size()) < Cols) {
    int32_t best = -1;
    double bestW = tol;
    for (int32_t j = 0; j < Cols; ++j)
      if (!inPassive[j] && j != lastAdded && w(j) > bestW) {
        bestW = w(j);
        best = j;
      }
    if (best < 0) break;
    if (++result.Iterations > maxIter) throw EZovaError("NNLS did not converge");
    inPassive[best] = 1;
    passive.push_back(best);
    lastAdded = -1;
    while (true) {
      SolvePassive(AtA, Atb, passive, s, sub, rhs);
      bool feasible = true;
      for (int32_t j : passive) feasible = feasible && s(j) > 0.0;
      if (feasible) break;
      // Step from x towards s until the first passive weight reaches 0.
      double alpha = 1.0;
      for (int32_t j : passive)
        if (s(j) <= 0.0) {
          const double denom = x(j) - s(j);
          alpha = denom > 0.0 ? std::min(alpha, x(j) / denom) : 0.0;
        }
      x += alpha * (s - x);
      std::vector<int32_t> kept;
      for (int32_t j : passive) {
        if (x(j) <= tol) {
          x(j) = 0.0;
          inPassive[j] = 0;
          // The column just added that cannot stay positive is not tried again at once.
          if (j == best) lastAdded = best;
        } else {
          kept.push_back(j);
        }
      }
      passive.swap(kept);
      if (passive.empty()) {
        s.setZero();
        break;
      }
    }
    x = s;
    w = Atb - AtA * x;
  }
  RefinePassive(a, b, passive, x);
  result.X.assign(x.data(), x.data() + Cols);
  result.ResidualNorm = (a * x - b).norm();
  return result;
}

namespace {

std::ifstream OpenExchangeFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError("Cannot open file \"" + FileName + "\"");
  return in;
}

}  // namespace

std::vector<double> ReadNNLSGenotypeFile(const std::string& FileName, int32_t Rows, int32_t Cols) {
  std::ifstream in = OpenExchangeFile(FileName);
  std::vector<double> a(static_cast<size_t>(Rows) * static_cast<size_t>(std::max(Cols, 0)), 0.0);
  std::string line;
  for (int32_t i = 0; i < Rows; ++i) {
    if (!std::getline(in, line))
      throw EZovaError(fmt::format("{}: expected {} lines of genotypes but found {}", FileName, Rows, i));
    const TStringList parts = SplitOnSingleChar(ReplaceAll(line, ",", " "), ' ', true);
    if (parts.Count() < Cols)
      throw EZovaError(fmt::format("{}: line {} holds {} values, expected {}", FileName, i + 1, parts.Count(), Cols));
    for (int32_t j = 0; j < Cols; ++j) {
      double v = 0.0;
      if (!TryStrToFloat(Trim(parts[j]), v) || !std::isfinite(v))
        throw EZovaError(fmt::format("{}: invalid number \"{}\" at line {}", FileName, parts[j], i + 1));
      a[static_cast<size_t>(j) * static_cast<size_t>(Rows) + static_cast<size_t>(i)] = v;
    }
  }
  return a;
}

std::vector<double> ReadNNLSFrequencyFile(const std::string& FileName, int32_t Rows) {
  std::ifstream in = OpenExchangeFile(FileName);
  std::vector<double> b(static_cast<size_t>(std::max(Rows, 0)), 0.0);
  std::string line;
  for (int32_t i = 0; i < Rows; ++i) {
    if (!std::getline(in, line))
      throw EZovaError(fmt::format("{}: expected {} frequencies but found {}", FileName, Rows, i));
    if (!TryStrToFloat(Trim(line), b[static_cast<size_t>(i)]) || !std::isfinite(b[static_cast<size_t>(i)]))
      throw EZovaError(fmt::format("{}: invalid number \"{}\" at line {}", FileName, Trim(line), i + 1));
  }
  return b;
}

}  // namespace zova
