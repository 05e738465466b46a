// The options grid's rows: loading the largest IQ-TREE definition (the
// grid must open well under 100 ms) and turning the rows into arguments.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "links/iqtree_link.h"
#include "links/iqtree_option_defs.h"
#include "links/options_grid_model.h"

namespace zova {
namespace {

const std::string& CodonDocument() {
  static const std::string text = IQTreeDefinitionJSON(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::Codon).dump();
  return text;
}

void BM_LoadDefinition(benchmark::State& State) {
  TOptionsGridModel grid;
  std::string msg;
  for (auto _ : State) benchmark::DoNotOptimize(grid.LoadJSONText(CodonDocument(), snCoding, msg));
}
BENCHMARK(BM_LoadDefinition)->Unit(benchmark::kMicrosecond);

void BM_ArgumentsOfTheRows(benchmark::State& State) {
  TOptionsGridModel grid;
  std::string msg;
  grid.LoadJSONText(CodonDocument(), snCoding, msg);
  for (const auto& s : grid.Settings()) s->SetIsChecked(true);
  auto link = TIQTreeLink::CreateArgsValidator();
  for (auto _ : State) {
    TStringList shortArgs, args;
    grid.GetShortCmdArgs(shortArgs);
    benchmark::DoNotOptimize(link->ComputeCmdArgs(shortArgs, args));
  }
}
BENCHMARK(BM_ArgumentsOfTheRows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zova
