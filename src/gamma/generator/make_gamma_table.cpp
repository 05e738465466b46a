// Build-time generator of the discrete-gamma percentile table.
//
// For 100 shapes a_j = 0.04 * 2^(j/8) and the gamma distribution of mean 1
// (shape a, rate a), writes the mean rate of each of the 100 equal-probability
// bins: with z_k solving P(a, z) = k/100 (P the regularised lower incomplete
// gamma function, z = a * quantile), the mean of bin k is
// 100 * (P(a + 1, z_(k+1)) - P(a + 1, z_k)), with P(a + 1, z_100) = 1.
// Computed in long double and written as double literals that read back
// exactly (17 significant digits). Upper bins are differenced in the upper
// tail Q = 1 - P, so that values close to 1 keep their digits.
//
// Usage: make_gamma_table <output.cpp>

#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <cstdio>

namespace {

constexpr int NoOfShapes = 100;
constexpr int NoOfBins = 100;

long double GridShape(int j) { return 0.04L * std::pow(2.0L, static_cast<long double>(j) / 8.0L); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_gamma_table <output.cpp>\n");
    return 2;
  }
  std::FILE* Out = std::fopen(argv[1], "w");
  if (!Out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(Out,
               "// Generated at build time by make_gamma_table; do not edit.\n"
               "// Mean rate of each percentile bin (second index) of the mean-1 gamma\n"
               "// distribution at the grid shape 0.04 * 2^(j/8) (first index j).\n"
               "#include \"gamma/gamma_rate_table.h\"\n\n"
               "namespace zova::gamma_detail {\n\n"
               "const double GammaYColumns[%d][%d] = {\n",
               NoOfShapes, NoOfBins);
  for (int j = 0; j < NoOfShapes; ++j) {
    const long double a = GridShape(j);
    // Lower (P) and upper (Q) tail of Gamma(a + 1) at every bin edge.
    long double P[NoOfBins + 1];
    long double Q[NoOfBins + 1];
    P[0] = 0.0L;
    Q[0] = 1.0L;
    P[NoOfBins] = 1.0L;
    Q[NoOfBins] = 0.0L;
    for (int k = 1; k < NoOfBins; ++k) {
      const long double z = boost::math::gamma_p_inv(a, static_cast<long double>(k) / 100.0L);
      P[k] = boost::math::gamma_p(a + 1.0L, z);
      Q[k] = boost::math::gamma_q(a + 1.0L, z);
    }
    std::fprintf(Out, "  {");
    for (int k = 0; k < NoOfBins; ++k) {
      const long double Mean = (P[k + 1] <= 0.5L) ? 100.0L * (P[k + 1] - P[k]) : 100.0L * (Q[k] - Q[k + 1]);
      std::fprintf(Out, "%s%.17g", k == 0 ? "" : (k % 4 == 0 ? ",\n   " : ", "), static_cast<double>(Mean));
    }
    std::fprintf(Out, "}%s\n", j + 1 < NoOfShapes ? "," : "");
  }
  std::fprintf(Out, "};\n\n}  // namespace zova::gamma_detail\n");
  if (std::fclose(Out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
