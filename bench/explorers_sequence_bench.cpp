// The Sequence Data Explorer over a generated alignment of 5,000 taxa by
// 30,000 sites (150 million bases). Targets: explorer ready within 2 s of the
// data, a full repaint of a 1920 x 1080 view under 10 ms (median), at least
// 30 frames a second while the horizontal thumb is dragged, under 64 MB
// resident beyond the data set, a highlight refresh under 1 s. Runs offscreen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>

#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "explorers/ui/seq_grid.h"
#include "formats/install_seq_data.h"

namespace zova {
namespace {

constexpr int32_t BenchTaxa = 5000;
constexpr int32_t BenchSites = 30000;

QApplication& SeqBenchApp() {
  static int argc = 1;
  static char name[] = "bench_explorers_sequence";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The alignment: a random ancestor, each taxon differing at about 2 % of its sites.
void InstallAlignment() {
  if (D_InputSeqData) return;
  std::mt19937 rng(11);
  std::string ancestor(BenchSites, 'A');
  for (char& c : ancestor) c = "ACGT"[rng() % 4];
  TSeqDataToInstall data;
  data.DataFileName = "bench.fas";
  data.DataType = snNucleotide;
  data.NoOfTaxa = BenchTaxa;
  data.NoOfSites = BenchSites;
  data.SetUpTaxon = [](int32_t Index, TOtuInfo& Info) { Info.SetName("taxon_" + std::to_string(Index + 1)); };
  data.FillSequence = [&](int32_t, char* Buffer) {
    std::memcpy(Buffer, ancestor.data(), ancestor.size());
    for (int32_t k = 0; k < BenchSites / 50; ++k) Buffer[rng() % BenchSites] = "ACGT-"[rng() % 5];
  };
  InstallSequenceData(data, nullptr, false);
}

// The explorer made over the active data with a grid view of Width x Height;
// seconds it took until its first paint.
double OpenExplorer(int Width, int Height) {
  const auto start = std::chrono::steady_clock::now();
  CreateSeqDataExplorerViewState();
  CreateSeqDataExplorerWindow(nullptr, "bench");
  InitializeSeqDataExplorer();
  InitializeSeqDataExplorerViewState();
  V_SeqDataExplorer->show();
  QApplication::processEvents();
  // After showing (the window fits its height to the rows when first shown):
  // the grid's own view, without bars, panels and scroll bars, gets the size asked for.
  QWidget* view = V_SeqDataExplorer->DataGrid->viewport();
  V_SeqDataExplorer->resize(Width + V_SeqDataExplorer->width() - view->width(),
                            Height + V_SeqDataExplorer->height() - view->height());
  QApplication::processEvents();
  V_SeqDataExplorer->DataGrid->viewport()->repaint();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SeqExplorerReady(benchmark::State& State) {
  SeqBenchApp();
  InstallAlignment();
  double seconds = 0;
  double beyond = 0;
  for (auto _ : State) {
    const double before = ResidentMegabytes();
    seconds = OpenExplorer(1920, 1080);
    State.SetIterationTime(seconds);
    // What the window holds after it has shown every part of the alignment once.
    State.PauseTiming();
    TSeqGrid* grid = V_SeqDataExplorer->DataGrid;
    for (int32_t col = 1; col < BenchSites; col += 997) {
      V_SeqDataExplorer->Core().SetLeftCol(col);
      V_SeqDataExplorer->Core().SetTopRow(1 + (col * 7) % (BenchTaxa - 60));
      grid->viewport()->repaint();
    }
    beyond = std::max(beyond, ResidentMegabytes() - before);
    FreeSeqDataExplorers();
    State.ResumeTiming();
  }
  State.counters["ready_s"] = seconds;
  State.counters["rss_beyond_data_MB"] = beyond;
}
BENCHMARK(BM_SeqExplorerReady)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SeqExplorerFullRepaint(benchmark::State& State) {
  SeqBenchApp();
  InstallAlignment();
  OpenExplorer(1920, 1080);
  TSeqGrid* grid = V_SeqDataExplorer->DataGrid;
  int step = 0;
  for (auto _ : State) {
    // Another part of the alignment each time, painted whole.
    V_SeqDataExplorer->Core().SetTopRow(1 + (step * 977) % (BenchTaxa - 60));
    V_SeqDataExplorer->Core().SetLeftCol(1 + (step * 7919) % (BenchSites - 100));
    ++step;
    grid->viewport()->repaint();
  }
  State.counters["cells_painted"] = grid->PaintedCells();
  State.counters["viewport_w"] = grid->viewport()->width();
  State.counters["viewport_h"] = grid->viewport()->height();
  FreeSeqDataExplorers();
}
BENCHMARK(BM_SeqExplorerFullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SeqExplorerThumbScroll(benchmark::State& State) {
  SeqBenchApp();
  InstallAlignment();
  OpenExplorer(1920, 1080);
  QScrollBar* bar = V_SeqDataExplorer->DataGrid->horizontalScrollBar();
  QScrollBar* rows = V_SeqDataExplorer->DataGrid->verticalScrollBar();
  int position = bar->minimum();
  for (auto _ : State) {
    // The thumb moves as a hand drags it: a few dozen columns per frame, rows now and then.
    position += 37;
    if (position > bar->maximum()) position = bar->minimum();
    bar->setValue(position);
    if (position % 5 == 0) rows->setValue((rows->value() + 11) % rows->maximum());
    V_SeqDataExplorer->DataGrid->viewport()->repaint();
  }
  State.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
  FreeSeqDataExplorers();
}
BENCHMARK(BM_SeqExplorerThumbScroll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SeqExplorerHighlightRefresh(benchmark::State& State) {
  SeqBenchApp();
  InstallAlignment();
  OpenExplorer(1920, 1080);
  bool variable = true;
  for (auto _ : State) {
    // The taxa changed: the classes of sites are computed again and the highlight shown.
    D_InputSeqData->GetOtuInfos()->GetOtuInfo(3)->IsUsed = !D_InputSeqData->GetOtuInfos()->GetOtuInfo(3)->IsUsed;
    D_InputSeqData->GetOtuInfos()->IsDirty = true;
    V_SeqDataExplorer->ApplyUpdate();
    D_InputSeqData->GetOtuInfos()->IsDirty = false;
    V_SeqDataExplorer->RunAction(variable ? "ActionHighlightVariableSites" : "ActionHighlightConserved");
    variable = !variable;
    V_SeqDataExplorer->DataGrid->viewport()->repaint();
  }
  FreeSeqDataExplorers();
}
BENCHMARK(BM_SeqExplorerHighlightRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
}  // namespace zova
