// Pairwise distance matrices on generated data: 1,000 taxa of 10,000 sites
// (a star tree, 15% of sites changed per branch, 2% gaps), the Tamura-Nei
// distance with gamma rates (shape 0.5) on one thread and on all, with 500
// bootstrap-variance replicates, the joint (composite likelihood) estimate,
// and the pair-count kernels on one pair.
//
// ZOVA_BENCH_FASTA=path writes the generated alignment as FASTA (for timing
// other programs on the same data).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/dist_pack.h"
#include "common/char_codes.h"
#include "common/zova_thread.h"
#include "distance/nuc_dist.h"
#include "distance/pair_counts.h"

namespace zova {
// The kernels behind NucPairCountKernel (pair_counts*.cpp).
void CountNucPairCellsPopcnt(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountNucPairCellsAvx2(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountNucPairCellsAvx512(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);

namespace {

// Rows owns the coded sequences and Pointers holds the start of each one, in the form in which
// TNucDist and TPackedNucSeqs::Pack are given them. The pointers are valid only as long as the
// rows are neither resized nor destroyed.
struct TBenchData {
  std::vector<std::vector<uint8_t>> Rows;
  std::vector<const uint8_t*> Pointers;
};

const TBenchData& Data() {
  static const TBenchData data = [] {
    constexpr int32_t Taxa = 1000, Sites = 10000;
    std::mt19937 rng(2024);
    std::string root(Sites, 'A');
    for (char& c : root) c = "ACGT"[rng() % 4];
    TBenchData d;
    std::ofstream fasta;
    // With the variable unset the stream is never opened and no file is written.
    if (const char* path = std::getenv("ZOVA_BENCH_FASTA")) fasta.open(path);
    for (int32_t i = 0; i < Taxa; ++i) {
      std::string s = root;
      for (char& c : s) {
        // Of 1,000 values, 0 to 149 redraw the base and 150 to 169 give a gap. A redraw returns
        // the old base one time in four, so about 11% of the sites really differ from the root.
        const uint32_t r = rng() % 1000;
        if (r < 150)
          c = "ACGT"[rng() % 4];
        else if (r < 170)
          c = '-';
      }
      // Written as letters, before the conversion to distance codes below, so the file holds the
      // same sites as the benchmark's rows.
      if (fasta) fasta << ">t" << i << "\n" << s << "\n";
      std::vector<uint8_t> row;
      row.reserve(s.size());
      for (char c : s) row.push_back(NucToDistMap(c));
      d.Rows.push_back(std::move(row));
    }
    // Collected when all rows are complete. Returning d by move or in place leaves the rows'
    // buffers where they are, so the addresses stay good.
    for (const auto& r : d.Rows) d.Pointers.push_back(r.data());
    return d;
  }();
  return data;
}

// Zero replicates leaves BootReps at the value a new TDistPack has. The gamma shape is set for
// every pack, also for one without the gdGamma flag.
TDistPack Pack(std::initializer_list<TDistType> Flags, int32_t Reps = 0) {
  TDistPack pack;
  for (TDistType t : Flags) pack.AddType(t);
  pack.GammaParameter = 0.5;
  if (Reps > 0) pack.BootReps = Reps;
  return pack;
}

void RunMatrix(benchmark::State& State, const TDistPack& Pack, bool Joint) {
  const TBenchData& d = Data();
  const int32_t n = static_cast<int32_t>(d.Rows.size());
  // Allocated once and written again by each iteration; the computer gets only their addresses, so
  // they have to outlive it.
  PDistanceMatrix D = NewDistMatrix(n, false), V = NewDistMatrix(n, false);
  for (auto _ : State) {
    // A new computer per iteration carries no state over from the previous run, and setting it up
    // is part of the time.
    TNucDist computer;
    computer.SetDistPack(Pack);
    computer.FSequences = d.Pointers;
    computer.FNoOfSeqs = n;
    computer.FNoOfSites = static_cast<int32_t>(d.Rows[0].size());
    computer.FDistMat = &D;
    computer.FVarMat = &V;
    computer.FRaiseOnInvalidDist = false;
    computer.FNoOfThreads = static_cast<int32_t>(State.range(0));
    // Must agree with the pack: the caller that asks for gdMCL passes true, the callers with
    // gdTamuraNei pass false.
    if (Joint)
      computer.ComputeDistancesSE();
    else
      computer.ComputeDistances();
    benchmark::DoNotOptimize(D[n - 1][0]);
  }
  // 1,000 taxa give 499,500 pairs per iteration. The rate flag makes the library divide the total
  // by the elapsed time.
  State.counters["pairs/s"] =
      benchmark::Counter(static_cast<double>(n) * (n - 1) / 2 * State.iterations(), benchmark::Counter::kIsRate);
}

void BM_TamuraNeiGamma(benchmark::State& State) {
  RunMatrix(State, Pack({gdOneNuc, gdPairwise, gdTamuraNei, gdGamma, gdAnalyticalVar}), false);
}
// The argument is the number of threads, with 0 for the run on all of them. Real time is measured
// because the speed-up from threads does not show in CPU time.
BENCHMARK(BM_TamuraNeiGamma)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TamuraNeiGammaBootstrap500(benchmark::State& State) {
  RunMatrix(State, Pack({gdOneNuc, gdPairwise, gdTamuraNei, gdGamma, gdBootstrapVar}, 500), false);
}
BENCHMARK(BM_TamuraNeiGammaBootstrap500)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_JointTamuraNeiGamma(benchmark::State& State) {
  RunMatrix(State, Pack({gdOneNuc, gdPairwise, gdMCL, gdGamma}), true);
}
BENCHMARK(BM_JointTamuraNeiGamma)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void RunKernel(benchmark::State& State, TNucPairCountKernel Kernel) {
  const TBenchData& d = Data();
  TPackedNucSeqs packed;
  // Packs only the first two rows, before the loop, so the timing holds nothing but the kernel's
  // count for that pair.
  packed.Pack(d.Pointers.data(), 2, static_cast<int32_t>(d.Rows[0].size()), nullptr);
  TNucPairCells cells;
  for (auto _ : State) {
    Kernel(packed.Row(0), packed.Row(1), packed.NoOfWords(), cells);
    benchmark::DoNotOptimize(cells);
  }
  State.counters["sites/s"] = benchmark::Counter(static_cast<double>(d.Rows[0].size()) * State.iterations(),
                                                 benchmark::Counter::kIsRate);
}
void BM_PairCountPortable(benchmark::State& State) { RunKernel(State, &CountNucPairCellsPortable); }
void BM_PairCountPopcnt(benchmark::State& State) {
  // SkipWithError does not leave the function, but once it has been called the loop in RunKernel
  // makes no iterations. The kernel is thus not run on a processor without the instruction,
  // provided the check comes before RunKernel.
  if (!__builtin_cpu_supports("popcnt")) State.SkipWithError("no popcnt");
  RunKernel(State, &CountNucPairCellsPopcnt);
}
void BM_PairCountAvx2(benchmark::State& State) {
  if (!__builtin_cpu_supports("avx2")) State.SkipWithError("no AVX2");
  RunKernel(State, &CountNucPairCellsAvx2);
}
void BM_PairCountAvx512(benchmark::State& State) {
  // Two features are checked because a processor can have the AVX-512 foundation without the
  // vector population count.
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512vpopcntdq"))
    State.SkipWithError("no AVX-512 population count");
  RunKernel(State, &CountNucPairCellsAvx512);
}
BENCHMARK(BM_PairCountPortable);
BENCHMARK(BM_PairCountPopcnt);
BENCHMARK(BM_PairCountAvx2);
BENCHMARK(BM_PairCountAvx512);

}  // namespace
}  // namespace zova
