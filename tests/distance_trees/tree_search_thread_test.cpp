// The tree-search thread base and the distance-tree threads: the run
// protocol (return value, cancelled and success flags, log), progress that
// reaches the progress object only through it, and stopping a computer.
#include "distance/trees/tree_search_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "distance/trees/tree_est_func.h"
#include "distance_trees/dtrees_test_support.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using namespace dtrees_test;

// Records what reaches the progress window.
class TRecordingProgress : public IRuntimeProgress {
 public:
  // The callback runs while Lock is held, and std::mutex is not recursive, so OnPercent must not
  // call back into this object's SetProgress or row methods. The percentage is stored first, so a
  // callback already finds its own report in Percents.
  void SetProgress(int32_t Percent) override {
    std::lock_guard<std::mutex> guard(Lock);
    Percents.push_back(Percent);
    if (OnPercent) OnPercent(Percent);
  }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    std::lock_guard<std::mutex> guard(Lock);
    Rows.push_back(Name + "=" + Value);
  }
  // Removals share the Rows list with updates, marked by a leading minus, so one comparison checks
  // both the content and the order of the calls.
  void RemoveRunStatusInfo(const std::string& Name) override {
    std::lock_guard<std::mutex> guard(Lock);
    Rows.push_back("-" + Name);
  }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override { Visible = true; }
  void Hide() override { Visible = false; }
  bool GetIsVisible() const override { return Visible; }

  // Guards Percents and Rows while a search runs. The tests read both without it, which holds only
  // because they do so after WaitFor has returned.
  std::mutex Lock;
  std::vector<int32_t> Percents;
  std::vector<std::string> Rows;
  // Set it before Start; left empty, it is skipped. It is called from inside the report, so it can
  // act on the thread at an exact point of its progress.
  std::function<void(int32_t)> OnPercent;
  // Starts as true so that finding it false after a run shows that Hide was called.
  bool Visible = true;
};

// A thread whose search is given by the test.
class TScriptedSearchThread : public TTreeSearchThread {
 public:
  explicit TScriptedSearchThread(std::function<void(TScriptedSearchThread&)> Work) : FWork(std::move(Work)) {
    // The tests keep these threads as local variables and read their results after WaitFor, so the
    // object must outlive its run and must not delete itself.
    FreeOnTerminate = false;
  }
  int32_t Searches = 0;

 protected:
  void Search() override {
    ++Searches;
    FWork(*this);
  }

 private:
  std::function<void(TScriptedSearchThread&)> FWork;
};

// A stop requested before Start still goes through the whole run protocol: WaitFor gives 1 and
// EndTime is set, while the search body is not entered.
TEST(TreeSearchThread, TerminatedBeforeItStartsIsCancelledWithoutSearching) {
  TScriptedSearchThread thread([](TScriptedSearchThread&) {});
  thread.Terminate();
  thread.Start();
  EXPECT_EQ(1, thread.WaitFor());
  EXPECT_TRUE(thread.Canceled());
  EXPECT_EQ(0, thread.Searches);
  EXPECT_TRUE(thread.RemainingTime().empty());
  EXPECT_GT(thread.EndTime, 0.0);
}

// A failure and a stop both return 1; Canceled tells them apart, being false here. The exception's
// text ends up in the log with a line break added, and the progress window is hidden even though
// the search threw.
TEST(TreeSearchThread, AnErrorInTheSearchStaysInTheThread) {
  TRecordingProgress progress;
  TScriptedSearchThread thread([](TScriptedSearchThread&) { throw EZovaError("the matrix is empty"); });
  thread.SetProgressDlg(&progress);
  thread.Start();
  EXPECT_EQ(1, thread.WaitFor());
  EXPECT_FALSE(thread.IsSuccess);
  EXPECT_FALSE(thread.Canceled());
  EXPECT_EQ("the matrix is empty\n", thread.GetLogText());
  EXPECT_FALSE(progress.Visible);
}

TEST(TreeSearchThread, ProgressAndRowsGoThroughTheProgressObject) {
  TRecordingProgress progress;
  TScriptedSearchThread thread([](TScriptedSearchThread& t) {
    t.OnProgress(40);
    t.UpdateRunStatusInfo("Status", "Joining");
    t.RemoveRunStatusInfo("Status");
    // With ShowProgress off, a percentage is still stored in the thread but no longer passed on:
    // Progress() gives 70 while the recorder has only the 40.
    t.ShowProgress = false;
    t.OnProgress(70);
  });
  thread.SetProgressDlg(&progress);
  thread.Start();
  EXPECT_EQ(0, thread.WaitFor());
  EXPECT_TRUE(thread.IsSuccess);
  EXPECT_EQ(std::vector<int32_t>({40}), progress.Percents);
  EXPECT_EQ(70, thread.Progress());
  EXPECT_EQ(std::vector<std::string>({"Status=Joining", "-Status"}), progress.Rows);
  EXPECT_EQ("estimating time", thread.RemainingTime());
}

// Engines report far more often than a window can show: a repeated
// percentage waits for the next interval, a new one or a new status goes at
// once.
TEST(TreeSearchThread, RepeatedPercentagesArePassedOnOncePerInterval) {
  TRecordingProgress progress;
  TScriptedSearchThread thread([](TScriptedSearchThread& t) {
    // These calls must all fall within one interval, since a later 5 would be passed on again and
    // add an entry.
    for (int i = 0; i < 1000; ++i) t.OnProgress(5);
    t.OnProgress(6);
    t.OnProgress(6);
    t.SetStatus("Preparing display");
    t.OnProgress(6);
    // The extra 20 ms put the next call clearly past the interval, so that the repeated 6 is due
    // again.
    std::this_thread::sleep_for(TTreeSearchThread::ProgressInterval + std::chrono::milliseconds(20));
    t.OnProgress(6);
  });
  thread.SetProgressDlg(&progress);
  thread.Start();
  EXPECT_EQ(0, thread.WaitFor());
  // The 5 comes from the first of the thousand calls. The three sixes are the new percentage, the
  // one after the status change and the one after the sleep; the second 6 in a row is held back.
  EXPECT_EQ(std::vector<int32_t>({5, 6, 6, 6}), progress.Percents);
}

TEST(TreeSearchThread, DeprecatedProgressCallsRaise) {
  TScriptedSearchThread thread([](TScriptedSearchThread&) {});
  EXPECT_THROW(thread.ClearDistCalcPerc(), EZovaError);
  EXPECT_THROW(thread.DistCalcFinishedProc(), EZovaError);
  EXPECT_THROW(thread.ClearTreeSearchPerc(), EZovaError);
  EXPECT_THROW(thread.TreeSearchFinishedProc(), EZovaError);
}

TEST(TreeSearchThread, RemainingTimeEstimate) {
  struct TCase {
    int32_t Percent;
    double Elapsed;
    const char* Text;
  };
  // The estimate is trunc((100 - Percent) * Elapsed / Percent) + 1 seconds. For 25 % in 61 s, 61 /
  // 25 = 2.44 s per percent, times 75 is 183, plus one is 184 s or 00:03:04. Hours are not carried
  // into days, hence 99:00:01.
  const TCase cases[] = {
      {0, 100, ""},             // nothing done yet
      {50, 5.9, ""},            // within the first five seconds
      {50, 10, "00:00:11"},     // 50 % in 10 s: 10 s left, plus one
      {1, 3600, "99:00:01"},    // trunc(99 * 3600) + 1 seconds
      {100, 7200, "00:00:01"},  // done: only the added second
      {25, 61, "00:03:04"},     // trunc(75 * 2.44) + 1 = 184
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Text, RemainingTimeText(c.Percent, c.Elapsed)) << c.Percent;
}

TEST(DistanceTreeThreads, NJThreadBuildsTheNJTreeAndReportsUpTo100) {
  const int32_t n = 30;
  PDistanceMatrix D = RandomMatrix(n, 21);
  TTreeData expected(n, true, false, false);
  MakeNJTree(expected, D, false);
  // Created without branch lengths, unlike the expected tree; the thread has to switch them on,
  // which isBLen confirms after the run.
  TTreeData tree(n, false, false, false);
  TRecordingProgress progress;
  auto* thread = new TNJTreeSearchThread(&tree, &D);
  // The thread is queried after it ends and deleted by hand at the end of the test, so deleting
  // itself would leave a dangling pointer and a second delete.
  thread->FreeOnTerminate = false;
  thread->SetProgressDlg(&progress);
  thread->Start();
  EXPECT_EQ(0, thread->WaitFor());
  EXPECT_TRUE(tree.isBLen());
  EXPECT_TRUE(expected.Identical(tree));
  ASSERT_FALSE(progress.Percents.empty());
  EXPECT_EQ(100, progress.Percents.back());
  EXPECT_EQ("Searching NJ Tree", thread->Status());
  EXPECT_EQ("NJ Tree Search", thread->AnalysisDescription());
  // Options of the minimum-evolution computer do not apply.
  thread->SetMaxNoOfTrees(5);
  thread->SetUseInitialNJTree(true);
  thread->SetThreshold(0.5);
  EXPECT_EQ(0, thread->MaxNoOfTrees());
  EXPECT_FALSE(thread->UseInitialNJTree());
  EXPECT_EQ(0.0, thread->Threshold());
  delete thread;
}

TEST(DistanceTreeThreads, StopEndsTheComputerAndMarksTheRunCancelled) {
  const int32_t n = 60;
  PDistanceMatrix D = RandomMatrix(n, 22);
  // A deep copy taken before the run, to show that a stopped search also hands the matrix back
  // unchanged.
  const PDistanceMatrix copy = D.Clone();
  TTreeData tree(n, true, false, false);
  TRecordingProgress progress;
  TUPGMATreeSearchThread thread(&tree, &D);
  thread.FreeOnTerminate = false;
  thread.SetProgressDlg(&progress);
  std::atomic<int32_t> calls{0};
  progress.OnPercent = [&](int32_t) {
    // The equality makes the request go out once, from within the third report, while the search
    // is under way.
    if (++calls == 3) thread.Terminate();
  };
  thread.Start();
  EXPECT_EQ(1, thread.WaitFor());
  EXPECT_TRUE(thread.Canceled());
  // A stop is not an error: the run returns 1 and counts as cancelled, yet IsSuccess stays true.
  EXPECT_TRUE(thread.IsSuccess);
  // Two joins after the stop request at most: the last report, no more joins.
  EXPECT_LE(progress.Percents.size(), 4u);
  EXPECT_TRUE(SameMatrix(copy, D, n));
}

TEST(DistanceTreeThreads, METhreadsWorkOnTheListsFirstTree) {
  const int32_t n = 12;
  std::unique_ptr<TTreeData> generating;
  // In an additive matrix the distances are the path lengths of the generating tree, so the search
  // can be held to that tree's splits and lengths within rounding.
  PDistanceMatrix D = RandomAdditiveMatrix(n, 5, 0.05, 1.0, &generating);
  TTreeList list;
  // The list needs a tree of the right size beforehand, as the thread puts its result into the
  // first entry; this one has no topology set yet.
  list.Add(std::make_unique<TTreeData>(n, true, false, false));
  TMETreeSearchThread me(&list, &D);
  me.FreeOnTerminate = false;
  EXPECT_TRUE(me.UseInitialNJTree());
  EXPECT_EQ(1, me.MaxNoOfTrees());
  me.Start();
  EXPECT_EQ(0, me.WaitFor());
  ASSERT_EQ(1, list.NoOfTrees());
  ExpectSameSplits(SplitsOf(*generating), SplitsOf(*list.Items(0)), 1e-9);

  // The OLS thread keeps the topology it is given.
  TTreeList given;
  // A clone goes in, so the generating tree stays untouched as the reference for what the thread
  // writes.
  given.Add(generating->Clone());
  TOLSBLenThread ols(&given, &D);
  ols.FreeOnTerminate = false;
  EXPECT_FALSE(ols.UseInitialNJTree());
  ols.Start();
  EXPECT_EQ(0, ols.WaitFor());
  EXPECT_EQ("OLS tree analysis", ols.AnalysisDescription());
  ExpectSameSplits(SplitsOf(*generating), SplitsOf(*ols.Tree()), 1e-9);
}

}  // namespace
}  // namespace zova
