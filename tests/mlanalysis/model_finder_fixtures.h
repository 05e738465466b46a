#pragma once
// IQ-TREE 2's ModelFinder on the fixed trees of the likelihood fixtures
// (tests/fixtures/mlanalysis/model_selection, make_model_selection_iqtree.sh:
// iqtree2 -m TESTONLY over the candidates both programs offer), and our
// record names as IQ-TREE writes the models; for the model-selection test
// and its benchmark.

#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zova::test {

// Our record's name ("TN93+G+I", "LG+G+I+F") as IQ-TREE writes the model:
// Fit: as in the fit table ("TN+I+G4"); TestOnly: as ModelFinder lists it,
// with +F on the nucleotide models of their own frequencies.
inline std::string IqTreeName(const std::string& Ours, bool TestOnly) {
  const std::string Base = Ours.substr(0, Ours.find('+'));
  const bool G = Ours.find("+G") != std::string::npos, I = Ours.find("+I") != std::string::npos;
  const bool F = Ours.find("+F") != std::string::npos;
  std::string b = Base == "TN93" ? "TN" : Base == "K2" ? "K2P" : Base == "mtREV24" ? "mtREV" : Base;
  const bool DnaFreqs = b == "HKY" || b == "TN" || b == "GTR";
  return b + ((F || (TestOnly && DnaFreqs)) ? "+F" : "") + (I ? "+I" : "") + (G ? "+G4" : "");
}

struct TModelFinderRow {
  double LnL = 0, Df = 0, BIC = 0;
};

// One TESTONLY table by model name ("laurasiatherian_testonly.txt").
inline std::map<std::string, TModelFinderRow> ReadModelFinder(const std::string& File) {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/model_selection/" + File);
  if (!In) throw std::runtime_error("missing fixture " + File);
  std::map<std::string, TModelFinderRow> Rows;
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream s(Line);
    std::string Model;
    TModelFinderRow r;
    s >> Model >> r.LnL >> r.Df >> r.BIC;
    Rows[Model] = r;
  }
  return Rows;
}

// ModelFinder's choice among Names (all of its list when empty): the
// smallest BIC.
inline std::string ModelFinderChoice(const std::map<std::string, TModelFinderRow>& Rows,
                                     const std::vector<std::string>& Names = {}) {
  std::string Best;
  double BestBic = std::numeric_limits<double>::infinity();
  for (const auto& [Model, r] : Rows) {
    bool Listed = Names.empty();
    for (const std::string& n : Names) Listed = Listed || n == Model;
    if (Listed && r.BIC < BestBic) {
      BestBic = r.BIC;
      Best = Model;
    }
  }
  return Best;
}

}  // namespace zova::test
