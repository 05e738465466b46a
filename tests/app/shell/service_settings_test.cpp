// The web addresses of the settings file, the divergence-time service's
// request address among them.
#include "app/shell/service_settings.h"

#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace
}  // namespace zova
