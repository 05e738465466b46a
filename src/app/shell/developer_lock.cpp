#include "app/shell/developer_lock.h"

#include <cctype>
#include <filesystem>

#include "common/zova_ini_file.h"

namespace zova {

std::string ReadDeveloperLockDigest(const std::string& IniFile) {
  std::error_code ec;
  if (IniFile.empty() || !std::filesystem::is_regular_file(IniFile, ec)) return "";
  std::string digest;
  try {
    TZovaIniFile ini(IniFile, false);
    digest = ini.ReadString(DeveloperSection, "LockDigest", "");
  } catch (...) {
    return "";
  }
  if (digest.size() != 32) return "";
  for (char& c : digest) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return "";
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return digest;
}

bool DeveloperLockOpens(const std::string& Entry, const std::string& ExpectedDigest,
                        const std::function<std::string(const std::string&)>& Md5Hex) {
  if (ExpectedDigest.empty() || Entry.find_first_not_of(' ') == std::string::npos) return false;
  return Md5Hex(Entry) == ExpectedDigest;
}

}  // namespace zova
