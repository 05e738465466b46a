// The own ClustalW aligner on simulated sets (bench/clustal_simulate.R):
// 40, 100, 250 and 500 sequences, protein ~350 and DNA ~1,000 sites, with indels.
// Each case aligns the whole set once (pairwise stage, guide tree, profile
// stage) on one thread, on four and on every core; bench/clustal_README.md
// keeps the times beside clustalw 2.1's on the same files (its alignments
// are the same).
//
//   build/bench/bench_clustal --benchmark_filter='protein_100'
//   build/bench/bench_clustal --benchmark_filter='lanes'   (1, 8, 16 lanes)

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "alignment/clustal/clustal_engine.h"
#include "common/zova_thread.h"

namespace {

using namespace zova;

std::vector<std::string> ReadRows(const std::string& Name) {
  std::ifstream in(std::string(ZOVA_CLUSTAL_BENCH_DATA) + "/" + Name + ".fas");
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '>')
      rows.emplace_back();
    else if (!rows.empty())
      rows.back() += line;
  }
  return rows;
}

void BM_ClustalAlign(benchmark::State& State, const char* Set, bool Dna, int32_t Threads, int32_t Lanes = 0) {
  const auto rows = ReadRows(Set);
  if (rows.size() < 2) {
    State.SkipWithError("simulated set missing: run Rscript bench/clustal_simulate.R");
    return;
  }
  for (auto _ : State) {
    TClustalEngineHooks hooks;
    // clustalw carries on past its divergence warning; so does the benchmark.
    hooks.ContinueAfterWarning = [](const std::string&) { return true; };
    TClustalEngineSettings settings = ClustalEngineSettingsFrom(TClustalSettings{}, Dna, Threads);
    settings.VectorLanes = Lanes;
    TClustalWEngine e(settings, hooks);
    e.SetSeqArray(rows);
    std::vector<std::string> out;
    std::string err;
    if (!e.DoMultipleAlignment(out, err)) State.SkipWithError(err.c_str());
    benchmark::DoNotOptimize(out);
    // For scoring against the true alignment (bench/clustal_score.py).
    if (const char* dir = std::getenv("ZOVA_CLUSTAL_BENCH_OUT")) {
      std::ofstream f(std::string(dir) + "/" + Set + ".t" + std::to_string(Threads) + ".ours.fas");
      for (size_t i = 0; i < out.size(); ++i) f << ">s" << i + 1 << "\n" << out[i] << "\n";
    }
  }
  State.counters["threads"] = Threads > 0 ? Threads : GetNoOfProcessors();
  // The vector width the pairwise stage uses here: 32-bit lanes x 32.
  State.counters["vector_bits"] = (Lanes > 0 ? Lanes : ClustalVectorLanes()) * 32;
  State.counters["peak_MB"] = GetPeakWorkingSetSizeMB();
}

#define CLUSTAL_CASE(set, dna)                                                                                   \
  BENCHMARK_CAPTURE(BM_ClustalAlign, set##_one_core, #set, dna, 1)->Unit(benchmark::kSecond)->Iterations(1);     \
  BENCHMARK_CAPTURE(BM_ClustalAlign, set##_four_threads, #set, dna, 4)->Unit(benchmark::kSecond)->Iterations(1); \
  BENCHMARK_CAPTURE(BM_ClustalAlign, set##_all_cores, #set, dna, 0)->Unit(benchmark::kSecond)->Iterations(1)

// One core with the pairwise lanes forced: 16 lanes on an AVX2 processor
// run as two halves of 8 and should cost about what 8 lanes cost.
#define CLUSTAL_LANES_CASE(set, dna)                                                                              \
  BENCHMARK_CAPTURE(BM_ClustalAlign, set##_lanes1, #set, dna, 1, 1)->Unit(benchmark::kSecond)->Iterations(1);   \
  BENCHMARK_CAPTURE(BM_ClustalAlign, set##_lanes8, #set, dna, 1, 8)->Unit(benchmark::kSecond)->Iterations(1);   \
  BENCHMARK_CAPTURE(BM_ClustalAlign, set##_lanes16, #set, dna, 1, 16)->Unit(benchmark::kSecond)->Iterations(1)

CLUSTAL_CASE(protein_40, false);
CLUSTAL_CASE(protein_100, false);
CLUSTAL_CASE(protein_250, false);
CLUSTAL_CASE(protein_500, false);
CLUSTAL_CASE(dna_40, true);
CLUSTAL_CASE(dna_100, true);
CLUSTAL_CASE(dna_250, true);
CLUSTAL_CASE(dna_500, true);
CLUSTAL_LANES_CASE(protein_250, false);
CLUSTAL_LANES_CASE(dna_100, true);

}  // namespace
