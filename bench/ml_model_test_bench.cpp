// Model selection: the 24 nucleotide candidates (G4) fitted on the fixed
// Laurasiatherian tree (47 taxa x 3,179 sites) by the worker pool, on every
// processor the process may use (argument 0) and on one (argument 1).
// For comparison, IQ-TREE 2 on the same input and thread count:
//   iqtree2 -s laurasiatherian.fasta -te laurasiatherian.nwk -m TESTONLY -T <n>
//
// And the whole comparison with ModelFinder (iqtree2 -m TESTONLY on the
// candidates both programs offer, tests/fixtures/mlanalysis/model_selection):
// every candidate of our full lists fitted on the fixed Laurasiatherian tree
// (24) and the fixed chloroplast tree (64) on every processor. The candidates
// in common are compared: their log likelihoods with IQ-TREE's fits of the
// fit table (4 decimals; Dayhoff, JTT and mtREV24 are other versions of those
// tables in IQ-TREE and are left out), and the BIC choice among them with
// ModelFinder's. Counters: the candidates compared, the lowest and highest
// difference ours - IQ-TREE, and 1 when both choose the same; the label names
// both choices.

#include <benchmark/benchmark.h>

#include "common/zova_thread.h"
#include "likelihood/hky_model.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_finder_fixtures.h"
#include "mlanalysis/model_fit_record.h"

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

void BM_ModelSelectionAgainstModelFinder(benchmark::State& State) {
  const bool Protein = State.range(0) == 1;
  const std::string Dataset = Protein ? "chloroplast" : "laurasiatherian";
  const test::TAlignment Data = test::ReadFasta(Dataset + ".fasta");
  const std::unique_ptr<TTreeData> Tree = test::ReadTree(Dataset + ".nwk", Data.Names);
  const auto Finder = test::ReadModelFinder(Dataset + "_testonly.txt");
  const int32_t Threads = GetNoOfProcessors();
  double MinDiff = 1e300, MaxDiff = -1e300;
  int32_t Compared = 0;
  bool Agree = false;
  for (auto _ : State) {
    TMLTreeAnalyzer A(std::make_unique<TStringList>(Data.Seqs), Tree->Clone(),
                      std::make_unique<THKYModel>(0.0L, false, 4));
    A.FNoOfRates = 4;
    if (Protein)
      A.TestProteinModels(Threads);
    else
      A.TestDNAModels(Threads);
    State.PauseTiming();
    std::vector<const TModelInfo*> Common;
    std::vector<std::string> CommonNames;
    for (int32_t i = 0; i < A.ModelInfoList->Count(); ++i) {
      const TModelInfo& r = *(*A.ModelInfoList)[i];
      const std::string Name = test::IqTreeName(r.ModelName, true);
      const bool OtherTable = Name.starts_with("Dayhoff") || Name.starts_with("JTT") || Name.starts_with("mtREV");
      if (OtherTable || !Finder.count(Name)) continue;
      const double Diff = r.LnL - mltest::IqTreeLnL(Dataset, test::IqTreeName(r.ModelName, false));
      MinDiff = std::min(MinDiff, Diff);
      MaxDiff = std::max(MaxDiff, Diff);
      Common.push_back(&r);
      CommonNames.push_back(Name);
    }
    Compared = static_cast<int32_t>(Common.size());
    const std::string Ours =
        Common.empty() ? ""
                       : test::IqTreeName(Common[RankModels(Common, TModelCriterion::BIC).front()]->ModelName, true);
    const std::string Theirs = test::ModelFinderChoice(Finder, CommonNames);
    Agree = Ours == Theirs;
    State.SetLabel("ours " + Ours + ", ModelFinder " + Theirs);
    State.ResumeTiming();
  }
  State.counters["compared"] = Compared;
  State.counters["min_diff"] = MinDiff;
  State.counters["max_diff"] = MaxDiff;
  State.counters["agree"] = Agree ? 1 : 0;
  State.counters["threads"] = Threads;
}

}  // namespace

BENCHMARK(BM_ModelSelectionAgainstModelFinder)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK(BM_NucleotideModelTestLaurasiatherian)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
