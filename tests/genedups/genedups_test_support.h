#pragma once
// What the gene-duplication tests share: the ete3 cases, the species of a
// gene named as its species followed by a number ("human12") and the leaves
// below each node of a tree.
#include <fstream>
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "trees/tree_data.h"
#include "zova_test_paths.h"

namespace zova::test {

inline nlohmann::json GeneDupFixtures() {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/genedups/genedup_fixtures.json");
  return nlohmann::json::parse(In);
}

inline std::string SpeciesOf(const std::string& Gene) { return Gene.substr(0, Gene.find_first_of("0123456789")); }

// The leaf names below each node of a tree.
inline std::vector<std::vector<std::string>> Leaves(const TTreeData& T, const std::vector<std::string>& Names) {
  const int32_t N = T.NoOfOTUs();
  std::vector<std::vector<std::string>> L(2 * N - 1);
  for (int32_t I = 0; I < N; ++I) L[I] = {Names[I]};
  // Internal nodes may come in any order: repeat until every one is filled.
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (int32_t I = 0; I < N - 1; ++I) {
      const TNodeData& D = T.NodeArray()[I];
      if (!L[N + I].empty() || L[D.des1].empty() || L[D.des2].empty()) continue;
      L[N + I] = L[D.des1];
      L[N + I].insert(L[N + I].end(), L[D.des2].begin(), L[D.des2].end());
      std::sort(L[N + I].begin(), L[N + I].end());
      Changed = true;
    }
  }
  return L;
}

}  // namespace zova::test
