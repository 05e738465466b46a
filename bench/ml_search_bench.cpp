// The maximum-likelihood tree search as the search thread runs it (start
// tree by neighbor-joining, the likelihood tree's fit, the sweeps, the final
// fit) on Laurasiatherian (47 x 3,179, GTR+G4), woodmouse (15 x 965, HKY+G4)
// and a simulated alignment (20 x 2,000, GTR+G4), on one thread and on every
// processor the process may use (argument 0). Counters: our final log
// likelihood, IQ-TREE 2's (iqtree2 -m <model>, tests/fixtures/mlanalysis/
// search/iqtree_search.txt), the Robinson-Foulds distance between the two
// trees, the sweeps done, the search level (1 nearest-neighbour
// interchanges, 3 the fast rearrangements) and the start-tree option (0 the
// neighbor-joining tree, 4 the default: the better of it and the parsimony
// trees).

#include <benchmark/benchmark.h>

#include "common/zova_thread.h"
#include "mlanalysis/search_fixtures.h"

namespace {

using namespace zova;
using namespace zova::test;

struct TBenchCase {
  const char* Name;
  const char* Fasta;
  const char* Model;
};
const TBenchCase BenchCases[] = {
    {"laurasiatherian", "likelihood/tree/laurasiatherian.fasta", "GTR+G4"},
    {"woodmouse", "likelihood/tree/woodmouse.fasta", "HKY+G4"},
    {"simulated20", "mlanalysis/search/simulated20.fasta", "GTR+G4"},
};

void BM_MLTreeSearch(benchmark::State& State) {
  const TBenchCase& c = BenchCases[State.range(0)];
  const int32_t threads = State.range(1) == 0 ? GetNoOfProcessors() : static_cast<int32_t>(State.range(1));
  const int32_t level = static_cast<int32_t>(State.range(2));
  const int32_t start = static_cast<int32_t>(State.range(3));
  double lnL = 0, rf = -1;
  int32_t sweeps = 0;
  for (auto _ : State) {
    TSearchRun r(c.Fasta, c.Model, level, threads);
    r.Info.MyInitialTreeMethod = start;
    TMLTreeSearchThread& t = r.Run();
    if (!t.IsSuccess || !r.Analyzer()) {
      State.SkipWithError(t.GetLogText().c_str());
      return;
    }
    lnL = static_cast<double>(r.Analyzer()->GetLogLikelihood());
    sweeps = t.SweepsDone;
    State.PauseTiming();
    auto Iq = ReadSearchTree(
        std::string("mlanalysis/search/") + c.Name + "_" + (c.Model[0] == 'G' ? "GTR_G4" : "HKY_G4") + ".iqtree.nwk",
        r.Info.MyOtuNames);
    TRobinsonFouldsMetric RF;
    rf = RF.Compute_RF_Distance(*r.Info.MyOriTreeList->Items(0), *Iq);
    State.ResumeTiming();
  }
  State.counters["lnL"] = lnL;
  State.counters["iqtree_lnL"] = IqTreeSearchLnL(c.Name, c.Model);
  State.counters["RF"] = rf;
  State.counters["sweeps"] = sweeps;
  State.counters["threads"] = threads;
  State.counters["level"] = level;
  State.counters["start"] = start;
}
BENCHMARK(BM_MLTreeSearch)
    ->ArgsProduct({{0, 1, 2}, {1, 0}, {1, 3}, {0}})
    ->Args({0, 1, 1, 4})
    ->Args({0, 0, 1, 4})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
