// The model paths that run per branch or per pair: a node's matrices for
// four gamma categories (HKY, GTR, WAG; the spectral kernels, portable and
// the processor's own), eigen transition matrices of 4 and 20 states, the
// starting parameters of 200 sequences x 5,000 sites, pairwise likelihood
// distances of 60 sequences and maximum composite likelihood distances of
// 300 sequences x 2,000 sites.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/aa_model_tables.h"
#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/matrix_functions.h"
#include "likelihood/mcl_distances.h"
#include "likelihood/transition_kernels.h"

namespace {

using namespace zova;

// Sequences that descend from one random sequence with about Rate of sites
// changed per sequence.
TStringList Alignment(int32_t n, int32_t L, double Rate) {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  auto Next = [&s] {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  };
  std::string Root(static_cast<size_t>(L), 'A');
  for (char& c : Root) c = "ACGT"[Next() % 4];
  TStringList Seqs;
  for (int32_t i = 0; i < n; ++i) {
    std::string q = Root;
    for (char& c : q)
      if (static_cast<double>(Next() % 10000) < Rate * 10000) c = "ACGT"[Next() % 4];
    Seqs.Add(q);
  }
  return Seqs;
}

// A node's matrices (four gamma categories) under HKY (0), GTR (1) and WAG
// (2), through each model's kernel.
std::unique_ptr<TGammaRateVariationModel> BranchModel(int64_t Which) {
  std::unique_ptr<TGammaRateVariationModel> m;
  if (Which == 0) {
    auto Hky = std::make_unique<THKYModel>(0.5L, true, 4);
    Hky->SetFreqs(0.3L, 0.2L, 0.25L, 0.25L);
    Hky->SetParams(4.0L);
    m = std::move(Hky);
  } else if (Which == 1) {
    auto Gtr = std::make_unique<TGTRModel>(0.5L, true, 4);
    Gtr->SetFreqs(0.3L, 0.2L, 0.25L, 0.25L);
    Gtr->SetParams({1.5L, 4.0L, 0.5L, 0.7L, 3.0L, 1.0L});
    m = std::move(Gtr);
  } else {
    m = std::make_unique<TWAGModel>(0.5L, true, false, 4);
  }
  m->SetGamma(0.5L);
  m->SetInvar(0.2L);
  return m;
}

void BM_BranchMatrices(benchmark::State& State) {
  const std::unique_ptr<TGammaRateVariationModel> m = BranchModel(State.range(0));
  const size_t S = static_cast<size_t>(m->NoOfStates());
  std::vector<double> Prob(4 * S * S);
  long double b = 0.01L;
  for (auto _ : State) {
    m->ComputeProbOfNode(Prob, b);
    benchmark::DoNotOptimize(Prob.data());
    b = b < 1.0L ? b * 1.1L : 0.01L;
  }
  State.SetLabel(State.range(0) == 0 ? "HKY" : State.range(0) == 1 ? "GTR" : "WAG");
}
BENCHMARK(BM_BranchMatrices)->DenseRange(0, 2);

// Four categories' spectral matrices of 4 and 20 states through the portable
// kernel (second argument 0) and through the processor's own (1).
void BM_EigenKernelMatrices(benchmark::State& State) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  PMatrixOfExtended Q(n);
  PArrayOfExtended Pi(static_cast<size_t>(n), 1.0L / n);
  for (int32_t i = 0; i < n; ++i) {
    long double Row = 0;
    for (int32_t j = 0; j < n; ++j)
      if (i != j) Row += Q[i][j] = (1.0L + (i + j) % 3) / n;
    Q[i][i] = -Row;
  }
  TEigenSystem E;
  E.DecomposeReversible(Q, Pi);
  // The double copies, as the kernels read them.
  std::vector<double> U, V, L;
  for (int32_t i = 0; i < n; ++i) {
    L.push_back(static_cast<double>(E.Values()[static_cast<size_t>(i)]));
    for (int32_t j = 0; j < n; ++j) {
      U.push_back(static_cast<double>(E.Vectors()[i][j]));
      V.push_back(static_cast<double>(E.InvVectors()[i][j]));
    }
  }
  std::vector<double> P(static_cast<size_t>(4 * n * n));
  const tk::TTransitionKernels& K = State.range(1) ? tk::BestTransitionKernels() : tk::PortableTransitionKernels();
  double t[4] = {0.01, 0.1, 0.5, 2.0};
  for (auto _ : State) {
    K.Eigen(n, U.data(), L.data(), V.data(), t, 4, 0.0, P.data());
    benchmark::DoNotOptimize(P.data());
    for (double& x : t) x = x < 3.0 ? x * 1.1 : 0.01;
  }
  State.SetLabel(State.range(1) ? "best kernel" : "portable kernel");
}
BENCHMARK(BM_EigenKernelMatrices)->ArgsProduct({{4, 20}, {0, 1}});

void BM_EigenTransitionMatrix(benchmark::State& State) {
  const int32_t n = static_cast<int32_t>(State.range(0));
  PMatrixOfExtended Q(n);
  PArrayOfExtended Pi(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) Pi[static_cast<size_t>(i)] = n == 20 ? WAGFreq[static_cast<size_t>(i)] : 0.25L;
  for (int32_t i = 0; i < n; ++i) {
    long double Row = 0;
    for (int32_t j = 0; j < n; ++j)
      if (i != j) {
        Q[i][j] = (n == 20 ? WAGMatrix[i][j] : 1.0L + (i + j) % 3) * Pi[static_cast<size_t>(j)];
        Row += Q[i][j];
      }
    Q[i][i] = -Row;
  }
  TEigenSystem E;
  E.DecomposeReversible(Q, Pi);
  std::vector<double> Work(static_cast<size_t>(n * n + n)), P(static_cast<size_t>(n * n));
  double t = 0.01;
  for (auto _ : State) {
    E.TransitionMatrix(t, Work.data(), P.data());
    benchmark::DoNotOptimize(P.data());
    t = t < 1.0 ? t * 1.1 : 0.01;
  }
}
BENCHMARK(BM_EigenTransitionMatrix)->Arg(4)->Arg(20);

void BM_ParamsFromSequences(benchmark::State& State) {
  const TStringList Seqs = Alignment(200, 5000, 0.1);
  for (auto _ : State) {
    THKYModel m(0.0L, true, 4);
    m.SetParamsFromSeqs(Seqs);
    benchmark::DoNotOptimize(m.GetKappa());
  }
}
BENCHMARK(BM_ParamsFromSequences)->Unit(benchmark::kMillisecond);

void BM_PairwiseMLDistances(benchmark::State& State) {
  const TStringList Seqs = Alignment(60, 2000, 0.1);
  THKYModel m(0.5L, false, 4);
  m.SetGamma(0.5L);
  m.SetParams(3.0L);
  PDistanceMatrix D(60, true);
  for (auto _ : State) benchmark::DoNotOptimize(m.ComputeDistMatrixCustom(Seqs, D, true, 0, 60 * 59 / 2 - 1));
}
BENCHMARK(BM_PairwiseMLDistances)->Unit(benchmark::kMillisecond);

void BM_MCLDistances(benchmark::State& State) {
  const TStringList Seqs = Alignment(300, 2000, 0.1);
  PDistanceMatrix D(300, true);
  for (auto _ : State) {
    long double k1 = 0, k2 = 0;
    benchmark::DoNotOptimize(TN93MCLDistanceParams(Seqs, D, k1, k2, nullptr));
  }
}
BENCHMARK(BM_MCLDistances)->Unit(benchmark::kMillisecond);

}  // namespace
