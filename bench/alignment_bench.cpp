// The alignment grid over a generated alignment of 5,000 rows by 30,000 DNA
// sites (150 million residues). Targets: 10,000 single-character edits undone
// one by one under 2 s; a reverse complement of all rows undone in one step
// under 1 s; the conservation header within 2 s in the background; resident
// memory under twice the residue bytes (undo stores edits, not grid copies);
// a copy of all rows into a fresh grid (usable) within 3 s, measured last as
// it leaves a second copy's pages with the allocator.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>

#include "alignment/align_grid.h"

namespace zova {
namespace {

constexpr int32_t BenchRows = 5000;
constexpr int32_t BenchSites = 30000;
constexpr double ResidueMB = double(BenchRows) * BenchSites / (1024.0 * 1024.0);

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// One grid for all benchmarks: a random ancestor, each row differing at about 2 % of its sites.
TAlignGrid& BenchGrid() {
  static TAlignGrid* grid = [] {
    auto* g = new TAlignGrid();
    g->ColList().Add("Species/Abbrv");
    std::mt19937 rng(51);
    const char bases[] = "ACGT";
    std::string ancestor(BenchSites, 'A');
    for (char& c : ancestor) c = bases[rng() % 4];
    TSequenceList list;
    for (int32_t r = 0; r < BenchRows; ++r) {
      auto seq = std::make_unique<TSequence>();
      seq->SeqName = "Taxon" + std::to_string(r);
      seq->RawData = ancestor;
      for (int32_t k = 0; k < BenchSites / 50; ++k) seq->RawData[rng() % BenchSites] = bases[rng() % 4];
      list.Add(std::move(seq));
    }
    g->TransferSeqData(list);
    g->WaitForHeader();
    return g;
  }();
  return *grid;
}

void BM_AlignHeader(benchmark::State& State) {
  TAlignGrid& grid = BenchGrid();
  for (auto _ : State) {
    const auto start = std::chrono::steady_clock::now();
    grid.UpdateHeaderString(1);
    grid.WaitForHeader();
    State.SetIterationTime(Seconds(start));
  }
  State.counters["header_sites"] = static_cast<double>(grid.HeaderString().size());
}
BENCHMARK(BM_AlignHeader)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_AlignTenThousandEditsUndone(benchmark::State& State) {
  TAlignGrid& grid = BenchGrid();
  std::mt19937 rng(7);
  double editSeconds = 0;
  for (auto _ : State) {
    const auto editStart = std::chrono::steady_clock::now();
    for (int32_t k = 0; k < 10000; ++k) {
      grid.SetCursor(grid.SiteIndexToColumn(1 + static_cast<int32_t>(rng() % BenchSites)),
                     grid.FixedRows() + static_cast<int32_t>(rng() % BenchRows));
      grid.ClearSelection();
      if (k % 2 == 0)
        grid.TypeChar(' ');
      else
        grid.Delete();
    }
    editSeconds = Seconds(editStart);
    State.counters["rss_vs_residues"] = ResidentMegabytes() / ResidueMB;
    const auto start = std::chrono::steady_clock::now();
    while (grid.UndoEnabled()) grid.Undo();
    State.SetIterationTime(Seconds(start));
    grid.WaitForHeader();
  }
  State.counters["edit_s"] = editSeconds;
}
BENCHMARK(BM_AlignTenThousandEditsUndone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_AlignReverseComplementUndone(benchmark::State& State) {
  TAlignGrid& grid = BenchGrid();
  double doSeconds = 0;
  for (auto _ : State) {
    grid.SelectAll();
    grid.SelectSequence();
    const auto doStart = std::chrono::steady_clock::now();
    grid.ReverseCompliment();
    doSeconds = Seconds(doStart);
    State.counters["rss_vs_residues"] = ResidentMegabytes() / ResidueMB;
    const auto start = std::chrono::steady_clock::now();
    grid.Undo();
    State.SetIterationTime(Seconds(start));
    grid.WaitForHeader();
  }
  State.counters["revcomp_s"] = doSeconds;
}
BENCHMARK(BM_AlignReverseComplementUndone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A copy of the whole alignment into a fresh grid (names checked), as the
// explorer does when it receives rows.
void BM_AlignSetSeqData(benchmark::State& State) {
  const TAlignGrid& source = BenchGrid();
  for (auto _ : State) {
    TAlignGrid grid;
    const auto start = std::chrono::steady_clock::now();
    grid.SetSeqData(source.SeqList());
    State.SetIterationTime(Seconds(start));
    grid.WaitForHeader();
  }
}
BENCHMARK(BM_AlignSetSeqData)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace zova
