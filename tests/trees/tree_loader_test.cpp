#include "trees/tree_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "platform/pumped_main_thread.h"
#include "scratch_dir.h"
#include "split_test_helpers.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

struct TLoadResult {
  bool IsSuccess = false;
  std::vector<std::string> Messages;
};

// Runs a loading thread to its end and collects what its handler sees.
TLoadResult Load(TTreeList& list, const std::string& fileName) {
  std::promise<TLoadResult> done;
  auto* thread = new TLoadNewickTreeThread();
  thread->FileName = fileName;
  thread->SetTreeList(&list);
  thread->OnTerminate = [&done](TZOVAThread* sender) {
    auto* t = static_cast<TLoadNewickTreeThread*>(sender);
    done.set_value(TLoadResult{t->IsSuccess, t->MessagesLog.ToVector()});
  };
  thread->Start();  // frees itself after the handler
  return done.get_future().get();
}

std::string Temp(const std::string& name) { return test::ScratchDir().string() + "/" + name; }

using testing::ReadFileText;

TEST(TreeLoader, LoadsANewickFile) {
  const std::string path = Temp("ta_load_ok.nwk");
  std::ofstream(path) << "((a:0.1,b:0.2):0.3,c:0.4);\n";
  TTreeList list;
  const TLoadResult r = Load(list, path);
  EXPECT_TRUE(r.IsSuccess);
  EXPECT_TRUE(r.Messages.empty());
  EXPECT_EQ(list.NoOfOTUs(), 3);
}

TEST(TreeLoader, FailuresCarryTheirReason) {
  TTreeList list;
  const std::string missing = Temp("ta_no_such_tree.nwk");
  TLoadResult r = Load(list, missing);
  EXPECT_FALSE(r.IsSuccess);
  ASSERT_EQ(r.Messages.size(), 1u);
  EXPECT_EQ(r.Messages[0], "The specified newick file does not exist: " + missing);

  const std::string bad = Temp("ta_load_bad.nwk");
  std::ofstream(bad) << "((a,b),c);((a,b),x);\n";
  r = Load(list, bad);
  EXPECT_FALSE(r.IsSuccess);
  ASSERT_EQ(r.Messages.size(), 1u);
  EXPECT_EQ(r.Messages[0], "The taxon \"x\" of tree 2 is not in the first tree");
}

TEST(TreeLoader, RecoveryFileHoldsTheNewestText) {
  const std::string path = Temp("ta_recovery.nwk");
  for (int round = 0; round < 5; ++round) {
    {
      // All writers queue on the lock and then get it in no particular order.
      std::lock_guard<std::mutex> hold(SaveNewickCS);
      for (int i = 0; i < 12; ++i) SaveNewickRecoveryFile("(a,b" + std::to_string(round * 100 + i) + ");", path);
    }
    WaitForNewickExports();
    EXPECT_EQ(ReadFileText(path), "(a,b" + std::to_string(round * 100 + 11) + ");\n");
  }
}

TEST(TreeLoader, DeletedRecoveryFileIsNotWrittenAgain) {
  const std::string path = Temp("ta_recovery_deleted.nwk");
  {
    std::lock_guard<std::mutex> hold(SaveNewickCS);
    for (int i = 0; i < 6; ++i) SaveNewickRecoveryFile("(a,b);", path);
  }
  DeleteRecoveryFile(path);
  WaitForNewickExports();
  EXPECT_FALSE(std::filesystem::exists(path));
  DeleteRecoveryFile(path);  // nothing to delete: returns normally
  SaveNewickRecoveryFile("(c,d);", path);
  WaitForNewickExports();
  EXPECT_EQ(ReadFileText(path), "(c,d);\n");
}

// Writers free themselves through the main thread. A wait there serves them
// and returns when every one is gone, so a test that waited leaves no writer
// to the program's end (the leak checker reports those).
TEST(TreeLoader, AWaitOnTheMainThreadReturnsWithEveryWriterFreed) {
  TPumpedMainThread Main;
  struct TRestore {
    IMainThread* Previous;
    ~TRestore() { SetMainThread(Previous); }
  } Restore{SetMainThread(&Main)};
  const std::string path = Temp("ta_recovery_main_thread.nwk");
  for (int i = 0; i < 8; ++i) SaveNewickRecoveryFile("(a,b" + std::to_string(i) + ");", path);
  WaitForNewickExports();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time for a late writer to ask
  EXPECT_EQ(Main.Pump(), 0) << "writers still waiting to be freed";
  EXPECT_EQ(ReadFileText(path), "(a,b7);\n");
}

// Nobody waits for a recovery-file writer, so one may still run while the
// program exits: it must find what the writers share still whole (under
// AddressSanitizer a write into freed state aborts), and the newest text still
// lands when something waits at exit. The child checks its file itself: it
// lives in the child's own scratch folder.
TEST(TreeLoaderDeathTest, WritersStillRunningAtExitFindTheirStateWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static const std::string* const File = new std::string(Temp("ta_recovery_at_exit.nwk"));
        // Exit handlers run in reverse order of registration: this one runs
        // after the writers' state made below would have been destroyed.
        std::atexit([] {
          SaveNewickCS.unlock();
          WaitForNewickExports();
          const bool Newest = ReadFileText(*File) == "(a,b3);\n";
          std::error_code ec;
          std::filesystem::remove_all(test::ScratchDir(), ec);
          std::_Exit(Newest ? 0 : 3);
        });
        DeleteRecoveryFile(*File);  // makes the writers' state
        SaveNewickCS.lock();
        for (int i = 0; i < 4; ++i) SaveNewickRecoveryFile("(a,b" + std::to_string(i) + ");", *File);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zova
