#include "common/private_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "common/errors.h"
#include "common/file_utils.h"

namespace zova {

namespace {

// The scratch places and their lock are made on first use and never
// destroyed: a folder held by an object of static storage (the results
// folder) is removed by that object's destructor at exit, and static
// objects go in the reverse order of their making, so a registry made
// after that object would already be gone.
struct TScratchRegistry {
  std::mutex Lock;
  std::set<std::string> Places;
};

TScratchRegistry& Scratch() {
  static TScratchRegistry* const registry = new TScratchRegistry;
  return *registry;
}

std::filesystem::path ScratchKey(const std::string& Path) {
  std::error_code ec;
  std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::path(Path), ec);
  if (ec) return {};
  // "/tmp/x/" and "/tmp/x" name one place.
  if (!key.has_filename() && key.has_parent_path()) key = key.parent_path();
  return key;
}

bool PathStartsWith(const std::filesystem::path& Inner, const std::filesystem::path& Outer) {
  auto in = Inner.begin();
  for (const std::filesystem::path& part : Outer) {
    if (in == Inner.end() || *in != part) return false;
    ++in;
  }
  return true;
}

}  // namespace

void NoteScratchPlace(const std::string& Path) {
  const std::filesystem::path key = ScratchKey(Path);
  if (key.empty()) return;
  std::lock_guard<std::mutex> guard(Scratch().Lock);
  Scratch().Places.insert(key.string());
}

void ForgetScratchPlace(const std::string& Path) {
  const std::filesystem::path key = ScratchKey(Path);
  if (key.empty()) return;
  std::lock_guard<std::mutex> guard(Scratch().Lock);
  Scratch().Places.erase(key.string());
}

bool IsInScratchPlace(const std::string& Path) {
  if (Path.empty()) return false;
  const std::filesystem::path key = ScratchKey(Path);
  if (key.empty()) return false;
  std::lock_guard<std::mutex> guard(Scratch().Lock);
  for (const std::string& place : Scratch().Places)
    if (PathStartsWith(key, std::filesystem::path(place))) return true;
  return false;
}

TPrivateFolder::TPrivateFolder(const std::string& Parent, const std::string& Prefix) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path parent = Parent.empty() ? fs::temp_directory_path(ec) : fs::path(Parent);
  if (parent.empty()) parent = "/tmp";
  fs::create_directories(parent, ec);
  std::string pattern = (parent / (Prefix + "XXXXXX")).string();
  // mkdtemp makes the folder itself, exclusively and with mode 0700.
  if (!mkdtemp(pattern.data()))
    throw EFileError("Cannot make a private folder in " + parent.string() + ": " + std::strerror(errno));
  FPath = WithSlash(pattern);
  NoteScratchPlace(FPath);
}

TPrivateFolder::TPrivateFolder(TPrivateFolder&& Other) noexcept : FPath(std::move(Other.FPath)) { Other.FPath.clear(); }

TPrivateFolder& TPrivateFolder::operator=(TPrivateFolder&& Other) noexcept {
  if (this != &Other) {
    Remove();
    FPath = std::move(Other.FPath);
    Other.FPath.clear();
  }
  return *this;
}

void TPrivateFolder::Remove() noexcept {
  if (FPath.empty()) return;
  ForgetScratchPlace(FPath);
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
  FPath.clear();
}

}  // namespace zova
