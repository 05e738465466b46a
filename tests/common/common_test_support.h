#pragma once
// Helpers shared by the tests of the common library.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/string_list.h"

namespace zova::test {

// The whole file at Path, bytes as they are ("" when it cannot be read).
inline std::string ReadFileText(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The strings of List, in order.
inline std::vector<std::string> Lines(const TStringList& List) { return List.ToVector(); }

}  // namespace zova::test
