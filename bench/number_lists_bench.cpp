// The statistics of replicate and node-time lists: medians and quantiles sort
// thousands of values; Find sorts once and then searches.
#include <benchmark/benchmark.h>

#include <random>

#include "common/extended_list.h"
#include "common/longint_list.h"

namespace {

// Times quantiles, mean with variance, and lookups on lists filled from fixed seeds, so runs with
// the same library see the same values. The quantile benchmark fills a new list in each iteration,
// so its time includes the adding and the list never arrives already ordered by an earlier pass.
// The other two fill their list before the timed loop and measure the calls alone.
std::vector<long double> RandomValues(size_t n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(0.0, 100.0);
  std::vector<long double> v(n);
  for (auto& x : v) x = dist(rng);
  return v;
}

void BM_ExtendedListQuantile(benchmark::State& state) {
  const auto values = RandomValues(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    zova::TExtendedList list;
    for (long double v : values) list.Add(v);
    benchmark::DoNotOptimize(list.Quantile(0.975));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExtendedListQuantile)->Arg(1000)->Arg(100000);

void BM_ExtendedListMeanAndVariance(benchmark::State& state) {
  zova::TExtendedList list;
  for (long double v : RandomValues(static_cast<size_t>(state.range(0)))) list.Add(v);
  for (auto _ : state) {
    long double mean = 0, variance = 0;
    benchmark::DoNotOptimize(list.CalcMeanAndVariance(mean, variance));
    benchmark::DoNotOptimize(variance);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExtendedListMeanAndVariance)->Arg(1000)->Arg(100000);

void BM_LongintListFind(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  zova::TLongintList list;
  std::mt19937 rng(11);
  for (int32_t i = 0; i < n; ++i) list.Add(static_cast<int32_t>(rng() % 1000000));
  int32_t probe = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.Find(probe));
    // Steps through the range: 0, 7919, and so on to 997794, then 5713. As 7919 shares no factor
    // with 1000000, all the values come up before one repeats; at most 10,000 of them are in the
    // list, so at least 99% of a full round are misses.
    probe = (probe + 7919) % 1000000;
  }
}
BENCHMARK(BM_LongintListFind)->Arg(10000);

}  // namespace
