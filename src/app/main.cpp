#include "app/zova_application.h"

int main(int argc, char** argv) {
  zova::TZovaApplication app(argc, argv);
  return zova::RunZova(app);
}
