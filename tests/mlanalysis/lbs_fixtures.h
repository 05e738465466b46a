#pragma once
// The little-bootstraps fixtures under tests/fixtures/mlanalysis/lbs/.

#include <fstream>
#include <sstream>
#include <string>

#include "common/string_list.h"

#include "zova_test_paths.h"

namespace zova::test {

// The whole text of one fixture file (empty when it cannot be read).
inline std::string LbsFixture(const std::string& Name) {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/lbs/" + Name);
  std::stringstream s;
  s << In.rdbuf();
  return s.str();
}

// The taxa t1..t8 of the split and branch-length fixtures.
inline TStringList LbsTaxa8() {
  TStringList t;
  for (int i = 1; i <= 8; ++i) t.Add("t" + std::to_string(i));
  return t;
}

}  // namespace zova::test
