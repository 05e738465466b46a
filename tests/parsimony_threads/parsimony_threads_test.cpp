// The parsimony search threads: the same trees as the engines called
// directly, bootstrap supports independent of the thread count, and a stop
// that reports a cancelled run over the replicates that finished.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/data_services.h"
#include "parsimony/parsim_test_data.h"
#include "parsimony/threads/mp_search_thread.h"
#include "parsimony/threads/pars_search_thread.h"
#include "test_seed.h"
#include "thread_free_watch.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using namespace test;

// Records the rows and percentages reaching the progress window.
class TParsimProgressRecorder : public IRuntimeProgress {
 public:
  void SetProgress(int32_t Percent) override { Percents.push_back(Percent); }
  void UpdatePercentProgress(int32_t Percent) override { Percents.push_back(Percent); }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    Rows[Name] = Value;
    if (OnRow) OnRow(Name, Value);
  }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  std::map<std::string, std::string> Rows;
  std::vector<int32_t> Percents;
  std::function<void(const std::string&, const std::string&)> OnRow;
};

std::set<std::vector<uint64_t>> Topologies(const TTreeList& L) {
  std::set<std::vector<uint64_t>> S;
  for (int32_t i = 0; i < L.NoOfTrees(); ++i) S.insert(SplitKey(*L.Items(i)));
  return S;
}

int32_t FixtureLength(const std::string& Tag) {
  std::ifstream F(ParsimFixture("bab_" + Tag + ".trees"));
  int32_t L = 0;
  F >> L;
  return L;
}

TEST(ParsimonySearchThreads, FindTheTreesOfTheEngineCalledDirectly) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  const int32_t Optimum = FixtureLength("10taxa");

  // SPR/TBR: the engine directly, then the thread with the same settings.
  TMPTree Direct(Maps.Rows(), Maps.Rows().NoOfSites(), Maps.Rows().NoOfBits());
  Direct.SearchMethod = TSearchMethod::TBR;
  Direct.SetNoOfInitTrees(10);
  Direct.SetMaxNoOfTrees(100);
  ASSERT_TRUE(Direct.SearchMPTree());
  TTreeList DirectTrees;
  Direct.GetTreeList(DirectTrees, true);

  TTreeList Trees;
  TParsimProgressRecorder Progress;
  TMPTreeSearchThread T(&Trees, Maps.Rows());
  T.FreeOnTerminate = false;
  T.SetSearchMethod(TSearchMethod::TBR);
  T.SetNoOfInitTrees(10);
  T.SetMaxNoOfTrees(100);
  T.SetProgressDlg(&Progress);
  T.Start();
  EXPECT_EQ(0, T.WaitFor());
  EXPECT_TRUE(T.IsSuccess);
  EXPECT_FALSE(T.Canceled());
  EXPECT_EQ(Optimum, T.GetTreeLength());
  EXPECT_EQ(Direct.GetTreeLength(), T.GetTreeLength());
  EXPECT_EQ(Topologies(DirectTrees), Topologies(Trees));
  EXPECT_EQ("none", T.ExceptionName());
  EXPECT_EQ("none", T.ExceptionMessage());
  EXPECT_EQ(std::to_string(Optimum), Progress.Rows["Tree Length"]);

  // Branch-and-bound: every most parsimonious tree, as the analysis finds them.
  TTreeList BBDirect;
  TPackedParsimAnalysis(Maps.Rows(), TPackedSearchOptions{}).Run(BBDirect, nullptr);
  TTreeList BBTrees;
  TBranchBoundSearchThread BB(&BBTrees, Maps.Rows());
  BB.FreeOnTerminate = false;
  BB.SetProgressDlg(&Progress);
  BB.Start();
  EXPECT_EQ(0, BB.WaitFor());
  EXPECT_EQ(Optimum, BB.GetTreeLength());
  EXPECT_EQ(Topologies(BBDirect), Topologies(BBTrees));
  EXPECT_EQ(Progress.Rows["Parsimony Trees"], std::to_string(BBTrees.NoOfTrees()));
}

// Eight taxa; taxa 0, 1 and 2 share a state at a third of the sites that no
// other taxon has, so their clade is in the tree of every replicate.
std::vector<std::string> CladeAlignment() {
  const char* Bases = "ACGT";
  std::vector<std::string> Seqs(8);
  uint32_t x = 12345;
  for (int32_t s = 0; s < 90; ++s)
    for (int32_t t = 0; t < 8; ++t) {
      x = x * 1103515245u + 12345u;
      const char Noise = Bases[(x >> 16) % 4];
      Seqs[static_cast<size_t>(t)] += s < 30 ? (t < 3 ? 'G' : 'A') : Noise;
    }
  return Seqs;
}

// The supports of the first tree, and the support of the clade {0, 1, 2}.
struct TSupports {
  std::vector<double> Stats;
  double Clade = -1;
};

TSupports SupportsOf(const TTreeData& T) {
  TSupports S;
  const int32_t n = T.NoOfOTUs();
  std::vector<uint64_t> Below(static_cast<size_t>(2 * n - 1), 0);
  for (int32_t t = 0; t < n; ++t) Below[static_cast<size_t>(t)] = uint64_t{1} << t;
  for (int32_t pass = 0; pass < n; ++pass)
    for (int32_t i = 0; i < n - 1; ++i)
      Below[static_cast<size_t>(n + i)] =
          Below[static_cast<size_t>(T.GetNode(i).des1)] | Below[static_cast<size_t>(T.GetNode(i).des2)];
  const uint64_t All = (uint64_t{1} << n) - 1;
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    S.Stats.push_back(T.GetStats(i));
    const uint64_t b = Below[static_cast<size_t>(i)];
    if (b == 0b111 || b == (All & ~uint64_t{0b111})) S.Clade = T.GetStats(i);
  }
  return S;
}

enum class TBootKind { MP, BranchBound, MiniMini, RandomAddition };

struct TBootRun {
  TSupports Supports;
  int32_t Completed = 0;
  bool Canceled = false;
  int32_t ReturnValue = -1;
  double Total = 0;
};

TBootRun RunBootstrapThread(TBootKind Kind, const TParsimMapRows& Rows, int32_t Reps, int32_t Threads, uint64_t Seed,
                            std::function<void(TTreeSearchThread&, TParsimProgressRecorder&)> Prepare = {}) {
  TTreeList Trees;
  TPartitionList Boot(Rows.NoOfTaxa(), 1000);
  TParsimProgressRecorder Progress;
  std::unique_ptr<TTreeSearchThread> T;
  std::function<int32_t()> Completed;
  if (Kind == TBootKind::MP) {
    auto* M = new TBootstrapMPTreeSearchThread(&Trees, Rows, Threads, 50);
    M->SetNoOfThreads(Threads);
    M->NoOfBootReps = Reps;
    M->BootPartitions = &Boot;
    M->Seed = Seed;
    M->SetNoOfInitTrees(3);
    Completed = [M] { return M->RepsCompleted(); };
    T.reset(M);
  } else {
    TBootstrapParsimSearchThread* P;
    if (Kind == TBootKind::BranchBound)
      P = new TBootstrapBranchBoundSearchThread(&Trees, Rows, Reps, 50);
    else if (Kind == TBootKind::MiniMini)
      P = new TBootstrapMiniMini_CNISearchThread(&Trees, Rows, 1, 0, Reps, 50);
    else
      P = new TBootstrapRBA_CNISearchThread(&Trees, Rows, 1, 3, Reps);
    P->SetNoOfThreads(Threads);
    P->BootPartitions = &Boot;
    P->Seed = Seed;
    Completed = [P] { return P->RepsCompleted(); };
    T.reset(P);
  }
  T->FreeOnTerminate = false;
  T->SetProgressDlg(&Progress);
  if (Prepare) Prepare(*T, Progress);
  T->Start();
  TBootRun R;
  R.ReturnValue = T->WaitFor();
  R.Canceled = T->Canceled();
  R.Completed = Completed();
  R.Total = Boot.GetTotalFrequency();
  if (Trees.NoOfTrees() > 0) R.Supports = SupportsOf(*Trees.Items(0));
  return R;
}

TEST(ParsimonyBootstrapThreads, ASeedGivesTheSameSupportsWithAnyThreadCount) {
  TNucMaps Maps(CladeAlignment());
  const int32_t R = 24;
  for (TBootKind Kind : {TBootKind::MP, TBootKind::BranchBound, TBootKind::MiniMini, TBootKind::RandomAddition}) {
    SCOPED_TRACE(static_cast<int>(Kind));
    const TBootRun One = RunBootstrapThread(Kind, Maps.Rows(), R, 1, 77);
    const TBootRun Three = RunBootstrapThread(Kind, Maps.Rows(), R, 3, 77);
    for (const TBootRun* Run : {&One, &Three}) {
      EXPECT_EQ(0, Run->ReturnValue);
      EXPECT_FALSE(Run->Canceled);
      EXPECT_EQ(R, Run->Completed);
      EXPECT_NEAR(R, Run->Total, 1e-9);
      // The clade in every replicate has the support of all of them.
      EXPECT_DOUBLE_EQ(R, Run->Supports.Clade);
    }
    ASSERT_FALSE(One.Supports.Stats.empty());
    EXPECT_EQ(One.Supports.Stats, Three.Supports.Stats);
  }
}

TEST(ParsimonyBootstrapThreads, AStopReportsACancelledRunOverTheFinishedReplicates) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  const int32_t R = 100000;
  for (TBootKind Kind : {TBootKind::MP, TBootKind::BranchBound}) {
    SCOPED_TRACE(static_cast<int>(Kind));
    std::string LastRow;
    const TBootRun Run =
        RunBootstrapThread(Kind, Maps.Rows(), R, 3, 5, [&LastRow](TTreeSearchThread& T, TParsimProgressRecorder& P) {
          P.OnRow = [&T, &LastRow](const std::string& Name, const std::string& Value) {
            if (Name != "Bootstrap Rep #") return;
            LastRow = Value;
            if (std::stoi(Value) >= 3) T.Terminate();
          };
        });
    EXPECT_EQ(1, Run.ReturnValue);
    EXPECT_TRUE(Run.Canceled);
    EXPECT_GE(Run.Completed, 3);
    EXPECT_LT(Run.Completed, R);
    EXPECT_NE(std::string::npos, LastRow.find(" of 100000"));
    // Supports count the replicates that finished, not those asked for.
    EXPECT_NEAR(Run.Completed, Run.Total, 1e-9);
    ASSERT_FALSE(Run.Supports.Stats.empty());
    for (double s : Run.Supports.Stats) EXPECT_LE(s, Run.Completed + 1e-9);
  }
}

// The stop probe of every parsimony search thread: the window's Stop
// (Terminate) before the run's first question, at a report drawn among
// those of a whole run (the search's own moments are the engines' probe),
// and after the run's end. A run stopped at once is cancelled and keeps no
// tree; one stopped at a report is either cancelled, keeping only trees of
// the length it states (a bootstrap's supports over the replicates
// complete), or the whole run; a Stop after the end changes nothing.
struct TProbeKind {
  const char* Name;
  bool Bootstrap;
  std::function<TTreeSearchThread*(TTreeList&, TPartitionList&)> Make;
  std::function<int32_t(TTreeSearchThread&)> Length;
};

struct TProbeRun {
  bool Canceled = false;
  int32_t ReturnValue = -1;
  int32_t Reports = 0;
  int32_t Length = 0;
  int32_t Trees = 0;
  std::string Fault;
};

// Reports of the worker, counted as they reach the window (one worker
// reports at a time; the count is read by the test thread too).
class TCountingProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t) override { Report(); }
  void UpdatePercentProgress(int32_t) override { Report(); }
  void UpdateRunStatusInfo(const std::string&, const std::string&) override { Report(); }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  std::atomic<int32_t> Reports{0};
  std::function<void(int32_t)> OnReport;

 private:
  void Report() {
    const int32_t k = ++Reports;
    if (OnReport) OnReport(k);
  }
};

// StopAtReport: the report at which the Stop comes (0: none, -1: before Start).
TProbeRun RunStopProbe(const TProbeKind& Kind, const std::vector<std::string>& Seqs, int32_t StopAtReport,
                       bool StopAfterTheEnd) {
  TTreeList Trees;
  TPartitionList Boot(static_cast<int32_t>(Seqs.size()), 1000);
  TCountingProgress Progress;
  std::unique_ptr<TTreeSearchThread> T(Kind.Make(Trees, Boot));
  T->FreeOnTerminate = false;
  T->SetProgressDlg(&Progress);
  Progress.OnReport = [&T, StopAtReport](int32_t k) {
    if (k == StopAtReport) T->Terminate();
  };
  if (StopAtReport < 0) T->Terminate();
  T->Start();
  TProbeRun R;
  R.ReturnValue = T->WaitFor();
  if (StopAfterTheEnd) T->Terminate();
  R.Canceled = T->Canceled();
  if (!T->IsSuccess) R.Fault = "failed: " + T->GetLogText();
  R.Reports = Progress.Reports.load();
  R.Length = Kind.Length(*T);
  // Every tree kept has the length the run states.
  TMPTree Ref(Seqs, 8);
  for (int32_t i = 0; i < Trees.NoOfTrees() && R.Fault.empty(); ++i) {
    Ref.LoadTopology(*Trees.Items(i));
    const int32_t L = Ref.CountTreeLength() + Ref.NoOfSingletons();
    if (L != R.Length) R.Fault = fmt::format("tree {} has length {}, the run states {}", i, L, R.Length);
  }
  R.Trees = Trees.NoOfTrees();
  // A bootstrap's supports (once its replicates began) count those complete.
  const double Reps = Boot.GetTotalFrequency();
  if (Kind.Bootstrap && R.Fault.empty() && Trees.NoOfTrees() > 0 && (Reps > 0 || !R.Canceled)) {
    for (double s : SupportsOf(*Trees.Items(0)).Stats)
      if (s > Reps + 1e-9) R.Fault = fmt::format("a support of {} over {} replicates", s, Reps);
  }
  return R;
}

TEST(ParsimonySearchThreads, EveryThreadTakesAStopAtOnceAtARandomMomentAndAfterItsEnd) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  const TParsimMapRows& Rows = Maps.Rows();
  const int32_t Reps = 30;
  auto Packed = [](TTreeSearchThread& T) { return static_cast<TParsimSearchThread&>(T).GetTreeLength(); };
  auto MP = [](TTreeSearchThread& T) { return static_cast<TMPTreeSearchThread&>(T).GetTreeLength(); };
  auto Threads = [](TBootstrapParsimSearchThread* T, TPartitionList& B) {
    T->SetNoOfThreads(3);
    T->BootPartitions = &B;
    return T;
  };
  const TProbeKind Kinds[] = {
      {"SPR/TBR search", false,
       [&](TTreeList& L, TPartitionList&) {
         auto* T = new TMPTreeSearchThread(&L, Rows);
         T->SetNoOfInitTrees(5);
         return T;
       },
       MP},
      {"SPR/TBR bootstrap", true,
       [&](TTreeList& L, TPartitionList& B) {
         auto* T = new TBootstrapMPTreeSearchThread(&L, Rows, 3, 50);
         T->SetNoOfThreads(3);
         T->NoOfBootReps = Reps;
         T->BootPartitions = &B;
         T->SetNoOfInitTrees(3);
         return T;
       },
       MP},
      {"branch-and-bound", false, [&](TTreeList& L, TPartitionList&) { return new TBranchBoundSearchThread(&L, Rows); },
       Packed},
      {"branch-and-bound bootstrap", true,
       [&](TTreeList& L, TPartitionList& B) {
         return Threads(new TBootstrapBranchBoundSearchThread(&L, Rows, Reps, 50), B);
       },
       Packed},
      {"min-mini", false, [&](TTreeList& L, TPartitionList&) { return new TMiniMini_CNISearchThread(&L, Rows, 2, 1); },
       Packed},
      {"min-mini bootstrap", true,
       [&](TTreeList& L, TPartitionList& B) {
         return Threads(new TBootstrapMiniMini_CNISearchThread(&L, Rows, 1, 0, Reps, 50), B);
       },
       Packed},
      {"random addition", false,
       [&](TTreeList& L, TPartitionList&) { return new TRBA_CNISearchThread(&L, Rows, 2, 5); }, Packed},
      {"random addition bootstrap", true,
       [&](TTreeList& L, TPartitionList& B) {
         auto* T = new TBootstrapRBA_CNISearchThread(&L, Rows, 1, 3, Reps);
         T->BootPartitions = &B;
         return T;
       },
       Packed},
  };
  std::mt19937 Rng(TestSeed());
  for (const TProbeKind& Kind : Kinds) {
    SCOPED_TRACE(Kind.Name);
    const TProbeRun Whole = RunStopProbe(Kind, A.Seqs, 0, false);
    ASSERT_EQ(Whole.ReturnValue, 0);
    ASSERT_FALSE(Whole.Canceled);
    ASSERT_EQ(Whole.Fault, "");
    ASSERT_GE(Whole.Reports, 1);
    const TProbeRun AtOnce = RunStopProbe(Kind, A.Seqs, -1, false);
    EXPECT_TRUE(AtOnce.Canceled);
    EXPECT_EQ(AtOnce.ReturnValue, 1);
    EXPECT_EQ(AtOnce.Trees, 0);
    const int32_t k = std::uniform_int_distribution<int32_t>(1, Whole.Reports)(Rng);
    const TProbeRun Random = RunStopProbe(Kind, A.Seqs, k, false);
    EXPECT_EQ(Random.Fault, "") << "stopped at report " << k << " of " << Whole.Reports;
    EXPECT_EQ(Random.ReturnValue, Random.Canceled ? 1 : 0);
    if (!Random.Canceled) EXPECT_EQ(Random.Length, Whole.Length);
    const TProbeRun After = RunStopProbe(Kind, A.Seqs, 0, true);
    EXPECT_FALSE(After.Canceled);
    EXPECT_EQ(After.ReturnValue, 0);
    EXPECT_EQ(After.Fault, "");
    EXPECT_EQ(After.Length, Whole.Length);
  }
}

// A Stop reaches a min-mini search on 120 taxa x 3,000 sites while it builds
// its starting tree (n^3 trees by stepwise addition: a minute and more on a
// loaded machine): the window hears from the search within its first steps,
// a Stop then ends the run within a second of it, and no tree is kept, as
// none was complete. The bound leaves room for a loaded machine.
TEST(ParsimonySearchThreads, MinMiniOn120TaxaTakesAStopDuringItsStepwiseAddition) {
  TNucMaps Maps(EvolvedAlignment(120, 3000, 120));
  TTreeList Trees;
  TCountingProgress Progress;
  TMiniMini_CNISearchThread T(&Trees, Maps.Rows(), 1, 0);
  T.FreeOnTerminate = false;
  T.ComputeCoverage = false;
  T.SetProgressDlg(&Progress);
  // The moment of the Stop, written by the worker before the test reads it
  // (after WaitFor).
  std::chrono::steady_clock::time_point StoppedAt{};
  Progress.OnReport = [&T, &StoppedAt](int32_t k) {
    if (k != 1) return;
    StoppedAt = std::chrono::steady_clock::now();
    T.Terminate();
  };
  T.Start();
  EXPECT_EQ(T.WaitFor(), 1);
  ASSERT_NE(StoppedAt, std::chrono::steady_clock::time_point{}) << "the search never reported";
  EXPECT_LT(std::chrono::steady_clock::now() - StoppedAt, std::chrono::seconds(1));
  EXPECT_TRUE(T.Canceled());
  EXPECT_EQ(Trees.NoOfTrees(), 0) << "no tree was complete at the Stop";
}

// The "Trees Examined" row of a real run read at two moments, each a state
// of the search that the worker shows the window: it counts the trees the
// search has examined, so work between the moments moves it. A hard exact
// search (47 taxa) reaches no complete tree for minutes, and a stepwise
// addition over 120 taxa takes a minute: once the row stood at 0 through both.
// The row is read on the test thread while the worker waits for the window.
TEST(ParsimonySearchThreads, TheTreesExaminedRowMovesWithTheSearch) {
  const TAlignment Laura = ReadFasta(ParsimFixture("laurasiatherian.fasta"));
  TNucMaps Hard(Laura.Seqs);
  TNucMaps Wide(EvolvedAlignment(120, 3000, 120));
  // Taxa placed by the stepwise addition so far (at a report of its, which
  // comes before the trials of its step): each placed taxon's spare node has
  // an ancestor; the spare node of the step under way has none yet.
  auto Placed = [](TParsimSearch& S) {
    int32_t k = 0;
    while (k + 1 < S.NoOfOTUs() - 1 && S.Node(S.NoOfOTUs() + k + 1)->Anc) ++k;
    return k;
  };
  struct TCase {
    const char* Name;
    std::function<TParsimSearchThread*(TTreeList&)> Make;
    // The search's state at a report (it grows with the search's work).
    std::function<int64_t(TParsimSearch&)> State;
  };
  auto Visits = [](TParsimSearch& S) { return S.NoOfVisits; };
  const TCase Cases[] = {
      {"branch-and-bound, its exact search",
       [&](TTreeList& L) { return new TBranchBoundSearchThread(&L, Hard.Rows()); }, Visits},
      {"min-mini, its stepwise addition",
       [&](TTreeList& L) { return new TMiniMini_CNISearchThread(&L, Wide.Rows(), 0, 0); },
       [&](TParsimSearch& S) { return static_cast<int64_t>(Placed(S)); }},
      {"min-mini, its search", [&](TTreeList& L) { return new TMiniMini_CNISearchThread(&L, Hard.Rows(), 0, 10); },
       Visits},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTreeList Trees;
    TParsimProgressRecorder Progress;
    std::unique_ptr<TParsimSearchThread> T(C.Make(Trees));
    T->FreeOnTerminate = false;
    T->ComputeCoverage = false;
    T->SetProgressDlg(&Progress);
    // The two moments: the first report in the phase (state above 0), then
    // the first with the state grown past the first moment's.
    int64_t StateAt[2] = {0, 0};
    std::string RowAt[2];
    int32_t Moments = 0;
    Progress.OnRow = [&](const std::string& Name, const std::string& Value) {
      if (Name != "Trees Examined" || Moments == 2) return;
      const int64_t Now = C.State(T->Engine());
      if (Now <= 0 || (Moments == 1 && Now <= StateAt[0])) return;
      StateAt[Moments] = Now;
      RowAt[Moments] = Value;
      if (++Moments == 2) T->Terminate();
    };
    T->Start();
    EXPECT_EQ(T->WaitFor(), 1);
    ASSERT_EQ(Moments, 2) << "the search ended before the second moment";
    const int64_t First = std::stoll(RowAt[0]);
    const int64_t Second = std::stoll(RowAt[1]);
    EXPECT_GT(Second, First) << "the row stood at " << RowAt[0];
    if (std::string(C.Name) == "min-mini, its stepwise addition") {
      // Every taxon left tried on every branch: at the start of step i the
      // steps 3..i-1 have tried (n - s)(2s - 3) trees each.
      const int64_t n = Wide.Rows().NoOfTaxa();
      auto TriedBefore = [n](int64_t Step) {
        int64_t Sum = 0;
        for (int64_t s = 3; s < Step; ++s) Sum += (n - s) * (2 * s - 3);
        return Sum;
      };
      EXPECT_EQ(First, TriedBefore(StateAt[0] + 3));
      EXPECT_EQ(Second, TriedBefore(StateAt[1] + 3));
      // No tree is complete yet, so no length is shown (it read 0).
      EXPECT_EQ(Progress.Rows.count("Tree Length"), 0u) << Progress.Rows["Tree Length"];
    }
  }
}

// The row over a whole run of a search with interchanges after its
// starting trees: it never goes back (the interchanges count on), and its
// last value is the engine's count.
TEST(ParsimonySearchThreads, TheTreesExaminedRowNeverGoesBack) {
  const TAlignment Laura = ReadFasta(ParsimFixture("laurasiatherian.fasta"));
  TNucMaps Maps(Laura.Seqs);
  const std::vector<std::pair<const char*, std::function<TParsimSearchThread*(TTreeList&)>>> Kinds = {
      {"min-mini", [&](TTreeList& L) { return new TMiniMini_CNISearchThread(&L, Maps.Rows(), 2, 1); }},
      {"random addition", [&](TTreeList& L) { return new TRBA_CNISearchThread(&L, Maps.Rows(), 2, 5); }},
  };
  for (const auto& [Name, Make] : Kinds) {
    SCOPED_TRACE(Name);
    TTreeList Trees;
    TParsimProgressRecorder Progress;
    std::vector<int64_t> Rows;
    Progress.OnRow = [&Rows](const std::string& Row, const std::string& Value) {
      if (Row == "Trees Examined") Rows.push_back(std::stoll(Value));
    };
    std::unique_ptr<TParsimSearchThread> T(Make(Trees));
    T->FreeOnTerminate = false;
    T->ComputeCoverage = false;
    T->SetProgressDlg(&Progress);
    T->Start();
    ASSERT_EQ(T->WaitFor(), 0);
    ASSERT_GE(Rows.size(), 2u);
    for (size_t i = 1; i < Rows.size(); ++i) ASSERT_GE(Rows[i], Rows[i - 1]) << "report " << i;
    EXPECT_LE(Rows.back(), T->GetNoOfTreesExamined());
    EXPECT_GT(Rows.back(), 0);
  }
}

// Tells the watch about every report of the worker; workers may report at once.
class TFreeWatchProgress : public IRuntimeProgress {
 public:
  explicit TFreeWatchProgress(TFreeWatch& Watch) : FWatch(Watch) {}
  void SetProgress(int32_t) override { FWatch.Called(); }
  void UpdatePercentProgress(int32_t) override { FWatch.Called(); }
  void UpdateRunStatusInfo(const std::string&, const std::string&) override { FWatch.Called(); }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override {
    FWatch.Called();
    return false;
  }
  void Show() override {}
  void Hide() override {}

 private:
  TFreeWatch& FWatch;
};

TEST(ParsimonySearchThreads, AThreadFreedWhileItSearchesStopsBeforeItsMembersGo) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  // Forty taxa of random bases: 780 start trees, each searched at length.
  std::vector<std::string> Random(40);
  uint32_t x = 2024;
  for (std::string& Seq : Random)
    for (int32_t s = 0; s < 300; ++s) {
      x = x * 1103515245u + 12345u;
      Seq += "ACGT"[(x >> 16) % 4];
    }
  TNucMaps Long(Random);
  const int32_t Reps = 100000;  // far more than a run reaches before it is freed
  // Makes the thread; a bootstrap also makes its split table (outliving the thread).
  using TBoot = std::unique_ptr<TPartitionList>;
  using TMake = std::function<TTreeSearchThread*(TFreeWatch&, TTreeList&, TBoot&)>;
  const std::vector<std::pair<const char*, TMake>> Kinds = {
      {"SPR/TBR search",
       [&](TFreeWatch& W, TTreeList& L, TBoot&) {
         auto* T = new TWatchedThread<TMPTreeSearchThread>(W, &L, Long.Rows());
         T->SetNoOfInitTrees(Reps);
         return T;
       }},
      {"SPR/TBR bootstrap",
       [&](TFreeWatch& W, TTreeList& L, TBoot& B) {
         B = std::make_unique<TPartitionList>(Long.Rows().NoOfTaxa(), 1000);
         auto* T = new TWatchedThread<TBootstrapMPTreeSearchThread>(W, &L, Long.Rows(), 2, 50);
         T->SetNoOfThreads(2);
         T->NoOfBootReps = Reps;
         T->BootPartitions = B.get();
         return T;
       }},
      {"random addition search",
       [&](TFreeWatch& W, TTreeList& L, TBoot&) {
         return new TWatchedThread<TRBA_CNISearchThread>(W, &L, Long.Rows(), 1, Reps);
       }},
      {"branch-and-bound bootstrap",
       [&](TFreeWatch& W, TTreeList& L, TBoot& B) {
         B = std::make_unique<TPartitionList>(Maps.Rows().NoOfTaxa(), 1000);
         auto* T = new TWatchedThread<TBootstrapBranchBoundSearchThread>(W, &L, Maps.Rows(), Reps, 50);
         T->SetNoOfThreads(2);
         T->BootPartitions = B.get();
         return T;
       }},
  };
  for (const auto& [Name, Make] : Kinds) {
    SCOPED_TRACE(Name);
    TFreeWatch Watch;
    TFreeWatchProgress Progress(Watch);
    TTreeList Trees;
    TBoot Boot;
    std::unique_ptr<TTreeSearchThread> T(Make(Watch, Trees, Boot));
    T->FreeOnTerminate = false;
    T->SetProgressDlg(&Progress);
    T->Start();
    ASSERT_TRUE(Watch.WaitForFirstCall());
    EXPECT_FALSE(T->Finished());
    T.reset();  // freed while it searches
    EXPECT_EQ(Watch.CallsAfterDestruction.load(), 0);
  }
}

TEST(ParsimonyThreadFailure, RecordsWhatTheCompletionHandlerReads) {
  struct TCase {
    std::function<void()> Body;
    bool Rethrow;
    const char* Name;
    std::string Message;
    bool Raised;
  };
  const TCase Cases[] = {
      {[] {}, true, "none", "none", false},
      {[] { throw std::bad_alloc(); }, true, "EOutOfMemory", UserErrorText(std::bad_alloc()), false},
      {[] { throw std::runtime_error("bad tree"); }, true, "HandledException", "Already taken care of.", true},
      {[] { throw std::runtime_error("bad tree"); }, false, "HandledException", "Already taken care of.", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TThreadFailure F;
    bool Raised = false;
    try {
      F.Guard(C.Body, C.Rethrow);
    } catch (const EZovaError& e) {
      Raised = true;
      // A library's exception is thrown on in the user-message helper's words.
      EXPECT_EQ(UserErrorText(std::runtime_error("bad tree")), e.what());
    }
    EXPECT_EQ(C.Raised, Raised);
    EXPECT_EQ(C.Name, F.ExceptionName);
    EXPECT_EQ(C.Message, F.ExceptionMessage);
  }
  // Out of memory inside a search is noted, then left to the thread base.
  TThreadFailure F;
  EXPECT_THROW(F.NoteOutOfMemory([] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_EQ("EOutOfMemory", F.ExceptionName);
}

}  // namespace
}  // namespace zova

namespace zova {

// Random addition draws from a generator seeded by the analysis (its tree
// pack's seed, else a fixed default), never from the system: the same seed
// gives the same start trees, another seed other ones.
TEST(ParsimonySearchThreads, RandomAdditionOrdersComeFromTheAnalysisSeed) {
  const test::TAlignment A = test::ReadFasta(test::ParsimFixture("bab_10taxa.fasta"));
  test::TNucMaps Maps(A.Seqs);
  auto StartTrees = [&](uint64_t Seed) {
    TMPTree Engine(Maps.Rows(), Maps.Rows().NoOfSites(), Maps.Rows().NoOfBits());
    Engine.RandomAddition = true;
    Engine.SetNoOfInitTrees(10);
    Engine.SetSeed(Seed);
    EXPECT_TRUE(Engine.SearchMPTree());
    return Topologies(Engine.InitTreeList());
  };
  EXPECT_EQ(StartTrees(11), StartTrees(11));
  EXPECT_NE(StartTrees(11), StartTrees(12));

  TAnalysisInfo Info;
  EXPECT_EQ(AnalysisSeed(std::nullopt, nullptr), DefaultParsimonySeed);
  EXPECT_EQ(AnalysisSeed(std::nullopt, &Info), DefaultParsimonySeed);
  Info.MyTreePack = std::make_unique<TTreePack>();
  Info.MyTreePack->RandSeed = 42;
  EXPECT_EQ(AnalysisSeed(std::nullopt, &Info), 42u);
  EXPECT_EQ(AnalysisSeed(uint64_t{5}, &Info), 5u);
}

}  // namespace zova
