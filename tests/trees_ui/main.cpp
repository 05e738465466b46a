#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <cstdlib>

#include "scratch_dir.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window's settings go to a scratch user folder.
  const zova::test::TTempDir UserData;
  setenv("ZOVA_USER_DATA_DIR", UserData.Path().c_str(), 1);
  QApplication app(argc, argv);
  // The drawings' "Arial" is shown as Liberation Sans; the tests load that
  // one font file so that text measures the same wherever they run.
  if (QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf") < 0) {
    fprintf(stderr, "LiberationSans-Regular.ttf (Debian fonts-liberation2) is missing\n");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
