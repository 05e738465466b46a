#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>

#include "browser/ui/browser_setup.h"
#include "common/private_files.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

int main(int argc, char** argv) {
  // Offscreen unless a display is asked for (pictures under Xvfb).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Saved option copies go to a scratch user folder; the shipped files are
  // copied into a scratch Private folder, so tests may add and remove files.
  setenv(zova::UserDataDirEnvVar, (zova::test::ScratchDir() / "user").c_str(), 1);
  const std::filesystem::path priv = zova::test::ScratchDir() / "Private";
  std::filesystem::create_directories(priv / "json");
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZOVA_SOURCE_DIR) + "/Private/json"))
    std::filesystem::copy_file(e.path(), priv / "json" / e.path().filename());
  setenv(zova::PrivateDirEnvVar, priv.c_str(), 1);
  // The options dialog's Help opens a browser window.
  zova::PrepareBrowserFramework();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
