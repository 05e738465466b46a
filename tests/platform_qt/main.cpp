#include <gtest/gtest.h>

#include <QApplication>

#include "platform_qt/modal_wait.h"

namespace {

// Counts the events it handles as the program's application does: a change
// that comes inside a handler waits until the outermost has returned.
class TTestApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* Receiver, QEvent* Event) override {
    const zova::TEventHandling handling;
    return QApplication::notify(Receiver, Event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TTestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
