// The Alignment Explorer's grid over a generated alignment of 5,000
// sequences by 30,000 sites: one 1920x1080 repaint (target: median under
// 10 ms, only visible cells drawn) and scrolling by the thumb (target: 30
// frames a second, each frame a bar move and a repaint). Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <vector>

#include "alignment/align_grid.h"
#include "alignment/ui/align_grid_view.h"
#include "bench_xorshift.h"
#include "data/sequence_list.h"

namespace zova {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_alignment_ui";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

constexpr int32_t Rows = 5000;
constexpr int32_t Sites = 30000;

// One grid for both benchmarks: building 150 MB of rows takes a while.
TAlignGrid& Grid() {
  static TAlignGrid* grid = [] {
    auto* g = new TAlignGrid;
    g->ColList().Add("Species/Abbrv");
    g->ColList().Add("Group Name")->SetVisible(false);
    TSequenceList list;
    list.IsDNA = true;
    bench::TXorShift rng{11};
    static constexpr char Bases[] = "ACGT-";
    for (int32_t r = 0; r < Rows; ++r) {
      auto seq = std::make_unique<TSequence>();
      seq->SeqName = "sequence_" + std::to_string(r);
      std::string text(static_cast<size_t>(Sites), 'A');
      for (char& c : text) c = Bases[rng() % 5];
      seq->SetSeqData(text);
      list.Add(std::move(seq));
    }
    g->TransferSeqData(list);
    g->ForceAlignment = true;
    return g;
  }();
  return *grid;
}

TAlignGridView& View() {
  static TAlignGridView* view = [] {
    auto* v = new TAlignGridView(Grid(), "AlignGrid1", "HorizScrollbar", "VertScrollbar");
    v->resize(1920, 1080);
    v->show();
    QApplication::processEvents();
    v->SyncFromGrid(true);
    return v;
  }();
  return *view;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0.0 : V[V.size() / 2];
}

void BM_AlignGridRepaint1080(benchmark::State& State) {
  App();
  TAlignGridView& v = View();
  TAlignGrid& g = Grid();
  std::vector<double> ms;
  int32_t step = 0;
  for (auto _ : State) {
    g.SetTopRow(1 + (step * 997) % (Rows - g.VisibleRowCount));
    g.SetLeftCol(1 + (step * 7919) % (Sites - g.VisibleColCount));
    ++step;
    const auto t0 = std::chrono::steady_clock::now();
    v.viewport()->repaint();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  State.counters["median_ms"] = Median(ms);
  State.counters["cells_painted"] = v.PaintedCells();
}
BENCHMARK(BM_AlignGridRepaint1080)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

void BM_AlignGridThumbScroll(benchmark::State& State) {
  App();
  TAlignGridView& v = View();
  QScrollBar* bar = v.horizontalScrollBar();
  int32_t step = 0;
  for (auto _ : State) {
    // What a thumb drag does: the bar moves, the grid follows, the view repaints.
    bar->setValue((step * 613) % std::max(1, bar->maximum()));
    ++step;
    v.viewport()->repaint();
  }
  State.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AlignGridThumbScroll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace
}  // namespace zova
