// The clock-tree fit of the likelihood tree (node heights and HKY+G4
// parameters in rounds until a round gains under 1e-6) on one thread:
// woodmouse (15 x 965, the rooted tree of the clock fixture) and
// Laurasiatherian (47 x 3,179, its NJ tree as rooted there). Reports the
// log likelihood reached. The peer, phangorn's optim.pml(optRooted = TRUE)
// on the same rooted tree, is likelihood_clock_peer.R.

#include <benchmark/benchmark.h>

#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"
#include "trees/tree_data.h"

namespace {

using namespace zova;

void ClockFit(benchmark::State& State, const char* Fasta, const char* Newick) {
  const test::TAlignment a = test::ReadFasta(Fasta);
  const auto Tree = test::ReadTree(Newick, a.Names);
  long double L = 0;
  for (auto _ : State) {
    THKYModel M(0.0L, false, 4);
    TMLTree T(a.Seqs, *Tree, M, false);
    T.NoOfThreads = 1;
    T.Initialize(true, true);
    TTreeData Out(a.Seqs.Count(), true, true, false);
    Out.Assign(*Tree);
    T.MakeClockTree(Out, true, nullptr, {}, 20);
    L = T.LogLikelihood();
  }
  State.counters["lnL"] = static_cast<double>(L);
}

void WoodmouseClock(benchmark::State& State) { ClockFit(State, "woodmouse.fasta", "woodmouse_clock.nwk"); }
void LaurasiatherianClock(benchmark::State& State) {
  ClockFit(State, "laurasiatherian.fasta", "laurasiatherian.nwk");
}

BENCHMARK(WoodmouseClock)->Unit(benchmark::kMillisecond);
BENCHMARK(LaurasiatherianClock)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
