#pragma once
// Non-negative least squares: min ||A x - b||2 subject to x >= 0, by the
// active-set method of Lawson and Hanson. The regression of the clone
// inference calls it in-process; the zova-nnls command wraps it for the
// solver's exchange files.
//
// A is m x n, column-major (column j = the genotype of clone j over the m
// SNV sites), b has m entries. The columns are brought to unit norm (the
// weights scale back at the end), and each passive-set subproblem is solved
// by a Householder QR of the passive columns themselves, grown by one column
// as it enters and rebuilt when columns leave; the normal equations are
// never formed, so columns whose scales differ by many orders of magnitude
// keep full accuracy. A column enters only when it is independent of the
// passive ones and gets a positive weight with them. Rank-deficient A is
// allowed (the minimum residual is unique; the weights need not be). Sizes 0
// give an empty answer. Raises EZovaError "NNLS did not converge" after 3n
// outer steps (never seen on real data; it guards against cycling on
// degenerate input).
//
// Thread-safe: no shared state.

#include <cstdint>
#include <span>
#include <vector>

namespace zova {

struct TNNLSResult {
  std::vector<double> X;
  double ResidualNorm = 0.0;
  int32_t Iterations = 0;
};

TNNLSResult SolveNNLS(std::span<const double> A, int32_t Rows, int32_t Cols, std::span<const double> B);

// The solver's exchange files. The genotype file has one line per SNV site
// with Cols values separated by commas (blanks also separate); the frequency
// file one value per line. Raises EFileError for a file that cannot be read
// and EZovaError naming the file and line for a missing or malformed value.
// Extra lines or values beyond Rows x Cols are ignored.
std::vector<double> ReadNNLSGenotypeFile(const std::string& FileName, int32_t Rows, int32_t Cols);
std::vector<double> ReadNNLSFrequencyFile(const std::string& FileName, int32_t Rows);

}  // namespace zova
