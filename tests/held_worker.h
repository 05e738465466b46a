#pragma once
// A worker that works until it is told to stop (Terminate), as a long run
// does between its checks: the tests that stop, close or quit during a run
// hold one.

#include <chrono>
#include <thread>

#include "common/zova_thread.h"

namespace zova::test {

class THeldWorker final : public TZOVAThread {
 public:
  THeldWorker() : TZOVAThread(true) {}

 protected:
  void Execute() override {
    while (!Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

}  // namespace zova::test
