#include "app/zova_application.h"
#include "common/error_handling.h"

namespace zova {
void RegisterEmbeddedPrivateFiles();
}

int main(int argc, char** argv) {
  zova::SetCommandLine(argc, argv);
  zova::RegisterEmbeddedPrivateFiles();
  zova::TZovaApplication app(argc, argv);
  return zova::RunZova(app);
}
