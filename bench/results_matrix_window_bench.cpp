// The distance-matrix window over 5,000 taxa with standard errors (two
// triangles of 12.5 million values): linking and first showing (the data's
// scan for the largest and smallest values, the name-column width over
// 5,000 labels), and scrolling one screen, which paints only the cells in
// view. Run offscreen; peak resident memory is reported as a counter.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QScrollBar>
#include <cmath>
#include <cstdlib>

#include "results/ui/display_matrix_dlg.h"
#include "results/ui/display_matrix_model.h"

namespace {

using namespace zova;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

std::unique_ptr<TD_DisplayMatrix> Matrix(int32_t n) {
  auto m = std::make_unique<TD_DisplayMatrix>();
  m->FDisplayKind = gdPairwise;
  m->SetNoOfTaxa(n);
  for (int32_t i = 0; i < n; ++i) m->SetTaxonName(i, "Taxon_number_" + std::to_string(i));
  m->FNxNDist = TDistanceMatrix(n, false);
  m->FNxNStdErr = TDistanceMatrix(n, false);
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      m->FNxNDist[i][j] = 0.01 + std::fmod((i * 7919.0 + j * 104729.0) / 1e4, 0.5);
      m->FNxNStdErr[i][j] = 0.001;
    }
  m->FMethodName = "p-distance";
  return m;
}

double PeakMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_OpenWindow(benchmark::State& state) {
  App();
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto m = Matrix(n);
    state.ResumeTiming();
    m->Initialize();
    auto* w = new TDisplayMatrixDlg;
    w->LinkVisualStatusClass(std::make_unique<TVS_DisplayMatrix>());
    w->LinkDataClass(std::move(m));
    w->show();
    benchmark::DoNotOptimize(w->grab());
    state.PauseTiming();
    delete w;
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = PeakMB();
}
BENCHMARK(BM_OpenWindow)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ScrollOneScreen(benchmark::State& state) {
  App();
  const int32_t n = static_cast<int32_t>(state.range(0));
  auto m = Matrix(n);
  m->Initialize();
  auto* w = new TDisplayMatrixDlg;
  w->LinkVisualStatusClass(std::make_unique<TVS_DisplayMatrix>());
  w->LinkDataClass(std::move(m));
  w->resize(1200, 800);
  w->show();
  QScrollBar* v = w->Grid()->verticalScrollBar();
  QScrollBar* h = w->Grid()->horizontalScrollBar();
  int step = 0;
  for (auto _ : state) {
    // A page down and a page right, then everything in view painted.
    v->setValue((v->value() + v->pageStep()) % v->maximum());
    h->setValue((h->value() + h->pageStep()) % h->maximum());
    benchmark::DoNotOptimize(w->Grid()->viewport()->grab());
    ++step;
  }
  delete w;
  state.counters["peak_MB"] = PeakMB();
}
BENCHMARK(BM_ScrollOneScreen)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
