// Laying out large trees, headless: a 10,000-taxon random tree from tree data
// to a laid-out drawing (InitTree with midpoint rooting, widths, heights,
// attributes, then Refresh) in each style, and a 100,000-taxon caterpillar.
// Text is measured by the estimating measurer; treedraw_ui_bench measures
// with the screen fonts and times repaints. The peak resident memory of the
// process is reported as a counter (kB).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "treedraw/tree_drawing.h"
#include "treedraw/tree_drawing_load.h"
#include "treedraw_tree.h"

namespace {

using namespace zova;

double PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss);
}

void BM_LoadAndLayout(benchmark::State& State) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  const bool caterpillar = State.range(1) != 0;
  const auto style = static_cast<TTreeStyle>(State.range(2));
  const bench::TBenchTree t = bench::MakeDrawingTree(n, caterpillar);
  for (auto _ : State) {
    TTreeDrawing d(tttOriTree);
    d.SetPixelsPerOTU(20);
    AssignTreeData(d, *t.Tree, t.Names);
    d.SetTreeStyle(style);
    d.Refresh();
    benchmark::DoNotOptimize(d.DrawingHeight());
  }
  State.counters["peak_kB"] = PeakKiB();
}
BENCHMARK(BM_LoadAndLayout)
    ->Args({10000, 0, tsTraditional})
    ->Args({10000, 0, tsRadiation})
    ->Args({10000, 0, tsCircle})
    ->Args({100000, 1, tsTraditional})
    ->Unit(benchmark::kMillisecond);

}  // namespace
