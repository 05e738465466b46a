#pragma once
// What the gene-duplication tests share: the ete3 cases and the species of
// a gene named as its species followed by a number ("human12").
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "zova_test_paths.h"

namespace zova::test {

inline nlohmann::json GeneDupFixtures() {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/genedups/genedup_fixtures.json");
  return nlohmann::json::parse(In);
}

inline std::string SpeciesOf(const std::string& Gene) { return Gene.substr(0, Gene.find_first_of("0123456789")); }

}  // namespace zova::test
