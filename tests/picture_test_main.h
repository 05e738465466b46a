#pragma once
// The main of a window test program that also takes pictures: offscreen,
// except under ZOVA_SCREENSHOT_DIR (a real Xvfb screen); a fixed font, so
// pictures do not depend on the machine's fonts; a scratch user folder; the
// Qt main-thread queue installed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFontDatabase>
#include <cstdio>

#include "common/private_files.h"
#include "platform/main_thread.h"
#include "platform_qt/qt_main_thread.h"
#include "scratch_dir.h"

namespace zova::test {

inline int RunPictureWindowTests(int argc, char** argv) {
  if (!getenv("ZOVA_SCREENSHOT_DIR")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The windows store their preferences: in a folder of this run's own.
  TTempDir userData;
  setenv(UserDataDirEnvVar, userData.Path().c_str(), 1);
  QApplication app(argc, argv);
  if (QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf") < 0) {
    fprintf(stderr, "LiberationSans-Regular.ttf (Debian fonts-liberation2) is missing\n");
    return 1;
  }
  // Workers hand their ends to the windows through the event loop, as in the program.
  TQtMainThread mainThread;
  SetMainThread(&mainThread);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  SetMainThread(nullptr);
  return result;
}

}  // namespace zova::test
