// The per-branch and per-pair paths of the model classes: branch matrices of
// four gamma categories for the Tamura-Nei, general time-reversible and WAG
// models (what the likelihood tree asks for at every branch), the eigen
// decomposition of a 20-state rate matrix (every protein GTR probe), and the
// likelihood distance matrix of 40 protein sequences x 300 sites on 1 and 4
// threads.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/aa_gtr_model.h"
#include "likelihood/dist_matrix_threads.h"
#include "likelihood/gtr_model.h"
#include "likelihood/tn93_model.h"

namespace {

using namespace zova;

template <class TModel>
void BranchMatrices(benchmark::State& State, TModel& m) {
  std::vector<double> Prob(static_cast<size_t>(m.NoOfStates() * m.NoOfStates() * m.NoOfRates()));
  long double b = 0.01L;
  for (auto _ : State) {
    m.ComputeProbOfNode(Prob, b);
    benchmark::DoNotOptimize(Prob.data());
    b = b < 1.0L ? b * 1.01L : 0.01L;
  }
}

void BM_TN93BranchMatrices(benchmark::State& State) {
  TTN93Model m(0.5L, true, 4);
  m.SetGamma(0.5L);
  m.SetFreqs(0.3L, 0.2L, 0.25L, 0.25L);
  m.SetParams(4.0L, 7.0L);
  BranchMatrices(State, m);
}
BENCHMARK(BM_TN93BranchMatrices);

void BM_GTRBranchMatrices(benchmark::State& State) {
  TGTRModel m(0.5L, true, 4);
  m.SetGamma(0.5L);
  m.SetFreqs(0.3L, 0.2L, 0.25L, 0.25L);
  m.SetParams({0.7L, 2.2L, 1.3L, 0.4L, 0.25L, 3.1L});
  BranchMatrices(State, m);
}
BENCHMARK(BM_GTRBranchMatrices);

void BM_WAGBranchMatrices(benchmark::State& State) {
  TWAGModel m(0.5L, true, false, 4);
  m.SetGamma(0.5L);
  BranchMatrices(State, m);
}
BENCHMARK(BM_WAGBranchMatrices);

void BM_ProteinGTRDecomposition(benchmark::State& State) {
  TProteinGTRModel m(0.0L, false, 1);
  for (auto _ : State) m.ComputeEigenVector();
}
BENCHMARK(BM_ProteinGTRDecomposition);

TStringList ProteinAlignment(int32_t n, int32_t L) {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  auto Next = [&s] {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  };
  const char* Letters = "ARNDCQEGHILKMFPSTWYV";
  std::string Root(static_cast<size_t>(L), 'A');
  for (char& c : Root) c = Letters[Next() % 20];
  TStringList Seqs;
  for (int32_t i = 0; i < n; ++i) {
    std::string q = Root;
    for (char& c : q)
      if (Next() % 100 < 25) c = Letters[Next() % 20];
    Seqs.Add(q);
  }
  return Seqs;
}

void BM_WAGDistanceMatrix(benchmark::State& State) {
  const TStringList Seqs = ProteinAlignment(40, 300);
  TWAGModel m(0.0L, false, false, 4);
  m.SetParamsFromSeqs(Seqs);
  m.SetNoOfThreads(static_cast<int32_t>(State.range(0)));
  PDistanceMatrix D = CreateDistanceMatrix(Seqs.Count());
  for (auto _ : State) benchmark::DoNotOptimize(ComputeDistanceMatrix(m, Seqs, D, true));
}
BENCHMARK(BM_WAGDistanceMatrix)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
