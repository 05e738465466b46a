// The main-thread queue at the end of a run: workers waiting on it are
// released when it closes or goes, and later posts are refused.
#include "platform_qt/qt_main_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "self_freed_thread.h"

namespace zova {
namespace {

using namespace std::chrono_literals;

// Waits up to a few seconds for the worker; a worker still blocked is freed
// by running the pending work, so a failing test ends instead of hanging.
bool ReleasedInTime(std::future<void>& Worker, TQtMainThread* Queue) {
  if (Worker.wait_for(5s) == std::future_status::ready) return true;
  if (Queue) Queue->ProcessPendingWork();
  Worker.wait();
  return false;
}

// Waits until the worker has posted its work (it cannot be seen from outside
// otherwise).
void WaitUntilPosted() { std::this_thread::sleep_for(50ms); }

TEST(QtMainThread, RunsWorkOfAWorkerOnTheMainThread) {
  TQtMainThread queue;
  std::thread::id ranOn;
  auto worker = std::async(std::launch::async, [&] { queue.Synchronize([&] { ranOn = std::this_thread::get_id(); }); });
  QElapsedTimer t;
  t.start();
  while (worker.wait_for(1ms) != std::future_status::ready && t.elapsed() < 5000) QCoreApplication::processEvents();
  ASSERT_TRUE(ReleasedInTime(worker, &queue));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// What a worker wrote before it queued or synchronized work is what the
// work reads on the main thread. Under ThreadSanitizer the hand-over must be
// seen as ordered: work that travelled in the captures of an event posted
// to Qt (whose own lock the checker cannot see) was reported as a race.
TEST(QtMainThread, WorkReadsWhatItsWorkerWroteBeforeHandingItOver) {
  TQtMainThread queue;
  struct TResult {
    int Value = 0;
    std::string Text;
  };
  constexpr int Rounds = 50;
  std::vector<TResult> written(Rounds), readQueued(Rounds), readSynchronized(Rounds);
  std::atomic<int> queuedRan{0};
  auto worker = std::async(std::launch::async, [&] {
    for (int i = 0; i < Rounds; ++i) {
      written[i] = {i * 7 + 1, "round " + std::to_string(i)};
      auto shared = std::make_shared<TResult>(written[i]);
      queue.Queue([&, i, shared] {
        readQueued[i] = *shared;
        ++queuedRan;
      });
      queue.Synchronize([&, i] { readSynchronized[i] = written[i]; });
    }
  });
  QElapsedTimer t;
  t.start();
  while ((worker.wait_for(0ms) != std::future_status::ready || queuedRan < Rounds) && t.elapsed() < 10000)
    QCoreApplication::processEvents();
  ASSERT_TRUE(ReleasedInTime(worker, &queue));
  ASSERT_EQ(queuedRan, Rounds);
  for (int i = 0; i < Rounds; ++i) {
    EXPECT_EQ(readQueued[i].Value, i * 7 + 1);
    EXPECT_EQ(readQueued[i].Text, "round " + std::to_string(i));
    EXPECT_EQ(readSynchronized[i].Value, i * 7 + 1);
    EXPECT_EQ(readSynchronized[i].Text, "round " + std::to_string(i));
  }
}

TEST(QtMainThread, ClosingReleasesAWaitingWorkerWithoutRunningItsWork) {
  TQtMainThread queue;
  std::atomic<bool> ran{false};
  auto worker = std::async(std::launch::async, [&] { queue.Synchronize([&] { ran = true; }); });
  WaitUntilPosted();
  queue.Close();
  ASSERT_TRUE(ReleasedInTime(worker, &queue));
  // The event loop runs later (as the application's end may): nothing runs.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

TEST(QtMainThread, TheQueueGoesWhileAWorkerWaitsOnIt) {
  auto queue = std::make_unique<TQtMainThread>();
  std::atomic<bool> ran{false};
  TQtMainThread* raw = queue.get();
  auto worker = std::async(std::launch::async, [&ran, raw] { raw->Synchronize([&ran] { ran = true; }); });
  WaitUntilPosted();
  // Destroying it releases the worker and waits for it to leave the call;
  // the call posted to the event loop outlives the object harmlessly.
  std::thread destroyer([&queue] { queue.reset(); });
  const bool released = worker.wait_for(5s) == std::future_status::ready;
  if (!released) {
    raw->ProcessPendingWork();
    worker.wait();
  }
  destroyer.join();
  EXPECT_TRUE(released);
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

TEST(QtMainThread, PostsAfterTheCloseAreRefused) {
  TQtMainThread queue;
  std::atomic<bool> queuedEarly{false};
  std::atomic<int> ran{0};
  // Queued before the close, still pending when it comes: dropped.
  std::thread([&] { queue.Queue([&] { queuedEarly = true; }); }).join();
  queue.Close();
  std::thread([&] {
    queue.Queue([&] { ++ran; });
    queue.Synchronize([&] { ++ran; });
  }).join();
  queue.Queue([&] { ++ran; });
  QCoreApplication::processEvents();
  EXPECT_FALSE(queuedEarly);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(queue.Closed());
}

// A queue closed with work whose event never came (lost with an
// application that went first) leaves nothing behind: the next queue's work
// runs on its own event instead of waiting for one more post.
TEST(QtMainThread, WorkOfAClosedQueueTakesNoLaterQueuesTurn) {
  {
    TQtMainThread first;
    std::thread([&] { first.Queue([] {}); }).join();
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
  }
  TQtMainThread second;
  std::atomic<bool> ran{false};
  std::thread([&] { second.Queue([&] { ran = true; }); }).join();
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

// A completion handler may free its own thread under the Qt main thread:
// queued (the delete comes from the event loop after the handler, or from
// one the handler runs, as a dialog of its would) or at once. The worker
// touches nothing of the object after the handler, and a delete from inside
// the end does not wait for the worker.
TEST(QtMainThread, AHandlerMayFreeItsOwnThread) {
  TQtMainThread queue;
  IMainThread* previous = SetMainThread(&queue);
  test::RunSelfFreeCases([] { QCoreApplication::processEvents(); });
  SetMainThread(previous);
}

}  // namespace
}  // namespace zova
