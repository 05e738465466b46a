// Hot text paths: assembling long exports from small pieces, and the edit
// distance used to match taxon names.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "common/edit_distance.h"
#include "common/string_builder.h"

namespace {

// Many short appends, as the sequence exporters make them.
void BM_StringBuilderAppends(benchmark::State& state) {
  const auto pieces = static_cast<int>(state.range(0));
  const std::string piece = "ACGTACGT";
  for (auto _ : state) {
    zova::TZovaStringBuilder b;
    for (int i = 0; i < pieces; ++i) {
      b.Add(piece);
      b.Add('\t');
    }
    std::string text = b.GenerateString();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * pieces * static_cast<int64_t>(piece.size() + 1));
}
BENCHMARK(BM_StringBuilderAppends)->Arg(1000)->Arg(100000);

// The same text through std::string with growth, for comparison.
void BM_StdStringAppends(benchmark::State& state) {
  const auto pieces = static_cast<int>(state.range(0));
  const std::string piece = "ACGTACGT";
  for (auto _ : state) {
    std::string text;
    for (int i = 0; i < pieces; ++i) {
      text += piece;
      text += '\t';
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * pieces * static_cast<int64_t>(piece.size() + 1));
}
BENCHMARK(BM_StdStringAppends)->Arg(1000)->Arg(100000);

std::string RandomText(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> letter(0, 25);
  std::string s(n, 'a');
  for (char& c : s) c = static_cast<char>('a' + letter(rng));
  return s;
}

void BM_EditDistance(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const std::string s = RandomText(n, 1);
  const std::string t = RandomText(n, 2);
  zova::Tdistance dist;
  for (auto _ : state) benchmark::DoNotOptimize(dist.LD(s, t));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n * n));
}
BENCHMARK(BM_EditDistance)->Arg(30)->Arg(1000);

}  // namespace
