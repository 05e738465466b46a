// The web addresses of the settings file, the divergence-time service's
// request address among them.
#include "app/shell/service_settings.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "app/shell/update_check.h"
#include "common/private_files.h"
#include "common/version.h"
#include "scratch_dir.h"

namespace zova {
namespace {

TEST(ServiceSettings, EveryAddressIsReadWithoutItsTrailingSlash) {
  test::TTempDir dir;
  const std::string ini = dir / "ZOVA.ini";
  std::ofstream(ini) << "[Web Addresses]\nWebsite=https://w.example/\nChronora=https://c.example\n"
                        "ChronoraApi=https://api.c.example/v1//\n";
  const TServiceSettings s = ReadServiceSettings(ini);
  EXPECT_EQ(s.Website, "https://w.example");
  EXPECT_EQ(s.Chronora, "https://c.example");
  EXPECT_EQ(s.ChronoraApi, "https://api.c.example/v1");
  EXPECT_EQ(s.Datamonkey, "");
  const TServiceSettings Previous = ServiceSettings();
  SetServiceSettings({"", "", "", "", "https://api.example/"});
  EXPECT_EQ(ServiceSettings().ChronoraApi, "https://api.example");
  SetServiceSettings(Previous);
}

// An address that is not set is added to the settings file the program
// reads: the message names it in full, wherever the user folder is.
TEST(ServiceSettings, AnUnsetAddressNamesTheSettingsFileInFull) {
  test::TTempDir userData;
  const char* before = std::getenv(UserDataDirEnvVar);
  const std::string kept = before ? before : "";
  ::setenv(UserDataDirEnvVar, userData.Path().c_str(), 1);
  const std::string file = userData.Path().string() + "/" + ZOVA_USER_DIR() + "Private/Ini/Settings.ini";
  TUpdateCheckResult unset;
  unset.Outcome = TUpdateOutcome::NotConfigured;
  const std::string messages[] = {ServiceNotSetMessage("ZOVA web-site", "Website"),
                                  UpdateCheckNotice(unset, true).Text};
  if (before)
    ::setenv(UserDataDirEnvVar, kept.c_str(), 1);
  else
    ::unsetenv(UserDataDirEnvVar);
  for (const std::string& m : messages) EXPECT_NE(m.find("section of " + file), std::string::npos) << m;
}

}  // namespace
}  // namespace zova
