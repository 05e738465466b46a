// Laying out large trees, headless: a 10,000-taxon random tree from tree data
// to a laid-out drawing (InitTree with midpoint rooting, widths, heights,
// attributes, then Refresh) in each style, and a 100,000-taxon caterpillar;
// drawing passes of time labels, and of support values beside branch lengths.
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

// One drawing pass of a time tree: a time beside every inner node with
// overlapping times hidden, bounds beside 50 calibrated nodes and their
// marks. Without a renderer the pass measures the labels' placement and the
// overlap test, not the painting.
void BM_TimeTreeLabelsAndCalibrations(benchmark::State& State) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  const bench::TBenchTree t = bench::MakeDrawingTree(n, false);
  TTreeDrawing d(tttOriTree);
  d.SetPixelsPerOTU(20);
  AssignTreeData(d, *t.Tree, t.Names);
  d.ShowDivergenceTimes = true;
  d.SetHideOverlappingDivTimes(true);
  d.DivTimeFunc = [](int32_t Index) { return 100.0 + Index; };
  d.CalibrationFunc = [](int32_t Index, double& Min, double& Max, bool& Selected) {
    Min = Index;
    Max = 2.0 * Index;
    Selected = Index % 2 == 0;
    return true;
  };
  std::vector<int32_t> calibrated;
  for (int32_t k = 0; k < 50; ++k) calibrated.push_back(n + 1 + k * (n - 2) / 50);
  d.SetCalibratedNodeIndices(calibrated);
  d.SetPaintWholeTree(true);
  d.Refresh();
  for (auto _ : State) {
    d.DrawTree();
    d.DrawCalibratedNodeMarkers();
    d.SetShowCalibrationTimes(true);
    d.ShowDivergenceTimes = false;
    d.DrawTree();
    d.ShowDivergenceTimes = true;
    benchmark::DoNotOptimize(d.NumCalibrations());
  }
}
BENCHMARK(BM_TimeTreeLabelsAndCalibrations)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One drawing pass with support values and branch lengths beside every
// branch: each length is tested against the labels written before it (and
// left out where it would cover one). No renderer: placement and the test only.
void BM_SupportAndLengthLabels(benchmark::State& State) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  const bench::TBenchTree t = bench::MakeDrawingTree(n, false);
  t.Tree->SetIsStats(true);
  for (int32_t j = 0; j < t.Tree->NumBranches(); ++j) t.Tree->SetStats(j, static_cast<double>(j % 101));
  TTreeDrawing d(tttOriTree);
  d.SetPixelsPerOTU(20);
  AssignTreeData(d, *t.Tree, t.Names);
  d.SetShowStats(true);
  d.SetShowBLen(true);
  d.BLenDecimals = 3;
  d.SetPaintWholeTree(true);
  d.Refresh();
  for (auto _ : State) {
    d.DrawTree();
    benchmark::DoNotOptimize(d.GetNoOfNodes());
  }
}
BENCHMARK(BM_SupportAndLengthLabels)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
