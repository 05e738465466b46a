// The likelihood tree's hot paths: the full recomputation of the lower
// conditional likelihoods, and the fixed-topology fit (branch lengths and
// HKY+G4 or GTR+G4 parameters) on Laurasiatherian (47 x 3,179) and on a
// generated alignment of 200 taxa x 10,000 sites, on 1, 2 and 4 threads and on
// every processor the process may use (argument 0). scaling_aims.sh
// times the same fits as whole processes, with peak memory and IQ-TREE 2.
// BM_RowPasses times the passes over all lower and all upper rows of the
// generated alignment, and a branch step on every branch, on one thread and
// states their GFLOP/s and GB/s,
// counted from the kernels' formulas, beside this core's measured limits (an
// AVX2 multiply-add loop and a triad over arrays larger than the last-level
// cache, all in the thread's processor time), so that each run shows how
// near the limit the kernels are.
// ZOVA_BENCH_DUMP=<folder> writes the generated alignment and its tree
// (gen200.fasta, gen200.nwk) for running other programs on the same input.

#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
BENCHMARK(BM_BLenPass)->ArgsProduct({{0, 1}, {1, 2, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Kernel rates beside the machine's limits ----

// The calling thread's processor seconds: limits and kernels are both timed
// so, which keeps their ratio on a machine that other work shares.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// GFLOP/s of ten independent chains of 4-wide multiply-adds (two flops each):
// the core's double-precision peak with AVX2 and FMA.
__attribute__((target("avx2,fma"))) double FmaPeakGFlops() {
  constexpr int Chains = 10;
  constexpr int64_t Rounds = 50'000'000;
  // Named chains, so that every one stays in a register.
  __m256d a0 = _mm256_set1_pd(1.0), a1 = _mm256_set1_pd(1.1), a2 = _mm256_set1_pd(1.2), a3 = _mm256_set1_pd(1.3),
          a4 = _mm256_set1_pd(1.4), a5 = _mm256_set1_pd(1.5), a6 = _mm256_set1_pd(1.6), a7 = _mm256_set1_pd(1.7),
          a8 = _mm256_set1_pd(1.8), a9 = _mm256_set1_pd(1.9);
  const __m256d m = _mm256_set1_pd(0.999999999), c = _mm256_set1_pd(1e-9);
  const double t0 = ThreadSeconds();
  for (int64_t i = 0; i < Rounds; ++i) {
    a0 = _mm256_fmadd_pd(a0, m, c);
    a1 = _mm256_fmadd_pd(a1, m, c);
    a2 = _mm256_fmadd_pd(a2, m, c);
    a3 = _mm256_fmadd_pd(a3, m, c);
    a4 = _mm256_fmadd_pd(a4, m, c);
    a5 = _mm256_fmadd_pd(a5, m, c);
    a6 = _mm256_fmadd_pd(a6, m, c);
    a7 = _mm256_fmadd_pd(a7, m, c);
    a8 = _mm256_fmadd_pd(a8, m, c);
    a9 = _mm256_fmadd_pd(a9, m, c);
  }
  const double t = ThreadSeconds() - t0;
  __m256d Sum = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(a0, a1), _mm256_add_pd(a2, a3)),
                              _mm256_add_pd(_mm256_add_pd(a4, a5), _mm256_add_pd(a6, a7)));
  Sum = _mm256_add_pd(Sum, _mm256_add_pd(a8, a9));
  benchmark::DoNotOptimize(Sum);
  return 2.0 * 4 * Chains * static_cast<double>(Rounds) / t / 1e9;
}

// GB/s of a[i] = b[i] + s c[i] over three arrays of 64 MiB (24 bytes per
// element), the best of a few sweeps: the memory bandwidth one core gets.
double TriadGBs() {
  const size_t n = size_t{8} << 20;
  std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
  double Best = 1e30;
  for (int r = 0; r < 5; ++r) {
    const double t0 = ThreadSeconds();
    for (size_t i = 0; i < n; ++i) a[i] = b[i] + 0.5 * c[i];
    benchmark::DoNotOptimize(a.data());
    Best = std::min(Best, ThreadSeconds() - t0);
  }
  return 24.0 * static_cast<double>(n) / Best / 1e9;
}

struct TMachineLimits {
  double GFlops, GBs;
};
const TMachineLimits& MachineLimits() {
  static const TMachineLimits L{FmaPeakGFlops(), TriadGBs()};
  return L;
}

// Flops and bytes of conditional-likelihood rows of one pass over every
// internal node (0: lower rows, 1: upper rows), from the kernels' formulas: a
// side with matrices costs 2 R S^2 flops per row (a tip's partials are
// taken per tip code, outside the rows), the product R S; every row reads
// its inputs' rows and writes its own, 8 x Stride bytes each. The lower pass
// also sums the root's rows (R S + 2 S flops per configuration, logarithms
// not counted) as it writes them, with no bytes of its own.
void PassCounts(const TMLTree& T, bool Upper, double& Flops, double& Bytes) {
  Flops = Bytes = 0.0;
  if (!Upper) Flops += T.GetNoOfConfs() * (T.Root->NoOfRates + 2.0) * T.Root->NoOfStates;
  for (const auto& v : T.Node) {
    if (!v || v->OTU() || (Upper && v.get() == T.Root)) continue;
    const double R = v->NoOfRates, S = v->NoOfStates, Row = 8.0 * v->Stride();
    const double Matrix = 2.0 * R * S * S;
    double PerRow = R * S;
    if (Upper) {
      PerRow += Matrix + (v->GetSisterNode()->OTU() ? 0.0 : Matrix);
    } else {
      for (const TMLTreeNode* c : {v->des1, v->des2}) PerRow += c->OTU() ? 0.0 : Matrix;
    }
    const double Rows = Upper ? v->ShownConfs0() : v->ShownConfs1();
    Flops += PerRow * Rows;
    Bytes += 3.0 * Row * Rows;
  }
}

// Flops and bytes of one branch step on every branch below the root's
// children (IterateBLenOfNode with every upper table present), from the
// kernels' formulas: the sister's partials (a tip's are per tip code, not
// counted), the three trials' partials of v's rows in one sweep, per root
// configuration the branch terms (f x upper x sister: 2 R S) and the three
// trials' dot products (2 R S each), the kept length's partials and sum
// again, and the parent's lower rows rebuilt (its kept side's partials
// fixed). Bytes: every row read or written, 8 x Stride each (the terms
// written and read by the three trials in one sweep; a trial row of v per
// trial; the terms read again for the kept length).
void BranchStepCounts(const TMLTree& T, double& Flops, double& Bytes) {
  Flops = Bytes = 0.0;
  const double C = T.GetNoOfConfs();
  for (const auto& v : T.Node) {
    if (!v || v.get() == T.Root || v->anc == T.Root) continue;
    const TMLTreeNode* a = v->anc;
    const TMLTreeNode* t = v->GetSisterNode();
    const double R = v->NoOfRates, S = v->NoOfStates, Row = 8.0 * v->Stride();
    const double Matrix = 2.0 * R * S * S, Dot = 2.0 * R * S;
    const double Own = v->OTU() ? 0.0 : v->ShownConfs1(), Sister = t->OTU() ? 0.0 : t->ShownConfs1();
    Flops += Matrix * Sister + 4.0 * Matrix * Own + C * (Dot + 4.0 * Dot) +
             a->ShownConfs1() * (R * S + (v->OTU() ? 0.0 : Matrix));
    Bytes += Row * (2.0 * Sister + (1.0 + 3.0) * Own + 2.0 * Own + C * (3.0 + 3.0 + 2.0) + 3.0 * a->ShownConfs1());
  }
}

// One pass over all lower (0) or all upper (1) rows, or a branch step on
// every branch (2), of the 200 x 10,000 alignment under HKY+G4 on one thread.
void BM_RowPasses(benchmark::State& State) {
  const int Kind = static_cast<int>(State.range(0));
  const bool Upper = Kind == 1;
  const TInput& In = Generated();
  THKYModel M(0.0, false, 4);
  TMLTree T(In.Seqs, *In.Tree, M);
  T.NoOfThreads = 1;
  T.Initialize(true, true);
  double Flops, Bytes;
  if (Kind == 2)
    BranchStepCounts(T, Flops, Bytes);
  else
    PassCounts(T, Upper, Flops, Bytes);
  const TMachineLimits& Peak = MachineLimits();
  // The first upper pass allocates the tables: not timed.
  if (Kind != 0) T.ResetL0();
  double Seconds = 0.0;
  for (auto _ : State) {
    const double t0 = ThreadSeconds();
    if (Kind == 2) {
      for (const auto& v : T.Node)
        if (v && v.get() != T.Root && v->anc != T.Root)
          benchmark::DoNotOptimize(T.IterateBLenOfNode(v.get(), T.LogLikelihood(), 0.001L));
    } else if (Upper) {
      T.ResetL0();
    } else {
      benchmark::DoNotOptimize(T.ResetL1());
    }
    Seconds += ThreadSeconds() - t0;
  }
  const double GFlops = Flops * static_cast<double>(State.iterations()) / Seconds / 1e9;
  const double GBs = Bytes * static_cast<double>(State.iterations()) / Seconds / 1e9;
  State.counters["GFLOP/s"] = GFlops;
  State.counters["peakGFLOP/s"] = Peak.GFlops;
  State.counters["GB/s"] = GBs;
  State.counters["triadGB/s"] = Peak.GBs;
  State.counters["%FMApeak"] = 100.0 * GFlops / Peak.GFlops;
  State.counters["%triad"] = 100.0 * GBs / Peak.GBs;
  State.counters["flop/byte"] = Flops / Bytes;
}
BENCHMARK(BM_RowPasses)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Data (0 Laurasiatherian, 1 200 x 10,000), threads.
BENCHMARK(BM_ResetL1)->ArgsProduct({{0, 1}, {1, 2, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
