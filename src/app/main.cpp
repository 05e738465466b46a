#include <iostream>
#include <string>
#include <vector>

#include "analysis/progress/ui/progress_windows.h"
#include "app/shell/start_options.h"
#include "app/zova_application.h"
#include "common/error_handling.h"

namespace zova {
void RegisterEmbeddedPrivateFiles();
bool StartProgressDemo(int argc, char** argv);
bool StartMatrixDemo(int argc, char** argv);
void InstallAnalysisDispatch();
}  // namespace zova

int main(int argc, char** argv) {
  // Help, version and unknown options are answered before Qt looks for a display.
  const int status = zova::AnswerStartOptions(zova::ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc)),
                                              std::cout, std::cerr);
  if (status >= 0) return status;
  zova::SetCommandLine(argc, argv);
  zova::RegisterEmbeddedPrivateFiles();
  zova::TZovaApplication app(argc, argv);
  zova::InstallProgressWindows();
  zova::InstallAnalysisDispatch();
  zova::StartProgressDemo(argc, argv);
  zova::StartMatrixDemo(argc, argv);
  return zova::RunZova(app);
}
