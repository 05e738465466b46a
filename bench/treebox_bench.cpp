// The tree box over the replicate trees of a bootstrap: binding 1,000 trees
// of 200 taxa (the box completes and loads only the first), switching from
// tree to tree, and the consensus tree made the first time it is shown. A
// list is made once and copied before each bind, outside the timing. The
// peak resident memory of the process is reported as a counter (kB).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench_xorshift.h"
#include "treedraw/tree_box.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace {

using namespace zova;

double PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss);
}

// Trees of n taxa that share most of their splits, as bootstrap trees do:
// each joins the taxa of a fixed order in pairs, now and then swapping a
// taxon with its neighbour.
std::unique_ptr<TTreeList> BootstrapTrees(int32_t Trees, int32_t n) {
  auto L = std::make_unique<TTreeList>();
  bench::TXorShift rng{0x243F6A8885A308D3ull};
  for (int32_t i = 0; i < n; ++i) L->SetOTUName(i, "Taxon_" + std::to_string(i));
  for (int32_t t = 0; t < Trees; ++t) {
    auto T = std::make_unique<TTreeData>(n, true, false, true);
    std::vector<int32_t> Order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) Order[static_cast<size_t>(i)] = i;
    for (int32_t i = 0; i + 1 < n; ++i)
      if (rng() % 20 == 0) std::swap(Order[static_cast<size_t>(i)], Order[static_cast<size_t>(i + 1)]);
    std::vector<int32_t> Level = Order;
    int32_t k = 0;
    while (Level.size() > 1) {
      std::vector<int32_t> Next;
      for (size_t i = 0; i + 1 < Level.size(); i += 2) {
        T->SetNode(k, Level[i], Level[i + 1]);
        Next.push_back(n + k++);
      }
      if (Level.size() % 2) Next.push_back(Level.back());
      Level.swap(Next);
    }
    for (int32_t j = 0; j < T->NumBranches(); ++j) T->SetBLen(j, 0.001 + static_cast<double>(rng() % 1000) / 10000.0);
    T->Freq = 1;
    L->Add(std::move(T));
  }
  L->SetMaxStats(Trees);
  return L;
}

std::unique_ptr<TTreeList> CopyOf(const TTreeList& L) {
  auto C = std::make_unique<TTreeList>();
  C->Assign(L);
  return C;
}

void BM_BindBootstrapTrees(benchmark::State& State) {
  const auto Source = BootstrapTrees(static_cast<int32_t>(State.range(0)), static_cast<int32_t>(State.range(1)));
  for (auto _ : State) {
    State.PauseTiming();
    auto L = CopyOf(*Source);
    auto Box = std::make_unique<TTreeBoxDrawing>(tttBootTree);
    State.ResumeTiming();
    benchmark::DoNotOptimize(Box->SetTreeList(std::move(L), true));
    State.PauseTiming();
    Box.reset();
    State.ResumeTiming();
  }
  State.counters["peak_kB"] = PeakKiB();
}
BENCHMARK(BM_BindBootstrapTrees)->Args({1000, 200})->Unit(benchmark::kMillisecond);

void BM_SwitchTrees(benchmark::State& State) {
  TTreeBoxDrawing Box(tttBootTree);
  Box.SetTreeList(BootstrapTrees(1000, 200), true);
  int32_t i = 1;
  for (auto _ : State) {
    i = i % 1000 + 1;
    Box.SetTreeIndex(i);
    benchmark::DoNotOptimize(Box.Root());
  }
  State.counters["peak_kB"] = PeakKiB();
}
BENCHMARK(BM_SwitchTrees)->Unit(benchmark::kMillisecond);

void BM_ShowConsensusFirstTime(benchmark::State& State) {
  const auto Source = BootstrapTrees(1000, 200);
  for (auto _ : State) {
    State.PauseTiming();
    TTreeBoxDrawing Box(tttBootTree);
    Box.SetTreeList(CopyOf(*Source), true);
    State.ResumeTiming();
    Box.SetTreeIndex(0);
    benchmark::DoNotOptimize(Box.Root());
  }
  State.counters["peak_kB"] = PeakKiB();
}
BENCHMARK(BM_ShowConsensusFirstTime)->Unit(benchmark::kMillisecond);

}  // namespace
