// Parsimony hot paths: the length of a large tree, an SPR search, the exact
// search on 12 and 14 taxa and 100 bootstrap replicates on all cores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <random>
#include <thread>

#include "parsimony/branch_bound.h"
#include "parsimony/mp_bootstrap.h"
#include "parsimony/mp_tree.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace {

using namespace zova;

std::vector<std::string> ReadFastaSeqs(const std::string& Name) {
  std::ifstream F(std::string(ZOVA_TEST_DATA_DIR) + "/parsimony/" + Name);
  std::vector<std::string> Seqs;
  std::string Line;
  while (std::getline(F, Line)) {
    if (Line.empty()) continue;
    if (Line[0] == '>')
      Seqs.emplace_back();
    else
      Seqs.back() += Line;
  }
  return Seqs;
}

void BM_TreeLength1000x10000(benchmark::State& State) {
  const int32_t n = 1000, m = 10000;
  std::mt19937 Rng(1);
  std::vector<std::string> Seqs(n, std::string(m, 'A'));
  for (auto& S : Seqs)
    for (auto& c : S) c = "ACGT"[Rng() % 4];
  TMPTree T(Seqs, 8);
  // A random tree: taxa joined in random order.
  TTreeData Tree(n, false, false, false);
  std::vector<int32_t> Free;
  for (int32_t i = 0; i < n; ++i) Free.push_back(i);
  for (int32_t k = 0; k < n - 1; ++k) {
    const size_t a = Rng() % Free.size();
    const int32_t x = Free[a];
    Free.erase(Free.begin() + static_cast<long>(a));
    const size_t b = Rng() % Free.size();
    const int32_t y = Free[b];
    Free.erase(Free.begin() + static_cast<long>(b));
    Tree.SetNode(k, x, y);
    Free.push_back(n + k);
  }
  T.LoadTopology(Tree);
  for (auto _ : State) benchmark::DoNotOptimize(T.CountTreeLength());
  State.counters["sites"] = T.NoOfInfoSites();
}
BENCHMARK(BM_TreeLength1000x10000)->Unit(benchmark::kMillisecond);

// 47 taxa x 3179 sites, ten random-addition starts: length 9713 in about
// 17 ms (SPR) here; measured once for comparison, PHYLIP dnapars 3.697 9713
// in 10.9 s and phangorn::pratchet 2.11.1 9713 in 21 to 30 s.
void BM_SPRSearchLaurasiatherian(benchmark::State& State) {
  const auto Seqs = ReadFastaSeqs("laurasiatherian.fasta");
  for (auto _ : State) {
    TMPTree T(Seqs, 8);
    T.SearchMethod = State.range(0) ? TSearchMethod::TBR : TSearchMethod::SPR;
    T.SetNoOfInitTrees(10);
    T.SearchMPTree();
    State.counters["length"] = T.GetTreeLength();
  }
}
BENCHMARK(BM_SPRSearchLaurasiatherian)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Random-addition searches from 20 seeds at each search level (ten starts
// each, SPR): the share reaching 9713 steps, the shortest length known
// (PHYLIP dnapars reaches it from each of 20 jumble seeds).
void BM_SeedShareLaurasiatherian(benchmark::State& State) {
  const auto Seqs = ReadFastaSeqs("laurasiatherian.fasta");
  for (auto _ : State) {
    int32_t Reached = 0, Shortest = INT32_MAX;
    for (uint64_t Seed = 1; Seed <= 20; ++Seed) {
      TMPTree T(Seqs, 8);
      T.RandomAddition = true;
      T.SearchLevel = static_cast<int32_t>(State.range(0));
      T.SetNoOfInitTrees(10);
      T.SetSeed(Seed);
      T.SearchMPTree();
      Shortest = std::min(Shortest, T.GetTreeLength());
      Reached += T.GetTreeLength() <= 9713;
    }
    State.counters["reached_of_20"] = Reached;
    State.counters["shortest"] = Shortest;
  }
}
BENCHMARK(BM_SeedShareLaurasiatherian)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

// The exact search on Laurasiatherian subsets with blocks of missing data
// (the fixtures of the tests): 12 taxa x 400 sites, 14 taxa x 300 sites.
// Measured once on one core for comparison: about 0.9 s and 4.4 s here;
// phangorn::bab 2.11.1 126 s and 675 s; PHYLIP dnapenny 3.697 unfinished
// after 900 s on 12 taxa, and on 14 taxa it stops at its default limit of
// 10 million trees after 96 s with a tree one step longer than the optimum.
void BM_BranchBound(benchmark::State& State) {
  const auto Seqs = ReadFastaSeqs(State.range(0) == 12 ? "bab_12taxa_missing.fasta" : "bab_14taxa_missing.fasta");
  TParsimTextMaps Maps(Seqs, false);
  for (auto _ : State) {
    TTreeList L;
    TBranchBoundSearch S(Maps.Rows(), &L);
    S.Search();
    State.counters["length"] = S.GetTreeLength();
    State.counters["trees"] = L.NoOfTrees();
    State.counters["visits"] = static_cast<double>(S.NoOfVisits);
  }
}
BENCHMARK(BM_BranchBound)->Arg(12)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Bootstrap100AllCores(benchmark::State& State) {
  const auto Seqs = ReadFastaSeqs("laurasiatherian.fasta");
  TParsimTextMaps Maps(Seqs, false);
  const int32_t Threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  for (auto _ : State) {
    TTreeList L;
    TPartitionList Boot(static_cast<int32_t>(Seqs.size()), 1000);
    TMPTreeBootstrap B(Maps.Rows(), TMPSearchOptions{}, TBootstrapOptions{100, Threads, 1});
    B.Run(L, Boot, nullptr);
  }
  State.counters["threads"] = Threads;
}
BENCHMARK(BM_Bootstrap100AllCores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
