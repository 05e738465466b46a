#include "common/private_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/errors.h"
#include "common/file_utils.h"

namespace zova {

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
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
  FPath.clear();
}

}  // namespace zova
