#pragma once
// Scratch folders of the tests. Every test that writes files writes them into
// a folder made fresh under the system's temporary folder with a name no
// other run can have (mkdtemp), and removes it again, so runs of several
// users or several builds on one machine never meet.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace zova::test {

// A fresh folder, removed with everything in it when the object goes.
class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zova-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot make a scratch folder from " + pattern);
    FPath = pattern;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }
  const std::filesystem::path& Path() const { return FPath; }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FPath)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path FPath;
};

// The test process's own scratch folder: made on first use, removed at exit.
inline const std::filesystem::path& ScratchDir() {
  static const TTempDir Dir;
  return Dir.Path();
}

// A path in the process's scratch folder.
inline std::string ScratchPath(const std::string& Name) { return (ScratchDir() / Name).string(); }

}  // namespace zova::test
