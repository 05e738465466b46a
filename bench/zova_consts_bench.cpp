// Site-attribute tests run once per site and attribute in the data-subset
// preparation; raising an error records its call stack.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "common/error_handling.h"
#include "common/zova_consts.h"

namespace {

using namespace zova;

// The fixed seed and the filling ahead of the timed loop mean that each run measures the same
// sets, and only the membership tests are timed.
void BM_SiteAttrContains(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937 rng(7);
  TSiteAttrArray attrs(n);
  // Six draws with repeats possible, so a site holds at most six different attributes.
  for (auto& a : attrs)
    for (int k = 0; k < 6; ++k) a.Include(static_cast<TSiteAttrType>(rng() % EnumMemberCount<TSiteAttrType>));
  const TSiteAttr wanted{zovParsimInfo, zovNucVar};
  for (auto _ : state) {
    int64_t count = 0;
    // A site adds 1 only when it holds zovUse and at least one of the two wanted attributes;
    // Intersects is skipped when Contains is false.
    for (const auto& a : attrs) count += a.Contains(zovUse) && a.Intersects(wanted);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_SiteAttrContains)->Arg(100000);

void BM_RaiseAndCatch(benchmark::State& state) {
  for (auto _ : state) {
    try {
      RaiseErrorMessage(HC_Unexpected_Error, "x", TMsgDlgType::mtError);
    } catch (const EZovaError& e) {
      benchmark::DoNotOptimize(e.StackDepth());
    }
    ZovaErrorHandler().Reset();
  }
}
BENCHMARK(BM_RaiseAndCatch);

}  // namespace
