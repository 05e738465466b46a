// The ML bootstrap thread on woodmouse under HKY, with each tree search
// replaced by a scripted one (a fixed topology chosen from the replicate's
// site table, then the analyzer's own fit): supports predictable from the
// seed alone, the analyzer back on the original tree and data at the end,
// the adaptive stop, stops and errors.
#include "mlanalysis/ml_bootstrap_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_settings.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/stat_functions.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

class TBootProgress : public IRuntimeProgress {
 public:
  explicit TBootProgress(TAnalysisInfo* Info) : FInfo(Info) {}
  void SetProgress(int32_t Percent) override { Percents.push_back(Percent); }
  void UpdatePercentProgress(int32_t Percent) override { Percents.push_back(Percent); }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override { Rows[Name] = Value; }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  TAnalysisInfo* GetAnalysisInfo() const override { return FInfo; }
  std::map<std::string, std::string> Rows;
  std::vector<int32_t> Percents;

 private:
  TAnalysisInfo* FInfo;
};

// An NNI of T around the first internal node whose first child is internal.
std::unique_ptr<TTreeData> NniNeighbour(const TTreeData& T) {
  auto B = T.Clone();
  const int32_t n = T.NoOfOTUs();
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData v = B->GetNode(i);
    if (v.des1 >= n) {
      const TNodeData c = B->GetNode(v.des1 - n);
      B->SetNode(i, v.des1, c.des2);
      B->SetNode(v.des1 - n, c.des1, v.des2);
      return B;
    }
  }
  throw std::runtime_error("no internal child");
}

// Replicate r finds topology A when the first half of the sites was drawn
// more often than the second half, else B.
bool BootTableFavoursA(const PArrayOfInt& Table) {
  const size_t Half = (Table.size() - 1) / 2;
  const long First = std::accumulate(Table.begin() + 1, Table.begin() + 1 + static_cast<long>(Half), 0L);
  return 2 * First > static_cast<long>(Table.size() - 1);
}

class TScriptedBootstrap : public TBootstrapMLThread {
 public:
  TScriptedBootstrap(const TTreeData& A, const TTreeData& B) : TBootstrapMLThread(nullptr), FA(A), FB(B) {}
  int32_t Searches = 0;
  int32_t StopAtSearch = -1;
  // The stopped search drops the likelihood tree first, as a real one
  // does when it starts from a new start tree.
  bool StopDropsTheTree = false;
  int32_t FailAtSearch = -1;
  bool OriginalIsB = false;
  bool SlowOriginal = false;  // the original search is made to look 30 s long
  long double OriginalLnL = 0;
  std::unique_ptr<TTreeData> OriginalTree;
  std::vector<bool> ChoseA;

 protected:
  // One replicate at a time, so that the script can read the replicate's
  // site table from the loop.
  int32_t ReplicateWorkers() const override { return 1; }
  bool SearchTree(TMLTreeAnalyzer& An, bool IsReplicate) override {
    ++Searches;
    if (Searches == FailAtSearch) throw EZovaError("scripted search failure");
    if (Searches == StopAtSearch) {
      if (StopDropsTheTree) {
        An.MLTree.reset();
        An.InitTree.reset();
      }
      return false;
    }
    bool UseA = !OriginalIsB;
    if (IsReplicate) {
      EXPECT_NE(&An, MLTreeAnalyzer) << "a replicate is searched by a copy";
      CheckHoldsTheDrawnColumnsOnce(An);
      UseA = BootTableFavoursA(Replicates.BootTable);
      ChoseA.push_back(UseA);
    }
    std::unique_ptr<TTreeData> T = (UseA ? FA : FB).Clone();
    An.SetTreeData(T);
    An.Initialize();
    An.Optimize();
    if (IsReplicate) {
      // The likelihood tree stores the distinct drawn columns only.
      EXPECT_EQ(An.MLTree->NoOfSites, An.GetNoOfSites());
      EXPECT_EQ(An.MLTree->OrigNoOfSites, Replicates.NoOfSites());
    }
    if (!IsReplicate) {
      if (SlowOriginal) An.StartTime -= 30.0 / (24 * 60 * 60);
      OriginalLnL = An.GetLogLikelihood();
      OriginalTree = std::make_unique<TTreeData>(An.GetNoOfSeqs(), true, true, false);
      An.GetTreeData(*OriginalTree);
    }
    return true;
  }

 private:
  // The copy's sequences are the replicate's distinct drawn columns, each
  // once, weighted by how often its column was drawn.
  void CheckHoldsTheDrawnColumnsOnce(const TMLTreeAnalyzer& An) const {
    const TStringList& Full = *MLTreeAnalyzer->Seqs;
    auto Column = [](const TStringList& S, size_t c) {
      std::string Col;
      for (int32_t i = 0; i < S.Count(); ++i) Col += S[i][c];
      return Col;
    };
    std::map<std::string, int32_t> Drawn;
    for (size_t c = 0; c < Full[0].size(); ++c)
      if (Replicates.BootTable[c + 1] > 0) Drawn[Column(Full, c)] += Replicates.BootTable[c + 1];
    const TStringList& Copy = *An.Seqs;
    ASSERT_EQ(Copy[0].size(), Drawn.size());
    ASSERT_NE(An.Model->BootTable(), nullptr);
    const PArrayOfInt& W = *An.Model->BootTable();
    ASSERT_EQ(W.size(), Drawn.size() + 1);
    std::map<std::string, int32_t> Held;
    for (size_t c = 0; c < Copy[0].size(); ++c) Held[Column(Copy, c)] += W[c + 1];
    EXPECT_EQ(Held, Drawn);
  }

  const TTreeData& FA;
  const TTreeData& FB;
};

struct TWoodmouseRun {
  test::TAlignment Data = test::ReadFasta("woodmouse.fasta");
  std::unique_ptr<TTreeData> A = test::ReadTree("woodmouse.nwk", Data.Names);
  std::unique_ptr<TTreeData> B;
  TAnalysisInfo Info;
  TBootProgress Progress{&Info};
  std::unique_ptr<TScriptedBootstrap> Thread;

  // OnlyA: every replicate finds the original topology.
  explicit TWoodmouseRun(int32_t Threads = 1, bool OnlyA = false) : B(OnlyA ? A->Clone() : NniNeighbour(*A)) {
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdHKY);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MySeqStrings = &Data.Seqs;
    Info.MyOtuNames.Assign(Data.Names);
    Info.NoOfSeqs = Data.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Data.Seqs[0].size());
    Info.NumberOfThreads = Threads;
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    Info.MyBootPartitionList = std::make_unique<TPartitionList>(Info.NoOfSeqs, 0, false, false);
    UseThread<TScriptedBootstrap>();
  }
  // Replaces the thread by a new one of class T, set up as the first.
  template <class T>
  T& UseThread() {
    auto Made = std::make_unique<T>(*A, *B);
    T& Ref = *Made;
    Thread = std::move(Made);
    Thread->FreeOnTerminate = false;
    Thread->SetProgressDlg(&Progress);
    Thread->Replicates.PartitionList = Info.MyBootPartitionList.get();
    Thread->Seed = 2024;
    return Ref;
  }
  ~TWoodmouseRun() { Info.MySeqStrings = nullptr; }

  void SetThreshold(double Value) {
    auto S = std::make_unique<TFloatAnalysisSetting>(0);
    S->SetName("Threshold");
    S->SetValueFromStr(std::to_string(Value));
    Info.AnalysisSettings.push_back(std::move(S));
  }
  void Run() {
    Thread->Start();
    Thread->WaitFor();
  }
  TMLTreeAnalyzer& Analyzer() { return *dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get()); }
  const TTreeData& Result() { return *Info.MyOriTreeList->Items(0); }
  // The supports of T's branches among WithA copies of A and WithB of B
  // (the result is A rerooted, so its node numbers are its own).
  std::vector<double> ExpectedSupports(const TTreeData& T, int32_t WithA, int32_t WithB) {
    TPartitionList P(A->NoOfOTUs(), 0, false, false);
    if (WithA > 0) P.AddWithFreq(A->NodeArray(), 0, WithA);
    if (WithB > 0) P.AddWithFreq(B->NodeArray(), 0, WithB);
    std::vector<double> S(static_cast<size_t>(A->NoOfOTUs()), 0);
    P.Compare(T.NodeArray(), S.data());
    return S;
  }
};

// Replicates that favour A, computed from the seed without the thread.
int32_t BootExpectedAFromSeed(uint64_t Seed, int32_t Reps, int32_t NoOfSites) {
  int32_t Count = 0;
  for (int32_t r = 0; r < Reps; ++r) {
    PArrayOfInt T;
    BootstrapReplicate(T, NoOfSites, Seed, r);
    Count += BootTableFavoursA(T) ? 1 : 0;
  }
  return Count;
}

TEST(MLBootstrapThread, SupportsFollowFromTheSeedAndTheOriginalFitIsRestored) {
  for (int32_t Threads : {1, 2}) {
    TWoodmouseRun R(Threads);
    R.Thread->Replicates.NoOfBootReps = 8;
    R.Run();
    ASSERT_TRUE(R.Thread->IsSuccess) << R.Thread->GetLogText();
    EXPECT_FALSE(R.Thread->Canceled());
    EXPECT_EQ(R.Thread->Searches, 9);
    ASSERT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 1);
    const TTreeData& T = R.Result();
    const int32_t n = T.NoOfOTUs();
    const int32_t WithA = BootExpectedAFromSeed(2024, 8, R.Info.NoOfSites);
    ASSERT_GT(WithA, 0);
    ASSERT_LT(WithA, 8);
    const std::vector<double> Expected = R.ExpectedSupports(T, WithA, 8 - WithA);
    EXPECT_EQ(std::count(Expected.begin(), Expected.end(), WithA), 1) << "one split tells A from B";
    for (int32_t i = n; i <= 2 * n - 3; ++i) {
      EXPECT_EQ(T.GetStats(i), Expected[static_cast<size_t>(i - n)]) << "node " << i;
      const double b = std::trunc(100.0 * T.GetStats(i) / 8);
      EXPECT_NEAR(T.GetStatsStdDev(i), std::sqrt((100 - b) * b / 8), 1e-9);
    }
    // The analyzer and the result describe the original data and tree.
    TMLTreeAnalyzer& An = R.Analyzer();
    EXPECT_EQ(An.Model->BootTable(), nullptr);
    EXPECT_NEAR(static_cast<double>(An.GetLogLikelihood()), static_cast<double>(R.Thread->OriginalLnL), 1e-9);
    EXPECT_NEAR(static_cast<double>(An.MLTree->ComputeLogLikelihood()), static_cast<double>(R.Thread->OriginalLnL),
                1e-6)
        << "the likelihoods were left from the last resample";
    for (int32_t i = 0; i < 2 * n - 2; ++i) {
      EXPECT_NEAR(T.GetBLen(i), R.Thread->OriginalTree->GetBLen(i), 1e-12) << i;
      EXPECT_NEAR(T.GetSE(i), R.Thread->OriginalTree->GetSE(i), 1e-12) << i;
    }
    EXPECT_EQ(R.Progress.Rows["Status"], "Preparing display");
    EXPECT_EQ(R.Progress.Rows["Replicate No.  "], "8 of 8");
    EXPECT_EQ(R.Progress.Rows.count("Operation"), 0u);
    const auto& Values = static_cast<TBasicAnalysisSummary&>(*R.Info.AnalysisSummary).CalculatedValues;
    EXPECT_EQ(std::count_if(Values.begin(), Values.end(),
                            [](const std::string& v) { return v.starts_with("No. of Replicates"); }),
              0);
  }
}

// The original search's last sub-task step is over when the replicates
// begin: the sub-task bar is emptied (a report of 100 %) before the first
// replicate, not left at that step for the whole bootstrap.
TEST(MLBootstrapThread, TheSubTaskBarIsEmptiedWhenTheReplicatesBegin) {
  TWoodmouseRun R;
  R.Thread->Replicates.NoOfBootReps = 2;
  std::vector<std::pair<int32_t, std::string>> BeforeReplicates;
  R.Thread->SubTaskCheckCancel = [&](int32_t Progress, const std::string& Status) {
    // -999 only polls for a stop.
    if (Progress != -999 && R.Progress.Rows.count("Replicate No.  ") == 0)
      BeforeReplicates.emplace_back(Progress, Status);
    return false;
  };
  R.Run();
  ASSERT_TRUE(R.Thread->IsSuccess) << R.Thread->GetLogText();
  ASSERT_FALSE(BeforeReplicates.empty());
  EXPECT_EQ(BeforeReplicates.back().first, 100) << ::testing::PrintToString(BeforeReplicates);
}

TEST(MLBootstrapThread, ALongOriginalSearchReportsTheBootstrapAsTheOperation) {
  TWoodmouseRun R;
  R.Thread->Replicates.NoOfBootReps = 1;
  R.Thread->SlowOriginal = true;
  R.Run();
  ASSERT_TRUE(R.Thread->IsSuccess) << R.Thread->GetLogText();
  EXPECT_EQ(R.Progress.Rows["Operation"], "Bootstrapping ML tree");
}

TEST(MLBootstrapThread, AdaptiveRunsTwentyFiveWhenEveryBranchIsCertainAndRecordsTheCount) {
  TWoodmouseRun R(1, true);
  R.SetThreshold(5.0);
  R.Thread->Replicates.IsAdaptive = true;
  R.Thread->Replicates.NoOfBootReps = AdaptiveStartReps;
  R.Run();
  ASSERT_TRUE(R.Thread->IsSuccess) << R.Thread->GetLogText();
  EXPECT_EQ(R.Thread->Searches, 26);
  EXPECT_EQ(R.Info.GetMyBootReps(), 25);
  const auto& Values = static_cast<TBasicAnalysisSummary&>(*R.Info.AnalysisSummary).CalculatedValues;
  EXPECT_NE(std::find(Values.begin(), Values.end(), "No. of Replicates=25"), Values.end());
  const TTreeData& T = R.Result();
  const std::vector<double> Expected = R.ExpectedSupports(T, 25, 0);
  for (int32_t i = T.NoOfOTUs(); i <= 2 * T.NoOfOTUs() - 3; ++i)
    EXPECT_EQ(T.GetStats(i), Expected[static_cast<size_t>(i - T.NoOfOTUs())]);
}

TEST(MLBootstrapThread, AdaptiveWithoutAThresholdSettingFails) {
  TWoodmouseRun R;
  R.Thread->Replicates.IsAdaptive = true;
  R.Thread->Replicates.NoOfBootReps = AdaptiveStartReps;
  R.Run();
  EXPECT_FALSE(R.Thread->IsSuccess);
  EXPECT_NE(R.Thread->GetLogText().find("Threshold"), std::string::npos);
  EXPECT_EQ(R.Analyzer().Model->BootTable(), nullptr);
}

TEST(MLBootstrapThread, AStopKeepsTheFinishedReplicatesOrEndsWithoutAResult) {
  struct TCase {
    int32_t StopAt;  // search number (1 = the original tree)
    int32_t Counted;
    bool DropsTree;  // the stopped replicate had let go of the likelihood tree
  };
  for (const TCase& c : {TCase{1, -1, false}, TCase{2, 0, false}, TCase{5, 3, false}, TCase{5, 3, true}}) {
    TWoodmouseRun R;
    R.Thread->Replicates.NoOfBootReps = 6;
    R.Thread->StopAtSearch = c.StopAt;
    R.Thread->StopDropsTheTree = c.DropsTree;
    R.Run();
    EXPECT_TRUE(R.Thread->Canceled()) << c.StopAt;
    EXPECT_EQ(R.Thread->Searches, c.StopAt);
    if (c.Counted < 0) {
      EXPECT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 0);
      continue;
    }
    ASSERT_TRUE(R.Thread->IsSuccess) << R.Thread->GetLogText();
    // The supports and their precision stand for the replicates that ran,
    // not the 6 asked for.
    EXPECT_EQ(R.Thread->Replicates.NoOfBootReps, c.Counted);
    const TTreeData& T = R.Result();
    const int32_t n = T.NoOfOTUs();
    const std::vector<double> Max = R.ExpectedSupports(T, c.Counted, 0);
    for (int32_t i = n; i <= 2 * n - 3; ++i) {
      EXPECT_LE(T.GetStats(i), Max[static_cast<size_t>(i - n)]);
      const double Percent = c.Counted > 0 ? std::trunc(100.0 * T.GetStats(i) / c.Counted) : 0.0;
      EXPECT_NEAR(T.GetStatsStdDev(i), c.Counted > 0 ? ExpectedBCLPrecision(Percent, c.Counted) : 0.0, 1e-12) << i;
    }
    EXPECT_EQ(*std::max_element(T.StatsArray() + n, T.StatsArray() + 2 * n - 2), c.Counted);
    EXPECT_EQ(R.Analyzer().Model->BootTable(), nullptr);
    // The analyzer holds the original tree again (the window's caption
    // once read a log likelihood of 0.00 after a stop).
    ASSERT_NE(R.Analyzer().MLTree, nullptr) << c.DropsTree;
    EXPECT_NEAR(static_cast<double>(R.Analyzer().GetLogLikelihood()), static_cast<double>(R.Thread->OriginalLnL), 1e-9);
  }
}

// Three replicates side by side: the first Complete replicate searches are
// scripted and end at once; every later one, once begun, waits until the
// test has stopped the run and then searches for real, so the stop comes
// while it is in flight and must reach its search's next step.
class TGatedBootstrap : public TScriptedBootstrap {
 public:
  TGatedBootstrap(const TTreeData& A, const TTreeData& B) : TScriptedBootstrap(A, B), FA(A) {}
  int32_t Complete = 5;
  std::mutex Lock;
  std::condition_variable Changed;
  int32_t Begun = 0;
  int32_t InFlight = 0;
  int32_t CutShort = 0;
  bool StopDone = false;

  // Waits (bounded) until Count replicates are in flight.
  bool WaitForInFlight(int32_t Count) {
    std::unique_lock<std::mutex> Guard(Lock);
    return Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return InFlight >= Count; });
  }
  void ReleaseInFlight() {
    std::lock_guard<std::mutex> Guard(Lock);
    StopDone = true;
    Changed.notify_all();
  }

 protected:
  int32_t ReplicateWorkers() const override { return 3; }
  bool SearchTree(TMLTreeAnalyzer& An, bool IsReplicate) override {
    if (!IsReplicate) return TScriptedBootstrap::SearchTree(An, false);
    int32_t k = 0;
    {
      std::lock_guard<std::mutex> Guard(Lock);
      k = Begun++;
    }
    if (k < Complete) {
      std::unique_ptr<TTreeData> T = FA.Clone();
      An.SetTreeData(T);
      An.Initialize();
      An.Optimize();
      return true;
    }
    {
      std::unique_lock<std::mutex> Guard(Lock);
      ++InFlight;
      Changed.notify_all();
      Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return StopDone; });
    }
    const bool Done = TBootstrapMLThread::SearchTree(An, true);
    std::lock_guard<std::mutex> Guard(Lock);
    if (!Done) ++CutShort;
    return Done;
  }

 private:
  const TTreeData& FA;
};

// The window's Stop (Terminate and the cancelled flag) while three
// replicates are in flight: each takes it at its next step, the run ends at
// once, and its supports stand for the replicates complete at the Stop.
TEST(MLBootstrapThread, AStopReachesTheReplicatesInFlightAndCountsThoseCompleteAtIt) {
  TWoodmouseRun R(3);
  TGatedBootstrap& T = R.UseThread<TGatedBootstrap>();
  T.Replicates.NoOfBootReps = 12;
  T.Start();
  ASSERT_TRUE(T.WaitForInFlight(3));
  const auto StoppedAt = std::chrono::steady_clock::now();
  T.Terminate();
  T.SetCanceled(true);
  T.ReleaseInFlight();
  T.WaitFor();
  const auto Took = std::chrono::steady_clock::now() - StoppedAt;
  EXPECT_LT(Took, std::chrono::seconds(1));
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  EXPECT_TRUE(T.Canceled());
  EXPECT_EQ(T.CutShort, 3) << "a replicate in flight ran to its end after the Stop";
  EXPECT_EQ(T.Replicates.NoOfBootReps, T.Complete);
  EXPECT_NEAR(R.Info.MyBootPartitionList->GetTotalFrequency(), T.Complete, 1e-9);
  const TTreeData& Result = R.Result();
  const int32_t n = Result.NoOfOTUs();
  // Every complete replicate found the original topology.
  EXPECT_EQ(*std::max_element(Result.StatsArray() + n, Result.StatsArray() + 2 * n - 2), T.Complete);
}

// Replicate searches that wait, once begun, until the test lets one go.
class THeldBootstrap : public TScriptedBootstrap {
 public:
  THeldBootstrap(const TTreeData& A, const TTreeData& B) : TScriptedBootstrap(A, B), FA(A) {}
  int32_t Workers = 1;

  // Waits (bounded) until a replicate is held.
  bool WaitForAHeldReplicate() {
    std::unique_lock<std::mutex> Guard(Lock);
    return Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return Held > 0; });
  }
  void LetOneGo() {
    std::lock_guard<std::mutex> Guard(Lock);
    ++LetGo;
    Changed.notify_all();
  }

 protected:
  int32_t ReplicateWorkers() const override { return Workers; }
  bool SearchTree(TMLTreeAnalyzer& An, bool IsReplicate) override {
    if (!IsReplicate) return TScriptedBootstrap::SearchTree(An, false);
    {
      std::unique_lock<std::mutex> Guard(Lock);
      ++Held;
      Changed.notify_all();
      Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return LetGo > 0; });
      --LetGo;
      --Held;
    }
    std::unique_ptr<TTreeData> T = FA.Clone();
    An.SetTreeData(T);
    An.Initialize();
    An.Optimize();
    return true;
  }

 private:
  std::mutex Lock;
  std::condition_variable Changed;
  int32_t Held = 0;
  int32_t LetGo = 0;
  const TTreeData& FA;
};

// The rows of the window, read by the test while the run writes them.
class TWatchedRows : public TBootProgress {
 public:
  using TBootProgress::TBootProgress;
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    std::lock_guard<std::mutex> Guard(FLock);
    FRows[Name] = Value;
    FChanged.notify_all();
  }
  // Waits (bounded) until row Name reads Value.
  bool WaitForRow(const std::string& Name, const std::string& Value) {
    std::unique_lock<std::mutex> Guard(FLock);
    return FChanged.wait_for(Guard, std::chrono::seconds(60), [&] { return FRows[Name] == Value; });
  }
  std::string Row(const std::string& Name) {
    std::lock_guard<std::mutex> Guard(FLock);
    return FRows[Name];
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::map<std::string, std::string> FRows;
};

// Replicates held by the test and let go one at a time: after each, the row
// "Replicate No.  " counts the replicates complete, as the notice after a
// Stop does. It once read "1 of 100" with 8 replicates complete (side by
// side, the row named the first replicate of a batch until the whole batch
// was done) and, one at a time, the replicate under way.
TEST(MLBootstrapThread, TheReplicateRowCountsTheReplicatesCompleteAsEachEnds) {
  for (const int32_t Workers : {1, 3}) {
    SCOPED_TRACE(testing::Message() << Workers << " side by side");
    TWoodmouseRun R(Workers);
    THeldBootstrap& T = R.UseThread<THeldBootstrap>();
    T.Workers = Workers;
    TWatchedRows Rows(&R.Info);
    T.SetProgressDlg(&Rows);
    T.Replicates.NoOfBootReps = 6;
    T.Start();
    EXPECT_TRUE(Rows.WaitForRow("Replicate No.  ", "0 of 6")) << Rows.Row("Replicate No.  ");
    for (int32_t k = 1; k <= 6; ++k) {
      ASSERT_TRUE(T.WaitForAHeldReplicate());
      T.LetOneGo();
      EXPECT_TRUE(Rows.WaitForRow("Replicate No.  ", std::to_string(k) + " of 6")) << Rows.Row("Replicate No.  ");
    }
    T.WaitFor();
    ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
    EXPECT_EQ(T.Replicates.NoOfBootReps, 6);
  }
}

class TSideBySide : public TBootstrapMLThread {
 public:
  TSideBySide() : TBootstrapMLThread(nullptr) {}
  using TBootstrapMLThread::RunSideBySide;
  using TBootstrapMLThread::TEndsTold;
};

// Jobs side by side, the calling thread among the workers, tell every end
// once: either all on the calling thread (its own at once, the others' when
// it is free; it once heard of its own only, so the window stood still
// while the others ended), or each on the thread that ran it, at once and
// one at a time, so that an end is told while the calling thread is still
// at its own job (the bootstrap's rows once waited for it, or for a thread
// of their own that only relayed). A job answering false stops the rest
// and is not told.
TEST(MLBootstrapThread, SideBySideJobsTellEveryEndOnce) {
  using TEndsTold = TSideBySide::TEndsTold;
  for (const TEndsTold Told : {TEndsTold::ByTheCallingThread, TEndsTold::AsTheyEnd}) {
    const bool AsTheyEnd = Told == TEndsTold::AsTheyEnd;
    SCOPED_TRACE(AsTheyEnd ? "told as they end" : "told by the calling thread");
    TSideBySide T;
    const std::thread::id Caller = std::this_thread::get_id();
    std::vector<std::thread::id> RanOn(12), ToldOn(12);
    std::vector<int32_t> Handed;
    std::atomic<int32_t> Telling{0}, EndsTold{0};
    std::atomic<bool> Overlapped{false};
    // The others' jobs wait until the calling thread has begun one; its first
    // job waits (bounded) until another job's end has been told, where the
    // others tell their own; where the calling thread tells them, none can
    // be told before its job ends.
    std::atomic<bool> CallerBegun{false}, ToldWhileCallerBusy{false};
    auto WaitFor = [](const std::function<bool()>& State) {
      const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!State() && std::chrono::steady_clock::now() < Until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    EXPECT_TRUE(T.RunSideBySide(
        12, 3,
        [&](int32_t k) {
          RanOn[static_cast<size_t>(k)] = std::this_thread::get_id();
          if (std::this_thread::get_id() != Caller) {
            WaitFor([&] { return CallerBegun.load(); });
          } else if (!CallerBegun.exchange(true)) {
            if (AsTheyEnd) WaitFor([&] { return EndsTold.load() > 0; });
            ToldWhileCallerBusy.store(EndsTold.load() > 0);
          }
          return true;
        },
        [&](int32_t k) {
          if (Telling.fetch_add(1) != 0) Overlapped.store(true);
          ToldOn[static_cast<size_t>(k)] = std::this_thread::get_id();
          Handed.push_back(k);
          EndsTold.fetch_add(1);
          Telling.fetch_sub(1);
        },
        Told));
    EXPECT_FALSE(Overlapped.load()) << "two ends were told at once";
    std::sort(Handed.begin(), Handed.end());
    std::vector<int32_t> All(12);
    std::iota(All.begin(), All.end(), 0);
    EXPECT_EQ(Handed, All);
    EXPECT_GT(std::count(RanOn.begin(), RanOn.end(), Caller), 0) << "the calling thread ran no job";
    EXPECT_EQ(ToldWhileCallerBusy.load(), AsTheyEnd);
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(ToldOn[k], AsTheyEnd ? RanOn[k] : Caller) << "job " << k;
    Handed.clear();
    EXPECT_FALSE(T.RunSideBySide(
        12, 3, [](int32_t k) { return k != 5; }, [&](int32_t k) { Handed.push_back(k); }, Told));
    EXPECT_EQ(std::count(Handed.begin(), Handed.end(), 5), 0);
  }
}

TEST(MLBootstrapThread, AFailedReplicateSearchFailsTheRunAndReleasesTheSiteTable) {
  TWoodmouseRun R;
  R.Thread->Replicates.NoOfBootReps = 5;
  R.Thread->FailAtSearch = 3;
  R.Run();
  EXPECT_FALSE(R.Thread->IsSuccess);
  EXPECT_NE(R.Thread->GetLogText().find("scripted search failure"), std::string::npos);
  EXPECT_EQ(R.Analyzer().Model->BootTable(), nullptr);
  EXPECT_FALSE(R.Analyzer().CheckCancel) << "the thread's callback was left in the analyzer";
}

TEST(MLBootstrapThread, AUserTreeIsOptimisedAndOnlyTheReplicatesSearch) {
  TWoodmouseRun R;
  std::ifstream In(test::TreeFixturePath("woodmouse.nwk"));
  std::stringstream Text;
  Text << In.rdbuf();
  R.Info.MyUserNewickTree = Text.str();
  R.Info.MyTreePack->AddType(ttUserTree);
  R.Thread->OriginalIsB = true;  // a search of the original data would give B
  R.Thread->Replicates.NoOfBootReps = 3;
  R.Run();
  ASSERT_TRUE(R.Thread->IsSuccess) << R.Thread->GetLogText();
  EXPECT_EQ(R.Thread->Searches, 3);
  TPartitionList P(R.A->NoOfOTUs(), 1, false, false);
  P.Add(R.A->NodeArray(), 0);
  EXPECT_GE(P.Compare(R.Result().NodeArray(), nullptr), 0) << "the final tree is not the user tree";
}

}  // namespace
}  // namespace zova
