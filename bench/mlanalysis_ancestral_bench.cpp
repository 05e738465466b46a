// The analyzer's per-site loops that the exporters and the Tree Explorer
// run over whole alignments, on Laurasiatherian (47 x 3,179, HKY+G4 with
// fixed parameters): one sorted ancestral-state query (the array overload,
// reusing the analyzer's scratch), the most probable sequences of all
// internal nodes, the expected states of every site of a tip, and saving
// and reopening the analyzer's session block.

#include <benchmark/benchmark.h>

#include <sstream>

#include "mlanalysis/ml_analyzer_fixtures.h"

namespace {

using namespace zova;

zova::TMLTreeAnalyzer& Analyzer() {
  static const std::unique_ptr<TMLTreeAnalyzer> a = [] {
    const test::TAlignment Data = test::ReadFasta("laurasiatherian.fasta");
    const auto Tree = test::ReadTree("laurasiatherian.nwk", Data.Names);
    auto M = std::make_unique<THKYModel>(0.3446, false, 4);
    M->SetParamsFromSeqs(Data.Seqs);
    M->SetParams(7.0364);
    M->SetGamma(0.3446);
    return test::FixedAnalyzer(Data.Seqs, *Tree, std::move(M));
  }();
  return *a;
}

void BM_AncStateQuery(benchmark::State& State) {
  TMLTreeAnalyzer& a = Analyzer();
  const int32_t n = a.GetNoOfSeqs(), m = a.GetNoOfSites();
  TAncStateRecArray Probs(4);
  int64_t q = 0;
  for (auto _ : State) {
    const int32_t Node = n + static_cast<int32_t>(q % (n - 1));
    const int32_t Site = 1 + static_cast<int32_t>((q / (n - 1)) % m);
    benchmark::DoNotOptimize(a.GetAncStateProb(int64_t{Node}, int64_t{Site}, Probs));
    ++q;
  }
  State.SetItemsProcessed(q);
}
BENCHMARK(BM_AncStateQuery);

void BM_AllAncSeqs(benchmark::State& State) {
  TMLTreeAnalyzer& a = Analyzer();
  for (auto _ : State) benchmark::DoNotOptimize(a.GetAllAncSeqs());
  State.SetItemsProcessed(State.iterations() * (a.GetNoOfSeqs() - 1) * a.GetNoOfSites());
}
BENCHMARK(BM_AllAncSeqs)->Unit(benchmark::kMillisecond);

void BM_ExpectedStateArray(benchmark::State& State) {
  TMLTreeAnalyzer& a = Analyzer();
  for (auto _ : State) benchmark::DoNotOptimize(a.GetExpectedStateProbArray(0));
  State.SetItemsProcessed(State.iterations() * a.GetNoOfSites());
}
BENCHMARK(BM_ExpectedStateArray)->Unit(benchmark::kMillisecond);

void BM_SessionBlockRoundTrip(benchmark::State& State) {
  TMLTreeAnalyzer& a = Analyzer();
  for (auto _ : State) {
    std::stringstream F;
    a.WriteToFile(F);
    TMLTreeAnalyzer b(nullptr, nullptr, nullptr);
    b.FNoOfThreadsToUse = 1;
    b.ReadFromFile(F, 1210, true, {});
    benchmark::DoNotOptimize(b.GetLogLikelihood());
  }
}
BENCHMARK(BM_SessionBlockRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
