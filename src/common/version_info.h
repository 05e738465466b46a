#pragma once
// Release records: the running build or a build that the update service
// offers (TZovaVersionInfo), the release list parsed from the service's JSON
// reply (TZovaReleases), the version record file that "get_version_info"
// writes, and the map from the version numbers stored in session files to
// the program versions that wrote them.
//
// Everything here is plain data and pure functions; nothing is shared
// between threads. A release list owns its records.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"

namespace zova {

enum TSessionFileType : uint8_t { sftZas, sftZsdx, sftZts };

// The major program version that wrote a session file of this kind and stored
// version; -1 when the pair is unknown.
int32_t MapSessionVersionToZovaVersion(TSessionFileType Kind, int32_t Version);
// "Unknown" for -1, else "ZOVA <major>".
std::string MapSessionVersionToZovaVersionString(TSessionFileType Kind, int32_t Version);
// The citation key of the release paper of a major version: "ZOVA_current"
// for 12, "ZovaRelease<major>Citation" for 1 to 7, 10 and 11; empty for any
// other version.
std::string MapMajorVersionToCitation(int32_t Major);

class TZovaVersionInfo {
 public:
  // The running build.
  TZovaVersionInfo();

  void UpdateInfo(int32_t Major, int32_t Minor, int32_t Release, int32_t BuildCode, const std::string& AppName,
                  const std::string& Os, const std::string& CpuArch, const std::string& ReleaseType,
                  const std::string& Message);

  const std::string& GetApplicationName() const { return FApplicationName; }
  int32_t GetBuildCode() const { return FBuildCode; }
  const std::string& GetCpuArchitecture() const { return FCpuArchitecture; }
  int32_t GetMajor() const { return FMajor; }
  int32_t GetMinor() const { return FMinor; }
  const std::string& GetOs() const { return FOperatingSystem; }
  int32_t GetRelease() const { return FRelease; }
  const std::string& ReleaseType() const { return FReleaseType; }
  const std::string& Message() const { return FMessage; }

  // "MS Windows", "macOS", "Linux" or "Unknown".
  std::string GetOsProperCase() const;
  // "version 12.1.3 for Linux - x86_64".
  std::string VersionInfoString() const;
  // Writes the seven-line version record (major, minor, release, build code,
  // release type, operating system in proper case, architecture) to FileName
  // made absolute. Raises EFileError when it cannot be written; returns
  // whether the file exists afterwards.
  bool VersionInfoToFile(const std::string& FileName) const;

  // Only the operating system decides.
  bool IsCompatible(const std::string& Os, const std::string& CpuArch, const std::string& ReleaseType) const;
  bool IsCompatible(const TZovaVersionInfo& Other) const;
  // Called on the running build: whether Candidate may be offered. A stable
  // build takes stable releases, a beta build neither alpha nor developer
  // ones, an alpha build no developer ones, any other type all; then the
  // operating systems must be equal.
  bool IsCompatibleUpgrade(const TZovaVersionInfo& Candidate) const;

 private:
  std::string FApplicationName;
  int32_t FBuildCode = 0;
  std::string FCpuArchitecture;
  int32_t FMajor = 0;
  int32_t FMinor = 0;
  std::string FOperatingSystem;
  int32_t FRelease = 0;
  std::string FReleaseType;
  std::string FMessage;
};

class TZovaReleases {
 public:
  // Keeps the text and parses it at once.
  explicit TZovaReleases(std::string Response);

  // The reply is a JSON array of release objects. A failure is logged and
  // gives false; records read before it stay, but IsValid is then false.
  bool ParseWebResponse();
  bool IsValid() const { return FIsValid; }
  int32_t GetCount() const { return static_cast<int32_t>(FReleases.size()); }
  const TZovaVersionInfo& GetItem(int32_t Index) const { return *FReleases.at(static_cast<size_t>(Index)); }
  void Clear() { FReleases.clear(); }
  std::string GetLogText() const { return FLog.IsEmpty() ? std::string() : FLog.Text(); }

  // The compatible releases in list order (not owned).
  std::vector<const TZovaVersionInfo*> GetFilteredList(const std::string& Os, const std::string& CpuArch,
                                                       const std::string& ReleaseType) const;
  // The first release with the greatest build code; nullptr for none.
  static const TZovaVersionInfo* FindNewestRelease(const std::vector<const TZovaVersionInfo*>& List);
  const TZovaVersionInfo* LatestVersion(const std::string& Os, const std::string& CpuArch,
                                        const std::string& ReleaseType) const;

 private:
  std::string FResponse;
  bool FIsValid = false;
  TStringList FLog;
  std::vector<std::unique_ptr<TZovaVersionInfo>> FReleases;
};

}  // namespace zova
