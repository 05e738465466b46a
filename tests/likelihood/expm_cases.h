/*
 * Loads named rate matrices with their reference results into a map keyed by matrix name. A
 * "matrix" line selects the current entry and the tagged lines after it fill that entry, so their
 * order in the file matters. A file that cannot be opened gives an empty map.
 */
#pragma once
// Reader of tests/fixtures/likelihood/expm_cases.txt (made by make_expm.R)
// and model_expm_cases.txt (make_model_expm.R): rate matrices with their
// eigenvalues and R's expm(Q t).

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "likelihood/matrix_functions.h"

namespace zova::test {

struct TExpmCase {
  std::string Name;
  int32_t n = 0;
  // Row by row, n * n values: with n = 4, element (1, 2) is at index 6.
  std::vector<long double> Q;
  std::vector<long double> Eigen;                              // ascending
  std::vector<std::pair<double, std::vector<long double>>> P;  // t, expm(Q t)
  // (alpha, t) -> continuous-gamma average of P.
  std::vector<std::pair<std::pair<double, double>, std::vector<long double>>> GammaP;

  PMatrixOfExtended QMatrix() const {
    PMatrixOfExtended M(n);
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) M[i][j] = Q[static_cast<size_t>(i * n + j)];
    return M;
  }
};

inline std::map<std::string, TExpmCase> ReadExpmCases(const std::string& File = "expm_cases.txt") {
  std::map<std::string, TExpmCase> Cases;
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/" + File);
  std::string Line;
  // Stays valid while more matrices are added, since std::map does not move its elements on
  // insertion. It is null until the first "matrix" line, which must therefore precede the data
  // lines.
  TExpmCase* Cur = nullptr;
  // Reads up to the end of the line, so the leading scalars have to be extracted before it is
  // called.
  auto Values = [](std::istringstream& s) {
    std::vector<long double> v;
    long double x;
    while (s >> x) v.push_back(x);
    return v;
  };
  while (std::getline(In, Line)) {
    std::istringstream s(Line);
    std::string Tag;
    s >> Tag;
    if (Tag == "matrix") {
      std::string Name;
      int32_t n;
      s >> Name >> n;
      Cur = &Cases[Name];
      Cur->Name = Name;
      Cur->n = n;
    } else if (Tag == "Q") {
      Cur->Q = Values(s);
    } else if (Tag == "eigen") {
      Cur->Eigen = Values(s);
    } else if (Tag == "t") {
      double t;
      s >> t;
      Cur->P.emplace_back(t, Values(s));
    } else if (Tag == "gamma") {
      double a, t;
      std::string T;
      // T only swallows the word between the two numbers: "gamma 0.5 t 2" followed by the matrix
      // is stored under {0.5, 2}.
      s >> a >> T >> t;
      Cur->GammaP.push_back({{a, t}, Values(s)});
    }
  }
  return Cases;
}

}  // namespace zova::test
