// Counting distinct sequences per group: 20,000 sequences of 2,000 sites in
// 40 groups, a third of them duplicates of others in their group.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_xorshift.h"
#include "common/unique_sequence_counter.h"

namespace {

using namespace zova;

// Input() builds the sequences, their C-string pointers and their group numbers once, and the
// benchmark times the whole life of a counter over them: construction, Initialize and one query
// per group. The group totals are summed so that each query's result is used.
constexpr int32_t NoOfSeqs = 20000;
constexpr int32_t NoOfSites = 2000;
constexpr int32_t NoOfGroups = 40;

struct TInput {
  std::vector<std::string> Seqs;
  std::vector<const char*> Pointers;
  std::vector<int32_t> Groups;
};

const TInput& Input() {
  static const TInput input = [] {
    TInput in;
    bench::TXorShift next{0x9E3779B97F4A7C15ull};
    const char bases[4] = {'A', 'C', 'G', 'T'};
    in.Seqs.resize(NoOfSeqs);
    for (int32_t i = 0; i < NoOfSeqs; ++i) {
      in.Groups.push_back(i % NoOfGroups);
      // A copy is taken from NoOfGroups places back, which is the same group: 85 and 45 are both
      // in group 5. The first 80 sequences are always drawn afresh. Copies can be copied again, so
      // a sequence may occur more than twice.
      if (i >= 2 * NoOfGroups && next() % 3 == 0) {
        in.Seqs[static_cast<size_t>(i)] = in.Seqs[static_cast<size_t>(i - NoOfGroups)];
        continue;
      }
      std::string& s = in.Seqs[static_cast<size_t>(i)];
      s.resize(NoOfSites);
      for (char& c : s) c = bases[next() & 3];
    }
    // Pointers are taken only after every string has its final contents, since a later resize
    // could move the characters. Returning the struct keeps them valid, as moving a vector leaves
    // its elements in place.
    for (const std::string& s : in.Seqs) in.Pointers.push_back(s.c_str());
    return in;
  }();
  return input;
}

void BM_UniqueSequenceCounter(benchmark::State& State) {
  const TInput& in = Input();
  for (auto _ : State) {
    TUniqueSequenceCounter counter(in.Pointers, NoOfSites);
    counter.Initialize(in.Groups);
    int32_t total = 0;
    for (int32_t g = 0; g < NoOfGroups; ++g) total += counter.NumUniqueSeqsInGroup(g);
    benchmark::DoNotOptimize(total);
  }
  State.SetBytesProcessed(State.iterations() * int64_t{NoOfSeqs} * NoOfSites);
}
BENCHMARK(BM_UniqueSequenceCounter)->Unit(benchmark::kMillisecond);

}  // namespace
