// The Velocron engine on coalescent trees of 1,000 and 10,000 ingroup taxa
// with lengths perturbed off the clock and one outgroup taxon (relative
// times, and times anchored on two calibrations), and on a 10,000-taxon
// caterpillar, the deepest tree. The peer figure is ape::chronos on trees of
// the same kind (bench/divtime_chronos_speed.R). The density sampler: 10,000
// anchored replicates of the 1,000-taxon tree with a normal density on the
// ingroup root, on 1 and 6 threads. The least-squares time tree of 1,000
// taxa (branch lengths fitted to distances, then times).
//
// The time trees of 1,000 taxa x 1,000 sites simulated along the
// 1,000-taxon tree (Jukes-Cantor, root to tip about 0.3): least squares end
// to end (Jukes-Cantor distances of the sequences, least-squares lengths of
// the topology, times), and the likelihood time tree after its fit (the
// Velocron times and their variances on the fitted likelihood tree, the
// part a Velocron likelihood run adds to the fit). Set
// ZOVA_BENCH_DIVTIME_FASTA=/tmp/divtime1000.fas to write the alignment. The
// peers: treetime (Debian python3-treetime) on 1,000 dated tips x 1,000
// sites, bench/divtime_treetime_speed.sh.
//
// Recorded once on the 8-core development machine while other builds ran
// on it (load average 17, so these are upper bounds), wall time:
//   BM_LeastSquaresTimeTreeFromSequences     0.15 s (aim: under 5 s)
//   BM_VelocronAfterTheLikelihoodFit         0.07 s (aim: under 1 s)
//   BM_DensityReplicates/6                   0.60 s (aim: under 10 s)
//   BM_DensityReplicates/1                   0.99 s
//   ape::chronos, 1,000 tips (correlated)    2,337 s
//   treetime, 1,000 dated tips x 1,000 sites 138 s, peak 225 MB

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "analysis/dist_pack.h"
#include "common/zova_thread.h"
#include "distance/nuc_dist.h"
#include "distance/trees/me_search.h"
#include "divtime/density_sampler.h"
#include "divtime/velocron_computer.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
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

// Least-squares lengths of Topology's tree on D, rooted on its last taxon
// (the outgroup), then the Velocron relative times on them.
std::unique_ptr<TTreeData> LeastSquaresTimeTree(const TTreeData& Topology, TDistanceMatrix& D) {
  const int32_t n = Topology.NoOfOTUs();
  TTreeList List;
  auto Copy = std::make_unique<TTreeData>(n, true, false, false);
  Copy->Assign(Topology);
  List.Add(std::move(Copy));
  TMETreeComputer Ols(&List, &D);
  Ols.UseInitialNJTree = false;
  Ols.MaxNoOfTrees = 1;
  Ols.ComputeBLens();
  TTreeData& Fitted = *List.Items(0);
  Fitted.SetIsOutgroupMember(n - 1, true);
  RootTreeDataOnOutgroup(Fitted);
  TVelocronComputer E;
  return E.ComputeVelocronBLens(Fitted, 20);
}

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
  for (auto _ : State) benchmark::DoNotOptimize(LeastSquaresTimeTree(*Tree, D).get());
}
BENCHMARK(BM_LeastSquaresTimeTree)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- 1,000 taxa x 1,000 sites ----

// The 1,000-taxon tree with its lengths scaled so that the ingroup root
// lies about 0.3 substitutions per site above the taxa.
std::unique_ptr<TTreeData> SequenceTree() {
  auto Tree = MakeTree(1000, false, 54);
  const int32_t n = Tree->NoOfOTUs();
  double Depth = 0;
  for (int32_t v = 2 * n - 3; v >= n; v = Tree->GetNode(v - n).des1) Depth += Tree->GetBLen(Tree->GetNode(v - n).des1);
  for (int32_t v = 0; v < Tree->NumBranches(); ++v) Tree->SetBLen(v, Tree->GetBLen(v) * 0.3 / Depth);
  return Tree;
}

// Jukes-Cantor sequences along Tree (distance codes A 0, T 1, C 2, G 3): a
// random root sequence, and on each branch every site changes with
// probability 3/4 (1 - exp(-4/3 b)) to one of the other three bases.
// Children carry lower numbers than their parents (MakeTree), so one pass
// from the root down suffices.
std::vector<std::vector<uint8_t>> SimulateJC(const TTreeData& Tree, int32_t Sites, uint32_t Seed) {
  const int32_t n = Tree.NoOfOTUs();
  std::mt19937 rng(Seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::vector<uint8_t>> Seq(static_cast<size_t>(2 * n - 1),
                                        std::vector<uint8_t>(static_cast<size_t>(Sites)));
  for (uint8_t& c : Seq.back()) c = static_cast<uint8_t>(rng() % 4);
  for (int32_t v = 2 * n - 2; v >= n; --v)
    for (int32_t c : {Tree.GetNode(v - n).des1, Tree.GetNode(v - n).des2}) {
      const double p = 0.75 * (1 - std::exp(-4.0 / 3.0 * Tree.GetBLen(c)));
      std::vector<uint8_t>& Child = Seq[static_cast<size_t>(c)];
      const std::vector<uint8_t>& Parent = Seq[static_cast<size_t>(v)];
      for (int32_t s = 0; s < Sites; ++s)
        Child[static_cast<size_t>(s)] = u(rng) < p
                                            ? static_cast<uint8_t>((Parent[static_cast<size_t>(s)] + 1 + rng() % 3) % 4)
                                            : Parent[static_cast<size_t>(s)];
    }
  Seq.resize(static_cast<size_t>(n));
  return Seq;
}

struct TSequenceData {
  std::unique_ptr<TTreeData> Tree = SequenceTree();
  std::vector<std::vector<uint8_t>> Codes = SimulateJC(*Tree, 1000, 55);
  TStringList Seqs, Names;
  TSequenceData() {
    for (size_t i = 0; i < Codes.size(); ++i) {
      std::string s;
      for (uint8_t c : Codes[i]) s += "ATCG"[c];
      Seqs.Add(s);
      Names.Add("t" + std::to_string(i));
    }
    if (const char* File = std::getenv("ZOVA_BENCH_DIVTIME_FASTA")) {
      std::ofstream Out(File);
      for (int32_t i = 0; i < Seqs.Count(); ++i) Out << ">" << Names[i] << "\n" << Seqs[i] << "\n";
    }
  }
};

const TSequenceData& SequenceData() {
  static const TSequenceData D;
  return D;
}

void BM_LeastSquaresTimeTreeFromSequences(benchmark::State& State) {
  const TSequenceData& S = SequenceData();
  const int32_t n = S.Tree->NoOfOTUs();
  TDistPack Pack;
  for (TDistType t : {gdOneNuc, gdPairwise, gdJukesCantor}) Pack.AddType(t);
  for (auto _ : State) {
    TNucDist Computer;
    Computer.SetDistPack(Pack);
    for (const auto& c : S.Codes) Computer.FSequences.push_back(c.data());
    Computer.FNoOfSeqs = n;
    Computer.FNoOfSites = static_cast<int32_t>(S.Codes[0].size());
    TDistanceMatrix D(n, true);
    Computer.FDistMat = &D;
    Computer.ComputeDistances();
    for (int32_t i = 0; i < n; ++i) {
      D[i][i] = 0;
      for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
    }
    benchmark::DoNotOptimize(LeastSquaresTimeTree(*S.Tree, D).get());
  }
  State.counters["PeakRSS_MB"] = GetPeakWorkingSetSizeMB();
}
BENCHMARK(BM_LeastSquaresTimeTreeFromSequences)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The likelihood tree holds the true lengths (standing in for the fit);
// only the clock tree of the fitted tree is timed.
void BM_VelocronAfterTheLikelihoodFit(benchmark::State& State) {
  const TSequenceData& S = SequenceData();
  const int32_t n = S.Tree->NoOfOTUs();
  THKYModel Model(0.0L, false, 1);
  TTreeData Start(n, true, false, false);
  Start.Assign(*S.Tree);
  Start.SetIsOutgroupMember(n - 1, true);
  TMLTree T(S.Seqs, Start, Model, true);
  T.NoOfThreads = 1;
  T.Initialize(true, true);
  for (auto _ : State) {
    TTreeData Out(n, true, true, false);
    Out.Assign(Start);
    T.MakeClockTree(Out, false, nullptr, {}, 20);
    benchmark::DoNotOptimize(Out.GetBLen(0));
  }
  State.counters["PeakRSS_MB"] = GetPeakWorkingSetSizeMB();
}
BENCHMARK(BM_VelocronAfterTheLikelihoodFit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
