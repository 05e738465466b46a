// The explorer's data export on its worker: 5,000 taxa x 30,000 sites to
// FASTA (target: within 5 s, the memory flat: the writer streams rows to the
// file), and how soon a Stop ends the export (target: within 1 s).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/zova_thread.h"
#include "data/data_export.h"
#include "data/input_seq_data.h"
#include "bench_xorshift.h"
#include "explorers/seq_data_export_thread.h"

namespace {

using namespace zova;

// Runs the FASTA export thread on a large generated alignment, once to completion and once stopped
// part way. SharedData builds the alignment on first use and both benchmarks read that same
// object, so its cost falls outside the timed loops. Each iteration starts a new export thread
// with its own reader and options, writing to the same temporary path, and waits for it before
// looking at the outcome.
constexpr int32_t NoOfTaxa = 5000;
constexpr int32_t NoOfSites = 30000;

// Rows that descend from one random sequence with about 5% of their sites changed.
const std::shared_ptr<TD_InputSeqData>& SharedData() {
  static std::shared_ptr<TD_InputSeqData> data = [] {
    bench::TXorShift next{0x2545F4914F6CDD1Dull};
    const char bases[4] = {'A', 'C', 'G', 'T'};
    std::string reference(NoOfSites, 'A');
    for (char& c : reference) c = bases[next() & 3];
    auto d = TD_InputSeqData::CreateWithoutGUI();
    d->SetIsNuc(true);
    std::string row;
    for (int32_t t = 0; t < NoOfTaxa; ++t) {
      row = reference;
      // About 5% of the sites are redrawn from all four bases, and one redraw in four gives the
      // old base back, so a row differs from the reference at about 3.75% of its sites, or 1,125
      // of 30,000.
      for (char& c : row)
        if (next() % 100 < 5) c = bases[next() & 3];
      d->AddTaxon("taxon_" + std::to_string(t), row);
    }
    // The taxa, the domain info and the marks sized to the sites are all in place before
    // Initialize is called.
    auto marks = std::make_unique<TAllSiteDomainMark>();
    marks->SetNoOfSites(NoOfSites);
    d->SetAllDomainInfo(std::make_unique<TAllDomainInfo>());
    d->SetDomainMarks(std::move(marks));
    d->Initialize();
    d->UpdateSiteAttrArray(false);
    return d;
  }();
  return data;
}

std::unique_ptr<TSeqExportOptions> FastaOptions() {
  auto options = std::make_unique<TSeqExportOptions>();
  options->SetExportFormat(zefFasta);
  options->IsInterleaved = false;
  return options;
}

std::string TempFile() { return (std::filesystem::temp_directory_path() / "zova_bench_seq_export.fas").string(); }

void BM_ExportToFastaOnTheWorker(benchmark::State& State) {
  const std::shared_ptr<TD_InputSeqData>& data = SharedData();
  const std::string file = TempFile();
  // Read after SharedData has returned, so the alignment already in memory is part of the baseline
  // and not counted as growth of the export.
  const int64_t before = GetCurrentProcessMemoryBytes();
  int64_t growth = 0;
  for (auto _ : State) {
    TExportSeqDataThread thread(TSeqDataReader(data), FastaOptions(), file, nullptr);
    thread.CheckCancel = [](int32_t) { return false; };
    thread.Start();
    thread.WaitFor();
    if (!thread.Success()) State.SkipWithError("the export failed");
    growth = std::max(growth, GetPeakProcessMemoryBytes() - before);
  }
  // The size must be read before the file is removed below. The bases alone, 5,000 x 30,000, come
  // to 150 MB.
  State.counters["MB_written"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  State.counters["peak_growth_MB"] = static_cast<double>(growth) / 1e6;
  std::filesystem::remove(file);
}
BENCHMARK(BM_ExportToFastaOnTheWorker)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Stop is pressed 200 ms into the export: the time until the worker has ended.
void BM_StopEndsTheExport(benchmark::State& State) {
  const std::shared_ptr<TD_InputSeqData>& data = SharedData();
  const std::string file = TempFile();
  for (auto _ : State) {
    TExportSeqDataThread thread(TSeqDataReader(data), FastaOptions(), file, nullptr);
    thread.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The clock starts just before Cancel, so the 200 ms head start is not counted while the wait
    // for the worker to finish is.
    const auto stop = std::chrono::steady_clock::now();
    thread.Cancel();
    thread.WaitFor();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stop).count();
    // Manual time is given in seconds: a stop that took 50 ms is recorded as 0.05.
    State.SetIterationTime(ms / 1000);
    if (!thread.Cancelled()) State.SkipWithError("the export ended before the stop");
  }
  // Works whether or not the stopped export left a file, since remove returns false for a missing
  // path and does not throw.
  std::filesystem::remove(file);
}
BENCHMARK(BM_StopEndsTheExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
