// The analysis of a given tree as the user-tree analysis runs it: the
// analyzer's least-squares starting lengths (on the model's p-distances),
// the likelihood tree and the fit of branch lengths and HKY+G4 parameters,
// on Laurasiatherian (47 x 3,179) on one thread and on every processor the
// process may use (argument 0), and on the generated alignment of 200 taxa
// x 10,000 sites on 1, 2 and 4 threads. BM_PDistances times the p-distance
// matrix of that alignment alone: the model's own site loop (argument 0) and
// the packed pair counts (1) on 1, 2 and 4 threads.
//
// Measured on a shared 15-processor virtual machine under a load of 13-15
// (other builds running), the fastest of three runs each, before (the
// starting lengths on the model's own site loop) and after (on the packed
// pair counts), the 200 x 10,000 fit in seconds:
//   threads       1      2      4
//   before     2.98   2.08   1.28
//   after      2.80   1.95   1.26
// and the matrix alone: the site loop 268 ms on one thread, the packed
// counts 9 ms (which stay on one thread at this size: a second one costs
// more to start than it saves). Single runs spread by up to 50 % under that
// load.

#include <benchmark/benchmark.h>

#include "common/distance_matrix.h"
#include "common/zova_thread.h"
#include "likelihood/hky_model.h"
#include "likelihood_bench_data.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/packed_pdistances.h"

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

const bench::TBenchInput& Generated() {
  static const bench::TBenchInput In = bench::SimulatedAlignment();
  return In;
}

void BM_UserTreeAnalysis200x10000(benchmark::State& State) {
  const bench::TBenchInput& in = Generated();
  const int32_t threads = static_cast<int32_t>(State.range(0));
  long double lnL = 0;
  for (auto _ : State) {
    TMLTreeAnalyzer a(std::make_unique<TStringList>(in.Seqs), in.Tree->Clone(),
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
BENCHMARK(BM_UserTreeAnalysis200x10000)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Method (0 the model's site loop, 1 the packed counts), threads.
void BM_PDistances(benchmark::State& State) {
  const bench::TBenchInput& in = Generated();
  const int32_t n = in.Seqs.Count();
  THKYModel model(0.0L, false, 4);
  model.SetParamsFromSeqs(in.Seqs);
  PDistanceMatrix D = CreateDistanceMatrix(n);
  for (auto _ : State) {
    const bool all = State.range(0) == 0
                         ? model.ComputePDistanceMatrix(in.Seqs, D)
                         : ComputePackedPDistanceMatrix(model, in.Seqs, D, static_cast<int32_t>(State.range(1)));
    benchmark::DoNotOptimize(all);
  }
  State.counters["D[1][0]"] = D[1][0];
}
BENCHMARK(BM_PDistances)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
