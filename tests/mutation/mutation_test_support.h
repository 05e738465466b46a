#pragma once
// What the variant-diagnosis tests share: their recorded replies and a
// whole-file read.
#include <fstream>
#include <sstream>
#include <string>

#include "zova_test_paths.h"

namespace zova::test {

inline std::string MutationFixture(const std::string& Name) {
  return std::string(ZOVA_SOURCE_DIR) + "/tests/mutation/fixtures/" + Name;
}

inline std::string ReadAll(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace zova::test
