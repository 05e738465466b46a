// Split table, consensus and Robinson-Foulds distances on bootstrap-like
// tree sets: 1,000 trees of 500 taxa made by random nearest-neighbour
// interchanges of one random tree, and a pair of trees of 20,000 taxa.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "trees/splits.h"
#include "trees/tree_compare.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

// A random tree with the root last: taxa joined pairwise in random order.
std::unique_ptr<TTreeData> RandomTree(int32_t n, std::mt19937& Rng) {
  auto t = std::make_unique<TTreeData>(n, false, false, true);
  // Nodes still without a parent; both picks below are made from it.
  std::vector<int32_t> Active(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) Active[static_cast<size_t>(i)] = i;
  for (int32_t k = 0; k < n - 1; ++k) {
    std::uniform_int_distribution<size_t> Pick(0, Active.size() - 1);
    const size_t a = Pick(Rng);
    // Moving the pick to the back lets it be popped in constant time, and leaves b to be drawn
    // from the others, so a node is never joined with itself.
    std::swap(Active[a], Active.back());
    const int32_t x = Active.back();
    Active.pop_back();
    std::uniform_int_distribution<size_t> Pick2(0, Active.size() - 1);
    const size_t b = Pick2(Rng);
    t->SetNode(k, x, Active[b]);
    // The new node takes the place of its second child, so the list shrinks by one per step. The
    // last step, k = n - 2, makes the root 2n - 2.
    Active[b] = n + k;
  }
  return t;
}

// Moves of random nearest-neighbour interchanges below the root.
void Perturb(TTreeData& t, int32_t Moves, std::mt19937& Rng) {
  const int32_t n = t.NoOfOTUs();
  TNodeData* Nodes = t.NodeArray();
  // Kept up to date through the moves, so finding a parent needs no search. The root is nobody's
  // child and keeps -1.
  std::vector<int32_t> Parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t i = 0; i < n - 1; ++i)
    Parent[static_cast<size_t>(Nodes[i].des1)] = Parent[static_cast<size_t>(Nodes[i].des2)] = n + i;
  // Inner nodes without the root, which has no parent to exchange with: 500 to 997 for 500 taxa,
  // the root being 998.
  std::uniform_int_distribution<int32_t> Pick(n, 2 * n - 3);
  for (int32_t m = 0; m < Moves; ++m) {
    const int32_t v = Pick(Rng);
    const int32_t p = Parent[static_cast<size_t>(v)];
    TNodeData& P = Nodes[p - n];
    TNodeData& V = Nodes[v - n];
    // Both are references into the node array, so the swap below changes the tree itself.
    int32_t& Sibling = P.des1 == v ? P.des2 : P.des1;
    int32_t& Child = (Rng() & 1) ? V.des1 : V.des2;
    // With p = (v, A) and v = (B, C), choosing B gives p = (v, B) and v = (A, C). A may have a
    // higher number than v, so after this children no longer always come before their parents in
    // number order.
    std::swap(Sibling, Child);
    // The references name slots, not nodes: after the swap Sibling holds the node that came up to
    // p, and Child the one that went down to v.
    Parent[static_cast<size_t>(Sibling)] = p;
    Parent[static_cast<size_t>(Child)] = v;
  }
}

struct TTreeSet {
  std::vector<std::unique_ptr<TTreeData>> Trees;
  // Every tree starts again from Base rather than from the tree before it, so none is more than
  // Moves interchanges away from it. The generator runs on between trees, giving each its own
  // moves, and the fixed seed repeats the set from run to run.
  TTreeSet(int32_t Count, int32_t n, int32_t Moves) {
    std::mt19937 Rng(12345);
    auto Base = RandomTree(n, Rng);
    for (int32_t i = 0; i < Count; ++i) {
      auto t = std::make_unique<TTreeData>(n, false, false, true);
      t->Assign(*Base);
      Perturb(*t, Moves, Rng);
      Trees.push_back(std::move(t));
    }
  }
};

// Built on the first call and then shared by the benchmarks that use it, before their timed loops
// begin. They must leave the trees unchanged, or later results would depend on the order of the
// runs.
const TTreeSet& Bootstrap() {
  static const TTreeSet Set(1000, 500, 40);
  return Set;
}

void BM_SplitTableAdd1000Trees500Taxa(benchmark::State& State) {
  const auto& Set = Bootstrap();
  for (auto _ : State) {
    // Made inside the loop so that every iteration adds to an empty table; setting it up and
    // freeing it are timed too.
    TPartitionList Table(500, 1000);
    for (const auto& t : Set.Trees) Table.Add(t->NodeArray(), 0.0);
    benchmark::DoNotOptimize(Table.NoOfPartitions());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Set.Trees.size()));
}
BENCHMARK(BM_SplitTableAdd1000Trees500Taxa)->Unit(benchmark::kMillisecond);

void BM_Consensus1000Trees500Taxa(benchmark::State& State) {
  const auto& Set = Bootstrap();
  TPartitionList Table(500, 0);
  // The table is filled once, outside the timing, which leaves only GetConsensus in the loop.
  for (const auto& t : Set.Trees) Table.Add(t->NodeArray(), 0.0);
  TTreeData Cons(500, true, false, true);
  for (auto _ : State) {
    Table.GetConsensus(Cons);
    benchmark::DoNotOptimize(Cons.NodeArray());
  }
  State.counters["splits"] = Table.NoOfPartitions();
}
BENCHMARK(BM_Consensus1000Trees500Taxa)->Unit(benchmark::kMillisecond);

void BM_CompareSupport500Taxa(benchmark::State& State) {
  const auto& Set = Bootstrap();
  TPartitionList Table(500, 0);
  for (const auto& t : Set.Trees) Table.Add(t->NodeArray(), 0.0);
  // 500 taxa give 499 inner nodes, 498 without the root; the size is written out and has to follow
  // the taxon count.
  std::vector<double> Support(498);
  size_t i = 0;
  for (auto _ : State) {
    // Goes round the whole set, so the result is an average over the trees and not the cost of
    // one.
    benchmark::DoNotOptimize(Table.Compare(Set.Trees[i++ % Set.Trees.size()]->NodeArray(), Support.data()));
  }
}
BENCHMARK(BM_CompareSupport500Taxa);

void BM_RFDistance500Taxa(benchmark::State& State) {
  const auto& Set = Bootstrap();
  TRobinsonFouldsMetric Rf;
  size_t i = 0;
  for (auto _ : State) {
    const size_t a = i++ % Set.Trees.size();
    // Tree a is paired with 7a + 1 modulo 1,000: 0 with 1, 150 with 51. The two are never the same
    // tree, since 6a + 1 is odd and cannot be a multiple of 1,000.
    benchmark::DoNotOptimize(Rf.Compute_RF_Distance(*Set.Trees[a], *Set.Trees[(a * 7 + 1) % Set.Trees.size()]));
  }
}
BENCHMARK(BM_RFDistance500Taxa);

void BM_RFDistance20000Taxa(benchmark::State& State) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the large trees are then built only once.
  static const TTreeSet Set(2, 20000, 2000);
  TRobinsonFouldsMetric Rf;
  for (auto _ : State) benchmark::DoNotOptimize(Rf.Compute_RF_Distance(*Set.Trees[0], *Set.Trees[1]));
}
BENCHMARK(BM_RFDistance20000Taxa)->Unit(benchmark::kMicrosecond);

void BM_SplitTableAdd20Trees20000Taxa(benchmark::State& State) {
  static const TTreeSet Set(20, 20000, 2000);
  for (auto _ : State) {
    TPartitionList Table(20000, 20);
    for (const auto& t : Set.Trees) Table.Add(t->NodeArray(), 0.0);
    benchmark::DoNotOptimize(Table.NoOfPartitions());
  }
}
BENCHMARK(BM_SplitTableAdd20Trees20000Taxa)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The hard case for the consensus: unrelated random trees, so almost every
// split is distinct and rare.
void BM_ConsensusRandomTrees(benchmark::State& State) {
  std::mt19937 Rng(777);
  TPartitionList Table(500, 0);
  // The temporary tree lives until the end of this statement, so the pointer from NodeArray is
  // valid only during Add.
  for (int i = 0; i < 1000; ++i) Table.Add(RandomTree(500, Rng)->NodeArray(), 0.0);
  TTreeData Cons(500, true, false, true);
  for (auto _ : State) {
    Table.GetConsensus(Cons);
    benchmark::DoNotOptimize(Cons.NodeArray());
  }
  State.counters["splits"] = Table.NoOfPartitions();
}
BENCHMARK(BM_ConsensusRandomTrees)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zova
