#pragma once
// The one application of a window benchmark: offscreen, with the Liberation
// Sans font the screenshots use, made on first use (SetUp runs once, after
// the application exists); and the process's peak resident memory for the
// counters.

#include <sys/resource.h>

#include <QApplication>
#include <QFontDatabase>

namespace zova::bench {

inline QApplication& OffscreenUiApp(const char* Name, void (*SetUp)() = nullptr) {
  static int argc = 1;
  static char name[64] = {};
  static char* argv[] = {name, nullptr};
  static QApplication* app = [&] {
    qstrncpy(name, Name, sizeof(name));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    if (SetUp) SetUp();
    return a;
  }();
  return *app;
}

inline double PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss);
}

}  // namespace zova::bench
