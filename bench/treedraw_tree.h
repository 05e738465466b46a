#pragma once
// Trees for the tree-drawing benchmarks: a random rooted tree over n taxa
// (joined in random order, random lengths) or a caterpillar, as tree data
// with one name per taxon.

#include <memory>
#include <string>
#include <vector>

#include "bench_xorshift.h"
#include "trees/tree_data.h"

namespace zova::bench {

struct TBenchTree {
  std::unique_ptr<TTreeData> Tree;
  std::vector<std::string> Names;
};

inline TBenchTree MakeDrawingTree(int32_t n, bool Caterpillar) {
  TXorShift rng{0x9E3779B97F4A7C15ull};
  TBenchTree t;
  t.Tree = std::make_unique<TTreeData>(n, true, false, false);
  std::vector<int32_t> pool;
  for (int32_t k = 0; k < n; ++k) {
    pool.push_back(k);
    t.Names.push_back("Taxon_" + std::to_string(k));
  }
  for (int32_t s = 0; s < n - 1; ++s) {
    int32_t a;
    int32_t b;
    auto take = [&]() {
      const size_t i = Caterpillar ? pool.size() - 1 : static_cast<size_t>(rng() % pool.size());
      const int32_t v = pool[i];
      pool[i] = pool.back();
      pool.pop_back();
      return v;
    };
    a = take();
    b = take();
    t.Tree->SetNode(s, a, b);
    pool.push_back(n + s);
  }
  for (int32_t j = 0; j < t.Tree->NumBranches(); ++j)
    t.Tree->SetBLen(j, 0.001 + static_cast<double>(rng() % 100000) / 200000.0);
  return t;
}

}  // namespace zova::bench
