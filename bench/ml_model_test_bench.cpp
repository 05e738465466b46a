// Model selection: the 24 nucleotide candidates (G4) fitted on the fixed
// Laurasiatherian tree (47 taxa x 3,179 sites) by the worker pool, on every
// processor the process may use (argument 0) and on one (argument 1).
// For comparison, IQ-TREE 2 on the same input and thread count:
//   iqtree2 -s laurasiatherian.fasta -te laurasiatherian.nwk -m TESTONLY -T <n>

#include <benchmark/benchmark.h>

#include "common/zova_thread.h"
#include "likelihood/hky_model.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace {

using namespace zova;

void BM_NucleotideModelTestLaurasiatherian(benchmark::State& State) {
  const test::TAlignment Data = test::ReadFasta("laurasiatherian.fasta");
  const std::unique_ptr<TTreeData> Tree = test::ReadTree("laurasiatherian.nwk", Data.Names);
  const int32_t Threads = State.range(0) == 0 ? GetNoOfProcessors() : static_cast<int32_t>(State.range(0));
  for (auto _ : State) {
    TMLTreeAnalyzer A(std::make_unique<TStringList>(Data.Seqs), Tree->Clone(),
                      std::make_unique<THKYModel>(0.0L, false, 4));
    A.FNoOfRates = 4;
    A.TestDNAModels(Threads);
    benchmark::DoNotOptimize(A.ModelInfoList->Count());
  }
  State.counters["threads"] = Threads;
}

}  // namespace

BENCHMARK(BM_NucleotideModelTestLaurasiatherian)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
