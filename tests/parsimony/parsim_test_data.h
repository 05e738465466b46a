#pragma once
// Helpers of the parsimony tests: fixture paths, a FASTA reader, Newick trees
// over named taxa, and brute-force references.

#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {

inline std::string ParsimFixture(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/parsimony/" + Name;
}

struct TAlignment {
  std::vector<std::string> Names;
  std::vector<std::string> Seqs;
};

inline TAlignment ReadFasta(const std::string& Path) {
  std::ifstream F(Path);
  if (!F) throw std::runtime_error("cannot open " + Path);
  TAlignment A;
  std::string Line;
  while (std::getline(F, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.empty()) continue;
    if (Line[0] == '>') {
      A.Names.push_back(Line.substr(1));
      A.Seqs.emplace_back();
    } else {
      A.Seqs.back() += Line;
    }
  }
  return A;
}

// The first tree of a Newick text over the given taxon names.
inline std::unique_ptr<TTreeData> ReadNewick(const std::string& Text, const std::vector<std::string>& Names) {
  TTreeList List;
  TStringList N;
  for (const auto& s : Names) N.Add(s);
  if (!List.ImportFromNewick(Text, &N)) throw std::runtime_error("bad Newick: " + List.ErrorMsg);
  return List.Items(0)->Clone();
}

}  // namespace zova::test
