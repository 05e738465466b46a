#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFontDatabase>

#include "common/private_files.h"
#include "platform/main_thread.h"
#include "platform_qt/qt_main_thread.h"
#include "scratch_dir.h"

int main(int argc, char** argv) {
  // Offscreen, except for the pictures, which are taken on a real (Xvfb)
  // screen.
  if (!getenv("ZOVA_SCREENSHOT_DIR")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The windows store their preferences: in a folder of this run's own.
  zova::test::TTempDir userData;
  setenv(zova::UserDataDirEnvVar, userData.Path().c_str(), 1);
  QApplication app(argc, argv);
  if (QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf") < 0) {
    fprintf(stderr, "LiberationSans-Regular.ttf (Debian fonts-liberation2) is missing\n");
    return 1;
  }
  // Workers hand their ends to the windows through the event loop, as in the program.
  zova::TQtMainThread mainThread;
  zova::SetMainThread(&mainThread);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  zova::SetMainThread(nullptr);
  return result;
}
