// The hot paths of the clone inference: the NNLS regression (a genotype
// matrix of 1,000 SNV sites by 200 clone columns; scipy's figure for the same
// size comes from bench/nnls_scipy_speed.py) and reading a read-count table
// of 20 tumours by 1,000 SNVs, and a whole clone inference of that size.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tumour/clone_data_parsers.h"
#include "tumour/nnls.h"
#include "tumour/tumivar_inference.h"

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

namespace {

// 20 tumours mixing 8 clones of a random clone tree over 1,000 SNVs, reads at coverage 200.
zova::TTumorSampleProfileList MixtureOf20Tumours() {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> unit;
  const int32_t snvs = 1000, clones = 8, tumours = 20;
  std::vector<std::vector<bool>> carries(clones, std::vector<bool>(snvs, false));
  for (int32_t c = 0; c < clones; ++c) {
    const int32_t parent = c == 0 ? -1 : static_cast<int32_t>(gen() % c);
    for (int32_t s = 0; s < snvs; ++s)
      carries[c][s] = (parent >= 0 && carries[parent][s]) || (s % clones == c && unit(gen) < 0.9);
  }
  zova::TTumorSampleProfileList list;
  for (int32_t t = 0; t < tumours; ++t) {
    std::vector<double> mix(clones);
    double sum = 0.0;
    for (auto& m : mix) sum += (m = unit(gen) < 0.4 ? unit(gen) : 0.0);
    if (sum == 0.0) mix[t % clones] = sum = 1.0;
    auto profile = std::make_unique<zova::TTumorSampleProfile>();
    profile->SetName("T" + std::to_string(t + 1));
    for (int32_t s = 0; s < snvs; ++s) {
      double share = 0.0;
      for (int32_t c = 0; c < clones; ++c) share += carries[c][s] ? mix[c] / sum / 2 : 0.0;
      std::binomial_distribution<int32_t> reads(200, share);
      auto rc = std::make_unique<zova::TReadCount>();
      rc->AltCount = reads(gen);
      rc->RefCount = 200 - rc->AltCount;
      profile->Add(std::move(rc));
    }
    list.Add(std::move(profile));
  }
  return list;
}

void BM_TumivarRun(benchmark::State& state) {
  const zova::TTumorSampleProfileList profiles = MixtureOf20Tumours();
  const auto folder = std::filesystem::temp_directory_path() / "zova_bench_tumivar";
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    zova::TTumivarInference run(profiles, zova::TTumivarOptions(), {}, folder.string());
    benchmark::DoNotOptimize(run.Run());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TumivarRun)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
