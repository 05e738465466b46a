// The little-bootstraps thread on woodmouse with real tree searches: the
// median BCLs agree with the program's own standard ML bootstrap (a fixture
// of 1,000 replicates made by the disabled test at the end, see
// tests/fixtures/mlanalysis/lbs/make_woodmouse_boot.sh) within the run's
// stated precision; the run is repeatable from its seed; a stop keeps a
// partial result when enough subsamples are complete and says why not
// otherwise; the double check never asks for more than the whole alignment.
#include "mlanalysis/little_bootstrap_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "data/otu_info.h"
#include "likelihood/hky_model.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/lbs_rules.h"
#include "mlanalysis/lbs_time_tree.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/subsample_upsample.h"
#include "results/captions/rate_captions.h"
#include "results/captions/shared_sentences.h"
#include "trees/calibration_records.h"
#include "trees/splits.h"
#include "trees/time_tree_routines.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

class TLbsProgress : public IRuntimeProgress {
 public:
  explicit TLbsProgress(TAnalysisInfo* Info) : FInfo(Info) {}
  void SetProgress(int32_t Percent) override {
    Percents.push_back(Percent);
    History.emplace_back("%", std::to_string(Percent));
  }
  void UpdatePercentProgress(int32_t Percent) override { SetProgress(Percent); }
  void SetMarqueeMode(bool Value) override { History.emplace_back("busy gauge", Value ? "on" : "off"); }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    Rows[Name] = Value;
    History.emplace_back(Name, Value);
    if (OnRow) OnRow(Name, Value);
  }
  // Called with every row as it comes (a test stops the run at a step).
  std::function<void(const std::string&, const std::string&)> OnRow;
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  TAnalysisInfo* GetAnalysisInfo() const override { return FInfo; }
  std::map<std::string, std::string> Rows;
  // Rows and percents (named "%") in the order they came.
  std::vector<std::pair<std::string, std::string>> History;
  std::vector<int32_t> Percents;
  // Each percent with the "Progress" row that came right after it.
  std::vector<std::pair<int32_t, std::string>> PercentsWithRow() const {
    std::vector<std::pair<int32_t, std::string>> P;
    for (size_t i = 0; i + 1 < History.size(); ++i)
      if (History[i].first == "%" && History[i + 1].first == "Progress")
        P.emplace_back(std::stoi(History[i].second), History[i + 1].second);
    return P;
  }
  // The values row Name took, in order, each once in a row.
  std::vector<std::string> Values(const std::string& Name) const {
    std::vector<std::string> V;
    for (const auto& [N, Value] : History)
      if (N == Name && (V.empty() || V.back() != Value)) V.push_back(Value);
    return V;
  }

 private:
  TAnalysisInfo* FInfo;
};

// The records as the list the descriptor copies its taxa from.
TOtuInfoList Links(const std::vector<std::unique_ptr<TOtuInfo>>& Records) {
  TOtuInfoList list;
  for (const auto& r : Records) list.push_back(r.get());
  return list;
}

struct TLbsRun {
  test::TAlignment Data = test::ReadFasta("woodmouse.fasta");
  TAnalysisInfo Info;
  TLbsProgress Progress{&Info};

  // Fixed S subsamples of R replicates at Percent of the patterns.
  TLbsRun(int32_t S, int32_t R, double Percent, int32_t Seed) {
    Info.InitialUsrOperation = dtdoLbsInference;
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdHKY);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttInferTree);
    Info.MyTreePack->RandSeed = Seed;
    Info.MySeqStrings = &Data.Seqs;
    Info.MyOtuNames.Assign(Data.Names);
    Info.NoOfSeqs = Data.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Data.Seqs[0].size());
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    Info.MyBootPartitionList = std::make_unique<TPartitionList>(Info.NoOfSeqs, 0, false, false);
    Info.IsSubsampling = true;
    Info.PercentSitesPerSubSample = Percent;
    Info.NumRepsPerSubSample = R;
    Info.MaxNumBootstrapSubSamples = S;
  }
  ~TLbsRun() { Info.MySeqStrings = nullptr; }

  std::unique_ptr<TLittleBootstrapMLThread> Make() {
    auto T = std::make_unique<TLittleBootstrapMLThread>(&Info);
    T->FreeOnTerminate = false;
    T->SetProgressDlg(&Progress);
    T->Replicates.PartitionList = Info.MyBootPartitionList.get();
    return T;
  }
  static void Run(TLittleBootstrapMLThread& T) {
    T.Start();
    T.WaitFor();
  }
};

std::string SplitString(const TTreeData& T, int32_t v) {
  const int32_t n = T.NoOfOTUs();
  std::string s(static_cast<size_t>(n), '0');
  std::vector<int32_t> Stack{v};
  while (!Stack.empty()) {
    const int32_t x = Stack.back();
    Stack.pop_back();
    if (x < n) {
      s[static_cast<size_t>(x)] = '1';
    } else {
      Stack.push_back(T.GetNode(x - n).des1);
      Stack.push_back(T.GetNode(x - n).des2);
    }
  }
  if (s.back() == '1')
    for (char& c : s) c = c == '1' ? '0' : '1';
  return s;
}

// Split string -> percent support of the standard bootstrap fixture.
std::map<std::string, double> StandardBootstrap() {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/lbs/woodmouse_ml_boot.txt");
  std::map<std::string, double> m;
  std::string S;
  double p;
  while (In >> S >> p) m[S] = p;
  return m;
}

TEST(LittleBootstrapThread, MedianBclAgreesWithTheStandardBootstrapWithinItsPrecision) {
  TLbsRun R(5, 10, 60.0, 11);
  auto T = R.Make();
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
  EXPECT_FALSE(T->Canceled());
  ASSERT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 1);
  const TTreeData& Tree = *R.Info.MyOriTreeList->Items(0);
  EXPECT_EQ(R.Info.GetMyBootReps(), 50);
  EXPECT_EQ(R.Info.NumRepsPerSubSample, 10);
  EXPECT_EQ(R.Info.ValidReps, 50);
  EXPECT_EQ(R.Info.MyOriTreeList->MaxStats(), 10);
  ASSERT_GE(T->RunLog().Count(), 2);
  EXPECT_EQ(T->RunLog()[0].rfind("Time ", 0), 0u) << "the log begins with its header";
  EXPECT_NE(T->RunLog()[1].find(" Random seed: 11 "), std::string::npos) << T->RunLog()[1];
  ASSERT_TRUE(R.Info.LittleBootstrapsSummary);
  EXPECT_EQ(R.Info.LittleBootstrapsSummary->FinalNumSamples, 5);
  EXPECT_LT(Tree.Value, 0.0) << "the support tree has a likelihood on the whole alignment";
  const auto Standard = StandardBootstrap();
  ASSERT_GE(Standard.size(), 8u);
  const int32_t n = Tree.NoOfOTUs();
  int32_t Compared = 0;
  for (int32_t v = n; v <= 2 * n - 3; ++v) {
    const auto It = Standard.find(SplitString(Tree, v));
    const double Bcl = Tree.GetStats(v) / 10.0 * 100.0;
    const double Precision = Tree.GetStatsStdDev(v);
    if (It == Standard.end()) {
      EXPECT_LE(Bcl, 50.0) << "a well supported split that the standard bootstrap never found";
      continue;
    }
    ++Compared;
    // Two estimates of one proportion: within three standard errors of the
    // little bootstrap plus the standard bootstrap's own (1,000 replicates).
    const double p = It->second / 100.0;
    const double StdErr = std::sqrt(Precision * Precision + p * (1 - p) / 1000.0 * 1e4);
    EXPECT_NEAR(Bcl, It->second, 3 * StdErr + 1e-9) << SplitString(Tree, v);
  }
  EXPECT_GE(Compared, n - 5);
  // Branch lengths: the mean over the 50 replicates of each split, their
  // spread its standard error. Each replicate estimates the length on as
  // many sites as the alignment has, so the mean lies near the whole
  // alignment's fit of the same tree (within three standard errors).
  ASSERT_TRUE(Tree.isBLen() && Tree.isSE());
  ASSERT_NE(T->MLTreeAnalyzer, nullptr);
  TTreeData Fit(n, true, false, false);
  T->MLTreeAnalyzer->GetTreeData(Fit);
  std::map<std::string, double> FitLength;
  for (int32_t v = 0; v < 2 * n - 2; ++v) FitLength[SplitString(Fit, v)] += Fit.GetBLen(v);
  std::map<std::string, std::pair<double, double>> Mean;  // split: length, standard error
  for (int32_t v = 0; v < 2 * n - 2; ++v) {
    auto& m = Mean[SplitString(Tree, v)];
    m.first += Tree.GetBLen(v);
    m.second += Tree.GetSE(v);
  }
  double Differs = 0;
  for (const auto& [Split, m] : Mean) {
    ASSERT_TRUE(FitLength.count(Split)) << Split;
    EXPECT_NEAR(m.first, FitLength[Split], 3 * m.second + 2e-4) << Split;
    if (m.first > 1e-3) EXPECT_GT(m.second, 0.0) << Split;
    Differs += std::fabs(m.first - FitLength[Split]);
  }
  EXPECT_GT(Differs, 0.0) << "the lengths are the replicates' means, not the fit's";
  EXPECT_NE(T->RunLog().Text().find("Calculated mean branch lengths"), std::string::npos);
  EXPECT_EQ(R.Progress.Rows.count("Avg MSE of Blens"), 1u);
}

// Replicates are searched side by side, but drawn and counted in order: the
// seed alone decides the supports and lengths, whatever the thread count.
TEST(LittleBootstrapThread, SameSeedSameSupportsOnAnyThreadCount) {
  std::vector<std::vector<double>> Runs;
  for (int32_t Threads : {1, 3, 1}) {
    TLbsRun R(2, 3, 50.0, 5);
    R.Info.NumberOfThreads = Threads;
    auto T = R.Make();
    TLbsRun::Run(*T);
    ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
    const TTreeData& Tree = *R.Info.MyOriTreeList->Items(0);
    std::vector<double> s;
    for (int32_t v = Tree.NoOfOTUs(); v < Tree.NumBranches(); ++v) s.push_back(Tree.GetStats(v));
    for (int32_t v = 0; v < Tree.NumBranches(); ++v) s.push_back(Tree.GetBLen(v));
    Runs.push_back(s);
  }
  EXPECT_EQ(Runs[0], Runs[1]);
  EXPECT_EQ(Runs[0], Runs[2]);
}

// The window follows the run: the percent grows with every replicate of the
// initial batch (one thread: each reported as it ends), the steps have a
// row of their own while the "Status" row keeps the run's status, and the
// sub-task bar follows the steps of one replicate's search at a time.
TEST(LittleBootstrapThread, TheProgressFollowsTheReplicatesAndTheSteps) {
  for (int32_t Threads : {1, 3}) {
    SCOPED_TRACE(Threads);
    TLbsRun R(2, 3, 50.0, 5);
    R.Info.NumberOfThreads = Threads;
    auto T = R.Make();
    std::vector<std::string> SubTasks;
    T->SubTaskCheckCancel = [&](int32_t, const std::string& Status) {
      if (SubTasks.empty() || SubTasks.back() != Status) SubTasks.push_back(Status);
      return false;
    };
    TLbsRun::Run(*T);
    ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
    const std::vector<int32_t>& P = R.Progress.Percents;
    ASSERT_FALSE(P.empty());
    // The gauge starts the pass at 0, whatever the data's preparation left.
    EXPECT_EQ(P.front(), 0);
    // After the k-th of 2 x 3 replicates: trunc(k / 6 x 100), and right
    // after it, in the same hand-off, the row counting the k replicates
    // complete (as the notice after a stop counts them) with the subsample
    // now under way, so that gauge and row agree (100 % with the last one).
    if (Threads == 1) {
      const std::vector<std::pair<int32_t, std::string>> Batch = {
          {0, "Replicate No. 0 of 6 (subsample 1)"},  {16, "Replicate No. 1 of 6 (subsample 1)"},
          {33, "Replicate No. 2 of 6 (subsample 1)"}, {50, "Replicate No. 3 of 6 (subsample 2)"},
          {66, "Replicate No. 4 of 6 (subsample 2)"}, {83, "Replicate No. 5 of 6 (subsample 2)"},
          {100, "Replicate No. 6 of 6 (subsample 2)"}};
      const auto Shown = R.Progress.PercentsWithRow();
      ASSERT_GE(Shown.size(), Batch.size()) << ::testing::PrintToString(R.Progress.History);
      EXPECT_EQ(decltype(Shown)(Shown.begin(), Shown.begin() + static_cast<std::ptrdiff_t>(Batch.size())), Batch);
    }
    EXPECT_NE(std::find(P.begin(), P.end(), 100), P.end());
    EXPECT_EQ(R.Progress.Values("Progress").back(), "Replicate No. 6 of 6 (subsample 2)");
    const std::vector<std::string> Steps = R.Progress.Values("Step");
    ASSERT_GE(Steps.size(), 2u) << ::testing::PrintToString(Steps);
    EXPECT_EQ(Steps[0], "Initializing subsampling system");
    EXPECT_EQ(Steps[1], "Doing sub-sample replicates");
    EXPECT_EQ(R.Progress.Values("Status"), std::vector<std::string>{"Optimizing replicates"});
    // The searches' own steps, not the row the launcher gave the bar.
    EXPECT_NE(std::find(SubTasks.begin(), SubTasks.end(), "Searching ML tree"), SubTasks.end())
        << ::testing::PrintToString(SubTasks);
  }
}

// Past the initial batch the run adds subsamples and replicates until its
// support settles: how many is not known, so once the gauge has shown 100 %
// every further replicate runs under a busy gauge (not a full one), and the
// final steps have a gauge again. The percent under the busy gauge (the
// tray's hint shows it) stays at the 100 the initial batch left: it once fell
// back to the share of an open-ended count.
TEST(LittleBootstrapThread, PastTheInitialBatchTheGaugeIsBusyUntilTheFinalSteps) {
  TLbsRun R(2, 3, 50.0, 5);
  R.Info.UseAdaptiveNumSamples = true;  // five subsamples to start with, up to 20
  auto T = R.Make();
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
  bool Busy = false, Full = false;
  int UnderBusyGauge = 0;
  for (const auto& [Name, Value] : R.Progress.History) {
    if (Name == "busy gauge") Busy = Value == "on";
    if (Name == "%" && Value == "100" && !Busy) Full = true;
    if (Name == "%" && Busy) EXPECT_EQ(Value, "100") << ::testing::PrintToString(R.Progress.History);
    if (Name != "Progress" || !Full) continue;
    if (Value.rfind("Replicate No. 15 of 15 ", 0) == 0) continue;  // the initial batch's last, at 100 %
    EXPECT_TRUE(Busy) << Value << " " << ::testing::PrintToString(R.Progress.History);
    UnderBusyGauge += Busy;
  }
  EXPECT_TRUE(Full);
  EXPECT_GT(UnderBusyGauge, 0);
  EXPECT_FALSE(Busy);
  // The window shows only its first row when the gauge comes back: a row
  // follows that brings the others back.
  const auto& H = R.Progress.History;
  const auto Back = std::find(H.rbegin(), H.rend(), std::make_pair(std::string("busy gauge"), std::string("off")));
  ASSERT_NE(Back, H.rend());
  EXPECT_NE(std::find_if(H.rbegin(), Back, [](const auto& E) { return E.first == "Step"; }), Back)
      << ::testing::PrintToString(H);
}

// The progress window raises the thread's cancelled flag after ending it,
// and the sub-task bar's Stop reaches the analyzer, so both may land while
// the stopped run makes its partial result: that result is still made, and
// the user is told what it uses.
TEST(LittleBootstrapThread, StopWithFiveCompleteSubsamplesKeepsAPartialResult) {
  TLbsRun R(6, 10, 40.0, 3);
  auto T = R.Make();
  T->StopAfterReplicates = 53;  // five subsamples of 10 and three of the sixth
  R.Progress.OnRow = [&](const std::string& Name, const std::string& Value) {
    if (Name != "Step" || Value != "Finalizing subsampling analysis") return;
    T->SetCanceled(true);
    if (auto* A = dynamic_cast<TMLTreeAnalyzer*>(R.Info.MyMLAnalyzer.get())) A->SetCancelled(true);
  };
  TLbsRun::Run(*T);
  EXPECT_TRUE(T->IsSuccess) << T->GetLogText() << T->RunLog().Text();
  EXPECT_FALSE(T->Canceled()) << T->GetLogText();
  EXPECT_TRUE(T->PartialResultComputed());
  EXPECT_TRUE(T->MadeAResult());
  ASSERT_TRUE(R.Info.LittleBootstrapsSummary);
  EXPECT_TRUE(R.Info.LittleBootstrapsSummary->IsPartialResult);
  EXPECT_EQ(R.Info.NumSubSamples, 5);
  ASSERT_EQ(T->Messages().Count(), 2);
  EXPECT_EQ(T->Messages()[0],
            "The little bootstraps analysis was stopped; its result uses 5 subsamples with 10 replicates each (50 of "
            "the 53 replicates finished).");
  EXPECT_EQ(T->Messages()[1], MsgLbsFinalFitStopped);
}

// A stopped run's result is that of a run planned with the subsamples and
// replicates it finished (same seed, same data): the same tree, the same
// supports over the same counts, the counts in the descriptor and summary.
// Stops that leave a subsample short (the sixth of a planned six, the fifth
// of a planned five, one replicate of a step of added ones) leave out what
// a planned run of that size would not hold.
TEST(LittleBootstrapThread, AStoppedRunGivesTheSupportsOfTheRunPlannedWithWhatItFinished) {
  struct TCase {
    const char* Name;
    int32_t Samples, Reps;  // as planned
    bool AdaptiveReps;      // replicates added past the first 10 while the precision asks for them
    int32_t StopAt;
    int32_t KeptSamples, KeptReps;
  };
  const TCase Cases[] = {
      {"sixth subsample begun", 6, 10, false, 53, 5, 10},
      {"fifth subsample one short", 5, 12, false, 59, 5, 11},
      {"a step of added replicates cut short", 5, 10, true, 53, 5, 10},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLbsRun Stopped(C.Samples, C.Reps, 40.0, 3);
    if (C.AdaptiveReps) {
      Stopped.Info.UseAdaptiveRepsPerSample = true;
      Stopped.Info.MaxNumRepsPerSubSample = 20;
    }
    auto S = Stopped.Make();
    S->StopAfterReplicates = C.StopAt;
    TLbsRun::Run(*S);
    ASSERT_TRUE(S->PartialResultComputed()) << S->GetLogText() << S->RunLog().Text();
    if (C.AdaptiveReps)  // the stop did fall in a step of added replicates
      EXPECT_EQ(Stopped.Progress.Values("Replicates/subsample").back(), std::to_string(C.KeptReps + 1));

    TLbsRun Planned(C.KeptSamples, C.KeptReps, 40.0, 3);
    auto P = Planned.Make();
    TLbsRun::Run(*P);
    ASSERT_TRUE(P->IsSuccess) << P->GetLogText();

    EXPECT_EQ(Stopped.Info.NumSubSamples, C.KeptSamples);
    EXPECT_EQ(Stopped.Info.NumRepsPerSubSample, C.KeptReps);
    EXPECT_EQ(Stopped.Info.GetMyBootReps(), C.KeptSamples * C.KeptReps);
    EXPECT_EQ(Stopped.Info.ValidReps, Planned.Info.ValidReps);
    EXPECT_EQ(Stopped.Info.MyOriTreeList->MaxStats(), Planned.Info.MyOriTreeList->MaxStats());
    ASSERT_TRUE(Stopped.Info.LittleBootstrapsSummary);
    EXPECT_TRUE(Stopped.Info.LittleBootstrapsSummary->IsPartialResult);
    EXPECT_EQ(Stopped.Info.LittleBootstrapsSummary->FinalNumSamples, C.KeptSamples);
    EXPECT_EQ(Stopped.Info.LittleBootstrapsSummary->FinalNumReps, C.KeptReps);

    const TTreeData& A = *Stopped.Info.MyOriTreeList->Items(0);
    const TTreeData& B = *Planned.Info.MyOriTreeList->Items(0);
    std::map<std::string, std::pair<double, double>> Want;  // split -> support, mean BCL
    for (int32_t v = B.NoOfOTUs(); v < B.NumBranches(); ++v) Want[SplitString(B, v)] = {B.GetStats(v), B.GetMeanBcl(v)};
    for (int32_t v = A.NoOfOTUs(); v < A.NumBranches(); ++v) {
      const std::string Split = SplitString(A, v);
      ASSERT_EQ(Want.count(Split), 1u) << "a split the planned run's tree does not have: " << Split;
      EXPECT_DOUBLE_EQ(A.GetStats(v), Want[Split].first) << Split;
      EXPECT_DOUBLE_EQ(A.GetMeanBcl(v), Want[Split].second) << Split;
    }
  }
}

// Too few whole subsamples for a result: the message counts the subsamples
// that were complete, since the replicates alone (85 of a plan of 10
// subsamples of 20) can be more than the 5 x 10 a result needs.
TEST(LittleBootstrapThread, StopWithTooFewReplicatesSaysSo) {
  struct TCase {
    int32_t Samples, Reps, StopAt;
    std::string Message;
  };
  const TCase Cases[] = {
      {5, 10, 23,
       "The little bootstraps analysis was stopped with 2 of its 5 subsamples complete (10 replicates each; 23 "
       "replicates finished in all); a result needs at least 5 subsamples of at least 10 replicates each, so none "
       "is shown."},
      {10, 20, 85,
       "The little bootstraps analysis was stopped with 4 of its 10 subsamples complete (20 replicates each; 85 "
       "replicates finished in all); a result needs at least 5 subsamples of at least 10 replicates each, so none "
       "is shown."},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.StopAt);
    TLbsRun R(C.Samples, C.Reps, 40.0, 3);
    auto T = R.Make();
    T->StopAfterReplicates = C.StopAt;
    TLbsRun::Run(*T);
    EXPECT_FALSE(T->IsSuccess);
    EXPECT_TRUE(T->Canceled());
    EXPECT_FALSE(T->MadeAResult());
    ASSERT_EQ(T->Messages().Count(), 1);
    EXPECT_EQ(T->Messages()[0], C.Message);
    // The analyzer is back on the whole alignment.
    auto* A = dynamic_cast<TMLTreeAnalyzer*>(R.Info.MyMLAnalyzer.get());
    ASSERT_NE(A, nullptr);
    EXPECT_EQ((*A->Seqs)[0].size(), R.Data.Seqs[0].size());
  }
}

// A Stop that reaches the run after its last replicate, while it finalizes
// its result, or once the thread has ended: the whole result stands, neither
// cancelled nor cut to a partial one; the Stop ends the fit on the whole
// alignment (it reached the run before that fit), and the user is told.
TEST(LittleBootstrapThread, AStopAfterTheLastReplicateKeepsTheWholeResult) {
  TLbsRun R(5, 10, 40.0, 3);
  auto T = R.Make();
  R.Progress.OnRow = [&](const std::string& Name, const std::string& Value) {
    if (Name == "Step" && Value == "Finalizing subsampling analysis") T->Terminate();
  };
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->Terminated());
  EXPECT_TRUE(T->IsSuccess) << T->GetLogText();
  EXPECT_FALSE(T->Canceled());
  EXPECT_TRUE(T->MadeAResult());
  ASSERT_EQ(T->Messages().Count(), 1) << T->Messages().Text();
  EXPECT_EQ(T->Messages()[0], MsgLbsFinalFitStopped);
  ASSERT_TRUE(R.Info.LittleBootstrapsSummary);
  EXPECT_FALSE(R.Info.LittleBootstrapsSummary->IsPartialResult);
  EXPECT_EQ(R.Info.GetMyBootReps(), 50);
  // The progress window's Stop, answered after the thread ended.
  T->SetCanceled(true);
  EXPECT_TRUE(T->MadeAResult());
}

// The count of "Replicate No. N of M (subsample s)".
int32_t RowCount(const std::string& Row) {
  const std::string Head = "Replicate No. ";
  return Row.rfind(Head, 0) == 0 ? std::stoi(Row.substr(Head.size())) : -1;
}

// A Stop that comes while the first replicate of a step of added replicates
// (one per subsample, searched side by side) is still searched, after the
// later ones have finished: the window's row, the notice and the caption
// count the same replicates. Once the row counted the four finished ones
// (54) while the notice said "50 of the 50 replicates finished": the result
// kept only those before the first unfinished one. Each of the four is its
// subsample's next replicate, so they count; the result is the largest
// planned run they make (5 x 10). The Stop also ends the fit of the support
// tree on the whole alignment at once (it went on for 12 s on 40 x 100,000
// sites): the tree the run left is not fitted, so a fit of it gains.
TEST(LittleBootstrapThread, AStopBehindLaterReplicatesIsCountedAlikeInTheRowTheNoticeAndTheCaption) {
  TLbsRun R(5, 10, 40.0, 3);
  R.Info.UseAdaptiveRepsPerSample = true;  // replicates added past the first 10 while the precision asks for them
  R.Info.MaxNumRepsPerSubSample = 20;
  R.Info.NumberOfThreads = 3;
  auto T = R.Make();
  T->StopAfterReplicates = 50;
  T->StopBehindLaterReplicates = true;
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->PartialResultComputed()) << T->GetLogText() << T->RunLog().Text();
  // The stop fell in the first step of added replicates.
  EXPECT_EQ(R.Progress.Values("Replicates/subsample").back(), "11");
  const std::string Row = R.Progress.Values("Progress").back();
  EXPECT_EQ(Row, "Replicate No. 54 of 55 (subsample 1)");
  ASSERT_EQ(T->Messages().Count(), 2) << T->Messages().Text();
  EXPECT_EQ(T->Messages()[0],
            "The little bootstraps analysis was stopped; its result uses 5 subsamples with 10 replicates each (50 of "
            "the " +
                std::to_string(RowCount(Row)) + " replicates finished).");
  EXPECT_EQ(T->Messages()[1], MsgLbsFinalFitStopped);
  const std::string Caption = GenerateSubsamplingCaption(R.Info);
  EXPECT_NE(Caption.find("its result used the 5 subsamples with 10 replicates each that it had completed"),
            std::string::npos)
      << Caption;
  EXPECT_EQ(R.Info.GetMyBootReps(), 50);
  EXPECT_EQ(R.Info.NumSubSamples, 5);
  EXPECT_EQ(R.Info.NumRepsPerSubSample, 10);
  EXPECT_EQ(R.Info.ValidReps, 50);

  auto* A = dynamic_cast<TMLTreeAnalyzer*>(R.Info.MyMLAnalyzer.get());
  ASSERT_NE(A, nullptr);
  ASSERT_NE(A->MLTree, nullptr);
  A->CheckCancel = nullptr;
  A->SubTaskCheckCancel = nullptr;
  A->Model->SetCheckCancel(nullptr);
  const long double Left = A->GetLogLikelihood();
  A->Optimize();
  const long double Fitted = A->GetLogLikelihood();
  EXPECT_GT(Fitted, Left + 1.0L) << "the run fitted the support tree after the Stop";
}

// An alignment of Taxa x Sites that descends from one random sequence, each
// taxon a copy of an earlier one with some changes.
test::TAlignment DescendedAlignment(int32_t Taxa, int32_t Sites, uint32_t Seed) {
  std::mt19937 Rng(Seed);
  std::vector<std::string> Seqs(1);
  for (int32_t s = 0; s < Sites; ++s) Seqs[0] += "ACGT"[Rng() % 4];
  while (static_cast<int32_t>(Seqs.size()) < Taxa) {
    std::string Copy = Seqs[Rng() % Seqs.size()];
    for (char& c : Copy)
      if (Rng() % 16 == 0) c = "ACGT"[Rng() % 4];
    Seqs.push_back(Copy);
  }
  test::TAlignment A;
  for (size_t t = 0; t < Seqs.size(); ++t) {
    A.Names.Add("t" + std::to_string(t));
    A.Seqs.Add(Seqs[t]);
  }
  return A;
}

// The sub-task bar of a run on large data (its searches' steps) read at two
// moments: when a search starts comparing the NJ and parsimony start trees,
// and when it reports that comparison's next step; in between the bar
// follows the two candidates' fits (it once stood at the comparison's first
// step for as long as they took). And when the run's thread has ended its
// own replicate's search, the bar no longer names that search's last step
// while the run counts replicates: it goes back under the run's status.
TEST(LittleBootstrapThread, TheSubTaskBarFollowsTheSearchesAndLeavesAFinishedOne) {
  TLbsRun R(2, 2, 50.0, 9);
  R.Data = DescendedAlignment(30, 2000, 4);
  R.Info.MySeqStrings = &R.Data.Seqs;
  R.Info.MyOtuNames.Assign(R.Data.Names);
  R.Info.NoOfSeqs = R.Data.Seqs.Count();
  R.Info.NoOfSites = static_cast<int32_t>(R.Data.Seqs[0].size());
  R.Info.MyBootPartitionList = std::make_unique<TPartitionList>(R.Info.NoOfSeqs, 0, false, false);
  ASSERT_TRUE(R.Info.IsLargeDataForML());
  R.Info.MyInitialTreeMethod = 4;  // the better of NJ and parsimony
  R.Info.NumberOfThreads = 2;
  auto T = R.Make();
  // The bar's calls and the "Progress" rows in the order the window got them.
  // Position and text; a "Progress" row has the position RowMark.
  static constexpr int32_t RowMark = -1000;
  std::vector<std::pair<int32_t, std::string>> Bar;
  T->SubTaskCheckCancel = [&Bar](int32_t Position, const std::string& Status) {
    Bar.emplace_back(Position, Status);
    return false;
  };
  R.Progress.OnRow = [&Bar](const std::string& Name, const std::string& Value) {
    if (Name == "Progress") Bar.emplace_back(RowMark, Value);
  };
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
  const std::string Comparing = "Comparing NJ and MP for initial tree";
  int32_t Comparisons = 0;
  for (size_t i = 0; i < Bar.size(); ++i) {
    if (Bar[i] != std::make_pair(10, Comparing)) continue;
    ++Comparisons;
    size_t j = i + 1;
    while (j < Bar.size() && Bar[j].second != Comparing) ++j;
    ASSERT_LT(j, Bar.size()) << "the comparison never went on";
    EXPECT_EQ(Bar[j].first, 15);
    EXPECT_GT(j - i, 1u) << "the bar stood at the comparison's first step through the first fit";
  }
  EXPECT_GT(Comparisons, 0);
  // Every "Progress" row after a search's step comes when the bar is back.
  int32_t Rows = 0;
  for (size_t i = 1; i < Bar.size(); ++i) {
    if (Bar[i].first != RowMark) continue;
    size_t j = i;
    while (j > 0 && Bar[j - 1].first == RowMark) --j;
    if (j == 0) continue;  // no search has reported yet
    ++Rows;
    EXPECT_EQ(Bar[j - 1].first, 100) << "row \"" << Bar[i].second << "\" while the bar showed \"" << Bar[j - 1].second
                                     << "\"";
  }
  EXPECT_GT(Rows, 0);
}

TEST(LittleBootstrapThread, DoubleCheckStopsAtTheWholeAlignment) {
  // 60 % doubled would be 120 %: the second pass runs at 100 % and finishes.
  EXPECT_EQ(DoubleCheckPercentOfSites(2, 60.0), 100.0);
  EXPECT_DOUBLE_EQ(DoubleCheckPercentOfSites(2, 30.0), 60.0);
  TLbsRun R(2, 2, 60.0, 9);
  R.Info.DoLbsDoubleCheck = true;
  auto T = R.Make();
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
  EXPECT_EQ(T->PercentOfSites(), 100.0);
  EXPECT_EQ(T->SampleSizeMultiplier(), 2);
  const TLittleBootstrapsSummary& S = *R.Info.LittleBootstrapsSummary;
  EXPECT_EQ(S.NumSampleSizeIncreases, 2);
  // The run's record keeps the first pass and ends with the second; the
  // report puts the two passes side by side.
  EXPECT_EQ(S.InitialTargetPercentSitePatterns, 60.0);
  EXPECT_EQ(S.FinalTargetPercentSitePatterns, 100.0);
  EXPECT_EQ(S.AvgNumConfigsUsed, ExpectedPatternsPerSubsample(S.NumSitePatterns, 60.0));
  ASSERT_TRUE(T->IsDoubleCheckRun());
  const TStringList Report = T->DblCheckSummaryStrings();
  ASSERT_GE(Report.Count(), 9);
  EXPECT_EQ(Report[2], "Subsample size (%)                60.00   100.00");
}

// Divergence times of the final tree: the single timing puts the time tree
// in front of the tree list; the replicate timing (switch on) hands over a
// time tree from every replicate; a timing that cannot be done (no outgroup
// to root on) leaves the tree shown without times and tells the user.
TEST(LittleBootstrapThread, TheTimeTreeKindTimesTheFinalTreeOrSaysWhyNot) {
  struct TCase {
    bool Outgroup, Replicates, Estimate;
  } Cases[] = {{true, false, true}, {true, true, true}, {false, false, true}, {true, true, false}};
  for (const TCase& c : Cases) {
    std::vector<std::unique_ptr<TOtuInfo>> Otus;
    TLbsRun R(2, 3, 50.0, 5);
    R.Info.InitialUsrOperation = c.Estimate ? dtdoLbsTiming : dtdoLbsInference;
    R.Info.DoLbsTimeEstimation = c.Estimate;
    for (int32_t i = 0; c.Outgroup && i < R.Info.NoOfSeqs; ++i) {
      Otus.push_back(std::make_unique<TOtuInfo>());
      Otus.back()->SetName(R.Info.MyOtuNames[i]);
      Otus.back()->IsOutgroupMember = i == 0;
    }
    R.Info.SetMyOtuInfos(Links(Otus));
    const bool Saved = DoBootstrapReplicateTiming.load();
    DoBootstrapReplicateTiming = c.Replicates;
    auto T = R.Make();
    DoBootstrapReplicateTiming = Saved;
    TLbsRun::Run(*T);
    SCOPED_TRACE(::testing::Message() << "outgroup " << c.Outgroup << ", replicates " << c.Replicates << ", estimate "
                                      << c.Estimate);
    ASSERT_TRUE(T->IsSuccess) << T->GetLogText() << T->RunLog().Text();
    const int32_t n = R.Info.NoOfSeqs;
    if (!c.Outgroup) {
      EXPECT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 1);
      ASSERT_EQ(T->Messages().Count(), 1);
      EXPECT_EQ(T->Messages()[0].rfind("Divergence times could not be estimated", 0), 0u) << T->Messages()[0];
      continue;
    }
    EXPECT_EQ(T->Messages().Count(), 0) << T->Messages().Text();
    if (!c.Estimate) {
      // The switch alone times every replicate and keeps nothing.
      EXPECT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 1);
      EXPECT_EQ(T->TakeTimeTree(), nullptr);
      EXPECT_EQ(T->DivergenceTimeStrings().Count(), 0);
      const std::string Log = T->RunLog().Text();
      EXPECT_NE(Log.find("Applying Velocron to bootstrap replicates"), std::string::npos) << Log;
      EXPECT_NE(Log.find("Timed 6 replicate trees"), std::string::npos) << Log;
      continue;
    }
    if (!c.Replicates) {
      ASSERT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 2);
      EXPECT_TRUE(TreeIsUltrametric(*R.Info.MyOriTreeList->Items(0), &R.Info.MyOtuNames, true));
      EXPECT_EQ(T->TakeTimeTree(), nullptr);
      continue;
    }
    std::unique_ptr<TLbsTimeTree> Time = T->TakeTimeTree();
    ASSERT_NE(Time, nullptr);
    EXPECT_EQ(Time->NumTimedReplicates(), 6);
    EXPECT_EQ(Time->GetNumOtus(), n);
    EXPECT_GT(Time->GetIngroupRootDivTime(), 0.0);
    EXPECT_EQ(T->DivergenceTimeStrings().Count(), 1 + (2 * n - 1) + 2);
  }
}

// A calibration names its taxa as the user wrote them: names with an
// apostrophe or "#" (kept by the tree reader as quoted Newick) find their
// taxa whether the tree's list holds them as written or cleaned, and the
// time tree's node over them sits at the calibrated 10 time units.
TEST(LittleBootstrapThread, TheTimeTreeKindCalibratesTaxaNamedWithQuotesOrHashes) {
  for (const bool CleanedTreeNames : {false, true}) {
    SCOPED_TRACE(CleanedTreeNames ? "tree names cleaned" : "tree names as written");
    std::vector<std::unique_ptr<TOtuInfo>> Otus;
    TLbsRun R(2, 3, 50.0, 3);
    R.Info.InitialUsrOperation = dtdoLbsTiming;
    R.Info.DoLbsTimeEstimation = true;
    const std::string A = "O'Brien's frog", B = "Sample#1";
    R.Info.MyOtuNames.Put(1, CleanedTreeNames ? TrimmedTaxaName(A) : A);
    R.Info.MyOtuNames.Put(2, CleanedTreeNames ? TrimmedTaxaName(B) : B);
    for (int32_t i = 0; i < R.Info.NoOfSeqs; ++i) {
      Otus.push_back(std::make_unique<TOtuInfo>());
      Otus.back()->SetName(R.Info.MyOtuNames[i]);
      Otus.back()->IsOutgroupMember = i == 0;
    }
    R.Info.SetMyOtuInfos(Links(Otus));
    auto Cal = std::make_unique<TCalibrations>();
    auto C = std::make_unique<TCalibrationTime>();
    C->NodeA = A;
    C->NodeB = B;
    C->MinTime = C->MaxTime = 10.0;
    Cal->Add(std::move(C));
    R.Info.SetCalibrations(std::move(Cal));
    auto T = R.Make();
    TLbsRun::Run(*T);
    ASSERT_TRUE(T->IsSuccess) << T->GetLogText() << T->RunLog().Text();
    EXPECT_EQ(T->Messages().Count(), 0) << T->Messages().Text();
    ASSERT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 2) << T->RunLog().Text();
    // The timing's table: the row of the calibrated node carries its bounds
    // (the last two columns) and its divergence time.
    ASSERT_TRUE(R.Info.VelocronExportLines);
    int32_t Calibrated = 0;
    for (int32_t i = 1; i < R.Info.VelocronExportLines->Count(); ++i) {
      std::vector<std::string> Cells;
      std::stringstream Line((*R.Info.VelocronExportLines)[i]);
      for (std::string Cell; std::getline(Line, Cell, '\t');) Cells.push_back(Trim(Cell));
      if (Cells.size() < 14 || Cells[12] != "10.000000") continue;
      ++Calibrated;
      EXPECT_EQ(Cells[13], "10.000000");
      EXPECT_EQ(Cells[7], "10.000000") << (*R.Info.VelocronExportLines)[i];
    }
    EXPECT_EQ(Calibrated, 1) << R.Info.VelocronExportLines->Text();
  }
}

// The time-tree kind on a given tree (no search): five subsamples of three
// replicates each fit the branch lengths of woodmouse's tree; the tree
// keeps its topology, gets the replicates' mean lengths (near the whole
// alignment's fit, within three standard errors) and is timed.
TEST(LittleBootstrapThread, TheTimeTreeKindTimesAGivenTreeWithoutASearch) {
  std::vector<std::unique_ptr<TOtuInfo>> Otus;
  TLbsRun R(5, 3, 60.0, 9);
  R.Info.InitialUsrOperation = dtdoLbsTiming;
  R.Info.MyTreePack = std::make_unique<TTreePack>();
  R.Info.MyTreePack->AddType(ttUserTree);
  R.Info.MyTreePack->RandSeed = 9;
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse.nwk");
  std::getline(In, R.Info.MyUserNewickTree);
  for (int32_t i = 0; i < R.Info.NoOfSeqs; ++i) {
    Otus.push_back(std::make_unique<TOtuInfo>());
    Otus.back()->SetName(R.Info.MyOtuNames[i]);
    Otus.back()->IsOutgroupMember = i == 0;
  }
  R.Info.SetMyOtuInfos(Links(Otus));
  auto T = R.Make();
  EXPECT_FALSE(T->IsInferTree());
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText() << T->RunLog().Text();
  EXPECT_EQ(T->Messages().Count(), 0) << T->Messages().Text();
  const std::string Log = T->RunLog().Text();
  EXPECT_NE(Log.find("Calculating mean variance for sample 5"), std::string::npos) << Log;
  ASSERT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 2);
  EXPECT_TRUE(TreeIsUltrametric(*R.Info.MyOriTreeList->Items(0), &R.Info.MyOtuNames, true));
  const TTreeData& Tree = *R.Info.MyOriTreeList->Items(1);
  EXPECT_FALSE(Tree.isStats());
  ASSERT_TRUE(Tree.isBLen() && Tree.isSE());
  // The user's topology, not a searched one.
  TTreeList User;
  ASSERT_TRUE(User.ImportFromNewick(R.Info.MyUserNewickTree, &R.Info.MyOtuNames));
  const int32_t n = Tree.NoOfOTUs();
  // Internal branches only: a root beside a taxon makes a taxon's split.
  auto Internal = [n](const TTreeData& T) {
    std::set<std::string> S;
    for (int32_t v = n; v < 2 * n - 1; ++v) {
      const std::string Split = SplitString(T, v);
      const auto Ones = std::count(Split.begin(), Split.end(), '1');
      if (Ones > 1 && Ones < n - 1) S.insert(Split);
    }
    return S;
  };
  EXPECT_EQ(Internal(Tree), Internal(*User.Items(0)));
  TTreeData Fit(n, true, false, false);
  T->MLTreeAnalyzer->GetTreeData(Fit);
  std::map<std::string, double> FitLength;
  for (int32_t v = 0; v < 2 * n - 2; ++v) FitLength[SplitString(Fit, v)] += Fit.GetBLen(v);
  std::map<std::string, std::pair<double, double>> Mean;
  for (int32_t v = 0; v < 2 * n - 2; ++v) {
    auto& m = Mean[SplitString(Tree, v)];
    m.first += Tree.GetBLen(v);
    m.second += Tree.GetSE(v);
  }
  for (const auto& [Split, m] : Mean) {
    ASSERT_TRUE(FitLength.count(Split)) << Split;
    EXPECT_NEAR(m.first, FitLength[Split], 3 * m.second + 2e-4) << Split;
  }
}

// The given-tree timing without a tree, or with a tree of other taxa, ends
// as a failure that names the problem.
TEST(LittleBootstrapThread, TheTimingOfAGivenTreeNeedsATreeOfTheDatasTaxa) {
  const std::pair<std::string, std::string> Cases[] = {
      {"", MsgLbsTimingNeedsTree},
      // The reason names the data's taxa the tree lacks.
      {"((No305,No304),(No306,No0906S),No0908S);",
       "failed to load the newick string: Taxa of the data not in the tree: No0909S, No0910S, No0912S and 7 more."},
  };
  for (const auto& [Newick, Message] : Cases) {
    TLbsRun R(2, 2, 50.0, 9);
    R.Info.InitialUsrOperation = dtdoLbsTiming;
    R.Info.MyTreePack = std::make_unique<TTreePack>();
    R.Info.MyTreePack->AddType(ttUserTree);
    R.Info.MyUserNewickTree = Newick;
    auto T = R.Make();
    TLbsRun::Run(*T);
    EXPECT_FALSE(T->IsSuccess) << Newick;
    EXPECT_NE(T->GetLogText().find(Message), std::string::npos) << Newick << ": " << T->GetLogText();
  }
}

// The fixed-tree kinds on woodmouse's tree: one replicate per iteration on a
// subsample that grows by the initial size, the tree keeping its topology.
struct TFixedTreeRun : TLbsRun {
  TFixedTreeRun(TDistTreeDlgOption Kind, double Percent) : TLbsRun(1, 1, Percent, 7) {
    Info.InitialUsrOperation = Kind;
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttUserTree);
    Info.MyTreePack->AddType(Kind == dtdoLbsAnalyzeTree ? ttBLens : Kind == dtdoLbsGamma ? ttGamma : ttTsTvBias);
    Info.MyTreePack->RandSeed = 7;
    std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse.nwk");
    std::getline(In, Info.MyUserNewickTree);
    if (Kind == dtdoLbsGamma) {
      Info.MyDistPack->AddType(gdGamma);
      Info.MyDistPack->NoOfGammaCategories = 4;
    }
  }
  bool Logged(const TLittleBootstrapMLThread& T, const std::string& Text) const {
    for (int32_t i = 0; i < T.RunLog().Count(); ++i)
      if (T.RunLog()[i].find(Text) != std::string::npos) return true;
    return false;
  }
};

TEST(LittleBootstrapThread, FixedTreeLengthsStopAfterTheSecondIteration) {
  TFixedTreeRun R(dtdoLbsAnalyzeTree, 30.0);
  auto T = R.Make();
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText() << T->RunLog().Text();
  EXPECT_FALSE(T->IsInferTree());
  // With one replicate per subsample the length rule has nothing to add.
  EXPECT_EQ(T->UserTreeIterations(), 2);
  EXPECT_DOUBLE_EQ(T->PercentOfSites(), 60.0);
  EXPECT_TRUE(R.Logged(*T, "New target pattern usage is 60.00%"));
  EXPECT_TRUE(R.Logged(*T, "Max reps/sample (1) reached. Cannot add more"));
  EXPECT_EQ(T->RunLog()[0].rfind("Time ", 0), 0u);
  EXPECT_NE(T->RunLog()[0].find("MMAD-Blens"), std::string::npos);
  ASSERT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 1);
  const TTreeData& Tree = *R.Info.MyOriTreeList->Items(0);
  TTreeList UserList;
  ASSERT_TRUE(UserList.ImportFromNewick(R.Info.MyUserNewickTree, &R.Info.MyOtuNames));
  const int32_t n = Tree.NoOfOTUs();
  std::set<std::string> Own, User;
  for (int32_t v = n; v < 2 * n - 2; ++v) {
    Own.insert(SplitString(Tree, v));
    User.insert(SplitString(*UserList.Items(0), v));
  }
  EXPECT_EQ(Own, User) << "the topology stays the user's";
  double Sum = 0;
  for (int32_t b = 0; b < Tree.NumBranches(); ++b) {
    EXPECT_GE(Tree.GetBLen(b), 0.0);
    Sum += Tree.GetBLen(b);
  }
  EXPECT_GT(Sum, 0.01);
  EXPECT_NEAR(Tree.Value, Sum, 1e-9);
  ASSERT_TRUE(R.Info.ModelInfo);
  EXPECT_LT(R.Info.ModelInfo->LnL, 0.0);
  // Standard errors come from ten replicates of the final subsample (they
  // were all 0 with one replicate per iteration). They estimate the spread
  // of the standard bootstrap: beside 40 bootstrap replicates of the whole
  // alignment on the same tree, the terminal branches' summed standard
  // errors agree within a factor of 2 (here 0.0155 against 0.0253; with 60
  // replicates 0.0182: a subsample of site patterns spreads a little less
  // than the whole alignment).
  EXPECT_TRUE(R.Logged(*T, "Estimating standard errors of branch lengths from 10 replicates"));
  ASSERT_TRUE(Tree.isSE());
  auto* A = dynamic_cast<TMLTreeAnalyzer*>(R.Info.MyMLAnalyzer.get());
  ASSERT_NE(A, nullptr);
  EXPECT_EQ((*A->Seqs)[0].size(), R.Data.Seqs[0].size()) << "the analyzer is back on the whole alignment";
  std::vector<std::vector<double>> Lengths(static_cast<size_t>(n));
  std::mt19937 Draw(11);
  const int32_t Sites = static_cast<int32_t>(R.Data.Seqs[0].size());
  for (int Rep = 0; Rep < 40; ++Rep) {
    PArrayOfInt W(static_cast<size_t>(Sites) + 1, 0);
    for (int32_t k = 0; k < Sites; ++k) ++W[1 + std::uniform_int_distribution<int32_t>(0, Sites - 1)(Draw)];
    TTreeData Fitted(n, true, false, false);
    TModelInfo Fit;
    FitFixedTreeReplicate(*A, std::make_unique<TStringList>(R.Data.Seqs), W, Tree, Fitted, Fit);
    for (int32_t t = 0; t < n; ++t) Lengths[static_cast<size_t>(t)].push_back(Fitted.GetBLen(t));
  }
  double Lbs = 0, Standard = 0;
  for (int32_t t = 0; t < n; ++t) {
    const std::vector<double>& L = Lengths[static_cast<size_t>(t)];
    double Mean = 0, Var = 0;
    for (double x : L) Mean += x / L.size();
    for (double x : L) Var += (x - Mean) * (x - Mean) / (L.size() - 1);
    Standard += std::sqrt(Var);
    Lbs += Tree.GetSE(t);
    if (Tree.GetBLen(t) > 1e-3) EXPECT_GT(Tree.GetSE(t), 0.0) << "taxon " << t;
  }
  EXPECT_GT(Lbs, Standard / 2);
  EXPECT_LT(Lbs, Standard * 2);
}

TEST(LittleBootstrapThread, FixedTreeParametersGrowTheSubsampleUntilSettledOrWhole) {
  for (const TDistTreeDlgOption Kind : {dtdoLbsGamma, dtdoLbsTsTvBias}) {
    TFixedTreeRun R(Kind, 30.0);
    auto T = R.Make();
    TLbsRun::Run(*T);
    ASSERT_TRUE(T->IsSuccess) << T->GetLogText() << T->RunLog().Text();
    // The first rule check comes after the second iteration and needs three
    // estimates: at least three iterations, sizes 30, 60, 90 then 100 %.
    EXPECT_GE(T->UserTreeIterations(), 3);
    EXPECT_TRUE(R.Logged(*T, "New target pattern usage is 90.00%"));
    if (T->UserTreeIterations() == 4) {
      EXPECT_TRUE(R.Logged(*T, "Full data will be analyzed with a single sample"));
      EXPECT_DOUBLE_EQ(T->PercentOfSites(), 100.0);
    }
    ASSERT_TRUE(R.Info.ModelInfo);
    if (Kind == dtdoLbsGamma) {
      EXPECT_GT(R.Info.ModelInfo->Gamma, 0.0);
    } else {
      EXPECT_GT(R.Info.ModelInfo->R, 0.5);
    }
  }
}

// Woodmouse with C read as A and T as G: no pyrimidines, so under HKY no
// transversion can occur and no replicate has a Ts/Tv ratio. The rule has
// nothing to settle once it may look (the third estimate), the run ends
// there instead of growing the subsample to the whole alignment, and the
// result's ratio, its caption and the log say n/a (they said inf or nan).
TEST(LittleBootstrapThread, AFixedTreeTsTvRatioWithoutAValueEndsTheRunAsNotApplicable) {
  TFixedTreeRun R(dtdoLbsTsTvBias, 30.0);
  for (int32_t i = 0; i < R.Data.Seqs.Count(); ++i) {
    std::string s = R.Data.Seqs[i];
    for (char& c : s) c = c == 'C' || c == 'c' ? 'A' : c == 'T' || c == 't' ? 'G' : c;
    R.Data.Seqs.Put(i, s);
  }
  auto T = R.Make();
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText() << T->RunLog().Text();
  EXPECT_EQ(T->UserTreeIterations(), 3) << T->RunLog().Text();
  EXPECT_TRUE(R.Logged(*T, "TS/TV n/a: no transversion can occur (n/a vs n/a)")) << T->RunLog().Text();
  EXPECT_FALSE(R.Logged(*T, "New target pattern usage is 100.00%")) << T->RunLog().Text();
  for (int32_t i = 0; i < T->RunLog().Count(); ++i) {
    const std::string& Line = T->RunLog()[i];
    for (const char* Bad : {"inf", "nan"}) EXPECT_EQ(Line.find(Bad), std::string::npos) << Line;
  }
  ASSERT_TRUE(R.Info.ModelInfo);
  EXPECT_FALSE(HasTsTvRatio(R.Info.ModelInfo->R)) << R.Info.ModelInfo->R;
  EXPECT_EQ(R.Info.ModelInfo->Freq[1], 0.0);  // T
  EXPECT_EQ(R.Info.ModelInfo->Freq[2], 0.0);  // C
  const std::string Caption = GenerateMLTsTvCaption(R.Info, *R.Info.ModelInfo);
  EXPECT_EQ(Caption.rfind("The estimated Transition/Transversion bias (<i>R</i>) is n/a, as no transversion", 0), 0u)
      << Caption;
}

TEST(LittleBootstrapThread, AFixedTreeOnTheWholeAlignmentEndsAfterOneIteration) {
  TFixedTreeRun R(dtdoLbsTsTvBias, 100.0);
  auto T = R.Make();
  TLbsRun::Run(*T);
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
  EXPECT_EQ(T->UserTreeIterations(), 1);
  EXPECT_TRUE(R.Logged(*T, "Cannot further increase the sample size"));
  ASSERT_EQ(T->Messages().Count(), 1);
  EXPECT_EQ(T->Messages()[0],
            "Variance of branch lengths has not coalesced and cannot increase the sample size because the full data "
            "has been used");
}

// A fixed-tree replicate's fit against IQ-TREE 2 -te on the same replicate
// written out in full (tests/fixtures/mlanalysis/lbs/make_replicate_te.sh):
// the replicate's distinct columns weighted by their counts give IQ-TREE's
// log likelihood on woodmouse's tree under HKY. Many branches of the best fit
// are 0; the fit used to halve four of them pass after pass and end 0.14
// units low with them at 2e-5 to 8e-5, and later 0.03 units low with one
// branch held at 3e-5 (its second difference lost in the rounding). The
// replicate's distinct columns and the replicate written out give one fit:
// their starting values are the same (the sites counted with their weights).
TEST(LittleBootstrapThread, AFixedTreeReplicateFitsAsIqTreeDoesOnTheExpandedAlignment) {
  const test::TAlignment Expanded = test::ReadFasta("../../mlanalysis/lbs/woodmouse_replicate.fasta");
  ASSERT_EQ(Expanded.Seqs.Count(), 15);
  std::ifstream TeIn(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/lbs/woodmouse_replicate_te.txt");
  std::string Model;
  double IqTreeLnL = 0;
  ASSERT_TRUE(TeIn >> Model >> IqTreeLnL);
  std::ifstream TreeIn(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse.nwk");
  std::string Newick;
  std::getline(TreeIn, Newick);
  TTreeList Trees;
  ASSERT_TRUE(Trees.ImportFromNewick(Newick, &Expanded.Names));

  std::mt19937 Random(1);
  TBootstrapSubsampleUpsample Engine(0, Random);
  PArrayOfInt Weights;
  std::unique_ptr<TStringList> Columns = Engine.CompressDataAndUpdateBootTable(Expanded.Seqs, Weights);
  ASSERT_EQ(Columns->Count(), 15);
  EXPECT_EQ((*Columns)[0].size(), 20u) << "the replicate holds 20 distinct columns";
  const int32_t Sites = static_cast<int32_t>(Expanded.Seqs[0].size());
  TMLTreeAnalyzer A(std::make_unique<TStringList>(*Columns), nullptr, std::make_unique<THKYModel>(0, false, 1));
  A.SetIsLittleBootstrap(true, Sites);
  A.BootTableNoOfSites = Sites;
  TTreeData Fitted(15, true, true, false);
  TModelInfo Fit;
  const long double LnL = FitFixedTreeReplicate(A, std::move(Columns), Weights, *Trees.Items(0), Fitted, Fit);
  EXPECT_NEAR(Fit.LnL, static_cast<double>(LnL), 1e-9);
  EXPECT_NEAR(static_cast<double>(LnL), IqTreeLnL, 1e-3);

  PArrayOfInt Ones(static_cast<size_t>(Sites) + 1, 1);
  Ones[0] = 0;
  TMLTreeAnalyzer Written(std::make_unique<TStringList>(Expanded.Seqs), nullptr,
                          std::make_unique<THKYModel>(0, false, 1));
  TTreeData WrittenFit(15, true, true, false);
  TModelInfo WrittenInfo;
  const long double WrittenLnL = FitFixedTreeReplicate(Written, std::make_unique<TStringList>(Expanded.Seqs), Ones,
                                                       *Trees.Items(0), WrittenFit, WrittenInfo);
  EXPECT_NEAR(static_cast<double>(WrittenLnL), IqTreeLnL, 1e-3);
}

// Writes the standard-bootstrap fixture: the program's own ML bootstrap of
// woodmouse (HKY, 1,000 replicates), one line per split with its percent.
TEST(LittleBootstrapThread, DISABLED_MakeStandardBootstrapFixture) {
  test::TAlignment Data = test::ReadFasta("woodmouse.fasta");
  TAnalysisInfo Info;
  TLbsProgress Progress(&Info);
  Info.MyDistPack = std::make_unique<TDistPack>();
  Info.MyDistPack->AddType(gdOneNuc);
  Info.MyDistPack->AddType(gdHKY);
  Info.MyTreePack = std::make_unique<TTreePack>();
  Info.MyTreePack->AddType(ttInferTree);
  Info.MySeqStrings = &Data.Seqs;
  Info.MyOtuNames.Assign(Data.Names);
  Info.NoOfSeqs = Data.Seqs.Count();
  Info.NoOfSites = static_cast<int32_t>(Data.Seqs[0].size());
  Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
  Info.MyBootPartitionList = std::make_unique<TPartitionList>(Info.NoOfSeqs, 0, false, false);
  Info.NumberOfThreads = 2;
  TBootstrapMLThread T(nullptr);
  T.FreeOnTerminate = false;
  T.SetProgressDlg(&Progress);
  T.Replicates.NoOfBootReps = 1000;
  T.Replicates.PartitionList = Info.MyBootPartitionList.get();
  T.Seed = 58;
  T.Start();
  T.WaitFor();
  ASSERT_TRUE(T.IsSuccess);
  TPartitionList& P = *Info.MyBootPartitionList;
  std::ofstream Out(std::string(ZOVA_SOURCE_DIR) + "/tests/fixtures/mlanalysis/lbs/woodmouse_ml_boot.txt");
  for (int32_t i = 0; i < P.NoOfPartitions(); ++i) {
    std::string s = P.GetPartition(i)->GetPartitionString();
    if (s.back() == '1')
      for (char& c : s) c = c == '1' ? '0' : '1';
    Out << s << ' ' << P.GetPartition(i)->Freq / 1000.0 * 100.0 << '\n';
  }
  Info.MySeqStrings = nullptr;
}

}  // namespace
}  // namespace zova
