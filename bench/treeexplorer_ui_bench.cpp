// Opening a Newick file of 10,000 taxa in the Tree Explorer (offscreen), as
// File > Open does: the window made, the file read into its tree box, the
// window shown and painted once; then closed. BM_ImportNewickOnly is the
// file read into a box without a window. The file is a random tree with
// lengths, written once to the temporary folder. Counter: peak resident
// memory of the process (kB). The peer figure (ape's read.tree and
// plot.phylo of a tree of the same size) comes from bench/ape_open_speed.R.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>

#include "treedraw/tree_box.h"
#include "offscreen_ui_app.h"
#include "treedraw_tree.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_model.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"

namespace {

using namespace zova;

QApplication& App() { return bench::OffscreenUiApp("treeexplorer_ui_bench", InstallTreeViewForms); }

using bench::PeakKiB;

const std::string& NewickFile() {
  static const std::string file = [] {
    const bench::TBenchTree t = bench::MakeDrawingTree(10000, false);
    TTreeList list;
    for (size_t i = 0; i < t.Names.size(); ++i) list.SetOTUName(static_cast<int32_t>(i), t.Names[i]);
    list.Add(t.Tree->Clone());
    const std::string name = (std::filesystem::temp_directory_path() / "treeexplorer_bench_10000.nwk").string();
    list.ExportToNewickFile(name, true, false, 0, 0);
    return name;
  }();
  return file;
}

void BM_OpenNewickInWindow(benchmark::State& State) {
  App();
  const std::string& file = NewickFile();
  for (auto _ : State) {
    ITreeViewWindow* w = ShowTreeFromFile(file);
    if (!w) {
      State.SkipWithError("the file did not open");
      break;
    }
    auto* form = dynamic_cast<QWidget*>(w);
    QApplication::processEvents();
    QImage image(form->size(), QImage::Format_ARGB32_Premultiplied);
    form->render(&image);
    benchmark::DoNotOptimize(image.bits());
    w->Release();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  State.counters["peak_kB"] = PeakKiB();
}
BENCHMARK(BM_OpenNewickInWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportNewickOnly(benchmark::State& State) {
  const std::string& file = NewickFile();
  for (auto _ : State) {
    TTreeBoxDrawing ori(tttOriTree), boot(tttBootTree), time(tttVelocronTree);
    TTreeViewModel model(ori, boot, time);
    std::string err;
    if (!model.ImportNewickStandard(file, false, err)) {
      State.SkipWithError(err.c_str());
      break;
    }
    benchmark::DoNotOptimize(ori.NoOfOTUs());
  }
  State.counters["peak_kB"] = PeakKiB();
}
BENCHMARK(BM_ImportNewickOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
