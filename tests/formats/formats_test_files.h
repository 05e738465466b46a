#pragma once
// Scratch files for the format tests (in the process's own scratch folder,
// scratch_dir.h) and the path of the committed fixtures.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "scratch_dir.h"

namespace zova::test {

// Writes Text (bytes as given) to a scratch file and returns its path.
inline std::string WriteScratch(const std::string& Name, const std::string& Text) {
  const std::filesystem::path p = ScratchDir() / Name;
  // CTest runs each test in a process of its own, so no earlier test made the folder.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << Text;
  return p.string();
}

inline std::string FixturePath(const std::string& Relative) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/formats/" + Relative;
}

inline std::string ReadFileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The "name<TAB>sequence" lines of a fixture's .expected companion.
inline std::vector<std::pair<std::string, std::string>> ReadExpected(const std::string& Path) {
  std::vector<std::pair<std::string, std::string>> result;
  std::ifstream in(Path + ".expected");
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) result.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return result;
}

}  // namespace zova::test
