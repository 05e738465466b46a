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

#include "trees/tree_data.h"
#include "tumour/vimp_imputation.h"

namespace {

// VIMP clone finding on a random rooted tree of 2,000 cells and the normal
// sequence over 100 sites, every internal node founding a clone (cut-off 0).
void BM_VimpFindClones(benchmark::State& state) {
  const int32_t cells = static_cast<int32_t>(state.range(0)), sites = 100;
  std::mt19937 gen(5);
  std::vector<std::string> seqs(static_cast<size_t>(cells)), names(static_cast<size_t>(cells));
  for (int32_t i = 0; i < cells; ++i) {
    names[static_cast<size_t>(i)] = "c" + std::to_string(i);
    for (int32_t j = 0; j < sites; ++j) seqs[static_cast<size_t>(i)] += gen() % 3 == 0 ? 'T' : 'A';
  }
  zova::TVimpImputation data(seqs, names, 0.0);
  const int32_t n = cells + 1;
  // Random joins of the remaining subtrees; the last join is the root.
  zova::TTreeData tree(n, false, false, false);
  std::vector<int32_t> open(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) open[static_cast<size_t>(i)] = i;
  for (int32_t k = 0; k < n - 1; ++k) {
    const size_t a = gen() % open.size();
    const int32_t x = open[a];
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(a));
    const size_t b = gen() % open.size();
    const int32_t y = open[b];
    open[b] = n + k;
    tree.SetNode(k, x, y);
  }
  zova::TAncestralSeqArray anc(static_cast<size_t>(n - 1));
  for (int32_t k = 0; k < n - 1; ++k) {
    anc[static_cast<size_t>(k)].NodeIndex = n + k;
    for (int32_t j = 0; j < sites; ++j) anc[static_cast<size_t>(k)].Seq += gen() % 4 == 0 ? 'T' : 'A';
  }
  for (auto _ : state) benchmark::DoNotOptimize(data.FindClones(tree, anc));
}
BENCHMARK(BM_VimpFindClones)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

#include "likelihood/jc_model.h"
#include "tumour/vimp_run.h"

namespace {

// A whole VIMP run (three likelihood searches with their posteriors, clone
// averaging and the final search) on 40 cells of four clones over 60 sites,
// with one call in twenty dropped or missing.
void BM_VimpRun(benchmark::State& state) {
  const int32_t cells = static_cast<int32_t>(state.range(0)), sites = 60;
  std::mt19937 gen(7);
  std::vector<std::string> seqs, names;
  for (int32_t i = 0; i < cells; ++i) {
    const int32_t clone = i % 4;
    std::string s;
    for (int32_t j = 0; j < sites; ++j) {
      // Sites 0-14 are shared by all, then 15 of each clone's own.
      char c = j < 15 || (j - 15) / 15 == clone ? 'T' : 'A';
      if (gen() % 20 == 0) c = gen() % 2 == 0 ? '?' : 'A';
      s += c;
    }
    seqs.push_back(std::move(s));
    names.push_back("cell" + std::to_string(i));
  }
  const auto jc = [](const zova::TStringList&) { return std::make_unique<zova::TJCModel>(0.0L, false, 1); };
  for (auto _ : state) {
    zova::TVimpRun run(seqs, names, 5.0, jc);
    benchmark::DoNotOptimize(run.Run());
  }
}
BENCHMARK(BM_VimpRun)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
