// The likelihood tree's hot paths: the full recomputation of the lower
// conditional likelihoods, and the fixed-topology fit (branch lengths and
// HKY+G4 or GTR+G4 parameters) on Laurasiatherian (47 x 3,179) and on a
// generated alignment of 200 taxa x 10,000 sites, on one thread and on every
// processor the process may use (argument 0).
// ZOVA_BENCH_DUMP=<folder> writes the generated alignment and its tree
// (gen200.fasta, gen200.nwk) for running other programs on the same input.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "common/zova_thread.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"

namespace {

using namespace zova;

struct TInput {
  test::TAlignment Data;
  std::unique_ptr<TTreeData> Tree;
};

const TInput& Laurasiatherian() {
  static const TInput In = [] {
    TInput i;
    i.Data = test::ReadFasta("laurasiatherian.fasta");
    i.Tree = test::ReadTree("laurasiatherian.nwk", i.Data.Names);
    return i;
  }();
  return In;
}

// Sequences evolved along a random tree under HKY+G4 (kappa 4, shape 0.5).
const TInput& Generated() {
  static const TInput In = [] {
    const int32_t n = 200, L = 10000;
    std::mt19937_64 Rng(20240611);
    TInput i;
    i.Tree = std::make_unique<TTreeData>(n, true, false, false);
    std::vector<int32_t> Active(n);
    for (int32_t k = 0; k < n; ++k) Active[static_cast<size_t>(k)] = k;
    std::uniform_real_distribution<double> Len(0.005, 0.08), U(0.0, 1.0);
    for (int32_t k = 0; k < n - 1; ++k) {
      const size_t a = Rng() % Active.size();
      const int32_t x = Active[a];
      Active.erase(Active.begin() + static_cast<std::ptrdiff_t>(a));
      const size_t b = Rng() % Active.size();
      const int32_t y = Active[b];
      Active[b] = n + k;
      i.Tree->SetNode(k, x, y);
      i.Tree->SetBLen(x, Len(Rng));
      i.Tree->SetBLen(y, Len(Rng));
    }
    THKYModel M(0.5, false, 4);
    M.SetFreqs(0.3, 0.3, 0.2, 0.2);
    M.SetParams(4.0);
    M.SetGamma(0.5);
    std::vector<std::vector<int8_t>> State(static_cast<size_t>(2 * n - 1), std::vector<int8_t>(L));
    std::vector<int8_t> Cat(L);
    for (int32_t s = 0; s < L; ++s) Cat[static_cast<size_t>(s)] = static_cast<int8_t>(Rng() % 4);
    auto Draw = [&](const double* p) {
      double u = U(Rng), c = 0;
      for (int k = 0; k < 3; ++k)
        if (u < (c += p[k])) return static_cast<int8_t>(k);
      return static_cast<int8_t>(3);
    };
    const double Pi[4] = {0.3, 0.3, 0.2, 0.2};
    for (int32_t s = 0; s < L; ++s) State[static_cast<size_t>(2 * n - 2)][static_cast<size_t>(s)] = Draw(Pi);
    std::vector<double> P(64);
    for (int32_t k = n - 2; k >= 0; --k) {
      const TNodeData d = i.Tree->GetNode(k);
      for (int32_t c : {d.des1, d.des2}) {
        M.ComputeProbOfNode(P, i.Tree->GetBLen(c));
        for (int32_t s = 0; s < L; ++s) {
          const int8_t From = State[static_cast<size_t>(n + k)][static_cast<size_t>(s)];
          State[static_cast<size_t>(c)][static_cast<size_t>(s)] =
              Draw(P.data() + (Cat[static_cast<size_t>(s)] * 4 + From) * 4);
        }
      }
    }
    for (int32_t k = 0; k < n; ++k) {
      std::string q(L, 'A');
      for (int32_t s = 0; s < L; ++s)
        q[static_cast<size_t>(s)] = "ATCG"[State[static_cast<size_t>(k)][static_cast<size_t>(s)]];
      i.Data.Seqs.Add(q);
      i.Data.Names.Add("t" + std::to_string(k));
    }
    if (const char* Dump = std::getenv("ZOVA_BENCH_DUMP")) {
      std::ofstream F(std::string(Dump) + "/gen200.fasta");
      for (int32_t k = 0; k < n; ++k) F << ">" << i.Data.Names[k] << "\n" << i.Data.Seqs[k] << "\n";
      TTreeList List;
      List.OTUNameList() = i.Data.Names;
      List.Add(i.Tree->Clone());
      std::ofstream T(std::string(Dump) + "/gen200.nwk");
      T << List.OutputNewickTree(0, true, false, 0.0) << "\n";
    }
    return i;
  }();
  return In;
}

template <class TModel>
void Fit(benchmark::State& State, const TInput& In) {
  // 0: every processor this process may use.
  const int32_t Threads = State.range(0) > 0 ? static_cast<int32_t>(State.range(0)) : GetNoOfProcessors();
  long double L = 0.0L;
  double Estimate = 0.0;
  for (auto _ : State) {
    TModel M(0.0, false, 4);
    TMLTree T(In.Data.Seqs, *In.Tree, M);
    T.NoOfThreads = Threads;
    T.Initialize(true, true);
    Estimate = static_cast<double>(T.GetApproximateSizeInBytes()) / (1 << 20);
    T.Optimize(nullptr, "", true);
    L = T.LogLikelihood();
  }
  State.counters["lnL"] = static_cast<double>(L);
  std::fprintf(stderr, "fit threads=%d lnL=%.4f\n", Threads, static_cast<double>(L));
  State.counters["threads"] = Threads;
  State.counters["estimateMiB"] = Estimate;
  State.counters["peakMiB"] = GetPeakWorkingSetSizeMB();
}

void BM_FitLaurasiatherianHKYG4(benchmark::State& State) { Fit<THKYModel>(State, Laurasiatherian()); }
BENCHMARK(BM_FitLaurasiatherianHKYG4)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_FitLaurasiatherianGTRG4(benchmark::State& State) { Fit<TGTRModel>(State, Laurasiatherian()); }
BENCHMARK(BM_FitLaurasiatherianGTRG4)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_Fit200x10000HKYG4(benchmark::State& State) { Fit<THKYModel>(State, Generated()); }
BENCHMARK(BM_Fit200x10000HKYG4)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_Fit200x10000GTRG4(benchmark::State& State) { Fit<TGTRModel>(State, Generated()); }
BENCHMARK(BM_Fit200x10000GTRG4)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ResetL1(benchmark::State& State) {
  const TInput& In = State.range(0) == 0 ? Laurasiatherian() : Generated();
  THKYModel M(0.0, false, 4);
  TMLTree T(In.Data.Seqs, *In.Tree, M);
  T.NoOfThreads = 1;
  T.Initialize(true, true);
  for (auto _ : State) benchmark::DoNotOptimize(T.ResetL1());
}
BENCHMARK(BM_ResetL1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
