// Bootstrap of distance trees and the interior-branch test: supports and
// their standard deviations, reproducibility under a seed with any number of
// threads, stops, failed replicates and the memory cap.
#include "distance/trees/dist_bootstrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "data/data_services.h"
#include "distance/trees/tree_computer.h"
#include "distance/trees/tree_est_func.h"
#include "distance_trees/dtrees_test_support.h"
#include "thread_free_watch.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using namespace dtrees_test;

// p-distances of a fixed alignment under site weights. Taxa 0..3 share a
// run of sites no other taxon has, so their clade is in every replicate.
class TAlignmentDistances : public IReplicateDistances {
 public:
  TAlignmentDistances(int32_t Taxa, int32_t Sites, uint32_t Seed) : FTaxa(Taxa), FSites(Sites) {
    std::mt19937 rng(Seed);
    std::uniform_int_distribution<int32_t> base(0, 3);
    std::uniform_real_distribution<double> u(0, 1);
    FSeq.assign(static_cast<size_t>(Taxa) * Sites, 0);
    for (int32_t s = 0; s < Sites; ++s) {
      const int32_t ancestral = base(rng);
      const bool clade = s < Sites / 4;
      for (int32_t t = 0; t < Taxa; ++t) {
        int32_t b = ancestral;
        if (clade && t < 4) b = (ancestral + 1) % 4;
        if (u(rng) < 0.3) b = base(rng);
        FSeq[static_cast<size_t>(t) * Sites + s] = static_cast<char>(b);
      }
    }
  }
  int32_t NoOfSites() const override { return FSites; }
  bool Compute(const std::vector<int32_t>& Weights, PDistanceMatrix& D, const std::function<bool()>&) override {
    ++Calls;
    if (FailEven && FailCount++ % 2 == 1) return false;
    for (int32_t i = 1; i < FTaxa; ++i)
      for (int32_t j = 0; j < i; ++j) {
        double diff = 0;
        for (int32_t s = 0; s < FSites; ++s)
          if (FSeq[static_cast<size_t>(i) * FSites + s] != FSeq[static_cast<size_t>(j) * FSites + s])
            diff += Weights[s];
        D[i][j] = diff / FSites;
      }
    return true;
  }
  std::unique_ptr<IReplicateDistances> Clone() const override { return std::make_unique<TAlignmentDistances>(*this); }
  PDistanceMatrix FullData() {
    std::vector<int32_t> ones(static_cast<size_t>(FSites), 1);
    PDistanceMatrix D(FTaxa, true);
    Compute(ones, D, {});
    for (int32_t i = 0; i < FTaxa; ++i)
      for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
    Calls = 0;
    return D;
  }
  TAlignmentDistances(const TAlignmentDistances& Other)
      : IReplicateDistances(), FTaxa(Other.FTaxa), FSites(Other.FSites), FSeq(Other.FSeq), FailEven(Other.FailEven) {}

  int32_t FTaxa, FSites;
  std::vector<char> FSeq;
  bool FailEven = false;
  int32_t FailCount = 0;
  int32_t Calls = 0;
};

class TQuietProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t Percent) override { Last = Percent; }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    if (Name == "Bootstrap Rep #") LastRow = Value;
  }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  std::atomic<int32_t> Last{-1};
  std::string LastRow;
};

struct TBootResult {
  std::vector<double> Stats, StdDevs;
  int32_t Completed = 0;
  bool Canceled = false;
  int32_t ReturnValue = -1;
  double Total = 0;
};

// Runs an NJ bootstrap of R replicates on Threads threads with a fixed seed.
TBootResult RunNJBootstrap(TAlignmentDistances& Source, int32_t R, int32_t Threads, uint64_t Seed,
                           std::function<void(TBootstrapNJThread&, TQuietProgress&)> Prepare = {}) {
  const int32_t n = Source.FTaxa;
  PDistanceMatrix D = Source.FullData();
  TTreeData tree(n, true, false, false);
  TPartitionList partitions(n, 0);
  TQuietProgress progress;
  TBootstrapNJThread thread(&tree, &D);
  thread.SetNoOfThreads(Threads);
  thread.NoOfReps = R;
  thread.PartitionList = &partitions;
  thread.Seed = Seed;
  thread.SetReplicateDistances(&Source);
  thread.SetProgressDlg(&progress);
  if (Prepare) Prepare(thread, progress);
  thread.Start();
  TBootResult out;
  out.ReturnValue = thread.WaitFor();
  out.Canceled = thread.Canceled();
  out.Completed = thread.Completed();
  out.Total = partitions.GetTotalFrequency();
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    out.Stats.push_back(tree.isStats() ? tree.GetStats(i) : -1);
    out.StdDevs.push_back(tree.isStatsStdDev() ? tree.GetStatsStdDev(i) : -1);
  }
  return out;
}

TEST(DistanceBootstrap, SupportsAndTheirStandardDeviations) {
  TAlignmentDistances source(12, 300, 1);
  const int32_t R = 60;
  TBootResult r = RunNJBootstrap(source, R, 3, 42);
  EXPECT_EQ(0, r.ReturnValue);
  EXPECT_FALSE(r.Canceled);
  EXPECT_EQ(R, r.Completed);
  EXPECT_NEAR(R, r.Total, 1e-9);
  bool sawFull = false;
  for (size_t k = 0; k < r.Stats.size(); ++k) {
    ASSERT_GE(r.Stats[k], 0);
    ASSERT_LE(r.Stats[k], R);
    const double p = std::trunc(r.Stats[k] / R * 100);
    EXPECT_NEAR(std::sqrt((100 - p) * p / R), r.StdDevs[k], 1e-12);
    if (r.Stats[k] == R) {
      sawFull = true;
      EXPECT_EQ(0.0, r.StdDevs[k]);
    }
  }
  // The clade of taxa 0..3 is in every replicate.
  EXPECT_TRUE(sawFull);
}

TEST(DistanceBootstrap, ASeedGivesTheSameSupportsWithAnyNumberOfThreads) {
  TAlignmentDistances source(14, 200, 2);
  const TBootResult one = RunNJBootstrap(source, 40, 1, 7);
  for (int32_t threads : {2, 4}) {
    const TBootResult many = RunNJBootstrap(source, 40, threads, 7);
    EXPECT_EQ(one.Stats, many.Stats) << threads << " threads";
  }
  const TBootResult other = RunNJBootstrap(source, 40, 2, 8);
  EXPECT_NE(one.Stats, other.Stats);
}

TEST(DistanceBootstrap, AStopReportsACancelledRunOverTheFinishedReplicates) {
  TAlignmentDistances source(12, 200, 3);
  const int32_t R = 200;
  PDistanceMatrix D = source.FullData();
  TTreeData tree(12, true, false, false);
  TPartitionList partitions(12, 0);
  struct TStopping : public TQuietProgress {
    TBootstrapNJThread* Thread = nullptr;
    void SetProgress(int32_t Percent) override {
      TQuietProgress::SetProgress(Percent);
      if (Percent >= 5) Thread->Terminate();
    }
  } progress;
  TBootstrapNJThread thread(&tree, &D);
  progress.Thread = &thread;
  thread.SetNoOfThreads(3);
  thread.NoOfReps = R;
  thread.PartitionList = &partitions;
  thread.Seed = 5;
  thread.SetReplicateDistances(&source);
  thread.SetProgressDlg(&progress);
  thread.Start();
  EXPECT_EQ(1, thread.WaitFor());
  EXPECT_TRUE(thread.Canceled());
  EXPECT_LT(thread.Completed(), R);
  // Supports count only the replicates that ran.
  EXPECT_NEAR(thread.Completed(), partitions.GetTotalFrequency(), 1e-9);
  for (int32_t i = 12; i <= 2 * 12 - 3; ++i) EXPECT_LE(tree.GetStats(i), thread.Completed());
}

// Replicate distances whose first Complete replicates are computed at once;
// every later one, once begun, waits until the test has stopped the run and
// then asks the run's stop at its next step (as a real computation does at
// each row of pairs): the stop comes while it is in flight.
class TGatedDistances : public TAlignmentDistances {
 public:
  struct TGate {
    int32_t Complete = 0;
    std::mutex Lock;
    std::condition_variable Changed;
    int32_t Begun = 0, InFlight = 0, CutShort = 0;
    bool StopDone = false;
  };
  TGatedDistances(int32_t Taxa, int32_t Sites, uint32_t Seed, std::shared_ptr<TGate> Gate)
      : TAlignmentDistances(Taxa, Sites, Seed), FGate(std::move(Gate)) {}
  bool Compute(const std::vector<int32_t>& Weights, PDistanceMatrix& D, const std::function<bool()>& Stopped) override {
    TGate& G = *FGate;
    {
      std::unique_lock<std::mutex> Guard(G.Lock);
      if (G.Begun++ >= G.Complete) {
        ++G.InFlight;
        G.Changed.notify_all();
        G.Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return G.StopDone; });
        if (Stopped && Stopped()) {
          ++G.CutShort;
          return false;
        }
      }
    }
    return TAlignmentDistances::Compute(Weights, D, Stopped);
  }
  std::unique_ptr<IReplicateDistances> Clone() const override { return std::make_unique<TGatedDistances>(*this); }

 private:
  std::shared_ptr<TGate> FGate;
};

// The window's Stop (Terminate and the cancelled flag of the parent) while
// a replicate is in flight on each of three workers: each takes it at its
// next step, the run ends at once and counts the replicates complete at the
// Stop.
TEST(DistanceBootstrap, AStopReachesTheReplicatesInFlightAndCountsThoseCompleteAtIt) {
  auto Gate = std::make_shared<TGatedDistances::TGate>();
  Gate->Complete = 7;
  TGatedDistances source(12, 200, 3, Gate);
  PDistanceMatrix D = source.FullData();
  Gate->Begun = 0;  // the full data's distances were no replicate
  TTreeData tree(12, true, false, false);
  TPartitionList partitions(12, 0);
  TQuietProgress progress;
  TBootstrapNJThread thread(&tree, &D);
  thread.SetNoOfThreads(3);
  ASSERT_EQ(thread.NoOfThreads(), 3);
  thread.NoOfReps = 100;
  thread.PartitionList = &partitions;
  thread.Seed = 5;
  thread.SetReplicateDistances(&source);
  thread.SetProgressDlg(&progress);
  thread.Start();
  {
    std::unique_lock<std::mutex> Guard(Gate->Lock);
    ASSERT_TRUE(Gate->Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return Gate->InFlight >= 3; }));
  }
  const auto StoppedAt = std::chrono::steady_clock::now();
  thread.Terminate();
  thread.SetCanceled(true);
  {
    std::lock_guard<std::mutex> Guard(Gate->Lock);
    Gate->StopDone = true;
    Gate->Changed.notify_all();
  }
  EXPECT_EQ(1, thread.WaitFor());
  EXPECT_LT(std::chrono::steady_clock::now() - StoppedAt, std::chrono::seconds(1));
  EXPECT_TRUE(thread.Canceled());
  EXPECT_EQ(Gate->CutShort, 3) << "a replicate in flight ran to its end after the Stop";
  EXPECT_EQ(thread.Completed(), 7);
  EXPECT_NEAR(partitions.GetTotalFrequency(), 7, 1e-9);
  // Taxa 0..3 form a clade in every replicate.
  EXPECT_EQ(*std::max_element(tree.StatsArray() + 12, tree.StatsArray() + 2 * 12 - 2), 7);
}

// A worker's tree computer that, once its replicate's tree is begun, waits
// until the test has stopped the run and then asks at its next join whether
// to go on (a real NJ tree of 1,500 taxa takes seconds between its first and
// last join).
class TGatedComputer : public TCustomTreeComputer {
 public:
  struct TGate {
    std::mutex Lock;
    std::condition_variable Changed;
    int32_t InFlight = 0, Asked = 0, TookTheStop = 0;
    bool StopDone = false;
  };
  TGatedComputer(TTreeData* Tree, PDistanceMatrix* D, std::shared_ptr<TGate> Gate)
      : TCustomTreeComputer(Tree, D), FGate(std::move(Gate)) {}
  int32_t MaxProgress() const override { return 1; }
  void MakeTree() override {
    TGate& G = *FGate;
    {
      std::unique_lock<std::mutex> Guard(G.Lock);
      ++G.InFlight;
      G.Changed.notify_all();
      G.Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return G.StopDone; });
    }
    const bool Stop = ReportProgress("Searching NJ Tree", 0);
    {
      std::lock_guard<std::mutex> Guard(G.Lock);
      ++G.Asked;
      if (Stop) ++G.TookTheStop;
    }
    if (Stop) return;
    TNJTreeComputer Rest(Tree(), D());
    Rest.MakeTree();
  }

 private:
  std::shared_ptr<TGate> FGate;
};

class TGatedNJBootstrap : public TBootstrapNJThread {
 public:
  TGatedNJBootstrap(TTreeData* Tree, PDistanceMatrix* D, std::shared_ptr<TGatedComputer::TGate> Gate)
      : TBootstrapNJThread(Tree, D), FGate(std::move(Gate)) {}
  std::unique_ptr<TTreeComputer> NewWorkerComputer(TTreeData* Tree, PDistanceMatrix* D,
                                                   std::unique_ptr<TTreeList>&) const override {
    return std::make_unique<TGatedComputer>(Tree, D, FGate);
  }

 private:
  std::shared_ptr<TGatedComputer::TGate> FGate;
};

// The parent's own distances (its workers compute with clones) wait, once
// held, until the test has stopped the run.
class TParentHeldDistances : public TAlignmentDistances {
 public:
  TParentHeldDistances(int32_t Taxa, int32_t Sites, uint32_t Seed, std::shared_ptr<TGatedComputer::TGate> Gate)
      : TAlignmentDistances(Taxa, Sites, Seed), FGate(std::move(Gate)) {}
  TParentHeldDistances(const TParentHeldDistances& Other) : TAlignmentDistances(Other), FGate(Other.FGate) {
    FHeld = false;
  }
  bool Compute(const std::vector<int32_t>& Weights, PDistanceMatrix& D, const std::function<bool()>& Stopped) override {
    if (FHeld) {
      std::unique_lock<std::mutex> Guard(FGate->Lock);
      FGate->Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return FGate->StopDone; });
      if (Stopped && Stopped()) return false;
    }
    return TAlignmentDistances::Compute(Weights, D, Stopped);
  }
  std::unique_ptr<IReplicateDistances> Clone() const override { return std::make_unique<TParentHeldDistances>(*this); }
  bool FHeld = false;

 private:
  std::shared_ptr<TGatedComputer::TGate> FGate;
};

// The two child workers hold a replicate's tree in flight (the parent waits
// meanwhile): the Stop reaches the trees at their next join, and none of
// the replicates cut short is counted.
TEST(DistanceBootstrap, AWorkersTreeInFlightTakesTheStopAtItsNextJoin) {
  auto Gate = std::make_shared<TGatedComputer::TGate>();
  TParentHeldDistances source(12, 200, 3, Gate);
  PDistanceMatrix D = source.FullData();
  source.FHeld = true;
  TTreeData tree(12, true, false, false);
  TPartitionList partitions(12, 0);
  TQuietProgress progress;
  TGatedNJBootstrap thread(&tree, &D, Gate);
  thread.SetNoOfThreads(3);
  ASSERT_EQ(thread.NoOfThreads(), 3);
  thread.NoOfReps = 40;
  thread.PartitionList = &partitions;
  thread.Seed = 5;
  thread.SetReplicateDistances(&source);
  thread.SetProgressDlg(&progress);
  thread.Start();
  {
    std::unique_lock<std::mutex> Guard(Gate->Lock);
    EXPECT_TRUE(Gate->Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return Gate->InFlight >= 2; }));
  }
  thread.Terminate();
  thread.SetCanceled(true);
  {
    std::lock_guard<std::mutex> Guard(Gate->Lock);
    Gate->StopDone = true;
    Gate->Changed.notify_all();
  }
  EXPECT_EQ(1, thread.WaitFor());
  EXPECT_EQ(Gate->Asked, 2);
  EXPECT_EQ(Gate->TookTheStop, 2) << "a worker's tree went on after the Stop";
  EXPECT_EQ(thread.Completed(), 0);
  EXPECT_NEAR(partitions.GetTotalFrequency(), 0, 1e-9);
}

// The progress window may ask the thread for its counts while it paints: a
// worker must not hold the thread's lock while it waits for the window. The
// percentages and counts it is shown never go back, whichever worker reports
// first.
TEST(DistanceBootstrap, TheProgressWindowCanAskTheThreadWhileWorkersReport) {
  TAlignmentDistances source(12, 200, 3);
  const int32_t R = 120;
  PDistanceMatrix D = source.FullData();
  TTreeData tree(12, true, false, false);
  TPartitionList partitions(12, 0);
  struct TAsking : public TQuietProgress {
    TBootstrapNJThread* Thread = nullptr;
    std::vector<int32_t> Percents, Counts;
    // The replicate row follows the bar's percentage in every bootstrap report.
    void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
      TQuietProgress::UpdateRunStatusInfo(Name, Value);
      if (Name != "Bootstrap Rep #") return;
      Percents.push_back(Last.load());
      Counts.push_back(Thread->Completed());
    }
  } progress;
  TBootstrapNJThread thread(&tree, &D);
  progress.Thread = &thread;
  thread.SetNoOfThreads(3);
  thread.NoOfReps = R;
  thread.PartitionList = &partitions;
  thread.Seed = 11;
  thread.SetReplicateDistances(&source);
  thread.SetProgressDlg(&progress);
  std::atomic<bool> Finished{false};
  // A deadlock would hang the program: end it with a message instead.
  std::thread Watchdog([&] {
    for (int i = 0; i < 6000 && !Finished.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!Finished.load()) {
      std::fprintf(stderr, "the bootstrap deadlocked on its own progress report\n");
      std::_Exit(1);
    }
  });
  thread.Start();
  EXPECT_EQ(0, thread.WaitFor());
  Finished.store(true);
  Watchdog.join();
  EXPECT_EQ(thread.Completed(), R);
  ASSERT_FALSE(progress.Percents.empty());
  EXPECT_EQ(progress.Percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.Percents.begin(), progress.Percents.end()))
      << ::testing::PrintToString(progress.Percents);
  EXPECT_TRUE(std::is_sorted(progress.Counts.begin(), progress.Counts.end()));
  EXPECT_EQ(progress.Counts.back(), R);
}

TEST(DistanceBootstrap, AThreadFreedWhileItRunsStopsBeforeItsMembersGo) {
  TAlignmentDistances source(12, 200, 3);
  PDistanceMatrix D = source.FullData();
  TTreeData tree(12, true, false, false);
  TPartitionList partitions(12, 0);
  test::TFreeWatch watch;
  struct TWatching : public TQuietProgress {
    test::TFreeWatch* Watch = nullptr;
    void SetProgress(int32_t Percent) override {
      TQuietProgress::SetProgress(Percent);
      Watch->Called();
    }
  } progress;
  progress.Watch = &watch;
  auto thread = std::make_unique<test::TWatchedThread<TBootstrapNJThread>>(watch, &tree, &D);
  thread->SetNoOfThreads(2);
  thread->NoOfReps = 1000000;  // far more than run before the thread is freed
  thread->PartitionList = &partitions;
  thread->Seed = 5;
  thread->SetReplicateDistances(&source);
  thread->SetProgressDlg(&progress);
  thread->Start();
  ASSERT_TRUE(watch.WaitForFirstCall());
  EXPECT_FALSE(thread->Finished());
  thread.reset();
  EXPECT_EQ(watch.CallsAfterDestruction.load(), 0);
}

TEST(DistanceBootstrap, FailedReplicatesUseUpTheirNumbers) {
  TAlignmentDistances source(10, 150, 4);
  source.FailEven = true;
  const TBootResult r = RunNJBootstrap(source, 20, 1, 9);
  EXPECT_EQ(0, r.ReturnValue);
  EXPECT_EQ(10, r.Completed);
  EXPECT_NEAR(10, r.Total, 1e-9);
}

TEST(DistanceBootstrap, ThreadsAreCappedByFreeMemory) {
  TTreeData tree(30000, true, false, false);
  PDistanceMatrix D(4, true);
  TBootstrapNJThread thread(&tree, &D);
  int64_t free = 0;
  ASSERT_TRUE(GetAvailablePhysicalMemory(free));
  const double perThread = thread.EstimateThreadMemSize();
  EXPECT_DOUBLE_EQ(8.0 * 30001 * 30006, perThread);
  thread.SetNoOfThreads(1000000);
  EXPECT_GE(thread.NoOfThreads(), 1);
  EXPECT_LE(thread.NoOfThreads(), std::max<int64_t>(1, static_cast<int64_t>(free / perThread)));
}

TEST(DistanceBootstrap, MEBootstrapMatchesTheMETreeBuiltFromTheData) {
  TAlignmentDistances source(10, 200, 6);
  PDistanceMatrix D = source.FullData();
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(10, true, false, false));
  TPartitionList partitions(10, 0);
  TQuietProgress progress;
  TBootstrapMEThread thread(&list, &D);
  thread.SetNoOfThreads(2);
  thread.NoOfReps = 20;
  thread.PartitionList = &partitions;
  thread.Seed = 3;
  thread.SetReplicateDistances(&source);
  thread.SetProgressDlg(&progress);
  thread.Start();
  EXPECT_EQ(0, thread.WaitFor());
  EXPECT_EQ(20, thread.Completed());
  EXPECT_EQ(100, progress.Last.load());
  // The count, and the time left once it is known: never an empty time.
  EXPECT_TRUE(std::regex_match(progress.LastRow, std::regex(R"(20/20( \[\d\d:\d\d:\d\d remaining\])?)")))
      << progress.LastRow;
  // The tree shown is the one from the data, with its supports.
  PDistanceMatrix D2 = source.FullData();
  TTreeData me(10, true, false, false);
  MakeMETree(me, D2, false);
  ExpectSameSplits(SplitsOf(me), SplitsOf(*list.Items(0)), 1e-9);
}

// Replicate distances that ignore the weights: every replicate equals the
// data, so no branch length varies.
class TFixedDistances : public IReplicateDistances {
 public:
  explicit TFixedDistances(const PDistanceMatrix& D) : FD(D.Clone()) {}
  int32_t NoOfSites() const override { return 10; }
  bool Compute(const std::vector<int32_t>&, PDistanceMatrix& D, const std::function<bool()>&) override {
    for (int32_t i = 0; i < FD.NoOfTaxa(); ++i)
      for (int32_t j = 0; j < FD.NoOfTaxa(); ++j) D[i][j] = FD[i][j];
    return true;
  }
  std::unique_ptr<IReplicateDistances> Clone() const override { return std::make_unique<TFixedDistances>(FD); }
  PDistanceMatrix FD;
};

TEST(InteriorBranchTest, ConfidenceFromTheBootstrapStandardError) {
  TAlignmentDistances source(10, 300, 7);
  PDistanceMatrix D = source.FullData();
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(10, true, false, false));
  TQuietProgress progress;
  TBootstrapUserTreeDistThread thread(&list, &D);
  EXPECT_EQ(1, thread.NoOfThreads());
  thread.NoOfReps = 50;
  thread.Seed = 1;
  thread.TestTreeMethod = 1;
  thread.SetReplicateDistances(&source);
  thread.SetProgressDlg(&progress);
  thread.Start();
  EXPECT_EQ(0, thread.WaitFor());
  const TTreeData& t = *list.Items(0);
  ASSERT_TRUE(t.isSE());
  // Lengths are those of the data; the clade of taxa 0..3 is significant.
  PDistanceMatrix D2 = source.FullData();
  auto ols = t.Clone();
  FastOLSBranchLength(*ols, D2);
  ExpectSameSplits(SplitsOf(*ols), SplitsOf(t), 1e-9);
  const TSplitLengths splits = SplitsOf(t);
  EXPECT_TRUE(splits.count("1111000000") || splits.count("0000111110"));
  double best = 0;
  for (int32_t i = 10; i < 18; ++i) best = std::max(best, t.GetStats(i));
  EXPECT_GT(best, 95.0);
  for (int32_t i = 0; i < 18; ++i) {
    EXPECT_GE(t.GetStats(i), 0.0);
    EXPECT_LE(t.GetStats(i), 100.0);
  }
  EXPECT_EQ(100.0, list.MaxStats());
}

TEST(InteriorBranchTest, BranchesThatNeverVaryGetZeroErrorAnd9999) {
  TAlignmentDistances source(8, 200, 8);
  PDistanceMatrix D = source.FullData();
  TFixedDistances fixed(D);
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(8, true, false, false));
  TQuietProgress progress;
  TBootstrapUserTreeDistThread thread(&list, &D);
  thread.NoOfReps = 10;
  thread.SetReplicateDistances(&fixed);
  thread.SetProgressDlg(&progress);
  thread.Start();
  EXPECT_EQ(0, thread.WaitFor());
  const TTreeData& t = *list.Items(0);
  for (int32_t i = 0; i < 14; ++i) {
    EXPECT_EQ(0.0, t.GetSE(i)) << i;
    // Taxon 7 hangs at the root with length 0 and shares the root edge's value.
    const bool rootEdge = i == 7;
    EXPECT_DOUBLE_EQ(rootEdge || t.GetBLen(i) != 0 ? 99.99 : 0.0, t.GetStats(i)) << i;
  }
}

TEST(InteriorBranchTest, AStopEndsTheReplicateLoop) {
  TAlignmentDistances source(10, 200, 9);
  PDistanceMatrix D = source.FullData();
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(10, true, false, false));
  struct TStopping : public TQuietProgress {
    TZOVAThread* Thread = nullptr;
    void SetProgress(int32_t Percent) override {
      TQuietProgress::SetProgress(Percent);
      if (Percent >= 2) Thread->Terminate();
    }
  } progress;
  TBootstrapUserTreeDistThread thread(&list, &D);
  progress.Thread = &thread;
  thread.NoOfReps = 1000;
  thread.Seed = 1;
  auto* counting = new TAlignmentDistances(source);
  std::unique_ptr<TAlignmentDistances> own(counting);
  thread.SetReplicateDistances(counting);
  thread.SetProgressDlg(&progress);
  thread.Start();
  EXPECT_EQ(1, thread.WaitFor());
  EXPECT_TRUE(thread.Canceled());
  EXPECT_LT(counting->Calls, 100);
}

}  // namespace
}  // namespace zova
