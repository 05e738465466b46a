// Start trees of the likelihood analyses on 47 taxa x 3179 sites: the
// parallel random-addition parsimony searches (1 search against 10 running
// side by side), the default start tree (NJ or parsimony by log likelihood)
// (likelihood work on 1 or 4 threads) and five distinct parsimony start trees
// with their log likelihoods.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "../tests/likelihood/tree_fixtures.h"
#include "common/string_list.h"
#include "likelihood/tn93_model.h"
#include "mlanalysis/ml_initial_trees.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace {

using namespace zova;

std::vector<std::string> Laurasiatherian() { return test::ReadFasta("laurasiatherian.fasta").Seqs.ToVector(); }

std::unique_ptr<TMLTreeAnalyzer> Analyzer(const std::vector<std::string>& Rows) {
  auto Seqs = std::make_unique<TStringList>(Rows);
  auto Model = std::make_unique<TTN93Model>(0.0L, false, 1);
  Model->SetParamsFromSeqs(*Seqs);
  return std::make_unique<TMLTreeAnalyzer>(std::move(Seqs), nullptr, std::move(Model));
}

void BM_InitMPSearches(benchmark::State& State) {
  const auto Seqs = Laurasiatherian();
  const int32_t Searches = static_cast<int32_t>(State.range(0));
  std::mt19937 Rng(7777);
  const TAdditionOrders Orders = DrawAdditionOrders(Rng, static_cast<int32_t>(Seqs.size()), Searches);
  for (auto _ : State) {
    TPartitionList List(static_cast<int32_t>(Seqs.size()), Searches, false, false);
    TInitMPTreeSearchThread Coordinator(List, Seqs, 8, Searches);
    Coordinator.AdditionOrders = Orders;
    Coordinator.Start();
    Coordinator.WaitFor();
    benchmark::DoNotOptimize(List.NoOfTrees());
  }
}
BENCHMARK(BM_InitMPSearches)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: threads of the likelihood comparison.
void BM_DefaultStartTree(benchmark::State& State) {
  const auto Seqs = Laurasiatherian();
  for (auto _ : State) {
    auto A = Analyzer(Seqs);
    A->SetNoOfThreadsToUse(static_cast<int32_t>(State.range(0)));
    A->MakeInitialTree(4);
    benchmark::DoNotOptimize(A->InitTree.get());
  }
}
BENCHMARK(BM_DefaultStartTree)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FiveParsimonyStartTrees(benchmark::State& State) {
  const auto Seqs = Laurasiatherian();
  for (auto _ : State) {
    auto A = Analyzer(Seqs);
    A->SetNoOfThreadsToUse(4);
    TTreeList Trees;
    TStringList Log;
    A->MakeParsimonyTrees(5, Trees, Log);
    benchmark::DoNotOptimize(Trees.NoOfTrees());
  }
}
BENCHMARK(BM_FiveParsimonyStartTrees)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
