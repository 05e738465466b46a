// The tree drawing control with screen fonts (offscreen): loading and laying
// out a 10,000-taxon tree with Qt's font metrics, repainting the visible
// 900 x 700 part of it after a scroll step, as the screen does (only nodes
// near the visible area are drawn), and exporting the whole tree as PDF,
// SVG and PNG (about 2000 x 30000 units: 3 per taxon), the files written to
// the temporary folder. Counters: peak resident memory (kB) and the size of
// the file written (bytes). Arguments of the repaint: tree style and circle
// radius. The peer figures (ape's plot.phylo on the same kind of tree) come
// from bench/ape_export_speed.R.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "treedraw/tree_drawing_load.h"
#include "treedraw/ui/tree_custom_control.h"
#include "offscreen_ui_app.h"
#include "treedraw_tree.h"

namespace {

using namespace zova;

QApplication& App() { return bench::OffscreenUiApp("treedraw_ui_bench"); }

using bench::PeakKiB;

void BM_ControlLoadAndLayout(benchmark::State& State) {
  App();
  const bench::TBenchTree t = bench::MakeDrawingTree(10000, false);
  for (auto _ : State) {
    TTreeCustomControl c;
    c.SetPixelsPerOTU(20);
    AssignTreeData(c, *t.Tree, t.Names);
    c.Refresh();
    benchmark::DoNotOptimize(c.DrawingHeight());
  }
  State.counters["peak_kB"] = PeakKiB();
}
BENCHMARK(BM_ControlLoadAndLayout)->Unit(benchmark::kMillisecond);

void BM_ScrollRepaint(benchmark::State& State) {
  App();
  const bench::TBenchTree t = bench::MakeDrawingTree(10000, false);
  TTreeCustomControl c;
  c.resize(900, 700);
  c.SetPixelsPerOTU(20);
  AssignTreeData(c, *t.Tree, t.Names);
  c.SetTreeStyle(static_cast<TTreeStyle>(State.range(0)));
  c.Radius = static_cast<int32_t>(State.range(1));
  c.Refresh();
  QImage image(c.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  int32_t step = 0;
  for (auto _ : State) {
    int32_t dx = 0;
    int32_t dy = (step++ % 2 == 0) ? 97 : -97;
    c.ScrollTo(c.ScrollX() + dx, std::max(0, c.BoxHeight() / 2 + dy));
    QPainter painter(&image);
    c.PaintOnto(painter, QRect(QPoint(0, 0), c.viewport()->size()));
  }
  State.counters["peak_kB"] = PeakKiB();
}
// A circle of the default radius shows all 10,000 turned names at once; one
// of radius 8000 is scrolled like the traditional tree.
BENCHMARK(BM_ScrollRepaint)
    ->Args({tsTraditional, 300})
    ->Args({tsCircle, 300})
    ->Args({tsCircle, 8000})
    ->Unit(benchmark::kMillisecond);

// The export benchmarks' tree: 3 units per taxon, about 2000 units wide.
// Argument 1 hides names that would overlap the one above (the default, about
// one name in five at this spacing); 0 writes all 10,000, as ape's plot.phylo
// does.
void LoadExportTree(TTreeCustomControl& C, const bench::TBenchTree& T, bool HideOverlaps) {
  C.SetPixelsPerOTU(3);
  C.HideOverlappingTaxa = HideOverlaps;
  AssignTreeData(C, *T.Tree, T.Names);
  C.SetTreeWidth(1700);
  C.Refresh();
}

template <class Save>
void RunExport(benchmark::State& State, const char* Extension, Save&& SaveTo) {
  App();
  const bench::TBenchTree t = bench::MakeDrawingTree(10000, false);
  TTreeCustomControl c;
  LoadExportTree(c, t, State.range(0) != 0);
  const std::string file = (QDir::tempPath() + "/zova-export-bench." + Extension).toStdString();
  for (auto _ : State) SaveTo(c, file);
  State.counters["width"] = c.DrawingWidth();
  State.counters["height"] = c.DrawingHeight();
  State.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
  State.counters["peak_kB"] = PeakKiB();
  std::filesystem::remove(file);
}

void BM_ExportPDF(benchmark::State& State) {
  RunExport(State, "pdf", [](TTreeCustomControl& C, const std::string& F) { C.SaveToPDF(F); });
}
BENCHMARK(BM_ExportPDF)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportSVG(benchmark::State& State) {
  RunExport(State, "svg", [](TTreeCustomControl& C, const std::string& F) { C.SaveToSVG(F); });
}
BENCHMARK(BM_ExportSVG)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportPNG(benchmark::State& State) {
  RunExport(State, "png", [](TTreeCustomControl& C, const std::string& F) { C.SaveToPNG(F); });
}
BENCHMARK(BM_ExportPNG)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
