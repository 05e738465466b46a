#pragma once
// Reader of tests/fixtures/likelihood/model_distances.txt (made by
// make_model_distances.R): a DNA and a protein sequence pair and the
// maximum-likelihood distances of each under several models.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "likelihood/matrix_functions.h"
#include "likelihood/substitution_model.h"

namespace zova::test {

struct TModelDistanceCase {
  std::string Name, Model, Likelihood;
  long double Alpha = 0, Invar = 0, Distance = 0;
};

struct TModelDistanceFixture {
  std::string Dna[2], Protein[2];
  std::vector<TModelDistanceCase> Cases;

  const TModelDistanceCase& Case(const std::string& Name) const {
    for (const auto& c : Cases)
      if (c.Name == Name) return c;
    throw std::runtime_error("no case " + Name);
  }
  // The site-pair table of a pair (rows: first sequence).
  static PMatrixOfExtended Pairs(TSeqDataType Type, const std::string& a, const std::string& b) {
    PMatrixOfExtended N(Type == TSeqDataType::DNA ? 4 : 20);
    for (size_t k = 0; k < a.size(); ++k) N[SeqCharCode(Type, a[k])][SeqCharCode(Type, b[k])] += 1;
    return N;
  }
};

inline TModelDistanceFixture ReadModelDistanceFixture() {
  TModelDistanceFixture f;
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/model_distances.txt");
  std::string Line;
  int32_t nDna = 0, nProtein = 0;
  while (std::getline(In, Line)) {
    std::istringstream s(Line);
    std::string Tag;
    s >> Tag;
    if (Tag == "dna") s >> f.Dna[nDna++];
    if (Tag == "protein") s >> f.Protein[nProtein++];
    if (Tag == "case") {
      TModelDistanceCase c;
      s >> c.Name >> c.Model >> c.Likelihood >> c.Alpha >> c.Invar >> c.Distance;
      f.Cases.push_back(c);
    }
  }
  return f;
}

}  // namespace zova::test
