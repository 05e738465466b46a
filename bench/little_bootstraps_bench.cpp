// Little bootstraps on large alignments: compression of 500 sequences x
// 200,000 sites (60,000 distinct columns, the rest repeats) into patterns
// and weights, which must stay under a second; one subsample of 30 % of the
// sites with its upsampled weights, and the distinct weighted columns a
// replicate of it searches on; and the whole inference (5 subsamples of
// 10 replicates at 30 %) beside the standard bootstrap of 50 replicates, one
// thread each, on 24 taxa x 6,000 sites simulated under Jukes-Cantor. The
// mean branch lengths of a 100-taxon result tree over 1,000 replicate trees
// (20 subsamples of 50, the largest run), which every kept result repeats.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "bench_xorshift.h"
#include "common/string_list.h"
#include "common/zova_thread.h"
#include "data/data_services.h"
#include "mlanalysis/lbs_branch_lengths.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/subsample_upsample.h"
#include "quiet_progress.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

namespace {

using namespace zova;

constexpr int32_t NoOfSeqs = 500;
constexpr int32_t NoOfSites = 200000;
constexpr int32_t NoOfPatterns = 60000;

const TStringList& Alignment() {
  static const TStringList Seqs = [] {
    bench::TXorShift next{0x9E3779B97F4A7C15ull};
    const char Bases[4] = {'A', 'C', 'G', 'T'};
    std::vector<std::string> Patterns(NoOfPatterns, std::string(NoOfSeqs, 'A'));
    for (std::string& p : Patterns)
      for (char& c : p) c = Bases[next() & 3];
    std::vector<std::string> Rows(NoOfSeqs, std::string(NoOfSites, ' '));
    for (int32_t c = 0; c < NoOfSites; ++c) {
      const std::string& p = Patterns[static_cast<size_t>(next() % NoOfPatterns)];
      for (int32_t i = 0; i < NoOfSeqs; ++i) Rows[static_cast<size_t>(i)][static_cast<size_t>(c)] = p[static_cast<size_t>(i)];
    }
    return TStringList(Rows);
  }();
  return Seqs;
}

void BM_CompressPatterns(benchmark::State& State) {
  const TStringList& Seqs = Alignment();
  std::mt19937 Random(1);
  for (auto _ : State) {
    TSubsampleUpSample Engine(1, Random);
    PArrayOfInt Table;
    auto Compressed = Engine.CompressDataAndUpdateBootTable(Seqs, Table);
    benchmark::DoNotOptimize(Compressed->Count());
  }
}
BENCHMARK(BM_CompressPatterns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SubsampleAndUpsample(benchmark::State& State) {
  const TStringList& Seqs = Alignment();
  std::mt19937 Random(1);
  for (auto _ : State) {
    TBootstrapSubsampleUpsample Engine(1, Random);
    Engine.BruteForceSubsample(Seqs, 0.3, NoOfPatterns);
    Engine.BootstrapUpsample(NoOfSites);
    benchmark::DoNotOptimize(Engine.BootTable().data());
  }
}
BENCHMARK(BM_SubsampleAndUpsample)->Unit(benchmark::kMillisecond)->Iterations(3);

// What every replicate does before its search: the distinct weighted
// columns of a 30 % subsample of the 500 x 200,000 alignment.
void BM_ReplicateWeightedPatterns(benchmark::State& State) {
  const TStringList& Seqs = Alignment();
  std::mt19937 Random(1);
  TBootstrapSubsampleUpsample Engine(1, Random);
  Engine.BruteForceSubsample(Seqs, 0.3, NoOfPatterns);
  Engine.BootstrapUpsample(NoOfSites);
  PArrayOfInt Weights;
  for (auto _ : State) {
    auto Columns = Engine.WeightedPatterns(Engine.BootTable(), Weights);
    benchmark::DoNotOptimize(Columns->Count());
  }
  State.counters["columns"] = static_cast<double>(Weights.size() - 1);
}
BENCHMARK(BM_ReplicateWeightedPatterns)->Unit(benchmark::kMillisecond);

// Jukes-Cantor sequences along a random tree (each new taxon branches off a
// random earlier one), branch lengths 0.02 to 0.12.
TStringList SimulatedAlignment(int32_t Taxa, int32_t Sites) {
  bench::TXorShift next{0x5EED5EEDull};
  const char Bases[4] = {'A', 'C', 'G', 'T'};
  std::vector<std::string> Seqs(1, std::string(static_cast<size_t>(Sites), 'A'));
  for (char& c : Seqs[0]) c = Bases[next() & 3];
  while (static_cast<int32_t>(Seqs.size()) < Taxa) {
    std::string s = Seqs[static_cast<size_t>(next() % Seqs.size())];
    const double t = 0.02 + static_cast<double>(next() % 1000) / 10000.0;
    const double Change = 0.75 * (1 - std::exp(-4.0 / 3.0 * t));
    for (char& c : s)
      if (static_cast<double>(next() % 100000) / 100000.0 < Change) c = Bases[next() & 3];
    Seqs.push_back(std::move(s));
  }
  return TStringList(Seqs);
}

struct TInferenceRun {
  TStringList Seqs = SimulatedAlignment(24, 6000);
  TAnalysisInfo Info;
  TQuietProgress Progress{&Info};
  TInferenceRun() {
    Info.InitialUsrOperation = dtdoLbsInference;
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdJukesCantor);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttInferTree);
    Info.MyTreePack->RandSeed = 1;
    Info.MySeqStrings = &Seqs;
    for (int32_t i = 0; i < Seqs.Count(); ++i) Info.MyOtuNames.Add("t" + std::to_string(i));
    Info.NoOfSeqs = Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    Info.MyBootPartitionList = std::make_unique<TPartitionList>(Info.NoOfSeqs, 0, false, false);
    Info.IsSubsampling = true;
    Info.PercentSitesPerSubSample = 30;
    Info.NumRepsPerSubSample = 10;
    Info.MaxNumBootstrapSubSamples = 5;
  }
  ~TInferenceRun() { Info.MySeqStrings = nullptr; }
};

// A random binary tree of n taxa with random lengths: pairs of the pool
// join until one node is left (children carry lower numbers).
std::unique_ptr<TTreeData> RandomTree(int32_t n, bench::TXorShift& next) {
  auto T = std::make_unique<TTreeData>(n, true, false, false);
  std::vector<int32_t> Pool;
  for (int32_t i = 0; i < n; ++i) Pool.push_back(i);
  for (int32_t k = 0; k < n - 1; ++k) {
    const size_t a = next() % Pool.size();
    const int32_t A = Pool[a];
    Pool[a] = Pool.back();
    Pool.pop_back();
    const size_t b = next() % Pool.size();
    T->SetNode(k, A, Pool[b]);
    Pool[b] = n + k;
  }
  for (int32_t v = 0; v < T->NumBranches(); ++v) T->SetBLen(v, static_cast<double>(next() % 1000) / 10000.0);
  return T;
}

void BM_LbsMeanEdgeLengths(benchmark::State& State) {
  bench::TXorShift next{0x51ull};
  std::vector<std::unique_ptr<TTreeData>> Owned;
  std::vector<const TTreeData*> Reps;
  for (int32_t r = 0; r < 1000; ++r) {
    Owned.push_back(RandomTree(100, next));
    Reps.push_back(Owned.back().get());
  }
  auto Result = RandomTree(100, next);
  for (auto _ : State) benchmark::DoNotOptimize(LbsSetMeanEdgeLengths(*Result, Reps).SumOfMeans);
}
BENCHMARK(BM_LbsMeanEdgeLengths)->Unit(benchmark::kMillisecond);

void BM_LittleBootstrapInference(benchmark::State& State) {
  for (auto _ : State) {
    TInferenceRun R;
    TLittleBootstrapMLThread T(&R.Info);
    T.FreeOnTerminate = false;
    T.SetProgressDlg(&R.Progress);
    T.Replicates.PartitionList = R.Info.MyBootPartitionList.get();
    T.Start();
    T.WaitFor();
    if (!T.IsSuccess) State.SkipWithError("little bootstraps failed");
  }
}
BENCHMARK(BM_LittleBootstrapInference)->Unit(benchmark::kSecond)->Iterations(1);

void BM_StandardBootstrapInference(benchmark::State& State) {
  for (auto _ : State) {
    TInferenceRun R;
    R.Info.IsSubsampling = false;
    TBootstrapMLThread T(nullptr);
    T.FreeOnTerminate = false;
    T.SetProgressDlg(&R.Progress);
    T.Replicates.NoOfBootReps = 50;
    T.Replicates.PartitionList = R.Info.MyBootPartitionList.get();
    T.Seed = 1;
    T.Start();
    T.WaitFor();
    if (!T.IsSuccess) State.SkipWithError("standard bootstrap failed");
  }
}
BENCHMARK(BM_StandardBootstrapInference)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
