// The ML bootstrap's own work between tree searches: drawing a replicate's
// site table, and the adaptive stop's precision check (100 resamples of the
// saved replicates) with 50 taxa after 100 and 500 replicates. And a whole
// bootstrap next to IQ-TREE 2's supports: woodmouse, GTR+G4, 100 replicates
// from the default start trees on one thread and on four (IQ-TREE 2
// -b 100 -nt 1 took 91 s of processor time for its 100 searches here).
// Counters: the largest difference in standard errors from IQ-TREE's three
// runs (seeds 20261217, 1 and 2) over the branches with a length in
// IQ-TREE's tree, and over those of length 0 (a multifurcation each program
// resolves its own way).
//
// And one replicate's tree search (HKY+G4, one thread, nearest-neighbour
// interchanges from the default start trees) on an alignment of 100 taxa
// evolved along a random tree (likelihood_bench_data.h), in the two forms of
// a replicate: every column under the replicate's site table (form 0, as
// replicates were searched before), and the distinct drawn columns with
// their summed weights (form 1, as they are now). Counters: the columns the
// search stores and the peak resident memory of the process (run one form
// per process, --benchmark_filter, for the peak of each).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <random>
#include <vector>

#include "likelihood_bench_data.h"
#include "mlanalysis/boot_fixtures.h"
#include "mlanalysis/ml_bootstrap_replicates.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/subsample_upsample.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

// A caterpillar over n taxa whose tips are placed in the order of Order.
std::unique_ptr<TTreeData> Caterpillar(const std::vector<int32_t>& Order) {
  const int32_t n = static_cast<int32_t>(Order.size());
  auto t = std::make_unique<TTreeData>(n, false, false, true);
  int32_t Last = Order[0];
  for (int32_t k = 0; k < n - 1; ++k) {
    t->SetNode(k, Last, Order[static_cast<size_t>(k) + 1]);
    Last = n + k;
  }
  return t;
}

// Replicate trees: the reference order with a few tips exchanged.
struct TReplicateRun {
  TPartitionList List;
  TMLBootstrapReplicates Reps;
  std::unique_ptr<TTreeData> Orig;
  TReplicateRun(int32_t n, int32_t R) : List(n, 0, false, false) {
    std::vector<int32_t> Order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) Order[static_cast<size_t>(i)] = i;
    Orig = Caterpillar(Order);
    Reps.PartitionList = &List;
    Reps.IsAdaptive = true;
    Reps.PrecisionThreshold = 5;
    std::mt19937 Rng(99);
    std::uniform_int_distribution<int32_t> Tip(0, n - 1);
    for (int32_t r = 0; r < R; ++r) {
      std::vector<int32_t> o = Order;
      for (int32_t s = 0; s < 3; ++s) std::swap(o[static_cast<size_t>(Tip(Rng))], o[static_cast<size_t>(Tip(Rng))]);
      Reps.AddReplicate(*Caterpillar(o));
    }
  }
};

void BM_BootstrapSiteTable(benchmark::State& State) {
  const int32_t Sites = static_cast<int32_t>(State.range(0));
  PArrayOfInt Table;
  int32_t Rep = 0;
  for (auto _ : State) {
    BootstrapReplicate(Table, Sites, 7, Rep++);
    benchmark::DoNotOptimize(Table.data());
  }
  State.SetItemsProcessed(State.iterations() * Sites);
}
BENCHMARK(BM_BootstrapSiteTable)->Arg(1000)->Arg(100000);

void BM_AdaptivePrecisionCheck(benchmark::State& State) {
  TReplicateRun Run(50, static_cast<int32_t>(State.range(0)));
  int32_t NumStable = 0;
  Run.Reps.PrecisionHasStabilized(*Run.Orig, NumStable);  // containment rows made once
  for (auto _ : State) benchmark::DoNotOptimize(Run.Reps.PrecisionHasStabilized(*Run.Orig, NumStable));
}
BENCHMARK(BM_AdaptivePrecisionCheck)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_WoodmouseGtrAgainstIqTree(benchmark::State& State) {
  const int32_t Threads = static_cast<int32_t>(State.range(0));
  double MaxZ = 0, MaxZeroLengthZ = 0;
  for (auto _ : State) {
    test::TBootRun Run("likelihood/tree/woodmouse.fasta", "GTR+G4", 100, Threads, 7, 4);
    if (!Run.Success) {
      State.SkipWithError(Run.Log.c_str());
      return;
    }
    State.PauseTiming();
    for (const char* Iq : {"mlanalysis/woodmouse_gtr_g4_iqtree_boot100.nwk",
                           "mlanalysis/woodmouse_gtr_g4_iqtree_boot100_seed1.nwk",
                           "mlanalysis/woodmouse_gtr_g4_iqtree_boot100_seed2.nwk"})
      for (const test::TBootBranch& b : test::CompareWithIqTree(Run, Iq)) {
        double& Max = b.ZeroLength ? MaxZeroLengthZ : MaxZ;
        Max = std::max(Max, std::fabs(b.Z));
      }
    State.ResumeTiming();
  }
  State.counters["max_z"] = MaxZ;
  State.counters["max_z_zero_length"] = MaxZeroLengthZ;
  State.counters["threads"] = Threads;
}
BENCHMARK(BM_WoodmouseGtrAgainstIqTree)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

double BootBenchPeakMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_OneReplicateSearch(benchmark::State& State) {
  const bool Distinct = State.range(0) == 1;
  const int32_t Sites = static_cast<int32_t>(State.range(1));
  bench::TBenchInput In = bench::SimulatedAlignment(100, Sites, 20261219, 0.5);
  TAnalysisInfo Info;
  Info.MyDistPack = test::GammaModelPack("HKY+G4");
  Info.MyTreePack = std::make_unique<TTreePack>();
  Info.MyInitialTreeMethod = 4;
  Info.MySeqStrings = &In.Seqs;
  Info.MyOtuNames.Assign(In.Names);
  Info.NoOfSeqs = In.Seqs.Count();
  Info.NoOfSites = Sites;
  Info.NumberOfThreads = 1;
  test::TQuietBootProgress Progress(&Info);
  PArrayOfInt Table;
  BootstrapReplicate(Table, Sites, 7, 0);
  const std::vector<std::string> Columns = AlignmentColumns(In.Seqs);
  int64_t Stored = 0;
  for (auto _ : State) {
    PArrayOfInt Weights = Table;
    std::unique_ptr<TStringList> Seqs = std::make_unique<TStringList>(In.Seqs);
    if (Distinct) Seqs = DistinctWeightedColumns(Columns, FirstEqualColumns(Columns), Table, Weights);
    TMLTreeAnalyzer A(std::move(Seqs), nullptr, std::make_unique<THKYModel>(0.5L, false, 4));
    A.SetFreqTable(&Weights);
    A.Model->SetParamsFromSeqs(*A.Seqs);
    A.FSearchLevel = 1;
    A.InitialTreeOption = 4;
    A.SetNoOfThreadsToUse(1);
    if (!A.SearchMLTree(true, true, &Progress, 1)) {
      State.SkipWithError("the replicate search stopped");
      break;
    }
    Stored = A.GetNoOfSites();
    benchmark::DoNotOptimize(A.GetLogLikelihood());
  }
  Info.MySeqStrings = nullptr;
  State.counters["columns"] = static_cast<double>(Stored);
  State.counters["peak_MB"] = BootBenchPeakMB();
}
BENCHMARK(BM_OneReplicateSearch)
    ->ArgsProduct({{0, 1}, {5000, 50000}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace zova
