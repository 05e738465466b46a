#pragma once
// The main of a test program of windows: offscreen, a scratch user folder for
// settings and form properties, the Qt main-thread queue installed.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/main_thread.h"
#include "platform_qt/qt_main_thread.h"
#include "scratch_dir.h"

namespace zova::test {

inline int RunWindowTests(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  const TTempDir userData;
  setenv("ZOVA_USER_DATA_DIR", userData.Path().c_str(), 1);
  QApplication app(argc, argv);
  TQtMainThread mainThread;
  SetMainThread(&mainThread);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  SetMainThread(nullptr);
  return result;
}

}  // namespace zova::test
