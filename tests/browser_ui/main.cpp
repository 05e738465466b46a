// The browser window tests run Qt WebEngine without a display (offscreen),
// without the GPU, and as root without the renderer's sandbox; the user
// folder of the run is a scratch folder, and the archives of this build are
// what the program would have embedded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <fstream>
#include <sstream>

#include "browser/ui/browser_services.h"
#include "browser/ui/browser_setup.h"
#include "common/private_files.h"
#include "scratch_dir.h"

namespace {

void RegisterArchive(const char* RelativePath, const char* File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  zova::RegisterEmbeddedResource(RelativePath, s.str());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  zova::test::TTempDir userDir;
  qputenv("ZOVA_USER_DATA_DIR", QByteArray::fromStdString(userDir / "user"));
  zova::PrepareBrowserFramework();
  QApplication app(argc, argv);
  RegisterArchive("Private/Help/zova_web_help.zip", ZOVA_HELP_ARCHIVE);
  RegisterArchive("Private/OptionsDialogs/zova_web_dialogs.zip", ZOVA_DIALOGS_ARCHIVE);
  zova::InstallHelpContextTable();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  zova::FreeBrowserWindows();
  return result;
}
