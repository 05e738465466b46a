// Distance-tree hot paths: NJ and BioNJ of 2,000 and 5,000 taxa, the ME
// search from NJ on 1,000 taxa, and 100 NJ bootstrap replicates of 500 taxa x
// 2,000 sites on all cores.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "common/zova_thread.h"
#include "data/data_services.h"
#include "distance/trees/dist_bootstrap.h"
#include "distance/trees/me_search.h"
#include "distance/trees/tree_est_func.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace {

using namespace zova;

// Path lengths of a random tree plus noise: tree-like, with no ties.
PDistanceMatrix NoisyTreeMatrix(int32_t n, uint32_t Seed) {
  std::mt19937 rng(Seed);
  std::uniform_real_distribution<double> len(0.01, 0.2), noise(0, 0.02);
  // Random binary tree by joining random pairs; depth of each node from the root.
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  std::vector<double> blen(static_cast<size_t>(2 * n - 1), 0.0);
  std::vector<int32_t> pool(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) pool[i] = i;
  // Each join takes two roots out of the pool and puts node n + k in, so a parent has a higher
  // number than its children. For n = 4 the joins make nodes 4, 5 and 6; the last, 2n - 2, is the
  // root and keeps parent -1.
  for (int32_t k = 0; k < n - 1; ++k) {
    for (int r = 0; r < 2; ++r) {
      // The range is rebuilt for each draw because the erase shrinks the pool; the second draw
      // cannot return the node just taken.
      std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
      const size_t a = pick(rng);
      parent[pool[a]] = n + k;
      blen[pool[a]] = len(rng);
      pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(a));
    }
    pool.push_back(n + k);
  }
  std::vector<std::vector<int32_t>> up(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    for (int32_t x = i; x >= 0; x = parent[x]) up[i].push_back(x);
  std::vector<double> depth(static_cast<size_t>(2 * n - 1), 0.0);
  // Parents have higher numbers, so counting down from 2n - 3 finds the parent's depth ready; the
  // root stays at 0.
  for (int32_t x = 2 * n - 3; x >= 0; --x) depth[x] = depth[parent[x]] + blen[x];
  std::vector<int32_t> mark(static_cast<size_t>(2 * n - 1), -1);
  PDistanceMatrix D(n, true);
  for (int32_t i = 0; i < n; ++i) {
    // Stamping the path with i makes the stamps of earlier taxa stale, so mark needs no clearing.
    // The climb from j ends at the root at the latest, since the root is on every path.
    for (int32_t x : up[i]) mark[x] = i;
    for (int32_t j = 0; j < i; ++j) {
      int32_t lca = j;
      while (mark[lca] != i) lca = parent[lca];
      // Depths of 0.30 and 0.25 with the common ancestor at 0.10 give 0.35, plus up to 0.02 of
      // noise. One draw serves both halves, which keeps D symmetric.
      D[i][j] = D[j][i] = depth[i] + depth[j] - 2 * depth[lca] + noise(rng);
    }
  }
  return D;
}

void BM_Join(benchmark::State& State, bool BioNJ) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  PDistanceMatrix D = NoisyTreeMatrix(n, 1);
  TTreeData tree(n, true, false, false);
  for (auto _ : State) {
    if (BioNJ)
      MakeBioNJTree(tree, D, false);
    else
      MakeNJTree(tree, D, false);
    benchmark::DoNotOptimize(tree.GetBLen(0));
  }
}
void BM_NJ(benchmark::State& State) { BM_Join(State, false); }
void BM_BioNJ(benchmark::State& State) { BM_Join(State, true); }
BENCHMARK(BM_NJ)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BioNJ)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MEFromNJ(benchmark::State& State) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  PDistanceMatrix D = NoisyTreeMatrix(n, 2);
  for (auto _ : State) {
    // A new list and tree in each iteration keep a search from starting on the result of the one
    // before.
    TTreeList list;
    list.Add(std::make_unique<TTreeData>(n, true, false, false));
    TMETreeComputer computer(&list, &D);
    computer.MakeTree();
    benchmark::DoNotOptimize(list.Items(0)->Value);
  }
}
BENCHMARK(BM_MEFromNJ)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// p-distances of a random alignment under site weights.
class TBenchAlignment : public IReplicateDistances {
 public:
  TBenchAlignment(int32_t Taxa, int32_t Sites) : FTaxa(Taxa), FSites(Sites), FSeq(static_cast<size_t>(Taxa) * Sites) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> base(0, 3);
    std::uniform_real_distribution<double> u(0, 1);
    // Each taxon copies a random earlier one and mutates 5 % of the sites.
    for (int32_t s = 0; s < Sites; ++s) FSeq[s] = static_cast<char>(base(rng));
    // The source is an earlier taxon, so its row is already filled. The new base is drawn from all
    // four, so a quarter of the draws change nothing and about 3.75 % of the sites end up
    // different.
    for (int32_t t = 1; t < Taxa; ++t) {
      std::uniform_int_distribution<int32_t> from(0, t - 1);
      const int32_t f = from(rng);
      for (int32_t s = 0; s < Sites; ++s)
        FSeq[static_cast<size_t>(t) * Sites + s] =
            u(rng) < 0.05 ? static_cast<char>(base(rng)) : FSeq[static_cast<size_t>(f) * Sites + s];
    }
  }
  int32_t NoOfSites() const override { return FSites; }
  // Fills only the lower triangle, so a caller that needs the full matrix mirrors it. Weights must
  // hold an entry for every site. The callback is never called, which is why an empty one will do.
  bool Compute(const std::vector<int32_t>& Weights, PDistanceMatrix& D, const std::function<bool()>&) override {
    for (int32_t i = 1; i < FTaxa; ++i) {
      const char* a = &FSeq[static_cast<size_t>(i) * FSites];
      for (int32_t j = 0; j < i; ++j) {
        const char* b = &FSeq[static_cast<size_t>(j) * FSites];
        int32_t diff = 0;
        for (int32_t s = 0; s < FSites; ++s) diff += (a[s] != b[s]) * Weights[s];
        // Dividing by the site count gives a proportion as long as the weights sum to FSites, as
        // with all ones: 100 differing sites of 2,000 give 0.05.
        D[i][j] = static_cast<double>(diff) / FSites;
      }
    }
    return true;
  }
  std::unique_ptr<IReplicateDistances> Clone() const override { return std::make_unique<TBenchAlignment>(*this); }

 private:
  int32_t FTaxa, FSites;
  std::vector<char> FSeq;
};

class TSilentProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
};

void BM_NJBootstrap(benchmark::State& State) {
  const int32_t n = 500, sites = 2000;
  TBenchAlignment data(n, sites);
  for (auto _ : State) {
    std::vector<int32_t> ones(sites, 1);
    PDistanceMatrix D(n, true);
    data.Compute(ones, D, {});
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
    TTreeData tree(n, true, false, false);
    TPartitionList partitions(n, 0);
    TSilentProgress progress;
    TBootstrapNJThread thread(&tree, &D);
    thread.SetNoOfThreads(GetNoOfProcessors());
    thread.NoOfReps = 100;
    thread.PartitionList = &partitions;
    thread.Seed = 1;
    thread.SetReplicateDistances(&data);
    thread.SetProgressDlg(&progress);
    thread.Start();
    // The thread was given pointers to locals of this iteration, so it has to finish before they
    // go out of scope.
    thread.WaitFor();
    State.counters["threads"] = thread.NoOfThreads();
  }
}
// Wall time is measured because the replicates run on other threads, whose work the CPU time of
// the calling thread would leave out.
BENCHMARK(BM_NJBootstrap)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
