/*
 * Describes program releases and decides which of them suit a given build. A release record starts
 * out as the running build and is overwritten through UpdateInfo when it stands for a release from
 * the service's reply. The release list parses that reply in its constructor, and its queries then
 * filter the records by operating system and pick the greatest build code. Separate lookup
 * functions translate stored session versions into major program versions and citation keys.
 */
#include "common/version_info.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/version.h"

namespace zova {

// Two kinds match listed versions exactly, while sftZts uses ranges with both ends included.
// Version 1150 therefore gives 11 for sftZts but -1 for sftZas, and 850 lies in a gap between
// ranges and gives -1.
int32_t MapSessionVersionToZovaVersion(TSessionFileType Kind, int32_t Version) {
  struct TExact {
    int32_t Stored, Major;
  };
  static constexpr TExact Zas[] = {{110, 4}, {111, 5}, {112, 6}, {1011, 11}, {1200, 12}};
  static constexpr TExact Zsdx[] = {{1, 5}, {2, 6}, {1013, 11}, {1200, 12}};
  struct TRange {
    int32_t First, Last, Major;
  };
  static constexpr TRange Zts[] = {{500, 550, 4},    {551, 600, 5},    {601, 699, 6},   {700, 799, 7},
                                   {1000, 1001, 10}, {1002, 1199, 11}, {1200, 1299, 12}};
  switch (Kind) {
    case sftZas:
      for (const auto& e : Zas)
        if (e.Stored == Version) return e.Major;
      break;
    case sftZsdx:
      for (const auto& e : Zsdx)
        if (e.Stored == Version) return e.Major;
      break;
    case sftZts:
      for (const auto& r : Zts)
        if (Version >= r.First && Version <= r.Last) return r.Major;
      break;
  }
  return -1;
}

std::string MapMajorVersionToCitation(int32_t Major) {
  // The current release has a fixed key, so that its reference can be
  // replaced without touching the sentences that cite it.
  if (Major == 12) return "ZOVA_current";
  if ((Major >= 1 && Major <= 7) || (Major >= 10 && Major <= 11)) return fmt::format("ZovaRelease{}Citation", Major);
  return {};
}

std::string MapSessionVersionToZovaVersionString(TSessionFileType Kind, int32_t Version) {
  const int32_t major = MapSessionVersionToZovaVersion(Kind, Version);
  return major < 0 ? "Unknown" : fmt::format("ZOVA {}", major);
}

// ---- A release ----

TZovaVersionInfo::TZovaVersionInfo()
    : FApplicationName(VER_ZOVA_MAJOR()),
      FBuildCode(BUILD_CODE()),
      FCpuArchitecture(ZovaProcessorArchitecture),
      FMajor(ZovaMajorVersion),
      FMinor(ZovaMinorVersion),
      FOperatingSystem(OPERATING_SYSTEM()),
      FRelease(ZovaRelease),
      FReleaseType(ReleaseTypeString(ZovaReleaseType)) {}

// Replaces all nine fields without checking them, so nothing of the running build remains from the
// constructor. Os should be the lower-case word, because the comparisons elsewhere are exact.
void TZovaVersionInfo::UpdateInfo(int32_t Major, int32_t Minor, int32_t Release, int32_t BuildCode,
                                  const std::string& AppName, const std::string& Os, const std::string& CpuArch,
                                  const std::string& ReleaseType, const std::string& Message) {
  FMajor = Major;
  FMinor = Minor;
  FRelease = Release;
  FBuildCode = BuildCode;
  FApplicationName = AppName;
  FOperatingSystem = Os;
  FCpuArchitecture = CpuArch;
  FReleaseType = ReleaseType;
  FMessage = Message;
}

// Matches the lower-case words exactly; "Windows" would give "Unknown".
std::string TZovaVersionInfo::GetOsProperCase() const {
  if (FOperatingSystem == "windows") return "MS Windows";
  if (FOperatingSystem == "mac") return "macOS";
  if (FOperatingSystem == "linux") return "Linux";
  return "Unknown";
}

std::string TZovaVersionInfo::VersionInfoString() const {
  return fmt::format("version {}.{}.{} for {} - {}", FMajor, FMinor, FRelease, GetOsProperCase(), FCpuArchitecture);
}

bool TZovaVersionInfo::VersionInfoToFile(const std::string& FileName) const {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(FileName, ec);
  if (ec) throw EFileError(fmt::format("Cannot create file \"{}\"", FileName));
  // The record carries the display spelling of the system, "Linux" for "linux", which is not the
  // spelling that IsCompatible compares.
  WriteFileReplacing(path.string(), [&](std::ostream& out) {
    out << FMajor << '\n'
        << FMinor << '\n'
        << FRelease << '\n'
        << FBuildCode << '\n'
        << FReleaseType << '\n'
        << GetOsProperCase() << '\n'
        << FCpuArchitecture << '\n';
  });
  // The overload with an error code reports a failed check as false instead of throwing.
  return std::filesystem::exists(path, ec);
}

bool TZovaVersionInfo::IsCompatible(const std::string& Os, const std::string& /*CpuArch*/,
                                    const std::string& /*ReleaseType*/) const {
  return FOperatingSystem == Os;
}

bool TZovaVersionInfo::IsCompatible(const TZovaVersionInfo& Other) const {
  return IsCompatible(Other.FOperatingSystem, Other.FCpuArchitecture, Other.FReleaseType);
}

// Build codes are not compared here, so an older release passes as well; whoever asks must check
// that the candidate is newer.
bool TZovaVersionInfo::IsCompatibleUpgrade(const TZovaVersionInfo& Candidate) const {
  const std::string& t = Candidate.FReleaseType;
  // Stays true for a developer build or an unlisted type. The beta and alpha branches exclude by
  // name, so a candidate of an unlisted type passes them but not the stable branch.
  bool typeOk = true;
  if (FReleaseType == "stable")
    typeOk = t == "stable";
  else if (FReleaseType == "beta")
    typeOk = t != "alpha" && t != "developer";
  else if (FReleaseType == "alpha")
    typeOk = t != "developer";
  return typeOk && FOperatingSystem == Candidate.FOperatingSystem;
}

// ---- The release list ----

TZovaReleases::TZovaReleases(std::string Response) : FResponse(std::move(Response)) { FIsValid = ParseWebResponse(); }

// Appends records in reply order and stops at the first bad one. Errors inside, including those
// thrown by the JSON library, end in the handler below and become a log entry.
bool TZovaReleases::ParseWebResponse() {
  using nlohmann::json;
  try {
    // With exceptions switched off, malformed text yields a discarded value, which must be tested
    // before anything else is done with it.
    const json root = json::parse(FResponse, nullptr, false);
    if (root.is_discarded() || !root.is_array()) throw EZovaError("failed to parse JSON web response");
    for (const json& item : root) {
      // Checks presence and type before access, because the const operator[] of the JSON library
      // must not be used with a missing key. The result refers into root and is valid only while
      // root lives.
      auto need = [&item](const char* Key, bool IsNumber) -> const json& {
        if (!item.is_object() || !item.contains(Key) || (IsNumber ? !item[Key].is_number() : !item[Key].is_string()))
          throw EZovaError(fmt::format("expected \"{}\" value not found", Key));
        return item[Key];
      };
      auto number = [&need](const char* Key) {
        const json& v = need(Key, true);
        // A number written with a fraction is accepted and truncated toward zero: 12.0 gives 12
        // and 3.9 gives 3.
        return v.is_number_integer() ? v.get<int32_t>() : static_cast<int32_t>(v.get<double>());
      };
      const int32_t major = number("major");
      const int32_t minor = number("minor");
      const int32_t release = number("release");
      const int32_t buildCode = number("build_code");
      const std::string os = need("operating_system", false).get<std::string>();
      const std::string archText = need("cpu_arch", false).get<std::string>();
      int32_t archNumber = 0;
      try {
        size_t used = 0;
        archNumber = std::stoi(archText, &used);
        // stoi stops at the first character that is not a digit, so "64bit" would pass as 64.
        // Comparing the 2 characters used with the length of 5 rejects it.
        if (used != archText.size()) throw std::invalid_argument(archText);
      } catch (const std::exception&) {
        throw EZovaError(fmt::format("'{}' is not a valid integer value", archText));
      }
      // The service sends the architecture as a word size in a string: "64" becomes "x86_64".
      // Another valid number is kept as "?" and does not reject the record.
      const std::string arch = archNumber == 64 ? "x86_64" : archNumber == 32 ? "i386" : "?";
      auto info = std::make_unique<TZovaVersionInfo>();
      info->UpdateInfo(major, minor, release, buildCode, need("app_name", false).get<std::string>(), os, arch,
                       need("release_type", false).get<std::string>(), need("message", false).get<std::string>());
      // Reached only when every field has been read, so a record with a missing value never enters
      // the list half filled.
      FReleases.push_back(std::move(info));
    }
    // An empty array is well-formed but still counts as invalid, and nothing is logged for it.
    return !FReleases.empty();
  } catch (const std::exception& e) {
    FLog.Add(UserErrorText(e));
    return false;
  }
}

// The pointers lead to records owned by this list and dangle after Clear or after the list is
// destroyed. CpuArch and ReleaseType are passed on but do not narrow the result.
std::vector<const TZovaVersionInfo*> TZovaReleases::GetFilteredList(const std::string& Os, const std::string& CpuArch,
                                                                    const std::string& ReleaseType) const {
  std::vector<const TZovaVersionInfo*> result;
  for (const auto& r : FReleases)
    if (r->IsCompatible(Os, CpuArch, ReleaseType)) result.push_back(r.get());
  return result;
}

// The strict comparison keeps the earlier of two equal build codes. Entries must not be null.
// Codes laid out as in BUILD_CODE order by major version first, then by date: 12260101 beats
// 11261231.
const TZovaVersionInfo* TZovaReleases::FindNewestRelease(const std::vector<const TZovaVersionInfo*>& List) {
  const TZovaVersionInfo* best = nullptr;
  for (const TZovaVersionInfo* r : List)
    if (!best || r->GetBuildCode() > best->GetBuildCode()) best = r;
  return best;
}

// Returns nullptr when no release matches the system. The running build is not consulted, so the
// result may be older than it or the same.
const TZovaVersionInfo* TZovaReleases::LatestVersion(const std::string& Os, const std::string& CpuArch,
                                                     const std::string& ReleaseType) const {
  return FindNewestRelease(GetFilteredList(Os, CpuArch, ReleaseType));
}

}  // namespace zova
