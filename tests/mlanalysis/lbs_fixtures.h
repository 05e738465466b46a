#pragma once
// The little-bootstraps fixtures under tests/fixtures/mlanalysis/lbs/.

#include <fstream>
#include <sstream>
#include <string>

#include "zova_test_paths.h"

namespace zova::test {

// The whole text of one fixture file (empty when it cannot be read).
inline std::string LbsFixture(const std::string& Name) {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/lbs/" + Name);
  std::stringstream s;
  s << In.rdbuf();
  return s.str();
}

}  // namespace zova::test
