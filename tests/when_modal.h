#pragma once
// Runs an action once, as soon as a modal dialog (of kind T) is up and shown:
// the tests that answer, free or hand over something while a dialog waits.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace zova::test {

template <class T = QWidget>
class TWhenModal {
 public:
  explicit TWhenModal(std::function<void(T&)> Act) : FAct(std::move(Act)) {
    QObject::connect(&FPoll, &QTimer::timeout, [this] {
      auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
      if (FDone || !modal || !modal->isVisible()) return;
      FDone = true;
      FAct(*modal);
    });
    FPoll.start(5);
  }
  bool Done() const { return FDone; }

 private:
  std::function<void(T&)> FAct;
  QTimer FPoll;
  bool FDone = false;
};

}  // namespace zova::test
