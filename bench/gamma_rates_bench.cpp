// Discrete-gamma category rates as the models regenerate them after every
// change of the shape (four and sixteen categories), and the shape fit.

#include <benchmark/benchmark.h>

#include <vector>

#include "gamma/discrete_gamma.h"
#include "gamma/gamma_rate_table.h"

namespace {

using namespace zova;

void BM_InterpolateBinRates(benchmark::State& State) {
  TGammaBinRates Bins;
  long double Shape = 0.3L;
  for (auto _ : State) {
    InterpolateBinRates(Shape, Bins);
    benchmark::DoNotOptimize(Bins.data());
    Shape = Shape < 100.0L ? Shape * 1.01L : 0.3L;
  }
}
BENCHMARK(BM_InterpolateBinRates);

void BM_GenerateDiscreteGammaRates(benchmark::State& State) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  std::vector<long double> Rates(static_cast<size_t>(n));
  long double Shape = 0.3L;
  for (auto _ : State) {
    GenerateDiscreteGammaRates(Shape, n, Rates);
    benchmark::DoNotOptimize(Rates.data());
    Shape = Shape < 100.0L ? Shape * 1.01L : 0.3L;
  }
}
BENCHMARK(BM_GenerateDiscreteGammaRates)->Arg(4)->Arg(16);

void BM_FitGammaRates(benchmark::State& State) {
  std::vector<long double> Rates(4);
  GenerateDiscreteGammaRates(0.73L, 4, Rates);
  for (auto _ : State) benchmark::DoNotOptimize(FitGammaRates(4, Rates));
}
BENCHMARK(BM_FitGammaRates);

}  // namespace
