#include "analysis/progress/ui/progress_windows.h"
#include "app/zova_application.h"
#include "common/error_handling.h"

namespace zova {
void RegisterEmbeddedPrivateFiles();
bool StartProgressDemo(int argc, char** argv);
void InstallAnalysisDispatch();
}

int main(int argc, char** argv) {
  zova::SetCommandLine(argc, argv);
  zova::RegisterEmbeddedPrivateFiles();
  zova::TZovaApplication app(argc, argv);
  zova::InstallProgressWindows();
  zova::InstallAnalysisDispatch();
  zova::StartProgressDemo(argc, argv);
  return zova::RunZova(app);
}
