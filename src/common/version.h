#pragma once
// The program's identity: version numbers, build code and the texts formed
// from them. The build text depends on developer mode, so these are functions.

#include <cstdint>
#include <string>

#include "common/zova_switches.h"

namespace zova {

inline constexpr int32_t ZovaMajorVersion = 12;
inline constexpr int32_t ZovaMinorVersion = 1;
inline constexpr int32_t ZovaRelease = 3;
inline constexpr char ZovaBuildDate[] = "2026/10/22";  // yyyy/mm/dd
inline constexpr char ZovaProcessorArchitecture[] = "x86_64";

// The major version followed by the two-digit year, month and day of the build date.
inline int32_t BUILD_CODE() {
  const std::string d = ZovaBuildDate;
  return std::stoi(std::to_string(ZovaMajorVersion) + d.substr(2, 2) + d.substr(5, 2) + d.substr(8, 2));
}
// "12261022-x86_64", with "-DEVELOPER" appended in developer mode.
inline std::string VER_ZOVA_BUILD() {
  std::string s = std::to_string(BUILD_CODE()) + "-" + ZovaProcessorArchitecture;
  if (IsDeveloper) s += "-DEVELOPER";
  return s;
}
inline std::string VER_ZOVA_MAJOR() { return "ZOVA " + std::to_string(ZovaMajorVersion); }
inline std::string VER_ZOVA_MAJOR_CHAR() { return std::to_string(ZovaMajorVersion); }
// The text that follows the major version: ".1.3".
inline std::string VER_ZOVA_MINOR() {
  return "." + std::to_string(ZovaMinorVersion) + "." + std::to_string(ZovaRelease);
}
inline std::string VER_ZOVA_MINOR_STR() { return VER_ZOVA_MINOR(); }
// Put before every window caption: "Z12".
inline std::string VER_ZOVA_WIN_CAPTION_PREFIX() { return "Z" + std::to_string(ZovaMajorVersion); }
// The per-build user folder name: "ZOVA12_12261022-x86_64/".
inline std::string ZOVA_USER_DIR() { return "ZOVA" + VER_ZOVA_MAJOR_CHAR() + "_" + VER_ZOVA_BUILD() + "/"; }
inline std::string APPLICATION_NAME() { return "zova"; }
inline std::string USER_INTERFACE() { return "Graphical"; }

// The maker's web-site address (scheme and host, no trailing slash), a setting
// of the installation that the shell passes to SetWebsiteUrl at start-up; the
// default until then. A trailing "/" is dropped.
inline constexpr char DefaultWebsiteUrl[] = "https://www.zova.org";
std::string WEBSITE_URL();
void SetWebsiteUrl(const std::string& Url);

}  // namespace zova
