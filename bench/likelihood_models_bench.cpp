// The model paths that run per branch or per pair: HKY branch matrices for
// four gamma categories, eigen transition matrices of 4 and 20 states, the
// starting parameters of 200 sequences x 5,000 sites, pairwise likelihood
// distances of 60 sequences and maximum composite likelihood distances of
// 300 sequences x 2,000 sites.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/aa_model_tables.h"
#include "common/string_list.h"
#include "likelihood/hky_model.h"
#include "likelihood/matrix_functions.h"
#include "likelihood/mcl_distances.h"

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

void BM_HKYBranchMatrices(benchmark::State& State) {
  THKYModel m(0.5L, true, 4);
  m.SetGamma(0.5L);
  m.SetInvar(0.2L);
  m.SetFreqs(0.3L, 0.2L, 0.25L, 0.25L);
  m.SetParams(4.0L);
  std::vector<double> Prob(64);
  long double b = 0.01L;
  for (auto _ : State) {
    m.ComputeProbOfNode(Prob, b);
    benchmark::DoNotOptimize(Prob.data());
    b = b < 1.0L ? b * 1.1L : 0.01L;
  }
}
BENCHMARK(BM_HKYBranchMatrices);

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
