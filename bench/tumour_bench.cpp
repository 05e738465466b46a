// The hot paths of the clone inference: the NNLS regression (a genotype
// matrix of 1,000 SNV sites by 200 clone columns; scipy's figure for the same
// size comes from bench/nnls_scipy_speed.py) and reading a read-count table
// of 20 tumours by 1,000 SNVs.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tumour/clone_data_parsers.h"
#include "tumour/nnls.h"

namespace {

void BM_NNLS(benchmark::State& state) {
  const int32_t m = static_cast<int32_t>(state.range(0)), n = static_cast<int32_t>(state.range(1));
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> unit;
  // Genotype-like columns (0 or 0.5) and frequencies made from sparse weights plus noise.
  std::vector<double> a(static_cast<size_t>(m) * n), b(static_cast<size_t>(m), 0.0);
  for (auto& v : a) v = unit(gen) < 0.3 ? 0.5 : 0.0;
  for (int32_t j = 0; j < n; ++j) {
    const double w = unit(gen) < 0.2 ? unit(gen) / n : 0.0;
    for (int32_t i = 0; i < m; ++i) b[i] += a[static_cast<size_t>(j) * m + i] * w;
  }
  for (auto& v : b) v += 0.01 * (unit(gen) - 0.5);
  for (auto _ : state) benchmark::DoNotOptimize(zova::SolveNNLS(a, m, n, b));
}
BENCHMARK(BM_NNLS)->Args({1000, 200})->Args({1000, 20})->Unit(benchmark::kMillisecond);

void BM_ReadCountTable(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "zova_bench_read_counts.txt";
  {
    std::ofstream out(path);
    for (int t = 0; t < 20; ++t) out << "T" << t << ":ref\tT" << t << ":alt\t";
    out << "\n";
    std::mt19937 gen(2);
    for (int s = 0; s < 1000; ++s) {
      for (int t = 0; t < 20; ++t) out << gen() % 200 << "\t" << gen() % 50 << "\t";
      out << "\n";
    }
  }
  for (auto _ : state) {
    zova::TDefaultCloneDataParser parser;
    parser.SetInputDataFile(path.string());
    std::string msg;
    if (!parser.Parse(msg)) state.SkipWithError(msg.c_str());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadCountTable)->Unit(benchmark::kMillisecond);

}  // namespace
