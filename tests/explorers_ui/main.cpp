#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/main_thread.h"
#include "platform/qt/qt_main_thread.h"
#include "scratch_dir.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings, form properties and recently used files go to a folder of this run.
  const zova::test::TTempDir userData;
  setenv("ZOVA_USER_DATA_DIR", userData.Path().c_str(), 1);
  QApplication app(argc, argv);
  zova::TQtMainThread mainThread;
  zova::SetMainThread(&mainThread);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  zova::SetMainThread(nullptr);
  return result;
}
