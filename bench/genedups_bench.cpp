// Gene duplications over every rooting of a 2,000-gene tree, with and
// without a species tree. The peer is ete3's brute force (root on each
// branch, count the species-overlap events), timed by genedups_ete3.py.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "genedups/gene_dup_search.h"

namespace {

using namespace zova;

// A random rooted binary tree over N taxa (joins in random order).
std::unique_ptr<TTreeData> RandomTree(int32_t N, std::mt19937& Random) {
  auto T = std::make_unique<TTreeData>(N, false, false, false);
  std::vector<int32_t> Open(N);
  for (int32_t I = 0; I < N; ++I) Open[I] = I;
  for (int32_t Next = N; Open.size() > 1; ++Next) {
    std::swap(Open[Random() % Open.size()], Open.back());
    const int32_t A = Open.back();
    Open.pop_back();
    std::swap(Open[Random() % Open.size()], Open.back());
    const int32_t B = Open.back();
    Open.back() = Next;
    T->SetNode(Next - N, A, B);
  }
  return T;
}

void EveryRooting(benchmark::State& State) {
  const bool WithSpecies = State.range(0) != 0;
  std::mt19937 Random(5);
  const int32_t Genes = 2000, SpeciesCount = 40;
  auto Gene = RandomTree(Genes, Random);
  std::vector<std::string> GeneSpecies, Names;
  for (int32_t I = 0; I < Genes; ++I) GeneSpecies.push_back("sp" + std::to_string(Random() % SpeciesCount));
  for (int32_t I = 0; I < SpeciesCount; ++I) Names.push_back("sp" + std::to_string(I));
  auto SpeciesTree = RandomTree(SpeciesCount, Random);
  const TSpeciesTreeInput Species{SpeciesTree.get(), Names};
  const TGeneDupSearch Search(*Gene, GeneSpecies, WithSpecies ? &Species : nullptr);
  size_t Kept = 0;
  for (auto _ : State) {
    const auto Best = Search.BestRootings();
    Kept = Best.size();
    benchmark::DoNotOptimize(Best.data());
  }
  State.counters["rootings_kept"] = static_cast<double>(Kept);
}
BENCHMARK(EveryRooting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
