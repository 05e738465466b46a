// The Velocron engine on coalescent trees of 1,000 and 10,000 ingroup taxa
// with lengths perturbed off the clock and one outgroup taxon (relative
// times, and times anchored on two calibrations), and on a 10,000-taxon
// caterpillar, the deepest tree. The peer figure is ape::chronos on trees of
// the same kind (bench/divtime_chronos_speed.R). The density sampler: 10,000
// anchored replicates of the 1,000-taxon tree with a normal density on the
// ingroup root, on 1 and 6 threads. The least-squares time tree of 1,000
// taxa (branch lengths fitted to distances, then times).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "distance/trees/me_search.h"
#include "divtime/density_sampler.h"
#include "divtime/velocron_computer.h"
#include "trees/calibration_records.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace {

using namespace zova;

// A coalescent tree: random pairs of lineages join at exponential waiting
// times; every length is then scaled by a random rate in [0.5, 2]. The last
// taxon is the outgroup, joined at the root.
std::unique_ptr<TTreeData> MakeTree(int32_t Ingroup, bool Caterpillar, uint32_t Seed) {
  const int32_t n = Ingroup + 1;
  std::mt19937 rng(Seed);
  std::uniform_real_distribution<double> rate(0.5, 2.0);
  auto tree = std::make_unique<TTreeData>(n, true, false, false);
  std::vector<int32_t> pool;
  std::vector<double> height(static_cast<size_t>(2 * n - 1), 0.0);
  for (int32_t k = 0; k < Ingroup; ++k) pool.push_back(k);
  double t = 0;
  int32_t next = n;
  while (pool.size() > 1) {
    const double k = static_cast<double>(pool.size());
    t += std::exponential_distribution<double>(k * (k - 1) / 2)(rng);
    int32_t a, b;
    if (Caterpillar) {
      a = pool[0];
      b = pool.back();
      pool.pop_back();
      pool[0] = next;
    } else {
      std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
      size_t i = pick(rng);
      a = pool[i];
      pool[i] = pool.back();
      pool.pop_back();
      size_t j = pick(rng) % pool.size();
      b = pool[j];
      pool[j] = next;
    }
    tree->SetNode(next - n, a, b);
    height[static_cast<size_t>(next)] = t;
    tree->SetBLen(a, (t - height[static_cast<size_t>(a)]) * rate(rng));
    tree->SetBLen(b, (t - height[static_cast<size_t>(b)]) * rate(rng));
    ++next;
  }
  tree->SetNode(next - n, pool[0], Ingroup);
  tree->SetBLen(pool[0], 0.1 * t);
  tree->SetBLen(Ingroup, 1.1 * t);
  tree->SetIsOutgroupMember(Ingroup, true);
  return tree;
}

void BM_VelocronRelativeTimes(benchmark::State& State) {
  const auto Tree = MakeTree(static_cast<int32_t>(State.range(0)), false, 54);
  for (auto _ : State) {
    TVelocronComputer E;
    auto Result = E.ComputeVelocronBLens(*Tree, 20);
    benchmark::DoNotOptimize(Result.get());
  }
}
BENCHMARK(BM_VelocronRelativeTimes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_VelocronAnchored(benchmark::State& State) {
  const auto Tree = MakeTree(static_cast<int32_t>(State.range(0)), false, 54);
  for (auto _ : State) {
    TVelocronComputer E;
    auto Result = E.ComputeVelocronBLens(*Tree, 20);
    TDivTimesArray Min(static_cast<size_t>(E.NumNodes()), 0), Max = Min;
    const int32_t R1 = E.Root()->des1->index;
    const int32_t Deep = E.Root()->des1->des1->index;
    Min[static_cast<size_t>(R1)] = 90;
    Max[static_cast<size_t>(R1)] = 110;
    Max[static_cast<size_t>(Deep)] = 100;
    auto Anchored = E.AnchorClockTree(Min, Max);
    benchmark::DoNotOptimize(Anchored.get());
  }
}
BENCHMARK(BM_VelocronAnchored)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_VelocronCaterpillar(benchmark::State& State) {
  const auto Tree = MakeTree(static_cast<int32_t>(State.range(0)), true, 7);
  for (auto _ : State) {
    TVelocronComputer E;
    auto Result = E.ComputeVelocronBLens(*Tree, 20);
    benchmark::DoNotOptimize(Result.get());
  }
}
BENCHMARK(BM_VelocronCaterpillar)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DensityReplicates(benchmark::State& State) {
  const auto Tree = MakeTree(1000, false, 54);
  for (auto _ : State) {
    TCalibrations L;
    L.NumTaxa = Tree->NoOfOTUs();
    L.LoadFromList(TStringList({"!IngroupRoot Distribution=normal mean=100 stddev=5;"}));
    L.GetCalibration(0)->SetNodeId(GetIngroupRootIndex(*Tree));
    TStringList Names;
    for (int32_t i = 0; i < Tree->NoOfOTUs(); ++i) Names.Add("t" + std::to_string(i));
    TCalibrationDensitySampler S(L, *Tree, Names, true);
    S.DoSampling();
    S.DoVelocron(*Tree, 20, static_cast<int32_t>(State.range(0)));
  }
}
BENCHMARK(BM_DensityReplicates)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(1);

// The least-squares time tree of a 1,000-taxon tree: ordinary least-squares
// branch lengths of the topology on noisy patristic distances (1 % noise),
// then the Velocron relative times on them, as the least-squares
// divergence-time thread does after its distances.
void BM_LeastSquaresTimeTree(benchmark::State& State) {
  const auto Tree = MakeTree(static_cast<int32_t>(State.range(0)), false, 54);
  const int32_t n = Tree->NoOfOTUs();
  // Patristic distances: a walk from every taxon over the unrooted tree.
  std::vector<std::vector<std::pair<int32_t, double>>> Links(static_cast<size_t>(2 * n - 1));
  for (int32_t k = 0; k < n - 1; ++k)
    for (int32_t c : {Tree->GetNode(k).des1, Tree->GetNode(k).des2}) {
      Links[static_cast<size_t>(n + k)].push_back({c, Tree->GetBLen(c)});
      Links[static_cast<size_t>(c)].push_back({n + k, Tree->GetBLen(c)});
    }
  TDistanceMatrix D(n, true);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> noise(0.99, 1.01);
  std::vector<double> Dist(static_cast<size_t>(2 * n - 1));
  std::vector<int32_t> Stack;
  for (int32_t i = 0; i < n; ++i) {
    std::fill(Dist.begin(), Dist.end(), -1.0);
    Dist[static_cast<size_t>(i)] = 0;
    Stack.assign(1, i);
    while (!Stack.empty()) {
      const int32_t v = Stack.back();
      Stack.pop_back();
      for (const auto& [w, l] : Links[static_cast<size_t>(v)])
        if (Dist[static_cast<size_t>(w)] < 0) {
          Dist[static_cast<size_t>(w)] = Dist[static_cast<size_t>(v)] + l;
          Stack.push_back(w);
        }
    }
    for (int32_t j = 0; j < i; ++j) D[i][j] = D[j][i] = Dist[static_cast<size_t>(j)] * noise(rng);
  }
  for (auto _ : State) {
    TTreeList List;
    auto Copy = std::make_unique<TTreeData>(n, true, false, false);
    Copy->Assign(*Tree);
    List.Add(std::move(Copy));
    TMETreeComputer Ols(&List, &D);
    Ols.UseInitialNJTree = false;
    Ols.MaxNoOfTrees = 1;
    Ols.ComputeBLens();
    TTreeData& Fitted = *List.Items(0);
    Fitted.SetIsOutgroupMember(n - 1, true);
    RootTreeDataOnOutgroup(Fitted);
    TVelocronComputer E;
    auto Result = E.ComputeVelocronBLens(Fitted, 20);
    benchmark::DoNotOptimize(Result.get());
  }
}
BENCHMARK(BM_LeastSquaresTimeTree)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
