// The analysis of a given tree as the user-tree analysis runs it: the
// analyzer's least-squares starting lengths, the likelihood tree and the fit
// of branch lengths and HKY+G4 parameters on Laurasiatherian (47 x 3,179),
// on one thread and on every processor the process may use (argument 0).

#include <benchmark/benchmark.h>

#include "common/zova_thread.h"
#include "likelihood/hky_model.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace {

using namespace zova;

void BM_UserTreeAnalysis(benchmark::State& State) {
  const mltest::TAlignment data = mltest::ReadFasta("laurasiatherian.fasta");
  const std::string newick = mltest::ReadText("laurasiatherian.nwk");
  const int32_t threads = State.range(0) == 0 ? GetNoOfProcessors() : static_cast<int32_t>(State.range(0));
  long double lnL = 0;
  for (auto _ : State) {
    TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs), mltest::ReadTree(newick, data.Names),
                      std::make_unique<THKYModel>(0.0L, false, 4));
    a.SetNoOfThreadsToUse(threads);
    a.SetIsDoingTreeSearch(false);
    a.Optimize();
    lnL = a.GetLogLikelihood();
    benchmark::DoNotOptimize(lnL);
  }
  State.counters["lnL"] = static_cast<double>(lnL);
  State.counters["threads"] = threads;
}
BENCHMARK(BM_UserTreeAnalysis)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
