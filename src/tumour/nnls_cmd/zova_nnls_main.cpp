// zova-nnls GENOTYPE_FILE FREQUENCY_FILE NUM_SNVS NUM_COLUMNS
//
// Solves the non-negative least-squares regression of the observed variant
// allele frequencies (FREQUENCY_FILE, one per SNV site) on the genotype
// columns (GENOTYPE_FILE, one line per site, NUM_COLUMNS comma-separated
// values) and prints one weight per line, in column order. Exit code 0 on
// success, 1 for bad arguments, 2 when a file cannot be read or solved (the
// reason on standard error).

#include <cstdio>
#include <exception>
#include <string>

#include <fmt/format.h>

#include "common/number_format.h"
#include "tumour/nnls.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: zova-nnls GENOTYPE_FILE FREQUENCY_FILE NUM_SNVS NUM_COLUMNS\n", stderr);
    return 1;
  }
  int32_t rows = 0, cols = 0;
  if (!zova::TryStrToInt(argv[3], rows) || !zova::TryStrToInt(argv[4], cols) || rows < 0 || cols < 0) {
    std::fputs("zova-nnls: NUM_SNVS and NUM_COLUMNS must be whole numbers of at least 0\n", stderr);
    return 1;
  }
  try {
    const auto a = zova::ReadNNLSGenotypeFile(argv[1], rows, cols);
    const auto b = zova::ReadNNLSFrequencyFile(argv[2], rows);
    const auto result = zova::SolveNNLS(a, rows, cols, b);
    for (double x : result.X) fmt::print("{}\n", x);
    return 0;
  } catch (const std::exception& e) {
    fmt::print(stderr, "zova-nnls: {}\n", e.what());
    return 2;
  }
}
