// Reading and writing Newick text of large trees: a random 20,000-taxon tree
// with lengths and supports, a 20,000-taxon caterpillar (the deepest nesting)
// and a file of 200 bootstrap-sized trees.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "trees/tree_list.h"

namespace {

using namespace zova;

// A random rooted tree over n taxa, joined in random order, with branch
// lengths and integer supports; Caterpillar joins taxa one after another.
std::unique_ptr<TTreeList> MakeTree(int32_t n, bool Caterpillar, uint32_t Seed) {
  std::mt19937 rng(Seed);
  std::uniform_real_distribution<double> blen(0.0001, 0.5);
  std::uniform_int_distribution<int> support(0, 100);
  auto list = std::make_unique<TTreeList>();
  auto tree = std::make_unique<TTreeData>(n, true, false, true);
  // Roots of the subtrees not yet joined: numbers below n are taxa, and n + s is the node made in
  // step s.
  std::vector<int32_t> pool;
  for (int32_t k = 0; k < n; ++k) {
    pool.push_back(k);
    list->SetOTUName(k, "Taxon_" + std::to_string(k));
  }
  // Each step takes two entries and puts one back, so n - 1 steps leave only the root, 2n - 2. For
  // n = 4 the steps make nodes 4, 5 and 6.
  for (int32_t s = 0; s < n - 1; ++s) {
    int32_t a, b;
    if (Caterpillar) {
      // The back of the pool is the node pushed by the previous step, so each later join adds one
      // taxon to it. For n = 4: (3,2) makes 4, (4,1) makes 5, (5,0) makes 6.
      a = pool.back();
      pool.pop_back();
      b = pool.back();
      pool.pop_back();
    } else {
      std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
      size_t i = pick(rng);
      a = pool[i];
      // The last entry fills the gap, so removal takes constant time; pool order does not matter
      // to a random pick.
      pool[i] = pool.back();
      pool.pop_back();
      // The pool is one shorter now, so the first distribution could return an index past its end.
      std::uniform_int_distribution<size_t> pick2(0, pool.size() - 1);
      i = pick2(rng);
      b = pool[i];
      pool[i] = pool.back();
      pool.pop_back();
    }
    tree->SetNode(s, a, b);
    pool.push_back(n + s);
  }
  // Covers every node but the root, 2n - 2. Supports go to inner nodes only: for n = 4, lengths to
  // 0 through 5 and supports to 4 and 5.
  for (int32_t k = 0; k < 2 * n - 2; ++k) {
    tree->SetBLen(k, blen(rng));
    if (k >= n) tree->SetStats(k, support(rng));
  }
  list->Add(std::move(tree));
  list->SetIsRooted(true);
  list->SetMaxStats(0);
  return list;
}

void BM_ReadNewick(benchmark::State& state, bool Caterpillar) {
  auto source = MakeTree(static_cast<int32_t>(state.range(0)), Caterpillar, 7);
  // Written before the loop, so only the parsing is timed.
  const std::string text = source->OutputNewickTree(0, true, true, 0);
  for (auto _ : state) {
    TTreeList list;
    benchmark::DoNotOptimize(list.ImportFromNewick(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_WriteNewick(benchmark::State& state, bool Caterpillar) {
  auto source = MakeTree(static_cast<int32_t>(state.range(0)), Caterpillar, 7);
  for (auto _ : state) benchmark::DoNotOptimize(source->OutputNewickTree(0, true, true, 0));
}

void BM_ReadBootstrapTrees(benchmark::State& state) {
  std::string text;
  // The seeds 0 to 199 give each tree its own joins, lengths and supports over the same 500 names.
  for (uint32_t t = 0; t < 200; ++t) text += MakeTree(500, false, t)->OutputNewickTree(0, true, true, 0) + "\n";
  for (auto _ : state) {
    TTreeList list;
    benchmark::DoNotOptimize(list.ImportFromNewick(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK_CAPTURE(BM_ReadNewick, random, false)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadNewick, caterpillar, true)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteNewick, random, false)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteNewick, caterpillar, true)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBootstrapTrees)->Unit(benchmark::kMillisecond);

}  // namespace
