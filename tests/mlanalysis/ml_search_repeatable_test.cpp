// The ML tree search gives one result (topology, branch lengths, log
// likelihood, all to the last bit) on every run and on one to eight threads:
// on flat data (constant columns and one or two splits, where many
// placements gain exactly alike), on nearly flat data and on ordinary
// simulated data, with either kind of start tree; the sweeps alone on flat
// data, many times over; the runs that search with the same code (the ML
// bootstrap's tree of the data and its supports, the little bootstraps);
// and model selection, which fits its candidates side by side.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "likelihood/model_info.h"
#include "mlanalysis/boot_fixtures.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "mlanalysis/ml_model_test_thread.h"
#include "mlanalysis/ml_search_sweeps.h"
#include "mlanalysis/ml_test_data.h"
#include "mlanalysis/search_fixtures.h"
#include "sanitizer_build.h"
#include "test_seed.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {
namespace {

// ---- Data ----

TStringList TaxonNames(int32_t n) {
  TStringList Names;
  for (int32_t i = 0; i < n; ++i) Names.Add("t" + std::to_string(i));
  return Names;
}

// Columns constant columns of Base, then one column per split (one letter
// per taxon).
TSearchData FlatData(int32_t n, int32_t Columns, char Base, const std::vector<std::string>& Splits) {
  TSearchData d;
  d.Names = TaxonNames(n);
  for (int32_t i = 0; i < n; ++i) {
    std::string Row(static_cast<size_t>(Columns), Base);
    for (const std::string& s : Splits) Row += s[static_cast<size_t>(i)];
    d.Seqs.Add(Row);
  }
  return d;
}

// Jukes-Cantor on a tree grown by splitting a random tip in two, each new
// branch Length x (0.2 .. 1.8) long, site rates 0.5 .. 1.5. With Variable
// >= 0 only the first Variable columns keep what evolved; the others are
// the root's (constant).
TSearchData SimulatedData(int32_t n, int32_t Sites, double Length, uint32_t Seed, int32_t Variable = -1) {
  std::mt19937 Rng(Seed);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::vector<double> Rate(static_cast<size_t>(Sites));
  for (double& r : Rate) r = 0.5 + U(Rng);
  std::string Root(static_cast<size_t>(Sites), 'A');
  for (char& c : Root) c = "ACGT"[Rng() % 4];
  auto Evolve = [&](const std::string& From) {
    std::string To = From;
    const double b = Length * (0.2 + 1.6 * U(Rng));
    for (size_t s = 0; s < To.size(); ++s)
      if (U(Rng) < 0.75 * (1.0 - std::exp(-4.0 / 3.0 * b * Rate[s]))) To[s] = "ACGT"[Rng() % 4];
    return To;
  };
  std::vector<std::string> Tips{Root};
  while (static_cast<int32_t>(Tips.size()) < n) {
    const size_t k = Rng() % Tips.size();
    const std::string Parent = Tips[k];
    Tips[k] = Evolve(Parent);
    Tips.push_back(Evolve(Parent));
  }
  TSearchData d;
  d.Names = TaxonNames(n);
  for (std::string& Row : Tips) {
    if (Variable >= 0)
      for (size_t s = static_cast<size_t>(Variable); s < Row.size(); ++s) Row[s] = Root[s];
    d.Seqs.Add(Row);
  }
  return d;
}

// One to eight threads; under the sanitizers, where a run costs many times
// as much, a spread of them.
std::vector<int32_t> ThreadCounts() {
  if (SanitizerBuild) return {1, 2, 3, 5, 8};
  return {1, 2, 3, 4, 5, 6, 7, 8};
}

// ---- What a run gives ----

// The tree as the node pairs and the branch lengths, and the log likelihood.
struct TSearchResult {
  std::vector<int32_t> Nodes;
  std::vector<double> BLens;
  long double LnL = 0.0L;
  bool operator==(const TSearchResult&) const = default;
};

TSearchResult ResultOf(const TTreeData& Tree, long double LnL) {
  TSearchResult r;
  for (int32_t k = 0; k < Tree.NoOfOTUs() - 1; ++k) {
    r.Nodes.push_back(Tree.GetNode(k).des1);
    r.Nodes.push_back(Tree.GetNode(k).des2);
  }
  if (Tree.isBLen())
    for (int32_t k = 0; k < Tree.NumBranches(); ++k) r.BLens.push_back(Tree.GetBLen(k));
  r.LnL = LnL;
  return r;
}

std::string Describe(const TSearchResult& r, const TStringList& Names) {
  TTreeList List;
  auto Tree = std::make_unique<TTreeData>(Names.Count(), !r.BLens.empty(), false, false);
  for (int32_t k = 0; k < Names.Count() - 1; ++k) {
    TNodeData v = Tree->GetNode(k);
    v.des1 = r.Nodes[static_cast<size_t>(2 * k)];
    v.des2 = r.Nodes[static_cast<size_t>(2 * k + 1)];
    Tree->SetNode(k, v);
  }
  for (size_t k = 0; k < r.BLens.size(); ++k) Tree->SetBLen(static_cast<int32_t>(k), r.BLens[k]);
  List.Add(std::move(Tree));
  List.SetOTUNames(Names);
  char LnL[48];
  std::snprintf(LnL, sizeof LnL, "lnL %.17Lg ", r.LnL);
  return LnL + List.OutputNewickTree(0, true, false, 0.0);
}

// ---- The search thread ----

struct TRepeatCase {
  const char* Name;
  std::function<TSearchData()> Data;
  const char* Model;
  int32_t StartTree;  // 0 neighbor-joining, 4 the better of it and the parsimony trees (the default)
  int32_t Runs;       // per thread count
  bool Long = false;  // left to the plain build
};

void PrintTo(const TRepeatCase& c, std::ostream* Out) { *Out << c.Name; }

TSearchResult SearchOnce(const TSearchData& d, const TRepeatCase& c, int32_t Threads) {
  TSearchRun r(d, c.Model, 1, Threads);
  r.Info.MyInitialTreeMethod = c.StartTree;
  TMLTreeSearchThread& t = r.Run();
  EXPECT_TRUE(t.IsSuccess) << t.GetLogText();
  if (!t.IsSuccess || !r.Analyzer() || !r.Info.MyOriTreeList || r.Info.MyOriTreeList->NoOfTrees() != 1) return {};
  return ResultOf(*r.Info.MyOriTreeList->Items(0), r.Analyzer()->GetLogLikelihood());
}

class MLSearchRepeats : public ::testing::TestWithParam<TRepeatCase> {};

TEST_P(MLSearchRepeats, OneResultOnEveryRunAndThreadCount) {
  const TRepeatCase& c = GetParam();
  if (c.Long && SanitizerBuild) GTEST_SKIP() << "a long case, in the plain build only";
  const TSearchData d = c.Data();
  const TSearchResult One = SearchOnce(d, c, 1);
  if (HasFailure()) return;
  ASSERT_FALSE(One.Nodes.empty());
  for (const int32_t Threads : ThreadCounts())
    for (int32_t Run = 0; Run < c.Runs; ++Run) {
      const TSearchResult R = SearchOnce(d, c, Threads);
      if (HasFailure()) return;
      ASSERT_EQ(R, One) << Threads << " threads, run " << Run + 1 << ":\n  " << Describe(R, d.Names)
                        << "\none thread:\n  " << Describe(One, d.Names);
    }
}

// Ordinary data of a seed of its own (printed, to replay).
TEST(MLSearchRepeatsFreshSeed, OneResultOnEveryRunAndThreadCount) {
  const uint32_t Seed = TestSeed();
  std::mt19937 Rng(Seed);
  const int32_t n = 8 + static_cast<int32_t>(Rng() % 9);
  const int32_t Sites = 100 + static_cast<int32_t>(Rng() % 400);
  // Half the time only a handful of columns vary.
  const int32_t Variable = Rng() % 2 ? -1 : 1 + static_cast<int32_t>(Rng() % 6);
  const TSearchData d = SimulatedData(n, Sites, 0.02 + 0.2 * (Rng() % 100) / 100.0, Rng(), Variable);
  const TRepeatCase c{"fresh", {}, Rng() % 2 ? "HKY" : "HKY+G4", Rng() % 2 ? 0 : 4, 2};
  SCOPED_TRACE(std::to_string(n) + " taxa x " + std::to_string(Sites) + " sites, " + c.Model + ", start tree " +
               std::to_string(c.StartTree));
  const TSearchResult One = SearchOnce(d, c, 1);
  if (HasFailure()) return;
  for (const int32_t Threads : ThreadCounts())
    for (int32_t Run = 0; Run < c.Runs; ++Run) {
      const TSearchResult R = SearchOnce(d, c, Threads);
      if (HasFailure()) return;
      ASSERT_EQ(R, One) << Threads << " threads, run " << Run + 1 << ":\n  " << Describe(R, d.Names)
                        << "\none thread:\n  " << Describe(One, d.Names);
    }
}

// The split of the eight taxa into two halves, as a column.
const std::string Halves = "CCCCTTTT";

INSTANTIATE_TEST_SUITE_P(
    FlatAndOrdinaryData, MLSearchRepeats,
    ::testing::Values(
        TRepeatCase{"EightTaxa59CAndOneSplit", [] { return FlatData(8, 59, 'C', {Halves}); }, "HKY", 4, 6},
        TRepeatCase{"EightTaxa59CAndOneSplitNJ", [] { return FlatData(8, 59, 'C', {Halves}); }, "HKY", 0, 6},
        TRepeatCase{"EightTaxaNoVariableColumn", [] { return SimulatedData(8, 60, 0.1, 10, 0); }, "HKY", 4, 4},
        TRepeatCase{"TwelveTaxaTwoSplits",
                    [] {
                      return FlatData(12, 100, 'A', {"AAAAAAGGGGGG", "AAAGGGAAAGGG"});
                    },
                    "HKY+G4", 4, 4},
        TRepeatCase{"SixteenTaxaThreeVariableColumns", [] { return SimulatedData(16, 200, 0.1, 11, 3); }, "HKY", 4, 3},
        TRepeatCase{"ThirtyTaxaTwoVariableColumns", [] { return SimulatedData(30, 200, 0.05, 12, 2); }, "HKY", 0, 2},
        TRepeatCase{"TwelveTaxaOrdinary", [] { return SimulatedData(12, 300, 0.1, 13); }, "HKY+G4", 4, 2},
        TRepeatCase{"TwentyFourTaxaOrdinary", [] { return SimulatedData(24, 500, 0.2, 14); }, "HKY", 0, 2},
        // Long enough to be cut into parts from two threads on.
        TRepeatCase{"TwentyTaxaInParts", [] { return SimulatedData(20, 2500, 0.05, 15); }, "GTR+G4", 4, 2, true}),
    [](const ::testing::TestParamInfo<TRepeatCase>& i) { return std::string(i.param.Name); });

// ---- The sweeps alone ----

// Flat data from their neighbor-joining tree: many interchanges gain
// exactly alike, and which of them a sweep applies decides the tree. Any
// number of workers applies what one worker does, every time.
TEST(MLSearchSweepsRepeats, EqualGainsGiveOneTreeWithAnyNumberOfWorkers) {
  const TSearchData d = FlatData(8, 59, 'C', {Halves});
  const auto Start = NJStartTree(*MakeSearchModel("HKY", d.Seqs), d.Seqs);
  auto Model = MakeSearchModel("HKY", d.Seqs);
  auto Sweep = [&](int32_t Workers) {
    TMLTree T(d.Seqs, *Start, *Model);
    T.NoOfThreads = Workers;
    T.Initialize(true, true);
    T.Optimize(nullptr, "", false);
    TMLSearchSweeps Sweeps(T, Workers, SweepSettings(T, 1));
    Sweeps.Search();
    TTreeData Tree(T.NoOfSeqs, true, true, false);
    T.GetTreeData(Tree);
    return ResultOf(Tree, T.LogLikelihood());
  };
  const TSearchResult One = Sweep(1);
  const int32_t Repeats = SanitizerBuild ? 5 : 25;
  for (const int32_t Workers : ThreadCounts())
    for (int32_t k = 0; k < Repeats; ++k) {
      const TSearchResult R = Sweep(Workers);
      ASSERT_EQ(R, One) << Workers << " workers, repeat " << k + 1 << ":\n  " << Describe(R, d.Names)
                        << "\none worker:\n  " << Describe(One, d.Names);
    }
}

// ---- The runs that search with the same code ----

// The ML bootstrap's tree of the data (searched on all threads) with its
// supports (replicates side by side, one thread each): the same on one to
// eight threads and run to run.
TEST(MLBootstrapRepeats, TheTreeOfTheDataAndItsSupportsOnEveryThreadCount) {
  struct TCase {
    const char* Name;
    TSearchData Data;
    const char* Model;
  };
  const TCase Cases[] = {
      {"eight taxa, 59 C and one split", FlatData(8, 59, 'C', {Halves}), "HKY"},
      {"sixteen taxa, three variable columns", SimulatedData(16, 200, 0.1, 21, 3), "HKY"},
      {"twelve taxa, ordinary", SimulatedData(12, 300, 0.1, 22), "HKY+G4"},
  };
  const int32_t Reps = SanitizerBuild ? 4 : 10;
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    auto Bootstrap = [&](int32_t Threads) {
      TBootRun Run(c.Data.Names, c.Data.Seqs, c.Model, Reps, Threads, 7, 4);
      EXPECT_TRUE(Run.Success) << Run.Log;
      std::pair<TSearchResult, std::vector<double>> r;
      auto* A = dynamic_cast<TMLTreeAnalyzer*>(Run.Info.MyMLAnalyzer.get());
      if (!Run.Success || !A || !Run.Info.MyOriTreeList || Run.Info.MyOriTreeList->NoOfTrees() < 1) return r;
      const TTreeData& Tree = *Run.Info.MyOriTreeList->Items(0);
      r.first = ResultOf(Tree, A->GetLogLikelihood());
      for (int32_t v = Tree.NoOfOTUs(); v < Tree.NumBranches(); ++v) r.second.push_back(Tree.GetStats(v));
      return r;
    };
    const auto One = Bootstrap(1);
    if (HasFailure()) return;
    std::vector<int32_t> Counts = ThreadCounts();
    Counts.push_back(5);  // and once more
    for (const int32_t Threads : Counts) {
      const auto R = Bootstrap(Threads);
      if (HasFailure()) return;
      ASSERT_EQ(R.first, One.first) << Threads << " threads:\n  " << Describe(R.first, c.Data.Names)
                                    << "\none thread:\n  " << Describe(One.first, c.Data.Names);
      ASSERT_EQ(R.second, One.second) << Threads << " threads";
    }
  }
}

// The little bootstraps' supports and lengths: a batch smaller than the
// thread count lends the other threads to each replicate's search.
TEST(LittleBootstrapRepeats, TheSupportsAndLengthsOnEveryThreadCount) {
  struct TCase {
    const char* Name;
    TSearchData Data;
  };
  const TCase Cases[] = {
      {"eight taxa, 59 C and one split", FlatData(8, 59, 'C', {Halves})},
      {"sixteen taxa, three variable columns", SimulatedData(16, 200, 0.1, 31, 3)},
      {"twelve taxa, ordinary", SimulatedData(12, 300, 0.1, 32)},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    auto Run = [&](int32_t Threads) {
      TStringList Seqs = c.Data.Seqs;
      TAnalysisInfo Info;
      Info.InitialUsrOperation = dtdoLbsInference;
      Info.MyDistPack = GammaModelPack("HKY");
      Info.MyTreePack = std::make_unique<TTreePack>();
      Info.MyTreePack->AddType(ttInferTree);
      Info.MyTreePack->RandSeed = 5;
      Info.MyInitialTreeMethod = 4;
      Info.MySeqStrings = &Seqs;
      Info.MyOtuNames.Assign(c.Data.Names);
      Info.NoOfSeqs = Seqs.Count();
      Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
      Info.NumberOfThreads = Threads;
      Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
      Info.MyBootPartitionList = std::make_unique<TPartitionList>(Info.NoOfSeqs, 0, false, false);
      Info.IsSubsampling = true;
      Info.PercentSitesPerSubSample = 50.0;
      Info.NumRepsPerSubSample = 1;
      Info.MaxNumBootstrapSubSamples = 2;
      TQuietBootProgress Progress(&Info);
      TLittleBootstrapMLThread T(&Info);
      T.FreeOnTerminate = false;
      T.SetProgressDlg(&Progress);
      T.Replicates.PartitionList = Info.MyBootPartitionList.get();
      T.Start();
      T.WaitFor();
      Info.MySeqStrings = nullptr;
      EXPECT_TRUE(T.IsSuccess) << T.GetLogText();
      std::vector<double> r;
      if (!T.IsSuccess || !Info.MyOriTreeList || Info.MyOriTreeList->NoOfTrees() < 1) return r;
      const TTreeData& Tree = *Info.MyOriTreeList->Items(0);
      for (int32_t k = 0; k < Tree.NoOfOTUs() - 1; ++k) {
        r.push_back(Tree.GetNode(k).des1);
        r.push_back(Tree.GetNode(k).des2);
      }
      for (int32_t v = Tree.NoOfOTUs(); v < Tree.NumBranches(); ++v) r.push_back(Tree.GetStats(v));
      for (int32_t v = 0; v < Tree.NumBranches(); ++v) r.push_back(Tree.GetBLen(v));
      return r;
    };
    const std::vector<double> One = Run(1);
    if (HasFailure()) return;
    std::vector<int32_t> Counts = ThreadCounts();
    Counts.push_back(5);  // and once more
    for (const int32_t Threads : Counts) {
      const std::vector<double> R = Run(Threads);
      if (HasFailure()) return;
      ASSERT_EQ(R, One) << Threads << " threads";
    }
  }
}

// Model selection fits on a fixed neighbor-joining tree and searches no
// tree, but fits its candidates side by side: every candidate's fit is the
// same on one to eight threads.
TEST(ModelSelectionRepeats, EveryCandidatesFitOnEveryThreadCount) {
  const TSearchData Cases[] = {SimulatedData(16, 200, 0.1, 41, 3), SimulatedData(12, 300, 0.1, 42)};
  for (const TSearchData& d : Cases) {
    auto Run = [&](int32_t Threads) {
      TStringList Seqs = d.Seqs;
      TAnalysisInfo Info;
      Info.MySeqStrings = &Seqs;
      Info.MyOtuNames = d.Names;
      Info.NoOfSeqs = Seqs.Count();
      Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
      Info.MyDistPack = std::make_unique<TDistPack>();
      Info.MyDistPack->AddType(gdOneNuc);
      Info.MyDistPack->AddType(gdJukesCantor);
      Info.MyTreePack = std::make_unique<TTreePack>();
      Info.MLSearchFilter = -1;
      Info.MyInitialTreeMethod = 4;
      Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
      mltest::TStoppableProgress Progress;
      Progress.SetAnalysisInfo(&Info);
      TModelTestThread T(nullptr, Threads);
      T.FreeOnTerminate = false;
      T.StatusText = "Testing DNA models";
      T.SetProgressDlg(&Progress);
      Progress.SetThread(&T);
      T.Start();
      T.WaitFor();
      Info.MySeqStrings = nullptr;
      EXPECT_TRUE(T.IsSuccess) << T.GetLogText();
      std::vector<std::string> r;
      auto* A = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
      if (!T.IsSuccess || !A) return r;
      for (int32_t i = 0; i < A->ModelInfoList->Count(); ++i) {
        const TModelInfo& m = *(*A->ModelInfoList)[i];
        char Line[256];
        std::snprintf(Line, sizeof Line, "%s lnL %.17g BIC %.17g AICc %.17g G %.17g I %.17g R %.17g",
                      m.ModelName.c_str(), m.LnL, m.BIC, m.AICc, m.Gamma, m.Invar, m.R);
        r.emplace_back(Line);
      }
      return r;
    };
    const std::vector<std::string> One = Run(1);
    if (HasFailure()) return;
    ASSERT_EQ(One.size(), 24u);
    for (const int32_t Threads : ThreadCounts()) {
      const std::vector<std::string> R = Run(Threads);
      if (HasFailure()) return;
      ASSERT_EQ(R, One) << Threads << " threads";
    }
  }
}

}  // namespace
}  // namespace zova::test
