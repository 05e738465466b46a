#include "common/zova_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "common/date_time.h"
#include "common/string_list.h"
#include "common/zova_switches.h"
#include "platform/analysis_summary_sink.h"
#include "platform/main_thread.h"
#include "platform/pumped_main_thread.h"
#include "scratch_dir.h"
#include "self_freed_thread.h"

namespace zova {
namespace {

class TRecordingSink : public IAnalysisSummarySink {
 public:
  void AddCalculatedValue(const std::string& Name, const std::string& Value) override {
    Values.emplace_back(Name, Value);
  }
  void AddMessage(const std::string& Text) override { Messages.push_back(Text); }
  std::vector<std::pair<std::string, std::string>> Values;
  std::vector<std::string> Messages;
};

// Runs a function as its work; records where and how it ran.
class TTestThread : public TZOVAThread {
 public:
  explicit TTestThread(std::function<void(TTestThread&)> Work, bool CreateSuspended = true)
      : TZOVAThread(CreateSuspended), FWork(std::move(Work)) {}
  std::string AnalysisDescription() const override { return "Test Analysis"; }
  size_t StackSize = 0;
  std::atomic<bool> Ran{false};

 protected:
  void Execute() override {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &StackSize);
      pthread_attr_destroy(&attr);
    }
    Ran = true;
    if (FWork) FWork(*this);
  }

 private:
  std::function<void(TTestThread&)> FWork;
};

TEST(ZovaThread, InitialValues) {
  TTestThread thread(nullptr);
  EXPECT_EQ(thread.StartTime, MinDateTime);
  EXPECT_EQ(thread.EndTime, 0);
  EXPECT_EQ(thread.StartMemoryMB, -1.0);
  EXPECT_EQ(thread.EndMemoryMB, 0);
  EXPECT_TRUE(thread.IsSuccess);
  EXPECT_FALSE(thread.SkipSummaryUpdate);
  EXPECT_EQ(thread.GetLogText(), "");
  EXPECT_EQ(TZOVAThread(true).AnalysisDescription(), "ZOVA Thread");
  thread.Log().Add("first");
  thread.Log().Add("second");
  EXPECT_EQ(thread.GetLogText(), "first\nsecond\n");
  EXPECT_FALSE(thread.Started());
  EXPECT_EQ(thread.WaitFor(), 0);  // never started: returns at once
}

TEST(ZovaThread, RunsOnItsOwnThreadWithALargeStack) {
  std::thread::id workerId;
  TTestThread thread([&](TTestThread&) { workerId = std::this_thread::get_id(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(thread.Ran);  // suspended until Start
  thread.Start();
  thread.Start();  // a second start does nothing
  thread.WaitFor();
  EXPECT_TRUE(thread.Ran);
  EXPECT_TRUE(thread.Finished());
  EXPECT_NE(workerId, std::this_thread::get_id());
  EXPECT_GE(thread.StackSize, 4u * 1024 * 1024);
}

TEST(ZovaThread, StartAndEndTimesAndASecondStartExecuteKeepsTheFirst) {
  TDateTime firstStart = 0;
  double firstMemory = 0;
  const TDateTime before = Now();
  TTestThread thread([&](TTestThread& t) {
    t.StartExecute();
    firstStart = t.StartTime;
    firstMemory = t.StartMemoryMB;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    t.StartExecute();
    t.EndExecute();
  });
  thread.Start();
  thread.WaitFor();
  const TDateTime after = Now();
  EXPECT_EQ(thread.StartTime, firstStart);
  EXPECT_EQ(thread.StartMemoryMB, firstMemory);
  EXPECT_GT(thread.StartMemoryMB, 0);
  EXPECT_GT(thread.EndMemoryMB, 0);
  EXPECT_GE(thread.StartTime, before - 1e-9);
  EXPECT_LE(thread.EndTime, after + 1e-9);
  const double seconds = (thread.EndTime - thread.StartTime) * 86400.0;
  EXPECT_GE(seconds, 0.05);
  EXPECT_LT(seconds, 30.0);
}

TEST(ZovaThread, SummaryReceivesThreeTimingEntries) {
  TRecordingSink sink;
  TTestThread thread(nullptr);
  thread.SetAnalysisInfo(nullptr, &sink);
  thread.StartTime = EncodeDate(2024, 1, 2) + EncodeTime(10, 0, 0, 0);
  thread.EndTime = thread.StartTime + 2.5 / 86400.0;
  thread.UpdateAnalysisSummary();
  ASSERT_EQ(sink.Values.size(), 3u);
  EXPECT_EQ(sink.Values[0].first, "Test Analysis Start Time");
  EXPECT_EQ(sink.Values[0].second, "2024-01-02 10:00:00");
  EXPECT_EQ(sink.Values[1].first, "Test Analysis End Time");
  EXPECT_EQ(sink.Values[1].second, "2024-01-02 10:00:02");
  EXPECT_EQ(sink.Values[2].first, "Test Analysis Execution Time");
  EXPECT_EQ(sink.Values[2].second, "   2.500 (seconds)");
  EXPECT_TRUE(sink.Messages.empty());
}

TEST(ZovaThread, SkipSummaryUpdateOrNoSummaryLeavesItUntouched) {
  TRecordingSink sink;
  TTestThread thread(nullptr);
  thread.SetAnalysisInfo(nullptr, &sink);
  thread.SkipSummaryUpdate = true;
  thread.StartExecute();
  thread.EndExecute();
  thread.UpdateAnalysisSummary();
  EXPECT_TRUE(sink.Values.empty());

  TTestThread noSummary(nullptr);
  noSummary.UpdateAnalysisSummary();  // nothing to write to: no effect
}

TEST(ZovaThread, OnTerminateRunsThroughTheMainThreadAfterExecute) {
  class TRecordingMainThread : public IMainThread {
   public:
    void Synchronize(const std::function<void()>& Work) override {
      ++Calls;
      Work();
    }
    void Queue(std::function<void()> Work) override { Work(); }
    bool IsMainThread() const override { return true; }
    std::atomic<int> Calls{0};
  } mainThread;
  IMainThread* previous = SetMainThread(&mainThread);

  std::vector<std::string> order;
  TTestThread thread([&](TTestThread&) { order.push_back("execute"); });
  thread.OnTerminate = [&](TZOVAThread* sender) {
    order.push_back(sender == &thread && thread.Finished() ? "terminate" : "wrong sender");
  };
  thread.Start();
  thread.WaitFor();
  SetMainThread(previous);
  EXPECT_EQ(order, (std::vector<std::string>{"execute", "terminate"}));
  EXPECT_EQ(mainThread.Calls, 1);
}

TEST(ZovaThread, ExecuteErrorIsKeptForTheTerminator) {
  bool sawError = false;
  TTestThread thread([](TTestThread&) { throw std::runtime_error("search failed"); });
  thread.OnTerminate = [&](TZOVAThread* sender) { sawError = sender->FatalException != nullptr; };
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(sawError);
  try {
    std::rethrow_exception(thread.FatalException);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "search failed");
  }
}

TEST(ZovaThread, TerminateIsSeenByTheWorker) {
  std::atomic<int> rounds{0};
  TTestThread thread([&](TTestThread& t) {
    while (!t.Terminated()) {
      ++rounds;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t.IsSuccess = false;
  });
  thread.Start();
  while (rounds == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  thread.Terminate();
  thread.WaitFor();
  EXPECT_TRUE(thread.Terminated());
  EXPECT_FALSE(thread.IsSuccess);

  // Terminated before it started: Execute still runs and finds the flag set.
  bool sawTerminated = false;
  TTestThread early([&](TTestThread& t) { sawTerminated = t.Terminated(); });
  early.Terminate();
  early.Start();
  early.WaitFor();
  EXPECT_TRUE(sawTerminated);
}

// While a completion hold lives, a run whose work is done waits before its
// handler, self-freeing or not, and completes once the hold goes; a thread
// waited for does not wait, so its owner never waits on the hold.
TEST(ZovaThread, ACompletionHoldDefersTheHandlerUntilItGoesButNotForAThreadWaitedFor) {
  const auto waitUntil = [](const std::function<bool()>& Done) {
    for (int i = 0; i < 20000 && !Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Done();
  };
  std::atomic<bool> ownedEnded{false}, freeingEnded{false};
  std::unique_ptr<TTestThread> owned;
  {
    TCompletionHold hold;
    owned = std::make_unique<TTestThread>(nullptr);
    owned->OnTerminate = [&](TZOVAThread*) { ownedEnded = true; };
    auto* freeing = new TTestThread(nullptr);
    freeing->FreeOnTerminate = true;
    freeing->OnTerminate = [&](TZOVAThread*) { freeingEnded = true; };
    owned->Start();
    freeing->Start();
    ASSERT_TRUE(waitUntil([] { return TZOVAThread::CompletionsWaiting() == 2; }));
    EXPECT_FALSE(ownedEnded);
    EXPECT_FALSE(freeingEnded);
  }
  EXPECT_TRUE(waitUntil([&] { return freeingEnded.load(); }));
  owned->WaitFor();
  EXPECT_TRUE(ownedEnded);
  EXPECT_EQ(TZOVAThread::CompletionsWaiting(), 0);

  std::atomic<bool> waitedEnded{false};
  TCompletionHold hold;
  TTestThread waited(nullptr);
  waited.OnTerminate = [&](TZOVAThread*) { waitedEnded = true; };
  waited.Start();
  ASSERT_TRUE(waitUntil([] { return TZOVAThread::CompletionsWaiting() == 1; }));
  waited.WaitFor();
  EXPECT_TRUE(waitedEnded);
  EXPECT_EQ(TZOVAThread::CompletionsWaiting(), 0);
}

TEST(ZovaThread, FreeOnTerminateAndCreatedRunning) {
  static std::atomic<bool> destroyed{false};
  class TSelfFreeing : public TTestThread {
   public:
    using TTestThread::TTestThread;
    ~TSelfFreeing() override { destroyed = true; }
  };
  destroyed = false;
  std::atomic<bool> terminated{false};
  auto* thread = NewZovaThread<TSelfFreeing>(nullptr, true);
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [&](TZOVAThread*) { terminated = true; };
  thread->Start();
  for (int i = 0; i < 2000 && !destroyed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(destroyed);

  std::atomic<bool> ran{false};
  std::unique_ptr<TTestThread> running(NewZovaThread<TTestThread>([&](TTestThread&) { ran = true; }, false));
  running->WaitFor();
  EXPECT_TRUE(ran);
}

// A self-freeing thread is freed on the main thread, right after its
// handler, so what it owns never goes on the worker while the main thread
// frees or edits what that object reaches. Repeated with the main thread
// freeing a shared record at once, as a window does when the result shows:
// under the sanitizers a free on the worker shows as a race.
TEST(ZovaThread, ASelfFreeingThreadIsFreedOnTheMainThreadAfterItsHandler) {
  struct TShared {
    std::vector<int> Links;
  };
  class TOwning : public TTestThread {
   public:
    TOwning(TShared* Shared, std::thread::id* FreedOn) : TTestThread(nullptr), FShared(Shared), FFreedOn(FreedOn) {}
    ~TOwning() override {
      *FFreedOn = std::this_thread::get_id();
      // The owned record unlinks itself from the shared one as it goes.
      FShared->Links.clear();
    }

   private:
    TShared* FShared;
    std::thread::id* FFreedOn;
  };
  TPumpedMainThread mainThread;
  IMainThread* previous = SetMainThread(&mainThread);
  for (int round = 0; round < 300; ++round) {
    auto shared = std::make_unique<TShared>();
    shared->Links = {1};
    std::thread::id freedOn;
    bool handled = false;
    auto* thread = new TOwning(shared.get(), &freedOn);
    thread->FreeOnTerminate = true;
    thread->OnTerminate = [&](TZOVAThread*) {
      handled = true;
      EXPECT_EQ(freedOn, std::thread::id());  // not freed before its handler
    };
    thread->Start();
    while (!handled) {
      mainThread.Pump();
      std::this_thread::yield();
    }
    // The result is shown: the main thread frees what it owns at once.
    shared.reset();
    ASSERT_EQ(freedOn, std::this_thread::get_id()) << "round " << round;
  }
  SetMainThread(previous);
}

// A completion handler may free its own thread, at once or queued, under
// the default main thread (which runs queued work at once, on the worker)
// and under one pumped as an event loop would (the queued delete comes
// after the handler, or inside it when the handler runs the queue). The
// worker touches nothing of the object after the handler; a delete from
// inside the end does not wait for the worker, which ends on its own.
TEST(ZovaThread, AHandlerMayFreeItsOwnThreadUnderEitherMainThread) {
  {
    SCOPED_TRACE("default main thread");
    test::RunSelfFreeCases([] {});
  }
  SCOPED_TRACE("pumped main thread");
  TPumpedMainThread mainThread;
  IMainThread* previous = SetMainThread(&mainThread);
  test::RunSelfFreeCases([&mainThread] { mainThread.Pump(); });
  SetMainThread(previous);
}

TEST(ZovaThread, PeakMemoryOfTheThreadIsAddedToTheProgramTotal) {
  const int64_t before = PeakMemoryUsedByZova.load();
  constexpr size_t Size = 64u * 1024 * 1024;
  TTestThread thread([&](TTestThread& t) {
    t.StartExecute();
    std::vector<char> block(Size);
    for (size_t i = 0; i < Size; i += 4096) block[i] = static_cast<char>(i);
    t.EndExecute();
    t.UpdatePeakMemUsage();
    EXPECT_NE(block[4096], 1);  // keeps the block alive until here
  });
  thread.Start();
  thread.WaitFor();
  EXPECT_GE(thread.PeakMemoryUsedBytes, static_cast<int64_t>(Size * 9 / 10));
  EXPECT_GE(PeakMemoryUsedByZova.load() - before, static_cast<int64_t>(Size * 9 / 10));
  EXPECT_GT(thread.EndMemoryMB, thread.StartMemoryMB + 50);
}

TEST(ProcessFigures, MemoryAndProcessors) {
  const double current = GetCurrentProcessMemoryMB();
  const double peak = GetPeakWorkingSetSizeMB();
  EXPECT_GT(current, 1.0);
  EXPECT_GE(peak, current - 1.0);
  EXPECT_NEAR(GetCurrentProcessMemoryBytes() / 1048576.0, current, 16.0);
  int64_t available = 0;
  EXPECT_TRUE(GetAvailablePhysicalMemory(available));
  EXPECT_GT(available, 0);
  EXPECT_GE(GetNoOfProcessors(), 1);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<uint32_t>(getpid()));
}

TEST(ProcessFigures, DefaultNumberOfThreadsPerAnalysisKind) {
  struct Case {
    TDistTreeDlgOption option;
    bool aminoOrCoding;
    int32_t withOne;
    int32_t withSixteen;
  } cases[] = {
      {dtdoMLTree, false, 1, 4},        {dtdoMLClockTest, false, 1, 4},    {dtdoVIMP, false, 1, 4},
      {dtdoMLInferAncSeq, false, 1, 4}, {dtdoEpML, false, 1, 4},           {dtdoMLModelTest, false, 1, 6},
      {dtdoMLModelTest, true, 1, 8},    {dtdoMLPruvex, false, 1, 6},       {dtdoMLPruvex, true, 1, 8},
      {dtdoNJTree, false, 1, 8},        {dtdoMPTree, true, 1, 8},          {dtdoUPGMATree, false, 1, 8},
      {dtdoPairwiseDist, false, 1, 15}, {dtdoVelocronBLens, false, 1, 15}, {dtdoLbsTiming, false, 1, 15},
  };
  for (const Case& c : cases) {
    SetNoOfProcessorsOverride(1);
    EXPECT_EQ(GetDefaultNoOfProcessors(c.option, c.aminoOrCoding), c.withOne) << int(c.option);
    SetNoOfProcessorsOverride(16);
    EXPECT_EQ(GetDefaultNoOfProcessors(c.option, c.aminoOrCoding), c.withSixteen) << int(c.option);
  }
  SetNoOfProcessorsOverride(3);
  EXPECT_EQ(GetDefaultNoOfProcessors(dtdoMLTree, false), 2);

  // The one-argument form asks the installed hook about the active data.
  SetNoOfProcessorsOverride(16);
  EXPECT_EQ(GetDefaultNoOfProcessors(dtdoMLModelTest), 6);
  SetActiveDataIsAminoOrCodingHook([] { return true; });
  EXPECT_EQ(GetDefaultNoOfProcessors(dtdoMLModelTest), 8);
  SetActiveDataIsAminoOrCodingHook(nullptr);
  SetNoOfProcessorsOverride(0);
  EXPECT_GE(GetNoOfProcessors(), 1);
}

TEST(ProcessFigures, MemoryLog) {
  ClearProcessMemoryLog();
  EXPECT_EQ(GetProcessMemoryLogText(), "");
  LogCurrentProcessMemory("after load");
  LogCurrentProcessMemory("after search");
  const std::string text = GetProcessMemoryLogText();
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(after load \[\d+\.\d\d \]\nafter search \[\d+\.\d\d \]\n)")))
      << text;
  const std::string file = (test::ScratchDir() / ("zova_memlog_" + std::to_string(getpid()) + ".txt")).string();
  WriteProcessMemoryLog(file);
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), text);
  std::filesystem::remove(file);
  ClearProcessMemoryLog();
}

}  // namespace
}  // namespace zova
