#pragma once
// The program's identity: version numbers, build code and the texts formed
// from them. The build text depends on developer mode, so these are functions.

#include <cstdint>
#include <string>

#include "common/zova_consts.h"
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
// The word the maker's web services know this platform by.
inline std::string OPERATING_SYSTEM() { return "linux"; }
// The platform as the version texts name it.
inline constexpr char ZovaPlatformName[] = "Linux";
// "(12261022-x86_64)".
inline std::string VER_ZOVA_TEST() { return "(" + VER_ZOVA_BUILD() + ")"; }
// Three lines for the version label: "ZOVA version 12.1.3", "For 64-bit
// x86-based Linux", "Build 12261022"; no line feed at the end.
inline std::string VERSION_LABEL_CAPTION() {
  return "ZOVA version " + VER_ZOVA_MAJOR_CHAR() + VER_ZOVA_MINOR() + "\nFor 64-bit x86-based " + ZovaPlatformName +
         "\nBuild " + std::to_string(BUILD_CODE());
}
// The product's full name, the main window's caption.
inline std::string VER_ZOVA_CAPTION() { return "ZOVA 12: Evolutionary Genetics Workbench"; }

// "alpha", "beta", "stable" or "developer".
inline std::string ReleaseTypeString(TZovaReleaseType Value) {
  static constexpr const char* Names[] = {"alpha", "beta", "stable", "developer"};
  return Value <= zrtDeveloper ? Names[Value] : "";
}

// The maker's web-site address (scheme and host, no trailing slash), a setting
// of the installation that the shell passes to SetWebsiteUrl at start-up; the
// default until then. A trailing "/" is dropped.
inline constexpr char DefaultWebsiteUrl[] = "https://www.zova.org";
std::string WEBSITE_URL();
void SetWebsiteUrl(const std::string& Url);

}  // namespace zova
