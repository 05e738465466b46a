#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include "common/private_files.h"
#include "scratch_dir.h"

int main(int argc, char** argv) {
  // Offscreen unless a display is asked for (pictures under Xvfb).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The saved species map goes to a scratch user folder.
  setenv(zova::UserDataDirEnvVar, (zova::test::ScratchDir() / "user").c_str(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
