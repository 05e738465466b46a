/*
 * Checks how stored session versions map to program versions, how version texts are built, and how
 * a JSON reply listing releases is parsed, searched and compared with the running program.
 * Release() builds one object of such a reply and TZovaReleases parses the reply in its
 * constructor, keeping failures as log text. The developer switch is global and changes the texts,
 * so the test that sets it also resets it.
 */
#include "common/version_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "scratch_dir.h"

namespace zova {
namespace {

TEST(SessionVersions, MapToTheWritingProgram) {
  // The same number can mean different things per file kind, so the kind is part of the key. The
  // pairs 550/551 and 1299/1300 sit on both sides of a boundary: 550 still gives 4 and 551 gives
  // 5. An unknown version gives -1 and the text "Unknown".
  const struct {
    TSessionFileType Kind;
    int32_t Stored;
    int32_t Major;
    const char* Text;
  } cases[] = {
      {sftZts, 1001, 10, "ZOVA 10"},  {sftZts, 1002, 11, "ZOVA 11"}, {sftZts, 800, -1, "Unknown"},
      {sftZts, 500, 4, "ZOVA 4"},     {sftZts, 550, 4, "ZOVA 4"},    {sftZts, 551, 5, "ZOVA 5"},
      {sftZts, 1299, 12, "ZOVA 12"},  {sftZts, 1300, -1, "Unknown"}, {sftZas, 1200, 12, "ZOVA 12"},
      {sftZas, 111, 5, "ZOVA 5"},     {sftZas, 113, -1, "Unknown"},  {sftZsdx, 3, -1, "Unknown"},
      {sftZsdx, 1013, 11, "ZOVA 11"}, {sftZsdx, 2, 6, "ZOVA 6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapSessionVersionToZovaVersion(c.Kind, c.Stored), c.Major) << c.Kind << " " << c.Stored;
    EXPECT_EQ(MapSessionVersionToZovaVersionString(c.Kind, c.Stored), c.Text) << c.Kind << " " << c.Stored;
  }
}

TEST(VersionTexts, BuildAndDeveloperForms) {
  EXPECT_EQ(BUILD_CODE(), 12261022);
  EXPECT_EQ(VER_ZOVA_TEST(), "(12261022-x86_64)");
  EXPECT_EQ(VERSION_LABEL_CAPTION(), "ZOVA version 12.1.3\nFor 64-bit x86-based Linux\nBuild 12261022");
  const std::string dir = test::ScratchDir().string() + "/zova_version_record.txt";
  // The checks up to the reset are EXPECT, which carry on after a failure. An ASSERT that failed
  // here would leave the switch on for later tests.
  IsDeveloper = true;
  EXPECT_EQ(VER_ZOVA_BUILD(), "12261022-x86_64-DEVELOPER");
  EXPECT_EQ(ZOVA_USER_DIR(), "ZOVA12_12261022-x86_64-DEVELOPER/");
  // The record file does not carry developer mode.
  TZovaVersionInfo running;
  EXPECT_TRUE(running.VersionInfoToFile(dir));
  IsDeveloper = false;
  std::ifstream in(dir);
  std::stringstream s;
  s << in.rdbuf();
  // One value a line: major, minor, release, build code, release type, system, architecture.
  EXPECT_EQ(s.str(), "12\n1\n3\n12261022\nstable\nLinux\nx86_64\n");
  EXPECT_EQ(running.VersionInfoString(), "version 12.1.3 for Linux - x86_64");
  std::filesystem::remove(dir);
  // A folder that does not exist raises EFileError; the call does not merely return false.
  EXPECT_THROW(running.VersionInfoToFile(test::ScratchDir().string() + "/no/such/folder/v.txt"), EFileError);
}

// The version is fixed at 12.1.4 and the message is "m" plus the build code, so build 5 carries
// "m5". Arch is the bare number as text, which the parser turns into a name: "32" becomes "i386".
std::string Release(int Build, const std::string& Os, const std::string& Type, const std::string& Arch = "64") {
  return "{\"major\":12,\"minor\":1,\"release\":4,\"build_code\":" + std::to_string(Build) +
         ",\"operating_system\":\"" + Os + "\",\"cpu_arch\":\"" + Arch +
         "\",\"app_name\":\"ZOVA 12\",\"release_type\":\"" + Type + "\",\"message\":\"m" + std::to_string(Build) +
         "\"}";
}

TEST(Releases, ParseFailuresAreLoggedNotRaised) {
  // A reply is valid when it yields at least one release and nothing fails. Releases parsed before
  // a failure are kept: the fourth row counts 1 but is not valid. A number given as a JSON string
  // counts as not found.
  const struct {
    std::string Reply;
    bool Valid;
    int32_t Count;
    const char* Log;
  } cases[] = {
      {"[]", false, 0, ""},
      {"{\"major\":1}", false, 0, "failed to parse JSON web response\n"},
      {"not json", false, 0, "failed to parse JSON web response\n"},
      {"[" + Release(5, "linux", "stable") + ",{\"major\":12}]", false, 1, "expected \"minor\" value not found\n"},
      {"[{\"major\":\"12\"}]", false, 0, "expected \"major\" value not found\n"},
      {"[" + Release(5, "linux", "stable", "x") + "]", false, 0, "'x' is not a valid integer value\n"},
      {"[" + Release(5, "linux", "stable", "32") + "]", true, 1, ""},
  };
  for (const auto& c : cases) {
    TZovaReleases r(c.Reply);
    EXPECT_EQ(r.IsValid(), c.Valid) << c.Reply;
    EXPECT_EQ(r.GetCount(), c.Count) << c.Reply;
    EXPECT_EQ(r.GetLogText(), c.Log) << c.Reply;
  }
  TZovaReleases i386("[" + Release(5, "linux", "stable", "32") + "]");
  EXPECT_EQ(i386.GetItem(0).GetCpuArchitecture(), "i386");
  EXPECT_EQ(i386.GetItem(0).Message(), "m5");
}

TEST(Releases, NewestCompatibleAndUpgradeRules) {
  TZovaReleases list("[" + Release(7, "mac", "stable") + "," + Release(9, "linux", "beta") + "," +
                     Release(8, "linux", "stable") + "," + Release(9, "linux", "stable") + "]");
  ASSERT_TRUE(list.IsValid());
  // Equal build codes: the first in the reply wins.
  const TZovaVersionInfo* newest = list.LatestVersion("linux", "i386", "alpha");
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->ReleaseType(), "beta");
  EXPECT_EQ(list.LatestVersion("windows", "x86_64", "stable"), nullptr);
  EXPECT_TRUE(list.GetItem(0).IsCompatible("mac", "i386", "alpha"));

  // The types rank developer, alpha, beta, stable. A candidate is offered when it ranks no lower
  // than the running program and is for the same system.
  const struct {
    const char* Running;
    const char* Candidate;
    const char* CandidateOs;
    bool Offered;
  } cases[] = {
      {"stable", "stable", "linux", true},    {"stable", "beta", "linux", false},
      {"beta", "stable", "linux", true},      {"beta", "alpha", "linux", false},
      {"beta", "developer", "linux", false},  {"alpha", "beta", "linux", true},
      {"alpha", "developer", "linux", false}, {"developer", "alpha", "linux", true},
      {"developer", "alpha", "mac", false},
  };
  for (const auto& c : cases) {
    TZovaVersionInfo running, candidate;
    running.UpdateInfo(12, 1, 3, 1, "ZOVA 12", "linux", "x86_64", c.Running, "");
    // The candidate is newer in each row, release 4 against 3 and build 2 against 1, so type and
    // system alone decide.
    candidate.UpdateInfo(12, 1, 4, 2, "ZOVA 12", c.CandidateOs, "x86_64", c.Candidate, "");
    EXPECT_EQ(running.IsCompatibleUpgrade(candidate), c.Offered) << c.Running << " " << c.Candidate;
  }
}

TEST(Releases, ProperCaseOperatingSystems) {
  TZovaVersionInfo v;
  // The match is case-sensitive: "Linux" gives "Unknown" although it is the very text that "linux"
  // maps to.
  for (const auto& [os, proper] : {std::pair{"windows", "MS Windows"}, std::pair{"mac", "macOS"},
                                   std::pair{"linux", "Linux"}, std::pair{"Linux", "Unknown"}}) {
    v.UpdateInfo(1, 2, 3, 4, "a", os, "x86_64", "stable", "");
    EXPECT_EQ(v.GetOsProperCase(), proper) << os;
  }
}

}  // namespace
}  // namespace zova
