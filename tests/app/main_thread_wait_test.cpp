#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "app/zova_application.h"
#include "common/zova_thread.h"
#include "main_window_fixture.h"
#include "platform/main_thread.h"

namespace zova {
namespace {

// A worker that needs the main thread twice: once during its work and once in
// its completion handler.
class TSyncingThread : public TZOVAThread {
 public:
  TSyncingThread() : TZOVAThread(true) {}
  std::atomic<int> MainThreadCalls{0};

 protected:
  void Execute() override {
    Synchronize([this] {
      if (MainThread().IsMainThread()) ++MainThreadCalls;
    });
  }
};

TEST(MainThreadWait, WaitForOnTheMainThreadServesTheWorkersSynchronizeCalls) {
  test::TTestApplication app;

  TSyncingThread thread;
  bool terminatedOnMain = false;
  thread.OnTerminate = [&](TZOVAThread*) { terminatedOnMain = MainThread().IsMainThread(); };
  thread.Start();
  thread.WaitFor();  // no event loop runs here: the wait itself must serve the worker
  EXPECT_EQ(thread.MainThreadCalls.load(), 1);
  EXPECT_TRUE(terminatedOnMain);
}

TEST(MainThreadWait, SynchronizeCarriesAnExceptionBackToTheWorker) {
  test::TTestApplication app;

  class TThrowingThread : public TZOVAThread {
   public:
    TThrowingThread() : TZOVAThread(true) {}
    std::string Caught;

   protected:
    void Execute() override {
      try {
        Synchronize([] { throw std::runtime_error("from the main thread"); });
      } catch (const std::exception& e) {
        Caught = e.what();
      }
    }
  } thread;
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(thread.Caught, "from the main thread");
}

}  // namespace
}  // namespace zova
