/*
 * Takes the process from command line to event loop in a fixed order. A webtop request is answered
 * first and ends the run, then start options that yield an exit status; the application object is
 * built only after both have passed.
 */
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/shell/start_options.h"
#include "app/shell/webtop.h"
#include "app/zova_application.h"
#include "browser/ui/browser_setup.h"
#include "common/error_handling.h"
#include "common/zova_switches.h"

namespace zova {
void RegisterEmbeddedPrivateFiles();
void RegisterEmbeddedBuildPrivateFiles();
bool StartProgressDemo(int argc, char** argv);
bool StartMatrixDemo(int argc, char** argv);
bool StartBrowserDemo(int argc, char** argv);
bool StartAlleleFreqDemo(int argc, char** argv);
}  // namespace zova

int main(int argc, char** argv) {
  // Answers for outside front ends: no window, no widget library.
  if (const std::vector<std::string> args(argv + 1, argv + argc); zova::IsWebtopRequest(args)) {
    // This branch returns before the registration further down, so it registers the embedded files
    // for itself.
    zova::RegisterEmbeddedPrivateFiles();
    const zova::TWebtopResult r = zova::ProcessParamsForWebtop(args);
    if (!r.Error.empty()) std::cerr << "zova: " << r.Error << '\n';
    return r.ExitCode;
  }
  // Help, version and unknown options are answered before Qt looks for a display.
  const int status = zova::AnswerStartOptions(zova::ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc)),
                                              std::cout, std::cerr);
  // Zero also ends the run here; only a negative status goes on to the window.
  if (status >= 0) return status;
  zova::SetCommandLine(argc, argv);
  zova::RegisterEmbeddedPrivateFiles();
  zova::RegisterEmbeddedBuildPrivateFiles();
  zova::PrepareBrowserFramework();
  if (const std::string note = zova::BrowserSandboxNote(); !note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  zova::TZovaApplication app(argc, argv);
  zova::InstallProgramServices();
  // Queues its work on a zero-delay timer, so it comes after the application object and before
  // RunZova. The result is ignored: without its switch the start simply continues.
  zova::StartProgressDemo(argc, argv);
  zova::StartMatrixDemo(argc, argv);
  zova::StartBrowserDemo(argc, argv);
  zova::StartAlleleFreqDemo(argc, argv);
  return zova::RunZova(app);
}
