// The option-page tests run Qt WebEngine without a display (offscreen),
// without the GPU, and as root without the renderer's sandbox; the user
// folder of the run is a scratch folder holding this build's templates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <fstream>
#include <sstream>

#include "browser/ui/browser_services.h"
#include "browser/ui/browser_setup.h"
#include "common/private_files.h"
#include "scratch_dir.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  zova::test::TTempDir userDir;
  qputenv("ZOVA_USER_DATA_DIR", QByteArray::fromStdString(userDir / "user"));
  zova::PrepareBrowserFramework();
  QApplication app(argc, argv);
  QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  std::ifstream in(ZOVA_DIALOGS_ARCHIVE, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  zova::RegisterEmbeddedResource("Private/OptionsDialogs/zova_web_dialogs.zip", s.str());
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  zova::FreeBrowserWindows();
  return result;
}
