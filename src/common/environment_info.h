#pragma once
// What the program reports about its environment: the operating system, the
// installation id, the technical-information record of usage reports and
// developer information, and the platform codes that session files store to
// say whether their extended values can be read here.
//
// The record is a nlohmann-json object; this header brings only its forward
// declaration, so include <nlohmann/json.hpp> where the record is used.

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace zova {

// "Linux".
std::string GetOperatingSystem();

// ---- Session platform codes ----

// 1 "Windows 32-bit", 2 "Windows 64-bit", 3 "macOS 32-bit", 4 "macOS Intel
// 64-bit", 5 "Linux 32-bit", 6 "Linux 64-bit", 7 "Unknown OS", 8 "extended
// precision unsupporting", 10 "extended precision supporting"; empty for
// other codes.
std::string TargetPlatformString(int32_t Code);
// The code this program writes into session files: 6 (Linux 64-bit) where
// extended is the 10-byte x87 type, 8 where it is an 8-byte double. Raises
// EZovaError "Unknown extended floating point type" for any other width.
int32_t VerifiedTargetPlatform();
// Whether extended values written by that platform are 10-byte values this
// program reads: true for 1, 3, 4, 5, 6 and 10; false for 2 and 8 and for codes
// whose width is unknown (7, 9 and codes outside 1 .. 10).
bool SessionPlatformIsExtendedCompatible(int32_t Code);
// SessionPlatformIsExtendedCompatible(Code); when false Msg explains which
// platform wrote the file.
bool SessionIsSameTargetPlatform(int32_t Code, std::string& Msg);

// ---- Installation id and technical information ----

// The installation's id: the first line of "guid.txt" in the shared per-user
// folder; when that file does not exist, a new GUID in braces is written there
// and returned. Any failure gives "".
std::string GetGuidString();
// The technical-information record: "GUID", "User Type", "Version", "Build",
// "User Interface", "Platform", "No. of Cores" and "Available RAM  (MB)" (an
// integer; the key "Available RAM (MB)" with "n/a" when the free memory cannot
// be read), in that order.
nlohmann::ordered_json GetTechnicalInfoJSON();

// There is no browser registry to read on this platform: always -1.
int32_t GetIEVersion();

// ---- Downloads ----

// An HTTP GET: true with the reply's body on success. Installed by the
// platform's HTTP adapter at start-up; none is installed by default.
using THttpGetFunc = std::function<bool(const std::string& Url, std::string& Body)>;
// Installs Func (an empty function removes it); returns the previous one.
THttpGetFunc SetHttpGetFunc(THttpGetFunc Func);
// Fetches Url and saves the reply to TargetFile; returns TargetFile, or ""
// when the request fails, no HTTP client is installed or the file cannot be
// written (nothing is written then).
std::string DownloadURL(const std::string& Url, const std::string& TargetFile);

}  // namespace zova
