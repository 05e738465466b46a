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

// A passive column whose part outside the span of the columns before it is
// below this (columns have unit norm) adds nothing the others do not give.
constexpr double IndependenceTol = 1e-12;

// The Householder QR of the passive columns, grown one column at a time and
// rebuilt when columns leave. Q'b is kept beside it, so a passive solve is
// one back-substitution on R. Storage is sized once for n columns.
class TPassiveQR {
 public:
  TPassiveQR(const Matrix& A, const Eigen::Map<const Vector>& B)
      : FA(A), FB(B), FV(A.rows(), A.cols()), FBeta(A.cols()), FR(A.cols(), A.cols()), FQtb(B), FCol(A.rows()) {}

  int32_t Size() const { return static_cast<int32_t>(FCols.size()); }
  const std::vector<int32_t>& Columns() const { return FCols; }

  // Appends column J; false (and nothing changed) when it lies in the span
  // of the passive columns.
  bool Add(int32_t J) {
    const Eigen::Index p = Size(), m = FA.rows();
    if (p >= m) return false;
    FCol = FA.col(J);
    for (Eigen::Index k = 0; k < p; ++k) Reflect(k, FCol);
    const double norm = FCol.tail(m - p).norm();
    if (norm <= IndependenceTol) return false;
    // v = x - alpha e1 with alpha of the sign opposite to x1, so no cancellation.
    const double alpha = FCol(p) > 0.0 ? -norm : norm;
    FV.col(p).tail(m - p) = FCol.tail(m - p);
    FV(p, p) -= alpha;
    const double vv = FV.col(p).tail(m - p).squaredNorm();
    FBeta(p) = vv > 0.0 ? 2.0 / vv : 0.0;
    FR.col(p).head(p) = FCol.head(p);
    FR(p, p) = alpha;
    FCols.push_back(J);
    Reflect(p, FQtb);
    return true;
  }

  // Drops the column added last (a reflection is its own inverse).
  void RemoveLast() {
    const Eigen::Index p = Size() - 1;
    Reflect(p, FQtb);
    FCols.pop_back();
  }

  // Keeps only the columns with Keep true, refactoring from scratch.
  template <typename F>
  void Retain(F&& Keep) {
    std::vector<int32_t> kept;
    for (int32_t j : FCols)
      if (Keep(j)) kept.push_back(j);
    FCols.clear();
    FQtb = FB;
    for (int32_t j : kept) Add(j);
  }

  // The least-squares weights of the passive columns into Z (zero elsewhere).
  void Solve(Vector& Z) const {
    Z.setZero();
    for (Eigen::Index i = Size() - 1; i >= 0; --i) {
      double s = FQtb(i);
      for (Eigen::Index k = i + 1; k < Size(); ++k) s -= FR(i, k) * Z(FCols[k]);
      Z(FCols[i]) = s / FR(i, i);
    }
  }

 private:
  void Reflect(Eigen::Index K, Vector& X) const {
    const Eigen::Index n = FA.rows() - K;
    const double d = FBeta(K) * FV.col(K).tail(n).dot(X.tail(n));
    X.tail(n) -= d * FV.col(K).tail(n);
  }

  const Matrix& FA;
  const Eigen::Map<const Vector>& FB;
  Matrix FV;
  Vector FBeta;
  Matrix FR;
  Vector FQtb;
  Vector FCol;
  std::vector<int32_t> FCols;
};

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
  // A positive scale of a column scales its weight and nothing else, so the
  // columns are solved at unit norm: which column enters, and whether it is
  // independent of the others, then does not depend on the units of each.
  Vector scale = a.colwise().norm().transpose();
  Matrix an(Rows, Cols);
  for (int32_t j = 0; j < Cols; ++j) an.col(j) = scale(j) > 0.0 ? Vector(a.col(j) / scale(j)) : Vector::Zero(Rows);
  const double tol = 10.0 * std::numeric_limits<double>::epsilon() * std::max(Rows, Cols) * b.norm();

  TPassiveQR qr(an, b);
  Vector x = Vector::Zero(Cols), z = Vector::Zero(Cols), w = an.transpose() * b, r(Rows);
  std::vector<char> inPassive(static_cast<size_t>(Cols), 0), refused(static_cast<size_t>(Cols), 0);
  const int32_t maxIter = 3 * Cols + 10;
  while (qr.Size() < Cols) {
    // The free column of the steepest descent that is independent of the
    // passive ones and gets a positive weight with them enters.
    std::fill(refused.begin(), refused.end(), 0);
    int32_t entered = -1;
    while (entered < 0) {
      int32_t best = -1;
      double bestW = tol;
      for (int32_t j = 0; j < Cols; ++j)
        if (!inPassive[j] && !refused[j] && scale(j) > 0.0 && w(j) > bestW) {
          bestW = w(j);
          best = j;
        }
      if (best < 0) break;
      if (qr.Add(best)) {
        qr.Solve(z);
        if (z(best) > 0.0) {
          entered = best;
          break;
        }
        qr.RemoveLast();
      }
      refused[best] = 1;
    }
    if (entered < 0) break;
    if (++result.Iterations > maxIter) throw EZovaError("NNLS did not converge");
    inPassive[entered] = 1;
    // Step back towards x until every passive weight is positive.
    while (true) {
      bool feasible = true;
      for (int32_t j : qr.Columns()) feasible = feasible && z(j) > 0.0;
      if (feasible) break;
      double alpha = 1.0;
      int32_t leaving = -1;
      for (int32_t j : qr.Columns())
        if (z(j) <= 0.0) {
          const double t = x(j) / (x(j) - z(j));
          if (leaving < 0 || t < alpha) {
            alpha = t;
            leaving = j;
          }
        }
      for (int32_t j : qr.Columns()) x(j) += alpha * (z(j) - x(j));
      x(leaving) = 0.0;
      for (int32_t j : qr.Columns())
        if (x(j) <= 0.0) {
          x(j) = 0.0;
          inPassive[j] = 0;
        }
      qr.Retain([&](int32_t j) { return inPassive[j] != 0; });
      qr.Solve(z);
    }
    x = z;
    r.noalias() = b - an * x;
    w.noalias() = an.transpose() * r;
  }
  result.X.resize(static_cast<size_t>(Cols));
  for (int32_t j = 0; j < Cols; ++j) result.X[j] = scale(j) > 0.0 ? x(j) / scale(j) : 0.0;
  result.ResidualNorm = (b - an * x).norm();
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
