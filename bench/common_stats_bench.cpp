// Site-pattern counting, bootstrap alignment expansion and the random and
// statistical routines on the sizes the subsampling analyses use: 100 taxa by
// 100,000 sites.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "common/random.h"
#include "common/site_configs.h"
#include "common/stat_functions.h"
#include "common/string_list.h"

namespace zova {
namespace {

// Each benchmark prepares its inputs ahead of its loop and times one call, or a short group of
// them, per iteration. The alignment benchmarks share the one fixture from Alignment(), while the
// random and statistical ones need no alignment and run on fixed seeds or arguments. DoNotOptimize
// keeps results that nothing else reads from being dropped. The reported item rates count
// alignment cells, or sites for the resampling, so runs can be compared by throughput.
constexpr int32_t NoOfTaxa = 100;
constexpr int32_t NoOfSites = 100000;

// A DNA alignment in which most sites are constant or vary in a few taxa, so
// patterns repeat as they do in real data.
const TStringList& Alignment() {
  // Built on the first call and kept for the process. The callers ask for it before their timed
  // loops, so generating it is not measured.
  static const TStringList alignment = [] {
    std::mt19937 rng(2024);
    const char bases[] = "ACGT";
    std::vector<std::string> rows(NoOfTaxa, std::string(NoOfSites, 'A'));
    // The seed fixes the raw engine output, but the standard leaves the algorithm of
    // uniform_int_distribution open, so the alignment, and with it the pattern count, can differ
    // between standard libraries.
    std::uniform_int_distribution<int> base(0, 3), taxon(0, NoOfTaxa - 1), changes(0, 6);
    for (int32_t s = 0; s < NoOfSites; ++s) {
      const char b = bases[base(rng)];
      for (auto& row : rows) row[s] = b;
      // Zero to six redraws per site, three on average. A redraw can hit the same taxon twice or
      // pick the base already there, so a site may change in fewer taxa than k says.
      for (int k = changes(rng); k > 0; --k) rows[taxon(rng)][s] = bases[base(rng)];
      // About 2,000 of the 100,000 sites get one gap. It is written last, so no base redraw can
      // overwrite it.
      if (rng() % 50 == 0) rows[taxon(rng)][s] = '-';
    }
    return TStringList(rows);
  }();
  return alignment;
}

void BM_NumSiteConfigurations(benchmark::State& state) {
  const TStringList& aln = Alignment();
  int32_t patterns = 0;
  for (auto _ : state) {
    // Fresh zeroed counts, one per taxon, keep one iteration's result out of the next. Their
    // allocation is part of the measured time.
    TIntArray coverages(NoOfTaxa, 0);
    patterns = NumSiteConfigurations(aln, "ACGT", coverages);
    benchmark::DoNotOptimize(coverages.data());
  }
  state.counters["patterns"] = patterns;
  // One iteration covers 100 x 100,000 = 10^7 cells; the product is formed in 64 bits because a
  // few hundred iterations already pass the 32-bit range.
  state.SetItemsProcessed(state.iterations() * int64_t(NoOfTaxa) * NoOfSites);
}
BENCHMARK(BM_NumSiteConfigurations)->Unit(benchmark::kMillisecond);

void BM_UniqueSiteConfigurationAlignment(benchmark::State& state) {
  const TStringList& aln = Alignment();
  for (auto _ : state) {
    auto unique = GetAlignmentOfUniqueSiteConfigurations(aln);
    benchmark::DoNotOptimize(unique.get());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(NoOfTaxa) * NoOfSites);
}
BENCHMARK(BM_UniqueSiteConfigurationAlignment)->Unit(benchmark::kMillisecond);

void BM_SitePatternFrequencies(benchmark::State& state) {
  const TStringList& aln = Alignment();
  // The returned temporary lives until the end of the full expression, so the pointer is valid
  // while DoNotOptimize takes it.
  for (auto _ : state) benchmark::DoNotOptimize(GetSitePatternFrequencies(aln).data());
  state.SetItemsProcessed(state.iterations() * int64_t(NoOfTaxa) * NoOfSites);
}
BENCHMARK(BM_SitePatternFrequencies)->Unit(benchmark::kMillisecond);

// One bootstrap replicate: resample the sites' patterns and expand them.
void BM_ExpandBootAlignment(benchmark::State& state) {
  const auto patterns = GetAlignmentOfUniqueSiteConfigurations(Alignment());
  // The reduced alignment has one column per distinct pattern, so the length of its first row is
  // the number of patterns.
  const int32_t numPatterns = static_cast<int32_t>((*patterns)[0].size());
  const TArrayOfInt64 freq = GetSitePatternFrequencies(Alignment());
  TGeneralRandom rng(7);
  TIntArray siteCounts;
  for (auto _ : state) {
    // Drawing the replicate stays outside the measurement; only the expansion, and the freeing of
    // the iteration's objects, is timed.
    state.PauseTiming();
    // Pattern counts of a replicate: resampled site counts summed per pattern.
    Resample(siteCounts, numPatterns, rng);
    PArrayOfInt counts(numPatterns + 1, 0);
    int64_t total = 0;
    for (int32_t p = 0; p < numPatterns && total < NoOfSites; ++p) {
      // The counts are shifted by one: pattern 0 goes to slot 1 and slot 0 stays 0, which is why
      // the array has numPatterns + 1 entries.
      counts[p + 1] = siteCounts[p];
      total += siteCounts[p];
    }
    state.ResumeTiming();
    auto expanded = ExpandBootAlignmentToFullSeqData(counts, numPatterns, NoOfSites, *patterns);
    benchmark::DoNotOptimize(expanded.get());
  }
  state.counters["patterns"] = numPatterns;
  state.SetItemsProcessed(state.iterations() * int64_t(NoOfTaxa) * NoOfSites);
}
BENCHMARK(BM_ExpandBootAlignment)->Unit(benchmark::kMillisecond);

void BM_ResampleSites(benchmark::State& state) {
  TGeneralRandom rng(3);
  TIntArray counts;
  for (auto _ : state) {
    Resample(counts, NoOfSites, rng);
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetItemsProcessed(state.iterations() * NoOfSites);
}
BENCHMARK(BM_ResampleSites)->Unit(benchmark::kMicrosecond);

void BM_Ran1OwnGenerator(benchmark::State& state) {
  TZovaRandom g(5);
  for (auto _ : state) benchmark::DoNotOptimize(g.Ran1());
}
BENCHMARK(BM_Ran1OwnGenerator);

void BM_Ran1ProcessWide(benchmark::State& state) {
  // Same seed as the TZovaRandom object in BM_Ran1OwnGenerator, so the two benchmarks differ in
  // how the generator is reached.
  ZovaRandSeed(5);
  for (auto _ : state) benchmark::DoNotOptimize(Ran1());
}
BENCHMARK(BM_Ran1ProcessWide);

void BM_FisherExactTwoTailed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FisherExactTestTwoTailed(25, 40, 10, 40));
}
BENCHMARK(BM_FisherExactTwoTailed);

void BM_GammaQ(benchmark::State& state) {
  double x = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GammaQ(10, x));
    // Sweeps x over 80 values, from 1 in steps of 0.37 up to about 30.23, the first value above
    // 30, and then starts again. This covers x both below and above the first argument, 10.
    x = x > 30 ? 1 : x + 0.37;
  }
}
BENCHMARK(BM_GammaQ);

}  // namespace
}  // namespace zova
