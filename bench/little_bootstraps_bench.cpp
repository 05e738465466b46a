// Site patterns of large alignments for little bootstraps: compression of
// 500 sequences x 200,000 sites (60,000 distinct columns, the rest repeats)
// into patterns and weights, which must stay under a second, and one
// subsample of 30 % of the sites with its upsampled weights.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench_xorshift.h"
#include "common/string_list.h"
#include "mlanalysis/subsample_upsample.h"

namespace {

using namespace zova;

constexpr int32_t NoOfSeqs = 500;
constexpr int32_t NoOfSites = 200000;
constexpr int32_t NoOfPatterns = 60000;

const TStringList& Alignment() {
  static const TStringList Seqs = [] {
    bench::TXorShift next{0x9E3779B97F4A7C15ull};
    const char Bases[4] = {'A', 'C', 'G', 'T'};
    std::vector<std::string> Patterns(NoOfPatterns, std::string(NoOfSeqs, 'A'));
    for (std::string& p : Patterns)
      for (char& c : p) c = Bases[next() & 3];
    std::vector<std::string> Rows(NoOfSeqs, std::string(NoOfSites, ' '));
    for (int32_t c = 0; c < NoOfSites; ++c) {
      const std::string& p = Patterns[static_cast<size_t>(next() % NoOfPatterns)];
      for (int32_t i = 0; i < NoOfSeqs; ++i) Rows[static_cast<size_t>(i)][static_cast<size_t>(c)] = p[static_cast<size_t>(i)];
    }
    return TStringList(Rows);
  }();
  return Seqs;
}

void BM_CompressPatterns(benchmark::State& State) {
  const TStringList& Seqs = Alignment();
  std::mt19937 Random(1);
  for (auto _ : State) {
    TSubsampleUpSample Engine(1, Random);
    PArrayOfInt Table;
    auto Compressed = Engine.CompressDataAndUpdateBootTable(Seqs, Table);
    benchmark::DoNotOptimize(Compressed->Count());
  }
}
BENCHMARK(BM_CompressPatterns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SubsampleAndUpsample(benchmark::State& State) {
  const TStringList& Seqs = Alignment();
  std::mt19937 Random(1);
  for (auto _ : State) {
    TBootstrapSubsampleUpsample Engine(1, Random);
    Engine.BruteForceSubsample(Seqs, 0.3, NoOfPatterns);
    Engine.BootstrapUpsample(NoOfSites);
    benchmark::DoNotOptimize(Engine.BootTable().data());
  }
}
BENCHMARK(BM_SubsampleAndUpsample)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
