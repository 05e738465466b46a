// The likelihood tree's hot paths: the full recomputation of the lower
// conditional likelihoods, and the fixed-topology fit (branch lengths and
// HKY+G4 or GTR+G4 parameters) on Laurasiatherian (47 x 3,179) and on a
// generated alignment of 200 taxa x 10,000 sites, on 1, 2 and 4 threads and on
// every processor the process may use (argument 0). scaling_aims.sh
// times the same fits as whole processes, with peak memory and IQ-TREE 2.
// ZOVA_BENCH_DUMP=<folder> writes the generated alignment and its tree
// (gen200.fasta, gen200.nwk) for running other programs on the same input.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "common/zova_thread.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"
#include "likelihood_bench_data.h"
#include "trees/tree_data.h"

namespace {

using namespace zova;

using TInput = bench::TBenchInput;

const TInput& Laurasiatherian() {
  static const TInput In = [] {
    TInput i;
    test::TAlignment a = test::ReadFasta("laurasiatherian.fasta");
    i.Names = a.Names;
    i.Seqs = a.Seqs;
    i.Tree = test::ReadTree("laurasiatherian.nwk", i.Names);
    return i;
  }();
  return In;
}

const TInput& Generated() {
  static const TInput In = [] {
    TInput i = bench::SimulatedAlignment();
    if (const char* Dump = std::getenv("ZOVA_BENCH_DUMP")) bench::WriteInput(i, Dump, "gen200");
    return i;
  }();
  return In;
}

template <class TModel>
void Fit(benchmark::State& State, const TInput& In) {
  // 0: every processor this process may use.
  const int32_t Threads = State.range(0) > 0 ? static_cast<int32_t>(State.range(0)) : GetNoOfProcessors();
  long double L = 0.0L;
  double Estimate = 0.0;
  for (auto _ : State) {
    TModel M(0.0, false, 4);
    TMLTree T(In.Seqs, *In.Tree, M);
    T.NoOfThreads = Threads;
    T.Initialize(true, true);
    Estimate = static_cast<double>(T.GetApproximateSizeInBytes()) / (1 << 20);
    T.Optimize(nullptr, "", true);
    L = T.LogLikelihood();
  }
  State.counters["lnL"] = static_cast<double>(L);
  std::fprintf(stderr, "fit threads=%d lnL=%.4f\n", Threads, static_cast<double>(L));
  State.counters["threads"] = Threads;
  State.counters["estimateMiB"] = Estimate;
  State.counters["peakMiB"] = GetPeakWorkingSetSizeMB();
}

void BM_FitLaurasiatherianHKYG4(benchmark::State& State) { Fit<THKYModel>(State, Laurasiatherian()); }
BENCHMARK(BM_FitLaurasiatherianHKYG4)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_FitLaurasiatherianGTRG4(benchmark::State& State) { Fit<TGTRModel>(State, Laurasiatherian()); }
BENCHMARK(BM_FitLaurasiatherianGTRG4)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_Fit200x10000HKYG4(benchmark::State& State) { Fit<THKYModel>(State, Generated()); }
BENCHMARK(BM_Fit200x10000HKYG4)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_Fit200x10000GTRG4(benchmark::State& State) { Fit<TGTRModel>(State, Generated()); }
BENCHMARK(BM_Fit200x10000GTRG4)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ResetL1(benchmark::State& State) {
  const TInput& In = State.range(0) == 0 ? Laurasiatherian() : Generated();
  THKYModel M(0.0, false, 4);
  TMLTree T(In.Seqs, *In.Tree, M);
  T.NoOfThreads = static_cast<int32_t>(State.range(1));
  T.Initialize(true, true);
  for (auto _ : State) benchmark::DoNotOptimize(T.ResetL1());
}
// One branch-length pass (every branch up and down, then the likelihood)
// from the same lengths each time. Data (0 Laurasiatherian, 1 200 x 10,000),
// threads.
void BM_BLenPass(benchmark::State& State) {
  const TInput& In = State.range(0) == 0 ? Laurasiatherian() : Generated();
  TGTRModel M(0.0, false, 4);
  TMLTree T(In.Seqs, *In.Tree, M);
  T.NoOfThreads = static_cast<int32_t>(State.range(1));
  T.Initialize(true, true);
  TTreeData Start(In.Seqs.Count(), true, false, false);
  T.GetTreeData(Start);
  for (auto _ : State) {
    State.PauseTiming();
    T.SetBLens(Start);
    T.ResetProb();
    T.SetLogLikelihood(T.ResetL1());
    State.ResumeTiming();
    T.deltaL = 1e30L;  // one pass
    T.OptimizeAllBLens(nullptr, 0, "");
  }
}
BENCHMARK(BM_BLenPass)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Data (0 Laurasiatherian, 1 200 x 10,000), threads.
BENCHMARK(BM_ResetL1)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
