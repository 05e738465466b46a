// The Distance Data Explorer over 5,000 taxa (paint of one screen; the target
// is 30 frames a second, and only visible cells are drawn) and the
// Taxa/Groups dialog over 5,000 taxa in 500 groups (filled within 1 s).
// Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <random>

#include "data/input_dist_data.h"
#include "data/otu_info.h"
#include "explorers/taxa_gps_state.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/dist_grid.h"
#include "explorers/ui/taxa_gps_dlg.h"

namespace zova {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_explorers";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

std::unique_ptr<TAllOtuInfo> Taxa(int32_t N, int32_t Groups) {
  auto infos = std::make_unique<TAllOtuInfo>();
  infos->SetNoOfOtus(N);
  for (int32_t i = 0; i < N; ++i) {
    auto otu = std::make_unique<TOtuInfo>();
    otu->Id = i;
    otu->SetName("taxon_" + std::to_string(i));
    // Taxa go round the groups in turn: with 500 groups, taxon 501 lands in group_1. Zero groups
    // gives an empty name and also avoids a modulo by zero.
    otu->SetGpName(Groups > 0 ? "group_" + std::to_string(i % Groups) : std::string());
    otu->IsUsed = i % 7 != 0;
    infos->SetOtuInfo(i, std::move(otu));
  }
  return infos;
}

void InstallDistances(int32_t N) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(0.0, 2.5);
  // For 5,000 taxa this is 25 million doubles, about 200 MB, so the rows are moved into the data
  // object, not copied.
  std::vector<PArrayOfDouble> rows(static_cast<size_t>(N), PArrayOfDouble(static_cast<size_t>(N), 0.0));
  for (int32_t i = 0; i < N; ++i)
    for (int32_t j = 0; j < i; ++j) rows[i][j] = rows[j][i] = d(rng);
  auto data = std::make_unique<TD_InputDistdata>();
  data->SetOtuInfos(Taxa(N, 50), std::move(rows));
  CreateTaxaGpsDlg(nullptr);
  CreateDistDataExplorerViewState();
  CreateDistDataExplorerWindow(nullptr, "bench");
  data->Initialize();
  // Ownership passes on here, so data must not be used afterwards; its Initialize call comes
  // before the handover.
  SetActiveDistData(std::move(data));
  InitializeDistDataExplorer();
}

void BM_DistExplorerPaintsAScreen(benchmark::State& State) {
  App();
  const int32_t n = 5000;
  InstallDistances(n);
  TV_DistDataExplorer* w = V_DistDataExplorer;
  w->resize(1280, 900);
  w->show();
  // Handles the events queued by show and resize before timing starts, so the first iteration does
  // not pay for them.
  QApplication::processEvents();
  int step = 0;
  for (auto _ : State) {
    // Scroll a page and paint it.
    w->DataGrid->SetTopRow((step * 37) % (n - 50));
    // The steps of 37 rows and 13 columns wrap before the end of the matrix: at step 134 the top
    // row is 4,958 % 4,950 = 8. The left column starts from 1.
    w->DataGrid->SetLeftCol(1 + (step * 13) % (n - 20));
    ++step;
    // Unlike update, repaint draws at once and does not wait for the event loop, so the painting
    // falls inside the timed iteration.
    w->DataGrid->viewport()->repaint();
  }
  State.counters["cells_painted"] = w->DataGrid->PaintedCells();
  State.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
  // The counters above read the grid through w, so they come before the windows are freed; the
  // data goes last.
  FreeDistDataExplorers();
  FreeActiveDistData();
}
BENCHMARK(BM_DistExplorerPaintsAScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TaxaGroupsFill(benchmark::State& State) {
  App();
  auto infos = Taxa(5000, 500);
  for (auto _ : State) {
    // Building and destroying the dialog is part of the time. It gets a plain pointer to infos,
    // which stays owned here and outlives each dialog.
    TTaxaGpsDlg dlg;
    dlg.State().SetOtuInfoForTesting(infos.get());
    dlg.FillGroupTreeViewFromOtuInfo(false);
    benchmark::DoNotOptimize(dlg.TreeModel->rowCount({}));
  }
}
BENCHMARK(BM_TaxaGroupsFill)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zova
