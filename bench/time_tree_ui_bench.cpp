// The time-tree box with screen fonts (offscreen), set up as the Tree
// Explorer's time-tree tab sets it up: a clock tree of 1,000 or 10,000
// taxa, divergence times beside every inner node, 50 calibrated nodes with
// their bounds and marks, node-height error bars and the time axis.
// BM_TimeTreeShow hands the tree to a new box, lays it out and paints the
// visible 900 x 700 part (what showing the tab costs; aims: 1,000 taxa under 50 ms, 10,000 under
// 0.5 s); BM_TimeTreeToggle switches the times (and marks) or the error
// bars off and on again, each switch laid out and painted as the window
// does (aim: under 100 ms a switch on 10,000 taxa). Argument: the taxa.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "offscreen_ui_app.h"
#include "treedraw/ui/tree_box.h"
#include "treedraw_tree.h"
#include "trees/tree_list.h"

namespace {

using namespace zova;

QApplication& App() { return bench::OffscreenUiApp("time_tree_ui_bench"); }

using bench::PeakKiB;

struct TTimeTreeBench {
  TTreeBox Box{nullptr, tttVelocronTree};
  QImage Image{900, 700, QImage::Format_ARGB32_Premultiplied};
  std::vector<int32_t> Calibrated;

  TTimeTreeBench(const bench::TBenchTree& t, int32_t Taxa) {
    auto list = std::make_unique<TTreeList>();
    list->Add(t.Tree->Clone());
    for (int32_t i = 0; i < Taxa; ++i) list->SetOTUName(i, t.Names[static_cast<size_t>(i)]);
    Box.resize(900, 700);
    Box.SetPixelsPerOTU(20);
    Box.SetTreeList(std::move(list), true);
    Box.ShowRoot = false;
    Box.IsRooted = true;
    Box.ForceLinearized = true;
    Box.ShowScale = false;
    Box.ShowTimeScale = true;
    Box.SetTimeFactor(2000);
    Box.ShowDivergenceTimes = true;
    Box.DivTimeFunc = [this](int32_t Node) { return 2000.0 * Box.GetNode(Node)->Height; };
    Box.HeightErrBarProc = [this](int32_t Node, double& Upper, double& Lower) {
      Upper = Box.GetNode(Node)->Height / 5;
      Lower = Box.GetNode(Node)->Height / 10;
    };
    Box.ShowHeightErrBar = true;
    // 50 inner nodes spread over the tree carry calibrations.
    const int32_t inner = Box.GetNoOfNodes() - Taxa - 1;
    for (int32_t k = 0; k < 50; ++k) Calibrated.push_back(Taxa + 1 + k * inner / 50);
    Box.CalibrationFunc = [](int32_t Node, double& Min, double& Max, bool& Selected) {
      Min = 10.0 + Node % 7;
      Max = Min + 5;
      Selected = Node % 3 != 0;
      return true;
    };
    Box.SetCalibratedNodeIndices(Calibrated);
    Box.ShowCalibratedNodeMarkers = true;
  }
  void ShowAndPaint() {
    Box.Refresh();
    QPainter painter(&Image);
    Box.PaintOnto(painter, QRect(0, 0, 900, 700));
  }
};

void BM_TimeTreeShow(benchmark::State& State) {
  App();
  const int32_t taxa = static_cast<int32_t>(State.range(0));
  const bench::TBenchTree t = bench::MakeDrawingTree(taxa, false);
  for (auto _ : State) {
    TTimeTreeBench b(t, taxa);
    b.ShowAndPaint();
  }
  State.counters["peak_kB"] = PeakKiB();
}
BENCHMARK(BM_TimeTreeShow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TimeTreeToggle(benchmark::State& State) {
  App();
  const int32_t taxa = static_cast<int32_t>(State.range(0));
  const bench::TBenchTree t = bench::MakeDrawingTree(taxa, false);
  TTimeTreeBench b(t, taxa);
  b.ShowAndPaint();
  int64_t switches = 0;
  for (auto _ : State) {
    if (switches++ % 2 == 0) {
      b.Box.ShowDivergenceTimes = !b.Box.ShowDivergenceTimes;
      b.Box.ShowCalibratedNodeMarkers = b.Box.ShowDivergenceTimes;
    } else {
      b.Box.ShowHeightErrBar = !b.Box.ShowHeightErrBar;
    }
    b.ShowAndPaint();
  }
  State.counters["peak_kB"] = PeakKiB();
}
BENCHMARK(BM_TimeTreeToggle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
