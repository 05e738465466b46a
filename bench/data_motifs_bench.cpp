// Motif search over a realistic alignment: 1,000 taxa x 5,000 sites of
// nucleotides. The k-mer scan (SearchForKmer, every start of every row, with
// and without mismatches) and the threaded motif search (one thread per motif).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_xorshift.h"
#include "common/string_list.h"
#include "data/input_seq_data.h"

namespace {

using namespace zova;

// Both benchmarks search one data set, built on first use by MakeData() and kept for the process.
// SearchForKmer runs as a direct call, whereas SearchForMotifs is followed by a wait for its
// threads and a clearing of its results within each iteration.
constexpr int32_t NoOfTaxa = 1000;
constexpr int32_t NoOfSites = 5000;

std::unique_ptr<TD_InputSeqData> MakeData() {
  bench::TXorShift next{0x2545F4914F6CDD1Dull};
  const char bases[4] = {'A', 'C', 'G', 'T'};
  std::string reference(NoOfSites, 'A');
  for (char& c : reference) c = bases[next() & 3];
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  for (int32_t t = 0; t < NoOfTaxa; ++t) {
    std::string row = reference;
    // About 5% of the sites are redrawn, but one draw in four returns the base already there, so a
    // row differs from the reference at roughly 3.75% of its sites.
    for (char& c : row)
      if (next() % 100 < 5) c = bases[next() & 3];
    data->AddTaxon("t" + std::to_string(t), row);
  }
  data->Initialize();
  return data;
}

TD_InputSeqData& Data() {
  static const std::unique_ptr<TD_InputSeqData> data = MakeData();
  return *data;
}

void BM_SearchForKmer(benchmark::State& State) {
  TD_InputSeqData& data = Data();
  const int32_t mismatches = static_cast<int32_t>(State.range(0));
  for (auto _ : State) {
    bool cancelled = false;
    benchmark::DoNotOptimize(data.SearchForKmer("ACGTRYAC", mismatches, false, nullptr, 0, 1, false, cancelled));
  }
  State.SetItemsProcessed(State.iterations() * NoOfTaxa * NoOfSites);
}
BENCHMARK(BM_SearchForKmer)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_MotifSearchThreads(benchmark::State& State) {
  TD_InputSeqData& data = Data();
  const TStringList motifs{"ACGTAC", "GGTACC", "TTRYAA", "CANNTG"};
  for (auto _ : State) {
    data.SearchForMotifs(motifs, 0, 0, false, nullptr, false);
    // The wait must come before the clearing, otherwise results would be cleared while searches
    // may still be running. Clearing also keeps matches from piling up over the iterations.
    data.WaitForSearchThreads();
    data.ClearSearchResults();
  }
  // The factor 4 is the number of motifs and has to follow the list above.
  State.SetItemsProcessed(State.iterations() * NoOfTaxa * NoOfSites * 4);
}
// Wall-clock time is used because the searching is done on other threads, whose work the CPU time
// of the benchmark's own thread would not show.
BENCHMARK(BM_MotifSearchThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
