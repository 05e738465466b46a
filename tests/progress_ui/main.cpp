#include <gtest/gtest.h>

#include <QApplication>

#include "platform/main_thread.h"
#include "platform_qt/qt_main_thread.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Workers reach the windows through the Qt event loop, as in the program.
  zova::TQtMainThread mainThread;
  zova::SetMainThread(&mainThread);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  zova::SetMainThread(nullptr);
  return result;
}
